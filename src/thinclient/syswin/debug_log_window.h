// The script message log window as the main tab line's log button meets it:
// one window for the whole program, a new-message flag that makes the
// button blink, and the window's place. The messages themselves and their
// view come with the developer diagnostics windows.
#pragma once

#include "adt/adt_string.h"

class Fl_Widget;
class Fl_Group;

namespace gui {

class DebugLogWindow {
public:
    // Created on first use and kept to the end of the program.
    static DebugLogWindow* instance();

    // Appends the text, with a line end when asked; raises the new-message
    // flag and shows the log button.
    void addText(const char* text, bool lineEnd);
    void clearText();
    const adt::LongString& text() const { return _text; }

    // While the window is hidden, the new-message flag; while it is shown,
    // the flag is cleared and the answer is false.
    bool isBlink();
    void clearNewMessages() { _newMessages = false; }
    // Null forgets the button.
    void setLogButton(Fl_Widget* button) { _logButton = button; }
    Fl_Widget* logButton() const { return _logButton; }

    void setSizeWindow(int x, int y, int w, int h);
    void getSizeWindow(int& x, int& y, int& w, int& h) const;
    void show(Fl_Group* over);
    void hide() { _shown = false; }
    bool shown() const { return _shown; }

    static void resetForTests();

private:
    adt::LongString _text;
    Fl_Widget* _logButton = nullptr;
    bool _newMessages = false;
    bool _shown = false;
    int _x = 0;
    int _y = 0;
    int _w = 0;
    int _h = 0;
};

} // namespace gui
