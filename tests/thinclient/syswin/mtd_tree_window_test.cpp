// The navigator panel on screen with the built-in faces: the quick-access
// panel hidden at first, shown and closed again; dialogs answered at once
// or once they have a result; floating windows listed once; drops accepted
// on the panel's edges and only for record history files; tree rows drawn
// with their captions, marks and connector lines.
#include "thinclient/syswin/mtd_tree_window.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "common/session_data.h"
#include "common/zip.h"
#include "frame_capture.h"
#include "screen_window_test.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "thinclient/core/mtd_node.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/paint_painter.h"
#include "thinclient/gui/fltk/paint_services.h"
#include "thinclient/net/server_connection.h"
#include "thinclient/syswin/inline_history.h"

namespace syswin_test {
namespace {

struct Receiver : gui::DialogReceiver {
    void dialogModalResult(int result) override { results.push_back(result); }
    std::vector<int> results;
};

constexpr int WindowW = 640;
constexpr int WindowH = 480;

using fltk_test::dark;

// Pixels of the connector colour (light grey, not white) in the rectangle.
int greyLines(const fltk_test::Frame& f, int x0, int y0, int w, int h)
{
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(f.h, y0 + h); ++y)
        for (int x = std::max(0, x0); x < std::min(f.w, x0 + w); ++x) {
            const uint32_t p = f.at(x, y) >> 8;
            const uint32_t r = p >> 16, g = p >> 8 & 0xFF, b = p & 0xFF;
            if (r >= 200 && r < 245 && r == g && g == b)
                ++n;
        }
    return n;
}

class MtdTreeGroupTest : public gui_test::ScreenWindowTest {
protected:
    MtdTreeGroupTest() : ScreenWindowTest(WindowW, WindowH, BuiltinFonts, "navigator") {}

    void SetUp() override
    {
        ScreenWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        fl_global_alpha = 255;
        paint::draw = &backEnd_Painter;
        host = std::make_unique<gui::Window>(adt::LongString("Навигатор"), 0x2);
        group = new gui::MtdTreeGroup();
        group->resize(10, 20, 600, 400);
        host->add(group);
        group->init();
        host->resize(0, 0, WindowW, WindowH);
        host->show(nullptr);
        settleLayout();
    }
    void settleLayout()
    {
        for (int i = 0; i < 6 && (host->layoutFlags || group->layoutFlags); ++i)
            host->layout();
    }
    void TearDown() override
    {
        host.reset();
        ScreenWindowTest::TearDown();
    }

    std::unique_ptr<gui::Window> host;
    gui::MtdTreeGroup* group = nullptr;
};

TEST_F(MtdTreeGroupTest, QuickAccessStartsHiddenAndItsCloseButtonHidesItAgain)
{
    ASSERT_NE(dynamic_cast<gui::MtdTree*>(group->tree()), nullptr);
    EXPECT_FALSE(group->isSmartVisible());
    EXPECT_EQ(group->quickAccess().parent(), &group->quickAccessPanel);
    EXPECT_STREQ(group->quickAccessCaption.label(), "Быстрый доступ");
    group->visibleSmart(true);
    EXPECT_TRUE(group->isSmartVisible());
    group->quickAccessClose.do_callback();
    EXPECT_FALSE(group->isSmartVisible());
    EXPECT_EQ(Fl::focus(), group->tree());

    serverAgentName = "Склад";
    EXPECT_STREQ(group->getWindowCaption().c_str(), "Склад");
    group->setWindowCaption("Другое");
    EXPECT_STREQ(group->getWindowCaption().c_str(), "Склад");
    EXPECT_EQ(group->topWindowKind(), 1);
}

TEST_F(MtdTreeGroupTest, DialogsAreAnsweredOnceTheyHaveAResult)
{
    auto receiver = adt::makeShared<Receiver>();
    auto* done = new gui::Window(adt::LongString("готово"), 0);
    done->modalResult(2);
    group->executeDialog(adt::UniquePtr<gui::Window>(done), receiver);
    EXPECT_EQ(receiver->results, std::vector<int>{2}) << "at once, without a timeout";
    EXPECT_EQ(group->currentDialog(), nullptr);

    auto* open = new gui::Window(adt::LongString("открыт"), 0);
    group->executeDialog(adt::UniquePtr<gui::Window>(open), receiver);
    EXPECT_EQ(group->currentDialog(), open);
    group->waitDialog();
    EXPECT_EQ(receiver->results.size(), 1u) << "still open";
    open->modalResult(1);
    group->waitDialog();
    EXPECT_EQ(receiver->results, (std::vector<int>{2, 1}));
    EXPECT_EQ(group->currentDialog(), nullptr);

    group->executeDialog(adt::UniquePtr<gui::Window>(), receiver);
    EXPECT_EQ(receiver->results.size(), 2u);
}

TEST_F(MtdTreeGroupTest, FloatingWindowsAreListedOnce)
{
    auto* a = reinterpret_cast<gui::Dockable*>(0x10);
    auto* b = reinterpret_cast<gui::Dockable*>(0x20);
    group->registerFloatingWindow(a);
    group->registerFloatingWindow(a);
    group->registerFloatingWindow(b);
    EXPECT_EQ(group->floatingWindows.count(), 2u);
    group->unregisterFloatingWindow(reinterpret_cast<gui::Dockable*>(0x30));
    EXPECT_EQ(group->floatingWindows.count(), 2u);
    group->unregisterFloatingWindow(a);
    ASSERT_EQ(group->floatingWindows.count(), 1u);
    EXPECT_EQ(group->floatingWindows[0], b);
}

TEST_F(MtdTreeGroupTest, OnlyRecordHistoryFilesDroppedOnThePanelAreOpened)
{
    gui::IDropFiles* target = group;
    EXPECT_TRUE(target->canDrop(10, 20));
    EXPECT_TRUE(target->canDrop(610, 420)) << "the right and bottom edges count";
    EXPECT_FALSE(target->canDrop(611, 420));
    EXPECT_FALSE(target->canDrop(9, 100));
    EXPECT_FALSE(target->multi());

    // A history archive: its information entry alone marks it.
    adt::MemoryBuffer chl;
    {
        zip::ZipWriter w(chl, false);
        w.nextEntry(".ChlInfo", adt::NoCompression, adt::DateTime(45000.5));
        w.finish();
    }
    vuro_test::TempDir dir;
    const std::string history = dir.file("журнал.chl");
    FILE* f = std::fopen(history.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(chl.Data(), 1, chl.Size(), f);
    std::fclose(f);
    for (const char* other : {"ЖУРНАЛ.CHL", "журнал.chl.bak", "chl"}) {
        FILE* copy = std::fopen(dir.file(other).c_str(), "wb");
        ASSERT_NE(copy, nullptr);
        std::fwrite(chl.Data(), 1, chl.Size(), copy);
        std::fclose(copy);
    }

    struct Row {
        std::string path;
        bool opened;
        const char* logged;
    } rows[] = {
        {history, true, nullptr},
        {dir.file("ЖУРНАЛ.CHL"), false, nullptr},
        {dir.file("журнал.chl.bak"), false, nullptr},
        {dir.file("chl"), false, nullptr},
        {dir.file("нет.chl"), false, " Problem open chl-file. "},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.path);
        gui::inlineHistoryResetForTests();
        vuro_test::LogCapture log;
        target->dropFiles(0, adt::LongString(r.path.c_str()), true);
        EXPECT_EQ(gui::inlineHistoryWindow() != nullptr, r.opened);
        if (r.opened)
            EXPECT_EQ(gui::modal_window(), gui::inlineHistoryWindow());
        if (r.logged)
            EXPECT_TRUE(log.contains(r.logged));
        else
            EXPECT_EQ(log.count(), 0u);
    }
    gui::inlineHistoryResetForTests();
    target->dropFiles(chl.Data(), chl.Size(), 0, "из письма.txt", true);
    EXPECT_EQ(gui::inlineHistoryWindow(), nullptr);
    target->dropFiles(chl.Data(), chl.Size(), 0, "из письма.chl", true);
    ASSERT_NE(gui::inlineHistoryWindow(), nullptr);
    EXPECT_TRUE(gui::inlineHistoryWindow()->canChowHistory);
}

// A tree that adds menu items, recording what reaches it.
struct CustomizingTree : gui::MtdTreeBase, gui::MenuCustomizer {
    bool isSupportedMenuPlace(MenuPlace place) const override
    {
        asked.push_back(place);
        return place == MainMenuPlace;
    }
    void getCustomeItems(MenuPlace place, adt::Array<gui::MenuItem>& items) override
    {
        gui::MenuItem item{};
        item.id = 9 + place;
        items.pushBack(item);
    }
    void excuteCustomItem(MenuPlace place, gui::MenuItem& item) override { executed.push_back(item.id * 10 + place); }

    mutable std::vector<int> asked;
    std::vector<int> executed;
};

struct PanelOverTree : gui::MtdTreeGroup {
    void useTree(gui::MtdTreeBase* tree)
    {
        _tree = tree;
        add(tree);
    }
};

TEST_F(MtdTreeGroupTest, MenuCustomisationGoesToTheTree)
{
    gui::MtdTreeGroup bare;
    gui::MenuCustomizer& none = bare;
    adt::Array<gui::MenuItem> items;
    gui::MenuItem item{};
    EXPECT_FALSE(none.isSupportedMenuPlace(gui::MenuCustomizer::MainMenuPlace)) << "no tree yet";
    none.getCustomeItems(gui::MenuCustomizer::MainMenuPlace, items);
    none.excuteCustomItem(gui::MenuCustomizer::MainMenuPlace, item);
    EXPECT_EQ(items.count(), 0u);

    PanelOverTree panel;
    auto* tree = new CustomizingTree();
    panel.useTree(tree);
    gui::MenuCustomizer& customizer = panel;
    EXPECT_TRUE(customizer.isSupportedMenuPlace(gui::MenuCustomizer::MainMenuPlace));
    EXPECT_FALSE(customizer.isSupportedMenuPlace(gui::MenuCustomizer::TabMenuPlace));
    EXPECT_EQ(tree->asked, (std::vector<int>{0, 1}));
    customizer.getCustomeItems(gui::MenuCustomizer::TabMenuPlace, items);
    ASSERT_EQ(items.count(), 1u);
    EXPECT_EQ(items[0].id, 10);
    customizer.excuteCustomItem(gui::MenuCustomizer::MainMenuPlace, items[0]);
    EXPECT_EQ(tree->executed, std::vector<int>{100});
}

// Builds a child under the parent as the node replies would.
core::MetadataNode* child(core::MetadataNode& parent, double id, int type, const char* name, bool last)
{
    auto* n = new core::MetadataNode(serverConnection);
    n->id = id;
    n->type = type;
    n->name = name;
    n->parent = &parent;
    n->state = core::MetadataNode::childrenKnown | (last ? core::MetadataNode::lastChild : 0u);
    parent.children.pushBack(n);
    return n;
}

TEST_F(MtdTreeGroupTest, RowsAreDrawnWithCaptionsMarksAndConnectors)
{
    gui::MtdTreeBase& tree = *group->tree();
    tree.rootNode = std::make_unique<core::MetadataNode>(serverConnection);
    core::MetadataNode& root = *tree.rootNode;
    root.name = "Демо";
    root.state = core::MetadataNode::childrenKnown | core::MetadataNode::expanded;
    core::MetadataNode* folder = child(root, 100, 0, "Справочники", false);
    folder->state |= core::MetadataNode::expanded;
    child(*folder, 101, 11, "Клиенты", false);
    child(*folder, 102, 15, "Продажи", true);
    core::MetadataNode* closed = child(root, 200, 0, "Пользователи", true);
    child(*closed, 1001, 3, "admin", true);
    root.changeCount = 1;
    fltk_test::Frame f;
    tree.relayout();
    settleLayout();
    tree.layout();
    ASSERT_GT(tree.h(), 100) << "the tree fills the panel";
    ASSERT_EQ(tree.rowCount(), 5);
    tree.ready = true;
    tree.selectNode(2, true);
    host->draw();
    f = fltk_test::readDrawnFrame(0, 0, WindowW, WindowH);

    for (int r = 0; r < tree.rowCount(); ++r) {
        int x, y, w, h;
        ASSERT_TRUE(tree.nodeRect(r, x, y, w, h)) << r;
        EXPECT_GT(dark(f, x, y, w, h), 10) << "the caption of row " << r;
        EXPECT_EQ(y, tree.y() + tree.client_dy() + r * tree.rowHeight);
    }
    int x, y, w, h;
    EXPECT_FALSE(tree.nodeRect(5, x, y, w, h));
    // The vertical connector of the folder's first child runs down its row.
    tree.nodeRect(2, x, y, w, h);
    const int markColumn = tree.x() + tree.client_dx() + tree.indent * 1 + (tree.indent - 11) / 2 + 5;
    EXPECT_GT(greyLines(f, markColumn - 1, y, 3, tree.rowHeight), 4) << "connector of Клиенты";
    EXPECT_TRUE(tree.ready);
    EXPECT_EQ(dark(f, tree.x() - 20, tree.y(), 20, 40), 0) << "nothing of the collapsed quick-access panel";
}

} // namespace
} // namespace syswin_test
