// Configuration folders and topics: the folder and topic byte forms, the
// topic rules (most recent first, reuse at capacity, folders), and the steps
// of loading a configuration, with requests answered by hand.
#include <gtest/gtest.h>
#include <zlib.h>

#include <memory>
#include <string>
#include <vector>

#include "adt/adt_tagged.h"
#include "adt/adt_tagged_reader.h"
#include "adt/adt_tagged_writer.h"
#include "common/session_data.h"
#include "request_task_fixture.h"
#include "thinclient/core/configurations.h"
#include "thinclient/core/net_task.h"

namespace {

using core::ConfCache;
using core::ConfFolder;
using core::Configuration;
using core_test::B;
using core_test::bytesOf;

adt::MemoryBuffer bufferOf(const std::string& bytes)
{
    adt::MemoryBuffer buffer;
    buffer.Assign(bytes.data(), bytes.size());
    return buffer;
}

std::string f64(double v) { return std::string(reinterpret_cast<const char*>(&v), 8); }

std::string item(uint8_t tag, const std::string& payload)
{
    return std::string(1, char(tag)) + char(payload.size()) + payload;
}

// A folder item as the stream lays it out: item 1, then item 202 (0xCA).
std::string folderItem(double nodeId, const std::string& bytes) { return item(1, f64(nodeId)) + item(0xCA, bytes); }

uint32_t adler(const std::string& bytes)
{
    return uint32_t(adler32(adler32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size())));
}

std::string topicOf(core::ConfCacheIntf& cache, double nodeId, const char* name)
{
    adt::MemoryBuffer out;
    out.Assign("stale", 5);
    cache.getTopic(nodeId, name, out);
    return bytesOf(out);
}

std::string contentOf(const ConfFolder& folder)
{
    adt::MemoryBuffer out;
    folder.getContent(out);
    return bytesOf(out);
}

std::string itemOf(const ConfFolder& folder, double nodeId)
{
    adt::MemoryBuffer out;
    out.Assign("stale", 5);
    folder.getConfItem(nodeId, out);
    return bytesOf(out);
}

// --- folders ---

TEST(ConfFolderTest, NewItemsGoFirstAndASetItemKeepsItsPlace)
{
    ConfFolder folder;
    EXPECT_TRUE(folder.isEmpty());
    folder.setConfItem(5, bufferOf("e"));
    folder.setConfItem(7, bufferOf("s"));
    EXPECT_EQ(contentOf(folder), B("\x01\x08\x00\x00\x00\x00\x00\x00\x1c\x40" "\xca\x01s"
                                   "\x01\x08\x00\x00\x00\x00\x00\x00\x14\x40" "\xca\x01" "e"));
    folder.setConfItem(5, bufferOf("E2"));
    EXPECT_EQ(contentOf(folder), folderItem(7, "s") + folderItem(5, "E2"));
    EXPECT_EQ(folder.findItem(5), 1);
    EXPECT_EQ(folder.findItem(6), -1);
    EXPECT_EQ(itemOf(folder, 5), "E2");
    EXPECT_EQ(itemOf(folder, 6), "") << "an unknown item empties the buffer";
}

TEST(ConfFolderTest, LimitIsAtLeastOne)
{
    const struct {
        int asked;
        int32_t limit;
    } cases[] = {{0, 1}, {-3, 1}, {1, 1}, {5, 5}, {300, 300}};
    for (const auto& c : cases) {
        ConfFolder folder;
        EXPECT_EQ(folder.limit, 128);
        folder.itemLimit(c.asked);
        EXPECT_EQ(folder.limit, c.limit) << c.asked;
    }
    ConfFolder folder;
    folder.itemLimit(0);
    folder.setConfItem(1, bufferOf("a"));
    folder.setConfItem(2, bufferOf("b"));
    EXPECT_EQ(contentOf(folder), folderItem(2, "b"));
}

TEST(ConfFolderTest, OnlyTheItemsSetLastSurviveAStoreAndLoad)
{
    ConfFolder folder;
    for (int id = 1; id <= 129; ++id)
        folder.setConfItem(id, bufferOf("v" + std::to_string(id)));
    const std::string stream = contentOf(folder);
    std::string expected;
    for (int id = 129; id >= 2; --id)
        expected += folderItem(id, "v" + std::to_string(id));
    EXPECT_EQ(stream, expected);

    folder.setContent(bufferOf(stream));
    EXPECT_EQ(folder.items.size(), 129u) << "loading keeps the items";
    EXPECT_EQ(itemOf(folder, 1), "");
    EXPECT_EQ(itemOf(folder, 2), "v2");
    EXPECT_EQ(itemOf(folder, 129), "v129");
}

TEST(ConfFolderTest, LoadingEmptiesTheItemsThenFillsOrAppends)
{
    ConfFolder folder;
    folder.setConfItem(9, bufferOf("nine"));
    folder.setConfItem(5, bufferOf("old"));
    folder.setContent(bufferOf(folderItem(7, "s") + folderItem(5, "new")));
    ASSERT_EQ(folder.items.size(), 3u);
    EXPECT_EQ(folder.items[0]->nodeId, 5);
    EXPECT_EQ(folder.items[1]->nodeId, 9);
    EXPECT_EQ(folder.items[2]->nodeId, 7);
    EXPECT_EQ(itemOf(folder, 5), "new");
    EXPECT_EQ(itemOf(folder, 9), "");
    EXPECT_EQ(itemOf(folder, 7), "s");
}

TEST(ConfFolderTest, StreamsThatAreNotPairsAreFormatErrors)
{
    const struct {
        const char* what;
        std::string stream;
    } cases[] = {
        {"bytes first", item(0xCA, "x")},
        {"a 4-byte node id", item(1, "\x01\x02\x03\x04") + item(0xCA, "x")},
        {"a node id alone", item(1, f64(3))},
        {"another item after the node id", item(1, f64(3)) + item(2, "x")},
        {"a good pair, then a stray item", folderItem(3, "x") + item(4, "")},
    };
    for (const auto& c : cases) {
        ConfFolder folder;
        EXPECT_THROW(folder.setContent(bufferOf(c.stream)), adt::TaggedReaderException) << c.what;
    }
}

TEST(ConfFolderTest, AStreamThatFailsLeavesTheItemsAsTheyWere)
{
    ConfFolder folder;
    folder.setConfItem(4, bufferOf("plain"));
    EXPECT_THROW(folder.setContent(bufferOf(folderItem(3, "x") + item(1, f64(4)) + B("\xCA\x05" "ab"))),
                 adt::TaggedReaderException);
    ASSERT_EQ(folder.items.size(), 1u);
    EXPECT_EQ(itemOf(folder, 4), "plain");
}

TEST(ConfFolderTest, NestedFolderIsTheItemsBytes)
{
    ConfFolder folder;
    folder.setConfItem(4, bufferOf("plain"));
    folder.items[0]->folder = std::make_unique<ConfFolder>();
    folder.items[0]->folder->setConfItem(8, bufferOf("inner"));
    EXPECT_EQ(itemOf(folder, 4), folderItem(8, "inner"));
    EXPECT_EQ(contentOf(folder), folderItem(4, folderItem(8, "inner")));

    folder.setContent(bufferOf(folderItem(4, folderItem(8, "again"))));
    EXPECT_EQ(itemOf(*folder.items[0]->folder, 8), "again") << "loaded into the nested folder";

    folder.items[0]->clear();
    EXPECT_EQ(itemOf(*folder.items[0]->folder, 8), "");
    EXPECT_EQ(folder.items[0]->folder->items.size(), 1u);
}

// --- the topic cache ---

// Two topics as the server keeps them: "sel" (general, 1251 name) and the
// topic "Вид" of node 7 with its name marked UTF-8, then an unknown item.
const std::string ServerContent = B("\x01\x03sel" "\x02\x02" "ab" "\x04\x08\x00\x00\x00\x00\x08\xf9\xe5\x40"
                                    "\x03\x08\x00\x00\x00\x00\x00\x00\x1c\x40"
                                    "\x01\x08\x07\x0b\xd0\x92\xd0\xb8\xd0\xb4" "\x02\x03xyz"
                                    "\x04\x08\x00\x00\x00\x00\x20\xf9\xe5\x40" "\x09\x01z");

// What the client writes for the two: the most recent first, names in 1251.
const std::string StoredContent = B("\x03\x08\x00\x00\x00\x00\x00\x00\x1c\x40" "\x01\x03\xc2\xe8\xe4" "\x02\x03xyz"
                                    "\x04\x08\x00\x00\x00\x00\x20\xf9\xe5\x40"
                                    "\x01\x03sel" "\x02\x02" "ab" "\x04\x08\x00\x00\x00\x00\x08\xf9\xe5\x40");

struct LoadedCache {
    adt::SharedPtr<ConfCache> cache;
    explicit LoadedCache(double nodeId, const std::string& content = ServerContent) : cache(new ConfCache(nodeId))
    {
        adt::TaggedBufferReader reader(content.data(), content.size());
        cache->load(reader);
    }
    std::string written(bool* changed = nullptr) const
    {
        adt::MemoryBuffer out;
        adt::TaggedBufferWriter writer(out);
        const bool c = cache->write(writer);
        writer.Flush();
        if (changed)
            *changed = c;
        return bytesOf(out);
    }
};

class ConfCacheTest : public core_test::RequestTaskTest {};

TEST_F(ConfCacheTest, ServerContentBecomesTopicsAndIsWrittenBackUnchanged)
{
    LoadedCache loaded(300);
    ConfCache& cache = *loaded.cache;
    EXPECT_EQ(cache.capacity, 250);
    EXPECT_FALSE(cache.isEmpty());
    ASSERT_EQ(cache.topics.size(), 2u);
    const ConfCache::Topic& view = *cache.topics[0];
    EXPECT_EQ(view.nodeId, 7);
    EXPECT_STREQ(view.name.c_str(), "Вид");
    EXPECT_EQ(bytesOf(view.content), "xyz");
    EXPECT_EQ(view.accessTime, 45001.0);
    EXPECT_EQ(view.checksum, adler("xyz"));
    const ConfCache::Topic& sel = *cache.topics[1];
    EXPECT_EQ(sel.nodeId, 0);
    EXPECT_STREQ(sel.name.c_str(), "sel");
    EXPECT_EQ(sel.accessTime, 45000.25);
    EXPECT_EQ(sel.checksum, adler("ab"));

    bool changed = true;
    EXPECT_EQ(loaded.written(&changed), StoredContent);
    EXPECT_FALSE(changed);
    EXPECT_EQ(*core::confCachHash.FindKey(300), &cache) << "entered under its node id";
    loaded.cache = nullptr;
    EXPECT_EQ(core::confCachHash.FindKey(300), nullptr) << "and gone with it";
}

TEST_F(ConfCacheTest, TopicBytesCutShortMakeNoTopic)
{
    adt::SharedPtr<ConfCache> cache(new ConfCache(300));
    const std::string cut = B("\x01\x03sel" "\x02\x05" "ab");
    adt::TaggedBufferReader reader(cut.data(), cut.size());
    EXPECT_THROW(cache->load(reader), adt::TaggedReaderException);
    EXPECT_TRUE(cache->topics.empty());
}

TEST_F(ConfCacheTest, GettingMovesATopicFirstWithoutTouchingItsTime)
{
    LoadedCache loaded(1);
    EXPECT_EQ(topicOf(*loaded.cache, 0, "sel"), "ab");
    EXPECT_STREQ(loaded.cache->topics[0]->name.c_str(), "sel");
    EXPECT_EQ(loaded.cache->topics[0]->accessTime, 45000.25);
    EXPECT_EQ(topicOf(*loaded.cache, 7, "sel"), "") << "the node id is part of the key";
    EXPECT_EQ(topicOf(*loaded.cache, 0, "Sel"), "") << "names are compared exactly";
}

TEST_F(ConfCacheTest, SettingReplacesOrAddsFirstWithTheTimeOfNow)
{
    LoadedCache loaded(1);
    ConfCache& cache = *loaded.cache;
    cache.setTopic(0, "sel", bufferOf("AB"));
    ASSERT_EQ(cache.topics.size(), 2u);
    EXPECT_STREQ(cache.topics[0]->name.c_str(), "sel");
    EXPECT_EQ(cache.topics[0]->accessTime, 45306.5) << "the fake clock's 2024-01-15 12:00";
    EXPECT_EQ(cache.topics[0]->checksum, adler("ab")) << "still what was loaded";

    clock.advance(6 * 3600 * 1000);
    cache.setTopic(9, "new", bufferOf("n"));
    ASSERT_EQ(cache.topics.size(), 3u);
    EXPECT_EQ(cache.topics[0]->nodeId, 9);
    EXPECT_EQ(cache.topics[0]->accessTime, 45306.75);
    EXPECT_EQ(cache.topics[0]->checksum, 1u);
    EXPECT_EQ(topicOf(cache, 9, "new"), "n");
}

TEST_F(ConfCacheTest, AtCapacityTheTopicSetLongestAgoIsReused)
{
    adt::SharedPtr<ConfCache> cache(new ConfCache(1));
    for (int i = 0; i < 250; ++i) {
        cache->setTopic(0, adt::LongString(("t" + std::to_string(i)).c_str()), bufferOf("x"));
        clock.advance(1000);
    }
    // t0 is the oldest; reading it does not protect it.
    EXPECT_EQ(topicOf(*cache, 0, "t0"), "x");
    EXPECT_STREQ(cache->topics[0]->name.c_str(), "t0");
    cache->topics[0]->checksum = 77;
    cache->topics[0]->folder = std::make_unique<ConfFolder>();

    cache->setTopic(4, "fresh", bufferOf(folderItem(1, "f")));
    ASSERT_EQ(cache->topics.size(), 250u);
    const ConfCache::Topic& reused = *cache->topics[0];
    EXPECT_EQ(reused.nodeId, 4);
    EXPECT_STREQ(reused.name.c_str(), "fresh");
    EXPECT_EQ(reused.checksum, 1u);
    EXPECT_EQ(reused.accessTime, double(adt::CurrentDateTime()));
    ASSERT_TRUE(reused.folder) << "a reused topic keeps its folder and loads it";
    EXPECT_TRUE(reused.content.IsEmpty());
    EXPECT_EQ(itemOf(*reused.folder, 1), "f");
    EXPECT_EQ(topicOf(*cache, 0, "t0"), "");

    // Among equal times the first in list order goes: t1 and t2 get the
    // same time, t2 is read last and so stands before t1.
    cache->topics[cache->findTopic(0, "t1")]->accessTime = 1;
    cache->topics[cache->findTopic(0, "t2")]->accessTime = 1;
    topicOf(*cache, 0, "t2");
    cache->setTopic(0, "later", bufferOf("y"));
    EXPECT_EQ(topicOf(*cache, 0, "t2"), "");
    EXPECT_EQ(topicOf(*cache, 0, "t1"), "x");
}

TEST_F(ConfCacheTest, FolderOfATopicWithBytesTakesThemAsItems)
{
    LoadedCache loaded(1, item(1, "form") + item(2, folderItem(5, "a") + folderItem(6, "b")) + item(4, f64(2)));
    ConfCache& cache = *loaded.cache;
    ConfFolder* folder = cache.getConfFolder(0, "form");
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->limit, 128);
    EXPECT_EQ(itemOf(*folder, 6), "b");
    EXPECT_TRUE(cache.topics[0]->content.IsEmpty());
    EXPECT_EQ(cache.getConfFolder(0, "form"), folder) << "the same folder again";

    folder->setConfItem(7, bufferOf("c"));
    EXPECT_EQ(topicOf(cache, 0, "form"), folderItem(7, "c") + folderItem(5, "a") + folderItem(6, "b"));

    // A missing topic is made for the folder, even beyond the capacity.
    cache.capacity = 1;
    ConfFolder* other = cache.getConfFolder(3, "grid");
    EXPECT_TRUE(other->isEmpty());
    EXPECT_EQ(cache.topics.size(), 2u);
    EXPECT_EQ(cache.topics[0]->checksum, 1u);
}

TEST_F(ConfCacheTest, SettingAFolderTopicReplacesTheFolderItems)
{
    LoadedCache loaded(1);
    ConfCache& cache = *loaded.cache;
    ConfFolder* folder = cache.getConfFolder(0, "grid");
    folder->setConfItem(1, bufferOf("old"));
    cache.setTopic(0, "grid", bufferOf(folderItem(2, "new")));
    EXPECT_EQ(topicOf(cache, 0, "grid"), folderItem(1, "") + folderItem(2, "new"))
        << "what was set is what the topic holds";
    EXPECT_EQ(itemOf(*folder, 2), "new") << "the folder handed out sees it";
    EXPECT_TRUE(cache.topics[0]->content.IsEmpty());
}

TEST_F(ConfCacheTest, EmptiedTopicsAreLeftOutAndCountAsAChange)
{
    LoadedCache loaded(1);
    loaded.cache->setTopic(0, "sel", adt::MemoryBuffer());
    bool changed = false;
    EXPECT_EQ(loaded.written(&changed), StoredContent.substr(0, 10 + 5 + 5 + 10));
    EXPECT_TRUE(changed);
}

TEST_F(ConfCacheTest, OnlyCapacityTopicsAreWritten)
{
    LoadedCache loaded(1);
    loaded.cache->capacity = 1;
    bool changed = true;
    EXPECT_EQ(loaded.written(&changed), StoredContent.substr(0, 10 + 5 + 5 + 10));
    EXPECT_FALSE(changed);
}

// --- loading a configuration ---

struct Sent {
    core::RequestTask* task;
    int code;
    double nodeId;
    int kind;
    std::string body;
};

class Waiter : public core::CompleteWaiter {
public:
    void notifyComplete(core::CompleteNotifier* cc) override
    {
        journal.push_back("complete " + std::to_string(cc->ownerData));
        CompleteWaiter::notifyComplete(cc);
    }
    void notifyError(core::CompleteNotifier* cc) override
    {
        journal.push_back("error " + std::to_string(cc->ownerData));
        CompleteWaiter::notifyError(cc);
    }
    std::vector<std::string> journal;
};

// The list of the user's configuration nodes: records of items 1 and 4.
std::string listing(const std::vector<std::pair<double, std::string>>& nodes)
{
    std::string out;
    for (const auto& [id, nameCp1251] : nodes)
        out += item(1, f64(id)) + item(2, B("\x10\x00\x00\x00")) + item(4, nameCp1251);
    return out;
}

const std::string TreeName = B("\x2e\xe4\xe5\xf0\xe5\xe2\xee\x20\xec\xe5\xf2\xe0\xe4\xe0\xed\xed\xfb\xf5");
const std::string BookmarksName = B("\x2e\xe7\xe0\xea\xeb\xe0\xe4\xea\xe8\x20\xe4\xe5\xf0\xe5\xe2\xe0\x20\xec\xe5"
                                    "\xf2\xe0\xe4\xe0\xed\xed\xfb\xf5");

class ConfigurationTest : public core_test::RequestTaskTest {
protected:
    void SetUp() override
    {
        RequestTaskTest::SetUp();
        current = this;
        static core::ConnectionServices hooks;
        hooks.addNetTask = [](::ServerConnection* connection, core::NetTask* task) {
            EXPECT_EQ(connection, current->connection) << "the configuration's own connection";
            auto* request = dynamic_cast<core::RequestTask*>(task);
            ASSERT_NE(request, nullptr);
            current->sent.push_back(Sent{request, int(request->query.requestCode), request->query.nodeId,
                                         task->taskKind, bytesOf(request->query.body, request->query.bodySize)});
            current->queue.add(task);
        };
        core::installConnectionServices(&hooks);
        connection = reinterpret_cast<::ServerConnection*>(&connectionStandIn);
        currentConnectedUserID = 1001;
    }
    void TearDown() override
    {
        queue.idle();
        current = nullptr;
        RequestTaskTest::TearDown();
    }

    void reply(size_t index, const std::string& bytes)
    {
        ASSERT_LT(index, sent.size());
        answer(*sent[index].task, bytes);
        queue.idle();
    }

    inline static ConfigurationTest* current = nullptr;
    int connectionStandIn = 0;
    ::ServerConnection* connection = nullptr;
    core::NetTaskQueue queue;
    std::vector<Sent> sent;
    Waiter waiter;
};

TEST_F(ConfigurationTest, MissingNodeIsCreatedUnderTheUserAndTheWaiterHearsOnce)
{
    Configuration conf(connection);
    conf.load(core::ConfigurationType(9), &waiter, 17);
    EXPECT_EQ(conf.ownerData, 17);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].code, 5);
    EXPECT_EQ(sent[0].nodeId, 1001);
    EXPECT_EQ(sent[0].kind, 2);
    EXPECT_EQ(sent[0].body, B("\x06\x00"));
    EXPECT_EQ(conf.cache.get(), nullptr);

    reply(0, listing({{40, BookmarksName}}));
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].code, 2);
    EXPECT_EQ(sent[1].kind, 3);
    EXPECT_EQ(sent[1].body, B("\x03\x08\x00\x00\x00\x00\x00\x48\x8f\x40" "\x02\x04\x10\x00\x00\x00" "\x04\x12") +
                                TreeName);
    EXPECT_TRUE(waiter.journal.empty());

    reply(1, listing({{1000000, TreeName}}));
    EXPECT_EQ(sent.size(), 2u) << "no earlier name: nothing to fetch";
    EXPECT_EQ(waiter.journal, std::vector<std::string>{"complete 17"});
    ASSERT_NE(conf.cache.get(), nullptr);
    EXPECT_EQ(conf.confNodeId, 1000000);
    EXPECT_EQ(conf.sourceNodeId, 0);
    EXPECT_TRUE(conf.isEmpty());
    EXPECT_EQ(conf.requestTasks().count(), 0u);

    // Both names are known now: another type's configuration asks only for
    // its content.
    Configuration bookmarks(connection);
    bookmarks.load(core::ConfigurationType(10), nullptr, 0);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[2].code, 10);
    EXPECT_EQ(sent[2].nodeId, 40);
    EXPECT_EQ(sent[2].kind, 5);
    EXPECT_EQ(sent[2].body, B("\x06\x00"));
}

TEST_F(ConfigurationTest, ContentUnderTheEarlierNameIsCarriedIntoTheNewNode)
{
    // Type 11 was once stored as ".отложеные оповещения".
    const std::string oldName = B("\x2e\xee\xf2\xeb\xee\xe6\xe5\xed\xfb\xe5\x20\xee\xef\xee\xe2\xe5\xf9\xe5\xed"
                                  "\xe8\xff");
    Configuration conf(connection);
    conf.load(core::ConfigurationType(11), &waiter, 1);
    reply(0, listing({{77, oldName}}));
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].code, 2);
    reply(1, item(1, f64(78)));
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[2].code, 10);
    EXPECT_EQ(sent[2].nodeId, 77) << "the earlier node's content";
    EXPECT_TRUE(waiter.journal.empty());

    reply(2, ServerContent);
    EXPECT_EQ(waiter.journal, std::vector<std::string>{"complete 1"});
    EXPECT_EQ(conf.confNodeId, 78);
    ASSERT_NE(conf.cache.get(), nullptr);
    EXPECT_EQ(conf.cache->nodeId, 78);
    adt::MemoryBuffer out;
    conf.getTopic(7, "Вид", out);
    EXPECT_EQ(bytesOf(out), "xyz");

    conf.store();
    EXPECT_EQ(sent.size(), 3u) << "nothing changed";
    conf.setTopic(0, "sel", bufferOf("AB"));
    conf.store();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[3].code, 134);
    EXPECT_EQ(sent[3].nodeId, 78) << "stored into the new node";
    EXPECT_EQ(sent[3].body, B("\x01\x03sel" "\x02\x02" "AB" "\x04\x08\x00\x00\x00\x00\x50\x1f\xe6\x40") +
                                StoredContent.substr(0, 10 + 5 + 5 + 10));
    conf.store();
    EXPECT_EQ(sent.size(), 5u) << "every later store sends again";
}

TEST_F(ConfigurationTest, ConfigurationsOfOneNodeShareTheTopics)
{
    auto first = std::make_unique<Configuration>(connection);
    first->load(core::ConfigurationType(9), &waiter, 1);
    reply(0, listing({{50, TreeName}}));
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].code, 10);
    reply(1, ServerContent);
    ASSERT_EQ(waiter.journal.size(), 1u);

    Waiter second;
    Configuration other(connection);
    other.load(core::ConfigurationType(9), &second, 2);
    EXPECT_EQ(sent.size(), 2u) << "no request";
    EXPECT_EQ(second.journal, std::vector<std::string>{"complete 2"});
    EXPECT_EQ(other.cache.get(), first->cache.get());
    other.setTopic(0, "sel", bufferOf("shared"));
    adt::MemoryBuffer out;
    first->getTopic(0, "sel", out);
    EXPECT_EQ(bytesOf(out), "shared");

    // Once the last holder goes, the node's topics are asked for again.
    first.reset();
    EXPECT_NE(core::confCachHash.FindKey(50), nullptr);
    other.cache = nullptr;
    EXPECT_EQ(core::confCachHash.FindKey(50), nullptr);
    Configuration third(connection);
    third.load(core::ConfigurationType(9), nullptr, 0);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[2].code, 10);
}

TEST_F(ConfigurationTest, LoadsOfOneNodeInFlightTogetherEndWithOneCache)
{
    Configuration a(connection), b(connection);
    a.load(core::ConfigurationType(9), nullptr, 0);
    reply(0, listing({{50, TreeName}}));
    b.load(core::ConfigurationType(9), nullptr, 0);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[1].code, 10);
    EXPECT_EQ(sent[2].code, 10);
    reply(1, ServerContent);
    a.setTopic(0, "sel", bufferOf("changed"));
    reply(2, ServerContent);
    ASSERT_NE(b.cache.get(), nullptr);
    EXPECT_EQ(b.cache.get(), a.cache.get()) << "a second cache would store over the first one's changes";
    adt::MemoryBuffer out;
    b.getTopic(0, "sel", out);
    EXPECT_EQ(bytesOf(out), "changed");
}

TEST_F(ConfigurationTest, FailedRequestTellsTheWaiterWithItsTexts)
{
    Configuration conf(connection);
    conf.load(core::ConfigurationType(9), &waiter, 3);
    ASSERT_EQ(sent.size(), 1u);
    fail(*sent[0].task, "Недостаточно прав", "", "узел 1001");
    queue.idle();
    EXPECT_EQ(waiter.journal, std::vector<std::string>{"error 3"});
    EXPECT_NE(std::string(conf.errorText.c_str()).find("Недостаточно прав"), std::string::npos)
        << conf.errorText.c_str();
    EXPECT_EQ(conf.cache.get(), nullptr);
    EXPECT_TRUE(conf.isEmpty());
    EXPECT_EQ(conf.requestTasks().count(), 0u);
}

TEST_F(ConfigurationTest, WithoutAConnectionNothingIsAskedAndTheLocalFolderServes)
{
    ::ServerConnection* none = nullptr;
    Configuration conf(none);
    conf.load(core::ConfigurationType(9), &waiter, 1);
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(waiter.journal.empty());
    conf.setTopic(0, "sel", bufferOf("lost"));
    adt::MemoryBuffer out;
    out.Assign("stale", 5);
    conf.getTopic(0, "sel", out);
    EXPECT_EQ(bytesOf(out), "");
    ConfFolder* folder = conf.getConfFolder(0, "grid");
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder, conf.localFolder.get());
    EXPECT_EQ(conf.getConfFolder(5, "other"), folder);
    conf.store();
    EXPECT_TRUE(sent.empty());
}

TEST_F(ConfigurationTest, TypesWithoutANodeNameAreRefused)
{
    for (int type : {94, 110, 111, 200, -1}) {
        Configuration conf(connection);
        const std::string what = vuro_test::thrownText([&] { conf.load(core::ConfigurationType(type), &waiter, 0); });
        EXPECT_TRUE(isAssertion(what, "_descriptor->configName != nullptr && strlen(_descriptor->configName) > 0"))
            << type << ": " << what;
    }
    EXPECT_TRUE(sent.empty());
}

TEST_F(ConfigurationTest, NamesLeadToTheNodesOfTheUserLoggedIn)
{
    Configuration admins(connection);
    admins.load(core::ConfigurationType(9), nullptr, 0);
    reply(0, listing({{50, TreeName}}));
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].nodeId, 50);

    currentConnectedUserID = 1002;
    Configuration operators(connection);
    operators.load(core::ConfigurationType(9), nullptr, 0);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[2].code, 5) << "the other user's nodes are listed, not the first user's taken";
    EXPECT_EQ(sent[2].nodeId, 1002);
    reply(2, "");
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[3].code, 2);
    EXPECT_EQ(sent[3].body.substr(0, 10), B("\x03\x08\x00\x00\x00\x00\x00\x50\x8f\x40"));
}

TEST_F(ConfigurationTest, MalformedListingIsAFormatErrorAndLeavesNoTaskBehind)
{
    Configuration conf(connection);
    conf.load(core::ConfigurationType(9), &waiter, 0);
    reply(0, item(1, "\x01\x02\x03\x04") + item(4, TreeName));
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_EQ(conf.requestTasks().count(), 0u);
    EXPECT_TRUE(waiter.journal.empty());
}

} // namespace
