// Fonts for text layout tests without a window: every font measures a fixed
// number of device pixels per byte, so a width or a position tells exactly
// which bytes were measured or placed. Drawn on screen, a text is a solid
// block of its colour, as wide as measured, from the ascent above the
// baseline to one row below the descent. Installed into the text driver and
// the text caches for the lifetime of a MeasuringFonts object.
#pragma once

#include <map>
#include <memory>
#include <utility>

#include "thinclient/gui/fltk/fltk_sdl2_text_cache.h"
#include "thinclient/gui/fltk/paint_services.h"

namespace fltk_test {

struct MeasuringFont {
    paint::ToolkitFontInfo info;
    int perByte = 0;
};

class MeasuringFonts {
public:
    // Face f at size s measures perByte(f) pixels per byte, has the line
    // height s + 2 and the descent s / 4. Every face's own size is 14.
    MeasuringFonts();
    ~MeasuringFonts();
    MeasuringFonts(const MeasuringFonts&) = delete;
    MeasuringFonts& operator=(const MeasuringFonts&) = delete;

    static int perByte(int face) { return face == 1 ? 8 : 6; }

    MeasuringFont* find(int face, int size);

private:
    std::map<std::pair<int, int>, std::unique_ptr<MeasuringFont>> _fonts;
    const paint::ToolkitFontServices* _previous;
    const paint::ToolkitTextServices* _previousText;
    int _savedPixelWidth;
};

} // namespace fltk_test
