// What the connection uses of the widget styles, which are built on top of
// this library and install their handler here at start-up.
#pragma once

namespace theme {

// Sets the user interface's theme up again after a login. Until the widgets
// are installed there is no theme and nothing to do.
void init();

using ThemeInitHook = void (*)();
// Installs the handler behind init; null puts the default back. Returns the
// handler that was installed before.
ThemeInitHook setThemeInitHook(ThemeInitHook hook);

} // namespace theme
