#include "thinclient/gui/fltk/FL/Fl_Window.H"

#include <gtest/gtest.h>

#include <memory>

#include "recording_painter.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/x.H"
#include "widget_test_support.h"

namespace {

using fltk_test::RecGroup;
using fltk_test::RecWidget;
using fltk_test::RecWindow;

class WindowTest : public fltk_test::WidgetTest {};

TEST_F(WindowTest, ConstructorsAndSettings)
{
    Fl_Group open(0, 0, 100, 100);
    // Left open on purpose: the two-size window must not join it.
    auto win = std::make_unique<Fl_Window>(300, 200, "title");
    EXPECT_EQ(win->parent(), nullptr);
    EXPECT_EQ(open.children(), 0);
    EXPECT_EQ(Fl_Group::current(), win.get());
    EXPECT_FALSE(win->visible());
    EXPECT_EQ(win->x(), 0);
    EXPECT_EQ(win->y(), 0);
    EXPECT_EQ(win->w(), 300);
    EXPECT_EQ(win->type(), FL_WINDOW);
    EXPECT_EQ(win->box(), FL_FLAT_BOX);
    EXPECT_EQ(win->labeltype(), FL_NO_LABEL);
    EXPECT_EQ(win->resizable(), nullptr);
    EXPECT_FALSE(win->force_position());
    EXPECT_EQ(win->as_window(), win.get());
    EXPECT_EQ(win->defaultCursor(), FL_CURSOR_DEFAULT);
    win->end();

    Fl_Window placed(10, 20, 30, 40);
    placed.end();
    EXPECT_TRUE(placed.visible());
    EXPECT_TRUE(placed.force_position());
    EXPECT_EQ(placed.x(), 10);
    open.end();
}

TEST_F(WindowTest, ShowRegistersOnceDamagesAndLaysOut)
{
    RecWindow win(0, 0, 200, 100, "win", &log);
    RecWidget child(10, 10, 20, 20, "child", &log);
    win.end();
    win.clear_visible();
    Fl::damage_ = 0;

    win.show();
    ASSERT_NE(win.record, nullptr);
    EXPECT_EQ(win.record->id, 1);
    EXPECT_EQ(win.record->window, &win);
    EXPECT_EQ(Fl_X::first, win.record);
    EXPECT_TRUE(win.visible());
    EXPECT_EQ(Fl_Window::current(), &win);
    EXPECT_EQ(win.damage(), FL_DAMAGE_ALL);
    EXPECT_NE(Fl::damage_, 0);
    EXPECT_EQ(win.layoutFlags, 0);
    // No FL_SHOW is sent and no focus taken; the children were laid out.
    EXPECT_EQ(log.joined(), "child:layout");

    Fl_X* record = win.record;
    win.clear_damage();
    child.layoutFlags = 0x80;
    win.layoutFlags = 0x10;
    log.clear();
    win.show();
    EXPECT_EQ(win.record, record);
    EXPECT_EQ(Fl_X::_idGenerator, 1);
    EXPECT_EQ(win.damage(), FL_DAMAGE_ALL);
    EXPECT_EQ(log.joined(), "child:layout");
    EXPECT_EQ(win.shown(), 1);
}

TEST_F(WindowTest, AMoveAloneLaysNothingOutAndMovesNoChild)
{
    RecWindow win(0, 0, 200, 100, "win", &log);
    RecWidget child(10, 10, 20, 20, "child", &log);
    win.end();
    win.show();
    log.clear();
    win.layoutFlags = 0;
    child.layoutFlags = 0x80;
    win.resize(5, 0, 200, 100);
    EXPECT_EQ(win.layoutFlags, 0x01);
    EXPECT_EQ(child.x(), 10);
    win.layout();
    EXPECT_TRUE(log.lines.empty()) << log.joined();
    EXPECT_EQ(win.layoutFlags, 0);
    EXPECT_EQ(child.layoutFlags, 0x80);

    win.resize(5, 0, 210, 100);
    win.layout();
    EXPECT_EQ(log.joined(), "child:layout");
}

TEST_F(WindowTest, TitleIconAndClassCalls)
{
    Fl_Window win(0, 0, 100, 100);
    win.end();
    win.label("x");
    EXPECT_EQ(win.label(), nullptr);
    win.iconlabel("icon");
    EXPECT_EQ(win.iconlabel(), nullptr);
    win.copy_label("x");
    EXPECT_STREQ(win.label(), "x");

    EXPECT_STREQ(win.xclass(), "FLTK");
    EXPECT_STREQ(Fl_Window::default_xclass(), "FLTK");
    win.xclass("First");
    EXPECT_STREQ(win.xclass(), "First");
    // The first class name ever set became the default.
    EXPECT_STREQ(Fl_Window::default_xclass(), "First");
    Fl_Window other(0, 0, 10, 10);
    other.end();
    EXPECT_STREQ(other.xclass(), "First");
    other.xclass("Second");
    EXPECT_STREQ(Fl_Window::default_xclass(), "First");
    Fl_Window::default_xclass(nullptr);
    EXPECT_STREQ(Fl_Window::default_xclass(), "FLTK");
    win.xclass(nullptr);
    EXPECT_STREQ(win.xclass(), "FLTK");

    int marker = 0;
    win.icon(static_cast<const void*>(&marker));
    EXPECT_EQ(win.icon(), &marker);
    win.free_icons();
    EXPECT_EQ(win.icon(), nullptr);
    win.wait_for_expose();
}

TEST_F(WindowTest, HideUnlistsAndThrowsTheFocusAway)
{
    auto win = std::make_unique<RecWindow>(0, 0, 200, 100, "win", &log);
    auto* child = new RecWidget(10, 10, 20, 20, "child", &log);
    win->end();
    win->show();
    child->accepts = {FL_FOCUS};
    ASSERT_EQ(child->take_focus(), 1);
    Fl::modal_ = win.get();
    log.clear();

    win->hide();
    EXPECT_FALSE(win->visible());
    EXPECT_EQ(win->record, nullptr);
    EXPECT_EQ(Fl_X::first, nullptr);
    EXPECT_EQ(Fl::focus(), nullptr);
    EXPECT_EQ(Fl::modal(), nullptr);
    EXPECT_EQ(fl_xfocus, nullptr);
    EXPECT_EQ(log.joined(), "win:HIDE child:HIDE");

    // Hidden again: only the flag.
    log.clear();
    win->hide();
    EXPECT_TRUE(log.lines.empty());

    // A window shown but dropped from the list keeps its record until it is
    // destroyed.
    win->show();
    Fl_Window second(0, 0, 10, 10);
    second.end();
    second.show();
    EXPECT_EQ(Fl_X::first, second.record);
    win->hide();
    EXPECT_NE(win->record, nullptr);
    win.reset();
    second.hide();
}

TEST_F(WindowTest, HidingAWindowHidesTheListedWindowsInsideIt)
{
    Fl_Window outer(0, 0, 300, 300);
    Fl_Window inner(10, 10, 100, 100);
    inner.end();
    outer.end();
    inner.show();
    // Both listed, the inner one after the outer.
    outer.show();
    outer.record->next = inner.record;
    outer.hide();
    EXPECT_EQ(inner.record, nullptr);
    EXPECT_TRUE(inner.visible());
    EXPECT_EQ(Fl_X::first, nullptr);
}

TEST_F(WindowTest, ClosingHidesAndQueuesTheWindow)
{
    Fl_Window win(0, 0, 100, 100);
    win.end();
    win.show();
    win.do_callback();
    EXPECT_FALSE(win.visible());
    EXPECT_EQ(Fl::readqueue(), &win);

    static Fl_Window* closed = nullptr;
    Fl::atclose = [](Fl_Window* w, void*) { closed = w; };
    win.do_callback();
    EXPECT_EQ(closed, &win);
}

TEST_F(WindowTest, RootCoordinatesAddTheEnclosingWindows)
{
    Fl_Window outer(5, 7, 300, 300);
    Fl_Window inner(10, 20, 100, 100);
    Fl_Window innermost(1, 2, 50, 50);
    innermost.end();
    inner.end();
    outer.end();
    EXPECT_EQ(outer.x_root(), 5);
    EXPECT_EQ(innermost.x_root(), 16);
    EXPECT_EQ(innermost.y_root(), 29);
}

TEST_F(WindowTest, AShownSubwindowShowsItselfOnShow)
{
    Fl_Window outer(0, 0, 300, 300);
    RecWindow inner(10, 10, 100, 100, "inner", &log);
    inner.end();
    outer.end();
    EXPECT_FALSE(inner.shown());
    inner.handle(FL_SHOW);
    EXPECT_TRUE(inner.shown());
    // A top-level window is not shown by the event.
    Fl_Window top(0, 0, 10, 10);
    top.end();
    top.handle(FL_SHOW);
    EXPECT_FALSE(top.shown());
    inner.hide();
}

TEST_F(WindowTest, FlushLaysOutThenDrawsTheDamagedWindow)
{
    fltk_test::RecordingPainter painter;
    fltk_test::PainterScope scope{&painter};
    RecWindow win(0, 0, 200, 100, "win", &log);
    RecWidget child(10, 10, 20, 20, "child", &log);
    RecWidget hidden(10, 10, 20, 20, "hidden", &log);
    win.end();
    win.color(FL_WHITE);
    hidden.clear_visible();
    win.show();
    log.clear();
    painter.calls.clear();

    child.resize(12, 10, 20, 20);
    Fl::flush();
    EXPECT_EQ(log.joined(), "child:layout child:draw");
    // The window's own box, at its origin, before anything else is drawn.
    ASSERT_FALSE(painter.calls.empty());
    EXPECT_EQ(painter.calls.back(), "fillRect 0 0 200 100");
    // Laying out the moved child redrew it: the global flag asks the frame
    // step for one more paint, while the window's own damage is cleared.
    EXPECT_NE(Fl::damage_, 0);
    EXPECT_EQ(win.damage(), 0);
    Fl::flush();
    EXPECT_EQ(Fl::damage_, 0);

    // Nothing damaged: nothing drawn.
    log.clear();
    Fl::flush();
    EXPECT_TRUE(log.lines.empty());

    // An invisible window is skipped.
    win.redraw();
    win.clear_visible();
    Fl::flush();
    EXPECT_TRUE(log.lines.empty());
    win.set_visible();
    win.hide();
}

} // namespace
