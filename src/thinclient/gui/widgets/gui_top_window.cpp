#include "thinclient/gui/widgets/gui_top_window.h"

namespace gui {

namespace {

bool present(const Dock* d)
{
    return d && d->visible();
}

bool within(int v, int from, int to)
{
    return v >= from && v < to;
}

bool contains(const Dock* d, int px, int py)
{
    return within(px, d->x(), d->x() + d->w()) && within(py, d->y(), d->y() + d->h());
}

} // namespace

Dock* DockHost::dockSite(Docking)
{
    return nullptr;
}

Docking DockHost::determineDocking(int, int)
{
    return Docking(0);
}

Docking DockHost::determineDockingEx(const DockDragInfo& drag)
{
    return determineDocking(drag.x, drag.y);
}

DockableWindow* DockHost::determineDockableWindow(int, int, Docking, InsertDockableWindow& out)
{
    out = InsertAppend;
    return nullptr;
}

Dock* TopWindow::dockSite(Docking)
{
    return nullptr;
}

Docking TopWindow::determineDocking(int, int)
{
    return Docking(0);
}

DockableWindow* TopWindow::determineDockableWindow(int, int, Docking, InsertDockableWindow& out)
{
    out = InsertAppend;
    return nullptr;
}

Fl_Widget* TopWindow::baseFocusableWidget()
{
    return nullptr;
}

Docking TopWindow::defaultDocking(int px, int py, int hostTop, int ax, int ay, int aw, int ah, unsigned char allowed,
                                  Dock* top, Dock* right, Dock* left, Dock* bottom, int zone)
{
    int r = aw;
    int t = ah;
    if (present(right)) {
        if (contains(right, px, py))
            return DockRight;
        r -= right->w();
    }
    if (present(bottom)) {
        if (contains(bottom, px, py))
            return DockBottom;
        t -= bottom->h();
    }
    if (present(left)) {
        if (contains(left, px, py))
            return DockLeft;
        r -= left->w();
        ax += left->w();
    }
    if (present(top)) {
        if (within(px, top->x(), top->x() + top->w()) && within(py, hostTop, top->y() + top->h()))
            return DockTop;
        ay += top->h();
        t -= top->h();
    }
    const bool wide = aw > 100 && r > 0;
    const bool tall = ah > 100 && t > 0;
    if (!present(right) && (allowed & DockRight) && wide && within(px, ax + r - zone, ax + r) &&
        within(py, ay, ay + t))
        return DockRight;
    if (!present(bottom) && (allowed & DockBottom) && tall && within(px, ax, ax + r) &&
        within(py, ay + t - zone, ay + t))
        return DockBottom;
    if (!present(left) && (allowed & DockLeft) && wide && within(px, ax, ax + zone) && within(py, ay, ay + t))
        return DockLeft;
    if (!present(top) && (allowed & DockTop) && tall && within(px, ax, ax + r) && within(py, hostTop, ay + zone))
        return DockTop;
    return DockFloating;
}

Docking TopWindow::defaultDockingEx(const DockDragInfo& drag, int hostTop, int ax, int ay, int aw, int ah,
                                    unsigned char allowed, Dock* top, Dock* right, Dock* left, Dock* bottom, int zone)
{
    const int l = drag.left, r = drag.right, t = drag.top, b = drag.bottom;
    const int cx = (l + r) / 2;
    const int cy = (t + b) / 2;
    const int z = zone;

    // The side in effect stays while the pointer keeps near where it was
    // chosen, so that the decision does not flicker at a zone's edge.
    const int d = drag.docking;
    Dock* const docks[] = {nullptr, top, bottom, left, right};
    const int sideIndex = d == DockTop ? 1 : d == DockBottom ? 2 : d == DockLeft ? 3 : d == DockRight ? 4 : 0;
    if (sideIndex && present(docks[sideIndex])) {
        const bool across = d == DockLeft || d == DockRight;
        const bool overNeighbour = across && ((present(top) && t < top->y() + top->h()) ||
                                              (present(bottom) && b > bottom->y()));
        const int pointer = across ? drag.x : drag.y;
        const int ref = across ? drag.refX : drag.refY;
        if (!overNeighbour && within(pointer, ref - z / 2, ref + z))
            return Docking(d);
    }

    int rw = aw;
    int rh = ah;
    if (present(top)) {
        const bool overTop = within(cx, top->x(), top->x() + top->w()) || within(l, top->x(), top->x() + top->w());
        if (overTop && within(t, hostTop, top->y() + z))
            return DockTop;
        ay += top->h();
        rh -= top->h();
    }
    if (present(left)) {
        const bool byCentre = within(cy, left->y(), left->y() + left->h());
        const bool inCorner = within(l, left->x(), left->x() + z) && within(t, hostTop, hostTop + left->h());
        if (l < left->x() + z && (byCentre || inCorner))
            return DockLeft;
        ax += left->w();
        rw -= left->w();
    }
    if (present(right)) {
        const int rightSide = right->x() + right->w();
        if (r >= rightSide - z && within(cy, right->y(), right->y() + right->h()))
            return DockRight;
        rw -= right->w();
    }
    if (present(bottom)) {
        const int bottomSide = bottom->y() + bottom->h();
        if (within(b, bottomSide - z, bottomSide) && within(cx, bottom->x(), bottom->x() + bottom->w()))
            return DockBottom;
        rh -= bottom->h();
    }

    if (!present(right) && (allowed & DockRight) && rw > 0 && z < rw && r >= ax + rw - z && within(cy, ay, ay + rh))
        return DockRight;
    if (!present(bottom) && (allowed & DockBottom) && rh > 0 && z < rh && within(cx, ax, ax + rw) &&
        b >= ay + rh - z)
        return DockBottom;
    if (!present(left) && (allowed & DockLeft) && rw > 0 && z < rw && l < ax + z && within(cy, ay, ay + rh))
        return DockLeft;
    if (!present(top) && (allowed & DockTop) && rh > 0 && z < rh && within(cx, ax, ax + rw) && t < ay + z)
        return DockTop;
    return DockFloating;
}

} // namespace gui
