#include "thinclient/gui/widgets/gui_hotbox.h"

#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/Fl_Group.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/fltk_sdl2_gl.h"

namespace gui {

namespace {

// The smallest size a drag may propose.
constexpr int MinSize = 8;

} // namespace

Fl_Cursor hotboxCursor(HotboxType type)
{
    switch (type) {
    case HotboxType::TopLeft:
        return FL_CURSOR_NW;
    case HotboxType::Top:
        return FL_CURSOR_N;
    case HotboxType::TopRight:
        return FL_CURSOR_NE;
    case HotboxType::Right:
        return FL_CURSOR_W;
    case HotboxType::BottomRight:
        return FL_CURSOR_SE;
    case HotboxType::Bottom:
        return FL_CURSOR_S;
    case HotboxType::BottomLeft:
        return FL_CURSOR_SW;
    case HotboxType::Left:
        return FL_CURSOR_E;
    }
    return FL_CURSOR_ARROW;
}

Hotbox::Hotbox(HotboxType type) : Widget<Fl_Widget>(nullptr, ws0x0), _type(type)
{
    resize(0, 0, 6, 6);
}

bool Hotbox::isCustom() const
{
    return int(_type) < 0 || int(_type) > 7;
}

void Hotbox::associate(Fl_Widget* widget)
{
    _widget = widget;
    _host = dynamic_cast<HotboxHost*>(parent());
    place();
}

void Hotbox::update()
{
    place();
}

void Hotbox::layout()
{
    place();
    Fl_Widget::layout();
}

void Hotbox::place()
{
    if (!_widget || !_widget->visible()) {
        if (visible())
            hide();
        return;
    }
    const int X = _widget->x();
    const int Y = _widget->y();
    const int W = _widget->w();
    const int H = _widget->h();
    int ax = 0;
    int ay = 0;
    switch (_type) {
    case HotboxType::TopLeft:
        ax = X + 1, ay = Y + 1;
        break;
    case HotboxType::Top:
        ax = X + W / 2, ay = Y + 1;
        break;
    case HotboxType::TopRight:
        ax = X + W - 1, ay = Y + 1;
        break;
    case HotboxType::Right:
        ax = X + W - 1, ay = Y + H / 2;
        break;
    case HotboxType::BottomRight:
        ax = X + W - 1, ay = Y + H - 1;
        break;
    case HotboxType::Bottom:
        ax = X + W / 2, ay = Y + H - 1;
        break;
    case HotboxType::BottomLeft:
        ax = X + 1, ay = Y + H - 1;
        break;
    case HotboxType::Left:
        ax = X + 1, ay = Y + H / 2;
        break;
    }
    resize(ax - w() / 2, ay - h() / 2, w(), h());
    if (!visible())
        show();
}

void Hotbox::endDrag()
{
    if (dragging() && _host)
        _host->notifyHotboxEndResizing(this);
    clear_flag(Dragging);
}

void Hotbox::beginDrag()
{
    if (!_widget) {
        endDrag();
        return;
    }
    _pressX = Fl::event_x();
    _pressY = Fl::event_y();
    set_flag(Dragging);
    _startX = _widget->x();
    _startY = _widget->y();
    _startW = _widget->w();
    _startH = _widget->h();
    if (_host)
        _host->notifyHotboxBeginResizing(this);
    if (dragging())
        computeDragRect();
}

void Hotbox::computeDragRect()
{
    if (isCustom()) {
        endDrag();
        return;
    }
    const int dx = Fl::event_x() - _pressX;
    const int dy = Fl::event_y() - _pressY;
    const int X = _startX;
    const int Y = _startY;
    const int W = _startW;
    const int H = _startH;
    int x = X;
    int y = Y;
    int w = W;
    int h = H;
    bool movesLeft = false;
    bool movesTop = false;
    switch (_type) {
    case HotboxType::TopLeft:
        x = X + dx, y = Y + dy, w = W - dx, h = H - dy;
        movesLeft = movesTop = true;
        break;
    case HotboxType::Top:
        y = Y + dy, h = H - dy;
        movesTop = true;
        break;
    case HotboxType::TopRight:
        y = Y + dy, h = H - dy, w = W + dx;
        movesTop = true;
        break;
    case HotboxType::Right:
        w = W + dx;
        break;
    case HotboxType::BottomRight:
        w = W + dx, h = H + dy;
        break;
    case HotboxType::Bottom:
        h = H + dy;
        break;
    case HotboxType::BottomLeft:
        x = X + dx, w = W - dx, h = H + dy;
        movesLeft = true;
        break;
    case HotboxType::Left:
        x = X + dx, w = W - dx;
        movesLeft = true;
        break;
    }
    if (movesLeft && x >= X + W - (MinSize - 1))
        x = X + W - MinSize;
    if (movesTop && y >= Y + H - (MinSize - 1))
        y = Y + H - MinSize;
    if (w <= MinSize - 1)
        w = MinSize;
    if (h <= MinSize - 1)
        h = MinSize;
    _dragX = x;
    _dragY = y;
    _dragW = w;
    _dragH = h;
}

void Hotbox::updateDrag()
{
    if (dragging())
        computeDragRect();
}

void Hotbox::applyDrag()
{
    if (!dragging())
        return;
    computeDragRect();
    if (!dragging())
        return;
    if (_host)
        _host->notifyHotboxResize(this, _widget, _dragX, _dragY, _dragW, _dragH);
    endDrag();
}

void Hotbox::stopDrag()
{
    endDrag();
}

int Hotbox::handle(int event)
{
    switch (event) {
    case FL_PUSH:
        beginDrag();
        return 1;
    case FL_DRAG:
        updateDrag();
        return 1;
    case FL_RELEASE:
        applyDrag();
        return 1;
    case FL_ENTER:
        fl_cursor(hotboxCursor(_type));
        return 1;
    case FL_LEAVE:
        fl_cursor(FL_CURSOR_ARROW);
        return 1;
    case FL_KEYDOWN:
        if (dragging() && Fl::event_key() == FL_Escape)
            stopDrag();
        break;
    default:
        break;
    }
    return Fl_Widget::handle(event);
}

void Hotbox::draw()
{
    set_full_color(frameColor, uint8_t(alpha));
    fl_rect(x(), y(), w(), h());
    set_full_color(innerColor, uint8_t(alpha));
    fl_rect(x() + 1, y() + 1, w() - 2, h() - 2);
    set_full_color(fillColor, uint8_t(alpha));
    fl_rectf(x() + 2, y() + 2, w() - 4, h() - 4);
}

void Hotbox::draw_outside() const
{
    set_full_color(frameColor, uint8_t(alpha));
    fl_rect(_dragX, _dragY, _dragW, _dragH);
}

} // namespace gui
