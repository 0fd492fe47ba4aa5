#include "thinclient/core/audit_event.h"

#include "adt/adt_log.h"
#include "adt/adt_string_buffer.h"
#include "adt/adt_tagged_writer.h"
#include "thinclient/core/connection_services.h"
#include "thinclient/core/tools_services.h"

namespace core {

namespace {

constexpr int rqRegistrateAuditEvent = 112;

enum AuditEventItem : adt::Tag {
    AuditClass = 3,
    AuditExtra = 4,
    AuditText = 6,
    AuditEventId = 7,
    AuditSecondNode = 8,
};

// "open [node: 5, node2: 7]" or "open [node: 5]".
void logNodes(const char* what, double nodeId, double secondNodeId)
{
    adt::StringBuffer line;
    line.Append(what).Append(" [node: ") << nodeId;
    if (secondNodeId != 0)
        line.Append(", node2: ") << secondNodeId;
    line.Append("]");
    adt::WriteLog(adt::LogInfo, line.c_str());
}

void pointAt(Request& request, adt::MemoryBuffer& body, adt::MemoryTaggedWriter& writer)
{
    writer.Flush();
    writer.AssignTo(body);
    request.query.body = body.Data();
    request.query.bodySize = static_cast<uint32_t>(body.Size());
}

} // namespace

RegisterAuditEventTask::RegisterAuditEventTask(RequestCallback* callback, double node, AuditEventType type,
                                               const char* eventText, double secondNode, int extraNumber)
    : RequestCallbackTask(callback), nodeId(node), eventType(type), secondNodeId(secondNode),
      eventClass(type == AuditEventActivation ? 4 : 3), extra(extraNumber), text(eventText ? eventText : "")
{
    if (eventType == AuditEventActivation) {
        note = "Активация";
    } else if (eventType == AuditEventFrameStart) {
        note = "Запуск формы во фрейме";
    } else {
        note = "Запуск";
        logNodes("open", nodeId, secondNodeId);
    }
}

RegisterAuditEventTask::~RegisterAuditEventTask() = default;

bool RegisterAuditEventTask::start()
{
    if (!tools::generateUniqueNumberIdentifier(eventId))
        return true;
    adt::MemoryTaggedWriter writer;
    if (secondNodeId != 0)
        writer.PutDouble(AuditSecondNode, secondNodeId);
    writer.PutInt32(AuditClass, eventClass);
    if (extra != 0)
        writer.PutInt32(AuditExtra, extra);
    if (text.Length() != 0)
        writer.PutUtf8(AuditText, text);
    writer.PutDouble(AuditEventId, eventId);
    query.requestCode = rqRegistrateAuditEvent;
    query.nodeId = nodeId;
    pointAt(*this, body, writer);
    asyncSend();
    return true;
}

void RegisterAuditEventTask::execute()
{
    RequestCallbackTask::execute();
    if (completeOnReply && eventId != 0 && hasServerConnection())
        addServerConnectionNetTask(nullptr, new UpdateCompleteAuditEvent(eventId, nodeId, eventType, secondNodeId));
}

UpdateCompleteAuditEvent::UpdateCompleteAuditEvent(double eventId, double nodeId, AuditEventType eventType,
                                                   double secondNodeId)
    : RequestTask(rqRegistrateAuditEvent, nodeId)
{
    adt::MemoryTaggedWriter writer;
    if (secondNodeId != 0)
        writer.PutDouble(AuditSecondNode, secondNodeId);
    writer.PutDouble(AuditEventId, eventId);
    pointAt(*this, body, writer);
    if (eventType == AuditEventStart) {
        note = "Закрытие";
        logNodes("close", nodeId, secondNodeId);
    } else if (eventType == AuditEventFrameStart) {
        note = "Закрытие формы во фрейме";
    }
}

UpdateCompleteAuditEvent::~UpdateCompleteAuditEvent() = default;

} // namespace core
