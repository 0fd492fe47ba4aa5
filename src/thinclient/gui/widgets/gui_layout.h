// What every layout manager of a group shares: the gaps, margins, default
// alignments and automatic-size switches, the column and row definitions of
// the grid, the container interface groups answer, and which children a
// manager arranges (visible ones appended while the manager was installed).
#pragma once

#include <cstdint>

#include "adt/adt_array.h"
#include "thinclient/gui/widgets/gui_ranking.h"

class Fl_Widget;

namespace adt {
class StringBuffer;
class TaggedReader;
class TaggedWriter;
}

namespace gui {

class Group;

class LayoutColumns : public adt::Array<LayoutColumn, true> {
public:
    // Each column's stored size, padded with blanks to at least 5 characters.
    void fillColumnsLog(adt::StringBuffer& out) const;
};

class LayoutRows : public adt::Array<LayoutRow, true> {};

class Layout {
public:
    Layout() = default;
    Layout(const Layout&) = delete;
    Layout& operator=(const Layout&) = delete;
    virtual ~Layout();

    virtual LayoutType layoutType() const = 0;
    // Arranges g's managed children; true when anything moved or resized,
    // which earns the group another pass.
    virtual bool layout(Group* g) = 0;
    // Whether a pass may change the group's width (height).
    virtual bool canAffectLayoutWidth() const;
    virtual bool canAffectLayoutHeight() const;
    // The layout lines over g, for the debug overlay.
    virtual void draw(Group* g);
    // A tag of the stored layout that the base does not know; ignored.
    virtual void loadTag(adt::TaggedReader& r);

    void automaticLayoutSize(bool w, bool h);
    // Also turns automatic height on.
    void automaticLayoutWidth(bool w);
    // Also turns automatic width on.
    void automaticLayoutHeight(bool h);

    // The stored form: only the fields that differ from their defaults.
    void load(adt::TaggedReader& r);
    void store(adt::TaggedWriter& w) const;
    // As a form property: entry tag holding the kind, then the stream in
    // tag 202; nothing when the stream is empty.
    void storeTo(unsigned char tag, adt::TaggedWriter& w) const;

    // Results of the last pass, client insets included.
    int _layoutWidth = 0;
    int _layoutHeight = 0;
    int _horzGap = 0;
    int _vertGap = 0;
    int _marginLeft = 0;
    int _marginRight = 0;
    int _marginTop = 0;
    int _marginBottom = 0;
    // Room kept free above the first line; never stored.
    int _topOffset = 0;
    LayoutAlign _horzAlign = laLeft;
    LayoutAlign _vertAlign = laCenter;
    LayoutColumns* _columns = nullptr;
    LayoutRows* _rows = nullptr;
    uint8_t _automaticWidth : 1 = 1;
    uint8_t _automaticHeight : 1 = 1;
};

// Implemented by groups.
class LayoutContainer {
public:
    virtual ~LayoutContainer() = default;
    virtual LayoutType layoutType() const = 0;
    // Whether a layout manager is installed.
    bool shrinkable() const { return layoutType() != ltNone; }
};

// No parent, a parent that is no layout container, or one without manager:
// a self-sizing widget may size itself.
bool isFixedLayoutParent(Fl_Widget* w);

// Whether a layout manager arranges the child: visible and appended while
// the manager was installed.
bool isLayoutManaged(const Fl_Widget* w);

// The program widget's ranking, or null for other widgets and widgets
// without one.
Ranking* rankingOf(Fl_Widget* w);

// Every group with a layout manager draws its layout lines while this is on.
extern bool globalDrawLayoutLines;

} // namespace gui
