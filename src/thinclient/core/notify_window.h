// A synchronous wait as the user sees it: the wait's state, and the window
// that shows it and lets the user cancel.
#pragma once

#include <cstdint>

namespace adt {
class LongString;
class MemoryBuffer;
} // namespace adt

namespace core {

class IWaitState {
public:
    virtual ~IWaitState() = default;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    // 0 nothing to wait for (not started, or finished), 1 in progress,
    // 2 the connection is down.
    virtual int getState() = 0;
    // A short text for the user, always zero-terminated within buf_len bytes.
    virtual void getInfoMessage(char* buf, int buf_len) = 0;
    virtual void getDebugMessage(adt::LongString& out) = 0;
    // The changes of the server's progress records since the last call.
    virtual void getRequestState(adt::MemoryBuffer& out, int levels) = 0;
    virtual uint32_t getRequestType() = 0;
    // The reason given when the user cancels the wait.
    virtual void setCancelMessage(const char* text) = 0;
    virtual void wait(unsigned ms) = 0;
};

class INotifyWindow {
public:
    virtual ~INotifyWindow() = default;
    // Shows the wait and returns when it is over: the awaited work finished
    // or the user cancelled. Calls the state's operations while it runs.
    virtual void showWait(IWaitState* state, const char* caption) = 0;
};

} // namespace core
