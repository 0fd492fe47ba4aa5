#include "thinclient/core/async_task_queue.h"

#include "thinclient/core/task_polling.h"

namespace core {

AsyncTaskQueue globalATQ;

void AsyncTaskQueue::launch(AsyncTask* task)
{
    ADT_ASSERT(task != nullptr);
    if (!task)
        return;
    if (detail::firstPoll(task))
        delete task;
    else
        PushBack(task);
}

void AsyncTaskQueue::idle()
{
    detail::pollOnce<AsyncTask>(*this, [](AsyncTask*) {});
}

} // namespace core
