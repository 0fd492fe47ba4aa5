// The desktop's clipboard behind the program's clipboard proxy, reached
// through SDL (the X CLIPBOARD selection). Installed by the GUI system's
// start-up and taken away when it closes. Main thread only.
#pragma once

namespace gui {

void installSdlClipboard();
void removeSdlClipboard();

} // namespace gui
