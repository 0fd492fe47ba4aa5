// The mouse cursor as the X server shows it, read through XFixes. Kept apart
// from the toolkit headers: Xlib's names clash with the paint layer's.
#pragma once

#include <string>
#include <vector>

namespace fltk_test {

struct ShownCursor {
    int w = 0;
    int h = 0;
    int xhot = 0;
    int yhot = 0;
    // ARGB per pixel, top row first.
    std::vector<unsigned long> pixels;

    bool operator==(const ShownCursor& o) const
    {
        return w == o.w && h == o.h && xhot == o.xhot && yhot == o.yhot && pixels == o.pixels;
    }
    std::string describe() const;
};

// Moves the pointer to (x, y) in the SDL window; false without an X11
// window or without XFixes.
bool pointerIntoWindow(int x, int y);
// The cursor under the pointer, after the X server has handled every request
// of the window; empty when it cannot be read.
ShownCursor shownCursor();

} // namespace fltk_test
