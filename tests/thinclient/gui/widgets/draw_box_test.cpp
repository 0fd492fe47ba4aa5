// Boxes as the painter receives them: fills, outlines, cut radii, corner
// images up to 128 pixels and arcs above, and the dotted focus rectangle.
#include "thinclient/gui/widgets/draw_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "colour_painter.h"
#include "support/assert_text.h"
#include "thinclient/gui/gui_colors.h"
#include "thinclient/gui/widgets/generic_style.h"

namespace {

using gui::BorderRadius;
using gui::DrawCorners;
using gui::DrawEdges;
using Calls = std::vector<std::string>;

constexpr unsigned None = gui::Colors::clNone;
constexpr unsigned Red = 0xFF000000u;
constexpr unsigned Blue = 0x0000FF00u;

Calls drawn(SDL_Rect r, BorderRadius radius, unsigned fill, unsigned edge, DrawCorners corners = DrawCorners::All,
            DrawEdges edges = DrawEdges::All, unsigned char alpha = 255, bool large = false)
{
    widgets_test::ColourRecording rec;
    gui::drawBox(r, radius, fill, edge, corners, edges, alpha, large);
    return rec.calls();
}

TEST(DrawBox, SquareBoxes)
{
    EXPECT_EQ(drawn({10, 20, 30, 40}, {}, None, None), Calls{});
    EXPECT_EQ(drawn({10, 20, 30, 40}, {}, Red, Blue, DrawCorners::All, DrawEdges::All, 128),
              (Calls{"FF0000/80 fillRect 10 20 30 40", "0000FF/80 rect 10 20 30 40"}));
    EXPECT_EQ(drawn({10, 20, 30, 40}, {}, None, Blue), Calls{"0000FF/FF rect 10 20 30 40"});
    EXPECT_EQ(drawn({10, 20, 30, 40}, {}, Red, None), Calls{"FF0000/FF fillRect 10 20 30 40"});
    struct Row {
        DrawEdges edges;
        const char* outline;
    } rows[] = {
        {DrawEdges::NoBottom, "0000FF/FF strip (10,60) (10,20) (40,20) (40,61)"},
        {DrawEdges::NoTop, "0000FF/FF strip (10,20) (10,60) (40,60) (40,19)"},
        {DrawEdges::NoLeft, "0000FF/FF strip (10,20) (40,20) (40,59) (9,59)"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(drawn({10, 20, 30, 40}, {}, None, Blue, DrawCorners::All, row.edges), Calls{row.outline});
}

TEST(DrawBox, ThinBoxWithRadiusDrawsNothing)
{
    EXPECT_EQ(drawn({0, 0, 100, 1}, {false, 4, 4}, Red, Blue), Calls{});
    EXPECT_EQ(drawn({0, 0, 100, 1}, {false, 0, 0}, Red, None), Calls{"FF0000/FF fillRect 0 0 100 1"});
}

TEST(DrawBox, RoundedHorizontalBoxFillsOutlinesAndCorners)
{
    EXPECT_EQ(drawn({10, 20, 100, 30}, {false, 4, 6}, Red, Blue),
              (Calls{
                  "FF0000/FF fillRect 14 20 90 4",   // top
                  "FF0000/FF fillRect 14 46 90 4",   // bottom
                  "FF0000/FF fillRect 10 24 4 22",   // left
                  "FF0000/FF fillRect 104 26 6 18",  // right
                  "FF0000/FF fillRect 14 24 90 22",  // centre
                  "0000FF/FF lines (14,20) (104,20) (14,50) (104,50) (10,24) (10,46) (110,26) (110,44)",
                  // corner images: top-left, bottom-left (d 8), top-right, bottom-right (d 12)
                  "image 10 20", "image 10 42", "image 98 20", "image 98 38",
              }));
}

TEST(DrawBox, RadiusIsCutToHalfTheShorterSideUnlessLargeIsAllowed)
{
    Calls cut = drawn({0, 0, 100, 30}, {false, 20, 20}, Red, None, DrawCorners::None);
    ASSERT_FALSE(cut.empty());
    EXPECT_EQ(cut[0], "FF0000/FF fillRect 15 0 70 15");
    Calls large =
        drawn({0, 0, 100, 30}, {false, 20, 20}, Red, None, DrawCorners::None, DrawEdges::All, 255, true);
    ASSERT_FALSE(large.empty());
    EXPECT_EQ(large[0], "FF0000/FF fillRect 20 0 60 20");
}

TEST(DrawBox, CornersAboveTheCacheLimitArePaintedAsArcs)
{
    const Calls arcs = drawn({0, 0, 400, 300}, {false, 129, 128}, Red, Blue, DrawCorners::Left);
    const Calls expectedTail{
        "FF0000/FF filled arc 0 0 258 258 90 90",
        "FF0000/FF filled arc 0 42 258 258 180 90",
        "0000FF/FF arc 0 0 258 258 90 90",
        "0000FF/FF arc 0 42 258 258 180 90",
    };
    ASSERT_GE(arcs.size(), expectedTail.size());
    EXPECT_EQ(Calls(arcs.end() - 4, arcs.end()), expectedTail);

    const Calls images = drawn({0, 0, 400, 300}, {false, 129, 128}, Red, Blue, DrawCorners::Right);
    ASSERT_GE(images.size(), 2u);
    EXPECT_EQ(Calls(images.end() - 2, images.end()), (Calls{"image 144 0", "image 144 44"}));
}

TEST(DrawBox, TabOnTopHasNoBottomEdgeAndRoundTopCorners)
{
    EXPECT_EQ(drawn({0, 0, 60, 20}, {true, 6, 0}, None, Blue, DrawCorners::All, DrawEdges::NoBottom),
              (Calls{
                  "0000FF/FF lines (6,0) (54,0) (0,6) (0,20) (60,6) (60,20)",
                  "image 0 0",
                  "image 48 0",
              }));
}

TEST(DrawBox, VerticalFillRectangles)
{
    EXPECT_EQ(drawn({0, 0, 60, 40}, {true, 6, 4}, Red, None, DrawCorners::None),
              (Calls{
                  "FF0000/FF fillRect 6 0 48 6",    // top
                  "FF0000/FF fillRect 4 36 52 4",   // bottom
                  "FF0000/FF fillRect 0 6 6 30",    // left
                  "FF0000/FF fillRect 54 6 6 30",   // right
                  "FF0000/FF fillRect 6 6 48 30",   // centre
              }));
}

TEST(DrawBox, NegativeRadiusFails)
{
    EXPECT_EQ(vuro_test::assertText([] { drawn({0, 0, 10, 10}, {false, -1, 2}, Red, None); }),
              "ASSERT: bordersRadius.leftSideRadius >= 0");
    EXPECT_EQ(vuro_test::assertText([] { drawn({0, 0, 10, 10}, {false, 2, -1}, Red, None); }),
              "ASSERT: bordersRadius.rightSideRadius >= 0");
}

TEST(DrawFocus, DotsAlternateAroundThePerimeter)
{
    widgets_test::ColourRecording rec;
    gui::GenericStyle::drawFocus(0, 0, 3, 2, Red);
    EXPECT_EQ(rec.calls(), Calls{"FF0000/FF primitive 0 +0+0 (0,0) (2,0) (3,1) (2,2) (0,2)"});
    rec.calls().clear();
    gui::GenericStyle::drawFocus(0, 0, 3, 2, None);
    EXPECT_EQ(rec.calls(), Calls{});
}

} // namespace
