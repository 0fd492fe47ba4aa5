// The "plastic" scheme: the box colour shaded row by row along grey-ramp
// letters, as if lit from above, inside frames drawn the same way. 'R' is
// the box colour itself; later letters lighten it, earlier ones darken it.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/fl_boxtype.h"

namespace {

const char UP_SHADES[] = "RVQNOPQRSTUVWVQ";
const char DOWN_SHADES[] = "STUVWWWVT";
const char THIN_UP_SHADES[] = "RQOQSUWQ";
const char UP_FRAME[] = "IJLM";
const char DOWN_FRAME[] = "LLLLTTRR";

// Boxes smaller than these get the thin box, then a plain narrow one.
constexpr int MIN_FULL = 9;
constexpr int MIN_THIN = 5;

Fl_Color shade(char letter, Fl_Color c)
{
    constexpr int BASE = 'R' - 'A';
    constexpr int TOP = 'X' - 'A';
    const int level = letter - 'A';
    Fl_Color out = c;
    if (level > BASE)
        out = fl_color_average(FL_WHITE, c, 0.6f * float(level - BASE) / float(TOP - BASE));
    else if (level < BASE)
        out = fl_color_average(FL_BLACK, c, 0.6f * float(BASE - level) / float(BASE));
    return Fl::draw_box_active() ? out : fl_inactive(out);
}

// Rows from top to bottom, each in the letter its height falls on.
void shadedRows(int x, int y, int w, int h, const char* shades, Fl_Color c)
{
    if (w <= 0 || h <= 0)
        return;
    const int n = int(std::strlen(shades));
    for (int i = 0; i < h; ++i) {
        fl_color(shade(shades[i * n / h], c));
        fl_xyline(x, y + i, x + w - 1);
    }
}

// Rings from the outside in, four letters each: top, left, bottom, right.
void frame(int x, int y, int w, int h, const char* letters, Fl_Color c)
{
    for (const char* s = letters; s[0] && s[1] && s[2] && s[3] && w > 0 && h > 0; s += 4) {
        fl_color(shade(s[0], c));
        fl_xyline(x, y, x + w - 1);
        fl_color(shade(s[1], c));
        fl_yxline(x, y, y + h - 1);
        fl_color(shade(s[2], c));
        fl_xyline(x, y + h - 1, x + w - 1);
        fl_color(shade(s[3], c));
        fl_yxline(x + w - 1, y, y + h - 1);
        x += 1;
        y += 1;
        w -= 2;
        h -= 2;
    }
}

void narrowBox(int x, int y, int w, int h, Fl_Color c)
{
    Fl::set_box_color(c);
    fl_rectf(x, y, w, h);
    fl_color(shade('I', c));
    fl_rect(x, y, w, h);
}

void plasticThinUpBox(int x, int y, int w, int h, Fl_Color c)
{
    if (w < MIN_THIN || h < MIN_THIN) {
        narrowBox(x, y, w, h, c);
        return;
    }
    shadedRows(x + 1, y + 1, w - 2, h - 2, THIN_UP_SHADES, c);
    frame(x, y, w, h, UP_FRAME, c);
}

void plasticUpFrame(int x, int y, int w, int h, Fl_Color c)
{
    frame(x, y, w, h, UP_FRAME, c);
}

void plasticDownFrame(int x, int y, int w, int h, Fl_Color c)
{
    frame(x, y, w, h, DOWN_FRAME, c);
}

void plasticUpBox(int x, int y, int w, int h, Fl_Color c)
{
    if (w < MIN_FULL || h < MIN_FULL) {
        plasticThinUpBox(x, y, w, h, c);
        return;
    }
    shadedRows(x + 1, y + 1, w - 2, h - 2, UP_SHADES, c);
    frame(x, y, w, h, UP_FRAME, c);
}

void plasticDownBox(int x, int y, int w, int h, Fl_Color c)
{
    if (w < MIN_THIN || h < MIN_THIN) {
        narrowBox(x, y, w, h, c);
        return;
    }
    shadedRows(x + 2, y + 2, w - 4, h - 4, DOWN_SHADES, c);
    frame(x, y, w, h, DOWN_FRAME, c);
}

// An ellipse filled row by row, outlined in the frame's darkest letter.
void plasticRound(int x, int y, int w, int h, const char* shades, Fl_Color c)
{
    if (w <= 0 || h <= 0)
        return;
    const int n = int(std::strlen(shades));
    // The rows below leave the rounded ends to this.
    fl_color(shade(shades[n / 2], c));
    fl_pie(x, y, w, h, 0, 360);
    const double a = w / 2.0;
    const double b = h / 2.0;
    for (int i = 1; i < h - 1; ++i) {
        const double dy = (i + 0.5 - b) / b;
        const double half = a * std::sqrt(std::max(0.0, 1.0 - dy * dy));
        const int x1 = x + int(a - half + 0.5);
        const int x2 = x + int(a + half - 0.5);
        if (x2 < x1)
            continue;
        fl_color(shade(shades[i * n / h], c));
        fl_xyline(x1, y + i, x2);
    }
    fl_color(shade('I', c));
    fl_arc(x, y, w, h, 0, 360);
}

void plasticRoundUpBox(int x, int y, int w, int h, Fl_Color c)
{
    plasticRound(x, y, w, h, UP_SHADES, c);
}

void plasticRoundDownBox(int x, int y, int w, int h, Fl_Color c)
{
    plasticRound(x, y, w, h, DOWN_SHADES, c);
}

} // namespace

Fl_Boxtype fl_define_FL_PLASTIC_UP_BOX()
{
    fl_internal_boxtype(_FL_PLASTIC_UP_BOX, plasticUpBox);
    fl_internal_boxtype(_FL_PLASTIC_DOWN_BOX, plasticDownBox);
    fl_internal_boxtype(_FL_PLASTIC_UP_FRAME, plasticUpFrame);
    fl_internal_boxtype(_FL_PLASTIC_DOWN_FRAME, plasticDownFrame);
    fl_internal_boxtype(_FL_PLASTIC_THIN_UP_BOX, plasticThinUpBox);
    fl_internal_boxtype(_FL_PLASTIC_THIN_DOWN_BOX, plasticDownBox);
    fl_internal_boxtype(_FL_PLASTIC_ROUND_UP_BOX, plasticRoundUpBox);
    fl_internal_boxtype(_FL_PLASTIC_ROUND_DOWN_BOX, plasticRoundDownBox);
    fl_internal_boxtype(FL_HOVER_BOX, plasticUpBox);
    fl_internal_boxtype(FL_HOVER_FRAME, plasticUpBox);
    fl_internal_boxtype(FL_ROUND_HOVER_BOX, plasticRoundUpBox);
    fl_internal_boxtype(FL_ROUND_HOVER_FRAME, plasticRoundUpBox);
    return _FL_PLASTIC_UP_BOX;
}
