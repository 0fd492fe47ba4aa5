#include "thinclient/core/shed_info_task.h"

#include "adt/adt_tagged_writer.h"

namespace core {

adt::LongString jobStateDesc(JobState state)
{
    switch (state) {
    case jsNotRunning: return adt::LongString("не работает");
    case jsRunning: return adt::LongString("выполняется...");
    case jsSuspended: return adt::LongString("приостановлено");
    default: return adt::LongString();
    }
}

GetShedInfoCallbackTask::GetShedInfoCallbackTask(RequestCallback* receiver, double nodeId, GetShedCommand command)
    : RequestCallbackTask(int(GetShedInfoRequestCode), nodeId, receiver)
{
    initQuery(nodeId, command);
}

GetShedInfoCallbackTask::~GetShedInfoCallbackTask() = default;

void GetShedInfoCallbackTask::initQuery(double nodeId, GetShedCommand command)
{
    query.requestCode = GetShedInfoRequestCode;
    query.nodeId = nodeId;
    query.s = -1;
    body.Clear();
    adt::Tag tag = 0;
    switch (command) {
    case gscGetInfo: tag = 1; break;
    case gscRun: tag = 5; break;
    case gscStop: tag = 6; break;
    default: break;
    }
    if (tag != 0) {
        adt::TaggedBufferWriter writer(body);
        writer.PutFlag(tag);
        writer.Flush();
    }
    query.body = body.Size() ? body.Data() : nullptr;
    query.bodySize = uint32_t(body.Size());
}

} // namespace core
