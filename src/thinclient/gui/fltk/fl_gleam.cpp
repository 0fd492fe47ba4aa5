// The "gleam" scheme: the box colour with a gradient from a lighter tone
// over the top rows and into a darker one over the bottom rows, around a
// flat middle, inside frames mixed from the box colour with white and black.
#include <algorithm>

#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/fl_boxtype.h"

namespace {

constexpr int MAX_TOP_ROWS = 20;
constexpr int MAX_BOTTOM_ROWS = 15;

void rowIn(Fl_Color from, Fl_Color to, int row, int rows, int x, int y, int w)
{
    const float t = rows > 1 ? float(row) / float(rows - 1) : 1.0f;
    Fl::set_box_color(fl_color_average(to, from, t));
    fl_xyline(x, y, x + w - 1);
}

// top and bottom: the tones at the box's edges, fading into c.
void gradientBox(int x, int y, int w, int h, Fl_Color c, Fl_Color top, Fl_Color bottom)
{
    if (w <= 0 || h <= 0)
        return;
    const int topRows = std::min(MAX_TOP_ROWS, h / 2);
    const int bottomRows = std::min(MAX_BOTTOM_ROWS, h - topRows);
    Fl::set_box_color(c);
    fl_rectf(x, y + topRows, w, h - topRows - bottomRows);
    for (int i = 0; i < topRows; ++i)
        rowIn(top, c, i, topRows, x, y + i, w);
    for (int i = 0; i < bottomRows; ++i)
        rowIn(c, bottom, i, bottomRows, x, y + h - bottomRows + i, w);
}

void outline(int x, int y, int w, int h, Fl_Color toward, Fl_Color c, float weight)
{
    Fl::set_box_color(fl_color_average(toward, c, weight));
    fl_rect(x, y, w, h);
}

void gleamUpFrame(int x, int y, int w, int h, Fl_Color c)
{
    outline(x, y, w, h, FL_BLACK, c, 0.5f);
    outline(x + 1, y + 1, w - 2, h - 2, FL_WHITE, c, 0.5f);
}

void gleamDownFrame(int x, int y, int w, int h, Fl_Color c)
{
    outline(x, y, w, h, FL_BLACK, c, 0.6f);
    outline(x + 1, y + 1, w - 2, h - 2, FL_BLACK, c, 0.2f);
}

void gleamUpBox(int x, int y, int w, int h, Fl_Color c)
{
    gradientBox(x + 2, y + 2, w - 4, h - 4, c, fl_color_average(FL_WHITE, c, 0.5f),
                fl_color_average(FL_BLACK, c, 0.15f));
    gleamUpFrame(x, y, w, h, c);
}

void gleamDownBox(int x, int y, int w, int h, Fl_Color c)
{
    gradientBox(x + 2, y + 2, w - 4, h - 4, c, fl_color_average(FL_BLACK, c, 0.2f),
                fl_color_average(FL_WHITE, c, 0.2f));
    gleamDownFrame(x, y, w, h, c);
}

void gleamThinUpBox(int x, int y, int w, int h, Fl_Color c)
{
    gradientBox(x + 1, y + 1, w - 2, h - 2, c, fl_color_average(FL_WHITE, c, 0.4f),
                fl_color_average(FL_BLACK, c, 0.1f));
    outline(x, y, w, h, FL_BLACK, c, 0.4f);
}

void gleamThinDownBox(int x, int y, int w, int h, Fl_Color c)
{
    gradientBox(x + 1, y + 1, w - 2, h - 2, c, fl_color_average(FL_BLACK, c, 0.15f),
                fl_color_average(FL_WHITE, c, 0.15f));
    outline(x, y, w, h, FL_BLACK, c, 0.5f);
}

} // namespace

Fl_Boxtype fl_define_FL_GLEAM_UP_BOX()
{
    fl_internal_boxtype(_FL_GLEAM_UP_BOX, gleamUpBox);
    fl_internal_boxtype(_FL_GLEAM_DOWN_BOX, gleamDownBox);
    fl_internal_boxtype(_FL_GLEAM_UP_FRAME, gleamUpFrame);
    fl_internal_boxtype(_FL_GLEAM_DOWN_FRAME, gleamDownFrame);
    fl_internal_boxtype(_FL_GLEAM_THIN_UP_BOX, gleamThinUpBox);
    fl_internal_boxtype(_FL_GLEAM_THIN_DOWN_BOX, gleamThinDownBox);
    fl_internal_boxtype(_FL_GLEAM_ROUND_UP_BOX, gleamUpBox);
    fl_internal_boxtype(_FL_GLEAM_ROUND_DOWN_BOX, gleamDownBox);
    fl_internal_boxtype(FL_HOVER_BOX, gleamUpBox);
    fl_internal_boxtype(FL_HOVER_FRAME, gleamUpBox);
    fl_internal_boxtype(FL_ROUND_HOVER_BOX, gleamUpBox);
    fl_internal_boxtype(FL_ROUND_HOVER_FRAME, gleamUpBox);
    return _FL_GLEAM_UP_BOX;
}
