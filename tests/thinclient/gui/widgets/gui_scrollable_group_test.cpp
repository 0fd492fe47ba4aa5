// Scrollable groups: measuring the content, showing the bars through the
// reserving box types, scrolling group children by offsets, the wheel, and
// bringing a widget into view.
#include "thinclient/gui/widgets/gui_scrollable_group.h"

#include <gtest/gtest.h>

#include "widgets_test_support.h"

namespace {

using widgets_test::bounds;
using widgets_test::Leaf;

gui::Group* childGroup(int w, int h, unsigned align)
{
    auto* g = new gui::Group(nullptr, gui::ws0x0);
    g->resize(0, 0, w, h);
    g->widgetAlign(align);
    return g;
}

class ScrollableGroupTest : public widgets_test::WidgetsTest {
protected:
    void TearDown() override
    {
        Fl::e_dx = Fl::e_dy = 0;
        widgets_test::WidgetsTest::TearDown();
    }
    // A pass after a change of the group's size, as the first pass after
    // showing a window is.
    void pass()
    {
        g.relayout(Fl_Widget::LAYOUT_W | Fl_Widget::LAYOUT_H);
        g.layout();
    }
    gui::ScrollableGroup g;
};

TEST_F(ScrollableGroupTest, ContentThatFitsShowsNoBars)
{
    EXPECT_EQ(bounds(0, 0, 320, 240), bounds(&g));
    EXPECT_TRUE(g.clip_children());
    g.add(childGroup(300, 200, gui::waClient));
    pass();
    EXPECT_EQ(FL_NO_BOX, g.box());
    EXPECT_FALSE(g.hasHorzBar());
    EXPECT_FALSE(g.hasVertBar());
    EXPECT_EQ(bounds(0, 0, 320, 240), bounds(g.child(0)));
}

TEST_F(ScrollableGroupTest, TallContentShowsTheVerticalBarBesideTheChildren)
{
    gui::Group* content = childGroup(100, 400, gui::waTop);
    g.add(content);
    pass();
    EXPECT_EQ(FL_NO_BOX_RESERVE_RIGHT, g.box());
    int x, y, w, h;
    g.client_rect(x, y, w, h);
    EXPECT_EQ(302, w);
    EXPECT_EQ(bounds(0, 0, 302, 400), bounds(content));
    EXPECT_EQ(400, g._vTotal);
    EXPECT_EQ(240, g._vPage);
    EXPECT_EQ(0, g._vPos);
    EXPECT_FALSE(g.hasHorzBar());

    g.doVertScroll(1000);
    EXPECT_EQ(160, g._vOffset);
    // Nothing moves before the layout pass.
    EXPECT_EQ(0, content->y());
    g.layout();
    EXPECT_EQ(bounds(0, -160, 302, 400), bounds(content));
    EXPECT_EQ(160, g._vPos);
    EXPECT_EQ(0, g.layoutFlags);
}

TEST_F(ScrollableGroupTest, WithBothBarsEachRangeIsTheContentPlusTheBar)
{
    g.add(childGroup(500, 400, gui::waNone));
    pass();
    EXPECT_EQ(FL_NO_BOX_RESERVE_RIGHT_BOTTOM, g.box());
    EXPECT_EQ(518, g._hTotal);
    EXPECT_EQ(320, g._hPage);
    EXPECT_EQ(418, g._vTotal);
    EXPECT_EQ(240, g._vPage);
}

TEST_F(ScrollableGroupTest, AScrolledGroupKeepsItsBarUntilScrolledBack)
{
    gui::Group* content = childGroup(100, 400, gui::waTop);
    g.add(content);
    pass();
    g.doVertScroll(50);
    g.layout();
    content->size(100, 100);
    g.layout();
    EXPECT_TRUE(g._vBarShown);
    EXPECT_EQ(50 + 240, g._vTotal);
    EXPECT_EQ(50, g._vPos);
    g.doVertScroll(0);
    g.layout();
    EXPECT_FALSE(g._vBarShown);
    EXPECT_EQ(FL_NO_BOX, g.box());
    EXPECT_EQ(0, content->y());
}

TEST_F(ScrollableGroupTest, LaterPassesDoNotShiftTheContentAgain)
{
    gui::Group* docked = childGroup(100, 400, gui::waTop);
    gui::Group* loose = childGroup(50, 50, gui::waNone);
    loose->position(10, 300);
    g.add(docked);
    g.add(loose);
    pass();
    g.doVertScroll(100);
    g.layout();
    EXPECT_EQ(-100, docked->y());
    EXPECT_EQ(200, loose->y());
    // A descendant asks for layout: the offset is already applied.
    docked->relayout();
    g.layout();
    g.relayout(Fl_Widget::LAYOUT_W | Fl_Widget::LAYOUT_H);
    g.layout();
    EXPECT_EQ(-100, docked->y());
    EXPECT_EQ(200, loose->y());
}

TEST_F(ScrollableGroupTest, PlainChildrenDoNotMove)
{
    g.add(childGroup(100, 400, gui::waNone));
    auto* leaf = new Leaf(30, 30);
    leaf->position(5, 5);
    g.add(leaf);
    pass();
    g.doVertScroll(100);
    g.layout();
    EXPECT_EQ(-100, g.child(0)->y());
    EXPECT_EQ(bounds(5, 5, 30, 30), bounds(leaf));
}

TEST_F(ScrollableGroupTest, WheelStepScrollsTenPixelsOnlyWithABar)
{
    Fl::e_x = Fl::e_y = 50;
    Fl::e_dy = 1;
    EXPECT_EQ(0, g.handle(FL_MOUSEWHEEL));

    g.add(childGroup(100, 400, gui::waTop));
    pass();
    EXPECT_EQ(1, g.handle(FL_MOUSEWHEEL));
    EXPECT_EQ(10, g._vOffset);
    g.layout();
    // Up at the start: nothing moves but the step is still taken.
    Fl::e_dy = -2;
    EXPECT_EQ(1, g.handle(FL_MOUSEWHEEL));
    EXPECT_EQ(0, g._vOffset);
    g.layout();
    EXPECT_EQ(1, g.handle(FL_MOUSEWHEEL));
    EXPECT_EQ(0, g._vOffset);
}

TEST_F(ScrollableGroupTest, WheelGoesSidewaysWithOnlyAHorizontalBar)
{
    g.add(childGroup(1000, 100, gui::waNone));
    pass();
    ASSERT_FALSE(g.hasVertBar());
    Fl::e_x = Fl::e_y = 50;
    Fl::e_dx = 3;
    EXPECT_EQ(1, g.handle(FL_MOUSEWHEEL));
    EXPECT_EQ(30, g._hOffset);
}

TEST_F(ScrollableGroupTest, ScrollToShowMovesTheNearestGroupByTheOverhang)
{
    gui::Group* content = childGroup(600, 600, gui::waNone);
    g.add(content);
    auto* below = new Leaf(20, 20);
    below->position(10, 250);
    content->add(below);
    pass();
    gui::ScrollableGroup::scrollToShow(*below);
    EXPECT_EQ(30, g._vOffset);
    EXPECT_EQ(0, g._hOffset);

    auto* wide = new Leaf(380, 20);
    wide->position(-10, 100);
    content->add(wide);
    g._hOffset = 40;
    gui::ScrollableGroup::scrollToShow(*wide);
    EXPECT_EQ(30, g._hOffset);

    // Inside: nothing changes.
    auto* inside = new Leaf(20, 20);
    inside->position(100, 100);
    content->add(inside);
    gui::ScrollableGroup::scrollToShow(*inside);
    EXPECT_EQ(30, g._hOffset);
    EXPECT_EQ(30, g._vOffset);
}

TEST_F(ScrollableGroupTest, ContentSizeHonoursTheGroupsOwnLimits)
{
    gui::Group* tall = childGroup(100, 500, gui::waNone);
    g.add(tall);
    g.updateContentSize();
    EXPECT_EQ(500, g._contentH);
    g.maxH = 300;
    g.updateContentSize();
    EXPECT_EQ(300, g._contentH);
    EXPECT_EQ(100, g._contentW);
}

TEST_F(ScrollableGroupTest, MarginsShrinkTheClientAreaBesideTheBar)
{
    gui::Group* content = childGroup(100, 400, gui::waTop);
    g.add(content);
    g.margins(3);
    pass();
    int x, y, w, h;
    g.client_rect(x, y, w, h);
    EXPECT_EQ(bounds(3, 3, 320 - 18 - 6, 240 - 6), bounds(x, y, w, h));
    EXPECT_EQ(bounds(3, 3, 296, 400), bounds(content));
    g.horz_margin(5);
    g.client_rect(x, y, w, h);
    EXPECT_EQ(bounds(5, 3, 320 - 18 - 10, 240 - 6), bounds(x, y, w, h));
}

} // namespace
