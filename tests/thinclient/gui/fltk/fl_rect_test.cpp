#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "recording_painter.h"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"

using fltk_test::PainterScope;
using fltk_test::RecordingPainter;
using fltk_test::TestDriver;
using fltk_test::ToolkitMessages;
using Calls = std::vector<std::string>;

namespace {

class ClipTest : public ::testing::Test {
protected:
    RecordingPainter painter;
    PainterScope scope{&painter};
    ToolkitMessages messages;
    TestDriver driver;

    static std::optional<SDL_Rect> region(const TestDriver& d)
    {
        if (const SDL_Rect* r = d.clip_region())
            return *r;
        return std::nullopt;
    }
};

bool operator==(const SDL_Rect& a, const SDL_Rect& b)
{
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

struct PushCase {
    const char* name;
    std::function<void(Fl_Graphics_Driver&)> pushes;
    std::optional<SDL_Rect> top;
    const char* lastCall;
};

class ClipPushTest : public ClipTest, public ::testing::WithParamInterface<PushCase> {};

TEST_P(ClipPushTest, TopRegionAndPainterClip)
{
    const PushCase& c = GetParam();
    c.pushes(driver);
    const std::optional<SDL_Rect> top = region(driver);
    ASSERT_EQ(top.has_value(), c.top.has_value());
    if (top) {
        EXPECT_TRUE(*top == *c.top) << top->x << " " << top->y << " " << top->w << " " << top->h;
    }
    ASSERT_FALSE(painter.calls.empty());
    EXPECT_EQ(painter.calls.back(), c.lastCall);
    EXPECT_TRUE(messages.warnings.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClipPushTest,
    ::testing::Values(
        PushCase{"Plain", [](Fl_Graphics_Driver& d) { d.push_clip(1, 2, 30, 40); }, SDL_Rect{1, 2, 30, 40},
                 "clip 1 2 30 40"},
        PushCase{"NoSizeIsUnclipped", [](Fl_Graphics_Driver& d) { d.push_clip(10, 10, 0, 0); }, std::nullopt,
                 "unclip"},
        PushCase{"NegativeSizeIsUnclipped", [](Fl_Graphics_Driver& d) { d.push_clip(10, 10, -1, 5); }, std::nullopt,
                 "unclip"},
        PushCase{"ZeroWidthHidesEverything", [](Fl_Graphics_Driver& d) { d.push_clip(10, 10, 0, 5); },
                 SDL_Rect{10, 10, 0, 5}, "clip 10 10 0 5"},
        PushCase{"Intersection",
                 [](Fl_Graphics_Driver& d) {
                     d.push_clip(0, 0, 100, 100);
                     d.push_clip(50, 50, 100, 100);
                 },
                 SDL_Rect{50, 50, 50, 50}, "clip 50 50 50 50"},
        PushCase{"InsideTheRegionStaysWhole",
                 [](Fl_Graphics_Driver& d) {
                     d.push_clip(0, 0, 100, 100);
                     d.push_clip(10, 20, 30, 40);
                 },
                 SDL_Rect{10, 20, 30, 40}, "clip 10 20 30 40"},
        PushCase{"DisjointIsEmpty",
                 [](Fl_Graphics_Driver& d) {
                     d.push_clip(0, 0, 100, 100);
                     d.push_clip(200, 200, 10, 10);
                 },
                 SDL_Rect{200, 200, 0, 0}, "clip 200 200 0 0"},
        PushCase{"DisjointOnOneAxisIsEmpty",
                 [](Fl_Graphics_Driver& d) {
                     d.push_clip(0, 0, 100, 100);
                     d.push_clip(20, 150, 10, 10);
                 },
                 SDL_Rect{20, 150, 10, 0}, "clip 20 150 10 0"},
        PushCase{"EmptyInsideARegionIsZeroed",
                 [](Fl_Graphics_Driver& d) {
                     d.push_clip(0, 0, 100, 100);
                     d.push_clip(10, 10, 0, 5);
                 },
                 SDL_Rect{0, 0, 0, 0}, "clip 0 0 0 0"},
        PushCase{"InsideAnEmptyRegionStaysEmpty",
                 [](Fl_Graphics_Driver& d) {
                     d.push_clip(0, 0, 100, 100);
                     d.push_clip(200, 200, 10, 10);
                     d.push_clip(0, 0, 50, 50);
                 },
                 SDL_Rect{0, 0, 0, 0}, "clip 0 0 0 0"},
        PushCase{"NoSizeInsideARegionIsUnclipped",
                 [](Fl_Graphics_Driver& d) {
                     d.push_clip(0, 0, 100, 100);
                     d.push_clip(10, 10, 0, 0);
                 },
                 std::nullopt, "unclip"},
        PushCase{"NoClipInsideARegion",
                 [](Fl_Graphics_Driver& d) {
                     d.push_clip(0, 0, 100, 100);
                     d.push_no_clip();
                 },
                 std::nullopt, "unclip"},
        PushCase{"RegionInsideNoClipIsItself",
                 [](Fl_Graphics_Driver& d) {
                     d.push_clip(0, 0, 100, 100);
                     d.push_no_clip();
                     d.push_clip(150, 150, 10, 10);
                 },
                 SDL_Rect{150, 150, 10, 10}, "clip 150 150 10 10"},
        PushCase{"PopGoesBackToTheOuterRegion",
                 [](Fl_Graphics_Driver& d) {
                     d.push_clip(0, 0, 100, 100);
                     d.push_clip(50, 50, 100, 100);
                     d.pop_clip();
                 },
                 SDL_Rect{0, 0, 100, 100}, "clip 0 0 100 100"},
        PushCase{"PopToTheBottomUnclips",
                 [](Fl_Graphics_Driver& d) {
                     d.push_clip(0, 0, 100, 100);
                     d.pop_clip();
                 },
                 std::nullopt, "unclip"},
        PushCase{"PopAfterNoClipRestoresTheRegion",
                 [](Fl_Graphics_Driver& d) {
                     d.push_clip(5, 5, 10, 10);
                     d.push_no_clip();
                     d.pop_clip();
                 },
                 SDL_Rect{5, 5, 10, 10}, "clip 5 5 10 10"}),
    [](const ::testing::TestParamInfo<PushCase>& info) { return std::string(info.param.name); });

TEST_F(ClipTest, StartsUnclipped)
{
    EXPECT_EQ(driver.clip_region(), nullptr);
    EXPECT_EQ(driver.clipStateNumber, 0);
    driver.restore_clip();
    EXPECT_EQ(painter.calls, Calls{"unclip"});
}

TEST_F(ClipTest, EveryChangeMovesTheStateNumberAndReachesThePainter)
{
    driver.push_clip(0, 0, 10, 10);
    driver.push_no_clip();
    driver.pop_clip();
    driver.clip_region(nullptr);
    driver.restore_clip();
    driver.pop_clip();
    EXPECT_EQ(driver.clipStateNumber, 6);
    EXPECT_EQ(painter.calls, (Calls{"clip 0 0 10 10", "unclip", "clip 0 0 10 10", "unclip", "unclip", "unclip"}));
}

TEST_F(ClipTest, ThirtySecondPushIsRefused)
{
    for (int i = 0; i < 31; ++i)
        driver.push_clip(i, i, 200 - 2 * i, 200 - 2 * i);
    EXPECT_TRUE(messages.warnings.empty());
    ASSERT_NE(driver.clip_region(), nullptr);
    EXPECT_TRUE(*driver.clip_region() == (SDL_Rect{30, 30, 140, 140}));

    driver.push_clip(100, 100, 5, 5);
    EXPECT_EQ(messages.warnings, Calls{"fl_push_clip: clip stack overflow!\n"});
    EXPECT_TRUE(*driver.clip_region() == (SDL_Rect{30, 30, 140, 140}));
    EXPECT_EQ(painter.calls.back(), "clip 30 30 140 140");

    driver.push_no_clip();
    EXPECT_EQ(messages.warnings.back(), "fl_push_no_clip: clip stack overflow!\n");
    EXPECT_NE(driver.clip_region(), nullptr);

    // The refused pushes have no pops of their own: the first pop removes
    // the 31st region.
    driver.pop_clip();
    EXPECT_TRUE(*driver.clip_region() == (SDL_Rect{29, 29, 142, 142}));
    for (int i = 0; i < 30; ++i)
        driver.pop_clip();
    EXPECT_EQ(driver.clip_region(), nullptr);
    EXPECT_EQ(messages.warnings.size(), 2u);
    driver.pop_clip();
    EXPECT_EQ(messages.warnings.back(), "fl_pop_clip: clip stack underflow!\n");
    EXPECT_EQ(driver.clip_region(), nullptr);
}

TEST_F(ClipTest, PopWithNothingPushedWarns)
{
    driver.pop_clip();
    EXPECT_EQ(messages.warnings, Calls{"fl_pop_clip: clip stack underflow!\n"});
    EXPECT_EQ(driver.clip_region(), nullptr);
    EXPECT_EQ(painter.calls, Calls{"unclip"});
}

TEST_F(ClipTest, RegionReplacedOwnedAndFreed)
{
    driver.push_clip(0, 0, 100, 100);
    SDL_Rect* mine = XRectangleRegion(1, 2, 3, 4);
    driver.clip_region(mine);
    EXPECT_EQ(driver.clip_region(), mine);
    EXPECT_EQ(painter.calls.back(), "clip 1 2 3 4");
    // Setting the same region again must not free it.
    driver.clip_region(mine);
    EXPECT_EQ(driver.clip_region(), mine);
    EXPECT_EQ(mine->w, 3);
    driver.clip_region(nullptr);
    EXPECT_EQ(driver.clip_region(), nullptr);
    EXPECT_EQ(painter.calls.back(), "unclip");
    // The region below is untouched by replacing the top.
    driver.pop_clip();
    EXPECT_EQ(driver.clip_region(), nullptr);
    driver.clip_region(XRectangleRegion(7, 7, 7, 7));
    // The driver's destructor frees the bottom region (the sanitizer build
    // reports a leak otherwise).
}

TEST_F(ClipTest, FreeFunctionsUseTheCurrentDriver)
{
    Fl_Graphics_Driver* saved = fl_graphics_driver;
    fl_graphics_driver = &driver;
    fl_push_clip(0, 0, 10, 10);
    EXPECT_EQ(fl_not_clipped(20, 20, 5, 5), 0);
    int X, Y, W, H;
    EXPECT_EQ(fl_clip_box(5, 5, 10, 10, X, Y, W, H), 1);
    fl_pop_clip();
    EXPECT_EQ(fl_clip_region(), nullptr);
    fl_graphics_driver = saved;
    EXPECT_EQ(painter.calls, (Calls{"clip 0 0 10 10", "unclip"}));
}

struct NotClippedCase {
    int x, y, w, h;
    std::optional<SDL_Rect> region;
    int expected;
};

class NotClippedTest : public ClipTest, public ::testing::WithParamInterface<NotClippedCase> {};

TEST_P(NotClippedTest, Visibility)
{
    const NotClippedCase& c = GetParam();
    if (c.region)
        driver.push_clip(c.region->x, c.region->y, c.region->w, c.region->h);
    EXPECT_EQ(driver.not_clipped(c.x, c.y, c.w, c.h), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, NotClippedTest,
                         ::testing::Values(NotClippedCase{-10, 0, 10, 10, std::nullopt, 0},
                                           NotClippedCase{0, -10, 10, 10, std::nullopt, 0},
                                           NotClippedCase{-10, 0, 11, 10, std::nullopt, 1},
                                           NotClippedCase{500, 500, 1, 1, std::nullopt, 1},
                                           NotClippedCase{100, 0, 5, 5, SDL_Rect{0, 0, 100, 100}, 1},
                                           NotClippedCase{101, 0, 5, 5, SDL_Rect{0, 0, 100, 100}, 0},
                                           NotClippedCase{0, 101, 5, 5, SDL_Rect{0, 0, 100, 100}, 0},
                                           NotClippedCase{20, 20, 5, 5, SDL_Rect{30, 30, 10, 10}, 0},
                                           NotClippedCase{25, 25, 5, 5, SDL_Rect{30, 30, 10, 10}, 1},
                                           NotClippedCase{40, 40, 5, 5, SDL_Rect{30, 30, 10, 10}, 1},
                                           NotClippedCase{41, 30, 5, 5, SDL_Rect{30, 30, 10, 10}, 0},
                                           NotClippedCase{-5, -5, 4, 4, SDL_Rect{-10, -10, 50, 50}, 0}));

struct ClipBoxCase {
    int x, y, w, h;
    std::optional<SDL_Rect> region;
    int result;
    SDL_Rect box;
};

class ClipBoxTest : public ClipTest, public ::testing::WithParamInterface<ClipBoxCase> {};

TEST_P(ClipBoxTest, VisiblePart)
{
    const ClipBoxCase& c = GetParam();
    if (c.region)
        driver.push_clip(c.region->x, c.region->y, c.region->w, c.region->h);
    int X = -1, Y = -1, W = -1, H = -1;
    EXPECT_EQ(driver.clip_box(c.x, c.y, c.w, c.h, X, Y, W, H), c.result);
    if (c.result != 2) {
        EXPECT_EQ(X, c.box.x);
        EXPECT_EQ(Y, c.box.y);
        EXPECT_EQ(W, c.box.w);
        EXPECT_EQ(H, c.box.h);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClipBoxTest,
    ::testing::Values(ClipBoxCase{90, 90, 20, 20, SDL_Rect{0, 0, 100, 100}, 1, {90, 90, 10, 10}},
                      ClipBoxCase{10, 10, 5, 5, SDL_Rect{0, 0, 100, 100}, 0, {10, 10, 5, 5}},
                      ClipBoxCase{200, 0, 5, 5, SDL_Rect{0, 0, 100, 100}, 2, {}},
                      ClipBoxCase{100, 0, 5, 5, SDL_Rect{0, 0, 100, 100}, 2, {}},
                      ClipBoxCase{-10, -10, 30, 30, SDL_Rect{0, 0, 100, 100}, 1, {0, 0, 20, 20}},
                      ClipBoxCase{0, 0, 100, 100, SDL_Rect{0, 0, 100, 100}, 0, {0, 0, 100, 100}},
                      ClipBoxCase{20, 20, 30, 30, SDL_Rect{25, 10, 10, 100}, 1, {25, 20, 10, 30}},
                      ClipBoxCase{-50, 7, 500, 9, std::nullopt, 0, {-50, 7, 500, 9}},
                      ClipBoxCase{5, 5, 5, 5, SDL_Rect{10, 10, 0, 5}, 2, {}}));

// --- Shapes ---

struct ShapeCase {
    const char* name;
    std::function<void(Fl_Graphics_Driver&)> draw;
    Calls calls;
};

class DriverShapeTest : public ClipTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(DriverShapeTest, PainterCalls)
{
    const ShapeCase& c = GetParam();
    c.draw(driver);
    EXPECT_EQ(painter.calls, c.calls);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DriverShapeTest,
    ::testing::Values(
        ShapeCase{"Rect", [](Fl_Graphics_Driver& d) { d.rect(1, 2, 3, 4); }, {"rect 1 2 3 4"}},
        ShapeCase{"RectWithoutWidth", [](Fl_Graphics_Driver& d) { d.rect(0, 0, 0, 5); }, {}},
        ShapeCase{"RectWithoutHeight", [](Fl_Graphics_Driver& d) { d.rect(0, 0, 5, -2); }, {}},
        ShapeCase{"Rectf", [](Fl_Graphics_Driver& d) { d.rectf(-1, 2, 3, 4); }, {"fillRect -1 2 3 4"}},
        ShapeCase{"RectfNegativeHeight", [](Fl_Graphics_Driver& d) { d.rectf(0, 0, 5, -1); }, {}},
        ShapeCase{"RectfWithoutWidth", [](Fl_Graphics_Driver& d) { d.rectf(0, 0, 0, 5); }, {}},
        ShapeCase{"Xyline", [](Fl_Graphics_Driver& d) { d.xyline(1, 2, 9); }, {"line 1 2 9 2"}},
        ShapeCase{"Xyline2", [](Fl_Graphics_Driver& d) { d.xyline(1, 2, 9, 7); }, {"strip (1,2) (9,2) (9,7)"}},
        ShapeCase{"Xyline3",
                  [](Fl_Graphics_Driver& d) { d.xyline(1, 2, 9, 7, 3); },
                  {"strip (1,2) (9,2) (9,7) (3,7)"}},
        ShapeCase{"Yxline", [](Fl_Graphics_Driver& d) { d.yxline(1, 2, 9); }, {"line 1 2 1 9"}},
        ShapeCase{"Yxline2", [](Fl_Graphics_Driver& d) { d.yxline(1, 2, 9, 7); }, {"strip (1,2) (1,9) (7,9)"}},
        ShapeCase{"Yxline3",
                  [](Fl_Graphics_Driver& d) { d.yxline(1, 2, 9, 7, 3); },
                  {"strip (1,2) (1,9) (7,9) (7,3)"}},
        ShapeCase{"Line", [](Fl_Graphics_Driver& d) { d.line(1, 2, 3, 4); }, {"line 1 2 3 4"}},
        ShapeCase{"Line2", [](Fl_Graphics_Driver& d) { d.line(1, 2, 3, 4, 5, 6); }, {"strip (1,2) (3,4) (5,6)"}},
        ShapeCase{"Loop3", [](Fl_Graphics_Driver& d) { d.loop(1, 2, 3, 4, 5, 6); }, {"loop (1,2) (3,4) (5,6)"}},
        ShapeCase{"Loop4",
                  [](Fl_Graphics_Driver& d) { d.loop(1, 2, 3, 4, 5, 6, 7, 8); },
                  {"loop (1,2) (3,4) (5,6) (7,8)"}},
        ShapeCase{"Triangle",
                  [](Fl_Graphics_Driver& d) { d.polygon(1, 2, 3, 4, 5, 6); },
                  {"primitive 5 +0+0 (1,2) (3,4) (5,6)", "primitive 2 +0+0 (1,2) (3,4) (5,6)"}},
        ShapeCase{"Quad",
                  [](Fl_Graphics_Driver& d) { d.polygon(1, 2, 3, 4, 5, 6, 7, 8); },
                  {"primitive 4 +0+0 (1,2) (3,4) (5,6) (1,2) (5,6) (7,8)"}},
        ShapeCase{"Point", [](Fl_Graphics_Driver& d) { d.point(4, 5); }, {"point 4 5"}},
        ShapeCase{"FilledRoundedRect",
                  [](Fl_Graphics_Driver& d) { d.rounded_rect(0, 0, 100, 40, FL_BLACK, 50); },
                  {"pie 0 0 20 20 90 90", "pie 80 0 20 20 0 90", "pie 80 20 20 20 0 -90", "pie 0 20 20 20 180 90",
                   "fillRect 10 0 80 10", "fillRect 90 10 10 20", "fillRect 10 30 80 10", "fillRect 0 10 10 20",
                   "fillRect 10 10 80 20"}},
        ShapeCase{"FilledRoundedRectFullyRound",
                  [](Fl_Graphics_Driver& d) { d.rounded_rect(5, 5, 30, 11, FL_BLACK, 100); },
                  {"pie 5 5 10 10 90 90", "pie 25 5 10 10 0 90", "pie 25 6 10 10 0 -90", "pie 5 6 10 10 180 90",
                   "fillRect 10 5 20 5", "fillRect 30 10 5 1", "fillRect 10 11 20 5", "fillRect 5 10 5 1",
                   "fillRect 10 10 20 1"}},
        ShapeCase{"FilledRoundedRectWithoutCorners",
                  [](Fl_Graphics_Driver& d) { d.rounded_rect(0, 0, 100, 40, FL_BLACK, 0); },
                  {"fillRect 0 0 100 40"}},
        ShapeCase{"RoundedOutline",
                  [](Fl_Graphics_Driver& d) { d.rounded_rect(0, 0, 100, 40, 30); },
                  {"arc 0 0 40 40 90 90", "arc 60 0 40 40 0 90", "arc 60 0 40 40 0 -90", "arc 0 0 40 40 180 90",
                   "line 21 0 81 0", "line 99 20 99 20", "line 20 39 80 39", "line 0 20 0 20"}},
        ShapeCase{"RoundedOutlineSmallRadius",
                  [](Fl_Graphics_Driver& d) { d.rounded_rect(10, 20, 50, 30, 4); },
                  {"arc 10 20 8 8 90 90", "arc 52 20 8 8 0 90", "arc 52 42 8 8 0 -90", "arc 10 42 8 8 180 90",
                   "line 15 20 57 20", "line 59 24 59 46", "line 14 49 56 49", "line 10 24 10 46"}},
        ShapeCase{"RoundedOutlineOddSide",
                  [](Fl_Graphics_Driver& d) { d.rounded_rect(0, 0, 9, 9, 100); },
                  {"arc 0 0 8 8 90 90", "arc 1 0 8 8 0 90", "arc 1 1 8 8 0 -90", "arc 0 1 8 8 180 90",
                   "line 5 0 6 0", "line 8 4 8 5", "line 4 8 5 8", "line 0 4 0 5"}},
        ShapeCase{"RoundedOutlineNoRadius",
                  [](Fl_Graphics_Driver& d) { d.rounded_rect(0, 0, 10, 10, 0); },
                  {"line 1 0 11 0", "line 9 0 9 10", "line 0 9 10 9", "line 0 0 0 10"}},
        ShapeCase{"ShadowSquare",
                  [](Fl_Graphics_Driver& d) { d.button_shadow(1, 2, 10, 20, 0, 30); },
                  {"fillRect 1 2 12 23"}},
        ShapeCase{"ShadowRounded",
                  [](Fl_Graphics_Driver& d) { d.button_shadow(0, 0, 98, 37, 50, 30); },
                  {"pie 0 0 20 20 90 90", "pie 80 0 20 20 0 90", "pie 80 20 20 20 0 -90", "pie 0 20 20 20 180 90",
                   "fillRect 10 0 80 10", "fillRect 90 10 10 20", "fillRect 10 30 80 10", "fillRect 0 10 10 20",
                   "fillRect 10 10 80 20"}},
        ShapeCase{"PressSquare", [](Fl_Graphics_Driver& d) { d.animate_button_press(1, 2, 10, 20, 0); },
                  {"rect 1 2 10 20"}},
        ShapeCase{"PressRounded",
                  [](Fl_Graphics_Driver& d) { d.animate_button_press(0, 0, 100, 40, 50); },
                  {"pie 0 0 20 20 90 90", "pie 80 0 20 20 0 90", "pie 80 20 20 20 0 -90", "pie 0 20 20 20 180 90",
                   "fillRect 10 0 80 10", "fillRect 90 10 10 20", "fillRect 10 30 80 10", "fillRect 0 10 10 20",
                   "fillRect 10 10 80 20"}},
        ShapeCase{"LineStyleDrawsNothing",
                  [](Fl_Graphics_Driver& d) {
                      char dashes[] = {5, 3, 0};
                      d.line_style(FL_DASH | FL_CAP_ROUND, 3, dashes);
                      d.line(0, 0, 10, 0);
                  },
                  {"line 0 0 10 0"}}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

TEST_F(ClipTest, FilledRoundedRectMakesItsColourCurrent)
{
    driver.rounded_rect(0, 0, 10, 10, 0x11223300u, 50);
    EXPECT_EQ(driver.color(), 0x11223300u);
}

TEST_F(ClipTest, ShadowDarkensWithItsPercent)
{
    driver.button_shadow(0, 0, 10, 10, 0, 0);
    const Fl_Color none = driver.color();
    driver.button_shadow(0, 0, 10, 10, 0, 40);
    const Fl_Color some = driver.color();
    driver.button_shadow(0, 0, 10, 10, 0, 100);
    EXPECT_EQ(none, 0xFFFFFF00u);
    EXPECT_EQ(some, 0x99999900u);
    EXPECT_EQ(driver.color(), FL_BLACK);
}

class ColourTrail : public fltk_test::TestDriver {
public:
    void color(Fl_Color c) override
    {
        trail.push_back(c);
        Fl_Graphics_Driver::color(c);
    }
    using Fl_Graphics_Driver::color;
    std::vector<Fl_Color> trail;
};

TEST_F(ClipTest, PressEndsOnItsDarkEdgeColour)
{
    // Background 0xC0 grey and dark 0x55 grey average to 0x8A; its light and
    // dark edges lie half way to white and to black.
    ColourTrail trail;
    trail.animate_button_press(1, 2, 10, 20, 0);
    EXPECT_EQ(trail.trail, (std::vector<Fl_Color>{0x8A8A8A00u, 0xC4C4C400u, 0x45454500u}));
    EXPECT_EQ(painter.calls, Calls{"rect 1 2 10 20"});
}

TEST_F(ClipTest, BaseDriverHasNoText)
{
    EXPECT_STREQ(driver.class_name(), "Fl_Graphics_Driver");
    EXPECT_EQ(driver.width("abc", 3), 0);
    EXPECT_EQ(driver.width(0x41u), 0);
    driver.draw("abc", 3, 1, 2);
    driver.draw(90, "abc", 3, 1, 2);
    driver.rtl_draw("abc", 3, 1, 2);
    EXPECT_TRUE(painter.calls.empty());
    EXPECT_EQ(driver.font(), 0);
    EXPECT_EQ(driver.size(), 0);
}

class MeasuringDriver : public Fl_Graphics_Driver {
public:
    double width(const char* str, int n) override
    {
        measured.assign(str, size_t(n));
        return 7.0 * n;
    }
    int height() override { return 12; }
    int descent() override { return 3; }
    using Fl_Graphics_Driver::width;
    std::string measured;
};

TEST_F(ClipTest, CharacterWidthMeasuresItsLowByte)
{
    MeasuringDriver measuring;
    EXPECT_EQ(measuring.width(0x141u), 7.0);
    EXPECT_EQ(measuring.measured, "A");
}

TEST_F(ClipTest, TextExtentsFromWidthHeightAndDescent)
{
    MeasuringDriver measuring;
    int dx = -1, dy = -1, w = -1, h = -1;
    measuring.text_extents("abcd", 4, dx, dy, w, h);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 3);
    EXPECT_EQ(w, 28);
    EXPECT_EQ(h, -12);
}

} // namespace
