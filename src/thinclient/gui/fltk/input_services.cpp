#include "thinclient/gui/fltk/input_services.h"

#include "adt/adt_services.h"

namespace theme {

Fl_Color editColor = colorNotSet;
Fl_Color editEdgeColor = colorNotSet;
Fl_Color editHoverEdgeColor = colorNotSet;
Fl_Color editFocusEdgeColor = colorNotSet;
int editMarginLeft = 1;
int editMarginRight = 1;
int editMarginTop = 2;
int editMarginBottom = 2;

} // namespace theme

namespace gui {

namespace {

adt::ServiceSlot<InputServices> keyboard;

} // namespace

bool InputServices::noKeyboard() { return false; }

void InputServices::noKeyboardForm(Fl_Widget*, int, int) {}

bool use_virtual_keyboard() { return keyboard.get().useVirtualKeyboard(); }

void virtual_keyboard_form(Fl_Widget* widget, int x, int y)
{
    keyboard.get().virtualKeyboardForm(widget, x, y);
}

const InputServices* installInputServices(const InputServices* services)
{
    return keyboard.install(services);
}

void resetInputServices()
{
    theme::editColor = theme::colorNotSet;
    theme::editEdgeColor = theme::colorNotSet;
    theme::editHoverEdgeColor = theme::colorNotSet;
    theme::editFocusEdgeColor = theme::colorNotSet;
    theme::editMarginLeft = 1;
    theme::editMarginRight = 1;
    theme::editMarginTop = 2;
    theme::editMarginBottom = 2;
    keyboard.install(nullptr);
}

} // namespace gui
