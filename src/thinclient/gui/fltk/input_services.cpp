#include "thinclient/gui/fltk/input_services.h"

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

const VirtualKeyboardHooks* keyboardHooks = nullptr;

} // namespace

bool use_virtual_keyboard() { return keyboardHooks && keyboardHooks->enabled(); }

void virtual_keyboard_form(Fl_Widget* widget, int x, int y)
{
    if (keyboardHooks)
        keyboardHooks->open(widget, x, y);
}

const VirtualKeyboardHooks* setVirtualKeyboardHooks(const VirtualKeyboardHooks* hooks)
{
    const VirtualKeyboardHooks* before = keyboardHooks;
    keyboardHooks = hooks;
    return before;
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
    keyboardHooks = nullptr;
}

} // namespace gui
