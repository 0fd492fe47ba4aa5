#include "thinclient/gui/fltk/FL/Fl_Slider.H"

#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"

int Fl_Slider::offcenter = 0;

Fl_Slider::Fl_Slider(int x, int y, int w, int h, const char* label) : Fl_Valuator(x, y, w, h, label)
{
    box(FL_DOWN_BOX);
}

Fl_Slider::Fl_Slider(uchar t, int x, int y, int w, int h, const char* label) : Fl_Valuator(x, y, w, h, label)
{
    type(t);
    box(t == FL_HOR_NICE_SLIDER || t == FL_VERT_NICE_SLIDER ? FL_FLAT_BOX : FL_DOWN_BOX);
}

void Fl_Slider::slider_size(double v)
{
    if (v < 0)
        v = 0;
    if (v > 1)
        v = 1;
    if (slider_size_ != float(v)) {
        slider_size_ = float(v);
        damage(FL_DAMAGE_EXPOSE);
    }
}

void Fl_Slider::bounds(double a, double b)
{
    if (minimum() != a || maximum() != b) {
        Fl_Valuator::bounds(a, b);
        damage(FL_DAMAGE_EXPOSE);
    }
}

int Fl_Slider::scrollvalue(int pos, int size, int first, int total)
{
    step(1, 1);
    if (pos + size > first + total)
        total = pos + size - first;
    slider_size(size >= total ? 1.0 : double(size) / double(total));
    bounds(first, total - size + first);
    return value(pos);
}

double Fl_Slider::fraction() const
{
    if (maximum() == minimum())
        return 0.5;
    double val = (value() - minimum()) / (maximum() - minimum());
    if (val > 1.0)
        val = 1.0;
    else if (val < 0.0)
        val = 0.0;
    return val;
}

void Fl_Slider::draw_bg(int X, int Y, int W, int H)
{
    fl_push_clip(X, Y, W, H);
    draw_box();
    fl_pop_clip();
    const Fl_Color groove = active_r() ? FL_FOREGROUND_COLOR : FL_INACTIVE_COLOR;
    if (type() == FL_VERT_NICE_SLIDER)
        draw_box(FL_THIN_DOWN_BOX, X + W / 2 - 2, Y, 4, H, groove);
    else if (type() == FL_HOR_NICE_SLIDER)
        draw_box(FL_THIN_DOWN_BOX, X, Y + H / 2 - 2, W, 4, groove);
}

void Fl_Slider::draw(int X, int Y, int W, int H)
{
    const double val = fraction();
    const int ww = horizontal() ? W : H;
    int xx;
    int S;
    if (fillType()) {
        S = int(val * ww + .5);
        if (minimum() > maximum()) {
            S = ww - S;
            xx = ww - S;
        } else {
            xx = 0;
        }
    } else {
        S = int(slider_size_ * ww + .5);
        int T = (horizontal() ? H : W) / 2 + 1;
        if (niceType())
            T += 4;
        if (S < T)
            S = T;
        xx = int(val * (ww - S) + .5);
    }

    int xsl, ysl, wsl, hsl;
    if (horizontal()) {
        xsl = X + xx;
        wsl = S;
        ysl = Y;
        hsl = H;
    } else {
        ysl = Y + xx;
        hsl = S;
        xsl = X;
        wsl = W;
    }

    draw_bg(X, Y, W, H);

    Fl_Boxtype box1 = slider();
    if (!box1) {
        box1 = Fl_Boxtype(box() & ~1);
        if (!box1)
            box1 = FL_UP_BOX;
    }
    if (type() == FL_VERT_NICE_SLIDER) {
        draw_box(box1, xsl, ysl, wsl, hsl, FL_BACKGROUND_COLOR);
        const int d = (hsl - 4) / 2;
        draw_box(FL_THIN_DOWN_BOX, xsl + 2, ysl + d, wsl - 4, hsl - 2 * d, selection_color());
    } else if (type() == FL_HOR_NICE_SLIDER) {
        draw_box(box1, xsl, ysl, wsl, hsl, FL_BACKGROUND_COLOR);
        const int d = (wsl - 4) / 2;
        draw_box(FL_THIN_DOWN_BOX, xsl + d, ysl + 2, wsl - 2 * d, hsl - 4, selection_color());
    } else {
        if (wsl > 0 && hsl > 0)
            draw_box(box1, xsl, ysl, wsl, hsl, selection_color());
        const int length = horizontal() ? wsl : hsl;
        const int thickness = horizontal() ? hsl : wsl;
        if (!fillType() && Fl::is_scheme("gtk+") && length > thickness + 8) {
            // Three ridges across the middle of the knob to grip it by.
            const int cx = xsl + wsl / 2;
            const int cy = ysl + hsl / 2;
            const int d = (thickness - 8) / 2;
            const Fl_Color shades[] = {fl_color_average(selection_color(), FL_BLACK, 0.67f),
                                       fl_color_average(selection_color(), FL_WHITE, 0.67f)};
            for (int shade = 0; shade < 2; ++shade) {
                fl_color(shades[shade]);
                for (int i = -1; i <= 1; ++i) {
                    if (horizontal()) {
                        const int lx = cx + 6 * i + shade;
                        fl_line(lx + d, cy - d, lx - d, cy + d);
                    } else {
                        const int ly = cy + 6 * i + shade;
                        fl_line(cx - d, ly + d, cx + d, ly - d);
                    }
                }
            }
        }
    }

    draw_label(xsl, ysl, wsl, hsl);
    if (Fl::focus() == this) {
        if (fillType())
            draw_focus();
        else
            draw_focus(box1, xsl, ysl, wsl, hsl);
    }
}

void Fl_Slider::draw()
{
    if (damage() & FL_DAMAGE_ALL)
        draw_box();
    draw(x() + Fl::box_dx(box()), y() + Fl::box_dy(box()), w() - Fl::box_dw(box()), h() - Fl::box_dh(box()));
}

int Fl_Slider::handle(int event, int X, int Y, int W, int H)
{
    switch (event) {
    case FL_PUSH: {
        Fl_Widget_Tracker wp(this);
        if (!Fl::event_inside(X, Y, W, H))
            return 0;
        handle_push();
        if (wp.deleted())
            return 1;
    }
        [[fallthrough]];
    case FL_DRAG: {
        const double val = fraction();
        int ww;
        int mx;
        if (horizontal()) {
            ww = W;
            mx = Fl::event_x() - X;
        } else {
            ww = H;
            mx = Fl::event_y() - Y;
        }
        // Every type takes its knob length from the slider size alone: the
        // client's slider draws its knob that long.
        const int S = int(slider_size_ * ww + .5);
        if (S >= ww)
            return 0;
        if (event == FL_PUSH) {
            const int xx = int(val * (ww - S) + .5);
            offcenter = mx - xx;
            if (offcenter < 0) {
                offcenter = 0;
            } else if (offcenter > S) {
                offcenter = S;
            } else {
                // On the knob: it stays until the pointer moves.
                return 1;
            }
        }
        int xx = mx - offcenter;
        if (xx < 0) {
            xx = 0;
            offcenter = mx;
            if (offcenter < 0)
                offcenter = 0;
        } else if (xx > ww - S) {
            xx = ww - S;
            offcenter = mx - xx;
            if (offcenter > S)
                offcenter = S;
        }
        const double v = round(xx * (maximum() - minimum()) / (ww - S) + minimum());
        if (event == FL_PUSH && v == value())
            offcenter = S / 2;
        handle_drag(clamp(v));
        return 1;
    }
    case FL_RELEASE:
        handle_release();
        return 1;
    case FL_KEYBOARD: {
        Fl_Widget_Tracker wp(this);
        int steps;
        switch (Fl::event_key()) {
        case FL_Up:
            if (horizontal())
                return 0;
            steps = -1;
            break;
        case FL_Down:
            if (horizontal())
                return 0;
            steps = 1;
            break;
        case FL_Left:
            if (!horizontal())
                return 0;
            steps = -1;
            break;
        case FL_Right:
            if (!horizontal())
                return 0;
            steps = 1;
            break;
        default:
            return 0;
        }
        handle_push();
        if (wp.deleted())
            return 1;
        handle_drag(clamp(increment(value(), steps)));
        if (wp.deleted())
            return 1;
        handle_release();
        return 1;
    }
    case FL_FOCUS:
    case FL_UNFOCUS:
        if (Fl::option(Fl::OPTION_VISIBLE_FOCUS)) {
            redraw();
            return 1;
        }
        return 0;
    case FL_ENTER:
    case FL_LEAVE:
        return 1;
    default:
        return 0;
    }
}

int Fl_Slider::handle(int event)
{
    if (event == FL_PUSH && Fl::option(Fl::OPTION_VISIBLE_FOCUS)) {
        Fl::focus(this);
        redraw();
    }
    return handle(event, x() + Fl::box_dx(box()), y() + Fl::box_dy(box()), w() - Fl::box_dw(box()),
                  h() - Fl::box_dh(box()));
}
