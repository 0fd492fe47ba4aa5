// A task shown in the wait window. The wait window's own task class derives
// from this one; the defaults only keep what they are given.
#pragma once

#include <cstdint>

#include "adt/adt_rc.h"
#include "adt/adt_string.h"

namespace adt {
class MemoryBuffer;
}

namespace core {

struct Progress {
    int32_t min = 0;
    int32_t max = 0;
    int32_t position = 0;
    int32_t icon = 0;
};

// The wait window gives the values their meaning.
using TaskType = int32_t;
using TaskClass = int32_t;

// Answers of steps polled again later.
enum AsyncBool : int32_t { AsyncNo = 0, AsyncYes = 1, AsyncNotYet = 2 };

// The base task only keeps what it is given: a plain task stands at the root
// of a fresh wait stack, never registered, never shown.
class Task : public adt::RcObject {
public:
    virtual TaskClass taskClass() const { return 0; }
    virtual void taskClass(TaskClass) {}
    virtual bool isActive() const { return false; }
    virtual void activate(unsigned /*delayMs*/) {}
    virtual void clear() {}
    virtual void deactivate() {}
    virtual void reportError(bool /*keepWaiting*/, const adt::LongString& /*text*/) {}
    virtual void reportCancel(bool /*keepWaiting*/) {}
    virtual void caption(const adt::LongString& value);
    virtual void text(const adt::LongString& value);
    virtual void resultText(const adt::LongString& value);
    virtual void instruction(const adt::LongString& value);
    virtual void progressPos(int value);
    virtual void progressMin(int value);
    virtual void progressMax(int value);
    virtual void hideCancelButton(bool on);
    virtual bool disallowClose() const { return true; }
    virtual void canAutoContinue(bool on);
    virtual void sync(bool /*keepWaiting*/) {}
    virtual bool idle() { return false; }
    virtual void clearLog() {}
    // The base task keeps no log.
    virtual void appendLogLine(const char* line);
    virtual void cancel() {}
    virtual int icon() const { return _progress.icon; }

    // Shows a changes stream of a request's server progress: captions, texts,
    // instructions, log lines and the progress range of a flat task.
    void processRequestState(const adt::MemoryBuffer& changes);

    const adt::LongString& caption() const { return _caption; }
    const adt::LongString& text() const { return _text; }
    const adt::LongString& instruction() const { return _instruction; }
    const adt::LongString& resultText() const { return _resultText; }
    const Progress& progressState() const { return _progress; }
    // Fraction done: (position - min) / (max - min), 0 for an empty range.
    double progress() const;
    bool interruptible() const { return _interruptible; }
    void interruptible(bool on) { _interruptible = on; }
    bool strictCancel() const { return _strictCancel; }
    void strictCancel(bool on) { _strictCancel = on; }
    bool hideCancelButton() const { return _hideCancelButton; }
    bool canAutoContinue() const { return _canAutoContinue; }

    // Called with the nesting depth around server progress levels; nothing to
    // do for the base task.
    void logEnter(int) {}
    void logLeave(int) {}

protected:
    // Subclasses set the progress icon without going through idle().
    void progressIcon(int id) { _progress.icon = id; }

private:
    adt::LongString _caption;
    adt::LongString _text;
    adt::LongString _resultText;
    adt::LongString _instruction;
    bool _interruptible = false;
    bool _strictCancel = false;
    bool _hideCancelButton = false;
    bool _canAutoContinue = false;
    Progress _progress;
};

} // namespace core
