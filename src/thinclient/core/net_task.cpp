#include "thinclient/core/net_task.h"

#include "adt/adt_string.h"
#include "thinclient/core/task_polling.h"

namespace core {

std::atomic<int32_t> NetTask::_netTaskCount{0};

NetTask::NetTask()
{
    ++_netTaskCount;
}

NetTask::~NetTask()
{
    --_netTaskCount;
}

void NetTask::execute() {}

void NetTask::error(const adt::LongString&, const adt::LongString&) {}

void NetTaskQueue::add(NetTask* task)
{
    ADT_ASSERT(task != nullptr);
    if (!task)
        return;
    if (detail::firstPoll(task))
        delete task;
    else
        _tasks.PushBack(task);
}

void NetTaskQueue::idle()
{
    detail::pollOnce<NetTask>(_tasks, [this](NetTask* task) {
        if (!task->queue)
            task->queue = this;
    });
}

} // namespace core
