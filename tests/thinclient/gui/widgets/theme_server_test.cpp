// The server's theme against the test application server: after login the
// connection asks for node 12, the theme waits through zero-delay timeouts
// while the content loads, converts it from Windows-1251 and applies it
// once; a failed content keeps the built-in values for good, and a local
// theme.ini means the node is never asked for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "net_test_support.h"
#include "support/temp_dir.h"
#include "thinclient/core/mtd_node_content_cache.h"
#include "thinclient/gui/fltk/fltk_sdl2_timeout.h"
#include "thinclient/gui/widgets/theme.h"

namespace {

using core::NodeContentCache;

class ThemeServerTest : public net_test::ConnectionFixture {
protected:
    void SetUp() override
    {
        ConnectionFixture::SetUp();
        const char* home = getenv("HOME");
        savedHome = home ? home : "";
        setenv("HOME", homeDir.path().c_str(), 1);
        cleared = 0;
        theme::registerStyleClear(countClear);
        previousInit = theme::installThemeInit();
    }
    void TearDown() override
    {
        core::installWidgetServices(previousInit);
        ConnectionFixture::TearDown();
        setenv("HOME", savedHome.c_str(), 1);
    }

    void logIn(const std::string& fixtures = {})
    {
        std::vector<std::string> extra;
        if (!fixtures.empty())
            extra = {"--fixtures", fixtures};
        server = net_test::startServer({}, extra);
        net_test::Login login;
        login.server = net_test::localServer(server->port());
        connectTo(login);
        ASSERT_TRUE(pumpUntilState(CS_CONNECTED)) << errorText() << "\n" << log.text();
    }

    // Frames as the frame loop runs them: batches flushed, timeouts stepped.
    bool frames(const std::function<bool()>& done)
    {
        return pump([&] {
            for (int i = 0; i < 3; ++i)
                NodeContentCache::flush(0);
            GuiMainLoopProcessTimers();
            return done();
        });
    }

    static int32_t stateOfThemeNode()
    {
        const NodeContentCache::Item* item = core::globalRuntimeContentCache.findItem(12);
        return item ? item->state : -1;
    }

    static void countClear() { ++cleared; }
    static int cleared;

    vuro_test::TempDir homeDir;
    std::string savedHome;
    const core::WidgetServices* previousInit = nullptr;
    std::unique_ptr<testserver_test::ServerProcess> server;
};

int ThemeServerTest::cleared = 0;

TEST_F(ThemeServerTest, ServerThemeIsAppliedAfterLogin)
{
    EXPECT_EQ(theme::initFromServer(), 1) << "not logged in: try again later";
    logIn();
    EXPECT_EQ(stateOfThemeNode(), 1) << "the login asked for the theme";
    ASSERT_TRUE(frames([] { return theme::currentCellColor == 0xC0FFEE00u; })) << log.text();
    EXPECT_STREQ(theme::fastFilterText.c_str(), "Найти");
    EXPECT_EQ(theme::labelTextColor, 0x0000FF00u);
    EXPECT_EQ(theme::borderInCellColor, 0xD5FFF300u);
    EXPECT_EQ(cleared, 1);

    // Applied once: another login step or call changes nothing.
    theme::labelTextColor = 0x01010100u;
    NodeContentCache::resetForTests();
    EXPECT_EQ(theme::initFromServer(), 0);
    EXPECT_EQ(stateOfThemeNode(), -1);
    EXPECT_EQ(theme::labelTextColor, 0x01010100u);
}

TEST_F(ThemeServerTest, FailedThemeKeepsTheBuiltInValuesAndIsNotAskedAgain)
{
    vuro_test::TempDir fixtures;
    namespace fs = std::filesystem;
    fs::copy(testserver_test::demoFixtures(), fixtures.path(), fs::copy_options::recursive);
    fs::remove(fixtures.path() + "/nodes/12.content");
    fs::remove(fixtures.path() + "/nodes/12.info");
    logIn(fixtures.path());
    ASSERT_TRUE(frames([] { return stateOfThemeNode() == 2; })) << log.text();
    // One more frame lets the armed retry see the failure.
    ASSERT_TRUE(frames([] { return true; }));
    EXPECT_EQ(theme::currentCellColor, 0xDCEBFC00u);
    EXPECT_STREQ(theme::fastFilterText.c_str(), "Введите текст для поиска и фильтра");
    EXPECT_EQ(cleared, 0);

    NodeContentCache::resetForTests();
    EXPECT_EQ(theme::initFromServer(), 0);
    EXPECT_EQ(stateOfThemeNode(), -1) << "the failed theme is not asked for again";
}

TEST_F(ThemeServerTest, LocalThemeFileMeansTheNodeIsNeverRead)
{
    vuro_test::TempDir folder;
    folder.write("theme.ini", "[label]\ntextColor = 00FF00\n");
    theme::initFromFile(folder.path().c_str());
    logIn();
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(frames([] { return true; }));
    EXPECT_EQ(stateOfThemeNode(), -1);
    EXPECT_EQ(theme::labelTextColor, 0x00FF0000u);
    EXPECT_EQ(theme::currentCellColor, 0xDCEBFC00u);
}

} // namespace
