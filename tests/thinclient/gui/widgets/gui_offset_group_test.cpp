// Offset groups: the arrow buttons that appear when the row is wider than
// the group, half-page shifts, right-button panning with its hand-over, and
// the height that follows the row.
#include "thinclient/gui/widgets/gui_offset_group.h"

#include <gtest/gtest.h>

#include <vector>

#include "thinclient/gui/widgets/gui_bar_button.h"
#include "thinclient/gui/widgets/gui_scrollable_group.h"
#include "widgets_test_support.h"

namespace {

using widgets_test::bounds;
using widgets_test::Leaf;

// A 200 x 20 group; its row is made of 60-pixel leaves side by side.
class OffsetGroupTest : public widgets_test::WidgetsTest {
protected:
    void SetUp() override
    {
        widgets_test::WidgetsTest::SetUp();
        og.resize(0, 0, 200, 20);
    }
    void TearDown() override
    {
        Fl::e_state = 0;
        widgets_test::WidgetsTest::TearDown();
    }
    void row(int count, int width = 60, int height = 20)
    {
        for (int i = 0; i < count; ++i) {
            auto* leaf = new Leaf(width, height);
            leaf->position(i * width, 0);
            og.add(leaf);
            leaves.push_back(leaf);
        }
    }
    void pass()
    {
        og.relayout(Fl_Widget::LAYOUT_W | Fl_Widget::LAYOUT_H);
        og.layout();
    }
    void mouseAt(int x, int y)
    {
        Fl::e_x = Fl::e_x_root = x;
        Fl::e_y = Fl::e_y_root = y;
    }

    gui::OffsetGroup og;
    std::vector<Leaf*> leaves;
};

TEST_F(OffsetGroupTest, ArrowsAppearAtTheRightEndWhenTheRowIsWider)
{
    EXPECT_EQ(20, og.leftButton()->w());
    EXPECT_FALSE(og.leftButton()->visible());
    row(5);
    pass();
    EXPECT_EQ(0, og.contentLeft);
    EXPECT_EQ(300, og.contentRight);
    ASSERT_TRUE(og.rightButton()->visible());
    EXPECT_EQ(og.rightButton(), og.child(og.children() - 1));
    EXPECT_EQ(og.leftButton(), og.child(og.children() - 2));
    EXPECT_EQ(bounds(180, 0, 20, 20), bounds(og.rightButton()));
    EXPECT_EQ(bounds(160, 0, 20, 20), bounds(og.leftButton()));
    EXPECT_TRUE(og.rightButton()->active());
    EXPECT_FALSE(og.leftButton()->active());
}

TEST_F(OffsetGroupTest, ArrowsShiftByHalfTheWidthUpToTheEnds)
{
    row(5);
    pass();
    struct Step {
        bool right;
        int left;
    };
    // Right: the row's end goes left by 100 but never left of the buttons
    // (160); left: its start right by 100 but never past the edge.
    const Step steps[] = {{true, -100}, {true, -140}, {true, -140}, {false, -40}, {false, 0}, {false, 0}};
    for (const Step& s : steps) {
        if (s.right)
            gui::OffsetGroup::rightClickCallback(og.rightButton(), &og);
        else
            gui::OffsetGroup::leftClickCallback(og.leftButton(), &og);
        og.layout();
        EXPECT_EQ(s.left, leaves[0]->x()) << (s.right ? "right" : "left");
    }
    EXPECT_FALSE(og.leftButton()->active());
}

TEST_F(OffsetGroupTest, ArrowsIgnoreNarrowContent)
{
    row(5);
    pass();
    // The left arrow needs more than 9 pixels beyond both buttons.
    og.contentLeft = -30;
    og.contentRight = 19;
    gui::OffsetGroup::leftClickCallback(og.leftButton(), &og);
    EXPECT_EQ(0, leaves[0]->x());
    og.contentRight = 20;
    gui::OffsetGroup::leftClickCallback(og.leftButton(), &og);
    EXPECT_EQ(30, leaves[0]->x());
    // The right arrow needs more than 9 pixels of content.
    og.contentLeft = 165;
    og.contentRight = 174;
    gui::OffsetGroup::rightClickCallback(og.rightButton(), &og);
    EXPECT_EQ(30, leaves[0]->x());
    og.contentRight = 175;
    gui::OffsetGroup::rightClickCallback(og.rightButton(), &og);
    EXPECT_EQ(15, leaves[0]->x());
}

TEST_F(OffsetGroupTest, ClicksOnAnInactiveArrowAreSwallowed)
{
    row(5);
    pass();
    mouseAt(165, 10);
    Fl::e_state = FL_BUTTON1;
    EXPECT_EQ(1, og.handle(FL_PUSH));
    EXPECT_EQ(1, og.handle(FL_RELEASE));
    EXPECT_EQ(0, leaves[0]->x());
    EXPECT_EQ(1, og.handle(FL_MOVE));
}

TEST_F(OffsetGroupTest, ARowThatFitsGoesBackToTheLeftEdgeWithoutArrows)
{
    row(3, 50);
    pass();
    EXPECT_FALSE(og.rightButton()->visible());
    og.shift(-30);
    EXPECT_EQ(-30, leaves[0]->x());
    og.layout();
    EXPECT_EQ(0, leaves[0]->x());
    EXPECT_EQ(100, leaves[2]->x());
    EXPECT_FALSE(og.leftButton()->visible());
}

TEST_F(OffsetGroupTest, HeightFollowsTheTallestChild)
{
    row(2);
    auto* tall = new Leaf(30, 34);
    tall->position(130, 0);
    og.add(tall);
    pass();
    EXPECT_EQ(34, og.h());
}

TEST_F(OffsetGroupTest, RightButtonPanStopsAtTheEndAndHandsOverFurtherDrags)
{
    gui::ScrollableGroup outer;
    outer.resize(0, 0, 300, 100);
    auto* column = new gui::Group(nullptr, gui::ws0x0);
    column->resize(0, 0, 300, 1000);
    outer.add(column);
    row(5);
    column->add(&og);
    outer.relayout(Fl_Widget::LAYOUT_W | Fl_Widget::LAYOUT_H);
    outer.layout();
    ASSERT_TRUE(outer.hasVertBar());
    pass();

    mouseAt(100, 10);
    Fl::e_keysym = FL_Button + FL_RIGHT_MOUSE;
    Fl::e_state = FL_BUTTON3;
    EXPECT_EQ(1, og.handle(FL_PUSH));
    outer.scroll_handle(outer, FL_PUSH);
    const int expectedLeft[] = {-50, -100, -140};
    const int xs[] = {50, 0, -100};
    for (int i = 0; i < 3; ++i) {
        mouseAt(xs[i], 10);
        EXPECT_EQ(1, og.handle(FL_DRAG));
        EXPECT_EQ(expectedLeft[i], leaves[0]->x());
        og.layout();
    }
    EXPECT_EQ(0, outer._vOffset);
    // At the end: the drag goes on in the enclosing scrollable group.
    mouseAt(-150, 5);
    og.handle(FL_DRAG);
    EXPECT_EQ(-140, leaves[0]->x());
    EXPECT_GT(outer._vOffset, 0);
    column->remove(&og);
}

} // namespace
