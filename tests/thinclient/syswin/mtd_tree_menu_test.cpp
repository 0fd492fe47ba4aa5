// The navigator tree's node menu and what its commands do, on a screen with
// built events: the items a node's type and access leave, the editors and
// viewers the commands open by type, where the menu opens by mouse and by
// the Menu key, the navigation button's items, and nodes dragged or added
// into the favourites beside the tree.
#include "thinclient/syswin/mtd_tree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "adt/adt_tagged_reader.h"
#include "adt/adt_tagged_writer.h"
#include "common/session_data.h"
#include "main_window_host.h"
#include "screen_window_test.h"
#include "thinclient/core/core_intf.h"
#include "thinclient/core/mtd_node.h"
#include "thinclient/core/startup_modes.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/menus/gui_menu.h"
#include "thinclient/net/server_connection.h"
#include "thinclient/syswin/mtd_tree_window.h"
#include "thinclient/syswin/navigator_services.h"
#include "widgets_test_support.h"

namespace syswin_test {
namespace {

using gui::MtdTree;

// The built menu as its captions; "-" a separator, "(x)" a disabled item,
// "x>" an item with a submenu.
std::vector<std::string> builtMenu()
{
    gui::DynamicMenuItems built(MtdTree::nodeMenuItemArray);
    std::vector<std::string> out;
    for (gui::MenuItem* m = built.items(); m && !m->is_end(); ++m) {
        if (m->isSeparator()) {
            out.push_back("-");
            continue;
        }
        std::string text = m->caption;
        if (m->submenu)
            text += ">";
        out.push_back(m->enabled() ? text : "(" + text + ")");
    }
    return out;
}

constexpr uint32_t Change = MtdTree::CanChangeNode;
constexpr uint32_t Add = MtdTree::CanAddNodes;
constexpr uint32_t OldServer = 0x05020C1E; // 5.2.3102: the launch item's limit
constexpr uint32_t NewServer = 0x05020C1F;

TEST(MtdTreeNodeMenu, ItemsFollowTheNodesTypeAccessAndTheUsersRights)
{
    struct Row {
        int type;
        uint32_t mask;
        uint32_t server;
        int access; // the user's access level
        bool upload;
        bool quickAccessShowable;
        std::vector<std::string> items;
    } rows[] = {
        {0, 0, NewServer, 0, false, true,
         {"Копировать", "(Загрузить глобально...)", "-", "Быстрый доступ", "Добавить в избранное"}},
        {0, Add, NewServer, 1, true, false,
         {"Добавить узел>", "Сборки>", "-", "Копировать", "Загрузить глобально...", "-", "(Быстрый доступ)",
          "Добавить в избранное"}},
        {11, 0, OldServer, 0, false, true,
         {"Запустить", "Просмотр", "-", "Копировать", "(Загрузить глобально...)", "-", "Быстрый доступ",
          "Добавить в избранное"}},
        {11, Change, OldServer, 0, false, true,
         {"Запустить", "Редактировать", "Просмотр", "-", "Копировать", "(Загрузить глобально...)", "-",
          "Быстрый доступ", "Добавить в избранное"}},
        {12, Change, OldServer, 0, false, true,
         {"Редактировать", "Просмотр", "-", "Копировать", "(Загрузить глобально...)", "-", "Быстрый доступ",
          "Добавить в избранное"}},
        {12, Change, NewServer, 0, false, true,
         {"Запустить", "Редактировать", "Просмотр", "-", "Копировать", "(Загрузить глобально...)", "-",
          "Быстрый доступ", "Добавить в избранное"}},
        {51, Change, OldServer, 0, false, true,
         {"Запустить", "Редактировать", "Просмотр", "Преобразовать в DSL", "Состояние", "-", "Копировать",
          "(Загрузить глобально...)", "-", "Быстрый доступ", "Добавить в избранное"}},
        {51, 1, OldServer, 0, false, true,
         {"Запустить", "Просмотр", "Состояние", "-", "Копировать", "(Загрузить глобально...)", "-",
          "Быстрый доступ", "Добавить в избранное"}},
        {20, Change, OldServer, 0, false, true,
         {"Запустить", "Редактировать", "Просмотр", "Перейти к объекту", "-", "Копировать",
          "(Загрузить глобально...)", "-", "Быстрый доступ", "Добавить в избранное"}},
        {20, 1, OldServer, 0, false, true,
         {"Запустить", "Просмотр", "Перейти к объекту", "-", "Копировать", "(Загрузить глобально...)", "-",
          "Быстрый доступ", "Добавить в избранное"}},
        {20, 0, OldServer, 0, false, true,
         {"Запустить", "Просмотр", "-", "Копировать", "(Загрузить глобально...)", "-", "Быстрый доступ",
          "Добавить в избранное"}},
        {59, Change, OldServer, 0, false, true,
         {"Редактировать", "-", "Копировать", "(Загрузить глобально...)", "-", "Быстрый доступ",
          "Добавить в избранное"}},
        {59, 0, OldServer, 0, false, true,
         {"Копировать", "(Загрузить глобально...)", "-", "Быстрый доступ", "Добавить в избранное"}},
        {26, 0, OldServer, 0, false, true,
         {"Запустить", "Редактировать", "-", "Копировать", "(Загрузить глобально...)", "-", "Быстрый доступ",
          "Добавить в избранное"}},
        {10, Change | Add, OldServer, 0, false, true,
         {"Редактировать", "Просмотр", "Добавить узел>", "-", "Копировать", "(Загрузить глобально...)", "-",
          "Быстрый доступ", "Добавить в избранное"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("type " + std::to_string(r.type) + " mask " + std::to_string(r.mask) + " server " +
                     std::to_string(r.server));
        agentServerVersionNumber = r.server;
        core::userUiSettings.userInterface = r.access;
        core::userUiSettings.editNavigator = r.upload;
        MtdTree::setNodeMenuFlags(r.type, r.mask, r.quickAccessShowable);
        EXPECT_EQ(builtMenu(), r.items);
    }
}

TEST(MtdTreeNodeMenu, SubmenusListTheNodeTypesToCreateAndTheAssemblyExport)
{
    MtdTree::setNodeMenuFlags(0, Add, true);
    core::userUiSettings.userInterface = 1;
    MtdTree::setNodeMenuFlags(0, Add, true);
    gui::DynamicMenuItems built(MtdTree::nodeMenuItemArray);
    std::vector<std::string> created, assembly;
    for (gui::MenuItem* m = built.items(); m && !m->is_end(); ++m) {
        std::vector<std::string>* into = std::strcmp(m->caption, "Добавить узел") == 0 ? &created
                                         : std::strcmp(m->caption, "Сборки") == 0     ? &assembly
                                                                                      : nullptr;
        if (into)
            for (gui::MenuItem* s = m->submenu; s && !s->is_end(); ++s)
                into->push_back(std::to_string(s->id) + " " + s->caption);
    }
    EXPECT_EQ(created, (std::vector<std::string>{
                           "5003 Форма", "5009 Отчет", "5004 Поиск", "5005 Структура таблицы",
                           "5006 Расчетный модуль", "5008 Расчетная таблица", "5007 Модуль данных", "5010 Роль",
                           "5011 Узел запуска", "5012 Web-запрос", "5013 Soap-запрос",
                           "5014 Запланированные задания", "5015 Репликация", "5018 Стиль формы"}));
    EXPECT_EQ(assembly, std::vector<std::string>{"5017 Экспорт"});
}

// What the commands asked of the main window, one line a call.
std::vector<std::string> calls;

const gui::NavigatorServices recordingNavigator = [] {
    gui::NavigatorServices s;
    s.executeNode = [](double id, int action) {
        calls.push_back("execute " + std::to_string(int(id)) + " " + std::to_string(action));
    };
    s.openDesignerTab = [](double id, int mode) {
        calls.push_back("designer " + std::to_string(int(id)) + " " + std::to_string(mode));
    };
    s.editScheme = [](double id, const char* caption, int) {
        calls.push_back("scheme " + std::to_string(int(id)) + " " + caption);
    };
    s.editLibrary = [](double id, const char* caption, int) {
        calls.push_back("library " + std::to_string(int(id)) + " " + caption);
    };
    s.editDocument = [](double id, const char* caption, int) {
        calls.push_back("document " + std::to_string(int(id)) + " " + caption);
    };
    s.monitorJobs = [] { calls.push_back("monitor"); };
    s.importZir = [] { calls.push_back("import"); };
    s.exportAssembly = [](double id) { calls.push_back("export " + std::to_string(int(id))); };
    s.setCursor = [](Fl_Cursor c) { calls.push_back("cursor " + std::to_string(int(c))); };
    return s;
}();

core::MetadataNode* child(core::MetadataNode& parent, double id, int type, const char* name, uint32_t mask,
                          bool last)
{
    auto* n = new core::MetadataNode(serverConnection);
    n->id = id;
    n->type = type;
    n->name = name;
    n->accessMask = mask;
    n->parent = &parent;
    n->state = core::MetadataNode::childrenKnown | (last ? core::MetadataNode::lastChild : 0u);
    parent.children.pushBack(n);
    return n;
}

// The navigator panel with the favourites shown beside a tree of built
// nodes: Демо / Клиенты 101 (form), Схема 107, Примитивы 108, Инструкция
// 106, Задание 501 (scheduled job), Запуск 502 (run node), Папка 104.
class MtdTreeMenuTest : public gui_test::ScreenWindowTest {
protected:
    MtdTreeMenuTest() : ScreenWindowTest(800, 600, BuiltinFonts, "navigator_menu") {}
    void SetUp() override
    {
        ScreenWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        calls.clear();
        gui::installNavigatorServices(&recordingNavigator);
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
        settle();
        loadFavourites();
        buildTree();
    }
    void TearDown() override
    {
        root.reset();
        gui::modal_window(nullptr);
        ScreenWindowTest::TearDown();
    }
    void settle()
    {
        group->relayout();
        for (int i = 0; i < 6 && group->layoutFlags; ++i)
            group->layout();
    }
    // The built-in folder with one link, Продажи 102.
    void loadFavourites()
    {
        adt::MemoryTaggedWriter top;
        adt::MemoryTaggedWriter link;
        link.PutUtf8(10, "Продажи");
        link.PutDouble(151, 102);
        link.PutInt32(12, 0);
        link.Flush();
        top.Put(1, link);
        top.PutFlag(11);
        top.Flush();
        adt::MemoryBuffer bytes;
        top.AssignTo(bytes);
        grid().reload();
        adt::TaggedBufferReader reader(bytes);
        grid().loadFolder(1, reader, true);
    }
    void buildTree()
    {
        MtdTree& t = tree();
        t.nodesRestored = true;
        t.rootNode = std::make_unique<core::MetadataNode>(serverConnection);
        core::MetadataNode& r = *t.rootNode;
        r.name = "Демо";
        r.state = core::MetadataNode::childrenKnown | core::MetadataNode::expanded;
        child(r, 101, 11, "Клиенты", Change, false)->actionId = 1;
        child(r, 107, 26, "Схема", 0, false);
        child(r, 108, 27, "Примитивы", 0, false);
        child(r, 106, 42, "Инструкция", 0, false);
        child(r, 501, 51, "Задание", Change, false);
        child(r, 502, 20, "Запуск", 1, false);
        child(r, 104, 0, "Папка", Add, true);
        r.changeCount = 1;
        t.rootChangeSnapshot = 1;
        t.relayout();
        settle();
        t.layout();
        t.ready = true;
        ASSERT_EQ(t.rowCount(), 8);
    }
    MtdTree& tree() { return *static_cast<MtdTree*>(group->tree()); }
    gui::SmartTreeGrid& grid() { return group->quickAccess(); }
    std::vector<std::string> favourites()
    {
        std::vector<std::string> out;
        for (const auto& l : grid().lines())
            if (l.level == 2)
                out.push_back(std::string(l.caption.c_str()) + " " + std::to_string(int(l.nodeId)) + " " +
                              std::to_string(l.action));
        return out;
    }
    // Runs a menu callback as the menu does: the tree is the receiver, the
    // item the data.
    void command(void (*callback)(core::Signal&), gui::MenuItem* item = nullptr)
    {
        core::Signal s;
        s.attach(&tree(), callback, static_cast<void*>(item));
        s.call(nullptr);
    }
    void pointAtRow(int row, int dx = 40)
    {
        int x, y, w, h;
        ASSERT_TRUE(tree().nodeRect(row, x, y, w, h));
        Fl::e_x = Fl::e_x_root = x + dx;
        Fl::e_y = Fl::e_y_root = y + h / 2;
    }
    void pointAtFavourite(const char* caption)
    {
        for (int r = 0; r < grid().rowCount(); ++r) {
            const auto& l = grid().lines()[size_t(grid().idxByRow(r))];
            if (std::strcmp(l.caption.c_str(), caption) != 0)
                continue;
            int x, y, w, h;
            ASSERT_TRUE(grid().cellRect(0, r, x, y, w, h));
            Fl::e_x = Fl::e_x_root = x + 60;
            Fl::e_y = Fl::e_y_root = y + h / 2;
            return;
        }
        FAIL() << "no favourite " << caption;
    }
    int mouse(int event, int button = FL_LEFT_MOUSE)
    {
        Fl::e_keysym = FL_Button + button;
        Fl::e_state = event == FL_RELEASE ? 0 : (button == FL_LEFT_MOUSE ? FL_BUTTON1 : FL_BUTTON3);
        Fl::e_number = event;
        return tree().handle(event);
    }

    std::unique_ptr<widgets_test::MainWindow> root;
    gui::MtdTreeGroup* group = nullptr;
};

TEST_F(MtdTreeMenuTest, CommandsOpenEditorsAndViewersByTheNodesType)
{
    struct Row {
        int row;
        std::vector<std::string> edit, view, dsl;
    } rows[] = {
        {1, {"designer 101 2"}, {"designer 101 3"}, {}},
        {2, {"scheme 107 Схема"}, {}, {}},
        {3, {"library 108 Примитивы"}, {}, {}},
        {4, {"document 106 Инструкция"}, {}, {}},
        {5, {"designer 501 2"}, {"designer 501 3"}, {"designer 501 10"}},
        {6, {"designer 502 2"}, {"designer 502 3"}, {}},
        {7, {}, {}, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("row " + std::to_string(r.row));
        tree().selectNode(r.row, true);
        calls.clear();
        command(&MtdTree::editNode);
        EXPECT_EQ(calls, r.edit);
        calls.clear();
        command(&MtdTree::viewNode);
        EXPECT_EQ(calls, r.view);
        calls.clear();
        command(&MtdTree::convertToDSL);
        EXPECT_EQ(calls, r.dsl);
    }
    calls.clear();
    command(&MtdTree::assemblyOperations, &MtdTree::assemblyItems[0]);
    command(&MtdTree::importToTreeCallback);
    command(&MtdTree::launchNode);
    EXPECT_EQ(calls, (std::vector<std::string>{"export 104", "import", "cursor 0"}))
        << "a folder is not handed to the main window";
    EXPECT_EQ(tree().recentNodes[MtdTree::RecentCount - 1], 104) << "but it is recorded";

    core::Signal foreign;
    foreign.attach(&grid(), &MtdTree::editNode);
    calls.clear();
    foreign.call(nullptr);
    EXPECT_TRUE(calls.empty()) << "a receiver that is no tree does nothing";
}

TEST_F(MtdTreeMenuTest, RightClickChoosesTheRowUnderThePointerAndTheMenuKeyOpensBelowTheRow)
{
    pointAtRow(1);
    mouse(FL_PUSH, FL_RIGHT_MOUSE);
    mouse(FL_RELEASE, FL_RIGHT_MOUSE);
    ASSERT_NE(tree().nodeMenu.window(), nullptr);
    EXPECT_EQ(tree().currentRow, 1);
    EXPECT_EQ(tree().nodeMenu.items(), tree().nodeMenuItems.items());
    EXPECT_STREQ(tree().nodeMenu.items()[0].caption, "Запустить") << "the form's menu";
    EXPECT_STREQ(tree().nodeMenu.items()[1].caption, "Редактировать");
    tree().nodeMenu.window()->hide();

    // Below the last row the current row stays.
    int x, y, w, h;
    tree().nodeRect(7, x, y, w, h);
    Fl::e_x = Fl::e_x_root = x + 10;
    Fl::e_y = Fl::e_y_root = y + h * 3;
    mouse(FL_PUSH, FL_RIGHT_MOUSE);
    mouse(FL_RELEASE, FL_RIGHT_MOUSE);
    EXPECT_EQ(tree().currentRow, 1);
    tree().nodeMenu.window()->hide();

    // Choosing "Просмотр" runs its own callback with the tree.
    gui::MenuItem* view = nullptr;
    for (gui::MenuItem* m = tree().nodeMenu.items(); !m->is_end(); ++m)
        if (m->id == 3)
            view = m;
    ASSERT_NE(view, nullptr);
    calls.clear();
    core::Signal chosen;
    chosen.attach(&tree().nodeMenu, &gui::PopupMenu::completePopup, static_cast<void*>(view));
    chosen.call(nullptr);
    EXPECT_EQ(calls, std::vector<std::string>{"designer 101 3"});

    tree().selectNode(5, true);
    Fl::e_keysym = Fl::e_original_keysym = FL_Menu;
    Fl::e_state = 0;
    Fl::e_number = FL_KEYDOWN;
    tree().handle(FL_KEYDOWN);
    ASSERT_NE(tree().nodeMenu.window(), nullptr);
    int ix, iw;
    tree().image_xw(tree().rows[5], ix, iw);
    tree().nodeRect(5, x, y, w, h);
    const core::Rect anchor = tree().nodeMenu.window()->popupRect();
    EXPECT_EQ(anchor.left, ix + 20);
    EXPECT_EQ(anchor.top, tree().y() + tree().client_dy() + 6 * tree().rowHeight) << "the bottom of row 5";
    bool state = false;
    for (gui::MenuItem* m = tree().nodeMenu.items(); !m->is_end(); ++m)
        state |= m->id == 130;
    EXPECT_TRUE(state) << "the job's menu has its state item";
}

TEST_F(MtdTreeMenuTest, NavigationButtonItemsAndTheGotoPopup)
{
    auto captions = [&] {
        adt::Array<gui::MenuItem> items;
        tree().getCustomeItems(gui::MenuCustomizer::MainMenuPlace, items);
        std::vector<std::string> out;
        for (const gui::MenuItem& m : items)
            out.push_back(m.isSeparator() ? "-" : (m.enabled() ? "" : "!") + std::string(m.caption));
        return out;
    };
    EXPECT_EQ(captions(), (std::vector<std::string>{"!Загрузить обновление…", "Мониторинг назначенных заданий", "-",
                                                    "Перейти к узлу"}));
    core::userUiSettings.editNavigator = true;
    EXPECT_EQ(captions()[0], "Загрузить обновление…");
    core::agentManagerConsoleMode = true;
    EXPECT_EQ(captions(), std::vector<std::string>{"Перейти к узлу"});
    adt::Array<gui::MenuItem> none;
    tree().getCustomeItems(gui::MenuCustomizer::TabMenuPlace, none);
    EXPECT_EQ(none.count(), 0u);
    EXPECT_FALSE(group->isSupportedMenuPlace(gui::MenuCustomizer::TabMenuPlace));
    EXPECT_TRUE(group->isSupportedMenuPlace(gui::MenuCustomizer::MainMenuPlace));

    calls.clear();
    group->excuteCustomItem(gui::MenuCustomizer::MainMenuPlace, MtdTree::miJobMonitoring);
    group->excuteCustomItem(gui::MenuCustomizer::MainMenuPlace, MtdTree::miUploadZIR);
    EXPECT_EQ(calls, (std::vector<std::string>{"monitor", "import"}));
    EXPECT_FALSE(tree().gotoDialog.visible());
    group->excuteCustomItem(gui::MenuCustomizer::MainMenuPlace, MtdTree::miGotoNode);
    EXPECT_TRUE(tree().gotoDialog.visible());
}

TEST_F(MtdTreeMenuTest, ANodeDraggedOntoTheFavouritesJoinsThemThere)
{
    // Dropped outside the favourites: nothing is added.
    tree().selectNode(1, true);
    pointAtRow(1);
    mouse(FL_PUSH);
    EXPECT_EQ(tree().dragRow, 1);
    pointAtRow(3);
    calls.clear();
    mouse(FL_DRAG);
    EXPECT_EQ(calls, std::vector<std::string>{"cursor 254"}) << "no entry over the tree";
    mouse(FL_RELEASE);
    EXPECT_EQ(favourites(), std::vector<std::string>{"Продажи 102 0"});
    EXPECT_EQ(tree().dragRow, -1);

    // Escape cancels a drag under way.
    pointAtRow(1);
    mouse(FL_PUSH);
    Fl::e_keysym = Fl::e_original_keysym = FL_Escape;
    Fl::e_state = 0;
    tree().handle(FL_KEYDOWN);
    EXPECT_EQ(tree().dragRow, -1);
    pointAtFavourite("Продажи");
    mouse(FL_RELEASE);
    EXPECT_EQ(favourites(), std::vector<std::string>{"Продажи 102 0"});

    // Onto the favourites: the move cursor, then the node joins them where
    // it was dropped, with its launch action.
    pointAtRow(1);
    mouse(FL_PUSH);
    pointAtFavourite("Продажи");
    calls.clear();
    mouse(FL_DRAG);
    EXPECT_EQ(calls, std::vector<std::string>{"cursor 27"});
    mouse(FL_RELEASE);
    EXPECT_EQ(favourites(), (std::vector<std::string>{"Клиенты 101 1", "Продажи 102 0"}));
    EXPECT_EQ(calls.back(), "cursor 0");

    // A press beside the current row's caption starts no drag.
    int x, y, w, h;
    tree().nodeRect(1, x, y, w, h);
    Fl::e_x = Fl::e_x_root = x + w + 150;
    Fl::e_y = Fl::e_y_root = y + h / 2;
    mouse(FL_PUSH);
    EXPECT_EQ(tree().dragRow, -1);
    mouse(FL_RELEASE);
}

TEST_F(MtdTreeMenuTest, AddToFavouritesShowsThePanelAndAppendsTheNodeAtTheEnd)
{
    group->visibleSmart(false);
    ASSERT_FALSE(group->isSmartVisible());
    tree().selectNode(2, true);
    command(&MtdTree::addToQuickAccess);
    EXPECT_TRUE(group->isSmartVisible());
    EXPECT_EQ(favourites(), (std::vector<std::string>{"Продажи 102 0", "Схема 107 0"}));

    group->visibleSmart(false);
    command(&MtdTree::showQuickAccess);
    EXPECT_TRUE(group->isSmartVisible());
    EXPECT_EQ(favourites().size(), 2u) << "showing adds nothing";
}

} // namespace
} // namespace syswin_test
