// The main tab set: adding, removing and activating tabs, page history,
// dragging, keyboard switching, the line's layout, the caption, the tab
// context menu with pinning and closing, the close process over pages that
// answer late or refuse, and the blinking side buttons.
#include "thinclient/gui/tabs/gui_chrome_tabs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adt/adt_date.h"
#include "common/session_data.h"
#include "support/fake_clock.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_timeout.h"
#include "thinclient/syswin/mtd_tree_window.h"
#include "thinclient/gui/tabs/chrome_tabs_services.h"
#include "thinclient/syswin/debug_log_window.h"
#include "thinclient/syswin/notify_window.h"
#include "widgets_test_support.h"

namespace tabs_test {
namespace {

using gui::ChromeTabButton;
using gui::ChromeTabLine;
using gui::ChromeTabs;

struct Page : gui::Group {
    explicit Page(const char* name) : gui::Group(nullptr, gui::ws320x240) { copy_label(name); }
};

// A tab window that closes at once when asked: the tab line takes it off.
struct TabPage : gui::TabWindow {
    explicit TabPage(const char* name) { copy_label(name); }
    void detachTabCache() override {}
    bool checkTabId(double) const override { return false; }
    bool checkTabWidget(Fl_Widget* w) override { return w == this; }
    void waitCloseQuery() override
    {
        if (auto* owner = dynamic_cast<ChromeTabs*>(parent()))
            owner->remove_tab(this);
        delete this;
    }
    void queryCloseTab() override { waitCloseQuery(); }
};

// A page that asks before it closes: the answer comes when the test gives it.
struct AskingPage : gui::Group, gui::GenericCachedTab {
    AskingPage(const char* name, ChromeTabs* owner) : gui::Group(nullptr, gui::ws320x240), tabs(owner)
    {
        copy_label(name);
    }
    void detachTabCache() override {}
    bool checkTabId(double) const override { return false; }
    bool checkTabWidget(Fl_Widget* w) override { return w == this; }
    Fl_Widget* getTabWidget() override { return this; }
    void waitCloseQuery() override
    {
        ++asked;
        if (!closing && !answered)
            closing = true;
    }
    void queryCloseTab() override { waitCloseQuery(); }
    bool isTabClosing() const override { return closing; }
    void answer(bool agree)
    {
        closing = false;
        answered = true;
        if (agree) {
            tabs->remove_tab(this);
            delete this;
        }
    }
    ChromeTabs* tabs;
    bool closing = false;
    bool answered = false;
    int asked = 0;
};

std::vector<std::pair<Fl_Widget*, void*>> closeCalls;
void recordClose(Fl_Widget* w, void* data)
{
    closeCalls.emplace_back(w, data);
}

class ChromeTabsTest : public widgets_test::WidgetsTest {
protected:
    void SetUp() override
    {
        WidgetsTest::SetUp();
        closeCalls.clear();
        tabs = new ChromeTabs(nullptr, gui::ws640x480);
        tabs->resize(0, 0, 800, 400);
        line = tabs->tab_line();
    }
    void TearDown() override
    {
        delete tabs;
        closeCalls.clear();
        WidgetsTest::TearDown();
    }
    Fl_Widget* add(const char* name)
    {
        auto* p = new Page(name);
        tabs->add_tab(p, name, recordClose, 0);
        return p;
    }
    ChromeTabButton* button(int tab) { return line->tab_button(tab + ChromeTabLine::firstTabIndex); }
    // Page labels in tab order, the active one in brackets.
    std::string order()
    {
        std::string out;
        for (int k = 0; k < tabs->page_count(); ++k) {
            Fl_Widget* p = tabs->child(k + 1);
            const bool active = line->active_button() == button(k);
            out += (out.empty() ? "" : " ") + std::string(active ? "[" : "") + (p->label() ? p->label() : "") + (active ? "]" : "");
        }
        return out;
    }
    void expectArgumentsInvariant()
    {
        for (int i = ChromeTabLine::firstTabIndex; i < line->children(); ++i)
            EXPECT_EQ(line->child(i)->argument(), i - 3) << "line index " << i;
    }
    void layoutNow()
    {
        tabs->relayout();
        tabs->layout();
    }
    void mouse(Fl_Widget* target, int event, int key, int x, int y, int state)
    {
        Fl::e_keysym = key;
        Fl::e_x = Fl::e_x_root = x;
        Fl::e_y = Fl::e_y_root = y;
        Fl::e_state = state;
        target->handle(event);
        Fl::e_state = 0;
    }
    void key(int k, int state)
    {
        Fl::e_keysym = k;
        Fl::e_state = state;
        tabs->handle(FL_KEYDOWN);
        Fl::e_state = 0;
    }
    void chooseTabMenuItem(int id)
    {
        for (gui::MenuItem& item : line->menu_items)
            if (!item.is_end() && item.id == id && item.callback) {
                core::Signal s;
                s.attach(line, item.callback, static_cast<void*>(&item));
                s.call(nullptr);
                return;
            }
        ADD_FAILURE() << "no tab menu item " << id;
    }
    std::vector<int> menuIds()
    {
        std::vector<int> ids;
        for (const gui::MenuItem& item : line->menu_items)
            if (!item.is_end())
                ids.push_back(item.isSeparator() ? -1 : item.id);
        return ids;
    }

    ChromeTabs* tabs = nullptr;
    ChromeTabLine* line = nullptr;
};

TEST_F(ChromeTabsTest, AddingInsertsAfterTheActivePageAndTheTreeAtTheEnd)
{
    add("A");
    EXPECT_EQ(order(), "A") << "a new tab is not activated";
    tabs->tab_index(0);
    add("B");
    add("C");
    EXPECT_EQ(order(), "[A] C B");
    auto* tree = new gui::MtdTreeGroup();
    tabs->add_tab(tree, "", nullptr, 0);
    tabs->tab_index(1);
    add("D");
    EXPECT_EQ(order(), "A [C] D B ") << "the tree page has an empty label";
    EXPECT_EQ(tabs->child(5), tree);
    EXPECT_TRUE(button(4)->tree_tab);
    EXPECT_STREQ(tabs->get_title(tree).c_str(), "Дерево метаданных");
    expectArgumentsInvariant();
    EXPECT_EQ(tabs->topLevelTabCount(), 5);

    tabs->do_first(tree, true);
    EXPECT_EQ(tabs->child(1), tree);
    EXPECT_EQ(order(), "[] C D B A");
    EXPECT_TRUE(button(0)->tree_tab);
    expectArgumentsInvariant();
}

TEST_F(ChromeTabsTest, TitlesAreCutForTheLabelAndTheMenu)
{
    const char* title = "абвгдежзийклмнопрстуфхцчшщъ"; // 27 letters
    auto* p = new Page("p");
    tabs->add_tab(p, title, nullptr, 0);
    EXPECT_STREQ(button(0)->label(), "абвгдежзийклмнопрстуф...");
    EXPECT_STREQ(button(0)->tooltip_text().c_str(), title);
    EXPECT_STREQ(tabs->get_title(p).c_str(), title);
    EXPECT_FALSE(button(0)->is_close_button());

    tabs->set_title(p, "Короткий");
    EXPECT_STREQ(button(0)->label(), "Короткий");
    EXPECT_STREQ(tabs->get_title(p).c_str(), "Короткий");
    Page stranger("s");
    EXPECT_STREQ(tabs->get_title(&stranger).c_str(), "");
    EXPECT_EQ(tabs->tab_index(&stranger), -1);
    EXPECT_FALSE(tabs->activate_tab(&stranger));
    EXPECT_FALSE(tabs->activate_tab(line));
}

TEST_F(ChromeTabsTest, RemovingChoosesTheNextActiveTab)
{
    struct Case {
        const char* name;
        std::vector<int> activations; // tab numbers, in order
        int removed;
        const char* after;
    };
    const Case cases[] = {
        {"removing the active picks the most recently activated", {2, 0, 3}, 3, "[A] B C E"},
        {"without stamps the tab that moved in", {0}, 0, "[B] C D E"},
        {"a tab left of the active keeps the active page", {3}, 1, "A C [D] E"},
        {"the last tab falls back to the one before", {4}, 4, "A B C [D]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tabs->reset();
        for (const char* n : {"A", "B", "C", "D", "E"}) {
            if (tabs->page_count() > 0)
                tabs->tab_index(tabs->page_count() - 1);
            add(n);
        }
        ASSERT_EQ(order(), "A B C [D] E");
        tabs->active_tab()->hide();
        tabs->resizable(nullptr);
        for (int k = 0; k < 5; ++k)
            button(k)->activation_stamp = 0;
        for (int a : c.activations)
            tabs->tab_index(a);
        if (c.activations.size() == 1)
            button(c.activations[0])->activation_stamp = 0;
        tabs->del_tab(c.removed);
        EXPECT_EQ(order(), c.after);
        expectArgumentsInvariant();
    }
}

TEST_F(ChromeTabsTest, RemovingActivatesTheNewestTabWindow)
{
    vuro_test::FakeClock clock;
    clock.setLocal(2026, 3, 1, 10, 0, 0);
    auto* older = new TabPage("old");
    tabs->add_tab(older, "old", nullptr, 0);
    clock.setLocal(2026, 3, 1, 11, 0, 0);
    auto* newer = new TabPage("new");
    tabs->tab_index(0);
    tabs->add_tab(newer, "new", nullptr, 0);
    Fl_Widget* plain = add("plain");
    Fl_Widget* other = add("other");
    tabs->activate_tab(other);
    tabs->activate_tab(plain);
    tabs->del_tab(tabs->tab_index(plain));
    EXPECT_EQ(tabs->active_tab(), newer) << "not the neighbour nor the last activated";

    // Pressing a tab renews its window's creation time.
    clock.setLocal(2026, 3, 1, 12, 0, 0);
    mouse(button(0), FL_PUSH, FL_Button + 1, button(0)->x() + 2, button(0)->y() + 2, FL_BUTTON1);
    EXPECT_EQ(tabs->active_tab(), older);
    tabs->activate_tab(other);
    tabs->del_tab(tabs->tab_index(other));
    EXPECT_EQ(tabs->active_tab(), older);

    const int before = tabs->page_count();
    tabs->del_tab(-1);
    tabs->del_tab(before);
    EXPECT_EQ(tabs->page_count(), before);
}

TEST_F(ChromeTabsTest, SubstitutionIsUndoneByPop)
{
    Fl_Widget* a = add("A");
    tabs->tab_index(0);
    tabs->set_icon(a, 77);
    auto* b = new Page("B");
    EXPECT_FALSE(tabs->can_pop_tab(a));
    tabs->substitution_tab(a, b, "Второй", nullptr, 5);
    tabs->activate_tab(b);
    EXPECT_FALSE(a->visible());
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_TRUE(tabs->can_pop_tab(b));
    EXPECT_STREQ(button(0)->label(), "Второй");
    EXPECT_EQ(button(0)->icon, 5);
    EXPECT_FALSE(button(0)->is_close_button());

    tabs->pop_tab(b);
    EXPECT_EQ(tabs->child(1), a);
    EXPECT_EQ(tabs->active_tab(), a);
    EXPECT_TRUE(a->visible());
    EXPECT_EQ(b->parent(), nullptr) << "popped, not destroyed";
    EXPECT_STREQ(button(0)->label(), "A");
    EXPECT_STREQ(tabs->get_title(a).c_str(), "A");
    EXPECT_EQ(button(0)->icon, 77);
    EXPECT_EQ(button(0)->close_callback(), &recordClose);
    EXPECT_EQ(button(0)->close_data(), a);
    EXPECT_FALSE(tabs->can_pop_tab(a));
    delete b;

    // replace_tab keeps no history; a stranger is added as a new tab.
    auto* c = new Page("C");
    tabs->replace_tab(a, c, "C", recordClose, 0);
    EXPECT_FALSE(tabs->can_pop_tab(c));
    delete a;
    Page stranger("s");
    auto* d = new Page("D");
    tabs->replace_tab(&stranger, d, "D", nullptr, 0);
    EXPECT_EQ(tabs->tab_index(d), 1);
}

TEST_F(ChromeTabsTest, MouseActivatesAndMiddleClickCloses)
{
    auto* tree = new gui::MtdTreeGroup();
    tabs->add_tab(tree, "Агент", nullptr, 0);
    Fl_Widget* a = add("A");
    Fl_Widget* b = add("B");
    layoutNow();
    ChromeTabButton* bb = button(tabs->tab_index(b));
    mouse(bb, FL_PUSH, FL_Button + 1, bb->x() + 3, bb->y() + 3, FL_BUTTON1);
    mouse(bb, FL_RELEASE, FL_Button + 1, bb->x() + 3, bb->y() + 3, 0);
    EXPECT_EQ(tabs->active_tab(), b);

    ChromeTabButton* ab = button(tabs->tab_index(a));
    mouse(ab, FL_PUSH, FL_Button + 2, ab->x() + 3, ab->y() + 3, FL_BUTTON2);
    mouse(ab, FL_RELEASE, FL_Button + 2, ab->x() + 3, ab->y() + 3, 0);
    ASSERT_EQ(closeCalls.size(), 1u);
    EXPECT_EQ(closeCalls[0].first, &ab->close_button);
    EXPECT_EQ(closeCalls[0].second, a);
    EXPECT_EQ(tabs->active_tab(), b) << "a middle click does not activate";

    ChromeTabButton* tb = button(tabs->tab_index(tree));
    mouse(tb, FL_PUSH, FL_Button + 2, tb->x() + 3, tb->y() + 3, FL_BUTTON2);
    mouse(tb, FL_RELEASE, FL_Button + 2, tb->x() + 3, tb->y() + 3, 0);
    EXPECT_EQ(closeCalls.size(), 1u) << "the tree tab has no close";
}

TEST_F(ChromeTabsTest, DraggingReordersOnlyTabsOfTheSameKind)
{
    for (const char* n : {"A", "B", "C", "D"}) {
        tabs->add_tab(new Page(n), n, recordClose, 0);
        tabs->tab_index(tabs->page_count() - 1);
    }
    layoutNow();
    ASSERT_EQ(order(), "A B C [D]");
    ChromeTabButton* c = button(2);
    ChromeTabButton* b = button(1);
    const int grab = c->x() + 5;
    mouse(c, FL_PUSH, FL_Button + 1, grab, c->y() + 3, FL_BUTTON1);
    mouse(c, FL_DRAG, FL_Button + 1, b->x() + 5, c->y() + 3, FL_BUTTON1);
    EXPECT_TRUE(c->is_drag());
    EXPECT_EQ(c->exchange_target, b);
    mouse(c, FL_RELEASE, FL_Button + 1, b->x() + 5, c->y() + 3, 0);
    EXPECT_EQ(order(), "A [C] B D");
    EXPECT_FALSE(c->is_drag());
    expectArgumentsInvariant();

    // A pinned tab does not push an ordinary one aside.
    line->fill_menuItems();
    chooseTabMenuItem(1);
    ASSERT_TRUE(button(0)->pin || button(1)->pin);
    ChromeTabButton* pinned = button(0)->pin ? button(0) : button(1);
    layoutNow();
    ChromeTabButton* ordinary = button(tabs->page_count() - 1);
    mouse(pinned, FL_PUSH, FL_Button + 1, pinned->x() + 5, pinned->y() + 3, FL_BUTTON1);
    mouse(pinned, FL_DRAG, FL_Button + 1, ordinary->x() + 5, pinned->y() + 3, FL_BUTTON1);
    EXPECT_EQ(pinned->exchange_target, nullptr);
    mouse(pinned, FL_RELEASE, FL_Button + 1, ordinary->x() + 5, pinned->y() + 3, 0);
    EXPECT_EQ(line->find(pinned), ChromeTabLine::firstTabIndex);
}

TEST_F(ChromeTabsTest, KeyboardSwitchesOnlyWithTheFocusInside)
{
    for (const char* n : {"A", "B", "C"}) {
        tabs->add_tab(new Page(n), n, nullptr, 0);
        tabs->tab_index(tabs->page_count() - 1);
    }
    Fl::focus(tabs->active_tab());
    key(FL_Tab, FL_CTRL);
    EXPECT_EQ(tabs->tab_index(), 0) << "after the last comes the first";
    Fl::focus(tabs->active_tab());
    key(FL_Tab, FL_CTRL | FL_SHIFT);
    EXPECT_EQ(tabs->tab_index(), 2) << "before the first comes the last";
    key(FL_Tab, FL_CTRL | FL_SHIFT | FL_ALT);
    EXPECT_EQ(tabs->tab_index(), 2) << "modifiers must match exactly";

    Page outside("out");
    Fl::focus(&outside);
    key(FL_Tab, FL_CTRL);
    EXPECT_EQ(tabs->tab_index(), 2);
    key('t', FL_CTRL);
    EXPECT_EQ(tabs->tab_index(), 0) << "Ctrl+T works wherever the focus is";
    Fl::focus(nullptr);
}

TEST_F(ChromeTabsTest, LineLayoutPlacesSideButtonsAndScrollsToTheActiveTab)
{
    layoutNow();
    const int g = line->gap();
    ASSERT_GT(g, 0);
    EXPECT_EQ(line->h(), 26 + 2 * g) << "the side buttons are the tallest children";
    EXPECT_EQ(line->main_menu_button()->x(), 800 - g - 26);
    EXPECT_EQ(line->tab_list_button()->x(), 800 - 2 * (g + 26)) << "hidden buttons leave no gap";

    for (int i = 0; i < 30; ++i) {
        const std::string n = "Вкладка " + std::to_string(i);
        tabs->add_tab(new Page(n.c_str()), n.c_str(), recordClose, 0);
        tabs->tab_index(tabs->page_count() - 1);
    }
    layoutNow();
    const int g2 = line->gap();
    ChromeTabButton* first = button(0);
    ChromeTabButton* last = button(29);
    EXPECT_EQ(first->x(), 0) << "the first tab always stays";
    EXPECT_LE(last->x() + last->w(), 800 - (4 * g2 + 104) - 2 * g2);
    EXPECT_LT(button(1)->x() + button(1)->w(), line->x()) << "tabs after the first hide to the left";
    int hidden = 0;
    for (int k = 1; k < 30; ++k)
        hidden += button(k)->x() < 0;
    EXPECT_GT(hidden, 0);
    EXPECT_GT(last->x() + last->w() + g2 + button(hidden)->w(), 800 - (4 * g2 + 104) - 2 * g2)
        << "no more tabs hidden than needed";
    EXPECT_EQ(button(hidden + 1)->x(), first->x() + first->w() + g2) << "the next visible tab follows the first";

    tabs->visibleTabLabels(false);
    layoutNow();
    EXPECT_EQ(tabs->active_tab()->y(), tabs->y()) << "without the line the page takes the whole set";
    tabs->visibleTabLabels(true);
    layoutNow();
    EXPECT_EQ(tabs->active_tab()->y(), line->y() + line->h());
}

TEST_F(ChromeTabsTest, CaptionIsTheActiveTitleAndTheAgentName)
{
    serverAgentName = "Склад";
    auto* tree = new gui::MtdTreeGroup();
    tabs->add_tab(tree, "Склад", nullptr, 0);
    tabs->tab_index(0);
    EXPECT_STREQ(gui::chromeTitle.c_str(), "Склад") << "the tree tab gives the agent name alone";
    add("Накладная");
    tabs->tab_index(1);
    EXPECT_STREQ(gui::chromeTitle.c_str(), "Накладная - Склад");
    serverAgentName = "";
    tabs->set_title(tabs->child(2), "Счёт");
    EXPECT_STREQ(gui::chromeTitle.c_str(), "Счёт");
}

TEST_F(ChromeTabsTest, RightClickActivatesAndOpensTheTabMenu)
{
    add("A");
    tabs->tab_index(0);
    add("B");
    layoutNow();
    ChromeTabButton* b = button(1);
    mouse(line, FL_PUSH, FL_Button + 3, b->x() + 3, b->y() + 3, FL_BUTTON3);
    EXPECT_EQ(line->menu_press_tab, b);
    EXPECT_EQ(tabs->tab_index(), 0) << "nothing happens before the release";
    mouse(line, FL_RELEASE, FL_Button + 3, b->x() + 3, b->y() + 3, FL_BUTTON3);
    EXPECT_EQ(tabs->tab_index(), 1);
    EXPECT_NE(line->tab_menu.window(), nullptr);
    EXPECT_EQ(line->menu_press_tab, nullptr);
    line->tab_menu.window()->hide();
}

TEST_F(ChromeTabsTest, TabMenuOffersWhatTheTabAllows)
{
    gui::ChromeTabsServices services;
    services.isTreeBrowserEnabled = [] { return true; };
    gui::installChromeTabsServices(&services);

    auto* tree = new gui::MtdTreeGroup();
    tabs->add_tab(tree, "", nullptr, 0);
    add("A");
    tabs->tab_index(1);
    line->fill_menuItems();
    EXPECT_EQ(menuIds(), (std::vector<int>{1, 2, 3, -1, 10, 11}))
        << "only the tree and this tab: no close-several items";
    EXPECT_STREQ(line->menu_items[0].caption, "Закрепить вкладку");
    EXPECT_EQ(line->menu_items[2].shortcut, FL_CTRL + FL_F + 4);
    EXPECT_EQ(line->menu_items[5].flags, 0x08) << "the active tab's item";
    EXPECT_EQ(line->menu_items[4].flags, 0);

    add("B");
    tabs->tab_index(0);
    line->fill_menuItems();
    EXPECT_EQ(menuIds(), (std::vector<int>{4, 5, -1, 10, 11, 12})) << "the tree tab";
    EXPECT_STREQ(line->menu_items[0].caption, "Закрыть вкладки справа");
    EXPECT_STREQ(line->menu_items[1].caption, "Закрыть другие вкладки");

    tabs->tab_index(2);
    line->fill_menuItems();
    EXPECT_EQ(menuIds(), (std::vector<int>{1, 2, 3, 5, -1, 10, 11, 12})) << "no closing to the right of the last";

    // Every other tab pinned: nothing left to close.
    for (int k : {1, 2}) {
        tabs->tab_index(k);
        line->fill_menuItems();
        chooseTabMenuItem(1);
    }
    EXPECT_EQ(line->pinned_count, 2);
    line->fill_menuItems();
    EXPECT_STREQ(line->menu_items[0].caption, "Открепить вкладку");
    EXPECT_EQ(menuIds(), (std::vector<int>{1, 2, 3, -1, 10, 11, 12}));
}

struct Customizer : Page, gui::MenuCustomizer {
    Customizer() : Page("custom") {}
    bool isSupportedMenuPlace(MenuPlace place) const override { return place == TabMenuPlace; }
    void getCustomeItems(MenuPlace, adt::Array<gui::MenuItem>& items) override
    {
        gui::MenuItem item{};
        item.id = 500;
        item.caption = "Своё";
        items.pushBack(item);
    }
    void excuteCustomItem(MenuPlace place, gui::MenuItem& item) override { executed.push_back({place, item.id}); }
    std::vector<std::pair<int, int>> executed;
};

TEST_F(ChromeTabsTest, PageItemsJoinTheTabMenuAndReachThePage)
{
    auto* page = new Customizer();
    tabs->add_tab(page, "custom", recordClose, 0);
    tabs->tab_index(0);
    line->fill_menuItems();
    EXPECT_EQ(menuIds(), (std::vector<int>{1, 3, -1, 500, -1, 10}));
    chooseTabMenuItem(500);
    ASSERT_EQ(page->executed.size(), 1u);
    EXPECT_EQ(page->executed[0], (std::pair<int, int>{gui::MenuCustomizer::TabMenuPlace, 500}));

    line->main_menu_button()->fill_menuItems();
    EXPECT_TRUE(line->main_menu_button()->items[0].is_end()) << "the page offers nothing for the main menu";
    line->tab_list_button()->fill_menuItems();
    EXPECT_EQ(line->tab_list_button()->items[0].id, ChromeTabLine::firstTabIndex);
    EXPECT_EQ(line->tab_list_button()->items[0].flags, 0x08);
}

TEST_F(ChromeTabsTest, PinningGathersPinnedTabsAfterTheTree)
{
    auto* tree = new gui::MtdTreeGroup();
    tree->copy_label("Т");
    tabs->add_tab(tree, "Т", nullptr, 0);
    for (const char* n : {"A", "B", "C", "D", "E"}) {
        tabs->tab_index(tabs->page_count() - 1);
        add(n);
    }
    tabs->tab_index(5);
    ASSERT_EQ(order(), "Т A B C D [E]");
    tabs->tab_index(2);
    line->fill_menuItems();
    chooseTabMenuItem(1);
    tabs->tab_index(4);
    line->fill_menuItems();
    chooseTabMenuItem(1);
    EXPECT_EQ(order(), "Т B [D] A C E");
    EXPECT_FALSE(button(1)->close_button.visible());
    tabs->tab_index(1);
    line->fill_menuItems();
    chooseTabMenuItem(1);
    EXPECT_EQ(order(), "Т D [B] A C E") << "unpinned right after the remaining pinned tabs";
    EXPECT_EQ(line->pinned_count, 1);

    // The first tab's pin goes when another takes its place.
    Fl_Widget* d = tabs->child(2);
    tabs->do_first(d, false);
    EXPECT_TRUE(button(0)->pin);
    tabs->do_first(tree, false);
    EXPECT_EQ(tabs->child(2), d);
    EXPECT_FALSE(button(1)->pin);
    EXPECT_EQ(line->pinned_count, 0);
}

TEST_F(ChromeTabsTest, CloseCommandsOfTheMenu)
{
    Fl_Widget* a = add("A");
    tabs->tab_index(0);
    auto* asking = new AskingPage("Q", tabs);
    tabs->add_tab(asking, "Q", recordClose, 0);
    tabs->tab_index(1);
    line->fill_menuItems();
    chooseTabMenuItem(3);
    EXPECT_EQ(asking->asked, 1) << "a cached page closes itself";
    EXPECT_EQ(tabs->page_count(), 2);
    tabs->activate_tab(a);
    line->fill_menuItems();
    chooseTabMenuItem(3);
    EXPECT_EQ(order(), "[Q]");
}

TEST_F(ChromeTabsTest, CloseOthersWaitsForLateAnswersAndStopsOnRefusal)
{
    auto* tree = new gui::MtdTreeGroup();
    tree->copy_label("Т");
    tabs->add_tab(tree, "Т", nullptr, 0);
    auto* refusing = new AskingPage("R", tabs);
    auto* late = new AskingPage("L", tabs);
    std::vector<Fl_Widget*> pages;
    tabs->tab_index(0);
    add("P");
    tabs->tab_index(1);
    tabs->add_tab(refusing, "R", recordClose, 0);
    tabs->tab_index(2);
    add("M");
    tabs->tab_index(3);
    tabs->add_tab(late, "L", recordClose, 0);
    tabs->tab_index(4);
    add("Z");
    tabs->tab_index(1);
    line->fill_menuItems();
    chooseTabMenuItem(1); // pin P
    tabs->tab_index(3);
    ASSERT_EQ(order(), "Т P R [M] L Z");

    line->fill_menuItems();
    chooseTabMenuItem(5);
    ASSERT_TRUE(gui::closeTabProcess);
    EXPECT_EQ(order(), "Т P [M] R L") << "M moved before the closable tabs; Z closed; L asks";
    EXPECT_EQ(late->asked, 1);

    chooseTabMenuItem(4);
    chooseTabMenuItem(5);
    runTimers();
    EXPECT_EQ(order(), "Т P [M] R L") << "a second command waits for the running one";
    EXPECT_EQ(late->asked, 1);

    late->answer(true);
    runTimers();
    EXPECT_EQ(order(), "Т P [M] R");
    EXPECT_EQ(refusing->asked, 1);
    refusing->answer(false);
    runTimers();
    runTimers();
    EXPECT_FALSE(gui::closeTabProcess) << "a refusal ends the process";
    EXPECT_EQ(order(), "Т P [M] R") << "the pinned and the tree tab stay";
}

TEST_F(ChromeTabsTest, CloseProcessEndsWithItsLine)
{
    add("A");
    tabs->tab_index(0);
    tabs->add_tab(new AskingPage("Q", tabs), "Q", recordClose, 0);
    line->fill_menuItems();
    chooseTabMenuItem(4);
    ASSERT_TRUE(gui::closeTabProcess);
    delete tabs;
    tabs = nullptr;
    EXPECT_FALSE(gui::closeTabProcess);
    runTimers();
}

TEST_F(ChromeTabsTest, NotifyButtonShowsTheNewImagesInTurn)
{
    gui::ChromeNotifyButton* button = line->notify_button();
    EXPECT_FALSE(button->visible());
    EXPECT_EQ(notify::NotifyView::instance().notifyButton(), button);
    runTimers();
    EXPECT_FALSE(button->visible()) << "a quiet centre keeps the button hidden";

    notify::NotifyView::instance().setState(true, true, 0);
    adt::Array<int> images;
    for (int id : {11, 22, 33})
        images.pushBack(id);
    button->setNewNotifications(std::move(images), "Новые уведомления");
    EXPECT_TRUE(button->visible());
    EXPECT_STREQ(button->tooltip(), "Новые уведомления");
    std::string shown;
    for (int step = 0; step < 7; ++step) {
        shown += button->blink_phase ? std::to_string(button->images[button->image_index]) : "-";
        shown += ' ';
        button->updateTimeoutImpl();
    }
    EXPECT_EQ(shown, "22 - 33 - 11 - 22 ");

    layoutNow();
    mouse(button, FL_PUSH, FL_Button + 1, button->x() + 2, button->y() + 2, FL_BUTTON1);
    EXPECT_EQ(notify::NotifyView::instance().windowShows(), 1);
    EXPECT_FALSE(button->blinking) << "the user saw the notifications";
}

TEST_F(ChromeTabsTest, LogButtonStopsBlinkingAndOpensTheLogAtTheRight)
{
    gui::DebugLogWindow* log = gui::DebugLogWindow::instance();
    gui::ChromeLogButton* button = line->log_button();
    EXPECT_EQ(log->logButton(), button);
    log->addText("сообщение", true);
    EXPECT_TRUE(button->visible());
    button->updateTimeoutImpl();
    EXPECT_TRUE(button->blinking);
    const bool phase = button->blink_phase;
    button->updateTimeoutImpl();
    EXPECT_NE(button->blink_phase, phase);

    static Fl_Group* mainWindow = nullptr;
    Page frame("main");
    frame.resize(0, 0, 1000, 700);
    mainWindow = &frame;
    gui::ChromeTabsServices services;
    services.mainWindow = [] { return mainWindow; };
    gui::installChromeTabsServices(&services);
    layoutNow();
    mouse(button, FL_PUSH, FL_Button + 1, button->x() + 2, button->y() + 2, FL_BUTTON1);
    EXPECT_FALSE(button->blinking);
    EXPECT_TRUE(log->shown());
    int x, y, w, h;
    log->getSizeWindow(x, y, w, h);
    EXPECT_EQ(w, 3 * 1000 / 16 + 50);
    EXPECT_EQ(h, 700 / 2 + 70);
    EXPECT_EQ(x, 1000 - w - 10);
    EXPECT_EQ(y, (700 - h) / 3);
    gui::installChromeTabsServices(nullptr);
}

// A tab window that is also a cached tab, counting the closes it was asked for.
struct ClosingTabPage : gui::TabWindow {
    explicit ClosingTabPage(const char* name) { copy_label(name); }
    void detachTabCache() override {}
    bool checkTabId(double) const override { return false; }
    bool checkTabWidget(Fl_Widget* w) override { return w == this; }
    void waitCloseQuery() override {}
    void queryCloseTab() override { ++closeQueries; }
    bool isTabClosing() const override { return false; }
    int closeQueries = 0;
};

TEST_F(ChromeTabsTest, MobileBackKeyClosesTheFocusedTabButNotTheLastPage)
{
    auto* first = new ClosingTabPage("A");
    tabs->add_tab(first, "A", nullptr, 0);
    auto* field = new gui::Group(first, gui::ws320x240);
    Page outside("out");

    struct Row {
        const char* what;
        bool mobile;
        int event;
        int key;
        bool focusInside;
        bool secondPage;
        bool closes;
    };
    const Row rows[] = {
        {"all conditions hold", true, FL_SHORTCUT, FL_Back, true, true, true},
        {"not a mobile device", false, FL_SHORTCUT, FL_Back, true, true, false},
        {"another key", true, FL_SHORTCUT, FL_Escape, true, true, false},
        {"a key down, not a shortcut", true, FL_KEYDOWN, FL_Back, true, true, false},
        {"the focus is elsewhere", true, FL_SHORTCUT, FL_Back, false, true, false},
        {"the only page", true, FL_SHORTCUT, FL_Back, true, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Fl_Widget* second = nullptr;
        if (row.secondPage) {
            second = new Page("B");
            tabs->add_tab(second, "B", nullptr, 0);
        }
        fl_mobile = row.mobile;
        Fl::focus(row.focusInside ? static_cast<Fl_Widget*>(field) : &outside);
        Fl::e_keysym = row.key;
        first->closeQueries = 0;
        const int used = first->handle(row.event);
        EXPECT_EQ(first->closeQueries, row.closes ? 1 : 0);
        EXPECT_EQ(used != 0, row.closes);
        if (second) {
            tabs->remove_tab(second);
            delete second;
        }
    }
    fl_mobile = false;
    Fl::focus(nullptr);

    // Outside a tab set the key is not the window's to take.
    ClosingTabPage loose("loose");
    auto* looseField = new gui::Group(&loose, gui::ws320x240);
    fl_mobile = true;
    Fl::focus(looseField);
    Fl::e_keysym = FL_Back;
    EXPECT_EQ(loose.handle(FL_SHORTCUT), 0);
    EXPECT_EQ(loose.closeQueries, 0);
    fl_mobile = false;
    Fl::focus(nullptr);
}

} // namespace
} // namespace tabs_test
