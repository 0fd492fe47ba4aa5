#include "thinclient/gui/gui_control_glyphs.h"

#include <algorithm>
#include <initializer_list>
#include <memory>

#include <SDL_rect.h>

#include "adt/adt_exception.h"
#include "adt/adt_buffer.h"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_gl.h"
#include "thinclient/gui/gui_colors.h"
#include "thinclient/gui/gui_paint_offscreen.h"
#include "thinclient/gui/gui_theme_colors.h"
#include "thinclient/net/server_connection.h"

int offscreenSize = 0;
int offscreenSize2 = 0;

namespace gui {

CachedDrawItem::~CachedDrawItem() = default;
CachedDrawItemEx::~CachedDrawItemEx() = default;

ArcAngles arcAnglesForCorner(Corner corner)
{
    switch (corner) {
    case TopLeft:
        return {90, 90};
    case TopRight:
        return {0, 90};
    case BottomLeft:
        return {180, 90};
    case BottomRight:
        return {270, 90};
    }
    ADT_UNHANDLED_SWITCH(int(corner));
    return {0, 0};
}

int cachedDrawItemIndex(adt::Array<CachedDrawItemEx*>& items, adt::Array<int>& props, int pw)
{
    for (size_t i = 0; i < items.count(); ++i) {
        const CachedDrawItemEx& item = *items[i];
        if (item.pixelWidth != pw || item.parameters.count() != props.count())
            continue;
        bool same = true;
        for (size_t k = 0; k < props.count() && same; ++k)
            same = item.parameters[k] == props[k];
        if (same)
            return int(i);
    }
    return -1;
}

namespace {

// What every drawer keeps between calls: the key of the present call and the
// images it has made.
struct GlyphStore {
    adt::Array<int> props;
    adt::Array<CachedDrawItemEx*> items;
};

void setKey(adt::Array<int>& props, std::initializer_list<int> key)
{
    props.setCount(key.size());
    size_t i = 0;
    for (int v : key)
        props[i++] = v;
}

// The item for the key in props, made on a miss: an image of w x h logical
// pixels whose off-screen is w x offH; draw, when given, rasterises into the
// off-screen (a drawer that draws nothing passes none and keeps an empty
// image). A throwing draw leaves no item behind.
template <typename Draw>
CachedDrawItemEx& glyph(GlyphStore& store, int w, int h, int offH, bool draws, Draw&& draw)
{
    const int pw = fl_pixel_width;
    const int found = cachedDrawItemIndex(store.items, store.props, pw);
    if (found >= 0)
        return *store.items[size_t(found)];

    offscreenSize = w;
    offscreenSize2 = offH;
    auto item = std::make_unique<CachedDrawItemEx>(w * pw, h * pw, 0);
    if (draws) {
        paint::OffScreen off(0, 0, w, offH);
        off.clear();
        draw(off);
        item->image.image.setSurface(off.surface);
    }
    item->parameters = store.props;
    item->pixelWidth = pw;
    CachedDrawItemEx* made = item.release();
    standardImageCache.drawnImages.PushBack(made);
    store.items.pushBack(made);
    return *made;
}

Fl_Color activeOrNot(unsigned c, bool active)
{
    return active ? Fl_Color(c) : fl_inactive(Fl_Color(c));
}

SDL_Rect box(int x, int y, int w, int h)
{
    return SDL_Rect{x, y, w, h};
}

// The mark inside a check box of size s: state 1 a check mark, 2 a filled
// square, otherwise nothing.
void drawCheckMark(paint::OffScreen& off, int s, int state, Fl_Color mark, Fl_Color third)
{
    if (state == 1) {
        fl_color(mark);
        const int f = (s - 6) / 3;
        const int g = s - 6 - f;
        const int i0 = (2 * s - 6 - f) / 2 - f;
        for (int i = i0 - 2; i <= i0; ++i) {
            off.line(3, i, f + 3, i + f);
            off.line(f + 3, i + f, s - 4, i + f + 1 - g);
        }
    } else if (state == 2) {
        fl_color(third);
        off.fillRect(box(3, 3, s - 6, s - 6));
    }
}

void drawUnroundCheckBox(paint::OffScreen& off, int s, int state, Fl_Color background, Fl_Color mark,
                         Fl_Color third, Fl_Color border)
{
    fl_color(background);
    off.fillRect(box(0, 0, s, s));
    drawCheckMark(off, s, state, mark, third);
    fl_color(border);
    off.rect(box(0, 0, s, s));
}

void drawRoundCheckBox(paint::OffScreen& off, int s, int radius, int state, Fl_Color background, Fl_Color mark,
                       Fl_Color third, Fl_Color border)
{
    const int w = radius < 0 ? 0 : std::min(radius, s / 2);
    const int b = s - 2 * w - 1;
    auto corners = [&](bool fill) {
        off.circleArc(0, 0, w, 90, 90, fill);
        off.circleArc(0, b, w, 180, 90, fill);
        off.circleArc(b, b, w, 270, 90, fill);
        off.circleArc(b, 0, w, 0, 90, fill);
    };
    fl_color(background);
    corners(true);
    off.fillRect(box(w, 0, s - 2 * w, s));
    off.fillRect(box(0, w, s, s - 2 * w));
    drawCheckMark(off, s, state, mark, third);
    fl_color(border);
    corners(false);
    const SDL_Point edges[] = {{w, 0},     {s - w, 0},     {s - 1, w}, {s - 1, s - w},
                               {w, s - 1}, {s - w, s - 1}, {0, w},     {0, s - w}};
    off.lines(edges, 8);
}

void drawRoundBoxCorners(GlyphStore& store, bool inverted, int x, int y, int size, Corner corner, unsigned fill,
                         unsigned edge, unsigned char alpha)
{
    const int s = size + 1;
    setKey(store.props, {int(fill), int(edge), int(corner), s, alpha});
    CachedDrawItemEx& item = glyph(store, s, s, s, alpha != 0, [&](paint::OffScreen& off) {
        const int r = s / 2;
        const double start = arcAnglesForCorner(corner).start;
        auto quarter = [&](bool filled) {
            if (inverted)
                off.invertedCircleArc(0, 0, r, start, 90, filled);
            else
                off.circleArc(0, 0, r, start, 90, filled);
        };
        if (fill != Colors::clNone) {
            set_full_color(Fl_Color(fill), alpha);
            quarter(true);
        }
        if (edge != Colors::clNone) {
            set_full_color(Fl_Color(edge), alpha);
            quarter(false);
        }
    });
    item.image.paint(x, y);
}

} // namespace

void draw_check_box_icon(int x, int y, int size, int state, bool active, unsigned background, unsigned mark,
                         unsigned third, unsigned border, int radius)
{
    static GlyphStore store;
    setKey(store.props, {size, state, active, int(background), int(mark), int(third), int(border), radius});
    CachedDrawItemEx& item = glyph(store, size, size, size, true, [&](paint::OffScreen& off) {
        off.lineWidth = fl_pixel_width;
        const Fl_Color bg = activeOrNot(background, active), mk = activeOrNot(mark, active),
                       th = activeOrNot(third, active), bd = activeOrNot(border, active);
        if (radius == 0)
            drawUnroundCheckBox(off, size, state, bg, mk, th, bd);
        else
            drawRoundCheckBox(off, size, radius, state, bg, mk, th, bd);
    });
    item.image.paint(x, y);
}

void draw_empty_check_box_icon(int x, int y, int size, int state, bool active, unsigned mark, unsigned third)
{
    static GlyphStore store;
    setKey(store.props, {size, state, active, 0, int(mark), int(third), 0, 0});
    CachedDrawItemEx& item = glyph(store, size, size, size, true, [&](paint::OffScreen& off) {
        off.lineWidth = fl_pixel_width;
        drawCheckMark(off, size, state, activeOrNot(mark, active), activeOrNot(third, active));
    });
    item.image.paint(x, y);
}

void draw_radio_button_icon(int x, int y, int size, bool checked, bool active, unsigned inner, unsigned dot,
                            unsigned ring)
{
    static GlyphStore store;
    const int n = size;
    const int s = n + 1;
    setKey(store.props, {size, checked, active, int(inner), int(dot), int(ring)});
    CachedDrawItemEx& item = glyph(store, s, s, s, true, [&](paint::OffScreen& off) {
        off.lineWidth = fl_pixel_width;
        fl_color(activeOrNot(ring, active));
        off.arc(0, 0, s, s, 0, 360, true);
        fl_color(activeOrNot(inner, active));
        off.arc(1, 1, s - 2, s - 2, 0, 360, true);
        if (checked) {
            const int r = n / 2;
            int k = r - 1;
            int t = n - k;
            // An odd rest would put the dot half a pixel off the centre.
            if (t % 2 != 0) {
                k = r;
                t = n - r;
            }
            fl_color(activeOrNot(dot, active));
            off.arc(t / 2, t / 2, k + 1, k + 1, 0, 360, true);
        }
    });
    item.image.paint(x, y);
}

void draw_expanded_icon(int x, int y, bool expanded, unsigned colour)
{
    static GlyphStore store;
    setKey(store.props, {expanded, int(colour)});
    CachedDrawItemEx& item = glyph(store, 11, 11, 11, true, [&](paint::OffScreen& off) {
        off.lineWidth = 2 * fl_pixel_width;
        fl_color(Fl_Color(colour));
        static const SDL_Point down[] = {{1, 5}, {5, 9}, {9, 5}};
        static const SDL_Point right[] = {{5, 1}, {9, 5}, {5, 9}};
        off.polylineStrip(expanded ? down : right, 3);
    });
    item.image.paint(x, y);
}

void draw_expanded_node_icon(int x, int y, bool expanded, bool active)
{
    draw_expanded_icon(x, y, expanded, active ? COLOR_ACTIVE_CELL_BORDER : COLOR_TREE_MARK_OPENED);
}

void draw_check_mark_icon(int x, int y, bool active)
{
    draw_expanded_icon(x, y, true, active ? 0x0000FF00u : 0x80808000u);
}

void draw_arrow_icon(int x, int y, int w, int h, int direction, int size, bool active, unsigned colour,
                     bool outline)
{
    if (direction < 1 || direction > 5 || w < 1 || h < 1 || size < 3)
        return;
    static GlyphStore store;
    const int odd = size % 2 != 0 ? size : size - 1;
    const int half = (size + 1) / 2;
    int gw = odd, gh = half;
    if (direction <= 2) {
        gw = half;
        gh = odd;
    } else if (direction == 5) {
        gh = half + 3;
    }
    setKey(store.props, {direction, size, active, int(colour), outline});
    CachedDrawItemEx& item = glyph(store, gw, gh, gh, true, [&](paint::OffScreen& off) {
        fl_color(activeOrNot(colour, active));
        const int c = gw - 1;
        const int d = gh - 1;
        if (outline) {
            if (c > 9 && d > 4)
                off.lineWidth = 2 * fl_pixel_size;
            SDL_Point p[3];
            switch (direction) {
            case 1:
                p[0] = {c, 0}, p[1] = {0, d / 2}, p[2] = {c, d};
                break;
            case 2:
                p[0] = {0, 0}, p[1] = {c, d / 2}, p[2] = {0, d};
                break;
            case 3:
                p[0] = {0, d}, p[1] = {c / 2, 0}, p[2] = {c, d};
                break;
            default:
                p[0] = {0, 0}, p[1] = {c / 2, d}, p[2] = {c, 0};
                break;
            }
            off.polylineStrip(p, 3);
            return;
        }
        switch (direction) {
        case 1:
            off.triangle(c, 0, c, d, 0, c);
            break;
        case 2:
            off.triangle(0, 0, 0, d, c, c);
            break;
        case 3:
            off.triangle(0, d, c, d, d, 0);
            break;
        case 4:
            off.triangle(0, 0, c, 0, d, d);
            break;
        default:
            off.triangle(0, 3, c, 3, gh - 4, d);
            off.line(0, 0, c, 0);
            break;
        }
    });
    item.image.paint(x + (w - gw) / 2, y + (h - gh) / 2);
}

void draw_round_arrow(int x, int y, int size, Direction direction, unsigned arrow, unsigned circle)
{
    static GlyphStore store;
    const int s = size;
    setKey(store.props, {size, int(direction), int(arrow), int(circle)});
    const bool draws = s > 15 && (arrow != Colors::clNone || circle != Colors::clNone);
    CachedDrawItemEx& item = glyph(store, s, s, s, draws, [&](paint::OffScreen& off) {
        const int v = int(0.2 * s);
        const int a = s / 2;
        const int b = int(0.75 * v);
        const int d = int(0.5 * (s - v));
        if (circle != Colors::clNone) {
            fl_color(Fl_Color(circle));
            off.ellipse(0, 0, s, s, 0, 360, true);
        }
        if (arrow == Colors::clNone)
            return;
        fl_color(Fl_Color(arrow));
        switch (direction) {
        case Up:
            off.triangle(a, v, a - v, 2 * v, a + v, 2 * v);
            off.fillRect(box(a - b / 2, 2 * v, b, d));
            break;
        case Down:
            off.triangle(a, s - v, a - v, s - 2 * v, a + v, s - 2 * v);
            off.fillRect(box(a - b / 2, s - d - 2 * v, b, d));
            break;
        case Left:
            off.triangle(v, a, 2 * v, a - v, 2 * v, a + v);
            off.fillRect(box(2 * v, a - b / 2, d, b));
            break;
        case Right:
            off.triangle(s - v, a, s - 2 * v, a - v, s - 2 * v, a + v);
            off.fillRect(box(s - d - 2 * v, a - b / 2, d, b));
            break;
        default:
            ADT_UNHANDLED_SWITCH(int(direction));
        }
    });
    item.image.paint(x, y);
}

void draw_close_icon(int x, int y, int size, int state)
{
    static GlyphStore store;
    const int s = size;
    setKey(store.props, {size, state});
    CachedDrawItemEx& item = glyph(store, s, s, s + 2, true, [&](paint::OffScreen& off) {
        if (state == 0) {
            fl_color(Fl_Color(0));
        } else {
            if (state == 2)
                fl_color(193, 53, 53);
            else
                fl_color(224, 147, 146);
            off.arc(0, 0, s, s, 0, 360, true);
            fl_color(Fl_Color(0xFFFFFF00u));
        }
        off.lineWidth = fl_pixel_width;
        off.line(5, 5, s - 5, s - 5);
        off.line(5, s - 5, s - 5, 5);
    });
    item.image.paint(x, y);
}

void draw_round_box_corners(int x, int y, int size, Corner corner, unsigned fill, unsigned edge, unsigned char alpha)
{
    static GlyphStore store;
    drawRoundBoxCorners(store, false, x, y, size, corner, fill, edge, alpha);
}

void draw_inverted_round_box_corners(int x, int y, int size, Corner corner, unsigned fill, unsigned edge,
                                     unsigned char alpha)
{
    static GlyphStore store;
    drawRoundBoxCorners(store, true, x, y, size, corner, fill, edge, alpha);
}

void draw_agent_icon(int x, int y, int size)
{
    static GlyphStore store;
    setKey(store.props, {size});
    const int pw = fl_pixel_width;
    const int found = cachedDrawItemIndex(store.items, store.props, pw);
    CachedDrawItemEx* item = found >= 0 ? store.items[size_t(found)] : nullptr;
    if (item == nullptr) {
        offscreenSize = size;
        offscreenSize2 = size;
        auto made = std::make_unique<CachedDrawItemEx>(size * pw, size * pw, 0);
        adt::MemoryBuffer bytes;
        // Before a connection exists there is no agent and so no picture.
        if (serverConnection != nullptr)
            serverConnection->getAgentIcon(bytes);
        if (bytes.Size() != 0)
            made->image.image.setImage(bytes, false);
        made->parameters = store.props;
        made->pixelWidth = pw;
        item = made.release();
        standardImageCache.drawnImages.PushBack(item);
        store.items.pushBack(item);
    }
    item->image.paint(x, y);
}

} // namespace gui
