#include "thinclient/core/server_task.h"

#include "adt/adt_buffer.h"
#include "adt/adt_tagged_reader.h"
#include "thinclient/core/request_inspector.h"
#include "thinclient/core/shell_services.h"

namespace core {

namespace {

constexpr int rqServerTask = 501;

// Items of a server task's progress record.
enum ServerTaskStateItem : adt::Tag {
    TaskCaption = 1,
    TaskText = 2,
    TaskLogLine = 3,
    TaskProgressMin = 4,
    TaskProgressMax = 5,
    TaskProgressPos = 6,
    TaskInstruction = 8,
    TaskScriptLog = 9,
    TaskScriptLogToo = 10,
    TaskEnter = 11,
    TaskLeave = 12,
    TaskTraceLabel = 15,
    TaskResultText = 16,
};

adt::LongString wireText(adt::TaggedReader& reader)
{
    adt::LongString text;
    reader.GetUtf8(text);
    return text;
}

int32_t number(adt::TaggedReader& reader)
{
    return reader.GetInt32();
}

} // namespace

ExecuteServerTaskCallbackTask::ExecuteServerTaskCallbackTask(RequestCallback* callback, adt::MemoryBuffer& body,
                                                             double nodeId, adt::SharedPtr<TaskStateProcess> receiver)
    : RequestCallbackTask(rqServerTask, nodeId, callback), taskNodeId(nodeId), process(receiver)
{
    query.s = -1;
    traceParams.Assign(body.Data(), body.Size());
    query.body = traceParams.Size() ? traceParams.Data() : nullptr;
    query.bodySize = static_cast<uint32_t>(traceParams.Size());
}

ExecuteServerTaskCallbackTask::~ExecuteServerTaskCallbackTask()
{
    // The receiver's item may go with its last reference: before the task
    // unlinks itself from a receiver that might be that very item's owner.
    process = nullptr;
}

void ExecuteServerTaskCallbackTask::processServerRequestState(adt::MemoryBuffer& record)
{
    beginServerStateRecord();
    TaskStateProcess* p = process.get();
    adt::TaggedBufferReader reader(record);
    for (adt::Tag tag = reader.NextTag(); tag != 0; tag = reader.NextTag()) {
        switch (tag) {
        case TaskScriptLog:
        case TaskScriptLogToo:
            mainWindow_writeLogLine(wireText(reader).c_str(), false);
            continue;
        case TaskTraceLabel: {
            adt::MemoryTaggedReader nested;
            reader.Get(nested);
            adt::LongString label;
            if (getTraceLabel(nested, label))
                requestInspector.traceLabel(label.c_str(), taskNodeId);
            continue;
        }
        default:
            break;
        }
        if (!p)
            continue;
        switch (tag) {
        case TaskCaption: p->caption(wireText(reader)); break;
        case TaskText: p->text(wireText(reader)); break;
        case TaskLogLine: p->appendLogLine(wireText(reader)); break;
        case TaskProgressMin: p->progressMin(number(reader)); break;
        case TaskProgressMax: p->progressMax(number(reader)); break;
        case TaskProgressPos: p->progressPos(number(reader)); break;
        case TaskInstruction: p->instruction(wireText(reader)); break;
        case TaskEnter: p->enter(); break;
        case TaskLeave: p->leave(); break;
        case TaskResultText: p->resultText(wireText(reader)); break;
        default: break;
        }
    }
}

} // namespace core
