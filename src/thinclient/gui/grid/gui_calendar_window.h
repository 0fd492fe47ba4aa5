// The date picker of the grid's in-place editors as far as the dialogs use it
// so far: a popup holding the date and time shown and chosen; Enter chooses
// (result 1), Escape cancels (result 2), the arrow keys move by a day or a
// week. The grid widget's own build replaces the month view.
#pragma once

#include "adt/adt_date.h"
#include "thinclient/core/base_format.h"
#include "thinclient/gui/widgets/gui_group.h"
#include "thinclient/gui/widgets/gui_window.h"

namespace gui {

class CalendarPanel : public Group {
public:
    CalendarPanel();

    void dateTime(adt::DateTime value) { _value = value; }
    adt::DateTime dateTime() const { return _value; }

    void draw() override;

private:
    adt::DateTime _value = 0;
};

class CalendarWindow : public Window {
public:
    CalendarWindow(core::FormatID format, unsigned int flags, double minDate, double maxDate);
    ~CalendarWindow() override;

    int handle(int event) override;
    CalendarPanel& panel() { return _panel; }
    core::FormatID format() const { return _format; }
    unsigned int flags() const { return _flags; }
    // The date and time chosen, read after a result of 1.
    adt::DateTime dateTime() const { return _panel.dateTime(); }

private:
    core::FormatID _format;
    unsigned int _flags;
    double _minDate;
    double _maxDate;
    CalendarPanel _panel;
};

} // namespace gui
