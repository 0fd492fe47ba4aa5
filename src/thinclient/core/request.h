// One exchange with the application server: the request record, its states,
// its reply bytes and error texts, and the waits on it.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>

#include "adt/adt_buffer.h"
#include "adt/adt_list.h"
#include "adt/adt_rc.h"
#include "adt/adt_stream.h"
#include "adt/adt_string.h"
#include "adt/adt_vector.h"
#include "thinclient/core/input_stream.h"
#include "thinclient/core/performance_request_stat.h"
#include "thinclient/core/query.h"
#include "thinclient/core/server_request_state.h"

namespace adt {
class StringBuffer;
}

namespace core {

class IChunkContainer;
class IError;
class INotifyWindow;
class RequestWaitState;

// The server's time trace of a reply: moments and spans in milliseconds.
// Words 5, 6 and 7 are the server's waiting, running and standing times.
struct TimeTrace {
    uint32_t words[8] = {};
};

// A request is read as a stream of its reply bytes once the reply is there
// (and waits for it when it is not); it sits in at most one request queue at
// a time, linked through its list item.
class Request : public IInputStream, public adt::InputStream, public adt::ListItem {
public:
    enum State : int32_t {
        INACTIVE = 0,        // made, not yet queued
        QUEUED = 1,          // in the send queue (or the heavy queue)
        SENDING = 2,         // being written by the sending step
        SENT = 3,            // written; awaiting the reply
        PARTIAL_RESULT = 4,  // a first part of the reply came, more follows
        COMPLETE_RESULT = 5, // the reply is complete
        ERROR_RESULT = 6,    // failed, cancelled or broken off
    };

    // The text the wait window shows for a state; empty for an unknown one.
    static const char* stateText(int state);

    Request();
    ~Request() override;
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;

    // The count does not own the plain request: its owner deletes it.
    uint32_t AddRef() override;
    uint32_t Release() override;
    // Reply bytes from the read position; 0 at the end of a complete reply,
    // -1 when the request failed. Waits while the bytes are still to come.
    int read(char* buf, int size) override;
    // Drops the reply and rewinds the read position.
    void close() override;
    virtual void getDebugInfo(adt::StringBuffer& out);
    // Whether the connection always copies this request's failure into the
    // collected error list.
    virtual bool asynErrorListWrite();
    virtual bool silentErrorLog();
    // As read, but 0 when the request failed.
    unsigned Read(void* buf, unsigned size) override;
    // The reply is complete (false) or the request failed (true).
    virtual void processResult(bool error);
    virtual void processChunck(char* data, unsigned size);
    virtual void processResultInfo(void* data, unsigned size);
    // Applies one progress record of the server's operation for this request.
    virtual void processServerRequestState(adt::MemoryBuffer& record);
    // The bookkeeping every progress record starts with: counts the record
    // and makes sure a first level exists; answers the record's number.
    int32_t beginServerStateRecord();
    // Runs when the request has been written; upload requests queue their chunks here.
    virtual void checkChunkSendings();
    // Completes the request at once with a reply obtained without the server.
    virtual void receivedSend(void* data, unsigned size);
    virtual void changeState(int new_state);
    // Reports the finished request to the request inspector.
    virtual void trace(int state);

    int internalRead(char* buf, int size);

    // Queues the request, through the class's own changeState.
    void asyncSend() { changeState(QUEUED); }
    bool isComplete() const;
    // Finished, or (unless complete is asked for) partly answered.
    bool hasResult(bool complete) const;
    bool isResendable() const;
    void setSilentErrorLog() { _silentErrorLog = true; }

    void chunkRecived();
    // Completes the reply's time trace and keeps it.
    void setServerTimeTrace(TimeTrace& trace);

    void getResultContent(adt::MemoryBuffer& out) const;
    void swapResultContent(adt::MemoryBuffer& out);
    void getResultInfo(adt::MemoryBuffer& out) const;
    void getError(adt::LongString& text, adt::LongString& detail) const;
    void getFullErrorText(adt::StringBuffer& out) const;
    void getPerformanceRequestStat(PerformanceRequestStat& out) const;

    // The server's progress as a changes stream: what changed since the last
    // call, for a reader that shows `levels` levels now; everything when
    // `levels` is negative. Replaces out.
    void getServerRequestState(adt::MemoryBuffer& out, int levels);
    // Everything, when the request has any progress level; out stays as it
    // is otherwise.
    bool tryGetServerRequestState(adt::MemoryBuffer& out);
    void logWarning(const char* text) const;

    // Both fail the request at once unless it is finished, drop its upload
    // chunks and queue its id so that the server is told to stop on it.
    // cancel prefixes the error text with "Запрос прерван"; breakRequest is for
    // failures of the client itself, whose caller has set the prefix.
    void cancel(const char* reason, const char* extra, const char* detailing);
    void breakRequest(const char* text, const char* extra, const char* detailing);

    // Uploads after the request: chunks go out under the request's wire id,
    // behind the request itself. The bytes are copied; a null or empty piece
    // ends the upload. False, queueing nothing, unless the request has been
    // handed to the sending step and is not finished.
    bool sendChunk(char* data, int size);
    // Only once the request is written: queues the container's first piece
    // (the sending step asks it for the others). False when the request is
    // in another state, or when the container fails, which breaks the
    // request off.
    bool sendChunk(adt::SharedPtr<IChunkContainer> container);

    // Waits until the request is finished or, when complete is false, until
    // it has at least a partial reply. True for a reply, false for a failure
    // or a cancelled wait. Each pass of the wait steps the connection.
    bool waitResult(bool complete);

    // Deletes the finished requests that nobody owns any more.
    static void checkFinalizeQueue();
    static void setMessageWindow(INotifyWindow* window) { _message_window = window; }
    static INotifyWindow* messageWindow() { return _message_window; }

    uint32_t serialNo = 0;
    bool completed = false;
    int32_t resendCount = 0;
    bool heavy = false;
    Query query;
    int32_t dmId = 0;
    int32_t dsId = 0;
    int32_t uid = 0;
    double tableId = 0;
    double filterId = 0;
    uint64_t searchStamp = 0; // ms since 1970-01-01 UTC
    double formId = 0;
    uint64_t formStamp = 0;
    int32_t crc = 0;
    int64_t receivedBytes = 0;
    int32_t recordCount = 0;
    int32_t traceValue = 0;
    bool traceFlag = false;
    int32_t paramCrc = 0;
    bool prefetch = false;
    int32_t prefetchCount = 0;
    adt::LongString note;
    adt::MemoryBuffer traceParams;
    int32_t syncMode = 0; // 1: synchronous, ahead of every queue it enters
    adt::MemoryBuffer resultContent;
    adt::MemoryBuffer resultInfo;
    bool keepInProcessed = false;
    adt::LongString description;
    uint32_t readPos = 0;
    int32_t state = INACTIVE;
    adt::LongString errorText;
    adt::LongString errorExtraText;
    adt::LongString errorDetailing;
    // The server's progress: the number of the last record processed, the
    // highest change number a reader was given, the stack of levels (bottom
    // first), log lines not yet read and the server's messages.
    int32_t serverStateNo = 0;
    int32_t serverStateReadNo = 0;
    adt::VectorOfClass<ServerRequestState> serverStates;
    adt::VectorOfClass<adt::LongString> serverStateLines;
    adt::VectorOfClass<adt::LongString> serverMessages;
    // Clock readings in ms; each step also sets the later ones.
    uint32_t createdAt = 0;
    uint32_t queuedAt = 0;
    uint32_t sendingAt = 0;
    uint32_t sentAt = 0;
    uint32_t spareAt = 0;
    uint32_t firstDataAt = 0;
    uint32_t lastChangeAt = 0;
    int32_t createdFrame = 0;
    int32_t queuedFrame = 0;
    int32_t firstDataFrame = 0;
    int32_t completedFrame = 0;
    int32_t chunkCount = 0;
    bool canceled = false;
    uint32_t serverTimeTrace[8] = {};
    int32_t sendCount = 0;

protected:
    std::atomic<int64_t> _ref_count{0};
    RequestWaitState* _waiter = nullptr;
    bool _silentErrorLog = false;

    // Breaks the request off when its reply bytes could not be stored.
    void storeFailed(std::exception_ptr failure);
    // Breaks the request off when an upload or a reply piece failed on the
    // client's side, with "Запрос прерван" ahead of the error's texts.
    void breakOnError(IError& error);

private:
    friend class RequestQueue;
    friend class RequestWaitState;
    friend struct RequestTestPeer;

    bool waitIsOver(bool complete) const;
    bool waitWithWindow(bool complete);
    // Fails the request after a cancelled wait, a cancel or a break.
    void failAndTellServer();

    static INotifyWindow* _message_window;
};

// Releasing the last reference deletes a finished request; one still in
// flight is handed to the processed queue, which deletes it once it is done.
class RefCountedRequest : public Request {
public:
    uint32_t Release() override;
};

// A request that keeps its own copy of its parameter bytes.
class AutoRequest : public Request {
public:
    void setContent(const void* data, int size);
    // setContent, then queues the request.
    void send(const void* data, int size);

private:
    adt::MemoryBuffer _content;
};

// Shows the synchronous waits to the user; true at start.
extern bool showWaitWindowMode;

struct RequestCaption {
    uint32_t code;
    const char* caption;
};
extern const RequestCaption RequesCaptions[41];

// The empty string for a code without a caption.
const char* GetRequestCaption(uint32_t code);
// The requests whose parameters carry filter parameters.
bool requestHasFilterParams(int code);

} // namespace core
