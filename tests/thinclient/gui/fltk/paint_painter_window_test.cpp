// The on-screen painter drawing into the window: shapes, images, clipping and
// text, read back from the frame buffer.

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <SDL.h>

#include "adt/adt_array.h"
#include "fake_text_services.h"
#include "fltk_gl_test_window.h"
#include "thinclient/gui/fltk/FL/Enumerations.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_font.h"
#include "thinclient/gui/fltk/fltk_sdl2_gl.h"
#include "thinclient/gui/fltk/paint_painter.h"

namespace fltk_test {
namespace {

constexpr Rgba Black{0, 0, 0, 255};

bool within(int v, int lo, int hi)
{
    return v >= lo && v <= hi;
}

std::vector<uint8_t> wholeFrame()
{
    std::vector<uint8_t> pixels(size_t(WindowW) * WindowH * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, WindowW, WindowH, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

class PainterWindowTest : public GlWindowTest {
protected:
    void TearDown() override
    {
        glDisable(GL_SCISSOR_TEST);
        GlWindowTest::TearDown();
        fl_pixel_width = 1;
    }

    static void clearFrame()
    {
        gui::set_full_color(0, 0, 0, 255);
        rendererBackEnd_BeginPaint(255, 255, 255, 255);
    }

    static void expectCoverage(const std::function<bool(int, int)>& covered, Rgba colour = Black)
    {
        GlWindowTest::expectCoverage(0, 0, WindowW, WindowH, covered, colour);
    }

    // Every device pixel of (x, y, w, h) is what map() names for it.
    static void expectPixels(int x, int y, int w, int h, const std::function<Rgba(int dx, int dy)>& map)
    {
        int differences = 0;
        for (int dy = 0; dy < h; ++dy) {
            for (int dx = 0; dx < w; ++dx) {
                const Rgba expected = map(dx, dy);
                const Rgba actual = pixel(x + dx, y + dy);
                if (actual != expected && ++differences <= 6)
                    ADD_FAILURE() << "(" << x + dx << ", " << y + dy << ") is " << actual << ", expected "
                                  << expected;
            }
        }
        EXPECT_EQ(differences, 0);
    }
};

// --- Shapes: what the painter draws is what the renderer's primitive of the
// same role draws, at both pixel widths.

struct ForwardCase {
    const char* name;
    std::function<void()> throughPainter;
    std::function<void()> direct;
};

SDL_Point pts[] = {{10, 10}, {40, 12}, {35, 40}, {12, 30}};

const ForwardCase forwardCases[] = {
    {"primitive", [] {
         int p[] = {10, 10, 60, 10, 10, 60};
         paint::draw->primitive(paint::Triangles, p, 3, 5, 7);
     },
     [] {
         int p[] = {10, 10, 60, 10, 10, 60};
         drawPrimitive(GL_TRIANGLES, p, 3, 5, 7);
     }},
    {"point", [] { paint::draw->point(7, 9); }, [] { drawPoint(7, 9); }},
    {"line", [] { paint::draw->line(5, 5, 45, 30); }, [] { drawLine(5, 5, 45, 30); }},
    {"polylineStrip", [] { paint::draw->polylineStrip(pts, 4); }, [] { drawPolylineStrip(pts, 4); }},
    {"lines", [] { paint::draw->lines(pts, 4); }, [] { drawLines(pts, 4); }},
    {"lines of an array",
     [] {
         adt::Array<SDL_Point, true> a(pts, 4);
         paint::draw->lines(a);
     },
     [] { drawLines(pts, 4); }},
    {"polylineLoop", [] { paint::draw->polylineLoop(pts, 4); }, [] { drawPolylineLoop(pts, 4); }},
    {"rect", [] { paint::draw->rect(SDL_Rect{5, 6, 30, 20}); }, [] { drawRect(SDL_Rect{5, 6, 30, 20}); }},
    {"fillRect", [] { paint::draw->fillRect(SDL_Rect{5, 6, 30, 20}); }, [] { fillRect(SDL_Rect{5, 6, 30, 20}); }},
    {"selectionRect", [] { paint::draw->selectionRect(SDL_Rect{5, 6, 30, 20}); },
     [] { drawSelectionGradient(SDL_Rect{5, 6, 30, 20}); }},
    {"overRect", [] { paint::draw->overRect(SDL_Rect{5, 6, 30, 20}); },
     [] { drawOverRect(SDL_Rect{5, 6, 30, 20}); }},
    {"fillTriangle", [] { paint::draw->fillTriangle(5, 5, 50, 10, 20, 45); },
     [] { fillTriangle(5, 5, 50, 10, 20, 45); }},
    {"fillTriangle of corner colours",
     [] {
         paint::draw->fillTriangle(SDL_Point{5, 5}, FL_RED, 255, SDL_Point{60, 8}, FL_BLUE, 128, SDL_Point{10, 60},
                                   0x33CC6600u, 255);
     },
     [] {
         fillTriangle(SDL_Point{5, 5}, FL_RED, 255, SDL_Point{60, 8}, FL_BLUE, 128, SDL_Point{10, 60}, 0x33CC6600u,
                      255);
     }},
    {"fillQuad", [] { paint::draw->fillQuad(5, 5, 50, 8, 45, 40, 8, 35); },
     [] { fillQuad(5, 5, 50, 8, 45, 40, 8, 35); }},
    {"arc", [] { paint::draw->arc(5, 5, 50, 30, 30, 200, false); },
     [] { drawArc(5, 5, 50, 30, 30, 200, false); }},
    {"pie", [] { paint::draw->arc(5, 5, 40, 40, 90, 90, true); }, [] { drawArc(5, 5, 40, 40, 90, 90, true); }},
};

class PainterForwardTest : public PainterWindowTest, public ::testing::WithParamInterface<int> {};

TEST_P(PainterForwardTest, DrawsWhatTheRendererDraws)
{
    for (const ForwardCase& c : forwardCases) {
        clearFrame();
        fl_pixel_width = GetParam();
        gui::set_full_color(20, 40, 200, 180);
        c.throughPainter();
        const std::vector<uint8_t> painted = wholeFrame();
        clearFrame();
        gui::set_full_color(20, 40, 200, 180);
        c.direct();
        const std::vector<uint8_t> direct = wholeFrame();
        size_t changed = 0;
        for (size_t i = 0; i < direct.size(); i += 4)
            changed += std::memcmp(&direct[i], "\xFF\xFF\xFF\xFF", 4) != 0;
        EXPECT_GT(changed, 0u) << c.name;
        EXPECT_TRUE(painted == direct) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(PixelWidths, PainterForwardTest, ::testing::Values(1, 2));

struct ShapeCase {
    const char* name;
    int pixelWidth;
    std::function<void()> draw;
    std::function<bool(int, int)> covered;
};

class PainterShapeTest : public PainterWindowTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(PainterShapeTest, CoversExactDevicePixels)
{
    const ShapeCase& c = GetParam();
    fl_pixel_width = c.pixelWidth;
    c.draw();
    expectCoverage(c.covered);
}

bool outline(int x, int y, int left, int top, int right, int bottom)
{
    return within(x, left, right) && within(y, top, bottom) &&
           (x == left || x == right || y == top || y == bottom);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PainterShapeTest,
    ::testing::Values(
        ShapeCase{"RectInnerEdge1", 1, [] { paint::draw->rect(SDL_Rect{10, 10, 6, 4}); },
                  [](int x, int y) { return outline(x, y, 10, 10, 15, 13); }},
        ShapeCase{"RectInnerEdge2", 2, [] { paint::draw->rect(SDL_Rect{10, 10, 6, 4}); },
                  [](int x, int y) { return outline(x, y, 20, 20, 31, 27); }},
        ShapeCase{"OverRectIsRectAtWidth1", 1, [] { paint::draw->overRect(SDL_Rect{10, 10, 6, 4}); },
                  [](int x, int y) { return outline(x, y, 10, 10, 15, 13); }},
        ShapeCase{"OverRectGrowsUpAndLeft2", 2, [] { paint::draw->overRect(SDL_Rect{10, 10, 6, 4}); },
                  [](int x, int y) { return outline(x, y, 19, 19, 31, 27); }},
        ShapeCase{"FillRect2", 2, [] { paint::draw->fillRect(SDL_Rect{10, 10, 6, 4}); },
                  [](int x, int y) { return within(x, 20, 31) && within(y, 20, 27); }},
        ShapeCase{"LinesArePairsWithTheirEnds", 1,
                  [] {
                      const SDL_Point p[] = {{10, 10}, {20, 10}, {30, 5}, {30, 15}};
                      paint::draw->lines(p, 4);
                  },
                  [](int x, int y) { return (y == 10 && within(x, 10, 20)) || (x == 30 && within(y, 5, 15)); }},
        ShapeCase{"OddLinesDrawNothing", 1,
                  [] {
                      const SDL_Point p[] = {{10, 10}, {20, 10}, {30, 5}};
                      paint::draw->lines(p, 3);
                      adt::Array<SDL_Point, true> a(p, 3);
                      paint::draw->lines(a);
                  },
                  [](int, int) { return false; }},
        ShapeCase{"OnePointStripDrawsNothing", 1,
                  [] {
                      const SDL_Point p[] = {{10, 10}};
                      paint::draw->polylineStrip(p, 1);
                  },
                  [](int, int) { return false; }},
        ShapeCase{"EmptySelectionDrawsNothing", 2,
                  [] {
                      paint::draw->selectionRect(SDL_Rect{10, 10, 20, 0});
                      paint::draw->selectionRect(SDL_Rect{10, 10, 0, 20});
                  },
                  [](int, int) { return false; }}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

TEST_F(PainterWindowTest, SelectionRectTopRowHasTheColourAndTheBottomIsDarker)
{
    gui::set_full_color(200, 100, 50, 255);
    paint::draw->selectionRect(SDL_Rect{10, 20, 30, 40});
    EXPECT_EQ(pixel(15, 20), (Rgba{200, 100, 50, 255}));
    const Rgba bottom = pixel(15, 59);
    EXPECT_NEAR(bottom.r, 173, 1);
    EXPECT_NEAR(bottom.g, 81, 1);
    EXPECT_EQ(bottom.b, 50);
}

// --- Images ---

// A distinct opaque colour for every image pixel.
Rgba imagePixel(int x, int y)
{
    return Rgba{uint8_t(40 + x * 20), uint8_t(30 + y * 30), uint8_t(200 - x * 10 - y * 5), 255};
}

adt::SharedPtr<gui::SdlSurface> makeImage(int w, int h, const std::function<Rgba(int, int)>& colour = imagePixel)
{
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Rgba c = colour(x, y);
            static_cast<uint32_t*>(s->pixels)[y * s->pitch / 4 + x] = SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a);
        }
    }
    return adt::SharedPtr<gui::SdlSurface>(new gui::SdlSurface(s));
}

struct TurnCase {
    int angle;
    // The device pixel of image pixel (ix, iy) when the image is drawn at
    // device (ox, oy); w, h its size.
    std::function<SDL_Point(int ix, int iy, int ox, int oy, int w, int h)> at;
};

SDL_Point unturned(int ix, int iy, int ox, int oy, int, int)
{
    return {ox + ix, oy + iy};
}

SDL_Point clockwise(int ix, int iy, int ox, int oy, int, int)
{
    return {ox - 1 - iy, oy + ix};
}

SDL_Point counterClockwise(int ix, int iy, int ox, int oy, int, int)
{
    return {ox + iy, oy - 1 - ix};
}

TEST_F(PainterWindowTest, ImageCoversOneDevicePixelPerImagePixelTurnedByQuarters)
{
    const TurnCase cases[] = {{0, unturned},          {90, clockwise},  {450, clockwise},
                              {-90, counterClockwise}, {-450, counterClockwise},
                              {180, unturned},        {270, unturned},  {-180, unturned}};
    const int w = 4, h = 3;
    adt::SharedPtr<gui::SdlSurface> img = makeImage(w, h);
    fl_pixel_width = 2;
    for (const TurnCase& c : cases) {
        clearFrame();
        paint::draw->image(img, 30, 40, c.angle);
        std::vector<bool> covered(size_t(WindowW) * WindowH, false);
        for (int iy = 0; iy < h; ++iy) {
            for (int ix = 0; ix < w; ++ix) {
                const SDL_Point p = c.at(ix, iy, 60, 80, w, h);
                covered[size_t(p.y) * WindowW + size_t(p.x)] = true;
                EXPECT_EQ(pixel(p.x, p.y), imagePixel(ix, iy)) << "angle " << c.angle << " pixel " << ix << ", " << iy;
            }
        }
        EXPECT_EQ(countNotWhite(), w * h) << "angle " << c.angle;
    }
}

TEST_F(PainterWindowTest, UnscaledImageDrawsWhatTheUnturnedImageDraws)
{
    adt::SharedPtr<gui::SdlSurface> img = makeImage(5, 4);
    for (int p : {1, 2}) {
        fl_pixel_width = p;
        clearFrame();
        paint::draw->image(img, 11, 13, 0);
        const std::vector<uint8_t> plain = wholeFrame();
        clearFrame();
        paint::draw->unscaled_image(img, 11, 13);
        EXPECT_TRUE(wholeFrame() == plain) << "pixel width " << p;
        EXPECT_EQ(countNotWhite(), 5 * 4);
    }
}

TEST_F(PainterWindowTest, ScaledImageFillsTheScaledRectangle)
{
    const Rgba green{20, 180, 60, 255};
    adt::SharedPtr<gui::SdlSurface> img = makeImage(3, 3, [&](int, int) { return green; });
    fl_pixel_width = 2;
    paint::draw->image(img, 10, 15, 7, 5);
    expectCoverage([](int x, int y) { return within(x, 20, 33) && within(y, 30, 39); }, green);
}

TEST_F(PainterWindowTest, ImagePartIsCutInImagePixels)
{
    adt::SharedPtr<gui::SdlSurface> img = makeImage(6, 5);
    paint::draw->image(img, 50, 60, 2, 1, 3, 2);
    expectPixels(50, 60, 3, 2, [](int dx, int dy) { return imagePixel(2 + dx, 1 + dy); });
    EXPECT_EQ(countNotWhite(), 3 * 2);

    // At pixel width 2 the same part covers twice the device pixels.
    const Rgba grey{90, 90, 90, 255};
    adt::SharedPtr<gui::SdlSurface> flat = makeImage(6, 5, [&](int, int) { return grey; });
    clearFrame();
    fl_pixel_width = 2;
    paint::draw->image(flat, 10, 10, 2, 1, 3, 2);
    expectCoverage([](int x, int y) { return within(x, 20, 25) && within(y, 20, 23); }, grey);
}

TEST_F(PainterWindowTest, MissingImageDrawsNothing)
{
    adt::SharedPtr<gui::SdlSurface> none;
    adt::SharedPtr<gui::SdlSurface> empty(new gui::SdlSurface());
    for (const adt::SharedPtr<gui::SdlSurface>& img : {none, empty}) {
        paint::draw->image(img, 1, 1, 0);
        paint::draw->image(img, 1, 1, 10, 10);
        paint::draw->image(img, 1, 1, 0, 0, 10, 10);
        paint::draw->unscaled_image(img, 1, 1);
    }
    EXPECT_EQ(countNotWhite(), 0);
}

// --- Clipping ---

TEST_F(PainterWindowTest, ClipSetsTheScissorBoxInDevicePixelsFromTheBottom)
{
    fl_pixel_width = 2;
    paint::draw->clip(10, 20, 30, 40);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    GLint box[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ((std::vector<GLint>(box, box + 4)), (std::vector<GLint>{20, WindowH - 120, 60, 80}));
    paint::draw->fillRect(SDL_Rect{0, 0, 100, 100});
    expectCoverage([](int x, int y) { return within(x, 20, 79) && within(y, 40, 119); });

    paint::draw->unclip();
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    paint::draw->fillRect(SDL_Rect{0, 0, 5, 5});
    EXPECT_EQ(pixel(0, 0), Black);
}

// --- Text ---

class PainterTextTest : public PainterWindowTest {
protected:
    void SetUp() override
    {
        PainterWindowTest::SetUp();
        savedFont = sdl_currentFont;
        sdl_currentFont = font.font();
    }
    void TearDown() override
    {
        sdl_currentFont = savedFont;
        PainterWindowTest::TearDown();
    }

    // The fake renders n bytes as a block 3n wide and ascent + descent + 1 high.
    void expectBlock(int x, int y, int n, Rgba colour)
    {
        const int w = 3 * n;
        const int h = font.ascent + font.descent + 1;
        expectCoverage([&](int px, int py) { return within(px, x, x + w - 1) && within(py, y, y + h - 1); }, colour);
    }

    FakeTextServices services;
    FakeFont font;
    Font* savedFont = nullptr;
};

TEST_F(PainterTextTest, TextHangsFromItsBaselineByTheAscentInDevicePixels)
{
    fl_pixel_width = 2;
    gui::set_full_color(200, 10, 20, 255);
    paint::draw->text("abcd", 2, 10, 30);
    expectBlock(20, 60 - font.ascent, 2, Rgba{200, 10, 20, 255});
    ASSERT_EQ(FakeTextServices::renders.size(), 1u);
    EXPECT_EQ(FakeTextServices::renders[0].text, "ab");
    EXPECT_EQ(FakeTextServices::renders[0].color, FontCacheItem::packColor(200, 10, 20, 255));
    EXPECT_EQ(FakeTextServices::renders[0].scale, 1.0);
    EXPECT_EQ(textureCache.count(), 1);
}

TEST_F(PainterTextTest, TextWithoutAngleIsTheTextAtAngleZero)
{
    gui::set_full_color(0, 0, 0, 255);
    paint::draw->text(0, "xyz", 3, 40, 50);
    const std::vector<uint8_t> atZero = wholeFrame();
    clearFrame();
    paint::draw->text("xyz", 3, 40, 50);
    EXPECT_TRUE(wholeFrame() == atZero);
    // The second draw found the first one's texture.
    EXPECT_EQ(FakeTextServices::renders.size(), 1u);
    expectBlock(40, 50 - font.ascent, 3, Black);
}

TEST_F(PainterTextTest, TurnedTextRunsDownFromThePen)
{
    gui::set_full_color(0, 0, 0, 255);
    paint::draw->text(90, "ab", 2, 100, 50);
    // Turned clockwise about its top-left corner at (100, 50 - ascent): the
    // text's width runs down, its height to the left.
    const int top = 50 - font.ascent;
    const int h = font.ascent + font.descent + 1;
    expectCoverage([&](int x, int y) { return within(x, 100 - h, 99) && within(y, top, top + 5); });
}

TEST_F(PainterTextTest, ScaledTextComesFromTheCacheOfItsScaleAndMovesUp)
{
    fl_font_scale = 1.5;
    fl_pixel_width = 2;
    gui::set_full_color(0, 0, 0, 255);
    paint::draw->text("ab", 2, 10, 30);
    // 60 - 12 * 1.5
    expectBlock(20, 42, 2, Black);
    ASSERT_EQ(FakeTextServices::renders.size(), 1u);
    EXPECT_EQ(FakeTextServices::renders[0].scale, 1.5);
    EXPECT_EQ(textureCache.count(), 0);
    EXPECT_EQ(scalableTextureCache.Count(), 1);

    // A fractional top is truncated: 60 - 13 * 1.5 = 40.5.
    font.ascent = 13;
    clearFrame();
    paint::draw->text("cd", 2, 10, 30);
    expectBlock(20, 40, 2, Black);

    // Within 1e-12 of 1 is the plain cache.
    fl_font_scale = 1.0 + 1e-13;
    clearFrame();
    paint::draw->text("ef", 2, 10, 30);
    expectBlock(20, 60 - 13, 2, Black);
    EXPECT_EQ(textureCache.count(), 1);
}

TEST_F(PainterTextTest, ColourAndAlphaBelongToTheKey)
{
    gui::set_full_color(0, 0, 0, 255);
    paint::draw->text("t", 1, 10, 30);
    paint::draw->text("t", 1, 10, 30);
    gui::set_full_color(0, 0, 0, 128);
    paint::draw->text("t", 1, 10, 30);
    gui::set_full_color(0, 0, 255, 128);
    paint::draw->text("t", 1, 10, 30);
    ASSERT_EQ(FakeTextServices::renders.size(), 3u);
    EXPECT_EQ(FakeTextServices::renders[1].color, 0x80000000u);
    EXPECT_EQ(FakeTextServices::renders[2].color, 0x80FF0000u);
}

TEST_F(PainterTextTest, NothingIsDrawnWithoutAFontOrText)
{
    paint::draw->text("ab", 0, 10, 30);
    sdl_currentFont = nullptr;
    paint::draw->text("ab", 2, 10, 30);
    EXPECT_EQ(countNotWhite(), 0);
    EXPECT_TRUE(FakeTextServices::renders.empty());
    EXPECT_EQ(textureCache.count(), 0);
}

} // namespace
} // namespace fltk_test
