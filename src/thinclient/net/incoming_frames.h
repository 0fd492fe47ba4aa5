// What the server has sent and the connection's readers have not taken yet.
// The socket is drained without waiting, and the readers are shown whole
// units only: an item together with the items that must follow it (a result
// header and its data, a progress header and its record, an error and its
// texts, LoginOK and its three values). No read of a frame step ever waits
// on the network then: a unit still on its way stays here for a later frame.
#pragma once

#include <cstddef>
#include <cstdint>

#include "adt/adt_buffer.h"
#include "adt/adt_stream.h"

class ClientSocketStream;

class IncomingFrames : public adt::InputStream {
public:
    // How items group into units.
    enum Grouping : int {
        // The signature and the protocol version.
        AGENT_PRELUDE = 0,
        // One login reply: an item, or LoginOK (10) with items 30, 20, 29, a
        // salt (22) with its challenge (24), a hash name (43) with both, a
        // sub-code (131) of 1, 2 or 15 with its value.
        LOGIN_REPLY = 1,
        // Replies, pushed items and progress states once logged in.
        REPLIES = 2,
    };

    IncomingFrames() = default;
    IncomingFrames(const IncomingFrames&) = delete;
    IncomingFrames& operator=(const IncomingFrames&) = delete;

    // Takes what the socket holds now, without waiting; true when bytes came.
    // The end of the stream is remembered (peerClosed).
    bool pull(ClientSocketStream& stream);
    // Makes whole units readable and tells whether some are. Under REPLIES
    // every whole unit that has arrived; under the login groupings the next
    // one only, and only once the readers have taken everything before it:
    // the dialogue handles a unit per step, and after LoginOK come replies.
    bool release(Grouping grouping);
    // Everything that arrived becomes readable: once the stream has ended,
    // the readers meet its end where it lies, inside an item or not.
    void releaseAll();

    bool peerClosed() const { return _closed; }
    // Bytes have arrived that do not form a whole unit yet.
    bool holdsPartialUnit() const { return _released < _data.Size(); }
    // Forgets everything: the socket is new.
    void clear();

    // Hands out released bytes only.
    unsigned Read(void* buf, unsigned len) override;
    unsigned Available() override;

    // The length of the whole unit at the start of the bytes, or 0 while it
    // has not arrived whole.
    static size_t unitLength(const uint8_t* data, size_t size, Grouping grouping);

private:
    adt::MemoryBuffer _data;
    // Bytes given to a reader; they go at the next pull.
    size_t _served = 0;
    // Bytes the readers may take; always the end of a unit.
    size_t _released = 0;
    bool _closed = false;
};
