#include "thinclient/gui/fltk/fl_vuro_theme.h"

#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/fl_boxtype.h"

namespace {

// Every type is a rectangle or an ellipse: an outline at the edge and a fill
// one pixel inside it. The fill goes first so that a round outline stays
// whole where the shapes touch.
void outline(int x, int y, int w, int h)
{
    fl_rect(x, y, w, h);
}

void fill(int x, int y, int w, int h)
{
    fl_rectf(x + 1, y + 1, w - 2, h - 2);
}

void ellipseOutline(int x, int y, int w, int h)
{
    fl_arc(x, y, w, h, 0, 360);
}

void ellipseFill(int x, int y, int w, int h)
{
    fl_pie(x + 1, y + 1, w - 2, h - 2, 0, 360);
}

Fl_Color raisedFill(Fl_Color c)
{
    return fl_color_average(FL_WHITE, c, 0.4f);
}

Fl_Color sunkenFill(Fl_Color c)
{
    return fl_color_average(FL_BLACK, c, 0.01f);
}

Fl_Color darkOutline(Fl_Color c)
{
    return fl_color_average(FL_BLACK, c, 0.5f);
}

Fl_Color hoverFill()
{
    return fl_color_average(FL_BLACK, FL_BACKGROUND_COLOR, 0.03f);
}

} // namespace

void vuro_up_box(int x, int y, int w, int h, Fl_Color c)
{
    Fl::set_box_color(raisedFill(c));
    fill(x, y, w, h);
    fl_color(VURO_UP_OUTLINE);
    outline(x, y, w, h);
}

void vuro_down_box(int x, int y, int w, int h, Fl_Color c)
{
    Fl::set_box_color(sunkenFill(c));
    fill(x, y, w, h);
    Fl::set_box_color(darkOutline(c));
    outline(x, y, w, h);
}

void vuro_up_frame(int x, int y, int w, int h, Fl_Color)
{
    fl_color(VURO_UP_OUTLINE);
    outline(x, y, w, h);
}

void vuro_down_frame(int x, int y, int w, int h, Fl_Color c)
{
    Fl::set_box_color(darkOutline(c));
    outline(x, y, w, h);
}

void vuro_thin_up_box(int x, int y, int w, int h, Fl_Color c)
{
    Fl::set_box_color(c);
    fill(x, y, w, h);
    fl_color(VURO_UP_OUTLINE);
    outline(x, y, w, h);
}

void vuro_thin_down_box(int x, int y, int w, int h, Fl_Color c)
{
    Fl::set_box_color(c);
    fill(x, y, w, h);
    Fl::set_box_color(darkOutline(c));
    outline(x, y, w, h);
}

void vuro_thin_up_frame(int x, int y, int w, int h, Fl_Color c)
{
    vuro_up_frame(x, y, w, h, c);
}

void vuro_thin_down_frame(int x, int y, int w, int h, Fl_Color c)
{
    vuro_down_frame(x, y, w, h, c);
}

void vuro_round_up_box(int x, int y, int w, int h, Fl_Color c)
{
    Fl::set_box_color(raisedFill(c));
    ellipseFill(x, y, w, h);
    Fl::set_box_color(darkOutline(c));
    ellipseOutline(x, y, w, h);
}

void vuro_round_down_box(int x, int y, int w, int h, Fl_Color c)
{
    Fl::set_box_color(sunkenFill(c));
    ellipseFill(x, y, w, h);
    Fl::set_box_color(darkOutline(c));
    ellipseOutline(x, y, w, h);
}

void vuro_hover_box(int x, int y, int w, int h, Fl_Color c)
{
    Fl::set_box_color(hoverFill());
    fill(x, y, w, h);
    Fl::set_box_color(darkOutline(c));
    outline(x, y, w, h);
}

void vuro_hover_frame(int x, int y, int w, int h, Fl_Color c)
{
    vuro_up_box(x, y, w, h, c);
    fl_color(FL_SELECTION_COLOR);
    outline(x, y, w, h);
}

void vuro_round_hover_box(int x, int y, int w, int h, Fl_Color c)
{
    Fl::set_box_color(hoverFill());
    ellipseFill(x, y, w, h);
    Fl::set_box_color(darkOutline(c));
    ellipseOutline(x, y, w, h);
}

void vuro_round_hover_frame(int x, int y, int w, int h, Fl_Color c)
{
    vuro_round_up_box(x, y, w, h, c);
    Fl::set_box_color(FL_SELECTION_COLOR);
    ellipseOutline(x, y, w, h);
}

void vuro_border_box(int x, int y, int w, int h, Fl_Color c)
{
    Fl::set_box_color(c);
    fill(x, y, w, h);
    Fl::set_box_color(FL_LIGHT1);
    outline(x, y, w, h);
}

void vuro_hover_border_box(int x, int y, int w, int h, Fl_Color c)
{
    vuro_border_box(x, y, w, h, c);
    fl_color(FL_SELECTION_COLOR);
    outline(x, y, w, h);
}

Fl_Boxtype fl_define_FL_VURO_UP_BOX()
{
    fl_internal_boxtype(_FL_VURO_UP_BOX, vuro_up_box);
    fl_internal_boxtype(_FL_VURO_DOWN_BOX, vuro_down_box);
    fl_internal_boxtype(_FL_VURO_UP_FRAME, vuro_up_frame);
    fl_internal_boxtype(_FL_VURO_DOWN_FRAME, vuro_down_frame);
    fl_internal_boxtype(_FL_VURO_THIN_UP_BOX, vuro_thin_up_box);
    fl_internal_boxtype(_FL_VURO_THIN_DOWN_BOX, vuro_thin_down_box);
    fl_internal_boxtype(_FL_VURO_THIN_UP_FRAME, vuro_thin_up_frame);
    fl_internal_boxtype(_FL_VURO_THIN_DOWN_FRAME, vuro_thin_down_frame);
    fl_internal_boxtype(_FL_VURO_ROUND_UP_BOX, vuro_round_up_box);
    fl_internal_boxtype(_FL_VURO_ROUND_DOWN_BOX, vuro_round_down_box);
    fl_internal_boxtype(FL_HOVER_BOX, vuro_hover_box);
    fl_internal_boxtype(FL_HOVER_FRAME, vuro_hover_frame);
    fl_internal_boxtype(FL_ROUND_HOVER_BOX, vuro_round_hover_box);
    fl_internal_boxtype(FL_ROUND_HOVER_FRAME, vuro_round_hover_frame);
    fl_internal_boxtype(_FL_VURO_BORDER_BOX, vuro_border_box);
    fl_internal_boxtype(_FL_VURO_HOVER_BORDER_BOX, vuro_hover_border_box);
    return _FL_VURO_UP_BOX;
}
