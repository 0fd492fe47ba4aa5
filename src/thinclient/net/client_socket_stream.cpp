#include "thinclient/net/client_socket_stream.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <climits>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include "adt/adt_date.h"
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
    _handshake.free();
    _tls.free();
}

void ClientSocketStream::create()
{
    _tls.free();
    _handshake.free();
    _phase = CONNECT_NONE;
    forgetQueued();
    Create(STREAM);
    const int flags = ::fcntl(handle, F_GETFL);
    if (flags == -1 || ::fcntl(handle, F_SETFL, flags | O_NONBLOCK) == -1)
        adt::ThrowLastSocketError("fcntl");
    if (core::nagleOffCmdOption)
        EnableNagle(false);
}

void ClientSocketStream::connect(const adt::SocketAddress& address, uint32_t timeoutMs, const char* tlsHost)
{
    _tls.free();
    _handshake.free();
    forgetQueued();
    _address = address;
    _connectTimeout = timeoutMs;
    _tlsAfterConnect = useTlsOverTcp && tlsHost;
    _tlsHost = _tlsAfterConnect ? tlsHost : "";
    _phase = CONNECT_TCP;
    _phaseStart = adt::Clock();
    try {
        if (StartConnect(address) && !_tlsAfterConnect)
            _phase = CONNECT_NONE;
    } catch (...) {
        _phase = CONNECT_NONE;
        throw;
    }
}

void ClientSocketStream::startTls(const char* host)
{
    _tls.free();
    _handshake.free();
    beginTls(host);
}

bool ClientSocketStream::pollConnect()
{
    if (_phase == CONNECT_TCP) {
        bool connected;
        try {
            connected = PollConnect(_address, _phaseStart, _connectTimeout);
        } catch (...) {
            _phase = CONNECT_NONE;
            throw;
        }
        if (!connected)
            return false;
        _phase = CONNECT_NONE;
        if (_tlsAfterConnect) {
            _tlsAfterConnect = false;
            beginTls(_tlsHost.c_str());
        }
    }
    if (_phase == CONNECT_TLS)
        return stepHandshake();
    return true;
}

void ClientSocketStream::beginTls(const char* host)
{
    _phase = CONNECT_NONE;
    adt::UniquePtr<TLSConnection> tls(new TLSConnection);
    tls->context = SSL_CTX_new(TLS_client_method());
    if (!tls->context)
        throw adt::Exception("Невозможно создать контекст SSL");
    loadTrustedCertificates(tls->context);
    // Without blocking, a write the socket did not take is tried again with
    // the same bytes from the stream's queue, where they may have moved.
    SSL_CTX_set_mode(tls->context,
                     SSL_MODE_AUTO_RETRY | SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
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
    SSL_set_connect_state(tls->ssl);
    // A tunnel's socket may have been attached blocking; the handshake must
    // not wait on it.
    const int flags = ::fcntl(handle, F_GETFL);
    if (flags == -1 || ::fcntl(handle, F_SETFL, flags | O_NONBLOCK) == -1)
        adt::ThrowLastSocketError("fcntl");
    _tlsHost = host;
    _handshake = static_cast<adt::UniquePtr<TLSConnection>&&>(tls);
    _phase = CONNECT_TLS;
    _phaseStart = adt::Clock();
}

bool ClientSocketStream::stepHandshake()
{
    SSL* ssl = _handshake->ssl;
    int result;
    int error;
    {
        SigPipeGuard guard;
        ERR_clear_error();
        result = SSL_do_handshake(ssl);
        error = result == 1 ? SSL_ERROR_NONE : SSL_get_error(ssl, result);
    }
    if (result == 1) {
        ERR_clear_error();
        _tls = static_cast<adt::UniquePtr<TLSConnection>&&>(_handshake);
        _phase = CONNECT_NONE;
        return true;
    }
    if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) {
        if (adt::Clock() - _phaseStart < int64_t(_connectTimeout))
            return false;
        const std::string reason =
            "сервер не ответил на согласование TLS за " + std::to_string(_connectTimeout / 1000) + " с";
        failHandshake(reason.c_str());
    }
    failHandshake(handshakeFailureReason(ssl, result, _tlsHost.c_str()).c_str());
}

void ClientSocketStream::failHandshake(const char* reason)
{
    adt::StringBuffer line;
    line.Append("Невозможно создать TLS подключение к ").Append(_tlsHost.c_str()).Append(": ").Append(reason);
    adt::WriteLog(adt::LogError, line.c_str());
    // No close_notify for a session that never opened.
    _handshake->bioAttached = false;
    _handshake.free();
    _phase = CONNECT_NONE;
    throw adt::Exception("Невозможно создать TLS подключение");
}

void ClientSocketStream::shutdown(HowShutdown how)
{
    _tls.free();
    _handshake.free();
    _phase = CONNECT_NONE;
    forgetQueued();
    Shutdown(how);
}

unsigned ClientSocketStream::Read(void* buffer, unsigned length)
{
    if (!_tls)
        return adt::SocketStream::Read(buffer, length);
    // Like the plain socket, wait for data no longer than readTimeout; the
    // socket is non-blocking, so a record still arriving is waited for again.
    for (;;) {
        if (SSL_pending(_tls->ssl) == 0 && !WaitForRead(readTimeout))
            return 0;
        int n;
        int error;
        {
            SigPipeGuard guard;
            ERR_clear_error();
            n = SSL_read(_tls->ssl, buffer, int(length));
            error = n > 0 ? SSL_ERROR_NONE : SSL_get_error(_tls->ssl, n);
        }
        if (n > 0)
            return unsigned(n);
        if (error != SSL_ERROR_WANT_READ)
            throwTlsError("Ошибка чтения TLS (", error);
    }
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
    queue(data, length);
}

void ClientSocketStream::WriteVector(const adt::IOVector* pieces, int count)
{
    if (_tls || queuedOutput() != 0 || count > IOV_MAX) {
        for (int i = 0; i < count; ++i)
            queue(pieces[i].data, pieces[i].size);
        return;
    }
    std::vector<iovec> vec(size_t(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i)
        vec[size_t(i)] = iovec{const_cast<void*>(pieces[i].data), pieces[i].size};
    msghdr msg{};
    msg.msg_iov = vec.data();
    msg.msg_iovlen = vec.size();
    ssize_t n;
    do {
        n = ::sendmsg(handle, &msg, MSG_NOSIGNAL | MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            adt::ThrowLastSocketError("sendmsg");
        n = 0;
    }
    size_t taken = size_t(n);
    for (int i = 0; i < count; ++i) {
        const size_t size = pieces[i].size;
        if (taken >= size) {
            taken -= size;
            continue;
        }
        queue(static_cast<const char*>(pieces[i].data) + taken, size - taken);
        taken = 0;
    }
}

size_t ClientSocketStream::sendSome(const void* data, size_t length)
{
    if (!_tls) {
        for (;;) {
            const ssize_t n = ::send(handle, data, length, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n >= 0)
                return size_t(n);
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return 0;
            if (errno == EINTR)
                continue;
            adt::StringBuffer context;
            context.Append("send(handle=") << handle;
            context.Append(",sendSize=") << static_cast<unsigned long long>(length);
            context.Append(")");
            adt::ThrowLastSocketError(context.c_str());
        }
    }
    const int piece = length > size_t(INT32_MAX) ? INT32_MAX : int(length);
    int n;
    int error;
    {
        SigPipeGuard guard;
        ERR_clear_error();
        n = SSL_write(_tls->ssl, data, piece);
        error = n > 0 ? SSL_ERROR_NONE : SSL_get_error(_tls->ssl, n);
    }
    if (n > 0)
        return size_t(n);
    if (error == SSL_ERROR_WANT_WRITE || error == SSL_ERROR_WANT_READ)
        return 0;
    throwTlsError("Ошибка записи TLS (", error);
}

void ClientSocketStream::queue(const void* data, size_t length)
{
    if (length == 0)
        return;
    const char* bytes = static_cast<const char*>(data);
    if (queuedOutput() == 0) {
        // TLS refused these bytes whole if it took none: a write the socket
        // did not take is repeated with them, from the queue.
        const size_t taken = sendSome(bytes, length);
        if (taken == length)
            return;
        forgetQueued();
        _outgoingSince = adt::Clock();
        bytes += taken;
        length -= taken;
    }
    _outgoing.Append(bytes, length);
}

void ClientSocketStream::sendQueued()
{
    if (queuedOutput() == 0)
        return;
    bool moved = false;
    while (queuedOutput() != 0) {
        const size_t taken = sendSome(_outgoing.Data() + _outgoingSent, queuedOutput());
        if (taken == 0)
            break;
        _outgoingSent += taken;
        moved = true;
    }
    const int64_t now = adt::Clock();
    if (moved)
        _outgoingSince = now;
    if (queuedOutput() == 0) {
        forgetQueued();
        return;
    }
    if (now - _outgoingSince < int64_t(replyTimeoutMs))
        return;
    adt::StringBuffer text;
    text.Append("Сервер не принимает данные: отправка стоит ") << (replyTimeoutMs / 1000);
    text.Append(" с");
    throw adt::SocketException(text.c_str());
}

void ClientSocketStream::forgetQueued()
{
    _outgoing.Clear();
    _outgoingSent = 0;
}
