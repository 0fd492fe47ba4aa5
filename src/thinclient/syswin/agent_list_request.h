// Which agents (databases) a server serves, asked before any login over a
// short connection of its own: no login, no TLS, no proxy. Two requesters
// send the same bytes and read the same reply: gui::AgentListData, stepped on
// the GUI thread and itself the data of the popup list that shows the
// result, and LoadAgentsListTask, whose worker thread does the network work
// and hands the names over under a mutex.
#pragma once

#include <cstdint>

#include "adt/adt_array.h"
#include "adt/adt_mutex.h"
#include "adt/adt_rc.h"
#include "adt/adt_socket.h"
#include "adt/adt_string.h"
#include "adt/adt_tagged_reader.h"
#include "adt/adt_thread.h"
#include "thinclient/core/free_notify_async_task.h"
#include "thinclient/core/modal_action.h"
#include "thinclient/gui/widgets/gui_inplace_list.h"

namespace gui {

// Connect and reply limits of the exchange. A server that accepts and then
// stays silent would otherwise keep the request (and its busy indication)
// for ever.
inline constexpr uint32_t AGENT_LIST_CONNECT_TIMEOUT_MS = 5000;
inline constexpr uint32_t AGENT_LIST_READ_TIMEOUT_MS = 5000;
// How long one poll waits for the reply to become readable.
inline constexpr uint32_t AGENT_LIST_POLL_MS = 50;

// One exchange on its own TCP connection; both requesters step it.
class AgentListExchange {
public:
    AgentListExchange();

    // Splits the server text, resolves it (a missing or zero port is the
    // default server port), connects and sends the request. idle runs after
    // the split, the resolution and the connect.
    void open(const adt::LongString& serverText, bool omitAgent, void (*idle)() = nullptr);
    // Whether reply bytes can be read now, waiting up to the poll time;
    // throws once the reply has not started within the read limit, counted
    // on the program clock from the moment the request went out.
    bool replyReady();
    // The reply's first item must be the signature.
    void readSignature();
    // Item 54 is a name, item 9 or the end of the data ends the list, other
    // items are skipped. idle runs before each item.
    void readNames(adt::Array<adt::LongString>& names, void (*idle)() = nullptr);

private:
    adt::SocketStream _socket;
    adt::StreamTaggedReader _reader;
    int64_t _sentAt = 0;
};

// The request bytes for a server text, from the signature to the end item.
void writeAgentListRequest(adt::TaggedWriter& writer, const adt::LongString& serverText, bool omitAgent);

class AgentListData;

class AgentListHost {
public:
    virtual ~AgentListHost() = default;
    // Once, when the request has ended, with or without names.
    virtual void notifyAgentListReady(AgentListData* data) = 0;
};

// The request stepped by the global task queue on the GUI thread; the names
// it read are the rows of the popup list.
class AgentListData : public InplaceListData, public core::ModalActionHolder {
public:
    enum Step : int32_t { ConnectAndSend = 1, WaitSignature = 2, ReadList = 3 };

    AgentListData(AgentListHost* host, const adt::LongString& serverText, bool omitAgent);
    ~AgentListData() override;

    // One step of the request; true once it has ended.
    bool isAsyncTaskComplete();
    // Cuts the host and the polling task: nothing more happens or is reported.
    void dispose() override;

    int getRowCount() override { return int(names.count()); }
    void getRowText(int row, adt::LongString& text) override;
    int getColumnWidth() override;
    int getRowHeight() override;

    // For the polling task.
    bool runAsyncSteps() { return isAsyncTaskComplete(); }
    void notifyFreeAsyncTask() { _task = nullptr; }

    const adt::LongString serverText;
    const bool omitAgent;
    AgentListHost* host;
    int32_t step = ConnectAndSend;
    adt::Array<adt::LongString> names;

private:
    void finish();

    AgentListExchange _exchange;
    adt::SharedPtr<core::ModalAction> _modalAction;
    core::FreeNotifyAsyncTask<AgentListData>* _task = nullptr;
};

class LoadAgentsListTaskHost {
public:
    virtual ~LoadAgentsListTaskHost() = default;
    // Once, on the GUI thread; an empty list when the request failed.
    virtual void notifyAgentsListReady(adt::Array<adt::LongString>&& names) = 0;
};

// The meeting point of the GUI thread and the worker of one request. The
// requester owns it; destroying it cuts the host, stops the worker and
// unlinks the polling task, so a late result reaches nobody.
class LoadAgentsListTask {
public:
    class LoadAgentsThread : public adt::Thread {
    public:
        enum Step : int32_t { ConnectAndSend = 0, WaitSignature = 1, ReadList = 2, Finished = 3 };

        LoadAgentsThread(LoadAgentsListTask& task, const adt::LongString& serverText, bool omitAgent);
        void ThreadBody() override;

        const adt::LongString serverText;
        const bool omitAgent;
        int32_t step = ConnectAndSend;

    private:
        LoadAgentsListTask& _task;
        AgentListExchange _exchange;
        adt::Array<adt::LongString> _names;
    };

    // Queues the polling task and starts the worker.
    LoadAgentsListTask(LoadAgentsListTaskHost* host, const adt::LongString& serverText, bool omitAgent);
    ~LoadAgentsListTask();
    LoadAgentsListTask(const LoadAgentsListTask&) = delete;
    LoadAgentsListTask& operator=(const LoadAgentsListTask&) = delete;

    bool omitAgent() const { return _thread.omitAgent; }

    // For the polling task: complete once the result went to the host.
    bool runAsyncSteps();
    void notifyFreeAsyncTask() { _task = nullptr; }

    adt::Mutex mutex;
    // Both guarded by the mutex.
    bool done = false;
    adt::Array<adt::LongString> result;
    LoadAgentsListTaskHost* host;

private:
    LoadAgentsThread _thread;
    core::FreeNotifyAsyncTask<LoadAgentsListTask>* _task = nullptr;
};

} // namespace gui
