// Round boxes of the plain look: a stadium (half circles joined by straight
// sides, a circle when square), filled with the box colour and edged with
// grey-ramp arcs, light above and left of a raised box, dark below and right.
#include "thinclient/gui/fltk/fl_round_box.h"

#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/fl_boxtype.h"

namespace {

enum Part { FILL, UPPER_LEFT, LOWER_RIGHT, CLOSED };

// One part of the stadium inscribed in x, y, w, h. The arcs of the edge
// parts meet at 45 and 225 degrees.
void stadium(int x, int y, int w, int h, Part part)
{
    if (w <= 0 || h <= 0)
        return;
    if (w >= h) {
        const int d = h;
        const int left = x;
        const int right = x + w - d;
        const int x1 = x + d / 2;
        const int x2 = x + w - 1 - d / 2;
        switch (part) {
        case FILL:
            fl_pie(left, y, d, d, 90, 180);
            fl_pie(right, y, d, d, 270, 180);
            if (x2 >= x1)
                fl_rectf(x1, y, x2 - x1 + 1, h);
            break;
        case UPPER_LEFT:
            fl_arc(right, y, d, d, 45, 45);
            if (x2 >= x1)
                fl_xyline(x1, y, x2);
            fl_arc(left, y, d, d, 90, 135);
            break;
        case LOWER_RIGHT:
            fl_arc(left, y, d, d, 225, 45);
            if (x2 >= x1)
                fl_xyline(x1, y + h - 1, x2);
            fl_arc(right, y, d, d, 270, 135);
            break;
        case CLOSED:
            stadium(x, y, w, h, UPPER_LEFT);
            stadium(x, y, w, h, LOWER_RIGHT);
            break;
        }
        return;
    }
    const int d = w;
    const int top = y;
    const int bottom = y + h - d;
    const int y1 = y + d / 2;
    const int y2 = y + h - 1 - d / 2;
    switch (part) {
    case FILL:
        fl_pie(x, top, d, d, 0, 180);
        fl_pie(x, bottom, d, d, 180, 180);
        fl_rectf(x, y1, w, y2 - y1 + 1);
        break;
    case UPPER_LEFT:
        fl_arc(x, top, d, d, 45, 135);
        fl_yxline(x, y1, y2);
        fl_arc(x, bottom, d, d, 180, 45);
        break;
    case LOWER_RIGHT:
        fl_arc(x, bottom, d, d, 225, 135);
        fl_yxline(x + w - 1, y1, y2);
        fl_arc(x, top, d, d, 0, 45);
        break;
    case CLOSED:
        stadium(x, y, w, h, UPPER_LEFT);
        stadium(x, y, w, h, LOWER_RIGHT);
        break;
    }
}

void edge(int x, int y, int w, int h, int inset, Part part, char letter)
{
    fl_color(fl_gray_ramp()[int(letter)]);
    stadium(x + inset, y + inset, w - 2 * inset, h - 2 * inset, part);
}

void roundBox(int x, int y, int w, int h, Fl_Color c, const char* shades)
{
    Fl::set_box_color(c);
    stadium(x + 2, y + 2, w - 4, h - 4, FILL);
    edge(x, y, w, h, 2, UPPER_LEFT, shades[0]);
    edge(x, y, w, h, 2, LOWER_RIGHT, shades[1]);
    edge(x, y, w, h, 1, UPPER_LEFT, shades[2]);
    edge(x, y, w, h, 1, LOWER_RIGHT, shades[3]);
    edge(x, y, w, h, 0, CLOSED, 'A');
}

} // namespace

void fl_round_up_box(int x, int y, int w, int h, Fl_Color c)
{
    roundBox(x, y, w, h, c, "UHWN");
}

void fl_round_down_box(int x, int y, int w, int h, Fl_Color c)
{
    roundBox(x, y, w, h, c, "HSNW");
}

Fl_Boxtype fl_define_FL_ROUND_UP_BOX()
{
    fl_internal_boxtype(_FL_ROUND_DOWN_BOX, fl_round_down_box);
    fl_internal_boxtype(_FL_ROUND_UP_BOX, fl_round_up_box);
    return _FL_ROUND_UP_BOX;
}
