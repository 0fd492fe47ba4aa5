// Network tasks and the server connection's queue of them, polled on every
// network step.
#pragma once

#include <atomic>
#include <cstdint>

#include "adt/adt_list.h"
#include "thinclient/core/async_task.h"

namespace adt {
class LongString;
}

namespace core {

class NetTaskQueue;

class NetTask : public AsyncTask {
public:
    NetTask();
    ~NetTask() override;

    // Called by a derived task when its work succeeded.
    virtual void execute();
    // Called by a derived task when its work failed.
    virtual void error(const adt::LongString& text, const adt::LongString& detail);

    // The queue that polls the task; null until its first idle().
    NetTaskQueue* queue = nullptr;
    // Set by the creator before handing the task over, so that a receiver
    // with several kinds of requests in flight can tell them apart; the queue
    // and the connection never read it.
    int32_t taskKind = 0;

    // Live network tasks, for diagnostics.
    static std::atomic<int32_t> _netTaskCount;
};

// Owns its tasks: a task leaves the queue only by being deleted, so nobody
// else may delete a queued task.
class NetTaskQueue {
public:
    NetTaskQueue() = default;
    NetTaskQueue(const NetTaskQueue&) = delete;
    NetTaskQueue& operator=(const NetTaskQueue&) = delete;
    ~NetTaskQueue() = default;

    // Polls the task once: a complete task is deleted at once, another one is
    // appended. A task whose first poll throws is deleted and the exception
    // goes on to the caller.
    void add(NetTask* task);
    // Polls every task queued when the call began exactly once, in order, and
    // deletes those that are complete. A task whose poll throws is reported to
    // globalAsyncErrors once and deleted; the others are still polled.
    void idle();
    // Inverted sense, kept because the main window's close check relies on
    // it: true while the queue HOLDS tasks, false when it is empty.
    bool isEmpty() const { return !_tasks.IsEmpty(); }

private:
    adt::LinkedList<NetTask> _tasks;
};

} // namespace core
