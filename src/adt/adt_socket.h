// IPv4 sockets, socket streams, waiting on several sockets, host names and
// address texts, and the socket exceptions.
#pragma once

#include <cstddef>
#include <cstdint>

#include "adt/adt_exception.h"
#include "adt/adt_stream.h"

namespace adt {

class StringBuffer;

struct SocketAddress {
    // The four bytes in network order in memory: 127.0.0.1 reads as 16777343.
    uint32_t address = 0;
    // Host order.
    uint16_t port = 0;
};

enum WaitType {
    WAIT_READ = 0,
    WAIT_WRITE = 1,
};

class SocketException : public IOException {
public:
    explicit SocketException(const char* message);
};

class HostNotFoundSocketException : public SocketException {
public:
    HostNotFoundSocketException();
    explicit HostNotFoundSocketException(const char* message);
};

// Throws SocketException: the text of the error number, " (", the number,
// "): " and the context.
[[noreturn]] void ThrowSocketError(int error, const char* context);
[[noreturn]] void ThrowLastSocketError(const char* context);

// Waits for one descriptor to become readable or writable, in slices of at
// most 500 ms with an idle point after each; false when the time passes.
bool WaitSocket(int handle, WaitType type, uint32_t timeoutMs);

// A TCP or UDP socket descriptor, closed with the object. Every wait is cut
// into slices of at most 500 ms with an idle point between them.
class Socket {
public:
    enum Type {
        STREAM = 0,
        DATAGRAM = 1,
        BROADCAST = 2,
    };
    enum HowShutdown {
        RECEIVE = 0,
        SEND = 1,
        BOTH = 2,
    };

    Socket() = default;
    explicit Socket(Type type);
    ~Socket();
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    bool IsOpen() const { return handle != -1; }

    void Create(Type type);
    static int CreateSocketHandle(Type type);
    void Attach(int newHandle);
    void Close();

    void EnableNagle(bool enable);
    void SetReuseAddr();
    int GetSendBuffer();

    void Bind(const SocketAddress& address);
    void Bind(uint16_t port);
    void GetLocalEndPoint(SocketAddress* address);
    void GetRemoteEndPoint(SocketAddress* address);

    // A refusal throws at once; an attempt still pending when the time has
    // passed throws the time-out error.
    void Connect(const SocketAddress& address, uint32_t timeoutMs);
    void Connect(const char* hostName, uint16_t port, uint32_t timeoutMs);
    // The same connect for a caller that must not wait: starts it and leaves
    // the socket non-blocking. True when it completed at once, false while it
    // is under way; a refusal throws as Connect does.
    bool StartConnect(const SocketAddress& address);
    // One look, without waiting, at a connect StartConnect began at
    // startedAt (adt::Clock ms): true once connected. A failure throws as
    // Connect does, and so does an attempt still pending when timeoutMs have
    // passed since startedAt.
    bool PollConnect(const SocketAddress& address, int64_t startedAt, uint32_t timeoutMs);

    bool WaitForRead(uint32_t timeoutMs);
    bool WaitForWrite(uint32_t timeoutMs);
    bool WaitForConnect(uint32_t timeoutMs);

    // Sends everything, in pieces of 32 KiB with an idle point between them;
    // a transfer slower than half a second is reported in the log.
    void Send(const void* data, size_t length);
    void SendTo(const void* data, size_t length, const SocketAddress& address);
    void SendVector(const IOVector* pieces, int count);
    void SendVectorTo(const IOVector* pieces, int count, const SocketAddress& address);

    // 0 when the peer has closed or nothing came within readTimeout.
    unsigned Recv(void* buffer, unsigned length);
    unsigned RecvFrom(void* buffer, unsigned length, SocketAddress* address);

    void Shutdown(HowShutdown how);
    void CheckError();

    int32_t handle = -1;
    // Milliseconds that receives wait for data; the default is without end
    // in practice (about 49.7 days).
    uint32_t readTimeout = 0xFFFFFFFFu;

private:
    void SendGathered(const IOVector* pieces, int count, const SocketAddress* address);
};

class ServerSocket {
public:
    explicit ServerSocket(bool create = false);
    explicit ServerSocket(uint16_t port);

    void Create();
    void Listen();
    // Takes a pending connection into socket when one comes within the time;
    // returns whether one came.
    bool Accept(Socket& socket, SocketAddress* address, uint32_t timeoutMs);

    Socket socket;
};

// A connected socket read and written as a stream.
class SocketStream : public InputStream, public Socket, public OutputStream {
public:
    SocketStream() = default;
    ~SocketStream() override;

    unsigned Read(void* buffer, unsigned length) override;
    unsigned Available() override;
    void Write(const void* data, unsigned length) override;
    void WriteVector(const IOVector* pieces, int count) override;

    // The peer has closed: readable now with nothing pending.
    bool Eof();
};

class SocketEvent {
public:
    virtual ~SocketEvent() = default;
    virtual void OnSocketEvent(int value) = 0;
};

class SocketSet {
public:
    static constexpr int MAX_SOCKETS = 30;

    // False when the set is full.
    bool Add(const Socket& socket, SocketEvent* event, int value);
    // Calls the events of the ready entries, read set first; false when the
    // time passed with nothing ready.
    static bool Wait(SocketSet* readSet, SocketSet* writeSet, uint32_t timeoutMs);
    bool WaitRead(uint32_t timeoutMs) { return Wait(this, nullptr, timeoutMs); }
    bool WaitWrite(uint32_t timeoutMs) { return Wait(nullptr, this, timeoutMs); }

    struct Entry {
        int32_t handle;
        SocketEvent* event;
        int32_t value;
    };
    int32_t count = 0;
    Entry entries[MAX_SOCKETS];
};

uint32_t HostAddress(const char* name);
void GetSocketAddress(const char* text, SocketAddress* address);
void HostAddressToString(StringBuffer& out, uint32_t address);
void GetSocketAddressIPString(char* ipText, char* portText, const SocketAddress& address);
void SocketLocalAddress(int handle, SocketAddress* address);
int GetLastSocketError();
bool LastSocketErrorIsConnectionReset();
void GetFullComputerName(char* buffer, size_t size);
void InitSocketSystem();

} // namespace adt
