// The toolkit's timeouts. There is no operating-system timer: the frame loop
// steps them once per frame on the frame clock (core::frameTick), and a
// timeout fires at most once per arming, in the first step whose tick is at
// least its delay after the frame that armed it. Main thread only.
#pragma once

#include <cstdint>

#include "adt/adt_array.h"

// One timeout; an entry with a null callback is free.
struct SDLTimer {
    // The frame tick when it was armed.
    uint32_t start;
    // Milliseconds.
    uint32_t delay;
    void (*callback)(void*);
    void* argument;
};

// The active timeouts, and those armed since the last step. Neither array
// shrinks: free entries are zeroed in place and reused.
extern adt::Array<SDLTimer, true> timers;
extern adt::Array<SDLTimer, true> newTimers;
// The frame tick of the last step.
extern uint32_t lastTimeTick;

// The step, once per frame: fires the due timeouts, then makes the ones
// armed meanwhile active. Runs at most once per distinct frame tick.
void GuiMainLoopProcessTimers();

// Milliseconds from tick until the earliest armed timeout is due: 0 when one
// is due already, UINT32_MAX when none is armed.
uint32_t nextTimeoutDelay(uint32_t tick);

namespace gui {

// For tests: no timeout, armed or pending, and no step taken yet.
void resetTimeouts();

} // namespace gui
