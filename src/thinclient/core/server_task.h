// Server tasks: a computation module run on the application server, whose
// progress records are turned into calls on a progress receiver as they
// arrive.
#pragma once

#include "adt/adt_rc.h"
#include "adt/adt_string.h"
#include "thinclient/core/request_task.h"

namespace adt {
class MemoryBuffer;
}

namespace core {

// The progress receiver of a server task (a form's server-task item shows
// it in the wait window).
class TaskStateProcess : public adt::RcObject {
public:
    // A nested step begins.
    virtual void enter() = 0;
    // The current nested step ends.
    virtual void leave() = 0;
    virtual void caption(adt::LongString text) = 0;
    virtual void progressMin(int value) = 0;
    virtual void progressMax(int value) = 0;
    virtual void progressPos(int value) = 0;
    virtual void instruction(adt::LongString text) = 0;
    virtual void text(adt::LongString text) = 0;
    virtual void clearLog() = 0;
    virtual void appendLogLine(adt::LongString line) = 0;
    virtual void resultText(adt::LongString text) = 0;
};

class ExecuteServerTaskCallbackTask : public RequestCallbackTask {
public:
    // The body is copied into the request's trace parameters, so that the
    // request trace always records what a server task was run with.
    ExecuteServerTaskCallbackTask(RequestCallback* callback, adt::MemoryBuffer& body, double taskNodeId,
                                  adt::SharedPtr<TaskStateProcess> process);
    ~ExecuteServerTaskCallbackTask() override;

    // The progress of a server task goes to `process` (and the script log)
    // only: neither the receiver nor the request's stack of levels sees it.
    // Exceptions of `process` are not caught here.
    void processServerRequestState(adt::MemoryBuffer& record) override;

    double taskNodeId;
    adt::SharedPtr<TaskStateProcess> process;
};

} // namespace core
