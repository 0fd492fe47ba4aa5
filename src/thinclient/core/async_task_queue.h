// The deferred task queue, polled once per frame.
#pragma once

#include "adt/adt_list.h"
#include "thinclient/core/async_task.h"

namespace core {

// An intrusive list of tasks in the order they were launched; PushBack queues
// a task without polling it. The queue owns its tasks and deletes them when
// they complete or when it goes.
class AsyncTaskQueue : public adt::LinkedList<AsyncTask> {
public:
    // Polls the task once: a complete task is deleted at once, another one is
    // appended. A task whose first poll throws is deleted and the exception
    // goes on to the caller.
    void launch(AsyncTask* task);
    // Polls every task queued when the call began once, first to last, and
    // deletes those that are complete. A task whose poll throws is reported
    // to globalAsyncErrors once and deleted; the tasks after it still run.
    void idle();

    // Deletes every queued task.
    void resetForTests() { Clear(); }
};

extern AsyncTaskQueue globalATQ;

} // namespace core
