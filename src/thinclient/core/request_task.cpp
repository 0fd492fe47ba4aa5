#include "thinclient/core/request_task.h"

#include <new>

#include "adt/adt_exception.h"
#include "adt/adt_log.h"
#include "adt/adt_string_buffer.h"
#include "adt/adt_tagged_reader.h"
#include "thinclient/core/async_error_queue.h"

namespace core {

namespace {

constexpr char OutOfMemoryText[] = "Недостаточно памяти для выполнения операции";
constexpr char CancelledWithoutOutcomeText[] = "Запрос отменен";

// A receiver's failure inside a reply hook, as text and detail.
struct HookFailure {
    adt::StringBuffer text;
    adt::StringBuffer detail;
};

void describe(const adt::DetailedException& e, HookFailure& out)
{
    out.text.Append(e.Text());
    out.detail.Append(e.ExtraText());
    out.detail.Delimiter();
    adt::Exception::dumpStackTrace(e, out.detail, "Callstack:");
}

void describe(const std::exception& e, bool outOfMemoryText, HookFailure& out)
{
    if (outOfMemoryText && dynamic_cast<const std::bad_alloc*>(&e))
        out.text.Append(OutOfMemoryText);
    else
        out.text.Append(e.what());
    adt::Exception::dumpStackTrace(e, out.detail, "Callstack:");
}

void logFailure(const HookFailure& failure)
{
    adt::WriteLog(adt::LogError, failure.text.c_str());
    if (failure.detail.Length())
        adt::WriteLog(adt::LogError, failure.detail.c_str());
}

// Destructors must not throw: what goes wrong while a task or a receiver
// goes away is logged.
template <class Unlink>
void unlinkWithoutThrowing(Unlink unlink)
{
    adt::NoThrowScope noThrow;
    try {
        unlink();
    } catch (const std::exception& e) {
        adt::Exception::writeLog(e);
    } catch (...) {
        adt::WriteLog(adt::LogError, "unknown exception while unlinking a request task");
    }
}

} // namespace

// --- RequestTask ---

RequestTask::RequestTask(int code, double nodeId)
{
    query.requestCode = static_cast<uint32_t>(code);
    query.nodeId = nodeId;
}

RequestTask::~RequestTask() = default;

bool RequestTask::start()
{
    asyncSend();
    return true;
}

bool RequestTask::isComplete()
{
    switch (state) {
    case COMPLETE_RESULT:
        execute();
        return true;
    case ERROR_RESULT: {
        adt::LongString text;
        adt::LongString detail;
        getError(text, detail);
        error(text, detail);
        return true;
    }
    case INACTIVE:
        // A start that fails at once leaves the request in its error state;
        // the failure is reported on the next poll.
        return !start();
    default:
        return false;
    }
}

void RequestTask::getResultReader(adt::TaggedBufferReader& reader) const
{
    reader.SetBuffer(resultContent.Data(), resultContent.Size());
}

// --- RequestCallbackTask ---

RequestCallbackTask::RequestCallbackTask(RequestCallback* callback) : RequestCallbackTask(0, 0, callback) {}

RequestCallbackTask::RequestCallbackTask(int code, double nodeId, RequestCallback* callback)
    : RequestTask(code, nodeId), _callback(callback)
{
    if (callback)
        callback->registerRequest(this);
}

RequestCallbackTask::~RequestCallbackTask()
{
    unlinkWithoutThrowing([this] {
        if (_callback)
            _callback->detachRequest(this);
        _callback = nullptr;
        if (isInFlight())
            cancel(nullptr, nullptr, nullptr);
    });
}

void RequestCallbackTask::execute()
{
    if (_callback)
        _callback->requestComplete(this);
}

void RequestCallbackTask::error(const adt::LongString& text, const adt::LongString& detail)
{
    if (!_callback)
        return;
    failureText = text;
    failureDetail = detail;
    _callback->requestError(this);
}

void RequestCallbackTask::cleanup()
{
    if (_callback)
        _callback->detachRequest(this);
    _callback = nullptr;
    if (isInFlight())
        cancel(nullptr, nullptr, nullptr);
}

void RequestCallbackTask::attachCallback(RequestCallback* callback)
{
    if (callback == _callback)
        return;
    cleanup();
    _callback = callback;
    if (!callback)
        return;
    try {
        callback->registerRequest(this);
    } catch (...) {
        // Not registered: the task must not point at the receiver.
        _callback = nullptr;
        throw;
    }
}

void RequestCallbackTask::detachCallback(RequestCallback* callback)
{
    ADT_ASSERT_TEXT(_callback == callback, "_callback == callback");
    if (_callback != callback)
        return;
    _callback = nullptr;
    if (isInFlight())
        cancel(nullptr, nullptr, nullptr);
}

void RequestCallbackTask::postError()
{
    if (failureText.Length() || failureDetail.Length())
        globalAsyncErrors.add(failureText, failureDetail);
}

void RequestCallbackTask::processChunck(char* data, unsigned length)
{
    if (_callback) {
        HookFailure failure;
        bool failed = true;
        try {
            if (_callback->requestChunk(this, data, static_cast<int>(length))) {
                receivedBytes += length;
                return;
            }
            failed = false;
        } catch (const adt::DetailedException& e) {
            describe(e, failure);
        } catch (const std::exception& e) {
            describe(e, true, failure);
        }
        if (failed) {
            // The rest of the reply can't reach the receiver in order any
            // more: the request is given up, and the user told why.
            logFailure(failure);
            globalAsyncErrors.add(failure.text, failure.detail);
            cancel(failure.text.c_str(), nullptr, failure.detail.c_str());
            return;
        }
    }
    Request::processChunck(data, length);
}

void RequestCallbackTask::processServerRequestState(adt::MemoryBuffer& record)
{
    // Progress is only shown, never needed for the reply: a failure here is
    // logged and the request goes on.
    HookFailure failure;
    try {
        if (!_callback || !_callback->requestState(this, record))
            Request::processServerRequestState(record);
        return;
    } catch (const adt::DetailedException& e) {
        describe(e, failure);
    } catch (const std::exception& e) {
        describe(e, false, failure);
    }
    logFailure(failure);
}

void RequestCallbackTask::checkChunkSendings()
{
    if (_callback)
        _callback->requestCheckChunkSending(this);
}

// --- RequestCallback ---

RequestCallback::~RequestCallback()
{
    unlinkWithoutThrowing([this] { unlinkAll(); });
    _requestTasks.clear();
}

void RequestCallback::requestComplete(RequestCallbackTask* task)
{
    detachRequest(task);
}

void RequestCallback::requestError(RequestCallbackTask* task)
{
    detachRequest(task);
}

bool RequestCallback::requestChunk(RequestCallbackTask*, const void*, int)
{
    return false;
}

bool RequestCallback::requestState(RequestCallbackTask*, adt::MemoryBuffer&)
{
    return false;
}

void RequestCallback::requestCheckChunkSending(RequestCallbackTask*) {}

void RequestCallback::registerRequest(RequestCallbackTask* request)
{
    ADT_ASSERT_TEXT(request != nullptr, "request != nullptr");
    if (!request)
        return;
    bool registered = false;
    for (RequestCallbackTask* task : _requestTasks)
        registered = registered || task == request;
    ADT_ASSERT_TEXT(!registered, "!_requestTasks.find(request)");
    if (registered)
        return;
    _requestTasks.pushBack(request);
}

void RequestCallback::detachRequest(RequestCallbackTask* request)
{
    ADT_ASSERT_TEXT(request != nullptr, "request != nullptr");
    if (!request)
        return;
    for (size_t i = _requestTasks.count(); i-- > 0;) {
        if (_requestTasks[i] == request) {
            _requestTasks.deleteAt(i);
            request->detachCallback(this);
            return;
        }
    }
    ADT_ASSERT_TEXT(false, "false");
}

void RequestCallback::cleanup()
{
    unlinkAll();
    _requestTasks.clear();
}

void RequestCallback::unlinkAll()
{
    // One task at a time off the front: should an unlink throw, the tasks not
    // yet unlinked are still registered, and the invariant holds for all.
    while (_requestTasks.count()) {
        RequestCallbackTask* task = _requestTasks[0];
        _requestTasks.deleteAt(0);
        task->detachCallback(this);
    }
}

void RequestCallback::cancelRequests(const char* reason)
{
    for (size_t i = 0; i < _requestTasks.count(); ++i)
        _requestTasks[i]->cancel(reason, nullptr, nullptr);
}

// --- RequestCallbackTaskWaiter ---

void RequestCallbackTaskWaiter::requestComplete(RequestCallbackTask* task)
{
    task->getResultContent(result);
    status = 1;
    detachRequest(task);
}

void RequestCallbackTaskWaiter::requestError(RequestCallbackTask* task)
{
    errorText = task->failureText;
    errorDetail = task->failureDetail;
    status = 0;
    detachRequest(task);
}

void RequestCallbackTaskWaiter::detachRequest(RequestCallbackTask* request)
{
    if (status == 2) {
        errorText = CancelledWithoutOutcomeText;
        status = 0;
    }
    RequestCallback::detachRequest(request);
}

// --- trace labels ---

bool getTraceLabel(adt::MemoryTaggedReader& reader, adt::LongString& label)
{
    for (adt::Tag tag = reader.NextTag(); tag != 0; tag = reader.NextTag()) {
        if (tag == 2) {
            reader.GetUtf8(label);
            return true;
        }
    }
    return false;
}

} // namespace core
