// The node draw information cache against the test application server: the
// first ask loads, later frames draw the node's record, a missing node is
// drawn empty and never asked again.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "net_test_support.h"
#include "thinclient/core/core_node.h"
#include "thinclient/core/mtd_node_draw_cache.h"

namespace net_test {
namespace {

using core::NodeDrawInfo;

class NodeDrawCacheServerTest : public ConnectionFixture {};

TEST_F(NodeDrawCacheServerTest, GlobalCacheDrawsLoadedAndMissingNodes)
{
    loggedIn();
    core::NodeDrawInfoCache& cache = core::nodeDrawInfoCache;
    NodeDrawInfo info;
    EXPECT_FALSE(cache.getDrawInfo(101, info));
    EXPECT_EQ(info.id, 0) << "the first ask leaves the record alone";
    EXPECT_FALSE(cache.getDrawInfo(101, info));
    EXPECT_TRUE(cache.cacheDrawInfo(999));

    NodeDrawInfo client, missing;
    int frames = 0;
    ASSERT_TRUE(pump([&] {
        ++frames;
        return cache.getDrawInfo(101, client) && cache.getDrawInfo(999, missing);
    }));
    EXPECT_GT(frames, 1) << "the answers come in later frames";

    EXPECT_EQ(client.id, 101);
    EXPECT_EQ(client.type, 11);
    EXPECT_EQ(client.imageId, 4) << "the form type's image";
    EXPECT_STREQ(client.name.c_str(), "Клиенты");

    EXPECT_EQ(missing.id, 999);
    EXPECT_EQ(missing.type, 0);
    EXPECT_EQ(missing.imageId, -1);
    EXPECT_STREQ(missing.name.c_str(), "");
    EXPECT_EQ(cache.requestTasks().count(), 0u);

    // A few more frames: nothing is asked again.
    int more = 0;
    pump([&] { return ++more == 5; });
    EXPECT_TRUE(cache.getDrawInfo(999, missing));

    const std::vector<std::string> lines = receiveLog(*server);
    int asked101 = 0, asked999 = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const bool is101 = lines[i].find("code=1 node=101 ") != std::string::npos;
        const bool is999 = lines[i].find("code=1 node=999 ") != std::string::npos;
        if (!is101 && !is999)
            continue;
        asked101 += is101;
        asked999 += is999;
        ASSERT_LT(i + 1, lines.size());
        EXPECT_NE(lines[i + 1].find("body 6 16 04 00 03 00 00"), std::string::npos)
            << "the drawing option bits: " << lines[i + 1];
    }
    EXPECT_EQ(asked101, 1) << testing::PrintToString(lines);
    EXPECT_EQ(asked999, 1) << testing::PrintToString(lines);
}

} // namespace
} // namespace net_test
