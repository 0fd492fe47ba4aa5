// The button box for each state: which fill and edge the state bits choose,
// the flat rule, the theme's say in the defaults, and the shadow.
#include "thinclient/gui/widgets/button_style.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "colour_painter.h"
#include "thinclient/gui/gui_colors.h"

namespace {

using gui::ButtonStyle;
using Calls = std::vector<std::string>;

constexpr unsigned None = gui::Colors::clNone;
constexpr SDL_Rect Box{5, 6, 70, 24};

class ButtonStyleTest : public ::testing::Test {
protected:

    static Calls boxOf(const ButtonStyle& style, unsigned short bits)
    {
        widgets_test::ColourRecording rec;
        style.drawButtonBox(Box, bits);
        return rec.calls();
    }
    static Calls filledAndEdged(const char* fill, const char* edge)
    {
        return {std::string(fill) + "/FF fillRect 5 6 70 24", std::string(edge) + "/FF rect 5 6 70 24"};
    }
};

TEST_F(ButtonStyleTest, DefaultStyleColoursPerState)
{
    const ButtonStyle& style = ButtonStyle::defaultStyleRef();
    struct Row {
        unsigned short bits;
        Calls calls;
    } rows[] = {
        {0, filledAndEdged("FFFFFF", "C7CCD0")},
        {ButtonStyle::Hover, filledAndEdged("E1E8FF", "42A5F5")},
        {ButtonStyle::Pushed | ButtonStyle::Hover, filledAndEdged("C1DCFC", "3484C4")},
        {ButtonStyle::Focused, filledAndEdged("FFFFFF", "3484C4")},
        // A third of white, two thirds of the background grey C0C0C0.
        {ButtonStyle::Disabled, filledAndEdged("D4D4D4", "C7CCD0")},
        {ButtonStyle::Disabled | ButtonStyle::Flat, Calls{"D4D4D4/FF fillRect 5 6 70 24"}},
        {ButtonStyle::Focused | ButtonStyle::Flat, Calls{"FFFFFF/FF fillRect 5 6 70 24"}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(boxOf(style, row.bits), row.calls) << "bits " << row.bits;
}

TEST_F(ButtonStyleTest, BoxWithoutFillIsOutlinedInTheToolkitGrey)
{
    ButtonStyle style(ButtonStyle::defaultStyleRef());
    style.color = None;
    // Colour 50 of the colour map is CBCBCB; its inactive form C4C4C4.
    EXPECT_EQ(boxOf(style, 0), Calls{"CBCBCB/FF rect 5 6 70 24"}) << "even with an edge colour";
    EXPECT_EQ(boxOf(style, ButtonStyle::Flat), Calls{"CBCBCB/FF rect 5 6 70 24"});
    EXPECT_EQ(boxOf(style, ButtonStyle::Flat | ButtonStyle::HideEmpty), Calls{});
    style._disabledBackColor = None;
    EXPECT_EQ(boxOf(style, ButtonStyle::Disabled), filledAndEdged("FFFFFF", "C7CCD0"))
        << "the default's own colour when the style has none";
    style.hoverColor = None;
    style.hoverEdgeColor = None;
    EXPECT_EQ(boxOf(style, ButtonStyle::Hover | ButtonStyle::HideEmpty), Calls{});
    EXPECT_EQ(boxOf(style, ButtonStyle::Hover), Calls{"CBCBCB/FF rect 5 6 70 24"});
}

TEST_F(ButtonStyleTest, ThemeValuesAndTheFocusEdgeThatFollowsThePushEdge)
{
    theme::load("[button]\npushEdgeColor = 102030\ncolor = F0F0F0\n");
    EXPECT_EQ(ButtonStyle::defaultStyleRef().focusEdgeColor, 0x10203000u);
    EXPECT_EQ(ButtonStyle::defaultStyleRef().color, 0xF0F0F000u);
    theme::load("[button]\nfocusEdgeColor = 405060\n");
    EXPECT_EQ(ButtonStyle::defaultStyleRef().focusEdgeColor, 0x40506000u);
    EXPECT_EQ(ButtonStyle::defaultStyleRef().pushEdgeColor, 0x10203000u);
}

TEST_F(ButtonStyleTest, SettersTakeTheDefaultForUnset)
{
    ButtonStyle copy(ButtonStyle::defaultStyleRef());
    EXPECT_TRUE(copy.isCopy);
    copy.setHoverColor(0x01020300u);
    EXPECT_EQ(copy.hoverColor, 0x01020300u);
    copy.setHoverColor(None);
    EXPECT_EQ(copy.hoverColor, 0xE1E8FF00u);
    copy.setDisabledBackColor(None);
    EXPECT_EQ(copy._disabledBackColor, 0xD4D4D400u) << "a concrete colour, not unset";
    copy.setDisabledEdgeColor(None);
    EXPECT_EQ(copy._disabledEdgeColor, 0xC7CCD000u);
    theme::load("[button]\nhoverColor = 0A0B0C\n");
    copy.setHoverColor(None);
    EXPECT_EQ(copy.hoverColor, 0x0A0B0C00u);
}

TEST_F(ButtonStyleTest, PushedLookAndShadowMixWithinTheChannels)
{
    ButtonStyle style(ButtonStyle::defaultStyleRef());
    style.flags = ButtonStyle::PushedLook;
    // Half of C0C0C0 and half of 555555.
    EXPECT_EQ(boxOf(style, ButtonStyle::Pushed), filledAndEdged("8A8A8A", "3484C4"));
    style.flags = 0;
    style.shadow = 10;
    const Calls shadowed = boxOf(style, 0);
    ASSERT_EQ(shadowed.size(), 4u);
    // A tenth of grey 808080, nine tenths of white.
    EXPECT_EQ(shadowed[0], "F2F2F2/FF fillRect 7 8 70 24");
    EXPECT_EQ(shadowed[1], "F2F2F2/FF rect 7 8 70 24");
    style.shadow = 300;
    EXPECT_EQ(boxOf(style, 0)[0], "808080/FF fillRect 7 8 70 24") << "a shadow above 100 stays grey";
}

TEST_F(ButtonStyleTest, RadiusAndAlphaReachTheBox)
{
    ButtonStyle style(ButtonStyle::defaultStyleRef());
    style.radius = 4;
    style.alpha = 0x80;
    const Calls calls = boxOf(style, 0);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0], "FFFFFF/80 fillRect 9 6 62 4");
}

} // namespace
