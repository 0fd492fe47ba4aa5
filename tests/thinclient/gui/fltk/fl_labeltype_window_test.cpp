// Widget labels on screen. Texts are solid blocks of their colour (see
// measuring_font_services.h): face 0 at size 14 is 6 pixels a byte, the
// block spanning 13 rows above the baseline to 3 below.

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "fltk_gl_test_window.h"
#include "measuring_font_services.h"
#include "thinclient/gui/fltk/FL/Fl_Widget.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/fl_boxtype.h"
#include "thinclient/gui/fltk/fl_labeltype.h"
#include "thinclient/gui/fltk/fltk_sdl2_gl.h"

namespace {

using fltk_test::Rgba;

constexpr Fl_Color Ink = 0xC81E2800; // (200, 30, 40)
constexpr Rgba InkPixel{200, 30, 40, 255};

bool within(int v, int lo, int hi)
{
    return v >= lo && v <= hi;
}

// A widget that draws as a plain box widget: box, then label. Its box is a
// border box at (10, 20, 120, 40) filled white, so that its label area is
// (11, 21) to (128, 58) inclusive.
class LabelBox : public Fl_Widget {
public:
    explicit LabelBox(const char* l) : Fl_Widget(10, 20, 120, 40, l)
    {
        box(FL_BORDER_BOX);
        color(FL_WHITE);
        labelfont(0);
        labelsize(14);
        labelcolor(Ink);
    }
    void draw() override
    {
        draw_box();
        draw_label();
    }
};

class LabelWindowTest : public fltk_test::GlWindowTest {
protected:
    // Inside the border: ink where covered, white elsewhere.
    static void expectInk(const std::function<bool(int, int)>& covered, Rgba ink = InkPixel)
    {
        expectCoverage(11, 21, 118, 38, covered, ink);
    }

    fltk_test::MeasuringFonts fonts;
};

TEST_F(LabelWindowTest, AlignmentPlacesTheTextInsideTheBox)
{
    // "abc" is 18 wide. Side alignments keep 3 pixels from the box edge.
    const struct {
        Fl_Align align;
        int left, baseline;
    } cases[] = {
        {FL_ALIGN_CENTER, 61, 45},
        {FL_ALIGN_LEFT | FL_ALIGN_INSIDE, 14, 45},
        {FL_ALIGN_RIGHT | FL_ALIGN_INSIDE, 108, 45},
        {FL_ALIGN_TOP | FL_ALIGN_INSIDE, 61, 34},
        {FL_ALIGN_BOTTOM_LEFT | FL_ALIGN_INSIDE, 14, 56},
    };
    LabelBox w("abc");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.align);
        rendererBackEnd_BeginPaint(255, 255, 255, 255);
        w.align(c.align);
        w.draw();
        expectInk([&](int x, int y) { return within(x, c.left, c.left + 17) && within(y, c.baseline - 13, c.baseline + 3); });
    }
}

TEST_F(LabelWindowTest, OutsideLabelsAreNotDrawnByTheWidget)
{
    LabelBox w("abc");
    w.align(FL_ALIGN_LEFT);
    w.draw();
    expectInk([](int, int) { return false; });
    EXPECT_EQ(countOtherThan(0, 0, 10, fltk_test::WindowH, fltk_test::White), 0);
}

TEST_F(LabelWindowTest, WrappedLinesStackFromTheTop)
{
    LabelBox w("abcd efgh ij");
    w.resize(10, 20, 40, 40);
    w.align(FL_ALIGN_TOP_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
    w.draw();
    // Label area (14, 21, 32, 38): "abcd" (24) and "efgh" (24) fit one a
    // line, "ij" goes to a third. Baselines 34, 50, 66; the third line's
    // block reaches below the box and is not checked.
    expectCoverage(11, 21, 38, 38, [](int x, int y) {
        return (within(y, 21, 37) && within(x, 14, 37)) || (within(y, 37, 53) && within(x, 14, 37)) ||
               (within(y, 53, 58) && within(x, 14, 25));
    }, InkPixel);
}

TEST_F(LabelWindowTest, ClippedLabelsStayInTheirArea)
{
    // 26 letters are 156 wide: far beyond the 112 of the label area.
    LabelBox w("abcdefghijklmnopqrstuvwxyz");
    w.align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
    w.draw();
    expectInk([](int x, int y) { return within(x, 14, 125) && within(y, 32, 48); });
    EXPECT_EQ(countOtherThan(130, 0, fltk_test::WindowW - 130, fltk_test::WindowH, fltk_test::White), 0);

    // Without the clip bit the text runs over the border and beyond.
    rendererBackEnd_BeginPaint(255, 255, 255, 255);
    w.align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    w.draw();
    EXPECT_EQ(pixel(169, 40), InkPixel);
    EXPECT_EQ(pixel(170, 40), fltk_test::White);
}

TEST_F(LabelWindowTest, InactiveLabelsAreDimmed)
{
    LabelBox w("abc");
    w.deactivate();
    // The label alone: the box would be dimmed too.
    w.draw_label();
    // A third of the ink over two thirds of the background gray (192).
    expectInk([](int x, int y) { return within(x, 61, 78) && within(y, 32, 48); }, Rgba{194, 138, 141, 255});
}

} // namespace
