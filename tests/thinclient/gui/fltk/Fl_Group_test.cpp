#include "thinclient/gui/fltk/FL/Fl_Group.H"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "recording_painter.h"
#include "support/assert_text.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/Fl_Window.H"
#include "widget_test_support.h"

namespace {

using fltk_test::RecGroup;
using fltk_test::RecWidget;

class GroupTest : public fltk_test::WidgetTest {
protected:
    // The group's children in order, by name.
    static std::string names(const Fl_Group& g)
    {
        std::string s;
        for (int i = 0; i < g.children(); ++i) {
            if (!s.empty())
                s += ",";
            s += static_cast<RecWidget*>(g.child(i))->name;
        }
        return s;
    }
};

TEST_F(GroupTest, InsertAndRemoveKeepTheOrderThroughEveryArrayShape)
{
    Fl_Group g(0, 0, 100, 100);
    g.end();
    std::vector<std::unique_ptr<RecWidget>> w;
    const char* const n[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
    for (const char* name : n)
        w.push_back(std::make_unique<RecWidget>(0, 0, 1, 1, name));

    struct Step {
        char op; // a: add, i: insert at index, r: remove index
        int widget;
        int index;
        const char* after;
    };
    const Step steps[] = {
        {'a', 0, 0, "a"},
        {'i', 1, 0, "b,a"},        // one child to a block, new one first
        {'i', 2, 5, "b,a,c"},      // past the end means the end
        {'i', 3, 1, "b,d,a,c"},    // the block grows at 2 and 4
        {'a', 4, 0, "b,d,a,c,e"},
        {'i', 5, 0, "f,b,d,a,c,e"},
        {'i', 6, 3, "f,b,d,g,a,c,e"},
        {'a', 7, 0, "f,b,d,g,a,c,e,h"},
        {'a', 8, 0, "f,b,d,g,a,c,e,h,i"},
        {'r', 0, 0, "b,d,g,a,c,e,h,i"},
        {'r', 0, 7, "b,d,g,a,c,e,h"},
        {'r', 0, 99, "b,d,g,a,c,e,h"}, // out of range: nothing
        {'r', 0, -1, "b,d,g,a,c,e,h"},
        {'r', 0, 3, "b,d,g,c,e,h"},
        {'i', 2, 0, "c,b,d,g,e,h"},    // moving within the group
        {'i', 2, 4, "b,d,g,c,e,h"},    // index after the old place counts without it
    };
    for (const Step& s : steps) {
        switch (s.op) {
        case 'a':
            g.add(*w[size_t(s.widget)]);
            break;
        case 'i':
            g.insert(*w[size_t(s.widget)], s.index);
            break;
        case 'r':
            g.remove(s.index);
            break;
        }
        EXPECT_EQ(names(g), s.after) << s.op << " " << s.widget << " " << s.index;
    }
    for (int i = 0; i < g.children(); ++i)
        EXPECT_EQ(g.child(i)->parent(), &g);
    EXPECT_EQ(w[0]->parent(), nullptr);
    while (g.children() > 2)
        g.remove(0);
    EXPECT_EQ(names(g), "e,h");
    // Down to one child: the array field holds the child itself.
    g.remove(0);
    EXPECT_EQ(g.children(), 1);
    EXPECT_EQ(g.array()[0], w[7].get());
    EXPECT_EQ(g.child(0), w[7].get());
    g.remove(*w[7]);
    EXPECT_EQ(g.children(), 0);
    EXPECT_EQ(w[7]->parent(), nullptr);
}

TEST_F(GroupTest, InsertingAChildAtItsOwnPlaceChangesNothing)
{
    Fl_Group g(0, 0, 100, 100);
    RecWidget a(0, 0, 1, 1, "a"), b(0, 0, 1, 1, "b"), c(0, 0, 1, 1, "c"), d(0, 0, 1, 1, "d");
    g.end();
    g.layoutFlags = 0;
    g.insert(c, 3);
    EXPECT_EQ(names(g), "a,b,c,d");
    EXPECT_EQ(g.layoutFlags, 0);
    g.insert(c, 2);
    EXPECT_EQ(names(g), "a,b,c,d");
    EXPECT_EQ(g.find(c), 2);
    EXPECT_EQ(g.find(nullptr), 4);
}

TEST_F(GroupTest, AddingAWidgetOfAnotherGroupMovesIt)
{
    Fl_Group other(0, 0, 100, 100);
    RecWidget w(0, 0, 1, 1, "w");
    RecWidget stays(0, 0, 1, 1, "stays");
    other.end();
    Fl_Group g(0, 0, 100, 100);
    g.end();
    other.layoutFlags = 0;
    g.layoutFlags = 0;
    g.add(w);
    EXPECT_EQ(w.parent(), &g);
    EXPECT_EQ(other.children(), 1);
    EXPECT_EQ(other.child(0), &stays);
    EXPECT_EQ(other.layoutFlags, 0x80);
    EXPECT_EQ(g.layoutFlags, 0x80);
    // A widget that is not a child is left alone by remove.
    other.remove(w);
    EXPECT_EQ(w.parent(), &g);
    // w outlives g here: g must not delete it.
    g.remove(w);
}

TEST_F(GroupTest, ChildChecksItsIndex)
{
    Fl_Group g(0, 0, 100, 100);
    RecWidget a(0, 0, 1, 1, "a");
    g.end();
    EXPECT_EQ(vuro_test::assertText([&] { g.child(-1); }), "ASSERT: n >= 0");
    EXPECT_EQ(vuro_test::assertText([&] { g.child(1); }), "ASSERT: n < children_");
    EXPECT_EQ(g.child(0), &a);
}

TEST_F(GroupTest, BeginEndAndCurrent)
{
    Fl_Group outer(0, 0, 100, 100);
    EXPECT_EQ(Fl_Group::current(), &outer);
    Fl_Group inner(0, 0, 50, 50);
    EXPECT_EQ(Fl_Group::current(), &inner);
    inner.end();
    EXPECT_EQ(Fl_Group::current(), &outer);
    outer.end();
    EXPECT_EQ(Fl_Group::current(), nullptr);
    inner.begin();
    RecWidget w(0, 0, 1, 1, "w");
    inner.end();
    EXPECT_EQ(w.parent(), &inner);
}

TEST_F(GroupTest, ClearDeletesOwnedChildrenAndRestoresPushed)
{
    auto g = std::make_unique<Fl_Group>(0, 0, 100, 100);
    bool destroyed[4] = {};
    RecWidget* kids[4];
    for (int i = 0; i < 4; ++i) {
        kids[i] = new RecWidget(0, 0, 1, 1, "k");
        kids[i]->destroyedFlag = &destroyed[i];
    }
    g->end();
    Fl_Group foreign(0, 0, 1, 1);
    foreign.end();
    RecWidget notOwned(0, 0, 1, 1, "notOwned");
    g->add(notOwned);
    // A child whose parent pointer names another group is only removed.
    notOwned.parent(&foreign);
    RecWidget outside(0, 0, 1, 1, "outside");
    Fl::pushed(&outside);
    g->setSavedFocus(kids[1]);

    g->clear();
    for (bool d : destroyed)
        EXPECT_TRUE(d);
    EXPECT_EQ(g->children(), 0);
    EXPECT_EQ(g->savedFocusWidget(), nullptr);
    EXPECT_EQ(g->resizable(), g.get());
    EXPECT_EQ(Fl::pushed(), &outside);

    // A pushed widget inside the group leaves the group as the pushed one.
    auto* inside = new RecWidget(0, 0, 1, 1, "inside");
    g->add(inside);
    Fl::pushed(inside);
    g->clear();
    EXPECT_EQ(Fl::pushed(), g.get());
    g.reset();
    EXPECT_EQ(Fl::pushed(), nullptr);
}

TEST_F(GroupTest, DestroyingAGroupDeletesItsChildrenAndChildrenMayDeleteSiblings)
{
    bool destroyed[3] = {};
    auto g = std::make_unique<Fl_Group>(0, 0, 100, 100);
    auto* a = new RecWidget(0, 0, 1, 1, "a");
    auto* b = new RecWidget(0, 0, 1, 1, "b");
    auto* c = new RecWidget(0, 0, 1, 1, "c");
    g->end();
    a->destroyedFlag = &destroyed[0];
    b->destroyedFlag = &destroyed[1];
    c->destroyedFlag = &destroyed[2];
    g.reset();
    EXPECT_TRUE(destroyed[0] && destroyed[1] && destroyed[2]);
}

TEST_F(GroupTest, MovingAGroupMovesItsChildrenButNeverResizesThem)
{
    Fl_Group g(10, 10, 100, 100);
    RecWidget a(20, 30, 40, 50, "a");
    Fl_Group inner(30, 30, 50, 50);
    RecWidget deep(35, 35, 5, 5, "deep");
    inner.end();
    g.end();

    g.resize(20, 10, 100, 100);
    EXPECT_EQ(a.x(), 30);
    EXPECT_EQ(a.y(), 30);
    EXPECT_EQ(a.w(), 40);
    EXPECT_EQ(a.h(), 50);
    EXPECT_EQ(deep.x(), 45);

    g.resize(20, 10, 300, 200);
    EXPECT_EQ(a.x(), 30);
    EXPECT_EQ(a.w(), 40);
    EXPECT_EQ(a.h(), 50);

    // A window's children are placed relative to it and stay.
    Fl_Window win(0, 0, 200, 200);
    RecWidget in(5, 5, 10, 10, "in");
    win.end();
    win.resize(50, 50, 200, 200);
    EXPECT_EQ(in.x(), 5);
    EXPECT_EQ(in.y(), 5);
}

TEST_F(GroupTest, LayoutVisitsVisibleChildrenWithFlags)
{
    Fl_Group g(0, 0, 100, 100);
    RecWidget a(0, 0, 1, 1, "a", &log);
    RecWidget hidden(0, 0, 1, 1, "hidden", &log);
    RecWidget clean(0, 0, 1, 1, "clean", &log);
    g.end();
    hidden.clear_visible();
    clean.layoutFlags = 0;
    g.layout();
    EXPECT_EQ(log.joined(), "a:layout");
    EXPECT_EQ(g.layoutFlags, 0);
    EXPECT_EQ(a.layoutFlags, 0);
    EXPECT_EQ(hidden.layoutFlags, 0x80);
}

TEST_F(GroupTest, AChildRemovingItsSiblingsDuringLayoutDoesNotStopThePass)
{
    auto g = std::make_unique<Fl_Group>(0, 0, 100, 100);
    auto* first = new RecWidget(0, 0, 1, 1, "first", &log);
    auto* second = new RecWidget(0, 0, 1, 1, "second", &log);
    auto* third = new RecWidget(0, 0, 1, 1, "third", &log);
    g->end();
    // The first child rebuilds the group's content while it lays out.
    first->onLayout = [&] {
        delete second;
        delete third;
        second = third = nullptr;
    };
    EXPECT_NO_THROW(g->layout());
    EXPECT_EQ(g->children(), 1);
    EXPECT_EQ(log.joined(), "first:layout");

    // Siblings removed behind the current index: the pass goes on with the
    // children still there.
    auto* late = new RecWidget(0, 0, 1, 1, "late", &log);
    g->add(late);
    auto* remover = new RecWidget(0, 0, 1, 1, "remover", &log);
    g->insert(*remover, 0);
    remover->layoutFlags = 0;
    late->layoutFlags = 0x80;
    first->layoutFlags = 0x80;
    first->onLayout = [&] { g->remove(*remover); };
    log.clear();
    EXPECT_NO_THROW(g->layout());
    EXPECT_EQ(log.joined(), "first:layout");
    delete remover;
}

TEST_F(GroupTest, FocusGoesToTheSavedChildFirstThenInDirectionOfTheKey)
{
    RecGroup g(0, 0, 100, 100, "g", &log);
    RecWidget a(0, 0, 10, 10, "a", &log), b(0, 0, 10, 10, "b", &log), c(0, 0, 10, 10, "c", &log);
    g.end();
    for (RecWidget* w : {&a, &b, &c})
        w->accepts = {FL_FOCUS};

    struct Case {
        int key;
        int state;
        Fl_Widget* saved;
        Fl_Widget* expected;
    };
    const Case cases[] = {
        {0, 0, &b, &b},                  // default: the saved child
        {0, 0, nullptr, &a},             // default without one: forward
        {0, 0, &g, &a},                  // never back to the group itself
        {FL_Tab, 0, &b, &a},             // Tab: forward from the first
        {FL_Right, 0, &b, &a},
        {FL_Down, 0, &b, &a},
        {FL_Tab, FL_SHIFT, &b, &c},      // Shift+Tab: backward from the last
        {FL_Left, 0, &b, &c},
        {FL_Up, 0, &b, &c},
        {FL_Tab, FL_CTRL, &b, &b},       // with Ctrl the key does not count
    };
    for (const Case& k : cases) {
        Fl::focus_ = nullptr;
        g.setSavedFocus(k.saved);
        Fl::e_keysym = k.key;
        Fl::e_state = k.state;
        EXPECT_EQ(g.take_focus(), 1) << k.key;
        EXPECT_EQ(Fl::focus(), k.expected) << k.key << " " << k.state;
        EXPECT_EQ(g.stateBits & 2, 0);
    }

    // Nothing takes the focus: 0.
    for (RecWidget* w : {&a, &b, &c})
        w->accepts.clear();
    Fl::focus_ = nullptr;
    Fl::e_keysym = 0;
    EXPECT_EQ(g.take_focus(), 0);
}

TEST_F(GroupTest, FocusDistributionCannotReenterItself)
{
    RecGroup g(0, 0, 100, 100, "g", &log);
    RecWidget a(0, 0, 10, 10, "a", &log);
    g.end();
    int inner = -1;
    a.onHandle = [&](int e) {
        if (e == FL_FOCUS)
            inner = g.handle(FL_FOCUS);
        return 1;
    };
    EXPECT_EQ(g.take_focus(), 1);
    EXPECT_EQ(inner, 0);
    EXPECT_EQ(g.stateBits & 2, 0);

    // The guard is cleared when a child's handler throws, too.
    a.onHandle = [](int) -> int { throw std::runtime_error("boom"); };
    Fl::focus_ = nullptr;
    EXPECT_THROW(g.handle(FL_FOCUS), std::runtime_error);
    EXPECT_EQ(g.stateBits & 2, 0);
}

TEST_F(GroupTest, LosingTheFocusRemembersTheChildAndItsDestructionForgetsIt)
{
    RecGroup g(0, 0, 100, 100, "g", &log);
    RecWidget a(0, 0, 10, 10, "a", &log);
    auto* b = new RecWidget(0, 0, 10, 10, "b", &log);
    g.end();
    a.accepts = {FL_FOCUS};
    b->accepts = {FL_FOCUS};
    RecWidget outside(0, 0, 10, 10, "outside");
    outside.accepts = {FL_FOCUS};

    ASSERT_EQ(b->take_focus(), 1);
    log.clear();
    Fl::focus(&outside);
    EXPECT_EQ(log.joined(), "b:UNFOCUS g:UNFOCUS");
    EXPECT_EQ(g.savedFocusWidget(), b);

    // Destroyed: the group forgets it and focuses from its first child.
    delete b;
    EXPECT_EQ(g.savedFocusWidget(), nullptr);
    Fl::e_keysym = 0;
    log.clear();
    EXPECT_EQ(g.take_focus(), 1);
    EXPECT_EQ(Fl::focus(), &a);
    EXPECT_EQ(log.joined(), "g:FOCUS a:FOCUS");
}

TEST_F(GroupTest, TabNavigationWrapsOnlyAtTheOutermostGroup)
{
    RecGroup outer(0, 0, 300, 100, "outer", &log);
    RecWidget a(0, 0, 10, 10, "a", &log);
    RecGroup inner(20, 0, 100, 100, "inner", &log);
    RecWidget b(20, 0, 10, 10, "b", &log), c(40, 0, 10, 10, "c", &log);
    inner.end();
    RecWidget d(200, 0, 10, 10, "d", &log);
    outer.end();
    for (RecWidget* w : {&a, &b, &c, &d})
        w->accepts = {FL_FOCUS};

    auto tab = [&](bool shift) {
        Fl::e_keysym = FL_Tab;
        Fl::e_state = shift ? FL_SHIFT : 0;
        // The key goes to the focus widget, then to each ancestor.
        for (Fl_Widget* w = Fl::focus(); w; w = w->parent()) {
            if (w->handle(FL_KEYBOARD))
                return;
        }
    };
    ASSERT_EQ(a.take_focus(), 1);
    const Fl_Widget* forward[] = {&b, &c, &d, &a, &b};
    for (const Fl_Widget* expected : forward) {
        tab(false);
        EXPECT_EQ(Fl::focus(), expected);
    }
    // Shift+Tab at the inner group's first child: the inner group gives up
    // (0) and the outer one moves on.
    Fl::e_keysym = FL_Tab;
    Fl::e_state = FL_SHIFT;
    EXPECT_EQ(inner.navigation(FL_Left), 0);
    tab(true);
    EXPECT_EQ(Fl::focus(), &a);
    tab(true);
    EXPECT_EQ(Fl::focus(), &d);
    // Other keys, and Ctrl held, do not navigate.
    Fl::e_state = FL_CTRL;
    EXPECT_EQ(outer.handle(FL_KEYBOARD), 0);
    EXPECT_EQ(outer.navigation(FL_Enter), 0);
}

TEST_F(GroupTest, UpAndDownSkipChildrenThatDoNotOverlapHorizontally)
{
    RecGroup g(0, 0, 300, 300, "g", nullptr);
    RecWidget top(0, 0, 100, 20, "top"), right(150, 30, 100, 20, "right"), below(50, 60, 100, 20, "below");
    g.end();
    for (RecWidget* w : {&top, &right, &below})
        w->accepts = {FL_FOCUS};
    ASSERT_EQ(top.take_focus(), 1);
    Fl::e_keysym = FL_Down;
    EXPECT_EQ(g.navigation(FL_Down), 1);
    EXPECT_EQ(Fl::focus(), &below);
    EXPECT_EQ(g.navigation(FL_Up), 1);
    EXPECT_EQ(Fl::focus(), &top);
    // Right goes to the next child whatever its place.
    EXPECT_EQ(g.navigation(FL_Right), 1);
    EXPECT_EQ(Fl::focus(), &right);
}

TEST_F(GroupTest, NavigationEndsWhenNothingElseTakesTheFocus)
{
    RecGroup g(0, 0, 300, 300, "g", nullptr);
    RecWidget a(0, 0, 10, 10, "a"), b(20, 0, 10, 10, "b");
    g.end();
    a.accepts = {FL_FOCUS};
    ASSERT_EQ(a.take_focus(), 1);
    // b refuses; the walk comes back to a, which takes the focus again.
    EXPECT_EQ(g.navigation(FL_Right), 1);
    EXPECT_EQ(Fl::focus(), &a);
    // Without a focus inside, or with too few children, nothing happens.
    Fl::focus_ = nullptr;
    EXPECT_EQ(g.navigation(FL_Right), 0);
    // A group without a tab stop whose children all refuse still stops.
    a.accepts.clear();
    g.tab_stop(false);
    Fl::focus_ = &a;
    EXPECT_EQ(g.navigation(FL_Right), 0);
}

TEST_F(GroupTest, MouseEventsGoToTheTopmostChildUnderTheMouse)
{
    RecGroup g(0, 0, 200, 200, "g", &log);
    RecWidget low(0, 0, 100, 100, "low", &log), high(50, 50, 100, 100, "high", &log);
    g.end();
    low.accepts = {FL_PUSH, FL_RELEASE, FL_DRAG, FL_ENTER, FL_MOVE};
    high.accepts = low.accepts;

    Fl::e_x = 60;
    Fl::e_y = 60;
    EXPECT_EQ(g.handle(FL_PUSH), 1);
    EXPECT_EQ(log.joined(), "g:PUSH high:PUSH");

    // Refused by the top one: the next one under the mouse gets it.
    log.clear();
    high.accepts.clear();
    EXPECT_EQ(g.handle(FL_PUSH), 1);
    EXPECT_EQ(log.joined(), "g:PUSH high:PUSH low:PUSH");

    // A pushed widget receives drag and release wherever the mouse is.
    log.clear();
    Fl::pushed(&high);
    Fl::e_x = 5;
    EXPECT_EQ(g.handle(FL_DRAG), 0);
    EXPECT_EQ(log.joined(), "g:DRAG high:DRAG");
    Fl::pushed(&g);
    log.clear();
    EXPECT_EQ(g.handle(FL_RELEASE), 0);
    EXPECT_EQ(log.joined(), "g:RELEASE");
    Fl::pushed(nullptr);
    log.clear();
    EXPECT_EQ(g.handle(FL_RELEASE), 1);
    EXPECT_EQ(log.joined(), "g:RELEASE low:RELEASE");

    // Entering: the child becomes the widget below the mouse.
    log.clear();
    EXPECT_EQ(g.handle(FL_ENTER), 1);
    EXPECT_EQ(Fl::belowmouse(), &low);
    EXPECT_EQ(g.handle(FL_MOVE), 1);
    EXPECT_EQ(log.joined(), "g:ENTER low:ENTER g:MOVE low:MOVE");
    // Outside every child the group itself is below the mouse.
    Fl::e_x = 190;
    Fl::e_y = 10;
    log.clear();
    EXPECT_EQ(g.handle(FL_MOVE), 1);
    EXPECT_EQ(Fl::belowmouse(), &g);
    EXPECT_EQ(log.joined(), "g:MOVE low:LEAVE");
}

TEST_F(GroupTest, PushedChildKeepsPushedStateInsideIt)
{
    RecGroup g(0, 0, 200, 200, "g", &log);
    RecGroup inner(0, 0, 100, 100, "inner", &log);
    RecWidget leaf(0, 0, 50, 50, "leaf", &log);
    inner.end();
    g.end();
    leaf.onHandle = [&](int e) {
        if (e == FL_PUSH)
            Fl::pushed(&leaf);
        return 1;
    };
    Fl::pushed(&g);
    Fl::e_x = Fl::e_y = 10;
    EXPECT_EQ(g.handle(FL_PUSH), 1);
    EXPECT_EQ(Fl::pushed(), &leaf);
    // A pushed widget outside the accepting child is replaced by the child,
    // at every level on the way down.
    leaf.onHandle = [](int) { return 1; };
    RecWidget elsewhere(0, 0, 1, 1, "elsewhere");
    Fl::pushed(&elsewhere);
    EXPECT_EQ(g.handle(FL_PUSH), 1);
    EXPECT_EQ(Fl::pushed(), &leaf);
}

TEST_F(GroupTest, ShortcutsTryChildrenUnderTheMouseFirstThenEnterNavigates)
{
    RecGroup g(0, 0, 200, 200, "g", &log);
    RecWidget a(0, 0, 50, 50, "a", &log), b(100, 100, 50, 50, "b", &log), c(0, 100, 50, 50, "c", &log);
    g.end();
    Fl::e_x = 110;
    Fl::e_y = 110;
    Fl::e_keysym = 'x';
    EXPECT_EQ(g.handle(FL_SHORTCUT), 0);
    EXPECT_EQ(log.joined(), "g:SHORTCUT b:SHORTCUT c:SHORTCUT a:SHORTCUT");

    // Enter and keypad Enter move the focus down when nobody takes them.
    a.accepts = {FL_FOCUS};
    c.accepts = {FL_FOCUS};
    ASSERT_EQ(a.take_focus(), 1);
    for (int key : {FL_Enter, FL_KP_Enter}) {
        Fl::focus_ = &a;
        Fl::e_keysym = key;
        EXPECT_EQ(g.handle(FL_SHORTCUT), 1);
        EXPECT_EQ(Fl::focus(), &c);
    }
    // The wheel has no Enter rule.
    Fl::focus_ = &a;
    EXPECT_EQ(g.handle(FL_MOUSEWHEEL), 0);
    EXPECT_EQ(Fl::focus(), &a);
}

TEST_F(GroupTest, ActivationShowAndHideReachChildren)
{
    RecGroup g(0, 0, 200, 200, "g", &log);
    RecWidget a(0, 0, 50, 50, "a", &log), b(0, 0, 50, 50, "b", &log), c(0, 0, 50, 50, "c", &log);
    g.end();
    b.clear_active();
    c.clear_visible();
    EXPECT_EQ(g.handle(FL_ACTIVATE), 1);
    EXPECT_EQ(log.joined(), "g:ACTIVATE a:ACTIVATE c:ACTIVATE");
    log.clear();
    EXPECT_EQ(g.handle(FL_SHOW), 1);
    EXPECT_EQ(log.joined(), "g:SHOW a:SHOW b:SHOW");

    // The focus child is told it lost the focus before it is hidden.
    log.clear();
    Fl::focus_ = &a;
    int seenEvent = -1;
    a.onHandle = [&](int e) {
        if (e == FL_UNFOCUS)
            seenEvent = Fl::event();
        return 0;
    };
    Fl::e_number = FL_HIDE;
    EXPECT_EQ(g.handle(FL_HIDE), 1);
    // Clearing the focus then tells a and its ancestors once more, which
    // lets the group remember a.
    EXPECT_EQ(log.joined(), "g:HIDE a:UNFOCUS a:UNFOCUS g:UNFOCUS a:HIDE b:HIDE");
    EXPECT_EQ(g.savedFocusWidget(), &a);
    EXPECT_EQ(seenEvent, FL_UNFOCUS);
    EXPECT_EQ(Fl::event(), FL_HIDE);
    EXPECT_EQ(Fl::focus(), nullptr);
}

TEST_F(GroupTest, OtherEventsStartAtTheFocusChildOwnEventsAtTheFirst)
{
    RecGroup g(0, 0, 200, 200, "g", &log);
    RecWidget a(0, 0, 50, 50, "a", &log), b(0, 0, 50, 50, "b", &log), c(0, 0, 50, 50, "c", &log);
    g.end();
    Fl::focus_ = &b;
    EXPECT_EQ(g.handle(FL_PASTE), 0);
    EXPECT_EQ(log.joined(), "g:PASTE b:PASTE c:PASTE a:PASTE");
    log.clear();
    EXPECT_EQ(g.handle(FL_NEXT_SHORTCUT), 0);
    EXPECT_EQ(log.joined(), "g:NEXT_SHORTCUT a:NEXT_SHORTCUT b:NEXT_SHORTCUT c:NEXT_SHORTCUT");
    log.clear();
    c.accepts = {FL_PASTE};
    EXPECT_EQ(g.handle(FL_PASTE), 1);
    EXPECT_EQ(log.joined(), "g:PASTE b:PASTE c:PASTE");
}

TEST_F(GroupTest, DrawingChildrenAndTheSecondPass)
{
    fltk_test::RecordingPainter painter;
    fltk_test::PainterScope scope{&painter};
    RecGroup g(0, 0, 200, 200, "g", &log);
    RecWidget a(0, 0, 50, 50, "a", &log), hidden(0, 0, 50, 50, "hidden", &log), b(0, 0, 50, 50, "b", &log);
    g.end();
    hidden.clear_visible();
    a.set_flag(Fl_Widget::DRAW_OUTSIDE);
    b.set_flag(Fl_Widget::DRAW_OUTSIDE);
    uchar damageSeen = 0;
    a.onDraw = [&] { damageSeen = a.damage(); };
    g.draw_children();
    EXPECT_EQ(log.joined(), "a:draw b:draw a:draw_outside b:draw_outside");
    EXPECT_EQ(damageSeen, FL_DAMAGE_ALL);
    EXPECT_EQ(a.damage(), 0);

    // Clipping children pushes the interior as the clip and pops it.
    painter.calls.clear();
    g.clip_children(1);
    g.draw_children();
    ASSERT_GE(painter.calls.size(), 2u);
    EXPECT_EQ(painter.calls.front(), "clip 0 0 200 200");
    EXPECT_EQ(painter.calls.back(), "unclip");

    // update_child draws only damaged children.
    log.clear();
    a.clear_damage();
    g.update_child(a);
    EXPECT_TRUE(log.lines.empty());
    a.clear_damage(FL_DAMAGE_CHILD);
    g.update_child(a);
    EXPECT_EQ(log.joined(), "a:draw");
}

struct LabelBox {
    int x, y, w, h;
    Fl_Align align;
};
LabelBox lastLabel;

void recordLabel(const Fl_Label*, int x, int y, int w, int h, Fl_Align align)
{
    lastLabel = LabelBox{x, y, w, h, align};
}

TEST_F(GroupTest, OutsideLabelsGetTheRoomBetweenChildAndGroupEdge)
{
    const Fl_Labeltype RECORDED = FL_FREE_LABELTYPE;
    Fl::set_labeltype(RECORDED, recordLabel, nullptr);
    Fl_Group g(10, 20, 300, 200);
    RecWidget w(100, 80, 50, 30, "w");
    g.end();
    w.label("text");
    w.labeltype(RECORDED);

    struct Case {
        Fl_Align align;
        LabelBox box;
    };
    const Case cases[] = {
        {FL_ALIGN_RIGHT, {153, 80, 157, 30, FL_ALIGN_LEFT}},  // ends at the group's right edge
        {FL_ALIGN_LEFT, {10, 80, 87, 30, FL_ALIGN_RIGHT}},
        {FL_ALIGN_TOP, {100, 20, 50, 60, FL_ALIGN_BOTTOM}},
        {FL_ALIGN_BOTTOM, {100, 110, 50, 110, FL_ALIGN_TOP}},
        {FL_ALIGN_LEFT_TOP, {10, 80, 87, 30, FL_ALIGN_TOP_RIGHT}},
        {FL_ALIGN_LEFT_BOTTOM, {10, 80, 87, 30, FL_ALIGN_BOTTOM_RIGHT}},
        {FL_ALIGN_RIGHT_TOP, {153, 80, 157, 30, FL_ALIGN_TOP_LEFT}},
        {FL_ALIGN_RIGHT_BOTTOM, {153, 80, 157, 30, FL_ALIGN_BOTTOM_LEFT}},
        {FL_ALIGN_TOP_LEFT, {100, 20, 50, 60, FL_ALIGN_BOTTOM_LEFT}},
        {FL_ALIGN_RIGHT | FL_ALIGN_WRAP, {153, 80, 157, 30, FL_ALIGN_LEFT | FL_ALIGN_WRAP}},
    };
    for (const Case& c : cases) {
        lastLabel = LabelBox{-1, -1, -1, -1, 0};
        w.align(c.align);
        g.draw_outside_label(w);
        EXPECT_EQ(lastLabel.x, c.box.x) << c.align;
        EXPECT_EQ(lastLabel.y, c.box.y) << c.align;
        EXPECT_EQ(lastLabel.w, c.box.w) << c.align;
        EXPECT_EQ(lastLabel.h, c.box.h) << c.align;
        EXPECT_EQ(lastLabel.align, c.box.align) << c.align;
    }
    // Inside and centred labels are the child's own business.
    for (Fl_Align a : {FL_ALIGN_CENTER, FL_ALIGN_RIGHT | FL_ALIGN_INSIDE}) {
        lastLabel = LabelBox{-1, -1, -1, -1, 0};
        w.align(a);
        g.draw_outside_label(w);
        EXPECT_EQ(lastLabel.x, -1);
    }
    // In a window the room is measured from the window's origin.
    Fl_Window win(50, 50, 200, 100);
    RecWidget v(20, 10, 30, 20, "v");
    win.end();
    v.label("t");
    v.labeltype(RECORDED);
    v.align(FL_ALIGN_RIGHT);
    win.draw_outside_label(v);
    EXPECT_EQ(lastLabel.x, 53);
    EXPECT_EQ(lastLabel.w, 147);
    Fl::set_labeltype(RECORDED, nullptr, nullptr);
}

} // namespace
