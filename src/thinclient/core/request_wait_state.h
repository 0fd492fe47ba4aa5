// The state of one synchronous wait for a request, as a notify window sees it.
#pragma once

#include <cstdint>

#include "adt/adt_string.h"
#include "thinclient/core/notify_window.h"

namespace adt {
class StringBuffer;
}

namespace core {

class Request;

// Lives on the waiting function's stack for as long as the window shows the
// wait, and is the request's one waiter meanwhile; the reference count never
// deletes it.
class RequestWaitState : public IWaitState {
public:
    explicit RequestWaitState(Request& request);
    ~RequestWaitState() override;
    RequestWaitState(const RequestWaitState&) = delete;
    RequestWaitState& operator=(const RequestWaitState&) = delete;

    uint32_t AddRef() override;
    uint32_t Release() override;
    int getState() override;
    void getInfoMessage(char* buf, int buf_len) override;
    void getDebugMessage(adt::LongString& out) override;
    void getRequestState(adt::MemoryBuffer& out, int levels) override;
    uint32_t getRequestType() override;
    void setCancelMessage(const char* text) override;
    void wait(unsigned ms) override {}

    // The text and the debug line at information level, with the reply
    // queue's requests when more than one awaits a reply.
    void writeToLog(const char* text);
    // The request's debug info, where it is queued, the queue lengths and
    // what the connection is doing.
    void getDebugLine(adt::StringBuffer& out);

    int32_t _refCount = 0;
    Request& _request;
    adt::LongString cancelMessage;
};

} // namespace core
