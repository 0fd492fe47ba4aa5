// The fixture of the widget library's tests, and small widgets that record
// what reaches them.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "thinclient/gui/widgets/gui_group.h"
#include "thinclient/gui/widgets/gui_widget.h"
#include "widget_test_support.h"

class Fl_Window;

namespace widgets_test {

// The toolkit's dispatch state, the timeouts and the widget library's
// globals as at start-up around every test, with no pending damage of the
// whole viewport (which would make every group lay out fully).
class WidgetsTest : public fltk_test::WidgetTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the timeouts due on the next frame.
    void runTimers();

private:
    bool _savedViewportDamage = false;
};

// Key and text events handled by one window. The toolkit keeps the text of
// the last event, so the sender keeps it alive after the call.
class EventSender {
public:
    // The event with the key, its text and the modifier state; the state is
    // cleared after. Returns what the toolkit's handle answered.
    int send(Fl_Window* window, int event, int keysym, const char* text = "", int state = 0);

private:
    std::string _text;
};

// A leaf program widget of a given size that counts its layout calls.
class Leaf : public gui::Widget<Fl_Widget> {
public:
    Leaf(int w, int h);
    void draw() override {}
    void layout() override;

    int layouts = 0;
};

// Bounds as "x,y wxh".
std::string bounds(const Fl_Widget* w);
std::string bounds(int x, int y, int w, int h);

} // namespace widgets_test
