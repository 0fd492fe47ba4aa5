#include "thinclient/gui/fltk/fltk_sdl2_mouse.h"

#include <SDL.h>

#include <cstdlib>

#include "adt/adt_exception.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/Fl_Window.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"

namespace mouse {

int32_t _state = 0;
bool _waitDoubleClick = false;
uint32_t clickTick = 0;
int32_t _popupState = 0;
int32_t _popupStateX = 0;
int32_t _popupStateY = 0;
uint32_t _popupStateTick = 0;
uint32_t mouseTick = 0;
int32_t _prevMouseX = -1;
int32_t _prevMouseY = -1;
bool insideWindow = false;
int32_t fingerButton = 3;
bool fingerEevent = false;
PinchState pinchState;

namespace {

// The second press and release of a double click must each follow the one
// before within this time.
constexpr uint32_t DOUBLE_CLICK_MS = 500;
// A first click nobody followed up is forgotten after this, on the frame clock.
constexpr uint32_t DOUBLE_CLICK_EXPIRY_MS = 750;
constexpr int32_t LONG_PRESS_MS = 850;
// How far a held finger may wander, in logical pixels: this far in one
// direction, or half of it in both.
constexpr int LONG_PRESS_SLACK = 22;
// A press followed by a move of more than this many logical pixels is no click.
constexpr int CLICK_SLACK = 5;
// Two fingers must change their distance by this many device pixels for a
// pinch step.
constexpr int PINCH_STEP = 50;

int32_t pressX = 0;
int32_t pressY = 0;
int32_t moveX = 0;
int32_t moveY = 0;
// The finest vertical wheel amount seen so far: one notch of it is one step.
int32_t wheelUnit = 0;

void resetDoubleClick()
{
    _waitDoubleClick = false;
    _state = 0;
}

bool inTime(uint32_t tick)
{
    return tick - clickTick <= DOUBLE_CLICK_MS;
}

// A first press of a widget that asked for a double click starts one.
void startDoubleClickIfAsked(uint32_t tick)
{
    if (!_waitDoubleClick)
        return;
    _waitDoubleClick = false;
    clickTick = tick;
    _state = 1;
}

// The second release of a double click: the widget sees a press with
// Fl::e_clicks 1 and its release, when the release came in time.
void finishDoubleClick(Fl_Window* root, unsigned buttons, int x, int y, uint32_t tick)
{
    const bool late = !inTime(tick);
    resetDoubleClick();
    if (late)
        return;
    handleMouseEvent(root, MousePress, SDL_BUTTON_LEFT, 2, buttons, x, y, tick);
    // A request made during the double click's own press starts nothing.
    _waitDoubleClick = false;
    handleMouseEvent(root, MouseRelease, SDL_BUTTON_LEFT, 1, buttons, x, y, core::frameTick);
}

unsigned currentButtons()
{
    return SDL_GetMouseState(nullptr, nullptr);
}

int buttonDown(Fl_Window* root, const SDL_MouseButtonEvent& b)
{
    const uint32_t tick = b.timestamp;
    if (b.button != SDL_BUTTON_LEFT) {
        resetDoubleClick();
        handleMouseEvent(root, MousePress, b.button, b.clicks, currentButtons(), b.x, b.y, tick);
        // Only left clicks become double clicks.
        _waitDoubleClick = false;
        return 2;
    }
    handleMouseEvent(root, MousePress, SDL_BUTTON_LEFT, 1, currentButtons(), b.x, b.y, tick);
    fingerButton = 3;
    gui::fingerStopWait();
    switch (_state) {
    case 0:
        startDoubleClickIfAsked(tick);
        return 2;
    case 2:
        if (inTime(tick)) {
            _state = 3;
            return 1;
        }
        resetDoubleClick();
        return 2;
    default:
        resetDoubleClick();
        return 2;
    }
}

int buttonUp(Fl_Window* root, const SDL_MouseButtonEvent& b)
{
    const uint32_t tick = b.timestamp;
    if (b.button != SDL_BUTTON_LEFT) {
        resetDoubleClick();
        handleMouseEvent(root, MouseRelease, b.button, b.clicks, currentButtons(), b.x, b.y, tick);
        return 2;
    }
    if (_state == 3) {
        finishDoubleClick(root, currentButtons(), b.x, b.y, tick);
        return 2;
    }
    handleMouseEvent(root, MouseRelease, SDL_BUTTON_LEFT, b.clicks, currentButtons(), b.x, b.y, tick);
    fingerButton = 3;
    gui::fingerStopWait();
    switch (_state) {
    case 1:
        if (inTime(tick)) {
            _state = 2;
            return 1;
        }
        resetDoubleClick();
        return 2;
    case 3:
        finishDoubleClick(root, currentButtons(), b.x, b.y, tick);
        return 2;
    default:
        resetDoubleClick();
        return 2;
    }
}

void fingerPosition(const SDL_TouchFingerEvent& f, int& x, int& y)
{
    x = int(f.x * float(fl_viewport_w) + 0.5f);
    y = int(f.y * float(fl_viewport_h) + 0.5f);
}

int fingerDown(Fl_Window* root, const SDL_TouchFingerEvent& f)
{
    int x = 0, y = 0;
    fingerPosition(f, x, y);
    addFinger(pinchState, long(f.fingerId), x, y);
    {
        FingerEvent touch;
        handleMouseEvent(root, MousePress, SDL_BUTTON_LEFT, 1, SDL_BUTTON_LMASK, x, y, f.timestamp);
    }
    waitFingerUp(f.timestamp, x, y);
    switch (_state) {
    case 0:
        startDoubleClickIfAsked(f.timestamp);
        break;
    case 2:
        gui::fingerStopWait();
        if (inTime(f.timestamp)) {
            _state = 3;
            return 1;
        }
        resetDoubleClick();
        break;
    case 3:
        gui::fingerStopWait();
        resetDoubleClick();
        break;
    default:
        resetDoubleClick();
        break;
    }
    return 2;
}

int fingerUp(Fl_Window* root, const SDL_TouchFingerEvent& f)
{
    int x = 0, y = 0;
    fingerPosition(f, x, y);
    removeFinger(pinchState, long(f.fingerId));
    // The long press already stood for this touch.
    if (_popupState == 2) {
        _popupState = 0;
        resetDoubleClick();
        return 2;
    }
    if (_state == 3) {
        fingerButton = 3;
        gui::fingerStopWait();
        finishDoubleClick(root, 0, x, y, f.timestamp);
        return 2;
    }
    {
        FingerEvent touch;
        handleMouseEvent(root, MouseRelease, SDL_BUTTON_LEFT, 1, SDL_BUTTON_LMASK, x, y, f.timestamp);
    }
    fingerButton = 3;
    gui::fingerStopWait();
    switch (_state) {
    case 1:
        if (inTime(f.timestamp)) {
            _state = 2;
            return 1;
        }
        resetDoubleClick();
        break;
    case 3:
        finishDoubleClick(root, 0, x, y, f.timestamp);
        break;
    default:
        resetDoubleClick();
        break;
    }
    return 2;
}

// The press that activated the window is not reported by SDL: a button held
// when the window gains focus is delivered as a click where the pointer is.
int focusGained(Fl_Window* root, const SDL_WindowEvent& w)
{
    if (!insideWindow)
        return 0;
    resetDoubleClick();
    int gx = 0, gy = 0, wx = 0, wy = 0;
    const uint32_t held = SDL_GetGlobalMouseState(&gx, &gy);
    if (fl_window)
        SDL_GetWindowPosition(fl_window, &wx, &wy);
    const int x = gx - wx;
    const int y = gy - wy;
    static const int order[] = {SDL_BUTTON_LEFT, SDL_BUTTON_MIDDLE, SDL_BUTTON_RIGHT};
    for (int button : order) {
        if (!(held & SDL_BUTTON(button)))
            continue;
        if (button == SDL_BUTTON_LEFT)
            gui::fingerStopWait();
        handleMouseEvent(root, MouseClick, button, 1, held, x, y, w.timestamp);
        if (button == SDL_BUTTON_LEFT && _waitDoubleClick) {
            _waitDoubleClick = false;
            clickTick = w.timestamp;
            _state = 2;
        }
        return 2;
    }
    return 0;
}

int pinch(Fl_Window* root, const SDL_TouchFingerEvent& f)
{
    const int index = findFingerIndex(pinchState, long(f.fingerId));
    if (index >= 0)
        fingerPosition(f, pinchState.fingers[size_t(index)].x, pinchState.fingers[size_t(index)].y);
    const Finger& a = pinchState.fingers[0];
    const Finger& b = pinchState.fingers[1];
    const int32_t dx = std::abs(a.x - b.x);
    const int32_t dy = std::abs(a.y - b.y);
    if (std::abs(pinchState.lastDx - dx) < PINCH_STEP && std::abs(pinchState.lastDy - dy) < PINCH_STEP)
        return 0;
    const int step = dx < pinchState.lastDx || dy < pinchState.lastDy ? -1 : 1;
    pinchState.lastDx = dx;
    pinchState.lastDy = dy;
    return handleMouseWheel(root, 0, step);
}

} // namespace

FingerEvent::FingerEvent()
{
    ADT_ASSERT(!fingerEevent);
    fingerEevent = true;
}

FingerEvent::~FingerEvent()
{
    fingerEevent = false;
}

int handleMouseButton(Fl_Window* root, const SDL_Event& e)
{
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
        // SDL's copy of a touch: the finger events stand for it.
        if (e.button.which == SDL_TOUCH_MOUSEID)
            return 0;
        return buttonDown(root, e.button);
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID)
            return 0;
        return buttonUp(root, e.button);
    case SDL_FINGERDOWN:
        return fingerDown(root, e.tfinger);
    case SDL_FINGERUP:
        return fingerUp(root, e.tfinger);
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
            return focusGained(root, e.window);
        return 0;
    default:
        return 0;
    }
}

int handleMouseEvent(Fl_Window* root, MouseEvent kind, int button, int clicks, unsigned buttons, int x, int y,
                     unsigned tick)
{
    mouseTick = tick;
    if (_popupState == 1)
        updateWaitFinger(x, y);
    x /= fl_pixel_width;
    y /= fl_pixel_width;
    _prevMouseX = Fl::e_x;
    _prevMouseY = Fl::e_y;
    Fl::e_x = Fl::e_x_root = x;
    Fl::e_y = Fl::e_y_root = y;

    int state = Fl::e_state & 0xFFFFFF;
    if (buttons & SDL_BUTTON_LMASK)
        state |= FL_BUTTON1;
    if (buttons & SDL_BUTTON_MMASK)
        state |= FL_BUTTON2;
    if (buttons & SDL_BUTTON_RMASK)
        state |= FL_BUTTON3;
    if (button > 0)
        state |= FL_BUTTON(button);
    Fl::e_state = state;

    switch (kind) {
    case MousePress:
        pressX = moveX = x;
        pressY = moveY = y;
        Fl::e_clicks = clicks - 1;
        Fl::e_keysym = FL_Button + button;
        Fl::e_is_click = 1;
        fingerButton = 3;
        return Fl::handle(FL_PUSH, root);
    case MouseRelease:
        fingerButton = 3;
        Fl::e_keysym = FL_Button + button;
        return Fl::handle(FL_RELEASE, root);
    case MouseMove:
        // Repeated moves to the same point change nothing for the widgets.
        if (x == moveX && y == moveY)
            return 1;
        moveX = x;
        moveY = y;
        if (std::abs(x - pressX) > CLICK_SLACK || std::abs(y - pressY) > CLICK_SLACK) {
            Fl::e_is_click = 0;
            resetDoubleClick();
        }
        return Fl::handle(FL_MOVE, root);
    case MouseClick:
        if (button <= 0)
            return 0;
        pressX = moveX = x;
        pressY = moveY = y;
        Fl::e_clicks = 0;
        Fl::e_keysym = FL_Button + button;
        Fl::e_is_click = 1;
        fingerButton = 3;
        if (!Fl::handle(FL_PUSH, root))
            return 0;
        fingerButton = 3;
        Fl::e_keysym = FL_Button + button;
        Fl::handle(FL_RELEASE, root);
        return 1;
    }
    ADT_UNHANDLED_SWITCH(kind);
    return 0;
}

int handleMouseWheel(Fl_Window* root, int x, int y)
{
    Fl::e_dx = -x;
    Fl::e_dy = -y;
    // A purely horizontal movement is not passed on.
    if (y == 0)
        return 1;
    const int amount = std::abs(y);
    if (amount < wheelUnit || wheelUnit == 0) {
        wheelUnit = amount;
        Fl::e_dy = y > 0 ? -1 : 1;
    } else {
        Fl::e_dy = -y / wheelUnit;
        if (Fl::e_dy == 0)
            return 1;
    }
    Fl::handle(FL_MOUSEWHEEL, root);
    return 1;
}

int handleFingerMotion(Fl_Window* root, const SDL_TouchFingerEvent& f)
{
    if (pinchState.count == 2)
        return pinch(root, f);
    int x = 0, y = 0;
    fingerPosition(f, x, y);
    FingerEvent touch;
    fingerButton = 1;
    return handleMouseEvent(root, MouseMove, SDL_BUTTON_LEFT, 0, SDL_BUTTON_LMASK, x, y, f.timestamp);
}

void updateMouseButton()
{
    if ((_state == 1 || _state == 2) && core::frameTick - clickTick > DOUBLE_CLICK_EXPIRY_MS)
        resetDoubleClick();
    if (_popupState != 1)
        return;
    const int32_t waited = std::abs(int32_t(core::frameTick - _popupStateTick));
    // Two fingers down are a pinch, not a long press.
    if (waited <= LONG_PRESS_MS || pinchState.count == 2)
        return;
    _popupState = 2;
    handleMouseEvent(Fl_Window::current(), MouseRelease, SDL_BUTTON_RIGHT, 1, SDL_BUTTON_RMASK, _popupStateX,
                     _popupStateY, core::frameTick);
}

void flush()
{
    resetDoubleClick();
}

void waitFingerUp(unsigned tick, int x, int y)
{
    _popupState = 1;
    _popupStateTick = tick;
    _popupStateX = x;
    _popupStateY = y;
}

void updateWaitFinger(int x, int y)
{
    if (_popupState != 1)
        return;
    const int far = LONG_PRESS_SLACK * fl_pixel_width;
    const int near = far / 2;
    const int dx = std::abs(x - _popupStateX);
    const int dy = std::abs(y - _popupStateY);
    if (dx > far || dy > far || (dx > near && dy > near))
        _popupState = 0;
}

int findFingerIndex(const PinchState& state, long id)
{
    for (size_t i = 0; i < state.fingers.count(); ++i) {
        if (state.fingers[i].down && state.fingers[i].id == id)
            return int(i);
    }
    return -1;
}

void addFinger(PinchState& state, long id, int x, int y)
{
    state.fingers.pushBack(Finger{id, x, y, true});
    ++state.count;
    if (state.count == 2) {
        state.lastDx = std::abs(state.fingers[0].x - state.fingers[1].x);
        state.lastDy = std::abs(state.fingers[0].y - state.fingers[1].y);
    } else {
        state.lastDx = 0;
        state.lastDy = 0;
    }
}

void removeFinger(PinchState& state, long id)
{
    const int index = findFingerIndex(state, id);
    if (index < 0)
        return;
    state.fingers.deleteAt(size_t(index));
    --state.count;
    state.lastDx = 0;
    state.lastDy = 0;
}

void resetMouseState()
{
    _state = 0;
    _waitDoubleClick = false;
    clickTick = 0;
    _popupState = 0;
    _popupStateX = _popupStateY = 0;
    _popupStateTick = 0;
    mouseTick = 0;
    _prevMouseX = _prevMouseY = -1;
    insideWindow = false;
    fingerButton = 3;
    fingerEevent = false;
    pinchState.fingers.clear();
    pinchState.count = 0;
    pinchState.lastDx = pinchState.lastDy = 0;
    pressX = pressY = moveX = moveY = 0;
    wheelUnit = 0;
}

} // namespace mouse

namespace gui {

void waitDoubleClick()
{
    mouse::_waitDoubleClick = true;
}

bool fingerEvent()
{
    return mouse::fingerEevent;
}

unsigned mouseTick()
{
    return mouse::mouseTick;
}

unsigned getPopupStateTick()
{
    return mouse::_popupStateTick;
}

int prevMouseX()
{
    return mouse::_prevMouseX;
}

int prevMouseY()
{
    return mouse::_prevMouseY;
}

void fingerStopWait()
{
    if (mouse::_popupState == 1)
        mouse::_popupState = 0;
}

void fingerSetLeftButton()
{
    mouse::fingerButton = 1;
}

void fingerSetRightButton()
{
    mouse::fingerButton = 3;
}

void fingerSetDefaultButton()
{
    mouse::fingerButton = 3;
}

} // namespace gui
