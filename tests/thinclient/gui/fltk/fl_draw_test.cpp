// The driver's shapes and clip stack drawn on screen through the on-screen
// painter, read back from the frame buffer.

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "fltk_gl_test_window.h"
#include "recording_painter.h"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"

namespace {

using fltk_test::Rgba;
using fltk_test::White;
using fltk_test::WindowH;
using fltk_test::WindowW;

constexpr Rgba Black{0, 0, 0, 255};

bool within(int v, int lo, int hi)
{
    return v >= lo && v <= hi;
}

// Each test starts on a white, unclipped frame at pixel width 1 and draws
// through the on-screen painter.
class DrawTest : public fltk_test::GlWindowTest {
protected:
    fltk_test::TestDriver driver;

    static void setPixelWidth(int p) { fl_pixel_width = p; }

    // Every device pixel of the window: black where covered, else white.
    static void expectCoverage(const std::function<bool(int, int)>& covered)
    {
        GlWindowTest::expectCoverage(0, 0, WindowW, WindowH, covered, Black);
    }

    static int countNotWhite(int x, int y, int w, int h) { return countOtherThan(x, y, w, h, White); }

    // Device pixels outside (x, y, w, h) that are not white.
    static int countOutside(int x, int y, int w, int h)
    {
        return GlWindowTest::countNotWhite() - (w > 0 && h > 0 ? countNotWhite(x, y, w, h) : 0);
    }
};

// --- Clipping ---

class ClipDrawTest : public DrawTest, public ::testing::WithParamInterface<int> {};

TEST_P(ClipDrawTest, FillShowsOnlyInsideTheRegion)
{
    const int p = GetParam();
    setPixelWidth(p);
    driver.push_clip(10, 12, 20, 15);
    driver.rectf(0, 0, 100, 100);
    expectCoverage([p](int x, int y) { return within(x, 10 * p, 30 * p - 1) && within(y, 12 * p, 27 * p - 1); });
}

TEST_P(ClipDrawTest, NestedRegionsIntersectAndPopsRestore)
{
    const int p = GetParam();
    setPixelWidth(p);
    driver.push_clip(0, 0, 30, 30);
    driver.push_clip(20, 20, 30, 30);
    driver.rectf(0, 0, 60, 60);
    driver.pop_clip();
    // Back in the outer region: this lies outside it.
    driver.rectf(40, 40, 10, 10);
    driver.pop_clip();
    driver.rectf(0, 50, 5, 5);
    expectCoverage([p](int x, int y) {
        return (within(x, 20 * p, 30 * p - 1) && within(y, 20 * p, 30 * p - 1)) ||
               (within(x, 0, 5 * p - 1) && within(y, 50 * p, 55 * p - 1));
    });
}

TEST_P(ClipDrawTest, ClippedLineAndOutline)
{
    const int p = GetParam();
    setPixelWidth(p);
    driver.push_clip(10, 0, 5, 40);
    driver.xyline(0, 5, 30);
    driver.rect(5, 10, 20, 10);
    driver.pop_clip();
    expectCoverage([p](int x, int y) {
        const bool inside = within(x, 10 * p, 15 * p - 1);
        return inside && (y == 5 * p || y == 10 * p || y == 20 * p - 1);
    });
}

INSTANTIATE_TEST_SUITE_P(PixelWidths, ClipDrawTest, ::testing::Values(1, 2));

TEST_F(DrawTest, EntryWithoutSizeDrawsUnclipped)
{
    driver.push_clip(0, 0, 10, 10);
    driver.push_clip(10, 10, 0, 0);
    driver.rectf(0, 0, 50, 50);
    driver.pop_clip();
    driver.pop_clip();
    expectCoverage([](int x, int y) { return x < 50 && y < 50; });
}

TEST_F(DrawTest, EmptyRegionHidesEverythingUntilPopped)
{
    driver.push_clip(0, 0, 100, 100);
    driver.push_clip(200, 200, 10, 10);
    driver.rectf(0, 0, 100, 100);
    driver.xyline(0, 5, 50);
    driver.circle(50, 50, 20);
    driver.push_clip(10, 10, 0, 5);
    driver.rectf(0, 0, 100, 100);
    driver.pop_clip();
    EXPECT_EQ(countOutside(0, 0, 0, 0), 0);
    driver.pop_clip();
    driver.rectf(1, 1, 2, 2);
    driver.pop_clip();
    expectCoverage([](int x, int y) { return within(x, 1, 2) && within(y, 1, 2); });
}

TEST_F(DrawTest, NoClipInsideARegionDrawsEverywhere)
{
    driver.push_clip(0, 0, 10, 10);
    driver.push_no_clip();
    driver.rectf(100, 100, 5, 5);
    driver.pop_clip();
    driver.rectf(100, 0, 5, 5);
    driver.pop_clip();
    expectCoverage([](int x, int y) { return within(x, 100, 104) && within(y, 100, 104); });
}

TEST_F(DrawTest, RegionReplacedByNullDrawsUnclipped)
{
    driver.push_clip(0, 0, 10, 10);
    driver.clip_region(nullptr);
    driver.rectf(20, 20, 5, 5);
    driver.pop_clip();
    expectCoverage([](int x, int y) { return within(x, 20, 24) && within(y, 20, 24); });
}

// --- Rectangles and lines ---

struct ShapeCase {
    const char* name;
    int pixelWidth;
    std::function<void(Fl_Graphics_Driver&)> draw;
    std::function<bool(int, int)> covered;
};

class ShapeDrawTest : public DrawTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(ShapeDrawTest, CoversExactDevicePixels)
{
    const ShapeCase& c = GetParam();
    setPixelWidth(c.pixelWidth);
    c.draw(driver);
    expectCoverage(c.covered);
}

bool squareOutline(int x, int y, int lo, int hi)
{
    return within(x, lo, hi) && within(y, lo, hi) && (x == lo || x == hi || y == lo || y == hi);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShapeDrawTest,
    ::testing::Values(
        ShapeCase{"Rect1", 1, [](Fl_Graphics_Driver& d) { d.rect(10, 10, 5, 5); },
                  [](int x, int y) { return squareOutline(x, y, 10, 14); }},
        ShapeCase{"Rect2", 2, [](Fl_Graphics_Driver& d) { d.rect(10, 10, 5, 5); },
                  [](int x, int y) { return squareOutline(x, y, 20, 29); }},
        ShapeCase{"Rectf1", 1, [](Fl_Graphics_Driver& d) { d.rectf(10, 10, 5, 5); },
                  [](int x, int y) { return within(x, 10, 14) && within(y, 10, 14); }},
        ShapeCase{"Rectf2", 2, [](Fl_Graphics_Driver& d) { d.rectf(10, 10, 5, 5); },
                  [](int x, int y) { return within(x, 20, 29) && within(y, 20, 29); }},
        ShapeCase{"EmptyRects", 1,
                  [](Fl_Graphics_Driver& d) {
                      d.rect(0, 0, 0, 5);
                      d.rectf(0, 0, 5, -1);
                  },
                  [](int, int) { return false; }},
        ShapeCase{"Xyline1", 1, [](Fl_Graphics_Driver& d) { d.xyline(5, 5, 9); },
                  [](int x, int y) { return y == 5 && within(x, 5, 9); }},
        ShapeCase{"Xyline2", 2, [](Fl_Graphics_Driver& d) { d.xyline(5, 5, 9); },
                  [](int x, int y) { return y == 10 && within(x, 10, 19); }},
        ShapeCase{"Yxline1", 1, [](Fl_Graphics_Driver& d) { d.yxline(4, 2, 6); },
                  [](int x, int y) { return x == 4 && within(y, 2, 6); }},
        ShapeCase{"Yxline2", 2, [](Fl_Graphics_Driver& d) { d.yxline(4, 2, 6); },
                  [](int x, int y) { return x == 8 && within(y, 4, 13); }},
        ShapeCase{"Corner1", 1, [](Fl_Graphics_Driver& d) { d.xyline(5, 5, 15, 12); },
                  [](int x, int y) { return (y == 5 && within(x, 5, 15)) || (x == 15 && within(y, 5, 11)); }},
        ShapeCase{"Point2", 2, [](Fl_Graphics_Driver& d) { d.point(7, 9); },
                  [](int x, int y) { return x == 14 && y == 18; }},
        ShapeCase{"FilledRoundedRect", 1,
                  [](Fl_Graphics_Driver& d) { d.rounded_rect(10, 10, 100, 40, FL_BLACK, 0); },
                  [](int x, int y) { return within(x, 10, 109) && within(y, 10, 49); }}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

// Dash patterns and widths are not drawn: every line stays solid and one
// device pixel thick.
struct StyleCase {
    const char* name;
    int style;
    int width;
    const char* dashes;
};

class LineStyleDrawTest : public DrawTest, public ::testing::WithParamInterface<StyleCase> {};

TEST_P(LineStyleDrawTest, LinesStaySolid)
{
    const StyleCase& c = GetParam();
    std::string dashes = c.dashes ? c.dashes : "";
    driver.line_style(c.style, c.width, c.dashes ? dashes.data() : nullptr);
    driver.xyline(10, 20, 60);
    driver.yxline(80, 10, 50);
    driver.line_style(FL_SOLID);
    expectCoverage([](int x, int y) { return (y == 20 && within(x, 10, 60)) || (x == 80 && within(y, 10, 50)); });
}

INSTANTIATE_TEST_SUITE_P(Styles, LineStyleDrawTest,
                         ::testing::Values(StyleCase{"Dash", FL_DASH, 0, nullptr},
                                           StyleCase{"Dot", FL_DOT, 1, nullptr},
                                           StyleCase{"DashDotWide", FL_DASHDOT | FL_CAP_ROUND, 3, nullptr},
                                           StyleCase{"OwnPattern", FL_SOLID, 2, "\x04\x02"}),
                         [](const ::testing::TestParamInfo<StyleCase>& info) { return std::string(info.param.name); });

// --- Arcs, circles and paths ---

TEST_F(DrawTest, CircleFillsItsBox)
{
    driver.circle(50, 50, 20);
    // The box is (30, 30, 40, 40): the disc reaches its sides near their middles.
    EXPECT_EQ(pixel(50, 50), Black);
    EXPECT_EQ(pixel(32, 50), Black);
    EXPECT_EQ(pixel(68, 50), Black);
    EXPECT_EQ(pixel(50, 32), Black);
    EXPECT_EQ(pixel(50, 68), Black);
    EXPECT_EQ(pixel(32, 32), White);
    EXPECT_EQ(pixel(68, 68), White);
    EXPECT_EQ(countOutside(30, 30, 41, 41), 0);
}

TEST_F(DrawTest, ArcOutlineReachesTheBoxAtItsExtremes)
{
    driver.arc(30, 30, 40, 40, 0, 360);
    EXPECT_EQ(pixel(70, 50), Black);
    EXPECT_EQ(pixel(30, 50), Black);
    EXPECT_EQ(pixel(50, 30), Black);
    EXPECT_EQ(pixel(50, 70), Black);
    EXPECT_EQ(pixel(50, 50), White);
    EXPECT_EQ(countOutside(30, 30, 41, 41), 0);
}

TEST_F(DrawTest, QuarterArcTurnsCounterClockwise)
{
    driver.arc(30, 30, 40, 40, 0, 90);
    EXPECT_EQ(pixel(70, 50), Black);
    // GL leaves out the last pixel of a strip: the run ends next to the top.
    EXPECT_GT(countNotWhite(48, 30, 6, 3), 0);
    EXPECT_EQ(pixel(30, 50), White);
    EXPECT_EQ(pixel(50, 70), White);
    EXPECT_EQ(countOutside(50, 30, 21, 21), 0);
}

TEST_F(DrawTest, PathArcReachesItsExtremes)
{
    driver.begin_line();
    driver.arc(50.5, 50.5, 20, 0, 360);
    driver.end_line();
    EXPECT_EQ(pixel(70, 50), Black);
    EXPECT_EQ(pixel(30, 50), Black);
    EXPECT_EQ(pixel(50, 30), Black);
    EXPECT_EQ(pixel(50, 70), Black);
    EXPECT_EQ(pixel(50, 50), White);
    EXPECT_EQ(countOutside(30, 30, 41, 41), 0);
}

TEST_F(DrawTest, EmptyEllipseBoxDrawsNothing)
{
    driver.pie(10, 10, 0, 10, 0, 360);
    driver.arc(10, 10, 10, 0, 0, 360);
    EXPECT_EQ(countOutside(0, 0, 0, 0), 0);
}

TEST_F(DrawTest, LoopPathClosesTheSquare)
{
    driver.begin_loop();
    driver.vertex(10, 10);
    driver.vertex(20, 10);
    driver.vertex(20, 20);
    driver.vertex(10, 20);
    driver.end_loop();
    // Every side is drawn, the closing one included; which corner pixels a
    // GL line loop covers is the renderer's matter.
    for (int i = 11; i < 20; ++i) {
        EXPECT_EQ(pixel(i, 10), Black) << i;
        EXPECT_EQ(pixel(20, i), Black) << i;
        EXPECT_EQ(pixel(i, 20), Black) << i;
        EXPECT_EQ(pixel(10, i), Black) << i;
    }
    EXPECT_EQ(countNotWhite(11, 11, 9, 9), 0);
    EXPECT_EQ(countOutside(10, 10, 11, 11), 0);
}

TEST_F(DrawTest, QuadPathFillsAndPentagonDoesNot)
{
    driver.begin_polygon();
    driver.vertex(10, 10);
    driver.vertex(30, 10);
    driver.vertex(30, 30);
    driver.vertex(10, 30);
    driver.end_polygon();
    driver.begin_polygon();
    driver.vertex(60, 10);
    driver.vertex(80, 10);
    driver.vertex(85, 20);
    driver.vertex(80, 30);
    driver.vertex(60, 30);
    driver.end_polygon();
    EXPECT_EQ(pixel(20, 20), Black);
    EXPECT_EQ(pixel(11, 11), Black);
    EXPECT_EQ(pixel(28, 28), Black);
    EXPECT_EQ(countOutside(8, 8, 25, 25), 0);
}

TEST_F(DrawTest, TriangleIsFilledAndOutlined)
{
    driver.polygon(10, 10, 40, 10, 10, 40);
    EXPECT_EQ(pixel(15, 15), Black);
    EXPECT_EQ(pixel(10, 10), Black);
    EXPECT_EQ(pixel(40, 10), Black);
    EXPECT_EQ(pixel(35, 35), White);
    EXPECT_EQ(countOutside(10, 10, 31, 31), 0);
}

} // namespace
