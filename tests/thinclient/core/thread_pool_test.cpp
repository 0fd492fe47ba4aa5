#include "thinclient/core/thread_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "adt/adt_string_buffer.h"

namespace {

// Reports from its body, then either ends or idles until it is asked to stop.
class Worker : public core::Thread {
public:
    Worker(core::StdThreadType type, bool idleUntilStopped, std::atomic<int>& deleted)
        : core::Thread(type), _idleUntilStopped(idleUntilStopped), _deleted(deleted)
    {
    }
    ~Worker() override { ++_deleted; }

    void ThreadBody() override
    {
        started.set_value({adt::CurrentThread() == this, std::this_thread::get_id()});
        while (_idleUntilStopped)
            adt::Sleep(1);
    }

    struct Report {
        bool isCurrent;
        std::thread::id id;
    };
    std::promise<Report> started;

private:
    bool _idleUntilStopped;
    std::atomic<int>& _deleted;
};

class ThreadPool : public ::testing::Test {};

TEST_F(ThreadPool, ThreadKeepsItsStandardKind)
{
    std::atomic<int> deleted{0};
    for (core::StdThreadType type : {core::StdThreadIntegrityCheck, core::StdThreadAgentManagerPortCheck}) {
        Worker worker(type, false, deleted);
        EXPECT_EQ(worker.type, int32_t(type));
        adt::StringBuffer description;
        worker.GetThreadDescription(description);
        EXPECT_NE(std::string(description.c_str()).find(" type: " + std::to_string(int(type))), std::string::npos)
            << description.c_str();
    }
    EXPECT_EQ(core::StdThreadIntegrityCheck, 1);
    EXPECT_EQ(core::StdThreadAgentManagerPortCheck, 2);
}

TEST_F(ThreadPool, StartedThreadRunsItsBodyOnItsOwnThread)
{
    std::atomic<int> deleted{0};
    auto* worker = new Worker(core::StdThreadIntegrityCheck, false, deleted);
    std::future<Worker::Report> started = worker->started.get_future();
    ASSERT_EQ(core::globalThreadPool.Start(worker), 0);
    Worker::Report report = started.get();
    EXPECT_TRUE(report.isCurrent);
    EXPECT_NE(report.id, std::this_thread::get_id());
    EXPECT_EQ(core::globalThreadPool.Count(), 1);

    core::resetThreadPoolForTests();
    EXPECT_EQ(core::globalThreadPool.Count(), 0);
    EXPECT_EQ(deleted, 1);
}

TEST_F(ThreadPool, ResetStopsThreadsThatAreStillWorking)
{
    std::atomic<int> deleted{0};
    auto* first = new Worker(core::StdThreadAgentManagerPortCheck, true, deleted);
    auto* second = new Worker(core::StdThreadAgentManagerPortCheck, true, deleted);
    std::future<Worker::Report> firstStarted = first->started.get_future();
    std::future<Worker::Report> secondStarted = second->started.get_future();
    ASSERT_EQ(core::globalThreadPool.Start(first), 0);
    ASSERT_EQ(core::globalThreadPool.Start(second), 0);
    firstStarted.wait();
    secondStarted.wait();
    EXPECT_EQ(core::globalThreadPool.Count(), 2);

    core::resetThreadPoolForTests();
    EXPECT_EQ(core::globalThreadPool.Count(), 0);
    EXPECT_EQ(deleted, 2);
}

} // namespace
