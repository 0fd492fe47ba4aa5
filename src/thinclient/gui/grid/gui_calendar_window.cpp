#include "thinclient/gui/grid/gui_calendar_window.h"

#include <cstdio>

#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"

namespace gui {

CalendarPanel::CalendarPanel() : Group(nullptr, ws320x240) {}

void CalendarPanel::draw()
{
    Group::draw();
    adt::TimeInfo t;
    adt::DateTime(_value).Decode(&t);
    char text[32];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:%02d", t.day, t.month, t.year, t.hour, t.minute);
    fl_font(labelfont(), labelsize());
    fl_color(FL_BLACK);
    fl_draw(text, x(), y(), w(), h(), FL_ALIGN_CENTER);
}

CalendarWindow::CalendarWindow(core::FormatID format, unsigned int flags, double minDate, double maxDate)
    : Window(adt::LongString(""), NoCaption | KeepInside | PlaceAgainstAnchor),
      _format(format),
      _flags(flags),
      _minDate(minDate),
      _maxDate(maxDate)
{
    _panel.clear_flag(waMask);
    _panel.set_flag(waClient);
    *this << _panel;
    size(220, 60);
}

CalendarWindow::~CalendarWindow()
{
    remove(_panel);
}

int CalendarWindow::handle(int event)
{
    if (event == FL_KEYBOARD || event == FL_SHORTCUT) {
        double days = 0;
        switch (Fl::event_key()) {
        case FL_Enter:
        case FL_KP_Enter:
            modalResult(1);
            return 1;
        case FL_Escape:
            modalResult(2);
            return 1;
        case FL_Left: days = -1; break;
        case FL_Right: days = 1; break;
        case FL_Up: days = -7; break;
        case FL_Down: days = 7; break;
        default:
            return Window::handle(event);
        }
        double next = double(_panel.dateTime()) + days;
        // Zero bounds leave that side open.
        if ((_minDate == 0 || next >= _minDate) && (_maxDate == 0 || next <= _maxDate))
            _panel.dateTime(next);
        redraw();
        return 1;
    }
    return Window::handle(event);
}

} // namespace gui
