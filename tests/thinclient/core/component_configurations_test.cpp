// Component configuration sets, their managers and the frame entries: the
// byte forms, the reading rules, and where a set's content comes from and
// goes to, with requests answered by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "adt/adt_tagged.h"
#include "adt/adt_tagged_reader.h"
#include "adt/adt_tagged_writer.h"
#include "common/session_data.h"
#include "request_task_fixture.h"
#include "thinclient/core/component_configurations.h"
#include "thinclient/core/net_task.h"

namespace {

using core::ComponentConfigurations;
using core::ConfigurationManager;
using core::ConfigurationType;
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

std::string i32(int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

using Row = std::tuple<int32_t, double, std::string>;

// The set's items, in a fixed order.
std::vector<Row> rowsOf(ComponentConfigurations& set)
{
    std::vector<Row> rows;
    set.items.forEach([&rows](core::ComponentConfItem* i) { rows.emplace_back(i->id, i->nodeId, bytesOf(i->content)); });
    std::sort(rows.begin(), rows.end());
    return rows;
}

void loadInto(ComponentConfigurations& set, const std::string& stream)
{
    adt::TaggedBufferReader reader(stream.data(), stream.size());
    set.load(reader);
}

std::string storedOf(ComponentConfigurations& set)
{
    adt::MemoryBuffer out;
    adt::TaggedBufferWriter writer(out);
    set.store(writer);
    writer.Flush();
    return bytesOf(out);
}

void addItem(ComponentConfigurations& set, int32_t id, double nodeId, const std::string& content)
{
    auto* i = new core::ComponentConfItem(id, nodeId);
    i->content.Assign(content.data(), content.size());
    set.items.Insert(i);
}

TEST(ComponentConfItemTest, HashIsTheNodeHashAgainstTheRotatedId)
{
    EXPECT_EQ((core::ComponentConfItemKey{1, 0}.hash()), 8u);
    EXPECT_EQ((core::ComponentConfItemKey{-1, 0}.hash()), 0xFFFFFFFFu);
    EXPECT_EQ((core::ComponentConfItemKey{0x20000001, 0}.hash()), 0x00000009u);
    // 5.0 is 0x4014000000000000: the two halves XORed give 0x40140000.
    EXPECT_EQ((core::ComponentConfItemKey{1, 5}.hash()), 0x40140008u);
    core::ComponentConfItem i(1, 5);
    EXPECT_EQ(i.HashCode(), 0x40140008u);
}

TEST(ComponentConfigurationsFormTest, ItemsWriteTheirIdAndNodeAsTheNodeRequires)
{
    ComponentConfigurations set(ConfigurationType(106));
    EXPECT_EQ(storedOf(set), "") << "an empty set writes nothing";
    addItem(set, 3, 0, "abc");
    EXPECT_EQ(storedOf(set), B("\x01\x04\x03\x00\x00\x00" "\x02\x03" "abc"));
    set.items.Clear();
    addItem(set, -2, 5, "x");
    EXPECT_EQ(storedOf(set), B("\x06\x04\xfe\xff\xff\xff" "\x07\x08\x00\x00\x00\x00\x00\x00\x14\x40" "\x02\x01x"));
}

TEST(ComponentConfigurationsFormTest, LoadingAddsTheItemsThatGotContent)
{
    const struct {
        const char* what;
        std::string stream;
        std::vector<Row> rows;
    } cases[] = {
        {"plain and per-node items",
         item(1, i32(3)) + item(2, "abc") + item(6, i32(4)) + item(7, f64(9)) + item(2, "n"),
         {{3, 0, "abc"}, {4, 9, "n"}}},
        {"a new item discards one without content", item(1, i32(1)) + item(1, i32(2)) + item(2, "b"), {{2, 0, "b"}}},
        {"content without an item is skipped", item(2, "x") + item(1, i32(1)) + item(2, "a") + item(2, "y"),
         {{1, 0, "a"}}},
        {"an item without content at the end is dropped", item(1, i32(1)) + item(2, "a") + item(6, i32(2)) +
                                                              item(7, f64(3)),
         {{1, 0, "a"}}},
        {"other items are skipped", item(9, "zz") + item(1, i32(7)) + item(5, "") + item(2, "s"), {{7, 0, "s"}}},
        {"empty content counts", item(1, i32(8)) + item(2, ""), {{8, 0, ""}}},
    };
    for (const auto& c : cases) {
        ComponentConfigurations set(ConfigurationType(106));
        loadInto(set, c.stream);
        EXPECT_EQ(rowsOf(set), c.rows) << c.what;
    }
}

TEST(ComponentConfigurationsFormTest, LoadingAddsToWhatIsThereAndTheLastOneIsFound)
{
    ComponentConfigurations set(ConfigurationType(106));
    const std::string stream = item(1, i32(3)) + item(2, "first") + item(6, i32(3)) + item(7, f64(5)) + item(2, "node");
    loadInto(set, stream);
    loadInto(set, stream);
    EXPECT_EQ(set.items.Count(), 4);
    ASSERT_NE(set.items.FindKey({3, 0}), nullptr);
    ASSERT_NE(set.items.FindKey({3, 5}), nullptr);
    EXPECT_EQ(set.items.FindKey({3, 7}), nullptr);

    loadInto(set, item(1, i32(3)) + item(2, "second"));
    EXPECT_EQ(bytesOf(set.items.FindKey({3, 0})->content), "second");
}

TEST(ComponentConfigurationsFormTest, MalformedStreamsAreFormatErrors)
{
    const struct {
        const char* what;
        std::string stream;
    } cases[] = {
        {"item 6 without item 7", item(6, i32(1)) + item(2, "x")},
        {"item 6 at the end", item(6, i32(1))},
        {"a 2-byte id", item(1, "\x01\x00") + item(2, "x")},
        {"a 4-byte node id", item(6, i32(1)) + item(7, i32(5)) + item(2, "x")},
    };
    for (const auto& c : cases) {
        ComponentConfigurations set(ConfigurationType(106));
        EXPECT_THROW(loadInto(set, c.stream), adt::TaggedReaderException) << c.what;
    }
}

TEST(ComponentConfigurationsFormTest, AStreamEndingInsideTheContentLeavesTheSetAsItWas)
{
    // Item 1 (id 0x02020200) after skipped items, then content claiming 66
    // bytes with none left. The item being read must not outlive the throw.
    const std::string cut = B("\x02\x04\x0E\x00\x00\x20\x03\x08\x00\x00\x00\x00\xFA\x08\x00\x05"
                              "\x01\x04\x00\x02\x02\x02\xBE\x02\x02\x02\x02\x42");
    for (const std::string& stream : {cut, item(1, i32(3)) + item(2, "abc") + cut}) {
        ComponentConfigurations set(ConfigurationType(106));
        addItem(set, 5, 0, "keep");
        EXPECT_THROW(loadInto(set, stream), adt::TaggedReaderException);
        EXPECT_EQ(rowsOf(set), (std::vector<Row>{{5, 0, "keep"}}));
    }
}

TEST(FrameConfigurationsTest, AStreamThatFailsKeepsTheEntriesThatWereThere)
{
    core::FrameConfigurations frames;
    frames.items.Insert(new core::NodeConfItem(99));
    const std::string stream = item(3, f64(7)) + item(4, "layout") + item(3, f64(8)) + B("\x04\x05" "ab");
    adt::TaggedBufferReader reader(stream.data(), stream.size());
    EXPECT_THROW(frames.load(reader), adt::TaggedReaderException);
    EXPECT_EQ(frames.items.Count(), 1);
    EXPECT_NE(frames.items.FindKey(99), nullptr);
}

TEST(FrameConfigurationsTest, EntriesAreReadInTriplesAndReplaceWhatWasThere)
{
    core::FrameConfigurations frames;
    auto* old = new core::NodeConfItem(99);
    frames.items.Insert(old);
    const std::string stream = item(3, f64(7)) + item(5, f64(45000.5)) + item(4, "layout") + item(3, f64(8)) +
                               item(5, f64(1)) + item(4, "") + item(3, f64(9));
    adt::TaggedBufferReader reader(stream.data(), stream.size());
    frames.load(reader);
    EXPECT_EQ(frames.items.Count(), 2) << "the last item 3 got no content";
    EXPECT_EQ(frames.items.FindKey(99), nullptr);
    ASSERT_NE(frames.items.FindKey(7), nullptr);
    EXPECT_EQ(frames.items.FindKey(7)->stamp, 45000.5);
    EXPECT_EQ(bytesOf(frames.items.FindKey(7)->content), "layout");
    EXPECT_EQ(frames.items.FindKey(9), nullptr);

    frames.items.DeleteKey(8);
    adt::MemoryBuffer out;
    adt::TaggedBufferWriter writer(out);
    frames.store(writer);
    writer.Flush();
    EXPECT_EQ(bytesOf(out), B("\x03\x08\x00\x00\x00\x00\x00\x00\x1c\x40" "\x05\x08\x00\x00\x00\x00\x10\xf9\xe5\x40"
                              "\x04\x06layout"));

    // Items 5 and 4 before any item 3 have nowhere to go.
    const std::string stray = item(5, f64(2)) + item(4, "x");
    adt::TaggedBufferReader strayReader(stray.data(), stray.size());
    frames.load(strayReader);
    EXPECT_EQ(frames.items.Count(), 0);
    adt::MemoryBuffer none;
    adt::TaggedBufferWriter emptyWriter(none);
    frames.store(emptyWriter);
    emptyWriter.Flush();
    EXPECT_EQ(none.Size(), 0u);
}

// --- loading and sending ---

struct Sent {
    core::RequestTask* task;
    int code;
    double nodeId;
    std::string body;
    std::string extra;
};

class ComponentConfigurationsTest : public core_test::RequestTaskTest {
protected:
    void SetUp() override
    {
        RequestTaskTest::SetUp();
        current = this;
        connect();
        agentSupportsConfigurationV2 = true;
    }
    void TearDown() override
    {
        queue.idle();
        current = nullptr;
        RequestTaskTest::TearDown();
    }

    static void connect()
    {
        static core::ConnectionServices hooks;
        hooks.addNetTask = [](::ServerConnection* connection, core::NetTask* task) {
            EXPECT_EQ(connection, nullptr) << "the global connection";
            auto* request = dynamic_cast<core::RequestTask*>(task);
            ASSERT_NE(request, nullptr);
            current->sent.push_back(Sent{request, int(request->query.requestCode), request->query.nodeId,
                                         bytesOf(request->query.body, request->query.bodySize),
                                         bytesOf(request->query.extra, request->query.extraSize)});
            current->queue.add(task);
        };
        core::installConnectionServices(&hooks);
    }

    void reply(size_t index, const std::string& bytes)
    {
        ASSERT_LT(index, sent.size());
        answer(*sent[index].task, bytes);
        queue.idle();
    }

    inline static ComponentConfigurationsTest* current = nullptr;
    core::NetTaskQueue queue;
    std::vector<Sent> sent;
};

TEST_F(ComponentConfigurationsTest, ContentFromTheServerFillsTheSetAndTheManagersCache)
{
    adt::SharedPtr<ConfigurationManager> manager(new ConfigurationManager(ConfigurationType(111)));
    ComponentConfigurations set(manager, ConfigurationType(111));
    EXPECT_TRUE(set.needLoad());
    EXPECT_FALSE(set.isLoaded());
    set.initLoading(42);
    EXPECT_FALSE(set.needLoad());
    EXPECT_FALSE(set.isLoaded());
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].code, 137);
    EXPECT_EQ(sent[0].nodeId, 42);
    EXPECT_EQ(sent[0].body, B("\x01\x04\x6f\x00\x00\x00"));

    const std::string content = item(1, i32(2)) + item(2, "value");
    reply(0, content);
    EXPECT_TRUE(set.isLoaded());
    EXPECT_EQ(rowsOf(set), (std::vector<Row>{{2, 0, "value"}}));
    EXPECT_EQ(set.requestTasks().count(), 0u);
    adt::MemoryBuffer cached;
    ASSERT_TRUE(manager->getNodeConfiguration(42, cached));
    EXPECT_EQ(bytesOf(cached), content);

    // Another set of the node reads the cache at once.
    ComponentConfigurations again(manager, ConfigurationType(111));
    again.initLoading(42);
    EXPECT_TRUE(again.isLoaded());
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_EQ(rowsOf(again), rowsOf(set));

    // Unchanged, it is not sent; changed, it is, once per change.
    again.storeNodeConfiguration();
    EXPECT_EQ(sent.size(), 1u);
    again.items.FindKey({2, 0})->content.Assign("other", 5);
    again.storeNodeConfiguration();
    again.storeNodeConfiguration();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].code, 138);
    EXPECT_EQ(sent[1].nodeId, 42);
    EXPECT_EQ(sent[1].body, item(1, i32(2)) + item(2, "other"));
    EXPECT_EQ(sent[1].extra, B("\x01\x04\x6f\x00\x00\x00"));
}

TEST_F(ComponentConfigurationsTest, AnOldServerLeavesTheSetEmptyAndLoaded)
{
    agentSupportsConfigurationV2 = false;
    ComponentConfigurations set(ConfigurationType(107));
    set.initLoading(1);
    EXPECT_TRUE(set.isLoaded());
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(set.items.Count(), 0);
}

TEST_F(ComponentConfigurationsTest, GivenContentNeedsNoRequest)
{
    ComponentConfigurations set(ConfigurationType(105));
    set.initLoading(9, bufferOf(item(6, i32(1)) + item(7, f64(4)) + item(2, "pane")));
    EXPECT_FALSE(set.needLoad());
    EXPECT_TRUE(set.isLoaded());
    EXPECT_EQ(set.nodeId, 9);
    EXPECT_EQ(rowsOf(set), (std::vector<Row>{{1, 4, "pane"}}));
    EXPECT_TRUE(sent.empty());
}

TEST_F(ComponentConfigurationsTest, FailedRequestIsLoggedAndTheSetCountsAsLoaded)
{
    adt::SharedPtr<ConfigurationManager> manager(new ConfigurationManager(ConfigurationType(105)));
    ComponentConfigurations set(manager, ConfigurationType(105));
    set.initLoading(3);
    ASSERT_EQ(sent.size(), 1u);
    fail(*sent[0].task, "Нет доступа к конфигурации", "", "тип 105");
    queue.idle();
    EXPECT_TRUE(set.isLoaded());
    EXPECT_EQ(set.items.Count(), 0);
    EXPECT_TRUE(log.contains(adt::LogError, "Нет доступа к конфигурации")) << log.text();
    EXPECT_TRUE(log.contains(adt::LogError, "тип 105")) << log.text();
    adt::MemoryBuffer cached;
    EXPECT_FALSE(manager->getNodeConfiguration(3, cached)) << "nothing to cache";
}

TEST_F(ComponentConfigurationsTest, SetWithoutAManagerSendsEveryTimeButNotWithoutAConnection)
{
    ComponentConfigurations set(ConfigurationType(107));
    set.initLoading(0, bufferOf(item(1, i32(1)) + item(2, "split")));
    set.storeNodeConfiguration();
    set.storeNodeConfiguration();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].code, 138);
    EXPECT_EQ(sent[0].nodeId, 0);
    EXPECT_EQ(sent[0].body, B("\x01\x04\x01\x00\x00\x00\x02\x05split"));
    EXPECT_EQ(sent[0].extra, B("\x01\x04\x6b\x00\x00\x00"));

    core::resetServerConnectionServices();
    set.storeNodeConfiguration();
    EXPECT_EQ(sent.size(), 2u);
    // The queue's isEmpty answers true while it holds tasks.
    EXPECT_FALSE(core::connectionlessNetTasks().isEmpty()) << "nothing parked for later either";
}

TEST_F(ComponentConfigurationsTest, MobileFormSetsKeepTheirOwnTypeAndCache)
{
    ComponentConfigurations desktop;
    EXPECT_EQ(desktop.type, 51);
    ASSERT_TRUE(desktop.manager);
    EXPECT_EQ(desktop.manager->type, 51);
    desktop.initLoading(101, bufferOf(item(1, i32(1)) + item(2, "wide")));
    desktop.storeNodeConfiguration();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].extra, B("\x01\x04\x33\x00\x00\x00"));

    fl_mobile = true;
    ComponentConfigurations mobile;
    EXPECT_EQ(mobile.type, 101);
    ASSERT_TRUE(mobile.manager);
    EXPECT_EQ(mobile.manager->type, 101);
    EXPECT_NE(mobile.manager.get(), desktop.manager.get());
    mobile.initLoading(101);
    ASSERT_EQ(sent.size(), 2u) << "the desktop set's content is no answer for the mobile one";
    EXPECT_EQ(sent[1].code, 137);
    EXPECT_EQ(sent[1].body, B("\x01\x04\x65\x00\x00\x00"));
    reply(1, item(1, i32(1)) + item(2, "narrow"));
    mobile.items.FindKey({1, 0})->content.Assign("narrower", 8);
    mobile.storeNodeConfiguration();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[2].code, 138);
    EXPECT_EQ(sent[2].extra, B("\x01\x04\x65\x00\x00\x00")) << "stored as 101, not over the desktop 51";

    // The desktop manager still holds the desktop content.
    adt::MemoryBuffer cached;
    ASSERT_TRUE(desktop.manager->getNodeConfiguration(101, cached));
    EXPECT_EQ(bytesOf(cached), item(1, i32(1)) + item(2, "wide"));
}

TEST_F(ComponentConfigurationsTest, ManagerOfAnotherTypeIsRefused)
{
    adt::SharedPtr<ConfigurationManager> forms = core::formConfigurationManager(ConfigurationType(51));
    const std::string what = vuro_test::thrownText([&] { ComponentConfigurations set(forms, ConfigurationType(101)); });
    EXPECT_TRUE(isAssertion(what, "manager->type == type")) << what;
}

TEST_F(ComponentConfigurationsTest, ManagerCachesAndStampsNothingButContent)
{
    ConfigurationManager manager(ConfigurationType(105));
    adt::MemoryBuffer out;
    out.Assign("keep", 4);
    EXPECT_FALSE(manager.getNodeConfiguration(5, out));
    EXPECT_EQ(bytesOf(out), "keep");
    manager.updateConfigurationCache(5, bufferOf("a"));
    manager.updateConfigurationCache(5, bufferOf("b"));
    EXPECT_EQ(manager.items.Count(), 1);
    EXPECT_EQ(manager.items.FindKey(5)->stamp, 0);
    ASSERT_TRUE(manager.getNodeConfiguration(5, out));
    EXPECT_EQ(bytesOf(out), "b");
    EXPECT_TRUE(sent.empty());

    manager.storeNodeConfiguration(6, adt::MemoryBuffer());
    EXPECT_TRUE(sent.empty()) << "an empty content equals the new empty entry";

    core::NodeConfItem entry(1);
    entry.setContent(bufferOf("x"));
    EXPECT_EQ(entry.stamp, 45306.5) << "the fake clock's now";
    EXPECT_EQ(bytesOf(entry.content), "x");
}

} // namespace
