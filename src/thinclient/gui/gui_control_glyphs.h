// The small marks of the controls (check boxes, radio buttons, chevrons,
// arrows, close crosses, box corners, the agent picture), drawn by code. Each
// drawer rasterises a glyph once per set of arguments and pixel width into an
// off-screen surface, keeps it as a cached image in the drawn-images list of
// gui::standardImageCache, and afterwards only paints that image through the
// current painter. GUI thread only; the drawers share per-drawer statics and
// are not re-entrant.
#pragma once

#include "adt/adt_array.h"
#include "adt/adt_list.h"
#include "thinclient/gui/gui_surface.h"

// Width and height, in logical pixels, of the glyph being rasterised.
extern int offscreenSize;
extern int offscreenSize2;

namespace gui {

class CachedDrawItem : public adt::ListItem {
public:
    CachedDrawItem(int width, int height, int offset) : image(width, height, offset) {}
    ~CachedDrawItem() override;

    CachedImage image;
};

class CachedDrawItemEx : public CachedDrawItem {
public:
    using CachedDrawItem::CachedDrawItem;
    ~CachedDrawItemEx() override;

    // The key the glyph was drawn for.
    adt::Array<int> parameters;
    int pixelWidth = 0;
};

enum Corner : int { TopLeft = 0, TopRight = 1, BottomLeft = 2, BottomRight = 3 };

// Degrees, counter-clockwise from three o'clock.
struct ArcAngles {
    double start;
    double sweep;
};

// The quarter of the circle that rounds the corner; an unknown corner is
// reported as an unhandled switch value (logged and thrown).
ArcAngles arcAnglesForCorner(Corner corner);

enum Direction : int { Up = 0, Down = 1, Left = 2, Right = 3 };

// The first item, in creation order, drawn at pixel width pw for exactly
// these parameters; -1 when there is none.
int cachedDrawItemIndex(adt::Array<CachedDrawItemEx*>& items, adt::Array<int>& props, int pw);

// state 1 checked, 2 undetermined, any other unchecked; radius 0 square
// corners, above 0 rounded (at most size / 2), below 0 the rounded variant
// with no rounding.
void draw_check_box_icon(int x, int y, int size, int state, bool active, unsigned background, unsigned mark,
                         unsigned third, unsigned border, int radius);
// The mark of a check box alone.
void draw_empty_check_box_icon(int x, int y, int size, int state, bool active, unsigned mark, unsigned third);
// A (size + 1) square glyph.
void draw_radio_button_icon(int x, int y, int size, bool checked, bool active, unsigned inner, unsigned dot,
                            unsigned ring);
// An 11 x 11 chevron: down when expanded, right otherwise.
void draw_expanded_icon(int x, int y, bool expanded, unsigned colour);
// The expand mark of a tree node in the theme's tree colours.
void draw_expanded_node_icon(int x, int y, bool expanded, bool active);
void draw_check_mark_icon(int x, int y, bool active);
// Centred in the box (x, y, w, h); direction 1 left, 2 right, 3 up, 4 down,
// 5 down under a bar. Nothing for another direction, an empty box or a size
// below 3.
void draw_arrow_icon(int x, int y, int w, int h, int direction, int size, bool active, unsigned colour,
                     bool outline);
// A circle with an arrow in it; either colour may be Colors::clNone. Nothing
// at size 15 or below.
void draw_round_arrow(int x, int y, int size, Direction direction, unsigned arrow, unsigned circle);
// state 0 a black cross; 2 a white cross on a dark red disc, otherwise on a
// light red one.
void draw_close_icon(int x, int y, int size, int state);
// A (size + 1) square glyph rounding one corner of a box whose corner radius
// is size / 2; fill or edge may be Colors::clNone. Nothing at alpha 0.
void draw_round_box_corners(int x, int y, int size, Corner corner, unsigned fill, unsigned edge,
                            unsigned char alpha);
// The same, filling the outside of the quarter circle up to the corner.
void draw_inverted_round_box_corners(int x, int y, int size, Corner corner, unsigned fill, unsigned edge,
                                     unsigned char alpha);
// The server agent's picture as the connection keeps it; nothing when it has
// none.
void draw_agent_icon(int x, int y, int size);

} // namespace gui
