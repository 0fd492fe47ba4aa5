#include "adt/adt_socket.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "adt/adt_date.h"
#include "adt/adt_log.h"
#include "adt/adt_string.h"
#include "adt/adt_thread.h"

namespace adt {

namespace {

struct SocketErrorText {
    int error;
    const char* text;
};

const SocketErrorText SocketErrors[] = {
    {EBADF, "Bad descriptor"},
    {EFAULT, "The socket structure address is outside the user's address space"},
    {ENOTSOCK, "The descriptor is not associated with a socket"},
    {EISCONN, "The socket is already connected"},
    {ECONNREFUSED, "Connection refused at server"},
    {ETIMEDOUT, "Timeout while attempting connection"},
    {ENETUNREACH, "Network is unreachable"},
    {EINPROGRESS, "The socket is non-blocking and the connection cannot be completed immediately"},
    {EALREADY, "The socket is non-blocking and a previous connection attempt has not yet been completed"},
    {EAFNOSUPPORT, "The passed address didn't have the correct address family"},
    {EACCES, "The user tried to connect to a broadcast address without having the socket broadcast flag  enabled."},
};

constexpr size_t MAX_SEND_PIECE = 0x8000;
constexpr int MAX_IOVECTOR_BUFFERS = 16;
constexpr int64_t SLOW_TRANSFER_MS = 499;
constexpr uint32_t WAIT_WITHOUT_END = 0xFFFFFFFFu;

sockaddr_in ToSockaddr(const SocketAddress& address)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = address.address;
    sa.sin_port = htons(address.port);
    return sa;
}

SocketAddress FromSockaddr(const sockaddr_in& sa)
{
    SocketAddress address;
    address.address = sa.sin_addr.s_addr;
    address.port = ntohs(sa.sin_port);
    return address;
}

// The address part of error contexts: {family:2,addr:<n>,port:<n>}.
void AppendAddress(StringBuffer& text, uint32_t address, uint16_t port)
{
    text.Append("{family:");
    text << AF_INET;
    text.Append(",addr:");
    text << static_cast<unsigned>(address);
    text.Append(",port:");
    text << static_cast<unsigned>(port);
    text.Append("}");
}

void AppendAddress(StringBuffer& text, const SocketAddress& address)
{
    AppendAddress(text, address.address, address.port);
}

[[noreturn]] void ThrowWithHandle(int error, const char* call, int handle)
{
    StringBuffer context;
    context.Append(call);
    context.Append("(handle=");
    context << handle;
    context.Append(")");
    ThrowSocketError(error, context.Data());
}

[[noreturn]] void ThrowWithHandleAndAddress(int error, const char* call, int handle, const SocketAddress& address)
{
    StringBuffer context;
    context.Append(call);
    context.Append("(handle=");
    context << handle;
    context.Append(",addr=");
    AppendAddress(context, address);
    context.Append(")");
    ThrowSocketError(error, context.Data());
}

[[noreturn]] void ThrowSetSockOpt(int error, int handle, const char* setting)
{
    StringBuffer context;
    context.Append("setsockopt(handle=");
    context << handle;
    context.Append(",");
    context.Append(setting);
    context.Append(")");
    ThrowSocketError(error, context.Data());
}

[[noreturn]] void ThrowEndPoint(int error, const char* call, int handle, const sockaddr_in& sa, socklen_t len)
{
    StringBuffer context;
    context.Append(call);
    context.Append("(handle=");
    context << handle;
    context.Append(",addr=");
    AppendAddress(context, FromSockaddr(sa));
    context.Append(",len=");
    context << static_cast<unsigned>(len);
    context.Append(")");
    ThrowSocketError(error, context.Data());
}

[[noreturn]] void ThrowWaitFailure(int error, const char* call, int handle, uint32_t slice)
{
    StringBuffer context;
    context.Append(call);
    context.Append("(handle=");
    context << handle;
    context.Append(",timeout=");
    context << slice;
    context.Append(")");
    ThrowSocketError(error, context.Data());
}

void GetEndPoint(bool local, int handle, SocketAddress* address)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    socklen_t len = sizeof(sa);
    int rc = local ? getsockname(handle, reinterpret_cast<sockaddr*>(&sa), &len)
                   : getpeername(handle, reinterpret_cast<sockaddr*>(&sa), &len);
    if (rc != 0)
        ThrowEndPoint(errno, local ? "getsockname" : "getpeername", handle, sa, len);
    *address = FromSockaddr(sa);
}

// One slice of a readiness wait on one descriptor. Waits go through poll, so
// descriptors above the select limit of 1023 work as well; the texts keep the
// names callers know. A descriptor poll calls invalid fails as select would.
bool PollOnce(int handle, short events, uint32_t sliceMs)
{
    pollfd p{handle, events, 0};
    for (;;) {
        int rc = poll(&p, 1, static_cast<int>(sliceMs));
        if (rc < 0) {
            if (errno == EINTR)
                continue;
            ThrowWaitFailure(errno, "select", handle, sliceMs);
        }
        if (rc == 0)
            return false;
        if (p.revents & POLLNVAL)
            ThrowWaitFailure(EBADF, "select", handle, sliceMs);
        return true;
    }
}

void LogSlowSend(const char* prefix, int64_t ms, size_t size)
{
    StringBuffer text;
    text.Append(prefix);
    text << static_cast<long long>(ms);
    text.Append(" size: ");
    text << static_cast<unsigned long long>(size);
    WriteLog(LogWarning, text.Data());
}

// Takes the flag off for the duration of a connect attempt that must not block.
class NonBlockingScope {
public:
    explicit NonBlockingScope(int handle) : _handle(handle), _flags(fcntl(handle, F_GETFL))
    {
        if (_flags != -1 && !(_flags & O_NONBLOCK))
            fcntl(_handle, F_SETFL, _flags | O_NONBLOCK);
    }
    ~NonBlockingScope()
    {
        if (_flags != -1 && !(_flags & O_NONBLOCK))
            fcntl(_handle, F_SETFL, _flags);
    }

private:
    int _handle;
    int _flags;
};

bool IsDottedQuadForm(const char* name)
{
    int dots = 0;
    for (const char* p = name; *p; ++p) {
        if (*p == '.')
            ++dots;
        else if (*p < '0' || *p > '9')
            return false;
    }
    return dots == 3;
}

// Four decimal numbers of 0..255; false for an empty part or a larger number.
bool ParseDottedQuad(const char* name, uint32_t* address)
{
    unsigned char bytes[4];
    const char* p = name;
    for (int i = 0; i < 4; ++i) {
        if (*p < '0' || *p > '9')
            return false;
        unsigned value = 0;
        while (*p >= '0' && *p <= '9') {
            value = value * 10 + static_cast<unsigned>(*p - '0');
            if (value > 255)
                return false;
            ++p;
        }
        bytes[i] = static_cast<unsigned char>(value);
        if (i < 3 && *p++ != '.')
            return false;
    }
    if (*p)
        return false;
    memcpy(address, bytes, 4);
    return true;
}

[[noreturn]] void ThrowHostNotFound(const char* name)
{
    StringBuffer text;
    text.Append("Хост с именем \"");
    text.Append(name);
    text.Append("\" не найден");
    throw HostNotFoundSocketException(text.Data());
}

} // namespace

SocketException::SocketException(const char* message) : IOException(message) {}

HostNotFoundSocketException::HostNotFoundSocketException() : SocketException("Хост не найден") {}

HostNotFoundSocketException::HostNotFoundSocketException(const char* message) : SocketException(message) {}

void ThrowSocketError(int error, const char* context)
{
    StringBuffer text;
    const char* known = nullptr;
    for (const SocketErrorText& e : SocketErrors) {
        if (e.error == error) {
            known = e.text;
            break;
        }
    }
    if (known) {
        text.Append(known);
    } else {
        char buffer[256];
        text.Append(strerror_r(error, buffer, sizeof(buffer)));
    }
    text.Append(" (");
    text << error;
    text.Append("): ");
    text.Append(context);
    throw SocketException(text.Data());
}

void ThrowLastSocketError(const char* context)
{
    ThrowSocketError(errno, context);
}

bool WaitSocket(int handle, WaitType type, uint32_t timeoutMs)
{
    ADT_ASSERT(handle);
    if (!handle)
        return false;
    short events = type == WAIT_READ ? POLLIN : POLLOUT;
    return WaitInSlices(timeoutMs, [&](uint32_t slice) { return PollOnce(handle, events, slice); });
}

Socket::Socket(Type type) { Create(type); }

Socket::~Socket() { Close(); }

int Socket::CreateSocketHandle(Type type)
{
    int h = socket(AF_INET, (type == STREAM ? SOCK_STREAM : SOCK_DGRAM) | SOCK_CLOEXEC, 0);
    if (h == -1)
        ThrowLastSocketError("socket");
    return h;
}

void Socket::Create(Type type)
{
    Close();
    handle = CreateSocketHandle(type);
    if (type == BROADCAST) {
        int on = 1;
        if (setsockopt(handle, SOL_SOCKET, SO_BROADCAST, &on, sizeof(on)) != 0)
            ThrowSetSockOpt(errno, handle, "enable=1");
    }
}

void Socket::Attach(int newHandle)
{
    Close();
    handle = newHandle;
}

void Socket::Close()
{
    if (IsOpen()) {
        ::close(handle);
        handle = -1;
    }
}

void Socket::EnableNagle(bool enable)
{
    ADT_ASSERT(IsOpen());
    int disable = enable ? 0 : 1;
    if (setsockopt(handle, IPPROTO_TCP, TCP_NODELAY, &disable, sizeof(disable)) != 0)
        ThrowSetSockOpt(errno, handle, disable ? "disable=1" : "disable=0");
}

void Socket::SetReuseAddr()
{
    ADT_ASSERT(IsOpen());
    int on = 1;
    if (setsockopt(handle, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on)) != 0)
        ThrowSetSockOpt(errno, handle, "on=1");
}

int Socket::GetSendBuffer()
{
    ADT_ASSERT(IsOpen());
    int size = 0;
    socklen_t len = sizeof(size);
    if (getsockopt(handle, SOL_SOCKET, SO_SNDBUF, &size, &len) != 0)
        return 0;
    return size;
}

void Socket::Bind(const SocketAddress& address)
{
    ADT_ASSERT(IsOpen());
    sockaddr_in sa = ToSockaddr(address);
    if (bind(handle, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) != 0)
        ThrowWithHandleAndAddress(errno, "bind", handle, address);
}

void Socket::Bind(uint16_t port)
{
    SocketAddress address;
    address.address = htonl(INADDR_ANY);
    address.port = port;
    Bind(address);
}

void Socket::GetLocalEndPoint(SocketAddress* address)
{
    ADT_ASSERT(IsOpen());
    ADT_ASSERT(address);
    if (address)
        GetEndPoint(true, handle, address);
}

void Socket::GetRemoteEndPoint(SocketAddress* address)
{
    ADT_ASSERT(IsOpen());
    ADT_ASSERT(address);
    if (address)
        GetEndPoint(false, handle, address);
}

void Socket::Connect(const SocketAddress& address, uint32_t timeoutMs)
{
    ADT_ASSERT(IsOpen());
    int64_t start = Clock();
    sockaddr_in sa = ToSockaddr(address);
    int error = 0;
    {
        // The attempt runs without blocking and its completion is awaited in
        // slices with idle points, so the time limit holds (a blocking
        // attempt only times out after the system's own minutes) and a
        // worker asked to stop leaves within half a second.
        NonBlockingScope nonBlocking(handle);
        if (connect(handle, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) == 0)
            return;
        error = errno;
        if (error == EINPROGRESS || error == EINTR) {
            for (;;) {
                int64_t elapsed = Clock() - start;
                uint32_t remaining = elapsed >= static_cast<int64_t>(timeoutMs)
                    ? 0 : static_cast<uint32_t>(timeoutMs - elapsed);
                uint32_t slice = remaining < MAX_WAIT_SLICE_MS ? remaining : MAX_WAIT_SLICE_MS;
                if (PollOnce(handle, POLLOUT, slice)) {
                    socklen_t len = sizeof(error);
                    if (getsockopt(handle, SOL_SOCKET, SO_ERROR, &error, &len) != 0)
                        error = errno;
                    if (error == 0)
                        return;
                    break;
                }
                if (Clock() - start > static_cast<int64_t>(timeoutMs)) {
                    error = ETIMEDOUT;
                    break;
                }
                Idle();
            }
        }
    }
    ThrowWithHandleAndAddress(error, "connect", handle, address);
}

void Socket::Connect(const char* hostName, uint16_t port, uint32_t timeoutMs)
{
    SocketAddress address;
    address.address = HostAddress(hostName);
    address.port = port;
    Connect(address, timeoutMs);
}

bool Socket::StartConnect(const SocketAddress& address)
{
    ADT_ASSERT(IsOpen());
    const int flags = fcntl(handle, F_GETFL);
    if (flags == -1 || fcntl(handle, F_SETFL, flags | O_NONBLOCK) == -1)
        ThrowLastSocketError("fcntl");
    sockaddr_in sa = ToSockaddr(address);
    if (connect(handle, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) == 0)
        return true;
    const int error = errno;
    if (error == EINPROGRESS || error == EINTR)
        return false;
    ThrowWithHandleAndAddress(error, "connect", handle, address);
}

bool Socket::PollConnect(const SocketAddress& address, int64_t startedAt, uint32_t timeoutMs)
{
    ADT_ASSERT(IsOpen());
    int error = 0;
    if (PollOnce(handle, POLLOUT, 0)) {
        socklen_t len = sizeof(error);
        if (getsockopt(handle, SOL_SOCKET, SO_ERROR, &error, &len) != 0)
            error = errno;
        if (error == 0)
            return true;
    } else if (Clock() - startedAt >= static_cast<int64_t>(timeoutMs)) {
        error = ETIMEDOUT;
    } else {
        return false;
    }
    ThrowWithHandleAndAddress(error, "connect", handle, address);
}

bool Socket::WaitForRead(uint32_t timeoutMs)
{
    ADT_ASSERT(IsOpen());
    // Pending bytes make the descriptor readable, so the first slice answers at once.
    return WaitSocket(handle, WAIT_READ, timeoutMs);
}

bool Socket::WaitForWrite(uint32_t timeoutMs)
{
    return WaitSocket(handle, WAIT_WRITE, timeoutMs);
}

bool Socket::WaitForConnect(uint32_t timeoutMs)
{
    ADT_ASSERT(handle);
    if (!handle)
        return false;
    int h = handle;
    return WaitInSlices(timeoutMs, [&](uint32_t slice) {
        if (PollOnce(h, POLLOUT, slice))
            return true;
        CheckError();
        return false;
    });
}

void Socket::Send(const void* data, size_t length)
{
    ADT_ASSERT(IsOpen());
    int64_t start = Clock();
    int64_t lastReport = start;
    const char* bytes = static_cast<const char*>(data);
    size_t sent = 0;
    while (sent < length) {
        if (sent > 0) {
            int64_t now = Clock();
            if (now - lastReport > SLOW_TRANSFER_MS) {
                StringBuffer text;
                text.Append("!net Socket::Send transfered ");
                text << static_cast<unsigned long long>(sent);
                text.Append(" of ");
                text << static_cast<unsigned long long>(length);
                WriteLog(LogWarning, text.Data());
                lastReport = now;
            }
            Idle();
        }
        size_t piece = length - sent < MAX_SEND_PIECE ? length - sent : MAX_SEND_PIECE;
        // Sent without blocking after a sliced wait for room, so that a peer
        // that stops reading cannot hold the thread past an idle point.
        size_t done = 0;
        while (done < piece) {
            ssize_t n = send(handle, bytes + sent + done, piece - done, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n >= 0) {
                done += static_cast<size_t>(n);
                continue;
            }
            int error = errno;
            if (error == EINTR)
                continue;
            if (error == EAGAIN || error == EWOULDBLOCK) {
                WaitSocket(handle, WAIT_WRITE, WAIT_WITHOUT_END);
                continue;
            }
            StringBuffer context;
            context.Append("send(handle=");
            context << handle;
            context.Append(",sendSize=");
            context << static_cast<unsigned long long>(piece);
            context.Append(")");
            ThrowSocketError(error, context.Data());
        }
        sent += piece;
    }
    int64_t elapsed = Clock() - start;
    if (elapsed > SLOW_TRANSFER_MS)
        LogSlowSend("!net Socket::Send time: ", elapsed, length);
}

void Socket::SendTo(const void* data, size_t length, const SocketAddress& address)
{
    ADT_ASSERT(IsOpen());
    sockaddr_in sa = ToSockaddr(address);
    ssize_t n;
    do {
        n = sendto(handle, data, length, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&sa), sizeof(sa));
    } while (n < 0 && errno == EINTR);
    if (n < 0 || static_cast<size_t>(n) != length) {
        int error = n < 0 ? errno : EMSGSIZE;
        StringBuffer context;
        context.Append("sendto(handle=");
        context << handle;
        context.Append(",len=");
        context << static_cast<unsigned long long>(length);
        context.Append(",addr=");
        AppendAddress(context, address);
        context.Append(")");
        ThrowSocketError(error, context.Data());
    }
}

void Socket::SendVector(const IOVector* pieces, int count)
{
    SendGathered(pieces, count, nullptr);
}

void Socket::SendVectorTo(const IOVector* pieces, int count, const SocketAddress& address)
{
    SendGathered(pieces, count, &address);
}

void Socket::SendGathered(const IOVector* pieces, int count, const SocketAddress* address)
{
    ADT_ASSERT(IsOpen());
    ADT_ASSERT_TEXT(count <= MAX_IOVECTOR_BUFFERS, "vector_len <= MAX_IOVECTOR_BUFFERS");
    if (count > MAX_IOVECTOR_BUFFERS || count < 0)
        return;
    int64_t start = Clock();
    iovec vec[MAX_IOVECTOR_BUFFERS];
    size_t total = 0;
    for (int i = 0; i < count; ++i) {
        vec[i].iov_base = const_cast<void*>(pieces[i].data);
        vec[i].iov_len = pieces[i].size;
        total += pieces[i].size;
    }
    sockaddr_in sa{};
    if (address)
        sa = ToSockaddr(*address);
    msghdr msg{};
    msg.msg_name = address ? &sa : nullptr;
    msg.msg_namelen = address ? sizeof(sa) : 0;
    msg.msg_iov = vec;
    msg.msg_iovlen = static_cast<size_t>(count);
    size_t left = total;
    for (;;) {
        ssize_t n = sendmsg(handle, &msg, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            int error = errno;
            if (error == EINTR)
                continue;
            if (error == EAGAIN || error == EWOULDBLOCK) {
                WaitSocket(handle, WAIT_WRITE, WAIT_WITHOUT_END);
                continue;
            }
            ThrowSocketError(error, "sendmsg");
        }
        size_t taken = static_cast<size_t>(n);
        left -= taken;
        if (left == 0)
            break;
        // The system took part of the bytes: go on with the rest.
        while (taken > 0) {
            if (taken >= msg.msg_iov->iov_len) {
                taken -= msg.msg_iov->iov_len;
                ++msg.msg_iov;
                --msg.msg_iovlen;
            } else {
                msg.msg_iov->iov_base = static_cast<char*>(msg.msg_iov->iov_base) + taken;
                msg.msg_iov->iov_len -= taken;
                taken = 0;
            }
        }
    }
    int64_t elapsed = Clock() - start;
    if (elapsed > SLOW_TRANSFER_MS)
        LogSlowSend("!net send time: ", elapsed, total);
}

unsigned Socket::Recv(void* buffer, unsigned length)
{
    ADT_ASSERT(IsOpen());
    if (!WaitSocket(handle, WAIT_READ, readTimeout))
        return 0;
    ssize_t n;
    do {
        n = recv(handle, buffer, length, 0);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        StringBuffer context;
        context.Append("recv(handle=");
        context << handle;
        context.Append(",len=");
        context << length;
        context.Append(")");
        ThrowLastSocketError(context.Data());
    }
    return static_cast<unsigned>(n);
}

unsigned Socket::RecvFrom(void* buffer, unsigned length, SocketAddress* address)
{
    ADT_ASSERT(IsOpen());
    if (!WaitSocket(handle, WAIT_READ, readTimeout))
        return 0;
    sockaddr_in sa{};
    socklen_t len = sizeof(sa);
    ssize_t n;
    do {
        len = sizeof(sa);
        n = recvfrom(handle, buffer, length, 0, reinterpret_cast<sockaddr*>(&sa), &len);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        // A refused earlier datagram is reported here; on this system it
        // comes as a refusal rather than a reset.
        if (LastSocketErrorIsConnectionReset() || errno == ECONNREFUSED)
            return 0;
        int error = errno;
        StringBuffer context;
        context.Append("recvfrom(handle=");
        context << handle;
        context.Append(",len=");
        context << length;
        context.Append(",client_addr=");
        AppendAddress(context, FromSockaddr(sa));
        context.Append(",addr_len=");
        context << static_cast<unsigned>(len);
        context.Append(")");
        ThrowSocketError(error, context.Data());
    }
    if (address)
        *address = FromSockaddr(sa);
    return static_cast<unsigned>(n);
}

void Socket::Shutdown(HowShutdown how)
{
    ADT_ASSERT(IsOpen());
    if (shutdown(handle, static_cast<int>(how)) != 0 && errno != ENOTCONN) {
        StringBuffer context;
        context.Append("shutdown(handle=");
        context << handle;
        context.Append(",how=");
        context << static_cast<int>(how);
        context.Append(")");
        ThrowLastSocketError(context.Data());
    }
}

void Socket::CheckError()
{
    if (!IsOpen())
        return;
    int error = 0;
    socklen_t len = sizeof(error);
    if (getsockopt(handle, SOL_SOCKET, SO_ERROR, &error, &len) != 0) {
        int failure = errno;
        StringBuffer context;
        context.Append("getsockopt(handle=");
        context << handle;
        context.Append(",var_len=");
        context << static_cast<unsigned>(len);
        context.Append(")");
        ThrowSocketError(failure, context.Data());
    }
    if (error != 0)
        ThrowSocketError(error, "");
}

ServerSocket::ServerSocket(bool create)
{
    if (create)
        Create();
}

ServerSocket::ServerSocket(uint16_t port)
{
    Create();
    socket.Bind(port);
}

void ServerSocket::Create()
{
    socket.Create(Socket::STREAM);
}

void ServerSocket::Listen()
{
    ADT_ASSERT_TEXT(socket.IsOpen(), "IsOpen()");
    if (listen(socket.handle, 64) != 0)
        ThrowWithHandle(errno, "listen", socket.handle);
}

bool ServerSocket::Accept(Socket& client, SocketAddress* address, uint32_t timeoutMs)
{
    ADT_ASSERT_TEXT(socket.IsOpen(), "IsOpen()");
    if (!WaitSocket(socket.handle, WAIT_READ, timeoutMs))
        return false;
    sockaddr_in sa{};
    socklen_t len = sizeof(sa);
    int h;
    do {
        len = sizeof(sa);
        h = accept4(socket.handle, reinterpret_cast<sockaddr*>(&sa), &len, SOCK_CLOEXEC);
    } while (h < 0 && errno == EINTR);
    if (h < 0) {
        int error = errno;
        StringBuffer context;
        context.Append("accept(handle=");
        context << socket.handle;
        context.Append(",addr_len=");
        context << static_cast<unsigned>(len);
        context.Append(")");
        ThrowSocketError(error, context.Data());
    }
    client.Attach(h);
    if (address)
        *address = FromSockaddr(sa);
    return true;
}

SocketStream::~SocketStream() { Close(); }

unsigned SocketStream::Read(void* buffer, unsigned length) { return Recv(buffer, length); }

unsigned SocketStream::Available()
{
    ADT_ASSERT(IsOpen());
    int pending = 0;
    if (ioctl(handle, FIONREAD, &pending) != 0)
        ThrowWithHandle(errno, "ioctl", handle);
    return static_cast<unsigned>(pending);
}

void SocketStream::Write(const void* data, unsigned length) { Send(data, length); }

void SocketStream::WriteVector(const IOVector* pieces, int count) { SendVector(pieces, count); }

bool SocketStream::Eof()
{
    ADT_ASSERT(IsOpen());
    if (!PollOnce(handle, POLLIN, 0))
        return false;
    int pending = 0;
    if (ioctl(handle, FIONREAD, &pending) != 0)
        return false;
    return pending == 0;
}

bool SocketSet::Add(const Socket& socket, SocketEvent* event, int value)
{
    ADT_ASSERT_TEXT(socket.IsOpen(), "socket.IsOpen()");
    if (!socket.IsOpen() || count >= MAX_SOCKETS)
        return false;
    entries[count].handle = socket.handle;
    entries[count].event = event;
    entries[count].value = value;
    ++count;
    return true;
}

bool SocketSet::Wait(SocketSet* readSet, SocketSet* writeSet, uint32_t timeoutMs)
{
    ADT_ASSERT_TEXT(writeSet || readSet, "write||read");
    if (!writeSet && !readSet)
        return false;
    pollfd fds[2 * MAX_SOCKETS];
    int readCount = readSet ? readSet->count : 0;
    int writeCount = writeSet ? writeSet->count : 0;
    for (int i = 0; i < readCount; ++i) {
        int h = readSet->entries[i].handle;
        ADT_ASSERT_TEXT(h != 0, "h!=0");
        fds[i] = pollfd{h, POLLIN, 0};
    }
    for (int i = 0; i < writeCount; ++i) {
        int h = writeSet->entries[i].handle;
        ADT_ASSERT_TEXT(h != 0, "h!=0");
        fds[readCount + i] = pollfd{h, POLLOUT, 0};
    }
    int total = readCount + writeCount;
    bool ready = WaitInSlices(timeoutMs, [&](uint32_t slice) {
        for (;;) {
            int rc = poll(fds, static_cast<nfds_t>(total), static_cast<int>(slice));
            if (rc < 0 && errno == EINTR)
                continue;
            if (rc < 0)
                ThrowSocketError(errno, "SocketSet::Wait");
            for (int i = 0; i < total; ++i)
                if (fds[i].revents & POLLNVAL)
                    ThrowSocketError(EBADF, "SocketSet::Wait");
            return rc > 0;
        }
    });
    if (!ready)
        return false;
    for (int i = 0; i < readCount; ++i)
        if (fds[i].revents && readSet->entries[i].event)
            readSet->entries[i].event->OnSocketEvent(readSet->entries[i].value);
    for (int i = 0; i < writeCount; ++i)
        if (fds[readCount + i].revents && writeSet->entries[i].event)
            writeSet->entries[i].event->OnSocketEvent(writeSet->entries[i].value);
    return true;
}

uint32_t HostAddress(const char* name)
{
    ADT_ASSERT_TEXT(name, "host_name");
    if (!name)
        return 0;
    if (IsDottedQuadForm(name)) {
        uint32_t address;
        // Not a valid quad (a part above 255, an empty part): no such host,
        // rather than the broadcast address a careless parse would give.
        if (!ParseDottedQuad(name, &address))
            ThrowHostNotFound(name);
        return address;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &found) != 0 || !found)
        ThrowHostNotFound(name);
    uint32_t address = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(found);
    return address;
}

void GetSocketAddress(const char* text, SocketAddress* address)
{
    ADT_ASSERT_TEXT(text, "host_name");
    ADT_ASSERT_TEXT(address, "addr");
    if (!text || !address)
        return;
    const char* colon = strchr(text, ':');
    if (!colon) {
        address->address = HostAddress(text);
        address->port = 0;
        return;
    }
    char host[1025];
    size_t hostLength = static_cast<size_t>(colon - text);
    if (hostLength > 1024)
        hostLength = 1024;
    memcpy(host, text, hostLength);
    host[hostLength] = 0;
    address->address = HostAddress(host);
    address->port = static_cast<uint16_t>(atoi(colon + 1));
}

void HostAddressToString(StringBuffer& out, uint32_t address)
{
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&address);
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            out.Append(".");
        out << static_cast<unsigned>(bytes[i]);
    }
}

void GetSocketAddressIPString(char* ipText, char* portText, const SocketAddress& address)
{
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&address.address);
    snprintf(ipText, 16, "%u.%u.%u.%u", bytes[0], bytes[1], bytes[2], bytes[3]);
    snprintf(portText, 6, "%u", static_cast<unsigned>(address.port));
}

void SocketLocalAddress(int handle, SocketAddress* address)
{
    GetEndPoint(true, handle, address);
}

int GetLastSocketError() { return errno; }

bool LastSocketErrorIsConnectionReset() { return errno == ECONNRESET; }

void GetFullComputerName(char* buffer, size_t size)
{
    if (gethostname(buffer, size) != 0)
        ThrowLastSocketError("gethostname");
}

void InitSocketSystem() {}

} // namespace adt
