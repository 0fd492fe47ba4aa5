#include "adt/adt_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "adt/adt_exception.h"
#include "adt/adt_log.h"
#include "adt/adt_string.h"
#include "support/log_capture.h"

namespace {

using vuro_test::LogCapture;

bool hasLine(const LogCapture& log, adt::LogLevel level, const std::string& text)
{
    for (const auto& line : log.lines())
        if (line.level == level && line.text == text)
            return true;
    return false;
}

bool hasLineStartingWith(const LogCapture& log, adt::LogLevel level, const std::string& prefix)
{
    for (const auto& line : log.lines())
        if (line.level == level && line.text.compare(0, prefix.size(), prefix) == 0)
            return true;
    return false;
}

// A thread whose steps are supplied by the test; it records which of them ran.
class TestThread : public adt::Thread {
public:
    explicit TestThread(std::function<void(TestThread&)> body = {}) : body(std::move(body)) {}
    ~TestThread() override
    {
        if (deleted)
            ++*deleted;
    }

    void ThreadInitialize() override
    {
        calls.push_back("initialize");
        if (initialize)
            initialize(*this);
    }
    void ThreadBody() override
    {
        calls.push_back("body");
        if (body)
            body(*this);
    }
    void ThreadFinalize() override
    {
        calls.push_back("finalize");
        if (finalize)
            finalize(*this);
    }

    std::function<void(TestThread&)> initialize, body, finalize;
    std::vector<std::string> calls;
    std::atomic<int>* deleted = nullptr;
};

// A one-shot gate a worker waits at, passing idle points while it waits.
struct Gate {
    std::atomic<bool> open{false};
    void waitAtIdlePoints()
    {
        while (!open.load())
            adt::Sleep(1);
    }
};

std::string describe(adt::Thread& t)
{
    adt::StringBuffer buffer;
    t.GetThreadDescription(buffer);
    return buffer.Data();
}

// Waits (without a time rule) until the worker has reached a state.
void waitForState(adt::Thread& t, int state)
{
    while (t.state.load() != state)
        std::this_thread::yield();
}

// Starts a thread and waits until its body has ended by itself. (Terminate
// right after Start would ask it to stop before it runs.)
void runToEnd(adt::Thread& t)
{
    ASSERT_EQ(0, t.Start());
    waitForState(t, adt::Thread::FINISHED);
    t.Terminate();
}

} // namespace

TEST(Thread, FreshThreadIsPassiveWithEmptyFields)
{
    TestThread t;
    EXPECT_EQ(adt::Thread::PASSIVE, t.state.load());
    EXPECT_EQ(0, t.op);
    EXPECT_EQ(0, t.type);
    EXPECT_EQ(0u, t.id);
    EXPECT_EQ(0u, t.idleCount);
    EXPECT_FALSE(t.stopRequested.load());
    EXPECT_FALSE(t.initialized);
    EXPECT_FALSE(t.finalizeFailed);
    EXPECT_EQ(nullptr, t.task_list);
    EXPECT_EQ(nullptr, t.nextInList);
    EXPECT_EQ(nullptr, t.nextRunning);
    EXPECT_EQ(nullptr, t.idle_hook);
    EXPECT_EQ(nullptr, t.blockingOperation.load());
    EXPECT_EQ(&t, t.original_this);
    EXPECT_EQ(" id: 0 type: 0 op: 0", describe(t));
}

TEST(Thread, DescriptionNamesIdTypeAndOperation)
{
    TestThread t;
    t.id = 4000000000u;
    t.type = -3;
    t.op = 17;
    adt::StringBuffer buffer;
    buffer.Append("prefix");
    t.GetThreadDescription(buffer);
    EXPECT_STREQ("prefix id: 4000000000 type: -3 op: 17", buffer.Data());
}

TEST(Thread, RunsInitializeBodyFinalizeInOrderOnItsOwnThread)
{
    static std::atomic<adt::Thread*> seenByHook;
    static std::atomic<int> hookCalls;
    seenByHook = nullptr;
    hookCalls = 0;
    adt::Thread::OnBeforeThreadInitialize = [](adt::Thread* t) {
        // Called on the new thread, before ThreadInitialize.
        if (adt::CurrentThread() == t && static_cast<TestThread*>(t)->calls.empty())
            seenByHook = t;
        ++hookCalls;
    };
    TestThread t;
    adt::Thread* currentInBody = nullptr;
    bool keyMatches = false;
    int stateInBody = -1;
    t.body = [&](TestThread& self) {
        currentInBody = adt::CurrentThread();
        keyMatches = self.EqualsToKey(adt::Thread::CurrentThreadKey());
        stateInBody = self.state.load();
    };
    runToEnd(t);
    adt::Thread::OnBeforeThreadInitialize = nullptr;

    EXPECT_EQ((std::vector<std::string>{"initialize", "body", "finalize"}), t.calls);
    EXPECT_EQ(&t, seenByHook.load());
    EXPECT_EQ(1, hookCalls.load());
    EXPECT_EQ(&t, currentInBody);
    EXPECT_TRUE(keyMatches);
    EXPECT_FALSE(t.EqualsToKey(adt::Thread::CurrentThreadKey()));
    EXPECT_EQ(adt::Thread::RUNNING, stateInBody);
    EXPECT_TRUE(t.initialized);
    EXPECT_EQ(adt::Thread::FINISHED, t.state.load());
}

TEST(Thread, StartOnAStartedThreadReturnsItsStateAndStartsNothing)
{
    for (int state : {adt::Thread::STARTING, adt::Thread::RUNNING, adt::Thread::BLOCKING,
                      adt::Thread::FINISHED}) {
        SCOPED_TRACE(state);
        TestThread t;
        t.state = state;
        EXPECT_EQ(state, t.Start());
        EXPECT_EQ(state, t.state.load());
        EXPECT_EQ(pthread_t(0), t.threadHandle);
        t.Terminate();
        EXPECT_TRUE(t.calls.empty());
    }
}

TEST(Thread, SecondStartOfARunningThreadRunsTheBodyOnce)
{
    Gate gate;
    std::atomic<int> bodies{0};
    TestThread t([&](TestThread&) {
        ++bodies;
        gate.waitAtIdlePoints();
    });
    ASSERT_EQ(0, t.Start());
    waitForState(t, adt::Thread::RUNNING);
    EXPECT_EQ(adt::Thread::RUNNING, t.Start());
    gate.open = true;
    t.Terminate();
    EXPECT_EQ(adt::Thread::FINISHED, t.Start());
    EXPECT_EQ(1, bodies.load());
}

TEST(Thread, StopRequestedBeforeRunningSkipsEveryStep)
{
    TestThread t;
    t.stopRequested = true;
    ASSERT_EQ(0, t.Start());
    t.Terminate();
    EXPECT_EQ(adt::Thread::FINISHED, t.state.load());
    EXPECT_TRUE(t.calls.empty());
    EXPECT_FALSE(t.initialized);
}

TEST(Thread, TerminateStopsASleepingBodyAndFinalizeStillRuns)
{
    std::atomic<bool> looping{false};
    TestThread t([&](TestThread&) {
        for (;;) {
            looping = true;
            adt::Sleep(100);
        }
    });
    ASSERT_EQ(0, t.Start());
    while (!looping.load())
        std::this_thread::yield();
    t.Terminate();
    EXPECT_EQ(adt::Thread::FINISHED, t.state.load());
    EXPECT_EQ((std::vector<std::string>{"initialize", "body", "finalize"}), t.calls);
    EXPECT_GE(t.idleCount, 1u);
    EXPECT_TRUE(t.stopRequested.load());
}

TEST(Thread, TerminateOfANeverStartedThreadDoesNothing)
{
    TestThread t;
    t.Terminate();
    EXPECT_FALSE(t.stopRequested.load());
    EXPECT_EQ(adt::Thread::PASSIVE, t.state.load());
}

TEST(Thread, TerminateTwiceIsHarmless)
{
    TestThread t([](TestThread&) {
        for (;;)
            adt::Idle();
    });
    ASSERT_EQ(0, t.Start());
    t.Terminate();
    t.Terminate();
    EXPECT_EQ(adt::Thread::FINISHED, t.state.load());
}

TEST(Thread, ExceptionsOfTheStepsAreLoggedAndNeverEscape)
{
    struct Case {
        const char* name;
        std::function<void(TestThread&)> initialize, body, finalize;
        std::vector<std::string> calls;
        std::string logged;  // exact ERR line, or a piece when it starts with '~'
        bool finalizeFailed;
    };
    auto throwStd = [](TestThread&) { throw std::runtime_error("boom"); };
    auto throwInt = [](TestThread&) { throw 42; };
    auto throwDeath = [](TestThread&) { throw adt::ThreadDeath(); };
    std::vector<Case> cases = {
        {"standard exception in body", {}, throwStd, {},
         {"initialize", "body", "finalize"}, "~boom", false},
        {"unknown exception in body", {}, throwInt, {},
         {"initialize", "body", "finalize"}, "thread terminated by unknown exception id: 7 type: 3 op: 5", false},
        {"thread death in body", {}, throwDeath, {}, {"initialize", "body", "finalize"}, "", false},
        {"standard exception in initialize", throwStd, {}, {}, {"initialize"}, "~boom", false},
        {"unknown exception in initialize", throwInt, {}, {},
         {"initialize"}, "thread terminated by unknown exception id: 7 type: 3 op: 5", false},
        {"standard exception in finalize", {}, {}, throwStd,
         {"initialize", "body", "finalize"}, "~boom", false},
        {"unknown exception in finalize", {}, {}, throwInt,
         {"initialize", "body", "finalize"}, "unknown exception in thread finalize id: 7 type: 3 op: 5", true},
        {"thread death in finalize", {}, {}, throwDeath, {"initialize", "body", "finalize"}, "", false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        TestThread t;
        t.id = 7;
        t.type = 3;
        t.op = 5;
        t.initialize = c.initialize;
        t.body = c.body;
        t.finalize = c.finalize;
        runToEnd(t);
        EXPECT_EQ(c.calls, t.calls);
        EXPECT_EQ(c.finalizeFailed, t.finalizeFailed);
        auto lines = log.lines();
        if (c.logged.empty()) {
            EXPECT_TRUE(lines.empty());
        } else if (c.logged[0] == '~') {
            ASSERT_EQ(1u, lines.size());
            EXPECT_EQ(adt::LogError, lines[0].level);
            EXPECT_EQ(0u, lines[0].text.find(c.logged.substr(1)));
        } else {
            ASSERT_EQ(1u, lines.size());
            EXPECT_EQ(adt::LogError, lines[0].level);
            EXPECT_EQ(c.logged, lines[0].text);
        }
    }
}

TEST(Thread, LogErrorAppendsTheDescription)
{
    LogCapture log;
    TestThread t;
    t.id = 1;
    t.type = 2;
    t.op = 3;
    t.LogError("something failed:");
    EXPECT_TRUE(hasLine(log, adt::LogError, "something failed: id: 1 type: 2 op: 3"));
}

TEST(Thread, NotifyBlockingNamesTheOperationUntilItEnds)
{
    Gate gate;
    std::atomic<bool> blocked{false};
    TestThread t([&](TestThread& self) {
        self.NotifyBlocking("waiting for the gate");
        blocked = true;
        gate.waitAtIdlePoints();
        self.NotifyEndBlocking();
        EXPECT_EQ(adt::Thread::RUNNING, self.state.load());
        EXPECT_EQ(nullptr, self.blockingOperation.load());
    });
    ASSERT_EQ(0, t.Start());
    while (!blocked.load())
        std::this_thread::yield();
    EXPECT_EQ(adt::Thread::BLOCKING, t.state.load());
    EXPECT_STREQ("waiting for the gate", t.blockingOperation.load());
    EXPECT_EQ(adt::Thread::BLOCKING, t.Start());
    gate.open = true;
    t.Terminate();
}

TEST(Thread, ThreadThatTerminatesItselfIsLoggedAndStopsAtItsNextIdlePoint)
{
    LogCapture log;
    std::atomic<bool> pastTerminate{false};
    TestThread t([&](TestThread& self) {
        self.Terminate();
        pastTerminate = true;
        adt::Idle();
        self.calls.push_back("after idle");
    });
    t.id = 9;
    ASSERT_EQ(0, t.Start());
    waitForState(t, adt::Thread::FINISHED);
    t.Terminate();
    EXPECT_TRUE(pastTerminate.load());
    EXPECT_EQ((std::vector<std::string>{"initialize", "body", "finalize"}), t.calls);
    EXPECT_TRUE(hasLine(log, adt::LogError, "abnormal thread termination\n id: 9 type: 0 op: 0"));
}

TEST(Thread, MovedObjectFailsItsIdleCheck)
{
    TestThread t;
    TestThread other;
    t.original_this = &other;
    try {
        t.Idle();
        FAIL() << "no throw";
    } catch (const adt::Exception& e) {
        EXPECT_EQ(0u, std::string(e.what()).find("ASSERT: original_this==this"));
    }
    EXPECT_EQ(0u, t.idleCount);
    t.original_this = &t;
}

TEST(Thread, DestroyingAMovedObjectIsReported)
{
    LogCapture log;
    auto* t = new TestThread;
    TestThread other;
    t->original_this = &other;
    delete t;
    EXPECT_TRUE(hasLineStartingWith(log, adt::LogError, "ASSERT: original_this == this "));
}

TEST(Idle, OnTheMainThreadDoesNothing)
{
    EXPECT_EQ(nullptr, adt::CurrentThread());
    adt::Idle();
    adt::Sleep(0);
}

TEST(Idle, CountsAndThrowsThreadDeathOnlyOnceStopIsRequested)
{
    TestThread t;
    t.Idle();
    t.Idle();
    EXPECT_EQ(2u, t.idleCount);
    t.stopRequested = true;
    EXPECT_THROW(t.Idle(), adt::ThreadDeath);
    EXPECT_EQ(3u, t.idleCount);
}

namespace {

class RecordingHook final : public adt::IdleHook {
public:
    RecordingHook(std::vector<std::string>& log, std::string name) : _log(log), _name(std::move(name)) {}
    void OnIdle() override { _log.push_back(_name); }

private:
    std::vector<std::string>& _log;
    std::string _name;
};

// Runs a function on a worker thread and waits for it; failures inside show
// up in the test as usual (gtest assertions are thread-safe).
void runOnWorker(std::function<void(TestThread&)> fn)
{
    TestThread t(std::move(fn));
    runToEnd(t);
}

} // namespace

TEST(IdleHook, HooksRunMostRecentFirstAtEveryIdlePoint)
{
    runOnWorker([](TestThread& self) {
        std::vector<std::string> log;
        {
            RecordingHook first(log, "first");
            EXPECT_EQ(&self, first.thread);
            EXPECT_EQ(nullptr, first.next);
            RecordingHook second(log, "second");
            EXPECT_EQ(&first, second.next);
            EXPECT_EQ(&second, self.idle_hook);
            adt::Idle();
            EXPECT_EQ((std::vector<std::string>{"second", "first"}), log);
        }
        EXPECT_EQ(nullptr, self.idle_hook);
        adt::Idle();
        EXPECT_EQ(2u, log.size());
    });
}

TEST(IdleHook, MakingOneOutsideAThreadObjectFails)
{
    std::vector<std::string> log;
    try {
        RecordingHook hook(log, "main");
        FAIL() << "no throw";
    } catch (const adt::Exception& e) {
        EXPECT_EQ(0u, std::string(e.what()).find("ASSERT: thread "));
    }
}

TEST(IdleHook, DestroyingOutOfOrderIsReportedAndLeavesTheOtherHooksWorking)
{
    LogCapture log;
    runOnWorker([](TestThread& self) {
        std::vector<std::string> calls;
        auto* first = new RecordingHook(calls, "first");
        auto* second = new RecordingHook(calls, "second");
        delete first;
        EXPECT_EQ(second, self.idle_hook);
        EXPECT_EQ(nullptr, second->next);
        adt::Idle();
        EXPECT_EQ((std::vector<std::string>{"second"}), calls);
        delete second;
        EXPECT_EQ(nullptr, self.idle_hook);
    });
    EXPECT_TRUE(hasLineStartingWith(log, adt::LogError, "ASSERT: thread->idle_hook == this "));
}

TEST(Sleep, SlicesOfAtMost500WithAnIdlePointBeforeEach)
{
    struct Case {
        uint32_t ms;
        std::vector<std::string> steps;
    };
    const Case cases[] = {
        {1200, {"idle", "500", "idle", "500", "idle", "200"}},
        {1000, {"idle", "500", "idle", "500"}},
        {499, {"idle", "499"}},
        {500, {"idle", "500"}},
        {501, {"idle", "500", "idle", "1"}},
        {0, {"idle", "0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        runOnWorker([&](TestThread&) {
            std::vector<std::string> steps;
            RecordingHook hook(steps, "idle");
            adt::SleepInSlices(c.ms, [&](uint32_t slice) { steps.push_back(std::to_string(slice)); });
            EXPECT_EQ(c.steps, steps);
        });
    }
}

TEST(Sleep, RealSleepPassesOneIdlePointPerSlice)
{
    runOnWorker([](TestThread& self) {
        uint32_t before = self.idleCount;
        adt::Sleep(20);
        EXPECT_EQ(before + 1, self.idleCount);
        adt::Sleep(0);
        EXPECT_EQ(before + 2, self.idleCount);
    });
}

TEST(WaitInSlices, SlicesOfAtMost500WithAnIdlePointAfterEachEmptyOne)
{
    struct Case {
        uint32_t timeout;
        int readyAtSlice;  // 0: never
        bool result;
        std::vector<std::string> steps;
    };
    const Case cases[] = {
        {1200, 0, false, {"500", "idle", "500", "idle", "200", "idle"}},
        {1200, 2, true, {"500", "idle", "500"}},
        {1200, 1, true, {"500"}},
        {300, 0, false, {"300", "idle"}},
        {0, 0, false, {"0", "idle"}},
        {0, 1, true, {"0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timeout);
        runOnWorker([&](TestThread&) {
            std::vector<std::string> steps;
            RecordingHook hook(steps, "idle");
            int slices = 0;
            bool result = adt::WaitInSlices(c.timeout, [&](uint32_t slice) {
                steps.push_back(std::to_string(slice));
                return ++slices == c.readyAtSlice;
            });
            EXPECT_EQ(c.result, result);
            EXPECT_EQ(c.steps, steps);
        });
    }
}

TEST(WaitInSlices, AStopRequestEndsTheWaitAtTheFirstIdlePoint)
{
    runOnWorker([](TestThread& self) {
        int slices = 0;
        self.stopRequested = true;
        EXPECT_THROW(adt::WaitInSlices(0xFFFFFFFFu, [&](uint32_t) { ++slices; return false; }),
                     adt::ThreadDeath);
        EXPECT_EQ(1, slices);
        self.stopRequested = false;
    });
}

namespace {

// Spins without idle points, so that the worker touches the running list only
// when the test tells it to.
struct Steps {
    std::atomic<int> asked{0}, done{0};
    std::atomic<adt::Thread*> found{nullptr};
    void serve()
    {
        for (;;) {
            int step = asked.load();
            if (step < 0)
                return;
            if (step > done.load()) {
                found = adt::CurrentThread();
                done = step;
            }
            std::this_thread::yield();
        }
    }
    void ask(int step)
    {
        asked = step;
        while (done.load() != step)
            std::this_thread::yield();
    }
};

std::vector<adt::Thread*> runningAmong(adt::Thread* a, adt::Thread* b)
{
    std::vector<adt::Thread*> seen;
    for (adt::RunnigThreadIterator it; it.current; it.Next())
        if (it.current == a || it.current == b)
            seen.push_back(it.current);
    return seen;
}

} // namespace

TEST(RunningThreads, StartedThreadsAreListedNewestFirstAndCurrentThreadMovesToTheFront)
{
    Steps stepsA, stepsB;
    TestThread a([&](TestThread&) { stepsA.serve(); });
    TestThread b([&](TestThread&) { stepsB.serve(); });
    ASSERT_EQ(0, a.Start());
    waitForState(a, adt::Thread::RUNNING);
    ASSERT_EQ(0, b.Start());
    waitForState(b, adt::Thread::RUNNING);

    EXPECT_EQ((std::vector<adt::Thread*>{&b, &a}), runningAmong(&a, &b));
    stepsA.ask(1);
    EXPECT_EQ((std::vector<adt::Thread*>{&a, &b}), runningAmong(&a, &b));
    stepsA.ask(2);
    EXPECT_EQ((std::vector<adt::Thread*>{&a, &b}), runningAmong(&a, &b));
    stepsB.ask(1);
    EXPECT_EQ((std::vector<adt::Thread*>{&b, &a}), runningAmong(&a, &b));

    stepsB.asked = -1;
    b.Terminate();
    EXPECT_EQ((std::vector<adt::Thread*>{&a}), runningAmong(&a, &b));
    stepsA.asked = -1;
    a.Terminate();
    EXPECT_TRUE(runningAmong(&a, &b).empty());
}

TEST(RunningThreads, IteratorIsASnapshot)
{
    Steps steps;
    TestThread a([&](TestThread&) { steps.serve(); });
    ASSERT_EQ(0, a.Start());
    waitForState(a, adt::Thread::RUNNING);
    adt::RunnigThreadIterator it;
    EXPECT_EQ(0, it.index);
    EXPECT_GE(it.threads.count(), 1u);
    steps.asked = -1;
    a.Terminate();
    // The thread has left the list, but the snapshot still holds it.
    bool found = false;
    size_t walked = 0;
    for (; it.current; it.Next()) {
        found = found || it.current == &a;
        ++walked;
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(it.threads.count(), walked);
    EXPECT_EQ(static_cast<int32_t>(walked), it.index);
    it.Next();
    EXPECT_EQ(nullptr, it.current);
}

TEST(RunningThreads, UnlinkThreadRemovesAThreadFromTheHeadOrTheMiddle)
{
    Steps stepsA, stepsB, stepsC;
    TestThread a([&](TestThread&) { stepsA.serve(); });
    TestThread b([&](TestThread&) { stepsB.serve(); });
    TestThread c([&](TestThread&) { stepsC.serve(); });
    for (TestThread* t : {&a, &b, &c}) {
        ASSERT_EQ(0, t->Start());
        waitForState(*t, adt::Thread::RUNNING);
    }
    auto listed = [&] {
        std::vector<adt::Thread*> seen;
        for (adt::RunnigThreadIterator it; it.current; it.Next())
            if (it.current == &a || it.current == &b || it.current == &c)
                seen.push_back(it.current);
        return seen;
    };
    EXPECT_EQ((std::vector<adt::Thread*>{&c, &b, &a}), listed());
    adt::UnlinkThread(&b);
    EXPECT_EQ((std::vector<adt::Thread*>{&c, &a}), listed());
    adt::UnlinkThread(&c);
    EXPECT_EQ((std::vector<adt::Thread*>{&a}), listed());
    // A thread that is no longer listed is not found as the current one.
    stepsC.ask(1);
    EXPECT_EQ(nullptr, stepsC.found.load());
    stepsA.ask(1);
    EXPECT_EQ(&a, stepsA.found.load());
    for (Steps* s : {&stepsA, &stepsB, &stepsC})
        s->asked = -1;
    for (TestThread* t : {&a, &b, &c})
        t->Terminate();
    EXPECT_TRUE(listed().empty());
}

namespace {

// A worker for task lists: loops at idle points until stopped or released.
TestThread* newWorker(std::atomic<int>& deleted, std::atomic<bool>* release = nullptr)
{
    auto* t = new TestThread([release](TestThread&) {
        while (!release || !release->load())
            adt::Sleep(5);
    });
    t->deleted = &deleted;
    return t;
}

std::vector<adt::Thread*> listOf(adt::GenericTaskList& list)
{
    std::vector<adt::Thread*> seen;
    for (adt::Thread* t = list.first; t; t = t->nextInList)
        seen.push_back(t);
    return seen;
}

} // namespace

TEST(TaskList, StartPutsTheThreadInFrontAndStartsIt)
{
    std::atomic<int> deleted{0};
    {
        adt::GenericTaskList list;
        EXPECT_EQ(0, list.Count());
        TestThread* a = newWorker(deleted);
        TestThread* b = newWorker(deleted);
        EXPECT_EQ(0, list.Start(a));
        EXPECT_EQ(0, list.Start(b));
        EXPECT_EQ(&list, a->task_list);
        EXPECT_EQ(&list, b->task_list);
        EXPECT_EQ((std::vector<adt::Thread*>{b, a}), listOf(list));
        EXPECT_EQ(2, list.Count());
        EXPECT_NE(adt::Thread::PASSIVE, a->state.load());
    }
    EXPECT_EQ(2, deleted.load());
}

TEST(TaskList, StartChecksItsThread)
{
    std::atomic<int> deleted{0};
    adt::GenericTaskList list;
    auto failsWith = [&](adt::Thread* t, const std::string& text) {
        try {
            list.Start(t);
            ADD_FAILURE() << "no throw for " << text;
        } catch (const adt::Exception& e) {
            EXPECT_EQ(0u, std::string(e.what()).find("ASSERT: " + text + " ")) << e.what();
        }
    };
    failsWith(nullptr, "thread");

    TestThread finished;
    runToEnd(finished);
    failsWith(&finished, "thread->state==Thread::PASSIVE");

    TestThread* owned = newWorker(deleted);
    list.Start(owned);
    adt::GenericTaskList other;
    TestThread foreign;
    foreign.task_list = &other;
    failsWith(&foreign, "thread->task_list==0");
    foreign.task_list = nullptr;
    EXPECT_EQ(1, list.Count());
    EXPECT_EQ(0, other.Count());
}

TEST(TaskList, DestroyingTheListStopsAndDeletesEveryThread)
{
    std::atomic<int> deleted{0};
    std::atomic<int> finalized{0};
    {
        adt::GenericTaskList list;
        for (int i = 0; i < 3; ++i) {
            TestThread* t = newWorker(deleted);
            t->finalize = [&](TestThread&) { ++finalized; };
            list.Start(t);
            waitForState(*t, adt::Thread::RUNNING);
        }
        EXPECT_EQ(3, list.Count());
    }
    EXPECT_EQ(3, deleted.load());
    EXPECT_EQ(3, finalized.load());
}

TEST(TaskList, StopAllAsksEveryThreadWithoutWaiting)
{
    std::atomic<int> deleted{0};
    adt::GenericTaskList list;
    std::vector<TestThread*> threads;
    for (int i = 0; i < 3; ++i) {
        threads.push_back(newWorker(deleted));
        list.Start(threads.back());
    }
    list.StopAll();
    for (TestThread* t : threads)
        EXPECT_TRUE(t->stopRequested.load());
    for (TestThread* t : threads)
        waitForState(*t, adt::Thread::FINISHED);
    EXPECT_EQ(3, list.Count());
    EXPECT_EQ(0, deleted.load());
}

TEST(TaskList, DeleteFinishedDeletesOneFinishedThreadPerCallFromHeadOrMiddle)
{
    std::atomic<int> deleted{0};
    std::atomic<bool> releaseA{false}, releaseB{false}, releaseC{false};
    adt::GenericTaskList list;
    TestThread* a = newWorker(deleted, &releaseA);
    TestThread* b = newWorker(deleted, &releaseB);
    TestThread* c = newWorker(deleted, &releaseC);
    list.Start(a);
    list.Start(b);
    list.Start(c);
    ASSERT_EQ((std::vector<adt::Thread*>{c, b, a}), listOf(list));

    list.DeleteFinished();
    EXPECT_EQ(3, list.Count());
    EXPECT_EQ(0, deleted.load());

    // From the middle.
    releaseB = true;
    waitForState(*b, adt::Thread::FINISHED);
    list.DeleteFinished();
    EXPECT_EQ(1, deleted.load());
    EXPECT_EQ((std::vector<adt::Thread*>{c, a}), listOf(list));

    // Two finished, the first at the head: one call deletes only the head.
    releaseC = true;
    releaseA = true;
    waitForState(*c, adt::Thread::FINISHED);
    waitForState(*a, adt::Thread::FINISHED);
    list.DeleteFinished();
    EXPECT_EQ(2, deleted.load());
    EXPECT_EQ((std::vector<adt::Thread*>{a}), listOf(list));
    list.DeleteFinished();
    EXPECT_EQ(3, deleted.load());
    EXPECT_EQ(0, list.Count());
    EXPECT_EQ(nullptr, list.first);
}

TEST(TaskList, AThreadWhoseFinalizeFailedIsNeverDeletedByTheList)
{
    LogCapture log;
    std::atomic<int> deleted{0};
    std::atomic<bool> release{false};
    TestThread* failing = newWorker(deleted, &release);
    failing->finalize = [](TestThread&) { throw 1; };
    TestThread* plain = newWorker(deleted, &release);
    {
        adt::GenericTaskList list;
        list.Start(plain);
        list.Start(failing);
        release = true;
        waitForState(*failing, adt::Thread::FINISHED);
        waitForState(*plain, adt::Thread::FINISHED);
        EXPECT_TRUE(failing->finalizeFailed);
        // The walk passes the failed one (unlinked, kept) and deletes the next.
        list.DeleteFinished();
        EXPECT_EQ(1, deleted.load());
        EXPECT_EQ(0, list.Count());
        EXPECT_EQ(nullptr, failing->task_list);
    }
    EXPECT_EQ(1, deleted.load());
    delete failing;
    EXPECT_EQ(2, deleted.load());

    // The list's destructor keeps such a thread as well.
    std::atomic<bool> release2{true};
    TestThread* failing2 = newWorker(deleted, &release2);
    failing2->finalize = [](TestThread&) { throw 1; };
    {
        adt::GenericTaskList list;
        list.Start(failing2);
        waitForState(*failing2, adt::Thread::FINISHED);
    }
    EXPECT_EQ(2, deleted.load());
    EXPECT_TRUE(failing2->finalizeFailed);
    EXPECT_EQ(nullptr, failing2->task_list);
    delete failing2;
}

TEST(TaskList, DeletingAThreadTheListStillOwnsIsReportedAndLeavesTheListSound)
{
    LogCapture log;
    std::atomic<int> deleted{0};
    std::atomic<bool> release{true};
    adt::GenericTaskList list;
    TestThread* kept = newWorker(deleted, &release);
    TestThread* t = newWorker(deleted, &release);
    list.Start(kept);
    list.Start(t);
    waitForState(*t, adt::Thread::FINISHED);
    delete t;
    EXPECT_TRUE(hasLineStartingWith(log, adt::LogError, "ASSERT: task_list == 0 "));
    EXPECT_EQ(1, deleted.load());
    EXPECT_EQ((std::vector<adt::Thread*>{kept}), listOf(list));
}

TEST(TaskList, TypedListHandsBackItsOwnThreadClass)
{
    std::atomic<int> deleted{0};
    {
        adt::TaskList<TestThread> list;
        TestThread* t = newWorker(deleted);
        list.Start(t);
        TestThread* first = list.First();
        EXPECT_EQ(t, first);
    }
    EXPECT_EQ(1, deleted.load());
}

TEST(GenericTask, StartsAndTerminatesItsThread)
{
    adt::GenericTask empty;
    try {
        empty.Start();
        FAIL() << "no throw";
    } catch (const adt::Exception& e) {
        EXPECT_EQ(0u, std::string(e.what()).find("ASSERT: thread_ptr "));
    }
    empty.Destroy();

    std::atomic<int> deleted{0};
    TestThread* t = newWorker(deleted);
    adt::GenericTask task(t);
    task.Start();
    waitForState(*t, adt::Thread::RUNNING);
    task.Destroy();
    EXPECT_EQ(adt::Thread::FINISHED, t->state.load());
    EXPECT_EQ((std::vector<std::string>{"initialize", "body", "finalize"}), t->calls);
    delete t;
}

TEST(AssertionReports, NameTheThreadObjectOfTheFailingThread)
{
    LogCapture log;
    runOnWorker([](TestThread& self) {
        self.id = 5;
        self.type = 6;
        self.op = 7;
        int value = 0;
        EXPECT_THROW(ADT_ASSERT(value > 0), adt::Exception);
    });
    std::vector<LogCapture::Line> lines = log.lines();
    ASSERT_EQ(2u, lines.size()) << log.text();
    EXPECT_EQ(0u, lines[0].text.find("ASSERT: value > 0 in ")) << log.text();
    // The second entry: the description, a line break, then the stack.
    EXPECT_EQ(0u, lines[1].text.find(" id: 5 type: 6 op: 7\r\n")) << log.text();
    EXPECT_NE(std::string::npos, lines[1].text.find("NameTheThreadObjectOfTheFailingThread")) << log.text();
}
