// Navigator strip and button boxes: which colours each state picks, when
// nothing is drawn, and which side takes the strip's outer radius. Boxes are
// compared with what the box painter draws for the expected parameters.
#include "thinclient/gui/widgets/navigator_style.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "colour_painter.h"
#include "thinclient/gui/fltk/FL/Enumerations.H"
#include "thinclient/gui/gui_colors.h"
#include "thinclient/gui/widgets/draw_box.h"

namespace {

using gui::BorderRadius;
using gui::NavigatorStyle;
using Calls = std::vector<std::string>;

constexpr unsigned None = gui::Colors::clNone;
constexpr SDL_Rect Box{4, 8, 40, 22};

class NavigatorStyleTest : public ::testing::Test {
protected:
    void SetUp() override { theme::resetForTests(); }
    void TearDown() override { theme::resetForTests(); }

    static Calls button(const NavigatorStyle& style, unsigned short state)
    {
        widgets_test::ColourRecording rec;
        style.drawNavigatorButtonBox(Box, state);
        return rec.calls();
    }
    static Calls box(BorderRadius radius, unsigned fill, unsigned edge)
    {
        widgets_test::ColourRecording rec;
        gui::drawBox(Box, radius, fill, edge, gui::DrawCorners::All, gui::DrawEdges::All, 255, false);
        return rec.calls();
    }
};

TEST_F(NavigatorStyleTest, StateChoosesColours)
{
    const NavigatorStyle& style = NavigatorStyle::defaultStyleRef();
    struct Row {
        unsigned short state;
        unsigned fill, edge;
    } rows[] = {
        // The theme leaves the button colour unset and the edge is unset.
        {0, None, None},
        {NavigatorStyle::Hovered, 0xF0F3FF00u, 0x7F9DB900u},
        {NavigatorStyle::Pushed | NavigatorStyle::Hovered, 0xC1DCFC00u, 0x7F9DB900u},
        {NavigatorStyle::Checked | NavigatorStyle::Hovered, 0xF0F3FF00u, 0x7F9DB900u},
        {NavigatorStyle::Checked, 0xDBE2EA00u, 0x7DA2CE00u},
        {NavigatorStyle::Disabled | NavigatorStyle::Pushed, None, None},
    };
    for (const Row& row : rows) {
        const Calls expected = row.fill == None && row.edge == None ? Calls{} : box({}, row.fill, row.edge);
        EXPECT_EQ(button(style, row.state), expected) << "state " << row.state;
    }
    EXPECT_EQ(style.dividerLineColor, 0xA0A0A400u);
}

TEST_F(NavigatorStyleTest, DisabledTakesInactiveFormOfSetColoursOnly)
{
    NavigatorStyle style(NavigatorStyle::defaultStyleRef());
    style.buttonEdgeColor = 0x80808000u;
    EXPECT_EQ(button(style, NavigatorStyle::Disabled), box({}, None, fl_inactive(0x80808000u)));
    style.setButtonColor(0x20408000u);
    EXPECT_EQ(button(style, NavigatorStyle::Disabled), box({}, fl_inactive(0x20408000u), fl_inactive(0x80808000u)));
}

TEST_F(NavigatorStyleTest, OuterSidesTakeBorderRadius)
{
    NavigatorStyle style(NavigatorStyle::defaultStyleRef());
    style.borderRadius = 6;
    style.buttonRadius = 2;
    const unsigned fill = 0xF0F3FF00u, edge = 0x7F9DB900u;
    const auto hovered = NavigatorStyle::Hovered;
    EXPECT_EQ(button(style, hovered | 0x0030), box({false, 6, 6}, fill, edge));
    EXPECT_EQ(button(style, hovered | 0x0010), box({false, 6, 2}, fill, edge));
    EXPECT_EQ(button(style, hovered | 0x0020 | NavigatorStyle::Vertical), box({true, 2, 6}, fill, edge));
}

TEST_F(NavigatorStyleTest, ThemeValuesAndSetters)
{
    theme::load("[nav.padding]\nleft = -4\nright = 3\n[nav]\ncolor = 102030\nhoverColor = 405060\n");
    const NavigatorStyle& style = NavigatorStyle::defaultStyleRef();
    EXPECT_EQ(style.paddingLeft, 0);
    EXPECT_EQ(style.paddingRight, 3);
    EXPECT_EQ(button(style, 0), box({}, 0x10203000u, None));

    NavigatorStyle copy(style);
    copy.setHoverButtonColor(0x11111100u);
    EXPECT_EQ(copy.hoverButtonColor, 0x11111100u);
    copy.setHoverButtonColor(None);
    EXPECT_EQ(copy.hoverButtonColor, 0x40506000u);

    const NavigatorStyle fromRecord(NavigatorStyle::NavigatorStyleColors{1, 2, 3, 4, 5, 6, 7, 8, 9});
    EXPECT_EQ(fromRecord.pushedButtonColor, 5u);
    EXPECT_EQ(fromRecord.dividerLineColor, 9u);
    EXPECT_EQ(fromRecord.paddingRight, 3);
}

TEST_F(NavigatorStyleTest, StripBackground)
{
    NavigatorStyle style(NavigatorStyle::defaultStyleRef());
    style.borderRadius = 5;
    widgets_test::ColourRecording rec;
    style.drawNavigatorBox(Box, 0x03);
    EXPECT_EQ(rec.calls(), box({true, 5, 5}, 0xFFFFFF00u, None));
    rec.calls().clear();
    style.color = None;
    style.drawNavigatorBox(Box, 0);
    EXPECT_EQ(rec.calls(), Calls{});
}

} // namespace
