// The own scheme on screen: every pixel of a box and the ring around it
// compared with its outline and fill colours, for active and inactive
// widgets, with the colours the client sets at start-up.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>

#include "fltk_gl_test_window.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/Fl_Widget.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/fl_boxtype.h"
#include "thinclient/gui/fltk/fltk_sdl2_gl.h"

namespace {

using fltk_test::Rgba;
using fltk_test::White;

constexpr int BoxX = 20;
constexpr int BoxY = 30;
constexpr int BoxW = 40;
constexpr int BoxH = 16;

constexpr Fl_Color Blue = 0x3060A000;
constexpr Fl_Color Orange = 0xF0901000;

Rgba rgbOf(Fl_Color c)
{
    const unsigned v = Fl::get_color(c);
    return Rgba{uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), 255};
}

// Written here from the blend rule: per channel in single precision,
// truncated.
Rgba blend(Rgba a, Rgba b, float weight)
{
    auto mix = [weight](uint8_t x, uint8_t y) { return uint8_t(int(float(x) * weight + float(y) * (1.0f - weight))); };
    return Rgba{mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), 255};
}

const Rgba Black{0, 0, 0, 255};
const Rgba WhiteRgb{255, 255, 255, 255};
const Rgba UpOutline{199, 204, 208, 255};

class BoxWidget : public Fl_Widget {
public:
    BoxWidget(Fl_Boxtype t, Fl_Color c, int x = BoxX, int y = BoxY, int w = BoxW, int h = BoxH)
        : Fl_Widget(x, y, w, h)
    {
        box(t);
        color(c);
    }
    void draw() override { draw_box(); }
};

class OwnThemeWindowTest : public fltk_test::GlWindowTest {
protected:
    void SetUp() override
    {
        GlWindowTest::SetUp();
        // What the application shell does at start-up.
        Fl::set_color(FL_BACKGROUND_COLOR, 0xFEFEFE00);
        Fl::set_color(FL_SELECTION_COLOR, 66, 165, 245);
        Fl::scheme("vuro_theme");
    }
    static Rgba background() { return rgbOf(FL_BACKGROUND_COLOR); }
    static Rgba selection() { return rgbOf(FL_SELECTION_COLOR); }
    static Rgba dimmed(Rgba c) { return blend(c, background(), 0.33f); }

    // Every pixel of the box and a one-pixel ring around it: the outline on
    // the edge, the fill (or nothing) inside, nothing outside.
    static void expectRectangleBox(const std::string& what, Rgba outline, std::optional<Rgba> fill)
    {
        std::ostringstream report;
        int differences = 0;
        for (int y = BoxY - 1; y <= BoxY + BoxH; ++y) {
            for (int x = BoxX - 1; x <= BoxX + BoxW; ++x) {
                const bool outside = x < BoxX || y < BoxY || x >= BoxX + BoxW || y >= BoxY + BoxH;
                const bool edge = x == BoxX || y == BoxY || x == BoxX + BoxW - 1 || y == BoxY + BoxH - 1;
                const Rgba expected = outside ? White : edge ? outline : fill.value_or(White);
                const Rgba actual = pixel(x, y);
                if (actual != expected && ++differences <= 6)
                    report << "\n  (" << x << ", " << y << ") is " << actual << ", expected " << expected;
            }
        }
        EXPECT_EQ(differences, 0) << what << report.str();
    }
};

TEST_F(OwnThemeWindowTest, RectangleTypesDrawTheirOutlineAndFill)
{
    const Rgba c = rgbOf(Blue);
    const Rgba raised = blend(WhiteRgb, c, 0.4f);
    const Rgba sunken = blend(Black, c, 0.01f);
    const Rgba dark = blend(Black, c, 0.5f);
    const Rgba hoverFill = blend(Black, background(), 0.03f);
    const Rgba light1 = rgbOf(FL_LIGHT1);
    struct Case {
        Fl_Boxtype type;
        const char* name;
        Rgba outline;
        std::optional<Rgba> fill;
        // How they look on an inactive widget.
        Rgba inactiveOutline;
        std::optional<Rgba> inactiveFill;
    };
    const Case cases[] = {
        {FL_UP_BOX, "FL_UP_BOX", UpOutline, raised, UpOutline, dimmed(raised)},
        {FL_DOWN_BOX, "FL_DOWN_BOX", dark, sunken, dimmed(dark), dimmed(sunken)},
        {FL_UP_FRAME, "FL_UP_FRAME", UpOutline, {}, UpOutline, {}},
        {FL_DOWN_FRAME, "FL_DOWN_FRAME", dark, {}, dimmed(dark), {}},
        {FL_THIN_UP_BOX, "FL_THIN_UP_BOX", UpOutline, c, UpOutline, dimmed(c)},
        {FL_THIN_DOWN_BOX, "FL_THIN_DOWN_BOX", dark, c, dimmed(dark), dimmed(c)},
        {FL_THIN_UP_FRAME, "FL_THIN_UP_FRAME", UpOutline, {}, UpOutline, {}},
        {FL_THIN_DOWN_FRAME, "FL_THIN_DOWN_FRAME", dark, {}, dimmed(dark), {}},
        {FL_VURO_UP_BOX, "FL_VURO_UP_BOX", UpOutline, raised, UpOutline, dimmed(raised)},
        {FL_VURO_THIN_DOWN_FRAME, "FL_VURO_THIN_DOWN_FRAME", dark, {}, dimmed(dark), {}},
        {FL_HOVER_BOX, "FL_HOVER_BOX", dark, hoverFill, dimmed(dark), dimmed(hoverFill)},
        {FL_HOVER_FRAME, "FL_HOVER_FRAME", selection(), raised, selection(), dimmed(raised)},
        {FL_VURO_BORDER_BOX, "FL_VURO_BORDER_BOX", light1, c, dimmed(light1), dimmed(c)},
        {FL_VURO_HOVER_BORDER_BOX, "FL_VURO_HOVER_BORDER_BOX", selection(), c, selection(), dimmed(c)},
    };
    for (const Case& k : cases) {
        BoxWidget w(k.type, Blue);
        rendererBackEnd_BeginPaint(255, 255, 255, 255);
        w.draw();
        expectRectangleBox(k.name, k.outline, k.fill);

        w.deactivate();
        rendererBackEnd_BeginPaint(255, 255, 255, 255);
        w.draw();
        expectRectangleBox(std::string("inactive ") + k.name, k.inactiveOutline, k.inactiveFill);
    }
}

TEST_F(OwnThemeWindowTest, TheHoverFillDoesNotFollowTheBoxColour)
{
    const Rgba hoverFill = blend(Black, background(), 0.03f);
    // Near the background, a shade darker.
    EXPECT_EQ(hoverFill, (Rgba{246, 246, 246, 255}));
    for (Fl_Color c : {Blue, Orange, FL_WHITE}) {
        BoxWidget w(FL_HOVER_BOX, c);
        rendererBackEnd_BeginPaint(255, 255, 255, 255);
        w.draw();
        expectRectangleBox("FL_HOVER_BOX in " + std::to_string(c), blend(Black, rgbOf(c), 0.5f), hoverFill);
    }
    // The selection colour is read when drawing.
    Fl::set_color(FL_SELECTION_COLOR, 200, 10, 20);
    BoxWidget frame(FL_HOVER_FRAME, Blue);
    rendererBackEnd_BeginPaint(255, 255, 255, 255);
    frame.draw();
    expectRectangleBox("FL_HOVER_FRAME after the selection colour changed", Rgba{200, 10, 20, 255},
                       blend(WhiteRgb, rgbOf(Blue), 0.4f));
}

// The round types are ellipses over the whole box: in a box wider than high
// the fill reaches nearly to the left and right edges, where a circle of the
// box's height would leave white.
TEST_F(OwnThemeWindowTest, RoundTypesAreEllipses)
{
    const Rgba c = rgbOf(Blue);
    const Rgba dark = blend(Black, c, 0.5f);
    const Rgba hoverFill = blend(Black, background(), 0.03f);
    struct Case {
        Fl_Boxtype type;
        const char* name;
        Rgba outline;
        Rgba fill;
    };
    const Case cases[] = {
        {FL_ROUND_UP_BOX, "FL_ROUND_UP_BOX", dark, blend(WhiteRgb, c, 0.4f)},
        {FL_ROUND_DOWN_BOX, "FL_ROUND_DOWN_BOX", dark, blend(Black, c, 0.01f)},
        {FL_ROUND_HOVER_BOX, "FL_ROUND_HOVER_BOX", dark, hoverFill},
        {FL_ROUND_HOVER_FRAME, "FL_ROUND_HOVER_FRAME", selection(), blend(WhiteRgb, c, 0.4f)},
    };
    const int midY = BoxY + BoxH / 2;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        BoxWidget w(k.type, Blue);
        rendererBackEnd_BeginPaint(255, 255, 255, 255);
        w.draw();
        EXPECT_EQ(pixel(BoxX + BoxW / 2, midY), k.fill);
        EXPECT_EQ(pixel(BoxX + 4, midY), k.fill);
        EXPECT_EQ(pixel(BoxX + BoxW - 5, midY), k.fill);
        // The corners stay empty.
        EXPECT_EQ(pixel(BoxX + 1, BoxY + 1), White);
        EXPECT_EQ(pixel(BoxX + BoxW - 2, BoxY + BoxH - 2), White);
        // Across the middle row: white, the outline, then the fill.
        int x = BoxX - 1;
        while (x < BoxX + 4 && pixel(x, midY) == White)
            ++x;
        EXPECT_EQ(pixel(x, midY), k.outline) << "first drawn pixel at x " << x;
        EXPECT_LE(x, BoxX + 1);
        // Nothing outside the box, but for the renderer's arcs, which run at
        // half the size around (x + w / 2, y + h / 2) and so touch the pixel
        // after the right and bottom edges.
        EXPECT_EQ(countNotWhite(), countOtherThan(BoxX, BoxY, BoxW + 1, BoxH + 1, White));
    }
    // An inactive round box dims both colours.
    BoxWidget inactive(FL_ROUND_UP_BOX, Blue);
    inactive.deactivate();
    rendererBackEnd_BeginPaint(255, 255, 255, 255);
    inactive.draw();
    EXPECT_EQ(pixel(BoxX + BoxW / 2, midY), dimmed(blend(WhiteRgb, c, 0.4f)));
}

} // namespace
