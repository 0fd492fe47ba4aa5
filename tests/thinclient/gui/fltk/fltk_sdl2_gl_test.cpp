#include <cstring>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>

#include "adt/adt_buffer.h"
#include "adt/adt_exception.h"
#include "fltk_gl_test_window.h"
#include "support/log_capture.h"
#include "thinclient/gui/fltk/FL/Enumerations.H"
#include "thinclient/core/shell_services.h"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_gl.h"
#include "support/assert_text.h"

namespace fltk_test {
namespace {

constexpr Rgba Black{0, 0, 0, 255};
constexpr Rgba Red{255, 0, 0, 255};

bool within(int v, int lo, int hi)
{
    return v >= lo && v <= hi;
}

// The outline of the device-pixel square [lo, hi] in both directions.
auto squareOutline(int lo, int hi)
{
    return [=](int x, int y) {
        return within(x, lo, hi) && within(y, lo, hi) && (x == lo || x == hi || y == lo || y == hi);
    };
}

auto squareArea(int lo, int hi)
{
    return [=](int x, int y) { return within(x, lo, hi) && within(y, lo, hi); };
}

// --- Rectangles ---

struct RectCase {
    const char* name;
    int pixelWidth;
    void (*draw)(const SDL_Rect&);
    int lo, hi;
    bool filled;
};

class RendererRectTest : public GlWindowTest, public ::testing::WithParamInterface<RectCase> {};

TEST_P(RendererRectTest, CoversExactDevicePixels)
{
    const RectCase& c = GetParam();
    fl_pixel_width = c.pixelWidth;
    c.draw(SDL_Rect{10, 10, 5, 5});
    if (c.filled)
        expectCoverage(0, 0, 40, 40, squareArea(c.lo, c.hi), Black);
    else
        expectCoverage(0, 0, 40, 40, squareOutline(c.lo, c.hi), Black);
}

INSTANTIATE_TEST_SUITE_P(
    PixelWidths, RendererRectTest,
    ::testing::Values(RectCase{"drawRect1", 1, drawRect, 10, 14, false},
                      RectCase{"drawRect2", 2, drawRect, 20, 29, false},
                      RectCase{"drawRect3", 3, drawRect, 30, 44 - 0, false},
                      RectCase{"fillRect1", 1, fillRect, 10, 14, true},
                      RectCase{"fillRect2", 2, fillRect, 20, 29, true},
                      RectCase{"drawOverRect1", 1, drawOverRect, 10, 14, false},
                      RectCase{"drawOverRect2", 2, drawOverRect, 19, 29, false},
                      RectCase{"drawOverRect3", 3, drawOverRect, 28, 44, false}),
    [](const ::testing::TestParamInfo<RectCase>& info) { return std::string(info.param.name); });

// --- Points and lines ---

TEST_F(GlWindowTest, PointIsOneDevicePixelAtTheScaledPosition)
{
    drawPoint(7, 9);
    fl_pixel_width = 2;
    drawPoint(20, 30);
    expectCoverage(0, 0, 60, 70, [](int x, int y) { return (x == 7 && y == 9) || (x == 40 && y == 60); }, Black);
}

struct LineCase {
    const char* name;
    int pixelWidth;
    int x1, y1, x2, y2;
    // The covered device pixels: a horizontal or vertical run.
    int fromX, fromY, toX, toY;
};

class RendererLineTest : public GlWindowTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(RendererLineTest, CoversBothEndPoints)
{
    const LineCase& c = GetParam();
    fl_pixel_width = c.pixelWidth;
    drawLine(c.x1, c.y1, c.x2, c.y2);
    expectCoverage(0, 0, 40, 40,
                   [&](int x, int y) { return within(x, c.fromX, c.toX) && within(y, c.fromY, c.toY); }, Black);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, RendererLineTest,
    ::testing::Values(LineCase{"LeftToRight", 1, 5, 5, 9, 5, 5, 5, 9, 5},
                      LineCase{"RightToLeft", 1, 9, 5, 5, 5, 5, 5, 9, 5},
                      LineCase{"TopToBottom", 1, 3, 4, 3, 12, 3, 4, 3, 12},
                      LineCase{"BottomToTop", 1, 3, 12, 3, 4, 3, 4, 3, 12},
                      // A logical run at pixel width 2 is one device pixel thick.
                      LineCase{"Scaled", 2, 5, 5, 9, 5, 10, 10, 19, 10},
                      LineCase{"ScaledVertical", 2, 4, 2, 4, 6, 8, 4, 8, 13},
                      LineCase{"ScaledRightToLeft", 2, 9, 5, 5, 5, 10, 10, 19, 10},
                      LineCase{"ScaledBottomToTop", 3, 4, 6, 4, 2, 12, 6, 12, 20},
                      LineCase{"SinglePoint", 1, 7, 7, 7, 7, 7, 7, 7, 7},
                      LineCase{"SinglePointScaled", 2, 7, 7, 7, 7, 14, 14, 15, 14}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

TEST_F(GlWindowTest, DiagonalLineIsAGlLine)
{
    // Only horizontal and vertical lines are lengthened; which end pixels a
    // diagonal GL line covers is the GL's own rule.
    drawLine(2, 2, 12, 12);
    for (int i = 3; i <= 11; ++i)
        EXPECT_EQ(pixel(i, i), Black) << i;
    // At most the two end pixels besides.
    EXPECT_GE(countNotWhite(), 9);
    EXPECT_LE(countNotWhite(), 11);
    EXPECT_EQ(countOtherThan(2, 2, 11, 11, White), countNotWhite());
}

TEST_F(GlWindowTest, LinesNeedAnEvenCountOfAtLeastTwo)
{
    const SDL_Point three[] = {{5, 5}, {15, 5}, {5, 15}};
    drawLines(three, 3);
    drawLines(three, 0);
    drawLines(nullptr, 2);
    EXPECT_EQ(countNotWhite(), 0);
}

TEST_F(GlWindowTest, TranslucentOutlineBlendsEachPixelOnce)
{
    fl_pixel_width = 2;
    gui::set_full_color(0, 0, 0, 128);
    drawRect(SDL_Rect{10, 10, 5, 5});
    const Rgba edge = pixel(24, 20);
    EXPECT_NEAR(edge.r, 127, 1);
    for (int corner : {20, 29})
        EXPECT_EQ(pixel(corner, 20), edge) << corner;
    EXPECT_EQ(pixel(29, 29), edge);
    EXPECT_EQ(pixel(20, 29), edge);
    EXPECT_EQ(pixel(20, 24), edge);
    EXPECT_EQ(countOtherThan(0, 0, 40, 40, White), 36);
}

TEST_F(GlWindowTest, ThinRectanglesStayOneOutline)
{
    drawRect(SDL_Rect{5, 5, 1, 1});
    drawRect(SDL_Rect{10, 5, 3, 1});
    drawRect(SDL_Rect{20, 5, 1, 2});
    drawRect(SDL_Rect{30, 5, 0, 4});
    expectCoverage(0, 0, 40, 20,
                   [](int x, int y) {
                       return (x == 5 && y == 5) || (within(x, 10, 12) && y == 5) || (x == 20 && within(y, 5, 6));
                   },
                   Black);
}

TEST_F(GlWindowTest, LinesDrawSeparateSegmentsWithTheirEndPoints)
{
    // Two diagonals: a plain line strip would leave each last pixel out. The
    // first pixel of a diagonal is up to the GL's line rules.
    const SDL_Point points[] = {{2, 2}, {8, 8}, {20, 2}, {14, 8}};
    drawLines(points, 4);
    for (int i = 1; i <= 6; ++i) {
        EXPECT_EQ(pixel(2 + i, 2 + i), Black) << i;
        EXPECT_EQ(pixel(20 - i, 2 + i), Black) << i;
    }
    // Nothing joins the first segment's end to the second's start.
    const int outside = countNotWhite() - countOtherThan(2, 2, 7, 7, White) - countOtherThan(14, 2, 7, 7, White);
    EXPECT_EQ(outside, 0);
    EXPECT_GE(countNotWhite(), 12);
    EXPECT_LE(countNotWhite(), 14);

    rendererBackEnd_BeginPaint(255, 255, 255, 255);
    const SDL_Point runs[] = {{9, 5}, {5, 5}, {3, 12}, {3, 8}};
    drawLines(runs, 4);
    expectCoverage(0, 0, 20, 20,
                   [](int x, int y) { return (y == 5 && within(x, 5, 9)) || (x == 3 && within(y, 8, 12)); }, Black);
}

TEST_F(GlWindowTest, PolylineStripAndLoopNeedTwoPoints)
{
    const SDL_Point one[] = {{5, 5}};
    drawPolylineStrip(one, 1);
    drawPolylineLoop(one, 1);
    drawPolylineStrip(nullptr, 5);
    drawPolylineLoop(nullptr, 5);
    EXPECT_EQ(countNotWhite(), 0);
}

TEST_F(GlWindowTest, PolylineLoopClosesAndStripStaysOpen)
{
    const SDL_Point square[] = {{2, 2}, {10, 2}, {10, 10}, {2, 10}};
    drawPolylineLoop(square, 4);
    // Which corner pixels a GL line leaves out depends on the GL: the
    // middles of the edges are certain.
    EXPECT_EQ(pixel(6, 2), Black);
    EXPECT_EQ(pixel(10, 6), Black);
    EXPECT_EQ(pixel(6, 10), Black);
    EXPECT_EQ(pixel(2, 6), Black);
    EXPECT_EQ(pixel(6, 6), White);

    rendererBackEnd_BeginPaint(255, 255, 255, 255);
    drawPolylineStrip(square, 4);
    // The closing edge is missing: the left column between the corners.
    EXPECT_EQ(pixel(2, 6), White);
    EXPECT_EQ(pixel(10, 6), Black);
    EXPECT_EQ(pixel(6, 10), Black);
}

TEST_F(GlWindowTest, PrimitiveOffsetsAndScalesItsPoints)
{
    fl_pixel_width = 2;
    const int points[] = {1, 1, 3, 2};
    drawPrimitive(GL_POINTS, points, 2, 10, 5);
    expectCoverage(0, 0, 40, 40, [](int x, int y) { return (x == 22 && y == 12) || (x == 26 && y == 14); }, Black);

    rendererBackEnd_BeginPaint(255, 255, 255, 255);
    drawPrimitive(GL_POINTS, points, 0, 0, 0);
    drawPrimitive(GL_TRIANGLE_FAN + 1, points, 2, 0, 0);
    EXPECT_EQ(countNotWhite(), 0);
}

// --- Filled shapes ---

TEST_F(GlWindowTest, TriangleAndQuadFill)
{
    fillTriangle(10, 10, 30, 10, 10, 30);
    EXPECT_EQ(pixel(12, 12), Black);
    EXPECT_EQ(pixel(28, 28), White);
    fillQuad(50, 10, 70, 10, 70, 30, 50, 30);
    // Corners along the border, drawn on pixel edges: exactly [50, 70) x [10, 30).
    expectCoverage(45, 5, 30, 30, [](int x, int y) { return within(x, 50, 69) && within(y, 10, 29); }, Black);
}

// --- Blending and colour ---

TEST_F(GlWindowTest, OpaqueColourDrawsWithBlendingOffAndTranslucentWithItOn)
{
    renderer_BlendMode = SDL_BLENDMODE_ADD;
    gui::set_full_color(255, 0, 0, 255);
    fillRect(SDL_Rect{0, 0, 10, 10});
    EXPECT_EQ(renderer_CurrentBlendMode, int(SDL_BLENDMODE_NONE));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(renderer_BlendMode, SDL_BLENDMODE_ADD);
    EXPECT_EQ(pixel(5, 5), Red);

    gui::set_full_color(255, 0, 0, 254);
    fillRect(SDL_Rect{20, 0, 10, 10});
    EXPECT_EQ(renderer_CurrentBlendMode, int(SDL_BLENDMODE_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(renderer_BlendMode, SDL_BLENDMODE_ADD);
}

TEST_F(GlWindowTest, HalfTransparentColourBlendsOverTheBackground)
{
    // Red at alpha 128 over white: red stays, green and blue fall to
    // 255 * (1 - 128/255) = 127; the frame's alpha stays opaque.
    gui::set_full_color(255, 0, 0, 128);
    fillRect(SDL_Rect{0, 0, 10, 10});
    const Rgba over = pixel(5, 5);
    EXPECT_EQ(over.r, 255);
    EXPECT_NEAR(over.g, 127, 1);
    EXPECT_NEAR(over.b, 127, 1);
    EXPECT_EQ(over.a, 255);

    // Over a known dark background: 200 * 0.5 + 40 * 0.5 = 120.
    gui::set_full_color(40, 40, 40, 255);
    fillRect(SDL_Rect{20, 0, 10, 10});
    gui::set_full_color(200, 100, 0, 128);
    fillRect(SDL_Rect{20, 0, 10, 10});
    const Rgba mixed = pixel(25, 5);
    EXPECT_NEAR(mixed.r, 120, 1);
    EXPECT_NEAR(mixed.g, 70, 1);
    EXPECT_NEAR(mixed.b, 20, 1);
}

TEST_F(GlWindowTest, GlobalAlphaScalesTheColourAlpha)
{
    struct Case {
        int globalAlpha;
        uint8_t alpha;
        uint8_t expected;
    };
    const Case cases[] = {{128, 255, 128}, {255, 255, 255}, {255, 7, 7}, {128, 200, 100}, {0, 255, 0}};
    for (const Case& c : cases) {
        fl_global_alpha = c.globalAlpha;
        gui::set_full_color(1, 2, 3, c.alpha);
        EXPECT_EQ(fl_color_a, c.expected) << c.globalAlpha << " " << int(c.alpha);
        EXPECT_EQ(fl_color_r, 1);
        EXPECT_EQ(fl_color_g, 2);
        EXPECT_EQ(fl_color_b, 3);
    }
}

TEST_F(GlWindowTest, GlobalAlphaMakesOpaqueColoursBlend)
{
    fl_global_alpha = 128;
    gui::set_full_color(0, 0, 0, 255);
    fillRect(SDL_Rect{0, 0, 10, 10});
    const Rgba grey = pixel(5, 5);
    EXPECT_NEAR(grey.r, 127, 1);
    EXPECT_NEAR(grey.g, 127, 1);
}

TEST_F(GlWindowTest, ToolkitColoursResolveThroughTheColourMap)
{
    struct Case {
        Fl_Color color;
        Rgba expected;
    };
    const Case cases[] = {{FL_RED, {255, 0, 0, 200}},
                          {0x11223300u, {0x11, 0x22, 0x33, 200}},
                          {0x112233FFu, {0x11, 0x22, 0x33, 200}},
                          {FL_WHITE, {255, 255, 255, 200}}};
    for (const Case& c : cases) {
        gui::set_full_color(c.color, 200);
        EXPECT_EQ((Rgba{fl_color_r, fl_color_g, fl_color_b, fl_color_a}), c.expected) << c.color;
    }
    fl_global_alpha = 128;
    gui::set_full_color(FL_RED, 255);
    EXPECT_EQ(fl_color_a, 128);
}

TEST_F(GlWindowTest, InverseColourKeepsTheAlpha)
{
    gui::set_full_color(1, 2, 3, 77);
    gui::set_inverse_color(0x11223300u, true);
    EXPECT_EQ((Rgba{fl_color_r, fl_color_g, fl_color_b, fl_color_a}), (Rgba{0xEE, 0xDD, 0xCC, 77}));
    gui::set_inverse_color(0x11223300u, false);
    EXPECT_EQ((Rgba{fl_color_r, fl_color_g, fl_color_b, fl_color_a}), (Rgba{0x11, 0x22, 0x33, 77}));
    gui::set_inverse_color(FL_BLACK, true);
    EXPECT_EQ((Rgba{fl_color_r, fl_color_g, fl_color_b, fl_color_a}), (Rgba{255, 255, 255, 77}));
}

// --- Triangles with a colour per vertex ---

TEST_F(GlWindowTest, OpaqueColourTriangleFillsWithoutBlending)
{
    fillTriangle(SDL_Point{10, 10}, FL_RED, 255, SDL_Point{40, 10}, 0xFF000000u, 255, SDL_Point{10, 40}, FL_BLUE, 255);
    EXPECT_EQ(renderer_CurrentBlendMode, int(SDL_BLENDMODE_NONE));
    EXPECT_EQ(renderer_BlendMode, SDL_BLENDMODE_NONE);
    // Near the first corner red, mixing towards blue; no vertex has green.
    EXPECT_GT(pixel(11, 11).r, 230);
    EXPECT_LT(pixel(11, 11).b, 25);
    EXPECT_EQ(pixel(11, 12).g, 0);
    EXPECT_GT(pixel(11, 12).r, 200);
    // Blue grows towards the third corner.
    EXPECT_GT(pixel(11, 35).b, 200);
    EXPECT_EQ(pixel(35, 35), White);
    // The current colour is the third vertex's.
    EXPECT_EQ((Rgba{fl_color_r, fl_color_g, fl_color_b, fl_color_a}), (Rgba{0, 0, 255, 255}));
    EXPECT_FALSE(opengl_GetError(true));
    // Shapes in one colour draw on.
    fillRect(SDL_Rect{60, 10, 2, 2});
    EXPECT_EQ(pixel(60, 10), (Rgba{0, 0, 255, 255}));
}

TEST_F(GlWindowTest, ColourTriangleBlendsWhenAnAlphaIsBelowOpaque)
{
    fillTriangle(SDL_Point{10, 10}, FL_RED, 128, SDL_Point{40, 10}, FL_RED, 128, SDL_Point{10, 40}, FL_RED, 128);
    EXPECT_EQ(renderer_CurrentBlendMode, int(SDL_BLENDMODE_BLEND));
    const Rgba c = pixel(14, 14);
    EXPECT_EQ(c.r, 255);
    EXPECT_NEAR(c.g, 127, 1);

    rendererBackEnd_BeginPaint(255, 255, 255, 255);
    fl_global_alpha = 128;
    fillTriangle(SDL_Point{10, 10}, FL_RED, 255, SDL_Point{40, 10}, FL_RED, 255, SDL_Point{10, 40}, FL_RED, 255);
    EXPECT_NEAR(pixel(14, 14).g, 127, 1);
}

// --- Selection gradient ---

TEST_F(GlWindowTest, SelectionGradientRunsFromTheColourDownToItsDarkerEnd)
{
    gui::set_full_color(200, 100, 50, 255);
    drawSelectionGradient(SDL_Rect{10, 20, 30, 40});
    const Rgba top = pixel(20, 20);
    const Rgba bottom = pixel(20, 59);
    EXPECT_NEAR(top.r, 200, 1);
    EXPECT_NEAR(top.g, 100, 1);
    EXPECT_EQ(top.b, 50);
    EXPECT_NEAR(bottom.r, 173, 1);
    EXPECT_NEAR(bottom.g, 81, 1);
    EXPECT_EQ(bottom.b, 50);
    // Linear per row, the same across a row, and exactly inside the rectangle.
    EXPECT_NEAR(pixel(20, 40).r, 186, 1);
    EXPECT_EQ(pixel(10, 40), pixel(39, 40));
    EXPECT_EQ(countOtherThan(0, 0, WindowW, WindowH, White), 30 * 40);
}

TEST_F(GlWindowTest, SelectionGradientAtPixelWidthTwoGrowsUpAndLeft)
{
    fl_pixel_width = 2;
    gui::set_full_color(200, 100, 50, 255);
    drawSelectionGradient(SDL_Rect{10, 10, 20, 20});
    // From (x*2 - 1, y*2 - 1) to ((x + w) * 2, (y + h) * 2), exclusive.
    EXPECT_EQ(countOtherThan(0, 0, WindowW, WindowH, White), 41 * 41);
    EXPECT_NE(pixel(19, 19), White);
    EXPECT_NE(pixel(59, 59), White);
    EXPECT_EQ(pixel(60, 59), White);
    EXPECT_NEAR(pixel(30, 59).r, 173, 1);
}

TEST_F(GlWindowTest, EmptySelectionGradientDrawsNothing)
{
    gui::set_full_color(200, 100, 50, 255);
    drawSelectionGradient(SDL_Rect{10, 10, 0, 20});
    drawSelectionGradient(SDL_Rect{10, 10, 20, 0});
    EXPECT_EQ(countNotWhite(), 0);
}

// --- Arcs ---

TEST_F(GlWindowTest, PieFillsTheDiscInItsBox)
{
    drawArc(40, 40, 40, 40, 0, 360, true);
    EXPECT_EQ(pixel(60, 60), Black);
    EXPECT_EQ(pixel(60, 42), Black);
    EXPECT_EQ(pixel(42, 60), Black);
    EXPECT_EQ(pixel(42, 42), White);
    EXPECT_EQ(pixel(78, 78), White);
    EXPECT_EQ(pixel(60, 82), White);
}

TEST_F(GlWindowTest, QuarterPieCoversOnlyItsQuarter)
{
    // 0 to 90 degrees turns counter-clockwise on screen: the upper right.
    drawArc(40, 40, 40, 40, 0, 90, true);
    EXPECT_EQ(pixel(66, 54), Black);
    EXPECT_EQ(pixel(54, 54), White);
    EXPECT_EQ(pixel(66, 66), White);
}

TEST_F(GlWindowTest, ArcOutlineStaysOnTheEllipse)
{
    // A wide ellipse: its top point lies half the height above the centre.
    drawArc(20, 40, 80, 40, 0, 360, false);
    // The box's right and bottom lines are on the ellipse, as the toolkit draws it.
    EXPECT_EQ(pixel(100, 60), Black);
    EXPECT_EQ(pixel(20, 60), Black);
    EXPECT_EQ(pixel(60, 40), Black);
    EXPECT_EQ(pixel(60, 80), Black);
    EXPECT_EQ(pixel(60, 60), White);
    EXPECT_EQ(countOtherThan(0, 0, WindowW, 39, White), 0);
}

TEST_F(GlWindowTest, ArcWithoutSweepDrawsNothing)
{
    drawArc(40, 40, 40, 40, 30, 0, false);
    drawArc(40, 40, 40, 40, 30, 0, true);
    EXPECT_EQ(countNotWhite(), 0);
}

TEST_F(GlWindowTest, ArcIsAlwaysBlended)
{
    drawArc(40, 40, 2, 2, 0, 360, true);
    EXPECT_EQ(renderer_CurrentBlendMode, int(SDL_BLENDMODE_BLEND));
    EXPECT_EQ(renderer_BlendMode, SDL_BLENDMODE_NONE);
}

// --- Frame ---

TEST_F(GlWindowTest, BeginPaintClearsAndSwitchesClippingOff)
{
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
    rendererBackEnd_BeginPaint(10, 20, 30, 255);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_EQ(pixel(0, 0), (Rgba{10, 20, 30, 255}));
    EXPECT_EQ(pixel(WindowW - 1, WindowH - 1), (Rgba{10, 20, 30, 255}));
    rendererBackEnd_EndPaint();
    rendererBackEnd_BeginPaint(255, 255, 255, 255);
    EXPECT_EQ(countNotWhite(), 0);
}

TEST_F(GlWindowTest, HugeVertexStorageIsNotKept)
{
    std::vector<SDL_Point> points(70000);
    for (size_t i = 0; i < points.size(); ++i)
        points[i] = SDL_Point{int(i % 100), int(i % 2)};
    drawPolylineStrip(points.data(), int(points.size()));
    EXPECT_GE(drawVertices.capacity(), 140000u);
    drawPoint(1, 1);
    EXPECT_LT(drawVertices.capacity(), 131072u);
    const size_t kept = drawVertices.capacity();
    drawPoint(2, 2);
    EXPECT_EQ(drawVertices.capacity(), kept);
}

// --- Programs ---

bool programCached(GLES2_ShaderType vertex, GLES2_ShaderType fragment)
{
    for (GLES2_ProgramCacheEntry* e = renderer_ProgramCache.Head(); e; e = GLES2_ProgramCache::Next(e)) {
        if (e->vertexShader->type == vertex && e->fragmentShader->type == fragment)
            return true;
    }
    return false;
}

TEST_F(GlWindowTest, NinthProgramEvictsTheLeastRecentlyUsed)
{
    const GLES2_ImageSource sources[] = {SourceSolid,       SourceTextureABGR, SourceTextureARGB,
                                         SourceTextureRGB,  SourceTextureBGR,  SourceTextureYUV,
                                         SourceTextureNV12, SourceTextureNV21, SourceSG};
    for (GLES2_ImageSource source : sources)
        ASSERT_EQ(GLES2_SelectProgram(source, SDL_BLENDMODE_NONE), 0) << SDL_GetError();
    EXPECT_EQ(renderer_ProgramCacheCount, 8);
    EXPECT_FALSE(programCached(VertexDefault, FragmentSolid));
    EXPECT_TRUE(programCached(VertexDefault, FragmentTextureABGR));
    EXPECT_EQ(renderer_ProgramCache.Head()->fragmentShader->type, FragmentSG);

    // The evicted pair is linked again, and the next oldest goes.
    fillRect(SDL_Rect{0, 0, 4, 4});
    EXPECT_EQ(pixel(1, 1), Black);
    EXPECT_EQ(renderer_ProgramCacheCount, 8);
    EXPECT_EQ(renderer_ProgramCache.Head()->fragmentShader->type, FragmentSolid);
    EXPECT_FALSE(programCached(VertexDefault, FragmentTextureABGR));
}

TEST_F(GlWindowTest, ShadersAreSharedByProgramsAndBlendModes)
{
    ASSERT_EQ(GLES2_SelectProgram(SourceSolid, SDL_BLENDMODE_NONE), 0);
    GLES2_ProgramCacheEntry* solid = renderer_CurrentProgram;
    ASSERT_EQ(GLES2_SelectProgram(SourceSolid, SDL_BLENDMODE_BLEND), 0);
    EXPECT_EQ(renderer_CurrentProgram, solid);
    ASSERT_EQ(GLES2_SelectProgram(SourceSG, SDL_BLENDMODE_MOD), 0);
    EXPECT_EQ(renderer_CurrentProgram->vertexShader, solid->vertexShader);
    int vertexShaders = 0;
    for (GLES2_ShaderCacheEntry* e = renderer_ShaderCache.Head(); e; e = GLES2_ShaderCache::Next(e))
        vertexShaders += e->type == VertexDefault;
    EXPECT_EQ(vertexShaders, 1);
}

TEST_F(GlWindowTest, MissingShaderLeavesNoProgram)
{
    ASSERT_EQ(GLES2_SelectProgram(SourceSolid, SDL_BLENDMODE_NONE), 0);
    EXPECT_EQ(GLES2_SelectProgram(SourceSolid, SDL_BlendMode(3)), -1);
    EXPECT_STREQ(SDL_GetError(), "No shader matching the requested characteristics was found");
    EXPECT_EQ(renderer_CurrentProgram, nullptr);
    // Blend modes without records for the texture shaders, too.
    EXPECT_EQ(GLES2_SelectProgram(SourceTextureRGB, SDL_BLENDMODE_MUL), -1);
    // The one-record shaders serve any blend mode.
    EXPECT_EQ(GLES2_SelectProgram(SourceSG, SDL_BlendMode(3)), 0);
}

TEST_F(GlWindowTest, PrimitiveDrawsNothingWhenNoProgramCanBeMade)
{
    const std::vector<uint32_t> formats = renderer_ShaderFormats;
    renderer_ShaderFormats.assign(1, 0x12345678u);
    renderer_CurrentProgram = nullptr;
    renderer_BlendMode = SDL_BLENDMODE_MOD;
    gui::set_full_color(255, 0, 0, 100);
    fillRect(SDL_Rect{0, 0, 10, 10});
    drawLine(0, 20, 10, 20);
    drawSelectionGradient(SDL_Rect{0, 30, 10, 10});
    drawArc(0, 40, 10, 10, 0, 360, true);
    renderer_ShaderFormats = formats;
    EXPECT_STREQ(SDL_GetError(), "The specified shader cannot be loaded on the current platform");
    EXPECT_EQ(renderer_BlendMode, SDL_BLENDMODE_MOD);
    EXPECT_EQ(renderer_CurrentProgram, nullptr);
    EXPECT_EQ(countNotWhite(), 0);
}

TEST_F(GlWindowTest, StartingAgainForgetsTheProgramsOfTheEarlierContext)
{
    fillRect(SDL_Rect{0, 0, 2, 2});
    ASSERT_GT(renderer_ProgramCacheCount, 0);
    ASSERT_TRUE(rendererBackEnd_Init());
    EXPECT_EQ(renderer_ProgramCacheCount, 0);
    EXPECT_TRUE(renderer_ProgramCache.IsEmpty());
    EXPECT_TRUE(renderer_ShaderCache.IsEmpty());
    EXPECT_EQ(renderer_CurrentProgram, nullptr);
    EXPECT_EQ(renderer_CurrentBlendMode, -1);
    ASSERT_FALSE(renderer_ShaderFormats.empty());
    EXPECT_EQ(renderer_ShaderFormats.back(), GLES2_SOURCE_SHADER);
    EXPECT_FALSE(opengl_GetError(true));

    rendererBackEnd_BeginPaint(255, 255, 255, 255);
    gui::set_full_color(255, 0, 0, 255);
    fillRect(SDL_Rect{4, 4, 2, 2});
    EXPECT_EQ(pixel(4, 4), Red);
}

TEST_F(GlWindowTest, ColourUniformFollowsTheCurrentColour)
{
    gui::set_full_color(10, 20, 30, 255);
    fillRect(SDL_Rect{0, 0, 2, 2});
    GLES2_ProgramCacheEntry* program = renderer_CurrentProgram;
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->cachedColor, 0x0A141EFFu);
    gui::set_full_color(40, 50, 60, 255);
    fillRect(SDL_Rect{4, 0, 2, 2});
    EXPECT_EQ(program->cachedColor, 0x28323CFFu);
    EXPECT_EQ(pixel(0, 0), (Rgba{10, 20, 30, 255}));
    EXPECT_EQ(pixel(4, 0), (Rgba{40, 50, 60, 255}));
}

TEST_F(GlWindowTest, ProjectionMapsDevicePixelsToClipSpace)
{
    fillRect(SDL_Rect{0, 0, 1, 1});
    const GLfloat* m = renderer_CurrentProgram->projection;
    EXPECT_FLOAT_EQ(m[0], 2.0f / WindowW);
    EXPECT_FLOAT_EQ(m[5], -2.0f / WindowH);
    EXPECT_FLOAT_EQ(m[12], -1.0f);
    EXPECT_FLOAT_EQ(m[13], 1.0f);
    EXPECT_FLOAT_EQ(m[15], 1.0f);
    EXPECT_FLOAT_EQ(m[10], 0.0f);
}

// --- Read-back ---

TEST_F(GlWindowTest, ReadBackGivesTheRectangleBottomRowFirst)
{
    gui::set_full_color(255, 0, 0, 255);
    drawPoint(11, 21);
    gui::set_full_color(0, 0, 255, 255);
    drawPoint(13, 22);
    uint8_t out[4 * 3 * 4];
    memset(out, 0xAA, sizeof(out));
    screenUnsafeGetRGBAPixels(10, 20, 4, 3, out);
    auto at = [&](int col, int rowFromTop) {
        const uint8_t* p = out + ((2 - rowFromTop) * 4 + col) * 4;
        return Rgba{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(at(1, 1), Red);
    EXPECT_EQ(at(3, 2), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(at(0, 0), White);
    EXPECT_EQ(at(3, 0), White);
}

TEST_F(GlWindowTest, ReadBackAtPixelWidthTwoReadsTheDevicePixelsAskedFor)
{
    fl_pixel_width = 2;
    gui::set_full_color(255, 0, 0, 255);
    fillRect(SDL_Rect{10, 10, 1, 1});
    uint8_t out[4 * 4 * 4];
    screenUnsafeGetRGBAPixels(19, 19, 4, 4, out);
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            const uint8_t* p = out + (row * 4 + col) * 4;
            const bool red = (col == 1 || col == 2) && (row == 1 || row == 2);
            EXPECT_EQ((Rgba{p[0], p[1], p[2], p[3]}), red ? Red : White) << col << ", " << row;
        }
    }
}

TEST_F(GlWindowTest, ReadBackAsPngHoldsTheRectangleTopRowFirst)
{
    gui::set_full_color(255, 0, 0, 255);
    drawPoint(30, 40);
    adt::MemoryBuffer png;
    screenGetRGBPixels(30, 40, 5, 3, png);
    ASSERT_GT(png.Size(), 8u);
    EXPECT_EQ(memcmp(png.Data(), "\x89PNG\r\n\x1a\n", 8), 0);

    SDL_Surface* decoded = IMG_Load_RW(SDL_RWFromConstMem(png.Data(), int(png.Size())), 1);
    ASSERT_NE(decoded, nullptr) << SDL_GetError();
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(decoded);
    ASSERT_NE(rgba, nullptr);
    EXPECT_EQ(rgba->w, 5);
    EXPECT_EQ(rgba->h, 3);
    auto at = [&](int x, int y) {
        const uint8_t* p = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
        return Rgba{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(at(0, 0), Red);
    EXPECT_EQ(at(1, 0), White);
    EXPECT_EQ(at(0, 2), White);
    SDL_FreeSurface(rgba);
}

TEST_F(GlWindowTest, ReadBackAsPngOfNothingIsEmpty)
{
    adt::MemoryBuffer png;
    png.Assign("old", 3);
    screenGetRGBPixels(0, 0, 0, 10, png);
    EXPECT_TRUE(png.IsEmpty());
    png.Assign("old", 3);
    screenGetRGBPixels(0, 0, 10, 0, png);
    EXPECT_TRUE(png.IsEmpty());
    screenGetRGBPixels(0, 0, -3, 10, png);
    EXPECT_TRUE(png.IsEmpty());
}

TEST_F(GlWindowTest, ReadBackAsPngOfOnePixelFits)
{
    adt::MemoryBuffer png;
    screenGetRGBPixels(0, 0, 1, 1, png);
    ASSERT_GT(png.Size(), 8u);
    EXPECT_EQ(memcmp(png.Data(), "\x89PNG", 4), 0);
}

// --- GL errors ---

void raiseInvalidEnum()
{
    glEnable(0x1234);
}

// No program is current: setting a uniform is an invalid operation.
void raiseInvalidOperation()
{
    glUseProgram(0);
    renderer_CurrentProgram = nullptr;
    glUniform1f(0, 1.0f);
}

TEST_F(GlWindowTest, MinorGlErrorsAreLoggedOnlyWhenAsked)
{
    vuro_test::LogCapture log;
    raiseInvalidEnum();
    EXPECT_FALSE(opengl_GetError(false));
    EXPECT_EQ(log.count(), 0u);
    raiseInvalidEnum();
    EXPECT_TRUE(opengl_GetError(true));
    EXPECT_TRUE(log.contains(adt::LogError, "OpenGL ERROR: 1280")) << log.text();
    EXPECT_FALSE(opengl_GetError(true));
}

TEST_F(GlWindowTest, FourthSeriousGlErrorInOneFrameStopsTheMainLoop)
{
    vuro_test::LogCapture log;
    core::frameTick = 5000;
    for (int i = 0; i < 3; ++i) {
        raiseInvalidOperation();
        EXPECT_TRUE(opengl_GetError(false));
    }
    EXPECT_EQ(log.count(), 3u);
    EXPECT_TRUE(log.contains(adt::LogError, "OpenGL ERROR: 1282\nCall stack:\n\tat ")) << log.text();
    EXPECT_TRUE(GuiMainLoopActive());

    raiseInvalidOperation();
    EXPECT_EQ(vuro_test::thrownText<adt::Exception>([] { opengl_GetError(false); }), "OpenGL ERROR: 1282");
    EXPECT_FALSE(GuiMainLoopActive());
}

TEST_F(GlWindowTest, SeriousGlErrorCountStartsAgainInANewFrame)
{
    vuro_test::LogCapture log;
    core::frameTick = 100;
    for (int i = 0; i < 3; ++i) {
        raiseInvalidOperation();
        opengl_GetError(false);
    }
    core::frameTick = 101;
    for (int i = 0; i < 3; ++i) {
        raiseInvalidOperation();
        EXPECT_NO_THROW(opengl_GetError(false));
    }
    EXPECT_TRUE(GuiMainLoopActive());
    EXPECT_EQ(log.count(), 6u);
}

} // namespace
} // namespace fltk_test
