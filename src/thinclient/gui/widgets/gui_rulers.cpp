#include "thinclient/gui/widgets/gui_rulers.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/gui_draw_helpers.h"

namespace gui {

namespace {

constexpr unsigned SeparatorColor = 0xD3D3D300u;
constexpr unsigned MarkColor = 0x3399FF00u;

int heightOf(int font, int size)
{
    fl_font(font, size);
    return fl_height();
}

} // namespace

int rulersLabelStep(double scale, int minPixels)
{
    if (!(scale > 0))
        return 0;
    int step = 0;
    while (std::lround(scale * step) <= minPixels)
        step += 10;
    return step;
}

Rulers::Rulers() : Group(nullptr, ws320x240)
{
    thickness = heightOf(0, 8);
    relayout();
}

void Rulers::rulersFont(int font, int size)
{
    _rulersFont = font;
    rulersFontSize = size;
    updateRulersSize();
}

void Rulers::updateRulersSize()
{
    thickness = heightOf(_rulersFont, rulersFontSize);
    relayout();
}

int Rulers::client_dx() const
{
    return Group::client_dx() + thickness;
}

int Rulers::client_dy() const
{
    return Group::client_dy() + thickness;
}

int Rulers::client_dw() const
{
    return Group::client_dw() + thickness;
}

int Rulers::client_dh() const
{
    return Group::client_dh() + thickness;
}

void Rulers::layout()
{
    Group::layout();
}

void Rulers::draw()
{
    Group::draw();
    drawRulers();
}

void Rulers::drawRulers()
{
    const int L = x() + Group::client_dx();
    const int T = y() + Group::client_dy();
    const int W = w() - Group::client_dw();
    const int H = h() - Group::client_dh();
    const int R = L + W;
    const int B = T + H;
    const int t = thickness;

    fl_push_clip(L, T, W, H);
    fl_font(labelfont(), labelsize());
    const int m = int(std::lround(2 * fl_width("-493")));
    const int S = rulersLabelStep(scale, m);

    Lines lines;
    lines.online = true;
    const int ticks = lines.addLayer(tickColor);
    const int separators = lines.addLayer(SeparatorColor);
    const double half = S / 2.0;
    const double small = S / 10.0;
    const bool smallTicks = small * scale >= 2;
    const int smallReach = 3 * t / 32;
    const int mediumReach = 5 * t / 32;
    auto xAt = [&](double v) { return int(std::lround((v - originX) * scale)) + L + t; };
    auto yAt = [&](double v) { return int(std::lround((v - originY) * scale)) + T + t; };
    double firstX = 0;
    double firstY = 0;
    double lastX = 0;
    double lastY = 0;

    if (S > 0) {
        firstX = std::round(originX / half) * half;
        lastX = W / scale + originX;
        const int cy = T + t / 2;
        if (smallTicks)
            for (double v = firstX; v <= lastX; v += small)
                lines.addLine(ticks, xAt(v), cy - smallReach, xAt(v), cy + smallReach);
        for (double v = firstX; v <= lastX; v += half)
            lines.addLine(ticks, xAt(v), cy - mediumReach, xAt(v), cy + mediumReach);
        for (double v = firstX + S; v <= lastX; v += S)
            lines.addLine(ticks, xAt(v), T, xAt(v), T + smallReach + 1);

        firstY = std::round(originY / half) * half;
        lastY = H / scale + originY;
        const int cx = L + t / 2;
        if (smallTicks)
            for (double v = firstY; v <= lastY; v += small)
                lines.addLine(ticks, cx - smallReach, yAt(v), cx + smallReach, yAt(v));
        for (double v = firstY; v <= lastY; v += half)
            lines.addLine(ticks, cx - mediumReach, yAt(v), cx + mediumReach, yAt(v));
        for (double v = firstY + S; v <= lastY; v += S)
            lines.addLine(ticks, L, yAt(v), L + smallReach + 2, yAt(v));
    }
    lines.addLine(separators, L + t, T + t, R, T + t);
    lines.addLine(separators, L + t, T + t, L + t, B - t);

    fl_color(backgroundColor);
    fl_rectf(L, T, W, t);
    fl_rectf(L, T + t, t, H - t);
    lines.draw();

    if (S > 0) {
        const int descent = fl_descent();
        const int fontHeight = fl_height();
        char text[32];
        for (double v = firstX + S; v <= lastX; v += S) {
            const int n = std::snprintf(text, sizeof text, "%ld", std::lround(v));
            const double tw = fl_width(text, n);
            const int left = xAt(v) - int(std::lround(tw / 2));
            if (left + tw > R + 2)
                break;
            fl_color(backgroundColor);
            fl_rectf(left, T + 1, int(std::lround(tw)), t - 2);
            fl_color(tickColor);
            fl_draw(text, n, left, T + t - descent + 1);
        }
        for (double v = firstY + S; v <= lastY; v += S) {
            const int n = std::snprintf(text, sizeof text, "%ld", std::lround(v));
            const double tw = fl_width(text, n);
            const int y = yAt(v);
            const int anchorY = y + int(std::lround(fontHeight - descent + tw / 2 + 1));
            if (anchorY > B + 2)
                break;
            fl_color(backgroundColor);
            fl_rectf(L + 2, y - int(std::lround(tw / 2)), t - 3, int(std::lround(tw)));
            fl_color(tickColor);
            fl_draw(-90, text, n, L - 1, anchorY);
        }
    }

    fl_color(MarkColor);
    fl_rectf(Fl::event_x() - 1, T, 2, t);
    fl_rectf(L, Fl::event_y() - 1, t, 2);
    fl_pop_clip();
}

} // namespace gui
