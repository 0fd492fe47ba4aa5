// The window frame's painting: the shadow rings and their alphas, the edge
// colour rules, the square caption that joins the body without a double
// line, the docked and popup variants, and the tooltip style's fixed colours.
#include "thinclient/gui/widgets/window_style.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "colour_painter.h"
#include "thinclient/gui/fltk/FL/Enumerations.H"
#include "thinclient/gui/gui_colors.h"

namespace {

using gui::WindowStyle;
using Calls = std::vector<std::string>;

class WindowStyleTest : public ::testing::Test {
protected:
    void SetUp() override { theme::resetForTests(); }
    void TearDown() override { theme::resetForTests(); }
};

TEST_F(WindowStyleTest, ShadowRingsRiseInAlphaInTheThemeEdgeColour)
{
    WindowStyle style;
    widgets_test::ColourRecording rec;
    style.drawWindowEdgeShadow(SDL_Rect{0, 0, 100, 80}, 3);
    EXPECT_EQ(rec.calls(), (Calls{"C7CCD0/05 rect 4 4 96 76", "C7CCD0/08 rect 5 5 94 74",
                                  "C7CCD0/0C rect 6 6 92 72"}));

    // The style's own edge colour does not reach the shadow, and a theme
    // loaded later does at once.
    style.edgeColor = 0xFF000000u;
    theme::load("[form]\nedgeColor = 102030\n");
    rec.calls().clear();
    style.drawWindowEdgeShadow(SDL_Rect{0, 0, 100, 80}, 1);
    // One ring: 1 - 1 / 1 + 4.
    EXPECT_EQ(rec.calls(), Calls{"102030/04 rect 4 4 96 76"});
}

TEST_F(WindowStyleTest, EdgeAndCaptionColours)
{
    WindowStyle style;
    EXPECT_EQ(style.frameEdgeColor(0), 0xC7CCD000u) << "the theme's form edge";
    EXPECT_EQ(style.frameEdgeColor(WindowStyle::Highlighted), fl_color_average(FL_SELECTION_COLOR, 0xC7CCD000u, 0.8f));
    theme::formEdgeColor = gui::Colors::clNone;
    EXPECT_EQ(style.frameEdgeColor(0), unsigned(FL_BLACK)) << "no theme value: black";
    EXPECT_EQ(style.frameEdgeColor(WindowStyle::Highlighted), fl_color_average(FL_SELECTION_COLOR, FL_BLACK, 0.8f))
        << "80 per cent selection colour";
    EXPECT_EQ(style.frameEdgeColor(WindowStyle::GreyEdge), 0x99999900u);
    EXPECT_EQ(style.captionFillColor(WindowStyle::Highlighted), 49u);
    EXPECT_EQ(style.captionFillColor(0), 0xFFFFFF00u);
    style.setEdgeColor(0x11223300u);
    EXPECT_EQ(style.frameEdgeColor(WindowStyle::GreyEdge | WindowStyle::Highlighted), 0x11223300u);
    style.setEdgeColor(gui::Colors::clNone);
    EXPECT_EQ(style.edgeColor, WindowStyle::defaultStyleRef().edgeColor);
}

TEST_F(WindowStyleTest, SquareCaptionHasNoBottomEdgeUnlessItTakesTheBody)
{
    WindowStyle style;
    const SDL_Rect r{10, 20, 100, 30};
    widgets_test::ColourRecording rec;
    style.drawWindowHeaderBox(r, 0);
    EXPECT_EQ(rec.calls(), (Calls{"FFFFFF/FF fillRect 10 20 100 30",
                                  "C7CCD0/FF strip (10,50) (10,20) (110,20) (110,51)"}));
    rec.calls().clear();
    style.drawWindowHeaderBox(r, WindowStyle::ShortBody);
    EXPECT_EQ(rec.calls(), (Calls{"FFFFFF/FF fillRect 10 20 100 30", "C7CCD0/FF rect 10 20 100 30"}));
}

TEST_F(WindowStyleTest, SquareBodyIsClosedOnlyForGreyPopups)
{
    WindowStyle style;
    const SDL_Rect r{10, 50, 100, 60};
    widgets_test::ColourRecording rec;
    style.drawWindowBodyBox(r, 0);
    EXPECT_EQ(rec.calls(), (Calls{"FFFFFF/FF fillRect 10 50 100 60",
                                  "C7CCD0/FF strip (10,50) (10,110) (110,110) (110,49)"}));
    rec.calls().clear();
    style.drawWindowBodyBox(r, WindowStyle::GreyEdge | WindowStyle::PopupFlag);
    EXPECT_EQ(rec.calls(), (Calls{"FFFFFF/FF fillRect 10 50 100 60", "999999/FF rect 10 50 100 60"}));
}

TEST_F(WindowStyleTest, DockedCaptionSquaresItsFreeLowerCorner)
{
    WindowStyle style;
    style.radius = 6;
    style.edgeColor = 0x00000100u;
    widgets_test::ColourRecording rec;
    style.drawWindowHeaderBox(SDL_Rect{0, 0, 100, 30}, WindowStyle::DockedLeft);
    const Calls& calls = rec.calls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[calls.size() - 2], "FFFFFF/FF fillRect 94 24 6 6") << "the bottom-right square";
    EXPECT_EQ(calls.back(), "000001/FF strip (100,24) (100,30)");
}

TEST_F(WindowStyleTest, ThemeMarginsAndTheTooltipsFixedColours)
{
    theme::load("[form]\nmargin = 2\nedgeColor = 445566\n");
    const WindowStyle& window = WindowStyle::defaultStyleRef();
    EXPECT_EQ(window.leftMargin, 2);
    EXPECT_EQ(window.horizontalMargin, 2);
    EXPECT_EQ(window.topMargin, 0);
    EXPECT_EQ(window.color, 0xFFFFFF00u);
    const gui::TooltipWindowStyle& tip = gui::TooltipWindowStyle::defaultStyleRef();
    EXPECT_EQ(tip.color, 0xFEFEFE00u);
    EXPECT_EQ(tip.edgeColor, 0xC7CCD000u);
    EXPECT_EQ(tip.leftMargin, 2);
    widgets_test::ColourRecording rec;
    tip.drawBox(SDL_Rect{1, 2, 30, 10});
    EXPECT_EQ(rec.calls(), (Calls{"FEFEFE/FF fillRect 1 2 30 10", "C7CCD0/FF rect 1 2 30 10"}));
}

} // namespace
