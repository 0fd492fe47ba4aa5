#include "thinclient/core/async_task.h"

namespace core {

std::atomic<int32_t> AsyncTask::_asyncTaskCount{0};

AsyncTask::AsyncTask()
{
    ++_asyncTaskCount;
}

AsyncTask::~AsyncTask()
{
    --_asyncTaskCount;
}

} // namespace core
