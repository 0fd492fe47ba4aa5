// A widget that takes pasted text and can tell the desktop where its text
// area lies, so that a paste helper can be placed over it.
#pragma once

namespace gui {

class IPasteInputReceiver {
public:
    virtual ~IPasteInputReceiver() = default;
    // The text area (x, y, w, h) and the cursor's position in it.
    virtual void getPasteInputRect(int& x, int& y, int& w, int& h, int& cursorX, int& cursorY) = 0;
};

} // namespace gui
