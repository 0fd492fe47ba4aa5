// The node content caches against the test application server, frame by
// frame as the frame loop drives them (three flushes of the batch a frame):
// loading turns into ready or failed, questions of a frame share one batch
// on newer servers, contents stay fresh for 60 s, change notifications mark
// them for a check, a failed or cancelled batch fails what it asked, and
// disk copies are real files in a temporary HOME.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "adt/adt_buffer.h"
#include "net_test_support.h"
#include "support/temp_dir.h"
#include "thinclient/core/mtd_node_cache.h"
#include "thinclient/core/mtd_node_content_cache.h"
#include "thinclient/core/mtd_node_tasks.h"
#include "thinclient/core/shell_services.h"

namespace net_test {
namespace {

using core::NodeContentCache;

constexpr int64_t Stamp105 = 20261217093000;

std::string demoNode(const std::string& name)
{
    return readFile(testserver_test::demoFixtures() + "/nodes/" + name);
}

std::string bytesOf(const adt::MemoryBuffer& buffer)
{
    return std::string(reinterpret_cast<const char*>(buffer.Data()), buffer.Size());
}

uint32_t adler(const std::string& bytes)
{
    return static_cast<uint32_t>(
        adler32(adler32(0, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}

// The sub-folder of a node's disk copy, worked out here from the id's bytes:
// the XOR of its two 32-bit halves, modulo 97, in two digits.
std::string bucketOf(double id)
{
    uint32_t halves[2];
    std::memcpy(halves, &id, 8);
    char text[4];
    std::snprintf(text, sizeof text, "%02u", (halves[0] ^ halves[1]) % 97u);
    return text;
}

// The questions of a batch as the client must write them.
std::string contentQuestion(double id, bool translated)
{
    return hex("01 04 01 00 00 00") + (translated ? hex("02 00") : "") + hex("05 08") + f64le(id);
}
std::string ifModifiedQuestion(double id, uint32_t size, uint32_t crc)
{
    return hex("01 04 02 00 00 00 04 04") + u32le(size) + hex("03 04") + u32le(crc) + hex("05 08") + f64le(id);
}
std::string recordQuestion(double id)
{
    return hex("01 04 04 00 00 00 05 08") + f64le(id);
}

// Bytes as the receive log shows them: hex of at most 64 bytes, then " ...".
std::string asLogged(const std::string& bytes)
{
    return bytes.size() <= 64 ? toHex(bytes) : toHex(bytes.substr(0, 64)) + " ...";
}

// The bodies the server received for requests of a code, in order, as the
// receive log shows them.
std::vector<std::string> bodiesOf(const std::vector<std::string>& lines, uint32_t code)
{
    std::vector<std::string> bodies;
    const std::string wanted = " code=" + std::to_string(code) + " ";
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i].find(" 1 request ") == std::string::npos || lines[i].find(wanted) == std::string::npos)
            continue;
        const std::string& next = lines[i + 1];
        size_t at = next.find(" 3 body ");
        if (at == std::string::npos)
            continue;
        const size_t hexAt = next.find(' ', at + 8);
        bodies.push_back(hexAt == std::string::npos ? "" : next.substr(hexAt + 1));
    }
    return bodies;
}

int modeOf(const std::string& path)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

class Waiter : public core::NodeCacheCallback {
public:
    Waiter(double owner, double id, std::vector<std::string>& journal, std::string name)
        : _owner(owner), _id(id), _journal(journal), _name(std::move(name))
    {
    }
    double nodeCache_ownerId() override { return _owner; }
    double nodeCache_waitingNodeId() override { return _id; }
    void nodeCache_complete() override { _journal.push_back(_name); }

private:
    double _owner, _id;
    std::vector<std::string>& _journal;
    std::string _name;
};

class NodeContentCacheServerTest : public ConnectionFixture {
protected:
    void SetUp() override
    {
        ConnectionFixture::SetUp();
        for (Saved& s : saved) {
            const char* value = getenv(s.name);
            s.had = value != nullptr;
            s.value = value ? value : "";
        }
        home = std::make_unique<vuro_test::TempDir>();
        setenv("HOME", home->path().c_str(), 1);
        unsetenv("XDG_CACHE_HOME");
    }
    void TearDown() override
    {
        ConnectionFixture::TearDown();
        for (const Saved& s : saved) {
            if (s.had)
                setenv(s.name, s.value.c_str(), 1);
            else
                unsetenv(s.name);
        }
    }

    // Frames as the frame loop runs them: the batch of the frame is flushed
    // before the condition is looked at.
    bool frames(const std::function<bool()>& done)
    {
        return pump([&] {
            for (int i = 0; i < 3; ++i)
                NodeContentCache::flush(0);
            return done();
        });
    }

    static bool answered(NodeContentCache& cache, double id)
    {
        const NodeContentCache::Item* item = cache.findItem(id);
        return item && item->state != 1;
    }

    // Time passes without frames: the clock and the frame tick move together.
    void later(uint32_t ms)
    {
        clock.advance(ms);
        core::frameTick += ms;
    }

    std::string cacheFolder() const { return home->path() + "/.cache/vuro-client/node-content"; }
    std::string copyPath(double id, const char* ext) const
    {
        char name[64];
        std::snprintf(name, sizeof name, "%.0f", id);
        return cacheFolder() + "/" + bucketOf(id) + "/" + name + ext;
    }

    // The demo fixtures with further nodes: (id, content) pairs.
    std::string fixturesWith(const std::vector<std::pair<int, std::string>>& nodes)
    {
        namespace fs = std::filesystem;
        fixtures = std::make_unique<vuro_test::TempDir>();
        fs::copy(testserver_test::demoFixtures(), fixtures->path(), fs::copy_options::recursive);
        for (const auto& [id, content] : nodes) {
            const std::string record = item(1, f64le(id)) + item(2, std::string("\x0F\x00\x00\x00", 4)) +
                                       item(3, f64le(0)) + item(4, "N" + std::to_string(id));
            fixtures->write("nodes/" + std::to_string(id) + ".info", record);
            fixtures->write("nodes/" + std::to_string(id) + ".content", content);
        }
        return fixtures->path();
    }

    std::unique_ptr<vuro_test::TempDir> home;
    std::unique_ptr<vuro_test::TempDir> fixtures;
    struct Saved {
        const char* name;
        bool had;
        std::string value;
    };
    Saved saved[2] = {{"HOME", false, {}}, {"XDG_CACHE_HOME", false, {}}};
};

TEST_F(NodeContentCacheServerTest, PlainCacheTurnsLoadingIntoReadyOrFailed)
{
    loggedIn();
    NodeContentCache& cache = core::globalBinaryContentCache;
    adt::MemoryBuffer content;
    long stamp = -1;
    EXPECT_EQ(cache.getContent(102, content, &stamp), 1);
    EXPECT_EQ(cache.getContent(102, content, &stamp), 1);
    EXPECT_EQ(cache.getContent(999, content, &stamp), 1);
    EXPECT_EQ(cache.loadContent(105), 1);
    EXPECT_EQ(stamp, -1) << "nothing is written while loading";
    EXPECT_EQ(NodeContentCache::_batchRequest, nullptr) << "the plain cache does not batch";
    EXPECT_TRUE(NodeContentCache::loading());

    int count = 0;
    ASSERT_TRUE(frames([&] {
        ++count;
        return answered(cache, 102) && answered(cache, 999) && answered(cache, 105);
    }));
    EXPECT_GT(count, 1) << "the answers come in later frames";
    EXPECT_FALSE(NodeContentCache::loading());

    ASSERT_EQ(cache.getContent(102, content, &stamp), 0);
    EXPECT_EQ(bytesOf(content), demoNode("102.content"));
    EXPECT_EQ(stamp, 0);
    ASSERT_EQ(cache.getContent(105, content, &stamp), 0);
    EXPECT_EQ(bytesOf(content), demoNode("105.content"));
    EXPECT_EQ(stamp, Stamp105) << "the stamp of the reply's result information";

    EXPECT_EQ(cache.getContent(999, content, &stamp), 2);
    EXPECT_EQ(content.Size(), 0u);
    adt::LongString text, detail;
    ASSERT_TRUE(cache.getError(999, text, detail));
    EXPECT_STREQ(text.c_str(), "Узел не найден");
    EXPECT_FALSE(cache.getError(102, text, detail));

    const std::vector<std::string> lines = receiveLog(*server);
    EXPECT_EQ(countLines(lines, "code=10 node=102 "), 1) << "two asks in one frame, one request";
    EXPECT_EQ(countLines(lines, "code=10 node=999 "), 1);
    EXPECT_EQ(countLines(lines, "code=554"), 0);
}

TEST_F(NodeContentCacheServerTest, BatchingCachesShareOneRequestPerFlush)
{
    loggedIn();
    NodeContentCache& runtime = core::globalRuntimeContentCache;
    NodeContentCache& translated = core::globalTranslatedContentCache;
    std::vector<std::string> journal;
    adt::MemoryBuffer content;
    EXPECT_EQ(runtime.getContent(101, content, nullptr), 1);
    EXPECT_EQ(runtime.getContent(101, content, nullptr), 1);
    runtime.getContent(adt::SharedPtr<core::NodeCacheCallback>(new Waiter(7777, 105, journal, "first")));
    runtime.getContent(adt::SharedPtr<core::NodeCacheCallback>(new Waiter(8888, 105, journal, "second")));
    EXPECT_EQ(translated.getContent(101, content, nullptr), 1);
    core::globalNodeInfoCache.cacheNodeInfo(103);

    ASSERT_NE(NodeContentCache::_batchRequest, nullptr);
    EXPECT_EQ(NodeContentCache::_batchRequest->formId, 7777) << "the first waiting callback names the owner";
    EXPECT_TRUE(NodeContentCache::flush(42));
    EXPECT_FALSE(NodeContentCache::flush(0)) << "nothing left to send";
    EXPECT_TRUE(NodeContentCache::loading());
    EXPECT_EQ(runtime.requestTasks().count(), 1u) << "the batch reports to the runtime cache";

    ASSERT_TRUE(frames([&] {
        return answered(runtime, 101) && answered(runtime, 105) && answered(translated, 101) &&
               core::globalNodeInfoCache.isNodeInfoLoaded(103) && !NodeContentCache::loading();
    }));
    EXPECT_EQ(journal, (std::vector<std::string>{"first", "second"}));

    long stamp = -1;
    ASSERT_EQ(runtime.getContent(101, content, &stamp), 0);
    EXPECT_EQ(bytesOf(content), demoNode("101.content"));
    ASSERT_EQ(runtime.getContent(105, content, &stamp), 0);
    EXPECT_EQ(bytesOf(content), demoNode("105.content"));
    EXPECT_EQ(stamp, Stamp105);
    ASSERT_EQ(translated.getContent(101, content, &stamp), 0);
    EXPECT_EQ(bytesOf(content), demoNode("101.translated"));
    core::NodeInfo info;
    ASSERT_TRUE(core::globalNodeInfoCache.findNodeInfo(103, info));
    EXPECT_STREQ(info.name.c_str(), "Общий модуль");
    EXPECT_EQ(runtime.findItem(0), nullptr) << "the batch's own node 0 is no entry";

    const std::vector<std::string> lines = receiveLog(*server);
    const std::vector<std::string> batches = bodiesOf(lines, 554);
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0], asLogged(contentQuestion(101, false) + contentQuestion(105, false) +
                                   contentQuestion(101, true) + recordQuestion(103)));
    EXPECT_EQ(countLines(lines, "code=10 "), 0);
    EXPECT_EQ(countLines(lines, "code=574"), 0);
}

TEST_F(NodeContentCacheServerTest, ServerOfVersion546GetsARequestPerQuestion)
{
    loggedIn({"server-version=5.2.546"});
    NodeContentCache& runtime = core::globalRuntimeContentCache;
    adt::MemoryBuffer content;
    EXPECT_EQ(runtime.getContent(101, content, nullptr), 1);
    EXPECT_EQ(core::globalTranslatedContentCache.getContent(101, content, nullptr), 1);
    core::globalNodeInfoCache.cacheNodeInfo(103);
    EXPECT_EQ(NodeContentCache::_batchRequest, nullptr);
    EXPECT_FALSE(NodeContentCache::flush(0));
    EXPECT_FALSE(NodeContentCache::loading()) << "never loading against an old server";

    ASSERT_TRUE(frames([&] { return answered(runtime, 101) && answered(core::globalTranslatedContentCache, 101); }));
    ASSERT_EQ(runtime.getContent(101, content, nullptr), 0);
    EXPECT_EQ(bytesOf(content), demoNode("101.content"));
    ASSERT_EQ(core::globalTranslatedContentCache.getContent(101, content, nullptr), 0);
    EXPECT_EQ(bytesOf(content), demoNode("101.translated"));
    EXPECT_FALSE(core::globalNodeInfoCache.isNodeInfoLoaded(103)) << "no record is asked in advance";

    const std::vector<std::string> lines = receiveLog(*server);
    EXPECT_EQ(countLines(lines, "code=10 node=101 "), 1);
    EXPECT_EQ(countLines(lines, "code=13 node=101 "), 1);
    EXPECT_EQ(countLines(lines, "code=554"), 0);
}

TEST_F(NodeContentCacheServerTest, RuntimeContentOfANewServerWithoutBatchesUsesItsOwnRequest)
{
    loggedIn();
    NodeContentCache cache(core::RuntimeNodeContent, false);
    adt::MemoryBuffer content;
    EXPECT_EQ(cache.getContent(serverConnection, 105, content, nullptr), 1);
    ASSERT_TRUE(frames([&] { return answered(cache, 105); }));
    ASSERT_EQ(cache.getContent(105, content, nullptr), 0);
    EXPECT_EQ(bytesOf(content), demoNode("105.content")) << "request 574 carries the content";
    EXPECT_EQ(countLines(receiveLog(*server), "code=574 node=105 "), 1);
}

TEST_F(NodeContentCacheServerTest, ContentIsFreshForSixtySecondsThenChecked)
{
    struct Case {
        NodeContentCache* cache;
        uint32_t checkCode;
    };
    const Case cases[] = {{&core::globalRuntimeContentCache, 554}, {&core::globalBinaryContentCache, 88}};
    loggedIn();
    const std::string expected = demoNode("105.content");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.checkCode);
        NodeContentCache& cache = *c.cache;
        adt::MemoryBuffer content;
        ASSERT_EQ(cache.getContent(105, content, nullptr), 1);
        ASSERT_TRUE(frames([&] { return answered(cache, 105) && !NodeContentCache::loading(); }));
        const uint32_t answeredAt = cache.findItem(105)->answerTick;
        EXPECT_EQ(answeredAt, core::frameTick);

        later(60000);
        EXPECT_EQ(cache.getContent(105, content, nullptr), 0) << "60000 ms after the answer it is still served";
        later(1);
        content.Clear();
        long stamp = -1;
        EXPECT_EQ(cache.getContent(105, content, &stamp), 1) << "at 60001 ms it is checked";
        EXPECT_EQ(content.Size(), 0u) << "untouched while checked";
        EXPECT_EQ(stamp, Stamp105);
        ASSERT_TRUE(frames([&] { return answered(cache, 105) && !NodeContentCache::loading(); }));
        ASSERT_EQ(cache.getContent(105, content, nullptr), 0);
        EXPECT_EQ(bytesOf(content), expected) << "unchanged: the bytes held";
        EXPECT_NE(cache.findItem(105)->answerTick, answeredAt);
    }

    const std::vector<std::string> lines = receiveLog(*server);
    const std::vector<std::string> batches = bodiesOf(lines, 554);
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[1], asLogged(ifModifiedQuestion(105, uint32_t(expected.size()), adler(expected))));
    const std::vector<std::string> checks = bodiesOf(lines, 88);
    ASSERT_EQ(checks.size(), 1u);
    // Items 1 (checksum), 4 (size) and 7 (kind 0).
    EXPECT_EQ(checks[0], toHex(hex("01 04") + u32le(adler(expected)) + hex("04 04") +
                               u32le(uint32_t(expected.size())) + hex("07 04 00 00 00 00")));
}

TEST_F(NodeContentCacheServerTest, ChangeNotificationsMarkContentsForAnotherCheck)
{
    loggedIn({"notify"});
    NodeContentCache& cache = core::globalBinaryContentCache;
    adt::MemoryBuffer content;
    ASSERT_EQ(cache.getContent(103, content, nullptr), 1);
    // The notification comes right behind the reply, often while the entry
    // is still loading: the answer must not wipe the mark out.
    ASSERT_TRUE(frames([&] {
        const NodeContentCache::Item* item = cache.findItem(103);
        return item && item->state == 0 && item->stale;
    }));
    EXPECT_EQ(cache.getContent(103, content, nullptr), 1) << "marked: asked again at once";
    ASSERT_TRUE(frames([&] { return answered(cache, 103); }));
    EXPECT_EQ(countLines(receiveLog(*server), "code=88 node=103 "), 1);
    // The mark is for this node only, and a notification sends nothing.
    EXPECT_EQ(cache.findItem(102), nullptr);
}

TEST_F(NodeContentCacheServerTest, FailedBatchFailsEveryEntryItNamedWithTheRequestsTexts)
{
    loggedIn({"fail=554"});
    NodeContentCache& runtime = core::globalRuntimeContentCache;
    NodeContentCache& translated = core::globalTranslatedContentCache;
    std::vector<std::string> journal;
    adt::MemoryBuffer content;
    runtime.getContent(101, content, nullptr);
    translated.getContent(101, content, nullptr);
    runtime.getContent(adt::SharedPtr<core::NodeCacheCallback>(new Waiter(1, 105, journal, "waiter")));
    ASSERT_TRUE(frames([&] { return answered(runtime, 101) && answered(translated, 101) && answered(runtime, 105); }));
    EXPECT_EQ(journal, std::vector<std::string>{"waiter"});
    EXPECT_EQ(runtime.findItem(0), nullptr);
    EXPECT_EQ(translated.findItem(0), nullptr);

    for (NodeContentCache* cache : {&runtime, &translated}) {
        adt::LongString text, detail;
        EXPECT_EQ(cache->getContent(101, content, nullptr), 2);
        ASSERT_TRUE(cache->getError(101, text, detail));
        EXPECT_STREQ(text.c_str(), "Ошибка выполнения запроса");
        EXPECT_STREQ(detail.c_str(), "Код запроса: 554");
    }

    // A minute later the failed entry is asked for afresh, not "if modified".
    later(60001);
    EXPECT_EQ(runtime.getContent(105, content, nullptr), 1);
    ASSERT_TRUE(frames([&] { return answered(runtime, 105); }));
    const std::vector<std::string> batches = bodiesOf(receiveLog(*server), 554);
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[1], asLogged(contentQuestion(105, false)));
}

TEST_F(NodeContentCacheServerTest, CancelledBatchFailsItsEntriesToo)
{
    loggedIn({"hold"});
    NodeContentCache& runtime = core::globalRuntimeContentCache;
    adt::MemoryBuffer content;
    runtime.getContent(101, content, nullptr);
    runtime.getContent(103, content, nullptr);
    ASSERT_TRUE(NodeContentCache::flush(0));
    ASSERT_TRUE(pump([&] { return countLines(receiveLog(*server), "code=554") == 1; }));
    EXPECT_EQ(runtime.getContent(101, content, nullptr), 1);

    runtime.cancelRequests(nullptr);
    ASSERT_TRUE(frames([&] { return answered(runtime, 101) && answered(runtime, 103); }));
    for (double id : {101.0, 103.0}) {
        adt::LongString text, detail;
        EXPECT_EQ(runtime.getContent(id, content, nullptr), 2);
        ASSERT_TRUE(runtime.getError(id, text, detail));
        EXPECT_EQ(std::string(text.c_str()).rfind("Запрос прерван", 0), 0u) << text.c_str();
    }
    EXPECT_EQ(runtime.findItem(0), nullptr);
    EXPECT_FALSE(NodeContentCache::loading());
}

// ---- disk copies

TEST_F(NodeContentCacheServerTest, ContentsFrom256BytesAreKeptAsPrivateFiles)
{
    const std::string of255(255, 'a'), of256(256, 'b');
    loggedIn({}, {"--fixtures", fixturesWith({{300, of255}, {301, of256}})});
    struct Case {
        NodeContentCache* cache;
        const char* ext;
    };
    const Case cases[] = {{&core::globalBinaryContentCache, ".node.bin"},
                          {&core::globalRuntimeContentCache, ".node.run"},
                          {&core::globalTranslatedContentCache, ".node.trn"}};
    adt::MemoryBuffer content;
    for (const Case& c : cases) {
        for (double id : {300.0, 301.0, 105.0})
            c.cache->getContent(id, content, nullptr);
    }
    ASSERT_TRUE(frames([&] {
        for (const Case& c : cases)
            for (double id : {300.0, 301.0, 105.0})
                if (!answered(*c.cache, id))
                    return false;
        return true;
    }));

    EXPECT_EQ(modeOf(cacheFolder()), 0700);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ext);
        EXPECT_EQ(modeOf(copyPath(300, c.ext)), -1) << "255 bytes are never written";
        EXPECT_EQ(vuro_test::TempDir::read(copyPath(301, c.ext)), of256);
        EXPECT_EQ(modeOf(copyPath(301, c.ext)), 0600);
        EXPECT_EQ(vuro_test::TempDir::read(copyPath(105, c.ext)), demoNode("105.content"));
        EXPECT_EQ(modeOf(cacheFolder() + "/" + bucketOf(105)), 0700);
        EXPECT_TRUE(c.cache->diskCache);
    }
}

TEST_F(NodeContentCacheServerTest, DiskCopyIsServedAfterTheServerSaysUnchanged)
{
    loggedIn();
    const std::string copy = demoNode("105.content");
    home->write(copyPath(105, ".node.run").substr(home->path().size() + 1), copy);
    NodeContentCache& runtime = core::globalRuntimeContentCache;

    runtime.cacheContent(105);
    const NodeContentCache::Item* item = runtime.findItem(105);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->state, 1) << "the copy is checked first";
    EXPECT_EQ(item->answerTick, 0u);
    adt::MemoryBuffer content;
    EXPECT_EQ(runtime.getContent(105, content, nullptr), 1);

    ASSERT_TRUE(frames([&] {
        return answered(runtime, 105) && core::globalNodeInfoCache.isNodeInfoLoaded(105) &&
               !NodeContentCache::loading();
    }));
    long stamp = 0;
    ASSERT_EQ(runtime.getContent(105, content, &stamp), 0);
    EXPECT_EQ(bytesOf(content), copy);
    EXPECT_EQ(stamp, Stamp105);
    const std::vector<std::string> batches = bodiesOf(receiveLog(*server), 554);
    ASSERT_EQ(batches.size(), 1u);
    // The node's record rides along with the check of a copy never answered.
    EXPECT_EQ(batches[0], asLogged(recordQuestion(105) + ifModifiedQuestion(105, uint32_t(copy.size()), adler(copy))));
}

TEST_F(NodeContentCacheServerTest, OutdatedDiskCopyIsReplacedByTheServersContent)
{
    loggedIn();
    const std::string current = demoNode("105.content");
    const std::string outdated(current.size() + 500, 'x');
    const std::string path = copyPath(105, ".node.bin");
    home->write(path.substr(home->path().size() + 1), outdated);
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    NodeContentCache& cache = core::globalBinaryContentCache;

    adt::MemoryBuffer content;
    EXPECT_EQ(cache.getContent(105, content, nullptr), 1);
    ASSERT_TRUE(frames([&] { return answered(cache, 105); }));
    ASSERT_EQ(cache.getContent(105, content, nullptr), 0);
    EXPECT_EQ(bytesOf(content), current);
    EXPECT_EQ(vuro_test::TempDir::read(path), current) << "rewritten and cut to the new size";
    EXPECT_EQ(modeOf(path), 0600);
    const std::vector<std::string> checks = bodiesOf(receiveLog(*server), 88);
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0].substr(0, 35), toHex(hex("01 04") + u32le(adler(outdated)) + hex("04 04") +
                                              u32le(uint32_t(outdated.size()))));
}

TEST_F(NodeContentCacheServerTest, LinksInTheCacheFolderAreNeverFollowed)
{
    loggedIn();
    const std::string planted(400, 'p');
    vuro_test::TempDir elsewhere;
    const std::string target = elsewhere.write("target", planted);
    const std::string bucket = cacheFolder() + "/" + bucketOf(105);
    struct Case {
        const char* what;
        std::string link;
        std::string to;
    };
    const Case cases[] = {
        {"a link in place of the copy", copyPath(105, ".node.bin"), target},
        {"a link in place of the sub-folder", bucket, elsewhere.path()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NodeContentCache::resetForTests();
        std::filesystem::remove_all(cacheFolder());
        std::filesystem::create_directories(bucket);
        if (c.link == bucket)
            std::filesystem::remove(bucket);
        ASSERT_EQ(symlink(c.to.c_str(), c.link.c_str()), 0);
        elsewhere.write("105.node.bin", planted);

        NodeContentCache& cache = core::globalBinaryContentCache;
        adt::MemoryBuffer content;
        EXPECT_EQ(cache.getContent(105, content, nullptr), 1);
        ASSERT_NE(cache.findItem(105), nullptr);
        EXPECT_EQ(cache.findItem(105)->content.Size(), 0u) << "nothing read through the link";
        ASSERT_TRUE(frames([&] { return answered(cache, 105); }));
        ASSERT_EQ(cache.getContent(105, content, nullptr), 0);
        EXPECT_EQ(bytesOf(content), demoNode("105.content")) << "served from memory all the same";
        EXPECT_FALSE(cache.diskCache) << "the copy could not be written";
        EXPECT_EQ(vuro_test::TempDir::read(target), planted);
        EXPECT_EQ(vuro_test::TempDir::read(elsewhere.file("105.node.bin")), planted);
    }
    EXPECT_TRUE(log.contains(adt::LogError, "105.node.bin"));
    const std::vector<std::string> lines = receiveLog(*server);
    EXPECT_EQ(countLines(lines, "code=10 node=105 "), 2) << "asked for whole, never checked against the link";
    EXPECT_EQ(countLines(lines, "code=88"), 0);
}

} // namespace
} // namespace net_test
