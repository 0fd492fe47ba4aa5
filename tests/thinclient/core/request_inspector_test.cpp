#include "thinclient/core/request_inspector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "adt/adt_tagged_reader.h"
#include "adt/adt_tagged_writer.h"
#include "common/session_data.h"
#include "common/zip.h"
#include "support/fake_clock.h"
#include "support/log_capture.h"
#include "thinclient/core/connection_services.h"
#include "thinclient/core/query.h"
#include "thinclient/core/request_id.h"
#include "thinclient/core/shell_services.h"

namespace {

using core::PerformanceRequestStat;
using core::RequestInspectingItem;
using core::RequestInspector;

PerformanceRequestStat statWithId(int32_t id, int32_t code = 12)
{
    PerformanceRequestStat stat;
    stat.id = id;
    stat.serialNo = id;
    stat.requestCode = code;
    return stat;
}

adt::MemoryBuffer bytes(const std::string& text)
{
    adt::MemoryBuffer buffer;
    buffer.Assign(text.data(), text.size());
    return buffer;
}

std::string text(const adt::MemoryBuffer& buffer)
{
    return std::string(reinterpret_cast<const char*>(buffer.Data()), buffer.Size());
}

std::vector<int32_t> ids(const adt::LinkedList<RequestInspectingItem>& list)
{
    std::vector<int32_t> out;
    for (RequestInspectingItem* item = list.Head(); item; item = list.Next(item))
        out.push_back(item->stat.id);
    return out;
}

int listLength(const adt::LinkedList<RequestInspectingItem>& list)
{
    int n = 0;
    for (RequestInspectingItem* item = list.Head(); item; item = list.Next(item))
        ++n;
    return n;
}

// Every count field must agree with its list.
void expectCountsConsistent(const RequestInspector& inspector)
{
    EXPECT_EQ(inspector.freeItemsCount, listLength(inspector.freeItems));
    EXPECT_EQ(inspector.createdCount, listLength(inspector.created));
    EXPECT_EQ(inspector.executedCount, listLength(inspector.executed));
    EXPECT_EQ(inspector.readyCount, listLength(inspector.ready));
    int64_t memory = 0;
    for (RequestInspectingItem* item = inspector.ready.Head(); item; item = inspector.ready.Next(item))
        memory += item->measure();
    EXPECT_EQ(inspector.memory, memory);
}

class RequestInspectorTest : public ::testing::Test {
protected:
    // A request's whole life: made, written, answered.
    void finish(int32_t id, const char* error = nullptr)
    {
        PerformanceRequestStat stat = statWithId(id);
        inspector.requestCreated(stat);
        inspector.requestExecuted(0, stat, adt::MemoryBuffer(), core::Query(), nullptr);
        inspector.requestReady(0, stat, adt::MemoryBuffer(), error, nullptr, nullptr);
    }

    vuro_test::FakeClock clock;
    RequestInspector inspector;
};

TEST_F(RequestInspectorTest, StartsWithTenPooledEntriesAndTheDefaultSettings)
{
    EXPECT_EQ(inspector.freeItemsCount, 10);
    EXPECT_EQ(inspector.createdCount, 0);
    EXPECT_EQ(inspector.executedCount, 0);
    EXPECT_EQ(inspector.readyCount, 0);
    EXPECT_EQ(inspector.memory, 0);
    EXPECT_EQ(inspector.requestLimit(), 8096);
    EXPECT_EQ(inspector.requestMemoryLimit(), 64);
    EXPECT_FALSE(inspector.keepAllRequestParams());
    EXPECT_TRUE(inspector.fetchServerTraces());
    expectCountsConsistent(inspector);

    inspector.requestLimit(5);
    inspector.requestMemoryLimit(2);
    inspector.keepAllRequestParams(true);
    inspector.fetchServerTraces(false);
    EXPECT_EQ(inspector.settings.requestLimit, 5);
    EXPECT_EQ(inspector.settings.requestMemoryLimit, 2);
    EXPECT_TRUE(inspector.settings.keepAllRequestParams);
    EXPECT_FALSE(inspector.settings.fetchServerTraces);
}

TEST_F(RequestInspectorTest, AnEntryFollowsItsRequestThroughTheListsReusingPooledEntries)
{
    RequestInspectingItem* pooledLast = inspector.freeItems.Tail();
    PerformanceRequestStat stat = statWithId(7);
    stat.createdAt = 100;
    inspector.requestCreated(stat);
    ASSERT_EQ(inspector.created.Head(), pooledLast);
    EXPECT_EQ(inspector.freeItemsCount, 9);
    EXPECT_EQ(ids(inspector.created), std::vector<int32_t>{7});
    EXPECT_EQ(inspector.created.Head()->stat.createdAt, 100u);

    stat.sentAt = 150;
    inspector.requestExecuted(42.5, stat, adt::MemoryBuffer(), core::Query(), "Запуск");
    EXPECT_EQ(inspector.createdCount, 0);
    ASSERT_EQ(inspector.executed.Head(), pooledLast);
    EXPECT_EQ(pooledLast->nodeId, 42.5);
    EXPECT_EQ(pooledLast->stat.sentAt, 150u);
    EXPECT_STREQ(pooledLast->note.c_str(), "Запуск");
    EXPECT_EQ(inspector.memory, 0) << "only finished entries count against the memory limit";

    stat.lastChangeAt = 300;
    stat.receivedBytes = 1000;
    inspector.requestReady(42.5, stat, bytes("abc"), nullptr, "Запуск", nullptr);
    EXPECT_EQ(inspector.executedCount, 0);
    ASSERT_EQ(inspector.ready.Head(), pooledLast);
    EXPECT_EQ(pooledLast->stat.receivedBytes, 1000u);
    EXPECT_EQ(text(pooledLast->params), "abc");
    // 296 fixed, 3 bytes of parameters, 12 bytes of note.
    EXPECT_EQ(pooledLast->measure(), 296 + 3 + 12);
    EXPECT_EQ(inspector.memory, 311);
    expectCountsConsistent(inspector);
}

TEST_F(RequestInspectorTest, TheExecutedReportKeepsTraceParametersOrTheWholeQueryWhenAskedTo)
{
    static const char body[] = "BODY";
    static const char extra[] = "EX";
    core::Query query;
    query.body = body;
    query.bodySize = 4;
    query.extra = extra;
    query.extraSize = 2;
    core::Query bodyOnly = query;
    bodyOnly.extra = nullptr;
    bodyOnly.extraSize = 0;

    struct Case {
        const char* name;
        std::string traceParams;
        bool keepAll;
        const core::Query* query;
        std::string params;
        std::string extraParams;
    } cases[] = {
        {"trace parameters win", "TP", true, &query, "TP", ""},
        {"trace parameters alone", "TP", false, &query, "TP", ""},
        {"nothing kept by default", "", false, &query, "", ""},
        {"whole query when asked", "", true, &query, "BODY", "EX"},
        {"only what the query has", "", true, &bodyOnly, "BODY", ""},
    };
    int32_t id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        inspector.keepAllRequestParams(c.keepAll);
        PerformanceRequestStat stat = statWithId(id++);
        inspector.requestCreated(stat);
        inspector.requestExecuted(0, stat, bytes(c.traceParams), *c.query, nullptr);
        RequestInspectingItem* item = inspector.executed.Tail();
        ASSERT_EQ(item->stat.id, stat.id);
        EXPECT_EQ(text(item->params), c.params);
        EXPECT_EQ(text(item->extraParams), c.extraParams);
    }
    EXPECT_EQ(inspector.createdCount, 0);
    expectCountsConsistent(inspector);
}

TEST_F(RequestInspectorTest, TheReadyReportJoinsNoteAndMessagesAndKeepsTheError)
{
    struct Case {
        const char* note;
        const char* messages;
        const char* error;
        std::string expectedNote;
        std::string expectedError;
    } cases[] = {
        {nullptr, nullptr, nullptr, "", ""},
        {"Активация", nullptr, nullptr, "Активация", ""},
        {"Активация", "m1m2", "failed", "Активация\nm1m2", "failed"},
        {nullptr, "m1", nullptr, "m1", ""},
        {"", "m1", "", "m1", ""},
    };
    int32_t id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expectedNote);
        PerformanceRequestStat stat = statWithId(id++);
        inspector.requestCreated(stat);
        inspector.requestReady(0, stat, adt::MemoryBuffer(), c.error, c.note, c.messages);
        RequestInspectingItem* item = inspector.ready.Head();
        ASSERT_EQ(item->stat.id, stat.id);
        EXPECT_EQ(std::string(item->note.c_str()), c.expectedNote);
        EXPECT_EQ(std::string(item->error.c_str()), c.expectedError);
    }
    expectCountsConsistent(inspector);
}

TEST_F(RequestInspectorTest, TheReadyReportFindsItsEntryInAnyListOrMakesOne)
{
    // In executed, with parameters already kept: they stay.
    PerformanceRequestStat a = statWithId(1);
    inspector.requestCreated(a);
    inspector.requestExecuted(0, a, bytes("kept"), core::Query(), nullptr);
    // Still in created (never written).
    PerformanceRequestStat b = statWithId(2);
    inspector.requestCreated(b);

    inspector.requestReady(0, a, bytes("late"), nullptr, nullptr, nullptr);
    inspector.requestReady(0, b, bytes("late"), nullptr, nullptr, nullptr);
    EXPECT_EQ(inspector.executedCount, 0);
    EXPECT_EQ(inspector.createdCount, 0);
    EXPECT_EQ(ids(inspector.ready), (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(text(inspector.ready.Tail()->params), "kept");
    EXPECT_EQ(text(inspector.ready.Head()->params), "late");

    // Unknown to every list: a fresh entry.
    const int freeBefore = inspector.freeItemsCount;
    inspector.requestReady(5.0, statWithId(3), adt::MemoryBuffer(), nullptr, nullptr, nullptr);
    EXPECT_EQ(inspector.freeItemsCount, freeBefore - 1);
    EXPECT_EQ(ids(inspector.ready), (std::vector<int32_t>{3, 2, 1}));

    // Reported again while in ready: the entry moves to the front, once.
    inspector.requestReady(0, a, adt::MemoryBuffer(), "again", "longer note", nullptr);
    EXPECT_EQ(ids(inspector.ready), (std::vector<int32_t>{1, 3, 2}));
    EXPECT_STREQ(inspector.ready.Head()->error.c_str(), "again");
    expectCountsConsistent(inspector);
}

TEST_F(RequestInspectorTest, AnExecutedReportOfAnUnknownRequestMakesAFreshEntry)
{
    inspector.requestExecuted(3.0, statWithId(9), adt::MemoryBuffer(), core::Query(), "n");
    EXPECT_EQ(ids(inspector.executed), std::vector<int32_t>{9});
    EXPECT_EQ(inspector.freeItemsCount, 9);
    expectCountsConsistent(inspector);
}

TEST_F(RequestInspectorTest, ARequestSentAgainKeepsOneEntryUnderItsNewId)
{
    PerformanceRequestStat stat = statWithId(5);
    inspector.requestCreated(stat);
    inspector.requestExecuted(0, stat, adt::MemoryBuffer(), core::Query(), nullptr);
    // After a reconnection the same request (serial 5) goes out as id 9.
    stat.id = 9;
    stat.sendCount = 2;
    inspector.requestExecuted(0, stat, adt::MemoryBuffer(), core::Query(), nullptr);
    EXPECT_EQ(ids(inspector.executed), std::vector<int32_t>{9});
    EXPECT_EQ(inspector.executed.Head()->stat.sendCount, 2);
    inspector.requestReady(0, stat, adt::MemoryBuffer(), nullptr, nullptr, nullptr);
    EXPECT_EQ(inspector.executedCount, 0);
    EXPECT_EQ(ids(inspector.ready), std::vector<int32_t>{9});

    // Other requests awaiting replies are not touched.
    PerformanceRequestStat other = statWithId(6);
    inspector.requestCreated(other);
    inspector.requestExecuted(0, other, adt::MemoryBuffer(), core::Query(), nullptr);
    PerformanceRequestStat unknown = statWithId(7);
    inspector.requestExecuted(0, unknown, adt::MemoryBuffer(), core::Query(), nullptr);
    EXPECT_EQ(ids(inspector.executed), (std::vector<int32_t>{6, 7}));
    expectCountsConsistent(inspector);
}

TEST_F(RequestInspectorTest, TheCountLimitKeepsTheNewestFinishedEntries)
{
    inspector.requestLimit(3);
    for (int32_t id = 1; id <= 5; ++id)
        finish(id);
    EXPECT_EQ(ids(inspector.ready), (std::vector<int32_t>{5, 4, 3}));
    // Five were taken from the pool of ten; the pool still held more than
    // the limit when the two oldest were evicted, so they were deleted.
    EXPECT_EQ(inspector.freeItemsCount, 5);
    expectCountsConsistent(inspector);
}

TEST_F(RequestInspectorTest, EvictedEntriesReturnToADrainedPool)
{
    inspector.requestLimit(3);
    // Twelve requests in flight drain the pool of ten and make two more.
    for (int32_t id = 1; id <= 12; ++id)
        inspector.requestCreated(statWithId(id));
    EXPECT_EQ(inspector.freeItemsCount, 0);
    std::vector<RequestInspectingItem*> firstTwo = {inspector.created.Head(),
                                                    inspector.created.Next(inspector.created.Head())};
    for (int32_t id = 1; id <= 5; ++id) {
        PerformanceRequestStat stat = statWithId(id);
        inspector.requestExecuted(0, stat, bytes("params"), core::Query(), "note");
        inspector.requestReady(0, stat, adt::MemoryBuffer(), "error", "note", nullptr);
    }
    EXPECT_EQ(ids(inspector.ready), (std::vector<int32_t>{5, 4, 3}));
    ASSERT_EQ(inspector.freeItemsCount, 2);
    EXPECT_EQ(inspector.freeItems.Head(), firstTwo[0]);
    EXPECT_EQ(inspector.freeItems.Tail(), firstTwo[1]);
    for (RequestInspectingItem* item : firstTwo) {
        EXPECT_EQ(item->stat.id, 0);
        EXPECT_TRUE(item->params.IsEmpty());
        EXPECT_EQ(item->note.Length(), 0);
        EXPECT_EQ(item->error.Length(), 0);
    }
    expectCountsConsistent(inspector);
}

TEST_F(RequestInspectorTest, ThePoolSettlesOneAboveTheLimit)
{
    inspector.requestLimit(2);
    for (int32_t id = 1; id <= 12; ++id)
        finish(id);
    EXPECT_EQ(ids(inspector.ready), (std::vector<int32_t>{12, 11}));
    // Evictions are deleted while the pool holds more than the limit and
    // kept once it holds no more: a pool of limit + 1 between requests.
    EXPECT_EQ(inspector.freeItemsCount, 3);
    expectCountsConsistent(inspector);
}

TEST_F(RequestInspectorTest, AnEntryOverTheMemoryLimitIsEvictedAtOnce)
{
    inspector.requestMemoryLimit(1);
    finish(1);
    adt::MemoryBuffer big;
    big.SetSize(2 * 1048576);
    std::memset(big.Data(), 'x', big.Size());
    PerformanceRequestStat stat = statWithId(2);
    inspector.requestCreated(stat);
    inspector.requestReady(0, stat, big, nullptr, nullptr, nullptr);
    EXPECT_EQ(inspector.readyCount, 0);
    EXPECT_EQ(inspector.memory, 0);
    expectCountsConsistent(inspector);
}

TEST_F(RequestInspectorTest, TheMemoryLimitEvictsTheOldestUntilTheRestFits)
{
    inspector.requestMemoryLimit(1);
    adt::MemoryBuffer chunk;
    chunk.SetSize(400 * 1024);
    for (int32_t id = 1; id <= 3; ++id)
        inspector.traceParams(1, 0, id, chunk);
    // Three of 400 KiB take more than 1 MiB: the oldest went.
    EXPECT_EQ(inspector.readyCount, 2);
    EXPECT_EQ(inspector.ready.Tail()->stat.dmId, 2);
    EXPECT_EQ(inspector.memory, 2 * (296 + 400 * 1024));
    expectCountsConsistent(inspector);
}

TEST_F(RequestInspectorTest, ALargeMemoryLimitDoesNotOverflow)
{
    inspector.requestMemoryLimit(4096);
    adt::MemoryBuffer chunk;
    chunk.SetSize(1024);
    inspector.traceParams(1, 0, 1, chunk);
    EXPECT_EQ(inspector.readyCount, 1);
}

TEST_F(RequestInspectorTest, ClearForgetsFinishedEntriesAndKeepsRequestsInFlight)
{
    finish(1, "boom");
    finish(2);
    inspector.traceLabel("label", 0);
    inspector.requestCreated(statWithId(10));
    PerformanceRequestStat executed = statWithId(11);
    inspector.requestCreated(executed);
    inspector.requestExecuted(0, executed, adt::MemoryBuffer(), core::Query(), nullptr);
    const int freeBefore = inspector.freeItemsCount;

    inspector.clear();
    EXPECT_EQ(inspector.readyCount, 0);
    EXPECT_EQ(inspector.memory, 0);
    EXPECT_EQ(inspector.freeItemsCount, freeBefore + 3);
    EXPECT_EQ(ids(inspector.created), std::vector<int32_t>{10});
    EXPECT_EQ(ids(inspector.executed), std::vector<int32_t>{11});
    expectCountsConsistent(inspector);
}

TEST_F(RequestInspectorTest, ARequestAnsweredWithoutTheServerIsForgotten)
{
    inspector.requestCreated(statWithId(1));
    inspector.requestCreated(statWithId(2));
    PerformanceRequestStat executed = statWithId(3);
    inspector.requestCreated(executed);
    inspector.requestExecuted(0, executed, adt::MemoryBuffer(), core::Query(), nullptr);
    const int freeBefore = inspector.freeItemsCount;

    inspector.requestNotSended(statWithId(1));
    inspector.requestNotSended(statWithId(99));
    inspector.requestNotSended(statWithId(3)); // not in created: stays where it is
    EXPECT_EQ(ids(inspector.created), std::vector<int32_t>{2});
    EXPECT_EQ(ids(inspector.executed), std::vector<int32_t>{3});
    EXPECT_EQ(inspector.readyCount, 0);
    EXPECT_EQ(inspector.freeItemsCount, freeBefore + 1);
    expectCountsConsistent(inspector);
}

TEST_F(RequestInspectorTest, ARequestDestroyedUnfinishedEndsInReadyWithoutError)
{
    PerformanceRequestStat queued = statWithId(1);
    inspector.requestCreated(queued);
    PerformanceRequestStat awaiting = statWithId(2);
    inspector.requestCreated(awaiting);
    inspector.requestExecuted(0, awaiting, adt::MemoryBuffer(), core::Query(), nullptr);

    queued.queuedAt = 77;
    inspector.requestRemoved(8.0, queued);
    inspector.requestRemoved(9.0, awaiting);
    inspector.requestRemoved(0, statWithId(50)); // unknown: nothing
    EXPECT_EQ(ids(inspector.ready), (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(inspector.ready.Tail()->stat.queuedAt, 77u);
    EXPECT_EQ(inspector.ready.Tail()->nodeId, 8.0);

    core::RequestInspectorSlice slice;
    inspector.getRequestInspectorSlice(slice, false);
    ASSERT_EQ(slice.ready.count(), 2u);
    const core::RequestInspecting& removed = *slice.ready[1];
    EXPECT_EQ(removed.id, 1u);
    EXPECT_EQ(removed.listState, core::ListReady);
    EXPECT_EQ(removed.error.Length(), 0);
    EXPECT_EQ(removed.flags & core::InspectingFailed, 0u);
    expectCountsConsistent(inspector);
}

TEST_F(RequestInspectorTest, TraceEntriesTakeIdsFromTheRequestCounterAndTheCurrentClock)
{
    clock.setMillis(5'000'000);
    core::requestIdGenerator = 40;
    inspector.traceLabel("slow frame 812 ms", 0);
    clock.advance(10);
    inspector.traceDiagnostics("refreshChildren", 3.5);
    clock.advance(10);
    inspector.traceParams(6.0, 123.0, 17, bytes("PARAMS"));
    inspector.traceParams(6.0, 123.0, 17, adt::MemoryBuffer()); // nothing for empty data

    adt::MemoryTaggedWriter writer;
    writer.PutAnsiChars(2, "server label");
    adt::MemoryBuffer stream;
    writer.AssignTo(stream);
    adt::TaggedBufferReader reader(stream);
    ASSERT_EQ(reader.NextTag(), 2);
    inspector.traceSSLabel(reader);

    ASSERT_EQ(inspector.readyCount, 4);
    EXPECT_EQ(core::requestIdGenerator.load(), 44u);

    struct Expected {
        int32_t id;
        int32_t code;
        uint32_t time;
        double nodeId;
        std::string note;
        std::string params;
        int32_t dmId;
    } expected[] = {
        {44, 9002, 5'000'020, 0, "", "server label", 0},
        {43, 9003, 5'000'020, 6.0, "", "PARAMS", 17},
        {42, 9004, 5'000'010, 3.5, "refreshChildren", "", 0},
        {41, 9001, 5'000'000, 0, "slow frame 812 ms", "", 0},
    };
    RequestInspectingItem* item = inspector.ready.Head();
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.code);
        ASSERT_NE(item, nullptr);
        const PerformanceRequestStat& s = item->stat;
        EXPECT_EQ(s.id, e.id);
        EXPECT_EQ(s.requestCode, e.code);
        for (uint32_t t : {s.createdAt, s.queuedAt, s.sendingAt, s.sentAt, s.firstDataAt, s.lastChangeAt})
            EXPECT_EQ(t, e.time);
        EXPECT_EQ(item->nodeId, e.nodeId);
        EXPECT_EQ(std::string(item->note.c_str()), e.note);
        EXPECT_EQ(text(item->params), e.params);
        EXPECT_EQ(s.dmId, e.dmId);
        item = inspector.ready.Next(item);
    }
    expectCountsConsistent(inspector);
}

TEST_F(RequestInspectorTest, ATraceEntryTakesTheNumberBetweenTwoRequests)
{
    const int32_t first = static_cast<int32_t>(core::GenerateRequestID());
    inspector.traceLabel("between", 0);
    const int32_t second = static_cast<int32_t>(core::GenerateRequestID());
    EXPECT_EQ(inspector.ready.Head()->stat.id, first + 1);
    EXPECT_EQ(second, first + 2);
}

TEST_F(RequestInspectorTest, AReusedEntryCarriesNothingOfItsPreviousRequest)
{
    inspector.requestLimit(1);
    PerformanceRequestStat stat = statWithId(1);
    stat.recordCount = 9;
    stat.dmId = 4;
    inspector.requestCreated(stat);
    inspector.requestExecuted(5.0, stat, bytes("P"), core::Query(), "note");
    inspector.requestReady(5.0, stat, adt::MemoryBuffer(), "err", "note", nullptr);
    inspector.clear();
    // Pool trimmed to the limit, so the recycled entry is deleted or cleared;
    // either way a new label starts from nothing.
    inspector.traceLabel("x", 0);
    const RequestInspectingItem* label = inspector.ready.Head();
    EXPECT_EQ(label->stat.recordCount, 0);
    EXPECT_EQ(label->stat.dmId, 0);
    EXPECT_EQ(label->error.Length(), 0);
    EXPECT_TRUE(label->params.IsEmpty());
    EXPECT_STREQ(label->note.c_str(), "x");
}

TEST_F(RequestInspectorTest, ASliceCopiesTheListsInOrderAndCanSortByIdDescending)
{
    inspector.requestCreated(statWithId(5));
    inspector.requestCreated(statWithId(2));
    PerformanceRequestStat executed = statWithId(8);
    inspector.requestCreated(executed);
    inspector.requestExecuted(0, executed, adt::MemoryBuffer(), core::Query(), nullptr);
    finish(3);
    finish(9);
    finish(1);

    core::RequestInspectorSlice slice;
    inspector.getRequestInspectorSlice(slice, false);
    auto idsOf = [](const core::RequestInspectingArray& entries) {
        std::vector<uint32_t> out;
        for (const auto& e : entries)
            out.push_back(e->id);
        return out;
    };
    auto statesOf = [](const core::RequestInspectingArray& entries) {
        std::vector<int32_t> out;
        for (const auto& e : entries)
            out.push_back(e->listState);
        return out;
    };
    EXPECT_EQ(idsOf(slice.created), (std::vector<uint32_t>{5, 2}));
    EXPECT_EQ(idsOf(slice.executed), (std::vector<uint32_t>{8}));
    EXPECT_EQ(idsOf(slice.ready), (std::vector<uint32_t>{1, 9, 3}));
    EXPECT_EQ(idsOf(slice.all), (std::vector<uint32_t>{5, 2, 8, 1, 9, 3}));
    EXPECT_EQ(statesOf(slice.all), (std::vector<int32_t>{0, 0, 1, 2, 2, 2}));
    EXPECT_EQ(slice.all[0].get(), slice.created[0].get());

    // Filling again replaces, and sorting orders `all` only.
    inspector.getRequestInspectorSlice(slice, true);
    EXPECT_EQ(idsOf(slice.all), (std::vector<uint32_t>{9, 8, 5, 3, 2, 1}));
    EXPECT_EQ(idsOf(slice.ready), (std::vector<uint32_t>{1, 9, 3}));
}

TEST_F(RequestInspectorTest, ASortedSliceComparesIdsAsUnsigned)
{
    finish(-2); // wire id 0xFFFFFFFE
    finish(7);
    core::RequestInspectorSlice slice;
    inspector.getRequestInspectorSlice(slice, true);
    ASSERT_EQ(slice.all.count(), 2u);
    EXPECT_EQ(slice.all[0]->id, 0xFFFFFFFEu);
    EXPECT_EQ(slice.all[1]->id, 7u);
}

TEST_F(RequestInspectorTest, RequestNumbersSkipLabelsDiagnosticsAndCode112)
{
    core::requestIdGenerator = 100;
    finish(1, nullptr);
    inspector.traceLabel("label", 0);                    // 9001: skipped
    inspector.traceParams(1, 0, 1, bytes("p"));          // 9003: kept
    inspector.traceDiagnostics("diag", 0);               // 9004: skipped
    PerformanceRequestStat code112 = statWithId(20, 112); // skipped
    inspector.requestCreated(code112);
    adt::MemoryTaggedWriter writer;
    writer.PutAnsiChars(2, "srv");
    adt::MemoryBuffer stream;
    writer.AssignTo(stream);
    adt::TaggedBufferReader reader(stream);
    inspector.traceSSLabel(reader); // 9002: skipped
    PerformanceRequestStat other = statWithId(21, 30);
    inspector.requestCreated(other);

    core::RequestInspectorSlice slice;
    inspector.getRequestInspectorSlice(slice, false);
    adt::Array<int> numbers;
    numbers.pushBack(-1); // appended to, not replaced
    slice.getRequestNos(numbers);
    std::vector<int> got(numbers.begin(), numbers.end());
    // created (20 skipped, 21), then ready newest first: 9002, 9004, 9003, 9001, request 1.
    const int params = inspector.ready.Next(inspector.ready.Next(inspector.ready.Head()))->stat.id;
    EXPECT_EQ(got, (std::vector<int>{-1, 21, params, 1}));
}

TEST_F(RequestInspectorTest, ExportedEntriesCarryFlagsAndDerivedTimes)
{
    struct Case {
        const char* name;
        bool failed;
        bool traceFlag;
        std::string params;
        std::string extra;
        const char* error;
        const char* note;
        uint32_t createdAt, sendingAt, firstDataAt, lastChangeAt;
        uint32_t flags;
        uint32_t sending, running, receiving;
    } cases[] = {
        {"plain", false, false, "", "", nullptr, nullptr, 100, 130, 200, 260, 0, 30, 70, 60},
        {"failed state", true, false, "", "", nullptr, nullptr, 100, 130, 0, 260, 0x01, 30, 0, 0},
        {"error text alone", false, false, "", "", "boom", nullptr, 100, 0, 0, 260, 0x11, 0, 0, 0},
        {"trace flag", false, true, "p", "", nullptr, nullptr, 100, 130, 200, 0, 0x06, 0, 0, 0},
        {"everything", true, true, "p", "x", "e", "n", 10, 20, 30, 40, 0x3F, 10, 10, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RequestInspectingItem item;
        item.stat.id = 3;
        item.stat.failed = c.failed;
        item.stat.traceFlag = c.traceFlag;
        item.stat.createdAt = c.createdAt;
        item.stat.sendingAt = c.sendingAt;
        item.stat.firstDataAt = c.firstDataAt;
        item.stat.lastChangeAt = c.lastChangeAt;
        item.params.Assign(c.params.data(), c.params.size());
        item.extraParams.Assign(c.extra.data(), c.extra.size());
        if (c.error)
            item.error.Assign(c.error);
        if (c.note)
            item.note.Append(c.note);
        core::RequestInspecting e(item, core::ListReady);
        EXPECT_EQ(e.flags, c.flags);
        EXPECT_EQ(e.sendingTime(), c.sending);
        EXPECT_EQ(e.runningTime(), c.running);
        EXPECT_EQ(e.receivingTime(), c.receiving);
    }
}

// The fields the trace leaves out; every other one reaches the trace, whose
// bytes are checked whole below.
TEST_F(RequestInspectorTest, ExportedEntriesKeepTheFieldsTheTraceLeavesOut)
{
    RequestInspectingItem item;
    item.stat.sendCount = 2;
    item.stat.prefetch = true;
    item.stat.prefetchCount = 43;
    core::RequestInspecting e(item, core::ListExecuted);
    EXPECT_EQ(e.listState, 1);
    EXPECT_EQ(e.sendCount, 2);
    EXPECT_TRUE(e.prefetch);
    EXPECT_EQ(e.prefetchCount, 43);
}

TEST_F(RequestInspectorTest, ASnapshotKeepsTheListsAsTheyWereAndLivesByItsReference)
{
    PerformanceRequestStat created = statWithId(1);
    inspector.requestCreated(created);
    PerformanceRequestStat executed = statWithId(2);
    inspector.requestCreated(executed);
    inspector.keepAllRequestParams(true);
    static const char extra[] = "XP";
    core::Query query;
    query.extra = extra;
    query.extraSize = 2;
    static const char body[] = "FP";
    query.body = body;
    query.bodySize = 2;
    inspector.requestExecuted(4.0, executed, adt::MemoryBuffer(), query, "in flight");
    PerformanceRequestStat failed = statWithId(3);
    failed.failed = true;
    inspector.requestCreated(failed);
    inspector.requestReady(6.0, failed, adt::MemoryBuffer(), "broken", nullptr, nullptr);

    core::IRequestInspector* snapshot = nullptr;
    inspector.getRequestInspector(&snapshot);
    ASSERT_NE(snapshot, nullptr);
    inspector.clear(); // the snapshot does not change with the inspector
    inspector.requestNotSended(created);

    EXPECT_EQ(snapshot->createdCount(), 1);
    EXPECT_EQ(snapshot->executedCount(), 1);
    EXPECT_EQ(snapshot->readyCount(), 1);
    RequestInspector::RequestInfo info{};
    ASSERT_TRUE(snapshot->getExecuted(0, info));
    EXPECT_EQ(info.stat.id, 2);
    EXPECT_EQ(info.nodeId, 4.0);
    EXPECT_EQ(info.listState, 1);
    ASSERT_TRUE(snapshot->getReady(0, info));
    EXPECT_TRUE(info.stat.failed);
    EXPECT_FALSE(snapshot->getReady(1, info));
    EXPECT_FALSE(snapshot->getCreated(-1, info));

    adt::LongString textOut;
    adt::MemoryBuffer bytesOut;
    EXPECT_TRUE(snapshot->getNote(2, textOut));
    EXPECT_STREQ(textOut.c_str(), "in flight");
    EXPECT_FALSE(snapshot->getNote(3, textOut));
    EXPECT_TRUE(snapshot->getError(3, textOut));
    EXPECT_STREQ(textOut.c_str(), "broken");
    EXPECT_FALSE(snapshot->getError(2, textOut));
    EXPECT_TRUE(snapshot->getFilterParams(2, bytesOut));
    EXPECT_EQ(text(bytesOut), "FP");
    EXPECT_TRUE(snapshot->getExtraParams(2, bytesOut));
    EXPECT_EQ(text(bytesOut), "XP");
    EXPECT_FALSE(snapshot->getFilterParams(1, bytesOut));
    EXPECT_FALSE(snapshot->getExtraParams(99, bytesOut));

    adt::Vector<RequestInspector::RequestInfo> all;
    snapshot->getRequests(all);
    ASSERT_EQ(all.Count(), 3);
    EXPECT_EQ(all[0].stat.id, 1);
    EXPECT_EQ(all[0].listState, 0);
    EXPECT_EQ(all[1].stat.id, 2);
    EXPECT_EQ(all[1].listState, 1);
    EXPECT_EQ(all[2].stat.id, 3);
    EXPECT_EQ(all[2].listState, 2);

    // The caller's reference is the only one: releasing it frees the snapshot
    // (the sanitizer build reports a leak otherwise).
    snapshot->release();
}

// One failed request with an error text, as a trace file's ".data" holds it.
// Every written field has a value of its own, so that a field copied or
// written in the place of another shows in the bytes.
core::RequestInspecting failedEntry()
{
    RequestInspectingItem item;
    PerformanceRequestStat& s = item.stat;
    s.id = 7;
    s.tableId = 2.0;
    s.filterId = 0.5;
    s.formId = 3.5;
    s.requestCode = 30;
    s.serialNo = 8;
    s.crc = -1;
    s.paramCrc = 0x11223344;
    s.dmId = 3;
    s.dsId = 4;
    s.uid = 5;
    s.createdAt = 0x100;
    s.queuedAt = 0x101;
    s.sendingAt = 0x102;
    s.sentAt = 0x103;
    s.firstDataAt = 0x104;
    s.lastChangeAt = 0x105;
    s.sentBytes = 0x100000000ull;
    s.receivedBytes = 9;
    s.recordCount = 12;
    s.failed = true;
    s.traceValue = 6;
    s.sendCount = 3; // not written
    s.serverWaiting = 21;
    s.serverRunning = 22;
    s.serverStanding = 23;
    s.createdFrame = 31;
    s.queuedFrame = 32;
    s.firstDataFrame = 33;
    s.completedFrame = 34;
    s.searchStamp = 10;
    s.formStamp = 11;
    s.prefetch = true; // not written
    s.prefetchCount = 4; // not written
    item.nodeId = 1.0;
    item.params.Assign("P1", 2);
    item.error.Assign("Ошибка");
    item.note.Append("ok");
    return core::RequestInspecting(item, core::ListReady);
}

const std::vector<uint8_t> failedEntryTrace = {
    // item 1, long form: 242 bytes of nested items
    0xFF, 0x01, 0xF2, 0x00, 0x00, 0x00,
    0x01, 0x04, 0x07, 0x00, 0x00, 0x00,                         // id
    0x02, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, // tableId 2.0
    0x03, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE0, 0x3F, // filterId 0.5
    0x04, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x40, // formId 3.5
    0x05, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F, // nodeId 1.0
    0x06, 0x04, 0x1E, 0x00, 0x00, 0x00,                         // requestCode 30
    0x07, 0x04, 0x08, 0x00, 0x00, 0x00,                         // serialNo
    0x08, 0x04, 0xFF, 0xFF, 0xFF, 0xFF,                         // crc -1
    0x09, 0x04, 0x44, 0x33, 0x22, 0x11,                         // paramCrc
    0x0A, 0x04, 0x03, 0x00, 0x00, 0x00,                         // dmId
    0x0B, 0x04, 0x04, 0x00, 0x00, 0x00,                         // dsId
    0x0C, 0x04, 0x05, 0x00, 0x00, 0x00,                         // uid
    0x0D, 0x04, 0x00, 0x01, 0x00, 0x00,                         // createdAt
    0x0E, 0x04, 0x01, 0x01, 0x00, 0x00,                         // queuedAt
    0x0F, 0x04, 0x02, 0x01, 0x00, 0x00,                         // sendingAt
    0x10, 0x04, 0x03, 0x01, 0x00, 0x00,                         // sentAt
    0x11, 0x04, 0x04, 0x01, 0x00, 0x00,                         // firstDataAt
    0x12, 0x04, 0x05, 0x01, 0x00, 0x00,                         // lastChangeAt
    0x13, 0x08, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, // sentBytes
    0x14, 0x08, 0x09, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // receivedBytes
    0x15, 0x04, 0x0C, 0x00, 0x00, 0x00,                         // recordCount
    0x25, 0x08, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // searchStamp
    0x26, 0x08, 0x0B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // formStamp
    0x16, 0x00,                                                 // failed
    0x17, 0x04, 0x06, 0x00, 0x00, 0x00,                         // traceValue
    0x19, 0x04, 0x02, 0x00, 0x00, 0x00,                         // listState
    0x1A, 0x02, 'P', '1',                                       // params
    0x1B, 0x06, 0xCE, 0xF8, 0xE8, 0xE1, 0xEA, 0xE0,             // error, Windows-1251
    0x1C, 0x02, 'o', 'k',                                       // note
    0x1D, 0x04, 0x15, 0x00, 0x00, 0x00,                         // serverWaiting
    0x1E, 0x04, 0x16, 0x00, 0x00, 0x00,                         // serverRunning
    0x1F, 0x04, 0x17, 0x00, 0x00, 0x00,                         // serverStanding
    0x21, 0x04, 0x1F, 0x00, 0x00, 0x00,                         // createdFrame
    0x22, 0x04, 0x20, 0x00, 0x00, 0x00,                         // queuedFrame
    0x23, 0x04, 0x21, 0x00, 0x00, 0x00,                         // firstDataFrame
    0x24, 0x04, 0x22, 0x00, 0x00, 0x00,                         // completedFrame
    // item 2: the date-time of saving, 45056.0
    0x02, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE6, 0x40,
    // item 3: the clock at saving
    0x03, 0x04, 0xEF, 0xCD, 0xAB, 0x00,
};

std::vector<uint8_t> storeSlice(const core::RequestInspectorSlice& slice, double time, uint32_t clock)
{
    adt::MemoryBuffer out;
    {
        adt::TaggedBufferWriter writer(out);
        slice.store(writer, adt::DateTime(time), clock);
        writer.Flush();
    }
    return std::vector<uint8_t>(out.Data(), out.Data() + out.Size());
}

TEST(RequestTraceFormat, AFailedRequestWithAnErrorIsWrittenItemByItem)
{
    core::RequestInspectorSlice slice;
    slice.all.pushBack(adt::SharedPtr<core::RequestInspecting>(new core::RequestInspecting(failedEntry())));
    EXPECT_EQ(storeSlice(slice, 45056.0, 0x00ABCDEF), failedEntryTrace);
}

TEST(RequestTraceFormat, OptionalItemsFollowTheFlagsAndTheContents)
{
    struct Case {
        const char* name;
        bool failed;
        bool traceFlag;
        const char* error;
        const char* note;
        std::string params;
        std::string extra;
        std::vector<int> present;
        std::vector<int> absent;
    } cases[] = {
        {"failed with error", true, false, "e", nullptr, "", "", {22, 27}, {24, 26, 28, 32}},
        {"error text alone marks failure", false, false, "e", nullptr, "", "", {22, 27}, {24}},
        {"trace flag", false, true, nullptr, "n", "p", "x", {24, 26, 28, 32}, {22, 27}},
        {"nothing optional", false, false, nullptr, nullptr, "", "", {}, {22, 24, 26, 27, 28, 32}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RequestInspectingItem item;
        item.stat.id = 1;
        item.stat.failed = c.failed;
        item.stat.traceFlag = c.traceFlag;
        if (c.error)
            item.error.Assign(c.error);
        if (c.note)
            item.note.Append(c.note);
        item.params.Assign(c.params.data(), c.params.size());
        item.extraParams.Assign(c.extra.data(), c.extra.size());
        core::RequestInspectorSlice slice;
        slice.all.pushBack(adt::SharedPtr<core::RequestInspecting>(new core::RequestInspecting(item, core::ListReady)));
        std::vector<uint8_t> stream = storeSlice(slice, 0, 0);

        adt::TaggedBufferReader outer(stream.data(), stream.size());
        ASSERT_EQ(outer.NextTag(), 1);
        adt::MemoryTaggedReader nested;
        outer.Get(nested);
        std::vector<int> tags;
        for (adt::Tag tag = nested.NextTag(); tag != 0; tag = nested.NextTag())
            tags.push_back(tag);
        auto has = [&](int tag) { return std::find(tags.begin(), tags.end(), tag) != tags.end(); };
        for (int tag : c.present)
            EXPECT_TRUE(has(tag)) << tag;
        for (int tag : c.absent)
            EXPECT_FALSE(has(tag)) << tag;
        // The fixed items are always there, in their order.
        std::vector<int> fixed;
        for (int tag : tags)
            if (tag != 22 && tag != 24 && tag != 26 && tag != 27 && tag != 28 && tag != 32)
                fixed.push_back(tag);
        EXPECT_EQ(fixed, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                                           37, 38, 23, 25, 29, 30, 31, 33, 34, 35, 36}));
        EXPECT_EQ(outer.NextTag(), 2);
    }
}

TEST(RequestTraceFormat, EntriesAreWrittenInTheOrderOfAllAndAnEmptyTraceHoldsOnlyTimeAndClock)
{
    core::RequestInspectorSlice empty;
    EXPECT_EQ(storeSlice(empty, 45056.0, 0x00ABCDEF),
              (std::vector<uint8_t>{0x02, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE6, 0x40, 0x03, 0x04, 0xEF, 0xCD,
                                    0xAB, 0x00}));

    core::RequestInspectorSlice slice;
    for (uint32_t id : {9u, 3u, 5u}) {
        RequestInspectingItem item;
        item.stat.id = static_cast<int32_t>(id);
        slice.all.pushBack(adt::SharedPtr<core::RequestInspecting>(new core::RequestInspecting(item, core::ListReady)));
    }
    std::vector<uint8_t> stream = storeSlice(slice, 0, 0);
    adt::TaggedBufferReader outer(stream.data(), stream.size());
    std::vector<uint32_t> written;
    while (outer.NextTag() == 1) {
        adt::MemoryTaggedReader nested;
        outer.Get(nested);
        uint32_t id = 0;
        nested.GetUint32(1, id);
        written.push_back(id);
    }
    EXPECT_EQ(written, (std::vector<uint32_t>{9, 3, 5}));
}

class RequestDumpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Started 2024-01-15 12:00:00.000 at clock 1,000,000.
        core::applicationStartDateTime = 45306.5;
        core::applicationStartClock = startClock;
    }

    static constexpr uint32_t startClock = 1'000'000;
    // 13:02:03.456 of the start day.
    static constexpr uint32_t at13020345 = startClock + 3'723'456;

    static std::string line(const core::RequestInspecting& entry)
    {
        adt::StringBuffer out;
        entry.dumpLine(out);
        return out.c_str();
    }
};

TEST_F(RequestDumpTest, RequestLinesShowMarkTimesIdsCrcAndTraffic)
{
    core::RequestInspecting e;
    e.id = 7;
    e.requestCode = 30;
    e.createdAt = at13020345;
    e.queuedAt = at13020345 + 50;
    e.lastChangeAt = at13020345 + 250;
    e.recordCount = 2;
    e.formId = 3.5;
    e.nodeId = 1;
    e.tableId = 8;
    e.filterId = 2.5;
    e.dmId = 3;
    e.dsId = 4;
    e.uid = 5;
    e.crc = -1;
    e.paramCrc = 0x11223344;
    e.sentBytes = 0x100000000ull;
    e.receivedBytes = 9;
    e.note = "ok";
    e.listState = core::ListReady;
    EXPECT_EQ(line(e), " 7 rq: 30  13:02:03.456 time: 250(200) ms  records: 2 f: 3.5 n: 1 2.5 dm: 3 4 5 crc: "
                       "4294967295 287454020 traffic: 4294967296 9 note: ok");

    // Still created: no answer yet, so no durations; the table stands in for
    // a missing filter; no note part.
    e.listState = core::ListCreated;
    e.lastChangeAt = 0;
    e.filterId = 0;
    e.note = "";
    EXPECT_EQ(line(e), "!7 rq: 30  13:02:03.456 time: 0(0) ms  records: 2 f: 3.5 n: 1 8 dm: 3 4 5 crc: "
                       "4294967295 287454020 traffic: 4294967296 9");

    // Awaiting the reply, with a clock that went backwards between queueing
    // and the last change.
    e.listState = core::ListExecuted;
    e.queuedAt = at13020345 + 300;
    e.lastChangeAt = at13020345 + 250;
    EXPECT_EQ(line(e), "*7 rq: 30  13:02:03.456 time: 250(49) ms  records: 2 f: 3.5 n: 1 8 dm: 3 4 5 crc: "
                       "4294967295 287454020 traffic: 4294967296 9");
}

TEST_F(RequestDumpTest, LabelLinesShowTimeNoteAndNodeId)
{
    struct Case {
        int32_t code;
        const char* note;
        double nodeId;
        std::string expected;
    } cases[] = {
        {9001, "slow frame 812 ms", 0, " 12 trace  13:02:03.456 slow frame 812 ms"},
        {9001, "script", 17, " 12 trace  13:02:03.456 script 17"},
        {9002, "", 2.5, " 12 trace  13:02:03.456  2.5"},
        // Parameter dumps and diagnostics are written like requests.
        {9004, "diag", 0, " 12 rq: 9004  13:02:03.456 time: 0(0) ms  records: 0 f: 0 n: 0 0 dm: 0 0 0 crc: 0 0 "
                          "traffic: 0 0 note: diag"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        core::RequestInspecting e;
        e.id = 12;
        e.requestCode = c.code;
        e.createdAt = at13020345;
        e.note = c.note;
        e.nodeId = c.code == 9004 ? 0 : c.nodeId;
        e.listState = core::ListReady;
        EXPECT_EQ(line(e), c.expected);
    }
}

TEST_F(RequestDumpTest, TimesCountFromTheStartOfTheRun)
{
    core::RequestInspecting e;
    e.id = 1;
    e.requestCode = 9001;
    e.listState = core::ListReady;
    e.note = "x";
    struct Case {
        uint32_t clock;
        std::string time;
    } cases[] = {
        {startClock, "12:00:00.000"},
        {startClock + 999, "12:00:00.999"},
        {startClock + 12 * 3'600'000 + 1, "00:00:00.001"}, // the next day
    };
    for (const Case& c : cases) {
        e.createdAt = c.clock;
        EXPECT_EQ(line(e), " 1 trace  " + c.time + " x");
    }
}

TEST_F(RequestDumpTest, SlicesLogTheSelectedEntriesUnderRql)
{
    vuro_test::FakeClock clock;
    clock.setMillis(at13020345);
    RequestInspector inspector;
    auto add = [&](int32_t id, int32_t code, double formId, double nodeId, double filterId, double tableId,
                   int32_t records) {
        PerformanceRequestStat stat = statWithId(id, code);
        stat.formId = formId;
        stat.filterId = filterId;
        stat.tableId = tableId;
        stat.recordCount = records;
        stat.createdAt = at13020345;
        inspector.requestCreated(stat);
        inspector.requestReady(nodeId, stat, adt::MemoryBuffer(), nullptr, nullptr, nullptr);
    };
    add(1, 12, 50, 0, 0, 0, 0);
    add(2, 12, 0, 50, 0, 0, 0);
    add(3, 12, 0, 0, 50, 0, 3);
    add(4, 12, 0, 0, 0, 50, 0);
    add(5, 30, 0, 0, 0, 0, 0);
    add(6, 31, 0, 0, 0, 0, 0);
    add(7, 12, 0, 0, 0, 0, 0);
    core::requestIdGenerator = 100;
    inspector.traceLabel("label", 0); // 101
    inspector.traceDiagnostics("diag", 0); // 102

    core::RequestInspectorSlice slice;
    inspector.getRequestInspectorSlice(slice, true);
    auto loggedIds = [](const vuro_test::LogCapture& log) {
        std::vector<int> out;
        for (const auto& l : log.lines()) {
            EXPECT_EQ(l.level, adt::LogInfo);
            EXPECT_EQ(l.text.rfind("rql: ", 0), 0u) << l.text;
            out.push_back(std::stoi(l.text.substr(5)));
        }
        return out;
    };
    {
        vuro_test::LogCapture log;
        slice.dump(0);
        EXPECT_EQ(loggedIds(log), (std::vector<int>{102, 101, 7, 6, 5, 4, 3, 2, 1}));
    }
    {
        vuro_test::LogCapture log;
        slice.dump(50);
        EXPECT_EQ(loggedIds(log), (std::vector<int>{4, 3, 2, 1}));
    }
    {
        vuro_test::LogCapture log;
        slice.dumpWithRecords();
        EXPECT_EQ(loggedIds(log), (std::vector<int>{101, 6, 5, 3}));
    }
    {
        vuro_test::LogCapture log;
        slice.all[0]->dump();
        ASSERT_EQ(log.count(), 1u);
        EXPECT_EQ(log.lines()[0].text, "rql: 102 rq: 9004  13:02:03.456 time: 0(0) ms  records: 0 f: 0 n: 0 0 dm: 0 "
                                       "0 0 crc: 0 0 traffic: 0 0 note: diag");
    }
}

// Dumps go to the log: the values of login and credential items must not.
TEST(RequestInspectorDump, CredentialItemsAreMasked)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"password=s3cr3t", "password=***"},
        {"login user=admin pwd = 'a b c' rows=5", "login user=*** pwd = *** rows=5"},
        {"AuthToken: \"x;y\", next", "AuthToken: ***, next"},
        {"db_Password=p1;Secret=p2&x=1", "db_Password=***;Secret=***&x=1"},
        {"Пароль: тайна, имя=Иван", "Пароль: ***, имя=Иван"},
        {"логин=ivan", "логин=***"},
        {"password= ", "password= "},
        {"users 5 loaded: ok", "users 5 loaded: ok"},
        {"form=12 node:7", "form=12 node:7"},
    };
    for (const auto& c : cases) {
        adt::StringBuffer out;
        core::appendMaskedCredentials(out, c.in, std::strlen(c.in));
        EXPECT_STREQ(out.c_str(), c.out) << c.in;
    }

    vuro_test::FakeClock clock;
    RequestInspector inspector;
    inspector.traceLabel("connect user=admin password=admin", 0);
    core::RequestInspectorSlice slice;
    inspector.getRequestInspectorSlice(slice, true);
    vuro_test::LogCapture log;
    slice.dump(0);
    ASSERT_EQ(log.count(), 1u);
    EXPECT_NE(log.lines()[0].text.find("connect user=*** password=***"), std::string::npos) << log.text();
    EXPECT_EQ(log.text().find("admin"), std::string::npos) << log.text();
}

TEST(RequestInspectorMasking, ASetPasswordBodyKeepsItsTagsButNoValue)
{
    // User name (33), salted hash (115) and salt (116) of a new password.
    static const char body[] =
        "\x21\x05\x61\x64\x6D\x69\x6E"     // 33: "admin"
        "\x73\x04\x01\x02\x03\x04"          // 115: hash (shortened)
        "\x74\x02\x73\x61";                 // 116: salt (shortened)
    static const char masked[] =
        "\x21\x03***"
        "\x73\x03***"
        "\x74\x03***";
    core::Query query;
    query.body = body;
    query.bodySize = sizeof body - 1;

    RequestInspector inspector;
    inspector.keepAllRequestParams(true);
    // Sent with its body as trace parameters, as server tasks do, and as a
    // query body kept by the setting.
    PerformanceRequestStat viaTrace = statWithId(1, core::SetPasswordRequestCode);
    inspector.requestCreated(viaTrace);
    inspector.requestExecuted(0, viaTrace, bytes(std::string(body, sizeof body - 1)), query, nullptr);
    EXPECT_EQ(text(inspector.executed.Tail()->params), std::string(masked, sizeof masked - 1));
    PerformanceRequestStat viaQuery = statWithId(2, core::SetPasswordRequestCode);
    inspector.requestCreated(viaQuery);
    inspector.requestExecuted(0, viaQuery, adt::MemoryBuffer(), query, nullptr);
    EXPECT_EQ(text(inspector.executed.Tail()->params), std::string(masked, sizeof masked - 1));
    // The ready report of a request that had no entry yet masks as well.
    PerformanceRequestStat late = statWithId(3, core::SetPasswordRequestCode);
    inspector.requestReady(0, late, bytes(std::string(body, sizeof body - 1)), nullptr, nullptr, nullptr);
    EXPECT_EQ(text(inspector.ready.Head()->params), std::string(masked, sizeof masked - 1));

    // Bytes that are not a tag stream keep nothing; other requests keep all.
    adt::MemoryBuffer out;
    core::assignMaskedRequestBody(out, core::SetPasswordRequestCode, "\x21\x09" "ab", 4);
    EXPECT_TRUE(out.IsEmpty());
    core::assignMaskedRequestBody(out, 105, body, sizeof body - 1);
    EXPECT_EQ(text(out), std::string(body, sizeof body - 1));
}

TEST(RequestInspectorMasking, TraceFilesAndSnapshotsShowNotesAndErrorsMasked)
{
    vuro_test::FakeClock clock;
    RequestInspector inspector;
    PerformanceRequestStat stat = statWithId(4);
    inspector.requestCreated(stat);
    inspector.requestExecuted(0, stat, adt::MemoryBuffer(), core::Query(), "login=ivan");
    inspector.requestReady(0, stat, adt::MemoryBuffer(), "password: p1", "login=ivan", nullptr);

    adt::MemoryBuffer archive;
    {
        zip::ZipWriter zip(archive, false);
        inspector.storeRQLToZip(zip);
        zip.finish();
    }
    zip::ZipReader reader(std::move(archive));
    adt::MemoryBuffer data;
    reader.getContentEntryByName(".data", data);
    const std::string file = text(data);
    EXPECT_NE(file.find("\x1B\x0Dpassword: ***"), std::string::npos);
    EXPECT_NE(file.find("\x1C\x09login=***"), std::string::npos);
    EXPECT_EQ(file.find("ivan"), std::string::npos);
    EXPECT_EQ(file.find("p1"), std::string::npos);

    core::IRequestInspector* snapshot = nullptr;
    inspector.getRequestInspector(&snapshot);
    adt::LongString note, error;
    ASSERT_TRUE(snapshot->getNote(4, note));
    ASSERT_TRUE(snapshot->getError(4, error));
    EXPECT_STREQ(note.c_str(), "login=***");
    EXPECT_STREQ(error.c_str(), "password: ***");
    snapshot->release();
}

class RequestTraceFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        static core::ConnectionServices hooks;
        hooks.loginUserName = [](adt::LongString& out) { out = "Иванов"; };
        hooks.databaseName = [](adt::LongString& out) { out = "base"; };
        core::installConnectionServices(&hooks);
        setClientVersion(5, 2, 100, 1);
    }
    static void setClientVersion(uint32_t major, uint32_t minor, uint32_t build, uint32_t channelNumber)
    {
        client_version[0] = major;
        client_version[1] = minor;
        client_version[2] = build;
        client_version[3] = channelNumber;
    }

    // A whole trace file as the saving windows make it.
    adt::MemoryBuffer traceFile(bool withServerTraces = false)
    {
        adt::MemoryBuffer archive;
        zip::ZipWriter zip(archive, false);
        if (withServerTraces) {
            zip.nextEntry(".srql", adt::NoCompression, -1.0);
            zip.Write("srv", 3);
        }
        inspector.storeRQLToZip(zip);
        zip.finish();
        return archive;
    }

    static std::string entryText(zip::ZipReader& reader, const char* name)
    {
        adt::MemoryBuffer content;
        reader.getContentEntryByName(name, content);
        return text(content);
    }

    vuro_test::FakeClock clock; // 2024-01-15 12:00:00.000, clock 1,000,000
    RequestInspector inspector;
};

TEST_F(RequestTraceFile, HoldsTheTraceAndTheReadmeAsStoredEntriesOfTheCurrentTime)
{
    inspector.traceLabel("метка", 0);
    zip::ZipReader reader(traceFile());
    ASSERT_EQ(reader.entryCount(), 2u);
    // The entry names, methods and times as python3's zipfile reads them
    // from such a file: ".data" and ".readme.txt", method 0, 2024-01-15 12:00:00.
    EXPECT_STREQ(reader.getEntry(0)->name.c_str(), ".data");
    EXPECT_STREQ(reader.getEntry(1)->name.c_str(), ".readme.txt");
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(reader.getEntry(i)->compressed);
        EXPECT_EQ(static_cast<double>(reader.getEntry(i)->time), 45306.5);
    }

    static const char labelBytes[] =
        "\x01\xE7" // item 1, 231 bytes
        "\x01\x04\x01\x00\x00\x00"                 // id 1, from the request counter
        "\x02\x08\x00\x00\x00\x00\x00\x00\x00\x00" // tableId
        "\x03\x08\x00\x00\x00\x00\x00\x00\x00\x00" // filterId
        "\x04\x08\x00\x00\x00\x00\x00\x00\x00\x00" // formId
        "\x05\x08\x00\x00\x00\x00\x00\x00\x00\x00" // nodeId
        "\x06\x04\x29\x23\x00\x00"                 // code 9001
        "\x07\x04\x00\x00\x00\x00"                 // serialNo
        "\x08\x04\x00\x00\x00\x00"                 // crc
        "\x09\x04\x00\x00\x00\x00"                 // paramCrc
        "\x0A\x04\x00\x00\x00\x00"                 // dmId
        "\x0B\x04\x00\x00\x00\x00"                 // dsId
        "\x0C\x04\x00\x00\x00\x00"                 // uid
        "\x0D\x04\x40\x42\x0F\x00"                 // the six times: clock 1,000,000
        "\x0E\x04\x40\x42\x0F\x00"
        "\x0F\x04\x40\x42\x0F\x00"
        "\x10\x04\x40\x42\x0F\x00"
        "\x11\x04\x40\x42\x0F\x00"
        "\x12\x04\x40\x42\x0F\x00"
        "\x13\x08\x00\x00\x00\x00\x00\x00\x00\x00" // sentBytes
        "\x14\x08\x00\x00\x00\x00\x00\x00\x00\x00" // receivedBytes
        "\x15\x04\x00\x00\x00\x00"                 // recordCount
        "\x25\x08\x00\x00\x00\x00\x00\x00\x00\x00" // searchStamp
        "\x26\x08\x00\x00\x00\x00\x00\x00\x00\x00" // formStamp
        "\x17\x04\x00\x00\x00\x00"                 // traceValue
        "\x19\x04\x02\x00\x00\x00"                 // listState 2
        "\x1C\x05\xEC\xE5\xF2\xEA\xE0"             // note in Windows-1251
        "\x1D\x04\x00\x00\x00\x00"                 // server times
        "\x1E\x04\x00\x00\x00\x00"
        "\x1F\x04\x00\x00\x00\x00"
        "\x21\x04\x00\x00\x00\x00"                 // frames
        "\x22\x04\x00\x00\x00\x00"
        "\x23\x04\x00\x00\x00\x00"
        "\x24\x04\x00\x00\x00\x00"
        "\x02\x08\x00\x00\x00\x00\x50\x1F\xE6\x40" // saved at 45306.5
        "\x03\x04\x40\x42\x0F\x00";                // clock at saving
    EXPECT_EQ(entryText(reader, ".data"), std::string(labelBytes, sizeof labelBytes - 1));

    EXPECT_EQ(entryText(reader, ".readme.txt"),
              "15.01.2024 12:00:00\n"
              "\xCF\xEE\xEB\xFC\xE7\xEE\xE2\xE0\xF2\xE5\xEB\xFC: \xC8\xE2\xE0\xED\xEE\xE2\n" // Пользователь: Иванов
              "\xC1\xC4: base\n"                                                          // БД: base
              "\xC2\xE5\xF0\xF1\xE8\xFF \xF2\xEE\xED\xEA\xEE\xE3\xEE \xEA\xEB\xE8\xE5\xED\xF2\xE0: 5.2.100r1\n"
              "\xCA\xEE\xEB\xE8\xF7\xE5\xF1\xF2\xE2\xEE \xE7\xE0\xEF\xF0\xEE\xF1\xEE\xE2: 1"); // Количество запросов: 1
}

TEST_F(RequestTraceFile, TheReadmeNamesTheVersionAndTheSession)
{
    // "Версия тонкого клиента: " in Windows-1251.
    const std::string versionCaption =
        "\xC2\xE5\xF0\xF1\xE8\xFF \xF2\xEE\xED\xEA\xEE\xE3\xEE \xEA\xEB\xE8\xE5\xED\xF2\xE0: ";
    struct Case {
        uint32_t major, minor, build, channelNumber;
        std::string version;
    } cases[] = {
        {5, 2, 100, 1, "5.2.100r1"},
        {5, 0, 12, 0, "5.12r0"},
        {0, 0, 7, 3, "0.0.7r3"},
        {0, 4, 7, 3, "0.4.7r3"},
    };
    for (const Case& c : cases) {
        setClientVersion(c.major, c.minor, c.build, c.channelNumber);
        zip::ZipReader reader(traceFile());
        const std::string readme = entryText(reader, ".readme.txt");
        EXPECT_NE(readme.find("\n" + versionCaption + c.version + "\n"), std::string::npos) << c.version;
    }

    // Without a connection the names are empty; the count is of the entries.
    core::resetServerConnectionServices();
    for (int32_t id = 1; id <= 12; ++id)
        inspector.requestCreated(statWithId(id));
    zip::ZipReader reader(traceFile());
    const std::string readme = entryText(reader, ".readme.txt");
    EXPECT_NE(readme.find("\n\xCF\xEE\xEB\xFC\xE7\xEE\xE2\xE0\xF2\xE5\xEB\xFC: \n\xC1\xC4: \n"), std::string::npos);
    EXPECT_EQ(readme.substr(readme.size() - 4), ": 12");
}

TEST_F(RequestTraceFile, EntriesAreSavedHighestIdFirstAfterTheCallersOwn)
{
    inspector.requestCreated(statWithId(3));
    PerformanceRequestStat failed = statWithId(8);
    failed.failed = true;
    inspector.requestCreated(failed);
    inspector.requestReady(0, failed, adt::MemoryBuffer(), "Ошибка", nullptr, nullptr);
    core::requestIdGenerator = 5;
    inspector.traceLabel("label", 0); // 6

    zip::ZipReader reader(traceFile(true));
    ASSERT_EQ(reader.entryCount(), 3u);
    EXPECT_STREQ(reader.getEntry(0)->name.c_str(), ".srql");
    EXPECT_STREQ(reader.getEntry(1)->name.c_str(), ".data");
    EXPECT_STREQ(reader.getEntry(2)->name.c_str(), ".readme.txt");
    EXPECT_EQ(entryText(reader, ".srql"), "srv");

    const std::string data = entryText(reader, ".data");
    adt::TaggedBufferReader outer(data.data(), data.size());
    std::vector<uint32_t> savedIds;
    std::vector<std::string> errors;
    adt::Tag tag;
    while ((tag = outer.NextTag()) == 1) {
        adt::MemoryTaggedReader nested;
        outer.Get(nested);
        for (adt::Tag item = nested.NextTag(); item != 0; item = nested.NextTag()) {
            if (item == 1)
                savedIds.push_back(nested.GetUint32());
            else if (item == 27)
                errors.push_back(nested.GetAnsi().c_str());
        }
    }
    EXPECT_EQ(savedIds, (std::vector<uint32_t>{8, 6, 3}));
    EXPECT_EQ(errors, std::vector<std::string>{"\xCE\xF8\xE8\xE1\xEA\xE0"}); // "Ошибка" in Windows-1251
    EXPECT_EQ(tag, 2);
    EXPECT_EQ(outer.GetDouble(), 45306.5);
    EXPECT_EQ(outer.NextTag(), 3);
    EXPECT_EQ(outer.GetUint32(), 1'000'000u);
    EXPECT_EQ(outer.NextTag(), 0);
}

TEST(RequestInspectorGlobal, ResetForTestsRestoresTheStartingState)
{
    vuro_test::FakeClock clock;
    core::requestInspector.resetForTests();
    core::requestInspector.requestLimit(1);
    core::requestInspector.traceLabel("a", 0);
    core::requestInspector.requestCreated(statWithId(3));
    core::requestInspector.resetForTests();
    EXPECT_EQ(core::requestInspector.requestLimit(), 8096);
    EXPECT_EQ(core::requestInspector.freeItemsCount, 10);
    EXPECT_EQ(core::requestInspector.createdCount, 0);
    EXPECT_EQ(core::requestInspector.readyCount, 0);
    EXPECT_TRUE(core::requestInspector.created.IsEmpty());
    EXPECT_TRUE(core::requestInspector.ready.IsEmpty());
    EXPECT_EQ(core::requestInspector.memory, 0);
    core::requestIdGenerator = 0;
}

} // namespace
