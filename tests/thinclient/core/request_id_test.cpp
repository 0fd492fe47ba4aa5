#include "thinclient/core/request_id.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

class RequestId : public ::testing::Test {};

TEST_F(RequestId, FreshCounterCountsFromOne)
{
    EXPECT_EQ(core::GenerateRequestID(), 1u);
    EXPECT_EQ(core::GenerateRequestID(), 2u);
    EXPECT_EQ(core::GenerateRequestID(), 3u);
    EXPECT_EQ(core::requestIdGenerator.load(), 3u);
}

TEST_F(RequestId, WrapsAfterTheLastValue)
{
    core::requestIdGenerator = 0xFFFFFFFEu;
    EXPECT_EQ(core::GenerateRequestID(), 0xFFFFFFFFu);
    EXPECT_EQ(core::GenerateRequestID(), 0u);
    EXPECT_EQ(core::GenerateRequestID(), 1u);
}

TEST_F(RequestId, IdsDrawnOnManyThreadsNeverRepeat)
{
    constexpr unsigned threads = 8;
    constexpr unsigned perThread = 20000;
    std::vector<std::vector<uint32_t>> drawn(threads);
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back([&drawn, t] {
            drawn[t].reserve(perThread);
            for (unsigned i = 0; i < perThread; ++i)
                drawn[t].push_back(core::GenerateRequestID());
        });
    for (std::thread& w : workers)
        w.join();

    std::vector<uint32_t> all;
    for (const auto& ids : drawn) {
        // Each thread sees its own draws rising.
        EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
        all.insert(all.end(), ids.begin(), ids.end());
    }
    std::sort(all.begin(), all.end());
    ASSERT_EQ(all.size(), threads * perThread);
    // Exactly 1..N: nothing lost, nothing twice.
    for (uint32_t i = 0; i < all.size(); ++i)
        ASSERT_EQ(all[i], i + 1);
    EXPECT_EQ(core::requestIdGenerator.load(), threads * perThread);
}

} // namespace
