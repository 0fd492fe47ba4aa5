// The favourites in the navigator panel, driven by built key and mouse
// events: folders created, renamed in place, moved and removed with their
// confirmation; links moved by keys and dragged between folders; nodes
// dropped in from the navigator tree; typing to search; the context menu's
// states by line kind; and what a host other than the panel refuses.
#include "thinclient/syswin/smart_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "adt/adt_tagged_reader.h"
#include "adt/adt_tagged_writer.h"
#include "frame_capture.h"
#include "main_window_host.h"
#include "screen_window_test.h"
#include "thinclient/core/configurations.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/widgets/gui_input.h"
#include "thinclient/syswin/alerts.h"
#include "thinclient/syswin/mtd_tree_window.h"
#include "widgets_test_support.h"

namespace syswin_test {
namespace {

// A line as "caption" for links and "[caption]" for folders, with "*" for
// the last mark, "+" for an expanded folder.
std::string describe(const gui::SmartTreeGrid::SmartTreeLine& l)
{
    std::string s = l.level == 2 ? "  " + std::string(l.caption.c_str()) : "[" + std::string(l.caption.c_str()) + "]";
    if (l.level == 1 && l.expanded)
        s += "+";
    if (l.isLast)
        s += "*";
    return s;
}

using fltk_test::dark;

// Pixels of the tree line colour in the rectangle.
int treeLines(const fltk_test::Frame& f, int x0, int y0, int w, int h)
{
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(f.h, y0 + h); ++y)
        for (int x = std::max(0, x0); x < std::min(f.w, x0 + w); ++x)
            n += (f.at(x, y) >> 8) == (gui::COLOR_TREE_LINES >> 8);
    return n;
}

class FavouritesEditTest : public gui_test::ScreenWindowTest {
protected:
    FavouritesEditTest() : ScreenWindowTest(800, 600, BuiltinFonts, "favourites_edit") {}
    void SetUp() override
    {
        ScreenWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        gui::modal_window(nullptr);
        root = std::make_unique<widgets_test::MainWindow>(0, 0, 800, 600);
        root->end();
        root->show();
        group = new gui::MtdTreeGroup();
        group->resize(0, 0, 700, 500);
        root->add(group);
        group->init();
        group->visibleSmart(true);
        group->quickAccessPanel.size(300, group->quickAccessPanel.h());
        group->relayout();
        for (int i = 0; i < 6 && group->layoutFlags; ++i)
            group->layout();
        loadTree();
        grid().take_focus();
        ASSERT_GE(grid().w(), 250);
    }
    void TearDown() override
    {
        root.reset();
        gui::modal_window(nullptr);
        ScreenWindowTest::TearDown();
    }

    gui::SmartTreeGrid& grid() { return group->quickAccess(); }

    // Built-in folder (expanded): Клиенты 101, Продажи 102. "Отчёты"
    // (expanded): Счет 105, Общий модуль 103. "Пустая": no links.
    void loadTree()
    {
        adt::MemoryTaggedWriter top;
        link(top, "Клиенты", 101, 1);
        link(top, "Продажи", 102, 0);
        top.PutFlag(11);
        adt::MemoryTaggedWriter reports;
        reports.PutUtf8(10, "Отчёты");
        link(reports, "Счет", 105, 3);
        link(reports, "Общий модуль", 103, 0);
        reports.PutFlag(11);
        reports.Flush();
        top.Put(2, reports);
        adt::MemoryTaggedWriter empty;
        empty.PutUtf8(10, "Пустая");
        empty.Flush();
        top.Put(2, empty);
        top.Flush();
        adt::MemoryBuffer bytes;
        top.AssignTo(bytes);
        grid().reload();
        adt::TaggedBufferReader reader(bytes);
        grid().loadFolder(1, reader, true);
    }
    static void link(adt::MemoryTaggedWriter& into, const char* caption, double id, int action)
    {
        adt::MemoryTaggedWriter l;
        l.PutUtf8(10, caption);
        l.PutDouble(151, id);
        l.PutInt32(12, action);
        l.Flush();
        into.Put(1, l);
    }

    std::vector<std::string> tree()
    {
        std::vector<std::string> out;
        for (const auto& l : grid().lines())
            if (l.level > 0)
                out.push_back(describe(l));
        return out;
    }
    // Every line's idx, parent and count agree with the order.
    void expectConsistent()
    {
        const auto& lines = grid().lines();
        int folder = -1, left = 0;
        for (size_t i = 0; i < lines.count(); ++i) {
            SCOPED_TRACE("line " + std::to_string(i));
            EXPECT_EQ(lines[i].idx, int(i));
            if (lines[i].level == 1) {
                EXPECT_EQ(left, 0) << "the folder before lacks links";
                folder = int(i);
                left = lines[i].count;
                EXPECT_EQ(lines[i].hasChildren, lines[i].count > 0);
            } else if (lines[i].level == 2) {
                EXPECT_EQ(lines[i].parentIdx, folder);
                --left;
            }
        }
        EXPECT_EQ(left, 0);
        int visible = 0;
        for (const auto& l : lines)
            visible += l.row >= 0;
        EXPECT_EQ(grid().rowCount(), visible);
    }
    std::string currentCaption()
    {
        const int l = grid().currentLine();
        return l < 0 ? "-" : grid().lines()[size_t(l)].caption.c_str();
    }
    int rowOf(const char* caption)
    {
        for (int r = 0; r < grid().rowCount(); ++r)
            if (std::strcmp(grid().lines()[size_t(grid().idxByRow(r))].caption.c_str(), caption) == 0)
                return r;
        ADD_FAILURE() << "no row shows " << caption;
        return -1;
    }
    void selectRow(const char* caption) { grid().setCurrentRow(rowOf(caption), true); }

    int key(int keysym, int state = 0, const char* text = "")
    {
        Fl::e_keysym = Fl::e_original_keysym = keysym;
        Fl::e_state = state;
        Fl::e_text = const_cast<char*>(text);
        Fl::e_length = int(std::strlen(text));
        const int r = Fl::handle(FL_KEYBOARD, root.get());
        Fl::e_state = 0;
        return r;
    }
    void type(const char* utf8) { key('a', 0, utf8); }
    void pointAt(const char* caption, int dx = 60)
    {
        int x, y, w, h;
        ASSERT_TRUE(grid().cellRect(0, rowOf(caption), x, y, w, h));
        Fl::e_x = Fl::e_x_root = x + dx;
        Fl::e_y = Fl::e_y_root = y + h / 2;
    }
    void mouse(int event, int button = FL_LEFT_MOUSE, int clicks = 0)
    {
        Fl::e_keysym = FL_Button + button;
        Fl::e_state = event == FL_RELEASE ? 0 : (button == FL_LEFT_MOUSE ? FL_BUTTON1 : FL_BUTTON3);
        Fl::e_clicks = clicks;
        Fl::e_is_click = 0;
        Fl::handle(event, root.get());
        Fl::e_clicks = 0;
        Fl::e_state = 0;
    }
    void drag(const char* from, const char* to)
    {
        pointAt(from);
        mouse(FL_PUSH);
        pointAt(to);
        mouse(FL_DRAG);
        mouse(FL_RELEASE);
    }

    std::unique_ptr<widgets_test::MainWindow> root;
    gui::MtdTreeGroup* group = nullptr;
};

TEST_F(FavouritesEditTest, AltInsertAppendsAFolderAndEnterRenamesItInPlace)
{
    selectRow("Клиенты");
    EXPECT_EQ(key(FL_Insert, FL_ALT), 1);
    EXPECT_EQ(tree(), (std::vector<std::string>{"[Избранное]+", "  Клиенты", "  Продажи*", "[Отчёты]+", "  Счет",
                                                "  Общий модуль*", "[Пустая]", "[Новая папка]*"}));
    EXPECT_EQ(currentCaption(), "Новая папка") << "the new folder's row is current, whatever row was before";
    expectConsistent();

    key(FL_Enter);
    ASSERT_TRUE(grid().editing());
    EXPECT_STREQ(grid().editor()->value(), "Новая папка");
    int x, y, w, h;
    ASSERT_TRUE(grid().cellRect(0, grid().row(), x, y, w, h));
    EXPECT_EQ(grid().editor()->x(), x + 16 + 16) << "after the folder's icon";
    EXPECT_EQ(grid().editor()->y(), y - 2);
    EXPECT_EQ(grid().editor()->h(), h + 4);
    grid().editor()->value("");
    EXPECT_EQ(Fl::focus(), grid().editor());
    type("Я");
    type("щ");
    key(FL_Enter);
    EXPECT_FALSE(grid().editing());
    EXPECT_EQ(currentCaption(), "Ящ");

    key(FL_Enter);
    grid().editor()->value("");
    key(FL_Enter);
    EXPECT_EQ(currentCaption(), "Ящ") << "an empty text is ignored";
    key(FL_Enter);
    type("ик");
    key(FL_Escape);
    EXPECT_FALSE(grid().editing());
    EXPECT_EQ(currentCaption(), "Ящ") << "Escape drops the edit";

    selectRow("Избранное");
    key(FL_Enter);
    EXPECT_FALSE(grid().editing()) << "the built-in folder keeps its name";
    selectRow("Все");
    key(FL_Enter);
    EXPECT_FALSE(grid().editing());
}

TEST_F(FavouritesEditTest, CtrlUpAndDownMoveFoldersBelowTheBuiltInOneAndLinksWithinTheirFolder)
{
    selectRow("Отчёты");
    EXPECT_EQ(key(FL_Up, FL_CTRL), 1);
    EXPECT_EQ(tree()[3], "[Отчёты]+") << "the built-in folder above is fixed";
    key(FL_Down, FL_CTRL);
    EXPECT_EQ(tree(), (std::vector<std::string>{"[Избранное]+", "  Клиенты", "  Продажи*", "[Пустая]", "[Отчёты]+*",
                                                "  Счет", "  Общий модуль*"}));
    EXPECT_EQ(currentCaption(), "Отчёты");
    expectConsistent();
    EXPECT_TRUE(grid().swapNearLines(false)) << "the last folder: nothing to pass, and that is no failure";
    key(FL_Up, FL_CTRL);
    EXPECT_EQ(tree(), (std::vector<std::string>{"[Избранное]+", "  Клиенты", "  Продажи*", "[Отчёты]+", "  Счет",
                                                "  Общий модуль*", "[Пустая]*"}));
    EXPECT_EQ(currentCaption(), "Отчёты");
    expectConsistent();

    selectRow("Счет");
    key(FL_Up, FL_CTRL);
    EXPECT_EQ(currentCaption(), "Счет") << "the first link of a folder stays";
    key(FL_Down, FL_CTRL);
    EXPECT_EQ(tree()[4], "  Общий модуль");
    EXPECT_EQ(tree()[5], "  Счет*") << "captions, ids and actions change places, marks stay";
    EXPECT_EQ(grid().lines()[6].nodeId, 105);
    EXPECT_EQ(grid().lines()[6].action, 3);
    EXPECT_EQ(currentCaption(), "Счет");
    EXPECT_FALSE(grid().swapNearLines(false)) << "a link never leaves its folder by keys";
    selectRow("Избранное");
    EXPECT_FALSE(grid().swapNearLines(true));
}

TEST_F(FavouritesEditTest, CtrlDeleteRemovesALinkAtOnceAndAFolderAfterItsConfirmation)
{
    selectRow("Общий модуль");
    EXPECT_EQ(key(FL_Delete, FL_CTRL), 1);
    EXPECT_EQ(tree(), (std::vector<std::string>{"[Избранное]+", "  Клиенты", "  Продажи*", "[Отчёты]+", "  Счет*",
                                                "[Пустая]*"}));
    EXPECT_EQ(currentCaption(), "Пустая") << "the row now at the removal point";
    expectConsistent();
    selectRow("Счет");
    key(FL_Delete, FL_CTRL);
    EXPECT_EQ(tree()[3], "[Отчёты]") << "the emptied folder closes and loses its box";
    EXPECT_FALSE(grid().lines()[4].hasChildren);

    selectRow("Отчёты");
    key(FL_Delete, FL_CTRL);
    auto* confirm = dynamic_cast<gui::ConfirmDialog*>(grid().deleteDialog());
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(gui::modal_window(), confirm);
    EXPECT_STREQ(confirm->title().c_str(), "Изъять из избранного");
    EXPECT_STREQ(confirm->text.c_str(), "Изъять из избранного папку \"Отчёты\"");
    EXPECT_STREQ(confirm->okButton.label(), "Да");
    confirm->modalResult(2);
    EXPECT_EQ(tree().size(), 5u) << "any other answer keeps the folder";
    EXPECT_EQ(Fl::focus(), &grid());

    selectRow("Пустая");
    key(FL_Delete, FL_CTRL);
    grid().deleteDialog()->modalResult(1);
    EXPECT_EQ(tree(), (std::vector<std::string>{"[Избранное]+", "  Клиенты", "  Продажи*", "[Отчёты]*"}))
        << "the folder before the last one removed becomes last";
    expectConsistent();

    selectRow("Избранное");
    gui::Window* answered = grid().deleteDialog();
    key(FL_Delete, FL_CTRL);
    EXPECT_EQ(grid().deleteDialog(), answered) << "no question about the built-in folder";
    EXPECT_EQ(gui::modal_window(), nullptr);
    EXPECT_FALSE(grid().deleteNode(1));
    EXPECT_FALSE(grid().deleteNode(0));
}

TEST_F(FavouritesEditTest, DraggedLinksMoveBetweenFoldersAndADuplicateInTheTargetGoes)
{
    drag("Клиенты", "Пустая");
    EXPECT_EQ(tree(), (std::vector<std::string>{"[Избранное]+", "  Продажи*", "[Отчёты]+", "  Счет",
                                                "  Общий модуль*", "[Пустая]+*", "  Клиенты*"}));
    EXPECT_EQ(currentCaption(), "Клиенты");
    EXPECT_EQ(grid()._dragRow, -1);
    expectConsistent();

    drag("Счет", "Продажи");
    EXPECT_EQ(tree(), (std::vector<std::string>{"[Избранное]+", "  Счет", "  Продажи*", "[Отчёты]+",
                                                "  Общий модуль*", "[Пустая]+*", "  Клиенты*"}))
        << "moving up lands before the target link";
    expectConsistent();

    grid().addLink(5, "Копия", 105, 0);
    drag("Копия", "Продажи");
    EXPECT_EQ(tree(), (std::vector<std::string>{"[Избранное]+", "  Копия", "  Продажи*", "[Отчёты]+",
                                                "  Общий модуль*", "[Пустая]+*", "  Клиенты*"}))
        << "the folder held node 105 already: that link goes";
    expectConsistent();

    drag("Пустая", "Отчёты");
    EXPECT_EQ(tree()[5], "[Пустая]+*") << "folders are not dragged";
    grid()._readOnly = true;
    drag("Клиенты", "Отчёты");
    EXPECT_EQ(tree()[6], "  Клиенты*");
}

TEST_F(FavouritesEditTest, DroppedNodesJoinTheFolderUnderThePointerOnce)
{
    pointAt("Продажи");
    grid().exportNode("Счет копия", 105, 1);
    EXPECT_EQ(tree(), (std::vector<std::string>{"[Избранное]+", "  Клиенты", "  Счет копия", "  Продажи*",
                                                "[Отчёты]+", "  Счет", "  Общий модуль*", "[Пустая]*"}));
    EXPECT_EQ(currentCaption(), "Счет копия");
    expectConsistent();

    pointAt("Счет");
    grid().exportNode("другое имя", 103, 0);
    EXPECT_EQ(tree()[5], "  Общий модуль") << "the link the folder held moves to the drop position";
    EXPECT_EQ(tree()[6], "  Счет*");
    EXPECT_EQ(currentCaption(), "Общий модуль");

    selectRow("Пустая");
    pointAt("Отчёты");
    grid().exportNode("x", 105, 0);
    EXPECT_EQ(currentCaption(), "Счет") << "the folder's own link is selected, nothing is added";
    EXPECT_EQ(tree().size(), 8u);

    Fl::e_x = Fl::e_x_root = 700;
    Fl::e_y = Fl::e_y_root = 590;
    grid().exportNodeInTheEnd("Журнал", 104, 2);
    EXPECT_EQ(tree(), (std::vector<std::string>{"[Избранное]+", "  Клиенты", "  Счет копия", "  Продажи*",
                                                "[Отчёты]+", "  Общий модуль", "  Счет*", "[Пустая]+*",
                                                "  Журнал*"}));
    EXPECT_EQ(grid().lines()[9].action, 2);
    expectConsistent();

    pointAt("Все");
    grid().exportNode("нет", 106, 0);
    EXPECT_EQ(grid().findNode(106), -1) << "not onto the root";
}

TEST_F(FavouritesEditTest, TypingSelectsTheFirstCaptionBelowThatStartsWithTheLetters)
{
    selectRow("Продажи");
    type("О");
    EXPECT_EQ(currentCaption(), "Отчёты");
    type("б");
    EXPECT_EQ(currentCaption(), "Общий модуль") << "any letter case";
    EXPECT_STREQ(grid().searchString.c_str(), "Об");
    type("ж");
    EXPECT_EQ(currentCaption(), "Общий модуль") << "no match: the row stays";
    EXPECT_STREQ(grid().searchString.c_str(), "Обж");
    selectRow("Продажи");
    EXPECT_STREQ(grid().searchString.c_str(), "");
    type("к");
    EXPECT_EQ(currentCaption(), "Продажи") << "no wrap-around to Клиенты";
}

TEST_F(FavouritesEditTest, LeftRightAndDoubleClicksOpenAndCloseFolders)
{
    selectRow("Счет");
    key(FL_Left);
    EXPECT_EQ(currentCaption(), "Счет");
    selectRow("Отчёты");
    key(FL_Left);
    EXPECT_EQ(tree()[3], "[Отчёты]");
    EXPECT_EQ(grid().rowCount(), 6);
    key(FL_Right);
    EXPECT_EQ(grid().rowCount(), 8);
    pointAt("Отчёты");
    mouse(FL_PUSH);
    mouse(FL_RELEASE);
    mouse(FL_PUSH, FL_LEFT_MOUSE, 1);
    mouse(FL_RELEASE);
    EXPECT_EQ(tree()[3], "[Отчёты]") << "a double click toggles";
    int x, y, w, h;
    ASSERT_TRUE(grid().cellRect(0, rowOf("Избранное"), x, y, w, h));
    Fl::e_x = Fl::e_x_root = x + 2 + 5;
    Fl::e_y = Fl::e_y_root = y + h / 2;
    mouse(FL_PUSH);
    mouse(FL_RELEASE);
    EXPECT_EQ(tree()[0], "[Избранное]") << "a press on the expand box";
}

TEST_F(FavouritesEditTest, TheMenuOffersWhatTheLineAllows)
{
    struct Case {
        const char* caption;
        bool rename, create, remove;
    } cases[] = {
        {"Все", false, true, false},
        {"Избранное", false, false, false},
        {"Отчёты", true, false, true},
        {"Счет", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        pointAt(c.caption);
        mouse(FL_PUSH, FL_RIGHT_MOUSE);
        mouse(FL_RELEASE, FL_RIGHT_MOUSE);
        EXPECT_EQ(currentCaption(), c.caption);
        std::vector<int> ids;
        for (gui::MenuItem* m = grid().popupMenu().items(); m && !m->is_end(); ++m) {
            ids.push_back(m->id);
            if (m->id == 2)
                EXPECT_EQ(m->enabled(), c.rename);
            if (m->id == 3)
                EXPECT_EQ(m->enabled(), c.create);
            if (m->id == 4)
                EXPECT_EQ(m->enabled(), c.remove);
        }
        EXPECT_EQ(ids, (std::vector<int>{2, 3, 4})) << "no launch without a node description";
        if (gui::MenuWindow* w = grid().popupMenu().window())
            w->hide();
    }
    selectRow("Все");
    gui::PopupMenu& menu = grid().popupMenu();
    menu._afterPopupSignal.data = &gui::miSmartCreateFolder;
    menu._afterPopupSignal.call(&menu);
    EXPECT_EQ(tree().back(), "[Новая папка]*");
}

TEST_F(FavouritesEditTest, TheTreeIsDrawnOnlyOnceTheStoredRecordArrived)
{
    int x, y, w, h;
    ASSERT_TRUE(grid().cellRect(0, 5, x, y, w, h));
    grid().draw();
    fltk_test::Frame f = fltk_test::readDrawnFrame(0, 0, 800, 600);
    EXPECT_GT(dark(f, grid().x() + 2, grid().y() + 2, 150, 16), 10) << "the loading text";
    EXPECT_EQ(dark(f, x, y, w, h), 0) << "no rows yet";

    // The stored record arrives: links without node ids, so that no node
    // description is awaited before the tree shows.
    adt::MemoryTaggedWriter top;
    link(top, "Клиенты", -1, 0);
    link(top, "Продажи", -2, 0);
    top.PutFlag(11);
    adt::MemoryTaggedWriter folder;
    folder.PutUtf8(10, "Отчёты");
    link(folder, "Счет", -3, 0);
    folder.PutFlag(11);
    folder.Flush();
    top.Put(2, folder);
    top.Flush();
    adt::MemoryBuffer record;
    top.AssignTo(record);
    auto cache = adt::makeShared<core::ConfCache>(-84.0);
    cache->setTopic(0, "favourite_nodes", record);
    grid().config().cache = cache;
    gui::SmartTreeGrid::reloadTimeout(&grid());
    ASSERT_TRUE(grid().shown());
    ASSERT_EQ(grid().rowCount(), 6);
    grid().draw();
    f = fltk_test::readDrawnFrame(0, 0, 800, 600);
    for (int r = 0; r < grid().rowCount(); ++r) {
        const auto& l = grid().lines()[size_t(grid().idxByRow(r))];
        ASSERT_TRUE(grid().cellRect(0, r, x, y, w, h));
        const int captionX = x + l.level * 16 + 2 + 16 + 4;
        EXPECT_GT(dark(f, captionX, y, 60, h), 10) << "the caption of row " << r;
    }
    // The connector of the first link runs down its row at the box centre.
    ASSERT_TRUE(grid().cellRect(0, 2, x, y, w, h));
    const int connector = x + 16 + (16 - 11) / 2 + 11 / 2;
    EXPECT_GT(treeLines(f, connector, y, 1, h), h / 2) << "through Клиенты, which is not last";
    ASSERT_TRUE(grid().cellRect(0, 3, x, y, w, h));
    EXPECT_LT(treeLines(f, connector, y + h / 2 + 2, 1, h / 2 - 2), 2) << "Продажи is last: it ends halfway";
    grid().config().cache = adt::SharedPtr<core::ConfCache>();
}

class FavouritesOutsideThePanelTest : public widgets_test::WidgetsTest {};

TEST_F(FavouritesOutsideThePanelTest, OnlyThePanelChangesLinesButMovingWorksEverywhere)
{
    gui::MtdTreeBaseGroup host;
    host.init();
    gui::SmartTreeGrid& grid = host.quickAccess();
    grid.reload();
    const int folder = grid.addFolder();
    grid.line(1).isLast = false;
    grid.line(folder).isLast = true;
    grid.addLink(folder, "a", 101, 0);
    grid.addLink(folder, "b", 102, 0);
    grid.line(folder).expanded = true;
    grid.changeExpand(false, false);
    EXPECT_FALSE(grid.isMainTree());
    grid.setCurrentRow(2, true);
    grid.createFolder();
    EXPECT_EQ(grid.lines().count(), 5u);
    EXPECT_FALSE(grid.deleteNode(3));
    grid.setCurrentRow(3, true);
    EXPECT_TRUE(grid.swapNearLines(false));
    EXPECT_STREQ(grid.lines()[4].caption.c_str(), "a");
    int moved = -1;
    grid.addLink(1, "a2", 101, 0);
    EXPECT_TRUE(grid.cutPasteNodes(2, 3, moved));
    EXPECT_EQ(grid.lines().count(), 6u) << "both links of node 101 stay outside the panel";
}

} // namespace
} // namespace syswin_test
