#include "thinclient/core/performance_request_stat.h"
#include "thinclient/core/query.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>

namespace {

TEST(Query, StartsEmpty)
{
    core::Query q;
    EXPECT_EQ(q.requestId, 0u);
    EXPECT_EQ(q.requestCode, 0u);
    EXPECT_EQ(q.nodeId, 0.0);
    EXPECT_EQ(q.s, 0);
    EXPECT_EQ(q.body, nullptr);
    EXPECT_EQ(q.bodySize, 0u);
    EXPECT_EQ(q.extra, nullptr);
    EXPECT_EQ(q.extraSize, 0u);
}

TEST(Query, HeaderFieldsLieAsTheWireHeader)
{
    core::Query q;
    q.requestId = 0x01020304;
    q.requestCode = 0xA0B0C0D0;
    q.nodeId = 1.5;
    q.s = -1;
    // u32, u32, f64, i32, little-endian, nothing in between.
    const unsigned char wire[core::requestHeaderSize] = {
        0x04, 0x03, 0x02, 0x01,                         // requestId
        0xD0, 0xC0, 0xB0, 0xA0,                         // requestCode
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0x3F, // nodeId 1.5
        0xFF, 0xFF, 0xFF, 0xFF,                         // s
    };
    EXPECT_EQ(std::memcmp(&q, wire, sizeof wire), 0);
}

TEST(PerformanceRequestStat, DefaultMadeRecordIsZeroFilled)
{
    // Made over garbage, so a field without an initialiser would show.
    alignas(core::PerformanceRequestStat) unsigned char area[sizeof(core::PerformanceRequestStat)];
    std::memset(area, 0xAB, sizeof area);
    auto* st = new (area) core::PerformanceRequestStat;

    EXPECT_EQ(st->id, 0);
    EXPECT_EQ(st->tableId, 0.0);
    EXPECT_EQ(st->filterId, 0.0);
    EXPECT_EQ(st->formId, 0.0);
    EXPECT_EQ(st->requestCode, 0);
    EXPECT_EQ(st->serialNo, 0);
    EXPECT_EQ(st->crc, 0);
    EXPECT_EQ(st->paramCrc, 0);
    EXPECT_EQ(st->dmId, 0);
    EXPECT_EQ(st->dsId, 0);
    EXPECT_EQ(st->uid, 0);
    EXPECT_EQ(st->createdAt, 0u);
    EXPECT_EQ(st->queuedAt, 0u);
    EXPECT_EQ(st->sendingAt, 0u);
    EXPECT_EQ(st->sentAt, 0u);
    EXPECT_EQ(st->firstDataAt, 0u);
    EXPECT_EQ(st->lastChangeAt, 0u);
    EXPECT_EQ(st->sentBytes, 0u);
    EXPECT_EQ(st->receivedBytes, 0u);
    EXPECT_EQ(st->recordCount, 0);
    EXPECT_FALSE(st->failed);
    EXPECT_EQ(st->traceValue, 0);
    EXPECT_FALSE(st->traceFlag);
    EXPECT_EQ(st->sendCount, 0);
    EXPECT_EQ(st->serverWaiting, 0u);
    EXPECT_EQ(st->serverRunning, 0u);
    EXPECT_EQ(st->serverStanding, 0u);
    EXPECT_EQ(st->createdFrame, 0);
    EXPECT_EQ(st->queuedFrame, 0);
    EXPECT_EQ(st->firstDataFrame, 0);
    EXPECT_EQ(st->completedFrame, 0);
    EXPECT_EQ(st->searchStamp, 0u);
    EXPECT_EQ(st->formStamp, 0u);
    EXPECT_FALSE(st->prefetch);
    EXPECT_EQ(st->prefetchCount, 0);
    st->~PerformanceRequestStat();
}

} // namespace
