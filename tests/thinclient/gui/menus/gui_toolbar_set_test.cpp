// Toolbar sets driven by built events: the main part runs the current item,
// the drop-down part opens a menu or a popup row, and moving the mouse onto
// another set of the group moves the open popup there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus_test_support.h"
#include "support/assert_text.h"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/menus/gui_popup_menu.h"
#include "thinclient/gui/menus/gui_toolbar.h"

namespace menus_test {
namespace {

using gui::MenuItem;

struct Log : core::CallbackReceiver {
    std::vector<std::string> lines;
    static void command(core::Signal& s) { add(s, "cmd "); }
    static void click(core::Signal& s) { add(s, "click "); }
    static void add(core::Signal& s, const char* what)
    {
        static_cast<Log*>(s.receiver)->lines.push_back(what + std::to_string(s.intData));
    }
};

MenuItem tool(int id, const char* caption, int image, uint8_t flags = 0, const char* hint = nullptr)
{
    MenuItem m = item(id, caption, flags);
    m.image = image;
    m.tooltip = hint;
    return m;
}

class ToolbarSetTest : public MenusTest {
protected:
    void SetUp() override
    {
        MenusTest::SetUp();
        bar = new gui::Toolbar;
        bar->resize(10, 20, 600, bar->h());
        root->add(bar);
        group = bar->newItem("Tools");
        bar->commandSignal.attach(&log, &Log::command);
    }
    gui::ToolbarSet* makeSet(gui::DynamicMenuItem* entries, int count, bool withMenu)
    {
        gui::ToolbarSet* s = group->newSet(entries, count, withMenu);
        s->clickSignal.attach(&log, &Log::click);
        bar->update();
        settle();
        return s;
    }
    void clickAt(int x, int y)
    {
        mouse(FL_PUSH, x, y);
        mouse(FL_RELEASE, x, y);
    }
    void clickMain(gui::ToolbarSet& s) { clickAt(s.x() + 4, s.y() + s.h() / 2); }
    void clickArrow(gui::ToolbarSet& s) { clickAt(s.x() + s.w() - 3, s.y() + s.h() / 2); }

    gui::Toolbar* bar = nullptr;
    gui::ToolbarItem* group = nullptr;
    Log log;

    MenuItem pen = tool(31, "Перо", 19, 0, "Рисовать пером");
    MenuItem brush = tool(32, "Кисть", 20);
    MenuItem off = tool(33, "Ластик", 21, gui::MENU_DISABLED);
    MenuItem gone = tool(34, "Нет", 22, gui::MENU_HIDDEN);
};

TEST_F(ToolbarSetTest, TakesTheFirstEntryAndRunsItsCommand)
{
    gui::DynamicMenuItem entries[] = {{&pen, nullptr}, {&brush, nullptr}, {&off, nullptr}, {nullptr, nullptr}};
    gui::ToolbarSet* set = makeSet(entries, 3, false);
    EXPECT_TRUE(set->dropDownArrow());
    EXPECT_EQ(set->command(), 31);
    EXPECT_EQ(set->getCurrentItemId(), 31);
    EXPECT_EQ(std::string(set->getCurrentItemTitle().c_str()), "Перо");
    EXPECT_EQ(set->image(), 19);
    EXPECT_STREQ(set->tooltip(), "Рисовать пером");

    clickMain(*set);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"cmd 31", "click 0"}));

    set->setCurrentItem(1ul);
    EXPECT_EQ(set->command(), 32);
    EXPECT_STREQ(set->tooltip(), "Рисовать пером") << "an item without hint keeps the tooltip";
    set->setCurrentItem(7ul);
    set->setCurrentItem(static_cast<MenuItem*>(nullptr));
    EXPECT_EQ(set->command(), 32) << "bad choices are ignored";
    EXPECT_EQ(set->getItemByIndex(2), &off);
    EXPECT_EQ(set->getItemByIndex(3), nullptr);
    EXPECT_EQ(set->getItemByIndex(-1), nullptr);

    // A disabled current item: the main part does nothing at all, the
    // drop-down part still opens the list.
    set->setCurrentItem(2ul);
    log.lines.clear();
    clickMain(*set);
    EXPECT_TRUE(log.lines.empty());
    clickArrow(*set);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"click 1"}));
    EXPECT_TRUE(set->activePopup());
}

TEST_F(ToolbarSetTest, WithoutCurrentItemNothingHappens)
{
    gui::DynamicMenuItem entries[] = {{nullptr, nullptr}, {&brush, nullptr}};
    gui::ToolbarSet* set = makeSet(entries, 2, false);
    EXPECT_EQ(set->current, nullptr);
    EXPECT_EQ(set->command(), 0);
    EXPECT_EQ(set->getCurrentItemId(), -1);
    EXPECT_EQ(std::string(set->getCurrentItemTitle().c_str()), "");
    clickMain(*set);
    clickArrow(*set);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_FALSE(set->activePopup());
}

TEST_F(ToolbarSetTest, EnablingRules)
{
    MenuItem separator = MenuItem::separator();
    gui::DynamicMenuItem dead[] = {{&off, nullptr}, {&separator, nullptr}};
    gui::DynamicMenuItem live[] = {{&off, nullptr}, {&brush, nullptr}};
    struct Row {
        const char* name;
        gui::DynamicMenuItem* entries;
        bool locked;
        bool enabled;
    } rows[] = {
        {"all disabled or separators", dead, false, false},
        {"one usable entry", live, false, true},
        {"locked", live, true, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        gui::ToolbarSet set(bar, r.entries, 2, false);
        set.locked = r.locked;
        set.updateEnabledByAll();
        EXPECT_EQ(set.enabled(), r.enabled);
    }
    gui::ToolbarSet set(bar, live, 2, false);
    set.updateEnabledByCurrentItem();
    EXPECT_FALSE(set.enabled()) << "the current item is disabled";
    set.setCurrentItem(1ul);
    set.updateEnabledByCurrentItem();
    EXPECT_TRUE(set.enabled());
    set.markBlocked();
    set.updateEnabledByAll();
    set.updateEnabledByCurrentItem();
    EXPECT_FALSE(set.enabled()) << "blocked for good";

    EXPECT_EQ(vuro_test::assertText([&] { gui::ToolbarSet empty(bar, live, 0, false); }), "ASSERT: _itemsCount > 0");
}

TEST_F(ToolbarSetTest, PopupRowHoldsAButtonPerItem)
{
    gui::DynamicMenuItem entries[] = {{&pen, nullptr}, {nullptr, nullptr}, {&off, nullptr}, {&gone, nullptr}};
    gui::ToolbarSet* set = makeSet(entries, 4, false);
    clickArrow(*set);
    ASSERT_TRUE(set->activePopup());
    auto* popup = dynamic_cast<gui::ToolbarSetPopup*>(set->popup.get());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(gui::modal_window(), popup);
    EXPECT_TRUE(popup->toolbar.noItemsMenu);
    gui::ToolbarItem* row = popup->toolbar.itemByIndex(0);
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->label(), "Перо");
    ASSERT_EQ(row->children(), 3) << "one button per entry with an item";
    EXPECT_EQ(popup->w(), 3 * 30 + row->client_dw() + popup->client_dw());
    EXPECT_EQ(popup->x(), set->x() + set->w());
    auto* disabled = static_cast<gui::ToolbarButton*>(row->child(1));
    auto* hidden = static_cast<gui::ToolbarButton*>(row->child(2));
    EXPECT_FALSE(disabled->active());
    EXPECT_FALSE(hidden->visible());

    settle();
    clickAt(disabled->x() + 3, disabled->y() + 3);
    EXPECT_TRUE(set->activePopup()) << "an inactive button does nothing";

    auto* first = static_cast<gui::ToolbarButton*>(row->child(0));
    log.lines.clear();
    clickAt(first->x() + first->w() / 2, first->y() + first->h() / 2);
    EXPECT_FALSE(set->activePopup());
    EXPECT_EQ(popup->modalResult(), 1);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"cmd 31"}));
}

TEST_F(ToolbarSetTest, HoverMovesTheOpenPopupToAnotherSet)
{
    // The popups open to the right of their sets: the sets the mouse moves
    // onto lie to the left of the open one.
    gui::DynamicMenuItem first[] = {{&pen, nullptr}, {&brush, nullptr}};
    gui::DynamicMenuItem second[] = {{&brush, nullptr}, {&pen, nullptr}};
    gui::DynamicMenuItem third[] = {{&pen, nullptr}, {&brush, nullptr}};
    gui::ToolbarSet* disabled = makeSet(first, 2, false);
    gui::ToolbarSet* a = makeSet(second, 2, false);
    gui::ToolbarSet* b = makeSet(third, 2, false);
    disabled->enabled(false);
    ASSERT_LT(disabled->x(), a->x());
    ASSERT_LT(a->x(), b->x());

    mouse(FL_MOVE, a->x() + 3, a->y() + 3);
    EXPECT_FALSE(a->activePopup()) << "nothing opens without an open popup";

    clickArrow(*b);
    ASSERT_TRUE(b->activePopup());
    settle();
    mouse(FL_MOVE, disabled->x() + 3, disabled->y() + 3);
    EXPECT_TRUE(b->activePopup()) << "a disabled set does not take over";
    EXPECT_FALSE(disabled->activePopup());

    mouse(FL_MOVE, a->x() + 3, a->y() + 3);
    EXPECT_FALSE(b->activePopup());
    EXPECT_TRUE(a->activePopup());
    EXPECT_EQ(gui::modal_window(), a->popup.get());
    EXPECT_TRUE(a->someActivePopup());
    EXPECT_TRUE(b->someActivePopup());
}

TEST_F(ToolbarSetTest, MenuChoiceRunsTheChosenItem)
{
    gui::DynamicMenuItem entries[] = {{&pen, nullptr}, {&brush, nullptr}, {&off, nullptr}, {nullptr, nullptr}};
    gui::ToolbarSet* set = makeSet(entries, 3, true);
    int before = 0;
    struct Counter : core::CallbackReceiver {
        int* n;
        static void count(core::Signal& s) { ++*static_cast<Counter*>(s.receiver)->n; }
    } counter;
    counter.n = &before;
    set->beforePopupSignal.attach(&counter, &Counter::count);
    clickArrow(*set);
    ASSERT_NE(set->menu->window(), nullptr);
    EXPECT_TRUE(set->menu->window()->visible());
    EXPECT_EQ(before, 1);
    EXPECT_TRUE(set->menu->largeButtons());
    EXPECT_EQ(set->menu->window()->_border, 0);

    gui::MenuWindow& w = *set->menu->window();
    settle();
    int x, y, cw, h;
    w.group().itemRect(1, x, y, cw, h);
    log.lines.clear();
    clickAt(x + 5, y + h / 2);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"cmd 32"}));
    EXPECT_EQ(set->command(), 32);
    EXPECT_EQ(std::string(set->caption().c_str()), "Кисть");
}

TEST_F(ToolbarSetTest, ChevronOffersTheEntriesOfACutOffSet)
{
    gui::installMenuServices();
    MenuItem plain = tool(5, "Обычная", 23);
    group->newButton(&plain, 0);
    gui::DynamicMenuItem entries[] = {{&pen, nullptr}, {&gone, nullptr}, {&brush, nullptr}, {&off, nullptr}};
    gui::ToolbarSet* set = makeSet(entries, 4, false);
    group->addChevronButton();
    bar->update();
    settle();
    set->overflowed(true);
    group->chevronPopup();
    auto* list = dynamic_cast<gui::NavigatorChevronMenu*>(group->chevronList());
    ASSERT_NE(list, nullptr);
    std::vector<std::string> rows;
    for (const MenuItem& m : list->items())
        if (m.caption)
            rows.push_back(std::to_string(m.id) + "/" + std::to_string(m.tag) + ":" + m.caption + ":" +
                           std::to_string(int(m.flags)));
    EXPECT_EQ(rows, (std::vector<std::string>{"1/0:Перо:0", "1/2:Кисть:0", "1/3:Ластик:1"}))
        << "the entries of the cut-off set, hidden ones left out";

    gui::MenuWindow* w = list->menu().window();
    ASSERT_NE(w, nullptr);
    settle();
    int x, y, cw, h;
    w->group().itemRect(1, x, y, cw, h);
    clickAt(x + 5, y + h / 2);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"cmd 32", "click 0"}));
    EXPECT_EQ(set->current, &brush);
}

} // namespace
} // namespace menus_test
