// The off-screen painter's pixels: what each operation writes into the
// surface, read straight from its memory. Areas of anti-aliased shapes are
// checked against the geometry (the alpha of a pixel that was transparent is
// its coverage), exact pixels where the shape is on whole pixels.
#include "thinclient/gui/gui_paint_offscreen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <ostream>
#include <vector>

#include <SDL.h>

#include "adt/adt_array.h"
#include "adt/adt_path.h"
#include "font_registry_support.h"
#include "gui_test_fonts.h"
#include "support/temp_dir.h"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_font.h"
#include "thinclient/gui/fltk/fltk_sdl2_timeout.h"
#include "thinclient/gui/fltk/paint_services.h"
#include "thinclient/gui/font_manager.h"
#include "thinclient/gui/fltk/fltk_sdl2_gl.h"
#include "thinclient/gui/gui_agg_draw.h"

namespace {

struct Px {
    uint8_t r, g, b, a;
    bool operator==(const Px&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Px& p)
{
    return out << "(" << int(p.r) << ", " << int(p.g) << ", " << int(p.b) << ", " << int(p.a) << ")";
}

constexpr Px Cleared{255, 255, 255, 0};
constexpr double Pi = 3.14159265358979323846;

Px at(SDL_Surface* s, int x, int y)
{
    const uint32_t v = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch)[x];
    return Px{uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), uint8_t(v >> 24)};
}

Px at(const paint::OffScreen& os, int x, int y)
{
    return at(os.surface->surface(), x, y);
}

// A 32-bit image whose pixel (x, y) is given.
adt::SharedPtr<gui::SdlSurface> makeImage(int w, int h, const std::function<Px(int, int)>& pixel)
{
    SDL_Surface* s = SDL_CreateRGBSurface(0, w, h, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Px p = pixel(x, y);
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch)[x] =
                uint32_t(p.a) << 24 | uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b;
        }
    return adt::makeShared<gui::SdlSurface>(s);
}

// Every pixel: what map() names, cleared where it names nothing.
void expectPixels(const paint::OffScreen& os, const std::function<std::optional<Px>(int, int)>& map)
{
    SDL_Surface* s = os.surface->surface();
    int differences = 0;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            const Px expected = map(x, y).value_or(Cleared);
            const Px actual = at(os, x, y);
            if (actual != expected && ++differences <= 6)
                ADD_FAILURE() << "(" << x << ", " << y << ") is " << actual << ", expected " << expected;
        }
    EXPECT_EQ(differences, 0);
}

// Every pixel: the colour where covered, cleared elsewhere.
void expectOnly(const paint::OffScreen& os, const std::function<bool(int, int)>& covered, Px colour)
{
    SDL_Surface* s = os.surface->surface();
    int differences = 0;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            const Px expected = covered(x, y) ? colour : Cleared;
            const Px actual = at(os, x, y);
            if (actual != expected && ++differences <= 6)
                ADD_FAILURE() << "(" << x << ", " << y << ") is " << actual << ", expected " << expected;
        }
    EXPECT_EQ(differences, 0);
}

// The covered area in pixels: on a transparent surface the alpha a
// shape leaves is its coverage.
double area(const paint::OffScreen& os)
{
    SDL_Surface* s = os.surface->surface();
    double sum = 0;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            sum += at(os, x, y).a;
    return sum / 255.0;
}

int touched(const paint::OffScreen& os, const std::function<bool(int, int)>& where)
{
    SDL_Surface* s = os.surface->surface();
    int n = 0;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            n += where(x, y) && at(os, x, y) != Cleared;
    return n;
}

class OffScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fl_pixel_width = 1;
        fl_global_alpha = 255;
        gui::set_full_color(0, 0, 0, 255);
    }
    void TearDown() override
    {
        fl_pixel_width = 1;
    }

    // A cleared off-screen; the canvas is the surface's, so sizes are device pixels.
    static std::unique_ptr<paint::OffScreen> cleared(int x, int y, int w, int h)
    {
        auto os = std::make_unique<paint::OffScreen>(x, y, w, h);
        os->clear();
        return os;
    }

};

constexpr Px Black{0, 0, 0, 255};

// --- Surface and change tracking ---

TEST_F(OffScreenTest, SurfaceIsDeviceSizedArgbAndClearsToTransparentWhite)
{
    fl_pixel_width = 2;
    paint::OffScreen os(5, 7, 10, 3);
    ASSERT_TRUE(os.surface);
    SDL_Surface* s = os.surface->surface();
    EXPECT_EQ(s->w, 20);
    EXPECT_EQ(s->h, 6);
    EXPECT_EQ(s->format->format, SDL_PIXELFORMAT_ARGB8888);
    EXPECT_EQ(os.creationPixelWidth, 2);
    EXPECT_EQ(os.lineWidth, 1.0);
    EXPECT_FALSE(os.onScreen);
    os.clear();
    EXPECT_FALSE(os.texture);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(at(os, x, y), Cleared) << x << ", " << y;
}

TEST_F(OffScreenTest, WithoutSizeThereIsNoSurfaceAndEveryCallDrawsNothing)
{
    for (const auto& size : {std::pair{0, 5}, std::pair{5, 0}, std::pair{-1, -1}}) {
        paint::OffScreen os(0, 0, size.first, size.second);
        EXPECT_FALSE(os.surface);
        EXPECT_FALSE(os.canvas);
        const SDL_Point points[] = {{0, 0}, {3, 3}, {0, 3}};
        os.line(0, 0, 5, 5);
        os.fillRect(SDL_Rect{0, 0, 5, 5});
        os.polygone(points, 3);
        os.arc(0, 0, 5, 5, 0, 360, true);
        os.clip(0, 0, 2, 2);
        os.image(makeImage(2, 2, [](int, int) { return Black; }), 0, 0, 90);
        os.text("x", 1, 0, 0);
        os.init();
        EXPECT_FALSE(os.surface);
        os.flush();
        EXPECT_FALSE(os.texture);
        os.draw(4, 6);
        EXPECT_EQ(os.originX, 4);
        EXPECT_EQ(os.originY, 6);
        EXPECT_EQ(os.drawnCount, os.changeCount);
    }
}

TEST_F(OffScreenTest, NeedRepaintIsATwoFrameHandshake)
{
    // A widget's frame: repaint when asked, then draw. The upload of an
    // off-screen without pixels only moves the counters, as with pixels.
    paint::OffScreen os(0, 0, 0, 0);
    int repaints = 0;
    const auto frame = [&] {
        if (os.needRepaint()) {
            ++repaints;
            os.flush();
        }
        os.draw(0, 0);
    };
    for (int i = 0; i < 5; ++i)
        frame();
    EXPECT_EQ(repaints, 2);
    EXPECT_FALSE(os.needRepaint());
    os.invalidate();
    EXPECT_TRUE(os.needRepaint());
    for (int i = 0; i < 5; ++i)
        frame();
    EXPECT_EQ(repaints, 4);

    ++fl_paint_cache_change_no;
    EXPECT_TRUE(os.needRepaint());
    frame();
    EXPECT_FALSE(os.needRepaint());
    EXPECT_EQ(repaints, 5);

    fl_pixel_width = 2;
    EXPECT_TRUE(os.needRepaint());
    fl_pixel_width = 1;
    EXPECT_FALSE(os.needRepaint());
    fl_paint_cache_change_no = 0;
}

TEST_F(OffScreenTest, ScopeOverAnEmptyRectangleEmptiesTheOwnerAndLeavesThePainter)
{
    adt::UniquePtr<paint::OffScreen> owner(new paint::OffScreen(0, 0, 0, 0));
    paint::Painter* before = paint::draw;
    {
        paint::OffScreenDraw scope(owner, 3, 3, 0, 10);
        EXPECT_FALSE(owner);
        EXPECT_EQ(paint::draw, before);
        scope.setInplaceText();
        scope.flush();
        EXPECT_EQ(paint::draw, before);
    }
    EXPECT_FALSE(owner);
    EXPECT_EQ(paint::draw, before);
}

TEST_F(OffScreenTest, InitMakesASurfaceAtTheCurrentPixelWidth)
{
    paint::OffScreen os(0, 0, 4, 3);
    fl_pixel_width = 3;
    EXPECT_TRUE(os.needRepaint());
    os.init();
    ASSERT_TRUE(os.surface);
    EXPECT_EQ(os.surface->surface()->w, 12);
    EXPECT_EQ(os.surface->surface()->h, 9);
    EXPECT_EQ(os.creationPixelWidth, 3);
}

TEST_F(OffScreenTest, AnImageTakenFromTheSurfaceOutlivesTheOffScreen)
{
    adt::SharedPtr<gui::SdlSurface> kept;
    {
        paint::OffScreen os(0, 0, 3, 3);
        os.clear();
        gui::set_full_color(10, 20, 30, 255);
        os.fillRect(SDL_Rect{0, 0, 3, 3});
        kept = os.surface;
    }
    ASSERT_NE(kept->surface(), nullptr);
    EXPECT_EQ(at(kept->surface(), 2, 2), (Px{10, 20, 30, 255}));
}

// --- Clipping ---

TEST_F(OffScreenTest, ClipLimitsAntiAliasedDrawingToItsDevicePixels)
{
    fl_pixel_width = 2;
    auto os = cleared(0, 0, 20, 20);
    os->clip(0, 0, 10, 10);
    EXPECT_TRUE(os->clipped);
    EXPECT_EQ(os->clipRect.w, 20);
    EXPECT_EQ(os->clipX2, 20);
    os->fillQuad(-5, -5, 30, -5, 30, 30, -5, 30);
    expectOnly(*os, [](int x, int y) { return x < 20 && y < 20; }, Black);

    // Moved by the origin, and lifted by unclip.
    os = cleared(3, 3, 20, 20);
    os->clip(5, 5, 2, 2);
    os->fillQuad(-5, -5, 30, -5, 30, 30, -5, 30);
    expectOnly(*os, [](int x, int y) { return x >= 4 && x < 8 && y >= 4 && y < 8; }, Black);
    os->unclip();
    EXPECT_FALSE(os->clipped);
    os->fillQuad(-5, -5, 30, -5, 30, 30, -5, 30);
    expectOnly(*os, [](int, int) { return true; }, Black);
}

TEST_F(OffScreenTest, AClipOffTheSurfaceDrawsNothingAntiAliased)
{
    auto os = cleared(0, 0, 10, 10);
    os->clip(20, 20, 5, 5);
    os->fillQuad(-5, -5, 30, -5, 30, 30, -5, 30);
    os->line(0, 0, 9, 9);
    os->point(1, 1);
    gui::set_full_color(0, 0, 0, 100);
    os->fillRect(SDL_Rect{0, 0, 10, 10});
    expectOnly(*os, [](int, int) { return false; }, Black);
}

// --- Lines, points, rectangles ---

TEST_F(OffScreenTest, StraightOneWideLinesCoverBothEndPixelsExactly)
{
    auto os = cleared(0, 0, 16, 16);
    os->line(0, 0, 10, 0);
    os->line(14, 2, 14, 12);
    expectOnly(*os, [](int x, int y) { return (y == 0 && x <= 10) || (x == 14 && y >= 2 && y <= 12); }, Black);

    // The same pixels through the device-pixel form.
    auto other = cleared(5, 5, 16, 16);
    other->internal_line(0, 0, 10, 0);
    other->internal_line(14, 2, 14, 12);
    expectOnly(*other, [](int x, int y) { return (y == 0 && x <= 10) || (x == 14 && y >= 2 && y <= 12); },
               Black);
}

TEST_F(OffScreenTest, StrokeCoverageIsTheAreaOfTheStrokeWithSquareCaps)
{
    struct Case {
        int pixelWidth;
        double lineWidth;
    };
    const Case cases[] = {{1, 1.0}, {1, 3.0}, {2, 1.0}, {2, 2.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pixelWidth);
        SCOPED_TRACE(c.lineWidth);
        fl_pixel_width = c.pixelWidth;
        auto os = cleared(-2, -2, 20, 14);
        os->lineWidth = c.lineWidth;
        os->line(0, 0, 10, 5);
        // The device length of the segment, lengthened by half the width at
        // each end; the width is in device pixels at every pixel width.
        const double length = std::hypot(10.0, 5.0) * c.pixelWidth;
        const double expected = (length + c.lineWidth) * c.lineWidth;
        EXPECT_NEAR(area(*os), expected, expected * 0.02);
        // Slanted: anti-aliased, so some pixels are partly covered.
        EXPECT_GT(touched(*os, [&](int x, int y) { return at(*os, x, y).a > 0 && at(*os, x, y).a < 255; }), 5);
    }
}

TEST_F(OffScreenTest, RectIsTheOutlineOnTheInnerEdge)
{
    for (int pw : {1, 2}) {
        SCOPED_TRACE(pw);
        fl_pixel_width = pw;
        auto os = cleared(-1, -1, 14, 14);
        os->rect(SDL_Rect{0, 0, 10, 10});
        const int lo = pw, hi = 11 * pw - 1;
        expectOnly(*os,
                   [&](int x, int y) {
                       const bool inside = x >= lo && x <= hi && y >= lo && y <= hi;
                       return inside && (x == lo || x == hi || y == lo || y == hi);
                   },
                   Black);
    }
}

TEST_F(OffScreenTest, PointReplacesAllFourBytesInsideTheClip)
{
    auto os = cleared(0, 0, 6, 6);
    gui::set_full_color(200, 100, 50, 255);
    os->fillRect(SDL_Rect{0, 0, 6, 6});
    gui::set_full_color(1, 2, 3, 40);
    os->point(2, 3);
    EXPECT_EQ(at(*os, 2, 3), (Px{1, 2, 3, 40}));
    os->clip(0, 0, 2, 2);
    os->point(4, 4);
    os->point(1, 1);
    EXPECT_EQ(at(*os, 4, 4), (Px{200, 100, 50, 255}));
    EXPECT_EQ(at(*os, 1, 1), (Px{1, 2, 3, 40}));
    // Off the surface nothing is written.
    os->unclip();
    os->point(-1, 0);
    os->point(6, 6);
}

TEST_F(OffScreenTest, LinesDrawCompletePairsOnly)
{
    auto os = cleared(0, 0, 12, 12);
    const SDL_Point three[] = {{0, 0}, {5, 0}, {5, 8}};
    os->lines(three, 3);
    expectOnly(*os, [](int x, int y) { return y == 0 && x <= 5; }, Black);

    os = cleared(0, 0, 12, 12);
    adt::Array<SDL_Point, true> four;
    four.pushBack(SDL_Point{0, 0});
    four.pushBack(SDL_Point{5, 0});
    four.pushBack(SDL_Point{2, 3});
    four.pushBack(SDL_Point{2, 9});
    os->lines(four);
    expectOnly(*os, [](int x, int y) { return (y == 0 && x <= 5) || (x == 2 && y >= 3 && y <= 9); }, Black);

    os = cleared(0, 0, 12, 12);
    os->lines(three, 0);
    os->polylineStrip(three, 0);
    os->polylineLoop(three, 0);
    os->polygone(three, 0);
    expectOnly(*os, [](int, int) { return false; }, Black);
}

TEST_F(OffScreenTest, StripsAndLoopsFollowTheirPoints)
{
    const SDL_Point corners[] = {{1, 1}, {8, 1}, {8, 6}, {1, 6}};
    auto os = cleared(0, 0, 12, 12);
    os->polylineStrip(corners, 4);
    expectOnly(*os, [](int x, int y) { return (y == 1 && x >= 1 && x <= 8) || (x == 8 && y >= 1 && y <= 6) ||
                                              (y == 6 && x >= 1 && x <= 8); },
               Black);
    os = cleared(0, 0, 12, 12);
    os->polylineLoop(corners, 4, 2, 3);
    expectOnly(*os,
               [](int x, int y) {
                   const bool inside = x >= 3 && x <= 10 && y >= 4 && y <= 9;
                   return inside && (x == 3 || x == 10 || y == 4 || y == 9);
               },
               Black);
}

// --- Rectangle fills and blending ---

TEST_F(OffScreenTest, RectangleFillsTouchTheSamePixelsAtEveryAlpha)
{
    for (int pw : {1, 2}) {
        SCOPED_TRACE(pw);
        fl_pixel_width = pw;
        auto opaque = cleared(-1, -1, 10, 10);
        gui::set_full_color(10, 20, 30, 255);
        opaque->fillRect(SDL_Rect{1, 2, 4, 3});
        const auto inside = [pw](int x, int y) { return x >= 2 * pw && x < 6 * pw && y >= 3 * pw && y < 6 * pw; };
        expectOnly(*opaque, inside, Px{10, 20, 30, 255});

        // A transparent pixel takes the colour with the colour's alpha.
        auto half = cleared(-1, -1, 10, 10);
        gui::set_full_color(10, 20, 30, 128);
        half->fillRect(SDL_Rect{1, 2, 4, 3});
        expectOnly(*half, inside, Px{10, 20, 30, 128});

        auto none = cleared(-1, -1, 10, 10);
        gui::set_full_color(10, 20, 30, 0);
        none->fillRect(SDL_Rect{1, 2, 4, 3});
        expectOnly(*none, [](int, int) { return false; }, Black);
    }
}

TEST_F(OffScreenTest, TranslucentColourBlendsByThePixelFormatsRule)
{
    auto os = cleared(0, 0, 4, 1);
    gui::set_full_color(200, 100, 50, 255);
    os->fillRect(SDL_Rect{0, 0, 2, 1});
    gui::set_full_color(200, 100, 50, 64);
    os->fillRect(SDL_Rect{1, 0, 2, 1});
    gui::set_full_color(0, 0, 255, 128);
    os->fillRect(SDL_Rect{0, 0, 4, 1});
    // Opaque under the colour: (d·256 + 128·(s − d)) >> 8, alpha stays 255.
    EXPECT_EQ(at(*os, 0, 0), (Px{100, 50, 152, 255}));
    // Alpha 64 under it: the same mix of colour, alpha 128 + 64 − (128·64 + 255) >> 8.
    EXPECT_EQ(at(*os, 2, 0), (Px{100, 50, 152, 160}));
    // Transparent under it: the colour as it is.
    EXPECT_EQ(at(*os, 3, 0), (Px{0, 0, 255, 128}));
}

TEST_F(OffScreenTest, OpaqueFillsFollowTheToolkitClipAndTranslucentOnesTheCanvas)
{
    auto os = cleared(10, 10, 10, 10);
    paint::draw = os.get();
    // Inside a drawing scope the toolkit's clip stack reaches the off-screen.
    fl_push_clip(12, 13, 3, 2);
    EXPECT_TRUE(os->clipped);
    gui::set_full_color(0, 0, 0, 255);
    os->fillRect(SDL_Rect{10, 10, 10, 10});
    gui::set_full_color(0, 0, 0, 128);
    os->fillRect(SDL_Rect{10, 10, 10, 10});
    fl_pop_clip();
    EXPECT_FALSE(os->clipped);
    paint::draw = &backEnd_Painter;
    const auto inside = [](int x, int y) { return x >= 2 && x < 5 && y >= 3 && y < 5; };
    expectOnly(*os, inside, Px{0, 0, 0, 255});

    // Clipped by the off-screen alone, an opaque fill is cut by nothing the
    // toolkit knows, a translucent one by the canvas's box.
    os = cleared(0, 0, 6, 6);
    os->clip(0, 0, 2, 2);
    gui::set_full_color(9, 9, 9, 128);
    os->fillRect(SDL_Rect{0, 0, 6, 6});
    expectOnly(*os, [](int x, int y) { return x < 2 && y < 2; }, Px{9, 9, 9, 128});
}

TEST_F(OffScreenTest, SelectionRectRows)
{
    struct Case {
        Px colour;
        int pixelWidth;
        std::vector<Px> rows;  // from the top row down
    };
    const Case cases[] = {
        {{100, 100, 50, 255}, 1, {{100, 100, 50, 255}, {100, 100, 50, 255}, {91, 94, 50, 255}, {82, 89, 50, 255}}},
        // Dark colours stop at 0.
        {{10, 10, 10, 255}, 1, {{10, 10, 10, 255}, {10, 10, 10, 255}, {1, 4, 10, 255}, {0, 0, 10, 255}}},
        // At pixel width 2 one row and one column more at the top and left;
        // n = 3·2 + 1 = 7 rows below the top.
        {{70, 70, 70, 255},
         2,
         {{70, 70, 70, 255},
          {70, 70, 70, 255},
          {66, 67, 70, 255},
          {62, 65, 70, 255},
          {58, 63, 70, 255},
          {54, 60, 70, 255},
          {50, 58, 70, 255},
          {46, 56, 70, 255}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pixelWidth);
        fl_pixel_width = c.pixelWidth;
        const int pw = c.pixelWidth;
        auto os = cleared(0, 0, 8, 6);
        gui::set_full_color(c.colour.r, c.colour.g, c.colour.b, 99);
        os->selectionRect(SDL_Rect{1, 1, 4, 3});
        const int left = pw - (pw - 1), right = 5 * pw, top = pw - (pw - 1);
        ASSERT_EQ(int(c.rows.size()), 4 * pw - top + 1);
        for (int y = 0; y < 6 * pw; ++y)
            for (int x = 0; x < 8 * pw; ++x) {
                const bool in = x >= left && x <= right && y >= top && y < top + int(c.rows.size());
                ASSERT_EQ(at(*os, x, y), in ? c.rows[size_t(y - top)] : Cleared) << x << ", " << y;
            }
        // The toolkit colour is left at the last row's, made opaque.
        EXPECT_EQ((Px{fl_color_r, fl_color_g, fl_color_b, fl_color_a}), c.rows.back());
    }
    auto os = cleared(0, 0, 8, 6);
    os->selectionRect(SDL_Rect{1, 1, 4, 0});
    expectOnly(*os, [](int, int) { return false; }, Black);
}

// --- Filled shapes and primitives ---

TEST_F(OffScreenTest, PrimitivesByKind)
{
    int points[] = {1, 1, 8, 1, 1, 8, 8, 8};
    const auto oneOf = [&](paint::Primitive kind, int n, int dx = 0, int dy = 0) {
        auto os = cleared(0, 0, 12, 12);
        os->primitive(kind, points, n, dx, dy);
        return os;
    };
    // Strips of 3 and fans draw nothing.
    EXPECT_EQ(area(*oneOf(paint::LineStrip, 4)), 0);
    EXPECT_EQ(area(*oneOf(paint::TriangleFan, 4)), 0);
    EXPECT_EQ(area(*oneOf(paint::TriangleStrip, 2)), 0);
    EXPECT_EQ(area(*oneOf(paint::Triangles, 2)), 0);

    // Kind 5 with four points: triangles (0, 1, 2) and (1, 2, 3), the
    // square between the pixel centres 1.5 and 8.5. Each is blended on its
    // own, so the pixels of the shared diagonal stay a little translucent.
    auto strip = oneOf(paint::TriangleStrip, 4);
    EXPECT_GT(area(*strip), 47);
    EXPECT_LT(area(*strip), 49.05);
    EXPECT_EQ(at(*strip, 2, 3), Black);
    EXPECT_EQ(at(*strip, 7, 6), Black);
    EXPECT_GT(at(*strip, 2, 7).a, 128);
    EXPECT_LT(at(*strip, 2, 7).a, 255);
    // Kind 4: one triangle, the incomplete rest ignored.
    auto triangles = oneOf(paint::Triangles, 4);
    EXPECT_NEAR(area(*triangles), 24.5, 0.5);
    EXPECT_EQ(at(*triangles, 7, 7), Cleared);

    auto dots = oneOf(paint::Points, 4, 1, 2);
    expectOnly(*dots, [](int x, int y) { return (x == 2 || x == 9) && (y == 3 || y == 10); }, Black);
    auto segments = oneOf(paint::Lines, 3);
    expectOnly(*segments, [](int x, int y) { return y == 1 && x >= 1 && x <= 8; }, Black);
    auto loop = oneOf(paint::LineLoop, 3, 1, 0);
    EXPECT_EQ(at(*loop, 2, 1), Black);
    EXPECT_EQ(at(*loop, 6, 1), Black);
    EXPECT_EQ(at(*loop, 2, 5), Black);
    EXPECT_EQ(at(*loop, 4, 4), Cleared);
    EXPECT_GT(at(*loop, 5, 5).a, 0);  // the slanted closing edge x + y = 11
}

TEST_F(OffScreenTest, FilledShapesCoverTheirArea)
{
    struct Case {
        const char* name;
        std::function<void(paint::OffScreen&)> draw;
        double area;
    };
    const SDL_Point star[] = {{10, 0}, {13, 7}, {20, 8}, {14, 12}, {16, 20}, {10, 15}, {4, 20}, {6, 12}, {0, 8}, {7, 7}};
    const Case cases[] = {
        {"triangle", [](paint::OffScreen& os) { os.fillTriangle(0, 0, 10, 0, 0, 10); }, 50},
        {"quad", [](paint::OffScreen& os) { os.fillQuad(0, 0, 10, 0, 10, 6, 0, 6); }, 60},
        // A self-crossing quadrilateral in the given order: two triangles.
        {"crossed quad", [](paint::OffScreen& os) { os.fillQuad(0, 0, 10, 10, 10, 0, 0, 10); }, 50},
        {"polygone",
         [&](paint::OffScreen& os) { os.polygone(star, 10); },
         // The shoelace area of the star's outline.
         [&] {
             double a = 0;
             for (int i = 0; i < 10; ++i) {
                 const SDL_Point& p = star[i];
                 const SDL_Point& q = star[(i + 1) % 10];
                 a += double(p.x) * q.y - double(q.x) * p.y;
             }
             return std::abs(a) / 2;
         }()},
        // Filled, then outlined: half a pixel wider all round.
        {"triangle outlined", [](paint::OffScreen& os) { os.triangle(0, 0, 10, 0, 0, 10); },
         50 + (10 + 10 + std::sqrt(200.0)) * 0.5 + 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto os = cleared(-2, -2, 26, 26);
        c.draw(*os);
        EXPECT_NEAR(area(*os), c.area, c.area * 0.03);
    }
}

// --- Arcs ---

TEST_F(OffScreenTest, ArcsAreCircularAndEllipsesElliptical)
{
    // The box (0, 0, 20, 10) drawn with the origin at (-5, -5): its centre
    // is the surface point (15.5, 10.5).
    const double cx = 15.5, cy = 10.5;
    const double r = std::sqrt((9.5 * 9.5 + 4.5 * 4.5) / 2);
    ASSERT_NEAR(r, 7.43, 0.005);
    const double a = 9.75, b = 4.75;
    struct Case {
        const char* name;
        std::function<void(paint::OffScreen&)> draw;
        double area;
    };
    const Case cases[] = {
        {"quarter disc through the centre", [](paint::OffScreen& os) { os.arc(0, 0, 20, 10, 0, 90, true); },
         Pi * r * r / 4},
        {"full disc", [](paint::OffScreen& os) { os.arc(0, 0, 20, 10, 0, 360, true); }, Pi * r * r},
        {"upper half ellipse", [](paint::OffScreen& os) { os.ellipse(0, 0, 20, 10, 0, 180, true); },
         Pi * a * b / 2},
        {"segment between quarter arc and chord",
         [](paint::OffScreen& os) { os.ellipse(0, 0, 20, 10, 0, 90, true); }, a * b * (Pi / 4 - 0.5)},
        {"full ellipse", [](paint::OffScreen& os) { os.ellipse(0, 0, 20, 10, 0, 360, true); }, Pi * a * b},
        // Stroked: the length times the width, plus the square caps.
        {"quarter circle stroked", [](paint::OffScreen& os) { os.arc(0, 0, 20, 10, 0, 90, false); },
         Pi * r / 2 + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto os = cleared(-5, -5, 32, 22);
        c.draw(*os);
        EXPECT_NEAR(area(*os), c.area, c.area * 0.03);
    }

    // The stroked quarter lies on the circle, up and to the right of the
    // centre, and never reaches where a quarter ellipse would end.
    auto os = cleared(-5, -5, 32, 22);
    os->arc(0, 0, 20, 10, 0, 90, false);
    EXPECT_EQ(touched(*os,
                      [&](int x, int y) {
                          const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
                          return std::abs(d - r) > 1.3 || x + 0.5 < cx - 1.3 || y + 0.5 > cy + 1.3;
                      }),
              0);
    // Where it crosses the row and the column of the centre, the one-pixel
    // stroke is shared by two pixels: the first at 22.43 to 23.43, the last
    // at 2.57 to 3.57.
    EXPECT_NEAR(at(*os, 22, 10).a + at(*os, 23, 10).a, 255, 3);
    EXPECT_NEAR(at(*os, 22, 10).a, 0.57 * 255, 4);
    EXPECT_NEAR(at(*os, 15, 2).a + at(*os, 15, 3).a, 255, 3);
    EXPECT_NEAR(at(*os, 15, 3).a, 0.57 * 255, 4);
    EXPECT_EQ(touched(*os, [](int x, int) { return x >= 24; }), 0);

    // A sweep of 0 draws nothing.
    os = cleared(-5, -5, 32, 22);
    os->arc(0, 0, 20, 10, 30, 0, true);
    os->ellipse(0, 0, 20, 10, 30, 0, false);
    EXPECT_EQ(area(*os), 0);
}

TEST_F(OffScreenTest, CircleArcsRunThroughTwoRPoints)
{
    // circleArc(0, 0, 5, 90, 90): from the top of the circle (5.5, 0.5) to
    // its left end (0.5, 5.5).
    auto os = cleared(0, 0, 12, 12);
    os->circleArc(0, 0, 5, 90, 90, false);
    EXPECT_GE(at(*os, 5, 0).a, 240);
    EXPECT_GE(at(*os, 0, 5).a, 240);
    EXPECT_EQ(touched(*os, [](int x, int y) { return x > 6 || y > 6; }), 0);
    // Nine chords of a quarter circle of radius 5, and the caps.
    double chords = 0;
    for (int i = 0; i < 9; ++i)
        chords += 2 * 5 * std::sin((Pi / 2 / 9) / 2);
    EXPECT_NEAR(area(*os), chords + 1, 0.4);

    // Filled: the quarter slice with its two radii drawn.
    os = cleared(0, 0, 12, 12);
    os->circleArc(0, 0, 5, 90, 90, true);
    for (int y = 0; y <= 5; ++y)
        EXPECT_EQ(at(*os, 5, y), Black) << y;
    for (int x = 0; x <= 5; ++x)
        EXPECT_EQ(at(*os, x, 5), Black) << x;
    EXPECT_EQ(at(*os, 3, 3), Black);
    EXPECT_EQ(touched(*os, [](int x, int y) { return x > 6 || y > 6; }), 0);
    EXPECT_EQ(at(*os, 0, 0), Cleared);

    os = cleared(0, 0, 12, 12);
    os->circleArc(0, 0, 0, 0, 90, true);
    EXPECT_EQ(area(*os), 0);
}

TEST_F(OffScreenTest, InvertedCircleArcFillsTowardsTheCornerBehindTheArc)
{
    struct Case {
        double start, sweep;
        int cornerX, cornerY;  // device pixel of the corner
    };
    // Square (0, 0, 10, 10): the corner on the side of the middle angle;
    // a middle angle above 360 counts from 0 again.
    const Case cases[] = {{0, 90, 10, 0}, {90, 90, 0, 0}, {180, 90, 0, 10}, {270, 90, 10, 10}, {370, 20, 10, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        auto os = cleared(0, 0, 12, 12);
        os->invertedCircleArc(0, 0, 5, c.start, c.sweep, true);
        EXPECT_EQ(at(*os, c.cornerX, c.cornerY), Black);
        EXPECT_EQ(at(*os, 10 - c.cornerX, 10 - c.cornerY), Cleared);
        EXPECT_EQ(at(*os, 5, 5), Cleared);
    }
    auto os = cleared(0, 0, 12, 12);
    os->invertedCircleArc(0, 0, 5, 90, 90, true);
    EXPECT_EQ(at(*os, 1, 1), Black);
    EXPECT_EQ(at(*os, 3, 3), Cleared);  // inside the circle
    for (int i = 0; i <= 5; ++i) {
        EXPECT_EQ(at(*os, i, 0), Black) << i;
        EXPECT_EQ(at(*os, 0, i), Black) << i;
    }
    // Inside the circle nothing, between it and the corner everything.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            const double d = std::hypot(x + 0.5 - 5.5, y + 0.5 - 5.5);
            if (d < 4.3 && x > 0 && y > 0) {
                EXPECT_EQ(at(*os, x, y), Cleared) << x << ", " << y;
            }
            if (d > 5.7) {
                EXPECT_EQ(at(*os, x, y), Black) << x << ", " << y;
            }
        }

    os = cleared(0, 0, 12, 12);
    os->invertedCircleArc(0, 0, 5, 90, 90, false);
    EXPECT_EQ(at(*os, 0, 0), Cleared);
    EXPECT_GE(at(*os, 5, 0).a, 240);
}

// --- Images ---

TEST_F(OffScreenTest, ImagesTurnByQuarters)
{
    // A 4 × 2 image, its pixels named A to H in reading order.
    const Px A{1, 0, 0, 255}, B{2, 0, 0, 255}, C{3, 0, 0, 255}, D{4, 0, 0, 255};
    const Px E{5, 0, 0, 255}, F{6, 0, 0, 255}, G{7, 0, 0, 255}, H{8, 0, 0, 255};
    const std::vector<std::vector<Px>> source = {{A, B, C, D}, {E, F, G, H}};
    const auto img = makeImage(4, 2, [&](int x, int y) { return source[size_t(y)][size_t(x)]; });
    struct Case {
        int angle;
        std::vector<std::vector<Px>> expected;
    };
    const Case cases[] = {
        {0, {{A, B, C, D}, {E, F, G, H}}},
        {90, {{E, A}, {F, B}, {G, C}, {H, D}}},
        {-270, {{E, A}, {F, B}, {G, C}, {H, D}}},
        {180, {{H, G, F, E}, {D, C, B, A}}},
        {270, {{D, H}, {C, G}, {B, F}, {A, E}}},
        {-90, {{D, H}, {C, G}, {B, F}, {A, E}}},
        {450, {{E, A}, {F, B}, {G, C}, {H, D}}},
        // Other angles are not turned.
        {45, {{A, B, C, D}, {E, F, G, H}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        auto os = cleared(10, 10, 8, 8);
        os->image(img, 11, 12, c.angle);
        expectPixels(*os, [&](int x, int y) -> std::optional<Px> {
            const int row = y - 2, column = x - 1;
            if (row < 0 || row >= int(c.expected.size()) || column < 0 || column >= int(c.expected[0].size()))
                return std::nullopt;
            return c.expected[size_t(row)][size_t(column)];
        });
    }
}

TEST_F(OffScreenTest, ImagesCoverLogicalPixelsAndUnscaledOnesDevicePixels)
{
    const Px A{10, 0, 0, 255}, B{20, 0, 0, 255}, C{30, 0, 0, 255}, D{40, 0, 0, 255};
    const auto img = makeImage(2, 2, [&](int x, int y) { return y == 0 ? (x == 0 ? A : B) : (x == 0 ? C : D); });
    const auto quadrant = [&](int x, int y, int left, int top, int cell) -> std::optional<Px> {
        const int cx = (x - left) / cell, cy = (y - top) / cell;
        if (x < left || y < top || cx > 1 || cy > 1)
            return std::nullopt;
        return cy == 0 ? (cx == 0 ? A : B) : (cx == 0 ? C : D);
    };

    // At pixel width 2 one image pixel covers one logical pixel: 2 × 2
    // device pixels, at the device position of (x, y).
    fl_pixel_width = 2;
    auto os = cleared(1, 1, 6, 6);
    os->image(img, 2, 3, 0);
    expectPixels(*os, [&](int x, int y) { return quadrant(x, y, 2, 4, 2); });
    // unscaled: one image pixel per device pixel.
    os = cleared(1, 1, 6, 6);
    os->unscaled_image(img, 2, 3);
    EXPECT_EQ(fl_pixel_width, 2);
    expectPixels(*os, [&](int x, int y) { return quadrant(x, y, 2, 4, 1); });

    // The whole image scaled into (x, y, w, h); at its own size as the angle form.
    fl_pixel_width = 1;
    os = cleared(0, 0, 8, 8);
    os->image(img, 1, 2, 4, 4);
    expectPixels(*os, [&](int x, int y) { return quadrant(x, y, 1, 2, 2); });
    os = cleared(0, 0, 8, 8);
    os->image(img, 1, 2, 2, 2);
    expectPixels(*os, [&](int x, int y) { return quadrant(x, y, 1, 2, 1); });

    // A part: the right column of the image.
    for (int pw : {1, 2}) {
        SCOPED_TRACE(pw);
        fl_pixel_width = pw;
        os = cleared(0, 0, 8, 8);
        os->image(img, 3, 3, 1, 0, 1, 2);
        expectPixels(*os, [&](int x, int y) -> std::optional<Px> {
            if (x < 3 * pw || x >= 4 * pw || y < 3 * pw || y >= 5 * pw)
                return std::nullopt;
            return y < 4 * pw ? B : D;
        });
    }

    // One off-screen painted into another.
    fl_pixel_width = 1;
    auto source = cleared(0, 0, 2, 2);
    gui::set_full_color(7, 8, 9, 255);
    source->fillRect(SDL_Rect{0, 0, 1, 1});
    os = cleared(0, 0, 4, 4);
    os->paint(2, 1, *source);
    EXPECT_EQ(at(*os, 2, 1), (Px{7, 8, 9, 255}));

    // Empty images draw nothing.
    os = cleared(0, 0, 4, 4);
    os->image(adt::SharedPtr<gui::SdlSurface>(), 0, 0, 0);
    os->image(adt::makeShared<gui::SdlSurface>(), 0, 0, 2, 2);
    os->image(adt::makeShared<gui::SdlSurface>(), 0, 0, 0, 0, 2, 2);
    EXPECT_EQ(area(*os), 0);
}

// A bitmap face in the font table: in-place text comes from its glyphs.
class OffScreenBitmapTextTest : public gui_test::FontRegistryFixture {
protected:
    void SetUp() override
    {
        FontRegistryFixture::SetUp();
        fl_viewport_w = 1280;
        fl_viewport_h = 1024;
        fl_global_alpha = 255;
        _previousFonts = paint::installToolkitFontServices(nullptr);
        _previousPaint = paint::installToolkitPaintServices(nullptr);
        gui::installFontServices();
        _savedFont = sdl_currentFont;
    }
    void TearDown() override
    {
        sdl_currentFont = _savedFont;
        FontRegistryFixture::TearDown();
        paint::installToolkitFontServices(_previousFonts);
        paint::installToolkitPaintServices(_previousPaint);
    }

    const paint::ToolkitFontServices* _previousFonts = nullptr;
    const paint::ToolkitPaintServices* _previousPaint = nullptr;
    Font* _savedFont = nullptr;
};

TEST_F(OffScreenBitmapTextTest, InPlaceTextOfABitmapFaceIsItsGlyphs)
{
    _program = std::make_unique<gui_test::ProgramFolder>(
        "[tface.ttf]\nname = t\n[t.fon]\nname = t\nsize = 3\nascender = 3\ndescender = -1\nleading = 4\n");
    paint::toolkitPaintServices().loadFontFiles(_program->path().c_str());
    vuro_test::TempDir bytes;
    bytes.write("tface.ttf", gui_test::readFile(gui_test::dejaVuSans));
    std::filesystem::copy_file(bytes.file("tface.ttf"), _program->builtinFace("tface.ttf"));
    adt::FilePath fon;
    fon.Append(bytes.write("t.fon", std::string(gui_test::fntBytes.begin(), gui_test::fntBytes.end())).c_str());
    auto* loader = new FontFileType::FileContentLoader(fon);
    loader->key = "t.fon";
    FontFileType::_fLoaderHash.Insert(loader);
    {
        gui_test::PinnedFontconfig none(std::vector<std::string>{});
        answerWithoutServer();
    }
    Font* t = fontCache.getFont(gui::FontDesc{"t", 3, 0});
    ASSERT_NE(t->rasterFont(), nullptr);
    sdl_currentFont = t;

    // "АБ" in the face's Windows-1251 glyphs, 3 and 2 pixels wide.
    const char* const picture[] = {".#.##", "#.##.", "#####", "#.###"};
    fl_pixel_width = 1;
    auto os = std::make_unique<paint::OffScreen>(-4, -3, 20, 12);
    os->clear();
    os->inplaceText = true;
    gui::set_full_color(0, 0, 255, 255);
    os->text("АБ", 4, 0, 0);
    const int left = 4, top = 3 - t->ascent;
    expectPixels(*os, [&](int x, int y) -> std::optional<Px> {
        const int gx = x - left, gy = y - top;
        if (gx < 0 || gy < 0 || gx >= 5 || gy >= 4 || picture[gy][gx] != '#')
            return std::nullopt;
        return Px{0, 0, 255, 255};
    });

    // Without the flag the text texture of the same font is copied in.
    auto copied = std::make_unique<paint::OffScreen>(-4, -3, 20, 12);
    copied->clear();
    copied->text("АБ", 4, 0, 0);
    EXPECT_GT(area(*copied), 0);
}

} // namespace
