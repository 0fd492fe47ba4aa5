// Box types drawn on screen: every pixel of a small box compared with a
// picture of the expected ramp letters, fill and background.

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fltk_gl_test_window.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/Fl_Widget.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/fl_boxtype.h"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_gl.h"

namespace {

using fltk_test::Rgba;
using fltk_test::White;

constexpr int BoxX = 10;
constexpr int BoxY = 12;
constexpr int BoxW = 8;
constexpr int BoxH = 7;

// The box colour: an RGB value, so that only the dimming changes it.
constexpr Fl_Color Fill = 0x3060A000;

constexpr Rgba gray(uint8_t v)
{
    return Rgba{v, v, v, 255};
}

// The initial gray ramp as the colour map holds it, by letter.
const std::map<char, Rgba> activeLetters{
    {'A', gray(0x00)}, {'H', gray(0x55)}, {'M', gray(0x8A)}, {'P', gray(0xAA)},
    {'T', gray(0xD5)}, {'W', gray(0xF5)}, {'.', Rgba{48, 96, 160, 255}}, {'o', gray(0xAA)},
};

// The same letters through the inactive ramp; the fill and the border
// outline dimmed to a third of their colour over the background gray.
const std::map<char, Rgba> inactiveLetters{
    {'A', gray(0x80)}, {'H', gray(0xA0)}, {'M', gray(0xB5)}, {'P', gray(0xC0)},
    {'T', gray(0xCB)}, {'W', gray(0xE0)}, {'.', Rgba{144, 160, 181, 255}}, {'o', gray(184)},
};

// An 8 x 7 box: ramp letters, '.' the box colour, 'o' the border outline
// colour, ' ' untouched.
using Picture = std::vector<std::string>;

const Picture upBox{"WWWWWWWA", "WTTTTTMA", "WT....MA", "WT....MA", "WT....MA", "WMMMMMMA", "AAAAAAAA"};
const Picture upFrame{"WWWWWWWA", "WTTTTTMA", "WT    MA", "WT    MA", "WT    MA", "WMMMMMMA", "AAAAAAAA"};
const Picture downBox{"MMMMMMMW", "MAAAAAPW", "MA....PW", "MA....PW", "MA....PW", "MPPPPPPW", "WWWWWWWW"};
const Picture downFrame{"MMMMMMMW", "MAAAAAPW", "MA    PW", "MA    PW", "MA    PW", "MPPPPPPW", "WWWWWWWW"};
const Picture thinUpBox{"WWWWWWWH", "W......H", "W......H", "W......H", "W......H", "W......H", "HHHHHHHH"};
const Picture thinUpFrame{"WWWWWWWH", "W      H", "W      H", "W      H", "W      H", "W      H", "HHHHHHHH"};
const Picture thinDownBox{"HHHHHHHW", "H......W", "H......W", "H......W", "H......W", "H......W", "WWWWWWWW"};
const Picture thinDownFrame{"HHHHHHHW", "H      W", "H      W", "H      W", "H      W", "H      W", "WWWWWWWW"};
const Picture engravedBox{"HHHHHHHH", "HWWWWWWW", "HW....HW", "HW....HW", "HW....HW", "HWHHHHHW", "HWWWWWWW"};
const Picture engravedFrame{"HHHHHHHH", "HWWWWWWW", "HW    HW", "HW    HW", "HW    HW", "HWHHHHHW", "HWWWWWWW"};
const Picture embossedBox{"WWWWWWWW", "WHHHHHHH", "WH....WH", "WH....WH", "WH....WH", "WHWWWWWH", "WHHHHHHH"};
const Picture embossedFrame{"WWWWWWWW", "WHHHHHHH", "WH    WH", "WH    WH", "WH    WH", "WHWWWWWH", "WHHHHHHH"};
const Picture borderBox{"oooooooo", "o......o", "o......o", "o......o", "o......o", "o......o", "oooooooo"};
const Picture borderFrame{"........", ".      .", ".      .", ".      .", ".      .", ".      .", "........"};
const Picture flatBox(BoxH, std::string(BoxW, '.'));
const Picture nothing(BoxH, std::string(BoxW, ' '));

class BoxWindowTest : public fltk_test::GlWindowTest {
protected:
    // Compares the device pixels of the box and a one-pixel margin around it
    // with the picture at pixel width p.
    static void expectPicture(const Picture& picture, const std::map<char, Rgba>& letters, int p,
                              const std::string& what)
    {
        std::ostringstream report;
        int differences = 0;
        for (int dy = (BoxY - 1) * p; dy < (BoxY + BoxH + 1) * p; ++dy) {
            for (int dx = (BoxX - 1) * p; dx < (BoxX + BoxW + 1) * p; ++dx) {
                const int lx = dx / p - BoxX;
                const int ly = dy / p - BoxY;
                char c = ' ';
                if (lx >= 0 && lx < BoxW && ly >= 0 && ly < BoxH)
                    c = picture[size_t(ly)][size_t(lx)];
                const Rgba expected = c == ' ' ? White : letters.at(c);
                const Rgba actual = pixel(dx, dy);
                if (actual == expected)
                    continue;
                if (++differences <= 6)
                    report << "\n  (" << dx << ", " << dy << ") is " << actual << ", expected '" << c << "' "
                           << expected;
            }
        }
        EXPECT_EQ(differences, 0) << what << " at pixel width " << p << ":" << report.str();
        // Nothing outside the box either.
        int inside = 0;
        for (const std::string& row : picture)
            for (char c : row)
                inside += c != ' ';
        EXPECT_EQ(countNotWhite(), inside * p * p) << what;
    }
};

// A widget that only carries a box, a colour and an active state.
class BoxWidget : public Fl_Widget {
public:
    BoxWidget(Fl_Boxtype t) : Fl_Widget(BoxX, BoxY, BoxW, BoxH)
    {
        box(t);
        color(Fill);
    }
    void draw() override { draw_box(); }
};

struct BoxCase {
    Fl_Boxtype type;
    const char* name;
    const Picture* picture;
};

const BoxCase boxCases[] = {
    {FL_NO_BOX, "FL_NO_BOX", &nothing},
    {FL_FLAT_BOX, "FL_FLAT_BOX", &flatBox},
    {FL_UP_BOX, "FL_UP_BOX", &upBox},
    {FL_DOWN_BOX, "FL_DOWN_BOX", &downBox},
    {FL_UP_FRAME, "FL_UP_FRAME", &upFrame},
    {FL_DOWN_FRAME, "FL_DOWN_FRAME", &downFrame},
    {FL_THIN_UP_BOX, "FL_THIN_UP_BOX", &thinUpBox},
    {FL_THIN_DOWN_BOX, "FL_THIN_DOWN_BOX", &thinDownBox},
    {FL_THIN_UP_FRAME, "FL_THIN_UP_FRAME", &thinUpFrame},
    {FL_THIN_DOWN_FRAME, "FL_THIN_DOWN_FRAME", &thinDownFrame},
    {FL_ENGRAVED_BOX, "FL_ENGRAVED_BOX", &engravedBox},
    {FL_EMBOSSED_BOX, "FL_EMBOSSED_BOX", &embossedBox},
    {FL_ENGRAVED_FRAME, "FL_ENGRAVED_FRAME", &engravedFrame},
    {FL_EMBOSSED_FRAME, "FL_EMBOSSED_FRAME", &embossedFrame},
    {FL_BORDER_BOX, "FL_BORDER_BOX", &borderBox},
    {FL_BORDER_FRAME, "FL_BORDER_FRAME", &borderFrame},
    // Placeholders until their drawings are defined.
    {_FL_SHADOW_BOX, "_FL_SHADOW_BOX", &borderBox},
    {_FL_ROUND_UP_BOX, "_FL_ROUND_UP_BOX", &upBox},
    {_FL_OVAL_FRAME, "_FL_OVAL_FRAME", &borderFrame},
    {FL_HOVER_BOX, "FL_HOVER_BOX", &upBox},
    {_FL_VURO_DOWN_BOX, "_FL_VURO_DOWN_BOX", &downBox},
    {FL_NO_BOX_RESERVE_RIGHT, "FL_NO_BOX_RESERVE_RIGHT", &nothing},
    {FL_NO_BOX_RESERVE_RIGHT_BOTTOM, "FL_NO_BOX_RESERVE_RIGHT_BOTTOM", &nothing},
    {Fl_Boxtype(FL_FREE_BOXTYPE + 1), "FL_FREE_BOXTYPE + 1", &downBox},
    {Fl_Boxtype(83), "empty code 83", &nothing},
};

TEST_F(BoxWindowTest, EveryStandardTypeDrawsItsPicture)
{
    for (const BoxCase& c : boxCases) {
        rendererBackEnd_BeginPaint(255, 255, 255, 255);
        fl_draw_box(c.type, BoxX, BoxY, BoxW, BoxH, Fill);
        expectPicture(*c.picture, activeLetters, 1, c.name);
    }
}

// At pixel width 2 lines stay one device pixel wide, at the top-left device
// pixel of each logical pixel they cross, while fills cover whole 2 x 2
// blocks: the top-left device pixel of every logical pixel shows the picture.
TEST_F(BoxWindowTest, FramesAndFillsAtPixelWidthTwo)
{
    fl_pixel_width = 2;
    for (const BoxCase& c : boxCases) {
        if (c.picture == &borderBox || c.picture == &borderFrame)
            continue;
        rendererBackEnd_BeginPaint(255, 255, 255, 255);
        fl_draw_box(c.type, BoxX, BoxY, BoxW, BoxH, Fill);
        std::ostringstream report;
        int differences = 0;
        for (int ly = 0; ly < BoxH; ++ly) {
            for (int lx = 0; lx < BoxW; ++lx) {
                const char letter = (*c.picture)[size_t(ly)][size_t(lx)];
                const Rgba expected = letter == ' ' ? White : activeLetters.at(letter);
                const Rgba actual = pixel(2 * (BoxX + lx), 2 * (BoxY + ly));
                if (actual != expected && ++differences <= 6)
                    report << "\n  logical (" << lx << ", " << ly << ") is " << actual << ", expected '" << letter
                           << "' " << expected;
            }
        }
        EXPECT_EQ(differences, 0) << c.name << report.str();
        // Nothing outside the box.
        EXPECT_EQ(countNotWhite(), countOtherThan(2 * BoxX, 2 * BoxY, 2 * BoxW, 2 * BoxH, White)) << c.name;
    }
    // The fill of an up box covers whole blocks.
    rendererBackEnd_BeginPaint(255, 255, 255, 255);
    fl_draw_box(FL_UP_BOX, BoxX, BoxY, BoxW, BoxH, Fill);
    EXPECT_EQ(countOtherThan(2 * (BoxX + 2), 2 * (BoxY + 2), 8, 6, activeLetters.at('.')), 0);
}

TEST_F(BoxWindowTest, AnInactiveWidgetDrawsWithTheInactiveRampAndDimmedColours)
{
    const struct {
        Fl_Boxtype type;
        const char* name;
        const Picture* picture;
    } cases[] = {
        {FL_UP_BOX, "FL_UP_BOX", &upBox},
        {FL_DOWN_BOX, "FL_DOWN_BOX", &downBox},
        {FL_ENGRAVED_BOX, "FL_ENGRAVED_BOX", &engravedBox},
        {FL_BORDER_BOX, "FL_BORDER_BOX", &borderBox},
        {FL_BORDER_FRAME, "FL_BORDER_FRAME", &borderFrame},
        {FL_FLAT_BOX, "FL_FLAT_BOX", &flatBox},
    };
    for (const auto& c : cases) {
        BoxWidget w(c.type);
        w.deactivate();
        rendererBackEnd_BeginPaint(255, 255, 255, 255);
        w.draw();
        expectPicture(*c.picture, inactiveLetters, 1, std::string("inactive ") + c.name);
        EXPECT_EQ(Fl::draw_box_active(), 1);

        // The same widget drawing a part as active.
        rendererBackEnd_BeginPaint(255, 255, 255, 255);
        w.draw_box(c.type, Fill, true);
        expectPicture(*c.picture, activeLetters, 1, std::string("active part of ") + c.name);
    }
}

TEST_F(BoxWindowTest, WidgetBoxesTakeTheWidgetsRectangleOrTheGivenOne)
{
    BoxWidget w(FL_NO_BOX);
    rendererBackEnd_BeginPaint(255, 255, 255, 255);
    w.draw();
    EXPECT_EQ(countNotWhite(), 0);

    w.box(FL_UP_BOX);
    rendererBackEnd_BeginPaint(255, 255, 255, 255);
    w.draw();
    expectPicture(upBox, activeLetters, 1, "draw_box()");

    rendererBackEnd_BeginPaint(255, 255, 255, 255);
    w.draw_box(FL_THIN_DOWN_BOX, Fill);
    expectPicture(thinDownBox, activeLetters, 1, "draw_box(t, c)");

    BoxWidget elsewhere(FL_NO_BOX);
    elsewhere.resize(100, 100, 30, 30);
    rendererBackEnd_BeginPaint(255, 255, 255, 255);
    elsewhere.draw_box(FL_EMBOSSED_BOX, BoxX, BoxY, BoxW, BoxH, Fill);
    expectPicture(embossedBox, activeLetters, 1, "draw_box(t, x, y, w, h, c)");

    // A code without a drawing function draws nothing through the widget either.
    w.box(Fl_Boxtype(200));
    rendererBackEnd_BeginPaint(255, 255, 255, 255);
    w.draw();
    w.draw_box(Fl_Boxtype(200), Fill);
    EXPECT_EQ(countNotWhite(), 0);
}

// A widget drawn as Fl_Box draws: its box, then its label.
class LabelledBox : public BoxWidget {
public:
    LabelledBox(Fl_Boxtype t, const char* l) : BoxWidget(t) { label(l); }
    void draw() override
    {
        draw_box();
        draw_label();
    }
};

TEST_F(BoxWindowTest, AClippedLabelLeavesLaterDrawingUnclipped)
{
    LabelledBox labelled(FL_FLAT_BOX, "a label far wider than its box");
    labelled.align(FL_ALIGN_CENTER | FL_ALIGN_INSIDE | FL_ALIGN_CLIP | FL_ALIGN_WRAP);
    labelled.draw();
    // Drawn after the label, outside the label's box.
    fl_draw_box(FL_FLAT_BOX, 100, 100, 20, 10, Fill);
    EXPECT_EQ(countOtherThan(BoxX, BoxY, BoxW, BoxH, activeLetters.at('.')), 0);
    EXPECT_EQ(countOtherThan(100, 100, 20, 10, activeLetters.at('.')), 0);
    EXPECT_EQ(countNotWhite(), BoxW * BoxH + 200);
}

} // namespace
