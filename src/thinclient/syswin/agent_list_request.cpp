#include "thinclient/syswin/agent_list_request.h"

#include <cerrno>

#include "adt/adt_date.h"
#include "adt/adt_string_buffer.h"
#include "adt/adt_tagged_writer.h"
#include "thinclient/core/async_task_queue.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/syswin/process_login.h"

namespace gui {

namespace {

enum : adt::Tag {
    TagProtocolVersion = 7,
    TagEnd = 9,
    TagQuery = 32,
    TagHost = 44,
    TagAgentName = 54,
    TagAgent = 61,
};

// The same number that opens the login prelude of the server connection.
constexpr uint32_t AgentListProtocol = 10;

struct ServerParts {
    adt::LongString address;
    adt::LongString host;
    adt::LongString agent;
};

ServerParts splitServerText(const adt::LongString& serverText)
{
    ServerParts parts;
    parseServerName(serverText.c_str(), parts.address, parts.host, parts.agent);
    return parts;
}

void idleIf(void (*idle)())
{
    if (idle)
        idle();
}

} // namespace

void writeAgentListRequest(adt::TaggedWriter& writer, const adt::LongString& serverText, bool omitAgent)
{
    const ServerParts parts = splitServerText(serverText);
    writer.PutSignature();
    writer.PutUint32(TagProtocolVersion, AgentListProtocol);
    adt::MemoryTaggedWriter query;
    if (!omitAgent)
        query.PutAnsiUtf8(TagAgent, parts.agent);
    query.PutAnsiUtf8(TagHost, parts.host);
    writer.Put(TagQuery, query);
    writer.PutFlag(TagEnd);
}

AgentListExchange::AgentListExchange() : _reader(&_socket) {}

void AgentListExchange::open(const adt::LongString& serverText, bool omitAgent, void (*idle)())
{
    const ServerParts parts = splitServerText(serverText);
    idleIf(idle);
    adt::SocketAddress address;
    adt::GetSocketAddress(parts.address.c_str(), &address);
    if (address.port == 0)
        address.port = core::defaultServerPort;
    idleIf(idle);
    _socket.Create(adt::Socket::STREAM);
    _socket.Connect(address, AGENT_LIST_CONNECT_TIMEOUT_MS);
    // A reply that stops half-way must not hold a blocking read for ever.
    _socket.readTimeout = AGENT_LIST_READ_TIMEOUT_MS;
    idleIf(idle);
    adt::StreamTaggedWriter writer(&_socket);
    writeAgentListRequest(writer, serverText, omitAgent);
    writer.Flush();
    _sentAt = adt::Clock();
}

bool AgentListExchange::replyReady()
{
    if (_reader.HasNextData() || _socket.WaitForRead(AGENT_LIST_POLL_MS))
        return true;
    if (adt::Clock() - _sentAt >= int64_t(AGENT_LIST_READ_TIMEOUT_MS))
        adt::ThrowSocketError(ETIMEDOUT, "agent list reply");
    return false;
}

void AgentListExchange::readSignature()
{
    _reader.GetSignature();
}

void AgentListExchange::readNames(adt::Array<adt::LongString>& names, void (*idle)())
{
    for (;;) {
        idleIf(idle);
        const adt::Tag tag = _reader.NextTag();
        if (tag == 0 || tag == TagEnd)
            return;
        if (tag == TagAgentName) {
            adt::LongString name;
            _reader.GetUtf8(name);
            names.pushBack(name);
        }
    }
}

// ------------------------------------------------------------ AgentListData

AgentListData::AgentListData(AgentListHost* host, const adt::LongString& serverText, bool omitAgent)
    : serverText(serverText), omitAgent(omitAgent), host(host)
{
    _modalAction = new core::ModalAction(this);
    _modalAction->start();
    _task = new core::FreeNotifyAsyncTask<AgentListData>(this);
    core::globalATQ.PushBack(_task);
}

AgentListData::~AgentListData()
{
    dispose();
    if (_modalAction)
        _modalAction->remove();
}

void AgentListData::dispose()
{
    host = nullptr;
    if (_task) {
        _task->owner = nullptr;
        _task = nullptr;
    }
}

void AgentListData::finish()
{
    if (_modalAction) {
        _modalAction->remove();
        _modalAction = nullptr;
    }
    if (host)
        host->notifyAgentListReady(this);
}

bool AgentListData::isAsyncTaskComplete()
{
    if (!host)
        return true;
    try {
        switch (step) {
        case ConnectAndSend:
            _exchange.open(serverText, omitAgent);
            step = WaitSignature;
            return false;
        case WaitSignature:
            if (_exchange.replyReady()) {
                _exchange.readSignature();
                step = ReadList;
            }
            return false;
        case ReadList:
            if (!_exchange.replyReady())
                return false;
            _exchange.readNames(names);
            finish();
            return true;
        default:
            break;
        }
    } catch (const adt::Exception&) {
        // The requester shows what arrived (often nothing); the user can
        // still type the agent.
        finish();
        return true;
    }
    finish();
    return true;
}

void AgentListData::getRowText(int row, adt::LongString& text)
{
    text = row >= 0 && row < int(names.count()) ? names[row] : adt::LongString();
}

int AgentListData::getColumnWidth()
{
    fl_font(0, 10);
    double widest = 0;
    for (int i = 0; i < int(names.count()); ++i) {
        const double w = fl_width(names[i].c_str());
        if (w > widest)
            widest = w;
    }
    return int(widest + 0.5);
}

int AgentListData::getRowHeight()
{
    fl_font(0, 10);
    return fl_height() + 4;
}

// ------------------------------------------------------ LoadAgentsListTask

LoadAgentsListTask::LoadAgentsThread::LoadAgentsThread(LoadAgentsListTask& task, const adt::LongString& serverText,
                                                       bool omitAgent)
    : serverText(serverText), omitAgent(omitAgent), _task(task)
{
}

void LoadAgentsListTask::LoadAgentsThread::ThreadBody()
{
    try {
        while (step != Finished) {
            switch (step) {
            case ConnectAndSend:
                _exchange.open(serverText, omitAgent, adt::Idle);
                step = WaitSignature;
                break;
            case WaitSignature:
                adt::Idle();
                if (_exchange.replyReady()) {
                    _exchange.readSignature();
                    step = ReadList;
                }
                break;
            case ReadList:
                adt::Idle();
                if (_exchange.replyReady()) {
                    _exchange.readNames(_names, adt::Idle);
                    step = Finished;
                }
                break;
            default:
                step = Finished;
                break;
            }
        }
        _task.mutex.Lock("agent list result");
        _task.result = static_cast<adt::Array<adt::LongString>&&>(_names);
        _task.done = true;
        _task.mutex.Unlock();
    } catch (...) {
        // The result stays empty; the thread framework logs the error (a
        // requested stop is not an error).
        _task.mutex.Lock("agent list failed");
        _task.done = true;
        _task.mutex.Unlock();
        throw;
    }
}

LoadAgentsListTask::LoadAgentsListTask(LoadAgentsListTaskHost* host, const adt::LongString& serverText,
                                       bool omitAgent)
    : mutex("LoadAgentsListTask"), host(host), _thread(*this, serverText, omitAgent)
{
    _task = new core::FreeNotifyAsyncTask<LoadAgentsListTask>(this);
    core::globalATQ.PushBack(_task);
    _thread.Start();
}

LoadAgentsListTask::~LoadAgentsListTask()
{
    host = nullptr;
    adt::GenericTask(&_thread).Destroy();
    if (_task) {
        _task->owner = nullptr;
        _task = nullptr;
    }
}

bool LoadAgentsListTask::runAsyncSteps()
{
    if (!host)
        return true;
    mutex.Lock("agent list poll");
    const bool finished = done;
    adt::Array<adt::LongString> names;
    if (finished)
        names = result;
    mutex.Unlock();
    if (!finished)
        return false;
    // The host usually destroys this task from the call: touch nothing after it.
    LoadAgentsListTaskHost* receiver = host;
    receiver->notifyAgentsListReady(static_cast<adt::Array<adt::LongString>&&>(names));
    return true;
}

} // namespace gui
