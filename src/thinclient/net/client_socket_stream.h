// The server connection's socket: a socket stream that is wrapped in TLS when
// the connection asks for it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "adt/adt_buffer.h"
#include "adt/adt_rc.h"
#include "adt/adt_string.h"
#include "adt/adt_socket.h"

typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_st SSL;

// One TLS client session over a socket the stream owns. Dropping it shuts the
// session down when the socket had been attached, then frees it.
class TLSConnection {
public:
    TLSConnection() = default;
    TLSConnection(const TLSConnection&) = delete;
    TLSConnection& operator=(const TLSConnection&) = delete;
    ~TLSConnection();

    SSL_CTX* context = nullptr;
    SSL* ssl = nullptr;
    bool bioAttached = false;
};

// No call of it waits on the network: the frame loop steps the connection on
// the main thread. The connect and the TLS handshake advance at each
// pollConnect; what the socket does not take of a write waits in the stream
// and goes out at later sendQueued calls.
class ClientSocketStream : public adt::SocketStream {
public:
    ClientSocketStream() = default;
    ~ClientSocketStream() override;

    // A new non-blocking TCP socket in place of the old one; Nagle's
    // algorithm goes off when the shell's option asks for it.
    void create();
    // Starts the connect. When useTlsOverTcp is set and tlsHost is given,
    // the TLS handshake follows it, checking the certificate against tlsHost
    // (the host actually connected, which a redirect may have changed).
    // pollConnect tells when both are done; each has timeoutMs.
    void connect(const adt::SocketAddress& address, uint32_t timeoutMs, const char* tlsHost);
    // Starts the TLS handshake over the connected socket, for a tunnel that a
    // proxy has opened; pollConnect steps it.
    void startTls(const char* host);
    // Moves the connect and the handshake on as far as they go without
    // waiting; true once the stream is open. A failed connect, or one still
    // under way after its time, throws adt::SocketException; a failed
    // handshake, or one the server leaves unanswered for the time, throws
    // adt::Exception. Every failure leaves the stream without a TLS session.
    bool pollConnect();
    void shutdown(HowShutdown how);
    void dropTls() { _tls.free(); }
    bool hasTls() const { return static_cast<bool>(_tls); }

    unsigned Read(void* buffer, unsigned length) override;
    // What has arrived, up to length bytes, without waiting: 0 when nothing
    // has; `ended` is set when the peer has closed the stream. A broken
    // connection throws.
    unsigned readAvailable(void* buffer, unsigned length, bool& ended);
    // With TLS, the bytes already decrypted count as well: they can be read
    // although the socket itself has nothing pending.
    unsigned Available() override;
    // Sends what the socket takes now and queues the rest behind what is
    // queued already. A broken connection throws.
    void Write(const void* data, unsigned length) override;
    void WriteVector(const adt::IOVector* pieces, int count) override;

    // Bytes written but not yet taken by the socket.
    size_t queuedOutput() const { return _outgoing.Size() - _outgoingSent; }
    // Sends what the socket takes of the queued bytes now. The queue having
    // made no progress for replyTimeoutMs throws adt::SocketException: the
    // peer reads no more.
    void sendQueued();

private:
    enum ConnectPhase { CONNECT_NONE, CONNECT_TCP, CONNECT_TLS };

    void beginTls(const char* host);
    bool stepHandshake();
    [[noreturn]] void failHandshake(const char* reason);
    // Bytes the socket took now, 0 when it takes none (its buffer is full).
    size_t sendSome(const void* data, size_t length);
    void queue(const void* data, size_t length);
    void forgetQueued();

    adt::UniquePtr<TLSConnection> _tls;
    // The session whose handshake is under way; it becomes _tls when done.
    adt::UniquePtr<TLSConnection> _handshake;
    ConnectPhase _phase = CONNECT_NONE;
    adt::SocketAddress _address;
    // When the connect or the handshake began (adt::Clock ms), and its limit.
    int64_t _phaseStart = 0;
    uint32_t _connectTimeout = 0;
    // The host of the handshake still to come after the TCP connect, or
    // under way.
    adt::LongString _tlsHost;
    bool _tlsAfterConnect = false;
    // Written bytes from _outgoingSent on wait for the socket; since when the
    // queue has not moved (adt::Clock ms).
    adt::MemoryBuffer _outgoing;
    size_t _outgoingSent = 0;
    int64_t _outgoingSince = 0;
};
