// The node information caches against the test application server: asked in
// one frame, loading while the connection works, ready or failed later.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "net_test_support.h"
#include "thinclient/core/core_node.h"
#include "thinclient/core/mtd_node_cache.h"
#include "thinclient/core/mtd_node_tasks.h"
#include "thinclient/core/shell_services.h"

namespace net_test {
namespace {

using core::NodeInfo;

class NodeCacheServerTest : public ConnectionFixture {};

TEST_F(NodeCacheServerTest, GlobalCacheTurnsLoadingIntoReadyOrFailed)
{
    loggedIn();
    core::NodeInfoCache& cache = core::globalNodeInfoCache;
    NodeInfo info;
    EXPECT_EQ(cache.getNodeInfo(101, info), 1);
    EXPECT_EQ(cache.getNodeInfo(101, info), 1);
    EXPECT_EQ(cache.getNodeInfo(999, info), 1);

    int frames = 0;
    ASSERT_TRUE(pump([&] {
        ++frames;
        return cache.isNodeInfoLoaded(101) && cache.isNodeInfoLoaded(999);
    }));
    EXPECT_GT(frames, 1) << "the answers come in later frames";

    ASSERT_EQ(cache.getNodeInfo(101, info), 0);
    EXPECT_EQ(info.id, 101);
    EXPECT_EQ(info.type, 11);
    EXPECT_EQ(info.parentId, 100);
    EXPECT_STREQ(info.name.c_str(), "Клиенты");

    EXPECT_EQ(cache.getNodeInfo(999, info), 2);
    EXPECT_EQ(info.id, 999);
    EXPECT_STREQ(info.name.c_str(), "");
    adt::LongString text, detail;
    ASSERT_TRUE(cache.getError(999, text, detail));
    EXPECT_STREQ(text.c_str(), "Узел не найден");
    EXPECT_EQ(cache.requestTasks().count(), 0u);

    const std::vector<std::string> lines = receiveLog(*server);
    int asked101 = 0;
    for (const std::string& line : lines)
        if (line.find("code=1 node=101 ") != std::string::npos)
            ++asked101;
    EXPECT_EQ(asked101, 1) << "two asks in one frame send one request";
}

TEST_F(NodeCacheServerTest, OptionsCacheAsksWithItsFlagsAndAgainAfterAPause)
{
    loggedIn();
    core::NodeInfoCacheWithOptions cache;
    NodeInfo info;
    EXPECT_EQ(cache.getNodeInfo(101, core::NodeInfoOptionPath | core::NodeInfoOptionPathIds, info), 1);
    EXPECT_EQ(cache.getNodeInfo(101, 0, info), 1);
    ASSERT_TRUE(pump([&] { return cache.isNodeInfoLoaded(101, 3) && cache.isNodeInfoLoaded(101, 0); }));

    core::frameTick = 50000;
    ASSERT_EQ(cache.getNodeInfo(101, 3, info), 0);
    EXPECT_STREQ(info.path.c_str(), "Демо/Справочники/Клиенты");
    ASSERT_EQ(info.pathIds.count(), 2u);
    EXPECT_EQ(info.pathIds[1], 100);
    ASSERT_EQ(cache.getNodeInfo(101, 0, info), 0);
    EXPECT_STREQ(info.path.c_str(), "");

    core::frameTick = 51001;
    EXPECT_EQ(cache.getNodeInfo(101, 3, info), 1);
    ASSERT_TRUE(pump([&] { return cache.isNodeInfoLoaded(101, 3); }));
    EXPECT_EQ(cache.getNodeInfo(101, 3, info), 0);
    EXPECT_STREQ(info.name.c_str(), "Клиенты");

    const std::vector<std::string> lines = receiveLog(*server);
    int withPath = 0;
    for (const std::string& line : lines)
        if (line.find("body 6 16 04 03 00 00 00") != std::string::npos)
            ++withPath;
    EXPECT_EQ(withPath, 2) << testing::PrintToString(lines);
}

} // namespace
} // namespace net_test
