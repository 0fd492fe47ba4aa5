// The activation protocol both tab lines share. Activating a tab runs in
// three steps (changing, change, hint), each behind an owner's hook; a hook
// that answers 1 holds its step, which is then marked pending and retried
// on later frames by one polling task in core::globalATQ until every hook
// lets it through. The line keeps the pending bits and the task pointer
// under its own names; this view works on them. Line provides doChanging(),
// doChange() and doShowHint(), and is the task's owner
// (core::FreeNotifyAsyncTask<Line>). GUI thread only.
#pragma once

#include <cstdint>

#include "thinclient/core/async_task_queue.h"
#include "thinclient/core/free_notify_async_task.h"

namespace gui {

// Bits of a tab line's pending steps.
enum TabStep : uint32_t { tabChangingStep = 1, tabChangeStep = 2, tabHintStep = 4 };

template <class Line>
class TabActivationSteps {
public:
    using Task = core::FreeNotifyAsyncTask<Line>;

    TabActivationSteps(Line& line, uint32_t& pending, Task*& task) : line(line), pending(pending), task(task) {}

    // True when the hook held the step: it is marked pending and the
    // polling task queued.
    bool held(uint32_t step, bool hookHeld)
    {
        if (!hookHeld)
            return false;
        pending |= step;
        queue();
        return true;
    }

    // Queues the polling task unless one is queued or nothing is pending.
    void queue()
    {
        if (!pending || task)
            return;
        task = new Task(&line);
        core::globalATQ.PushBack(task);
    }

    // The polling task's poll: the pending steps in order; true once none
    // is left.
    bool run()
    {
        if (pending & tabChangingStep)
            line.doChanging();
        if (pending & tabChangeStep)
            line.doChange();
        if (pending & tabHintStep)
            line.doShowHint();
        return pending == 0;
    }

    // The line goes: its queued task must never call it.
    void forget()
    {
        if (task)
            task->owner = nullptr;
        task = nullptr;
    }

private:
    Line& line;
    uint32_t& pending;
    Task*& task;
};

} // namespace gui
