// The driver's clip stack and its lines, rectangles, polygons and points.

#include <algorithm>

#include <SDL_rect.h>

#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/Fl_Device.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/paint_painter.h"

namespace {

// Thirty-one entries can be pushed above the initial one.
constexpr int LastPushableTop = Fl_Graphics_Driver::region_stack_max - 2;

} // namespace

void Fl_Graphics_Driver::applyClip()
{
    ++clipStateNumber;
    if (const SDL_Rect* r = clipStack[clipTop])
        paint::draw->clip(r->x, r->y, r->w, r->h);
    else
        paint::draw->unclip();
}

void Fl_Graphics_Driver::push_clip(int x, int y, int w, int h)
{
    Fl_Region region = nullptr;
    if ((w > 0 || h > 0) && w >= 0 && h >= 0) {
        region = XRectangleRegion(x, y, w, h);
        if (const SDL_Rect* current = clipStack[clipTop]) {
            SDL_Rect both{};
            SDL_IntersectRect(current, region, &both);
            // Disjoint rectangles leave an empty region, which hides everything.
            both.w = std::max(both.w, 0);
            both.h = std::max(both.h, 0);
            *region = both;
        }
    }
    if (clipTop > LastPushableTop) {
        Fl::warning("fl_push_clip: clip stack overflow!\n");
        XDestroyRegion(region);
    } else {
        clipStack[++clipTop] = region;
    }
    applyClip();
}

void Fl_Graphics_Driver::push_no_clip()
{
    if (clipTop > LastPushableTop)
        Fl::warning("fl_push_no_clip: clip stack overflow!\n");
    else
        clipStack[++clipTop] = nullptr;
    applyClip();
}

void Fl_Graphics_Driver::pop_clip()
{
    if (clipTop < 1) {
        Fl::warning("fl_pop_clip: clip stack underflow!\n");
    } else {
        XDestroyRegion(clipStack[clipTop]);
        clipStack[clipTop--] = nullptr;
    }
    applyClip();
}

void Fl_Graphics_Driver::restore_clip()
{
    applyClip();
}

void Fl_Graphics_Driver::clip_region(Fl_Region r)
{
    Fl_Region old = clipStack[clipTop];
    if (old != r)
        XDestroyRegion(old);
    clipStack[clipTop] = r;
    applyClip();
}

int Fl_Graphics_Driver::not_clipped(int x, int y, int w, int h)
{
    if (x + w <= 0 || y + h <= 0)
        return 0;
    const SDL_Rect* r = clipStack[clipTop];
    if (!r)
        return 1;
    return x + w >= r->x && y + h >= r->y && r->x + r->w >= x && r->y + r->h >= y;
}

int Fl_Graphics_Driver::clip_box(int x, int y, int w, int h, int& X, int& Y, int& W, int& H)
{
    X = x;
    Y = y;
    W = w;
    H = h;
    const SDL_Rect* r = clipStack[clipTop];
    if (!r)
        return 0;
    X = std::max(r->x, x);
    W = std::min(r->x + r->w, x + w) - X;
    Y = std::max(r->y, y);
    H = std::min(r->y + r->h, y + h) - Y;
    if (W <= 0 || H <= 0)
        return 2;
    return X == x && Y == y && W == w && H == h ? 0 : 1;
}

void Fl_Graphics_Driver::rect(int x, int y, int w, int h)
{
    if (w <= 0 || h <= 0)
        return;
    paint::draw->rect(SDL_Rect{x, y, w, h});
}

void Fl_Graphics_Driver::rectf(int x, int y, int w, int h)
{
    if (w <= 0 || h <= 0)
        return;
    paint::draw->fillRect(SDL_Rect{x, y, w, h});
}

void Fl_Graphics_Driver::xyline(int x, int y, int x1)
{
    paint::draw->line(x, y, x1, y);
}

void Fl_Graphics_Driver::xyline(int x, int y, int x1, int y2)
{
    const SDL_Point points[] = {{x, y}, {x1, y}, {x1, y2}};
    paint::draw->polylineStrip(points, 3);
}

void Fl_Graphics_Driver::xyline(int x, int y, int x1, int y2, int x3)
{
    const SDL_Point points[] = {{x, y}, {x1, y}, {x1, y2}, {x3, y2}};
    paint::draw->polylineStrip(points, 4);
}

void Fl_Graphics_Driver::yxline(int x, int y, int y1)
{
    paint::draw->line(x, y, x, y1);
}

void Fl_Graphics_Driver::yxline(int x, int y, int y1, int x2)
{
    const SDL_Point points[] = {{x, y}, {x, y1}, {x2, y1}};
    paint::draw->polylineStrip(points, 3);
}

void Fl_Graphics_Driver::yxline(int x, int y, int y1, int x2, int y3)
{
    const SDL_Point points[] = {{x, y}, {x, y1}, {x2, y1}, {x2, y3}};
    paint::draw->polylineStrip(points, 4);
}

void Fl_Graphics_Driver::line(int x, int y, int x1, int y1)
{
    paint::draw->line(x, y, x1, y1);
}

void Fl_Graphics_Driver::line(int x, int y, int x1, int y1, int x2, int y2)
{
    const SDL_Point points[] = {{x, y}, {x1, y1}, {x2, y2}};
    paint::draw->polylineStrip(points, 3);
}

void Fl_Graphics_Driver::loop(int x0, int y0, int x1, int y1, int x2, int y2)
{
    const SDL_Point points[] = {{x0, y0}, {x1, y1}, {x2, y2}};
    paint::draw->polylineLoop(points, 3);
}

void Fl_Graphics_Driver::loop(int x0, int y0, int x1, int y1, int x2, int y2, int x3, int y3)
{
    const SDL_Point points[] = {{x0, y0}, {x1, y1}, {x2, y2}, {x3, y3}};
    paint::draw->polylineLoop(points, 4);
}

void Fl_Graphics_Driver::polygon(int x0, int y0, int x1, int y1, int x2, int y2)
{
    int points[] = {x0, y0, x1, y1, x2, y2};
    paint::draw->primitive(paint::TriangleStrip, points, 3, 0, 0);
    paint::draw->primitive(paint::LineLoop, points, 3, 0, 0);
}

void Fl_Graphics_Driver::polygon(int x0, int y0, int x1, int y1, int x2, int y2, int x3, int y3)
{
    int points[] = {x0, y0, x1, y1, x2, y2, x0, y0, x2, y2, x3, y3};
    paint::draw->primitive(paint::Triangles, points, 6, 0, 0);
}

void Fl_Graphics_Driver::point(int x, int y)
{
    paint::draw->point(x, y);
}

void Fl_Graphics_Driver::rounded_rect(int x, int y, int w, int h, Fl_Color colour, int percent)
{
    color(colour);
    const int o = std::min(w, h) * percent / 200;
    const int t = 2 * o;
    pie(x, y, t, t, 90, 90);
    pie(x + w - t, y, t, t, 0, 90);
    pie(x + w - t, y + h - t, t, t, 0, -90);
    pie(x, y + h - t, t, t, 180, 90);
    rectf(x + o, y, w - t, o);
    rectf(x + w - o, y + o, o, h - t);
    rectf(x + o, y + h - o, w - t, o);
    rectf(x, y + o, o, h - t);
    rectf(x + o, y + o, w - t, h - t);
}

void Fl_Graphics_Driver::rounded_rect(int x, int y, int w, int h, int radius)
{
    const int r = int(std::min(double(radius), 0.5 * std::min(w, h)));
    const int d = 2 * r;
    arc(x, y, d, d, 90.0, 90.0);
    arc(x + w - d, y, d, d, 0.0, 90.0);
    arc(x + w - d, y + h - d, d, d, 0.0, -90.0);
    arc(x, y + h - d, d, d, 180.0, 90.0);
    line(x + r + 1, y, x + w - r + 1, y);
    line(x + w - 1, y + r, x + w - 1, y + h - r);
    line(x + r, y + h - 1, x + w - r, y + h - 1);
    line(x, y + r, x, y + h - r);
}

// Nothing in the program calls the two below. They keep their geometry; the
// colours are weighted averages with weights between 0 and 1: the shadow
// darkens as percent grows, and the press leaves its dark edge colour current
// after passing through the light one.
void Fl_Graphics_Driver::button_shadow(int x, int y, int w, int h, int radius, int percent)
{
    const float weight = float(std::clamp(percent, 0, 100)) / 100.0f;
    color(fl_color_average(FL_BLACK, FL_WHITE, weight));
    if (radius > 0)
        rounded_rect(x, y, w + 2, h + 3, color(), radius);
    else
        rectf(x, y, w + 2, h + 3);
}

void Fl_Graphics_Driver::animate_button_press(int x, int y, int w, int h, int radius)
{
    const Fl_Color press = fl_color_average(FL_BACKGROUND_COLOR, FL_DARK3, 0.5f);
    if (radius > 0) {
        rounded_rect(x, y, w, h, press, radius);
    } else {
        color(press);
        rect(x, y, w, h);
    }
    color(fl_color_average(FL_WHITE, press, 0.5f));
    color(fl_color_average(FL_BLACK, press, 0.5f));
}
