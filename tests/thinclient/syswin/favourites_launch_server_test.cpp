// Launching from the favourites in the navigator panel against the test
// server: selecting a link shows its node in the navigator tree, a double
// click on an openable link launches it through the navigator with the
// default action of its type, and links to removed or closed nodes are
// refused with the server's own text or the built-in messages.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "measuring_font_services.h"
#include "net_test_support.h"
#include "support/temp_dir.h"
#include "thinclient/core/configurations.h"
#include "thinclient/core/mtd_node.h"
#include "thinclient/core/mtd_node_content_cache.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/fltk_sdl2_timeout.h"
#include "thinclient/syswin/mtd_tree_window.h"
#include "thinclient/syswin/navigator_services.h"

namespace net_test {
namespace {

// The navigator panel without its header: the tree beside the favourites.
// The tree's stored selection counts as restored, so that the favourites
// are loaded once, here.
class Panel : public gui::MtdTreeGroup {
public:
    void init() override
    {
        auto* tree = new gui::MtdTree();
        tree->nodesRestored = true;
        _tree = tree;
        _tree->resize(300, 0, 300, 400);
        add(_tree);
        _smart.resize(0, 0, 300, 400);
        add(_smart);
    }
};

std::vector<std::pair<double, int>> launched;

void recordLaunch(double id, int action)
{
    launched.emplace_back(id, action);
}

const gui::NavigatorServices recordingNavigator = [] {
    gui::NavigatorServices s;
    s.executeNode = &recordLaunch;
    return s;
}();

// Built-in folder, expanded: Клиенты 101 (a form the user may open),
// Продажи 102 (no access), Пропавший 987654 (no such node).
const char* const Favourites =
    "01 19 0A 07 CA EB E8 E5 ED F2 FB 97 08 00 00 00 00 00 40 59 40 0C 04 00 00 00 00"
    "01 19 0A 07 CF F0 EE E4 E0 E6 E8 97 08 00 00 00 00 00 80 59 40 0C 04 00 00 00 00"
    "01 1B 0A 09 CF F0 EE EF E0 E2 F8 E8 E9 97 08 00 00 00 00 0C 24 2E 41 0C 04 00 00 00 00"
    "0B 00";

class FavouritesLaunchServerTest : public ConnectionFixture {
protected:
    void SetUp() override
    {
        ConnectionFixture::SetUp();
        launched.clear();
        gui::installNavigatorServices(&recordingNavigator);
        fonts = std::make_unique<fltk_test::MeasuringFonts>();
    }
    void TearDown() override
    {
        panel.reset();
        fonts.reset();
        gui::installNavigatorServices(nullptr);
        ConnectionFixture::TearDown();
    }
    // The demo application with node 101 open to the user and node 2
    // holding the refusal text record with text (Windows-1251 bytes).
    void startWith(const std::string& refusalText)
    {
        std::filesystem::copy(testserver_test::demoFixtures(), fixtures.path(),
                              std::filesystem::copy_options::recursive);
        fixtures.write("nodes/101.info", readFile(fixtures.file("nodes/101.info")) + hex("12 04 00 00 00 88"));
        fixtures.write("nodes/2.info", hex("01 08 00 00 00 00 00 00 00 40 02 04 00 00 00 00 04 06 D2 E5 EA F1 F2 FB"));
        const std::string inner = item(1, refusalText);
        fixtures.write("nodes/2.content", item(27, "") + item(202, inner));
        server = std::make_unique<testserver_test::ServerProcess>(
            std::vector<std::string>{"--fixtures", fixtures.path()});
        logInTo(*server, "admin", "admin");

        core::resetConfNames();
        core::Configuration conf(serverConnection);
        conf.load(core::ConfigurationType(84), nullptr, 0);
        ASSERT_TRUE(pump([&] { return conf.cache.get() != nullptr; })) << log.text();
        adt::MemoryBuffer value;
        const std::string record = hex(Favourites);
        value.Assign(record.data(), record.size());
        conf.setTopic(0, "favourite_nodes", value);
        conf.store();
        ASSERT_TRUE(pump([] { return !serverConnection->hasNetTasks(); }));

        core::resetConfNames();
        panel = std::make_unique<Panel>();
        panel->init();
        grid().initConfigAndReload();
        ASSERT_TRUE(settle([&] {
            return grid().shown() && grid().readyPoolLoadingNodes() && tree().ready && tree().rowCount() > 1;
        })) << log.text();
        ASSERT_EQ(grid().lines().count(), 5u);
    }
    bool settle(const std::function<bool()>& done, int maxFrames = 1500)
    {
        const auto frame = [&] {
            tree().relayout();
            tree().layout();
            GuiMainLoopProcessTimers();
            core::NodeContentCache::flush(0);
            return done();
        };
        return pump(frame, maxFrames);
    }
    gui::SmartTreeGrid& grid() { return panel->quickAccess(); }
    gui::MtdTreeBase& tree() { return *panel->tree(); }
    double treeNode()
    {
        core::MetadataNode* n = tree().getCurrentNode();
        return n ? n->id : -1;
    }
    // A double click on the line's row, on its caption.
    void doubleClick(int line)
    {
        int x, y, w, h;
        ASSERT_TRUE(grid().cellRect(0, grid().lines()[size_t(line)].row, x, y, w, h));
        Fl::e_x = Fl::e_x_root = x + 100;
        Fl::e_y = Fl::e_y_root = y + h / 2;
        Fl::e_keysym = FL_Button + FL_LEFT_MOUSE;
        Fl::e_state = FL_BUTTON1;
        Fl::e_clicks = 1;
        grid().handle(FL_PUSH);
        Fl::e_state = 0;
        Fl::e_clicks = 0;
        grid().handle(FL_RELEASE);
    }

    vuro_test::TempDir fixtures;
    std::unique_ptr<fltk_test::MeasuringFonts> fonts;
    std::unique_ptr<Panel> panel;
};

TEST_F(FavouritesLaunchServerTest, ASelectedLinkIsShownInTheTreeAndADoubleClickLaunchesIt)
{
    startWith("");
    grid().changeRowIndex(grid().lines()[2].row, 0, true);
    ASSERT_TRUE(settle([&] { return treeNode() == 101; })) << log.text();
    EXPECT_TRUE(launched.empty());
    doubleClick(2);
    ASSERT_TRUE(settle([&] { return !launched.empty(); })) << log.text();
    EXPECT_EQ(launched, (std::vector<std::pair<double, int>>{{101, 1}})) << "a form opens for use";
}

TEST_F(FavouritesLaunchServerTest, ClosedAndRemovedNodesAreRefusedWithTheBuiltInMessages)
{
    startWith("");
    doubleClick(3);
    ASSERT_TRUE(settle([&] {
        return log.text().find("узел ограничен в доступе") != std::string::npos;
    })) << log.text();
    const std::string restricted = "Запуск узла невозможен, т.к. узел ограничен в доступе. Обратитесь к "
                                   "администраторам информационного ресурса";
    const std::string text = log.text();
    const size_t first = text.find(restricted);
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(text.find(restricted, first + 1), std::string::npos) << "one refusal per double click";
    doubleClick(4);
    ASSERT_TRUE(settle([&] { return log.text().find("узел удален") != std::string::npos; })) << log.text();
    EXPECT_NE(log.text().find("Запуск узла невозможен, т.к. узел удален. Обратитесь к администраторам "
                              "информационного ресурса"),
              std::string::npos);
    EXPECT_TRUE(launched.empty());
    EXPECT_EQ(grid().lines().count(), 5u) << "refused links stay";
}

TEST_F(FavouritesLaunchServerTest, TheMenusLaunchSkipsTheRefusalsAndAppearsOnlyForKnownNodes)
{
    startWith("");
    int x, y, w, h;
    ASSERT_TRUE(grid().cellRect(0, grid().lines()[3].row, x, y, w, h));
    Fl::e_x = Fl::e_x_root = x + 100;
    Fl::e_y = Fl::e_y_root = y + h / 2;
    Fl::e_keysym = FL_Button + FL_RIGHT_MOUSE;
    Fl::e_state = FL_BUTTON3;
    grid().handle(FL_PUSH);
    Fl::e_state = 0;
    settle([] { return false; }, 30);
    EXPECT_EQ(treeNode(), 0) << "a right press does not move the navigator tree";
    std::vector<int> ids;
    for (gui::MenuItem* m = grid().popupMenu().items(); m && !m->is_end(); ++m)
        ids.push_back(m->isSeparator() ? -1 : m->id);
    EXPECT_EQ(ids, (std::vector<int>{1, -1, 2, 3, 4})) << "Запустить, a separator, the edits";
    EXPECT_EQ(grid().currentLine(), 3);
    if (gui::MenuWindow* menu = grid().popupMenu().window())
        menu->hide();
    gui::PopupMenu& menu = grid().popupMenu();
    menu._afterPopupSignal.data = &gui::miSmartRunNode;
    menu._afterPopupSignal.call(&menu);
    ASSERT_TRUE(settle([&] { return !launched.empty(); })) << log.text();
    EXPECT_EQ(launched, (std::vector<std::pair<double, int>>{{102, 0}})) << "no access check from the menu";

    grid().changeRowIndex(grid().lines()[4].row, 0, true);
    grid().popupMenu().popupAsync(0, 0);
    EXPECT_EQ(grid().popupMenu().items()->id, 2) << "no launch for a node that is not known";
    if (gui::MenuWindow* shown = grid().popupMenu().window())
        shown->hide();
}

TEST_F(FavouritesLaunchServerTest, TheServersRefusalTextReplacesTheBuiltInOnes)
{
    // "Обратитесь в отдел ИТ"
    startWith(hex("CE E1 F0 E0 F2 E8 F2 E5 F1 FC 20 E2 20 EE F2 E4 E5 EB 20 C8 D2"));
    doubleClick(4);
    ASSERT_TRUE(settle([&] { return log.text().find("Обратитесь в отдел ИТ") != std::string::npos; }))
        << log.text();
    EXPECT_EQ(log.text().find("узел удален"), std::string::npos);
    EXPECT_TRUE(launched.empty());
}

} // namespace
} // namespace net_test
