// Theme colours of the widget styles that the paint layer's glyphs read. The
// widget layer's theme reads and writes these same variables (it is built on
// top of the paint layer, so they live here, below both).
#pragma once

#include "thinclient/gui/fltk/FL/Enumerations.H"

// The frame of the current grid cell; also the expand mark of an active tree.
extern Fl_Color COLOR_ACTIVE_CELL_BORDER;
// The expand mark of an inactive tree.
constexpr Fl_Color COLOR_TREE_MARK_OPENED = 0xA6A6A600u;
