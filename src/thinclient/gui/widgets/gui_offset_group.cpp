#include "thinclient/gui/widgets/gui_offset_group.h"

#include <algorithm>

#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/widgets/gui_bar_button.h"
#include "thinclient/gui/widgets/gui_scrollable.h"

namespace gui {

namespace {

// Docking offsets that put the buttons after every other right-aligned child.
constexpr int16_t lastInOrder = 32766;
constexpr uchar passBits = Fl_Widget::LAYOUT_SELF | Fl_Widget::LAYOUT_CHILD | Fl_Widget::LAYOUT_H | Fl_Widget::LAYOUT_W;

BarButton* makeArrow(BarButton::Style style)
{
    auto* b = new BarButton(style, BarButton::Rect);
    b->layoutLeft = b->layoutTop = b->layoutRight = b->layoutBottom = lastInOrder;
    b->widgetAlign(waRight);
    b->hide();
    const int side = WidgetDeafultSizes::_h[ws120x20];
    b->size(side, side);
    return b;
}

bool pointerOnInactive(const Fl_Widget* b)
{
    return b && b->visible() && !b->active() && Fl::event_inside(b);
}

} // namespace

OffsetGroup::OffsetGroup() : Group(nullptr, ws120x20)
{
    _leftButton = makeArrow(BarButton::ArrowLeft);
    _rightButton = makeArrow(BarButton::ArrowRight);
    add(_rightButton.get());
    add(_leftButton.get());
    _rightButton->callback(&OffsetGroup::rightClickCallback, this);
    _leftButton->callback(&OffsetGroup::leftClickCallback, this);
}

OffsetGroup::~OffsetGroup()
{
    _rightButton.free();
    _leftButton.free();
}

bool OffsetGroup::isContent(const Fl_Widget* w) const
{
    return w != _leftButton.get() && w != _rightButton.get();
}

int OffsetGroup::contentRightLimit() const
{
    return x() + w() - client_dw() - _rightButton->w() - _leftButton->w();
}

void OffsetGroup::shift(int dx)
{
    for (int i = 0; i < children(); ++i) {
        Fl_Widget* c = child(i);
        if (isContent(c))
            c->resize(c->x() + dx, c->y(), c->w(), c->h());
    }
    // The measures follow the row at once, so that steps arriving before
    // the next layout pass start from where the row is.
    contentLeft += dx;
    contentRight += dx;
    damage_viewport();
}

void OffsetGroup::leftClick()
{
    if (contentRight - contentLeft - _rightButton->w() - _leftButton->w() <= 9)
        return;
    const int page = (w() - client_dw()) / 2;
    const int newLeft = std::min(x() + client_dx(), contentLeft + page);
    const int d = newLeft - contentLeft;
    if (d > 0)
        shift(d);
}

void OffsetGroup::rightClick()
{
    if (contentRight - contentLeft <= 9)
        return;
    const int page = (w() - client_dw()) / 2;
    const int newRight = std::max(contentRightLimit(), contentRight - page);
    const int d = newRight - contentRight;
    if (d < 0)
        shift(d);
}

void OffsetGroup::leftClickCallback(Fl_Widget*, void* group)
{
    static_cast<OffsetGroup*>(group)->leftClick();
}

void OffsetGroup::rightClickCallback(Fl_Widget*, void* group)
{
    static_cast<OffsetGroup*>(group)->rightClick();
}

void OffsetGroup::draw()
{
    fl_push_clip(x(), y(), w(), h());
    Group::draw();
    fl_pop_clip();
}

int OffsetGroup::handle(int event)
{
    switch (event) {
    case FL_PUSH:
    case FL_RELEASE:
    case FL_ENTER:
    case FL_LEAVE:
    case FL_MOVE:
        if (pointerOnInactive(_leftButton.get()) || pointerOnInactive(_rightButton.get()))
            return 1;
        break;
    default:
        break;
    }
    if (event == FL_PUSH && Fl::event_button3()) {
        if (contentLeft < contentRight && contentRight - contentLeft > w() - client_dw()) {
            dragX = Fl::event_x();
            return 1;
        }
        return Group::handle(event);
    }
    if (event == FL_DRAG) {
        if (!Fl::event_button3() || contentLeft >= contentRight)
            return 1;
        const int ex = Fl::event_x();
        if (ex == dragX)
            return handleParentScrollable(*this, FL_DRAG);
        int d;
        if (ex > dragX) {
            const int newLeft = std::min(x() + client_dx(), contentLeft + (ex - dragX));
            d = newLeft - contentLeft;
            if (d <= 0)
                return handleParentScrollable(*this, FL_DRAG);
        } else {
            const int newRight = std::max(contentRightLimit(), contentRight + (ex - dragX));
            d = newRight - contentRight;
            if (d >= 0)
                return handleParentScrollable(*this, FL_DRAG);
        }
        shift(d);
        dragX = ex;
        return 1;
    }
    return Group::handle(event);
}

void OffsetGroup::layout()
{
    if (viewport_damage())
        layoutFlags |= LAYOUT_W | LAYOUT_H;
    if (layoutFlags & passBits) {
        contentLeft = 32767;
        contentRight = -32768;
        int bottom = -32768;
        for (int i = 0; i < children(); ++i) {
            Fl_Widget* c = child(i);
            if (!c->visible())
                continue;
            if (c->layoutFlags)
                c->layout();
            if (!isContent(c))
                continue;
            contentLeft = std::min(contentLeft, c->x());
            contentRight = std::max(contentRight, c->x() + c->w());
            bottom = std::max(bottom, c->y() + c->h());
        }
        if (bottom - y() > 0 && bottom - y() != h())
            resize(x(), y(), w(), bottom - y());
        int cx, cy, cw, ch;
        client_rect(cx, cy, cw, ch);
        if (cw >= contentRight - contentLeft) {
            _leftButton->hide();
            _rightButton->hide();
            if (contentLeft != x() && contentLeft <= contentRight) {
                const int d = x() - contentLeft;
                for (int i = 0; i < children(); ++i) {
                    Fl_Widget* c = child(i);
                    if (isContent(c) && c->visible())
                        c->resize(c->x() + d, c->y(), c->w(), c->h());
                }
                contentLeft += d;
                contentRight += d;
            }
        } else {
            // The right button last, the left one just before it.
            for (BarButton* b : {_leftButton.get(), _rightButton.get()}) {
                if (!b->visible()) {
                    b->show();
                    insert(*b, children());
                }
            }
            auto setActive = [](BarButton* b, bool on) {
                if ((b->active() != 0) == on)
                    return;
                if (on)
                    b->activate();
                else
                    b->deactivate();
                b->invalidateCache();
            };
            setActive(_rightButton.get(), contentRight > contentRightLimit());
            setActive(_leftButton.get(), contentLeft < cx);
        }
    }
    Group::layout();
}

} // namespace gui
