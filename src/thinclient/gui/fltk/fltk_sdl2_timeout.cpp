#include "thinclient/gui/fltk/fltk_sdl2_timeout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "thinclient/core/shell_services.h"
#include "thinclient/gui/fltk/FL/Fl.H"

adt::Array<SDLTimer, true> timers;
adt::Array<SDLTimer, true> newTimers;
uint32_t lastTimeTick = 0;

namespace {

// The active entries whose callbacks are running, innermost first. A
// callback may run frames of a wait loop, and with them a nested step: that
// step must neither fire the running entry a second time nor hand its slot
// to another timeout while the outer step still owns it.
struct RunningEntry {
    size_t index;
    const RunningEntry* outer;
};

const RunningEntry* runningEntries = nullptr;

bool isRunning(size_t index)
{
    for (const RunningEntry* e = runningEntries; e; e = e->outer) {
        if (e->index == index)
            return true;
    }
    return false;
}

bool isFreeSlot(size_t index)
{
    return timers[index].callback == nullptr && !isRunning(index);
}

class RunningScope {
public:
    explicit RunningScope(size_t index) : _entry{index, runningEntries} { runningEntries = &_entry; }
    ~RunningScope() { runningEntries = _entry.outer; }
    RunningScope(const RunningScope&) = delete;
    RunningScope& operator=(const RunningScope&) = delete;

private:
    RunningEntry _entry;
};

uint32_t delayMillis(double seconds)
{
    const double ms = std::trunc(seconds * 1000);
    // Out of the 64-bit range (or not a number) there is nothing sensible to
    // wrap: such a timeout never comes due.
    if (!(ms > -9.2e18 && ms < 9.2e18))
        return UINT32_MAX;
    // A negative delay wraps to a very large one, as does anything over 32 bits.
    return uint32_t(int64_t(ms));
}

bool matches(const SDLTimer& t, Fl_Timeout_Handler cb, void* arg)
{
    return t.callback && (!cb || t.callback == cb) && (!arg || t.argument == arg);
}

void removeMatching(adt::Array<SDLTimer, true>& list, Fl_Timeout_Handler cb, void* arg)
{
    for (SDLTimer& t : list) {
        if (matches(t, cb, arg))
            t = SDLTimer{};
    }
}

// A newer timeout armed by a nested step into a slot whose callback ran.
bool holdsTimeoutNotYetDue(const SDLTimer& t, uint32_t tick)
{
    return t.callback && (int32_t(t.start - tick) > 0 || tick - t.start < t.delay);
}

// Fires the due active timeouts; answers how many slots it found free.
size_t fireDueTimers(uint32_t tick)
{
    size_t freeCount = 0;
    const size_t count = timers.count();
    for (size_t i = 0; i < count; ++i) {
        if (isRunning(i))
            continue;
        const SDLTimer t = timers[i];
        if (!t.callback) {
            ++freeCount;
            continue;
        }
        // The tick now, not the step's: a nested step inside an earlier
        // callback may have moved the frame on and merged newer timeouts.
        if (core::frameTick - t.start < t.delay)
            continue;
        {
            RunningScope running(i);
            try {
                t.callback(t.argument);
            } catch (...) {
                timers[i] = SDLTimer{};
                throw;
            }
        }
        if (!holdsTimeoutNotYetDue(timers[i], tick)) {
            timers[i] = SDLTimer{};
            ++freeCount;
        }
    }
    return freeCount;
}

void mergeNewTimers(size_t freeCount)
{
    size_t searchFrom = 0;
    for (SDLTimer& pending : newTimers) {
        if (!pending.callback)
            continue;
        bool placed = false;
        // A nested step may have filled a slot counted free here: then the
        // search runs out and the timeout is appended.
        for (; freeCount > 0 && searchFrom < timers.count(); ++searchFrom) {
            if (isFreeSlot(searchFrom)) {
                timers[searchFrom++] = pending;
                --freeCount;
                placed = true;
                break;
            }
        }
        if (!placed)
            timers.pushBack(pending);
        pending = SDLTimer{};
    }
}

} // namespace

void Fl::repeat_timeout(double t, Fl_Timeout_Handler cb, void* data)
{
    SDLTimer* slot = nullptr;
    for (SDLTimer& pending : newTimers) {
        if (pending.callback == cb && pending.argument == data) {
            // The same pair armed again before the step: the last arming wins.
            slot = &pending;
            break;
        }
        if (!slot && !pending.callback)
            slot = &pending;
    }
    if (!slot)
        slot = &newTimers.pushBack(SDLTimer{});
    slot->callback = cb;
    slot->argument = data;
    slot->delay = delayMillis(t);
    slot->start = core::frameTick;
}

void Fl::add_timeout(double t, Fl_Timeout_Handler cb, void* data)
{
    repeat_timeout(t, cb, data);
}

void Fl::remove_timeout(Fl_Timeout_Handler cb, void* data)
{
    if (!cb && !data)
        return;
    removeMatching(newTimers, cb, data);
    removeMatching(timers, cb, data);
}

void GuiMainLoopProcessTimers()
{
    const uint32_t tick = core::frameTick;
    if (tick == lastTimeTick)
        return;
    lastTimeTick = tick;
    const size_t freeCount = fireDueTimers(tick);
    mergeNewTimers(freeCount);
}

uint32_t nextTimeoutDelay(uint32_t tick)
{
    uint32_t next = UINT32_MAX;
    for (const adt::Array<SDLTimer, true>* list : {&timers, &newTimers}) {
        for (const SDLTimer& t : *list) {
            if (!t.callback)
                continue;
            const uint32_t elapsed = tick - t.start;
            next = std::min(next, elapsed >= t.delay ? 0 : t.delay - elapsed);
        }
    }
    return next;
}

namespace gui {

void resetTimeouts()
{
    timers.clear();
    newTimers.clear();
    lastTimeTick = 0;
}

} // namespace gui
