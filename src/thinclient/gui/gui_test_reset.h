// Puts every global of the drawing library back to how a process starts.
#pragma once

namespace gui {

// Called by the shared test main after every test: the font registry and its
// files, the decoded images and the icon folder setting.
void resetForTests();

} // namespace gui
