#include "adt/adt_services.h"
#include "thinclient/gui/widgets/gui_window.h"

#include <algorithm>
#include <cstdlib>

#include "adt/adt_exception.h"
#include "thinclient/core/startup_modes.h"
#include "thinclient/gui/fltk/FL/Fl_Tooltip.H"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/Fl_Window.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/fltk_sdl2_mouse.h"
#include "thinclient/gui/font_manager.h"
#include "thinclient/gui/global_image_list.h"
#include "thinclient/gui/widgets/draw_box.h"
#include "thinclient/gui/widgets/gui_bar_button.h"
#include "thinclient/gui/widgets/theme.h"

namespace gui {

namespace {

constexpr int CancelResult = 2;
constexpr int BackKey = 0xef26;
constexpr unsigned ShownModes = Window::ShownModal | Window::ShownPopup;

adt::ServiceSlot<WindowMenuServices> menuServices;

bool anchorEmpty(const core::Rect& r)
{
    return r.right < r.left || r.bottom < r.top;
}

Fl_Window* applicationWindow()
{
    return Fl::first_window();
}

void setApplicationCursor(Fl_Cursor c)
{
    if (Fl_Window* app = applicationWindow())
        app->cursor(c);
}

bool isInside(const Fl_Widget* w, const Fl_Widget* container)
{
    return w && container->contains(w);
}

Window* windowOf(void* data)
{
    return static_cast<Window*>(data);
}

} // namespace

void WindowMenuServices::noDockMenu(Window&, const DockMenuItem*, int, int, int, int, int) {}

const WindowMenuServices* installWindowMenuServices(const WindowMenuServices* services)
{
    return menuServices.install(services);
}

// --- Modality

Modality::~Modality()
{
    adt::NoThrowScope quiet;
    clearModal();
}

void Modality::setModal(Window* w)
{
    if (_window)
        clearModal();
    if (!w)
        return;
    _prevModal = modal_window();
    _window = w;
    modal_window(w);
    if (_prevModal)
        _prevModal->_modality._nextModal = w;
}

bool Modality::clearModal()
{
    if (!_window)
        return false;
    if (modal_window() == _window) {
        ADT_ASSERT(_nextModal == nullptr);
        modal_window(_prevModal);
        if (_prevModal)
            _prevModal->_modality._nextModal = nullptr;
    } else {
        ADT_ASSERT(_nextModal);
        if (_prevModal)
            _prevModal->_modality._nextModal = _nextModal;
        if (_nextModal)
            _nextModal->_modality._prevModal = _prevModal;
    }
    _nextModal = nullptr;
    _prevModal = nullptr;
    _window = nullptr;
    return true;
}

void Modality::getModals(adt::Array<Window*>& out) const
{
    for (const Modality* link = this; link && link->_window;
         link = link->_prevModal ? &link->_prevModal->_modality : nullptr)
        out.pushBack(link->_window);
}

// --- NoneClient

void Window::NoneClient::northWestRect(int X, int Y, int, int, int b)
{
    x = X, y = Y, w = b, h = b;
}
void Window::NoneClient::northEastRect(int X, int Y, int W, int, int b)
{
    x = X + W - b, y = Y, w = b, h = b;
}
void Window::NoneClient::southWestRect(int X, int Y, int, int H, int b)
{
    x = X, y = Y + H - b, w = b, h = b;
}
void Window::NoneClient::southEastRect(int X, int Y, int W, int H, int b)
{
    x = X + W - b, y = Y + H - b, w = b, h = b;
}
void Window::NoneClient::northRect(int X, int Y, int W, int, int b)
{
    x = X + b, y = Y, w = W - 2 * b, h = b;
}
void Window::NoneClient::southRect(int X, int Y, int W, int H, int b)
{
    x = X + b, y = Y + H - b, w = W - 2 * b, h = b;
}
void Window::NoneClient::westRect(int X, int Y, int, int H, int b)
{
    x = X, y = Y + b, w = b, h = H - 2 * b;
}
void Window::NoneClient::eastRect(int X, int Y, int W, int H, int b)
{
    x = X + W - b, y = Y + b, w = b, h = H - 2 * b;
}

// --- Window

int Window::floatingBorderW = 5;
int Window::windowBorderW = 10;

Window::Window(const adt::LongString& caption, unsigned flags)
    : Group(nullptr, ws320x240), _border(flags & Floating ? floatingBorderW : windowBorderW), _windowFlags(flags),
      _caption(caption),
      _captionHeight(flags & NoCaption ? 0 : WidgetDeafultSizes::_h[flags & Floating ? ws100x26 : ws120x30])
{
    type(windowType);
    box(Fl_Boxtype(63));
    clear_visible();
    if (flags & Floating)
        labelfont(get_font(int(labelfont()), int(labelsize()), 1));

    struct ButtonDef {
        BarButton** slot;
        int style;
        unsigned flag;
        const char* tip;
        Fl_Callback* cb;
    };
    const ButtonDef defs[] = {
        {&_dockButton, BarButton::Chevron, DockButton, "Расположение", &Window::dockCallback},
        {&_minimizeButton, BarButton::Minimize, MinimizeButton, "Свернуть", &Window::minimizeCallback},
        {&_maximizeButton, BarButton::Maximize, MaximizeButton, "Раскрыть", &Window::maximizeCallback},
        {&_closeButton, BarButton::Close, CloseButton, "Закрыть", &Window::closeCallback},
    };
    for (const ButtonDef& d : defs) {
        auto* b = new BarButton(BarButton::Style(d.style), BarButton::Rect);
        b->tooltip(d.tip);
        b->callback(d.cb, this);
        b->widgetAnchors(anDefault);
        if (!(flags & d.flag))
            b->clear_visible();
        add(b);
        *d.slot = b;
    }
}

void Window::releaseMemberChildren()
{
    for (int i = children() - 1; i >= 0; --i) {
        const Fl_Widget* c = child(i);
        if (c != _closeButton && c != _maximizeButton && c != _minimizeButton && c != _dockButton)
            remove(i);
    }
}

Window::~Window()
{
    Fl::remove_timeout(&Window::autoCancel, this);
    adt::NoThrowScope quiet;
    if (visible())
        doHide();
    _modality.clearModal();
    if (isInside(Fl::focus(), this))
        Fl::focus(nullptr);
}

void Window::show(Fl_Group* parentGroup)
{
    Fl_Group* host = parentGroup ? parentGroup : applicationWindow();
    if (host && parent() != host)
        host->add(this);
    show();
    damage_viewport();
}

bool Window::skipModalModeEvent(int)
{
    return false;
}
int Window::windowKind() const
{
    return 0;
}
bool Window::handleCaptionDoubleClick()
{
    return false;
}
bool Window::canHide()
{
    return true;
}
void Window::layoutCustomButtons(int, int, int) {}
int Window::dockable() const
{
    return DockFloating | DockRight;
}
int Window::dockState() const
{
    return DockFloating;
}
void Window::dockTo(Docking) {}
bool Window::canDrawChildren()
{
    return true;
}
bool Window::isInplacePopup() const
{
    return false;
}

const WindowStyle& Window::styleRef() const
{
    return _style ? *_style : WindowStyle::defaultStyleRef();
}

void Window::style(adt::SharedPtr<WindowStyle>& s)
{
    std::swap(_style, s);
    if (_caption.Length() == 0 || _captionHeight >= styleRef().radius)
        return;
    adt::SharedPtr<WindowStyle> own(new WindowStyle(styleRef()));
    own->radius = _captionHeight < 0 ? WindowStyle::defaultStyleRef().radius : _captionHeight;
    _style = own;
}

void Window::style(adt::SharedPtr<WindowStyle>&& s)
{
    adt::SharedPtr<WindowStyle> given(std::move(s));
    style(given);
}

void Window::title(const adt::LongString& text)
{
    _caption = text;
    damage_viewport();
}

void Window::cursor(Fl_Cursor c)
{
    setApplicationCursor(c);
    _cursorShape = c;
}

void Window::updateCursor(Fl_Cursor c)
{
    if (c != _cursorShape)
        cursor(c);
}

int Window::borderDX() const
{
    return _state & (ResizeableOnlyW | ResizeableOnlyH) ? 0 : _border;
}
int Window::borderDY() const
{
    return borderDX();
}
int Window::borderDR() const
{
    return _state & ResizeableOnlyH ? 0 : _border;
}
int Window::borderDB() const
{
    return _state & ResizeableOnlyW ? 0 : _border;
}
int Window::borderDW() const
{
    if (_state & ResizeableOnlyH)
        return 0;
    return _state & ResizeableOnlyW ? _border : 2 * _border;
}
int Window::borderDH() const
{
    if (_state & ResizeableOnlyW)
        return 0;
    return _state & ResizeableOnlyH ? _border : 2 * _border;
}

int Window::frameRadius() const
{
    const int r = styleRef().radius;
    return _captionHeight > 0 ? std::min(r, _captionHeight) : r;
}

int Window::client_dx() const
{
    return borderDX() + inset_x + styleRef().leftMargin + frameRadius();
}
int Window::client_dy() const
{
    return _captionHeight + borderDY() + inset_y + styleRef().topMargin;
}
int Window::client_dw() const
{
    return borderDW() + 2 * inset_x + 2 * (frameRadius() + styleRef().horizontalMargin);
}
int Window::client_dh() const
{
    return _captionHeight + borderDH() + 2 * inset_y + 2 * styleRef().verticalMargin;
}

void Window::updateCaptionRect()
{
    const int top = y() + borderDY();
    const int left = x() + borderDX();
    int right = left + w() - borderDW();
    for (unsigned flag : {CloseButton, MaximizeButton, MinimizeButton, DockButton})
        if (_windowFlags & flag)
            right -= _captionHeight;
    if (_windowFlags & CustomButtons)
        right -= _captionHeight * _customButtonCount;
    _captionRect[0] = left;
    _captionRect[1] = top;
    _captionRect[2] = right;
    _captionRect[3] = top + _captionHeight;
}

void Window::repositionRect(int& left, int& right, int& top, int& bottom)
{
    updateCaptionRect();
    left = _captionRect[0];
    top = _captionRect[1];
    right = _captionRect[2];
    bottom = _captionRect[3];
}

// --- Showing and results

void Window::showModal(core::CallbackReceiver* r, void (*cb)(core::Signal&), Fl_Group* parent)
{
    _focusToRestore = Fl::focus();
    showWithMode(ShownModal, r, cb, parent);
}

void Window::showPopup(core::CallbackReceiver* r, void (*cb)(core::Signal&), Fl_Group* parent)
{
    showWithMode(ShownPopup, r, cb, parent);
}

void Window::showWithMode(unsigned bits, core::CallbackReceiver* r, void (*cb)(core::Signal&), Fl_Group* parent)
{
    _modalResult = 0;
    if (cb)
        _resultSignal.attach(r, cb);
    _ownerModal = modal_window();
    _modality.setModal(this);
    _state |= bits;
    show(parent);
}

void Window::modalResult(int n)
{
    _modalResult = n;
    if (n == 0 || modal_window() != this)
        return;
    hide();
    if (Fl_Widget* w = _focusToRestore.value())
        Fl::focus(w);
    _resultSignal.intData = n;
    // The receiver may destroy the window: nothing of it is touched after.
    _resultSignal.call(this);
}

void modalResultCallback(Fl_Widget*, long n)
{
    if (Window* top = modal_window())
        top->modalResult(int(n));
}

void Window::doHide()
{
    Group::hide();
    _modality.clearModal();
    _state &= ~ShownModes;
    if (isInside(Fl::focus(), this)) {
        setApplicationCursor(FL_CURSOR_DEFAULT);
        _cursorShape = FL_CURSOR_DEFAULT;
        Fl::focus(nullptr);
    } else if (isInside(Fl::belowmouse(), this)) {
        setApplicationCursor(FL_CURSOR_DEFAULT);
        _cursorShape = FL_CURSOR_DEFAULT;
    }
}

void Window::hide()
{
    if (canHide())
        doHide();
    _ownerModal = nullptr;
    damage_viewport();
}

void Window::show()
{
    if (_state & ShownModal) {
        if (minW < MIN_MODAL_WINDOW_WIDTH) {
            minW = MIN_MODAL_WINDOW_WIDTH;
            minH = int16_t(std::max<int>(minH, MIN_MODAL_WINDOW_HEIGHT));
        } else if (minH < MIN_MODAL_WINDOW_HEIGHT) {
            minH = MIN_MODAL_WINDOW_HEIGHT;
        }
    }
    Group::show();
    damage_viewport();
    if (core::batchMode && (_state & ShownModes))
        Fl::add_timeout(0, &Window::autoCancel, this);
}

void Window::autoCancel(void* data)
{
    Window* window = windowOf(data);
    if (modal_window() != window) {
        Fl::repeat_timeout(0, &Window::autoCancel, window);
        return;
    }
    window->modalResult(CancelResult);
}

void Window::closeCallback(Fl_Widget*, void* data)
{
    Window* window = windowOf(data);
    if (window->_state & ShownModes) {
        window->modalResult(CancelResult);
        return;
    }
    window->hide();
    if (window->_closeSignal.receiver)
        window->_closeSignal.call(window);
}

void Window::dockCallback(Fl_Widget*, void* data)
{
    Window* window = windowOf(data);
    static const DockMenuItem sides[] = {
        {"Слева", DockLeft, false},   {"Справа", DockRight, false},        {"Сверху", DockTop, false},
        {"Снизу", DockBottom, false}, {"Плавающее", DockFloating, false},
    };
    DockMenuItem items[5];
    int count = 0;
    const int offered = window->dockable();
    const int current = window->dockState();
    for (const DockMenuItem& side : sides)
        if (offered & side.code) {
            items[count] = side;
            items[count].current = (current & side.code) != 0;
            ++count;
        }
    const BarButton* b = window->_dockButton;
    menuServices.get().popupDockMenu(*window, items, count, b->x(), b->y(), b->w(), b->h());
}

void Window::dockPickup(int code)
{
    dockTo(Docking(code));
}

// --- Self-sizing

void Window::set_calc_size()
{
    if ((_state & ResizeableOnlyW) && (_state & ResizeableOnlyH))
        return;
    int W = w();
    int H = h();
    calc_size(W, H);
    if (_state & ResizeableOnlyW)
        H = h();
    if (_state & ResizeableOnlyH)
        W = w();
    resize(x(), y(), W, H);
}

void Window::recalcSizes()
{
    _state &= ~(CalcSizeApplied | FittedToChildren);
    relayout(LAYOUT_SELF | LAYOUT_H | LAYOUT_W);
}

void Window::resizeableOnlyW(bool on)
{
    if (on == resizeableOnlyW())
        return;
    _state ^= ResizeableOnlyW;
    relayout(LAYOUT_X | LAYOUT_Y | LAYOUT_W | LAYOUT_H);
}

void Window::resizeableOnlyH(bool on)
{
    if (on == resizeableOnlyH())
        return;
    _state ^= ResizeableOnlyH;
    relayout(LAYOUT_X | LAYOUT_Y | LAYOUT_W | LAYOUT_H);
}

// --- Layout

void Window::placeCaptionButtons()
{
    const int s = _captionHeight - 2;
    const int step = _captionHeight - 1;
    const int top = y() + borderDY();
    const int radius = styleRef().radius;
    int left = x() + w() - s - _border;
    const int docked = dockState();
    if (docked == 0 || docked == DockFloating || docked == DockBottom || docked == DockLeft) {
        left -= radius / 2;
        if (s < radius)
            left -= 6;
    }
    BarButton* const order[] = {_closeButton, _maximizeButton, _minimizeButton, _dockButton};
    const unsigned flags[] = {CloseButton, MaximizeButton, MinimizeButton, DockButton};
    for (int i = 0; i < 4; ++i) {
        if (!(_windowFlags & flags[i]))
            continue;
        order[i]->resize(left, top, s, s);
        left -= step;
    }
    if ((_windowFlags & CustomButtons) && _customButtonCount > 0)
        layoutCustomButtons(left, top, s);
}

void Window::layout()
{
    const uchar flags = layoutFlags;
    const bool viewportChanged = viewport_damage();
    if (fl_mobile && !(_state & (PositionSettled | UserSized)))
        updateMobile();
    if (viewportChanged && !(_state & UserSized) && (_state & ZoneMask) != ZoneCaption)
        _state &= ~PositionSettled;
    if ((flags & (LAYOUT_X | LAYOUT_Y | LAYOUT_SELF)) || viewportChanged)
        updateSize(x(), y(), w(), h());
    if ((_windowFlags & Floating) && !(_state & CalcSizeApplied)) {
        set_calc_size();
        if (fl_mobile && !(_state & (PositionSettled | UserSized)))
            updateMobile();
        updateSize(x(), y(), w(), h());
        _state |= CalcSizeApplied | FittedToChildren;
    }
    if (flags & (LAYOUT_W | LAYOUT_H | LAYOUT_SELF))
        placeCaptionButtons();
    Group::layout();
    if ((_windowFlags & Floating) && !(_state & FittedToChildren)) {
        const int cx = x() + client_dx();
        const int cy = y() + client_dy();
        int right = 0;
        int bottom = 0;
        for (int i = 0; i < children(); ++i) {
            const Fl_Widget* c = child(i);
            if (!c->visible() || dynamic_cast<const BarButton*>(c))
                continue;
            right = std::max(right, c->x() + c->w() - cx);
            bottom = std::max(bottom, c->y() + c->h() - cy);
        }
        const int needW = right + client_dw();
        const int needH = bottom + client_dh();
        if (needW != w() && needH != h())
            updateSize(x(), y(), needW, needH);
        _state |= FittedToChildren;
    }
    if (!(_state & PositionSettled)) {
        const bool anchoredPopup = (_state & ShownPopup) && !anchorEmpty(_anchorRect);
        if ((_windowFlags & (CentreOrRightAligned | CentredAtFirstShow)) && !anchoredPopup) {
            const int nx = (viewport_w() - w()) / 2;
            const int ny = std::max((viewport_h() - h()) / 3, 1 - _border);
            if (nx != x() || ny != y()) {
                resize(nx, ny, w(), h());
                if (fl_mobile)
                    updateMobile();
            }
        }
        _state |= PositionSettled;
    }
    updateCaptionRect();
}

// --- Drawing

void Window::draw()
{
    if (_highlight.on)
        drawBox(_highlight.rect, BorderRadius{}, _highlight.color, _highlight.color, DrawCorners::All,
                DrawEdges::All, 170, false);
    if (_state & DrawWithoutNoClip) {
        internal_draw();
        return;
    }
    fl_push_no_clip();
    internal_draw();
    fl_pop_clip();
}

void Window::internal_draw()
{
    const WindowStyle& s = styleRef();
    const int bL = borderDX(), bR = borderDR(), bT = borderDY(), bB = borderDB();
    const int H = _captionHeight;
    unsigned frame = _windowFlags;
    const bool floating = (_windowFlags & Floating) != 0;
    const bool popup = (_state & ShownPopup) != 0;

    if (!floating && w() > 0 && h() > 0)
        s.drawWindowEdgeShadow(SDL_Rect{x(), y(), w(), h()}, _border);

    int bodyH;
    if (popup && H == 0)
        bodyH = h() - bT - bB + 2;
    else
        bodyH = h() - bT - bB + 4 - std::abs(H - 1) - (floating ? 4 : 0);
    if (2 * s.radius >= bodyH)
        frame |= WindowStyle::ShortBody;
    if (popup)
        frame |= WindowStyle::GreyEdge;
    if (isInplacePopup())
        frame |= WindowStyle::InplacePopup | WindowStyle::GreyEdge;
    switch (dockState()) {
    case DockLeft:
        frame |= WindowStyle::DockedLeft;
        break;
    case DockRight:
        frame |= WindowStyle::DockedRight;
        break;
    case DockTop:
        frame |= WindowStyle::DockedTop;
        break;
    case DockBottom:
        frame |= WindowStyle::DockedBottom;
        break;
    default:
        break;
    }

    const int innerW = w() - bL - bR + 2;
    const bool shortBody = (frame & WindowStyle::ShortBody) != 0;
    if (innerW > 0 && H > 0)
        s.drawWindowHeaderBox(SDL_Rect{x() + bL - 1, y() + bT - 1, innerW, shortBody ? H + bodyH : H}, frame);

    if (!(_windowFlags & NoCaption)) {
        int textW = w() - bL - bR - H / 2;
        for (unsigned flag : {CloseButton, MaximizeButton, MinimizeButton, DockButton})
            if (_windowFlags & flag)
                textW -= H;
        if (_windowFlags & CustomButtons)
            textW -= _captionHeight * _customButtonCount;
        int textLeft = x() + bL + H / 2;
        if (_icon > 0) {
            draw_image(_icon, 0, textLeft, y() + bT - 1 + (H - 1 - 16) / 2, false);
            textLeft += 16;
        }
        if (textW > 0 && H > 0) {
            fl_push_clip(textLeft, y() + bT - 1, textW, H);
            fl_font(labelfont(), theme::formCaptionFontSize != 0 ? theme::formCaptionFontSize : labelsize());
            fl_color(FL_BLACK);
            fl_draw(_caption.c_str(), textLeft, y() + bT - 1, textW, H, Fl_Align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT));
            fl_pop_clip();
            if (fl_width(_caption.c_str()) > _captionRect[2] - _captionRect[0])
                _state |= CaptionCut;
            else
                _state &= ~CaptionCut;
        }
    }

    const bool bodyShown = popup ? bodyH > 0 : 2 * s.radius < bodyH;
    if (innerW > 0 && bodyShown)
        s.drawWindowBodyBox(SDL_Rect{x() + bL - 1, y() + bT + H - 2, innerW, bodyH},
                            H == 0 ? frame | WindowStyle::GreyEdge : frame);

    // The caption buttons are children too: the clip takes the caption with
    // the body, or they would never be seen.
    fl_push_clip(x() + bL - 1, y() + bT - 1, innerW, H + bodyH);
    if (canDrawChildren()) {
        for (int i = 0; i < children(); ++i) {
            Fl_Widget& c = *child(i);
            if (!c.visible())
                continue;
            if (c.type() >= windowType)
                c.draw();
            else
                draw_child(c);
        }
    }
    fl_pop_clip();
}

// --- Events

int Window::handle(int event)
{
    if (!visible())
        return event == FL_HIDE ? Group::handle(event) : 0;
    const int previous = _lastEvent;
    _lastEvent = event;
    switch (event) {
    case FL_PUSH: {
        if ((_state & ShownPopup) && !Fl::event_inside(this)) {
            if (const int taken = Group::handle(event))
                return taken;
            const core::Rect& a = _anchorRect;
            const bool onAnchor = Fl::event_x() >= a.left && Fl::event_x() < a.right && Fl::event_y() >= a.top &&
                                  Fl::event_y() < a.bottom;
            const bool consumed = (_state & OutsideClickConsumed) != 0;
            _state |= ClosedByOutsideClick;
            modalResult(CancelResult);
            return onAnchor || consumed ? 1 : 0;
        }
        if (!(_state & ShownModes) && (!_ownerModal || _ownerModal == modal_window()) && dockState() < DockTop) {
            if (Fl_Group* p = parent())
                p->insert(*this, p->children());
        }
        if (!updateResizeState(true))
            return Group::handle(event);
        _dragOffset = {x() - Fl::event_x(), y() - Fl::event_y()};
        _dragSize = {w(), h()};
        if ((_state & ZoneMask) == ZoneCaption) {
            if (Fl::event_clicks() && handleCaptionDoubleClick())
                _state &= ~ZoneMask;
            else
                waitDoubleClick();
        }
        return 1;
    }
    case FL_RELEASE:
        if (previous == FL_DRAG)
            dockTo(DockDragEnded);
        _state &= ~Dragging;
        if (_state & ZoneMask) {
            updateCursor(FL_CURSOR_DEFAULT);
            _state &= ~ZoneMask;
            return 1;
        }
        return Group::handle(event);
    case FL_DRAG:
        _state |= Dragging;
        if (!(_state & ZoneMask)) {
            _state &= ~Dragging;
            return Group::handle(event);
        }
        drag();
        return 1;
    case FL_LEAVE:
        updateCursor(FL_CURSOR_DEFAULT);
        if ((_state & ZoneMask) != ZoneCaption)
            _state &= ~ZoneMask;
        return Group::handle(event);
    case FL_MOVE: {
        const int answer = Group::handle(event);
        updateResizeState(false);
        const bool overCaption = Fl::event_x() >= _captionRect[0] && Fl::event_x() < _captionRect[2] &&
                                 Fl::event_y() >= _captionRect[1] && Fl::event_y() < _captionRect[3];
        if ((_state & CaptionCut) && overCaption) {
            Fl_Tooltip::enter_area(this, _captionRect[0], _captionRect[1], _captionRect[2] - _captionRect[0],
                                   _captionRect[3] - _captionRect[1], _caption.c_str(), _captionRect[0] + 2,
                                   _captionRect[1] + 2);
            _state |= CaptionTooltipShown;
        } else if (_state & CaptionTooltipShown) {
            Fl_Tooltip::exit(this);
            _state &= ~CaptionTooltipShown;
        }
        return answer ? answer : Fl::event_inside(this);
    }
    case FL_KEYBOARD:
    case FL_SHORTCUT:
        if (Fl::event_key() == FL_Escape && (_state & ShownPopup)) {
            modalResult(CancelResult);
            return 1;
        }
        if (Fl::event_key() == BackKey && (_state & ShownModes) && isInside(Fl::focus(), this)) {
            modalResult(CancelResult);
            return 1;
        }
        return Group::handle(event);
    case FL_SHOW:
        _state &= ~ClosedByOutsideClick;
        _ownerModal = modal_window();
        Group::handle(event);
        return 1;
    default:
        return Group::handle(event);
    }
}

void Window::drag()
{
    const int px = Fl::event_x();
    const int py = Fl::event_y();
    const int dx = _dragOffset.x;
    const int dy = _dragOffset.y;
    const unsigned zone = _state & ZoneMask;
    _state |= Dragging | UserSized;
    if (zone == ZoneCaption) {
        if (updatePosition(px + dx, py + dy)) {
            responsible_handle();
            _state |= PositionSettled;
        }
        return;
    }
    int nx = x(), ny = y(), nw = w(), nh = h();
    const bool left = zone == ZoneLeft || zone == ZoneTopLeft || zone == ZoneBottomLeft;
    const bool right = zone == ZoneRight || zone == ZoneTopRight || zone == ZoneBottomRight;
    const bool top = zone == ZoneTop || zone == ZoneTopLeft || zone == ZoneTopRight;
    const bool bottom = zone == ZoneBottom || zone == ZoneBottomLeft || zone == ZoneBottomRight;
    if (left) {
        nx = px + dx;
        nw = x() + w() - nx;
    }
    if (right)
        nw = _dragSize.x + px + dx - x();
    if (top) {
        ny = py + dy;
        nh = y() + h() - ny;
    }
    if (bottom)
        nh = _dragSize.y + py + dy - y();
    if (updateSize(nx, ny, nw, nh))
        _state |= PositionSettled;
}

} // namespace gui
