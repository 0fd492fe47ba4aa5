#include "thinclient/core/async_task_queue.h"

#include <gtest/gtest.h>

#include "thinclient/core/async_error_queue.h"
#include "thinclient/core/deferred_test_support.h"
#include "thinclient/core/scripted_task.h"

using core::AsyncTask;
using core::globalATQ;
using core::globalAsyncErrors;
using core_test::Dialog;
using core_test::Journal;

namespace {

using Task = core_test::ScriptedTask<AsyncTask>;

class AsyncTaskQueueTest : public core_test::DeferredQueuesTest {
protected:
    Task* task(const char* name, const char* script) { return new Task(name, script, journal); }

    // The deferred stage of one frame.
    void frame()
    {
        globalATQ.idle();
        globalAsyncErrors.idle();
    }

    Journal journal;
};

TEST_F(AsyncTaskQueueTest, LaunchOfACompleteTaskDeletesItWithoutQueuing)
{
    int32_t live = AsyncTask::_asyncTaskCount;
    globalATQ.launch(task("a", "y"));
    EXPECT_EQ(journal, (Journal{"a", "~a"}));
    EXPECT_TRUE(globalATQ.IsEmpty());
    EXPECT_EQ(AsyncTask::_asyncTaskCount, live);
}

TEST_F(AsyncTaskQueueTest, LaunchedTaskIsPolledOncePerFrameUntilComplete)
{
    globalATQ.launch(task("a", "nny"));
    globalATQ.launch(task("b", "nnnn"));
    EXPECT_EQ(journal, (Journal{"a", "b"}));
    journal.clear();
    frame();
    EXPECT_EQ(journal, (Journal{"a", "b"}));
    journal.clear();
    frame();
    EXPECT_EQ(journal, (Journal{"a", "~a", "b"}));
    journal.clear();
    frame();
    EXPECT_EQ(journal, (Journal{"b"}));
}

TEST_F(AsyncTaskQueueTest, PushBackQueuesWithoutPolling)
{
    globalATQ.PushBack(task("a", "y"));
    EXPECT_TRUE(journal.empty());
    frame();
    EXPECT_EQ(journal, (Journal{"a", "~a"}));
    EXPECT_TRUE(globalATQ.IsEmpty());
}

TEST_F(AsyncTaskQueueTest, MiddleTaskCompletesAndTheOthersArePolledOnce)
{
    globalATQ.PushBack(task("a", "n"));
    globalATQ.PushBack(task("b", "y"));
    globalATQ.PushBack(task("c", "n"));
    frame();
    EXPECT_EQ(journal, (Journal{"a", "b", "~b", "c"}));
    EXPECT_EQ(globalATQ.Head(), globalATQ.Prev(globalATQ.Tail()));
}

TEST_F(AsyncTaskQueueTest, TaskLaunchedDuringIdleIsPolledByLaunchOnly)
{
    Task* a = task("a", "n");
    globalATQ.PushBack(a);
    a->onPoll = [&] {
        a->onPoll = nullptr;
        globalATQ.launch(task("late", "n"));
    };
    frame();
    EXPECT_EQ(journal, (Journal{"a", "late"}));
    journal.clear();
    frame();
    EXPECT_EQ(journal, (Journal{"a", "late"}));
}

// A deferred task whose check throws is reported once and removed; the tasks
// after it and the error queue still run in the same frame.
TEST_F(AsyncTaskQueueTest, ThrowingTaskIsReportedOnceAndRemoved)
{
    globalATQ.PushBack(task("a", "n"));
    globalATQ.PushBack(task("bad", "t"));
    globalATQ.PushBack(task("c", "n"));
    globalAsyncErrors.add(adt::LongString("queued before"));

    frame();
    EXPECT_EQ(journal, (Journal{"a", "bad", "~bad", "c"}));
    EXPECT_EQ(dialogs(), (std::vector<Dialog>{{"queued before", ""}, {"bad failed", ""}}));
    EXPECT_EQ(exitCodes(), (std::vector<int>{1, 1}));

    journal.clear();
    dialogs().clear();
    frame();
    EXPECT_EQ(journal, (Journal{"a", "c"}));
    EXPECT_TRUE(dialogs().empty());
}

TEST_F(AsyncTaskQueueTest, ThrowingTaskReportsTheDetailsOfItsException)
{
    globalATQ.PushBack(task("bad", "d"));
    frame();
    ASSERT_EQ(dialogs().size(), 1u);
    EXPECT_EQ(dialogs()[0].text, "bad failed");
    EXPECT_EQ(dialogs()[0].details.rfind("extra\ndetailing\nCallstack:\n\tat ", 0), 0u) << dialogs()[0].details;
    EXPECT_TRUE(globalATQ.IsEmpty());
}

TEST_F(AsyncTaskQueueTest, UnknownThrowGoesOnToTheLoopWithTheTaskDeleted)
{
    globalATQ.PushBack(task("bad", "u"));
    globalATQ.PushBack(task("b", "n"));
    EXPECT_THROW(globalATQ.idle(), int);
    EXPECT_EQ(journal, (Journal{"bad", "~bad"}));
    journal.clear();
    frame();
    EXPECT_EQ(journal, (Journal{"b"}));
}

TEST_F(AsyncTaskQueueTest, TaskThrowingOnLaunchIsDeletedAndTheCallerSeesIt)
{
    EXPECT_THROW(globalATQ.launch(task("a", "t")), std::runtime_error);
    EXPECT_EQ(journal, (Journal{"a", "~a"}));
    EXPECT_TRUE(globalATQ.IsEmpty());
}

TEST_F(AsyncTaskQueueTest, QueueDeletesItsRemainingTasks)
{
    int32_t live = AsyncTask::_asyncTaskCount;
    {
        core::AsyncTaskQueue queue;
        queue.launch(task("a", "n"));
        queue.PushBack(task("b", "n"));
        EXPECT_EQ(AsyncTask::_asyncTaskCount, live + 2);
    }
    EXPECT_EQ(journal, (Journal{"a", "~a", "~b"}));
    EXPECT_EQ(AsyncTask::_asyncTaskCount, live);

    globalATQ.PushBack(task("c", "n"));
    globalATQ.resetForTests();
    EXPECT_TRUE(globalATQ.IsEmpty());
    EXPECT_EQ(journal.back(), "~c");
}

} // namespace
