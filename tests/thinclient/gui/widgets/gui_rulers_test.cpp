// Rulers: the label step chosen from the scale, the bands, ticks, labels and
// pointer marks as the painter receives them, and the client insets.
#include "thinclient/gui/widgets/gui_rulers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "colour_painter.h"
#include "measuring_font_services.h"
#include "widgets_test_support.h"

namespace widgets_test {
namespace {

using Calls = std::vector<std::string>;
using RulersTest = WidgetsTest;

TEST_F(RulersTest, LabelStepIsTheFirstMultipleOfTenLongerThanTheMinimum)
{
    struct Row {
        double scale;
        int minPixels;
        int step;
    } rows[] = {
        {1, 40, 50}, {1, 48, 50}, {1, 50, 60}, {0.1, 40, 410}, {2.5, 48, 20}, {0, 40, 0}, {-1, 40, 0},
    };
    for (const Row& row : rows)
        EXPECT_EQ(gui::rulersLabelStep(row.scale, row.minPixels), row.step) << row.scale << " " << row.minPixels;
}

TEST_F(RulersTest, ThicknessFollowsTheRulersFontAndInsetsTheChildren)
{
    fltk_test::MeasuringFonts fonts;
    gui::Rulers rulers;
    EXPECT_EQ(rulers.thickness, 10) << "font 0 at size 8: a line of 10";
    rulers.resize(0, 0, 200, 100);
    auto* child = new Leaf(10, 10);
    child->widgetAlign(gui::waClient);
    rulers << child;
    rulers.layout();
    EXPECT_EQ(bounds(child), bounds(10, 10, 190, 90));
    rulers.rulersFont(0, 12);
    EXPECT_EQ(rulers.thickness, 14);
    EXPECT_EQ(rulers.client_dw(), 14);
    rulers.layout();
    EXPECT_EQ(bounds(child), bounds(14, 14, 186, 86));
}

// Scale 1, the label font measuring 6 pixels a byte ("-493" is 24, so the
// label step is 50), originX 37 (the first tick value is 25), a band of 10.
TEST_F(RulersTest, TicksLabelsAndMarks)
{
    fltk_test::MeasuringFonts fonts;
    gui::Rulers rulers;
    rulers.resize(0, 0, 200, 30);
    rulers.labelfont(0);
    rulers.labelsize(14);
    rulers.originX = 37;
    Fl::e_x = 60;
    Fl::e_y = 20;

    // The value v of the top scale sits at x = v - 37 + 10; the band's
    // centre row is 5; small ticks reach 0 and medium ones 1 pixel from it.
    std::string ticks = "808080/FF primitive 1 +0+0";
    auto seg = [&](int x1, int y1, int x2, int y2) {
        ticks += " (" + std::to_string(x1) + "," + std::to_string(y1) + ") (" + std::to_string(x2) + "," +
                 std::to_string(y2) + ")";
    };
    for (int v = 25; v <= 237; v += 5)
        seg(v - 27, 5, v - 27, 5);
    for (int v = 25; v <= 237; v += 25)
        seg(v - 27, 4, v - 27, 6);
    for (int v = 75; v <= 237; v += 50)
        seg(v - 27, 0, v - 27, 1);
    // The left scale from 0 to 30: y = v + 10 about the column 5.
    for (int v = 0; v <= 30; v += 5)
        seg(5, v + 10, 5, v + 10);
    for (int v = 0; v <= 30; v += 25)
        seg(4, v + 10, 6, v + 10);

    ColourRecording rec;
    rulers.drawRulers();
    const Calls expected = {
        "clip 0 0 200 30",
        "FFFFFF/FF fillRect 0 0 200 10",
        "FFFFFF/FF fillRect 0 10 10 20",
        "D3D3D3/FF primitive 1 +0+0 (10,10) (200,10) (10,10) (10,20)",
        ticks,
        // Labels at 75, 125 and 175 (x 48, 98, 148), centred, baseline at
        // 10 - 3 + 1; 225 would end beyond the right edge.
        "FFFFFF/FF fillRect 42 1 12 8",
        "808080/FF text 75 42 8",
        "FFFFFF/FF fillRect 89 1 18 8",
        "808080/FF text 125 89 8",
        "FFFFFF/FF fillRect 139 1 18 8",
        "808080/FF text 175 139 8",
        "3399FF/FF fillRect 59 0 2 10",
        "3399FF/FF fillRect 0 19 10 2",
        "unclip",
    };
    EXPECT_EQ(rec.calls(), expected);
}

TEST_F(RulersTest, VerticalLabelsAreTurnedAndNoScaleDrawsOnlyTheBands)
{
    fltk_test::MeasuringFonts fonts;
    gui::Rulers rulers;
    rulers.resize(0, 0, 30, 200);
    rulers.labelfont(0);
    rulers.labelsize(14);
    {
        ColourRecording rec;
        rulers.drawRulers();
        Calls labels;
        for (const std::string& c : rec.calls())
            if (c.find("text") != std::string::npos || c.find("fillRect 2 ") != std::string::npos)
                labels.push_back(c);
        // 50 at y 60 (12 pixels long): anchor 60 + round(16 - 3 + 6 + 1);
        // 100 at 110 (18 long): 110 + 23; 150 at 160 anchors at 183, still
        // inside 200 + 2; 200 would anchor at 233.
        EXPECT_EQ(labels, (Calls{"FFFFFF/FF fillRect 2 54 7 12", "text@-90 50 -1 80", "FFFFFF/FF fillRect 2 101 7 18",
                                 "text@-90 100 -1 133", "FFFFFF/FF fillRect 2 151 7 18", "text@-90 150 -1 183"}));
    }
    rulers.scale = 0;
    ColourRecording rec;
    rulers.drawRulers();
    EXPECT_EQ(rec.calls().size(), 7u) << "clip, two bands, separators, two marks, unclip";
}

} // namespace
} // namespace widgets_test
