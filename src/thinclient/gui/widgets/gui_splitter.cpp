#include "thinclient/gui/widgets/gui_splitter.h"

#include <algorithm>

#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_gl.h"
#include "thinclient/gui/gui_colors.h"
#include "thinclient/gui/widgets/gui_group.h"
#include "thinclient/gui/widgets/theme.h"

namespace gui {

namespace {

constexpr unsigned hoverFallback = 0xDCDCDC00u;
constexpr unsigned gripColor = 0xA0A0A000u;
constexpr unsigned centreOutline = 0x7F9DB900u;

int clampTo(int v, int lo, int hi)
{
    return std::max(lo, std::min(v, hi));
}

bool strictlyBetween(int v, int a, int b)
{
    return v > std::min(a, b) && v < std::max(a, b);
}

void fill(unsigned colour, int x, int y, int w, int h)
{
    fl_color(Fl_Color(colour));
    fl_rectf(x, y, w, h);
}

} // namespace

Splitter::Splitter(Fl_Group* parent)
    : Widget<Fl_Widget>(nullptr, ws10x10), ownColor(Colors::clNone), ownHoverColor(Colors::clNone),
      ownGrabColor(Colors::clNone), ownerColor(Colors::clNone)
{
    if (parent)
        parent->add(this);
    widgetAlign(waNone);
    if (theme::splitterSize != 0)
        size(theme::splitterSize, theme::splitterSize);
    box(FL_UP_BOX);
}

int Splitter::defaultSize()
{
    return theme::splitterSize != 0 ? theme::splitterSize : WidgetDeafultSizes::_h[ws10x10];
}

void Splitter::associate(Fl_Widget* widget)
{
    _associated = widget;
    layoutKind = 0;
    if (!widget)
        return;
    const int c = defaultSize();
    Fl_Group* parent = widget->parent();
    auto* container = dynamic_cast<LayoutContainer*>(parent);
    const LayoutType kind = container ? container->layoutType() : ltNone;
    if (kind == ltHorz || kind == ltVert) {
        layoutKind = kind;
        vertical = kind == ltHorz;
        if (vertical)
            size(c, h());
        else
            size(w(), c);
        widgetAlign(waNone);
        if (Ranking* r = ranking()) {
            r->flags &= ~Ranking::newLine;
            r->flags |= Ranking::keepWithPrevious;
            r->horzAlign = laDefault;
            r->vertAlign = laDefault;
            r->horzRanging = vertical ? lrContent : lrStretch;
            r->vertRanging = vertical ? lrStretch : lrContent;
        }
        return;
    }
    const unsigned align = widgetAlignOf(widget);
    const int i = parent ? parent->find(widget) : 0;
    int at = -1;
    switch (align) {
    case waLeft:
        vertical = true;
        size(c, h());
        at = i + 1;
        break;
    case waRight:
        vertical = true;
        size(c, h());
        at = i;
        break;
    case waTop:
        vertical = false;
        size(w(), c);
        at = i + 1;
        break;
    case waBottom:
        vertical = false;
        size(w(), c);
        at = i;
        break;
    default:
        resize(-1, -1, 0, 0);
        widgetAlign(waNone);
        return;
    }
    widgetAlign(align);
    if (parent)
        parent->insert(*this, at);
}

bool Splitter::canMinimize()
{
    if (!_associated)
        return false;
    int minW, maxW, minH, maxH;
    _associated->get_size_constraints(minW, maxW, minH, maxH);
    int least = vertical ? minW : minH;
    least = std::max(least, minSize);
    if (least < 0)
        least = 0;
    const int s = vertical ? _associated->w() : _associated->h();
    return s > least;
}

void Splitter::passAutomaticLayout(Fl_Widget* widget, bool alongWidth)
{
    auto* group = dynamic_cast<Group*>(widget);
    if (!group || !group->getLayout())
        return;
    if (alongWidth)
        group->getLayout()->automaticLayoutWidth(automaticLayout);
    else
        group->getLayout()->automaticLayoutHeight(automaticLayout);
}

void Splitter::updateAutomaticLayoutWidth()
{
    passAutomaticLayout(_associated, true);
}

void Splitter::updateAutomaticLayoutHeight()
{
    passAutomaticLayout(_associated, false);
}

void Splitter::toggle()
{
    Fl_Widget* w = _associated;
    if (!w)
        return;
    const bool saved = automaticLayout;
    const bool collapse = canMinimize();
    automaticLayout = !collapse;
    const int s = vertical ? w->w() : w->h();
    const int target = collapse ? minSize : restore;
    restore = std::max(s, minSize);
    passAutomaticLayout(w, vertical);
    if (vertical)
        w->size(target, w->h());
    else
        w->size(w->w(), target);
    automaticLayout = saved;
}

void Splitter::doHidden()
{
    if (canMinimize())
        toggle();
}

void Splitter::doShown()
{
    if (!canMinimize())
        toggle();
}

void Splitter::setRestore()
{
    if (_associated)
        restore = std::max(vertical ? _associated->w() : _associated->h(), minSize);
}

void Splitter::setRestore(unsigned size)
{
    restore = std::max(int(size), minSize);
}

Fl_Widget* Splitter::validateSplitWidget()
{
    if (_associated && _associated->visible())
        return _associated;
    if (layoutKind == ltHorz || layoutKind == ltVert)
        return nullptr;
    Fl_Group* p = parent();
    if (!p)
        return nullptr;
    const unsigned align = widgetAlignOf(this);
    Fl_Widget* best = nullptr;
    for (int i = 0; i < p->children(); ++i) {
        Fl_Widget* c = p->child(i);
        if (c == this || !c->visible() || dynamic_cast<Splitter*>(c) || widgetAlignOf(c) != align)
            continue;
        int offset;
        bool beyond;
        switch (align) {
        case waLeft:
            offset = c->layoutLeft;
            beyond = offset < layoutLeft;
            break;
        case waRight:
            offset = c->layoutLeft;
            beyond = offset > layoutLeft;
            break;
        case waTop:
            offset = c->layoutTop;
            beyond = offset < layoutTop;
            break;
        case waBottom:
            offset = c->layoutTop;
            beyond = offset > layoutTop;
            break;
        default:
            return nullptr;
        }
        if (!beyond)
            continue;
        const int bestOffset = best ? (align == waLeft || align == waRight ? best->layoutLeft : best->layoutTop) : 0;
        if (!best || offset < bestOffset)
            best = c;
    }
    return best;
}

void Splitter::beginDrag()
{
    Fl_Widget* T = validateSplitWidget();
    Fl_Group* p = parent();
    if (!T || !p)
        return;
    dragTarget = T;
    int px = p->x(), py = p->y(), pw = p->w(), ph = p->h(), pminW = 0, pminH = 0;
    if (auto* cs = dynamic_cast<ClientSize*>(p))
        cs->resizable_rect(px, py, pw, ph, pminW, pminH);
    int mw = 0, mh = 0;
    if (_associated) {
        int minW, maxW, minH, maxH;
        _associated->get_size_constraints(minW, maxW, minH, maxH);
        mw = std::max({minW, 0, minSize});
        mh = std::max({minH, 0, minSize});
    }
    const int sx = x(), sy = y(), sw = w(), sh = h();
    pressCoord = vertical ? Fl::event_x() : Fl::event_y();
    const unsigned align = widgetAlignOf(this);

    // The room taken by the siblings docked on the same side between the
    // target and the parent's edge.
    auto siblingsBetween = [&](unsigned side, bool horizontal, int from, int to) {
        int sum = 0;
        for (int i = 0; i < p->children(); ++i) {
            Fl_Widget* c = p->child(i);
            if (c == T || c == this || !c->visible() || widgetAlignOf(c) != side)
                continue;
            if (strictlyBetween(horizontal ? c->x() : c->y(), from, to))
                sum += horizontal ? c->w() : c->h();
        }
        return sum;
    };

    int lo = minPos, hi = maxPos;
    bool widen = true;
    if (layoutKind == ltHorz) {
        lo = sx + mw - T->w();
        hi = px + pw - sw - pminW;
        widen = false;
    } else if (layoutKind == ltVert) {
        lo = sy + mh - T->h();
        hi = py + ph - sh - pminH;
        widen = false;
    } else if (align == waLeft) {
        lo = T->x() + mw + siblingsBetween(waLeft, true, T->x() + T->w(), px);
        hi = px + pw - sw - pminW;
    } else if (align == waRight) {
        lo = px + pminW + siblingsBetween(waRight, true, px + pw, T->x());
        hi = T->x() + T->w() - sw - mw;
    } else if (align == waTop) {
        lo = T->y() + mh + siblingsBetween(waTop, false, T->y() + T->h(), py);
        hi = py + ph - sh - pminH;
    } else if (align == waBottom) {
        lo = py + pminH + siblingsBetween(waBottom, false, py + ph, T->y());
        hi = T->y() + T->h() - sh - mh;
    } else {
        widen = false;
    }
    const int pos = vertical ? sx : sy;
    if (widen) {
        lo = std::min(lo, pos);
        hi = std::max(hi, pos + (vertical ? sw : sh));
    }
    minPos = lo;
    maxPos = hi;
    dragPos = clampTo(pos, lo, hi);
    set_flag(draggingFlag);
}

void Splitter::updateDrag()
{
    if (!dragTarget)
        return;
    const int pointer = vertical ? Fl::event_x() : Fl::event_y();
    const int pos = vertical ? x() : y();
    dragPos = clampTo(pointer + pos - pressCoord, minPos, maxPos);
    Fl::damage(1);
    redraw();
}

void Splitter::stopDrag()
{
    endDrag();
}

void Splitter::endDrag()
{
    dragTarget = nullptr;
    clear_flag(draggingFlag);
    dragStarted = false;
    pressCoord = -1;
}

void Splitter::finishDrag()
{
    Fl_Widget* T = dragTarget;
    if (_associated)
        passAutomaticLayout(_associated, vertical);
    const int sw = w(), sh = h();
    int newSize = -1;
    const unsigned align = widgetAlignOf(this);
    if (layoutKind == ltHorz) {
        // Measured from the press point, so the size also takes the press
        // offset inside the bar.
        newSize = T->w() + dragPos - pressCoord;
        T->size(newSize, T->h());
    } else if (layoutKind == ltVert) {
        newSize = T->h() + dragPos - pressCoord;
        T->size(T->w(), newSize);
    } else if (align == waLeft) {
        newSize = dragPos - T->x();
        T->size(newSize, T->h());
    } else if (align == waRight) {
        newSize = T->x() + T->w() - dragPos - sw;
        T->size(newSize, T->h());
    } else if (align == waTop) {
        newSize = dragPos - T->y();
        T->size(T->w(), newSize);
    } else if (align == waBottom) {
        newSize = std::max(0, T->y() + T->h() - dragPos - sh);
        T->size(T->w(), newSize);
    }
    if (newSize >= 0)
        restore = std::max(vertical ? T->w() : T->h(), minSize);
    endDrag();
    if (Fl::pushed() == this)
        Fl::pushed(nullptr);
}

void Splitter::updateCursor(bool leaving)
{
    if (leaving)
        fl_cursor(FL_CURSOR_DEFAULT);
    if (dragging() || Fl::event_inside(this))
        fl_cursor(vertical ? FL_CURSOR_WE : FL_CURSOR_NS);
    else
        fl_cursor(FL_CURSOR_DEFAULT);
}

void Splitter::clippedRect(int& cx, int& cy, int& cw, int& ch) const
{
    cx = x();
    cy = y();
    cw = w();
    ch = h();
    if (cx < 0) {
        cw += cx;
        cx = 0;
    }
    if (cy < 0) {
        ch += cy;
        cy = 0;
    }
    cw = std::max(std::min(cw, viewport_w() - cx), 0);
    ch = std::max(std::min(ch, viewport_h() - cy), 0);
}

bool Splitter::insideButtonRect(int px, int py, int& ax, int& ay, int& aw, int& ah) const
{
    int cx, cy, cw, ch;
    clippedRect(cx, cy, cw, ch);
    if (vertical) {
        aw = cw;
        ah = std::min(SPLITTER_CENTER_SIZE, ch);
        ax = cx;
        ay = cy + (ch - ah) / 2;
    } else {
        aw = std::min(SPLITTER_CENTER_SIZE, cw);
        ah = ch;
        ax = cx + (cw - aw) / 2;
        ay = cy;
    }
    if (aw <= 0 || ah <= 0)
        return false;
    return px >= ax && py >= ay && px < ax + aw && py < ay + ah;
}

bool Splitter::insideButtonRect(int px, int py) const
{
    int ax, ay, aw, ah;
    return insideButtonRect(px, py, ax, ay, aw, ah);
}

bool Splitter::is_force_draggable() const
{
    return insideButtonRect(Fl::event_x(), Fl::event_y());
}

void Splitter::layout()
{
    Fl_Widget::layout();
}

void Splitter::draw()
{
    const bool hover = dragging() || (Fl::event_inside(this) && Fl::belowmouse() == this);
    if (hover) {
        unsigned c = ownColors ? ownHoverColor : unsigned(theme::splitterHoverColor);
        if (c == Colors::clNone)
            c = hoverFallback;
        fill(c, x(), y(), w(), h());
    } else if (ownerColor != Colors::clNone) {
        fill(ownerColor, x(), y(), w(), h());
    } else {
        const unsigned c = ownColors ? ownColor : unsigned(theme::splitterColor);
        if (c != Colors::clNone)
            fill(c, x(), y(), w(), h());
    }

    int cx, cy, cw, ch;
    clippedRect(cx, cy, cw, ch);
    const int gw = vertical ? w() : std::min(SPLITTER_SQUARE_CENTER_SIZE, w());
    const int gh = vertical ? std::min(SPLITTER_SQUARE_CENTER_SIZE, h()) : h();
    if (gw > SPLITTER_SQUARE_SIZE + 1 && gh > SPLITTER_SQUARE_SIZE + 1) {
        const int gx = cx + (cw - gw) / 2;
        const int gy = cy + (ch - gh) / 2;
        fl_color(Fl_Color(gripColor));
        for (int sy = gy + 1; gy + gh - sy > SPLITTER_SQUARE_SIZE; sy += 2 * SPLITTER_SQUARE_SIZE) {
            for (int sx = gx + 1; gx + gw - sx > SPLITTER_SQUARE_SIZE; sx += 2 * SPLITTER_SQUARE_SIZE)
                fl_rectf(sx, sy, SPLITTER_SQUARE_SIZE, SPLITTER_SQUARE_SIZE);
        }
    }

    int ax, ay, aw, ah;
    if (hover && insideButtonRect(Fl::event_x(), Fl::event_y(), ax, ay, aw, ah)) {
        fl_color(Fl_Color(centreOutline));
        fl_rect(ax, ay, aw, ah);
    }
}

void Splitter::draw_outside() const
{
    if (!dragging())
        return;
    unsigned c = ownColors ? ownGrabColor : unsigned(theme::splitterGrabColor);
    if (c == Colors::clNone)
        c = fl_color_average(Fl_Color(0x7F9DB900u), Fl_Color(0x00001F00u), 0.67f);
    set_full_color(Fl_Color(c), 150);
    if (vertical)
        fl_rectf(dragPos, y(), w(), h());
    else
        fl_rectf(x(), dragPos, w(), h());
}

int Splitter::handle(int event)
{
    switch (event) {
    case FL_PUSH:
        if (Fl::event_buttons()) {
            dragStarted = false;
            return 1;
        }
        endDrag();
        return Fl_Widget::handle(event);
    case FL_DRAG:
        if (!dragStarted) {
            beginDrag();
            dragStarted = true;
        }
        updateCursor(false);
        if (dragTarget)
            updateDrag();
        return 1;
    case FL_RELEASE:
        if (dragging() && dragTarget)
            finishDrag();
        else if (!dragStarted && Fl::event_buttons())
            toggle();
        endDrag();
        return 1;
    case FL_ENTER:
        updateCursor(false);
        return 1;
    case FL_LEAVE:
        updateCursor(true);
        return 1;
    case FL_MOVE:
        endDrag();
        return 1;
    case FL_SHORTCUT:
        endDrag();
        return Fl_Widget::handle(event);
    default:
        return Fl_Widget::handle(event);
    }
}

void Splitter::handle_outside(int event)
{
    if (event == FL_PUSH)
        endDrag();
}

} // namespace gui
