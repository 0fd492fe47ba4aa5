// Audit events: the opening of a form or node registered on the server once
// the client can give the event a unique identifier, and its closing, which
// refers to that identifier.
#pragma once

#include <cstdint>

#include "adt/adt_buffer.h"
#include "adt/adt_string.h"
#include "thinclient/core/request_task.h"

namespace core {

enum AuditEventType : int32_t {
    AuditEventStart = 0,       // start of a form or node
    AuditEventActivation = 1,  // activation of a node by a link
    AuditEventFrameStart = 2,  // start of a form inside a frame
};

class RegisterAuditEventTask : public RequestCallbackTask {
public:
    RegisterAuditEventTask(RequestCallback* callback, double nodeId, AuditEventType eventType, const char* text,
                           double secondNodeId, int extra);
    ~RegisterAuditEventTask() override;

    // Sends the registration once the identifier generator has an
    // identifier; until then the task stays unsent and is asked again.
    bool start() override;
    // After the receiver (which may take the closing over by clearing
    // completeOnReply), sends the closing event itself.
    void execute() override;

    double eventId = 0;
    double nodeId;
    AuditEventType eventType;
    double secondNodeId;
    int32_t eventClass;
    int32_t extra;
    adt::LongString text;
    adt::MemoryBuffer body;
    bool completeOnReply = true;
};

// The closing half of an audit event; sent and forgotten.
class UpdateCompleteAuditEvent : public RequestTask {
public:
    UpdateCompleteAuditEvent(double eventId, double nodeId, AuditEventType eventType, double secondNodeId);
    ~UpdateCompleteAuditEvent() override;

    adt::MemoryBuffer body;
};

} // namespace core
