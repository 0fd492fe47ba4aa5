#include "thinclient/gui/widgets/window_style.h"

#include <algorithm>

#include "thinclient/gui/fltk/FL/Enumerations.H"
#include "thinclient/gui/fltk/fltk_sdl2_gl.h"
#include "thinclient/gui/fltk/paint_painter.h"
#include "thinclient/gui/gui_colors.h"
#include "thinclient/gui/widgets/draw_box.h"

namespace gui {

namespace {

constexpr unsigned White = 0xFFFFFF00u;
constexpr unsigned Grey999 = 0x99999900u;
constexpr Fl_Color CaptionHighlight = 49;

unsigned themeEdgeColor()
{
    return theme::formEdgeColor != Colors::clNone ? unsigned(theme::formEdgeColor) : unsigned(FL_BLACK);
}

void line(unsigned color, int x0, int y0, int x1, int y1)
{
    set_full_color(color, 255);
    const SDL_Point p[] = {{x0, y0}, {x1, y1}};
    paint::draw->polylineStrip(p, 2);
}

void fill(unsigned color, int x, int y, int w, int h)
{
    if (color == Colors::clNone || w <= 0 || h <= 0)
        return;
    set_full_color(color, 255);
    paint::draw->fillRect(SDL_Rect{x, y, w, h});
}

} // namespace

WindowStyle::WindowStyle()
    : GenericStyle(White, 0), leftMargin(theme::formMargin), horizontalMargin(theme::formMargin),
      edgeColor(Colors::clNone)
{
}

WindowStyle& WindowStyle::defaultStyleRef()
{
    return DefaultStyle<WindowStyle, true>::defaultStyleRef();
}

adt::SharedPtr<WindowStyle> WindowStyle::defaultStyle()
{
    return DefaultStyle<WindowStyle, true>::defaultStyle();
}

const WindowStyle& WindowStyle::getDefaultStyleRef() const
{
    return defaultStyleRef();
}

void WindowStyle::setEdgeColor(unsigned value)
{
    edgeColor = value == Colors::clNone ? defaultStyleRef().edgeColor : value;
}

unsigned WindowStyle::frameEdgeColor(unsigned bits) const
{
    if (edgeColor != Colors::clNone)
        return edgeColor;
    if (bits & GreyEdge)
        return Grey999;
    const unsigned e = themeEdgeColor();
    return bits & Highlighted ? fl_color_average(FL_SELECTION_COLOR, e, 0.8f) : e;
}

unsigned WindowStyle::captionFillColor(unsigned bits) const
{
    return bits & Highlighted ? unsigned(CaptionHighlight) : color;
}

void WindowStyle::drawWindowEdgeShadow(const SDL_Rect& r, int n) const
{
    const unsigned shadow = themeEdgeColor();
    for (int i = 1; i <= n; ++i) {
        const SDL_Rect ring{r.x + i + 3, r.y + i + 3, r.w - 2 * i - 2, r.h - 2 * i - 2};
        const unsigned char alpha = static_cast<unsigned char>((i * i - i / n + 4) % 256);
        drawBox(ring, BorderRadius{false, radius, radius}, Colors::clNone, shadow, DrawCorners::All, DrawEdges::All,
                alpha, false);
    }
}

void WindowStyle::drawWindowHeaderBox(const SDL_Rect& r, unsigned bits) const
{
    const unsigned e = frameEdgeColor(bits);
    const unsigned f = captionFillColor(bits);
    const int R = radius;
    const bool lower = (bits & ShortBody) != 0;
    const int m = std::min(R, std::min(r.w, r.h) / 2);
    const int x = r.x, y = r.y, w = r.w, h = r.h;
    if (R == 0) {
        drawBox(r, BorderRadius{true, 0, 0}, f, e, DrawCorners::All, lower ? DrawEdges::All : DrawEdges::NoBottom,
                255, false);
        return;
    }
    if (bits & DockedLeft) {
        drawBox(r, BorderRadius{false, 0, R}, f, e, DrawCorners::None, DrawEdges::All, 255, false);
        drawBoxCorner(r, TopRight, m, f, e, 255);
        if (lower) {
            drawBoxCorner(r, BottomRight, m, f, e, 255);
        } else {
            fill(f, x + w - m, y + h - m, m, m);
            line(e, x + w, y + h - m, x + w, y + h);
        }
        return;
    }
    if (bits & DockedRight) {
        // The horizontal orientation draws the value without the bottom edge
        // as all four edges.
        drawBox(r, BorderRadius{false, R, 0}, f, e, DrawCorners::None, DrawEdges::NoBottom, 255, false);
        drawBoxCorner(r, TopLeft, m, f, e, 255);
        if (lower) {
            drawBoxCorner(r, BottomLeft, m, f, e, 255);
        } else {
            fill(f, x, y + h - m, m, m);
            line(e, x, y + h - m, x, y + h);
        }
        return;
    }
    if (bits & DockedBottom) {
        drawBox(r, BorderRadius{true, R, 0}, f, e, DrawCorners::All, DrawEdges::All, 255, false);
        return;
    }
    if (bits & DockedTop) {
        if (!lower) {
            drawBox(SDL_Rect{x, y, w + 1, h}, BorderRadius{true, 0, 0}, f, e, DrawCorners::All, DrawEdges::All, 255,
                    false);
            return;
        }
        drawBox(r, BorderRadius{true, 0, R}, f, e, DrawCorners::None, DrawEdges::All, 255, false);
        drawBoxCorner(r, BottomLeft, m, f, e, 255);
        drawBoxCorner(r, BottomRight, m, f, e, 255);
        return;
    }
    if (lower)
        drawBox(r, BorderRadius{true, R, R}, f, e, DrawCorners::All, DrawEdges::All, 255, false);
    else
        drawBox(r, BorderRadius{true, R, 0}, f, e, DrawCorners::All, DrawEdges::NoBottom, 255, true);
}

void WindowStyle::drawWindowBodyBox(const SDL_Rect& r, unsigned bits) const
{
    const unsigned e = frameEdgeColor(bits);
    const unsigned f = color;
    const int R = radius;
    const int x = r.x, y = r.y, h = r.h, w = r.w;
    const bool grey = (bits & GreyEdge) != 0;
    if (R == 0) {
        const bool closed = grey && (bits & PopupFlag);
        drawBox(r, BorderRadius{true, 0, 0}, f, e, DrawCorners::All, closed ? DrawEdges::All : DrawEdges::NoTop, 255,
                false);
        return;
    }
    if (bits & DockedLeft) {
        drawBox(r, BorderRadius{true, 0, R}, f, e, DrawCorners::None, DrawEdges::NoTop, 255, false);
        drawBoxCorner(r, BottomRight, R, f, e, 255);
        fill(f, x, y + h - R, R, R);
        line(e, x, y + h, x + R, y + h);
        return;
    }
    if (bits & DockedRight) {
        drawBox(r, BorderRadius{true, 0, R}, f, e, DrawCorners::None, DrawEdges::NoTop, 255, false);
        drawBoxCorner(r, BottomLeft, R, f, e, 255);
        fill(f, x + w - R, y + h - R, R, R);
        line(e, x + w - R, y + h, x + w, y + h);
        return;
    }
    if (bits & DockedBottom) {
        drawBox(r, BorderRadius{true, 0, 0}, f, e, DrawCorners::All, DrawEdges::NoTop, 255, false);
        return;
    }
    if (grey && !(bits & InplacePopup)) {
        if (bits & PopupFlag)
            drawBox(r, BorderRadius{true, R, R}, f, e, DrawCorners::All, DrawEdges::All, 255, false);
        else
            drawBox(r, BorderRadius{true, 0, R}, f, e, DrawCorners::All, DrawEdges::NoTop, 255, false);
        return;
    }
    if (bits & InplacePopup) {
        const BorderRadius one = bits & PopupAbove ? BorderRadius{true, R, 0} : BorderRadius{true, 0, R};
        drawBox(r, one, f, e, DrawCorners::All, DrawEdges::All, 255, false);
        return;
    }
    drawBox(r, BorderRadius{true, 0, R}, f, e, DrawCorners::All, DrawEdges::NoTop, 255, false);
}

TooltipWindowStyle::TooltipWindowStyle()
{
    setColor(0xFEFEFE00u);
    edgeColor = 0xC7CCD000u;
}

TooltipWindowStyle& TooltipWindowStyle::defaultStyleRef()
{
    return DefaultStyle<TooltipWindowStyle, true>::defaultStyleRef();
}

adt::SharedPtr<TooltipWindowStyle> TooltipWindowStyle::defaultStyle()
{
    return DefaultStyle<TooltipWindowStyle, true>::defaultStyle();
}

const TooltipWindowStyle& TooltipWindowStyle::getDefaultStyleRef() const
{
    return defaultStyleRef();
}

void TooltipWindowStyle::drawBox(const SDL_Rect& r) const
{
    gui::drawBox(r, BorderRadius{false, radius, radius}, color, edgeColor, DrawCorners::All, DrawEdges::All, 255,
                 false);
}

} // namespace gui
