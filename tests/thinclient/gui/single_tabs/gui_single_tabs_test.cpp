// The single-line tab set: tab numbers, the activation steps with hooks that
// ask to be retried, the three layouts of the tab line at several widths,
// keyboard switching, drag reordering, the tab menu and the swipe, driven
// through built events on a headless window.
#include "thinclient/gui/single_tabs/gui_single_tabs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "main_window_host.h"
#include "measuring_font_services.h"
#include "thinclient/core/async_task_queue.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_timeout.h"
#include "thinclient/gui/menus/gui_menu.h"
#include "thinclient/gui/menus/menus_reset.h"
#include "tab_set_test_support.h"
#include "widgets_test_support.h"

namespace {

using gui::SingleTabButton;
using gui::SingleTabs;
using widgets_test::bounds;

// Records the hooks in order; a hook answers 1 while its countdown runs.
class Recorder : public SingleTabs {
public:
    using SingleTabs::SingleTabs;
    int doTabChanging() override
    {
        journal.push_back("changing " + std::to_string(tab_line->pending ? tab_line->find(tab_line->pending) : -1));
        return holdChanging-- > 0 ? 1 : 0;
    }
    int doTabChange() override
    {
        journal.push_back("change " + std::to_string(tab_index()));
        return holdChange-- > 0 ? 1 : 0;
    }
    void clearChangeEventState() override { journal.push_back("clear"); }

    std::vector<std::string> journal;
    int holdChanging = 0;
    int holdChange = 0;
};

// Callback of every tab: the tab's caption and its active flag as data.
std::vector<std::string> clicks;
void tabClicked(Fl_Widget* w, void* data)
{
    clicks.push_back(std::string(w->label()) + (reinterpret_cast<intptr_t>(data) == 1 ? " on" : " off"));
}

class SingleTabsTest : public single_tabs_test::TabSetTest<Recorder> {
protected:
    void SetUp() override
    {
        // A tab of n bytes is 6n + 20 (its height) + 4 (margins) wide and
        // 20 high.
        style = openTabSet(gui::PagesStyle::defaultTabsStyleRef());
        tabs->style(style);
        tabs->tab_line->applyHeaderSettings();
        showTabSet();
        clicks.clear();
    }
    void TearDown() override
    {
        closeTabSet();
        clicks.clear();
        WidgetsTest::TearDown();
    }

    void addTabs(std::initializer_list<const char*> captions)
    {
        for (const char* c : captions)
            tabs->add_tab(c)->callback(&tabClicked);
    }
    std::string tabBounds(int t) { return bounds(tabs->get_tab(t)); }
    std::vector<std::string> order()
    {
        std::vector<std::string> out;
        for (int t = 0; t < tabs->tab_count(); ++t)
            out.push_back(tabs->get_tab(t)->label());
        return out;
    }

    adt::SharedPtr<gui::PagesStyle> style;
};

TEST_F(SingleTabsTest, AddingActivatesTheNewTabAndDeletingMovesTheActiveOne)
{
    addTabs({"One"});
    EXPECT_EQ(tabs->journal, (std::vector<std::string>{"changing 0", "change 0", "clear"}));
    addTabs({"Two", "Three"});
    EXPECT_EQ(tabs->tab_count(), 3);
    EXPECT_EQ(tabs->tab_index(), 2);
    EXPECT_TRUE(tabs->get_tab(2)->is_active());
    EXPECT_FALSE(tabs->get_tab(0)->is_active());

    tabs->del_tab(0);
    EXPECT_EQ(order(), (std::vector<std::string>{"Two", "Three"}));
    EXPECT_EQ(tabs->tab_index(), 1) << "an inactive tab goes without changing the active one";
    tabs->del_tab(1);
    EXPECT_EQ(tabs->tab_index(), 0) << "the active last tab hands over to the new last tab";
    EXPECT_TRUE(tabs->get_tab(0)->is_active());

    tabs->del_tab(5);
    tabs->del_tab(-1);
    EXPECT_EQ(tabs->tab_count(), 1);
    EXPECT_EQ(tabs->get_tab(1), nullptr);
    EXPECT_EQ(tabs->get_tab(-1), nullptr);
}

TEST_F(SingleTabsTest, OutOfRangeIndexActivatesTheFirstTab)
{
    addTabs({"A", "B", "C"});
    tabs->tab_index(99, false);
    EXPECT_EQ(tabs->tab_index(), 0);
}

TEST_F(SingleTabsTest, TabNumbersSkipTheNavigationButtons)
{
    addTabs({"A", "B"});
    tabs->set_scrollable_layout();
    EXPECT_EQ(tabs->get_tab(0), tabs->tab_line->child(2));
    EXPECT_EQ(tabs->tab_count(), 2);
    tabs->set_dropDown();
    EXPECT_EQ(tabs->get_tab(0), tabs->tab_line->child(3));
    EXPECT_EQ(tabs->tab_line->child(0), tabs->tab_line->menu_button);
    EXPECT_EQ(tabs->tab_count(), 2);
    tabs->clear_dropDown();
    EXPECT_EQ(tabs->get_tab(0), tabs->tab_line->child(2));
    tabs->clear_scrollable_layout();
    EXPECT_EQ(tabs->get_tab(0), tabs->tab_line->child(0));
    EXPECT_EQ(tabs->tab_line->children(), 2);
}

TEST_F(SingleTabsTest, AHookAnsweringOneHoldsTheActivationUntilALaterPass)
{
    addTabs({"A", "B"});
    tabs->tab_index(0, false);
    tabs->journal.clear();
    tabs->holdChanging = 2;
    tabs->tab_index(1, false);
    EXPECT_EQ(tabs->tab_index(), 0) << "the previous tab stays active while the hook holds";
    core::globalATQ.idle();
    EXPECT_EQ(tabs->tab_index(), 0);
    core::globalATQ.idle();
    EXPECT_EQ(tabs->tab_index(), 1);
    EXPECT_EQ(tabs->journal,
              (std::vector<std::string>{"changing 1", "changing 1", "changing 1", "change 1", "clear"}));
    EXPECT_EQ(tabs->tab_line->async_task, nullptr) << "the finished task is gone";

    tabs->journal.clear();
    tabs->holdChange = 1;
    tabs->tab_index(0, false);
    EXPECT_EQ(tabs->tab_index(), 0);
    EXPECT_EQ(tabs->journal, (std::vector<std::string>{"changing 0", "change 0"}));
    core::globalATQ.idle();
    EXPECT_EQ(tabs->journal, (std::vector<std::string>{"changing 0", "change 0", "change 0", "clear"}));
}

TEST_F(SingleTabsTest, ADestroyedTabSetLeavesItsRetryTaskHarmless)
{
    addTabs({"A", "B"});
    tabs->holdChanging = 100;
    tabs->tab_index(0, false);
    ASSERT_NE(tabs->tab_line->async_task, nullptr);
    delete tabs;
    tabs = nullptr;
    core::globalATQ.idle();
    EXPECT_TRUE(core::globalATQ.IsEmpty());
}

TEST_F(SingleTabsTest, WithoutApplyEventsOnlyTheClearStepRuns)
{
    tabs->flags &= uint16_t(~SingleTabs::ApplyEvents);
    addTabs({"A", "B"});
    EXPECT_EQ(tabs->journal, (std::vector<std::string>{"clear", "clear"}));
    EXPECT_EQ(tabs->tab_index(), 1);
}

TEST_F(SingleTabsTest, MultiRowLayoutWrapsStretchesAndKeepsTheActiveRowByThePages)
{
    addTabs({"Alpha", "Beta", "Gamma"});
    struct Row {
        int width;
        bool top;
        int active;
        const char* alpha;
        const char* beta;
        const char* gamma;
        int lineH;
    } rows[] = {
        // One row: natural widths one pixel apart.
        {400, true, 2, "0,0 54x20", "55,0 48x20", "104,0 54x20", 21},
        // Two rows stretched to the width; the active row lies next to the
        // pages: lower with tabs on top, upper with tabs below.
        {120, true, 2, "0,0 62x20", "63,0 56x20", "0,21 119x20", 42},
        {120, true, 0, "0,21 62x20", "63,21 56x20", "0,0 119x20", 42},
        {120, false, 0, "0,158 62x20", "63,158 56x20", "0,179 119x20", 42},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.width) + (r.top ? " top " : " bottom ") + std::to_string(r.active));
        if (r.top)
            tabs->set_tabsTop();
        else
            tabs->clear_tabsTop();
        tabs->tab_index(r.active, false);
        layoutAt(r.width);
        EXPECT_EQ(tabBounds(0), r.alpha);
        EXPECT_EQ(tabBounds(1), r.beta);
        EXPECT_EQ(tabBounds(2), r.gamma);
        EXPECT_EQ(tabs->tab_line->h(), r.lineH);
        const int H = r.lineH;
        EXPECT_EQ(bounds(tabs->page_area), r.top ? bounds(1, H, r.width - 2, 200 - H - 1)
                                                 : bounds(1, 1, r.width - 2, 200 - H - 1));
    }
}

TEST_F(SingleTabsTest, ScrolledStripCutsTheLastTabAndScrollsRight)
{
    tabs->set_scrollable_layout();
    addTabs({"Tab1", "Tab2", "Tab3", "Tab4", "Tab5"});
    gui::SingleTabLine* line = tabs->tab_line;

    // Five tabs of 48 fit in 300: no scroll buttons, nothing cut.
    tabs->tab_index(0, true);
    layoutAt(300);
    EXPECT_FALSE(line->left_button->visible());
    EXPECT_FALSE(line->right_button->visible());
    for (int t = 0; t < 5; ++t) {
        EXPECT_EQ(tabBounds(t), bounds(48 * t, 0, 48, 20));
        EXPECT_FALSE(tabs->get_tab(t)->cut);
    }

    // At 220 the strip ends at 220 - 34: Tab4 keeps 186 - 144 - 14 pixels.
    layoutAt(220);
    EXPECT_TRUE(line->left_button->visible());
    EXPECT_EQ(bounds(line->right_button), "203,0 17x17");
    EXPECT_EQ(bounds(line->left_button), "186,0 17x17");
    EXPECT_EQ(tabBounds(2), "96,0 48x20");
    EXPECT_EQ(tabBounds(3), "144,0 28x20");
    EXPECT_TRUE(tabs->get_tab(3)->cut);
    EXPECT_TRUE(tabs->get_tab(4)->next_after_cut);
    EXPECT_EQ(tabs->get_tab(4)->x(), 220) << "out of view";
    EXPECT_EQ(line->last_visible, 5);

    // Scrolling right stops at the tab after the cut one.
    line->moveRight();
    EXPECT_EQ(line->anchor, 6);
    settle();
    EXPECT_EQ(tabBounds(0), "-96,0 48x20");
    EXPECT_EQ(tabBounds(1), "-48,0 48x20");
    EXPECT_EQ(tabBounds(2), "0,0 48x20");
    EXPECT_EQ(tabBounds(4), "96,0 48x20");

    // Left at the first tab goes one below and back without a layout.
    line->anchor = 2;
    line->moveLeft();
    EXPECT_EQ(line->anchor, 1);
    line->moveLeft();
    EXPECT_EQ(line->anchor, 2);
    EXPECT_EQ(tabBounds(0), "0,0 48x20");
}

TEST_F(SingleTabsTest, ActivatingAHiddenTabWithEnsureVisibleScrollsItIn)
{
    tabs->set_scrollable_layout();
    addTabs({"Tab1", "Tab2", "Tab3", "Tab4", "Tab5"});
    tabs->tab_index(0, true);
    layoutAt(220);
    ASSERT_EQ(tabs->get_tab(4)->x(), 220);
    tabs->tab_index(4, true);
    settle();
    const SingleTabButton* b = tabs->get_tab(4);
    EXPECT_GE(b->x(), 0);
    EXPECT_LE(b->x() + b->w(), 186);
    EXPECT_TRUE(b->is_active());
}

TEST_F(SingleTabsTest, SwipeLayoutPutsTabsLeftOfTheAnchorOutOfView)
{
    addTabs({"Tab1", "Tab2", "Tab3", "Tab4", "Tab5"});
    tabs->slidable(true);
    tabs->tab_line->anchor = 3;
    layoutAt(100);
    EXPECT_EQ(tabBounds(0), "-48,-20 48x20");
    EXPECT_EQ(tabBounds(1), "0,0 48x20");
    EXPECT_EQ(tabBounds(2), "48,0 48x20");
    // 4 pixels would be left for Tab4: it is not placed.
    EXPECT_EQ(tabBounds(3), "-48,-20 48x20");
    EXPECT_EQ(tabs->tab_line->last_visible, 4);
    EXPECT_FALSE(tabs->tab_line->left_button->visible());
    layoutAt(110);
    EXPECT_EQ(tabBounds(3), "96,0 14x20") << "shortened to what is left";
}

TEST_F(SingleTabsTest, CtrlTabMovesBetweenTabsAndIsAlwaysConsumed)
{
    addTabs({"A", "B", "C"});
    tabs->tab_index(1, false);
    settle();
    tabs->get_tab(1)->take_focus();
    ASSERT_TRUE(tabs->contains(Fl::focus()));
    EXPECT_EQ(key(FL_Tab, FL_CTRL), 1);
    EXPECT_EQ(tabs->tab_index(), 2);
    EXPECT_EQ(key(FL_Tab, FL_CTRL), 1) << "nothing after the last tab, still consumed";
    EXPECT_EQ(tabs->tab_index(), 2);
    EXPECT_EQ(key(FL_Tab, FL_CTRL | FL_SHIFT), 1);
    EXPECT_EQ(tabs->tab_index(), 1);
    EXPECT_EQ(clicks, (std::vector<std::string>{"C on", "B on"}));
    Fl::e_state = FL_CTRL | FL_ALT;
    Fl::e_keysym = FL_Tab;
    tabs->handle(FL_KEYBOARD);
    EXPECT_EQ(tabs->tab_index(), 1) << "Ctrl+Alt+Tab is left to the group";
}

TEST_F(SingleTabsTest, MouseClickActivatesOnPressAndLockedTabsOnlyCallBack)
{
    addTabs({"One", "Two", "Three"});
    tabs->tab_index(0, false);
    layoutAt(400);
    tabs->get_tab(2)->locked = true;
    const SingleTabButton* two = tabs->get_tab(1);
    mouse(FL_PUSH, two->x() + 5, two->y() + 5);
    EXPECT_EQ(tabs->tab_index(), 1) << "active on the press";
    mouse(FL_RELEASE, two->x() + 5, two->y() + 5);
    const SingleTabButton* three = tabs->get_tab(2);
    mouse(FL_PUSH, three->x() + 5, three->y() + 5);
    mouse(FL_RELEASE, three->x() + 5, three->y() + 5);
    EXPECT_EQ(tabs->tab_index(), 1) << "a locked tab is never activated by a click";
    EXPECT_EQ(clicks, (std::vector<std::string>{"Two on", "Three off"}));
}

TEST_F(SingleTabsTest, DraggingATabTwoPlacesRightReordersAndActivatesIt)
{
    addTabs({"T1", "T2", "T3", "T4"});
    for (int t = 0; t < 4; ++t)
        tabs->get_tab(t)->attachFlag(false);
    tabs->tab_index(0, false);
    layoutAt(400);
    std::vector<int> exchanged;
    tabs->exchange_handler = [&](SingleTabs*, int from, int to) {
        exchanged.push_back(from);
        exchanged.push_back(to);
    };
    // Tabs of 36 one pixel apart: T1 at 0, T2 at 37, T3 at 74.
    SingleTabButton* t1 = tabs->get_tab(0);
    mouse(FL_PUSH, 10, 10);
    mouse(FL_DRAG, 30, 10);
    EXPECT_EQ(t1->x(), 20);
    EXPECT_EQ(tabs->get_tab(1)->x(), 37) << "not yet 40 % of T1 over T2";
    mouse(FL_DRAG, 40, 10);
    EXPECT_EQ(tabs->get_tab(1)->x(), 0) << "T2 moved into the home slot";
    mouse(FL_DRAG, 80, 10);
    EXPECT_EQ(tabs->get_tab(2)->x(), 36) << "then T3";
    mouse(FL_RELEASE, 80, 10);
    EXPECT_EQ(order(), (std::vector<std::string>{"T2", "T3", "T1", "T4"}));
    EXPECT_EQ(exchanged, (std::vector<int>{0, 2}));
    EXPECT_EQ(tabs->tab_index(), 2);
    EXPECT_FALSE(tabs->tab_line->drag);

    // Dropped where it started: only a relayout.
    exchanged.clear();
    layoutAt(400);
    SingleTabButton* moved = tabs->get_tab(2);
    mouse(FL_PUSH, moved->x() + 5, 10);
    mouse(FL_DRAG, moved->x() + 7, 10);
    mouse(FL_RELEASE, moved->x() + 7, 10);
    EXPECT_TRUE(exchanged.empty());
    EXPECT_EQ(order(), (std::vector<std::string>{"T2", "T3", "T1", "T4"}));
}

TEST_F(SingleTabsTest, FixedNeighboursAndLockedTabsStopADrag)
{
    addTabs({"T1", "T2", "T3", "T4"});
    tabs->get_tab(0)->attachFlag(false);
    tabs->get_tab(3)->locked = true;
    tabs->tab_index(0, false);
    layoutAt(400);
    mouse(FL_PUSH, 10, 10);
    mouse(FL_DRAG, 40, 10);
    EXPECT_EQ(tabs->get_tab(1)->x(), 37) << "T2 is fixed and stays";
    mouse(FL_DRAG, 300, 10);
    EXPECT_EQ(tabs->get_tab(0)->x(), 111 - 36) << "stops before the locked T4";
    mouse(FL_DRAG, -50, 10);
    EXPECT_EQ(tabs->get_tab(0)->x(), 0) << "never left of the line";
    mouse(FL_RELEASE, 0, 10);
    EXPECT_EQ(order(), (std::vector<std::string>{"T1", "T2", "T3", "T4"}));

    // A fixed tab (the default) does not move at all.
    SingleTabButton* t2 = tabs->get_tab(1);
    mouse(FL_PUSH, t2->x() + 5, 10);
    mouse(FL_DRAG, t2->x() + 40, 10);
    EXPECT_EQ(t2->x(), 37);
    mouse(FL_RELEASE, t2->x() + 40, 10);
}

TEST_F(SingleTabsTest, TabMenuListsUnlockedCaptionedTabsAndActivatesTheChoice)
{
    tabs->set_dropDown();
    addTabs({"Tab1", "Tab2", "Tab3", "Tab4", "Tab5"});
    tabs->get_tab(1)->locked = true;
    tabs->tab_index(0, true);
    layoutAt(220);
    gui::SingleTabLine* line = tabs->tab_line;
    ASSERT_TRUE(line->menu_button->visible());
    EXPECT_EQ(bounds(line->menu_button), "203,0 17x17");
    clicks.clear();
    mouse(FL_PUSH, 210, 5);
    settle();
    ASSERT_NE(line->navi_menu.window(), nullptr);
    std::vector<std::string> listed;
    for (int i = 0; !line->menu_items[i].is_end(); ++i)
        listed.push_back(std::string(line->menu_items[i].caption) + (line->menu_items[i].flags ? "*" : "") + " " +
                         std::to_string(line->menu_items[i].id));
    EXPECT_EQ(listed, (std::vector<std::string>{"Tab1* 3", "Tab3 5", "Tab4 6", "Tab5 7"}));
    for (int i = 0; i < 4; ++i)
        key(FL_Down);
    key(FL_Enter);
    EXPECT_EQ(tabs->tab_index(), 4);
    EXPECT_EQ(line->anchor, 7);
    EXPECT_EQ(clicks, (std::vector<std::string>{"Tab5 on"}));
}

TEST_F(SingleTabsTest, CaptionsAreUpperCasedAndCutToTheirWidth)
{
    style->flags |= gui::PagesStyle::AllCaps;
    addTabs({"abc", "Longer caption"});
    layoutAt(400);
    EXPECT_EQ(tabs->get_tab(0)->display_caption.c_str(), std::string("ABC"));
    SingleTabButton* b = tabs->get_tab(1);
    b->resize(b->x(), b->y(), 20 + 4 + 6 * 6, b->h());
    b->truncCaptionAfterResing();
    EXPECT_EQ(b->display_caption.c_str(), std::string("LONG..."));
    EXPECT_EQ(std::string(b->label()), "Longer caption") << "the label keeps the full text";
}

TEST_F(SingleTabsTest, AButtonOutsideATabSetDoesNotLayItselfOut)
{
    auto* g = new gui::Group(root.get(), gui::ws320x240);
    auto* b = new SingleTabButton(g, "Loose", gui::ws0x0);
    b->relayout(0xc);
    b->layout();
    EXPECT_EQ(b->w(), 0);
    EXPECT_NE(b->layoutFlags, 0) << "not even the toolkit layout ran";
}

TEST_F(SingleTabsTest, ASwipeAcrossThePagesMovesToTheNextTab)
{
    addTabs({"A", "B", "C"});
    tabs->slidable(true);
    tabs->tab_index(0, false);
    layoutAt(400);
    clicks.clear();
    mouse(FL_PUSH, 300, 120);
    mouse(FL_DRAG, 300, 120);
    mouse(FL_DRAG, 150, 120);
    mouse(FL_RELEASE, 150, 120);
    for (int i = 0; i < 200 && tabs->slider.animating; ++i) {
        core::frameTick += 10;
        GuiMainLoopProcessTimers();
    }
    EXPECT_FALSE(tabs->slider.slideProcessing());
    EXPECT_EQ(tabs->tab_index(), 1);
    EXPECT_EQ(clicks, (std::vector<std::string>{"B on"}));
}

} // namespace
