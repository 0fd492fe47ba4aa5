// What groups, layouts and scroll bars read of the form runtime: the margins
// kept free around a control's widget, its design rectangle and a form's own
// scroll bar style. The form runtime is built on top of the widgets and
// installs its answers at start-up; until then no widget is a form control
// and no form offers styles.
#pragma once

class Fl_Widget;

namespace adt {
template <class T>
class SharedPtr;
}

namespace gui {

class ScrollBarStyle;

// What a widget answers as a holder of a form's style list.
enum class FormStyleAnswer : int {
    // Not a form that uses its own styles: look further out.
    NotProvider = 0,
    // A form that uses its styles and has a scroll bar style: taken.
    Style = 1,
    // A form that uses its styles but has no list or no scroll bar style
    // node: the search ends here.
    Stop = 2,
};

struct FormControlServices {
    // False when the widget is no form control's; otherwise its margins.
    bool (*controlMargins)(Fl_Widget* widget, int& left, int& top, int& right, int& bottom);
    // False when the widget is no form control's; otherwise its design
    // rectangle's edges.
    bool (*controlDesignRect)(Fl_Widget* widget, int& left, int& top, int& right, int& bottom);
    // The scroll bar style of the form that the widget is, if any; style is
    // set only with FormStyleAnswer::Style.
    FormStyleAnswer (*formScrollBarStyle)(Fl_Widget* widget, adt::SharedPtr<ScrollBarStyle>& style);
};

// Null puts back the defaults; the table must stay alive while installed.
// Returns the table installed before.
const FormControlServices* installFormControlServices(const FormControlServices* services);
const FormControlServices& formControlServices();

} // namespace gui
