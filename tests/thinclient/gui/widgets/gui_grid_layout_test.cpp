#include "thinclient/gui/widgets/gui_grid_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adt/adt_string_buffer.h"
#include "recording_painter.h"
#include "widgets_test_support.h"

namespace widgets_test {
namespace {

class GridLayoutTest : public WidgetsTest {
protected:
    void SetUp() override
    {
        WidgetsTest::SetUp();
        group = new gui::Group(nullptr, gui::ws0x0);
        group->resize(0, 0, 100, 100);
        grid = new gui::GridLayout;
        grid->automaticLayoutSize(false, false);
        group->setLayout(grid);
    }
    void TearDown() override
    {
        delete group;
        WidgetsTest::TearDown();
    }

    // A child in cell (column, row); -1 leaves it to the search.
    Leaf* add(int w, int h, int column = -1, int row = -1)
    {
        auto* l = new Leaf(w, h);
        gui::Ranking* r = l->rank();
        r->column = column;
        r->row = row;
        *group << l;
        return l;
    }
    static std::vector<int> lines(const adt::Array<int, true>& a) { return std::vector<int>(a.begin(), a.end()); }

    gui::Group* group = nullptr;
    gui::GridLayout* grid = nullptr;
};

TEST_F(GridLayoutTest, WithoutColumnsChildrenStackInOneColumn)
{
    Leaf* a = add(40, 10);
    Leaf* b = add(50, 20);
    auto* c = new Leaf(30, 30);
    *group << c;
    EXPECT_TRUE(grid->layout(group));
    EXPECT_EQ(bounds(0, 0, 40, 10), bounds(a));
    EXPECT_EQ(bounds(0, 10, 50, 20), bounds(b));
    EXPECT_EQ(bounds(0, 30, 30, 30), bounds(c));
    EXPECT_EQ(std::vector<int>({0, 50}), lines(grid->_columnLines));
    EXPECT_EQ(std::vector<int>({0, 10, 30, 60}), lines(grid->_rowLines));
    EXPECT_EQ(50, grid->_layoutWidth);
    EXPECT_EQ(60, grid->_layoutHeight);
    EXPECT_FALSE(grid->layout(group));
}

TEST_F(GridLayoutTest, ATakenCellSendsTheLaterChildToTheFirstFreeOne)
{
    grid->newLayout(2, 2, 0, 0);
    Leaf* a = add(30, 10, 1, 0);
    Leaf* b = add(20, 10, 1, 0);
    grid->layout(group);
    EXPECT_EQ(bounds(20, 0, 30, 10), bounds(a));
    EXPECT_EQ(bounds(0, 0, 20, 10), bounds(b));
    // The child keeps its own ranking.
    EXPECT_EQ(1, b->ranking()->column);
}

TEST_F(GridLayoutTest, SearchMovesToTheNextRowForNewLineOnlyWhenTheCellIsTaken)
{
    grid->newLayout(3, 1, 0, 0);
    Leaf* free = add(10, 10);
    free->ranking()->flags = gui::Ranking::newLine;
    Leaf* taken = add(10, 10);
    taken->ranking()->flags = gui::Ranking::newLine;
    Leaf* plain = add(10, 10);
    grid->layout(group);
    // The search stays where the last child went: (0, 0) was free in spite
    // of newLine, then taken, so the next newLine child went to the next
    // row, where the plain child found its cell taken and moved one column.
    EXPECT_EQ(std::vector<int>({0, 0}), std::vector<int>({free->x(), free->y()}));
    EXPECT_EQ(std::vector<int>({0, 10}), std::vector<int>({taken->x(), taken->y()}));
    EXPECT_EQ(std::vector<int>({10, 10}), std::vector<int>({plain->x(), plain->y()}));
}

TEST_F(GridLayoutTest, RowsBeyondTheDefinitionsAreAddedAsDefaults)
{
    grid->newLayout(1, 3, 0, 0);
    grid->_vertGap = 4;
    Leaf* low = add(10, 10, 0, 7);
    Leaf* top = add(10, 6, 0, 0);
    grid->layout(group);
    EXPECT_EQ(9u, grid->_rowLines.count());
    // Rows 1 to 6 are empty: no room and no gap.
    EXPECT_EQ(0, top->y());
    EXPECT_EQ(10, low->y());
    EXPECT_EQ(3u, grid->_rows->count());
}

TEST_F(GridLayoutTest, ASpanPastTheLastColumnIsCut)
{
    grid->newLayout(4, 2, 0, 0);
    grid->_horzGap = 5;
    add(20, 10, 2, 1);
    add(30, 10, 3, 1);
    Leaf* span = add(10, 10, 2, 0);
    span->ranking()->colSpan = 5;
    span->ranking()->horzRanging = gui::lrStretch;
    grid->layout(group);
    // The empty columns before it take no room.
    EXPECT_EQ(bounds(0, 0, 55, 10), bounds(span));
}

TEST_F(GridLayoutTest, StretchColumnsShareTheExtraByWeight)
{
    const struct {
        int w0, w1;
        int child0Width;
        gui::LayoutRanging child0Ranging;
        std::vector<int> columnLines;
    } rows[] = {
        {1, 3, 0, gui::lrStretch, {0, 25, 100}},
        {0, 0, 0, gui::lrStretch, {0, 50, 100}},
        // The first share is below the column's minimum: it keeps the minimum.
        {1, 3, 40, gui::lrAuto, {0, 40, 115}},
    };
    for (const auto& row : rows) {
        group->removeAll();
        grid->newLayout(2, 1, 0, 0);
        grid->columnRanging(0, gui::lrStretch);
        grid->columnRanging(1, gui::lrStretch);
        (*grid->_columns)[0].weight = row.w0;
        (*grid->_columns)[1].weight = row.w1;
        Leaf* a = add(row.child0Width, 10, 0, 0);
        a->ranking()->horzRanging = row.child0Ranging;
        Leaf* b = add(0, 10, 1, 0);
        b->ranking()->horzRanging = gui::lrStretch;
        grid->layout(group);
        EXPECT_EQ(row.columnLines, lines(grid->_columnLines));
        EXPECT_EQ(row.columnLines[2] - row.columnLines[1], b->w());
        delete a;
        delete b;
    }
}

TEST_F(GridLayoutTest, ASpanWiderThanItsColumnsWidensTheLastOfThem)
{
    grid->newLayout(3, 2, 0, 0);
    grid->_horzGap = 5;
    add(20, 10, 0, 0);
    add(30, 10, 1, 0);
    Leaf* label = add(100, 10, 0, 1);
    label->ranking()->colSpan = 2;
    grid->layout(group);
    EXPECT_EQ(std::vector<int>({0, 25, 100, 100}), lines(grid->_columnLines));

    // Over a stretch column the span adds nothing; the column takes the
    // extra, which counted the gaps of both used columns.
    grid->columnRanging(1, gui::lrStretch);
    grid->layout(group);
    EXPECT_EQ(std::vector<int>({0, 25, 95, 95}), lines(grid->_columnLines));
}

TEST_F(GridLayoutTest, AnEmptyColumnTakesNoRoomAndNoGap)
{
    grid->newLayout(3, 1, 0, 0);
    grid->_horzGap = 5;
    Leaf* a = add(20, 10, 0, 0);
    Leaf* c = add(30, 10, 2, 0);
    grid->layout(group);
    EXPECT_EQ(0, a->x());
    EXPECT_EQ(25, c->x());
    EXPECT_EQ(std::vector<int>({0, 25, 25, 55}), lines(grid->_columnLines));
}

TEST_F(GridLayoutTest, ChildrenAreAlignedOrStretchedInTheirCells)
{
    grid->newLayout(1, 4, 0, 0);
    grid->columnRanging(0, gui::lrStretch);
    for (gui::LayoutRow& row : *grid->_rows)
        row.minSize = 30;
    Leaf* centred = add(20, 10, 0, 0);
    centred->ranking()->horzAlign = gui::laCenter;
    Leaf* right = add(20, 10, 0, 1);
    right->ranking()->horzAlign = gui::laRight;
    right->ranking()->vertAlign = gui::laBottom;
    Leaf* stretched = add(20, 10, 0, 2);
    stretched->ranking()->horzRanging = gui::lrStretch;
    stretched->ranking()->vertRanging = gui::lrStretch;
    Leaf* top = add(20, 10, 0, 3);
    top->ranking()->vertAlign = gui::laTop;
    EXPECT_TRUE(grid->layout(group));
    EXPECT_EQ(bounds(40, 10, 20, 10), bounds(centred));
    EXPECT_EQ(bounds(80, 50, 20, 10), bounds(right));
    EXPECT_EQ(bounds(0, 60, 100, 30), bounds(stretched));
    EXPECT_EQ(bounds(0, 90, 20, 10), bounds(top));
    EXPECT_FALSE(grid->layout(group));
}

TEST_F(GridLayoutTest, ANestedGridShrinksToItsContentOnlyUnderAManager)
{
    gui::Group outer(nullptr, gui::ws640x480);
    outer.setLayout(new gui::GridLayout);
    outer << group;
    grid->automaticLayoutSize(true, true);
    group->rank();
    group->resize(0, 0, 300, 100);
    add(50, 20, 0, 0);
    grid->layout(group);
    EXPECT_EQ(bounds(0, 0, 50, 20), bounds(group));

    gui::Group plain(nullptr, gui::ws640x480);
    plain << group;
    group->resize(0, 0, 300, 100);
    grid->layout(group);
    EXPECT_EQ(bounds(0, 0, 300, 100), bounds(group));
    plain.remove(group);
}

TEST_F(GridLayoutTest, WithoutManagedChildrenNothingChanges)
{
    grid->automaticLayoutSize(true, true);
    Leaf* hidden = add(500, 500, 0, 0);
    hidden->clear_visible();
    Leaf unmanaged(400, 10);
    group->add(unmanaged);
    EXPECT_FALSE(grid->layout(group));
    EXPECT_EQ(bounds(0, 0, 100, 100), bounds(group));
    EXPECT_EQ(0u, grid->_columnLines.count());
    group->remove(unmanaged);
}

TEST_F(GridLayoutTest, TheGroupGrowsToTheWantedSize)
{
    grid->automaticLayoutSize(true, true);
    group->box(FL_BORDER_BOX);
    grid->_topOffset = 3;
    add(150, 20, 0, 0);
    EXPECT_TRUE(grid->layout(group));
    EXPECT_EQ(bounds(0, 0, 152, 100), bounds(group));
    EXPECT_EQ(152, grid->_layoutWidth);
    EXPECT_EQ(25, grid->_layoutHeight);
    EXPECT_FALSE(grid->layout(group));
}

TEST_F(GridLayoutTest, DefinitionsAndTheirSetters)
{
    grid->newLayout(2, 3, 4, 5);
    ASSERT_EQ(2u, grid->_columns->count());
    ASSERT_EQ(3u, grid->_rows->count());
    EXPECT_EQ(4, (*grid->_columns)[1].weight);
    EXPECT_EQ(5, (*grid->_rows)[2].weight);
    EXPECT_TRUE((*grid->_rows)[2].autoSize());
    grid->columnGap(1, 7);
    grid->columnGap(2, 9);
    grid->rowGap(0, 3);
    grid->rowGap(3, 9);
    grid->rowRanging(2, gui::lrStretch);
    grid->rowRanging(5, gui::lrStretch);
    grid->columnRanging(9, gui::lrStretch);
    EXPECT_EQ(7, (*grid->_columns)[1].gap);
    EXPECT_EQ(3, (*grid->_rows)[0].gap);
    EXPECT_EQ(gui::lrStretch, grid->rowRanging(2));
    EXPECT_EQ(gui::lrAuto, grid->columnRanging(1));
    EXPECT_TRUE(grid->canAffectLayoutWidth());
    EXPECT_FALSE(grid->canAffectLayoutHeight());

    grid->setRows(nullptr);
    grid->rowGap(0, 1);
    EXPECT_TRUE(grid->canAffectLayoutHeight());
}

TEST_F(GridLayoutTest, ColumnsLogPadsEachSizeToFiveCharacters)
{
    gui::LayoutColumns columns;
    for (int size : {5, 123456, 42, 12345}) {
        gui::LayoutColumn c;
        c.size = size;
        columns.pushBack(c);
    }
    adt::StringBuffer out;
    out.Append("old");
    columns.fillColumnsLog(out);
    EXPECT_STREQ("5    12345642   12345", out.c_str());
}

TEST_F(GridLayoutTest, LayoutLinesAreDrawnAtTheColumnAndRowEnds)
{
    fltk_test::RecordingPainter painter;
    fltk_test::PainterScope scope(&painter);
    grid->newLayout(2, 1, 0, 0);
    group->resize(10, 20, 100, 50);
    add(30, 10, 0, 0);
    add(40, 10, 1, 0);
    grid->layout(group);
    painter.calls.clear();
    grid->draw(group);
    std::string all;
    for (const std::string& call : painter.calls)
        all += call + "\n";
    // Column lines at 0, 30, 70 and the row line at 10, from the client edge.
    for (const char* segment : {"(10,20) (10,72)", "(40,20) (40,72)", "(80,20) (80,72)", "(10,30) (111,30)"})
        EXPECT_NE(std::string::npos, all.find(segment)) << segment << "\n" << all;
}

class VertLayoutTest : public WidgetsTest {};

TEST_F(VertLayoutTest, EachChildGetsARowAndTheColumnStretchesUnlessAskedNotTo)
{
    for (gui::LayoutRanging columnRanging : {gui::lrAuto, gui::lrContent}) {
        gui::Group g(nullptr, gui::ws0x0);
        g.resize(0, 0, 200, 300);
        auto* list = new gui::VertLayout;
        list->automaticLayoutSize(false, false);
        list->_columnRanging = columnRanging;
        g.setLayout(list);
        auto* a = new Leaf(60, 10);
        auto* hidden = new Leaf(80, 15);
        auto* b = new Leaf(90, 20);
        for (Leaf* l : {a, hidden, b}) {
            gui::Ranking* r = l->rank();
            r->column = 5;
            r->colSpan = 3;
            r->horzRanging = gui::lrStretch;
        }
        hidden->clear_visible();
        g << a << hidden << b;
        list->layout(&g);
        EXPECT_EQ(1, b->ranking()->colSpan);
        EXPECT_EQ(0, b->ranking()->column);
        EXPECT_EQ(2, b->ranking()->row);
        EXPECT_EQ(3u, list->_rows->count());
        const int width = columnRanging == gui::lrContent ? 90 : 200;
        EXPECT_EQ(bounds(0, 0, width, 10), bounds(a)) << int(columnRanging);
        // The hidden child's row collapses.
        EXPECT_EQ(bounds(0, 10, width, 20), bounds(b)) << int(columnRanging);
    }
}

} // namespace
} // namespace widgets_test
