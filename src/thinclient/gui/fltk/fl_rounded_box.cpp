// Rectangles with rounded corners: the corner radius follows the smaller
// side, five vertices per corner.
#include <algorithm>

#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/fl_boxtype.h"

namespace {

// Points along a quarter circle from 0 to 1 (1 - cos of 0, 22.5, 45, 67.5
// and 90 degrees).
const double offset[5] = {0.0, 0.07612, 0.29289, 0.61732, 1.0};

constexpr int MAX_RADIUS = 15;

int cornerRadius(int w, int h)
{
    int r = std::min(w * 2 / 5, h * 2 / 5);
    r = std::min(r, MAX_RADIUS);
    // Radii 5 and 7 give lopsided corners at these vertex positions.
    if (r == 5)
        r = 4;
    else if (r == 7)
        r = 8;
    return r;
}

void corners(int x, int y, int w, int h, int r)
{
    const double R = x + w - 1;
    const double B = y + h - 1;
    auto v = [](double px, double py) { fl_vertex(px + 0.5, py + 0.5); };
    for (int i = 0; i < 5; ++i)
        v(x + offset[4 - i] * r, y + offset[i] * r);
    for (int i = 0; i < 5; ++i)
        v(x + offset[i] * r, B - offset[4 - i] * r);
    for (int i = 0; i < 5; ++i)
        v(R - offset[4 - i] * r, B - offset[i] * r);
    for (int i = 0; i < 5; ++i)
        v(R - offset[i] * r, y + offset[4 - i] * r);
}

void roundedOutline(int x, int y, int w, int h)
{
    fl_begin_loop();
    corners(x, y, w, h, cornerRadius(w, h));
    fl_end_loop();
}

void roundedFill(int x, int y, int w, int h)
{
    fl_begin_polygon();
    corners(x, y, w, h, cornerRadius(w, h));
    fl_end_polygon();
}

} // namespace

void fl_rounded_frame(int x, int y, int w, int h, Fl_Color c)
{
    Fl::set_box_color(c);
    roundedOutline(x, y, w, h);
}

void fl_rflat_box(int x, int y, int w, int h, Fl_Color c)
{
    Fl::set_box_color(c);
    roundedFill(x, y, w, h);
    roundedOutline(x, y, w, h);
}

void fl_rounded_box(int x, int y, int w, int h, Fl_Color c)
{
    Fl::set_box_color(c);
    roundedFill(x, y, w, h);
    fl_color(FL_BLACK);
    roundedOutline(x, y, w, h);
}

void fl_rshadow_box(int x, int y, int w, int h, Fl_Color c)
{
    constexpr int SHADOW = 3;
    Fl::set_box_color(FL_DARK3);
    roundedFill(x + SHADOW, y + SHADOW, w, h);
    roundedOutline(x + SHADOW, y + SHADOW, w, h);
    fl_rounded_box(x, y, w, h, c);
}

Fl_Boxtype fl_define_FL_ROUNDED_BOX()
{
    fl_internal_boxtype(_FL_ROUNDED_FRAME, fl_rounded_frame);
    fl_internal_boxtype(_FL_ROUNDED_BOX, fl_rounded_box);
    return _FL_ROUNDED_BOX;
}

Fl_Boxtype fl_define_FL_RFLAT_BOX()
{
    fl_internal_boxtype(_FL_RFLAT_BOX, fl_rflat_box);
    return _FL_RFLAT_BOX;
}

Fl_Boxtype fl_define_FL_RSHADOW_BOX()
{
    fl_internal_boxtype(_FL_RSHADOW_BOX, fl_rshadow_box);
    return _FL_RSHADOW_BOX;
}
