// Buttons and sliders on screen under the plain box drawings: where the
// check box, the pressed look and the knob land, read back from the frame.
// Texts are solid blocks (see measuring_font_services.h): 6 pixels a byte.

#include <gtest/gtest.h>

#include "fltk_gl_test_window.h"
#include "measuring_font_services.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/Fl_Button.H"
#include "thinclient/gui/fltk/FL/Fl_Check_Button.H"
#include "thinclient/gui/fltk/FL/Fl_Slider.H"
#include "thinclient/gui/fltk/fl_boxtype.h"
#include "thinclient/gui/fltk/fl_labeltype.h"
#include "thinclient/gui/fltk/fltk_sdl2_gl.h"

namespace {

using fltk_test::Rgba;
using fltk_test::White;

constexpr Rgba Black{0, 0, 0, 255};
constexpr Rgba Blue{0, 0, 255, 255};

class ButtonWindowTest : public fltk_test::GlWindowTest {
protected:
    void SetUp() override
    {
        GlWindowTest::SetUp();
        Fl::focus(nullptr);
    }

    // The first column from x0 to x1 on row y that is not white; -1 if none.
    static int firstInk(int x0, int x1, int y)
    {
        for (int x = x0; x <= x1; ++x) {
            if (pixel(x, y) != White)
                return x;
        }
        return -1;
    }

    fltk_test::MeasuringFonts fonts;
};

TEST_F(ButtonWindowTest, CheckBoxSitsTwoPixelsInAndItsLabelEighteen)
{
    // Label size 14 in a 30 high button: the box is 14 x 14 at (22, 28).
    Fl_Check_Button b(20, 20, 100, 30, "ab");
    b.labelfont(0);
    b.labelsize(14);
    b.draw();
    EXPECT_EQ(firstInk(0, 60, 28), 22);
    EXPECT_EQ(firstInk(0, 60, 35), 22);
    EXPECT_NE(pixel(35, 41), White);
    EXPECT_EQ(pixel(36, 35), White);
    EXPECT_EQ(pixel(35, 42), White);
    EXPECT_EQ(pixel(30, 27), White);
    // Inside the box, unchecked: the text background.
    EXPECT_EQ(pixel(26, 36), White);
    // The label starts 18 from the left edge.
    EXPECT_EQ(firstInk(37, 100, 35), 38);

    // Checked: the mark in the selection colour, black.
    rendererBackEnd_BeginPaint(255, 255, 255, 255);
    b.value(1);
    b.draw();
    EXPECT_EQ(pixel(26, 36), Black);
    EXPECT_EQ(pixel(30, 34), Black);
    EXPECT_EQ(pixel(24, 31), White);
}

TEST_F(ButtonWindowTest, APressedButtonShowsItsSelectionColourAndAReadableLabel)
{
    Fl_Button b(20, 60, 100, 30, "ab");
    b.labelfont(0);
    b.labelsize(14);
    b.color(FL_WHITE);
    b.selection_color(FL_BLUE);
    b.labelcolor(FL_BLACK);
    b.draw();
    // "ab" is 12 wide, centred: x 64 to 75.
    EXPECT_EQ(pixel(30, 75), White);
    EXPECT_EQ(pixel(69, 75), Black);

    rendererBackEnd_BeginPaint(255, 255, 255, 255);
    b.value(1);
    b.draw();
    EXPECT_EQ(pixel(30, 75), Blue);
    // Black on blue would not read: the label turns white.
    EXPECT_EQ(pixel(69, 75), White);
    EXPECT_EQ(b.labelcolor(), FL_BLACK);
}

TEST_F(ButtonWindowTest, SliderKnobStandsAtTheValue)
{
    // Down box (2-pixel frame): the track is x 0 to 199 of (-2, 10, 204, 24),
    // the knob 20 long over 180 of travel, in the selection colour.
    Fl_Slider s(FL_HOR_SLIDER, -2, 10, 204, 24, nullptr);
    s.color(FL_WHITE);
    s.selection_color(FL_BLUE);
    s.bounds(0, 100);
    s.slider_size(0.1);
    s.value(50);
    s.damage(FL_DAMAGE_ALL);
    s.draw();
    // The knob spans x 90 to 109; an up box frames it.
    EXPECT_EQ(pixel(99, 22), Blue);
    EXPECT_EQ(pixel(86, 22), White);
    EXPECT_EQ(pixel(113, 22), White);
    EXPECT_NE(pixel(90, 22), White);
    EXPECT_NE(pixel(90, 22), Blue);

    rendererBackEnd_BeginPaint(255, 255, 255, 255);
    s.value(100);
    s.draw();
    EXPECT_EQ(pixel(189, 22), Blue);
    EXPECT_EQ(pixel(99, 22), White);
}

} // namespace
