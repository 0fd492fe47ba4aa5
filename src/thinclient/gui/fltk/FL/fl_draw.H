// The toolkit's drawing functions: each forwards to the current graphics
// driver (fl_graphics_driver). Logical coordinates, current colour.
#pragma once

#include "thinclient/gui/fltk/FL/Fl_Device.H"

// Line styles: accepted for compatibility, lines are always drawn solid.
enum {
    FL_SOLID = 0,
    FL_DASH = 1,
    FL_DOT = 2,
    FL_DASHDOT = 3,
    FL_DASHDOTDOT = 4,

    FL_CAP_FLAT = 0x100,
    FL_CAP_ROUND = 0x200,
    FL_CAP_SQUARE = 0x300,

    FL_JOIN_MITER = 0x1000,
    FL_JOIN_ROUND = 0x2000,
    FL_JOIN_BEVEL = 0x3000,
};

// The display text of a shortcut code, such as "Ctrl+Shift+F5": in a static
// buffer, or a key name table's own text; "" for 0. eom, when given,
// receives the position just after the modifier names.
const char* fl_shortcut_label(unsigned shortcut);
const char* fl_shortcut_label(unsigned shortcut, const char** eom);
// A shortcut code from the old XForms notation: '#' Alt, '+' Shift, '^' Ctrl,
// '!' Meta and '@' Ctrl in front of the key, or a number for a key code.
unsigned fl_old_shortcut(const char* s);

class Fl_Image;

// The current drawing colour: an index resolved through the colour map, or RGB.
inline void fl_color(Fl_Color c) { fl_graphics_driver->color(c); }
inline void fl_color(uchar r, uchar g, uchar b) { fl_graphics_driver->color(r, g, b); }
inline Fl_Color fl_color() { return fl_graphics_driver->color(); }

// Clipping.
inline void fl_push_clip(int x, int y, int w, int h) { fl_graphics_driver->push_clip(x, y, w, h); }
inline void fl_push_no_clip() { fl_graphics_driver->push_no_clip(); }
inline void fl_pop_clip() { fl_graphics_driver->pop_clip(); }
inline int fl_not_clipped(int x, int y, int w, int h) { return fl_graphics_driver->not_clipped(x, y, w, h); }
inline int fl_clip_box(int x, int y, int w, int h, int& X, int& Y, int& W, int& H)
{
    return fl_graphics_driver->clip_box(x, y, w, h, X, Y, W, H);
}
inline void fl_restore_clip() { fl_graphics_driver->restore_clip(); }
inline void fl_clip_region(Fl_Region r) { fl_graphics_driver->clip_region(r); }
inline Fl_Region fl_clip_region() { return fl_graphics_driver->clip_region(); }

// Points, lines and rectangles.
inline void fl_point(int x, int y) { fl_graphics_driver->point(x, y); }
inline void fl_line_style(int style, int width = 0, char* dashes = nullptr)
{
    fl_graphics_driver->line_style(style, width, dashes);
}
inline void fl_rect(int x, int y, int w, int h) { fl_graphics_driver->rect(x, y, w, h); }
inline void fl_rectf(int x, int y, int w, int h) { fl_graphics_driver->rectf(x, y, w, h); }
inline void fl_line(int x, int y, int x1, int y1) { fl_graphics_driver->line(x, y, x1, y1); }
inline void fl_line(int x, int y, int x1, int y1, int x2, int y2) { fl_graphics_driver->line(x, y, x1, y1, x2, y2); }
inline void fl_loop(int x, int y, int x1, int y1, int x2, int y2) { fl_graphics_driver->loop(x, y, x1, y1, x2, y2); }
inline void fl_loop(int x, int y, int x1, int y1, int x2, int y2, int x3, int y3)
{
    fl_graphics_driver->loop(x, y, x1, y1, x2, y2, x3, y3);
}
inline void fl_polygon(int x, int y, int x1, int y1, int x2, int y2)
{
    fl_graphics_driver->polygon(x, y, x1, y1, x2, y2);
}
inline void fl_polygon(int x, int y, int x1, int y1, int x2, int y2, int x3, int y3)
{
    fl_graphics_driver->polygon(x, y, x1, y1, x2, y2, x3, y3);
}
inline void fl_xyline(int x, int y, int x1) { fl_graphics_driver->xyline(x, y, x1); }
inline void fl_xyline(int x, int y, int x1, int y2) { fl_graphics_driver->xyline(x, y, x1, y2); }
inline void fl_xyline(int x, int y, int x1, int y2, int x3) { fl_graphics_driver->xyline(x, y, x1, y2, x3); }
inline void fl_yxline(int x, int y, int y1) { fl_graphics_driver->yxline(x, y, y1); }
inline void fl_yxline(int x, int y, int y1, int x2) { fl_graphics_driver->yxline(x, y, y1, x2); }
inline void fl_yxline(int x, int y, int y1, int x2, int y3) { fl_graphics_driver->yxline(x, y, y1, x2, y3); }
inline void fl_arc(int x, int y, int w, int h, double a1, double a2) { fl_graphics_driver->arc(x, y, w, h, a1, a2); }
inline void fl_pie(int x, int y, int w, int h, double a1, double a2) { fl_graphics_driver->pie(x, y, w, h, a1, a2); }

// The cursor of the first shown window (nothing without one); the colours
// are ignored.
void fl_cursor(Fl_Cursor c);
void fl_cursor(Fl_Cursor c, Fl_Color fg, Fl_Color bg);

// The transformation matrix.
inline void fl_push_matrix() { fl_graphics_driver->push_matrix(); }
inline void fl_pop_matrix() { fl_graphics_driver->pop_matrix(); }
inline void fl_scale(double x, double y) { fl_graphics_driver->scale(x, y); }
inline void fl_scale(double x) { fl_graphics_driver->scale(x); }
inline void fl_translate(double x, double y) { fl_graphics_driver->translate(x, y); }
inline void fl_rotate(double d) { fl_graphics_driver->rotate(d); }
inline void fl_mult_matrix(double a, double b, double c, double d, double x, double y)
{
    fl_graphics_driver->mult_matrix(a, b, c, d, x, y);
}
inline double fl_transform_x(double x, double y) { return fl_graphics_driver->transform_x(x, y); }
inline double fl_transform_y(double x, double y) { return fl_graphics_driver->transform_y(x, y); }
inline double fl_transform_dx(double x, double y) { return fl_graphics_driver->transform_dx(x, y); }
inline double fl_transform_dy(double x, double y) { return fl_graphics_driver->transform_dy(x, y); }

// Paths.
inline void fl_begin_points() { fl_graphics_driver->begin_points(); }
inline void fl_begin_line() { fl_graphics_driver->begin_line(); }
inline void fl_begin_loop() { fl_graphics_driver->begin_loop(); }
inline void fl_begin_polygon() { fl_graphics_driver->begin_polygon(); }
inline void fl_vertex(double x, double y) { fl_graphics_driver->vertex(x, y); }
inline void fl_curve(double X0, double Y0, double X1, double Y1, double X2, double Y2, double X3, double Y3)
{
    fl_graphics_driver->curve(X0, Y0, X1, Y1, X2, Y2, X3, Y3);
}
inline void fl_arc(double x, double y, double r, double start, double end)
{
    fl_graphics_driver->arc(x, y, r, start, end);
}
inline void fl_circle(double x, double y, double r) { fl_graphics_driver->circle(x, y, r); }
inline void fl_end_points() { fl_graphics_driver->end_points(); }
inline void fl_end_line() { fl_graphics_driver->end_line(); }
inline void fl_end_loop() { fl_graphics_driver->end_loop(); }
inline void fl_end_polygon() { fl_graphics_driver->end_polygon(); }
inline void fl_begin_complex_polygon() { fl_graphics_driver->begin_complex_polygon(); }
inline void fl_gap() { fl_graphics_driver->gap(); }
inline void fl_end_complex_polygon() { fl_graphics_driver->end_complex_polygon(); }
inline void fl_transformed_vertex(double xf, double yf) { fl_graphics_driver->transformed_vertex(xf, yf); }

// Text in the current font, measured in logical units.
inline void fl_font(Fl_Font face, Fl_Fontsize size) { fl_graphics_driver->font(face, size); }
inline Fl_Font fl_font() { return fl_graphics_driver->font(); }
inline Fl_Fontsize fl_size() { return fl_graphics_driver->size(); }
inline int fl_height() { return fl_graphics_driver->height(); }
inline int fl_descent() { return fl_graphics_driver->descent(); }
inline double fl_width(const char* str, int n) { return fl_graphics_driver->width(str, n); }
inline double fl_width(unsigned int c) { return fl_graphics_driver->width(c); }
// 0 for null.
double fl_width(const char* str);
inline void fl_text_extents(const char* str, int n, int& dx, int& dy, int& w, int& h)
{
    fl_graphics_driver->text_extents(str, n, dx, dy, w, h);
}
inline void fl_draw(const char* str, int n, int x, int y) { fl_graphics_driver->draw(str, n, x, y); }
inline void fl_draw(int angle, const char* str, int n, int x, int y)
{
    fl_graphics_driver->draw(angle, str, n, x, y);
}
inline void fl_rtl_draw(const char* str, int n, int x, int y) { fl_graphics_driver->rtl_draw(str, n, x, y); }
// The coordinates are truncated toward zero.
void fl_draw(const char* str, int n, float x, float y);

// --- Multi-line text in a box. The plain family (fl_draw, fl_measure,
// fl_expand_text) takes every @ literally; the symbol family draws an
// @-symbol at the start and at the end of the text and turns @@ into @.
// Only the text is drawn: the image decides whether an empty text is drawn.

// How & is treated: 0 as a character; 1 &x underlines x; 2 &x drops the &.
// In modes 1 and 2 && gives &. The label drawing sets it around a label and
// leaves it 0.
extern char fl_draw_shortcut;

// Cuts the text into lines (wrapped at w with FL_ALIGN_WRAP), places them by
// the alignment and draws them in the current font and colour; clips to the
// box with FL_ALIGN_CLIP.
void fl_draw(const char* str, int x, int y, int w, int h, Fl_Align align = FL_ALIGN_CENTER,
             Fl_Image* img = nullptr);
// The same layout, every line handed to callthis(line, bytes, x, baseline).
void fl_draw(const char* str, int x, int y, int w, int h, Fl_Align align,
             void (*callthis)(const char* s, int n, int x, int y), Fl_Image* img = nullptr);
void fl_draw_with_special_symbols(const char* str, int x, int y, int w, int h, Fl_Align align = FL_ALIGN_CENTER,
                                  Fl_Image* img = nullptr);
void fl_draw_with_special_symbols(const char* str, int x, int y, int w, int h, Fl_Align align,
                                  void (*callthis)(const char* s, int n, int x, int y), Fl_Image* img = nullptr);
// On entry w is the wrap width (0: no wrapping); on return w and h are the
// size of the text block, 0 x 0 for a null or empty text.
void fl_measure(const char* str, int& w, int& h);
void fl_measure_with_special_symbols(const char* str, int& w, int& h);
// Expands one line of from into buf (maxbuf bytes; 0 uses a buffer of the
// toolkit's own, which grows to hold any line), sets n to its bytes and width
// to its width in the current font; returns where the next line starts. A
// caller's buffer ends the line early, 4 bytes before its end.
const char* fl_expand_text(const char* from, char* buf, int maxbuf, double maxw, int& n, double& width,
                           int wrap);
// The line height of font at size; the current font and size stay.
int fl_height(int font, int size);

// Draws the @-symbol named by label into the box in colour col; 1 when it
// drew, 0 when label names no symbol.
int fl_draw_symbol(const char* label, int x, int y, int w, int h, Fl_Color col);
// Enters or replaces a symbol; name is kept, not copied. 0 and no change
// once the table holds more than 105 symbols, or for a null name.
int fl_add_symbol(const char* name, void (*drawit)(Fl_Color), int scalable);
// The return-key arrow in the box, in the gray ramp's colours; 1.
int fl_return_arrow(int x, int y, int w, int h);

// --- Boxes.
// Calls the box type's drawing function; type 0 and types without one draw
// nothing. The active state is left as it is.
void fl_draw_box(Fl_Boxtype t, int x, int y, int w, int h, Fl_Color c);
// Frames of one-pixel lines, one gray-ramp letter ('A' darkest to 'X'
// lightest) per line, four lines per pass moving inward: fl_frame starts at
// the top edge, fl_frame2 at the bottom edge.
void fl_frame(const char* s, int x, int y, int w, int h);
void fl_frame2(const char* s, int x, int y, int w, int h);
