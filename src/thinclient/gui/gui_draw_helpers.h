// The small glyphs, frames, marks and backgrounds that grids, trees, tab
// bars, menus and editors share, text in a box, and line layers that send a
// widget's one-pixel lines to the painter in one batch per colour. Colours
// are toolkit colours. GUI thread only; draw_text keeps a static line buffer
// and is not re-entrant.
#pragma once

#include "adt/adt_array.h"

namespace gui {

// Through the toolkit's driver, in the current colour.
void draw_check_glyph(int x, int y);
// Chevrons of filled one-pixel steps, arms n long: pointing down (h is the
// vertical extent, w the horizontal one) and pointing right.
void draw_vert_tick(int x, int y, int h, int w, int n);
void draw_horz_tick(int x, int y, int w, int h, int n);
// An X of two-pixel strokes reaching n pixels from the centre of the box.
void draw_diagonal_cross(int x, int y, int w, int h, int n);
void draw_frame_rect(int x, int y, int w, int h);
// Three sides of a tab above its page, or below it with bottom.
void draw_tab_frame(int x, int y, int w, int h, bool bottom);
// A tab with slanted sides, filled, then its outline without the base.
void draw_chrome_tab_frame(unsigned lineColor, unsigned fillColor, int x, int y, int w, int h);
// The colour is left current.
void draw_selection_bg(unsigned color, int x, int y, int w, int h);
void draw_hover_bg(int x, int y, int w, int h);
// The row indicator's marks of an appended and of a modified record, in black.
void draw_appended_record_mark(int x, int y, int w, int h);
void draw_modified_record_mark(int x, int y, int w, int h);
// A small corner at the top right of a header or cell that has a hint.
void draw_hint_mark(int x, int y, int w, int h, unsigned color);
// The wavy line under a misspelt word, w pixels long, its crests one above y.
void wavyUnderline(int x, int y, int w, unsigned color);

// Text in the current font and colour, one output line per text line, in
// the box (x, y, w, h) by the toolkit's alignment bits; (cx, cy, cw, ch) is
// the clip box. With ellipsis a line wider than the box ends in "…".
void draw_text(const char* text, int x, int y, int w, int h, unsigned int align, bool ellipsis, int cx, int cy,
               int cw, int ch);
void draw_text(const char* text, int x, int y, int w, int h, unsigned int align, bool ellipsis);

// Lines and triangles collected per colour while a widget paints. Layers are
// addressed by index; an index out of range is ignored.
class Lines {
public:
    struct Layer {
        unsigned color = 0;
        adt::Array<int, true> lines;
        adt::Array<int, true> triangles;
        bool enabled = true;
    };

    int addLayer(unsigned color);
    // The first layer of the colour, added when there is none.
    int getLayer(unsigned color);
    void enabled(int layer, bool on);
    void addLine(int layer, int x1, int y1, int x2, int y2);
    void addLine(int layer, int x1, int y1, int x2, int y2, int x3, int y3);
    void addTriangle(int layer, int x1, int y1, int x2, int y2, int x3, int y3);
    // The outline on the rectangle's inner edge.
    void addRect(int layer, int x, int y, int w, int h);
    void addFilledRect(int layer, int x, int y, int w, int h);
    // Layer 0 last, so on top. Online collections are emptied by drawing.
    void draw();
    void draw(int dx, int dy);
    void clear();

    adt::Array<Layer, false> layers;
    // Filled anew for every paint; otherwise filled once and drawn at every
    // paint, usually moved by the scroll position.
    bool online = false;

private:
    Layer* layer(int index);
    void drawLayers(int dx, int dy, bool consume);
};

} // namespace gui
