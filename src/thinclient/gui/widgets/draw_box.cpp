#include "thinclient/gui/widgets/draw_box.h"

#include <algorithm>

#include "adt/adt_assert.h"
#include "thinclient/gui/fltk/fltk_sdl2_gl.h"
#include "thinclient/gui/fltk/paint_painter.h"
#include "thinclient/gui/gui_colors.h"
#include "thinclient/gui/gui_control_glyphs.h"

namespace gui {

namespace {

// Corners up to this radius come from the cached corner images.
constexpr int LargestCachedRadius = 128;

bool isSet(unsigned c)
{
    return c != Colors::clNone;
}

void fillIfAny(int x, int y, int w, int h)
{
    if (w > 0 && h > 0)
        paint::draw->fillRect(SDL_Rect{x, y, w, h});
}

void drawSquareBox(const SDL_Rect& r, unsigned color, unsigned edgeColor, DrawEdges drawEdges, unsigned char alpha)
{
    if (isSet(color)) {
        set_full_color(color, alpha);
        paint::draw->fillRect(r);
    }
    if (!isSet(edgeColor))
        return;
    set_full_color(edgeColor, alpha);
    const int x = r.x, y = r.y, w = r.w, h = r.h;
    switch (drawEdges) {
    case DrawEdges::All:
        paint::draw->rect(r);
        return;
    case DrawEdges::NoBottom: {
        const SDL_Point p[] = {{x, y + h}, {x, y}, {x + w, y}, {x + w, y + h + 1}};
        paint::draw->polylineStrip(p, 4);
        return;
    }
    case DrawEdges::NoTop: {
        const SDL_Point p[] = {{x, y}, {x, y + h}, {x + w, y + h}, {x + w, y - 1}};
        paint::draw->polylineStrip(p, 4);
        return;
    }
    case DrawEdges::NoLeft: {
        const SDL_Point p[] = {{x, y}, {x + w, y}, {x + w, y + h - 1}, {x - 1, y + h - 1}};
        paint::draw->polylineStrip(p, 4);
        return;
    }
    }
    ADT_UNHANDLED_SWITCH(int(drawEdges));
}

struct CornerAt {
    Corner corner;
    int radius;
};

bool wanted(Corner corner, DrawCorners drawCorners)
{
    switch (drawCorners) {
    case DrawCorners::All:
        return true;
    case DrawCorners::Left:
        return corner == TopLeft || corner == BottomLeft;
    case DrawCorners::Right:
        return corner == TopRight || corner == BottomRight;
    case DrawCorners::None:
        return false;
    }
    return false;
}

SDL_Point cornerOrigin(const SDL_Rect& r, Corner corner, int d)
{
    switch (corner) {
    case TopLeft:
        return {r.x, r.y};
    case TopRight:
        return {r.x + r.w - d, r.y};
    case BottomLeft:
        return {r.x, r.y + r.h - d};
    case BottomRight:
        return {r.x + r.w - d, r.y + r.h - d};
    }
    ADT_UNHANDLED_SWITCH(int(corner));
    return {r.x, r.y};
}

// One pair of corners with the same radius.
void drawCornerPair(const SDL_Rect& r, const CornerAt* pair, DrawCorners drawCorners, unsigned color,
                    unsigned edgeColor, unsigned char alpha)
{
    const int radius = pair[0].radius;
    if (radius <= 0)
        return;
    const int d = 2 * radius;
    if (radius <= LargestCachedRadius) {
        for (int i = 0; i < 2; ++i) {
            if (!wanted(pair[i].corner, drawCorners))
                continue;
            const SDL_Point at = cornerOrigin(r, pair[i].corner, d);
            draw_round_box_corners(at.x, at.y, d, pair[i].corner, color, edgeColor, alpha);
        }
        return;
    }
    for (bool fill : {true, false}) {
        const unsigned c = fill ? color : edgeColor;
        if (!isSet(c))
            continue;
        set_full_color(c, alpha);
        for (int i = 0; i < 2; ++i) {
            if (!wanted(pair[i].corner, drawCorners))
                continue;
            const SDL_Point at = cornerOrigin(r, pair[i].corner, d);
            const ArcAngles angles = arcAnglesForCorner(pair[i].corner);
            paint::draw->arc(at.x, at.y, d, d, angles.start, angles.sweep, fill);
        }
    }
}

} // namespace

void drawBoxCorner(const SDL_Rect& rect, Corner corner, int radius, unsigned color, unsigned edgeColor,
                   unsigned char alpha)
{
    if (radius <= 0)
        return;
    const int d = 2 * radius;
    const SDL_Point at = cornerOrigin(rect, corner, d);
    if (radius <= LargestCachedRadius) {
        draw_round_box_corners(at.x, at.y, d, corner, color, edgeColor, alpha);
        return;
    }
    const ArcAngles angles = arcAnglesForCorner(corner);
    for (bool fill : {true, false}) {
        const unsigned c = fill ? color : edgeColor;
        if (!isSet(c))
            continue;
        set_full_color(c, alpha);
        paint::draw->arc(at.x, at.y, d, d, angles.start, angles.sweep, fill);
    }
}

void drawBox(const SDL_Rect& rect, const BorderRadius& bordersRadius, unsigned color, unsigned edgeColor,
             DrawCorners drawCorners, DrawEdges drawEdges, unsigned char alpha, bool allowLargeRadius)
{
    if (!isSet(color) && !isSet(edgeColor))
        return;
    int r1 = bordersRadius.leftSideRadius;
    int r2 = bordersRadius.rightSideRadius;
    if (r1 == 0 && r2 == 0) {
        drawSquareBox(rect, color, edgeColor, drawEdges, alpha);
        return;
    }
    ADT_ASSERT_TEXT(r1 >= 0, "bordersRadius.leftSideRadius >= 0");
    ADT_ASSERT_TEXT(r2 >= 0, "bordersRadius.rightSideRadius >= 0");
    const int x = rect.x, y = rect.y, w = rect.w, h = rect.h;
    const int q = std::min(w, h) / 2;
    if (q <= 0)
        return;
    if (!allowLargeRadius) {
        r1 = std::min(r1, q);
        r2 = std::min(r2, q);
    }
    const bool vertical = bordersRadius.verticalOrientation;
    if (isSet(color)) {
        set_full_color(color, alpha);
        if (!vertical) {
            fillIfAny(x + r1, y, w - r1 - r2, r1);
            fillIfAny(x + r1, y + h - r1, w - r1 - r2, r1);
            fillIfAny(x, y + r1, r1, h - 2 * r1);
            fillIfAny(x + w - r2, y + r2, r2, h < 2 * r2 ? h - r2 : h - 2 * r2);
            fillIfAny(x + r1, y + r1, w - r1 - r2, h - 2 * r1);
        } else {
            fillIfAny(x + r1, y, w - 2 * r1, r1);
            fillIfAny(x + r2, y + h - r2, w - 2 * r2, r2);
            fillIfAny(x, y + r1, r1, h - r1 - r2);
            fillIfAny(x + w - r1, y + r1, r1, h - r1 - r2);
            fillIfAny(x + r1, y + r1, w - 2 * r1, h - r1 - r2);
        }
    }
    if (isSet(edgeColor)) {
        SDL_Point segments[8];
        int n = 0;
        auto add = [&](int x1, int y1, int x2, int y2) {
            segments[n++] = {x1, y1};
            segments[n++] = {x2, y2};
        };
        if (!vertical) {
            add(x + r1, y, x + w - r2, y);
            add(x + r1, y + h, x + w - r2, y + h);
            if (drawEdges != DrawEdges::NoLeft)
                add(x, y + r1, x, y + h - r1);
            add(x + w, y + r2, x + w, y + h - r2);
        } else {
            if (drawEdges != DrawEdges::NoTop)
                add(x + r1, y, x + w - r1, y);
            add(x, y + r1, x, y + h - r2);
            add(x + w, y + r1, x + w, y + h - r2);
            if (drawEdges != DrawEdges::NoBottom)
                add(x + r2, y + h, x + w - r2, y + h);
        }
        set_full_color(edgeColor, alpha);
        paint::draw->lines(segments, n);
    }
    if (drawCorners == DrawCorners::None)
        return;
    const CornerAt horizontalOrder[4] = {{TopLeft, r1}, {BottomLeft, r1}, {TopRight, r2}, {BottomRight, r2}};
    const CornerAt verticalOrder[4] = {{TopLeft, r1}, {TopRight, r1}, {BottomLeft, r2}, {BottomRight, r2}};
    const CornerAt* order = vertical ? verticalOrder : horizontalOrder;
    drawCornerPair(rect, order, drawCorners, color, edgeColor, alpha);
    drawCornerPair(rect, order + 2, drawCorners, color, edgeColor, alpha);
}

} // namespace gui
