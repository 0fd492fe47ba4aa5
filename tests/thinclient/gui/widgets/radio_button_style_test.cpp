// Radio and check box layout, hit test, label drawing and box colours, with
// fonts of fixed widths per byte.
#include "thinclient/gui/widgets/radio_button_style.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "colour_painter.h"
#include "measuring_font_services.h"
#include "thinclient/gui/gui_colors.h"

namespace {

using gui::CheckboxStyle;
using gui::RadioButtonStyle;
using Calls = std::vector<std::string>;

class RadioButtonStyleTest : public ::testing::Test {
protected:

    fltk_test::MeasuringFonts fonts;
};

TEST_F(RadioButtonStyleTest, MeasurePlacesBoxAndLabel)
{
    RadioButtonStyle style;
    style.font = 1; // eight pixels a byte: "abcde" is 40 wide
    struct Row {
        unsigned char bits;
        int boxX, textX;
    } rows[] = {
        {0, 1, 19},
        {RadioButtonStyle::Centred, 10, 28},
        {RadioButtonStyle::BoxOnRight, 48, 3},
        {RadioButtonStyle::BoxOnRight | RadioButtonStyle::Centred, 57, 12},
    };
    for (const Row& row : rows) {
        RadioButtonStyle::Metrics m;
        style.measure(80, 21, "abcde", row.bits, m);
        EXPECT_EQ(m.boxX, row.boxX) << int(row.bits);
        EXPECT_EQ(m.textX, row.textX) << int(row.bits);
        EXPECT_EQ(m.boxY, 3);
        EXPECT_EQ(m.textW, 40);
        EXPECT_EQ(m.textH, 16);
        EXPECT_EQ(m.textY, 1);
    }
    EXPECT_EQ(style.calcHeight(10), 18);
    EXPECT_EQ(style.calcHeight(30), 30);
}

TEST_F(RadioButtonStyleTest, HitTestCoversBoxAndLabelWithinTheWidget)
{
    RadioButtonStyle style;
    RadioButtonStyle::Metrics m{1, 3, 19, 1, 40, 16};
    struct Row {
        int px, py;
        bool hit;
    } rows[] = {{1, 3, true}, {0, 3, false}, {58, 10, true}, {59, 10, false}, {10, 0, false}, {10, 1, true},
                {10, 16, true}, {10, 17, false}};
    for (const Row& row : rows)
        EXPECT_EQ(style.checkHit(row.px, row.py, m, 0, 0, 80, 21), row.hit) << row.px << "," << row.py;
    // The widget's own bounds cut the label.
    EXPECT_FALSE(style.checkHit(35, 10, m, 0, 0, 35, 21));
}

TEST_F(RadioButtonStyleTest, BoxColoursByState)
{
    struct Probe : RadioButtonStyle {
        using RadioButtonStyle::boxColors;
    } probe;
    struct Row {
        unsigned char bits;
        unsigned fill, edge;
    } rows[] = {
        {0, 0xFFFFFF00u, 0x7F7F7F00u},
        {RadioButtonStyle::Hover, 0xFFFFFF00u, FL_SELECTION_COLOR},
        // Three quarters white, one quarter black, rounded down per channel.
        {RadioButtonStyle::Pushed | RadioButtonStyle::Hover, 0xBFBFBF00u, FL_SELECTION_COLOR},
        {RadioButtonStyle::Focused, 0xFFFFFF00u, 0x7F7F7F00u},
    };
    for (const Row& row : rows) {
        unsigned fill = 0, edge = 0;
        probe.boxColors(row.bits, fill, edge);
        EXPECT_EQ(fill, row.fill) << int(row.bits);
        EXPECT_EQ(edge, row.edge) << int(row.bits);
    }
    probe.focusEdgeColor = 0x11223300u;
    probe.boxColor = gui::Colors::clNone;
    probe.color = 0x80808000u;
    unsigned fill = 0, edge = 0;
    probe.boxColors(RadioButtonStyle::Focused, fill, edge);
    EXPECT_EQ(fill, 0x80808000u);
    EXPECT_EQ(edge, 0x11223300u);
    probe.boxColors(RadioButtonStyle::Hover, fill, edge);
    // 0.4 of white and 0.6 of 808080.
    EXPECT_EQ(fill, 0xB2B2B200u);
}

TEST_F(RadioButtonStyleTest, DrawFillsPaintsTheLabelAndTheFocusRectangle)
{
    RadioButtonStyle style;
    style.color = 0x10101000u;
    style.fontColor = 0x20202000u;
    RadioButtonStyle::Metrics m;
    style.measure(80, 21, "ab", RadioButtonStyle::Active | RadioButtonStyle::Focused, m);
    widgets_test::ColourRecording rec;
    style.draw(m, 100, 200, 80, 21, "ab", RadioButtonStyle::Active | RadioButtonStyle::Focused);
    const Calls& calls = rec.calls();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls.front(), "101010/FF fillRect 100 200 80 21");
    bool text = false;
    for (const std::string& c : calls)
        text = text || c.rfind("202020/FF text ab 119 ", 0) == 0;
    EXPECT_TRUE(text) << ::testing::PrintToString(calls);
    // The dots start one pixel left of the label, on its top edge.
    EXPECT_EQ(calls.back().rfind("000000/FF primitive 0 +0+0 (118,201) (120,201)", 0), 0u) << calls.back();

    rec.calls().clear();
    style.draw(m, 100, 200, 80, 21, "", RadioButtonStyle::Active | RadioButtonStyle::Focused);
    for (const std::string& c : rec.calls())
        EXPECT_EQ(c.find("primitive 0"), std::string::npos) << "no focus dots without a label";
}

TEST_F(RadioButtonStyleTest, CheckboxTakesTheThemeOverTheRadioDefaults)
{
    CheckboxStyle plain;
    EXPECT_EQ(plain.boxColor, 0xFFFFFF00u);
    EXPECT_EQ(plain.edgeColor, 0x7F7F7F00u);
    EXPECT_EQ(plain.markColor, FL_SELECTION_COLOR);
    EXPECT_EQ(plain.radius, 0);
    adt::SharedPtr<CheckboxStyle> before = CheckboxStyle::defaultStyle();
    theme::load("[checkbox]\nmarkColor = 00AA00\nboxRound = true\nedgeColor = 333333\n");
    const CheckboxStyle& themed = CheckboxStyle::defaultStyleRef();
    EXPECT_EQ(themed.markColor, 0x00AA0000u);
    EXPECT_EQ(themed.nullColor, FL_SELECTION_COLOR) << "the undefined mark keeps the selection colour";
    EXPECT_EQ(themed.edgeColor, 0x33333300u);
    EXPECT_EQ(themed.radius, 3);
    EXPECT_EQ(before->radius, 0) << "an object already held keeps its radius";
    CheckboxStyle copy(themed);
    copy.setEdgeColor(gui::Colors::clNone);
    EXPECT_EQ(copy.edgeColor, 0x7F7F7F00u) << "the radio default, not the check box one";
    copy.setNullColor(0x01010100u);
    copy.setNullColor(gui::Colors::clNone);
    EXPECT_EQ(copy.nullColor, FL_SELECTION_COLOR);
}

} // namespace
