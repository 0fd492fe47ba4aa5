// The driver's shapes and clip stack drawn on screen through the on-screen
// painter, read back from the frame buffer.

#include <cstdlib>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include "recording_painter.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_gl.h"

namespace {

constexpr int WindowW = 160;
constexpr int WindowH = 120;

struct Rgba {
    uint8_t r, g, b, a;
    bool operator==(const Rgba&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rgba& c)
{
    return out << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}

constexpr Rgba White{255, 255, 255, 255};
constexpr Rgba Black{0, 0, 0, 255};

// One window and renderer for the whole program, as in the client.
void openWindowOnce()
{
    if (fl_window)
        return;
    // Without a display SDL would fall back silently to its off-screen driver.
    setenv("SDL_VIDEODRIVER", "x11", 0);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_EGL, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_Window* window = SDL_CreateWindow("fltk_draw_tests", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                          WindowW, WindowH, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_GLContext context = SDL_GL_CreateContext(window);
    ASSERT_NE(context, nullptr) << SDL_GetError();
    ASSERT_EQ(SDL_GL_MakeCurrent(window, context), 0) << SDL_GetError();
    fl_window = window;
    sdl_gl_context = context;
    SDL_GL_GetDrawableSize(window, &fl_viewport_w, &fl_viewport_h);
    ASSERT_EQ(fl_viewport_w, WindowW);
    ASSERT_EQ(fl_viewport_h, WindowH);
    ASSERT_TRUE(rendererBackEnd_Init());
}

std::vector<uint8_t> readFrameTopDown()
{
    const size_t row = size_t(WindowW) * 4;
    std::vector<uint8_t> bottomUp(row * WindowH);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, WindowW, WindowH, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<uint8_t> topDown(bottomUp.size());
    for (int y = 0; y < WindowH; ++y)
        std::copy_n(bottomUp.data() + (WindowH - 1 - y) * row, row, topDown.data() + y * row);
    return topDown;
}

bool within(int v, int lo, int hi)
{
    return v >= lo && v <= hi;
}

class DrawTest : public ::testing::Test {
protected:
    fltk_test::TestDriver driver;

    void SetUp() override
    {
        openWindowOnce();
        ASSERT_NE(fl_window, nullptr);
        setPixelWidth(1);
    }

    void TearDown() override
    {
        if (!HasFailure() || !fl_window)
            return;
        std::vector<uint8_t> frame = readFrameTopDown();
        SDL_Surface* surface = SDL_CreateRGBSurfaceFrom(frame.data(), WindowW, WindowH, 32, WindowW * 4,
                                                        0x000000FFu, 0x0000FF00u, 0x00FF0000u, 0xFF000000u);
        const std::string path = framePath();
        if (surface && IMG_SavePNG(surface, path.c_str()) == 0)
            std::cout << "The frame of the failed test: " << path << std::endl;
        else
            std::cout << "The frame of the failed test could not be saved: " << SDL_GetError() << std::endl;
        SDL_FreeSurface(surface);
    }

    // Starts the frame again, white and unclipped, at the pixel width.
    void setPixelWidth(int p)
    {
        fl_pixel_width = p;
        fl_global_alpha = 255;
        core::frameTick = 0;
        renderer_BlendMode = SDL_BLENDMODE_NONE;
        rendererBackEnd_BeginPaint(255, 255, 255, 255);
        gui::set_full_color(0, 0, 0, 255);
    }

    static std::string framePath()
    {
        const char* tmp = getenv("TMPDIR");
        std::string folder = tmp && *tmp ? tmp : "/tmp";
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : name) {
            if (c == '/')
                c = '_';
        }
        return folder + "/fltk_draw_" + name + "_" + std::to_string(getpid()) + ".png";
    }

    static Rgba pixel(int x, int y)
    {
        uint8_t p[4] = {};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x, WindowH - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return Rgba{p[0], p[1], p[2], p[3]};
    }

    // Every device pixel of the window: black where covered, else white.
    static void expectCoverage(const std::function<bool(int, int)>& covered)
    {
        std::vector<uint8_t> frame = readFrameTopDown();
        int differences = 0;
        std::ostringstream report;
        for (int row = 0; row < WindowH; ++row) {
            for (int col = 0; col < WindowW; ++col) {
                const uint8_t* p = frame.data() + (size_t(row) * WindowW + col) * 4;
                const Rgba actual{p[0], p[1], p[2], p[3]};
                const Rgba expected = covered(col, row) ? Black : White;
                if (actual == expected)
                    continue;
                if (++differences <= 8)
                    report << "\n  (" << col << ", " << row << ") is " << actual << ", expected " << expected;
            }
        }
        EXPECT_EQ(differences, 0) << "device pixels that differ:" << report.str();
    }

    // Device pixels inside (x, y, w, h) that are not white.
    static int countNotWhite(int x, int y, int w, int h)
    {
        std::vector<uint8_t> frame = readFrameTopDown();
        int count = 0;
        for (int row = y; row < y + h; ++row) {
            for (int col = x; col < x + w; ++col) {
                const uint8_t* p = frame.data() + (size_t(row) * WindowW + col) * 4;
                if (!(Rgba{p[0], p[1], p[2], p[3]} == White))
                    ++count;
            }
        }
        return count;
    }

    // Device pixels outside (x, y, w, h) that are not white.
    static int countOutside(int x, int y, int w, int h)
    {
        std::vector<uint8_t> frame = readFrameTopDown();
        int count = 0;
        for (int row = 0; row < WindowH; ++row) {
            for (int col = 0; col < WindowW; ++col) {
                if (within(col, x, x + w - 1) && within(row, y, y + h - 1))
                    continue;
                const uint8_t* p = frame.data() + (size_t(row) * WindowW + col) * 4;
                if (!(Rgba{p[0], p[1], p[2], p[3]} == White))
                    ++count;
            }
        }
        return count;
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
