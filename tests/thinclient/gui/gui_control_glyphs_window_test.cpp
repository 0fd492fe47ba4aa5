// Drawn control glyphs on screen: the cached image goes up as one texture,
// shows the glyph's pixels at its place in the frame, and is reused while it
// is painted every frame.
#include "thinclient/gui/gui_control_glyphs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <ostream>
#include <string>

#include <SDL.h>

#include "frame_capture.h"
#include "screen_window_test.h"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_gl.h"
#include "thinclient/gui/fltk/paint_painter.h"

namespace {

constexpr int WindowW = 200;
constexpr int WindowH = 120;

struct Px {
    int r, g, b, a;
    bool operator==(const Px&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Px& p)
{
    return out << "(" << p.r << ", " << p.g << ", " << p.b << ", " << p.a << ")";
}

Px surfacePixel(SDL_Surface* s, int x, int y)
{
    const uint32_t v = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch)[x];
    return Px{int(v >> 16 & 0xFF), int(v >> 8 & 0xFF), int(v & 0xFF), int(v >> 24)};
}

Px framePixel(const fltk_test::Frame& f, int x, int y)
{
    const uint32_t v = f.at(x, y);
    return Px{int(v >> 24), int(v >> 16 & 0xFF), int(v >> 8 & 0xFF), int(v & 0xFF)};
}

gui::CachedDrawItemEx& lastDrawn()
{
    return *static_cast<gui::CachedDrawItemEx*>(gui::standardImageCache.drawnImages.tail);
}

class GlyphWindowTest : public gui_test::ScreenWindowTest {
protected:
    GlyphWindowTest() : ScreenWindowTest(WindowW, WindowH, NoFonts, "glyphs") {}
};

// Opaque pixels of the glyph exactly, transparent ones leave the white
// frame, the anti-aliased edge blended over white within rounding.
void expectGlyphAt(const fltk_test::Frame& f, SDL_Surface* glyph, int x0, int y0)
{
    int differences = 0;
    for (int y = 0; y < glyph->h; ++y)
        for (int x = 0; x < glyph->w; ++x) {
            const Px g = surfacePixel(glyph, x, y);
            const Px shown = framePixel(f, x0 + x, y0 + y);
            auto over = [&](int c) { return (c * g.a + 255 * (255 - g.a) + 127) / 255; };
            const bool ok = std::abs(shown.r - over(g.r)) <= 1 && std::abs(shown.g - over(g.g)) <= 1 &&
                            std::abs(shown.b - over(g.b)) <= 1;
            if (!ok && ++differences <= 6)
                ADD_FAILURE() << "(" << x << ", " << y << ") shows " << shown << " for the glyph's " << g;
        }
    EXPECT_EQ(differences, 0);
}

TEST_F(GlyphWindowTest, ACheckBoxShowsItsImageFromOneKeptTexture)
{
    gui::draw_check_box_icon(20, 30, 16, 1, true, 0xFFFFFF00, 0x00008000, 0x00FF0000, 0x80000000, 3);
    gui::CachedDrawItemEx& item = lastDrawn();
    SDL_Surface* glyph = item.image.image.surface()->surface();
    ASSERT_NE(glyph, nullptr);
    const fltk_test::Frame first = fltk_test::readDrawnFrame(0, 0, WindowW, WindowH);
    expectGlyphAt(first, glyph, 20, 30);
    EXPECT_EQ(framePixel(first, 19, 37), (Px{255, 255, 255, 255}));
    EXPECT_EQ(framePixel(first, 28, 30), (Px{0x80, 0, 0, 255}));
    Fl_Texture* texture = item.image.texture;
    ASSERT_NE(texture, nullptr);

    // The next frames paint the same texture elsewhere; the image is not
    // made again.
    for (int i = 0; i < 2; ++i) {
        gui::standardImageCache.update();
        rendererBackEnd_BeginPaint(255, 255, 255, 255);
        gui::draw_check_box_icon(60, 50, 16, 1, true, 0xFFFFFF00, 0x00008000, 0x00FF0000, 0x80000000, 3);
        EXPECT_EQ(&lastDrawn(), &item);
        EXPECT_EQ(item.image.texture, texture);
        expectGlyphAt(fltk_test::readDrawnFrame(0, 0, WindowW, WindowH), glyph, 60, 50);
    }
}

TEST_F(GlyphWindowTest, AtPixelWidthTwoTheGlyphCoversTwiceTheDevicePixels)
{
    fl_pixel_width = 2;
    gui::draw_radio_button_icon(10, 10, 13, true, true, 0xFFFFFF00, 0x20202000, 0x60606000);
    SDL_Surface* glyph = lastDrawn().image.image.surface()->surface();
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(glyph->w, 28);
    expectGlyphAt(fltk_test::readDrawnFrame(0, 0, WindowW, WindowH), glyph, 20, 20);
    fl_pixel_width = 1;
}

} // namespace
