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

class Task : public adt::RcObject {
public:
    virtual void caption(const adt::LongString& value);
    virtual void text(const adt::LongString& value);
    virtual void instruction(const adt::LongString& value);
    // The base task keeps no log.
    virtual void appendLogLine(const char* line);
    virtual void progressMin(int value);
    virtual void progressMax(int value);
    virtual void progressPos(int value);

    // Shows a changes stream of a request's server progress: captions, texts,
    // instructions, log lines and the progress range of a flat task.
    void processRequestState(const adt::MemoryBuffer& changes);

    const adt::LongString& caption() const { return _caption; }
    const adt::LongString& text() const { return _text; }
    const adt::LongString& instruction() const { return _instruction; }
    const Progress& progressState() const { return _progress; }

    // Called with the nesting depth around server progress levels; nothing to
    // do for the base task.
    void logEnter(int) {}
    void logLeave(int) {}

private:
    adt::LongString _caption;
    adt::LongString _text;
    adt::LongString _instruction;
    Progress _progress;
};

} // namespace core
