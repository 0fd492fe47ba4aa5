#include "thinclient/core/thread_pool.h"

namespace core {

adt::TaskList<Thread> globalThreadPool;

Thread::Thread(StdThreadType type)
{
    this->type = type;
}

void resetThreadPoolForTests()
{
    globalThreadPool.StopAll();
    while (globalThreadPool.Count() > 0) {
        for (adt::Thread* thread = globalThreadPool.First(); thread; thread = thread->nextInList)
            thread->Terminate();
        globalThreadPool.DeleteFinished();
    }
}

} // namespace core
