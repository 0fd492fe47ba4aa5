// The off-screen painter in the window: drawing scopes redirect the current
// painter and upload their surface once per change, the texture shows on
// the frame read back from GL, and texts land in the surface from the text
// textures or rasterised in place with the real font table.
#include "thinclient/gui/gui_paint_offscreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include <SDL.h>

#include "adt/adt_system.h"
#include "frame_capture.h"
#include "screen_window_test.h"
#include "thinclient/gui/fltk/FL/Fl_Widget.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_font.h"
#include "thinclient/gui/fltk/fltk_sdl2_gl.h"
#include "thinclient/gui/fltk/fltk_sdl2_text_cache.h"
#include "thinclient/gui/fltk/paint_services.h"
#include "thinclient/gui/font_manager.h"

namespace {

constexpr int WindowW = 320;
constexpr int WindowH = 200;

struct Px {
    int r, g, b, a;
    bool operator==(const Px&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Px& p)
{
    return out << "(" << p.r << ", " << p.g << ", " << p.b << ", " << p.a << ")";
}

constexpr Px Cleared{255, 255, 255, 0};

Px surfacePixel(SDL_Surface* s, int x, int y)
{
    const uint32_t v = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch)[x];
    return Px{int(v >> 16 & 0xFF), int(v >> 8 & 0xFF), int(v & 0xFF), int(v >> 24)};
}

// The frame as RGBA, top row first.
Px framePixel(const fltk_test::Frame& f, int x, int y)
{
    const uint32_t v = f.at(x, y);
    return Px{int(v >> 24), int(v >> 16 & 0xFF), int(v >> 8 & 0xFF), int(v & 0xFF)};
}

// Blending a colour of alpha a over white, as GL does it.
int overWhite(int c, int a)
{
    return 255 - a * (255 - c) / 255;
}

struct Box {
    int x1 = 1 << 30, y1 = 1 << 30, x2 = -1, y2 = -1;
    bool empty() const { return x2 < 0; }
};

// The pixels of the surface that are not the cleared background.
Box inkBox(SDL_Surface* s)
{
    Box b;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            if (surfacePixel(s, x, y).a != 0) {
                b.x1 = std::min(b.x1, x);
                b.y1 = std::min(b.y1, y);
                b.x2 = std::max(b.x2, x);
                b.y2 = std::max(b.y2, y);
            }
    return b;
}

class TestWidget : public Fl_Widget {
public:
    TestWidget(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) {}
    void draw() override {}
};

class OffScreenWindowTest : public gui_test::ScreenWindowTest {
protected:
    OffScreenWindowTest() : ScreenWindowTest(WindowW, WindowH, BuiltinFonts, "offscreen") {}
};

// A widget's cached drawing: a square in the colour of its content version,
// repainted only when the off-screen asks for it.
struct CachedSquare {
    adt::UniquePtr<paint::OffScreen> cache;
    int repaints = 0;
    uint8_t shade = 0;

    void frame(int x, int y)
    {
        if (!cache || cache->needRepaint()) {
            paint::OffScreenDraw scope(cache, x, y, 20, 20);
            EXPECT_EQ(paint::draw, cache.get());
            gui::set_full_color(shade, 0, 0, 255);
            paint::draw->fillRect(SDL_Rect{x + 5, y + 5, 10, 10});
            ++repaints;
        }
        cache->draw(x, y);
    }
};

TEST_F(OffScreenWindowTest, RepaintsTwicePerChangeAndOtherwiseOnlyDrawsItsTexture)
{
    CachedSquare widget;
    widget.shade = 40;
    Fl_Texture* uploaded = nullptr;
    for (int i = 0; i < 4; ++i) {
        rendererBackEnd_BeginPaint(255, 255, 255, 255);
        widget.frame(30, 40);
        if (i >= 2) {
            // Not repainted: the same texture, nothing uploaded.
            EXPECT_EQ(widget.cache->texture.get(), uploaded);
        }
        uploaded = widget.cache->texture.get();
        const fltk_test::Frame f = fltk_test::readDrawnFrame(0, 0, WindowW, WindowH);
        EXPECT_EQ(framePixel(f, 35, 45), (Px{40, 0, 0, 255})) << i;
        EXPECT_EQ(framePixel(f, 44, 54), (Px{40, 0, 0, 255})) << i;
        // The transparent rest of the surface leaves the frame white.
        EXPECT_EQ(framePixel(f, 34, 45), (Px{255, 255, 255, 255})) << i;
        EXPECT_EQ(framePixel(f, 45, 55), (Px{255, 255, 255, 255})) << i;
    }
    EXPECT_EQ(widget.repaints, 2);

    // A change that the widget does not report stays invisible ...
    widget.shade = 90;
    rendererBackEnd_BeginPaint(255, 255, 255, 255);
    widget.frame(30, 40);
    EXPECT_EQ(framePixel(fltk_test::readDrawnFrame(0, 0, WindowW, WindowH), 40, 50), (Px{40, 0, 0, 255}));
    // ... until it invalidates: two repaints, the first one shown at once.
    widget.cache->invalidate();
    for (int i = 0; i < 4; ++i) {
        rendererBackEnd_BeginPaint(255, 255, 255, 255);
        widget.frame(60, 20);
        EXPECT_EQ(framePixel(fltk_test::readDrawnFrame(0, 0, WindowW, WindowH), 70, 30), (Px{90, 0, 0, 255})) << i;
    }
    EXPECT_EQ(widget.repaints, 4);

    // Dropped viewport caches repaint every off-screen.
    ++fl_paint_cache_change_no;
    EXPECT_TRUE(widget.cache->needRepaint());
    rendererBackEnd_BeginPaint(255, 255, 255, 255);
    widget.frame(60, 20);
    EXPECT_EQ(widget.repaints, 5);
}

TEST_F(OffScreenWindowTest, FlushUploadsAndDrawsOnceForTheWholeScope)
{
    adt::UniquePtr<paint::OffScreen> owner;
    Fl_Texture* shown = nullptr;
    paint::Painter* before = paint::draw;
    {
        paint::OffScreenDraw scope(owner, 10, 10, 30, 30);
        ASSERT_TRUE(owner);
        gui::set_full_color(0, 0, 200, 128);
        paint::draw->fillRect(SDL_Rect{10, 10, 30, 30});
        scope.flush();
        EXPECT_EQ(paint::draw, before);
        ASSERT_TRUE(owner->texture);
        shown = owner->texture.get();
        EXPECT_EQ(owner->drawnCount, owner->changeCount);
        EXPECT_EQ(owner->flushedCount, 0);
    }
    EXPECT_EQ(owner->texture.get(), shown);
    EXPECT_EQ(paint::draw, before);
    // Drawn once: the translucent blue blended over white a single time.
    const fltk_test::Frame f = fltk_test::readDrawnFrame(0, 0, WindowW, WindowH);
    const Px once{overWhite(0, 128), overWhite(0, 128), overWhite(200, 128), 255};
    for (const auto& p : {std::pair{10, 10}, std::pair{39, 39}, std::pair{25, 20}}) {
        const Px actual = framePixel(f, p.first, p.second);
        EXPECT_NEAR(actual.r, once.r, 1) << actual;
        EXPECT_NEAR(actual.g, once.g, 1) << actual;
        EXPECT_NEAR(actual.b, once.b, 1) << actual;
    }
    EXPECT_EQ(framePixel(f, 40, 40), (Px{255, 255, 255, 255}));
    EXPECT_EQ(framePixel(f, 9, 9), (Px{255, 255, 255, 255}));
}

TEST_F(OffScreenWindowTest, AtPixelWidthTwoTheTextureCoversTheDeviceRectangle)
{
    fl_pixel_width = 2;
    adt::UniquePtr<paint::OffScreen> owner;
    {
        paint::OffScreenDraw scope(owner, 10, 10, 20, 20);
        gui::set_full_color(0, 120, 0, 255);
        paint::draw->fillRect(SDL_Rect{15, 15, 5, 5});
    }
    owner->draw(10, 10);
    const fltk_test::Frame f = fltk_test::readDrawnFrame(0, 0, WindowW, WindowH);
    int green = 0;
    for (int y = 20; y < 60; ++y)
        for (int x = 20; x < 60; ++x) {
            const bool inside = x >= 30 && x < 40 && y >= 30 && y < 40;
            const Px expected = inside ? Px{0, 120, 0, 255} : Px{255, 255, 255, 255};
            ASSERT_EQ(framePixel(f, x, y), expected) << x << ", " << y;
            green += inside;
        }
    EXPECT_EQ(green, 100);
}

TEST_F(OffScreenWindowTest, ScopesReuseTheirSurfaceAndNestInReverse)
{
    adt::UniquePtr<paint::OffScreen> outer, inner;
    paint::Painter* screen = paint::draw;
    {
        paint::OffScreenDraw a(outer, 0, 0, 40, 40);
        EXPECT_EQ(paint::draw, outer.get());
        {
            paint::OffScreenDraw b(inner, 5, 5, 10, 10);
            EXPECT_EQ(paint::draw, inner.get());
        }
        EXPECT_EQ(paint::draw, outer.get());
        EXPECT_TRUE(inner->texture);
        EXPECT_FALSE(outer->texture);
    }
    EXPECT_EQ(paint::draw, screen);
    EXPECT_TRUE(outer->texture);

    // The same size reuses the off-screen, repainted from scratch without
    // its old texture; another size replaces it.
    paint::OffScreen* kept = outer.get();
    gui::set_full_color(0, 0, 0, 255);
    outer->fillRect(SDL_Rect{0, 0, 40, 40});
    {
        paint::OffScreenDraw again(outer, 7, 8, 40, 40);
        EXPECT_EQ(outer.get(), kept);
        EXPECT_FALSE(outer->texture);
        EXPECT_EQ(outer->originX, 7);
        EXPECT_EQ(outer->originY, 8);
        EXPECT_EQ(surfacePixel(outer->surface->surface(), 20, 20), Cleared);
        // Starting again over a new rectangle inside the scope still ends on
        // the painter that was current before it.
        again.init(0, 0, 12, 12);
        EXPECT_EQ(paint::draw, outer.get());
        EXPECT_EQ(outer->surface->surface()->w, 12);
    }
    EXPECT_EQ(paint::draw, screen);

    // A new pixel width asks for a repaint and the next scope builds a
    // surface twice as wide and high.
    TestWidget widget(3, 4, 25, 15);
    adt::UniquePtr<paint::OffScreen> cache;
    { paint::OffScreenDraw first(cache, widget); }
    cache->draw(widget.x(), widget.y());
    { paint::OffScreenDraw second(cache, widget); }
    EXPECT_FALSE(cache->needRepaint());
    fl_pixel_width = 2;
    EXPECT_TRUE(cache->needRepaint());
    {
        paint::OffScreenDraw third(cache, widget);
        EXPECT_EQ(cache->surface->surface()->w, 50);
        EXPECT_EQ(cache->surface->surface()->h, 30);
        EXPECT_EQ(cache->creationPixelWidth, 2);
    }
}

TEST_F(OffScreenWindowTest, TextComesFromTheTextTextureAtTheBaseline)
{
    for (int pw : {1, 2}) {
        SCOPED_TRACE(pw);
        fl_pixel_width = pw;
        paint::OffScreen os(-10, -20, 120, 60);
        os.clear();
        gui::set_full_color(0, 90, 0, 255);
        os.text("Жук", int(std::strlen("Жук")), 0, 0);
        FontTexture* texture = textureCache.getTexture(
            FontCacheItem(adt::LongString("Жук"), sdl_currentFont, FontCacheItem::packColor(0, 90, 0, 255)), 1.0);
        ASSERT_TRUE(texture->surface);
        SDL_Surface* text = texture->surface->surface();
        // The texture's top-left lands at the device position of (0, 0)
        // less the ascent; solid text pixels come out as they are.
        const int left = 10 * pw, top = 20 * pw - sdl_currentFont->ascent;
        int solid = 0;
        SDL_Surface* s = os.surface->surface();
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x) {
                const bool inside = x >= left && y >= top && x < left + text->w && y < top + text->h;
                const Px t = inside ? surfacePixel(text, x - left, y - top) : Px{0, 0, 0, 0};
                const Px actual = surfacePixel(s, x, y);
                if (t.a == 0) {
                    ASSERT_EQ(actual, Cleared) << x << ", " << y;
                }
                if (t.a == 255) {
                    ASSERT_EQ(actual, (Px{0, 90, 0, 255})) << x << ", " << y;
                    ++solid;
                }
            }
        EXPECT_GT(solid, 10);
        EXPECT_EQ(fl_pixel_width, pw);
    }
}

TEST_F(OffScreenWindowTest, ClippedTextIsCutByTheClipRectangle)
{
    paint::OffScreen os(0, 0, 100, 40);
    os.clear();
    gui::set_full_color(0, 0, 0, 255);
    os.clip(0, 0, 12, 40);
    os.text("Шалаш", int(std::strlen("Шалаш")), 2, 25);
    const Box b = inkBox(os.surface->surface());
    ASSERT_FALSE(b.empty());
    EXPECT_LE(b.x2, 11);
    // The surface's own clip is whole again afterwards.
    SDL_Rect clip;
    SDL_GetClipRect(os.surface->surface(), &clip);
    EXPECT_EQ(clip.w, 100);
    EXPECT_EQ(clip.h, 40);
    os.unclip();
    os.text("Шалаш", int(std::strlen("Шалаш")), 2, 25);
    EXPECT_GT(inkBox(os.surface->surface()).x2, 20);
}

TEST_F(OffScreenWindowTest, InPlaceTextIsRasterisedWhereTheTextureWouldBe)
{
    adt::UniquePtr<paint::OffScreen> owner;
    Box inPlace, copied, turned;
    const char* word = "Съешь";
    const int n = int(std::strlen(word));
    {
        paint::OffScreenDraw scope(owner, 0, 0, 120, 80);
        scope.setInplaceText();
        gui::set_full_color(20, 20, 20, 255);
        paint::draw->text(word, n, 10, 30);
        inPlace = inkBox(owner->surface->surface());
    }
    EXPECT_TRUE(owner->inplaceText);
    {
        paint::OffScreenDraw scope(owner, 0, 0, 120, 80);
        EXPECT_TRUE(owner->inplaceText);
        // The turned form takes the texture whatever the flag says.
        paint::draw->text(90, word, n, 60, 40);
        turned = inkBox(owner->surface->surface());
    }
    paint::OffScreen plain(0, 0, 120, 80);
    plain.clear();
    gui::set_full_color(20, 20, 20, 255);
    plain.text(word, n, 10, 30);
    copied = inkBox(plain.surface->surface());

    ASSERT_FALSE(inPlace.empty());
    ASSERT_FALSE(copied.empty());
    EXPECT_NEAR(inPlace.x1, copied.x1, 1);
    EXPECT_NEAR(inPlace.y1, copied.y1, 1);
    EXPECT_NEAR(inPlace.x2, copied.x2, 1);
    EXPECT_NEAR(inPlace.y2, copied.y2, 1);
    // A quarter clockwise: the texture's width runs down from (60, 40 less
    // the ascent), its height to the right of x.
    ASSERT_FALSE(turned.empty());
    EXPECT_GT(turned.y2 - turned.y1, turned.x2 - turned.x1);
    EXPECT_NEAR(turned.y2 - turned.y1, copied.x2 - copied.x1, 2);
    EXPECT_GE(turned.x1, 60);
    EXPECT_GE(turned.y1, 40 - sdl_currentFont->ascent);
}

} // namespace
