#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "recording_painter.h"
#include "thinclient/gui/fltk/FL/fl_draw.H"

using fltk_test::PainterScope;
using fltk_test::RecordingPainter;
using fltk_test::TestDriver;
using fltk_test::ToolkitMessages;
using Calls = std::vector<std::string>;
using Points = std::vector<std::pair<int, int>>;

namespace {

class PathTest : public ::testing::Test {
protected:
    RecordingPainter painter;
    PainterScope scope{&painter};
    ToolkitMessages messages;
    TestDriver driver;

    Points path() const
    {
        Points out;
        for (int i = 0; i < driver.n; ++i)
            out.emplace_back(driver.p[i].x, driver.p[i].y);
        return out;
    }

    void expectMatrix(double a, double b, double c, double d, double x, double y)
    {
        // The matrix shows through the mapping of the unit vectors and the origin.
        EXPECT_NEAR(driver.transform_dx(1, 0), a, 1e-12);
        EXPECT_NEAR(driver.transform_dy(1, 0), b, 1e-12);
        EXPECT_NEAR(driver.transform_dx(0, 1), c, 1e-12);
        EXPECT_NEAR(driver.transform_dy(0, 1), d, 1e-12);
        EXPECT_NEAR(driver.transform_x(0, 0), x, 1e-12);
        EXPECT_NEAR(driver.transform_y(0, 0), y, 1e-12);
    }
};

// Drops consecutive repeats, as the path does.
Points unique(const Points& in)
{
    Points out;
    for (const auto& pt : in) {
        if (out.empty() || out.back() != pt)
            out.push_back(pt);
    }
    return out;
}

// --- Matrix ---

struct RotateCase {
    double degrees;
    double a, b, c, d;
};

class RotateTest : public PathTest, public ::testing::WithParamInterface<RotateCase> {};

TEST_P(RotateTest, FromTheIdentity)
{
    const RotateCase& r = GetParam();
    driver.rotate(r.degrees);
    expectMatrix(r.a, r.b, r.c, r.d, 0, 0);
}

INSTANTIATE_TEST_SUITE_P(Angles, RotateTest,
                         ::testing::Values(RotateCase{0, 1, 0, 0, 1}, RotateCase{90, 0, -1, 1, 0},
                                           RotateCase{180, -1, 0, 0, -1}, RotateCase{270, 0, 1, -1, 0},
                                           RotateCase{-90, 0, 1, -1, 0},
                                           RotateCase{30, std::sqrt(3) / 2, -0.5, 0.5, std::sqrt(3) / 2}));

TEST_F(PathTest, RightAnglesAreExact)
{
    driver.rotate(90);
    EXPECT_EQ(driver.transform_x(1, 0), 0.0);
    EXPECT_EQ(driver.transform_y(1, 0), -1.0);
    driver.rotate(180);
    driver.rotate(-90);
    EXPECT_EQ(driver.transform_x(3, 4), -3.0);
    EXPECT_EQ(driver.transform_y(3, 4), -4.0);
}

TEST_F(PathTest, MatricesComposeInnermostFirst)
{
    driver.translate(10, 20);
    driver.scale(2, 3);
    // A point is scaled first, then translated.
    EXPECT_EQ(driver.transform_x(1, 1), 12.0);
    EXPECT_EQ(driver.transform_y(1, 1), 23.0);
    EXPECT_EQ(driver.transform_dx(1, 1), 2.0);
    EXPECT_EQ(driver.transform_dy(1, 1), 3.0);
    driver.mult_matrix(1, 0, 0, 1, 5, -5);
    expectMatrix(2, 0, 0, 3, 20, 5);
    driver.mult_matrix(0, 1, 1, 0, 0, 0);
    expectMatrix(0, 3, 2, 0, 20, 5);
}

TEST_F(PathTest, MatrixStackKeepsThirtyTwo)
{
    for (int i = 0; i < 32; ++i) {
        driver.push_matrix();
        driver.translate(1, 0);
    }
    EXPECT_TRUE(messages.errors.empty());
    driver.push_matrix();
    EXPECT_EQ(messages.errors, Calls{"fl_push_matrix(): matrix stack overflow."});
    expectMatrix(1, 0, 0, 1, 32, 0);
    for (int i = 0; i < 32; ++i)
        driver.pop_matrix();
    expectMatrix(1, 0, 0, 1, 0, 0);
    EXPECT_EQ(messages.errors.size(), 1u);
    driver.translate(7, 7);
    driver.pop_matrix();
    EXPECT_EQ(messages.errors.back(), "fl_pop_matrix(): matrix stack underflow.");
    expectMatrix(1, 0, 0, 1, 7, 7);
}

// --- Points of a path ---

struct VertexCase {
    const char* name;
    bool transformed;
    double x, y;
    int px, py;
};

class VertexTest : public PathTest, public ::testing::WithParamInterface<VertexCase> {};

TEST_P(VertexTest, ConvertsToWholePixels)
{
    const VertexCase& c = GetParam();
    driver.begin_line();
    if (c.transformed)
        driver.transformed_vertex(c.x, c.y);
    else
        driver.vertex(c.x, c.y);
    EXPECT_EQ(path(), (Points{{c.px, c.py}}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VertexTest,
    ::testing::Values(VertexCase{"Truncates", false, 2.9, 0, 2, 0},
                      VertexCase{"TruncatesTowardZero", false, -2.9, -0.5, -2, 0},
                      VertexCase{"TransformedHalfDown", true, 2.5, 0, 2, 0},
                      VertexCase{"TransformedHalfUp", true, 3.5, 0, 4, 0},
                      VertexCase{"TransformedNegativeHalf", true, -2.5, -3.5, -2, -4},
                      VertexCase{"TransformedNearest", true, 2.6, -2.6, 3, -3}),
    [](const ::testing::TestParamInfo<VertexCase>& info) { return std::string(info.param.name); });

TEST_F(PathTest, VertexGoesThroughTheMatrix)
{
    driver.translate(10, 20);
    driver.scale(2);
    driver.begin_points();
    driver.vertex(1.7, 2.2);
    driver.transformed_vertex(1.7, 2.2);
    EXPECT_EQ(path(), (Points{{13, 24}, {2, 2}}));
}

TEST_F(PathTest, RepeatedPointIsAddedOnce)
{
    driver.begin_line();
    driver.vertex(1, 1);
    driver.vertex(1.5, 1.9);
    driver.transformed_vertex(1, 1);
    driver.vertex(2, 1);
    driver.vertex(1, 1);
    EXPECT_EQ(path(), (Points{{1, 1}, {2, 1}, {1, 1}}));
}

TEST_F(PathTest, ManyPointsAreKeptInOrderAndBeginStartsAgain)
{
    driver.begin_line();
    Points expected;
    for (int i = 0; i < 1000; ++i) {
        driver.vertex(i, -i);
        expected.emplace_back(i, -i);
    }
    EXPECT_EQ(path(), expected);
    const SDL_Point* storage = driver.p;
    driver.begin_loop();
    EXPECT_EQ(driver.n, 0);
    EXPECT_EQ(driver.what, Fl_Graphics_Driver::LOOP);
    driver.vertex(5, 5);
    // The storage is reused, never shrunk.
    EXPECT_EQ(driver.p, storage);
}

// --- Ending a path ---

struct PathCase {
    const char* name;
    void (Fl_Graphics_Driver::*begin)();
    Points points;
    void (Fl_Graphics_Driver::*end)();
    Calls calls;
};

class EndPathTest : public PathTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(EndPathTest, PainterCalls)
{
    const PathCase& c = GetParam();
    (driver.*c.begin)();
    for (const auto& [x, y] : c.points)
        driver.vertex(x, y);
    (driver.*c.end)();
    EXPECT_EQ(painter.calls, c.calls);
}

using D = Fl_Graphics_Driver;

INSTANTIATE_TEST_SUITE_P(
    Cases, EndPathTest,
    ::testing::Values(
        PathCase{"Points", &D::begin_points, {{1, 2}, {3, 4}}, &D::end_points, {"primitive 0 +0+0 (1,2) (3,4)"}},
        PathCase{"Line", &D::begin_line, {{1, 2}, {3, 4}, {5, 2}}, &D::end_line, {"strip (1,2) (3,4) (5,2)"}},
        PathCase{"LineOfOnePoint", &D::begin_line, {{1, 2}}, &D::end_line, {"primitive 0 +0+0 (1,2)"}},
        PathCase{"LineInPolygonMode", &D::begin_polygon, {{1, 2}, {3, 4}}, &D::end_line, {"strip (1,2) (3,4)"}},
        PathCase{"LineInLoopMode", &D::begin_loop, {{1, 2}, {3, 4}}, &D::end_line, {"primitive 2 +0+0 (1,2) (3,4)"}},
        PathCase{"SquareLoop",
                 &D::begin_loop,
                 {{0, 0}, {10, 0}, {10, 10}, {0, 10}},
                 &D::end_loop,
                 {"primitive 2 +0+0 (0,0) (10,0) (10,10) (0,10) (0,0)"}},
        PathCase{"SquareLoopClosedByHand",
                 &D::begin_loop,
                 {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}},
                 &D::end_loop,
                 {"primitive 2 +0+0 (0,0) (10,0) (10,10) (0,10) (0,0)"}},
        PathCase{"LoopOfTwo", &D::begin_loop, {{0, 0}, {10, 0}}, &D::end_loop, {"primitive 2 +0+0 (0,0) (10,0)"}},
        PathCase{"LoopOfTwoClosed",
                 &D::begin_loop,
                 {{0, 0}, {10, 0}, {0, 0}},
                 &D::end_loop,
                 {"primitive 2 +0+0 (0,0) (10,0)"}},
        PathCase{"Triangle",
                 &D::begin_polygon,
                 {{0, 0}, {10, 0}, {5, 8}},
                 &D::end_polygon,
                 {"primitive 5 +0+0 (0,0) (10,0) (5,8)", "primitive 2 +0+0 (0,0) (10,0) (5,8)"}},
        PathCase{"TriangleClosedByHand",
                 &D::begin_polygon,
                 {{0, 0}, {10, 0}, {5, 8}, {0, 0}},
                 &D::end_polygon,
                 {"primitive 5 +0+0 (0,0) (10,0) (5,8)", "primitive 2 +0+0 (0,0) (10,0) (5,8)"}},
        PathCase{"Quad",
                 &D::begin_polygon,
                 {{0, 0}, {10, 0}, {10, 10}, {0, 10}},
                 &D::end_polygon,
                 {"primitive 4 +0+0 (0,0) (10,0) (10,10) (0,0) (10,10) (0,10)"}},
        PathCase{"PentagonDrawsNothing",
                 &D::begin_polygon,
                 {{0, 0}, {10, 0}, {12, 6}, {5, 10}, {-2, 6}},
                 &D::end_polygon,
                 {}},
        PathCase{"PolygonOfTwoIsALine", &D::begin_polygon, {{0, 0}, {10, 0}}, &D::end_polygon, {"strip (0,0) (10,0)"}},
        PathCase{"ComplexPolygonDrawsNothing",
                 &D::begin_complex_polygon,
                 {{0, 0}, {10, 0}, {5, 8}},
                 &D::end_complex_polygon,
                 {}},
        PathCase{"ComplexPolygonOfTwoDropsTheContour",
                 &D::begin_complex_polygon,
                 {{0, 0}, {10, 0}},
                 &D::end_complex_polygon,
                 {"primitive 0 +0+0"}}),
    [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

TEST_F(PathTest, EndingAgainDrawsTheSamePoints)
{
    driver.begin_line();
    driver.vertex(1, 1);
    driver.vertex(4, 4);
    driver.end_line();
    driver.end_line();
    EXPECT_EQ(painter.calls, (Calls{"strip (1,1) (4,4)", "strip (1,1) (4,4)"}));
}

TEST_F(PathTest, GapClosesEachContour)
{
    driver.begin_complex_polygon();
    driver.vertex(0, 0);
    driver.vertex(10, 0);
    driver.vertex(5, 8);
    driver.vertex(0, 0);
    driver.gap();
    EXPECT_EQ(path(), (Points{{0, 0}, {10, 0}, {5, 8}, {0, 0}}));
    // A contour too small to enclose anything is dropped.
    driver.vertex(20, 20);
    driver.vertex(30, 20);
    driver.gap();
    EXPECT_EQ(path(), (Points{{0, 0}, {10, 0}, {5, 8}, {0, 0}}));
    driver.vertex(20, 20);
    driver.vertex(30, 20);
    driver.vertex(30, 30);
    driver.gap();
    EXPECT_EQ(path(), (Points{{0, 0}, {10, 0}, {5, 8}, {0, 0}, {20, 20}, {30, 20}, {30, 30}, {20, 20}}));
    driver.end_complex_polygon();
    EXPECT_TRUE(painter.calls.empty());
}

// --- Arcs, curves and circles ---

TEST_F(PathTest, FullArcOfRadiusTenHasFortySegments)
{
    driver.begin_line();
    // Centred off the pixel grid so that truncation never meets a rounding tie.
    driver.arc(100.5, 100.5, 10, 0, 360);
    Points expected;
    for (int k = 0; k <= 40; ++k) {
        const double a = k * 9.0 * M_PI / 180;
        expected.emplace_back(int(100.5 + 10 * std::cos(a)), int(100.5 - 10 * std::sin(a)));
    }
    EXPECT_EQ(path().size(), 41u);
    EXPECT_EQ(path(), unique(expected));
    EXPECT_EQ(path().front(), (std::pair{110, 100}));
}

TEST_F(PathTest, ArcRunsCounterClockwiseWithYUp)
{
    driver.begin_line();
    driver.arc(50.5, 50.5, 20, 0, 90);
    const Points p = path();
    EXPECT_EQ(p.front(), (std::pair{70, 50}));
    EXPECT_EQ(p.back(), (std::pair{50, 30}));
    // A negative sweep turns the other way.
    driver.begin_line();
    driver.arc(50.5, 50.5, 20, 0, -90);
    EXPECT_EQ(path().back(), (std::pair{50, 70}));
}

TEST_F(PathTest, ArcSegmentsFollowTheScaledRadius)
{
    // Radius 10 scaled by 2 is a device radius of 20: 29 steps of the error
    // bound, twice that many chords.
    driver.scale(2);
    driver.begin_line();
    driver.translate(0.25, 0.25);
    driver.arc(50, 50, 10, 0, 360);
    EXPECT_EQ(path().size(), 59u);
}

TEST_F(PathTest, ArcWithoutSweepAddsItsStartOnly)
{
    driver.begin_line();
    driver.arc(10.5, 10.5, 5, 90, 90);
    EXPECT_EQ(path(), (Points{{10, 5}}));
}

TEST_F(PathTest, FlatCurveAddsItsEndsOnly)
{
    driver.begin_line();
    // The larger cross product is 60: below 64, so no segments in between.
    driver.curve(0, 0, 10, 2, 20, 2, 20, 0);
    EXPECT_EQ(path(), (Points{{0, 0}, {20, 0}}));
}

TEST_F(PathTest, CurveFollowsTheCubic)
{
    driver.begin_line();
    // Cross product 20000: 35 segments.
    driver.curve(0, 0, 0, 100, 100, 100, 100, 0);
    Points expected;
    for (int k = 0; k <= 35; ++k) {
        const double t = k / 35.0;
        const double x = 100 * t * t * (3 - 2 * t);
        const double y = 300 * t * (1 - t);
        expected.emplace_back(int(std::nearbyint(x)), int(std::nearbyint(y)));
    }
    EXPECT_EQ(path(), unique(expected));
    EXPECT_EQ(path().size(), 36u);
}

TEST_F(PathTest, CurveUsesAtMostAHundredSegments)
{
    driver.begin_line();
    driver.curve(0, 0, 0, 10000, 10000, 10000, 10000, 0);
    EXPECT_EQ(path().size(), 101u);
    EXPECT_EQ(path().back(), (std::pair{10000, 0}));
}

TEST_F(PathTest, CurveIsMappedBeforeItIsDivided)
{
    driver.scale(10);
    driver.begin_line();
    // Flat in user units, but its device cross product is 6000.
    driver.curve(0, 0, 10, 2, 20, 2, 20, 0);
    EXPECT_GT(path().size(), 2u);
    EXPECT_EQ(path().front(), (std::pair{0, 0}));
    EXPECT_EQ(path().back(), (std::pair{200, 0}));
}

struct CircleCase {
    const char* name;
    std::function<void(Fl_Graphics_Driver&)> transform;
    double x, y, r;
    const char* call;
};

class CircleTest : public PathTest, public ::testing::WithParamInterface<CircleCase> {};

TEST_P(CircleTest, FillsItsBox)
{
    const CircleCase& c = GetParam();
    c.transform(driver);
    driver.circle(c.x, c.y, c.r);
    EXPECT_EQ(painter.calls, Calls{c.call});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CircleTest,
    ::testing::Values(CircleCase{"Identity", [](Fl_Graphics_Driver&) {}, 10, 10, 5, "pie 5 5 10 10 0 360"},
                      CircleCase{"HalvesToEven", [](Fl_Graphics_Driver&) {}, 10.5, 10.5, 2, "pie 8 8 4 4 0 360"},
                      CircleCase{"Scaled", [](Fl_Graphics_Driver& d) { d.scale(2, 3); }, 10, 10, 5,
                                 "pie 10 15 20 30 0 360"},
                      CircleCase{"Mirrored", [](Fl_Graphics_Driver& d) { d.scale(-1, 1); }, 10, 10, 5,
                                 "pie -15 5 10 10 0 360"},
                      CircleCase{"Rotated", [](Fl_Graphics_Driver& d) { d.rotate(90); }, 10, 0, 5,
                                 "pie -5 -15 10 10 0 360"}),
    [](const ::testing::TestParamInfo<CircleCase>& info) { return std::string(info.param.name); });

TEST_F(PathTest, CircleInsideAPathDrawsAtOnceAndLeavesThePath)
{
    driver.begin_loop();
    driver.vertex(1, 1);
    driver.circle(10, 10, 5);
    EXPECT_EQ(painter.calls, Calls{"pie 5 5 10 10 0 360"});
    EXPECT_EQ(path(), (Points{{1, 1}}));
    EXPECT_EQ(driver.what, Fl_Graphics_Driver::LOOP);
}

TEST_F(PathTest, DeviceEllipsesNeedAPixel)
{
    driver.pie(0, 0, 0, 10, 0, 360);
    driver.arc(0, 0, 10, 0, 0, 360);
    driver.arc(0, 0, -3, 10, 0, 360);
    EXPECT_TRUE(painter.calls.empty());
    driver.pie(1, 2, 1, 1, 45, -30);
    driver.arc(3, 4, 5, 6, 270, 400);
    EXPECT_EQ(painter.calls, (Calls{"pie 1 2 1 1 45 -30", "arc 3 4 5 6 270 400"}));
}

TEST_F(PathTest, FreeFunctionsUseTheCurrentDriver)
{
    Fl_Graphics_Driver* saved = fl_graphics_driver;
    fl_graphics_driver = &driver;
    fl_push_matrix();
    fl_translate(5, 5);
    fl_begin_loop();
    fl_vertex(0, 0);
    fl_vertex(10, 0);
    fl_vertex(10, 10);
    fl_end_loop();
    fl_pop_matrix();
    fl_circle(10, 10, 5);
    fl_graphics_driver = saved;
    EXPECT_EQ(painter.calls, (Calls{"primitive 2 +0+0 (5,5) (15,5) (15,15) (5,5)", "pie 5 5 10 10 0 360"}));
}

} // namespace
