// The @-symbol table and the label parser without a window: a probe symbol
// records where the symbol square lands, a recording painter what the
// built-in drawings hand to the renderer.

#include "thinclient/gui/fltk/fl_symbols.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "recording_painter.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"

namespace {

// Where the probe's symbol square went: its centre and the images of
// (1, 0) and (0, 1), in logical coordinates.
struct Placement {
    double cx, cy, rx, ry, dx, dy;
};

std::vector<Placement> placements;
std::vector<Fl_Color> probeColours;

void probe(Fl_Color col)
{
    placements.push_back(Placement{fl_transform_x(0, 0), fl_transform_y(0, 0), fl_transform_x(1, 0),
                                   fl_transform_y(1, 0), fl_transform_x(0, 1), fl_transform_y(0, 1)});
    probeColours.push_back(col);
}

void otherProbe(Fl_Color col)
{
    probeColours.push_back(col + 1000);
}

// Every call is followed by the drawing colour it was made in.
class ColourPainter : public fltk_test::RecordingPainter {
public:
    void primitive(paint::Primitive mode, int* points, int count, int dx, int dy) override
    {
        RecordingPainter::primitive(mode, points, count, dx, dy);
        tag();
    }
    void line(int x1, int y1, int x2, int y2) override
    {
        RecordingPainter::line(x1, y1, x2, y2);
        tag();
    }
    void polylineStrip(const SDL_Point* points, int count) override
    {
        RecordingPainter::polylineStrip(points, count);
        tag();
    }
    void arc(int x, int y, int w, int h, double start, double sweep, bool fill) override
    {
        RecordingPainter::arc(x, y, w, h, start, sweep, fill);
        tag();
    }

private:
    void tag()
    {
        char colour[16];
        std::snprintf(colour, sizeof colour, " in %x", fl_color());
        calls.back() += colour;
    }
};

// The drawing colour as the driver keeps it: resolved to RGB.
std::string hex(Fl_Color c)
{
    char text[16];
    std::snprintf(text, sizeof text, "%x", Fl::get_color(c));
    return text;
}

class SymbolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        placements.clear();
        probeColours.clear();
    }

    ColourPainter painter;
    fltk_test::PainterScope scope{&painter};
};

TEST_F(SymbolTest, ModifiersPlaceTheSymbolSquareInTheBox)
{
    fl_add_symbol("probe", probe, 1);
    const struct {
        const char* label;
        int x, y, w, h;
        Placement expected;
    } cases[] = {
        // 20 x 20 becomes 19 x 19: centre (9, 9), half sides 9.5.
        {"@probe", 0, 0, 20, 20, {9, 9, 18.5, 9, 9, 18.5}},
        {"@-2probe", 0, 0, 20, 20, {9, 9, 16.5, 9, 9, 16.5}},
        {"@+2probe", 0, 0, 20, 20, {9, 9, 20.5, 9, 9, 20.5}},
        {"@8probe", 0, 0, 20, 20, {9, 9, 9, -0.5, 18.5, 9}},
        {"@2probe", 0, 0, 20, 20, {9, 9, 9, 18.5, -0.5, 9}},
        {"@4probe", 0, 0, 20, 20, {9, 9, -0.5, 9, 9, -0.5}},
        {"@5probe", 0, 0, 20, 20, {9, 9, 18.5, 9, 9, 18.5}},
        {"@6probe", 0, 0, 20, 20, {9, 9, 18.5, 9, 9, 18.5}},
        {"@0x090probe", 0, 0, 20, 20, {9, 9, 9, -0.5, 18.5, 9}},
        {"@0x180probe", 0, 0, 20, 20, {9, 9, -0.5, 9, 9, -0.5}},
        {"@$probe", 0, 0, 20, 20, {9, 9, -0.5, 9, 9, 18.5}},
        {"@%probe", 0, 0, 20, 20, {9, 9, 18.5, 9, 9, -0.5}},
        {"@$%probe", 0, 0, 20, 20, {9, 9, -0.5, 9, 9, -0.5}},
        // The mirror acts on the symbol before it is turned: the point
        // stays up, its downward side now points left.
        {"@%8probe", 0, 0, 20, 20, {9, 9, 9, -0.5, -0.5, 9}},
        // 40 x 20 becomes 39 x 19; equal scaling takes 19 for both.
        {"@probe", 0, 0, 40, 20, {19, 9, 38.5, 9, 19, 18.5}},
        {"@#probe", 0, 0, 40, 20, {19, 9, 28.5, 9, 19, 18.5}},
        {"@#-1probe", 0, 0, 40, 20, {19, 9, 27.5, 9, 19, 17.5}},
        // 5 wide grows to 10 (x moves left by 2), then 9; 30 high becomes 29.
        {"@probe", 0, 0, 5, 30, {2, 14, 6.5, 14, 2, 28.5}},
        {"@probe", 100, 50, 20, 20, {109, 59, 118.5, 59, 109, 68.5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.label) + " in " + std::to_string(c.w) + "x" + std::to_string(c.h));
        placements.clear();
        ASSERT_EQ(fl_draw_symbol(c.label, c.x, c.y, c.w, c.h, FL_RED), 1);
        ASSERT_EQ(placements.size(), 1u);
        const Placement& p = placements[0];
        const double tolerance = 1e-9;
        EXPECT_NEAR(p.cx, c.expected.cx, tolerance);
        EXPECT_NEAR(p.cy, c.expected.cy, tolerance);
        EXPECT_NEAR(p.rx, c.expected.rx, tolerance);
        EXPECT_NEAR(p.ry, c.expected.ry, tolerance);
        EXPECT_NEAR(p.dx, c.expected.dx, tolerance);
        EXPECT_NEAR(p.dy, c.expected.dy, tolerance);
    }
    EXPECT_EQ(probeColours.back(), FL_RED);
    // The matrix is back as it was.
    EXPECT_EQ(fl_transform_x(1, 0), 1);
    EXPECT_EQ(fl_transform_y(0, 1), 1);
}

TEST_F(SymbolTest, DiagonalDigitsPointLikeTheKeypad)
{
    fl_add_symbol("probe", probe, 1);
    const double h = 9.5 * std::sqrt(0.5);
    const struct {
        const char* label;
        double rx, ry;
    } cases[] = {
        {"@1probe", 9 - h, 9 + h},
        {"@3probe", 9 + h, 9 + h},
        {"@7probe", 9 - h, 9 - h},
        {"@9probe", 9 + h, 9 - h},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        placements.clear();
        ASSERT_EQ(fl_draw_symbol(c.label, 0, 0, 20, 20, FL_RED), 1);
        EXPECT_NEAR(placements[0].rx, c.rx, 1e-9);
        EXPECT_NEAR(placements[0].ry, c.ry, 1e-9);
    }
}

TEST_F(SymbolTest, UnscaledSymbolsAreOnlyMovedToTheCentre)
{
    fl_add_symbol("fixed", probe, 0);
    ASSERT_EQ(fl_draw_symbol("@#$8fixed", 0, 0, 40, 20, FL_RED), 1);
    ASSERT_EQ(placements.size(), 1u);
    EXPECT_EQ(placements[0].cx, 19);
    EXPECT_EQ(placements[0].cy, 9);
    EXPECT_EQ(placements[0].rx, 20);
    EXPECT_EQ(placements[0].dy, 10);
}

TEST_F(SymbolTest, LabelsWithoutAKnownSymbolDrawNothing)
{
    fl_add_symbol("probe", probe, 1);
    for (const char* label : {"probe", "@nosuch", "@-probe", "@-0probe", "@+probe", "@##probe", "x@probe"}) {
        SCOPED_TRACE(label);
        EXPECT_EQ(fl_draw_symbol(label, 0, 0, 20, 20, FL_RED), 0);
    }
    EXPECT_EQ(fl_draw_symbol(nullptr, 0, 0, 20, 20, FL_RED), 0);
    EXPECT_TRUE(placements.empty());
    EXPECT_TRUE(painter.calls.empty());
}

TEST_F(SymbolTest, ARotationCutShortByTheLabelsEndStopsThere)
{
    // "@0" wants four more characters; the name then starts at the end, the
    // empty name of the arrow.
    for (const char* label : {"@0", "@0x", "@0x09"}) {
        SCOPED_TRACE(label);
        painter.calls.clear();
        EXPECT_EQ(fl_draw_symbol(label, 0, 0, 20, 20, FL_RED), 1);
        EXPECT_FALSE(painter.calls.empty());
    }
}

TEST_F(SymbolTest, TheTableFillsOnFirstUseAndStopsGrowingPastItsLimit)
{
    EXPECT_EQ(fl_symbol_count(), -1);
    EXPECT_EQ(fl_draw_symbol("@nosuch", 0, 0, 20, 20, FL_RED), 0);
    EXPECT_EQ(fl_symbol_count(), 38);

    // Replacing keeps one entry under the name, and still counts.
    ASSERT_EQ(fl_add_symbol("probe", probe, 1), 1);
    ASSERT_EQ(fl_add_symbol("probe", otherProbe, 1), 1);
    EXPECT_EQ(fl_symbol_count(), 40);
    ASSERT_EQ(fl_draw_symbol("@probe", 0, 0, 20, 20, 5), 1);
    EXPECT_EQ(probeColours, std::vector<Fl_Color>{1005});
    EXPECT_TRUE(placements.empty());

    // Names of one, two and three or more bytes, many sharing start slots.
    static std::vector<std::string> names;
    names.clear();
    names.reserve(100);
    for (int i = 0; names.size() < 100; ++i)
        names.push_back(i % 3 == 0 ? std::string(1, char('A' + i / 3)) : "n" + std::to_string(i));
    size_t added = 0;
    for (const std::string& name : names) {
        if (!fl_add_symbol(name.c_str(), probe, 1))
            break;
        ++added;
    }
    // Adding goes on while 105 or fewer are present: up to 106.
    EXPECT_EQ(added, 66u);
    EXPECT_EQ(fl_symbol_count(), 106);
    EXPECT_EQ(fl_add_symbol("late", probe, 1), 0);
    EXPECT_EQ(fl_add_symbol(nullptr, probe, 1), 0);
    EXPECT_EQ(fl_draw_symbol("@late", 0, 0, 20, 20, FL_RED), 0);

    for (size_t i = 0; i < added; ++i) {
        SCOPED_TRACE(names[i]);
        placements.clear();
        EXPECT_EQ(fl_draw_symbol(("@" + names[i]).c_str(), 0, 0, 20, 20, FL_RED), 1);
        EXPECT_EQ(placements.size(), 1u);
    }
    // The built-in names are still found.
    painter.calls.clear();
    EXPECT_EQ(fl_draw_symbol("@>", 0, 0, 20, 20, FL_RED), 1);
    EXPECT_EQ(painter.calls.size(), 3u);
}

TEST_F(SymbolTest, TriangleIsFilledThenOutlined)
{
    const Fl_Color outline = fl_color_average(FL_RED, FL_BLACK, 0.67f);
    // Half sides 9.5 around (9, 9); coordinates are cut to whole pixels.
    ASSERT_EQ(fl_draw_symbol("@>", 0, 0, 20, 20, FL_RED), 1);
    EXPECT_EQ(painter.calls, (std::vector<std::string>{
                                 "primitive 5 +0+0 (6,1) (13,9) (6,16) in " + hex(FL_RED),
                                 "primitive 2 +0+0 (6,1) (13,9) (6,16) in " + hex(FL_RED),
                                 "primitive 2 +0+0 (6,1) (13,9) (6,16) (6,1) in " + hex(outline),
                             }));
}

TEST_F(SymbolTest, ArrowHeadOfFivePointsShowsOnlyInTheOutline)
{
    const Fl_Color outline = fl_color_average(FL_BLUE, FL_BLACK, 0.67f);
    ASSERT_EQ(fl_draw_symbol("@->", 0, 0, 20, 20, FL_BLUE), 1);
    // Shaft -0.8..0 x -0.4..0.4: x 1.4 and 9, y 5.2 and 12.8.
    EXPECT_EQ(painter.calls, (std::vector<std::string>{
                                 "primitive 4 +0+0 (1,5) (1,12) (9,12) (1,5) (9,12) (9,5) in " + hex(FL_BLUE),
                                 "primitive 2 +0+0 (1,5) (1,12) (9,12) (9,16) (16,9) (9,1) (9,5) (1,5) in " +
                                     hex(outline),
                             }));
}

TEST_F(SymbolTest, UpArrowUsesTheGrayRampNotTheColour)
{
    ASSERT_EQ(fl_draw_symbol("@UpArrow", 0, 0, 20, 20, FL_RED), 1);
    EXPECT_EQ(painter.calls, (std::vector<std::string>{
                                 "strip (1,16) (1,1) (16,9) in " + hex(FL_LIGHT3),
                                 "strip (16,9) (1,16) in " + hex(FL_DARK3),
                             }));
    painter.calls.clear();
    // Mirrored top to bottom the light edges are the left and the bottom one.
    ASSERT_EQ(fl_draw_symbol("@%UpArrow", 0, 0, 20, 20, FL_RED), 1);
    EXPECT_EQ(painter.calls, (std::vector<std::string>{
                                 "strip (1,1) (1,16) (16,9) in " + hex(FL_LIGHT3),
                                 "strip (16,9) (1,1) in " + hex(FL_DARK3),
                             }));
    painter.calls.clear();
    ASSERT_EQ(fl_draw_symbol("@DnArrow", 0, 0, 20, 20, FL_RED), 1);
    EXPECT_EQ(painter.calls, (std::vector<std::string>{
                                 "strip (1,16) (1,1) (16,9) in " + hex(FL_DARK3),
                                 "strip (16,9) (1,16) in " + hex(FL_LIGHT3),
                             }));
}

TEST_F(SymbolTest, CircleIsFilledTwiceEndingInTheOutlineColour)
{
    const Fl_Color outline = fl_color_average(FL_RED, FL_BLACK, 0.67f);
    ASSERT_EQ(fl_draw_symbol("@#circle", 0, 0, 40, 20, FL_RED), 1);
    // Equal scaling: radius 9.5 around (19, 9), edges 9.5 and 28.5 rounded
    // to even. The path left empty after each circle draws no point.
    EXPECT_EQ(painter.calls, (std::vector<std::string>{
                                 "pie 10 0 18 18 0 360 in " + hex(FL_RED),
                                 "primitive 0 +0+0 in " + hex(FL_RED),
                                 "pie 10 0 18 18 0 360 in " + hex(outline),
                                 "primitive 0 +0+0 in " + hex(outline),
                             }));
    painter.calls.clear();
    // Stretched: half sides 19.5 and 9.5 around (19, 9).
    ASSERT_EQ(fl_draw_symbol("@circle", 0, 0, 40, 20, FL_RED), 1);
    EXPECT_EQ(painter.calls[0], "pie 0 0 38 18 0 360 in " + hex(FL_RED));
}

TEST_F(SymbolTest, ReturnArrowIsDrawnInTheBoxWithoutScaling)
{
    // 12 x 12 becomes 11 x 11: s = 11, d = 3, t = 1, x0 = 1, x1 = 4, y0 = 5.
    ASSERT_EQ(fl_draw_symbol("@returnarrow", 0, 0, 12, 12, FL_RED), 1);
    EXPECT_EQ(painter.calls, (std::vector<std::string>{
                                 "line 1 5 4 8 in " + hex(FL_LIGHT3),
                                 "strip (4,8) (4,6) (9,6) (9,2) in " + hex(FL_LIGHT3),
                                 "line 4 4 4 2 in " + hex(FL_LIGHT3),
                                 "line 1 5 4 2 in " + hex(FL_GRAY0),
                                 "strip (5,4) (7,4) (7,2) (9,2) in " + hex(FL_DARK3),
                             }));
}

TEST_F(SymbolTest, ReturnArrowKeepsItsSmallestStrokes)
{
    // s = 4: d = 1 and t = 1 are raised to 3 and 1.
    fl_return_arrow(10, 10, 4, 4);
    ASSERT_EQ(painter.calls.size(), 5u);
    // x0 = 10 + (4 - 6 - 2 - 1) / 2 = 8, x1 = 11, y0 = 12.
    EXPECT_EQ(painter.calls[0], "line 8 12 11 15 in " + hex(FL_LIGHT3));
}

TEST_F(SymbolTest, EveryBuiltInSymbolDraws)
{
    const char* names[] = {"",        "->",       ">",        ">>",         ">|",        "<-",      "<",      "<<",
                           "|<",      "[]<",      "<|",       ">[]",        "|>",        "<->",     "-->",    "+",
                           "->|",     "arrow",    "square",   "circle",     "line",      "plus",    "menu",   "UpArrow",
                           "DnArrow", "||",       "search",   "FLTK",       "filenew",   "fileopen", "filesave",
                           "filesaveas", "fileprint", "refresh", "reload",  "undo",      "redo",    "returnarrow"};
    EXPECT_EQ(std::size(names), 38u);
    for (const char* name : names) {
        SCOPED_TRACE(name);
        painter.calls.clear();
        EXPECT_EQ(fl_draw_symbol(("@" + std::string(name)).c_str(), 0, 0, 40, 40, FL_RED), 1);
        EXPECT_FALSE(painter.calls.empty());
    }
    EXPECT_EQ(fl_symbol_count(), 38);
}

TEST_F(SymbolTest, LeftPointingSymbolsAreTheRightOnesTurnedHalfWay)
{
    const struct {
        const char* left;
        const char* right;
    } pairs[] = {{"@<-", "@4->"}, {"@<", "@4>"}, {"@<<", "@4>>"}, {"@|<", "@4>|"}, {"@[]<", "@4>[]"}, {"@<|", "@4|>"}};
    for (const auto& p : pairs) {
        SCOPED_TRACE(p.left);
        painter.calls.clear();
        fl_draw_symbol(p.left, 0, 0, 21, 21, FL_RED);
        const std::vector<std::string> left = painter.calls;
        painter.calls.clear();
        fl_draw_symbol(p.right, 0, 0, 21, 21, FL_RED);
        EXPECT_EQ(left, painter.calls);
        EXPECT_FALSE(left.empty());
    }
}

} // namespace
