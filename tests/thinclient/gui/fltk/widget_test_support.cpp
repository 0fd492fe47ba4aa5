#include "widget_test_support.h"

#include <algorithm>

#include "thinclient/gui/fltk/FL/Fl_Tooltip.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"

namespace fltk_test {

std::string EventLog::joined() const
{
    std::string s;
    for (const std::string& l : lines) {
        if (!s.empty())
            s += " ";
        s += l;
    }
    return s;
}

const char* eventName(int event)
{
    static const char* const names[] = {
        "NO_EVENT", "PUSH",       "RELEASE", "ENTER",  "LEAVE",    "DRAG",       "FOCUS",     "UNFOCUS",
        "KEYBOARD", "KEYUP",      "CLOSE",   "MOVE",   "SHORTCUT", "DEACTIVATE", "ACTIVATE",  "HIDE",
        "SHOW",     "PASTE",      "SELCLR",  "WHEEL",  "DND_ENTER", "DND_DRAG",  "DND_LEAVE", "DND_RELEASE"};
    if (event >= 0 && event < int(sizeof(names) / sizeof(names[0])))
        return names[event];
    if (event == FL_NEXT_SHORTCUT)
        return "NEXT_SHORTCUT";
    return "OWN";
}

RecWidget::RecWidget(int x, int y, int w, int h, const char* n, EventLog* l)
    : Fl_Widget(x, y, w, h, nullptr), name(n), log(l)
{
}

RecWidget::~RecWidget()
{
    if (destroyedFlag)
        *destroyedFlag = true;
}

void RecWidget::draw()
{
    ++draws;
    if (log)
        log->add(name, "draw");
    if (onDraw)
        onDraw();
    draw_box();
}

int RecWidget::handle(int event)
{
    if (log)
        log->add(name, eventName(event));
    lastX = Fl::event_x();
    lastY = Fl::event_y();
    if (onHandle)
        return onHandle(event);
    return std::find(accepts.begin(), accepts.end(), event) != accepts.end() ? 1 : 0;
}

void RecWidget::handle_outside(int event)
{
    if (log)
        log->add(name, std::string("outside-") + eventName(event));
}

void RecWidget::draw_outside() const
{
    if (log)
        log->add(name, "draw_outside");
}

void RecWidget::layout()
{
    if (log)
        log->add(name, "layout");
    if (onLayout)
        onLayout();
    Fl_Widget::layout();
}

RecGroup::RecGroup(int x, int y, int w, int h, const char* n, EventLog* l)
    : Fl_Group(x, y, w, h, nullptr), name(n), log(l)
{
}

int RecGroup::handle(int event)
{
    if (log)
        log->add(name, eventName(event));
    return Fl_Group::handle(event);
}

RecWindow::RecWindow(int x, int y, int w, int h, const char* n, EventLog* l)
    : Fl_Window(x, y, w, h, nullptr), name(n), log(l)
{
}

int RecWindow::handle(int event)
{
    if (log)
        log->add(name, eventName(event));
    return Fl_Window::handle(event);
}


} // namespace fltk_test
