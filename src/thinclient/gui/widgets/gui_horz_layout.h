// The flow layout: a group's managed children left to right in lines that
// wrap at the client width, with gaps, stretch shares, alignment groups and
// an automatic size.
#pragma once

#include "thinclient/gui/widgets/gui_layout.h"

namespace gui {

class HorzLayout : public Layout {
public:
    LayoutType layoutType() const override { return ltHorz; }
    bool layout(Group* g) override;

private:
    struct Cell {
        Fl_Widget* widget;
        const Ranking* ranking;
        int width;
    };
    // Places cells[first, last) as one line at y; true when a widget moved
    // or changed its size.
    bool layoutRow(int x, int y, int w, adt::Array<Cell, true>& cells, size_t first, size_t last);
};

} // namespace gui
