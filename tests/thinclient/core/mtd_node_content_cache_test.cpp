// The node content cache with its requests answered by hand: batch chunks
// applied item by item (and their faults), a change announced while a
// request is out, callbacks that read from inside their completion, the
// connection a plain cache's requests go on, and the paths of disk copies.
#include "thinclient/core/mtd_node_content_cache.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/session_data.h"
#include "request_task_fixture.h"
#include "support/temp_dir.h"
#include "thinclient/core/mtd_node_cache.h"
#include "thinclient/core/mtd_node_tasks.h"
#include "thinclient/core/net_task.h"
#include "thinclient/core/request_task_catalogue.h"
#include "thinclient/core/shell_services.h"

namespace {

using core::NodeContentCache;
using core_test::B;

#define D_42 "\x00\x00\x00\x00\x00\x00\x45\x40"
#define D_43 "\x00\x00\x00\x00\x00\x80\x45\x40"
#define D_44 "\x00\x00\x00\x00\x00\x00\x46\x40"
#define D_45 "\x00\x00\x00\x00\x00\x80\x46\x40"
#define D_46 "\x00\x00\x00\x00\x00\x00\x47\x40"

std::string u32le(uint32_t v)
{
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<char>(v >> (8 * i));
    return out;
}

// One short item of the tagged stream.
std::string item(uint8_t tag, const std::string& payload)
{
    return std::string(1, char(tag)) + char(payload.size()) + payload;
}

// A text on the wire in its UTF-8 form: the marker bytes 07 0B, then UTF-8.
std::string wire(const std::string& utf8)
{
    return "\x07\x0B" + utf8;
}

uint32_t adler(const std::string& bytes)
{
    return static_cast<uint32_t>(
        adler32(adler32(0, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}

struct Sent {
    core::RequestCallbackTask* task;
    ::ServerConnection* connection;
};

class ContentCacheTest : public core_test::RequestTaskTest {
protected:
    void SetUp() override
    {
        RequestTaskTest::SetUp();
        current = this;
        const char* home = getenv("HOME");
        hadHome = home != nullptr;
        savedHome = home ? home : "";
        setenv("HOME", homeDir.path().c_str(), 1);
        static core::ConnectionServices hooks;
        hooks.addNetTask = [](::ServerConnection* connection, core::NetTask* task) {
            auto* callbackTask = dynamic_cast<core::RequestCallbackTask*>(task);
            ASSERT_NE(callbackTask, nullptr);
            current->sent.push_back(Sent{callbackTask, connection});
            current->queue.add(task);
        };
        core::installConnectionServices(&hooks);
        agentServerVersionNumber = agentVersionNumber(5, 2, 3034);
        core::frameTick = 100000;
    }
    void TearDown() override
    {
        if (hadHome)
            setenv("HOME", savedHome.c_str(), 1);
        else
            unsetenv("HOME");
        current = nullptr;
        RequestTaskTest::TearDown();
    }

    void frame() { queue.idle(); }

    // The batch of the frame, sent; its index in `sent`.
    size_t flushBatch()
    {
        EXPECT_TRUE(NodeContentCache::flush(0));
        return sent.size() - 1;
    }
    void chunk(size_t index, const std::string& bytes)
    {
        sendAndWrite(*sent[index].task);
        sent[index].task->processChunck(const_cast<char*>(bytes.data()), unsigned(bytes.size()));
    }
    std::string pendingBatchBody()
    {
        if (!NodeContentCache::_batchRequest)
            return "<none>";
        NodeContentCache::_batchRequest->writer.Flush();
        return core_test::bytesOf(NodeContentCache::_batchRequest->body);
    }

    inline static ContentCacheTest* current = nullptr;
    core::NetTaskQueue queue;
    std::vector<Sent> sent;
    vuro_test::TempDir homeDir;
    bool hadHome = false;
    std::string savedHome;
};

class Reader : public core::NodeCacheCallback {
public:
    Reader(NodeContentCache& cache, double id, std::vector<std::string>& journal)
        : _cache(cache), _id(id), _journal(journal)
    {
    }
    double nodeCache_ownerId() override { return 0; }
    double nodeCache_waitingNodeId() override { return _id; }
    void nodeCache_complete() override
    {
        adt::MemoryBuffer content;
        const int state = _cache.getContent(_id, content, nullptr);
        _journal.push_back(std::to_string(state) + ":" + core_test::bytesOf(content));
    }

private:
    NodeContentCache& _cache;
    double _id;
    std::vector<std::string>& _journal;
};

TEST_F(ContentCacheTest, BatchChunksAreAppliedItemByItem)
{
    NodeContentCache& runtime = core::globalRuntimeContentCache;
    NodeContentCache& translated = core::globalTranslatedContentCache;
    adt::MemoryBuffer content;
    runtime.getContent(42, content, nullptr);
    translated.getContent(43, content, nullptr);
    const size_t batch = flushBatch();
    EXPECT_EQ(sent[batch].task->query.requestCode, 554u);
    EXPECT_EQ(sent[batch].task->callback(), &runtime);

    core::frameTick = 123456;
    // Item 1 (42), item 4 (stamp 99), item 3 (the content).
    chunk(batch, B("\x01\x08" D_42 "\x04\x08\x63\x00\x00\x00\x00\x00\x00\x00" "\x03\x03" "abc"));
    const NodeContentCache::Item* item42 = runtime.findItem(42);
    ASSERT_NE(item42, nullptr);
    EXPECT_EQ(item42->state, 0);
    EXPECT_EQ(core_test::bytesOf(item42->content), "abc");
    EXPECT_EQ(item42->crc, adler("abc"));
    EXPECT_EQ(item42->stamp, 99);
    EXPECT_EQ(item42->answerTick, 123456u);

    // Item 9 (43), item 7 and item 8: a failure of the translated cache's entry.
    chunk(batch, B("\x09\x08" D_43) + item(7, wire("Нет доступа")) + item(8, "ACL"));
    const NodeContentCache::Item* item43 = translated.findItem(43);
    ASSERT_NE(item43, nullptr);
    EXPECT_EQ(item43->state, 2);
    adt::LongString text, detail;
    ASSERT_TRUE(translated.getError(43, text, detail));
    EXPECT_STREQ(text.c_str(), "Нет доступа");
    EXPECT_STREQ(detail.c_str(), "ACL");
    EXPECT_EQ(translated.getContent(43, content, nullptr), 2);

    // "Unchanged" (item 2) about a node the translated cache does not hold:
    // it asks for the node's translated content.
    chunk(batch, B("\x09\x08" D_44 "\x02\x00"));
    const NodeContentCache::Item* item44 = translated.findItem(44);
    ASSERT_NE(item44, nullptr);
    EXPECT_EQ(item44->state, 1);
    EXPECT_FALSE(item44->stale);
    EXPECT_EQ(pendingBatchBody(), B("\x01\x04\x01\x00\x00\x00" "\x02\x00" "\x05\x08" D_44));

    // Item 5 and its record, item 6: the global node information cache.
    chunk(batch, B("\x05\x08" D_45 "\x06\x10" "\x01\x08" D_45 "\x04\x04" "Tree"));
    core::NodeInfo info;
    ASSERT_TRUE(core::globalNodeInfoCache.findNodeInfo(45, info));
    EXPECT_STREQ(info.name.c_str(), "Tree");

    answer(*sent[batch].task, "");
    frame();
    EXPECT_EQ(runtime.findItem(0), nullptr) << "the batch names node 0, which is no entry";
    EXPECT_EQ(runtime.requestTasks().count(), 0u);
}

TEST_F(ContentCacheTest, FaultyChunkCancelsTheBatchAndFailsWhatIsStillLoading)
{
    struct Case {
        const char* what;
        std::string chunk;
        const char* logged;
    };
    const Case cases[] = {
        {"content before any node", B("\x03\x03" "abc"), "ASSERT: item "},
        {"unchanged before any node", B("\x02\x00"), "ASSERT: item "},
        {"a record without its item 6", B("\x05\x08" D_45 "\x03\x00"), "Invalid tag [need:6, but:3]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NodeContentCache::resetForTests();
        NodeContentCache& runtime = core::globalRuntimeContentCache;
        adt::MemoryBuffer content;
        runtime.getContent(42, content, nullptr);
        runtime.getContent(46, content, nullptr);
        const size_t batch = flushBatch();
        chunk(batch, B("\x01\x08" D_42 "\x03\x02" "ok"));
        chunk(batch, c.chunk);
        frame();
        EXPECT_TRUE(log.contains(adt::LogError, c.logged));
        EXPECT_EQ(runtime.getContent(42, content, nullptr), 0) << "what came before the fault stays";
        EXPECT_EQ(core_test::bytesOf(content), "ok");
        EXPECT_EQ(runtime.getContent(46, content, nullptr), 2);
        adt::LongString text, detail;
        ASSERT_TRUE(runtime.getError(46, text, detail));
        EXPECT_EQ(std::string(text.c_str()).rfind("Запрос прерван", 0), 0u) << text.c_str();
        EXPECT_EQ(runtime.findItem(0), nullptr);
    }
}

TEST_F(ContentCacheTest, ChangeAnnouncedWhileLoadingForcesACheckAfterTheAnswer)
{
    NodeContentCache& cache = core::globalBinaryContentCache;
    adt::MemoryBuffer content;
    ASSERT_EQ(cache.getContent(42, content, nullptr), 1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].task->query.requestCode, 10u);
    NodeContentCache::refresh(42);
    NodeContentCache::refresh(77);
    answer(*sent[0].task, "first");
    frame();
    EXPECT_TRUE(cache.findItem(42)->stale);

    EXPECT_EQ(cache.getContent(42, content, nullptr), 1);
    ASSERT_EQ(sent.size(), 2u);
    auto* check = sent[1].task;
    EXPECT_EQ(check->query.requestCode, 88u);
    // Items 1 (checksum), 4 (size), 7 (kind 0).
    EXPECT_EQ(core_test::bytesOf(check->query.body, check->query.bodySize),
              "\x01\x04" + u32le(adler("first")) + B("\x04\x04\x05\x00\x00\x00" "\x07\x04\x00\x00\x00\x00"));
    // No item 2 in the reply: the content has not changed.
    answer(*check, "");
    frame();
    EXPECT_EQ(cache.getContent(42, content, nullptr), 0);
    EXPECT_EQ(core_test::bytesOf(content), "first");

    NodeContentCache::refresh();
    EXPECT_EQ(cache.getContent(42, content, nullptr), 1) << "refresh of everything marks it too";
    answer(*sent[2].task, B("\x02\x06" "second"));
    frame();
    EXPECT_EQ(cache.getContent(42, content, nullptr), 0);
    EXPECT_EQ(core_test::bytesOf(content), "second");
    EXPECT_EQ(cache.findItem(42)->crc, adler("second"));
}

TEST_F(ContentCacheTest, CallbacksReadTheContentFromInsideTheirCompletion)
{
    NodeContentCache& cache = core::globalBinaryContentCache;
    std::vector<std::string> journal;
    cache.getContent(adt::SharedPtr<core::NodeCacheCallback>(new Reader(cache, 42, journal)));
    cache.getContent(adt::SharedPtr<core::NodeCacheCallback>(new Reader(cache, 42, journal)));
    ASSERT_EQ(sent.size(), 1u);
    NodeContentCache::refresh(42);
    answer(*sent[0].task, "bytes");
    frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"0:bytes", "0:bytes"}))
        << "served from the entry although a change was announced meanwhile";
    EXPECT_EQ(sent.size(), 1u);

    // Marked: the callback waits for the check.
    cache.getContent(adt::SharedPtr<core::NodeCacheCallback>(new Reader(cache, 42, journal)));
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(journal.size(), 2u);
    answer(*sent[1].task, "");
    frame();
    EXPECT_EQ(journal.back(), "0:bytes");

    // Fresh: told at once.
    cache.getContent(adt::SharedPtr<core::NodeCacheCallback>(new Reader(cache, 42, journal)));
    EXPECT_EQ(journal.size(), 4u);
    EXPECT_EQ(sent.size(), 2u);

    // A failure tells the waiting callback too.
    cache.getContent(adt::SharedPtr<core::NodeCacheCallback>(new Reader(cache, 43, journal)));
    fail(*sent[2].task, "Узел не найден", "", "");
    frame();
    EXPECT_EQ(journal.back(), "2:");
}

TEST_F(ContentCacheTest, PlainCacheRequestsGoOnTheConnectionGiven)
{
    auto* given = reinterpret_cast<::ServerConnection*>(0x1000);
    NodeContentCache& plain = core::globalBinaryContentCache;
    adt::MemoryBuffer content;
    plain.getContent(given, 42, content, nullptr);
    plain.getContent(43, content, nullptr);
    core::globalRuntimeContentCache.getContent(given, 44, content, nullptr);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].connection, given);
    EXPECT_EQ(sent[1].connection, nullptr);
    EXPECT_NE(NodeContentCache::_batchRequest, nullptr) << "a batching cache puts it into the frame's batch";
    ASSERT_EQ(NodeContentCache::flush(0), true);
    EXPECT_EQ(sent.back().connection, nullptr) << "the batch goes on the global connection";
}

TEST_F(ContentCacheTest, DiskCopyPathsByKindAndId)
{
    const std::string folder = homeDir.path() + "/.cache/vuro-client/node-content";
    struct Case {
        int type;
        double id;
        const char* bucket;
        const char* name;
    };
    // Buckets worked out by hand: the XOR of the id's two 32-bit halves, mod 97.
    const Case cases[] = {
        {0, 105, "82", "105.node.bin"},  // 0x405a4000 % 97
        {1, 105, "82", "105.node.trn"},
        {2, 105, "82", "105.node.cfg"},
        {3, 105, "82", "105.node.run"},
        {4, 105, "82", "105.node.dsl"},
        {5, 105, "82", "105.nod"},
        {-1, 105, "82", "105.nod"},
        {0, 1.5, "30", "1.5.node.bin"},  // 0x3ff80000 % 97
        {0, -7, "61", "-7.node.bin"},    // 0xc01c0000 % 97
        {0, 0, "00", "0.node.bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NodeContentCache cache(core::NodeContentType(c.type), false);
        adt::LongString path;
        std::string bucket = folder + "/" + c.bucket;
        rmdir(bucket.c_str());
        EXPECT_FALSE(cache.getContentDiskCachePath(c.id, path, core::ReadRule)) << "reading creates nothing";
        ASSERT_TRUE(cache.getContentDiskCachePath(c.id, path, core::WriteRule));
        EXPECT_EQ(std::string(path.c_str()), bucket + "/" + c.name);
        struct stat st;
        ASSERT_EQ(lstat(bucket.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        ASSERT_TRUE(cache.getContentDiskCachePath(c.id, path, core::ReadRule));
        cache.diskCache = false;
        EXPECT_FALSE(cache.getContentDiskCachePath(c.id, path, core::WriteRule));
    }
}

TEST_F(ContentCacheTest, WithoutAHomeCopiesGoToTheUsersOwnTemporaryFolderOnly)
{
    vuro_test::TempDir tmp;
    const char* oldTmp = getenv("TMPDIR");
    const std::string savedTmp = oldTmp ? oldTmp : "";
    setenv("TMPDIR", tmp.path().c_str(), 1);
    unsetenv("HOME");
    const std::string userFolder = tmp.path() + "/vuro-client-" + std::to_string(geteuid());

    for (mode_t mode : {mode_t(0700), mode_t(0777)}) {
        SCOPED_TRACE(mode);
        NodeContentCache::resetForTests();
        std::filesystem::remove_all(userFolder);
        ASSERT_EQ(mkdir(userFolder.c_str(), 0700), 0);
        ASSERT_EQ(chmod(userFolder.c_str(), mode), 0);
        NodeContentCache cache(core::PlainNodeContent, false);
        adt::LongString path;
        const bool built = cache.getContentDiskCachePath(105, path, core::WriteRule);
        if (mode == 0700) {
            ASSERT_TRUE(built);
            EXPECT_EQ(std::string(path.c_str()), userFolder + "/vuro-client/node-content/82/105.node.bin");
        } else {
            EXPECT_FALSE(built) << "a folder others may enter is not ours";
            EXPECT_FALSE(std::filesystem::exists(userFolder + "/vuro-client"));
        }
    }
    if (oldTmp)
        setenv("TMPDIR", savedTmp.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

TEST_F(ContentCacheTest, FailedWriteIsLoggedAndEndsDiskCopiesOfThatCache)
{
    NodeContentCache cache(core::PlainNodeContent, false);
    adt::LongString path;
    ASSERT_TRUE(cache.getContentDiskCachePath(105, path, core::WriteRule));
    const std::string bucket = std::string(path.c_str()).substr(0, std::string(path.c_str()).rfind('/'));
    ASSERT_EQ(rmdir(bucket.c_str()), 0);
    homeDir.write(bucket.substr(homeDir.path().size() + 1), "a file where the folder goes");

    adt::MemoryBuffer content;
    cache.getContent(105, content, nullptr);
    answer(*sent[0].task, std::string(300, 'z'));
    frame();
    EXPECT_EQ(cache.getContent(105, content, nullptr), 0);
    EXPECT_EQ(content.Size(), 300u);
    EXPECT_FALSE(cache.diskCache);
    EXPECT_TRUE(log.contains(adt::LogError, bucket));
    EXPECT_TRUE(core::globalBinaryContentCache.diskCache) << "other caches go on";
}

} // namespace
