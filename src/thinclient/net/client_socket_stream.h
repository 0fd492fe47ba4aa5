// The server connection's socket: a socket stream that is wrapped in TLS when
// the connection asks for it.
#pragma once

#include <cstdint>

#include "adt/adt_rc.h"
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

class ClientSocketStream : public adt::SocketStream {
public:
    ClientSocketStream() = default;
    ~ClientSocketStream() override;

    // A new TCP socket in place of the old one; Nagle's algorithm goes off
    // when the shell's option asks for it.
    void create();
    // Connects, then, when useTlsOverTcp is set, runs the TLS handshake
    // that checks the certificate against tlsHost (the host actually
    // connected, which a redirect may have changed).
    void connect(const adt::SocketAddress& address, uint32_t timeoutMs, const char* tlsHost);
    // The TLS handshake over the connected socket, for a tunnel that a proxy
    // has opened. Every failure leaves the stream without a TLS session.
    void startTls(const char* host);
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
    void Write(const void* data, unsigned length) override;
    void WriteVector(const adt::IOVector* pieces, int count) override;

private:
    adt::UniquePtr<TLSConnection> _tls;
};
