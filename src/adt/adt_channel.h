// Non-blocking channels: one channel per socket, kept in a dispatcher's
// queue; a dispatch step waits for all of them at once and lets each read,
// write, idle or close. Buffers travel through intrusive queues, and a
// queue reader reads a byte stream out of the buffers received.
//
// Channel states: CHANNEL_OPEN -> (owner asks to close) CHANNEL_CLOSING ->
// (output drained, sending side shut) CHANNEL_OUTPUT_SHUT -> (the peer
// closes, or too much arrives meanwhile) CHANNEL_CLOSED -> deleted by the
// dispatcher. A peer that closes or resets closes the channel at once.
//
// One thread runs a dispatcher and owns all its channels; nothing is locked.
#pragma once

#include <cstdint>

#include "adt/adt_assert.h"
#include "adt/adt_socket.h"

namespace adt {

// A byte buffer with a queue link: the bytes [start, end) are the valid
// ones (received and not yet consumed, or waiting to be sent).
class Buffer {
public:
    Buffer() = default;
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    virtual ~Buffer() = default;
    // start 0, end = the capacity: all of it free to receive into.
    virtual void clear() = 0;
    virtual uint8_t* buff() = 0;

    uint32_t size() const { return end - start; }

    Buffer* next = nullptr;
    uint32_t start = 0;
    uint32_t end = 0;
};

template <uint32_t Capacity>
class FixedBuffer : public Buffer {
public:
    static constexpr uint32_t CAPACITY = Capacity;
    FixedBuffer() { end = Capacity; }
    void clear() override
    {
        start = 0;
        end = Capacity;
    }
    uint8_t* buff() override { return _bytes; }

private:
    uint8_t _bytes[Capacity];
};

// An intrusive FIFO of items that carry their own link.
template <class T>
class Queue {
public:
    class Item {
    public:
        T* next = nullptr;
    };

    void offer(T* e)
    {
        ADT_ASSERT_TEXT(!e->next, "!e->next");
        if (tail)
            tail->next = e;
        else
            head = e;
        tail = e;
    }
    // The front item taken out, or null.
    T* poll()
    {
        T* e = head;
        if (e) {
            head = e->next;
            if (!head)
                tail = nullptr;
            e->next = nullptr;
        }
        return e;
    }
    bool empty() const { return head == nullptr; }

    T* head = nullptr;
    T* tail = nullptr;
};

class ChannelDispatcher;

enum ChannelState : int32_t {
    CHANNEL_OPEN = 0,
    CHANNEL_CLOSING = 1,
    CHANNEL_OUTPUT_SHUT = 2,
    CHANNEL_CLOSED = 3,
};

class Channel : public Queue<Channel>::Item {
public:
    Channel() = default;
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;
    virtual ~Channel() = default;

    virtual int handle() = 0;
    // 1 when the channel has left the dispatcher's care and must not be
    // queued again, else 0.
    virtual int readable(ChannelDispatcher& dispatcher) = 0;
    virtual void writable() = 0;
    // A step in which nothing arrived.
    virtual void idle() {}
    virtual bool wantWrite() = 0;

    // Asked of the system once, then cached.
    SocketAddress peer();
    SocketAddress addr();

    int32_t state = CHANNEL_OPEN;
    uint32_t peerAddress = 0xFFFFFFFFu;
    uint16_t peerPort = 0;
    uint32_t localAddress = 0xFFFFFFFFu;
    uint16_t localPort = 0;
};

// A connected socket. Its owner queues output with send() and asks for the
// close with close(); received buffers go to received().
class ClientChannel : public Channel {
public:
    ~ClientChannel() override;

    int readable(ChannelDispatcher& dispatcher) override;
    void writable() override;
    bool wantWrite() override;

    virtual Buffer* allocateBuffer();
    // Takes the filled buffer over.
    virtual void received(Buffer* buffer);
    // The count of bytes of each send.
    virtual void writed(uint32_t count);

    // The buffer being sent, once it has unsent bytes; null when nothing waits.
    Buffer* peekBuffer();
    // Queues the buffer's bytes [start, end) for sending; takes it over.
    void send(Buffer* buffer);
    // Sends what is queued, then shuts the sending side.
    void close();

    Buffer* outHead = nullptr;
    Buffer* outTail = nullptr;
    Buffer* outCurrent = nullptr;
    uint32_t discarded = 0;
};

// A listening socket.
class ServerChannel : public Channel {
public:
    int readable(ChannelDispatcher& dispatcher) override;
    void writable() override;
    bool wantWrite() override { return false; }
    // The channel of a newly accepted (already non-blocking) descriptor.
    virtual Channel* accepted(int handle) = 0;
};

class ChannelDispatcher {
public:
    // Channels waited for in one step; the rest wait for the next one.
    static constexpr int MAX_CHANNELS_PER_STEP = 1024;

    ChannelDispatcher() = default;
    ChannelDispatcher(const ChannelDispatcher&) = delete;
    ChannelDispatcher& operator=(const ChannelDispatcher&) = delete;
    // Deletes the channels still queued.
    ~ChannelDispatcher();

    // Takes the channel over.
    void offer(Channel* channel) { queue.offer(channel); }
    // One dispatch step; false when no channel was queued.
    bool process(uint32_t timeoutMs);

    Queue<Channel> queue;
};

class NioReader {
public:
    NioReader() = default;
    NioReader(const NioReader&) = delete;
    NioReader& operator=(const NioReader&) = delete;
    virtual ~NioReader() = default;
    virtual void read(void* destination, uint32_t length) = 0;
    virtual bool has(uint32_t length) = 0;
};

// Reads a byte stream out of a queue of received buffers.
class NioQueueReader : public NioReader {
public:
    ~NioQueueReader() override;

    // Queues a received buffer behind the others; takes it over.
    void add(Buffer* buffer);
    // Copies length bytes out (a null destination skips them); callers ask
    // has() first.
    void read(void* destination, uint32_t length) override;
    bool has(uint32_t length) override { return available >= length; }
    // The buffer holding the next unread byte, or null.
    Buffer* peek();

    Buffer* inHead = nullptr;
    Buffer* inTail = nullptr;
    Buffer* current = nullptr;
    uint32_t available = 0;
};

} // namespace adt
