// The server's information about newer client versions, additional updates
// and its own version, or the information of the about window. The body is
// chosen after construction and sent when the task starts.
#pragma once

#include "adt/adt_buffer.h"
#include "adt/adt_string.h"
#include "thinclient/core/request_task.h"

namespace core {

class GetUpdateInfoRequestTask : public RequestCallbackTask {
public:
    // No receiver, empty body.
    GetUpdateInfoRequestTask();
    ~GetUpdateInfoRequestTask() override;

    void getClientUpdateInfo();
    // The text goes as item 5 even when empty.
    void getRenewalUpdateInfo(const adt::LongString& text);
    // The text goes as item 5 only when not empty.
    void getFullUpdateInfo(const adt::LongString& text);
    // Attaches the receiver, sets the task kind and answers the task itself,
    // so that the caller can hand it to the connection in one expression.
    GetUpdateInfoRequestTask* getAboutInfo(RequestCallback* callback, int kind);

    bool start() override;

    adt::MemoryBuffer body;
};

} // namespace core
