#include "thinclient/gui/widgets/fl_vuro_slider.h"

#include <algorithm>
#include <cmath>

#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"

namespace {

struct Hsl {
    double h = 0;
    double s = 0;
    double l = 0;
};

// Hue in whole degrees, saturation and lightness in whole percent.
Hsl toHsl(Fl_Color c)
{
    const double r = ((c >> 24) & 0xFF) / 255.0;
    const double g = ((c >> 16) & 0xFF) / 255.0;
    const double b = ((c >> 8) & 0xFF) / 255.0;
    const double mx = std::max({r, g, b});
    const double mn = std::min({r, g, b});
    Hsl out;
    const double l = (mx + mn) / 2;
    out.l = std::round(l * 100);
    if (mx == mn)
        return out;
    const double d = mx - mn;
    const double s = l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
    double h;
    if (mx == r)
        h = (g - b) / d + (g < b ? 6 : 0);
    else if (mx == g)
        h = (b - r) / d + 2;
    else
        h = (r - g) / d + 4;
    out.h = std::round(h * 60);
    out.s = std::round(s * 100);
    return out;
}

double hueChannel(double p, double q, double t)
{
    if (t < 0)
        t += 1;
    if (t > 1)
        t -= 1;
    if (t < 1.0 / 6)
        return p + (q - p) * 6 * t;
    if (t < 0.5)
        return q;
    if (t < 2.0 / 3)
        return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

Fl_Color fromHsl(const Hsl& c)
{
    const double h = c.h / 360;
    const double s = c.s / 100;
    const double l = c.l / 100;
    double r = l;
    double g = l;
    double b = l;
    if (s != 0) {
        const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
        const double p = 2 * l - q;
        r = hueChannel(p, q, h + 1.0 / 3);
        g = hueChannel(p, q, h);
        b = hueChannel(p, q, h - 1.0 / 3);
    }
    auto channel = [](double v) { return unsigned(std::clamp(std::lround(v * 255), 0L, 255L)); };
    return (channel(r) << 24) | (channel(g) << 16) | (channel(b) << 8);
}

Fl_Color shiftLightness(Fl_Color c, double points)
{
    Hsl hsl = toHsl(c);
    hsl.l += points;
    return fromHsl(hsl);
}

} // namespace

FL_Vuro_Slider::FL_Vuro_Slider(int x, int y, int w, int h, const char* label) : Fl_Slider(x, y, w, h, label)
{
    type(FL_HOR_SLIDER);
    box(FL_FLAT_BOX);
    slider_size(0.05);
}

Fl_Color FL_Vuro_Slider::makeDarker(Fl_Color c)
{
    return shiftLightness(c, -10);
}

Fl_Color FL_Vuro_Slider::makeBrighten(Fl_Color c)
{
    return shiftLightness(c, 10);
}

int FL_Vuro_Slider::handle(int event)
{
    switch (event) {
    case FL_ENTER:
        hover = 1;
        break;
    case FL_LEAVE:
        hover = 0;
        break;
    case FL_PUSH:
        pushed = 1;
        break;
    case FL_RELEASE:
        pushed = 0;
        break;
    case FL_MOUSEWHEEL:
        if (Fl::event_inside(this)) {
            // One unit a notch, whatever the step and the range say.
            value(value() + (Fl::event_dy() < 0 ? 1 : -1));
            do_callback(this, user_data());
            return 1;
        }
        break;
    default:
        break;
    }
    return Fl_Slider::handle(event);
}

void FL_Vuro_Slider::draw()
{
    if (damage() & FL_DAMAGE_ALL)
        draw_box();
    draw(x() + Fl::box_dx(box()), y() + Fl::box_dy(box()), w() - Fl::box_dw(box()), h() - Fl::box_dh(box()));
}

void FL_Vuro_Slider::draw(int X, int Y, int W, int H)
{
    double f = 0.5;
    if (minimum() != maximum())
        f = std::clamp((value() - minimum()) / (maximum() - minimum()), 0.0, 1.0);
    const bool horizontal = type() == FL_HOR_SLIDER;
    const bool vertical = type() == FL_VERT_SLIDER;
    if (horizontal) {
        thumbHeight = H;
        thumbWidth = int(W * slider_size() + 0.5);
        thumbPosition = int(f * (W - thumbWidth) + 0.5);
    } else if (vertical) {
        thumbWidth = W;
        thumbHeight = int(H * slider_size() + 0.5);
        thumbPosition = int(f * (H - thumbHeight) + 0.5);
    }
    draw_bg(X, Y, W, H);
    if (!horizontal && !vertical)
        return;
    fl_color(pushed ? thumbPushedColor : hover ? thumbHoverColor : thumbColor);
    if (horizontal)
        fl_rectf(X + thumbPosition, Y, thumbWidth, thumbHeight);
    else
        fl_rectf(X, Y + thumbPosition, thumbWidth, thumbHeight);
}

void FL_Vuro_Slider::draw_bg(int X, int Y, int W, int H)
{
    fl_push_clip(X, Y, W, H);
    draw_box();
    const int t = trackThickness;
    const int half = t / 2;
    const int quarter = half / 2;
    const Fl_Color before = pushed ? trackPushedColor : hover ? trackHoverColor : trackColor;
    if (type() == FL_HOR_SLIDER) {
        fl_color(before);
        fl_rectf(X, Y + H / 2 - half, thumbPosition + 2, t);
        fl_color(trackColor);
        const int start = thumbPosition + thumbWidth - 2;
        fl_rectf(X + start, Y + H / 2 - quarter, W - start, t / 2);
    } else if (type() == FL_VERT_SLIDER) {
        fl_color(before);
        fl_rectf(X + W / 2 - half, Y, t, thumbPosition + 2);
        fl_color(trackColor);
        const int start = thumbPosition + thumbHeight - 2;
        fl_rectf(X + W / 2 - quarter, Y + start, t / 2, H - start);
    }
    fl_pop_clip();
}
