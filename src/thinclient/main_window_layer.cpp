#include "thinclient/main_window_layer.h"

#include <algorithm>

#include "thinclient/gui/widgets/gui_window.h"

namespace {

constexpr unsigned char WINDOW_TYPE_MIN = 0xA0;

} // namespace

bool isMainWindowChildWindow(const Fl_Widget* child)
{
    return child && child->visible() && child->type() >= WINDOW_TYPE_MIN;
}

void MainWindowLayer::ScrollSize::client_rect(int& x, int& y, int& w, int& h) const
{
    x = _layer.x();
    y = _layer.y();
    w = _layer.w();
    h = _layer.h();
}

void MainWindowLayer::ScrollSize::resizable_rect(int& x, int& y, int& w, int& h, int& min_w, int& min_h)
{
    x = y = w = h = min_w = min_h = 0;
}

bool MainWindowLayer::ScrollSize::is_below_mouse() const
{
    return Fl::belowmouse() == &_layer;
}

MainWindowLayer::MainWindowLayer() : gui::Group(nullptr, gui::ws320x240), _scrollSize(*this) {}

int MainWindowLayer::client_dy() const
{
    return 0;
}

int MainWindowLayer::client_dw() const
{
    return gui::Group::client_dw() + (hasVertBar() ? scrollSize() : 0);
}

int MainWindowLayer::client_dh() const
{
    return gui::Group::client_dh() + (hasHorzBar() ? scrollSize() : 0);
}

template <class F>
void MainWindowLayer::moveWindows(F position)
{
    Fl_Group* main = parent();
    if (!main)
        return;
    for (int i = 0; i < main->children(); ++i) {
        Fl_Widget* c = main->child(i);
        if (!isMainWindowChildWindow(c))
            continue;
        int x = c->x(), y = c->y();
        position(x, y);
        c->resize(x, y, c->w(), c->h());
    }
}

void MainWindowLayer::doHorzScroll(int position)
{
    // The origin and the bar catch up in the next layout, which the move of
    // the windows asks for.
    const int shift = position + scrollOriginX;
    moveWindows([shift](int& x, int&) { x -= shift; });
}

void MainWindowLayer::doVertScroll(int position)
{
    const int shift = position + scrollOriginY;
    moveWindows([shift](int&, int& y) { y -= shift; });
    updateScrolls(false);
    // A drag on a bar that has just vanished must not go on.
    if (!hasVertBar() && Fl::pushed() == this)
        Fl::pushed(nullptr);
}

void MainWindowLayer::paint()
{
    scroll_draw(_scrollSize, x() + w(), y() + h());
}

bool MainWindowLayer::topHandle(int event)
{
    return scroll_handle(_scrollSize, event) != 0;
}

void MainWindowLayer::scrollRect(Bounds& r) const
{
    const Fl_Group* main = parent();
    if (!main)
        return;
    for (int i = 0; i < main->children(); ++i) {
        const Fl_Widget* c = main->child(i);
        if (!isMainWindowChildWindow(c))
            continue;
        // A framed window's bottom border may hang outside without making
        // a bar appear.
        const auto* framed = dynamic_cast<const gui::Window*>(c);
        const int border = framed ? framed->_border : 0;
        r.left = std::min(r.left, c->x());
        r.top = std::min(r.top, c->y());
        r.right = std::max(r.right, c->x() + c->w());
        r.bottom = std::max(r.bottom, c->y() + c->h() - border);
    }
}

void MainWindowLayer::doScroll(int dx, int dy)
{
    const int shiftX = dx + scrollOriginX;
    const int shiftY = dy + scrollOriginY;
    moveWindows([shiftX, shiftY](int& x, int& y) {
        x -= shiftX;
        y -= shiftY;
    });
}

void MainWindowLayer::updateScrolls(bool sizeChanged)
{
    if (!parent())
        return;
    const int t = scrollSize();
    Bounds r{x(), y(), x() + w() - t, y() + h() - t};
    scrollRect(r);
    const bool hadHorz = hasHorzBar();
    const bool hadVert = hasVertBar();
    if (sizeChanged) {
        // Grown so far that every window fits together with the origin: the
        // windows go back by the origin, and the bars are left for the
        // layout that this move brings.
        Bounds all;
        scrollRect(all);
        if (w() >= all.right - all.left && h() >= all.bottom - all.top) {
            doScroll(0, 0);
            return;
        }
    }
    scrollOriginX = r.left;
    scrollOriginY = r.top;
    if (r.right - r.left > w()) {
        setValueChecked(-r.left, _hPos);
        setValueChecked(r.right - r.left, _hTotal);
        setValueChecked(w(), _hPage);
    } else {
        setValueChecked(0, _hTotal);
    }
    if (r.bottom - r.top > h()) {
        setValueChecked(-r.top, _vPos);
        setValueChecked(r.bottom - r.top, _vTotal);
        setValueChecked(h(), _vPage);
    } else {
        setValueChecked(0, _vTotal);
    }
    if (hadHorz != hasHorzBar() || hadVert != hasVertBar())
        relayout();
}

void fillLayer(MainWindowLayer& layer, Fl_Widget& widget)
{
    if (auto* alignable = dynamic_cast<gui::Alignable*>(&widget))
        alignable->widgetAlign(gui::waClient);
    layer.add(widget);
    layer.relayout();
}
