#include "thinclient/net/connection_io_thread.h"

#include <new>

#include "adt/adt_compress.h"
#include "adt/adt_date.h"
#include "adt/adt_log.h"
#include "adt/adt_rc.h"
#include "adt/adt_socket.h"
#include "adt/adt_stream.h"
#include "adt/adt_string_buffer.h"
#include "adt/adt_tagged_reader.h"
#include "adt/adt_thread.h"
#include "thinclient/core/connection_services.h"
#include "thinclient/core/mtd_node_content_cache.h"
#include "thinclient/core/record_storage_services.h"
#include "thinclient/core/request.h"
#include "thinclient/core/request_id.h"
#include "thinclient/core/request_queue.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/net/server_connection.h"

uint32_t sendedRequestCount = 0;
uint8_t connectionThreadResultHeader[44] = {};

namespace {

// Items of the frames exchanged once logged in.
enum FrameTag : adt::Tag {
    TAG_REQUEST = 1,
    TAG_RESULT_DATA = 2,
    TAG_CONTENT = 3,
    TAG_RESULT = 4,
    TAG_ERROR_RESULT = 5,
    TAG_PING = 6,
    TAG_CANCEL = 15,
    TAG_CLOSE = 16,
    TAG_SERVER_STATE = 18,
    TAG_CONTENT_TYPE = 19,
    TAG_CHANGE_NOTIFICATION = 58,
    TAG_IM_MESSAGE = 63,
    TAG_KILLED = 72,
    TAG_RESULT_INFO = 79,
    TAG_ZCONTENT = 86,
    TAG_CHUNK_FOR = 88,
    TAG_CHUNK_END = 89,
    TAG_PONG = 103,
    TAG_EXTRA = 122,
    TAG_EXTRA_HEADER = 123,
};

// Result header flags.
const uint32_t RESULT_NO_DATA = 1;
const uint32_t RESULT_PARTIAL = 2;
const uint32_t RESULT_HAS_INFO = 4;

const unsigned RESULT_HEADER_SIZE = 44;
const unsigned COMPRESS_THRESHOLD = 255;

// Receiving gives way after this many progress records of one call...
const int SERVER_STATE_YIELD_COUNT = 97;
// ...once they have taken longer than this.
const uint32_t SERVER_STATE_YIELD_MS = 97;

uint32_t clockMs()
{
    return static_cast<uint32_t>(adt::Clock());
}

uint32_t loadU32(const uint8_t* p)
{
    uint32_t v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

core::TimeTrace timeTraceOf(const uint8_t* header)
{
    core::TimeTrace trace;
    for (int i = 0; i < 8; ++i)
        trace.words[i] = loadU32(header + 12 + 4 * i);
    return trace;
}

void logSkipped(adt::LogLevel level, const char* what, const uint8_t* header)
{
    adt::StringBuffer line;
    line.Append(what) << loadU32(header);
    line.Append(" rq: ") << loadU32(header + 4);
    adt::WriteLog(level, line.c_str());
}

[[noreturn]] void throwUnexpectedItem(adt::Tag tag)
{
    adt::StringBuffer text;
    text.Append("tagContent or tagContentType required, but tag ") << unsigned(tag);
    text.Append(" received");
    throw adt::Exception(text.c_str());
}

void warnUnexpectedItem(adt::Tag tag)
{
    adt::StringBuffer text;
    text.Append("tagContent or tagContentType required, but tag ") << unsigned(tag);
    text.Append(" received");
    adt::WriteLog(adt::LogWarning, text.c_str());
}

// Keeps a request referenced while its items are handled.
class RequestRef {
public:
    explicit RequestRef(core::Request* request) : _request(request) { _request->AddRef(); }
    ~RequestRef() { _request->Release(); }
    RequestRef(const RequestRef&) = delete;
    RequestRef& operator=(const RequestRef&) = delete;

private:
    core::Request* _request;
};

// The request awaiting a reply under this wire id; null for an id the reply
// queue does not hold, 0 included (no request is ever sent under it).
core::Request* awaitedRequest(uint32_t requestId)
{
    return requestId != 0 ? core::requests_to_recive.get(requestId) : nullptr;
}

// The body as zlib data when that is worth sending: the plain body when
// compressing did not make it smaller.
bool compressBody(const void* body, uint32_t size, adt::MemoryBuffer& out)
{
    out.Clear();
    adt::MemoryOutputStream sink(out);
    adt::CompressionStream deflater(sink, adt::DefaultCompression, adt::ZlibFormat);
    deflater.Write(body, size);
    deflater.Flush();
    return out.Size() < size;
}

// The thread's stop request passes through every handler of ordinary errors.
void logThreadDeath(const char* text)
{
    adt::WriteLog(adt::LogError, text);
}

// Reconnects after a failed step, unless nothing may: the server ended the
// session, or no window has been registered that could show the waits.
void scheduleReconnect(ConnectionIOThread& thread, ServerConnection& connection)
{
    if (connection.isKilledByServer() || !core::Request::messageWindow())
        return;
    connection.cleanupRequests();
    connection.setConnectionState(CS_RECONNECT);
    thread.setOperation(OP_RECONNECT_SCHEDULED);
}

void failConnection(ConnectionIOThread& thread, ServerConnection& connection, const std::exception& e)
{
    connection.setError(e, CONNECTION_ERROR_IO);
    adt::StringBuffer dump;
    adt::Exception::dump(e, dump);
    adt::WriteLog(adt::LogError, dump.c_str());
    scheduleReconnect(thread, connection);
}

} // namespace

// ---------------------------------------------------------------------------

void ConnectionIOThread::initialize()
{
    ADT_ASSERT_TEXT(_connection, "_connection");
    if (!_connection)
        return;
    MainLoopIteration::initialize();
}

void ConnectionIOThread::setOperation(uint32_t code)
{
    _operation = code;
    core::connectionThreadOperation = code;
}

void ConnectionIOThread::finalizeWaitingRequests(core::RequestQueue& queue)
{
    while (core::Request* request = queue.getTop()) {
        queue.remove(request);
        request->changeState(core::Request::ERROR_RESULT);
    }
}

// --- sending ------------------------------------------------------------------

SendingThread::SendingThread() : ConnectionIOThread(SENDING), writer(nullptr, WRITE_BUFFER_SIZE) {}

void SendingThread::initialize()
{
    if (_connection)
        writer.SetStream(&_connection->_stream);
    ConnectionIOThread::initialize();
}

void SendingThread::finalize()
{
    finalizeWaitingRequests(core::requests_to_send);
}

void SendingThread::iterationStep()
{
    ServerConnection& c = *_connection;
    if (c._logouting)
        return;
    if (c._state != CS_CONNECTED) {
        if (c._state != CS_RECONNECT)
            setOperation(OP_IDLE);
        return;
    }
    try {
        // Nothing new is written while the socket has not taken what was:
        // the queue stays one batch long, and a peer that reads no more is
        // found by the queue's own time-out.
        c._stream.sendQueued();
        if (c._stream.queuedOutput() != 0) {
            setOperation(OP_SENDING);
            return;
        }
        ping(clockMs());
        sendCancels();
        if (core::chunks_to_send.isValid()) {
            send();
        } else if (core::requests_to_send.isValid()) {
            if (core::requests_to_recive.getCount() < WINDOW || core::requests_to_send.hasSyncRequest())
                send();
            else
                setOperation(OP_IDLE);
        }
        if (c._rebalancing)
            c.rebalance();
    } catch (const adt::ThreadDeath&) {
        logThreadDeath("SendingThread death");
        throw;
    } catch (const std::exception& e) {
        handleError(e);
    }
}

void SendingThread::ping(uint32_t now)
{
    ServerConnection& c = *_connection;
    uint32_t idle = now - c._lastReceiveTime;
    if (idle < ServerConnection::PING_INTERVAL)
        return;
    if (idle < ServerConnection::IDLE_PING_INTERVAL && !core::requests_to_recive.isValid())
        return;
    c._lastReceiveTime = now;
    if (c._rebalancing)
        c._rebalanceRequired = true;
    adt::WriteLog(adt::LogInfo, "SendingThread::PING");
    writer.PutFlag(TAG_PING);
    writer.Flush();
}

void SendingThread::sendCancels()
{
    if (!core::canceled_requests.isValid())
        return;
    setOperation(OP_CANCELLING);
    uint32_t id = core::canceled_requests.get();
    if (id == 0)
        return;
    writer.PutUint32(TAG_CANCEL, id);
    writer.Flush();
    adt::StringBuffer line;
    line.Append("Request canceled [") << id;
    line.Append("]");
    adt::WriteLog(adt::LogWarning, line.c_str());
}

void SendingThread::send()
{
    // A request queued from inside a send (through the request layer's
    // flush) must not put its frame in the middle of the frame being written.
    if (_sending)
        return;
    _sending = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{_sending};

    ServerConnection& c = *_connection;
    setOperation(OP_SENDING);
    bool wrote = false;

    // Taking a chunk asks its container for the following one; when that
    // fails the request is cancelled and no chunk goes out this turn.
    adt::UniquePtr<core::ChunkedRequestParam> chunk(core::chunks_to_send.getTop());
    if (chunk) {
        writer.PutUint32(TAG_CHUNK_FOR, chunk->requestId);
        if (chunk->data.Size() != 0)
            writer.Put(TAG_CONTENT, chunk->data);
        else
            writer.PutFlag(TAG_CHUNK_END);
        writer.Flush();
        wrote = true;
    }

    adt::MemoryBuffer compressed;
    for (int i = 0; i < BATCH_LIMIT; ++i) {
        core::Request* request = core::requests_to_send.getTop();
        if (!request)
            break;
        ++sendedRequestCount;
        request->changeState(core::Request::SENDING);
        core::Query& query = request->query;
        query.requestId = query.requestId == 0 ? request->serialNo : core::GenerateRequestID();
        if (query.extra && query.extraSize != 0) {
            writer.PutRaw(TAG_EXTRA_HEADER, &query, core::requestHeaderSize);
            writer.PutRaw(TAG_EXTRA, query.extra, query.extraSize);
        }
        writer.PutRaw(TAG_REQUEST, &query, core::requestHeaderSize);
        request->changeState(core::Request::SENT);
        const void* body = query.body;
        uint32_t bodySize = query.body ? query.bodySize : 0;
        if (c._info.serverAcceptsCompression && bodySize > COMPRESS_THRESHOLD &&
            compressBody(body, bodySize, compressed))
            writer.PutRaw(TAG_ZCONTENT, compressed.Data(), compressed.Size());
        else
            writer.PutRaw(TAG_CONTENT, body, bodySize);
        wrote = true;
    }
    writer.Flush();
    if (wrote && useTlsOverTcp) {
        writer.PutFlag(TAG_PING);
        writer.Flush();
    }
}

void SendingThread::flush()
{
    ServerConnection& c = *_connection;
    if (c._state != CS_CONNECTED || c._logouting)
        return;
    try {
        c._stream.sendQueued();
        if (c._stream.queuedOutput() != 0)
            return;
        if (core::chunks_to_send.isValid()) {
            send();
            return;
        }
        if (!core::requests_to_send.isValid())
            return;
        int awaited = core::requests_to_recive.getCount();
        if (awaited >= WINDOW && !core::requests_to_send.hasSyncRequest()) {
            setOperation(OP_IDLE);
            adt::StringBuffer line;
            line.Append("Delayed send ") << core::requests_to_send.getCount();
            line.Append(" request(s). Waiting ") << awaited;
            line.Append(" requests");
            adt::WriteLog(adt::LogInfo, line.c_str());
            return;
        }
        send();
    } catch (const adt::ThreadDeath&) {
        logThreadDeath("SendingThread death");
        throw;
    } catch (const std::exception& e) {
        handleError(e);
    }
}

void SendingThread::handleError(const std::exception& e)
{
    failConnection(*this, *_connection, e);
}

// --- receiving ----------------------------------------------------------------

ReceivingThread::ReceivingThread() : ConnectionIOThread(RECEIVING), reader(nullptr) {}

void ReceivingThread::initialize()
{
    if (_connection)
        reader.SetStream(&incoming);
    ConnectionIOThread::initialize();
}

void ReceivingThread::finalize()
{
    finalizeWaitingRequests(core::requests_to_recive);
}

void ReceivingThread::iterationStep()
{
    ServerConnection& c = *_connection;
    if (working || c._logouting)
        return;
    if (c._state != CS_CONNECTED) {
        setOperation(OP_IDLE);
        return;
    }
    working = true;
    try {
        receive();
        working = false;
    } catch (const CloseConnectionException& e) {
        working = false;
        adt::StringBuffer dump;
        adt::Exception::dump(e, dump);
        adt::WriteLog(adt::LogWarning, dump.c_str());
        c.closeConnection();
        if (!c.isKilledByServer() && !c._logouting) {
            c.cleanupRequests();
            c.setConnectionState(CS_RECONNECT);
            setOperation(OP_RECONNECT_SCHEDULED);
        }
    } catch (const adt::ThreadDeath&) {
        working = false;
        logThreadDeath("ReceivingThread death");
        throw;
    } catch (const std::exception& e) {
        working = false;
        failConnection(*this, c, e);
    }
}

bool ReceivingThread::awaitsData() const
{
    return core::requests_to_recive.isValid() || incoming.holdsPartialUnit();
}

void ReceivingThread::pullIncoming(uint32_t now)
{
    ServerConnection& c = *_connection;
    const bool came = incoming.pull(c._stream);
    if (incoming.peerClosed())
        incoming.releaseAll();
    else
        incoming.release(IncomingFrames::REPLIES);
    // Whole units that came earlier (with LoginOK) are released only now:
    // they are no unit still arriving.
    if (came || !awaitsData())
        quietSince = now;
    if (incoming.peerClosed() || !awaitsData() || now - quietSince < replyTimeoutMs)
        return;
    adt::StringBuffer text;
    text.Append("Сервер не отвечает: данные не поступали ") << (replyTimeoutMs / 1000);
    text.Append(" с");
    throw adt::SocketException(text.c_str());
}

void ReceivingThread::receive()
{
    ServerConnection& c = *_connection;
    setOperation(OP_RECEIVE_STARTED);
    pullIncoming(clockMs());
    bool first = true;
    uint32_t firstItemAt = 0;
    int serverStates = 0;
    while (yieldTick != core::frameTick && reader.HasNextData()) {
        if (first) {
            firstItemAt = clockMs();
            c._lastReceiveTime = firstItemAt;
            first = false;
        }
        setOperation(OP_READING_ITEM);
        adt::Tag tag = reader.NextTag();
        if (tag == 0)
            break;
        uint8_t header[RESULT_HEADER_SIZE];
        switch (tag) {
        case TAG_RESULT_DATA:
            setOperation(OP_RESULT_HEADER);
            reader.GetRaw(header, RESULT_HEADER_SIZE);
            __builtin_memcpy(connectionThreadResultHeader, header, RESULT_HEADER_SIZE);
            receiveData(header);
            break;
        case TAG_RESULT:
            setOperation(OP_RESULT_END);
            reader.GetRaw(header, RESULT_HEADER_SIZE);
            receiveResult(header);
            break;
        case TAG_ERROR_RESULT:
            setOperation(OP_ERROR_RESULT);
            reader.GetRaw(header, RESULT_HEADER_SIZE);
            receiveError(header);
            break;
        case TAG_PING:
            setOperation(OP_KEEP_ALIVE);
            break;
        case TAG_CLOSE:
            throw CloseConnectionException();
        case TAG_SERVER_STATE:
            setOperation(OP_SERVER_REQUEST_STATE);
            reader.GetRaw(header, RESULT_HEADER_SIZE);
            receiveServerState(header);
            ++serverStates;
            if (serverStates % SERVER_STATE_YIELD_COUNT == 0 && clockMs() - firstItemAt > SERVER_STATE_YIELD_MS)
                yieldTick = core::frameTick;
            break;
        case TAG_CHANGE_NOTIFICATION: {
            setOperation(OP_CHANGE_NOTIFICATION);
            adt::MemoryTaggedReader nested;
            reader.Get(nested);
            // The notification has been read whole, so the frames stay in
            // step: a malformed one costs only itself.
            try {
                applyChangeNotification(nested);
            } catch (const adt::Exception& e) {
                adt::StringBuffer line;
                line.Append("ReceivingThread: change notification skipped: ").Append(e.what());
                adt::WriteLog(adt::LogError, line.c_str());
            }
            break;
        }
        case TAG_IM_MESSAGE: {
            setOperation(OP_INSTANT_MESSAGE);
            ImMessage* message = new ImMessage;
            try {
                reader.Get(message->data);
            } catch (...) {
                delete message;
                throw;
            }
            c.pushImMessage(message);
            break;
        }
        case TAG_KILLED:
            setOperation(OP_SESSION_KILLED);
            c.setKilledByServer();
            throw CloseConnectionException();
        case TAG_PONG:
            adt::WriteLog(adt::LogInfo, "ReceivingThread::PONG");
            break;
        default:
            break;
        }
    }
    if (buffer.AllocSize() > BUFFER_KEEP_LIMIT)
        buffer.Clear();
    if (incoming.peerClosed() && !reader.HasNextData())
        throw CloseConnectionException();
}

void ReceivingThread::receiveData(const uint8_t* header)
{
    core::Request* request = awaitedRequest(loadU32(header));
    if (!request) {
        logSkipped(adt::LogInfo, "result header skiped id: ", header);
        return;
    }
    RequestRef ref(request);
    uint32_t flags = loadU32(header + 8);
    request->chunkRecived();
    if (flags & RESULT_NO_DATA) {
        setOperation(OP_EMPTY_RESULT);
        request->processChunck(nullptr, 0);
    } else {
        setOperation(OP_READING_DATA);
        adt::Tag tag = reader.NextTag();
        if (tag != TAG_CONTENT && tag != TAG_ZCONTENT)
            throwUnexpectedItem(tag);
        buffer.SetSize(0);
        if (!readData(tag, *request))
            return;
        setOperation(OP_HANDING_DATA);
        request->processChunck(reinterpret_cast<char*>(buffer.Data()), unsigned(buffer.Size()));
        setOperation(OP_DATA_HANDED_OVER);
    }
    if (flags & RESULT_HAS_INFO) {
        adt::Tag tag = reader.NextTag();
        if (tag != TAG_RESULT_INFO)
            throwUnexpectedItem(tag);
        adt::MemoryBuffer info;
        reader.Get(info);
        request->processResultInfo(info.Data(), unsigned(info.Size()));
    }
    if (request->state == core::Request::SENT && (flags & RESULT_PARTIAL))
        request->changeState(core::Request::PARTIAL_RESULT);
}

bool ReceivingThread::readData(adt::Tag tag, core::Request& request)
{
    if (tag == TAG_CONTENT) {
        reader.Get(buffer);
        return true;
    }
    adt::MemoryBuffer compressed;
    reader.Get(compressed);
    // The item has been read whole: damaged data fails only its request.
    try {
        adt::CompressionMemoryStream inflater(compressed);
        uint8_t piece[1024];
        while (unsigned n = inflater.Read(piece, sizeof piece))
            buffer.Append(piece, n);
    } catch (const std::bad_alloc&) {
        buffer.Clear();
        request.resultContent.Clear();
        request.errorText = "Ошибка выполнения запроса: недостаточно памяти для получения ответа с сервера";
        adt::StringBuffer detail;
        detail.Append("Номер запроса: ") << request.query.requestCode;
        request.breakRequest(nullptr, nullptr, detail.c_str());
        return false;
    } catch (const std::exception& e) {
        buffer.SetSize(0);
        request.errorText = "Ошибка выполнения запроса: ";
        request.breakRequest(e.what(), nullptr, nullptr);
        return false;
    }
    return true;
}

void ReceivingThread::receiveResult(const uint8_t* header)
{
    core::Request* request = awaitedRequest(loadU32(header));
    if (!request) {
        logSkipped(adt::LogInfo, "result skiped id: ", header);
        return;
    }
    {
        RequestRef ref(request);
        setOperation(OP_PROCESSING_RESULT);
        request->processResult(false);
        setOperation(OP_TIME_TRACE);
        core::TimeTrace trace = timeTraceOf(header);
        request->setServerTimeTrace(trace);
        setOperation(OP_CHANGING_STATE);
        request->changeState(core::Request::COMPLETE_RESULT);
        setOperation(OP_RELEASING_REQUEST);
    }
    setOperation(OP_RESULT_DONE);
}

void ReceivingThread::receiveError(const uint8_t* header)
{
    core::Request* request = awaitedRequest(loadU32(header));
    if (!request) {
        adt::LongString text, detail, extra;
        readError(reader, text, detail, extra);
        adt::StringBuffer line;
        line.Append("error result skipped id: ") << loadU32(header);
        line.Append(" rq: ") << loadU32(header + 4);
        line.Append(" e:(").Append(text.c_str()).Append(",").Append(detail.c_str()).Append(",");
        line.Append(extra.c_str()).Append(")");
        adt::WriteLog(adt::LogError, line.c_str());
        return;
    }
    RequestRef ref(request);
    readError(reader, request->errorText, request->errorDetailing, request->errorExtraText);
    core::TimeTrace trace = timeTraceOf(header);
    _connection->processError(request, &trace, nullptr);
}

void ReceivingThread::receiveServerState(const uint8_t* header)
{
    core::Request* request = awaitedRequest(loadU32(header));
    adt::Tag tag = reader.NextTag();
    if (tag != TAG_CONTENT) {
        // Not the record this header announced: leave the item to the loop.
        reader.TagBack();
        return;
    }
    if (!request)
        return;
    RequestRef ref(request);
    adt::MemoryBuffer record;
    reader.Get(record);
    // The record has been read whole: a malformed one costs only itself.
    try {
        request->processServerRequestState(record);
    } catch (const adt::Exception& e) {
        adt::StringBuffer line;
        line.Append("ReceivingThread: progress record skipped: ").Append(e.what());
        adt::WriteLog(adt::LogError, line.c_str());
    }
}

void ReceivingThread::applyChangeNotification(adt::TaggedReader& nested)
{
    while (adt::Tag tag = nested.NextTag()) {
        switch (tag) {
        case 1: {
            uint8_t head[12];
            nested.GetRaw(head, sizeof head);
            double tableId;
            __builtin_memcpy(&tableId, head, sizeof tableId);
            uint32_t count = loadU32(head + 8);
            if (nested.NextTag() != 2 || nested.CurrentTagSize() != uint64_t(count) * sizeof(dm::RowChangingInfo))
                throw adt::Exception("change notification: the row records do not match their count");
            adt::MemoryBuffer records;
            nested.Get(records);
            setOperation(OP_REPLICATING);
            dm::serverDataChangeListener.replicate(
                tableId, reinterpret_cast<const dm::RowChangingInfo*>(records.Data()), count);
            break;
        }
        case 3: {
            double nodeId;
            nested.GetRaw(&nodeId, sizeof nodeId);
            setOperation(OP_REFRESHING_NODES);
            core::NodeContentCache::refresh(nodeId);
            break;
        }
        case 5:
            core::NodeContentCache::refresh();
            break;
        case 6: {
            double ignored;
            nested.NextTag();
            nested.GetRaw(3, &ignored, sizeof ignored);
            setOperation(OP_REFRESHING_NODES);
            break;
        }
        default:
            break;
        }
    }
}

void readError(adt::TaggedReader& reader, adt::LongString& text, adt::LongString& detail, adt::LongString& extra)
{
    for (;;) {
        adt::Tag tag = reader.NextTag();
        if (tag == TAG_CONTENT) {
            reader.GetUtf8(text);
            return;
        }
        if (tag != TAG_CONTENT_TYPE) {
            if (tag != 0) {
                warnUnexpectedItem(tag);
                // The item opens the next frame: leave it to the caller.
                reader.TagBack();
            }
            return;
        }
        uint32_t kind = reader.GetUint32();
        if (kind > 2) {
            warnUnexpectedItem(tag);
            return;
        }
        adt::Tag content = reader.NextTag();
        if (content != TAG_CONTENT) {
            if (content != 0) {
                warnUnexpectedItem(content);
                reader.TagBack();
            }
            return;
        }
        reader.GetUtf8(kind == 0 ? text : kind == 1 ? detail : extra);
    }
}
