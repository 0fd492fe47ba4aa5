// What groups and layouts read of the form runtime's controls: the margins
// kept free around a control's widget and its design rectangle. The form
// runtime is built on top of the widgets and installs its answers at
// start-up; until then no widget is a form control.
#pragma once

class Fl_Widget;

namespace gui {

struct FormControlServices {
    // False when the widget is no form control's; otherwise its margins.
    bool (*controlMargins)(Fl_Widget* widget, int& left, int& top, int& right, int& bottom);
    // False when the widget is no form control's; otherwise its design
    // rectangle's edges.
    bool (*controlDesignRect)(Fl_Widget* widget, int& left, int& top, int& right, int& bottom);
};

// Null puts back the defaults; the table must stay alive while installed.
// Returns the table installed before.
const FormControlServices* installFormControlServices(const FormControlServices* services);
const FormControlServices& formControlServices();

} // namespace gui
