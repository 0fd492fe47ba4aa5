// Puts every global of the toolkit back to how a process starts.
#pragma once

namespace gui {

// Called by the shared test main after every test: a GUI system a test left
// open is closed, the event, focus, mouse, timer and input state starts
// afresh, and the service tables later subsystems install go back to their
// defaults.
void resetToolkitForTests();

} // namespace gui
