// Bringing the application window to the front on X11, across desktops.
#pragma once

typedef struct _XDisplay Display;
typedef unsigned long XID;
typedef XID Window;
typedef unsigned long Atom;

namespace gui {

// Switches to the window's desktop, activates and raises it; nothing without
// a window or on a display system other than X11.
void raise_app();

} // namespace gui

// The first 32-bit item of the window property name of the given type; false
// when the atom does not exist yet, the property cannot be read or has
// another type.
bool get_property(Display* display, Window window, Atom type, const char* name, unsigned long& value);
void x11_raise_app(Display* display, Window window);
