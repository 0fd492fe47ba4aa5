#include "thinclient/core/request_wait_state.h"

#include <cstring>

#include "adt/adt_buffer.h"
#include "adt/adt_exception.h"
#include "adt/adt_log.h"
#include "adt/adt_string_buffer.h"
#include "thinclient/core/connection_services.h"
#include "thinclient/core/request.h"
#include "thinclient/core/request_queue.h"

namespace core {

RequestWaitState::RequestWaitState(Request& request) : _request(request)
{
    ADT_ASSERT_TEXT(request._waiter == nullptr, "r._waiter==0");
    request._waiter = this;
}

RequestWaitState::~RequestWaitState()
{
    adt::NoThrowScope noThrow;
    ADT_ASSERT_TEXT(_refCount == 0, "_refCount==0");
    ADT_ASSERT_TEXT(_request._waiter == this, "_request._waiter == this");
    // Another wait's state is not ours to clear.
    if (_request._waiter == this)
        _request._waiter = nullptr;
}

uint32_t RequestWaitState::AddRef()
{
    return static_cast<uint32_t>(++_refCount);
}

uint32_t RequestWaitState::Release()
{
    return static_cast<uint32_t>(--_refCount);
}

int RequestWaitState::getState()
{
    if (!connection_active)
        return 2;
    const int state = _request.state;
    if (state == Request::INACTIVE) {
        adt::WriteLog(adt::LogInfo, "Request::INACTIVE");
        return 0;
    }
    if (state == Request::COMPLETE_RESULT || state == Request::ERROR_RESULT)
        return 0;
    return 1;
}

void RequestWaitState::getInfoMessage(char* buf, int buf_len)
{
    ADT_ASSERT_TEXT(buf != nullptr, "buf");
    ADT_ASSERT_TEXT(buf_len > 0, "buf_len");
    if (!buf || buf_len <= 0)
        return;
    const char* text = Request::stateText(_request.state);
    size_t count = std::strlen(text);
    if (count > static_cast<size_t>(buf_len - 1))
        count = static_cast<size_t>(buf_len - 1);
    std::memcpy(buf, text, count);
    buf[count] = 0;
}

void RequestWaitState::getDebugLine(adt::StringBuffer& out)
{
    _request.getDebugInfo(out);
    out.Append(" loc:") << GetRequestLocation(&_request);
    out.Append(" snd cnt:") << requests_to_send.getCount();
    out.Append(" rcv cnt:") << requests_to_recive.getCount();
    out.Append(" conn op:") << connectionThreadOperation;
    out.Append(" rrq:") << connectionThreadResultRequestId();
}

void RequestWaitState::getDebugMessage(adt::LongString& out)
{
    adt::StringBuffer line;
    getDebugLine(line);
    out = line;
}

void RequestWaitState::writeToLog(const char* text)
{
    adt::StringBuffer line;
    line.Append(text ? text : "").Append(" ");
    getDebugLine(line);
    const int awaited = requests_to_recive.getCount();
    if (awaited > 1) {
        line.Append("\n recive queue ") << awaited;
        line.Append(" items\n");
        requests_to_recive.getDebugInfo(line);
    }
    adt::WriteLog(adt::LogInfo, line.c_str());
}

void RequestWaitState::getRequestState(adt::MemoryBuffer& out, int levels)
{
    _request.getServerRequestState(out, levels);
}

uint32_t RequestWaitState::getRequestType()
{
    return _request.query.requestCode;
}

void RequestWaitState::setCancelMessage(const char* text)
{
    cancelMessage = text ? text : "";
}

} // namespace core
