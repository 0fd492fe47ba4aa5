// Request tasks: one server request and one network task in a single object,
// handed to the connection's network task queue, which starts the request on
// its first poll and reports the outcome on the main thread on a later one.
// Callback tasks report to a receiver that keeps the list of its tasks, so
// that either side may be destroyed first.
#pragma once

#include <cstdint>

#include "adt/adt_array.h"
#include "adt/adt_buffer.h"
#include "adt/adt_string.h"
#include "thinclient/core/net_task.h"
#include "thinclient/core/request.h"

namespace adt {
class MemoryTaggedReader;
class TaggedBufferReader;
} // namespace adt

namespace core {

class RequestCallback;

// The plain request task: subclasses consume the result by overriding
// execute and error.
class RequestTask : public NetTask, public Request {
public:
    RequestTask(int code, double nodeId);
    ~RequestTask() override;

    // The queue's poll: starts the request in state 0, reports a finished one
    // through execute or error and then answers true.
    bool isComplete() override;
    // Queues the request (or fails it at once when no connection is
    // possible); subclasses that build their body late override it.
    virtual bool start();

    // Points the reader at the reply bytes, without copying: valid while the
    // task lives.
    void getResultReader(adt::TaggedBufferReader& reader) const;

    // Queued, being sent, sent or partly answered.
    bool isInFlight() const { return state >= QUEUED && state <= PARTIAL_RESULT; }
};

// A request task that reports to a receiver instead of its own overrides.
class RequestCallbackTask : public RequestTask {
public:
    explicit RequestCallbackTask(RequestCallback* callback);
    RequestCallbackTask(int code, double nodeId, RequestCallback* callback);
    ~RequestCallbackTask() override;

    void execute() override;
    void error(const adt::LongString& text, const adt::LongString& detail) override;
    // Unlinks the task from its receiver and cancels a request in flight.
    virtual void cleanup();

    void processChunck(char* data, unsigned length) override;
    void processServerRequestState(adt::MemoryBuffer& record) override;
    void checkChunkSendings() override;

    // Moves the task to another receiver (or to none); attaching a task in
    // flight cancels its request.
    void attachCallback(RequestCallback* callback);
    // The task's half of an unlink, used by the receiver: the receiver's list
    // is left alone.
    void detachCallback(RequestCallback* callback);
    // Queues the failure texts for an error dialog on the next frame.
    void postError();

    RequestCallback* callback() const { return _callback; }

    // Filled just before the receiver's requestError runs.
    adt::LongString failureText;
    adt::LongString failureDetail;

protected:
    RequestCallback* _callback = nullptr;
};

// Mixed into any class that sends callback tasks. The receiver is not
// copyable: its tasks point at it.
class RequestCallback {
public:
    RequestCallback() = default;
    RequestCallback(const RequestCallback&) = delete;
    RequestCallback& operator=(const RequestCallback&) = delete;
    // Unlinks every registered task, cancelling those in flight.
    virtual ~RequestCallback();

    // The defaults unlink the task; overrides read the reply or the failure
    // texts first and then call them.
    virtual void requestComplete(RequestCallbackTask* task);
    virtual void requestError(RequestCallbackTask* task);
    // True when the receiver consumed the streamed piece of the reply.
    virtual bool requestChunk(RequestCallbackTask* task, const void* data, int length);
    // True when the receiver consumed the server's progress record.
    virtual bool requestState(RequestCallbackTask* task, adt::MemoryBuffer& record);
    // The request has been written: an uploading receiver queues its next pieces.
    virtual void requestCheckChunkSending(RequestCallbackTask* task);
    virtual void registerRequest(RequestCallbackTask* request);
    virtual void detachRequest(RequestCallbackTask* request);
    // Unlinks every registered task, cancelling those in flight.
    virtual void cleanup();

    // Cancels every registered task with the reason; they stay registered and
    // reach requestError on their next poll.
    void cancelRequests(const char* reason);

    const adt::Array<RequestCallbackTask*>& requestTasks() const { return _requestTasks; }

protected:
    // In registration order; not owned.
    adt::Array<RequestCallbackTask*> _requestTasks;

private:
    void unlinkAll();
};

// Keeps the outcome of one task for a caller that polls status.
class RequestCallbackTaskWaiter : public RequestCallback {
public:
    void requestComplete(RequestCallbackTask* task) override;
    void requestError(RequestCallbackTask* task) override;
    // An unlink before any outcome counts as a cancelled request.
    void detachRequest(RequestCallbackTask* request) override;

    adt::MemoryBuffer result;
    adt::LongString errorText;
    adt::LongString errorDetail;
    // 2 waiting (set by the creator), 1 complete, 0 failed or cancelled.
    int32_t status = 0;
};

// The text of the first item 2 of a nested stream, as UTF-8; false when the
// stream has none.
bool getTraceLabel(adt::MemoryTaggedReader& reader, adt::LongString& label);

} // namespace core
