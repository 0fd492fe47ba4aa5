// The frame loop: the whole client runs cooperatively on the main thread,
// one frame at a time, in a fixed order of stages.
#pragma once

#include <cstdint>
#include <string>

class Fl_Window;

// Bumped before the task-queue, script and GUI stages.
extern uint32_t globalStageChangeNo;
// The stage being run, quoted in error reports.
extern const char* MAIN_LOOP_STAGE;
// Frames per second over the last 128 frames, and of those that repainted.
extern uint32_t frameRate;
extern uint32_t framePaintRate;

namespace shell {

constexpr int FRAME_RING_SIZE = 128;

// The stage times of one frame, in milliseconds.
struct FrameTimes {
    uint32_t net[4] = {0, 0, 0, 0};
    uint32_t atq = 0;
    uint32_t events = 0;
    uint32_t scripts = 0;
    uint32_t timers = 0;
    uint32_t paint = 0;
    uint32_t contents[3] = {0, 0, 0};
};

// The request inspector's label for a slow frame: empty unless lastTick is
// set, lies before frameTick and more than 750 ms passed since it.
std::string slowFrameLine(uint32_t lastTick, uint32_t frameTick, uint32_t lastFrameNo, uint32_t frameNo,
                          const FrameTimes& times);

// Every slot of the frame-rate ring holds the tick.
void fillFrameTicks(uint32_t tick);
// The frame-rate meter's step at `now`; repainted counts the frame as painted.
void updateFrameRateAt(uint32_t now, bool repainted);

// The frame loop's state as before the first frame.
void resetFrameLoop();

} // namespace shell

// One frame. Never throws.
void main_loop();
// One frame of a nested modal loop: network, timers, deferred errors and
// painting, but no task queue, no script jobs and no main window step.
void gui_loop();
void updateFrameRate();

// The event-dispatch hooks: vuro_handle turns an exception that escapes
// event handling into an error dialog; vuro_test_handle catches nothing.
int vuro_handle(int event, Fl_Window* window);
int vuro_test_handle(int event, Fl_Window* window);
