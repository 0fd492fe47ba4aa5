// The schedule information request (code 507) of one scheduled job: read its
// state, start it now or stop it.
#pragma once

#include <cstdint>

#include "adt/adt_buffer.h"
#include "adt/adt_string.h"
#include "thinclient/core/request_task.h"

namespace core {

enum GetShedCommand : int32_t {
    gscGetInfo = 0, // empty item 1
    gscRun = 1,     // empty item 5
    gscStop = 2,    // empty item 6
};

enum JobState : int32_t { jsNotRunning = 0, jsRunning = 1, jsSuspended = 2 };

// "не работает", "выполняется...", "приостановлено"; empty for other values.
adt::LongString jobStateDesc(JobState state);

inline constexpr uint32_t GetShedInfoRequestCode = 507;

class GetShedInfoCallbackTask : public RequestCallbackTask {
public:
    GetShedInfoCallbackTask(RequestCallback* receiver, double nodeId, GetShedCommand command);
    ~GetShedInfoCallbackTask() override;

    // Code 507 for the node, extra field -1, the command's item as the body;
    // a command outside the table sends an empty body.
    void initQuery(double nodeId, GetShedCommand command);

    adt::MemoryBuffer body;
};

} // namespace core
