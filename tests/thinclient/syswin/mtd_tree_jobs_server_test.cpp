// The navigator tree's node commands against the test server: a scheduled
// job is started by its launch and its state window reads the state back,
// a node is created under the current one, and a run node leads to the
// object it launches, and a debug launch reaches the form launcher.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "measuring_font_services.h"
#include "net_test_support.h"
#include "support/temp_dir.h"
#include "thinclient/core/mtd_node.h"
#include "thinclient/core/mtd_node_content_cache.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/fltk_sdl2_timeout.h"
#include "thinclient/syswin/job_state_window.h"
#include "thinclient/syswin/mtd_tree.h"
#include "thinclient/syswin/navigator_services.h"
#include "thinclient/tools/object_launcher_task.h"

namespace net_test {
namespace {

using gui::MtdTree;

std::vector<std::string> executed;

const gui::NavigatorServices recordingNavigator = [] {
    gui::NavigatorServices s;
    s.executeNode = [](double id, int action) {
        executed.push_back(std::to_string(int(id)) + " " + std::to_string(action));
    };
    return s;
}();

// A node record as the fixtures keep it: id, type, parent, name (Windows-1251
// bytes given as hex), access mask.
std::string nodeRecord(double id, int type, double parent, const char* nameHex, uint32_t mask)
{
    return item(1, f64le(id)) + item(2, u32le(uint32_t(type))) + item(3, f64le(parent)) + item(4, hex(nameHex)) +
           item(18, u32le(mask));
}

class MtdTreeJobsServerTest : public ConnectionFixture {
protected:
    void SetUp() override
    {
        ConnectionFixture::SetUp();
        executed.clear();
        gui::installNavigatorServices(&recordingNavigator);
        std::filesystem::copy(testserver_test::demoFixtures(), fixtures.path(),
                              std::filesystem::copy_options::recursive);
        // Задание 501, a scheduled job; Запуск 502, a run node of form 101;
        // Пуск 503, a run node without a target.
        fixtures.write("nodes/501.info", nodeRecord(501, 51, 0, "C7 E0 E4 E0 ED E8 E5", 0x40000000));
        fixtures.write("nodes/502.info", nodeRecord(502, 20, 0, "C7 E0 EF F3 F1 EA", 1));
        fixtures.write("nodes/502.content", item(1, u32le(7)) + item(151, f64le(101)));
        fixtures.write("nodes/503.info", nodeRecord(503, 20, 0, "CF F3 F1 EA", 1));
        fixtures.write("nodes/503.content", item(1, u32le(7)) + item(151, f64le(0)));
        server = std::make_unique<testserver_test::ServerProcess>(
            std::vector<std::string>{"--fixtures", fixtures.path()});
        logInTo(*server, "admin", "admin");
        fonts = std::make_unique<fltk_test::MeasuringFonts>();
        tree = std::make_unique<MtdTree>();
        tree->nodesRestored = true;
        tree->resize(0, 0, 300, 600);
        ASSERT_TRUE(settle([&] { return tree->ready && rowOf("Задание") > 0; })) << log.text();
    }
    void TearDown() override
    {
        tree.reset();
        fonts.reset();
        ConnectionFixture::TearDown();
    }
    bool settle(const std::function<bool()>& done, int maxFrames = 1500)
    {
        return pump(
            [&] {
            tree->relayout();
            tree->layout();
            GuiMainLoopProcessTimers();
            core::NodeContentCache::flush(0);
            return done();
            },
            maxFrames);
    }
    int rowOf(const char* caption) const
    {
        for (int r = 0; r < tree->rowCount(); ++r)
            if (std::string(tree->rows[size_t(r)]->name.c_str()) == caption)
                return r;
        return -1;
    }
    void select(const char* caption)
    {
        const int row = rowOf(caption);
        ASSERT_GE(row, 0) << caption;
        tree->selectNode(row, true);
    }
    void command(void (*callback)(core::Signal&), gui::MenuItem* item = nullptr)
    {
        core::Signal s;
        s.attach(tree.get(), callback, static_cast<void*>(item));
        s.call(nullptr);
    }
    double currentId() const
    {
        core::MetadataNode* n = tree->getCurrentNode();
        return n ? n->id : -1;
    }
    // The body lines that follow the request lines with the fragment and
    // hold the other one.
    std::vector<std::string> bodiesOf(const std::string& request, const std::string& holding = "")
    {
        std::vector<std::string> bodies;
        const std::vector<std::string> lines = receiveLog(*server);
        for (size_t i = 0; i + 1 < lines.size(); ++i) {
            const size_t at = lines[i + 1].find(" body ");
            if (lines[i].find(request) != std::string::npos && at != std::string::npos &&
                lines[i + 1].find(holding) != std::string::npos)
                bodies.push_back(lines[i + 1].substr(at + 1));
        }
        return bodies;
    }

    vuro_test::TempDir fixtures;
    std::unique_ptr<fltk_test::MeasuringFonts> fonts;
    std::unique_ptr<MtdTree> tree;
};

TEST_F(MtdTreeJobsServerTest, LaunchingAJobStartsItOnTheServerAndItsWindowShowsItRunning)
{
    select("Задание");
    tree->launch(tree->getCurrentNode());
    ASSERT_TRUE(settle([&] { return !bodiesOf("code=507 node=501 s=-1").empty(); })) << log.text();
    EXPECT_EQ(bodiesOf("code=507 node=501 s=-1"), std::vector<std::string>{"body 2 05 00"})
        << "start: an empty item 5";
    EXPECT_TRUE(executed.empty()) << "a job opens nothing";
    EXPECT_EQ(tree->recentNodes[MtdTree::RecentCount - 1], 501);
    ASSERT_TRUE(settle([&] { return tree->requestTasks().count() == 0; }));

    command(&MtdTree::showJobState);
    ASSERT_NE(tree->jobStateWindow, nullptr);
    gui::JobStateWindow* first = tree->jobStateWindow.get();
    EXPECT_EQ(gui::modal_window(), first);
    ASSERT_TRUE(settle([&] { return first->state >= 0; })) << log.text();
    EXPECT_EQ(first->state, 1);
    EXPECT_STREQ(first->stateLabel.label(), "выполняется...");
    EXPECT_EQ(bodiesOf("code=507 node=501 s=-1"), (std::vector<std::string>{"body 2 05 00", "body 2 01 00"}))
        << "the window asks for the state: an empty item 1";

    select("Счет");
    command(&MtdTree::showJobState);
    EXPECT_EQ(tree->jobStateWindow.get(), first) << "only a job has a state window";
}

TEST_F(MtdTreeJobsServerTest, ANewNodeIsCreatedUnderTheCurrentOne)
{
    select("Пустая папка");
    command(&MtdTree::createNode, &MtdTree::createNodeItems[0]);
    // Parent 104 (other requests 2 carry the user's configurations).
    const std::string parent = "03 08 00 00 00 00 00 00 5a 40";
    ASSERT_TRUE(settle([&] { return !bodiesOf("code=2 node=0 ", parent).empty(); })) << log.text();
    // Type 11, name "Форма" in Windows-1251.
    EXPECT_EQ(bodiesOf("code=2 node=0 ", parent),
              std::vector<std::string>{"body 23 " + parent + " 02 04 0b 00 00 00 04 05 d4 ee f0 ec e0"});

    core::MetadataNode* folder = tree->getCurrentNode();
    folder->reloadChildren();
    folder->setExpanded(true);
    ASSERT_TRUE(settle([&] { return rowOf("Форма") == rowOf("Пустая папка") + 1; })) << log.text();
    EXPECT_EQ(tree->rows[size_t(rowOf("Форма"))]->type, 11);

    gui::MenuItem unknown{};
    unknown.id = 4999;
    unknown.caption = "Другое";
    command(&MtdTree::createNode, &unknown);
    settle([] { return false; }, 20);
    EXPECT_EQ(bodiesOf("code=2 node=0 ", parent).size(), 1u) << "an unknown command creates nothing";
}

TEST_F(MtdTreeJobsServerTest, ARunNodeLeadsToTheObjectItLaunches)
{
    select("Пуск");
    command(&MtdTree::showRunNodeGotoCallback);
    adt::MemoryBuffer content;
    ASSERT_TRUE(settle([&] { return core::globalRuntimeContentCache.getContent(503, content, nullptr) == 0; }));
    // The retry after 0.05 s reads the loaded content.
    settle([] { return false; }, 20);
    EXPECT_EQ(currentId(), 503) << "no positive target: the tree stays";

    select("Запуск");
    command(&MtdTree::showRunNodeGotoCallback);
    ASSERT_TRUE(settle([&] { return currentId() == 101; })) << log.text();
}

std::vector<std::string> formsOpened;

TEST_F(MtdTreeJobsServerTest, ADebugLaunchOpensTheFormWithItsDebugFlag)
{
    tools::LauncherServices launcher;
    launcher.createTopForm = [](const core::NodeInfo& node, adt::TaggedReader&, const tools::LaunchParams& launch) {
        formsOpened.push_back(std::to_string(int(node.id)) + (launch.debug ? " debug" : ""));
    };
    formsOpened.clear();
    tools::installLauncherServices(&launcher);
    tree->showNode(101, false);
    ASSERT_TRUE(settle([&] { return currentId() == 101; })) << log.text();
    command(&MtdTree::debugNode);
    const bool opened = settle([] { return !formsOpened.empty(); });
    tools::installLauncherServices(nullptr);
    ASSERT_TRUE(opened) << log.text();
    EXPECT_EQ(formsOpened, std::vector<std::string>{"101 debug"});
    EXPECT_TRUE(executed.empty()) << "not through the main window's launcher";
}

} // namespace
} // namespace net_test
