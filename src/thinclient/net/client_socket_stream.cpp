#include "thinclient/net/client_socket_stream.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <string>

#include <fcntl.h>
#include <sys/socket.h>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include "adt/adt_exception.h"
#include "adt/adt_log.h"
#include "adt/adt_string.h"
#include "adt/adt_string_buffer.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/core/tools_services.h"
#include "thinclient/net/server_connection.h"

namespace {

const char NO_TRUSTED_CERTIFICATES[] = "Невозможно загрузить доверенные сертификаты";

// OpenSSL writes to the socket itself, with plain send calls: a peer that has
// gone would raise SIGPIPE and end the process. While a guard lives the
// signal is blocked on this thread, and one it raised is taken back off.
class SigPipeGuard {
public:
    SigPipeGuard()
    {
        sigset_t pending;
        sigemptyset(&_pipe);
        sigaddset(&_pipe, SIGPIPE);
        sigpending(&pending);
        _wasPending = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &_pipe, &_oldMask);
    }
    ~SigPipeGuard()
    {
        if (!_wasPending) {
            sigset_t pending;
            sigpending(&pending);
            if (sigismember(&pending, SIGPIPE) == 1) {
                timespec zero{0, 0};
                sigtimedwait(&_pipe, nullptr, &zero);
            }
        }
        pthread_sigmask(SIG_SETMASK, &_oldMask, nullptr);
    }
    SigPipeGuard(const SigPipeGuard&) = delete;
    SigPipeGuard& operator=(const SigPipeGuard&) = delete;

private:
    sigset_t _pipe;
    sigset_t _oldMask;
    bool _wasPending = false;
};

void loadTrustedCertificates(SSL_CTX* ctx)
{
    adt::LongString folder;
    if (tools::getNonEmptyRootFolder("cert", folder)) {
        if (SSL_CTX_load_verify_locations(ctx, nullptr, folder.c_str()) == 1)
            return;
        adt::StringBuffer text;
        text.Append(NO_TRUSTED_CERTIFICATES).Append(" из папки ").Append(folder.c_str());
        adt::WriteLog(adt::LogError, text.c_str());
    }
    if (SSL_CTX_set_default_verify_paths(ctx) != 1)
        adt::WriteLog(adt::LogError, NO_TRUSTED_CERTIFICATES);
}

// Why a handshake failed. The user is shown one text whatever the cause; the
// log tells the administrator which of the usual ones it was. Read before
// anything clears OpenSSL's error queue.
std::string handshakeFailureReason(SSL* ssl, int result, const char* host)
{
    const long verified = SSL_get_verify_result(ssl);
    if (verified != X509_V_OK) {
        std::string reason;
        switch (verified) {
        case X509_V_ERR_CERT_HAS_EXPIRED:
            reason = "срок действия сертификата сервера истёк";
            break;
        case X509_V_ERR_CERT_NOT_YET_VALID:
            reason = "срок действия сертификата сервера ещё не начался";
            break;
        case X509_V_ERR_HOSTNAME_MISMATCH:
        case X509_V_ERR_IP_ADDRESS_MISMATCH:
            reason = std::string("сертификат сервера выдан не для имени ") + host;
            break;
        default:
            reason = "сертификат сервера не является доверенным";
            break;
        }
        return reason + " (" + X509_verify_cert_error_string(verified) + ")";
    }
    const unsigned long error = ERR_peek_last_error();
    if (ERR_GET_LIB(error) == ERR_LIB_SSL) {
        switch (ERR_GET_REASON(error)) {
        case SSL_R_WRONG_VERSION_NUMBER:
        case SSL_R_HTTP_REQUEST:
        case SSL_R_HTTPS_PROXY_REQUEST:
        case SSL_R_PACKET_LENGTH_TOO_LONG:
        case SSL_R_UNEXPECTED_RECORD:
            return std::string("сервер не отвечает по протоколу TLS (") + ERR_reason_error_string(error) + ")";
        default:
            break;
        }
    }
    // A server without TLS on the port takes the client's greeting for a
    // broken request of its own protocol and hangs up without a byte.
    if (error == 0 && SSL_get_error(ssl, result) == SSL_ERROR_SYSCALL && BIO_number_read(SSL_get_rbio(ssl)) == 0)
        return "сервер не отвечает по протоколу TLS (подключение закрыто без ответа)";
    std::string reason = "ошибка согласования TLS (";
    if (error != 0) {
        const char* text = ERR_reason_error_string(error);
        reason += text ? text : "unknown";
    } else {
        reason += "SSL_get_error " + std::to_string(SSL_get_error(ssl, result));
    }
    return reason + ")";
}

[[noreturn]] void throwTlsError(const char* text, int code)
{
    ERR_clear_error();
    adt::StringBuffer message;
    message.Append(text) << code;
    message.Append(")");
    throw adt::Exception(message.c_str());
}

} // namespace

TLSConnection::~TLSConnection()
{
    if (ssl) {
        if (bioAttached) {
            SigPipeGuard guard;
            SSL_shutdown(ssl);
        }
        SSL_free(ssl);
    }
    if (context)
        SSL_CTX_free(context);
    ERR_clear_error();
}

ClientSocketStream::~ClientSocketStream()
{
    _tls.free();
}

void ClientSocketStream::create()
{
    _tls.free();
    Create(STREAM);
    if (core::nagleOffCmdOption)
        EnableNagle(false);
}

void ClientSocketStream::connect(const adt::SocketAddress& address, uint32_t timeoutMs, const char* tlsHost)
{
    _tls.free();
    Connect(address, timeoutMs);
    if (useTlsOverTcp && tlsHost)
        startTls(tlsHost);
}

void ClientSocketStream::startTls(const char* host)
{
    _tls.free();
    adt::UniquePtr<TLSConnection> tls(new TLSConnection);
    tls->context = SSL_CTX_new(TLS_client_method());
    if (!tls->context)
        throw adt::Exception("Невозможно создать контекст SSL");
    loadTrustedCertificates(tls->context);
    SSL_CTX_set_mode(tls->context, SSL_MODE_AUTO_RETRY);
    SSL_CTX_set_quiet_shutdown(tls->context, 1);
    SSL_CTX_set_verify(tls->context, SSL_VERIFY_PEER, nullptr);

    tls->ssl = SSL_new(tls->context);
    if (!tls->ssl)
        throw adt::Exception("Невозможно создать объект SSL");
    BIO* bio = BIO_new_socket(handle, BIO_NOCLOSE);
    if (!bio)
        throw adt::Exception("Невозможно создать объект BIO подключения TLS");
    SSL_set_bio(tls->ssl, bio, bio);
    tls->bioAttached = true;

    if (SSL_set1_host(tls->ssl, host) <= 0)
        throw adt::Exception("Ошибка установки имени сервера в проверке сертификата сервера");
    if (SSL_set_tlsext_host_name(tls->ssl, host) <= 0)
        throw adt::Exception("Ошибка установки имени сервера в объекте SSL");
    int connected;
    {
        SigPipeGuard guard;
        connected = SSL_connect(tls->ssl);
    }
    if (connected <= 0) {
        const std::string reason = handshakeFailureReason(tls->ssl, connected, host);
        adt::StringBuffer line;
        line.Append("Невозможно создать TLS подключение к ").Append(host).Append(": ").Append(reason.c_str());
        adt::WriteLog(adt::LogError, line.c_str());
        // No close_notify for a session that never opened.
        tls->bioAttached = false;
        throw adt::Exception("Невозможно создать TLS подключение");
    }
    ERR_clear_error();
    _tls = static_cast<adt::UniquePtr<TLSConnection>&&>(tls);
}

void ClientSocketStream::shutdown(HowShutdown how)
{
    _tls.free();
    Shutdown(how);
}

unsigned ClientSocketStream::Read(void* buffer, unsigned length)
{
    if (!_tls)
        return adt::SocketStream::Read(buffer, length);
    // Like the plain socket, wait for data no longer than readTimeout.
    if (SSL_pending(_tls->ssl) == 0 && !WaitForRead(readTimeout))
        return 0;
    int n;
    {
        SigPipeGuard guard;
        n = SSL_read(_tls->ssl, buffer, int(length));
    }
    if (n <= 0)
        throwTlsError("Ошибка чтения TLS (", SSL_get_error(_tls->ssl, n));
    return unsigned(n);
}

unsigned ClientSocketStream::readAvailable(void* buffer, unsigned length, bool& ended)
{
    if (!_tls) {
        for (;;) {
            const ssize_t n = ::recv(handle, buffer, length, MSG_DONTWAIT);
            if (n > 0)
                return unsigned(n);
            if (n == 0) {
                ended = true;
                return 0;
            }
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return 0;
            if (errno != EINTR)
                adt::ThrowLastSocketError("recv");
        }
    }
    // OpenSSL reads the socket itself: it must not wait on it either, also
    // when only a part of a record has come.
    const int flags = ::fcntl(handle, F_GETFL);
    if (flags == -1 || ::fcntl(handle, F_SETFL, flags | O_NONBLOCK) == -1)
        adt::ThrowLastSocketError("fcntl");
    int n;
    int error;
    {
        SigPipeGuard guard;
        ERR_clear_error();
        n = SSL_read(_tls->ssl, buffer, int(length));
        error = n > 0 ? SSL_ERROR_NONE : SSL_get_error(_tls->ssl, n);
    }
    ::fcntl(handle, F_SETFL, flags);
    if (n > 0)
        return unsigned(n);
    switch (error) {
    case SSL_ERROR_WANT_READ:
    case SSL_ERROR_WANT_WRITE:
        return 0;
    case SSL_ERROR_ZERO_RETURN:
        ended = true;
        return 0;
    case SSL_ERROR_SYSCALL:
        // The peer went without closing the session.
        if (ERR_peek_error() == 0) {
            ended = true;
            return 0;
        }
        break;
    default:
        break;
    }
    throwTlsError("Ошибка чтения TLS (", error);
}

unsigned ClientSocketStream::Available()
{
    unsigned pending = adt::SocketStream::Available();
    if (_tls)
        pending += unsigned(SSL_pending(_tls->ssl));
    return pending;
}

void ClientSocketStream::Write(const void* data, unsigned length)
{
    if (!_tls) {
        adt::SocketStream::Write(data, length);
        return;
    }
    SigPipeGuard guard;
    const char* p = static_cast<const char*>(data);
    while (length > 0) {
        int n = SSL_write(_tls->ssl, p, int(length));
        if (n <= 0)
            throwTlsError("Ошибка записи TLS (", SSL_get_error(_tls->ssl, n));
        p += n;
        length -= unsigned(n);
    }
}

void ClientSocketStream::WriteVector(const adt::IOVector* pieces, int count)
{
    if (!_tls) {
        adt::SocketStream::WriteVector(pieces, count);
        return;
    }
    for (int i = 0; i < count; ++i)
        Write(pieces[i].data, pieces[i].size);
}
