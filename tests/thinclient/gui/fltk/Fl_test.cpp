// Event dispatch, focus, damage and widget lifetime, driven through
// Fl::handle with events built by the test.
#include "thinclient/gui/fltk/FL/Fl.H"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "thinclient/gui/fltk/FL/Fl_Tooltip.H"
#include "thinclient/gui/fltk/FL/x.H"
#include "widget_test_support.h"

namespace {

using fltk_test::RecGroup;
using fltk_test::RecWidget;
using fltk_test::RecWindow;

// A root window with a group and two leaves, as most tests need it:
//   root (0,0 400x300) > group (10,10 200x200) > a (20,20 50x50), b (100,20 50x50)
class DispatchTest : public fltk_test::WidgetTest {
protected:
    void SetUp() override
    {
        fltk_test::WidgetTest::SetUp();
        root = std::make_unique<RecWindow>(0, 0, 400, 300, "root", &log);
        group = new RecGroup(10, 10, 200, 200, "group", &log);
        a = new RecWidget(20, 20, 50, 50, "a", &log);
        b = new RecWidget(100, 20, 50, 50, "b", &log);
        group->end();
        root->end();
        root->show();
        log.clear();
    }
    void TearDown() override
    {
        root.reset();
        fltk_test::WidgetTest::TearDown();
    }

    void mouseAt(int x, int y)
    {
        Fl::e_x = Fl::e_x_root = x;
        Fl::e_y = Fl::e_y_root = y;
    }

    void key(int keysym, const char* text)
    {
        Fl::e_keysym = keysym;
        std::strncpy(textBuffer, text, sizeof textBuffer - 1);
        Fl::e_text = textBuffer;
        Fl::e_length = int(std::strlen(textBuffer));
    }

    std::unique_ptr<RecWindow> root;
    RecGroup* group = nullptr;
    RecWidget* a = nullptr;
    RecWidget* b = nullptr;
    char textBuffer[16] = {};
};

TEST_F(DispatchTest, PushGoesToTheWidgetUnderTheMouseWhichBecomesPushed)
{
    a->accepts = {FL_PUSH, FL_RELEASE, FL_DRAG};
    mouseAt(30, 30);
    EXPECT_EQ(Fl::handle(FL_PUSH, root.get()), 1);
    EXPECT_EQ(log.joined(), "root:PUSH group:PUSH a:PUSH");
    EXPECT_EQ(Fl::pushed(), a);
    // The window took the press first: it is the current tooltip widget.
    EXPECT_EQ(Fl_Tooltip::current(), root.get());

    // Drags and the release go to the pushed widget wherever the mouse is.
    log.clear();
    mouseAt(300, 250);
    EXPECT_EQ(Fl::handle(FL_MOVE, root.get()), 1);
    EXPECT_EQ(log.joined(), "a:DRAG");
    EXPECT_EQ(Fl::event(), FL_DRAG);
    log.clear();
    EXPECT_EQ(Fl::handle(FL_RELEASE, root.get()), 1);
    EXPECT_EQ(Fl::pushed(), nullptr);
    EXPECT_EQ(log.lines.front(), "a:RELEASE");
}

TEST_F(DispatchTest, AnUnhandledPushStillCountsAndShowsTheWindow)
{
    mouseAt(300, 250);
    root->clear_damage();
    EXPECT_EQ(Fl::handle(FL_PUSH, root.get()), 1);
    // Brought to the front: damaged all over.
    EXPECT_EQ(root->damage(), FL_DAMAGE_ALL);
}

TEST_F(DispatchTest, APressWhileAnotherWidgetHoldsThePushFirstTellsIt)
{
    Fl::pushed(b);
    a->accepts = {FL_PUSH};
    mouseAt(30, 30);
    EXPECT_EQ(Fl::handle(FL_PUSH, root.get()), 1);
    EXPECT_EQ(log.joined(), "b:outside-PUSH root:PUSH group:PUSH a:PUSH");
}

TEST_F(DispatchTest, ModalWindowRefusesEventsOfOtherWindowsAndTakesEscape)
{
    RecWindow modal(50, 50, 100, 100, "modal", &log);
    modal.end();
    int closed = 0;
    modal.callback([](Fl_Widget*, void* d) { ++*static_cast<int*>(d); }, &closed);
    Fl::modal_ = &modal;
    a->accepts = {FL_PUSH};
    mouseAt(30, 30);
    log.clear();
    for (int e : {FL_PUSH, FL_RELEASE, FL_MOVE, FL_CLOSE})
        EXPECT_EQ(Fl::handle(e, root.get()), 0) << e;
    EXPECT_TRUE(log.lines.empty()) << log.joined();
    EXPECT_EQ(Fl::pushed(), nullptr);

    // Escape pressed anywhere calls the modal window's callback.
    key(FL_Escape, "\x1b");
    EXPECT_EQ(Fl::handle(FL_KEYBOARD, root.get()), 1);
    EXPECT_EQ(closed, 1);

    // The wheel goes to the modal window whatever it answers.
    log.clear();
    EXPECT_EQ(Fl::handle(FL_MOUSEWHEEL, root.get()), 1);
    EXPECT_EQ(log.lines.front(), "modal:WHEEL");
    Fl::modal_ = nullptr;
}

TEST_F(DispatchTest, EscapeWithoutModalCallsTheWindowCallback)
{
    static Fl_Widget* called = nullptr;
    root->callback([](Fl_Widget* w, void*) { called = w; });
    key(FL_Escape, "\x1b");
    EXPECT_EQ(Fl::handle(FL_SHORTCUT, root.get()), 1);
    EXPECT_EQ(called, root.get());
    // Any other unused shortcut: 0.
    key('q', "q");
    EXPECT_EQ(Fl::handle(FL_SHORTCUT, root.get()), 0);
}

TEST_F(DispatchTest, KeysGoToTheFocusWidgetThenItsAncestorsThenAsShortcuts)
{
    a->accepts = {FL_FOCUS};
    ASSERT_EQ(a->take_focus(), 1);
    log.clear();
    key('x', "x");
    EXPECT_EQ(Fl::handle(FL_KEYBOARD, root.get()), 0);
    // Unused: tried as a shortcut from the root (nothing is below the
    // mouse), then once more in the other case.
    EXPECT_EQ(log.joined(), "a:KEYBOARD group:KEYBOARD root:KEYBOARD root:SHORTCUT group:SHORTCUT b:SHORTCUT "
                            "a:SHORTCUT root:SHORTCUT group:SHORTCUT b:SHORTCUT a:SHORTCUT");
    EXPECT_EQ(fl_xfocus, root.get());
    EXPECT_EQ(textBuffer[0], 'X');
    EXPECT_EQ(Fl::event(), FL_SHORTCUT);

    // Taken by an ancestor: the walk stops there.
    log.clear();
    group->log = nullptr;
    root->log = nullptr;
    b->accepts = {FL_KEYBOARD};
    a->accepts = {FL_FOCUS, FL_KEYBOARD};
    EXPECT_EQ(Fl::handle(FL_KEYBOARD, root.get()), 1);
    EXPECT_EQ(log.joined(), "a:KEYBOARD");
}

TEST_F(DispatchTest, AnUnusedLowerCaseKeyIsRetriedAsAnUpperCaseShortcut)
{
    struct Case {
        const char* text;
        int result;
        char retried;
    };
    const Case cases[] = {
        {"a", 1, 'A'},
        {"A", 1, 'A'},   // taken at once
        {"B", 0, 'b'},   // upper case is retried in lower case
        {"1", 0, '1'},   // not a letter: no retry
        {"\xd1\x8f", 0, '\xd1'},
    };
    b->onHandle = [this](int e) { return e == FL_SHORTCUT && Fl::event_text()[0] == 'A' ? 1 : 0; };
    for (const Case& c : cases) {
        key(c.text[0], c.text);
        EXPECT_EQ(Fl::handle(FL_KEYBOARD, root.get()), c.result) << c.text;
        EXPECT_EQ(textBuffer[0], c.retried) << c.text;
    }
}

TEST_F(DispatchTest, AFocusWidgetInAnInactiveGroupGetsNoKeysButShortcutsAreTried)
{
    a->accepts = {FL_FOCUS, FL_KEYBOARD};
    ASSERT_EQ(a->take_focus(), 1);
    group->clear_active();
    log.clear();
    key('1', "1");
    EXPECT_EQ(Fl::handle(FL_KEYBOARD, root.get()), 0);
    EXPECT_EQ(log.joined(), "root:SHORTCUT");
}

TEST_F(DispatchTest, AWidgetTakingKeysAloneIsTheOnlyOneAsked)
{
    a->accepts = {FL_FOCUS};
    ASSERT_EQ(a->take_focus(), 1);
    a->stateBits = Fl_Widget::STATE_KEYS_ALONE;
    group->log = nullptr;
    root->log = nullptr;
    log.clear();
    key('1', "1");
    EXPECT_EQ(Fl::handle(FL_KEYBOARD, root.get()), 0);
    // Refused: no ancestor sees the key, only the shortcut walk.
    EXPECT_EQ(log.joined(), "a:KEYBOARD b:SHORTCUT a:SHORTCUT");
    a->accepts = {FL_KEYBOARD};
    log.clear();
    EXPECT_EQ(Fl::handle(FL_KEYBOARD, root.get()), 1);
    EXPECT_EQ(log.joined(), "a:KEYBOARD");
    // Output only: not even that widget.
    a->set_output();
    log.clear();
    EXPECT_EQ(Fl::handle(FL_KEYBOARD, root.get()), 0);
    EXPECT_EQ(log.joined(), "b:SHORTCUT");
}

TEST_F(DispatchTest, KeyReleasesGoToTheFocusAndItsAncestors)
{
    EXPECT_EQ(Fl::handle(FL_KEYUP, root.get()), 0);
    EXPECT_TRUE(log.lines.empty());
    a->accepts = {FL_FOCUS};
    ASSERT_EQ(a->take_focus(), 1);
    log.clear();
    EXPECT_EQ(Fl::handle(FL_KEYUP, root.get()), 0);
    // Groups pass it on to their children from the focus child.
    EXPECT_EQ(log.joined(), "a:KEYUP group:KEYUP a:KEYUP b:KEYUP root:KEYUP group:KEYUP a:KEYUP b:KEYUP");
}

TEST_F(DispatchTest, ShortcutsStartBelowTheMouseAboveEveryInactiveWidget)
{
    mouseAt(30, 30);
    Fl::belowmouse_ = a;
    group->log = nullptr;
    key('k', "k");
    EXPECT_EQ(Fl::handle(FL_SHORTCUT, root.get()), 0);
    // a, then its ancestors (the root passes it down again).
    EXPECT_EQ(log.lines.front(), "a:SHORTCUT");

    log.clear();
    group->clear_active();
    EXPECT_EQ(Fl::handle(FL_SHORTCUT, root.get()), 0);
    // Below an inactive group nothing counts: the walk starts at the root
    // (twice: "k", then "K").
    EXPECT_EQ(log.joined(), "root:SHORTCUT root:SHORTCUT");

    // Global handlers come last.
    static int seen = 0;
    Fl::add_handler([](int e) {
        seen = e;
        return 1;
    });
    EXPECT_EQ(Fl::handle(FL_SHORTCUT, root.get()), 1);
    EXPECT_EQ(seen, FL_SHORTCUT);
}

TEST_F(DispatchTest, AWheelEventTheWindowRefusesIsDeliveredTwice)
{
    mouseAt(300, 250);
    EXPECT_EQ(Fl::handle(FL_MOUSEWHEEL, root.get()), 0);
    int rootWheels = 0;
    for (const std::string& l : log.lines)
        rootWheels += l == "root:WHEEL";
    EXPECT_EQ(rootWheels, 2);
    EXPECT_EQ(fl_xfocus, root.get());
}

TEST_F(DispatchTest, EnterMoveAndLeaveKeepTheWidgetBelowTheMouse)
{
    static std::vector<Fl_Widget*> tips;
    tips.clear();
    static const gui::TooltipServices recording{.enter = [](Fl_Widget* w) { tips.push_back(w); }};
    gui::installTooltipServices(&recording);
    a->accepts = {FL_ENTER, FL_MOVE};
    b->accepts = {FL_ENTER, FL_MOVE};
    mouseAt(30, 30);
    EXPECT_EQ(Fl::handle(FL_ENTER, root.get()), 1);
    EXPECT_EQ(fl_xmousewin, root.get());
    EXPECT_EQ(Fl::belowmouse(), a);
    EXPECT_EQ(log.joined(), "root:ENTER group:ENTER a:ENTER");
    ASSERT_FALSE(tips.empty());
    EXPECT_EQ(tips.back(), a);

    log.clear();
    mouseAt(110, 30);
    EXPECT_EQ(Fl::handle(FL_MOVE, root.get()), 1);
    EXPECT_EQ(Fl::belowmouse(), b);
    EXPECT_EQ(log.joined(), "root:MOVE group:MOVE a:LEAVE b:ENTER");
    EXPECT_EQ(tips.back(), b);

    log.clear();
    EXPECT_EQ(Fl::handle(FL_LEAVE, root.get()), 1);
    EXPECT_EQ(Fl::belowmouse(), nullptr);
    EXPECT_EQ(fl_xmousewin, nullptr);
    // The old widget and each ancestor; groups pass the event on as any other.
    EXPECT_EQ(log.joined(), "b:LEAVE group:LEAVE a:LEAVE b:LEAVE root:LEAVE group:LEAVE a:LEAVE b:LEAVE");
    EXPECT_EQ(tips.back(), nullptr);
}

TEST_F(DispatchTest, EventsReachWidgetsOfASubwindowInItsCoordinates)
{
    root->begin();
    auto* sub = new RecWindow(250, 60, 100, 100, "sub", &log);
    auto* leaf = new RecWidget(5, 5, 20, 20, "leaf", &log);
    sub->end();
    root->end();
    leaf->accepts = {FL_FOCUS, FL_KEYBOARD, FL_PUSH};
    ASSERT_EQ(leaf->take_focus(), 1);
    mouseAt(260, 70);
    key('z', "z");
    EXPECT_EQ(Fl::handle(FL_KEYBOARD, root.get()), 1);
    EXPECT_EQ(leaf->lastX, 10);
    EXPECT_EQ(leaf->lastY, 10);
    // The root's coordinates are back afterwards.
    EXPECT_EQ(Fl::event_x(), 260);

    // The group's own delivery makes coordinates relative to the subwindow.
    log.clear();
    EXPECT_EQ(Fl::handle(FL_PUSH, root.get()), 1);
    EXPECT_EQ(log.joined(), "root:PUSH sub:PUSH leaf:PUSH");
    EXPECT_EQ(leaf->lastX, 10);
}

TEST_F(DispatchTest, FocusMovesBetweenWindowsAndComesBack)
{
    // A second top-level window with a focusable widget.
    auto other = std::make_unique<RecWindow>(0, 0, 200, 100, "other", &log);
    auto* c = new RecWidget(10, 10, 20, 20, "c", &log);
    other->end();
    other->show();
    a->accepts = {FL_FOCUS};
    c->accepts = {FL_FOCUS};

    ASSERT_EQ(a->take_focus(), 1);
    EXPECT_EQ(fl_xfocus, root.get());
    log.clear();
    ASSERT_EQ(c->take_focus(), 1);
    EXPECT_EQ(Fl::focus(), c);
    EXPECT_EQ(fl_xfocus, other.get());
    EXPECT_EQ(log.joined(), "c:FOCUS a:UNFOCUS group:UNFOCUS root:UNFOCUS");
    EXPECT_EQ(fl_oldfocus, root.get());
    EXPECT_EQ(group->savedFocusWidget(), a);

    // The first window gets the focus back: its remembered widget takes it,
    // whatever key was pressed last.
    log.clear();
    Fl::e_keysym = FL_Tab;
    EXPECT_EQ(Fl::handle(FL_FOCUS, root.get()), 1);
    EXPECT_EQ(Fl::focus(), a);
    EXPECT_EQ(fl_xfocus, root.get());
    EXPECT_EQ(Fl::e_keysym, FL_Tab);
    EXPECT_EQ(log.joined(), "root:FOCUS group:FOCUS a:FOCUS c:UNFOCUS other:UNFOCUS");

    // The window loses the focus: nothing holds it.
    log.clear();
    EXPECT_EQ(Fl::handle(FL_UNFOCUS, root.get()), 1);
    EXPECT_EQ(Fl::focus(), nullptr);
    EXPECT_EQ(fl_xfocus, nullptr);
    EXPECT_EQ(log.joined(), "a:UNFOCUS group:UNFOCUS root:UNFOCUS");

    // A window without anything focusable takes the focus itself.
    c->accepts.clear();
    EXPECT_EQ(Fl::handle(FL_FOCUS, other.get()), 1);
    EXPECT_EQ(Fl::focus(), other.get());
    other.reset();
    EXPECT_EQ(Fl::focus(), nullptr);
}

TEST_F(DispatchTest, FocusIsNotMovedWhileGrabbingNorToWidgetsWithoutVisibleFocus)
{
    a->clear_visible_focus();
    Fl::focus(a);
    EXPECT_EQ(Fl::focus(), nullptr);
    Fl::grab(root.get());
    Fl::focus(b);
    EXPECT_EQ(Fl::focus(), nullptr);
    Fl::grab(nullptr);
    Fl::focus(b);
    EXPECT_EQ(Fl::focus(), b);
    EXPECT_EQ(fl_xfocus, root.get());
}

TEST_F(DispatchTest, AGrabTakesPushesKeysAndShortcuts)
{
    RecWindow grabber(0, 0, 50, 50, "grabber", &log);
    grabber.end();
    Fl::grab(grabber);
    a->accepts = {FL_FOCUS};
    Fl::focus_ = a;
    mouseAt(30, 30);
    key('g', "g");
    for (int e : {FL_PUSH, FL_RELEASE, FL_KEYBOARD, FL_SHORTCUT, FL_MOVE}) {
        log.clear();
        Fl::handle(e, root.get());
        ASSERT_FALSE(log.lines.empty()) << e;
        EXPECT_EQ(log.lines.front().substr(0, 8), "grabber:") << e;
    }
    EXPECT_EQ(Fl::handle(FL_CLOSE, root.get()), 0);
    Fl::grab(nullptr);
}

TEST_F(DispatchTest, CloseHideAndShowEvents)
{
    static Fl_Widget* closed = nullptr;
    root->callback([](Fl_Widget* w, void*) { closed = w; });
    EXPECT_EQ(Fl::handle(FL_CLOSE, root.get()), 1);
    EXPECT_EQ(closed, root.get());

    EXPECT_EQ(Fl::handle(FL_HIDE, root.get()), 1);
    EXPECT_FALSE(root->visible());
    // The plain widget hide: the window stays registered.
    EXPECT_TRUE(root->shown());
    EXPECT_EQ(Fl::handle(FL_SHOW, root.get()), 1);
    EXPECT_TRUE(root->visible());
}

TEST_F(DispatchTest, UnlistedAndOwnEventsGoToTheWindowThenTheHandlers)
{
    static std::string order;
    order.clear();
    Fl::add_handler([](int) {
        order += "first ";
        return 0;
    });
    Fl::add_handler([](int) {
        order += "second ";
        return 0;
    });
    EXPECT_EQ(Fl::handle(FL_NEXT_SHORTCUT, root.get()), 0);
    EXPECT_EQ(order, "second first ");
    EXPECT_EQ(log.joined(), "root:NEXT_SHORTCUT group:NEXT_SHORTCUT a:NEXT_SHORTCUT b:NEXT_SHORTCUT");

    b->accepts = {FL_PASTE};
    order.clear();
    EXPECT_EQ(Fl::handle(FL_PASTE, root.get()), 1);
    EXPECT_TRUE(order.empty());
}

TEST_F(DispatchTest, DispatchHookAndLocalGrab)
{
    static int hooked = 0;
    Fl::event_dispatch([](int e, Fl_Window* w) {
        ++hooked;
        return Fl::handle_(e, w);
    });
    b->accepts = {FL_PASTE};
    EXPECT_EQ(Fl::handle(FL_PASTE, root.get()), 1);
    EXPECT_EQ(hooked, 1);
    Fl::event_dispatch(nullptr);

    fl_local_grab = [](int e) { return e == FL_PASTE ? 7 : 0; };
    log.clear();
    EXPECT_EQ(Fl::handle(FL_PASTE, root.get()), 7);
    EXPECT_TRUE(log.lines.empty());
    fl_local_grab = nullptr;
}

TEST_F(DispatchTest, DragAndDropEvents)
{
    b->accepts = {FL_DND_ENTER, FL_DND_DRAG, FL_DND_RELEASE};
    mouseAt(110, 30);
    EXPECT_EQ(Fl::handle(FL_DND_ENTER, root.get()), 1);
    EXPECT_EQ(dnd_flag, 0);
    EXPECT_EQ(Fl::belowmouse(), b);
    EXPECT_EQ(Fl::handle(FL_DND_DRAG, root.get()), 1);
    log.clear();
    EXPECT_EQ(Fl::handle(FL_DND_RELEASE, root.get()), 1);
    EXPECT_EQ(log.joined(), "b:DND_RELEASE");
    log.clear();
    EXPECT_EQ(Fl::handle(FL_DND_LEAVE, root.get()), 1);
    EXPECT_EQ(log.joined(), "b:DND_LEAVE group:DND_LEAVE a:DND_LEAVE b:DND_LEAVE root:DND_LEAVE group:DND_LEAVE "
                            "a:DND_LEAVE b:DND_LEAVE");
    EXPECT_EQ(dnd_flag, 0);
    EXPECT_EQ(Fl::belowmouse(), nullptr);
}

TEST_F(DispatchTest, AWidgetDeletedFromItsOwnCallbackDuringAPush)
{
    bool destroyed = false;
    b->destroyedFlag = &destroyed;
    b->callback([](Fl_Widget* w, void*) { delete w; });
    b->onHandle = [this](int e) {
        if (e == FL_PUSH)
            b->do_callback();
        return 1;
    };
    mouseAt(110, 30);
    // Nothing may touch b after its callback (the sanitizer run checks).
    EXPECT_EQ(Fl::handle(FL_PUSH, root.get()), 1);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(group->children(), 1);
    // The press stays with the group that took it, never the deleted child.
    EXPECT_EQ(Fl::pushed(), group);
    b = nullptr;
    EXPECT_EQ(Fl::handle(FL_RELEASE, root.get()), 0);
}

TEST_F(DispatchTest, DeferredDeletion)
{
    bool destroyed = false;
    b->destroyedFlag = &destroyed;
    b->callback([](Fl_Widget* w, void*) { Fl::delete_widget(w); });
    b->do_callback();
    // Hidden at once, deleted at the next safe point, listed once.
    EXPECT_FALSE(destroyed);
    EXPECT_FALSE(b->visible());
    Fl::delete_widget(b);
    Fl::delete_widget(nullptr);
    EXPECT_EQ(Fl::check(), 1);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(group->children(), 1);
    b = nullptr;

    // A widget whose destruction lists another: both go in the same pass.
    struct Chain : public RecWidget {
        Chain(Fl_Widget* n) : RecWidget(0, 0, 1, 1, "chain"), next(n) {}
        ~Chain() override { Fl::delete_widget(next); }
        Fl_Widget* next;
    };
    bool lastGone = false;
    auto* last = new RecWidget(0, 0, 1, 1, "last");
    last->destroyedFlag = &lastGone;
    Fl::delete_widget(new Chain(last));
    EXPECT_EQ(Fl::wait(0.5), 0);
    EXPECT_TRUE(lastGone);

    // A shown window listed for deletion is hidden first.
    auto* win = new Fl_Window(0, 0, 10, 10);
    win->end();
    win->show();
    Fl::delete_widget(win);
    EXPECT_FALSE(win->shown());
    EXPECT_EQ(Fl::wait(), 0);
    EXPECT_EQ(Fl::ready(), 0);
}

TEST_F(DispatchTest, WatchedPointers)
{
    Fl_Widget* p1 = a;
    Fl_Widget* p2 = a;
    Fl::watch_widget_pointer(p1);
    Fl::watch_widget_pointer(p1);
    Fl::watch_widget_pointer(p2);
    Fl::release_widget_pointer(p2);
    delete a;
    a = nullptr;
    EXPECT_EQ(p1, nullptr);
    // Released: left as it was.
    EXPECT_NE(p2, nullptr);
    Fl::release_widget_pointer(p1);

    auto* w = new RecWidget(0, 0, 1, 1, "w");
    Fl_Widget_Tracker tracker(w);
    EXPECT_TRUE(tracker.exists());
    delete w;
    EXPECT_TRUE(tracker.deleted());
    EXPECT_EQ(tracker.widget(), nullptr);
}

TEST_F(DispatchTest, TwoPartialDamagesKeepTheFirstRectangle)
{
    root->clear_damage();
    Fl::damage_ = 0;
    a->clear_damage();
    group->clear_damage();
    a->damage(FL_DAMAGE_USER1, 20, 20, 10, 10);
    EXPECT_EQ(a->damage(), FL_DAMAGE_USER1);
    EXPECT_EQ(group->damage(), FL_DAMAGE_CHILD);
    EXPECT_EQ(root->damage(), FL_DAMAGE_CHILD);
    EXPECT_NE(Fl::damage_, 0);
    ASSERT_NE(root->record->region, nullptr);
    b->damage(FL_DAMAGE_USER2, 100, 20, 50, 50);
    const SDL_Rect& r = *root->record->region;
    EXPECT_EQ(r.x, 20);
    EXPECT_EQ(r.y, 20);
    EXPECT_EQ(r.w, 10);
    EXPECT_EQ(r.h, 10);

    // Clipped to the window; nothing left: nothing happens.
    root->clear_damage();
    Fl::damage_ = 0;
    a->damage(FL_DAMAGE_USER1, 390, 290, 100, 100);
    EXPECT_EQ(root->record->region->w, 10);
    EXPECT_EQ(root->record->region->x, 390);
    root->clear_damage();
    Fl::damage_ = 0;
    a->damage(FL_DAMAGE_USER1, 500, 20, 10, 10);
    EXPECT_EQ(root->damage(), 0);
    EXPECT_EQ(Fl::damage_, 0);

    // The whole window: no region.
    a->damage(FL_DAMAGE_ALL, -5, -5, 500, 500);
    EXPECT_EQ(root->record->region, nullptr);
    EXPECT_EQ(root->damage(), FL_DAMAGE_CHILD);

    // A window that is not shown only marks its widgets.
    Fl_Window hiddenWin(0, 0, 50, 50);
    RecWidget w(0, 0, 10, 10, "w");
    hiddenWin.end();
    w.redraw();
    EXPECT_EQ(w.damage(), FL_DAMAGE_ALL);
    EXPECT_EQ(hiddenWin.damage(), 0);
}

TEST_F(DispatchTest, WindowListAndFind)
{
    Fl_Window second(0, 0, 10, 10);
    second.end();
    second.show();
    ASSERT_EQ(Fl::first_window(), &second);
    // Shown windows are listed one at a time; link the first one back in.
    second.record->next = root->record;
    EXPECT_EQ(Fl::next_window(&second), root.get());
    EXPECT_EQ(fl_find(unsigned(root->record->id)), root.get());
    EXPECT_EQ(Fl::first_window(), root.get());
    EXPECT_EQ(fl_find(99), nullptr);
    Fl::first_window(&second);
    EXPECT_EQ(Fl::first_window(), &second);
    // With a modal window nothing moves.
    Fl::modal_ = &second;
    Fl::first_window(root.get());
    EXPECT_EQ(Fl::first_window(), &second);
    Fl::modal_ = nullptr;
    // Redraw reaches every listed window.
    root->clear_damage();
    second.clear_damage();
    Fl::redraw();
    EXPECT_EQ(root->damage(), FL_DAMAGE_ALL);
    EXPECT_EQ(second.damage(), FL_DAMAGE_ALL);
    second.hide();
}

TEST_F(DispatchTest, EventInside)
{
    struct Case {
        int x, y;
        int inside;
    };
    const Case cases[] = {{20, 20, 1}, {69, 69, 1}, {70, 20, 0}, {20, 70, 0}, {19, 30, 0}, {30, 19, 0}};
    for (const Case& c : cases) {
        mouseAt(c.x, c.y);
        EXPECT_EQ(Fl::event_inside(a), c.inside) << c.x << "," << c.y;
        EXPECT_EQ(Fl::event_inside(20, 20, 50, 50), c.inside) << c.x << "," << c.y;
    }
}

TEST_F(DispatchTest, HandlerChecksAndSystemHandlerLists)
{
    static int calls = 0;
    Fl_Event_Handler h = [](int) {
        ++calls;
        return 1;
    };
    Fl::add_handler(h);
    EXPECT_EQ(Fl::handle(FL_PASTE, root.get()), 1);
    Fl::remove_handler(h);
    EXPECT_EQ(Fl::handle(FL_PASTE, root.get()), 0);
    EXPECT_EQ(calls, 1);

    static std::string sys;
    Fl::add_system_handler([](void* e, void* d) {
        sys += static_cast<const char*>(d);
        return *static_cast<int*>(e);
    }, const_cast<char*>("1"));
    Fl_System_Handler second = [](void*, void* d) {
        sys += static_cast<const char*>(d);
        return 0;
    };
    Fl::add_system_handler(second, const_cast<char*>("2"));
    int no = 0, yes = 1;
    EXPECT_EQ(fl_send_system_handlers(&no), 0);
    EXPECT_EQ(sys, "21");
    EXPECT_EQ(fl_send_system_handlers(&yes), 1);
    Fl::remove_system_handler(second);
    sys.clear();
    fl_send_system_handlers(&no);
    EXPECT_EQ(sys, "1");

    Fl_Timeout_Handler cb = [](void*) {};
    int arg1 = 0, arg2 = 0;
    Fl::add_check(cb, &arg1);
    Fl::add_check(cb, &arg2);
    Fl::add_check(cb, &arg1);
    EXPECT_TRUE(Fl::has_check(cb, &arg1));
    Fl::remove_check(cb, &arg1);
    EXPECT_FALSE(Fl::has_check(cb, &arg1));
    EXPECT_TRUE(Fl::has_check(cb, &arg2));
}

TEST_F(DispatchTest, OptionsAndConstants)
{
    struct Case {
        Fl::Fl_Option option;
        bool value;
    };
    const Case defaults[] = {
        {Fl::OPTION_ARROW_FOCUS, false}, {Fl::OPTION_VISIBLE_FOCUS, true}, {Fl::OPTION_DND_TEXT, true},
        {Fl::OPTION_SHOW_TOOLTIPS, true}, {Fl::OPTION_FNFC_USES_GTK, true},
    };
    for (const Case& c : defaults)
        EXPECT_EQ(Fl::option(c.option), c.value) << c.option;
    Fl::option(Fl::OPTION_VISIBLE_FOCUS, false);
    EXPECT_FALSE(Fl::option(Fl::OPTION_VISIBLE_FOCUS));
    EXPECT_FALSE(Fl::option(Fl::Fl_Option(5)));
    EXPECT_FALSE(Fl::option(Fl::Fl_Option(-1)));
    Fl::option(Fl::Fl_Option(9), true);
    EXPECT_DOUBLE_EQ(Fl::version(), 1.0304);
    EXPECT_EQ(Fl::api_version(), 10304);
    EXPECT_EQ(Fl::abi_version(), 10300);
    EXPECT_EQ(Fl::scrollbar_size(), 16);
    Fl::scrollbar_size(20);
    EXPECT_EQ(Fl::scrollbar_size(), 20);
}

} // namespace
