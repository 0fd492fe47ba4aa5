// The general tab set on a headless window: pages added, deleted, removed,
// hidden and moved (which page is active, which button names which page),
// the page-change hooks with answers held over frames of the task queue,
// the three line layouts in the widget, captions cut to a limit, the menu of
// tabs, and drag, touch and Ctrl+Tab through built events.
#include "thinclient/gui/single_tabs/gui_tabs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "main_window_host.h"
#include "measuring_font_services.h"
#include "support/assert_text.h"
#include "tab_set_test_support.h"
#include "thinclient/core/async_task_queue.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_mouse.h"
#include "thinclient/gui/menus/menus_reset.h"
#include "widgets_test_support.h"

namespace {

using gui::TabButton;
using gui::Tabs;
using widgets_test::bounds;

std::vector<std::string>* journalSink = nullptr;

// A page that notes the show events it gets.
class Page : public gui::Group {
public:
    explicit Page(const char* name) : Group(nullptr, gui::ws320x240) { copy_label(name); }
    int handle(int event) override
    {
        if (event == FL_SHOW && journalSink)
            journalSink->push_back(std::string("show ") + label());
        return Group::handle(event);
    }
};

// Records the hooks in order; a hook answers 1 while its countdown runs.
class Recorder : public Tabs {
public:
    using Tabs::Tabs;
    int doBeforePageChange() override
    {
        journal.push_back("before " + std::to_string(pendingIndex));
        return holdBefore-- > 0 ? 1 : 0;
    }
    int doAfterPageChange() override
    {
        journal.push_back("after " + std::to_string(pendingIndex));
        return holdAfter-- > 0 ? 1 : 0;
    }
    int doBeforeShowHint() override
    {
        journal.push_back(std::string("hint ") + (hintSheet ? hintSheet->label() : "-"));
        return holdHint-- > 0 ? 1 : 0;
    }
    void clearEventState() override { journal.push_back("clear"); }

    std::vector<std::string> journal;
    int holdBefore = 0;
    int holdAfter = 0;
    int holdHint = 0;
};

class Listener : public core::CallbackReceiver {
public:
    static void changed(core::Signal& s)
    {
        auto* t = dynamic_cast<Recorder*>(s.sender);
        if (t)
            t->journal.push_back("signal " + std::to_string(t->tab_index()));
    }
};

std::vector<int> exchanges;
void exchanged(Tabs*, int from, int to)
{
    exchanges.push_back(from);
    exchanges.push_back(to);
}

int closes = 0;
void closeTab(Fl_Widget*, void*)
{
    ++closes;
}

class TabsTest : public single_tabs_test::TabSetTest<Recorder> {
protected:
    void SetUp() override
    {
        // A tab of n bytes is 6n + 22 (its height) wide and 22 high once
        // laid out twice.
        tabs->style = openTabSet(gui::PagesStyle::defaultPagesStyleRef());
        tabs->tabLine.applyHeaderSettings();
        tabs->changeSignal.attach(&listener, &Listener::changed);
        tabs->exchangeCallback = &exchanged;
        showTabSet();
        journalSink = &tabs->journal;
        exchanges.clear();
        closes = 0;
    }
    void TearDown() override
    {
        journalSink = nullptr;
        closeTabSet();
        while (!core::globalATQ.IsEmpty())
            core::globalATQ.idle();
        WidgetsTest::TearDown();
    }

    std::vector<Page*> addPages(std::initializer_list<const char*> names)
    {
        std::vector<Page*> out;
        for (const char* n : names) {
            auto* p = new Page(n);
            tabs->add_tab(p, nullptr);
            out.push_back(p);
        }
        return out;
    }
    // Pages in tab order by name.
    std::vector<std::string> pages()
    {
        std::vector<std::string> out;
        for (int t = 0; t < tabs->tab_count(); ++t)
            out.push_back(tabs->tab_by_index(t)->label());
        return out;
    }
    // Captions in tab line order.
    std::vector<std::string> buttons()
    {
        std::vector<std::string> out;
        for (int t = 0; t < tabs->tab_count(); ++t)
            out.push_back(tabs->tab_button(t)->fullCaption.c_str());
        return out;
    }
    // Every button names its own page and only the active page is visible.
    void expectConsistent()
    {
        for (int t = 0; t < tabs->tab_count(); ++t) {
            TabButton* b = tabs->tab_button(t);
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->pageIndex(), t + 1) << t;
            EXPECT_EQ(std::string(tabs->child(t + 1)->label()), b->fullCaption.c_str()) << t;
            Fl_Widget* page = tabs->child(t + 1);
            if (page != tabs->activePage()) {
                EXPECT_FALSE(page->visible()) << page->label();
            }
        }
    }
    std::string activeName() { return tabs->activePage() ? tabs->activePage()->label() : "-"; }

    Listener listener;
};

TEST_F(TabsTest, TheFirstPageIsActivatedAtOnceAndLaterOnesWaitHidden)
{
    EXPECT_EQ(tabs->tab_index(), -1) << "no tab";
    EXPECT_EQ(tabs->active_tab(), nullptr);
    auto p = addPages({"A"});
    EXPECT_EQ(tabs->journal, (std::vector<std::string>{"before 0", "show A", "after 0", "clear", "signal 0"}));
    tabs->journal.clear();
    addPages({"B", "C"});
    EXPECT_TRUE(tabs->journal.empty()) << "no hook for a page added behind the active one";
    EXPECT_EQ(activeName(), "A");
    EXPECT_EQ(pages(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(tabs->tab_count(), 3);
    EXPECT_EQ(tabs->tab_by_index(3), nullptr);
    EXPECT_EQ(tabs->tab_by_index(-1), nullptr);
    EXPECT_EQ(tabs->tab_index(&tabs->tabLine), -1);
    expectConsistent();
}

TEST_F(TabsTest, DeletingAndRemovingTabsAsATable)
{
    struct Row {
        const char* name;
        int active;   // tab activated before
        int removed;  // tab taken out
        bool destroy; // del_tab, else remove_tab
        const char* nowActive;
        std::vector<std::string> left;
        std::vector<std::string> journal;
    } rows[] = {
        {"the active last of three: the new last", 2, 2, true, "B", {"A", "B"},
         {"before 1", "show B", "after 1", "clear", "signal 1"}},
        {"the active first: the one that moved into 0", 0, 0, true, "B", {"B", "C"},
         {"before 0", "show B", "after 0", "clear", "signal 0"}},
        {"before the active one: same page, index lower", 2, 0, true, "C", {"B", "C"}, {}},
        {"after the active one", 0, 2, true, "A", {"A", "B"}, {}},
        {"removed, not deleted", 1, 1, false, "C", {"A", "C"},
         {"before 1", "show C", "after 1", "clear", "signal 1"}},
        {"out of range", 1, 3, true, "B", {"A", "B", "C"}, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto p = addPages({"A", "B", "C"});
        tabs->tab_index(r.active);
        tabs->journal.clear();
        Fl_Widget* taken = r.removed < 3 ? p[size_t(r.removed)] : nullptr;
        if (r.destroy)
            tabs->del_tab(r.removed);
        else
            tabs->remove_tab(taken);
        EXPECT_EQ(activeName(), r.nowActive);
        EXPECT_EQ(pages(), r.left);
        EXPECT_EQ(buttons(), r.left);
        EXPECT_EQ(tabs->journal, r.journal);
        expectConsistent();
        if (!r.destroy) {
            EXPECT_EQ(taken->parent(), nullptr) << "handed back";
            delete taken;
        }
        while (tabs->tab_count() > 0)
            tabs->del_tab(0);
        EXPECT_EQ(tabs->activePage(), nullptr);
        EXPECT_EQ(tabs->children(), 1);
    }
}

TEST_F(TabsTest, ClickingAfterADeleteShowsTheRightPage)
{
    addPages({"A", "B", "C", "D"});
    tabs->del_tab(1);
    layoutAt(400);
    for (int t = 0; t < tabs->tab_count(); ++t) {
        TabButton* b = tabs->tab_button(t);
        mouse(FL_PUSH, b->x() + 3, b->y() + 3);
        mouse(FL_RELEASE, b->x() + 3, b->y() + 3);
        EXPECT_EQ(activeName(), b->fullCaption.c_str());
    }
}

TEST_F(TabsTest, HidingAndShowingATab)
{
    auto p = addPages({"A", "B", "C"});
    tabs->tab_index(1);
    tabs->visible_tab(p[1], false);
    EXPECT_FALSE(p[1]->visible());
    EXPECT_FALSE(tabs->tab_button(1)->visible());
    EXPECT_EQ(activeName(), "A") << "tab 0 takes over";
    expectConsistent();
    // Hiding tab 0 itself: activating tab 0 shows its page again, its
    // button stays hidden; the owner decides what to do with that.
    tabs->visible_tab(p[0], false);
    EXPECT_TRUE(p[0]->visible());
    EXPECT_FALSE(tabs->tab_button(0)->visible());
    tabs->visible_tab(p[1], true);
    EXPECT_TRUE(tabs->tab_button(1)->visible());
    EXPECT_FALSE(p[1]->visible()) << "the page waits for its activation";
    tabs->visible_tab(nullptr, false);
    Page stranger("X");
    tabs->visible_tab(&stranger, false);
    EXPECT_TRUE(stranger.visible());
}

TEST_F(TabsTest, ActivationRunsTheHooksInOrderAndSkipsTheActivePage)
{
    addPages({"A", "B"});
    tabs->journal.clear();
    tabs->tab_index(1);
    EXPECT_EQ(tabs->journal,
              (std::vector<std::string>{"before 1", "show B", "after 1", "clear", "signal 1"}));
    EXPECT_EQ(tabs->pendingIndex, 1);
    tabs->journal.clear();
    tabs->tab_index(1);
    tabs->activate_tab(tabs->child(2));
    EXPECT_TRUE(tabs->journal.empty()) << "the active, visible page: nothing at all";
    tabs->tab_index(7);
    EXPECT_EQ(activeName(), "A") << "out of range activates tab 0";
}

TEST_F(TabsTest, HooksAnsweringOneAreAskedAgainOnLaterFrames)
{
    addPages({"A", "B", "C"});
    tabs->journal.clear();
    tabs->holdBefore = 2;
    tabs->tab_index(1);
    EXPECT_EQ(activeName(), "A") << "the old page stays while the hook holds";
    ASSERT_NE(tabs->tabLine.asyncTask, nullptr);
    core::globalATQ.idle();
    EXPECT_EQ(activeName(), "A");
    core::globalATQ.idle();
    EXPECT_EQ(activeName(), "B");
    EXPECT_EQ(tabs->journal, (std::vector<std::string>{"before 1", "before 1", "before 1", "show B", "after 1",
                                                       "clear", "signal 1"}));
    EXPECT_EQ(tabs->tabLine.asyncTask, nullptr) << "the finished task is gone";
    EXPECT_TRUE(core::globalATQ.IsEmpty());

    tabs->journal.clear();
    tabs->holdAfter = 1;
    tabs->tab_index(2);
    EXPECT_EQ(activeName(), "C") << "switched before the after hook";
    EXPECT_EQ(tabs->journal, (std::vector<std::string>{"before 2", "show C", "after 2"}));
    core::globalATQ.idle();
    EXPECT_EQ(tabs->journal,
              (std::vector<std::string>{"before 2", "show C", "after 2", "after 2", "clear", "signal 2"}));
}

TEST_F(TabsTest, ANewActivationAbandonsAPendingOne)
{
    addPages({"A", "B", "C"});
    tabs->journal.clear();
    tabs->holdBefore = 100;
    tabs->tab_index(1);
    core::globalATQ.idle();
    tabs->holdBefore = 0;
    tabs->tab_index(2);
    EXPECT_EQ(activeName(), "C");
    core::globalATQ.idle();
    EXPECT_EQ(activeName(), "C") << "B's retries are gone";
    EXPECT_TRUE(core::globalATQ.IsEmpty());
    EXPECT_EQ(tabs->journal, (std::vector<std::string>{"before 1", "before 1", "before 2", "show C", "after 2",
                                                       "clear", "signal 2"}));
}

TEST_F(TabsTest, ATabSetDestroyedWithItsTaskQueuedLeavesItHarmless)
{
    addPages({"A", "B"});
    tabs->holdBefore = 100;
    tabs->tab_index(1);
    ASSERT_FALSE(core::globalATQ.IsEmpty());
    journalSink = nullptr;
    delete tabs;
    tabs = nullptr;
    core::globalATQ.idle();
    EXPECT_TRUE(core::globalATQ.IsEmpty());
}

TEST_F(TabsTest, DeletingThePendingTabDropsItsChange)
{
    addPages({"A", "B", "C"});
    tabs->holdBefore = 1;
    tabs->tab_index(2);
    tabs->del_tab(2);
    core::globalATQ.idle();
    EXPECT_EQ(activeName(), "A");
    EXPECT_TRUE(core::globalATQ.IsEmpty());
    expectConsistent();
}

TEST_F(TabsTest, EnteringATabAsksTheHintHookWithItsSheet)
{
    auto* sheet = new gui::TabSheet();
    sheet->copy_label("Sheet");
    tabs->add_tab(sheet, nullptr);
    addPages({"Plain"});
    layoutAt(400);
    tabs->journal.clear();
    tabs->holdHint = 1;
    TabButton* b = tabs->tab_button(0);
    mouse(FL_MOVE, b->x() + 2, b->y() + 2);
    EXPECT_EQ(tabs->hintButton, b);
    EXPECT_EQ(tabs->hintSheet, sheet);
    EXPECT_TRUE(b->lookFlags & TabButton::Hovered);
    core::globalATQ.idle();
    EXPECT_EQ(tabs->journal, (std::vector<std::string>{"hint Sheet", "hint Sheet", "clear"}));
    TabButton* plain = tabs->tab_button(1);
    mouse(FL_MOVE, plain->x() + 2, plain->y() + 2);
    EXPECT_EQ(tabs->hintSheet, nullptr) << "not a tab sheet";
    EXPECT_FALSE(b->lookFlags & TabButton::Hovered);
}

TEST_F(TabsTest, ExchangeAndRepositionKeepPagesAndButtonsTogether)
{
    addPages({"1", "2", "3", "4"});
    tabs->journal.clear();
    // Child 1 to child 4.
    tabs->exchange_tabs(tabs->tab_button(0), tabs->tab_button(3), false);
    EXPECT_EQ(pages(), (std::vector<std::string>{"2", "3", "4", "1"}));
    EXPECT_EQ(buttons(), pages());
    EXPECT_EQ(exchanges, (std::vector<int>{1, 4}));
    EXPECT_EQ(activeName(), "1");
    EXPECT_TRUE(tabs->journal.empty()) << "moving activates nothing";
    expectConsistent();
    tabs->exchange_tabs(tabs->tab_button(3), tabs->tab_button(1), true);
    EXPECT_EQ(pages(), (std::vector<std::string>{"2", "1", "3", "4"}));
    EXPECT_EQ(activeName(), "1");
    tabs->exchange_tabs(tabs->tab_button(2), nullptr, true);
    EXPECT_EQ(pages(), (std::vector<std::string>{"2", "1", "3", "4"}));
    expectConsistent();

    // The toolkit's insert rule: a page moved forward lands one early.
    exchanges.clear();
    tabs->reposition_tab(tabs->tab_button(0), 4, true);
    EXPECT_EQ(pages(), (std::vector<std::string>{"1", "3", "2", "4"}));
    EXPECT_EQ(activeName(), "2");
    tabs->reposition_tab(tabs->tab_button(3), 1, false);
    EXPECT_EQ(pages(), (std::vector<std::string>{"4", "1", "3", "2"}));
    EXPECT_TRUE(exchanges.empty()) << "no callback";
    expectConsistent();
}

TEST_F(TabsTest, RepositionOutOfRangeFailsItsInvariantAndMovesNothing)
{
    addPages({"1", "2", "3"});
    EXPECT_EQ(vuro_test::assertText([&] { tabs->reposition_tab(tabs->tab_button(0), 0, false); }),
              "ASSERT: index > 0");
    EXPECT_EQ(vuro_test::assertText([&] { tabs->reposition_tab(tabs->tab_button(0), 5, false); }),
              "ASSERT: children() >= index");
    EXPECT_EQ(pages(), (std::vector<std::string>{"1", "2", "3"}));
}

TEST_F(TabsTest, CtrlTabWrapsAroundAndDoesNotSkipHiddenTabs)
{
    auto p = addPages({"A", "B", "C"});
    layoutAt(400);
    tabs->tab_button(0)->take_focus();
    EXPECT_EQ(key(FL_Tab, FL_CTRL), 1);
    EXPECT_EQ(activeName(), "B");
    tabs->tab_button(2)->clear_visible();
    EXPECT_EQ(key(FL_Tab, FL_CTRL), 1);
    EXPECT_EQ(activeName(), "C") << "hidden tabs are not skipped";
    EXPECT_EQ(key(FL_Tab, FL_CTRL), 1);
    EXPECT_EQ(activeName(), "A") << "after the last comes tab 0";
    EXPECT_EQ(key(FL_Tab, FL_CTRL | FL_SHIFT), 1);
    EXPECT_EQ(activeName(), "C") << "before tab 0 comes the last";
    key(FL_Tab, FL_CTRL | FL_ALT);
    EXPECT_EQ(activeName(), "C") << "Ctrl+Alt+Tab is not ours";
    key(FL_Tab);
    EXPECT_EQ(activeName(), "C") << "plain Tab moves the focus only";
}

TEST_F(TabsTest, TabFocusesOnlyTheActiveTabAndArrowsActivate)
{
    addPages({"A", "B", "C"});
    layoutAt(400);
    Fl::e_keysym = FL_Tab;
    Fl::e_state = 0;
    EXPECT_EQ(tabs->tab_button(0)->handle(FL_FOCUS), 1);
    EXPECT_EQ(tabs->tab_button(1)->handle(FL_FOCUS), 0);
    Fl::e_keysym = 0xFF53;
    EXPECT_EQ(tabs->tab_button(1)->handle(FL_FOCUS), 1);
    EXPECT_EQ(activeName(), "B") << "Right arriving at an inactive tab activates it";
}

TEST_F(TabsTest, DraggingATabRightReordersOnRelease)
{
    addPages({"T1", "T2", "T3", "T4"});
    for (int t = 0; t < 4; ++t)
        tabs->tab_button(t)->fixed = 0;
    layoutAt(400);
    // Tabs of 6 * 2 + 22 = 34, one pixel apart: T1 at 0, T2 at 35, T3 at 70.
    ASSERT_EQ(bounds(tabs->tab_button(1)), "35,0 34x22");
    mouse(FL_PUSH, 10, 10);
    mouse(FL_DRAG, 20, 10);
    EXPECT_EQ(tabs->tab_button(0)->x(), 10);
    EXPECT_EQ(tabs->tab_button(1)->x(), 35) << "T1 moved 10, not past 30 % of its width";
    mouse(FL_DRAG, 47, 10);
    EXPECT_EQ(tabs->tab_button(1)->x(), 0) << "T2 moved into the home slot";
    mouse(FL_DRAG, 75, 10);
    EXPECT_EQ(tabs->tab_button(1)->x(), 0) << "T2 stays in its new place while the drag goes on";
    EXPECT_EQ(tabs->tab_button(2)->x(), 34) << "then T3";
    mouse(FL_RELEASE, 75, 10);
    EXPECT_EQ(pages(), (std::vector<std::string>{"T2", "T3", "T1", "T4"}));
    EXPECT_EQ(buttons(), pages());
    EXPECT_EQ(exchanges, (std::vector<int>{1, 3}));
    EXPECT_EQ(activeName(), "T1");
    EXPECT_FALSE(tabs->tab_button(2)->dragging);
    expectConsistent();

    // Dropped without displacing anything: the button goes back.
    exchanges.clear();
    settle();
    TabButton* b = tabs->tab_button(2);
    const int home = b->x();
    EXPECT_EQ(home, 70);
    mouse(FL_PUSH, home + 5, 10);
    mouse(FL_DRAG, home + 8, 10);
    mouse(FL_RELEASE, home + 8, 10);
    settle();
    EXPECT_EQ(b->x(), home);
    EXPECT_TRUE(exchanges.empty());
}

TEST_F(TabsTest, AFixedTabIsNotDragged)
{
    addPages({"T1", "T2"});
    layoutAt(400);
    mouse(FL_PUSH, 10, 10);
    mouse(FL_DRAG, 60, 10);
    EXPECT_EQ(tabs->tab_button(0)->x(), 0);
    mouse(FL_RELEASE, 60, 10);
    EXPECT_EQ(pages(), (std::vector<std::string>{"T1", "T2"}));
}

TEST_F(TabsTest, ATouchActivatesOnReleaseAndAClickOnPress)
{
    addPages({"A", "B"});
    layoutAt(400);
    TabButton* b = tabs->tab_button(1);
    {
        mouse::FingerEvent finger;
        mouse(FL_PUSH, b->x() + 3, 5);
    }
    EXPECT_EQ(activeName(), "A") << "not on the touch";
    {
        mouse::FingerEvent finger;
        mouse(FL_RELEASE, b->x() + 3, 5);
    }
    EXPECT_EQ(activeName(), "B");
    TabButton* a = tabs->tab_button(0);
    mouse(FL_PUSH, a->x() + 3, 5);
    EXPECT_EQ(activeName(), "A") << "a click activates on the press";
    mouse(FL_RELEASE, a->x() + 3, 5);
}

TEST_F(TabsTest, TabsBelowThePagesAndAboveThem)
{
    // Tabs 22 high in a line of 23.
    auto p = addPages({"A", "B"});
    layoutAt(400);
    EXPECT_EQ(bounds(&tabs->tabLine), "0,0 400x23");
    EXPECT_EQ(bounds(p[0]), "0,23 400x177");
    EXPECT_EQ(tabs->tab_button(0)->y(), 0);
    int x, y, w, h;
    EXPECT_EQ(tabs->tab_rect(x, y, w, h), 23);
    EXPECT_EQ(bounds(x, y, w, h), "0,23 400x177");
    tabs->clear_tabsTop();
    settle();
    EXPECT_EQ(bounds(&tabs->tabLine), "0,177 400x23");
    EXPECT_EQ(bounds(p[0]), "0,0 400x177");
    EXPECT_EQ(tabs->tab_button(0)->y(), 177);
    EXPECT_EQ(tabs->tab_rect(x, y, w, h), 23);
    EXPECT_EQ(bounds(x, y, w, h), "0,0 400x177");
}

TEST_F(TabsTest, WrappedLinesInTheWidget)
{
    // Five tabs of 6 * 6 + 22 = 58 in 200: three fit a line, the rest wrap
    // and each line is stretched to end one pixel short of 200. Alpha1 is
    // active: its line lies next to the pages.
    addPages({"Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5"});
    layoutAt(200);
    EXPECT_EQ(tabs->tabLine.lines.size(), 2u);
    EXPECT_EQ(tabs->tabLine.h(), 46);
    EXPECT_EQ(bounds(tabs->tab_button(0)), "0,23 66x22");
    EXPECT_EQ(bounds(tabs->tab_button(2)), "134,23 65x22");
    EXPECT_EQ(bounds(tabs->tab_button(3)), "0,0 99x22");
    EXPECT_EQ(bounds(tabs->tab_button(4)), "100,0 99x22");
    tabs->tab_index(3);
    settle();
    EXPECT_EQ(tabs->tab_button(3)->y(), 23) << "the active tab's line moves next to the pages";
    EXPECT_EQ(tabs->tab_button(0)->y(), 0);
    EXPECT_EQ(tabs->tabLine.calc_lines_height(), 44 + Fl::box_dh(FL_DOWN_BOX));
    tabs->fixedLineOrder = 1;
    tabs->tab_index(0);
    settle();
    EXPECT_EQ(tabs->tab_button(0)->y(), 0) << "kept where it is";
}

TEST_F(TabsTest, ScrollableLineWithItsButtonsAndTheMenuOfTabs)
{
    tabs->set_dropDown();
    auto p = addPages({"Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5"});
    layoutAt(200);
    gui::TabLine& line = tabs->tabLine;
    EXPECT_EQ(line.firstTabIndex(), 3);
    EXPECT_EQ(line.child(0), line.dropDownButton);
    EXPECT_EQ(line.child(1), line.forwardButton);
    EXPECT_EQ(line.child(2), line.backButton);
    EXPECT_TRUE(line.backButton->visible());
    // Back, forward, drop-down from the left at the right end.
    EXPECT_EQ(line.backButton->x(), 149);
    EXPECT_EQ(line.forwardButton->x(), 166);
    EXPECT_EQ(line.dropDownButton->x(), 183);
    // Room 149: two tabs and one narrowed to 149 - 116 - 14 = 19.
    EXPECT_EQ(bounds(tabs->tab_button(2)), "116,0 19x22");
    EXPECT_TRUE(tabs->tab_button(2)->clipped);
    EXPECT_TRUE(tabs->tab_button(3)->nextHidden);

    tabs->visible_tab(p[4], false);
    tabs->tab_button(4)->set_visible();
    ASSERT_TRUE(line.fill_menuItems());
    ASSERT_EQ(line.menuItems.count(), 6);
    EXPECT_STREQ(line.menuItems[4].caption, "Alpha5");
    EXPECT_EQ(line.menuItems[0].flags, gui::MENU_BLUE) << "the active tab";
    EXPECT_EQ(line.menuItems[3].flags, 0);
    EXPECT_EQ(line.menuItems[3].id, 6);
    EXPECT_TRUE(line.menuItems[5].is_end());
    // Choosing Alpha4 activates it and brings it into view.
    core::Signal s;
    s.receiver = &line;
    s.data = &line.menuItems[3];
    gui::TabLine::menuHandler(s);
    EXPECT_EQ(activeName(), "Alpha4");
    settle();
    TabButton* b = tabs->tab_button(3);
    EXPECT_GE(b->x(), 0);
    EXPECT_LE(b->x() + b->w(), 149);

    // Back to the first tab with the back button, one step at a time.
    for (int i = 0; i < 5; ++i)
        mouse(FL_PUSH, line.backButton->x() + 3, line.backButton->y() + 3);
    EXPECT_EQ(tabs->tab_button(0)->x(), 0);

    tabs->clear_dropDown();
    EXPECT_EQ(line.firstTabIndex(), 2);
    tabs->clear_scrollable_layout();
    EXPECT_EQ(line.firstTabIndex(), 0);
    EXPECT_EQ(tabs->tab_count(), 5);
}

TEST_F(TabsTest, MoveToBringsAPageIntoViewAndForwardScrolls)
{
    tabs->set_scrollable_layout();
    auto p = addPages({"Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6"});
    layoutAt(200);
    EXPECT_LT(tabs->tab_button(0)->x(), 166);
    tabs->moveTo(p[5]);
    EXPECT_EQ(tabs->tabLine.scrollAnchor, 7);
    EXPECT_GE(tabs->tab_button(5)->x(), 0);
    EXPECT_LE(tabs->tab_button(5)->x() + tabs->tab_button(5)->w(), 166);
    EXPECT_LT(tabs->tab_button(0)->x(), 0);
}

TEST_F(TabsTest, TheCloseButtonWidensTheTabAndClosesThroughItsCallback)
{
    auto* page = new Page("Abc");
    TabButton* b = tabs->add_tab(page, &closeTab);
    addPages({"Def"});
    layoutAt(400);
    // 6 * 3 + 22 = 40, and the height again for the close button.
    EXPECT_EQ(bounds(b), "0,0 62x22");
    EXPECT_TRUE(b->closeButton.visible());
    EXPECT_EQ(b->closeButton.user_data(), page);
    EXPECT_FALSE(tabs->tab_button(1)->closeButton.visible());
    b->closeButton.do_callback();
    EXPECT_EQ(closes, 1);
}

TEST_F(TabsTest, CaptionLimitCountsCharacters)
{
    struct Row {
        const char* caption;
        int limit;
        const char* label;
        const char* tooltip;
    } rows[] = {
        {"Общие данные", 10, "Общие д...", "Общие данные"},
        {"Платежи", 7, "Платежи", nullptr},
        {"Платежи", 3, "...", "Платежи"},
        {"abcdefghijkl", 10, "abcdefg...", "abcdefghijkl"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.caption);
        auto* page = new Page(r.caption);
        TabButton* b = tabs->add_tab(page, nullptr);
        layoutAt(800);
        tabs->set_tabCaptionLimit(r.limit);
        EXPECT_STREQ(b->label(), r.label);
        if (r.tooltip) {
            EXPECT_STREQ(b->tooltip(), r.tooltip);
        } else {
            EXPECT_EQ(b->tooltip(), nullptr);
        }
        EXPECT_STREQ(b->fullCaption.c_str(), r.caption);
        tabs->del_tab(0);
    }
}

TEST_F(TabsTest, UpdatedCaptionsAndHintsLeaveTheFullCaption)
{
    addPages({"A", "B"});
    layoutAt(400);
    tabs->update_tab_caption(tabs->child(2), "Longer");
    EXPECT_STREQ(tabs->tab_button(1)->label(), "Longer");
    EXPECT_STREQ(tabs->tab_button(1)->fullCaption.c_str(), "B");
    EXPECT_EQ(tabs->tab_button(1)->w(), 6 * 6 + 22);
    tabs->setTabHint(0, "hint");
    EXPECT_STREQ(tabs->tab_button(0)->tooltip(), "hint");
    tabs->setTabHint(5, "none");
}

TEST_F(TabsTest, ShowingASetWithoutAVisibleActivePageActivatesATab)
{
    auto p = addPages({"A", "B"});
    p[0]->clear_visible();
    tabs->journal.clear();
    tabs->handle(gui::widgetTimeoutEvent);
    EXPECT_TRUE(p[0]->visible());
    EXPECT_EQ(tabs->journal, (std::vector<std::string>{"before 0", "show A", "after 0", "clear", "signal 0"}));
    tabs->journal.clear();
    tabs->handle(gui::widgetTimeoutEvent);
    EXPECT_TRUE(tabs->journal.empty());
}

TEST_F(TabsTest, SlidePagesFollowTheVisibleTabs)
{
    auto p = addPages({"A", "B", "C", "D"});
    tabs->tab_index(1);
    tabs->tab_button(2)->clear_visible();
    EXPECT_EQ(tabs->slideNext(), p[3]) << "the hidden C is passed over";
    EXPECT_EQ(tabs->slidePrev(), p[0]);
    tabs->slideCurrent(p[3]);
    EXPECT_EQ(tabs->slideCurrent(), p[3]);
    EXPECT_EQ(tabs->slideNext(), nullptr);
    tabs->set_slide_layout();
    EXPECT_TRUE(tabs->is_slide_layout());
    tabs->tab_button(0)->set_slide_button();
    EXPECT_EQ(tabs->tabLine.slideLook, 1);
    EXPECT_EQ(tabs->tabLine.flatLook, 0);
    layoutAt(100);
    EXPECT_FALSE(tabs->tabLine.backButton) << "no scroll buttons without the scrollable look";
    EXPECT_EQ(tabs->tab_button(0)->x(), 0);
    tabs->clear_slide_layout();
    EXPECT_FALSE(tabs->slidable());
}

TEST_F(TabsTest, TheFlatLookSetsTheLineInset)
{
    addPages({"A"});
    EXPECT_EQ(tabs->tabLine.flatLook, 1);
    tabs->tab_button(0)->set_flat_button();
    EXPECT_EQ(tabs->tabLine.inset_y, 2);
    tabs->tab_button(0)->clear_flat_button();
    EXPECT_EQ(tabs->tabLine.flatLook, 0);
    EXPECT_EQ(tabs->tabLine.inset_y, 0);
    gui::displayTabLineBox(nullptr, true, false);
}

} // namespace

namespace {

TEST_F(TabsTest, ForwardScrollsUntilTheActiveTabMovesAndNeverTakesFocus)
{
    tabs->set_scrollable_layout();
    addPages({"Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6"});
    layoutAt(200);
    gui::TabLine& line = tabs->tabLine;
    ASSERT_TRUE(line.forwardButton->visible());
    EXPECT_EQ(line.forwardButton->handle(FL_FOCUS), 0);
    const int before = tabs->tab_button(0)->x();
    mouse(FL_PUSH, line.forwardButton->x() + 3, line.forwardButton->y() + 3);
    EXPECT_LT(tabs->tab_button(0)->x(), before) << "the active first tab scrolled out to the left";
    for (int i = 0; i < 10; ++i)
        mouse(FL_PUSH, line.forwardButton->x() + 3, line.forwardButton->y() + 3);
    EXPECT_LE(line.scrollAnchor, line.children() - 1);
    EXPECT_EQ(activeName(), "Alpha1") << "scrolling activates nothing";
}

TEST_F(TabsTest, ALineWithoutVisibleTabsIsZeroHigh)
{
    auto p = addPages({"A"});
    layoutAt(400);
    EXPECT_EQ(tabs->tabLine.h(), 23);
    tabs->tab_button(0)->clear_visible();
    layoutAt(400);
    EXPECT_EQ(tabs->tabLine.h(), 0);
    EXPECT_EQ(bounds(p[0]), "0,0 400x200") << "the page takes the whole set";
}

TEST_F(TabsTest, APressOnASlidingSetIsKeptForASwipe)
{
    auto p = addPages({"A", "B"});
    layoutAt(400);
    settle();
    Fl::e_x = Fl::e_x_root = 200;
    Fl::e_y = Fl::e_y_root = 150;
    Fl::e_keysym = FL_Button + FL_LEFT_MOUSE;
    Fl::e_state = FL_BUTTON1;
    EXPECT_EQ(tabs->handle(FL_PUSH), p[0]->handle(FL_PUSH)) << "without the slider: the page's answer";
    tabs->set_slide_layout();
    EXPECT_EQ(tabs->handle(FL_PUSH), 1);
    Fl::e_state = 0;
    tabs->handle(FL_RELEASE);
    tabs->clear_slide_layout();
}

} // namespace
