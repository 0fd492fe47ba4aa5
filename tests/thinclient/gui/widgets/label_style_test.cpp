// Label and scroll bar styles: their defaults from the theme and the setters
// that fall back to the current default.
#include "thinclient/gui/widgets/label_style.h"

#include <gtest/gtest.h>

#include "thinclient/gui/gui_colors.h"
#include "thinclient/gui/widgets/scroll_bar_style.h"

namespace {

using gui::LabelStyle;
using gui::ScrollBarStyle;
constexpr unsigned None = gui::Colors::clNone;

class StyleDefaultsTest : public ::testing::Test {
protected:
};

TEST_F(StyleDefaultsTest, LabelStyle)
{
    const LabelStyle& style = LabelStyle::defaultStyleRef();
    EXPECT_EQ(style.color, None);
    EXPECT_EQ(style.fontColor, 0u);
    EXPECT_EQ(style.edgeColor, None);
    EXPECT_EQ(style.paddingLeft + style.paddingRight + style.paddingTop + style.paddingBottom, 0);
    LabelStyle copy(style);
    theme::load("[label]\ntextColor = 0000FF\n");
    EXPECT_EQ(LabelStyle::defaultStyleRef().fontColor, 0x0000FF00u);
    EXPECT_EQ(copy.fontColor, 0u) << "a copy keeps its colour";
    copy.setEdgeColor(0x12345600u);
    EXPECT_EQ(copy.edgeColor, 0x12345600u);
    copy.setEdgeColor(None);
    EXPECT_EQ(copy.edgeColor, None);
    copy.setFontColor(None);
    EXPECT_EQ(copy.fontColor, 0x0000FF00u);
}

TEST_F(StyleDefaultsTest, ScrollBarStyleFromTheTheme)
{
    {
        const ScrollBarStyle& s = ScrollBarStyle::defaultStyleRef();
        EXPECT_EQ(s.width, 18);
        EXPECT_EQ(s.sliderColor, 0xCDCDCD00u);
        EXPECT_EQ(s.navButtonColor, 0xF0F0F000u);
        EXPECT_EQ(s.color, 0xF0F0F000u);
        EXPECT_EQ(s.triangleWidth, 8);
        EXPECT_EQ(s.visibilityMode, 0);
        EXPECT_EQ(s.lineCountScrolledByMouseWheel, 1);
    }
    theme::load("[scrollbar]\nwidth = 12\nalwaysVisible = 5\nsliderColor = 111111\ncolor = 222222\n"
                "[splitter]\ncolor = 333333\n");
    const ScrollBarStyle& s = ScrollBarStyle::defaultStyleRef();
    EXPECT_EQ(s.width, 12);
    EXPECT_EQ(s.visibilityMode, 1);
    EXPECT_EQ(s.sliderColor, 0x11111100u);
    EXPECT_EQ(s.color, 0x33333300u) << "the track follows the splitter colour";

    ScrollBarStyle copy(s);
    copy.setSliderColor(0x44444400u);
    copy.setSliderColor(None);
    EXPECT_EQ(copy.sliderColor, 0x11111100u);
    theme::scrollLineCountScrolledByMouseWheel = 3;
    theme::clearGlobalStyles();
    EXPECT_EQ(copy.lineCountScrolledByMouseWheel, 1) << "a copy made before keeps the old count";
    EXPECT_EQ(ScrollBarStyle::defaultStyleRef().lineCountScrolledByMouseWheel, 3);
}

} // namespace
