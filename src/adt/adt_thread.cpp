#include "adt/adt_thread.h"

#include <cxxabi.h>
#include <errno.h>
#include <time.h>

#include <exception>
#include <mutex>

#include "adt/adt_exception.h"
#include "adt/adt_log.h"
#include "adt/adt_string.h"

namespace adt {

namespace {

// Plain and statically initialised, so it exists before the first thread.
std::mutex runningThreadListMutex;
Thread* first_running_thread = nullptr;

void LinkRunningLocked(Thread* thread)
{
    thread->nextRunning = first_running_thread;
    first_running_thread = thread;
}

void UnlinkRunningLocked(Thread* thread)
{
    for (Thread** link = &first_running_thread; *link; link = &(*link)->nextRunning) {
        if (*link == thread) {
            *link = thread->nextRunning;
            thread->nextRunning = nullptr;
            return;
        }
    }
}

// The start procedure must not let anything escape, not even a failure to
// describe a failure.
void LogStandardException(const std::exception& e)
{
    try {
        StringBuffer text;
        Exception::dump(e, text);
        WriteLog(::adt::LogError, text.Data());
    } catch (...) {
        WriteLog(::adt::LogError, "thread: failed to describe an exception");
    }
}

void SleepSliceMs(uint32_t ms)
{
    timespec left{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

} // namespace

void (*Thread::OnBeforeThreadInitialize)(Thread* thread) = nullptr;

RunningThreadListLock::RunningThreadListLock() { runningThreadListMutex.lock(); }
RunningThreadListLock::~RunningThreadListLock() { runningThreadListMutex.unlock(); }

Thread::Thread() : original_this(this) {}

Thread::~Thread()
{
    NoThrowScope noThrow;
    if (_joinable) {
        pthread_detach(threadHandle);
        _joinable = false;
    }
    GenericTaskList* owner = task_list;
    // A thread destroyed while its list still holds it would leave the list
    // with a dangling pointer: take it out before reporting.
    if (owner)
        owner->Unlink(this);
    ADT_ASSERT_TEXT(original_this == this, "original_this == this");
    ADT_ASSERT_TEXT(owner == nullptr, "task_list == 0");
}

void Thread::GetThreadDescription(StringBuffer& buffer)
{
    buffer.Append(" id: ");
    buffer << id;
    buffer.Append(" type: ");
    buffer << type;
    buffer.Append(" op: ");
    buffer << op;
}

void Thread::ThreadInitialize() {}

void Thread::ThreadFinalize() {}

void Thread::Idle()
{
    ADT_ASSERT_TEXT(original_this == this, "original_this==this");
    ++idleCount;
    if (stopRequested.load(std::memory_order_relaxed))
        throw ThreadDeath();
    for (IdleHook* hook = idle_hook; hook; hook = hook->next)
        hook->OnIdle();
}

int Thread::Start()
{
    int32_t current = state.load();
    if (current > PASSIVE)
        return current;
    state = STARTING;
    pthread_t handle;
    int rc;
    {
        // The new thread links itself into the running list under this lock,
        // so it finds its handle stored by the time it looks for itself.
        RunningThreadListLock lock;
        rc = pthread_create(&handle, nullptr, &Thread::StartProcedure, this);
        if (rc == 0) {
            threadHandle = handle;
            _joinable = true;
        }
    }
    // A thread that could not be created will never run: finished, so that
    // its task list can delete it.
    if (rc != 0)
        state = FINISHED;
    return rc;
}

void Thread::Terminate()
{
    if (!_joinable || state.load() == FINISHED)
        return;
    stopRequested = true;
    // A thread cannot wait for itself: joining would fail as a deadlock.
    bool self = pthread_equal(threadHandle, pthread_self()) != 0;
    if (!self && pthread_join(threadHandle, nullptr) == 0) {
        _joinable = false;
        return;
    }
    LogError("abnormal thread termination\n");
    // The thread is not cancelled: cancelling would unwind it at an arbitrary
    // point. A thread that asked itself to stop stays listed, so that its own
    // next idle point ends it; any other thread that cannot be joined is
    // dropped from the list.
    if (!self)
        UnlinkThread(this);
}

void Thread::NotifyBlocking(const char* operation)
{
    blockingOperation = operation;
    state = BLOCKING;
}

void Thread::NotifyEndBlocking()
{
    state = RUNNING;
    blockingOperation = nullptr;
}

void Thread::LogError(const char* message)
{
    StringBuffer text;
    text.Append(message);
    GetThreadDescription(text);
    WriteLog(::adt::LogError, text.Data());
}

Thread::Key Thread::CurrentThreadKey() { return pthread_self(); }

bool Thread::EqualsToKey(Key key) const { return pthread_equal(threadHandle, key) != 0; }

void* Thread::StartProcedure(void* self)
{
    static_cast<Thread*>(self)->Run();
    return nullptr;
}

void Thread::Run()
{
    if (stopRequested.load()) {
        state = FINISHED;
        return;
    }
    {
        RunningThreadListLock lock;
        LinkRunningLocked(this);
    }
    try {
        if (OnBeforeThreadInitialize)
            OnBeforeThreadInitialize(this);
        state = RUNNING;
        ThreadInitialize();
        initialized = true;
        ThreadBody();
    } catch (abi::__forced_unwind&) {
        // The thread is being torn down by the system (pthread_exit): let it
        // go, but leave no trace of it in the running list.
        Finish();
        throw;
    } catch (const ThreadDeath&) {
    } catch (const std::exception& e) {
        LogStandardException(e);
    } catch (...) {
        try {
            LogError("thread terminated by unknown exception");
        } catch (...) {
            WriteLog(::adt::LogError, "thread terminated by unknown exception");
        }
    }
    if (initialized) {
        try {
            ThreadFinalize();
        } catch (abi::__forced_unwind&) {
            Finish();
            throw;
        } catch (const ThreadDeath&) {
            // A finalisation that reaches an idle point after the stop request
            // is cut short like the body, not treated as a failure.
        } catch (const std::exception& e) {
            LogStandardException(e);
        } catch (...) {
            finalizeFailed = true;
            try {
                LogError("unknown exception in thread finalize");
            } catch (...) {
                WriteLog(::adt::LogError, "unknown exception in thread finalize");
            }
        }
    }
    Finish();
}

void Thread::Finish()
{
    {
        RunningThreadListLock lock;
        UnlinkRunningLocked(this);
    }
    // The last touch of the object: once FINISHED is seen, the owner may
    // delete it.
    state = FINISHED;
}

IdleHook::IdleHook() : thread(CurrentThread())
{
    ADT_ASSERT(thread);
    if (!thread)
        return;
    next = thread->idle_hook;
    thread->idle_hook = this;
}

IdleHook::~IdleHook()
{
    if (!thread)
        return;
    NoThrowScope noThrow;
    bool inOrder = thread->idle_hook == this;
    // Unlink it wherever it sits, so that a hook destroyed out of order leaves
    // no dangling pointer behind the failed check.
    for (IdleHook** link = &thread->idle_hook; *link; link = &(*link)->next) {
        if (*link == this) {
            *link = next;
            break;
        }
    }
    ADT_ASSERT_TEXT(inOrder, "thread->idle_hook == this");
}

RunnigThreadIterator::RunnigThreadIterator()
{
    threads.internalAllocate(64, sizeof(Thread*));
    {
        RunningThreadListLock lock;
        for (Thread* t = first_running_thread; t; t = t->nextRunning)
            threads.pushBack(t);
    }
    current = threads.count() > 0 ? threads[0] : nullptr;
}

void RunnigThreadIterator::Next()
{
    ++index;
    current = static_cast<size_t>(index) < threads.count() ? threads[index] : nullptr;
}

void GenericTask::Start()
{
    ADT_ASSERT(thread_ptr);
    if (thread_ptr)
        thread_ptr->Start();
}

void GenericTask::Destroy()
{
    if (thread_ptr)
        thread_ptr->Terminate();
}

GenericTaskList::GenericTaskList() : mutex("GenericTaskList") {}

GenericTaskList::~GenericTaskList()
{
    mutex.Lock("~GenericTaskList");
    // Everyone is told first, so that all of them stop at once rather than
    // one after the other.
    for (Thread* t = first; t; t = t->nextInList)
        t->stopRequested = true;
    while (first) {
        Thread* t = first;
        first = t->nextInList;
        t->task_list = nullptr;
        t->nextInList = nullptr;
        t->Terminate();
        if (!t->finalizeFailed)
            delete t;
    }
    mutex.Unlock();
}

int GenericTaskList::Start(Thread* thread)
{
    ADT_ASSERT(thread);
    if (!thread)
        return -1;
    ADT_ASSERT_TEXT(thread->state == Thread::PASSIVE, "thread->state==Thread::PASSIVE");
    ADT_ASSERT_TEXT(thread->task_list == nullptr, "thread->task_list==0");
    if (thread->state != Thread::PASSIVE || thread->task_list)
        return -1;
    mutex.Lock("GenericTaskList::Start");
    thread->nextInList = first;
    first = thread;
    thread->task_list = this;
    mutex.Unlock();
    return thread->Start();
}

int GenericTaskList::Count()
{
    mutex.Lock("GenericTaskList::Count");
    int n = 0;
    for (Thread* t = first; t; t = t->nextInList)
        ++n;
    mutex.Unlock();
    return n;
}

void GenericTaskList::StopAll()
{
    mutex.Lock("GenericTaskList::StopAll");
    for (Thread* t = first; t; t = t->nextInList)
        t->stopRequested = true;
    mutex.Unlock();
}

void GenericTaskList::DeleteFinished()
{
    mutex.Lock("GenericTaskList::DeleteFinished");
    Thread* prev = nullptr;
    Thread* t = first;
    while (t) {
        Thread* following = t->nextInList;
        if (t->state.load() != Thread::FINISHED) {
            prev = t;
            t = following;
            continue;
        }
        if (prev)
            prev->nextInList = following;
        else
            first = following;
        t->task_list = nullptr;
        t->nextInList = nullptr;
        t->Terminate();
        if (!t->finalizeFailed) {
            mutex.Unlock();
            delete t;
            return;
        }
        t = following;
    }
    mutex.Unlock();
}

void GenericTaskList::Unlink(Thread* thread)
{
    mutex.Lock("GenericTaskList::Unlink");
    for (Thread** link = &first; *link; link = &(*link)->nextInList) {
        if (*link == thread) {
            *link = thread->nextInList;
            break;
        }
    }
    thread->task_list = nullptr;
    thread->nextInList = nullptr;
    mutex.Unlock();
}

Thread* CurrentThread()
{
    pthread_t self = pthread_self();
    RunningThreadListLock lock;
    Thread* prev = nullptr;
    for (Thread* t = first_running_thread; t; prev = t, t = t->nextRunning) {
        if (!pthread_equal(t->threadHandle, self))
            continue;
        if (prev) {
            prev->nextRunning = t->nextRunning;
            t->nextRunning = first_running_thread;
            first_running_thread = t;
        }
        return t;
    }
    return nullptr;
}

void Idle()
{
    if (Thread* thread = CurrentThread())
        thread->Idle();
}

void Sleep(uint32_t ms)
{
    SleepInSlices(ms, SleepSliceMs);
}

void UnlinkThread(Thread* thread)
{
    RunningThreadListLock lock;
    UnlinkRunningLocked(thread);
}

} // namespace adt
