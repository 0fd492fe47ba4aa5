// A queued task that keeps polling the pending steps of one widget until
// they are done. The widget and the task know each other: whichever goes
// first clears the other's reference, so neither ever calls a dead object.
// T provides runAsyncSteps() (true once nothing is pending) and
// notifyFreeAsyncTask() (forgets the task).
#pragma once

#include "thinclient/core/async_task.h"

namespace core {

template <class T>
class FreeNotifyAsyncTask : public AsyncTask {
public:
    explicit FreeNotifyAsyncTask(T* owner) : owner(owner) {}
    ~FreeNotifyAsyncTask() override
    {
        if (owner)
            owner->notifyFreeAsyncTask();
    }
    bool isComplete() override { return !owner || owner->runAsyncSteps(); }

    // Cleared by the owner when it goes first.
    T* owner;
};

} // namespace core
