// Pages and tabs styles: values from their own theme sections, the setters'
// fallbacks, the page panel's frame and the tab button's colours and line.
#include "thinclient/gui/widgets/pages_style.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "colour_painter.h"
#include "thinclient/gui/gui_colors.h"
#include "thinclient/gui/widgets/draw_box.h"

namespace {

using gui::PagesStyle;
using Calls = std::vector<std::string>;
constexpr unsigned None = gui::Colors::clNone;

class PagesStyleTest : public ::testing::Test {
protected:
    void SetUp() override { theme::resetForTests(); }
    void TearDown() override { theme::resetForTests(); }
};

TEST_F(PagesStyleTest, EachKindReadsItsOwnSection)
{
    theme::load("[tab]\nlineWidth = -2\nheaderColor = 010203\nlineColor = 0A0B0C\n[page]\nlineWidth = 3\n");
    const PagesStyle& pages = PagesStyle::defaultPagesStyleRef();
    const PagesStyle& tabs = PagesStyle::defaultTabsStyleRef();
    EXPECT_EQ(pages.headerColor, 0xFFFFFF00u) << "no page header colour gives white";
    EXPECT_EQ(pages.lineWidth, 3);
    EXPECT_EQ(pages.flags & PagesStyle::Tabs, 0);
    EXPECT_EQ(tabs.headerColor, 0x01020300u);
    EXPECT_EQ(tabs.lineWidth, 0);
    EXPECT_EQ(tabs.flags & PagesStyle::Tabs, PagesStyle::Tabs);
    EXPECT_EQ(tabs.headerBottomLineWidth, 1);

    PagesStyle copy(tabs);
    copy.setLineColor(0x11111100u);
    copy.setLineColor(None);
    EXPECT_EQ(copy.lineColor, 0x0A0B0C00u) << "a tabs style falls back to the default tabs style";
}

TEST_F(PagesStyleTest, HoveredEdgeFallsBackToItsOwnActiveEdge)
{
    PagesStyle style(PagesStyle::defaultPagesStyleRef());
    style.setActivePageEdgeColor(0x22222200u);
    style.setHoveredPageEdgeColor(None);
    EXPECT_EQ(style.hoveredPageEdgeColor(), 0x22222200u);
    style.setActivePageEdgeColor(None);
    EXPECT_EQ(style.activePageEdgeColor, 0xB1B1B100u);
    EXPECT_EQ(style.activePageTextColor(), style.fontColor);
    style.setActivePageTextColor(0x33333300u);
    EXPECT_EQ(style.activePageTextColor(), 0x33333300u);
}

TEST_F(PagesStyleTest, PagePanelFrameFollowsTheKeptSides)
{
    PagesStyle style(PagesStyle::defaultPagesStyleRef());
    style.setColor(0x10101000u);
    struct Row {
        unsigned state;
        Calls edge;
    } rows[] = {
        {0x00, {"B1B1B1/FF strip (0,0) (40,0) (40,30) (0,30) (0,0)"}},
        {0x1E, {}},
        {0x08, {"B1B1B1/FF strip (40,0) (40,30) (0,30) (0,0)"}},
        {0x09, {"B1B1B1/FF strip (0,0) (0,30) (40,30) (40,0)"}},
        {0x12, {"B1B1B1/FF strip (0,0) (40,0) (40,30)"}},
        {0x0A, {"B1B1B1/FF strip (40,0) (40,30) (0,30)"}},
        {0x14, {"B1B1B1/FF strip (0,30) (0,0) (40,0)"}},
        {0x0C, {"B1B1B1/FF strip (40,30) (0,30) (0,0)"}},
        {0x18, {"B1B1B1/FF strip (40,0) (40,30)", "B1B1B1/FF strip (0,30) (0,0)"}},
        {0x1A, {"line 40 30 40 0"}},
    };
    for (const Row& row : rows) {
        widgets_test::ColourRecording rec;
        style.drawPagePanel({0, 0, 40, 30}, row.state);
        Calls expected = {"101010/FF fillRect 0 0 40 30"};
        expected.insert(expected.end(), row.edge.begin(), row.edge.end());
        EXPECT_EQ(rec.calls(), expected) << "state " << row.state;
    }
}

Calls box(SDL_Rect r, gui::BorderRadius radius, unsigned fill, unsigned edge, gui::DrawEdges edges)
{
    widgets_test::ColourRecording rec;
    gui::drawBox(r, radius, fill, edge, gui::DrawCorners::All, edges, 255, false);
    return rec.calls();
}

TEST_F(PagesStyleTest, TabButtonColoursShapeAndOpenTabLine)
{
    PagesStyle style(PagesStyle::defaultPagesStyleRef());
    style.headerColor = 0xAAAAAA00u;
    style.disabledHeaderColor = 0xCCCCCC00u;
    style.lineColor = 0xFF000000u;
    style.lineWidth = 3;
    style.borderRadius = 4;
    const gui::BorderRadius bottomRound{true, 0, 4};

    // Open tab: extended upwards by the radius, band along the rounded edge.
    {
        widgets_test::ColourRecording rec;
        style.drawPagesTabButton({10, 10, 50, 20}, PagesStyle::Active, None);
        Calls expected = box({10, 6, 50, 24}, bottomRound, 0xAAAAAA00u, 0xB1B1B100u, gui::DrawEdges::NoTop);
        expected.push_back("FF0000/FF fillRect 14 27 42 3");
        expected.push_back("line 14 26 56 26");
        EXPECT_EQ(rec.calls(), expected);
    }
    // A hovered tab with the default edge is edged in the hover blue.
    {
        widgets_test::ColourRecording rec;
        style.drawPagesTabButton({10, 10, 50, 20}, PagesStyle::Hovered | PagesStyle::NotExtended, 0x12345600u);
        Calls expected = box({10, 10, 50, 20}, bottomRound, 0x12345600u, 0x3399FF00u, gui::DrawEdges::NoTop);
        expected.push_back("B1B1B1/FF fillRect 14 27 42 3");
        expected.push_back("line 14 26 56 26");
        EXPECT_EQ(rec.calls(), expected);
    }
    // A marked tab without hover and a vertical extended tab have no line.
    {
        widgets_test::ColourRecording rec;
        style.drawPagesTabButton({10, 10, 50, 20}, PagesStyle::Marked, None);
        EXPECT_EQ(rec.calls(), box({10, 6, 50, 24}, bottomRound, 0xCCCCCC00u, None, gui::DrawEdges::NoTop));
    }
    {
        widgets_test::ColourRecording rec;
        style.drawPagesTabButton({10, 10, 50, 20}, PagesStyle::Active | PagesStyle::Vertical, None);
        EXPECT_EQ(rec.calls(),
                  box({10, 10, 50, 24}, {true, 4, 0}, 0xAAAAAA00u, 0xB1B1B100u, gui::DrawEdges::NoBottom));
    }
}

} // namespace
