#include "thinclient/gui/widgets/gui_scrollable_group.h"

#include <algorithm>

#include "thinclient/gui/fltk/fltk_sdl2.h"

namespace gui {

namespace {

constexpr uchar sizeBits = Fl_Widget::LAYOUT_W | Fl_Widget::LAYOUT_H;
constexpr uchar childOrWidth = Fl_Widget::LAYOUT_CHILD | Fl_Widget::LAYOUT_W;
constexpr uchar childOrHeight = Fl_Widget::LAYOUT_CHILD | Fl_Widget::LAYOUT_H;
constexpr uchar barChangeBits = Fl_Widget::LAYOUT_CHILD | sizeBits;

} // namespace

ScrollableGroup::ScrollableGroup() : Group(nullptr, ws320x240)
{
    clip_children(1);
    _barsInInsets = true;
}

ScrollableGroup::~ScrollableGroup() = default;

void ScrollableGroup::updateBox()
{
    if (_vBarShown && _hBarShown)
        box(FL_NO_BOX_RESERVE_RIGHT_BOTTOM);
    else if (_vBarShown)
        box(FL_NO_BOX_RESERVE_RIGHT);
    else if (_hBarShown)
        box(FL_NO_BOX_RESERVE_BOTTOM);
    else
        box(FL_NO_BOX);
}

void ScrollableGroup::updateContentSize()
{
    int W = 0;
    int H = 0;
    int widest = 0;
    int tallest = 0;
    for (int i = 0; i < children(); ++i) {
        const Fl_Widget* c = child(i);
        const unsigned align = widgetAlignOf(c);
        if (align == waLeft || align == waRight || align == waClient)
            W += c->w();
        if (align == waTop || align == waBottom || align == waClient)
            H += c->h();
        widest = std::max(widest, c->w());
        tallest = std::max(tallest, c->h());
    }
    W = std::max(W, widest);
    H = std::max(H, tallest);
    int minW, maxW, minH, maxH;
    get_size_constraints(minW, maxW, minH, maxH);
    if (minW != 0 && minW > W)
        W = minW;
    if (minH != 0 && minH > H)
        H = minH;
    if (maxW != 0 && maxW < W)
        W = maxW;
    if (maxH != 0 && maxH < H)
        H = maxH;
    _contentW = W;
    _contentH = H;
}

void ScrollableGroup::updateHorzScroll()
{
    _hBarChanged = false;
    const int cw = _contentW;
    const bool need = cw > w() || _hOffset > 0;
    int range = cw;
    if (need) {
        range = cw > w() ? cw : _hOffset + w();
        if (_vBarShown)
            range += _barSize;
    }
    if (need != _hBarShown) {
        _hBarShown = need;
        _hBarChanged = true;
        layoutFlags |= barChangeBits;
        return;
    }
    setValueChecked(_hOffset, _hPos);
    setValueChecked(range, _hTotal);
    setValueChecked(w(), _hPage);
}

void ScrollableGroup::updateVertScroll()
{
    _vBarChanged = false;
    const int ch = _contentH;
    const bool need = ch > h() || _vOffset > 0;
    int range = ch;
    if (need) {
        range = ch > h() ? ch : _vOffset + h();
        if (_hBarShown)
            range += _barSize;
    }
    if (need != _vBarShown) {
        _vBarShown = need;
        _vBarChanged = true;
        layoutFlags |= barChangeBits;
        return;
    }
    setValueChecked(range, _vTotal);
    setValueChecked(h(), _vPage);
    setValueChecked(_vOffset, _vPos);
}

void ScrollableGroup::layout()
{
    for (;;) {
        if (viewport_damage())
            layoutFlags |= sizeBits;
        else if (!layoutFlags)
            return;
        const uchar flags = layoutFlags;
        updateBox();
        updateContentSize();
        if (flags & childOrWidth)
            updateHorzScroll();
        if (flags & childOrHeight)
            updateVertScroll();
        if (_hBarChanged || _vBarChanged) {
            _hBarChanged = false;
            _vBarChanged = false;
            continue;
        }
        // A pass that does not dock the children again (only a descendant
        // changed) must not shift them a second time: they go back to where
        // the previous pass found them first.
        for (int i = 0; i < children(); ++i) {
            Fl_Widget* c = child(i);
            if (dynamic_cast<Widget<Fl_Group>*>(c))
                c->resize(c->x() + _shiftedH, c->y() + _shiftedV, c->w(), c->h());
        }
        Group::layout();
        for (int i = 0; i < children(); ++i) {
            Fl_Widget* c = child(i);
            if (!dynamic_cast<Widget<Fl_Group>*>(c))
                continue;
            c->resize(c->x() - _hOffset, c->y() - _vOffset, c->w(), c->h());
            if (c->visible()) {
                c->relayout(flags);
                c->layout();
            }
        }
        _shiftedH = _hOffset;
        _shiftedV = _vOffset;
        // The shifts marked this group again; they belong to this pass.
        Fl_Widget::layout();
        return;
    }
}

void ScrollableGroup::doHorzScroll(int pos)
{
    if (_hOffset + _hTotal > _hPage)
        _hOffset = std::min(pos, _hTotal - _hPage);
    else
        _hOffset = 0;
    layoutFlags |= childOrWidth;
    Fl_Widget::relayout();
}

void ScrollableGroup::doVertScroll(int pos)
{
    if (_vOffset + _vTotal > _vPage)
        _vOffset = std::min(pos, _vTotal - _vPage);
    else
        _vOffset = 0;
    layoutFlags |= childOrHeight;
    Fl_Widget::relayout();
}

void ScrollableGroup::draw()
{
    Group::draw();
    scroll_draw(*this, x() + w(), y() + h());
}

int ScrollableGroup::handle(int event)
{
    if (_pressActive)
        return scroll_handle(*this, event);
    if (event == FL_MOUSEWHEEL && Fl::event_inside(this)) {
        if (const int taken = Fl_Group::handle(event))
            return taken;
        if (hasVertBar()) {
            const int pos = std::max(0, _vPos + 10 * Fl::e_dy);
            if (pos != _vPos)
                doVertScroll(pos);
            return 1;
        }
        if (hasHorzBar()) {
            const int pos = std::max(0, _hPos + 10 * Fl::e_dx);
            if (pos != _hPos)
                doHorzScroll(pos);
            return 1;
        }
    }
    if (const int taken = scroll_handle(*this, event))
        return taken;
    return Fl_Group::handle(event);
}

void ScrollableGroup::scrollToShow(Fl_Widget& w)
{
    ScrollableGroup* g = nullptr;
    for (Fl_Widget* p = w.parent(); p && !g; p = p->parent())
        g = dynamic_cast<ScrollableGroup*>(p);
    if (!g)
        return;
    const int left = g->x() - w.x();
    const int right = (w.x() + w.w()) - (g->x() + g->w());
    const int top = g->y() - w.y();
    const int bottom = (w.y() + w.h()) - (g->y() + g->h());
    if (left <= 0 && right <= 0 && top <= 0 && bottom <= 0)
        return;
    if (left > 0 || right > 0) {
        if ((right > 0 && right <= left) || left < 0)
            g->_hOffset += right;
        else if (left > 0)
            g->_hOffset -= left;
    }
    if (top > 0 || bottom > 0) {
        if ((bottom > 0 && bottom <= top) || top < 0)
            g->_vOffset += bottom;
        else if (top > 0)
            g->_vOffset -= top;
    }
    g->relayout(sizeBits);
}

} // namespace gui
