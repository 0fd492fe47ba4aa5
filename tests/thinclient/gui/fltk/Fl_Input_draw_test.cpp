// Text inputs drawn on screen: which box they take, their edge colours and
// focus frame, and the caret, read back pixel by pixel. Fonts measure 6
// pixels a byte and draw a text as a solid block of its colour.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fltk_gl_test_window.h"
#include "measuring_font_services.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/Fl_Group.H"
#include "thinclient/gui/fltk/FL/Fl_Input.H"
#include "thinclient/gui/fltk/FL/Fl_Output.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/fl_boxtype.h"
#include "thinclient/gui/fltk/fltk_sdl2_gl.h"
#include "thinclient/gui/fltk/input_services.h"

namespace {

using fltk_test::Rgba;

constexpr Fl_Color Edge = 0x20408000;
constexpr Fl_Color Fill = 0xF0E0D000;
constexpr Fl_Color Focus = 0x00A00000;

Rgba rgba(Fl_Color c)
{
    const unsigned v = Fl::get_color(c);
    return Rgba{uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), 255};
}

std::vector<int> boxesDrawn;

template <int Type>
void recordBox(int, int, int, int, Fl_Color)
{
    boxesDrawn.push_back(Type);
}

class InputDrawTest : public fltk_test::GlWindowTest {
protected:
    void SetUp() override
    {
        GlWindowTest::SetUp();
        boxesDrawn.clear();
    }

    static void drawAll(Fl_Input& in)
    {
        in.damage(FL_DAMAGE_ALL);
        in.draw();
    }

    fltk_test::MeasuringFonts fonts;
};

TEST_F(InputDrawTest, FramedInputsTakeTheThemesBorderBoxAndItsHoverLook)
{
    Fl::set_boxtype(FL_DOWN_BOX, recordBox<FL_DOWN_BOX>, 2, 2, 4, 4);
    Fl::set_boxtype(FL_FLAT_BOX, recordBox<FL_FLAT_BOX>, 0, 0, 0, 0);
    Fl::set_boxtype(Fl_Boxtype(70), recordBox<70>, 1, 1, 2, 2);
    Fl::set_boxtype(Fl_Boxtype(71), recordBox<71>, 1, 1, 2, 2);
    Fl_Input in(10, 10, 60, 20);
    in.box(FL_DOWN_BOX);
    drawAll(in);
    in.hover = true;
    drawAll(in);
    Fl_Output out(10, 40, 60, 20);
    out.box(FL_DOWN_BOX);
    out.hover = true;
    drawAll(out);
    Fl_Input flat(10, 70, 60, 20);
    flat.box(FL_FLAT_BOX);
    drawAll(flat);
    EXPECT_EQ(boxesDrawn, (std::vector<int>{70, 71, FL_DOWN_BOX, FL_FLAT_BOX}));
}

TEST_F(InputDrawTest, AnEdgeColourDrawsAOnePixelFrameAroundTheFill)
{
    for (bool active : {true, false}) {
        rendererBackEnd_BeginPaint(255, 255, 255, 255);
        Fl_Input in(10, 10, 60, 20);
        in.edgeColor = Edge;
        in.color(Fill);
        if (!active)
            in.deactivate();
        drawAll(in);
        const Rgba edge = rgba(active ? Edge : fl_inactive(Edge));
        const Rgba fill = rgba(active ? Fill : fl_inactive(Fill));
        EXPECT_EQ(pixel(10, 10), edge) << active;
        EXPECT_EQ(pixel(69, 29), edge) << active;
        EXPECT_EQ(pixel(40, 10), edge) << active;
        EXPECT_EQ(pixel(11, 11), fill) << active;
        EXPECT_EQ(pixel(68, 28), fill) << active;
        EXPECT_EQ(pixel(9, 9), fltk_test::White) << active;
        EXPECT_EQ(pixel(70, 30), fltk_test::White) << active;
    }
}

TEST_F(InputDrawTest, TheFocusFrameShowsOnlyInTheOwnScheme)
{
    for (const char* scheme : {"vuro_theme", "none"}) {
        Fl::scheme(scheme);
        rendererBackEnd_BeginPaint(255, 255, 255, 255);
        Fl_Input in(10, 10, 60, 20);
        in.color(Fill);
        in.edgeColor = Edge;
        in.focusEdgeColor = Focus;
        Fl::focus(&in);
        drawAll(in);
        const bool own = std::string(scheme) == "vuro_theme";
        EXPECT_EQ(pixel(10, 10), rgba(own ? Focus : Edge)) << scheme;
        EXPECT_EQ(pixel(40, 29), rgba(own ? Focus : Edge)) << scheme;
        Fl::focus(nullptr);
    }
}

TEST_F(InputDrawTest, AFocusedInputShowsItsTextAndABarCaretReadOnlyOrNot)
{
    for (uchar kind : {uchar(FL_NORMAL_INPUT), uchar(FL_NORMAL_OUTPUT)}) {
        rendererBackEnd_BeginPaint(255, 255, 255, 255);
        Fl_Input in(10, 10, 80, 20);
        in.type(kind);
        in.color(Fill);
        in.textcolor(0x0000FF00);
        in.cursor_color(0xFF000000);
        in.value("ab");
        Fl::focus(&in);
        in.position(1);
        drawAll(in);
        // The line starts one pixel into the text area: 10 + margin 1 + 1.
        const int lineX = 12;
        const int middle = 10 + 2 + 8;
        EXPECT_EQ(pixel(lineX + 1, middle), rgba(0x0000FF00)) << int(kind);
        EXPECT_EQ(pixel(lineX + 6, middle), rgba(0xFF000000)) << int(kind);
        EXPECT_EQ(pixel(lineX + 7, middle), rgba(0xFF000000)) << int(kind);
        EXPECT_EQ(pixel(lineX + 8, middle), rgba(0x0000FF00)) << int(kind);
        EXPECT_EQ(pixel(lineX + 13, middle), rgba(Fill)) << int(kind);
        Fl::focus(nullptr);
    }
}

} // namespace
