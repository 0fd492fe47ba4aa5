#include "thinclient/core/mtd_node_cache.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "adt/adt_tagged_reader.h"
#include "request_task_fixture.h"
#include "thinclient/core/connection_services.h"
#include "common/session_data.h"
#include "thinclient/core/mtd_node_content_cache.h"
#include "thinclient/core/mtd_node_tasks.h"
#include "thinclient/core/net_task.h"
#include "thinclient/core/shell_services.h"

namespace {

using core::GetNodeInfoTask;
using core::NodeCacheCallback;
using core::NodeInfo;
using core::NodeInfoCache;
using core::NodeInfoCacheWithOptions;
using core_test::B;

#define D_0 "\x00\x00\x00\x00\x00\x00\x00\x00"
#define D_7 "\x00\x00\x00\x00\x00\x00\x1C\x40"
#define D_42 "\x00\x00\x00\x00\x00\x00\x45\x40"
#define D_43 "\x00\x00\x00\x00\x00\x80\x45\x40"
#define D_44 "\x00\x00\x00\x00\x00\x00\x46\x40"

// Item 1 id, item 2 type, item 3 parent, item 4 name (Windows-1251).
const std::string Record42 = B("\x01\x08" D_42 "\x02\x04\x0B\x00\x00\x00" "\x03\x08" D_7 "\x04\x05" "Forma");
const std::string Record42Renamed = B("\x01\x08" D_42 "\x04\x04" "Grid");
const std::string Record43 = B("\x01\x08" D_43 "\x02\x04\x05\x00\x00\x00" "\x04\x04" "List");
const std::string Record44 = B("\x01\x08" D_44 "\x04\x04" "Tree");
const std::string Record0 = B("\x01\x08" D_0 "\x04\x04" "Root");

struct Sent {
    GetNodeInfoTask* task;
    ::ServerConnection* connection;
    double id;
    uint32_t options;
};

class NodeCacheTest : public core_test::RequestTaskTest {
protected:
    void SetUp() override
    {
        RequestTaskTest::SetUp();
        current = this;
        static core::ConnectionServices hooks;
        hooks.addNetTask = [](::ServerConnection* connection, core::NetTask* task) {
            auto* infoTask = dynamic_cast<GetNodeInfoTask*>(task);
            ASSERT_NE(infoTask, nullptr);
            current->sent.push_back(Sent{infoTask, connection, infoTask->query.nodeId, infoTask->options});
            current->queue.add(task);
        };
        core::installConnectionServices(&hooks);
    }
    void TearDown() override
    {
        current = nullptr;
        RequestTaskTest::TearDown();
    }

    // One frame of the network queue: finished requests reach their receivers.
    void frame() { queue.idle(); }

    void answerSent(size_t index, const std::string& reply)
    {
        ASSERT_LT(index, sent.size());
        answer(*sent[index].task, reply);
        frame();
    }
    void failSent(size_t index)
    {
        ASSERT_LT(index, sent.size());
        fail(*sent[index].task, "Узел не найден", "node 42", "at the server");
        frame();
    }

    inline static NodeCacheTest* current = nullptr;
    core::NetTaskQueue queue;
    std::vector<Sent> sent;
};

// Records what it is told and may act from inside nodeCache_complete.
class Waiter : public NodeCacheCallback {
public:
    Waiter(double id, std::vector<std::string>& journal, std::string name)
        : _id(id), _journal(journal), _name(std::move(name))
    {
    }
    double nodeCache_ownerId() override { return 1000 + _id; }
    double nodeCache_waitingNodeId() override { return _id; }
    void nodeCache_complete() override
    {
        _journal.push_back(_name);
        if (onComplete)
            onComplete();
    }
    std::function<void()> onComplete;

private:
    double _id;
    std::vector<std::string>& _journal;
    std::string _name;
};

TEST_F(NodeCacheTest, LoadingTurnsReadyWhenTheReplyArrives)
{
    NodeInfoCache cache;
    NodeInfo info;
    info.name = "untouched";
    EXPECT_EQ(cache.getNodeInfo(42, info), 1);
    EXPECT_EQ(cache.getNodeInfo(42, info), 1) << "the second ask in the frame";
    ASSERT_EQ(sent.size(), 1u) << "one request for both asks";
    EXPECT_EQ(sent[0].id, 42);
    EXPECT_EQ(sent[0].options, 0u);
    EXPECT_EQ(sent[0].connection, nullptr) << "the global connection";
    EXPECT_EQ(sent[0].task->callback(), &cache);
    EXPECT_STREQ(info.name.c_str(), "untouched");
    EXPECT_FALSE(cache.isNodeInfoLoaded(42));
    EXPECT_FALSE(cache.findNodeInfo(42, info));

    frame();
    EXPECT_EQ(cache.getNodeInfo(42, info), 1) << "no reply yet";

    answerSent(0, Record42);
    EXPECT_TRUE(cache.isNodeInfoLoaded(42));
    EXPECT_EQ(cache.getNodeInfo(42, info), 0);
    EXPECT_EQ(info.id, 42);
    EXPECT_EQ(info.type, 11);
    EXPECT_EQ(info.parentId, 7);
    EXPECT_STREQ(info.name.c_str(), "Forma");
    NodeInfo found;
    EXPECT_TRUE(cache.findNodeInfo(42, found));
    EXPECT_STREQ(found.name.c_str(), "Forma");
    adt::LongString text, detail;
    EXPECT_FALSE(cache.getError(42, text, detail));
    EXPECT_EQ(cache.getNodeInfo(42, info), 0);
    EXPECT_EQ(sent.size(), 1u) << "a ready entry is never asked again";
    EXPECT_EQ(cache.requestTasks().count(), 0u);
}

TEST_F(NodeCacheTest, RequestsCarryTheCacheOptionsAndTheGivenConnection)
{
    NodeInfoCache cache;
    cache.options = core::NodeInfoOptionPath | core::NodeInfoOptionPathIds;
    int stand_in = 0;
    auto* connection = reinterpret_cast<::ServerConnection*>(&stand_in);
    NodeInfo info;
    EXPECT_EQ(cache.getNodeInfo(connection, 42, info), 1);
    EXPECT_EQ(cache.getNodeInfo(43, info), 1);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].connection, connection);
    EXPECT_EQ(sent[0].options, 3u);
    EXPECT_EQ(sent[1].connection, nullptr);
    EXPECT_EQ(sent[1].options, 3u);
    answerSent(0, Record42);
    EXPECT_EQ(cache.getNodeInfo(connection, 42, info), 0);
    EXPECT_STREQ(info.name.c_str(), "Forma");
}

TEST_F(NodeCacheTest, FailedRequestGivesAClearedRecordAndTheTexts)
{
    NodeInfoCache cache;
    NodeInfo info;
    ASSERT_EQ(cache.getNodeInfo(42, info), 1);
    failSent(0);

    info.name = "stale";
    info.type = 9;
    EXPECT_EQ(cache.getNodeInfo(42, info), 2);
    EXPECT_EQ(info.id, 42);
    EXPECT_STREQ(info.name.c_str(), "");
    EXPECT_EQ(info.type, 0);
    EXPECT_TRUE(cache.isNodeInfoLoaded(42));
    NodeInfo found;
    EXPECT_FALSE(cache.findNodeInfo(42, found));
    adt::LongString text, detail;
    ASSERT_TRUE(cache.getError(42, text, detail));
    EXPECT_STREQ(text.c_str(), "Узел не найден");
    EXPECT_STREQ(detail.c_str(), "node 42\nat the server");
    frame();
    EXPECT_EQ(cache.getNodeInfo(42, info), 2);
    EXPECT_EQ(sent.size(), 1u) << "the plain cache does not ask again";

    // A record arriving by another way makes the entry ready.
    adt::TaggedBufferReader reader(Record42.data(), Record42.size());
    cache.updateNodeInfo(reader);
    EXPECT_EQ(cache.getNodeInfo(42, info), 0);
    EXPECT_STREQ(info.name.c_str(), "Forma");
    EXPECT_FALSE(cache.getError(42, text, detail));
}

TEST_F(NodeCacheTest, ReplyWithoutARecordLeavesAnEmptyReadyEntry)
{
    NodeInfoCache cache;
    NodeInfo info;
    cache.getNodeInfo(42, info);
    answerSent(0, "");
    info.name = "x";
    EXPECT_EQ(cache.getNodeInfo(42, info), 0);
    EXPECT_EQ(info.id, 0);
    EXPECT_STREQ(info.name.c_str(), "");
}

TEST_F(NodeCacheTest, SetNodeInfoKeepsFieldsTheRecordLacks)
{
    NodeInfoCache cache;
    adt::TaggedBufferReader first(Record42.data(), Record42.size());
    cache.setNodeInfo(42, first);
    adt::TaggedBufferReader second(Record42Renamed.data(), Record42Renamed.size());
    cache.setNodeInfo(42, second);
    NodeInfo info;
    EXPECT_EQ(cache.getNodeInfo(42, info), 0);
    EXPECT_STREQ(info.name.c_str(), "Grid");
    EXPECT_EQ(info.type, 11) << "item 2 absent: the previous type stays";
    EXPECT_TRUE(sent.empty());
}

TEST_F(NodeCacheTest, CallbacksWaitForTheEntryInTheOrderAdded)
{
    NodeInfoCache cache;
    cache.options = core::NodeInfoOptionPath;
    std::vector<std::string> journal;
    adt::SharedPtr<Waiter> a(new Waiter(42, journal, "a"));
    adt::SharedPtr<Waiter> b(new Waiter(42, journal, "b"));
    std::string seenByA;
    a->onComplete = [&] {
        NodeInfo info;
        ASSERT_TRUE(cache.findNodeInfo(42, info));
        seenByA = info.name.c_str();
    };

    cache.getNodeInfo(a);
    cache.getNodeInfo(b);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].options, 0u) << "a waiting callback's question carries no options";
    frame();
    EXPECT_TRUE(journal.empty());

    answerSent(0, Record42);
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(seenByA, "Forma");

    // On a ready entry the callback is told before the call returns.
    adt::SharedPtr<Waiter> c(new Waiter(42, journal, "c"));
    cache.getNodeInfo(c);
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(sent.size(), 1u);

    // A ready entry's new record calls nobody: the callbacks were released.
    adt::TaggedBufferReader reader(Record42Renamed.data(), Record42Renamed.size());
    cache.setNodeInfo(42, reader);
    EXPECT_EQ(journal.size(), 3u);
}

TEST_F(NodeCacheTest, FailureCompletesTheCallbacksWhichSeeTheError)
{
    NodeInfoCache cache;
    std::vector<std::string> journal;
    adt::SharedPtr<Waiter> a(new Waiter(42, journal, "a"));
    adt::SharedPtr<Waiter> b(new Waiter(42, journal, "b"));
    std::string errorSeen;
    b->onComplete = [&] {
        adt::LongString text, detail;
        ASSERT_TRUE(cache.getError(42, text, detail));
        errorSeen = text.c_str();
    };
    NodeInfo info;
    cache.getNodeInfo(42, info);
    cache.getNodeInfo(a);
    cache.getNodeInfo(b);
    ASSERT_EQ(sent.size(), 1u);
    failSent(0);
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(errorSeen, "Узел не найден");
    adt::SharedPtr<Waiter> c(new Waiter(42, journal, "c"));
    cache.getNodeInfo(c);
    EXPECT_EQ(journal.back(), "c");
}

TEST_F(NodeCacheTest, CallbackMayAskTheCacheAgainFromItsCompletion)
{
    NodeInfoCache cache;
    std::vector<std::string> journal;
    adt::SharedPtr<Waiter> first(new Waiter(42, journal, "first"));
    adt::SharedPtr<Waiter> again(new Waiter(42, journal, "again"));
    adt::SharedPtr<Waiter> other(new Waiter(43, journal, "other"));
    first->onComplete = [&] {
        cache.getNodeInfo(again);
        cache.getNodeInfo(other);
    };
    cache.getNodeInfo(first);
    answerSent(0, Record42);
    EXPECT_EQ(journal, (std::vector<std::string>{"first", "again"}));
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].id, 43);
    answerSent(1, Record43);
    EXPECT_EQ(journal, (std::vector<std::string>{"first", "again", "other"}));
}

TEST_F(NodeCacheTest, UpdateStoresRecordsButSkipsLoadingEntriesAndNodeZero)
{
    NodeInfoCache cache;
    std::vector<std::string> journal;
    adt::SharedPtr<Waiter> waiting(new Waiter(43, journal, "w"));
    cache.getNodeInfo(waiting);
    ASSERT_EQ(sent.size(), 1u);
    adt::TaggedBufferReader first(Record44.data(), Record44.size());
    cache.setNodeInfo(44, first);

    const std::string reply = Record42 + Record0 + Record43 + B("\x01\x08" D_44 "\x04\x03" "Map");
    adt::TaggedBufferReader reader(reply.data(), reply.size());
    cache.updateNodeInfo(reader);

    NodeInfo info;
    EXPECT_EQ(cache.getNodeInfo(42, info), 0);
    EXPECT_STREQ(info.name.c_str(), "Forma");
    EXPECT_EQ(cache.getNodeInfo(43, info), 1) << "the outstanding request answers for it";
    EXPECT_TRUE(journal.empty());
    EXPECT_FALSE(cache.isNodeInfoLoaded(0)) << "records of node 0 are ignored";
    EXPECT_EQ(cache.getNodeInfo(44, info), 0);
    EXPECT_STREQ(info.name.c_str(), "Map");
    EXPECT_EQ(info.type, 0) << "the type read for 43 does not carry over to 44";
    EXPECT_EQ(info.parentId, 0) << "nor the parent read for 42";
    EXPECT_EQ(cache.count(), 3);
    EXPECT_EQ(sent.size(), 1u);

    answerSent(0, Record43);
    EXPECT_EQ(journal, std::vector<std::string>{"w"});
}

TEST_F(NodeCacheTest, CacheNodeInfoGoesThroughTheContentBatch)
{
    NodeInfoCache cache;
    cache.cacheNodeInfo(42);
    EXPECT_TRUE(sent.empty()) << "without batching nothing is sent";
    EXPECT_EQ(core::NodeContentCache::_batchRequest, nullptr);

    agentServerVersionNumber = agentVersionNumber(5, 2, 547);
    cache.cacheNodeInfo(0);
    cache.cacheNodeInfo(42);
    NodeInfo info;
    cache.getNodeInfo(43, info);
    cache.cacheNodeInfo(43);
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_FALSE(cache.isNodeInfoLoaded(42)) << "no entry until the batch answers";
    ASSERT_NE(core::NodeContentCache::_batchRequest, nullptr);
    core::GetMultipleNodeContentsCallbackTask& batch = *core::NodeContentCache::_batchRequest;
    batch.writer.Flush();
    // One record question: item 1 = 4, item 5 = the node id.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(batch.body.Data()), batch.body.Size()),
              B("\x01\x04\x04\x00\x00\x00" "\x05\x08" D_42));
}

TEST_F(NodeCacheTest, DestroyedCacheLeavesItsRequestsDetached)
{
    auto cache = std::make_unique<NodeInfoCache>();
    NodeInfo info;
    cache->getNodeInfo(42, info);
    cache->getNodeInfo(43, info);
    ASSERT_EQ(sent.size(), 2u);
    cache.reset();
    EXPECT_EQ(sent[0].task->callback(), nullptr);
    frame();
    frame();
}

TEST(NodeCacheKey, HashIsTheDoubleHashWithTheOptionsShifted)
{
    EXPECT_EQ(core::CacheKey::hashCode(0, 0), 0u);
    EXPECT_EQ(core::CacheKey::hashCode(0, 3), 6u);
    EXPECT_EQ(core::CacheKey::hashCode(-0.0, 1), 2u);
    for (double id : {1.0, 42.0, -7.5, 1e300}) {
        const unsigned h = unsigned(std::_Hash_bytes(&id, sizeof id, static_cast<size_t>(0xc70f6907UL)));
        EXPECT_EQ(core::CacheKey::hashCode(id, 0), h) << id;
        EXPECT_EQ(core::CacheKey::hashCode(id, 5), h ^ 10u) << id;
    }
}

// ---- the cache with options ----

TEST_F(NodeCacheTest, OptionsNameSeparateEntries)
{
    NodeInfoCacheWithOptions cache;
    NodeInfo info;
    EXPECT_EQ(cache.getNodeInfo(42, 1, info), 1);
    EXPECT_EQ(cache.getNodeInfo(42, 0, info), 1);
    EXPECT_EQ(cache.getNodeInfo(42, 1, info), 1);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].options, 1u);
    EXPECT_EQ(sent[1].options, 0u);
    EXPECT_EQ(sent[0].task->callback(), &cache);
    EXPECT_EQ(cache.count(), 2);

    answerSent(1, Record42Renamed);
    EXPECT_TRUE(cache.isNodeInfoLoaded(42, 0));
    EXPECT_FALSE(cache.isNodeInfoLoaded(42, 1));
    answerSent(0, Record42);
    NodeInfo with, without;
    EXPECT_TRUE(cache.findNodeInfo(42, 1, with));
    EXPECT_TRUE(cache.findNodeInfo(42, 0, without));
    EXPECT_STREQ(with.name.c_str(), "Forma");
    EXPECT_STREQ(without.name.c_str(), "Grid");
    EXPECT_FALSE(cache.findNodeInfo(42, 2, with));
}

TEST_F(NodeCacheTest, OptionsEntryIsAskedAgainAfterAPauseOfMoreThanASecond)
{
    NodeInfoCacheWithOptions cache;
    NodeInfo info;
    core::frameTick = 5000;
    ASSERT_EQ(cache.getNodeInfo(42, 1, info), 1);
    answerSent(0, Record42);

    core::frameTick = 9000;
    EXPECT_EQ(cache.getNodeInfo(42, 1, info), 0) << "the first look only starts the clock";
    core::frameTick = 10000;
    EXPECT_EQ(cache.getNodeInfo(42, 1, info), 0) << "1000 ms later: from the cache";
    EXPECT_EQ(sent.size(), 1u);

    info = NodeInfo();
    core::frameTick = 11001;
    EXPECT_EQ(cache.getNodeInfo(42, 1, info), 1) << "1001 ms later: asked again";
    EXPECT_STREQ(info.name.c_str(), "Forma") << "the record is handed out all the same";
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].options, 1u);
    EXPECT_EQ(cache.getNodeInfo(42, 1, info), 1);
    EXPECT_EQ(sent.size(), 2u);

    answerSent(1, Record42Renamed);
    core::frameTick = 13000;
    EXPECT_EQ(cache.getNodeInfo(42, 1, info), 0) << "the look after the answer starts the clock afresh";
    EXPECT_STREQ(info.name.c_str(), "Grid");
    EXPECT_EQ(info.type, 11) << "the record is not cleared before a reply";
    core::frameTick = 13900;
    EXPECT_EQ(cache.getNodeInfo(42, 1, info), 0);
    EXPECT_EQ(sent.size(), 2u) << "served again, not asked on every look";
}

TEST_F(NodeCacheTest, FailedOptionsEntryIsAskedAgainToo)
{
    NodeInfoCacheWithOptions cache;
    NodeInfo info;
    core::frameTick = 100;
    cache.getNodeInfo(42, 3, info);
    failSent(0);
    info.name = "stale";
    EXPECT_EQ(cache.getNodeInfo(42, 3, info), 2);
    EXPECT_EQ(info.id, 42);
    EXPECT_STREQ(info.name.c_str(), "");
    adt::LongString text, detail;
    ASSERT_TRUE(cache.getError(42, 3, text, detail));
    EXPECT_STREQ(text.c_str(), "Узел не найден");
    EXPECT_FALSE(cache.getError(42, 0, text, detail));
    EXPECT_FALSE(cache.findNodeInfo(42, 3, info));
    EXPECT_TRUE(cache.isNodeInfoLoaded(42, 3));

    core::frameTick = 1101;
    EXPECT_EQ(cache.getNodeInfo(42, 3, info), 1);
    ASSERT_EQ(sent.size(), 2u);
    answerSent(1, Record42);
    EXPECT_EQ(cache.getNodeInfo(42, 3, info), 0);
    EXPECT_FALSE(cache.getError(42, 3, text, detail));
}

TEST_F(NodeCacheTest, TickDifferenceIsUnsigned)
{
    NodeInfoCacheWithOptions cache;
    NodeInfo info;
    core::frameTick = 0xFFFFFF00u;
    cache.getNodeInfo(42, 0, info);
    answerSent(0, Record42);
    EXPECT_EQ(cache.getNodeInfo(42, 0, info), 0);
    core::frameTick = 0x100; // 512 ms later, across the wrap
    EXPECT_EQ(cache.getNodeInfo(42, 0, info), 0);
    EXPECT_EQ(sent.size(), 1u);
}

TEST_F(NodeCacheTest, OptionsCacheNodeInfoAsksAheadAndAfterAPause)
{
    NodeInfoCacheWithOptions cache;
    NodeInfo info;
    core::frameTick = 2000;
    cache.cacheNodeInfo(42, 1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].options, 1u);
    cache.cacheNodeInfo(42, 1);
    EXPECT_EQ(sent.size(), 1u) << "loading: nothing";
    answerSent(0, Record42);
    cache.cacheNodeInfo(42, 1);
    EXPECT_EQ(sent.size(), 1u) << "never looked at: nothing";
    EXPECT_EQ(cache.getNodeInfo(42, 1, info), 0);
    core::frameTick = 3000;
    cache.cacheNodeInfo(42, 1);
    EXPECT_EQ(sent.size(), 1u);
    core::frameTick = 3001;
    cache.cacheNodeInfo(42, 1);
    EXPECT_EQ(sent.size(), 2u);
    EXPECT_FALSE(cache.isNodeInfoLoaded(42, 1));
}

TEST_F(NodeCacheTest, OptionsSetNodeInfoKeepsTheClock)
{
    NodeInfoCacheWithOptions cache;
    NodeInfo info;
    core::frameTick = 1000;
    adt::TaggedBufferReader first(Record42.data(), Record42.size());
    cache.setNodeInfo(42, 2, first);
    EXPECT_EQ(cache.getNodeInfo(42, 2, info), 0);
    core::frameTick = 1800;
    adt::TaggedBufferReader second(Record42Renamed.data(), Record42Renamed.size());
    cache.setNodeInfo(42, 2, second);
    core::frameTick = 2001;
    EXPECT_EQ(cache.getNodeInfo(42, 2, info), 1) << "the look at 1000 still counts";
    EXPECT_STREQ(info.name.c_str(), "Grid");
}

} // namespace
