// Worker threads with cooperative termination, idle points and hooks, the
// list of running threads, and task lists that stop and delete their
// threads together.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>

#include "adt/adt_array.h"
#include "adt/adt_mutex.h"

namespace adt {

class StringBuffer;
class GenericTaskList;
class IdleHook;

// Thrown at an idle point of a thread asked to stop. It is deliberately not a
// standard exception, so that handlers of ordinary errors let it through and
// the thread's body unwinds to its start procedure.
class ThreadDeath {};

// An operating-system thread whose work is ThreadBody() of a subclass. It is
// never killed: Terminate() asks it to stop and the thread leaves its body at
// its next idle point. The object must stay at its address while it lives.
class Thread {
public:
    enum State : int32_t {
        PASSIVE = 0,
        STARTING = 1,
        RUNNING = 2,
        BLOCKING = 3,
        FINISHED = 4,
    };
    using Key = pthread_t;

    Thread();
    // Broken invariants found here are logged, not thrown.
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    virtual void GetThreadDescription(StringBuffer& buffer);
    virtual void ThreadInitialize();
    virtual void ThreadBody() = 0;
    virtual void ThreadFinalize();
    virtual void Idle();

    // 0 when the thread was created; the current state, unchanged, when the
    // object was started before; else the creation error.
    int Start();
    void Terminate();
    void NotifyBlocking(const char* operation);
    void NotifyEndBlocking();
    void LogError(const char* message);

    static Key CurrentThreadKey();
    bool EqualsToKey(Key key) const;

    static void (*OnBeforeThreadInitialize)(Thread* thread);

    int32_t op = 0;
    int32_t type = 0;
    std::atomic<bool> stopRequested{false};
    bool initialized = false;
    bool finalizeFailed = false;
    std::atomic<int32_t> state{PASSIVE};
    Key threadHandle = 0;
    uint32_t id = 0;
    uint32_t idleCount = 0;
    GenericTaskList* task_list = nullptr;
    Thread* nextInList = nullptr;
    Thread* nextRunning = nullptr;
    IdleHook* idle_hook = nullptr;
    std::atomic<const char*> blockingOperation{nullptr};
    Thread* original_this;

private:
    static void* StartProcedure(void* self);
    void Run();
    void Finish();

    // The handle still needs a join or a detach.
    bool _joinable = false;
};

// Called at every idle point of the thread that made it, most recent hook
// first. Hooks are destroyed in the reverse order of their creation.
class IdleHook {
public:
    IdleHook();
    IdleHook(const IdleHook&) = delete;
    IdleHook& operator=(const IdleHook&) = delete;

    virtual void OnIdle() = 0;

    IdleHook* next = nullptr;
    Thread* thread = nullptr;

protected:
    // Not virtual: hooks live in the scope that needs them and are never
    // deleted through this base. A hook destroyed out of order is logged.
    ~IdleHook();
};

// Holds the lock of the running-thread list for a scope.
class RunningThreadListLock {
public:
    RunningThreadListLock();
    ~RunningThreadListLock();
    RunningThreadListLock(const RunningThreadListLock&) = delete;
    RunningThreadListLock& operator=(const RunningThreadListLock&) = delete;
};

// A snapshot of the running threads; the threads themselves may end while it
// is walked.
class RunnigThreadIterator {
public:
    RunnigThreadIterator();
    void Next();

    Array<Thread*, true> threads;
    int32_t index = 0;
    Thread* current = nullptr;
};

class GenericTask {
public:
    explicit GenericTask(Thread* thread = nullptr) : thread_ptr(thread) {}

    void Start();
    void Destroy();

    Thread* thread_ptr;
};

// Owns the threads started through it: the destructor stops all of them,
// waits for them and deletes them.
class GenericTaskList {
public:
    GenericTaskList();
    ~GenericTaskList();
    GenericTaskList(const GenericTaskList&) = delete;
    GenericTaskList& operator=(const GenericTaskList&) = delete;

    // Returns the result of Thread::Start(), or -1 for a thread refused by
    // the checks.
    int Start(Thread* thread);
    int Count();
    void StopAll();
    // Deletes at most one finished thread per call.
    void DeleteFinished();

    Thread* first = nullptr;
    Mutex mutex;

private:
    friend class Thread;
    void Unlink(Thread* thread);
};

template <class ThreadType>
class TaskList : public GenericTaskList {
public:
    int Start(ThreadType* thread) { return GenericTaskList::Start(thread); }
    ThreadType* First() const { return static_cast<ThreadType*>(first); }
};

// The thread object of the calling thread, or null on a thread that was not
// started through Thread (the main thread).
Thread* CurrentThread();
// An idle point of the calling thread; nothing on other threads.
void Idle();
// Sleeps in slices of at most 500 ms with an idle point before each.
void Sleep(uint32_t ms);
void UnlinkThread(Thread* thread);

// Every blocking wait of the library is cut into slices this long at most.
constexpr uint32_t MAX_WAIT_SLICE_MS = 500;

// The slicing behind Sleep(): an idle point, then sleepSlice(ms) for
// min(remaining, 500) ms, until the whole time is spent; a time of 0 still
// makes one idle point and one slice of 0.
template <class SleepSlice>
void SleepInSlices(uint32_t ms, SleepSlice&& sleepSlice)
{
    uint32_t remaining = ms;
    do {
        Idle();
        uint32_t slice = remaining < MAX_WAIT_SLICE_MS ? remaining : MAX_WAIT_SLICE_MS;
        sleepSlice(slice);
        remaining -= slice;
    } while (remaining > 0);
}

// The slicing behind every readiness wait: waitSlice(ms) waits up to
// min(remaining, 500) ms and tells whether the awaited thing happened; a
// slice that found nothing is followed by an idle point. A timeout of 0
// checks once without waiting. Returns false when the time is spent.
template <class WaitSlice>
bool WaitInSlices(uint32_t timeoutMs, WaitSlice&& waitSlice)
{
    uint32_t waited = 0;
    for (;;) {
        uint32_t remaining = timeoutMs - waited;
        uint32_t slice = remaining < MAX_WAIT_SLICE_MS ? remaining : MAX_WAIT_SLICE_MS;
        if (waitSlice(slice))
            return true;
        Idle();
        waited += slice;
        if (waited >= timeoutMs)
            return false;
    }
}

} // namespace adt
