// Which window a cursor request reaches and what it does without a shown
// window; what the cursor looks like is checked on the display.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/Fl_Window.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/FL/x.H"
#include "widget_test_support.h"

namespace {

// Records the cursor requests that reach it and passes them on.
class CursorWindow : public Fl_Window {
public:
    using Fl_Window::cursor;
    CursorWindow(int x, int y, int w, int h) : Fl_Window(x, y, w, h) {}
    void cursor(Fl_Cursor c) override
    {
        requests.push_back(c);
        Fl_Window::cursor(c);
    }
    std::vector<Fl_Cursor> requests;
};

class CursorTest : public fltk_test::WidgetTest {};

TEST_F(CursorTest, RequestsGoToTheOutermostWindow)
{
    CursorWindow outer(0, 0, 300, 200);
    Fl_Group* group = new Fl_Group(0, 0, 300, 200);
    CursorWindow* middle = new CursorWindow(10, 10, 200, 150);
    Fl_Window* inner = new Fl_Window(5, 5, 50, 50);
    inner->end();
    middle->end();
    group->end();
    outer.end();

    inner->cursor(FL_CURSOR_HAND);
    middle->default_cursor(FL_CURSOR_WAIT);
    inner->cursor(static_cast<const Fl_RGB_Image*>(nullptr), 1, 2);
    EXPECT_EQ(outer.requests, (std::vector<Fl_Cursor>{FL_CURSOR_HAND, FL_CURSOR_WAIT}));
    // Only its own call passed through the middle window.
    EXPECT_EQ(middle->requests, (std::vector<Fl_Cursor>{FL_CURSOR_WAIT}));
    // The default cursor stays with the window it was given to.
    EXPECT_EQ(middle->defaultCursor(), FL_CURSOR_WAIT);
    EXPECT_EQ(outer.defaultCursor(), FL_CURSOR_DEFAULT);
}

TEST_F(CursorTest, NothingHappensWithoutAShownWindow)
{
    Fl_X::cursor_hint_shift = 30;
    Fl_Window hidden(0, 0, 100, 100);
    hidden.end();
    hidden.default_cursor(FL_CURSOR_INSERT);
    hidden.cursor(FL_CURSOR_INSERT);
    fl_cursor(FL_CURSOR_INSERT);
    EXPECT_EQ(Fl_X::cursor_hint_shift, 30);
    EXPECT_EQ(hidden.defaultCursor(), FL_CURSOR_INSERT);

    hidden.show();
    fl_cursor(FL_CURSOR_DEFAULT);
    EXPECT_EQ(Fl_X::cursor_hint_shift, 28);
    hidden.cursor(FL_CURSOR_ARROW, FL_BLACK, FL_WHITE);
    EXPECT_EQ(Fl_X::cursor_hint_shift, 30);
    EXPECT_EQ(Fl_X::set_cursor(static_cast<const Fl_RGB_Image*>(nullptr), 0, 0), 0);
    hidden.hide();
}

} // namespace
