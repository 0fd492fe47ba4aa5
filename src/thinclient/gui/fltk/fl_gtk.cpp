// The "gtk+" scheme: flat boxes in the box colour with frames mixed from it
// with white and black, corners rounded off by two pixels and a highlight
// line along the top of raised boxes.
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/fl_boxtype.h"

namespace {

void mixed(Fl_Color toward, Fl_Color c, float weight)
{
    Fl::set_box_color(fl_color_average(toward, c, weight));
}

// A one-pixel outline whose corner pixels are left out, so that the box
// reads as rounded.
void roundedOutline(int x, int y, int w, int h)
{
    if (w < 5 || h < 5) {
        fl_rect(x, y, w, h);
        return;
    }
    fl_xyline(x + 2, y, x + w - 3);
    fl_xyline(x + 2, y + h - 1, x + w - 3);
    fl_yxline(x, y + 2, y + h - 3);
    fl_yxline(x + w - 1, y + 2, y + h - 3);
    fl_point(x + 1, y + 1);
    fl_point(x + w - 2, y + 1);
    fl_point(x + 1, y + h - 2);
    fl_point(x + w - 2, y + h - 2);
}

void gtkUpFrame(int x, int y, int w, int h, Fl_Color c)
{
    mixed(FL_WHITE, c, 0.6f);
    fl_xyline(x + 2, y + 1, x + w - 3);
    fl_yxline(x + 1, y + 2, y + h - 3);
    mixed(FL_BLACK, c, 0.4f);
    fl_xyline(x + 2, y + h - 2, x + w - 3);
    fl_yxline(x + w - 2, y + 2, y + h - 3);
    mixed(FL_BLACK, c, 0.5f);
    roundedOutline(x, y, w, h);
}

void gtkDownFrame(int x, int y, int w, int h, Fl_Color c)
{
    mixed(FL_BLACK, c, 0.3f);
    fl_xyline(x + 2, y + 1, x + w - 3);
    fl_yxline(x + 1, y + 2, y + h - 3);
    mixed(FL_WHITE, c, 0.4f);
    fl_xyline(x + 2, y + h - 2, x + w - 3);
    fl_yxline(x + w - 2, y + 2, y + h - 3);
    mixed(FL_BLACK, c, 0.5f);
    roundedOutline(x, y, w, h);
}

void gtkThinUpFrame(int x, int y, int w, int h, Fl_Color c)
{
    mixed(FL_WHITE, c, 0.6f);
    fl_xyline(x + 1, y, x + w - 2);
    fl_yxline(x, y + 1, y + h - 2);
    mixed(FL_BLACK, c, 0.4f);
    fl_xyline(x + 1, y + h - 1, x + w - 2);
    fl_yxline(x + w - 1, y + 1, y + h - 2);
}

void gtkThinDownFrame(int x, int y, int w, int h, Fl_Color c)
{
    mixed(FL_BLACK, c, 0.4f);
    fl_xyline(x + 1, y, x + w - 2);
    fl_yxline(x, y + 1, y + h - 2);
    mixed(FL_WHITE, c, 0.6f);
    fl_xyline(x + 1, y + h - 1, x + w - 2);
    fl_yxline(x + w - 1, y + 1, y + h - 2);
}

void gtkUpBox(int x, int y, int w, int h, Fl_Color c)
{
    Fl::set_box_color(c);
    fl_rectf(x + 2, y + 2, w - 4, h - 4);
    // The highlight: the top rows a little lighter than the rest.
    mixed(FL_WHITE, c, 0.3f);
    fl_xyline(x + 2, y + 2, x + w - 3);
    mixed(FL_WHITE, c, 0.15f);
    fl_xyline(x + 2, y + 3, x + w - 3);
    gtkUpFrame(x, y, w, h, c);
}

void gtkDownBox(int x, int y, int w, int h, Fl_Color c)
{
    Fl::set_box_color(c);
    fl_rectf(x + 2, y + 2, w - 4, h - 4);
    gtkDownFrame(x, y, w, h, c);
}

void gtkThinUpBox(int x, int y, int w, int h, Fl_Color c)
{
    Fl::set_box_color(c);
    fl_rectf(x + 1, y + 1, w - 2, h - 2);
    mixed(FL_WHITE, c, 0.3f);
    fl_xyline(x + 1, y + 1, x + w - 2);
    gtkThinUpFrame(x, y, w, h, c);
}

void gtkThinDownBox(int x, int y, int w, int h, Fl_Color c)
{
    Fl::set_box_color(c);
    fl_rectf(x + 1, y + 1, w - 2, h - 2);
    gtkThinDownFrame(x, y, w, h, c);
}

void gtkRound(int x, int y, int w, int h, Fl_Color c, bool up)
{
    Fl::set_box_color(c);
    fl_pie(x, y, w, h, 0, 360);
    mixed(up ? FL_WHITE : FL_BLACK, c, 0.4f);
    fl_arc(x + 1, y + 1, w - 2, h - 2, 45, 180);
    mixed(up ? FL_BLACK : FL_WHITE, c, 0.3f);
    fl_arc(x + 1, y + 1, w - 2, h - 2, 225, 180);
    mixed(FL_BLACK, c, 0.5f);
    fl_arc(x, y, w, h, 0, 360);
}

void gtkRoundUpBox(int x, int y, int w, int h, Fl_Color c)
{
    gtkRound(x, y, w, h, c, true);
}

void gtkRoundDownBox(int x, int y, int w, int h, Fl_Color c)
{
    gtkRound(x, y, w, h, c, false);
}

} // namespace

Fl_Boxtype fl_define_FL_GTK_UP_BOX()
{
    fl_internal_boxtype(_FL_GTK_UP_BOX, gtkUpBox);
    fl_internal_boxtype(_FL_GTK_DOWN_BOX, gtkDownBox);
    fl_internal_boxtype(_FL_GTK_UP_FRAME, gtkUpFrame);
    fl_internal_boxtype(_FL_GTK_DOWN_FRAME, gtkDownFrame);
    fl_internal_boxtype(_FL_GTK_THIN_UP_BOX, gtkThinUpBox);
    fl_internal_boxtype(_FL_GTK_THIN_DOWN_BOX, gtkThinDownBox);
    fl_internal_boxtype(_FL_GTK_THIN_UP_FRAME, gtkThinUpFrame);
    fl_internal_boxtype(_FL_GTK_THIN_DOWN_FRAME, gtkThinDownFrame);
    fl_internal_boxtype(_FL_GTK_ROUND_UP_BOX, gtkRoundUpBox);
    fl_internal_boxtype(_FL_GTK_ROUND_DOWN_BOX, gtkRoundDownBox);
    fl_internal_boxtype(FL_HOVER_BOX, gtkUpBox);
    fl_internal_boxtype(FL_HOVER_FRAME, gtkUpBox);
    fl_internal_boxtype(FL_ROUND_HOVER_BOX, gtkRoundUpBox);
    fl_internal_boxtype(FL_ROUND_HOVER_FRAME, gtkRoundUpBox);
    return _FL_GTK_UP_BOX;
}
