#include "thinclient/gui/fltk/FL/Fl_Light_Button.H"

#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"

namespace {

// Only the "gtk+" and "plastic" schemes change these drawings.
bool schemeIs(const char* name)
{
    return Fl::is_scheme(name) != 0;
}

void drawCheckMark(int x, int y, int W, Fl_Color col)
{
    fl_color(col);
    const int tx = x + 3;
    const int tw = W - 6;
    const int d1 = tw / 3;
    const int d2 = tw - d1;
    const int ty = y + (W + d2) / 2 - d1 - 2;
    for (int n = 0; n < 3; ++n) {
        fl_line(tx, ty + n, tx + d1, ty + n + d1);
        fl_line(tx + d1, ty + n + d1, tx + tw - 1, ty + n + d1 - d2 + 1);
    }
}

} // namespace

Fl_Light_Button::Fl_Light_Button(int x, int y, int w, int h, const char* label) : Fl_Button(x, y, w, h, label)
{
    type(FL_TOGGLE_BUTTON);
    selection_color(FL_YELLOW);
    align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
}

int Fl_Light_Button::handle(int event)
{
    if (event == FL_RELEASE && box())
        redraw();
    return Fl_Button::handle(event);
}

void Fl_Light_Button::draw()
{
    if (box())
        draw_box(this == Fl::pushed() ? fl_down(box()) : box(), color());
    Fl_Color col = value() ? (active_r() ? selection_color() : fl_inactive(selection_color())) : color();

    const int W = labelsize();
    const int bx = Fl::box_dx(box());
    const int dx = bx + 2;
    const int dy = (h() - W) / 2;
    int lx;

    if (down_box()) {
        switch (down_box()) {
        case FL_DOWN_BOX:
        case FL_UP_BOX:
        case _FL_PLASTIC_DOWN_BOX:
        case _FL_PLASTIC_UP_BOX:
            draw_box(down_box(), x() + dx, y() + dy, W, W, FL_BACKGROUND2_COLOR);
            if (value())
                drawCheckMark(x() + dx, y() + dy, W, schemeIs("gtk+") ? FL_SELECTION_COLOR : col);
            break;
        case _FL_ROUND_DOWN_BOX:
        case _FL_ROUND_UP_BOX:
            draw_box(down_box(), x() + dx, y() + dy, W, W, FL_BACKGROUND2_COLOR);
            if (value()) {
                int tW = (W - Fl::box_dw(down_box())) / 2 + 1;
                if ((W - tW) & 1)
                    ++tW;
                const int tdx = dx + (W - tW) / 2;
                const int tdy = dy + (W - tW) / 2;
                const bool gtk = schemeIs("gtk+");
                if (gtk) {
                    fl_color(FL_SELECTION_COLOR);
                    --tW;
                    fl_pie(x() + tdx - 1, y() + tdy - 1, tW + 3, tW + 3, 0.0, 360.0);
                    fl_color(fl_color_average(FL_WHITE, FL_SELECTION_COLOR, 0.2f));
                } else {
                    fl_color(col);
                }
                // Small dots are built of rectangles, which stay round at
                // sizes where a pie would be a blot.
                switch (tW) {
                case 6:
                    fl_rectf(x() + tdx + 2, y() + tdy, tW - 4, tW);
                    fl_rectf(x() + tdx + 1, y() + tdy + 1, tW - 2, tW - 2);
                    fl_rectf(x() + tdx, y() + tdy + 2, tW, tW - 4);
                    break;
                case 5:
                case 4:
                case 3:
                    fl_rectf(x() + tdx + 1, y() + tdy, tW - 2, tW);
                    fl_rectf(x() + tdx, y() + tdy + 1, tW, tW - 2);
                    break;
                case 2:
                case 1:
                    fl_rectf(x() + tdx, y() + tdy, tW, tW);
                    break;
                default:
                    fl_pie(x() + tdx, y() + tdy, tW, tW, 0.0, 360.0);
                    break;
                }
                if (gtk) {
                    fl_color(fl_color_average(FL_WHITE, FL_SELECTION_COLOR, 0.5f));
                    // From 60 to 180 degrees: the driver takes the sweep.
                    fl_arc(x() + tdx, y() + tdy, tW + 1, tW + 1, 60.0, 120.0);
                }
            }
            break;
        default:
            draw_box(down_box(), x() + dx, y() + dy, W, W, col);
            break;
        }
        lx = dx + W + 2;
    } else {
        // The light: a narrow bar beside the label.
        const int hh = h() - 2 * dy - 2;
        const int ww = W / 2 + 1;
        int xx = dx;
        if (w() < ww + 2 * xx)
            xx = (w() - ww) / 2;
        if (schemeIs("plastic")) {
            col = active_r() ? selection_color() : fl_inactive(selection_color());
            fl_color(value() ? col : fl_color_average(col, FL_BLACK, 0.5f));
            fl_pie(x() + xx, y() + dy + 1, ww, hh, 0, 360);
        } else {
            draw_box(FL_THIN_DOWN_BOX, x() + xx, y() + dy + 1, ww, hh, col);
        }
        lx = dx + ww + 2;
    }
    draw_label(x() + lx, y(), w() - lx - bx, h());
    if (Fl::focus() == this)
        draw_focus();
}
