#include "adt/adt_mutex.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <chrono>
#include <cstring>
#include <future>
#include <latch>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "adt/adt_exception.h"

namespace {

static_assert(!std::is_copy_constructible_v<adt::Mutex>);
static_assert(!std::is_copy_constructible_v<adt::Condition>);

std::string currentThreadName()
{
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

// Runs f on another thread; false when it does not finish in time, which
// here means it is blocked on a lock that should have been free.
template <class F>
bool finishesOnOtherThread(F f)
{
    std::packaged_task<void()> task(f);
    std::future<void> done = task.get_future();
    std::thread thread(std::move(task));
    if (done.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        thread.detach();
        return false;
    }
    thread.join();
    return true;
}

TEST(Mutex, RecursiveLockNeedsAsManyUnlocks)
{
    // Kept alive on failure: a blocked thread may still wait on it.
    auto* mutex = new adt::Mutex("Recursive");
    mutex->Lock("first");
    mutex->Lock("again");
    mutex->Unlock();
    mutex->Unlock();
    bool locked = false;
    ASSERT_TRUE(finishesOnOtherThread([&] {
        mutex->Lock("other thread");
        locked = true;
        mutex->Unlock();
    }));
    EXPECT_TRUE(locked);
    delete mutex;
}

TEST(Mutex, ExcludesOtherThreads)
{
    adt::Mutex mutex("Counter");
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 50000; ++i) {
                mutex.Lock("increment");
                mutex.Lock("nested");
                ++counter;
                mutex.Unlock();
                mutex.Unlock();
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(200000, counter);
}

TEST(Mutex, BitwiseMovedMutexFailsOnLock)
{
    adt::Mutex original("Original");
    alignas(adt::Mutex) unsigned char storage[sizeof(adt::Mutex)];
    memcpy(static_cast<void*>(storage), static_cast<const void*>(&original), sizeof storage);
    auto* moved = reinterpret_cast<adt::Mutex*>(storage);
    ::testing::internal::CaptureStderr();
    try {
        moved->Lock("moved");
        ADD_FAILURE() << "no throw";
    } catch (const adt::Exception& e) {
        std::string text = e.what();
        EXPECT_TRUE(text.starts_with(
            "ASSERT: original_this==this in void adt::Mutex::Lock(const char*) at src/adt/adt_mutex.cpp:"))
            << text;
    }
    ::testing::internal::GetCapturedStderr();
    // The original is untouched and still works.
    original.Lock("still fine");
    original.Unlock();
}

TEST(CurrentThreadId, StableOnOneThreadDistinctAcrossThreads)
{
    uint64_t mainId = adt::CurrentThreadId();
    EXPECT_EQ(mainId, adt::CurrentThreadId());
    EXPECT_EQ(uint64_t(pthread_self()), mainId);

    uint64_t ids[2][2] = {};
    std::latch bothRunning(2);
    std::latch bothMeasured(2);
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back([&, t] {
            bothRunning.arrive_and_wait();
            ids[t][0] = adt::CurrentThreadId();
            ids[t][1] = adt::CurrentThreadId();
            // Neither thread ends before both have their ids, so none can be reused.
            bothMeasured.arrive_and_wait();
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(ids[0][0], ids[0][1]);
    EXPECT_EQ(ids[1][0], ids[1][1]);
    EXPECT_NE(ids[0][0], ids[1][0]);
    EXPECT_NE(mainId, ids[0][0]);
    EXPECT_NE(mainId, ids[1][0]);
}

TEST(SetCurrentThreadName, TakesNamesUpToFifteenBytes)
{
    std::string afterShort, afterLong, afterNull, afterEmpty;
    std::thread thread([&] {
        adt::SetCurrentThreadName("fifteen-chars-x");
        afterShort = currentThreadName();
        adt::SetCurrentThreadName("sixteen-chars-xx");
        afterLong = currentThreadName();
        adt::SetCurrentThreadName("w");
        adt::SetCurrentThreadName(nullptr);
        afterNull = currentThreadName();
        adt::SetCurrentThreadName("worker");
        adt::SetCurrentThreadName("");
        afterEmpty = currentThreadName();
    });
    thread.join();
    EXPECT_EQ("fifteen-chars-x", afterShort);
    EXPECT_EQ("fifteen-chars-x", afterLong);
    EXPECT_EQ("", afterNull);
    EXPECT_EQ("", afterEmpty);
}

} // namespace
