// What the text inputs use of later subsystems: the edit colours and margins
// of the theme, which the widget styles set at start-up, and the on-screen
// keyboard of the common dialogs, which installs its hooks here. Until then
// no colour is set, the margins are the theme's defaults and there is no
// on-screen keyboard. GUI thread only.
#pragma once

#include "thinclient/gui/fltk/FL/Enumerations.H"

class Fl_Widget;

namespace theme {

// A colour that is not set (0xFFFFFF1F).
constexpr Fl_Color colorNotSet = Fl_Color(-225);

extern Fl_Color editColor;
extern Fl_Color editEdgeColor;
extern Fl_Color editHoverEdgeColor;
extern Fl_Color editFocusEdgeColor;
// The paddings of the default edit style; negative values count as 0.
extern int editMarginLeft;
extern int editMarginRight;
extern int editMarginTop;
extern int editMarginBottom;

} // namespace theme

namespace gui {

// Whether the on-screen keyboard is enabled.
bool use_virtual_keyboard();
// Opens the on-screen keyboard typing into widget near (x, y).
void virtual_keyboard_form(Fl_Widget* widget, int x, int y);

struct VirtualKeyboardHooks {
    bool (*enabled)();
    void (*open)(Fl_Widget* widget, int x, int y);
};
// Installs the on-screen keyboard; null takes it away. Returns the hooks
// installed before.
const VirtualKeyboardHooks* setVirtualKeyboardHooks(const VirtualKeyboardHooks* hooks);

// For tests: theme values and hooks as at start-up.
void resetInputServices();

} // namespace gui
