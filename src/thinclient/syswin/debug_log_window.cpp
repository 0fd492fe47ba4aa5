#include "thinclient/syswin/debug_log_window.h"

#include "thinclient/gui/fltk/FL/Fl_Widget.H"

namespace gui {

namespace {
DebugLogWindow* logWindow = nullptr;
}

DebugLogWindow* DebugLogWindow::instance()
{
    if (!logWindow)
        logWindow = new DebugLogWindow();
    return logWindow;
}

void DebugLogWindow::resetForTests()
{
    delete logWindow;
    logWindow = nullptr;
}

void DebugLogWindow::addText(const char* text, bool lineEnd)
{
    _text.Add(text);
    if (lineEnd)
        _text.Add("\n");
    _newMessages = true;
    if (_logButton)
        _logButton->show();
}

void DebugLogWindow::clearText()
{
    _text.Clear();
}

bool DebugLogWindow::isBlink()
{
    if (_shown) {
        _newMessages = false;
        return false;
    }
    return _newMessages;
}

void DebugLogWindow::setSizeWindow(int x, int y, int w, int h)
{
    _x = x;
    _y = y;
    _w = w;
    _h = h;
}

void DebugLogWindow::getSizeWindow(int& x, int& y, int& w, int& h) const
{
    x = _x;
    y = _y;
    w = _w;
    h = _h;
}

void DebugLogWindow::show(Fl_Group*)
{
    _shown = true;
    _newMessages = false;
}

} // namespace gui
