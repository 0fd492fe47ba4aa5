// @-symbols on screen, read back from the frame: filled parts in the
// colour, their direction after rotation and mirroring, the aspect of
// equal scaling, and symbols drawn as part of widget labels.

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "fltk_gl_test_window.h"
#include "measuring_font_services.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/Fl_Widget.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/fl_boxtype.h"
#include "thinclient/gui/fltk/fl_labeltype.h"
#include "thinclient/gui/fltk/fl_symbols.h"
#include "thinclient/gui/fltk/fltk_sdl2_gl.h"

namespace {

using fltk_test::Rgba;
using fltk_test::White;

constexpr Rgba Red{255, 0, 0, 255};

class SymbolWindowTest : public fltk_test::GlWindowTest {};

TEST_F(SymbolWindowTest, SquareFillsItsBoxInTheColourInsideADarkerOutline)
{
    // 41 x 41 at (20, 20): centre (40, 40), half side 20.5, so the square
    // spans 19 to 60.
    ASSERT_EQ(fl_draw_symbol("@square", 20, 20, 41, 41, FL_RED), 1);
    expectCoverage(22, 22, 36, 36, [](int, int) { return true; }, Red);
    EXPECT_EQ(countOtherThan(0, 0, fltk_test::WindowW, 17, White), 0);
    EXPECT_EQ(countOtherThan(0, 63, fltk_test::WindowW, fltk_test::WindowH - 63, White), 0);
    EXPECT_EQ(countOtherThan(0, 0, 17, fltk_test::WindowH, White), 0);
    EXPECT_EQ(countOtherThan(63, 0, fltk_test::WindowW - 63, fltk_test::WindowH, White), 0);
    // The outline is two thirds red, one third black.
    const Rgba edge = pixel(40, 19);
    EXPECT_NE(edge, White);
    EXPECT_NE(edge, Red);
    EXPECT_EQ(edge.g, 0);
    EXPECT_LT(edge.r, 200);
}

TEST_F(SymbolWindowTest, RotationAndMirroringTurnTheTriangle)
{
    // "@>" in (50, 50, 101, 101): centre (100, 100), half side 50.5; the
    // triangle's base is at x 84, its tip at 125, its corners at y 59 and 140.
    // Points relative to the centre for the unturned symbol, turned below.
    struct Probe {
        int dx, dy;
        bool ink;
    };
    const Probe probes[] = {
        {-10, 0, true}, {10, 0, true}, {30, 0, false}, {-20, 0, false}, {0, -30, false}, {0, 30, false},
    };
    const struct {
        const char* label;
        std::function<std::pair<int, int>(int, int)> turn;
    } cases[] = {
        {"@>", [](int a, int b) { return std::pair{a, b}; }},
        {"@6>", [](int a, int b) { return std::pair{a, b}; }},
        {"@8>", [](int a, int b) { return std::pair{b, -a}; }},
        {"@0x090>", [](int a, int b) { return std::pair{b, -a}; }},
        {"@2>", [](int a, int b) { return std::pair{-b, a}; }},
        {"@4>", [](int a, int b) { return std::pair{-a, -b}; }},
        {"@<", [](int a, int b) { return std::pair{-a, -b}; }},
        {"@$>", [](int a, int b) { return std::pair{-a, b}; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        rendererBackEnd_BeginPaint(255, 255, 255, 255);
        ASSERT_EQ(fl_draw_symbol(c.label, 50, 50, 101, 101, FL_RED), 1);
        for (const Probe& p : probes) {
            const auto [dx, dy] = c.turn(p.dx, p.dy);
            SCOPED_TRACE(std::to_string(p.dx) + "," + std::to_string(p.dy));
            if (p.ink)
                EXPECT_EQ(pixel(100 + dx, 100 + dy), Red);
            else
                EXPECT_EQ(pixel(100 + dx, 100 + dy), White);
        }
    }
}

TEST_F(SymbolWindowTest, EqualScalingKeepsTheCircleRound)
{
    // A 120 x 40 box at (40, 80): 119 x 39, centre (99, 99).
    auto inkWidthAcrossTheMiddle = [&] {
        int width = 0;
        for (int x = 0; x < fltk_test::WindowW; ++x)
            width += pixel(x, 99) != White;
        return width;
    };
    auto inkHeightThroughTheCentre = [&] {
        int height = 0;
        for (int y = 0; y < fltk_test::WindowH; ++y)
            height += pixel(99, y) != White;
        return height;
    };
    ASSERT_EQ(fl_draw_symbol("@#circle", 40, 80, 120, 40, FL_RED), 1);
    const int roundWidth = inkWidthAcrossTheMiddle();
    const int roundHeight = inkHeightThroughTheCentre();
    EXPECT_NEAR(roundWidth, 39, 2);
    EXPECT_NEAR(roundHeight, 39, 2);

    rendererBackEnd_BeginPaint(255, 255, 255, 255);
    ASSERT_EQ(fl_draw_symbol("@circle", 40, 80, 120, 40, FL_RED), 1);
    EXPECT_NEAR(inkWidthAcrossTheMiddle(), 119, 2);
    EXPECT_NEAR(inkHeightThroughTheCentre(), roundHeight, 1);
    // The disc ends in the outline colour, which covers the first fill.
    const Rgba centre = pixel(99, 99);
    EXPECT_NE(centre, Red);
    EXPECT_EQ(centre.g, 0);
}

TEST_F(SymbolWindowTest, UnknownNamesLeaveTheFrameWhite)
{
    EXPECT_EQ(fl_draw_symbol("@nosuch", 20, 20, 100, 100, FL_RED), 0);
    EXPECT_EQ(fl_draw_symbol("square", 20, 20, 100, 100, FL_RED), 0);
    EXPECT_EQ(countNotWhite(), 0);
}

// A widget with no box whose label is drawn with @-symbols.
class SymbolLabel : public Fl_Widget {
public:
    explicit SymbolLabel(const char* l) : Fl_Widget(40, 140, 60, 30, l)
    {
        labelfont(0);
        labelsize(14);
        labelcolor(FL_RED);
        specialSymbols = 1;
    }
    void draw() override { draw_label(); }
};

class SymbolLabelWindowTest : public SymbolWindowTest {
protected:
    fltk_test::MeasuringFonts fonts;
};

TEST_F(SymbolLabelWindowTest, ALabelOfOneSymbolDrawsItInTheLabelColour)
{
    // One line of text height 16: the symbol's box is 16 x 16 centred in
    // the widget, (62, 147), made 15 x 15: the square spans 61 to 76.
    SymbolLabel w("@square");
    w.draw();
    expectCoverage(63, 149, 12, 12, [](int, int) { return true; }, Red);
    EXPECT_EQ(countOtherThan(0, 0, 58, fltk_test::WindowH, White), 0);
    EXPECT_EQ(countOtherThan(80, 0, fltk_test::WindowW - 80, fltk_test::WindowH, White), 0);

    // Without the symbol flag the label is text: "@square" is 42 wide.
    rendererBackEnd_BeginPaint(255, 255, 255, 255);
    w.specialSymbols = 0;
    w.draw();
    EXPECT_EQ(pixel(50, 154), Red);
}

TEST_F(SymbolLabelWindowTest, ASymbolBeforeTheTextTakesALineHeightBesideIt)
{
    // "ab" is 12 wide; with the 16 of the symbol the block starts at
    // 40 + (60 - 28) / 2 = 56: the square (55 to 70 after rounding) and the
    // text from 72 to 83.
    SymbolLabel w("@square ab");
    w.draw();
    EXPECT_EQ(pixel(63, 154), Red);
    EXPECT_EQ(pixel(78, 154), Red);
    EXPECT_EQ(pixel(86, 154), White);
    EXPECT_EQ(pixel(52, 154), White);
}

} // namespace
