#include "thinclient/gui/widgets/gui_horz_layout.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "thinclient/gui/widgets/gui_form_control_services.h"
#include "widgets_test_support.h"

namespace widgets_test {
namespace {

// A group of a given client width with a flow layout; automatic size off
// unless a test turns it on.
class HorzLayoutTest : public WidgetsTest {
protected:
    void SetUp() override
    {
        WidgetsTest::SetUp();
        group = new gui::Group(nullptr, gui::ws0x0);
        group->resize(0, 0, 100, 200);
        flow = new gui::HorzLayout;
        flow->automaticLayoutSize(false, false);
        group->setLayout(flow);
    }
    void TearDown() override
    {
        delete group;
        WidgetsTest::TearDown();
    }

    Leaf* add(int w, int h = 20)
    {
        auto* l = new Leaf(w, h);
        *group << l;
        return l;
    }
    gui::Ranking* rank(Leaf* l) { return l->rank(); }
    std::vector<int> xs(std::initializer_list<Leaf*> leaves)
    {
        std::vector<int> out;
        for (Leaf* l : leaves)
            out.push_back(l->x());
        return out;
    }

    gui::Group* group = nullptr;
    gui::HorzLayout* flow = nullptr;
};

TEST_F(HorzLayoutTest, AnEmptyGroupNeedsOnlyItsInsets)
{
    group->box(FL_BORDER_BOX);
    flow->_topOffset = 3;
    flow->automaticLayoutSize(true, true);
    Leaf* hidden = add(30);
    hidden->clear_visible();
    Leaf unmanaged(30, 20);
    group->add(unmanaged);
    unmanaged.resize(7, 7, 30, 20);
    EXPECT_TRUE(flow->layout(group));
    EXPECT_EQ(2, flow->_layoutWidth);
    EXPECT_EQ(2 + 3, flow->_layoutHeight);
    EXPECT_EQ(bounds(0, 0, 100, 5), bounds(group));
    EXPECT_EQ(bounds(0, 0, 30, 20), bounds(hidden));
    EXPECT_EQ(bounds(7, 7, 30, 20), bounds(&unmanaged));
    group->remove(unmanaged);
}

TEST_F(HorzLayoutTest, ALineThatWouldFillTheWidthExactlyWraps)
{
    flow->_horzGap = 10;
    flow->_vertGap = 5;
    Leaf* a = add(50);
    Leaf* b = add(50);
    group->resize(0, 0, 110, 200);
    EXPECT_TRUE(flow->layout(group));
    EXPECT_EQ(bounds(0, 0, 50, 20), bounds(a));
    EXPECT_EQ(bounds(0, 25, 50, 20), bounds(b));
    EXPECT_EQ(45, flow->_layoutHeight);
    EXPECT_EQ(50, flow->_layoutWidth);

    group->resize(0, 0, 111, 200);
    EXPECT_TRUE(flow->layout(group));
    EXPECT_EQ(bounds(60, 0, 50, 20), bounds(b));
    EXPECT_EQ(20, flow->_layoutHeight);
    EXPECT_EQ(110, flow->_layoutWidth);
    // Arranged already: nothing moves, no further pass is asked for.
    EXPECT_FALSE(flow->layout(group));
}

TEST_F(HorzLayoutTest, NewLineBreaksButNeverBeforeTheFirstCell)
{
    Leaf* a = add(10);
    Leaf* b = add(10);
    Leaf* c = add(10);
    rank(a)->flags = gui::Ranking::newLine;
    rank(c)->flags = gui::Ranking::newLine;
    flow->layout(group);
    EXPECT_EQ(bounds(0, 0, 10, 20), bounds(a));
    EXPECT_EQ(bounds(10, 0, 10, 20), bounds(b));
    EXPECT_EQ(bounds(0, 20, 10, 20), bounds(c));
}

TEST_F(HorzLayoutTest, FollowersKeptWithTheirCellMoveAsOneUnit)
{
    Leaf* a = add(40);
    Leaf* b = add(30);
    Leaf* c = add(20);
    Leaf* d = add(15);
    flow->layout(group);
    EXPECT_EQ(std::vector<int>({0, 40, 70, 0}), xs({a, b, c, d}));

    rank(c)->flags = gui::Ranking::keepWithPrevious;
    rank(d)->flags = gui::Ranking::keepWithPrevious;
    flow->layout(group);
    EXPECT_EQ(std::vector<int>({0, 0, 30, 50}), xs({a, b, c, d}));
    EXPECT_EQ(std::vector<int>({0, 20, 20, 20}), std::vector<int>({a->y(), b->y(), c->y(), d->y()}));
}

TEST_F(HorzLayoutTest, AWideCellWidensEveryLine)
{
    flow->_horzAlign = gui::laRight;
    Leaf* wide = add(150);
    Leaf* small = add(30);
    flow->layout(group);
    EXPECT_EQ(150, flow->_layoutWidth);
    // The second line is right-aligned in the widened width.
    EXPECT_EQ(bounds(0, 0, 150, 20), bounds(wide));
    EXPECT_EQ(bounds(120, 20, 30, 20), bounds(small));

    flow->automaticLayoutSize(true, true);
    flow->layout(group);
    EXPECT_EQ(bounds(0, 0, 150, 40), bounds(group));
}

TEST_F(HorzLayoutTest, StretchCellsShareTheFreeSpaceTheLastTakingTheRest)
{
    Leaf* fixed = add(30);
    Leaf* s1 = add(0);
    Leaf* s2 = add(0);
    Leaf* s3 = add(0);
    for (Leaf* s : {s1, s2, s3})
        rank(s)->horzRanging = gui::lrStretch;
    group->resize(0, 0, 40, 200);
    EXPECT_TRUE(flow->layout(group));
    EXPECT_EQ(std::vector<int>({3, 3, 4}), std::vector<int>({s1->w(), s2->w(), s3->w()}));
    EXPECT_EQ(std::vector<int>({0, 30, 33, 36}), xs({fixed, s1, s2, s3}));
}

TEST_F(HorzLayoutTest, AStretchedFormControlBreaksByItsDesignWidth)
{
    static Fl_Widget* control = nullptr;
    struct Controls {
        static bool margins(Fl_Widget*, int&, int&, int&, int&) { return false; }
        static bool designRect(Fl_Widget* w, int& l, int& t, int& r, int& b)
        {
            if (w != control)
                return false;
            l = 10;
            t = 0;
            r = 80;
            b = 20;
            return true;
        }
    };
    static const gui::FormControlServices services{.controlMargins = Controls::margins, .controlDesignRect = Controls::designRect};
    Leaf* a = add(40);
    Leaf* b = add(10);
    rank(b)->horzRanging = gui::lrStretch;
    flow->layout(group);
    EXPECT_EQ(bounds(40, 0, 60, 20), bounds(b));

    control = b;
    gui::installFormControlServices(&services);
    flow->layout(group);
    EXPECT_EQ(0, a->y());
    EXPECT_EQ(bounds(0, 20, 100, 20), bounds(b));
    control = nullptr;
}

TEST_F(HorzLayoutTest, AlignmentGroupsOfAnUnstretchedLine)
{
    const struct {
        const char* name;
        int gap;
        std::vector<int> widths;
        std::vector<int> aligns;
        std::vector<int> xs;
    } rows[] = {
        {"left, centre, right", 0, {20, 10, 10}, {gui::laLeft, gui::laCenter, gui::laRight}, {0, 45, 90}},
        {"centre moved left off the right group", 0, {20, 40, 35}, {gui::laLeft, gui::laCenter, gui::laRight},
         {0, 25, 65}},
        {"centre pushed right by the left group and its gap", 5, {40, 30}, {gui::laLeft, gui::laCenter}, {0, 45}},
        {"a right first cell takes the rest along", 5, {20, 30}, {gui::laRight, gui::laLeft}, {45, 70}},
        {"the layout's default applies to 6", 5, {20, 30}, {gui::laDefault, gui::laDefault}, {45, 70}},
    };
    flow->_horzAlign = gui::laRight;
    for (const auto& row : rows) {
        group->removeAll();
        flow->_horzGap = row.gap;
        std::vector<Leaf*> leaves;
        for (size_t i = 0; i < row.widths.size(); ++i) {
            Leaf* l = add(row.widths[i]);
            rank(l)->horzAlign = gui::LayoutAlign(row.aligns[i]);
            leaves.push_back(l);
        }
        flow->layout(group);
        std::vector<int> got;
        for (Leaf* l : leaves) {
            got.push_back(l->x());
            delete l;
        }
        EXPECT_EQ(row.xs, got) << row.name;
    }
}

TEST_F(HorzLayoutTest, CellsAreAlignedVerticallyInTheirLine)
{
    flow->_topOffset = 4;
    Leaf* top = add(10, 10);
    Leaf* tall = add(10, 30);
    Leaf* bottom = add(10, 10);
    Leaf* middle = add(10, 11);
    rank(top)->vertAlign = gui::laTop;
    rank(bottom)->vertAlign = gui::laBottom;
    flow->layout(group);
    EXPECT_EQ(std::vector<int>({4, 4, 24, 13}), std::vector<int>({top->y(), tall->y(), bottom->y(), middle->y()}));
    EXPECT_EQ(34, flow->_layoutHeight);
}

TEST_F(HorzLayoutTest, AutomaticWidthOnlyWidensAutomaticHeightFits)
{
    add(60, 30);
    flow->automaticLayoutWidth(true);
    flow->automaticLayoutHeight(false);
    flow->layout(group);
    EXPECT_EQ(bounds(0, 0, 100, 200), bounds(group));

    flow->automaticLayoutHeight(true);
    flow->automaticLayoutWidth(false);
    EXPECT_TRUE(flow->layout(group));
    EXPECT_EQ(bounds(0, 0, 100, 30), bounds(group));

    add(150, 10);
    flow->automaticLayoutSize(true, false);
    EXPECT_TRUE(flow->layout(group));
    EXPECT_EQ(bounds(0, 0, 150, 30), bounds(group));
}

TEST_F(HorzLayoutTest, AutomaticSwitchesTurnEachOtherOn)
{
    flow->automaticLayoutSize(true, false);
    flow->automaticLayoutWidth(false);
    EXPECT_FALSE(flow->_automaticWidth);
    EXPECT_TRUE(flow->_automaticHeight);
    flow->automaticLayoutSize(false, false);
    flow->automaticLayoutHeight(false);
    EXPECT_TRUE(flow->_automaticWidth);
    EXPECT_FALSE(flow->_automaticHeight);
}

TEST_F(HorzLayoutTest, TheGroupsPassArrangesAndSettles)
{
    flow->automaticLayoutSize(true, true);
    flow->_horzGap = 4;
    Leaf* a = add(30, 10);
    Leaf* b = add(30, 10);
    group->layout();
    EXPECT_EQ(bounds(34, 0, 30, 10), bounds(b));
    EXPECT_EQ(bounds(0, 0, 100, 10), bounds(group));
    EXPECT_GE(a->layouts, 1);
    // The resize asked for one more pass, which moves nothing.
    runTimers();
    group->layout();
    EXPECT_FALSE(flow->layout(group));
}

} // namespace
} // namespace widgets_test
