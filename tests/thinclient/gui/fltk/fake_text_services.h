// Stand-ins for the paint layer's fonts in tests of the text caches and the
// on-screen text: a "font" is a FakeFont known by its address, and a text
// renders as a solid block of its colour, three pixels per byte wide and
// ascent + descent + 1 rows high, so that where a text lands and which texts
// were rendered can be read off exactly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "thinclient/gui/fltk/fltk_sdl2_text_cache.h"
#include "thinclient/gui/fltk/paint_services.h"

namespace fltk_test {

struct FakeFont {
    int ascent = 12;
    int descent = 4;

    Font* font() { return reinterpret_cast<Font*>(this); }
};

struct RenderCall {
    std::string text;
    Font* font;
    uint32_t color;
    int drawOffset;
    double scale;
    bool preferOutline;
    int factor;
    unsigned flags;
};

struct CoverageCall {
    SDL_Surface* target;
    std::vector<uint8_t> covers;
    int dx, dy;
    uint8_t r, g, b, a;
};

// Installs the fake font and text services for its lifetime and empties the
// global text caches on both ends.
class FakeTextServices {
public:
    FakeTextServices();
    ~FakeTextServices();
    FakeTextServices(const FakeTextServices&) = delete;
    FakeTextServices& operator=(const FakeTextServices&) = delete;

    static std::vector<RenderCall> renders;
    // Texts that render to no surface.
    static bool renderNothing;
    // What rasterizeText hands back; empty: no coverage.
    static std::vector<uint8_t> coverage;
    static std::vector<CoverageCall> coverageCalls;
    // The texts rasterizeText was asked for, in order.
    static std::vector<std::string> rasterized;

private:
    const paint::ToolkitFontServices* _savedFonts;
    const paint::ToolkitTextServices* _savedText;
};

// Empties the global text caches, the per-scale ones included.
void clearTextCaches();

} // namespace fltk_test
