#include "thinclient/gui/widgets/gui_dock.h"

#include <algorithm>
#include <vector>

#include "thinclient/gui/fltk/FL/Fl_Window.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_gl.h"
#include "thinclient/gui/gui_colors.h"
#include "thinclient/gui/widgets/theme.h"

namespace gui {

namespace {

constexpr uchar resizeDamage = Fl_Widget::LAYOUT_W | Fl_Widget::LAYOUT_H | Fl_Widget::LAYOUT_CHILD |
                               Fl_Widget::LAYOUT_SELF;
constexpr unsigned gripColour = 0xA0A0A000u;
constexpr unsigned outlineColour = 0x7F9DB900u;
// Widths below which a window of a top or bottom dock is not squeezed.
constexpr int scaledMinimumWidth = 110;
constexpr int neighbourMinimumWidth = 120;

bool pointIn(int px, int py, int x, int y, int w, int h)
{
    return px >= x && px < x + w && py >= y && py < y + h;
}

} // namespace

Dock::Dock(unsigned align, int order) : Widget<Fl_Group>(nullptr, ws0x0)
{
    box(FL_NO_BOX);
    Fl_Widget::align(FL_ALIGN_CENTER);
    widgetAlign(align);
    clear_visible();
    splitterWidth = (theme::splitterSize ? theme::splitterSize : WidgetDeafultSizes::_h[1]) + 1;
    const unsigned side = widgetAlignOf(this);
    int16_t key = 0;
    if (side == waLeft || side == waTop)
        key = int16_t(order - 32768);
    else if (side == waRight || side == waBottom)
        key = int16_t(32767 - order);
    if (side == waLeft || side == waTop || side == waRight || side == waBottom) {
        layoutLeft = key;
        layoutTop = key;
        layoutRight = key;
        layoutBottom = key;
    }
}

Dock::~Dock()
{
    Fl::remove_timeout(checkVisibleTimeout, this);
    Fl::remove_timeout(cursorTimeout, this);
    Fl::remove_timeout(toggleTimeout, this);
    // The windows belong to their owners.
    for (int i = children() - 1; i >= 0; --i)
        if (dynamic_cast<DockableWindow*>(child(i)))
            remove(i);
}

bool Dock::isVertical() const
{
    const unsigned side = widgetAlignOf(this);
    return side == waLeft || side == waRight;
}

int Dock::client_dx() const
{
    const unsigned side = widgetAlignOf(this);
    return Widget<Fl_Group>::client_dx() + (side == waRight ? splitterWidth : 0);
}

int Dock::client_dy() const
{
    const unsigned side = widgetAlignOf(this);
    return Widget<Fl_Group>::client_dy() + (side == waBottom ? splitterWidth : 1);
}

int Dock::client_dw() const
{
    return Widget<Fl_Group>::client_dw() + (isVertical() ? splitterWidth : 0);
}

int Dock::client_dh() const
{
    const unsigned side = widgetAlignOf(this);
    return Widget<Fl_Group>::client_dh() + (side == waTop || side == waBottom ? splitterWidth : 2);
}

void Dock::splitterRect(int& x, int& y, int& w, int& h) const
{
    int cx, cy, cw, ch;
    client_rect(cx, cy, cw, ch);
    x = cx;
    y = cy;
    w = cw;
    h = ch;
    const int s = splitterWidth;
    switch (widgetAlignOf(this)) {
    case waLeft:
        x = cx + cw, w = s;
        break;
    case waRight:
        x = cx - s, w = s;
        break;
    case waTop:
        y = cy + ch, h = s;
        break;
    case waBottom:
        y = cy - s, h = s;
        break;
    default:
        break;
    }
}

int& Dock::dockedSize(DockableWindow* window) const
{
    return isVertical() ? window->dockHeight : window->dockWidth;
}

int Dock::currentSize(const Fl_Widget* window) const
{
    return isVertical() ? window->h() : window->w();
}

void Dock::insert(DockableWindow* window, InsertDockableWindow where, DockableWindow* reference)
{
    if (!window)
        return;
    if (reference && where != InsertAppend) {
        const int index = find(reference) + (where == InsertAfter ? 1 : 0);
        if (index <= children())
            Fl_Group::insert(*window, index);
    } else {
        Fl_Group::add(*window);
    }
    int needed = minSize;
    for (int i = 0; i < children(); ++i) {
        auto* d = dynamic_cast<DockableWindow*>(child(i));
        if (d && d->visible())
            needed = std::max(needed, isVertical() ? d->dockW() : d->dockH());
    }
    needed += splitterWidth;
    const bool fits = !visible() || (children() > 0 && across() <= splitterWidth && needed >= across());
    if (!fits)
        return;
    if (isVertical())
        size(needed, h());
    else
        size(w(), needed);
}

void Dock::relocate(DockableWindow* window)
{
    if (!window || window->parent() != this || !Fl::event_inside(this) || Fl::event_inside(window))
        return;
    bool passed = false;
    for (int i = 0; i < children(); ++i) {
        Fl_Widget* c = child(i);
        if (c == window) {
            passed = true;
            continue;
        }
        if (!c->visible() || !dynamic_cast<DockableWindow*>(c) || !Fl::event_inside(c))
            continue;
        // Taking the window out first shifts the later indexes by one.
        const int from = find(window);
        int to = passed ? i + 1 : i;
        remove(from);
        if (from < to)
            --to;
        Fl_Group::insert(*window, to);
        relayout();
        return;
    }
}

bool Dock::changeSizeSequence(DockableWindow* resized, DockableWindow* neighbour, int minimum, int& taken)
{
    const int b = currentSize(neighbour);
    const int floor = isVertical() ? std::max<int>(neighbour->minH, minimum)
                                   : std::max<int>(neighbour->minW, neighbourMinimumWidth);
    if (b == floor)
        return false;
    const int room = b - floor;
    if (room >= resized->resizeDelta) {
        dockedSize(neighbour) = b - resized->resizeDelta;
        taken += resized->resizeDelta;
        return true;
    }
    taken += room;
    dockedSize(neighbour) = floor;
    resized->resizeDelta -= room;
    return false;
}

void Dock::layout()
{
    if (!children()) {
        Fl::add_timeout(0, checkVisibleTimeout, this);
        return;
    }
    if (viewport_damage())
        layoutFlags |= LAYOUT_W | LAYOUT_H;
    if (!layoutFlags)
        return;
    const uchar flags = layoutFlags;
    if (flags & resizeDamage) {
        const bool vertical = isVertical();
        std::vector<DockableWindow*> windows;
        int resized = -1;
        int minCaption = 0;
        for (int i = 0; i < children(); ++i) {
            auto* d = dynamic_cast<DockableWindow*>(child(i));
            if (!d || !d->visible())
                continue;
            if (d->_state & Window::dockResizing) {
                d->_state &= ~unsigned(Window::dockResizing);
                resized = int(windows.size());
            }
            minCaption = std::max(minCaption, d->_captionHeight + d->borderDY());
            windows.push_back(d);
        }
        const int n = int(windows.size());
        if (resized >= 0) {
            DockableWindow* k = windows[size_t(resized)];
            if (vertical)
                k->size(k->w(), k->resizeFrom);
            else
                k->size(k->resizeFrom, k->h());
            dockedSize(k) = k->resizeFrom;
            if (k->resizeDelta > 0) {
                int taken = 0;
                for (int j = resized + 1; j < n; ++j)
                    if (changeSizeSequence(k, windows[size_t(j)], minCaption, taken))
                        break;
                int& own = dockedSize(k);
                own = (own ? own : currentSize(k)) + taken;
            } else if (resized + 1 < n) {
                DockableWindow* next = windows[size_t(resized + 1)];
                next->resizeDelta = -k->resizeDelta;
                int taken = 0;
                for (int j = resized; j >= 0; --j)
                    if (changeSizeSequence(next, windows[size_t(j)], minCaption, taken))
                        break;
                int& own = dockedSize(next);
                own = (own ? own : currentSize(next)) + taken;
            }
        }
        int cx, cy, cw, ch;
        client_rect(cx, cy, cw, ch);
        const int length = vertical ? ch : cw;
        double sum = 0;
        for (DockableWindow* d : windows) {
            int& size = dockedSize(d);
            if (!size)
                size = currentSize(d);
            sum += size;
        }
        if (n > 1 && sum > length) {
            const int least = vertical ? minCaption : scaledMinimumWidth;
            for (DockableWindow* d : windows) {
                int& size = dockedSize(d);
                size = std::max(least, int(length * size / sum + 0.5));
            }
        }
        int remaining = length;
        for (int i = 0; i < n; ++i) {
            DockableWindow* d = windows[size_t(i)];
            const int size = dockedSize(d);
            const bool last = i == n - 1;
            if (vertical) {
                d->resize(cx, cy, cw, last ? remaining : size);
                cy += size;
            } else {
                d->resize(cx, cy, last ? remaining : size, ch);
                cx += size;
            }
            remaining -= size;
            d->resizeableOnlyH(vertical || last);
            d->resizeableOnlyW(!vertical || last);
        }
    }
    bool anyVisible = false;
    for (int i = 0; i < children(); ++i) {
        Fl_Widget* c = child(i);
        if (!c->visible())
            continue;
        anyVisible = true;
        if (c->layoutFlags)
            c->layout();
    }
    if (!anyVisible)
        Fl::add_timeout(0, checkVisibleTimeout, this);
    Fl_Widget::layout();
}

void Dock::checkVisible()
{
    if (children())
        return;
    hide();
    damage_viewport();
}

void Dock::checkVisibleTimeout(void* dock)
{
    static_cast<Dock*>(dock)->checkVisible();
}

void Dock::cursorTimeout(void* dock)
{
    static_cast<Dock*>(dock)->updateCursor();
}

void Dock::toggleTimeout(void* dock)
{
    static_cast<Dock*>(dock)->toggle();
}

void Dock::setSize(int n)
{
    int minW, maxW, minH, maxH;
    get_size_constraints(minW, maxW, minH, maxH);
    const unsigned side = widgetAlignOf(this);
    if (side == waLeft || side == waRight) {
        if (n <= splitterWidth)
            this->minW = 0;
        size(n, h());
    } else if (side == waTop || side == waBottom) {
        if (n <= splitterWidth)
            this->minH = 0;
        size(w(), n);
    }
    if (!children())
        return;
    bool changed = false;
    const bool collapse = n <= splitterWidth;
    for (int i = 0; i < children(); ++i) {
        Fl_Widget* c = child(i);
        auto* d = dynamic_cast<DockableWindow*>(c);
        if (collapse && c->visible()) {
            c->clear_visible();
            changed = true;
            if (d)
                d->onClearVisible();
        } else if (!collapse && !c->visible()) {
            c->set_visible();
            changed = true;
            if (d)
                d->onSetVisible();
        }
    }
    if (changed) {
        relayout();
        damage_viewport();
    }
}

void Dock::toggle()
{
    const unsigned side = widgetAlignOf(this);
    if (side != waRight && side != waBottom)
        return;
    const int s = side == waRight ? w() : h();
    if (children() && s <= splitterWidth) {
        setSize(expandedSize);
    } else {
        expandedSize = s;
        setSize(splitterWidth);
    }
}

bool Dock::isCollapsed() const
{
    const unsigned side = widgetAlignOf(this);
    if (!children() || (side != waLeft && side != waRight && side != waTop && side != waBottom))
        return false;
    return across() <= splitterWidth;
}

bool Dock::pointerInSplitter() const
{
    int sx, sy, sw, sh;
    splitterRect(sx, sy, sw, sh);
    return pointIn(Fl::event_x(), Fl::event_y(), sx, sy, sw, sh);
}

void Dock::beginDrag()
{
    Fl_Group* p = parent();
    if (!p)
        return;
    if (isVertical()) {
        dragStart = Fl::event_x();
        dragMin = p->x() + dragMargin;
        dragMax = p->x() + p->w() - dragMargin;
    } else {
        dragStart = Fl::event_y();
        dragMin = p->y() + dragMargin;
        dragMax = p->y() + p->h() - dragMargin;
    }
    updateDrag();
    set_flag(DRAW_OUTSIDE);
}

void Dock::updateDrag()
{
    int cx, cy, cw, ch;
    client_rect(cx, cy, cw, ch);
    const int s = splitterWidth;
    const int t = (isVertical() ? Fl::event_x() : Fl::event_y()) - dragStart;
    switch (widgetAlignOf(this)) {
    case waLeft:
        dragPos = cx + cw + s + t;
        break;
    case waRight:
        dragPos = cx - s + t;
        break;
    case waTop:
        dragPos = cy + ch + s + t;
        break;
    case waBottom:
        dragPos = cy - s + t;
        break;
    default:
        break;
    }
    dragPos = std::clamp(dragPos, dragMin, std::max(dragMin, dragMax));
    damage_viewport();
}

void Dock::endDrag()
{
    clear_flag(DRAW_OUTSIDE);
    splitterPressed = false;
    dragStart = -1;
    if (Fl::pushed() == this)
        Fl::pushed(nullptr);
    Fl::add_timeout(0, cursorTimeout, this);
}

void Dock::stopDrag()
{
    endDrag();
}

bool Dock::updateCursor()
{
    Fl_Window* win = window();
    if (!win) {
        cursorSet = false;
        return false;
    }
    if (!dragging() && !pointerInSplitter()) {
        if (cursorSet)
            win->cursor(FL_CURSOR_DEFAULT);
        cursorSet = false;
        return false;
    }
    cursorSet = true;
    win->cursor(isVertical() ? Fl_Cursor(79) : Fl_Cursor(78));
    return true;
}

void Dock::updateDragCursor()
{
    updateCursor();
}

int Dock::handle(int event)
{
    using Base = Widget<Fl_Group>;
    switch (event) {
    case FL_PUSH:
        if (Fl::event_button() == 1 && pointerInSplitter()) {
            splitterPressed = true;
            Fl::pushed(this);
            return 1;
        }
        endDrag();
        return Base::handle(event);
    case FL_DRAG:
        if (dragging())
            updateDrag();
        else
            beginDrag();
        return 1;
    case FL_RELEASE:
        if (dragging()) {
            int size = 0;
            switch (widgetAlignOf(this)) {
            case waLeft:
                size = w() + (Fl::event_x() - dragStart);
                break;
            case waRight:
                size = w() - (Fl::event_x() - dragStart);
                break;
            case waTop:
                size = h() + (Fl::event_y() - dragStart);
                break;
            case waBottom:
                size = h() - (Fl::event_y() - dragStart);
                break;
            default:
                size = across();
                break;
            }
            setSize(std::max(minSize, size));
            endDrag();
            return 1;
        }
        if (Fl::event_button() == 1 && splitterPressed && pointerInSplitter())
            Fl::add_timeout(0, toggleTimeout, this);
        splitterPressed = false;
        return Base::handle(event);
    case FL_ENTER:
    case FL_LEAVE:
        splitterPressed = false;
        if (updateCursor())
            return 1;
        return Base::handle(event);
    case FL_MOVE:
    case FL_SHORTCUT:
        if (dragging() || splitterPressed || dragStart != -1)
            endDrag();
        return Base::handle(event);
    default:
        return Base::handle(event);
    }
}

void Dock::draw()
{
    int sx, sy, sw, sh;
    splitterRect(sx, sy, sw, sh);
    const int px = Fl::event_x();
    const int py = Fl::event_y();
    const bool below = Fl::belowmouse() == this;
    const bool hot = dragging() || (below && pointIn(px, py, sx, sy, sw, sh));
    unsigned fill = hot ? unsigned(theme::splitterHoverColor) : unsigned(theme::splitterColor);
    if (hot && fill == Colors::clNone)
        fill = 0xDCDCDC00u;
    if (fill != Colors::clNone) {
        fl_color(Fl_Color(fill));
        fl_rectf(sx, sy, sw, sh);
    }

    const int q = SPLITTER_SQUARE_SIZE;
    const int g = SPLITTER_SQUARE_CENTER_SIZE;
    const bool vertical = isVertical();
    int gx, gy, spanX, spanY;
    if (vertical) {
        spanY = std::min(g, sh);
        spanX = sw;
        gx = sx + (sw - q) / 2 - 2;
        gy = sy + (sh - spanY) / 2;
    } else {
        spanX = std::min(g, sw);
        spanY = sh;
        gx = sx + (sw - spanX) / 2;
        gy = sy + (sh - q) / 2 - 2;
    }
    const int along = vertical ? spanY : spanX;
    const int thickness = vertical ? sw : sh;
    if (std::min(along, thickness) > q + 1) {
        if (vertical && (sx + sw - 1 - gx) % (2 * q) == 2)
            --gx;
        if (!vertical && (sy + sh - 1 - gy) % (2 * q) == 2)
            --gy;
        fl_color(Fl_Color(gripColour));
        for (int x = gx; x < gx + spanX - 1; x += 2 * q)
            for (int y = gy; y < gy + spanY - 1; y += 2 * q)
                if (sx + sw - x > q && sy + sh - y > q)
                    fl_rectf(x, y, q, q);
    }

    if (dragging() || (below && Fl::event_inside(this))) {
        const int len = std::min(SPLITTER_CENTER_SIZE, vertical ? sh : sw);
        const int ox = vertical ? sx : sx + (sw - len) / 2;
        const int oy = vertical ? sy + (sh - len) / 2 : sy;
        const int ow = vertical ? sw : len;
        const int oh = vertical ? len : sh;
        if (pointIn(px, py, ox, oy, ow, oh)) {
            fl_color(Fl_Color(outlineColour));
            fl_rect(ox, oy, ow, oh);
        }
    }
    draw_children();
}

void Dock::draw_outside() const
{
    if (!dragging())
        return;
    int sx, sy, sw, sh;
    splitterRect(sx, sy, sw, sh);
    unsigned c = unsigned(theme::splitterGrabColor);
    if (c == Colors::clNone)
        c = fl_color_average(Fl_Color(0x7F9DB900u), Fl_Color(0x00001F00u), 0.67f);
    set_full_color(Fl_Color(c), 150);
    if (isVertical())
        fl_rectf(dragPos, sy, sw, sh);
    else
        fl_rectf(sx, dragPos, sw, sh);
}

// ---------------------------------------------------------------------------

DockableWindow::DockableWindow(const adt::LongString& title, unsigned style)
    : Window(title, style | DockButton | CustomButtons)
{
}

int DockableWindow::handle(int event)
{
    const int r = Window::handle(event);
    // Wheel turns over a docked window never reach the host.
    return event == FL_MOUSEWHEEL ? 1 : r;
}

bool DockableWindow::updateSize(int nx, int ny, int nw, int nh)
{
    const int state = dockState();
    if (state == 0 || state == DockFloating) {
        nx = std::max(0, nx);
        ny = std::max(0, ny);
    }
    const bool onlyW = resizeableOnlyW();
    const bool onlyH = resizeableOnlyH();
    int old = 0;
    int delta = 0;
    if (onlyW) {
        if (onlyH)
            return false;
        old = w();
        delta = nw - old;
    } else if (onlyH) {
        old = h();
        delta = nh - old;
    }
    const bool result = Window::updateSize(nx, ny, nw, nh);
    if (onlyW && w() != dockWidth) {
        _state |= dockResizing;
        dockWidth = w();
        resizeDelta = delta;
        resizeFrom = old;
    }
    if (onlyH && (h() != dockHeight || delta != 0)) {
        resizeFrom = old;
        _state |= dockResizing;
        dockHeight = h();
        resizeDelta = delta;
        if (parent())
            parent()->relayout(LAYOUT_CHILD);
    }
    return result;
}

int DockableWindow::dockW() const
{
    if (!dockWidth)
        dockWidth = w();
    return dockWidth;
}

int DockableWindow::dockH() const
{
    if (!dockHeight)
        dockHeight = h();
    return dockHeight;
}

int DockableWindow::configW() const
{
    const int state = dockState();
    return state == DockTop || state == DockBottom ? dockW() : w();
}

int DockableWindow::configH() const
{
    const int state = dockState();
    return state == DockLeft || state == DockRight ? dockH() : h();
}

bool DockableWindow::isCollapsed() const
{
    auto* dock = dynamic_cast<Dock*>(parent());
    return dock && dock->isCollapsed();
}

void DockableWindow::setExpanded() const
{
    auto* dock = dynamic_cast<Dock*>(parent());
    if (dock && dock->isCollapsed())
        dock->toggle();
}

// ---------------------------------------------------------------------------

void ToolbarDock::layout()
{
    int maxW = 0;
    int maxH = 0;
    for (int i = 0; i < children(); ++i) {
        Fl_Widget* c = child(i);
        if (!c->visible())
            continue;
        if (auto* calc = dynamic_cast<CalcSize*>(c))
            calc->set_calc_size();
        maxW = std::max(maxW, c->w());
        maxH = std::max(maxH, c->h());
    }
    const unsigned side = widgetAlignOf(this);
    if (side == waLeft || side == waRight)
        size(maxW, h());
    else if (side == waTop || side == waBottom)
        size(w(), maxH);
    Group::layout();
}

} // namespace gui
