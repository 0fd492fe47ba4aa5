// Grid, tree and column styles: their values from the theme, the setters
// that fall back to the right default, and the outer border with its
// rounded corners as the painter receives it.
#include "thinclient/gui/widgets/grid_style.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "colour_painter.h"
#include "thinclient/gui/fltk/FL/Enumerations.H"
#include "thinclient/gui/gui_colors.h"
#include "thinclient/gui/gui_control_glyphs.h"

namespace {

using gui::GridColumnStyle;
using gui::GridStyle;
using Calls = std::vector<std::string>;
constexpr unsigned None = gui::Colors::clNone;

class GridStyleTest : public ::testing::Test {
protected:
    void SetUp() override { theme::resetForTests(); }
    void TearDown() override
    {
        COLOR_INDICATOR_BACKGROUND = _savedIndicator;
        theme::resetForTests();
    }

private:
    Fl_Color _savedIndicator = COLOR_INDICATOR_BACKGROUND;
};

TEST_F(GridStyleTest, BackgroundAndMarginsFromTheTheme)
{
    theme::load("[grid]\ncolor = 112233\n[tree]\ncolor = 445566\n[cell.padding]\ntop = -1\nbottom = 5\n");
    EXPECT_EQ(GridStyle::defaultGridStyleRef().color, 0x11223300u);
    EXPECT_EQ(GridStyle::defaultTreeStyleRef().color, 0x44556600u);
    EXPECT_EQ(GridStyle::defaultTreeStyleRef().flags & GridStyle::Tree, GridStyle::Tree);
    const GridStyle& g = GridStyle::defaultGridStyleRef();
    EXPECT_EQ(g.cellMarginTop, 0);
    EXPECT_EQ(g.cellMarginH, 5);
    EXPECT_EQ(g.headerPaddingTop(), 0);
    EXPECT_EQ(g.headerPaddingBottom(), 5);
    EXPECT_EQ(g.flags & 0x07, 0x07) << "highlighting and gradient start on";

    theme::resetForTests();
    EXPECT_EQ(GridStyle::defaultGridStyleRef().color, 0xFFFFFF00u) << "unset grid colour gives white";
    EXPECT_STREQ(GridStyle::defaultGridStyleRef().fastFilterText.c_str(), "Введите текст для поиска и фильтра");
}

TEST_F(GridStyleTest, SettersFallBackToTheGridOrTreeDefault)
{
    GridStyle grid(GridStyle::defaultGridStyleRef());
    grid.setColor2(None);
    EXPECT_EQ(grid.flags & GridStyle::Color2Set, 0);
    grid.setColor2(0x00FF0000u);
    EXPECT_EQ(grid.flags & GridStyle::Color2Set, GridStyle::Color2Set);
    EXPECT_EQ(grid.color2, 0x00FF0000u);

    GridStyle::defaultTreeStyleRef().gridBorderColor = 0x12121200u;
    GridStyle tree(GridStyle::defaultTreeStyleRef());
    tree.setGridBorderColor(0x34343400u);
    tree.setGridBorderColor(None);
    EXPECT_EQ(tree.gridBorderColor, 0x12121200u);
    grid.setGridBorderColor(None);
    EXPECT_EQ(grid.gridBorderColor, 0xC7CCD000u);

    grid.setFooterFontSize(-3);
    EXPECT_EQ(grid.footerFontSize, FL_NORMAL_SIZE);
    grid.setFooterFontColor(None);
    EXPECT_EQ(grid.footerFontColor, GridStyle::defaultGridStyleRef().fontColor);
}

TEST_F(GridStyleTest, ColumnStyleTakesUnsetFooterValuesFromTheDefaultColumnStyle)
{
    adt::SharedPtr<GridStyle> grid(new GridStyle(GridStyle::defaultGridStyleRef()));
    grid->footerColor = None;
    grid->fontColor = 0x00008000u;
    const unsigned defaultFooter = GridColumnStyle::defaultStyleRef().footerColor;
    EXPECT_EQ(defaultFooter, COLOR_INDICATOR_BACKGROUND);
    GridColumnStyle column{adt::SharedPtr<GridStyle>(grid)};
    EXPECT_EQ(column.footerColor, defaultFooter);
    EXPECT_EQ(column.footerFontSize, FL_NORMAL_SIZE) << "a grid style's footer size starts unset";
    EXPECT_EQ(column.footerFontColor, GridColumnStyle::defaultStyleRef().fontColor);
    EXPECT_EQ(column.fontColor, 0x00008000u);
    EXPECT_EQ(column.gridStyle.get(), grid.get());
}

TEST_F(GridStyleTest, DefaultColumnStyleOverAGridStyleWithoutFooterColourIsBuiltOnce)
{
    COLOR_INDICATOR_BACKGROUND = None;
    const GridColumnStyle& column = GridColumnStyle::defaultStyleRef();
    EXPECT_EQ(column.footerColor, None);
    EXPECT_EQ(column.footerFontColor, column.fontColor);
}

Calls borders(int radius, unsigned char sides, unsigned edge = 0x0000FF00u)
{
    GridStyle style(GridStyle::defaultGridStyleRef());
    style.borderRadius = radius;
    style.gridBorderColor = edge;
    widgets_test::ColourRecording rec;
    style.drawGridBorders({10, 20, 100, 50}, None, sides);
    return rec.calls();
}

Calls invertedCorner(int x, int y, int size, gui::Corner corner)
{
    widgets_test::ColourRecording rec;
    gui::draw_inverted_round_box_corners(x, y, size, corner, 0xFFFFFF00u, 0x0000FF00u, 255);
    return rec.calls();
}

TEST_F(GridStyleTest, OuterBorderSidesAndInvertedCorners)
{
    Calls leftTop = borders(4, GridStyle::Left | GridStyle::Top);
    Calls expected = {"0000FF/FF strip (10,69) (10,20) (109,20)"};
    Calls corner = invertedCorner(10, 20, 4, gui::TopLeft);
    expected.insert(expected.end(), corner.begin(), corner.end());
    EXPECT_EQ(leftTop, expected);

    Calls all = borders(4, GridStyle::AllSides);
    expected = {"0000FF/FF rect 10 20 100 50"};
    for (Calls c : {invertedCorner(10, 20, 4, gui::TopLeft), invertedCorner(105, 20, 4, gui::TopRight),
                    invertedCorner(10, 65, 4, gui::BottomLeft), invertedCorner(105, 65, 4, gui::BottomRight)})
        expected.insert(expected.end(), c.begin(), c.end());
    EXPECT_EQ(all, expected);

    EXPECT_EQ(borders(0, GridStyle::AllSides), Calls{"0000FF/FF rect 10 20 100 50"});
    EXPECT_EQ(borders(0, GridStyle::Right), Calls{"line 109 20 109 69"});
    EXPECT_EQ(borders(0, GridStyle::Left, None), Calls{});
}

TEST_F(GridStyleTest, ButtonStylesFollowTheGridStyle)
{
    GridStyle grid(GridStyle::defaultGridStyleRef());
    grid.indicatorColor = 0x01020300u;
    grid.fontSize = 17;
    GridStyle::FilterButtonStyle filter(grid);
    EXPECT_EQ(filter.color, 0x01020300u);
    EXPECT_EQ(filter.fontSize, 17);
    EXPECT_EQ(GridStyle::PageFetchButtonStyle().color, COLOR_INDICATOR_BACKGROUND);
}

} // namespace
