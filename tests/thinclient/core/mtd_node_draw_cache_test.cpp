#include "thinclient/core/mtd_node_draw_cache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "request_task_fixture.h"
#include "thinclient/core/connection_services.h"
#include "thinclient/core/mtd_node_tasks.h"
#include "thinclient/core/net_task.h"
#include "thinclient/core/shell_services.h"

namespace {

using core::GetNodeInfoTask;
using core::NodeDrawInfo;
using core::NodeDrawInfoCache;
using core_test::B;

#define D_42 "\x00\x00\x00\x00\x00\x00\x45\x40"

// Item 1 id, item 2 type 11, item 4 name, item 42 with sub-item 1 the full
// name (Windows-1251 "Иванов").
const std::string Record42 = B("\x01\x08" D_42 "\x02\x04\x0B\x00\x00\x00" "\x04\x05" "Forma"
                               "\x2A\x08\x01\x06" "\xC8\xE2\xE0\xED\xEE\xE2");

struct Sent {
    GetNodeInfoTask* task;
    ::ServerConnection* connection;
    double id;
    uint32_t options;
};

class DrawInfoCacheTest : public core_test::RequestTaskTest {
protected:
    void SetUp() override
    {
        RequestTaskTest::SetUp();
        current = this;
        core::frameTick = 1000;
        static core::ConnectionServices hooks;
        hooks.addNetTask = [](::ServerConnection* connection, core::NetTask* task) {
            auto* infoTask = dynamic_cast<GetNodeInfoTask*>(task);
            ASSERT_NE(infoTask, nullptr);
            current->sent.push_back(Sent{infoTask, connection, infoTask->query.nodeId, infoTask->options});
            current->queue.add(task);
        };
        core::installConnectionServices(&hooks);
        ASSERT_EQ(NodeDrawInfoCache::count(), 0) << "every test starts with an empty table";
    }
    void TearDown() override
    {
        current = nullptr;
        RequestTaskTest::TearDown();
    }

    void frame() { queue.idle(); }

    // Answers every request sent from index on, then lets one frame pass.
    void answerFrom(size_t index, const std::string& reply = std::string())
    {
        for (size_t i = index; i < sent.size(); ++i)
            answer(*sent[i].task, reply);
        frame();
    }

    // The same for many requests at once: the reply arrives without the
    // sending step, whose bookkeeping is not meant for thousands in a frame.
    void answerManyFrom(size_t index)
    {
        for (size_t i = index; i < sent.size(); ++i)
            sent[i].task->changeState(core::Request::COMPLETE_RESULT);
        frame();
    }

    // count new answered nodes, ids from first on, asked and answered now;
    // in small rounds, as the receiver's list of requests in flight is meant
    // for a few at a time.
    void fillAnswered(double first, int count)
    {
        for (int done = 0; done < count;) {
            const size_t from = sent.size();
            for (int i = 0; i < 256 && done < count; ++i, ++done)
                ASSERT_TRUE(cache.cacheDrawInfo(first + done));
            answerManyFrom(from);
        }
    }

    bool present(double id)
    {
        const size_t before = sent.size();
        const bool added = cache.cacheDrawInfo(id);
        EXPECT_EQ(sent.size(), before + (added ? 1 : 0));
        return !added;
    }

    inline static DrawInfoCacheTest* current = nullptr;
    core::NetTaskQueue queue;
    std::vector<Sent> sent;
    // Declared last: it empties the shared table before the queue goes.
    NodeDrawInfoCache cache;
};

TEST_F(DrawInfoCacheTest, FirstAskLoadsAndLaterFramesSeeTheRecord)
{
    NodeDrawInfo info;
    info.name = "caller's";
    EXPECT_FALSE(cache.getDrawInfo(42, info));
    EXPECT_STREQ(info.name.c_str(), "caller's") << "the first ask leaves the record alone";
    EXPECT_EQ(info.id, 0);
    EXPECT_EQ(info.imageId, -1);
    EXPECT_FALSE(cache.getDrawInfo(42, info)) << "the second ask in the frame";
    EXPECT_EQ(info.id, 42) << "an unanswered entry still gives its record";
    EXPECT_STREQ(info.name.c_str(), "");
    ASSERT_EQ(sent.size(), 1u) << "one request for both asks";
    EXPECT_EQ(sent[0].id, 42);
    EXPECT_EQ(sent[0].options, 768u);
    EXPECT_EQ(sent[0].connection, nullptr) << "the global connection";
    EXPECT_EQ(sent[0].task->callback(), &cache);
    EXPECT_EQ(sent[0].task->query.requestCode, 1u);
    EXPECT_EQ(NodeDrawInfoCache::count(), 1);

    frame();
    EXPECT_FALSE(cache.getDrawInfo(42, info)) << "no reply yet";

    answer(*sent[0].task, Record42);
    frame();
    NodeDrawInfo ready;
    ASSERT_TRUE(cache.getDrawInfo(42, ready));
    EXPECT_EQ(ready.id, 42);
    EXPECT_EQ(ready.type, 11);
    EXPECT_EQ(ready.imageId, 4) << "the type's default image";
    EXPECT_STREQ(ready.name.c_str(), "Forma");
    EXPECT_STREQ(ready.userFullName.c_str(), "Иванов");
    EXPECT_TRUE(cache.getDrawInfo(42, ready));
    EXPECT_EQ(sent.size(), 1u) << "an answered node is never asked again";
    EXPECT_EQ(cache.requestTasks().count(), 0u);
}

TEST_F(DrawInfoCacheTest, ImageComesFromLockItemOwnImageOrType)
{
    struct Row {
        const char* name;
        std::string reply;
        int32_t type;
        int32_t imageId;
    } rows[] = {
        {"true item 52", B("\x02\x04\x0B\x00\x00\x00" "\x09\x04\x07\x00\x00\x00" "\x34\x01\x01"), 11, 601},
        {"own image", B("\x02\x04\x0B\x00\x00\x00" "\x09\x04\x07\x00\x00\x00" "\x34\x01\x00"), 11, 7},
        {"type's default", B("\x02\x04\x0F\x00\x00\x00"), 15, 9},
        {"none", B("\x02\x04\x63\x00\x00\x00"), 99, -1},
    };
    double id = 500;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        NodeDrawInfo info;
        ASSERT_FALSE(cache.getDrawInfo(id, info));
        answerFrom(sent.size() - 1, row.reply);
        ASSERT_TRUE(cache.getDrawInfo(id, info));
        EXPECT_EQ(info.id, id);
        EXPECT_EQ(info.type, row.type);
        EXPECT_EQ(info.imageId, row.imageId);
        ++id;
    }
}

TEST_F(DrawInfoCacheTest, CacheDrawInfoAsksOnlyForNewNodes)
{
    EXPECT_TRUE(cache.cacheDrawInfo(42));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].options, 768u);
    EXPECT_FALSE(cache.cacheDrawInfo(42)) << "already asked";
    NodeDrawInfo info;
    EXPECT_FALSE(cache.getDrawInfo(42, info));
    EXPECT_EQ(sent.size(), 1u);

    answerFrom(0, Record42);
    EXPECT_FALSE(cache.cacheDrawInfo(42)) << "answered";
    EXPECT_EQ(sent.size(), 1u);
    ASSERT_TRUE(cache.getDrawInfo(42, info));
    EXPECT_STREQ(info.name.c_str(), "Forma");
}

TEST_F(DrawInfoCacheTest, FailedNodeIsDrawnEmptyAndNotAskedAgain)
{
    NodeDrawInfo info;
    ASSERT_FALSE(cache.getDrawInfo(42, info));
    fail(*sent[0].task, "Узел не найден", "node 42", "");
    frame();

    info.type = 9;
    info.imageId = 3;
    info.name = "stale";
    info.userFullName = "stale";
    ASSERT_TRUE(cache.getDrawInfo(42, info));
    EXPECT_EQ(info.id, 42);
    EXPECT_EQ(info.type, 0);
    EXPECT_EQ(info.imageId, -1);
    EXPECT_STREQ(info.name.c_str(), "");
    EXPECT_STREQ(info.userFullName.c_str(), "");
    frame();
    EXPECT_TRUE(cache.getDrawInfo(42, info));
    EXPECT_EQ(sent.size(), 1u) << "a failed node is not asked again";
    EXPECT_EQ(cache.requestTasks().count(), 0u);
}

TEST_F(DrawInfoCacheTest, AnswersForNodesNotAskedAddAnsweredEntries)
{
    // Requests made by hand, as if the entries had been dropped meanwhile.
    auto* completed = new GetNodeInfoTask(&cache, 42, 0x300);
    auto* failed = new GetNodeInfoTask(&cache, 43, 0x300);
    queue.add(completed);
    queue.add(failed);
    answer(*completed, Record42);
    fail(*failed, "Нет доступа", "", "");
    frame();
    EXPECT_EQ(NodeDrawInfoCache::count(), 2);

    NodeDrawInfo info;
    ASSERT_TRUE(cache.getDrawInfo(42, info));
    EXPECT_EQ(info.id, 42);
    EXPECT_STREQ(info.name.c_str(), "Forma");
    EXPECT_STREQ(info.userFullName.c_str(), "Иванов");
    info.name = "x";
    ASSERT_TRUE(cache.getDrawInfo(43, info));
    EXPECT_EQ(info.id, 43);
    EXPECT_EQ(info.type, 0);
    EXPECT_EQ(info.imageId, -1);
    EXPECT_STREQ(info.name.c_str(), "");
    EXPECT_TRUE(sent.empty()) << "nothing asked by the cache itself";
}

TEST_F(DrawInfoCacheTest, FailedRequestKeepsTheRecordOfAnEntryMadeByAnAnswer)
{
    auto* completed = new GetNodeInfoTask(&cache, 42, 0x300);
    queue.add(completed);
    answer(*completed, Record42);
    frame();
    auto* failed = new GetNodeInfoTask(&cache, 42, 0x300);
    queue.add(failed);
    fail(*failed, "Нет связи", "", "");
    frame();
    NodeDrawInfo info;
    ASSERT_TRUE(cache.getDrawInfo(42, info));
    EXPECT_STREQ(info.name.c_str(), "Forma");
    EXPECT_EQ(info.type, 11);
}

TEST_F(DrawInfoCacheTest, PruningRunsOncePerMinuteUnlessTheTableIsLarge)
{
    core::frameTick = 1000;
    fillAnswered(1, 16384);
    cache.checkUnused();
    EXPECT_EQ(NodeDrawInfoCache::count(), 16384) << "within the first minute";

    // Ten minutes later the first hundred nodes are used again; the others
    // have not been used for 639 s.
    core::frameTick = 640000;
    NodeDrawInfo info;
    for (int id = 1; id <= 100; ++id)
        ASSERT_TRUE(cache.getDrawInfo(id, info));
    for (int id = 16285; id <= 16384; ++id)
        ASSERT_FALSE(cache.cacheDrawInfo(id));
    cache.checkUnused();
    EXPECT_EQ(NodeDrawInfoCache::count(), 10241) << "dropped down to, never below, 10241";
    for (int id = 1; id <= 100; ++id)
        EXPECT_TRUE(present(id)) << id << " was drawn just now";
    for (int id = 16285; id <= 16384; ++id)
        EXPECT_TRUE(present(id)) << id << " was asked for just now";

    // Back to 16384 entries: a pass 10 s after the last does nothing, even
    // though old entries remain.
    core::frameTick = 641000;
    fillAnswered(100000, 16384 - 10241);
    ASSERT_EQ(NodeDrawInfoCache::count(), 16384);
    core::frameTick = 650000;
    cache.checkUnused();
    EXPECT_EQ(NodeDrawInfoCache::count(), 16384);

    // One more entry, not yet answered: the pass runs at once.
    ASSERT_TRUE(cache.cacheDrawInfo(200000));
    cache.checkUnused();
    EXPECT_EQ(NodeDrawInfoCache::count(), 10241);
    EXPECT_TRUE(present(200000));
    for (int id = 0; id < 16384 - 10241; ++id)
        ASSERT_TRUE(present(100000 + id)) << "used 9 s ago";
    EXPECT_EQ(cache.requestTasks().count(), 1u) << "the question for 200000 is still out";
}

TEST_F(DrawInfoCacheTest, EntriesNotYetAnsweredAreNeverDropped)
{
    core::frameTick = 1000;
    for (int id = 1; id <= 6200; ++id)
        ASSERT_TRUE(cache.cacheDrawInfo(id));
    fillAnswered(10001, 10200);
    ASSERT_EQ(NodeDrawInfoCache::count(), 16400);

    core::frameTick = 700000;
    cache.checkUnused();
    EXPECT_EQ(NodeDrawInfoCache::count(), 10241);
    for (int id = 1; id <= 6200; ++id)
        ASSERT_TRUE(present(id)) << id;

    // Their answers still reach them.
    for (size_t i = 0; i < 6200; ++i)
        answer(*sent[i].task, B("\x04\x01" "q"));
    frame();
    NodeDrawInfo info;
    ASSERT_TRUE(cache.getDrawInfo(6200, info));
    EXPECT_STREQ(info.name.c_str(), "q");
}

TEST_F(DrawInfoCacheTest, DroppedNodeIsAskedAgainOnItsNextUse)
{
    core::frameTick = 1000;
    fillAnswered(1, 16385);
    core::frameTick = 700000;
    cache.checkUnused();
    ASSERT_EQ(NodeDrawInfoCache::count(), 10241);
    double dropped = 0;
    for (int id = 1; id <= 16385 && dropped == 0; ++id) {
        const size_t before = sent.size();
        if (cache.cacheDrawInfo(id)) {
            EXPECT_EQ(sent.size(), before + 1);
            dropped = id;
        }
    }
    ASSERT_NE(dropped, 0);
    EXPECT_EQ(sent.back().id, dropped);
    EXPECT_EQ(sent.back().options, 768u);
}

TEST_F(DrawInfoCacheTest, PruningRunsAtOnceAfterTheTickWraps)
{
    core::frameTick = 1000;
    fillAnswered(1, 10300);
    core::frameTick = 0xFFFF0000u;
    cache.checkUnused();
    ASSERT_EQ(NodeDrawInfoCache::count(), 10241);
    fillAnswered(20001, 100);

    core::frameTick = 0xFFFF0000u + 30000;
    cache.checkUnused();
    EXPECT_EQ(NodeDrawInfoCache::count(), 10341) << "30 s after the last pass";

    // 0x100 is 65.8 s after the last pass and earlier than it as a number.
    core::frameTick = 0x100;
    cache.checkUnused();
    EXPECT_EQ(NodeDrawInfoCache::count(), 10241);
    for (int id = 20001; id <= 20100; ++id)
        ASSERT_TRUE(present(id)) << "used 65.8 s ago, across the wrap";
}

} // namespace
