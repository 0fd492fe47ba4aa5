// What the text inputs use of later subsystems: the edit colours and margins
// of the theme, which the widget styles set at start-up, and the on-screen
// keyboard of the common dialogs, which installs its table here. Until then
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

// The dialogs' on-screen keyboard behind the two forwarders above. The
// defaults are those of no keyboard.
struct InputServices {
    bool (*useVirtualKeyboard)() = noKeyboard;
    void (*virtualKeyboardForm)(Fl_Widget* widget, int x, int y) = noKeyboardForm;

    static bool noKeyboard();
    static void noKeyboardForm(Fl_Widget* widget, int x, int y);
};

// Installs the dialogs' table, which must stay alive while installed; null
// puts the defaults back. Answers the table installed before (null for the
// defaults).
const InputServices* installInputServices(const InputServices* services);

// For tests: theme values and the table as at start-up.
void resetInputServices();

} // namespace gui
