// A widget's placement record for the layout managers, the column and row
// items of a grid, and the codes both use. The widget mix-in owns a widget's
// ranking; the records are stored in form descriptions as tag streams.
#pragma once

#include <cstdint>

namespace adt {
class TaggedReader;
class TaggedWriter;
}

namespace gui {

// How a layout manager arranges a group's children.
enum LayoutType : uint8_t {
    ltNone = 0,
    ltHorz = 1,
    ltGrid = 2,
    ltVert = 3,
};

// How a column, a row or a widget takes space. Only lrStretch is tested by
// the layouts; the vertical list keeps lrContent apart from lrAuto.
enum LayoutRanging : uint8_t {
    lrAuto = 0,
    lrStretch = 1,
    lrContent = 2,
};

// Alignment codes of rankings and layouts. laNone has no meaning of its own
// and falls to each rule's "other" case; laDefault (rankings only) takes the
// layout's alignment.
enum LayoutAlign : uint8_t {
    laLeft = 0,
    laCenter = 1,
    laRight = 2,
    laTop = 3,
    laBottom = 4,
    laNone = 5,
    laDefault = 6,
};

// One column or one row of a grid.
struct LayoutItem {
    enum : uint32_t { _autoSize = 1u << 0 };

    uint32_t flags = _autoSize;
    LayoutRanging ranging = lrAuto;
    // The given size; also the working size during a pass.
    int size = 0;
    // Share among the stretch items; 0 shares equally.
    int weight = 0;
    int minSize = 0;
    // Gap after the item; -1 takes the layout's gap.
    int gap = -1;

    bool autoSize() const { return (flags & _autoSize) != 0; }

    void loadTag(adt::TaggedReader& r);
    void load(adt::TaggedReader& r);
    void store(adt::TaggedWriter& w) const;
};

struct LayoutColumn : LayoutItem {};
struct LayoutRow : LayoutItem {};

// Where a layout manager puts a widget.
struct Ranking {
    enum : uint32_t {
        newLine = 1u << 0,
        keepWithPrevious = 1u << 1,
    };

    // Columns and rows spanned; 0 or less counts as 1.
    int colSpan = 0;
    int rowSpan = 0;
    uint32_t flags = 0;
    LayoutRanging horzRanging = lrAuto;
    LayoutRanging vertRanging = lrAuto;
    // Grid cell; -1 none.
    int column = -1;
    int row = -1;
    LayoutAlign horzAlign = laDefault;
    LayoutAlign vertAlign = laDefault;

    bool isNewLine() const { return (flags & newLine) != 0; }
    bool isKeepWithPrevious() const { return (flags & keepWithPrevious) != 0; }

    // Sets what the stream holds and clears nothing: applied to a new ranking.
    void load(adt::TaggedReader& r);
    void store(adt::TaggedWriter& w) const;
};

// The placement of a flow-layout child that has no ranking of its own.
extern const Ranking defaultHorzRanking;

} // namespace gui
