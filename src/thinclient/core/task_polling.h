// The poll loop shared by the task queues. Private to the core library.
#pragma once

#include <exception>

#include "adt/adt_exception.h"
#include "adt/adt_list.h"
#include "thinclient/core/async_error_queue.h"

namespace core::detail {

// Polls a task the caller has handed over: answers whether it is complete. A
// task whose step throws is deleted before the exception goes on, since
// nobody else may delete it any more.
template <class TaskType>
bool firstPoll(TaskType* task)
{
    try {
        return task->isComplete();
    } catch (...) {
        delete task;
        throw;
    }
}

// Polls, once each and in order, the tasks that `list` holds when the call
// begins: tasks added meanwhile were polled when they were added, and wait for
// the next round. Complete tasks are deleted. A task whose step throws a
// standard exception is reported once to globalAsyncErrors and deleted, so
// that it does not fail again on every frame and the tasks after it still
// run; anything else goes on to the frame loop, with the task deleted.
template <class TaskType, class BeforePoll>
void pollOnce(adt::GenericList& list, BeforePoll&& beforePoll)
{
    adt::ListItem* last = list.tail;
    adt::ListItem* item = list.head;
    while (item) {
        adt::ListItem* following = item == last ? nullptr : item->next;
        auto* task = static_cast<TaskType*>(item);
        beforePoll(task);
        bool done;
        try {
            done = task->isComplete();
        } catch (const adt::DetailedException& e) {
            globalAsyncErrors.add(e);
            done = true;
        } catch (const std::exception& e) {
            globalAsyncErrors.add(e);
            done = true;
        } catch (...) {
            list.DeleteItem(task);
            throw;
        }
        if (done)
            list.DeleteItem(task);
        item = following;
    }
}

} // namespace core::detail
