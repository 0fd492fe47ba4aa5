// The saved geometry of the application window. The desktop integration
// reads it from the start-up file before the GUI starts and writes it back at
// shutdown; the GUI system reads it when it opens the window and keeps it
// current while the window moves and changes size.
#pragma once

#include <cstdint>

namespace tools {

struct MainWindowStartup {
    // The current normal geometry, in device pixels.
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    // The geometry before the last move or resize; not stored in the file.
    int32_t previousX;
    int32_t previousY;
    int32_t previousWidth;
    int32_t previousHeight;
    int32_t displayIndex;
    // 0 never placed, 1 normal, 2 maximised.
    int32_t state;
};

// Starts as the built-in default: 1024 x 720 at (0, 0) on display 0, never placed.
extern MainWindowStartup mainWindowStartup;

// For tests: the built-in default again.
void resetMainWindowStartup();

} // namespace tools
