#include "thinclient/core/net_task.h"

#include <gtest/gtest.h>

#include <memory>

#include "adt/adt_string.h"
#include "thinclient/core/async_error_queue.h"
#include "thinclient/core/deferred_test_support.h"
#include "thinclient/core/scripted_task.h"

using core::NetTask;
using core::NetTaskQueue;
using core_test::Dialog;
using core_test::Journal;

namespace {

using Task = core_test::ScriptedTask<NetTask>;

class NetTaskQueueTest : public core_test::DeferredQueuesTest {
protected:
    Task* task(const char* name, const char* script)
    {
        return new Task(name, script, journal);
    }

    Journal journal;
};

TEST_F(NetTaskQueueTest, TaskCompleteOnItsFirstPollIsDeletedAtOnce)
{
    int32_t live = NetTask::_netTaskCount;
    NetTaskQueue queue;
    queue.add(task("a", "y"));
    EXPECT_EQ(journal, (Journal{"a", "~a"}));
    // Inverted: false means the queue holds nothing.
    EXPECT_FALSE(queue.isEmpty());
    EXPECT_EQ(NetTask::_netTaskCount, live);
}

TEST_F(NetTaskQueueTest, PendingTaskIsQueuedAndPolledOnEveryIdle)
{
    NetTaskQueue queue;
    Task* a = task("a", "nnny");
    queue.add(a);
    EXPECT_TRUE(queue.isEmpty());
    EXPECT_EQ(a->queue, nullptr) << "add polls but does not set the queue";

    queue.idle();
    EXPECT_EQ(a->queue, &queue);
    queue.idle();
    EXPECT_TRUE(queue.isEmpty());
    queue.idle();
    EXPECT_FALSE(queue.isEmpty());
    EXPECT_EQ(journal, (Journal{"a", "a", "a", "a", "~a"}));
    queue.idle();
    EXPECT_EQ(journal.size(), 5u);
}

TEST_F(NetTaskQueueTest, IdlePollsEachTaskOnceAndDeletesTheCompleteOnes)
{
    NetTaskQueue queue;
    queue.add(task("a", "nn"));
    queue.add(task("b", "ny"));
    queue.add(task("c", "nn"));
    journal.clear();

    queue.idle();
    EXPECT_EQ(journal, (Journal{"a", "b", "~b", "c"}));
    journal.clear();
    queue.idle();
    EXPECT_EQ(journal, (Journal{"a", "c"}));
}

TEST_F(NetTaskQueueTest, TasksCompletingAtBothEndsLeaveTheMiddleLinked)
{
    NetTaskQueue queue;
    queue.add(task("a", "ny"));
    queue.add(task("b", "nnnny"));
    queue.add(task("c", "ny"));
    queue.idle();
    journal.clear();
    queue.idle();
    EXPECT_EQ(journal, (Journal{"b"}));
    queue.add(task("d", "n"));
    journal.clear();
    queue.idle();
    EXPECT_EQ(journal, (Journal{"b", "d"}));
}

TEST_F(NetTaskQueueTest, TaskAddedDuringIdleWaitsForTheNextRound)
{
    NetTaskQueue queue;
    Task* a = task("a", "n");
    queue.add(a);
    a->onPoll = [&] {
        a->onPoll = nullptr;
        queue.add(task("late", "n"));
    };
    journal.clear();
    queue.idle();
    EXPECT_EQ(journal, (Journal{"a", "late"})) << "polled once, by add";
    journal.clear();
    queue.idle();
    EXPECT_EQ(journal, (Journal{"a", "late"}));
}

TEST_F(NetTaskQueueTest, TaskKindIsTheCreatorsAlone)
{
    NetTaskQueue queue;
    Task* a = task("a", "n");
    EXPECT_EQ(a->taskKind, 0);
    a->taskKind = 7;
    queue.add(a);
    queue.idle();
    EXPECT_EQ(a->taskKind, 7);
    // The base reactions do nothing.
    a->execute();
    a->error("text", "detail");
    EXPECT_EQ(a->queue, &queue);
}

TEST_F(NetTaskQueueTest, ThrowingTaskIsReportedOnceAndDeleted)
{
    NetTaskQueue queue;
    queue.add(task("a", "n"));
    queue.add(task("bad", "nt"));
    queue.add(task("c", "n"));
    journal.clear();

    queue.idle();
    EXPECT_EQ(journal, (Journal{"a", "bad", "~bad", "c"}));
    EXPECT_EQ(shownByIdle(), (std::vector<Dialog>{{"bad failed", ""}}));

    journal.clear();
    queue.idle();
    EXPECT_EQ(journal, (Journal{"a", "c"}));
    EXPECT_TRUE(shownByIdle().empty());
}

TEST_F(NetTaskQueueTest, TaskThrowingOnItsFirstPollIsDeletedAndTheCallerSeesIt)
{
    int32_t live = NetTask::_netTaskCount;
    NetTaskQueue queue;
    EXPECT_THROW(queue.add(task("a", "t")), std::runtime_error);
    EXPECT_EQ(journal, (Journal{"a", "~a"}));
    EXPECT_FALSE(queue.isEmpty());
    EXPECT_EQ(NetTask::_netTaskCount, live);
}

TEST_F(NetTaskQueueTest, UnknownThrowGoesOnToTheLoopWithTheTaskDeleted)
{
    NetTaskQueue queue;
    queue.add(task("a", "nu"));
    queue.add(task("b", "n"));
    journal.clear();
    EXPECT_THROW(queue.idle(), int);
    EXPECT_EQ(journal, (Journal{"a", "~a"}));
    journal.clear();
    queue.idle();
    EXPECT_EQ(journal, (Journal{"b"}));
}

TEST_F(NetTaskQueueTest, QueueDeletesWhatItStillHolds)
{
    int32_t liveNet = NetTask::_netTaskCount;
    int32_t liveAsync = core::AsyncTask::_asyncTaskCount;
    {
        NetTaskQueue queue;
        queue.add(task("a", "n"));
        queue.add(task("b", "n"));
        EXPECT_EQ(NetTask::_netTaskCount, liveNet + 2);
        EXPECT_EQ(core::AsyncTask::_asyncTaskCount, liveAsync + 2);
    }
    EXPECT_EQ(journal, (Journal{"a", "b", "~a", "~b"}));
    EXPECT_EQ(NetTask::_netTaskCount, liveNet);
    EXPECT_EQ(core::AsyncTask::_asyncTaskCount, liveAsync);
}

} // namespace
