// The grid layout: a group's children in the cells of a table whose columns
// and rows are sized by content or stretch by weight; children span cells,
// go to the cell of their ranking or the next free one, and are aligned or
// stretched inside it. The vertical list is a grid of one column with one
// row per child.
#pragma once

#include "thinclient/gui/widgets/gui_layout.h"

namespace gui {

class GridLayout : public Layout {
public:
    // One working cell of a pass; an empty cell has no widget and the
    // placement of a new ranking.
    struct LayoutCell {
        Fl_Widget* widget = nullptr;
        Group* group = nullptr;
        Ranking ranking;
        bool covered = false;
    };

    // A child spanning several columns (rows) and the size it asks for.
    struct SpanInfo {
        int column;
        int row;
        int first;
        int last;
        int span;
        int size;
    };

    // By size, then last index, then first index.
    struct SpanComparatorComparator {
        bool operator()(const SpanInfo& a, const SpanInfo& b) const;
    };

    ~GridLayout() override;

    LayoutType layoutType() const override { return ltGrid; }
    bool layout(Group* g) override;
    // True when no defined column (row) stretches.
    bool canAffectLayoutWidth() const override;
    bool canAffectLayoutHeight() const override;
    void draw(Group* g) override;

    // New definitions of default items with the given weights.
    void newLayout(unsigned columns, unsigned rows, unsigned columnWeight, unsigned rowWeight);
    // Owned from now on; null allowed.
    void setColumns(LayoutColumns* columns);
    void setRows(LayoutRows* rows);
    // The setters ignore an index out of range.
    void columnGap(unsigned i, unsigned gap);
    void rowGap(unsigned i, unsigned gap);
    void columnRanging(unsigned i, LayoutRanging r);
    void rowRanging(unsigned i, LayoutRanging r);
    // i must be a valid index.
    LayoutRanging columnRanging(unsigned i) const;
    LayoutRanging rowRanging(unsigned i) const;

    // After a pass: 0, then the end of each column (row) from the client
    // edge, its gap included except after the last one.
    adt::Array<int, true> _columnLines;
    adt::Array<int, true> _rowLines;
};

class VertLayout : public GridLayout {
public:
    LayoutType layoutType() const override { return ltVert; }
    // Gives each child a row of its own first.
    bool layout(Group* g) override;
    void loadTag(adt::TaggedReader& r) override;

    LayoutRanging _columnRanging = lrAuto;
};

} // namespace gui
