#include "thinclient/core/request.h"

#include <cstring>
#include <new>
#include <utility>

#include "adt/adt_date.h"
#include "adt/adt_exception.h"
#include "adt/adt_log.h"
#include "adt/adt_string_buffer.h"
#include "thinclient/core/chunk_container.h"
#include "thinclient/core/chunk_queue.h"
#include "thinclient/core/connection_services.h"
#include "thinclient/core/error.h"
#include "thinclient/core/notify_window.h"
#include "thinclient/core/request_id.h"
#include "thinclient/core/request_inspector.h"
#include "thinclient/core/request_queue.h"
#include "thinclient/core/request_wait_state.h"
#include "thinclient/core/shell_services.h"

namespace core {

bool showWaitWindowMode = true;
INotifyWindow* Request::_message_window = nullptr;

const RequestCaption RequesCaptions[41] = {
    {1, "rqGetNodeInfo"},
    {2, "rqAddNode"},
    {3, "rqDeleteNode"},
    {4, "rqModifyNode"},
    {5, "rqGetNodeChildrenInfo"},
    {6, "rqCopyNode"},
    {7, "rqEmptyTrash"},
    {8, "rqRestoreNode"},
    {10, "rqGetNodeContent"},
    {11, "rqSetNodeContent"},
    {12, "rqCollectGarbage"},
    {13, "rqGetTranslatedNodeContent"},
    {14, "rqGetActualConstantsForUser"},
    {15, "rqGetInheritedConstantsForUser"},
    {16, "rqGetNodesDependency"},
    {17, "rqInvokeNodeMethod"},
    {18, "rqGetFindNodeByIdent"},
    {20, "rqTestDatabaseConnection"},
    {21, "rqGetDatabaseProps"},
    {23, "rqCheckSystemTables"},
    {24, "rqCreatePersonalSession"},
    {25, "rqClosePersonalSession"},
    {26, "rqDropTable"},
    {27, "rqDescribePhysicalTable"},
    {28, "rqExecuteStoredProcedure"},
    {30, "rqGetRecordContent"},
    {31, "rqGetTableRecordsRef"},
    {32, "rqCommitRecords"},
    {33, "rqGetBlobData"},
    {34, "rqGetDistinctValues"},
    {35, "rqCheckDeleteRow"},
    {45, "rqLinksLookupRight"},
    {46, "rqLinksLookupLeft"},
    {47, "rqMultiLinksLookupLeft"},
    {50, "rqStartTransaction"},
    {51, "rqCommitTransaction"},
    {52, "rqRollbackTransaction"},
    {66, "rqDownloadNode"},
    {67, "rqUploadNode"},
    {68, "rqGetPacketNodesInfo"},
    {69, "rqDownloadClient"},
};

const char* GetRequestCaption(uint32_t code)
{
    for (const RequestCaption& row : RequesCaptions)
        if (row.code == code)
            return row.caption;
    return "";
}

bool requestHasFilterParams(int code)
{
    return code == 28 || code == 31 || code == 501 || code == 506;
}

namespace {

uint32_t clockNow()
{
    return static_cast<uint32_t>(adt::Clock());
}

// Every bit of reply data beyond these is worth a line in the log.
constexpr int32_t bigReplyRecords = 32768;
constexpr int64_t bigReplyBytes = 16777216;

// Steps of the synchronous wait: the thresholds count passes of this length.
constexpr uint64_t waitPassMs = 10;
constexpr uint64_t waitWindowAfterMs = 1999;
constexpr uint64_t dangerWaitAfterMs = 14999;

} // namespace

const char* Request::stateText(int state)
{
    static const char* const texts[] = {
        "запрос не активирован", "отправка запроса", "посылка запроса", "ожидание результата",
        "получение результата",  "готово",           "ошибка",
    };
    if (state < INACTIVE || state > ERROR_RESULT)
        return "";
    return texts[state];
}

Request::Request()
{
    serialNo = GenerateRequestID();
    createdAt = clockNow();
    createdFrame = globalFrameNo;
    PerformanceRequestStat stat;
    getPerformanceRequestStat(stat);
    requestInspector.requestCreated(stat);
}

Request::~Request()
{
    // A destructor must not throw: failed checks here are only logged.
    adt::NoThrowScope noThrow;
    if (_ref_count.load() != 0) {
        ADT_ASSERT_TEXT(false, "_ref_count == 0");
        adt::Exception where("ref_count");
        adt::StringBuffer dump;
        adt::Exception::dump(where, dump);
        adt::WriteLog(adt::LogInfo, dump.c_str());
    }
    ADT_ASSERT_TEXT(_waiter == nullptr, "_waiter == 0");
    chunks_to_send.remove(query.requestId);
    unlinkFromRequestQueues(this);
    // Not through the finishing steps, which report to the inspector: a
    // request refused at queuing is in state 6 without them, and its entry
    // would stay among the inspector's unfinished ones for good.
    if (!completed) {
        PerformanceRequestStat stat;
        getPerformanceRequestStat(stat);
        requestInspector.requestRemoved(query.nodeId, stat);
        adt::StringBuffer line;
        line.Append("Request::~Request() state=") << state;
        line.Append(" no=") << serialNo;
        line.Append(" id=") << query.requestId;
        line.Append(" request=") << query.requestCode;
        adt::WriteLog(adt::LogDebug, line.c_str());
    }
}

uint32_t Request::AddRef()
{
    return static_cast<uint32_t>(_ref_count.fetch_add(1) + 1);
}

uint32_t Request::Release()
{
    int64_t r = _ref_count.fetch_sub(1) - 1;
    if (r < 0) {
        // Keep the count at 0, so that the owner can still delete the request.
        _ref_count.fetch_add(1);
        ADT_ASSERT_TEXT(false, "r >= 0");
        return 0;
    }
    return static_cast<uint32_t>(r);
}

bool Request::asynErrorListWrite()
{
    return false;
}

bool Request::silentErrorLog()
{
    return _silentErrorLog;
}

bool Request::isResendable() const
{
    switch (query.requestCode) {
    case 501:
    case 504:
    case 511:
    case 512:
        return false;
    default:
        return true;
    }
}

bool Request::isComplete() const
{
    RequestQueueLock lock(processed_requests);
    return state == COMPLETE_RESULT || state == ERROR_RESULT;
}

bool Request::hasResult(bool complete) const
{
    if (state == COMPLETE_RESULT || state == ERROR_RESULT)
        return true;
    return state == PARTIAL_RESULT && !complete;
}

void Request::changeState(int new_state)
{
    if (new_state <= INACTIVE || new_state > ERROR_RESULT) {
        ADT_ASSERT_TEXT(false, "new_state>INACTIVE && new_state<=ERROR_RESULT");
        return;
    }
    const uint32_t now = clockNow();
    switch (new_state) {
    case QUEUED:
        if (!is_connection_possible) {
            errorText.Add("Подключение к серверу невозможно");
            adt::StringBuffer detail;
            detail.Append("rqNo: ") << query.requestId;
            detail.Append(" rq: ") << query.requestCode;
            errorDetailing += detail;
            state = ERROR_RESULT;
            return;
        }
        queuedFrame = globalFrameNo;
        queuedAt = sendingAt = sentAt = spareAt = firstDataAt = lastChangeAt = now;
        if (heavy && canRebalancingHeavyRequests)
            heavy_requests.add(this);
        else
            requests_to_send.add(this);
        // Set before the flush: the sending step it runs moves the request on.
        state = QUEUED;
        if (netActivityCmdOption == 2)
            flushServerConnection();
        return;
    case SENDING:
        ++sendCount;
        sendingAt = sentAt = spareAt = firstDataAt = lastChangeAt = now;
        break;
    case SENT: {
        PerformanceRequestStat stat;
        getPerformanceRequestStat(stat);
        requestInspector.requestExecuted(query.nodeId, stat, traceParams, query, note.c_str());
        sentAt = spareAt = firstDataAt = lastChangeAt = now;
        requests_to_send.moveTo(*this, requests_to_recive);
        state = SENT;
        checkChunkSendings();
        return;
    }
    case PARTIAL_RESULT:
        firstDataAt = lastChangeAt = now;
        break;
    default: // COMPLETE_RESULT, ERROR_RESULT
        completed = true;
        completedFrame = globalFrameNo;
        lastChangeAt = now;
        trace(new_state);
        // Out of every queue, the heavy one too: a finished request must
        // never be handed to the sending step again.
        unlinkFromRequestQueues(this);
        chunks_to_send.remove(query.requestId);
        if (keepInProcessed)
            processed_requests.add(this);
        else
            processed_requests.considerRequest();
        break;
    }
    state = new_state;
}

void Request::checkChunkSendings() {}

void Request::trace(int new_state)
{
    PerformanceRequestStat stat;
    getPerformanceRequestStat(stat);
    stat.failed = new_state == ERROR_RESULT;
    adt::StringBuffer errors;
    for (const adt::LongString* text : {&errorText, &errorExtraText, &errorDetailing}) {
        if (text->Length() == 0)
            continue;
        if (errors.Length())
            errors.Append("\r\n");
        errors.Append(text->c_str());
    }
    adt::StringBuffer messages;
    for (const adt::LongString& message : serverMessages)
        messages.Append(message.c_str(), static_cast<size_t>(message.Length()));
    requestInspector.requestReady(query.nodeId, stat, traceParams, errors.Length() ? errors.c_str() : nullptr,
                                  note.c_str(), serverMessages.Count() ? messages.c_str() : nullptr);
}

void Request::chunkRecived()
{
    if (++chunkCount == 1) {
        firstDataFrame = globalFrameNo;
        firstDataAt = clockNow();
    }
}

void Request::processChunck(char* data, unsigned size)
{
    try {
        receivedBytes += size;
        resultContent.Append(data, size);
    } catch (...) {
        storeFailed(std::current_exception());
    }
}

void Request::storeFailed(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const adt::DetailedException& e) {
        errorText = "Ошибка выполнения запроса: ";
        breakRequest(e.Text(), e.ExtraText(), e.Detailing());
    } catch (const std::bad_alloc&) {
        resultContent.Clear();
        errorText = "Ошибка выполнения запроса: недостаточно памяти для получения ответа с сервера";
        adt::StringBuffer detail;
        detail.Append("Номер запроса: ") << query.requestCode;
        breakRequest(nullptr, nullptr, detail.c_str());
    } catch (const std::exception& e) {
        errorText = "Ошибка выполнения запроса: ";
        breakRequest(e.what(), nullptr, nullptr);
    }
}

void Request::processResultInfo(void* data, unsigned size)
{
    resultInfo.Assign(data, size);
}

void Request::processResult(bool error)
{
    if (recordCount == 0 || receivedBytes == 0)
        return;
    if (recordCount <= bigReplyRecords && receivedBytes <= bigReplyBytes)
        return;
    adt::StringBuffer line;
    line.Append("[");
    if (error)
        line.Append("error, ");
    line.Append("rq: ") << query.requestCode;
    line.Append(", rqID: ") << query.requestId;
    if (query.s > 0)
        line.Append(", s: ") << query.s;
    if (query.nodeId != 0)
        line.Append(", n: ") << query.nodeId;
    if (formId != 0)
        line.Append(", o: ") << formId;
    if (filterId != 0)
        line.Append(", f: ") << filterId;
    if (tableId != 0)
        line.Append(", t: ") << tableId;
    if (dmId != 0)
        line.Append(", dmID: ") << dmId;
    if (dsId != 0)
        line.Append(", dsID: ") << dsId;
    if (uid != 0)
        line.Append(", uid: ") << uid;
    line.Append("] Получение большого количества данных: ") << recordCount;
    line.Append(" записей, ") << static_cast<long long>(receivedBytes);
    line.Append(" байт");
    adt::WriteLog(adt::LogWarning, line.c_str());
}

void Request::setServerTimeTrace(TimeTrace& trace)
{
    uint32_t* w = trace.words;
    if (w[5] == 0 && w[0] < w[2])
        w[5] = w[2] - w[0];
    if (w[6] == 0 && w[2] < w[4])
        w[6] = w[4] - w[2];
    const uint32_t earlierWord4 = serverTimeTrace[4];
    std::memcpy(serverTimeTrace, w, sizeof serverTimeTrace);
    if (earlierWord4 != 0 && earlierWord4 < w[4])
        serverTimeTrace[4] = earlierWord4;
}

void Request::receivedSend(void* data, unsigned size)
{
    syncMode = 1;
    completed = true;
    queuedAt = spareAt = firstDataAt = lastChangeAt = clockNow();
    if (keepInProcessed)
        processed_requests.add(this);
    state = COMPLETE_RESULT;
    resultContent.Assign(data, size);
    PerformanceRequestStat stat;
    getPerformanceRequestStat(stat);
    requestInspector.requestNotSended(stat);
}

void Request::getResultContent(adt::MemoryBuffer& out) const
{
    out.Assign(resultContent.Data(), resultContent.Size());
}

void Request::swapResultContent(adt::MemoryBuffer& out)
{
    out.Clear();
    out.MoveFrom(resultContent);
}

void Request::getResultInfo(adt::MemoryBuffer& out) const
{
    out.Assign(resultInfo.Data(), resultInfo.Size());
}

void Request::close()
{
    resultContent.Clear();
    resultInfo.Clear();
    readPos = 0;
}

void Request::getError(adt::LongString& text, adt::LongString& detail) const
{
    text = errorText;
    adt::StringBuffer joined;
    joined.Append(errorExtraText.c_str());
    if (errorExtraText.Length() && errorDetailing.Length())
        joined.Append("\n");
    joined.Append(errorDetailing.c_str());
    detail = joined;
}

void Request::getFullErrorText(adt::StringBuffer& out) const
{
    if (errorText.Length() == 0)
        return;
    out.Append(errorText.c_str());
    if (errorExtraText.Length())
        out.Append(adt::NEW_LINE).Append(errorExtraText.c_str());
    if (errorDetailing.Length())
        out.Append(adt::NEW_LINE).Append(errorDetailing.c_str());
}

void Request::getPerformanceRequestStat(PerformanceRequestStat& out) const
{
    out = PerformanceRequestStat();
    out.id = static_cast<int32_t>(query.requestId ? query.requestId : serialNo);
    out.tableId = tableId;
    out.filterId = filterId;
    out.formId = formId;
    out.requestCode = static_cast<int32_t>(query.requestCode);
    out.serialNo = static_cast<int32_t>(serialNo);
    out.crc = crc;
    out.paramCrc = paramCrc;
    out.dmId = dmId;
    out.dsId = dsId;
    out.uid = uid;
    out.createdAt = createdAt;
    out.queuedAt = queuedAt;
    out.sendingAt = sendingAt;
    out.sentAt = sentAt;
    out.firstDataAt = firstDataAt;
    out.lastChangeAt = lastChangeAt;
    out.sentBytes = query.bodySize;
    out.receivedBytes = static_cast<uint64_t>(receivedBytes);
    out.recordCount = recordCount;
    out.failed = state == ERROR_RESULT;
    out.traceValue = traceValue;
    out.traceFlag = traceFlag;
    out.sendCount = sendCount;
    out.serverWaiting = serverTimeTrace[5];
    out.serverRunning = serverTimeTrace[6];
    out.serverStanding = serverTimeTrace[7];
    out.createdFrame = createdFrame;
    out.queuedFrame = queuedFrame;
    out.firstDataFrame = firstDataFrame;
    out.completedFrame = completedFrame;
    out.searchStamp = searchStamp;
    out.formStamp = formStamp;
    out.prefetch = prefetch;
    out.prefetchCount = prefetchCount;
}

void Request::getDebugInfo(adt::StringBuffer& out)
{
    PerformanceRequestStat stat;
    getPerformanceRequestStat(stat);
    out.Append("id: ") << stat.id;
    out.Append(" rq: ") << query.requestCode;
    if (formId != 0)
        out.Append(" formId: ") << formId;
    if (dmId != 0)
        out.Append(" datamodel: ") << dmId;
    if (tableId != 0)
        out.Append(" tableId: ") << tableId;
    if (filterId != 0)
        out.Append(" filterId: ") << filterId;
    if (dsId != 0 || uid != 0) {
        out.Append(" uid: (") << dsId;
        out.Append(",") << uid;
        out.Append(")");
    }
    if (recordCount != 0)
        out.Append(" recordCount: ") << recordCount;
    if (query.bodySize != 0)
        out.Append(" sended bytes: ") << query.bodySize;
    if (receivedBytes != 0)
        out.Append(" received bytes: ") << static_cast<long long>(receivedBytes);
    out.Append(" state:") << state;
    out.Append(" canceled:") << (canceled ? 1 : 0);
    out.Append(" error:(").Append(errorText.c_str());
    out.Append(",").Append(errorExtraText.c_str());
    out.Append(",").Append(errorDetailing.c_str());
    out.Append(")");
}

void Request::logWarning(const char* text) const
{
    adt::StringBuffer line;
    line.Append(text ? text : "");
    line.Append(" request: ") << query.requestId;
    line.Append(" ") << query.requestCode;
    line.Append(" ").Append(GetRequestCaption(query.requestCode));
    adt::WriteLog(adt::LogWarning, line.c_str());
}

// Cancelling, breaking off and waiting.

void Request::failAndTellServer()
{
    processResult(true);
    changeState(ERROR_RESULT);
    chunks_to_send.remove(query.requestId);
    canceled_requests.add(query.requestId);
}

void Request::cancel(const char* reason, const char* extra, const char* detailing)
{
    if (state == COMPLETE_RESULT || state == ERROR_RESULT)
        return;
    errorText.Add("Запрос прерван");
    if (reason) {
        errorText.Add(": ");
        errorText.Add(reason);
    }
    canceled = true;
    if (extra)
        errorExtraText.Add(extra);
    if (detailing)
        errorDetailing.Add(detailing);
    failAndTellServer();
}

void Request::breakRequest(const char* text, const char* extra, const char* detailing)
{
    if (state == COMPLETE_RESULT || state == ERROR_RESULT)
        return;
    canceled = true;
    if (text)
        errorText.Add(text);
    if (extra)
        errorExtraText.Add(extra);
    if (detailing)
        errorDetailing.Add(detailing);
    failAndTellServer();
}

// Uploads.

bool Request::sendChunk(char* data, int size)
{
    // A queued request has no wire id yet (or still the one of a broken
    // link), and the sending step sends chunks ahead of new requests: a
    // piece queued now would reach the server before its request, under
    // the wrong id.
    if (state < SENDING || state > PARTIAL_RESULT)
        return false;
    const bool hasBytes = data != nullptr && size > 0;
    chunks_to_send.add(new ChunkedRequestParam(query.requestId, data, hasBytes ? static_cast<size_t>(size) : 0));
    return true;
}

bool Request::sendChunk(adt::SharedPtr<IChunkContainer> container)
{
    if (state != SENT)
        return false;
    adt::OwnedPtr<IError> error;
    ChunkedRequestParam* chunk = ChunkedRequestParam::create(query.requestId, std::move(container), error);
    if (error) {
        delete chunk;
        breakOnError(*error);
        return false;
    }
    if (chunk)
        chunks_to_send.add(chunk);
    return true;
}

void Request::breakOnError(IError& error)
{
    const char* text = error.getText();
    errorText.Add("Запрос прерван");
    if (text && *text)
        errorText.Add(": ");
    breakRequest(text, error.getExtraText(), error.getDetailing());
}

bool Request::waitIsOver(bool complete) const
{
    return state == COMPLETE_RESULT || state == ERROR_RESULT || (state == PARTIAL_RESULT && !complete);
}

bool Request::waitResult(bool complete)
{
    processed_requests.freeAll(this);
    RequestQueueLock lock(processed_requests);
    bool dangerLogged = false;
    for (uint64_t elapsed = 0;; elapsed += waitPassMs) {
        if (waitIsOver(complete))
            return state != ERROR_RESULT;
        const bool withWindow = showWaitWindowMode && _waiter == nullptr && _message_window != nullptr;
        if (withWindow && elapsed > waitWindowAfterMs)
            return waitWithWindow(complete);
        if (!withWindow && elapsed > dangerWaitAfterMs && !dangerLogged) {
            dangerLogged = true;
            adt::StringBuffer line;
            line.Append("danger wait time ") << static_cast<unsigned long long>(elapsed);
            line.Append(" \r\n");
            requests_to_recive.getDebugInfo(line);
            adt::WriteLog(adt::LogWarning, line.c_str());
        }
        stepServerConnection();
    }
}

bool Request::waitWithWindow(bool complete)
{
    adt::StringBuffer caption;
    caption.Append("no=") << query.requestId;
    caption.Append(" request=");
    const char* name = GetRequestCaption(query.requestCode);
    if (*name)
        caption.Append(name);
    else
        caption << query.requestCode;
    if (description.Length())
        caption.Append(" ").Append(description.c_str());

    RequestWaitState waitState(*this);
    waitState.writeToLog("!RequestWaitState");
    _message_window->showWait(&waitState, caption.c_str());
    if (waitIsOver(complete)) {
        waitState.writeToLog("!RequestWaitComplete");
        return state != ERROR_RESULT;
    }
    waitState.writeToLog("!Request canceled");
    if (waitState.cancelMessage.Length()) {
        errorText.Add("Запрос прерван: ");
        errorText.Add(waitState.cancelMessage.c_str());
    } else {
        errorText.Add("Выполнение запроса прервано");
    }
    failAndTellServer();
    return false;
}

int Request::read(char* buf, int size)
{
    return internalRead(buf, size);
}

unsigned Request::Read(void* buf, unsigned size)
{
    const int wanted = size > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(size);
    const int got = internalRead(static_cast<char*>(buf), wanted);
    return got < 0 ? 0 : static_cast<unsigned>(got);
}

int Request::internalRead(char* buf, int size)
{
    ADT_ASSERT_TEXT(size > 0, "buf_size>0");
    if (size <= 0)
        return -1;
    for (;;) {
        if (state == ERROR_RESULT)
            return -1;
        const size_t stored = resultContent.Size();
        if (readPos < stored) {
            size_t count = stored - readPos;
            if (count > static_cast<size_t>(size))
                count = static_cast<size_t>(size);
            std::memcpy(buf, resultContent.Data() + readPos, count);
            readPos += static_cast<uint32_t>(count);
            return static_cast<int>(count);
        }
        if (state == COMPLETE_RESULT)
            return 0;
        // A partial reply that has been read up to its end counts as an
        // answered wait for a partial reply: wait for the whole of it then.
        if (!waitResult(state == PARTIAL_RESULT))
            return -1;
    }
}

void Request::checkFinalizeQueue()
{
    processed_requests.freeAll();
}

uint32_t RefCountedRequest::Release()
{
    int64_t r = _ref_count.fetch_sub(1) - 1;
    if (r < 0) {
        _ref_count.fetch_add(1);
        ADT_ASSERT_TEXT(false, "r >= 0");
        return 0;
    }
    if (r > 0)
        return static_cast<uint32_t>(r);
    if (state < COMPLETE_RESULT) {
        // Still in flight: the processed queue takes it once it is done.
        keepInProcessed = true;
        return 0;
    }
    ADT_ASSERT_TEXT(_waiter == nullptr, "_waiter==0");
    delete this;
    return 0;
}

void AutoRequest::setContent(const void* data, int size)
{
    _content.Assign(data, size > 0 ? static_cast<size_t>(size) : 0);
    query.body = _content.Data();
    query.bodySize = static_cast<uint32_t>(_content.Size());
}

void AutoRequest::send(const void* data, int size)
{
    setContent(data, size);
    changeState(QUEUED);
}

} // namespace core
