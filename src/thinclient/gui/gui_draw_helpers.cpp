#include "thinclient/gui/gui_draw_helpers.h"

#include <cstring>
#include <vector>

#include <SDL_rect.h>

#include "adt/adt_exception.h"
#include "thinclient/gui/fltk/FL/Enumerations.H"
#include "thinclient/gui/fltk/FL/Fl_Device.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/FL/fl_utf8.h"
#include "thinclient/gui/fltk/fltk_sdl2_font.h"
#include "thinclient/gui/fltk/paint_painter.h"

namespace gui {

namespace {

constexpr Fl_Color black = 56;
const char ellipsisText[] = "\xE2\x80\xA6";
constexpr int ellipsisLength = 3;

// Helpers may run before anything has made the screen's driver current.
Fl_Graphics_Driver& driver()
{
    if (!fl_graphics_driver)
        Fl_Display_Device::display_device();
    return *fl_graphics_driver;
}

// Triangles filled, then their corners again as points, so that the
// one-pixel steps keep their pixels whatever the rasterisation rule.
void sendTriangles(std::vector<int>& points)
{
    int* data = points.empty() ? nullptr : points.data();
    const int count = int(points.size() / 2);
    paint::draw->primitive(paint::Triangles, data, count, 0, 0);
    paint::draw->primitive(paint::Points, data, count, 0, 0);
}

void addTriangle(std::vector<int>& v, int x1, int y1, int x2, int y2, int x3, int y3)
{
    v.insert(v.end(), {x1, y1, x2, y2, x3, y3});
}

int rounded(double width)
{
    return int(width + 0.5);
}

} // namespace

void draw_check_glyph(int x, int y)
{
    Fl_Graphics_Driver& d = driver();
    d.line(x + 6, y + 8, x + 8, y + 10);
    d.line(x + 6, y + 9, x + 8, y + 11);
    d.line(x + 8, y + 10, x + 12, y + 6);
    d.line(x + 8, y + 11, x + 12, y + 7);
}

void draw_vert_tick(int x, int y, int h, int w, int n)
{
    const int cx = x + w / 2;
    const int t = y + (h - n) / 2 + 1;
    std::vector<int> v;
    for (int i = 0; i < n; ++i)
        addTriangle(v, cx - n + i, t + i, cx - n + i + 1, t + i, cx - n + i, t + i + 1);
    for (int i = 0; i < n; ++i)
        addTriangle(v, cx + n - i - 1, t + i, cx + n - i, t + i, cx + n - i, t + i + 1);
    addTriangle(v, cx - 1, t + n - 1, cx + 1, t + n - 1, cx, t + n + 1);
    sendTriangles(v);
}

void draw_horz_tick(int x, int y, int w, int h, int n)
{
    const int l = x + (w - n) / 2 + 1;
    const int e = l + n;
    const int cy = y + h / 2;
    std::vector<int> v;
    for (int i = 0; i < n; ++i)
        addTriangle(v, l + i, cy - n + i, l + i + 1, cy - n + i, l + i, cy - n + i + 1);
    for (int i = 0; i < n; ++i)
        addTriangle(v, l + i, cy + n - i, l + i + 1, cy + n - i, l + i, cy + n - i - 1);
    addTriangle(v, e + 1, cy, e - 1, cy - 1, e - 1, cy + 1);
    sendTriangles(v);
}

void draw_diagonal_cross(int x, int y, int w, int h, int n)
{
    const int cx = x + w / 2;
    const int cy = y + h / 2;
    std::vector<int> v;
    for (int i = 0; n > 0 && i <= 2 * n - 2; ++i) {
        const int a = cx - n + i, b = cy - n + i;
        addTriangle(v, a, b, a + 2, b, a, b + 2);
        addTriangle(v, a + 2, b, a + 2, b + 2, a, b + 2);
    }
    for (int i = 0; n > 0 && i <= 2 * n - 2; ++i) {
        const int a = cx - n + i, b = cy + n - i;
        addTriangle(v, a, b, a, b - 2, a + 2, b);
        addTriangle(v, a, b - 2, a + 2, b - 2, a + 2, b);
    }
    paint::draw->primitive(paint::Triangles, v.empty() ? nullptr : v.data(), int(v.size() / 2), 0, 0);
}

void draw_frame_rect(int x, int y, int w, int h)
{
    paint::draw->overRect(SDL_Rect{x, y, w, h});
}

void draw_tab_frame(int x, int y, int w, int h, bool bottom)
{
    const int r = x + w - 1, b = y + h - 1;
    if (bottom) {
        const SDL_Point points[] = {{x, y}, {x, b}, {r, b}, {r, y}};
        paint::draw->polylineStrip(points, 4);
    } else {
        const SDL_Point points[] = {{x, b}, {x, y}, {r, y}, {r, b}};
        paint::draw->polylineStrip(points, 4);
    }
}

void draw_chrome_tab_frame(unsigned lineColor, unsigned fillColor, int x, int y, int w, int h)
{
    const int s = h / 2 - 1;
    const int base = y + h - 2;
    const int right = x + w - s;
    driver().color(fillColor);
    paint::draw->fillTriangle(x - s, base, x, y, x, base);
    paint::draw->fillQuad(x, base, x, y, right, y, right, base);
    paint::draw->fillTriangle(right, base, right, y, x + w, base);
    driver().color(lineColor);
    const SDL_Point outline[] = {{x - s, y + h - 3}, {x, y}, {right, y}, {x + w, y + h - 3}};
    paint::draw->polylineStrip(outline, 4);
}

void draw_selection_bg(unsigned color, int x, int y, int w, int h)
{
    driver().color(color);
    paint::draw->selectionRect(SDL_Rect{x, y, w, h});
}

void draw_hover_bg(int x, int y, int w, int h)
{
    driver().color(240, 243, 255);
    paint::draw->selectionRect(SDL_Rect{x, y, w, h});
}

void draw_appended_record_mark(int x, int y, int w, int h)
{
    Fl_Graphics_Driver& d = driver();
    d.color(black);
    int cx = x + w - 5;
    if (cx < x)
        cx = x + w / 2;
    const int cy = y + h / 2;
    d.line(cx - 2, cy - 2, cx + 3, cy + 3);
    d.line(cx - 2, cy + 2, cx + 3, cy - 3);
    d.line(cx - 3, cy, cx + 3, cy);
    d.line(cx, cy - 3, cx, cy + 3);
}

void draw_modified_record_mark(int x, int y, int w, int h)
{
    Fl_Graphics_Driver& d = driver();
    d.color(black);
    int s = (h - 7) | 1;
    if (s < 7)
        s = 7;
    const int top = y + (h - s) / 2;
    const int bottom = top + s - 1;
    const int r = x + w;
    d.line(r - 8, top, r - 2, top);
    d.line(r - 8, bottom, r - 2, bottom);
    d.line(r - 5, top, r - 5, bottom);
}

void draw_hint_mark(int x, int y, int w, int h, unsigned color)
{
    if (w < 1 || h < 1)
        return;
    Fl_Graphics_Driver& d = driver();
    d.color(color);
    const int r = x + w;
    const int reach = w == 1 ? 0 : w == 2 ? 1 : 2;
    d.line(r, y, r - reach, y);
    if (h > 1) {
        if (w == 1)
            d.point(r, y + 1);
        else
            d.line(r, y + 1, r - 1, y + 1);
    }
    if (h > 2)
        d.point(r, y + 2);
}

void wavyUnderline(int x, int y, int w, unsigned color)
{
    Fl_Graphics_Driver& d = driver();
    d.color(color);
    const int steps = w / 3;
    for (int k = 0; k < steps; ++k)
        d.rectf(x + 3 * k, y - k % 2, 3, 1);
    if (w % 3 > 0)
        d.rectf(x + 3 * steps, y - steps % 2, w % 3, 1);
}

// --- Text in a box ---

void draw_text(const char* text, int x, int y, int w, int h, unsigned int align, bool ellipsis)
{
    draw_text(text, x, y, w, h, align, ellipsis, x, y, w, h);
}

void draw_text(const char* text, int x, int y, int w, int h, unsigned int align, bool ellipsis, int cx, int cy,
               int cw, int ch)
{
    static char buffer[4096];
    if (!text || !*text)
        return;
    Fl_Graphics_Driver& d = driver();
    if (w && h && (align & FL_ALIGN_INSIDE) && !d.not_clipped(cx, cy, cw, ch))
        return;
    const bool clip = (align & FL_ALIGN_CLIP) != 0;
    if (clip)
        d.push_clip(cx, cy, cw, ch);
    const int wrap = (align & FL_ALIGN_WRAP) ? 1 : 0;

    int lines = 0;
    int n = 0;
    double width = 0;
    const char* next = text;
    for (const char* p = text;; p = next) {
        next = fl_expand_text(p, buffer, sizeof buffer, w, n, width, wrap);
        ++lines;
        if (!*next)
            break;
    }

    const int lineHeight = d.height();
    int baseline;
    if (align & FL_ALIGN_BOTTOM)
        baseline = y + h - (lines - 1) * lineHeight;
    else if (align & FL_ALIGN_TOP)
        baseline = y + lineHeight;
    else
        baseline = y + (h - lines * lineHeight) / 2 + lineHeight;
    baseline -= d.descent();

    for (const char* p = text;; p = next, baseline += lineHeight) {
        if (lines > 1)
            next = fl_expand_text(p, buffer, sizeof buffer, w, n, width, wrap);
        int lineWidth = rounded(width);
        int xpos;
        bool placed = false;
        if (ellipsis) {
            if (updateForEllipsis(buffer, n, int(sizeof buffer) - 1, w, ellipsisText, ellipsisLength)) {
                buffer[n] = '\0';
                xpos = (align & FL_ALIGN_RIGHT) ? x + w - rounded(d.width(buffer, n)) : x;
                placed = true;
            } else if (width > w) {
                // Only a line that does not fit is given up for the ellipsis;
                // what is left is placed by its own width.
                const double ellipsisWidth = d.width(ellipsisText, ellipsisLength);
                if (ellipsisWidth > w) {
                    n = 0;
                } else if (n > 0 && d.width(buffer, fl_utf8len1(buffer[0])) + ellipsisWidth > w) {
                    std::memcpy(buffer, ellipsisText, ellipsisLength + 1);
                    n = ellipsisLength;
                }
                lineWidth = rounded(n ? d.width(buffer, n) : 0.0);
            }
        }
        if (!placed) {
            if (align & FL_ALIGN_LEFT)
                xpos = x;
            else if (align & FL_ALIGN_RIGHT)
                xpos = x + w - lineWidth;
            else
                xpos = x + (w - lineWidth) / 2;
        }
        if (n > 0)
            d.draw(buffer, n, xpos, baseline);
        if (!*next)
            break;
    }
    if (clip)
        d.pop_clip();
}

// --- Line layers ---

Lines::Layer* Lines::layer(int index)
{
    if (index < 0 || size_t(index) >= layers.count())
        return nullptr;
    return &layers[size_t(index)];
}

int Lines::addLayer(unsigned color)
{
    Layer& added = layers.pushBack(Layer());
    added.color = color;
    return int(layers.count() - 1);
}

int Lines::getLayer(unsigned color)
{
    for (size_t i = 0; i < layers.count(); ++i)
        if (layers[i].color == color)
            return int(i);
    return addLayer(color);
}

void Lines::enabled(int index, bool on)
{
    if (Layer* l = layer(index))
        l->enabled = on;
}

void Lines::addLine(int index, int x1, int y1, int x2, int y2)
{
    if (Layer* l = layer(index)) {
        for (int v : {x1, y1, x2, y2})
            l->lines.pushBack(v);
    }
}

void Lines::addLine(int index, int x1, int y1, int x2, int y2, int x3, int y3)
{
    addLine(index, x1, y1, x2, y2);
    addLine(index, x2, y2, x3, y3);
}

void Lines::addTriangle(int index, int x1, int y1, int x2, int y2, int x3, int y3)
{
    if (Layer* l = layer(index)) {
        for (int v : {x1, y1, x2, y2, x3, y3})
            l->triangles.pushBack(v);
    }
}

void Lines::addRect(int index, int x, int y, int w, int h)
{
    const int r = x + w - 1, b = y + h - 1;
    addLine(index, x, y, x, b);
    addLine(index, x, b, r, b);
    addLine(index, r, b, r, y);
    addLine(index, r, y, x, y);
}

void Lines::addFilledRect(int index, int x, int y, int w, int h)
{
    const int r = x + w, b = y + h;
    addTriangle(index, x, y, r, y, r, b);
    addTriangle(index, x, y, r, b, x, b);
    addTriangle(index, x, y, r, y, x, b);
    addTriangle(index, r, y, r, b, x, b);
}

void Lines::draw()
{
    drawLayers(0, 0, true);
}

void Lines::draw(int dx, int dy)
{
    drawLayers(dx, dy, online);
}

void Lines::drawLayers(int dx, int dy, bool consume)
{
    for (size_t i = layers.count(); i-- > 0;) {
        Layer& l = layers[i];
        if (!l.enabled)
            continue;
        if (consume) {
            // Drawing without an offset empties the layer, which only a
            // collection filled anew for every paint may afford; the
            // mistake is logged and the paint goes on.
            adt::NoThrowScope logOnly;
            ADT_ASSERT(online);
        }
        driver().color(l.color);
        if (l.triangles.count() > 0) {
            const int count = int(l.triangles.count() / 2);
            paint::draw->primitive(paint::Triangles, l.triangles.data(), count, dx, dy);
            paint::draw->primitive(paint::Points, l.triangles.data(), count, dx, dy);
        }
        if (l.lines.count() > 0)
            paint::draw->primitive(paint::Lines, l.lines.data(), int(l.lines.count() / 2), dx, dy);
        if (consume) {
            l.triangles.setCount(0);
            l.lines.setCount(0);
        }
    }
}

void Lines::clear()
{
    layers.clear();
}

} // namespace gui
