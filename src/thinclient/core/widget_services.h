// What the connection uses of the widget styles, which are built on top of
// this library and install their table here at start-up.
#pragma once

namespace theme {

// Sets the user interface's theme up again after a login. Until the widgets
// are installed there is no theme and nothing to do.
void init();

} // namespace theme

namespace core {

// The widget styles' operation behind theme::init.
struct WidgetServices {
    void (*themeInit)() = noTheme;

    static void noTheme();
};

// Installs the widget styles' table, which must stay alive while installed;
// null puts the default back. Answers the table installed before (null for
// the default).
const WidgetServices* installWidgetServices(const WidgetServices* services);

} // namespace core
