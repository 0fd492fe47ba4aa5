// The rules by which a window moves and resizes inside the viewport: the
// loose and strict limits, popup placement against an anchor, the border
// and caption zones, maximising, minimising and the mobile fitting.
#include <algorithm>

#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/widgets/gui_bar_button.h"
#include "thinclient/gui/widgets/gui_window.h"

namespace gui {

namespace {

constexpr int BottomStrip = 21;
// The bottom strip a maximised window leaves free.
constexpr int MaximizedBottomGap = 20;

bool anchorEmpty(const core::Rect& r)
{
    return r.right < r.left || r.bottom < r.top;
}

} // namespace

bool Window::popupPlacementApplies() const
{
    return ((_state & ShownPopup) || (_windowFlags & PlaceAgainstAnchor)) && !(_state & UserSized) &&
           !anchorEmpty(_anchorRect);
}

bool Window::updateSize(int nx, int ny, int nw, int nh)
{
    if (popupPlacementApplies())
        return updateSizePopup(nx, ny, nw, nh);
    return updateSizeNormal(nx, ny, nw, nh);
}

bool Window::updatePosition(int nx, int ny)
{
    return updateSize(nx, ny, w(), h());
}

bool Window::updateWH(int nw, int nh)
{
    return updateSize(x(), y(), nw, nh);
}

bool Window::updateSizeNormal(int nx, int ny, int nw, int nh)
{
    const int vw = viewport_w();
    const int vh = viewport_h();
    const int b = _border;
    const int H = _captionHeight;
    const bool loose = !(_windowFlags & KeepInside) || (_state & Dragging);
    if (loose) {
        if (std::min(nw, nh) < H)
            return false;
        nx = std::min(nx, vw - H);
        if (nx < -b)
            nx = std::max(nx, H - nw);
        if (ny < 0)
            ny = std::max(ny, H - nh);
        else
            ny = std::min(ny, vh + b - H - BottomStrip);
    } else {
        nx = std::min(nx, vw - nw);
        if (nx < -b)
            nx = std::max(nx, 0);
        if (ny < 0)
            ny = std::max(ny, 0);
        else
            ny = std::min(ny, vh + b - nh - BottomStrip);
        nx = std::max(nx, -b);
        ny = std::max(ny, 0);
    }
    if (nx == x() && ny == y() && nw == w() && nh == h())
        return false;
    resize(nx, ny, nw, nh);
    return true;
}

bool Window::updateSizePopup(int, int, int nw, int nh)
{
    const int vw = viewport_w();
    const int vh = viewport_h();
    const int b = _border;
    const int L = _anchorRect.left, T = _anchorRect.top, R = _anchorRect.right, B = _anchorRect.bottom;
    if ((L >= R || T >= B) && L >= 0 && T >= 0) {
        if (_windowFlags & CentreOrRightAligned)
            return updateSizeNormal(R + b - nw - 2, T - b + 1, nw, nh);
        return updateSizeNormal(L - b + 1, T - b + 1, nw, nh);
    }
    int ny;
    if (_state & PopupByThirds) {
        const int below = vh - B - 11;
        if ((vh - 11) / 3 < below) {
            ny = B - b + 1;
            _windowFlags &= ~PopupAbove;
        } else {
            ny = T + b - nh - 2;
            _windowFlags |= PopupAbove;
        }
    } else if (B < vh - nh) {
        ny = B - b + 1;
        _windowFlags &= ~PopupAbove;
    } else if (T - nh < 1) {
        return updateSizeNormal(L, T, nw, nh);
    } else {
        ny = T + b - nh - 2;
        _windowFlags |= PopupAbove;
    }
    int nx;
    if (_windowFlags & CentreOrRightAligned) {
        if (!(_windowFlags & KeepInside) && R + client_dw() - L - nw >= 0)
            return updateSizeNormal(L, ny, nw, nh);
        nx = R + b - nw - 2;
    } else {
        if (!(_windowFlags & KeepInside) && L >= vw - nw)
            return updateSizeNormal(L, ny, nw, nh);
        nx = L + 1 - b;
    }
    if (_windowFlags & KeepInside)
        return updateSizeNormal(nx, ny, nw, nh);
    if (nx == x() && ny == y() && nw == w() && nh == h())
        return false;
    resize(nx, ny, nw, nh);
    return true;
}

bool Window::updateResizeState(bool pushing)
{
    _state &= ~ZoneMask;
    if (_windowFlags & Resizable) {
        const int X = x(), Y = y(), W = w(), H = h(), b = _border;
        const bool onlyW = (_state & ResizeableOnlyW) != 0;
        const bool onlyH = (_state & ResizeableOnlyH) != 0;
        struct ZoneDef {
            Zone zone;
            SDL_Rect rect;
            bool allowed;
            Fl_Cursor shape;
        };
        const bool free = !onlyW && !onlyH;
        const ZoneDef topLeft{ZoneTopLeft, {X, Y, b, b}, free, FL_CURSOR_NWSE};
        const ZoneDef topRight{ZoneTopRight, {X + W - b, Y, b, b}, free, FL_CURSOR_NESW};
        const ZoneDef top{ZoneTop, {X + b, Y, W - 2 * b, b}, free, FL_CURSOR_N};
        const ZoneDef bottomLeft{ZoneBottomLeft, {X, Y + H - b, b, b}, free, FL_CURSOR_NESW};
        const ZoneDef bottomRight{ZoneBottomRight, {X + W - b, Y + H - b, b, b}, free, FL_CURSOR_NWSE};
        const ZoneDef left{ZoneLeft, {X, Y + b, b, H - 2 * b}, free, FL_CURSOR_W};
        const ZoneDef bottom{ZoneBottom, {X + b, Y + H - b, W - 2 * b, b}, !onlyW, FL_CURSOR_S};
        const ZoneDef right{ZoneRight, {X + W - b, Y + b, b, H - 2 * b}, !onlyH, FL_CURSOR_E};
        const ZoneDef* order[8] = {};
        int count = 0;
        auto take = [&](std::initializer_list<const ZoneDef*> zones) {
            for (const ZoneDef* z : zones)
                order[count++] = z;
        };
        if (!(_state & ShownPopup))
            take({&topLeft, &topRight, &top, &bottomLeft, &bottomRight, &left, &bottom, &right});
        else if (_windowFlags & CentreOrRightAligned)
            Y >= _anchorRect.top ? take({&bottomLeft, &left, &bottom}) : take({&topLeft, &top, &left});
        else
            Y < _anchorRect.top ? take({&topRight, &top, &right}) : take({&bottomRight, &bottom, &right});
        for (int i = 0; i < count; ++i) {
            const ZoneDef& z = *order[i];
            if (!z.allowed || !Fl::event_inside(z.rect.x, z.rect.y, z.rect.w, z.rect.h))
                continue;
            _state |= z.zone;
            updateCursor(z.shape);
            return true;
        }
    }
    if (pushing && (!(_state & ShownPopup) || (_state & PopupMovable))) {
        updateCaptionRect();
        if (Fl::event_x() >= _captionRect[0] && Fl::event_x() < _captionRect[2] && Fl::event_y() >= _captionRect[1] &&
            Fl::event_y() < _captionRect[3]) {
            _state |= ZoneCaption;
            updateCursor(FL_CURSOR_DEFAULT);
            return true;
        }
    }
    updateCursor(FL_CURSOR_DEFAULT);
    return false;
}

void Window::resetReposition()
{
    if ((_state & ZoneMask) != ZoneCaption)
        return;
    _dragOffset = {x() - Fl::event_x(), y() - Fl::event_y()};
    _dragSize = {w(), h()};
}

void Window::setCaptionButtonStyle(int style)
{
    _maximizeButton->style = style;
    _maximizeButton->redraw();
}

void Window::setMaximizeState()
{
    _state |= Maximized | UserSized | PositionSettled;
    setCaptionButtonStyle(BarButton::Restore);
}

void Window::setRestoreState()
{
    setCaptionButtonStyle(BarButton::Maximize);
    _state |= UserSized | PositionSettled;
    _state &= ~Maximized;
}

void Window::doMaximize(bool& done)
{
    _restoreRect = {x(), y(), w(), h()};
    resize(0, 0, viewport_w(), viewport_h() - MaximizedBottomGap);
    done = true;
}

void Window::doRestore(bool& done)
{
    if (fl_mobile)
        updateMobileWindowSize(_restoreRect.x, _restoreRect.y, _restoreRect.w, _restoreRect.h);
    resize(_restoreRect.x, _restoreRect.y, _restoreRect.w, _restoreRect.h);
    done = true;
}

void Window::maximizeCallback(Fl_Widget*, void* data)
{
    auto* window = static_cast<Window*>(data);
    window->_state |= PositionSettled | UserSized;
    if (!(window->_state & Maximized)) {
        bool done = true;
        window->doMaximize(done);
        if (done) {
            window->_state |= Maximized;
            window->setCaptionButtonStyle(BarButton::Restore);
        }
        return;
    }
    bool done = false;
    window->doRestore(done);
    if (done) {
        window->setCaptionButtonStyle(BarButton::Maximize);
        window->_state &= ~Maximized;
    }
}

void Window::minimizeCallback(Fl_Widget*, void* data)
{
    auto* window = static_cast<Window*>(data);
    window->_state |= PositionSettled | UserSized;
    if (window->_state & Minimized) {
        window->resize(window->x(), window->y(), window->_restoreRect.w, window->_restoreRect.h);
        window->_state &= ~Minimized;
        return;
    }
    window->_restoreRect.w = window->w();
    window->_restoreRect.h = window->h();
    window->resize(window->x(), window->y(), window->w(), window->_captionHeight + 2 * window->_border);
    window->_state |= Minimized;
}

void Window::updateMobile()
{
    if (!fl_mobile || (_state & (PositionSettled | UserSized)))
        return;
    const int vw = viewport_w();
    const int limit = viewport_h() + _border - BottomStrip;
    const int nw = std::min(w(), vw);
    const int nx = std::max(x() + nw <= vw ? x() : vw - nw, 0);
    int ny;
    int nh;
    if (h() > limit) {
        ny = 0;
        nh = limit;
    } else {
        nh = h();
        if (y() + h() > limit) {
            ny = limit - h();
        } else if (y() < 0) {
            ny = 0;
        } else {
            if (x() + w() <= vw && w() <= vw && x() >= 0)
                return;
            ny = y();
        }
    }
    resize(nx, ny, nw, nh);
    layoutFlags = LAYOUT_SELF;
}

bool Window::updateMobileWindowSize(int& X, int& Y, int& W, int& H)
{
    const int vw = viewport_w();
    const int limit = viewport_h() + _border - BottomStrip;
    const int x0 = X, y0 = Y, w0 = W, h0 = H;
    W = std::min(W, vw);
    X = std::min(X, vw - W);
    X = std::max(X, 0);
    H = std::min(H, limit);
    Y = std::min(Y, limit - H);
    Y = std::max(Y, 0);
    return X != x0 || Y != y0 || W != w0 || H != h0;
}

} // namespace gui
