// The window icons held in the program: ICO images, decoded by the paint
// layer when the window is set up.
#pragma once

#include <cstddef>

namespace gui {

struct AppIcon {
    const unsigned char* bytes;
    size_t size;
};

AppIcon applicationIcon();
// The agent manager console's own icon.
AppIcon consoleIcon();

} // namespace gui
