// The least of the application window that the windows' tests need: the
// routing of events to the top modal window. The application shell has the
// real one.
#pragma once

#include "thinclient/gui/fltk/FL/Fl_Window.H"

namespace widgets_test {

class MainWindow : public Fl_Window {
public:
    MainWindow(int x, int y, int w, int h) : Fl_Window(x, y, w, h) {}

    // While a visible top modal window exists it gets every event but hide
    // and show, unless it lets the event through; a push it does not use is
    // handled here only when it closed the last modal window.
    int handle(int event) override;
};

} // namespace widgets_test
