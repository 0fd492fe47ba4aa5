// The two frame-loop iterations that move requests and replies once the
// connection is logged in. Neither is an operating-system thread: the
// connection steps both on the main thread.
#pragma once

#include <cstdint>

#include "adt/adt_buffer.h"
#include "adt/adt_exception.h"
#include "adt/adt_list.h"
#include "adt/adt_tagged.h"
#include "thinclient/core/main_loop_iteration.h"
#include "thinclient/net/incoming_frames.h"
#include "thinclient/net/loggable_tagged_stream.h"

namespace adt {
class LongString;
class TaggedReader;
}

class ServerConnection;

// What the sending or receiving step is doing, for the request wait
// diagnostics (the global connectionThreadOperation).
enum ConnectionOperation : uint32_t {
    OP_CANCELLING = 104,
    OP_SENDING = 106,
    OP_RECEIVE_STARTED = 109,
    OP_READING_ITEM = 110,
    OP_RESULT_HEADER = 111,
    OP_EMPTY_RESULT = 112,
    OP_HANDING_DATA = 113,
    OP_READING_DATA = 114,
    OP_KEEP_ALIVE = 115,
    OP_RESULT_END = 116,
    OP_ERROR_RESULT = 117,
    OP_CHANGE_NOTIFICATION = 118,
    OP_INSTANT_MESSAGE = 119,
    OP_SESSION_KILLED = 120,
    OP_PROCESSING_RESULT = 122,
    OP_RESULT_DONE = 123,
    OP_TIME_TRACE = 124,
    OP_CHANGING_STATE = 125,
    OP_RELEASING_REQUEST = 126,
    OP_REPLICATING = 128,
    OP_REFRESHING_NODES = 129,
    OP_DATA_HANDED_OVER = 130,
    OP_IDLE = 134,
    OP_RECONNECT_SCHEDULED = 135,
    OP_SERVER_REQUEST_STATE = 215,
};

// The server closed the connection or ended the session.
class CloseConnectionException : public adt::Exception {
public:
    CloseConnectionException() : adt::Exception("") {}
};

// One instant message as the server sent it.
class ImMessage : public adt::ListItem {
public:
    adt::MemoryBuffer data;
};

namespace core {
class Request;
class RequestQueue;
}

class ConnectionIOThread : public MainLoopIteration {
public:
    enum Kind : int32_t { SENDING = 1, RECEIVING = 2 };

    explicit ConnectionIOThread(Kind kind) : _kind(kind) {}

    void initialize() override;

    void setOperation(uint32_t code);
    uint32_t operation() const { return _operation; }
    int32_t kind() const { return _kind; }

    // Takes every request off the queue and fails it.
    static void finalizeWaitingRequests(core::RequestQueue& queue);

    ServerConnection* _connection = nullptr;

private:
    uint32_t _operation = 0;
    int32_t _kind;
};

class SendingThread : public ConnectionIOThread {
public:
    static constexpr unsigned WRITE_BUFFER_SIZE = 32768;
    // At most this many requests go out in one batch.
    static constexpr int BATCH_LIMIT = 16;
    // Asynchronous requests wait while this many replies are outstanding.
    static constexpr int WINDOW = 8;

    SendingThread();

    void initialize() override;
    void iterationStep() override;
    void finalize() override;

    void send();
    void flush();

    LoggableStreamTaggedWriter writer;

private:
    void ping(uint32_t now);
    void sendCancels();
    void rebalance();
    void handleError(const std::exception& e);

    bool _sending = false;
};

class ReceivingThread : public ConnectionIOThread {
public:
    // Above this size the data buffer is released after a receive.
    static constexpr size_t BUFFER_KEEP_LIMIT = 10240;

    ReceivingThread();

    void initialize() override;
    void iterationStep() override;
    void finalize() override;

    void receive();
    void applyChangeNotification(adt::TaggedReader& reader);
    bool isWorking() const { return working; }
    // A reply is awaited, or a unit has begun to arrive.
    bool awaitsData() const;

    // What the server sent, shared with the login dialogue's reader; the
    // reader below reads the whole units of it.
    IncomingFrames incoming;
    LoggableStreamTaggedReader reader;
    // When a byte last came, or the wait for one began (adt::Clock ms).
    uint32_t quietSince = 0;
    adt::MemoryBuffer buffer;
    bool working = false;
    uint32_t yieldTick = 0;

private:
    // Takes what has arrived; a silence longer than the reply time-out while
    // data is awaited throws: the link is taken for lost.
    void pullIncoming(uint32_t now);
    void receiveData(const uint8_t* header);
    // Reads the data item into buffer; false when damaged data broke the
    // request off.
    bool readData(adt::Tag tag, core::Request& request);
    void receiveResult(const uint8_t* header);
    void receiveError(const uint8_t* header);
    void receiveServerState(const uint8_t* header);
};

// Reads the error items that follow an error result: kind items (19) each
// followed by a text item (3); a plain text item is the text and ends the
// error. Anything else ends the reading with a warning.
void readError(adt::TaggedReader& reader, adt::LongString& text, adt::LongString& detail,
               adt::LongString& extra);
