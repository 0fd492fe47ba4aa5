// Component configuration sets at the test application server: stored sets
// come back to new sets, the mobile form sets stay apart from the desktop
// ones, unchanged sets are not sent twice, and an old server is not asked.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "adt/adt_buffer.h"
#include "common/session_data.h"
#include "net_test_support.h"
#include "support/temp_dir.h"
#include "thinclient/core/component_configurations.h"

namespace net_test {
namespace {

using core::ComponentConfigurations;
using core::ConfigurationType;

std::string contentOf(ComponentConfigurations& set, int32_t id, double nodeId = 0)
{
    core::ComponentConfItem* found = set.items.FindKey({id, nodeId});
    if (!found)
        return "(none)";
    return std::string(reinterpret_cast<const char*>(found->content.Data()), found->content.Size());
}

void put(ComponentConfigurations& set, int32_t id, double nodeId, const std::string& content)
{
    core::ComponentConfItem* found = set.items.FindKey({id, nodeId});
    if (!found) {
        found = new core::ComponentConfItem(id, nodeId);
        set.items.Insert(found);
    }
    found->content.Assign(content.data(), content.size());
}

class ComponentConfigurationsServerTest : public ConnectionFixture {
protected:
    void settle()
    {
        ASSERT_TRUE(pump([] { return !serverConnection->_netTasks.isEmpty(); }));
    }

    static int requests(testserver_test::ServerProcess& at, int code)
    {
        // The request line, not the parameter block's header line.
        int count = 0;
        for (const std::string& line : receiveLog(at))
            count += line.find(" 1 request ") != std::string::npos &&
                     line.find(" code=" + std::to_string(code) + " ") != std::string::npos;
        return count;
    }
};

TEST_F(ComponentConfigurationsServerTest, FormSetsComeBackAndMobileOnesStayApart)
{
    auto server = startServer({});
    logInTo(*server);
    ASSERT_TRUE(agentSupportsConfigurationV2);

    // A grid's columns per node and a splitter, for the form of node 101.
    ComponentConfigurations desktop;
    desktop.initLoading(101);
    ASSERT_TRUE(pump([&] { return desktop.isLoaded(); }));
    EXPECT_EQ(desktop.items.Count(), 0) << "nothing stored yet";
    put(desktop, 4, 0, "splitter 240");
    put(desktop, 7, 1002, "columns 80,120");
    desktop.storeNodeConfiguration();
    desktop.storeNodeConfiguration();
    settle();
    EXPECT_EQ(requests(*server, 138), 1) << "the second store changed nothing";

    fl_mobile = true;
    ComponentConfigurations mobile;
    ASSERT_EQ(mobile.type, 101);
    mobile.initLoading(101);
    ASSERT_TRUE(pump([&] { return mobile.isLoaded(); }));
    EXPECT_EQ(mobile.items.Count(), 0) << "the desktop set is not the mobile one";
    put(mobile, 4, 0, "splitter 90");
    mobile.storeNodeConfiguration();
    settle();
    EXPECT_EQ(requests(*server, 138), 2);

    // New managers know nothing: both sets come from the server.
    core::resetFormConfigurationManagers();
    fl_mobile = false;
    ComponentConfigurations desktopAgain;
    fl_mobile = true;
    ComponentConfigurations mobileAgain;
    desktopAgain.initLoading(101);
    mobileAgain.initLoading(101);
    ASSERT_TRUE(pump([&] { return desktopAgain.isLoaded() && mobileAgain.isLoaded(); }));
    EXPECT_EQ(contentOf(desktopAgain, 4), "splitter 240");
    EXPECT_EQ(contentOf(desktopAgain, 7, 1002), "columns 80,120");
    EXPECT_EQ(contentOf(mobileAgain, 4), "splitter 90");
    EXPECT_EQ(mobileAgain.items.Count(), 1);
    EXPECT_EQ(requests(*server, 137), 4);

    // Loaded from the manager's cache now, without asking.
    ComponentConfigurations cached;
    cached.initLoading(101);
    EXPECT_TRUE(cached.isLoaded());
    EXPECT_EQ(contentOf(cached, 4), "splitter 90");
    EXPECT_EQ(requests(*server, 137), 4);
}

TEST_F(ComponentConfigurationsServerTest, SetWithoutAManagerSendsEachStore)
{
    auto server = startServer({});
    logInTo(*server);
    ComponentConfigurations window(ConfigurationType(107));
    window.initLoading(0, adt::MemoryBuffer());
    put(window, 1, 0, "maximized");
    window.storeNodeConfiguration();
    window.storeNodeConfiguration();
    settle();
    EXPECT_EQ(requests(*server, 138), 2);

    ComponentConfigurations later(ConfigurationType(107));
    later.initLoading(0);
    ASSERT_TRUE(pump([&] { return later.isLoaded(); }));
    EXPECT_EQ(contentOf(later, 1), "maximized");
}

TEST_F(ComponentConfigurationsServerTest, OnlyServersAbove5_2_499AreAsked)
{
    const struct {
        const char* version;
        bool asks;
    } cases[] = {{"5.2.499.1", false}, {"5.2.500.1", true}};
    for (const auto& c : cases) {
        vuro_test::TempDir fixtures;
        std::filesystem::copy(testserver_test::demoFixtures(), fixtures.path(),
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        fixtures.write("server.txt", std::string("database = demo\nversion = ") + c.version + "\n");
        auto server = startServer({}, {"--fixtures", fixtures.path()});
        logInTo(*server);
        ComponentConfigurations set(ConfigurationType(111));
        set.initLoading(5);
        EXPECT_EQ(set.isLoaded(), !c.asks) << c.version;
        ASSERT_TRUE(pump([&] { return set.isLoaded(); })) << c.version;
        EXPECT_EQ(requests(*server, 137), c.asks ? 1 : 0) << c.version;
        EXPECT_EQ(set.items.Count(), 0);
    }
}

} // namespace
} // namespace net_test
