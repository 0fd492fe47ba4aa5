// The mouse layer: SDL mouse buttons, motion, wheel and touch fingers become
// toolkit mouse events at logical coordinates, delivered to the root window.
// Double clicks come only to widgets that ask for them during the first
// press, a finger held still for 850 ms acts as a right-button release, and
// two fingers moving apart or together give wheel steps. Event time stamps
// are on the frame clock (the event step moves SDL's stamps onto it). Main
// (GUI) thread only.
#pragma once

#include <cstdint>

#include <SDL_events.h>

#include "adt/adt_array.h"

class Fl_Window;

namespace mouse {

enum MouseEvent : int {
    MousePress = 0,
    MouseRelease = 1,
    MouseMove = 2,
    // A press and a release at once.
    MouseClick = 3,
};

struct Finger {
    long id;
    // Device pixels.
    int32_t x;
    int32_t y;
    bool down;
};

struct PinchState {
    adt::Array<Finger> fingers;
    int32_t count = 0;
    // The finger distances of the last pinch step, device pixels; 0: not set.
    int32_t lastDx = 0;
    int32_t lastDy = 0;
};

// The double-click state: 0 idle; 1 a first left click of a widget that asked
// for double clicks is down; 2 it was released in time; 3 the second press
// came in time.
extern int32_t _state;
// A widget asked for a double click during the press being delivered.
extern bool _waitDoubleClick;
// The time stamp of the first press of a double click.
extern uint32_t clickTick;
// The touch long press: 0 none, 1 waiting (a finger is down), 2 fired.
extern int32_t _popupState;
extern int32_t _popupStateX;
extern int32_t _popupStateY;
extern uint32_t _popupStateTick;
// The time stamp of the last mouse event handled.
extern uint32_t mouseTick;
// Fl::e_x and Fl::e_y before the last mouse event; -1 at first.
extern int32_t _prevMouseX;
extern int32_t _prevMouseY;
// The pointer is inside the application window.
extern bool insideWindow;
// The button a finger drag reports: 1 while a one-finger move is delivered, else 3.
extern int32_t fingerButton;
// A touch-originated mouse event is being delivered.
extern bool fingerEevent;
extern PinchState pinchState;

// Marks the delivery of a touch-originated event; scopes do not nest.
class FingerEvent {
public:
    FingerEvent();
    ~FingerEvent();
    FingerEvent(const FingerEvent&) = delete;
    FingerEvent& operator=(const FingerEvent&) = delete;
};

// Mouse buttons, fingers going down and up, and the window gaining focus:
// 0 when e is none of these or is ignored, 1 or 2 when it was consumed.
int handleMouseButton(Fl_Window* root, const SDL_Event& e);
// Delivers one toolkit mouse event; x and y in device pixels, buttons is
// SDL's button mask (1 left, 2 middle, 4 right). Answers the toolkit's result.
int handleMouseEvent(Fl_Window* root, MouseEvent kind, int button, int clicks, unsigned buttons, int x, int y,
                     unsigned tick);
// A wheel movement in SDL's convention (positive y away from the user); 1.
int handleMouseWheel(Fl_Window* root, int x, int y);
// A finger moving: with exactly two fingers down a pinch step, otherwise a
// drag of the left button. Answers whether something was handled.
int handleFingerMotion(Fl_Window* root, const SDL_TouchFingerEvent& e);
// At the start of every event step: expires the double-click wait and fires
// the long press.
void updateMouseButton();
// Forgets a pending double click.
void flush();
void waitFingerUp(unsigned tick, int x, int y);
// Cancels a waiting long press when (x, y) left its tolerance.
void updateWaitFinger(int x, int y);

int findFingerIndex(const PinchState& state, long id);
void addFinger(PinchState& state, long id, int x, int y);
void removeFinger(PinchState& state, long id);

// For tests: every value of the mouse layer as at start-up.
void resetMouseState();

} // namespace mouse

namespace gui {

// Called by a widget while it handles FL_PUSH: the next click within the
// double-click time becomes a double click (Fl::event_clicks() 1).
void waitDoubleClick();
bool fingerEvent();
unsigned mouseTick();
unsigned getPopupStateTick();
int prevMouseX();
int prevMouseY();
// Ends a waiting long press.
void fingerStopWait();
void fingerSetLeftButton();
void fingerSetRightButton();
void fingerSetDefaultButton();

} // namespace gui
