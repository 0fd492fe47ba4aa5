// The system side of the clipboard on X11: core::Clipboard's operations over
// the CLIPBOARD selection, on an X connection of its own with an invisible
// window that owns the selection and receives the replies. Its events are
// pumped from a zero-delay toolkit timeout, one event a frame; a paste learns
// the available formats by fetching each known target in turn. GUI thread
// only.
#pragma once

namespace core {
struct ClipboardServices;
}

namespace gui {

// The table to install with core::installClipboardServices at start-up.
// Nothing happens before core::Clipboard::initXWindow opens the connection.
const core::ClipboardServices* xClipboardServices();

// For tests: closes the connection and forgets every cache and transfer.
void resetXClipboardForTests();

} // namespace gui
