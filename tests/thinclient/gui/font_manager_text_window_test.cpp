// Text on screen with the real font table: the on-screen painter draws the
// surface the font renders, as one texture hanging from the baseline, and the
// turned diagram texts are coloured coverage of the font's outline.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <GLES2/gl2.h>
#include <SDL.h>

#include "adt/adt_system.h"
#include "frame_capture.h"
#include "screen_window_test.h"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_font.h"
#include "thinclient/gui/fltk/fltk_sdl2_gl.h"
#include "thinclient/gui/fltk/fltk_sdl2_text_cache.h"
#include "thinclient/gui/fltk/paint_painter.h"
#include "thinclient/gui/fltk/paint_services.h"
#include "thinclient/gui/font_manager.h"

namespace {

constexpr int WindowW = 320;
constexpr int WindowH = 200;

struct Argb {
    uint8_t r, g, b, a;
};

Argb surfacePixel(const SDL_Surface* s, int x, int y)
{
    const uint32_t v = static_cast<const uint32_t*>(s->pixels)[y * s->pitch / 4 + x];
    return Argb{uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), uint8_t(v >> 24)};
}

// The window opens as the client's does, with the built-in faces loaded.
class ScreenTextTest : public gui_test::ScreenWindowTest {
protected:
    ScreenTextTest() : ScreenWindowTest(WindowW, WindowH, BuiltinFonts, "text") {}

    // The frame must show the surface, blended over white, with its top-left
    // corner at (x, y), and nothing else.
    static void expectSurfaceAt(SDL_Surface* s, int x, int y, Argb colour)
    {
        ASSERT_NE(s, nullptr);
        const fltk_test::Frame frame = fltk_test::readDrawnFrame(0, 0, WindowW, WindowH);
        int solid = 0;
        int differences = 0;
        for (int py = 0; py < WindowH; ++py) {
            for (int px = 0; px < WindowW; ++px) {
                const uint32_t actual = frame.at(px, py);
                const bool inside = px >= x && px < x + s->w && py >= y && py < y + s->h;
                const int a = inside ? surfacePixel(s, px - x, py - y).a : 0;
                // Blending over white: white - alpha * (white - colour).
                const auto expected = [&](int c) { return 255 - a * (255 - c) / 255; };
                const int r = int(actual >> 24), g = int(actual >> 16 & 0xFF), b = int(actual >> 8 & 0xFF);
                const bool exact = a == 0 || a == 255;
                const int slack = exact ? 0 : 1;
                if (std::abs(r - expected(colour.r)) > slack || std::abs(g - expected(colour.g)) > slack ||
                    std::abs(b - expected(colour.b)) > slack) {
                    if (++differences <= 6)
                        ADD_FAILURE() << "(" << px << ", " << py << ") is " << std::hex << actual << std::dec
                                      << ", surface alpha " << a;
                }
                solid += a == 255;
            }
        }
        EXPECT_EQ(differences, 0);
        EXPECT_GT(solid, 10) << "the text has hardly any solid pixels";
    }

    static SDL_Surface* render(const char* text, Argb c, double scale)
    {
        return sdl_currentFont->createSurface(adt::LongString(text), SDL_Color{c.r, c.g, c.b, c.a},
                                              gui::DrawOffset(1), scale, false, 4, 0);
    }
};

TEST_F(ScreenTextTest, TextIsTheFontsSurfaceHangingFromTheBaseline)
{
    const Argb colour{20, 40, 160, 255};
    gui::set_full_color(colour.r, colour.g, colour.b, colour.a);
    fl_graphics_driver->draw("Жук и ёж", int(strlen("Жук и ёж")), 30, 60);
    SDL_Surface* expected = render("Жук и ёж", colour, 1.0);
    expectSurfaceAt(expected, 30, 60 - sdl_currentFont->ascent, colour);
    SDL_FreeSurface(expected);
    EXPECT_EQ(textureCache.count(), 1);
}

TEST_F(ScreenTextTest, ScaledTextIsRenderedAtItsScaleAndMovesUp)
{
    const Argb colour{0, 0, 0, 255};
    gui::set_full_color(0, 0, 0, 255);
    fl_font_scale = 1.5;
    paint::draw->text("Scale", 5, 20, 100);
    SDL_Surface* expected = render("Scale", colour, 1.5);
    expectSurfaceAt(expected, 20, int(100 - sdl_currentFont->ascent * 1.5), colour);
    SDL_FreeSurface(expected);
}

TEST_F(ScreenTextTest, RebuildingTheFontTableEmptiesTheTextCaches)
{
    gui::set_full_color(0, 0, 0, 255);
    paint::draw->text("one", 3, 10, 40);
    fl_font_scale = 2.0;
    paint::draw->text("two", 3, 10, 80);
    fl_font_scale = 1.0;
    schemeFontCache.getTexture(SchemeFontItem(adt::LongString("три"), sdl_currentFont, 0xFF000000u, 1.0, 1.0, 0));
    ASSERT_GT(textureCache.count(), 0);
    ASSERT_GT(scalableTextureCache.Count(), 0);
    ASSERT_GT(FontTextureCache::_textureCount, 0);

    clearFontAndTextureCache(true);
    EXPECT_EQ(textureCache.count(), 0);
    EXPECT_EQ(schemeFontCache.count(), 0);
    EXPECT_EQ(scalableTextureCache.Count(), 0);
    EXPECT_EQ(FontTextureCache::_textureCount, 0);

    // The toolkit selects its font again by number; text draws as before.
    sdl_currentFont = paint::toolkitFontServices().getFont(0);
    rendererBackEnd_BeginPaint(255, 255, 255, 255);
    paint::draw->text("one", 3, 10, 40);
    SDL_Surface* expected = render("one", Argb{0, 0, 0, 255}, 1.0);
    expectSurfaceAt(expected, 10, 40 - sdl_currentFont->ascent, Argb{0, 0, 0, 255});
    SDL_FreeSurface(expected);
}

TEST_F(ScreenTextTest, TurnedDiagramTextIsColouredCoverageOfTheOutline)
{
    const uint32_t red = FontCacheItem::packColor(200, 0, 0, 255);
    ScanlineFontItem* spaces = scanlineFontCache.item(ScanlineFontItem(adt::LongString("   "), sdl_currentFont, red, 1.0, 30));
    EXPECT_EQ(spaces->width, -1);
    EXPECT_FALSE(spaces->surface);

    ScanlineFontItem* turned = scanlineFontCache.item(ScanlineFontItem(adt::LongString("Жук"), sdl_currentFont, red, 1.0, 30));
    ASSERT_GT(turned->width, 2);
    ASSERT_GT(turned->height, 2);
    ASSERT_TRUE(turned->surface);
    SDL_Surface* s = turned->surface->surface();
    EXPECT_EQ(s->w, turned->width);
    EXPECT_EQ(s->h, turned->height + 1);
    int solid = 0;
    for (int y = 0; y < s->h; ++y) {
        for (int x = 0; x < s->w; ++x) {
            const Argb p = surfacePixel(s, x, y);
            if (p.a == 0) {
                ASSERT_EQ((std::vector<int>{p.r, p.g, p.b}), (std::vector<int>{255, 255, 255})) << x << ", " << y;
            } else {
                ASSERT_EQ((std::vector<int>{p.r, p.g, p.b}), (std::vector<int>{200, 0, 0})) << x << ", " << y;
                solid += p.a == 255;
            }
        }
    }
    EXPECT_GT(solid, 10);
    // Turned, the line of text leans: its box is taller than the upright one's.
    ScanlineFontItem* upright =
        scanlineFontCache.item(ScanlineFontItem(adt::LongString("Жук"), sdl_currentFont, red, 1.0, 0));
    ASSERT_GT(upright->height, 2);
    EXPECT_GT(turned->height, upright->height);
    EXPECT_EQ(scanlineFontCache.count(), 3);
}

} // namespace
