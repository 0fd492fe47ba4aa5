#include "adt/adt_channel.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "adt/adt_log.h"
#include "adt/adt_string_buffer.h"

namespace adt {
namespace {

// Bytes a closing channel throws away before it stops waiting for the peer.
const uint32_t MAX_DISCARDED = 16383;

std::string context(const char* call, int handle, const char* what, long long n)
{
    return std::string(call) + "(handle=" + std::to_string(handle) + "," + what + "=" + std::to_string(n) + ")";
}

void deleteBuffers(Buffer* b)
{
    while (b) {
        Buffer* next = b->next;
        delete b;
        b = next;
    }
}

bool transient(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

} // namespace

// --- Channel ---

SocketAddress Channel::peer()
{
    if (peerAddress == 0xFFFFFFFFu) {
        sockaddr_in sa{};
        socklen_t len = sizeof sa;
        if (::getpeername(handle(), reinterpret_cast<sockaddr*>(&sa), &len) != 0)
            ThrowLastSocketError(context("getpeername", handle(), "len", len).c_str());
        peerAddress = sa.sin_addr.s_addr;
        peerPort = ntohs(sa.sin_port);
    }
    SocketAddress a;
    a.address = peerAddress;
    a.port = peerPort;
    return a;
}

SocketAddress Channel::addr()
{
    if (localAddress == 0xFFFFFFFFu) {
        sockaddr_in sa{};
        socklen_t len = sizeof sa;
        if (::getsockname(handle(), reinterpret_cast<sockaddr*>(&sa), &len) != 0)
            ThrowLastSocketError(context("getsockname", handle(), "len", len).c_str());
        localAddress = sa.sin_addr.s_addr;
        localPort = ntohs(sa.sin_port);
    }
    SocketAddress a;
    a.address = localAddress;
    a.port = localPort;
    return a;
}

// --- ClientChannel ---

ClientChannel::~ClientChannel()
{
    delete outCurrent;
    deleteBuffers(outHead);
}

Buffer* ClientChannel::allocateBuffer()
{
    return new FixedBuffer<65536>;
}

void ClientChannel::received(Buffer* buffer)
{
    delete buffer;
}

void ClientChannel::writed(uint32_t) {}

void ClientChannel::send(Buffer* buffer)
{
    ADT_ASSERT_TEXT(!buffer->next, "!buffer->next");
    if (outTail)
        outTail->next = buffer;
    else
        outHead = buffer;
    outTail = buffer;
}

void ClientChannel::close()
{
    if (state == CHANNEL_OPEN)
        state = CHANNEL_CLOSING;
}

Buffer* ClientChannel::peekBuffer()
{
    while (!outCurrent || outCurrent->start >= outCurrent->end) {
        delete outCurrent;
        outCurrent = outHead;
        if (!outCurrent)
            return nullptr;
        outHead = outCurrent->next;
        if (!outHead)
            outTail = nullptr;
        outCurrent->next = nullptr;
    }
    return outCurrent;
}

bool ClientChannel::wantWrite()
{
    return peekBuffer() != nullptr;
}

int ClientChannel::readable(ChannelDispatcher&)
{
    Buffer* b = allocateBuffer();
    const uint32_t room = b->end - b->start;
    const ssize_t n = ::recv(handle(), b->buff() + b->start, room, 0);
    if (n <= 0) {
        const int error = n < 0 ? errno : 0;
        delete b;
        if (n == 0 || error == ECONNRESET) {
            state = CHANNEL_CLOSED;
            return 0;
        }
        // The wait saw it readable, but the data went elsewhere meanwhile.
        if (transient(error))
            return 0;
        errno = error;
        ThrowLastSocketError(context("recv", handle(), "size", room).c_str());
    }
    if (state == CHANNEL_OPEN) {
        b->end = b->start + uint32_t(n);
        received(b);
        return 0;
    }
    delete b;
    discarded += uint32_t(n);
    if (discarded > MAX_DISCARDED)
        state = CHANNEL_CLOSED;
    return 0;
}

void ClientChannel::writable()
{
    Buffer* b = peekBuffer();
    if (!b)
        return;
    const ssize_t n = ::send(handle(), b->buff() + b->start, b->size(), MSG_NOSIGNAL);
    if (n < 1) {
        if (n < 0 && transient(errno))
            return;
        ThrowLastSocketError(context("::send", handle(), "b->size()", b->size()).c_str());
    }
    b->start += uint32_t(n);
    writed(uint32_t(n));
}

// --- ServerChannel ---

int ServerChannel::readable(ChannelDispatcher& dispatcher)
{
    const int fd = ::accept(handle(), nullptr, nullptr);
    if (fd < 0) {
        // Another waiter took the connection, or it was reset before we came.
        if (transient(errno) || errno == ECONNABORTED)
            return 0;
        ThrowLastSocketError(("accept(handle=" + std::to_string(handle()) + ")").c_str());
    }
    int on = 1;
    if (::ioctl(fd, FIONBIO, &on) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        ThrowLastSocketError(context("ioctl", handle(), "m", 1).c_str());
    }
    dispatcher.offer(accepted(fd));
    return 0;
}

void ServerChannel::writable()
{
    ADT_ASSERT_TEXT(false, "false");
}

// --- ChannelDispatcher ---

ChannelDispatcher::~ChannelDispatcher()
{
    NoThrowScope noThrow;
    while (Channel* c = queue.poll())
        delete c;
}

bool ChannelDispatcher::process(uint32_t timeoutMs)
{
    std::vector<Channel*> taken;
    while (taken.size() < size_t(MAX_CHANNELS_PER_STEP)) {
        Channel* c = queue.poll();
        if (!c)
            break;
        taken.push_back(c);
    }
    if (taken.empty())
        return false;

    // poll instead of descriptor sets: no limit on the descriptor values.
    std::vector<pollfd> fds(taken.size());
    for (size_t i = 0; i < taken.size(); ++i) {
        fds[i].fd = taken[i]->handle();
        fds[i].events = short(POLLIN | (taken[i]->wantWrite() ? POLLOUT : 0));
        fds[i].revents = 0;
    }
    const int timeout = timeoutMs > uint32_t(INT32_MAX) ? -1 : int(timeoutMs);
    if (::poll(fds.data(), fds.size(), timeout) < 0) {
        if (errno != EINTR) {
            // The channels go back before the caller hears of the failure.
            for (Channel* c : taken)
                queue.offer(c);
            ThrowLastSocketError("ChannelDispatcher:select");
        }
        for (pollfd& p : fds)
            p.revents = 0;
    }

    for (size_t i = taken.size(); i-- > 0;) {
        Channel* c = taken[i];
        const short revents = fds[i].revents;
        try {
            if (revents & POLLOUT)
                c->writable();
            const bool isReadable = (revents & (POLLIN | POLLHUP | POLLERR)) != 0;
            if (isReadable && c->readable(*this) == 1)
                continue;
            if (!isReadable && c->state == CHANNEL_OPEN)
                c->idle();
            switch (c->state) {
            case CHANNEL_OPEN:
            case CHANNEL_OUTPUT_SHUT:
                queue.offer(c);
                break;
            case CHANNEL_CLOSING:
                if (!c->wantWrite()) {
                    if (::shutdown(c->handle(), SHUT_WR) != 0)
                        ThrowLastSocketError(
                            ("::shutdown(handle=" + std::to_string(c->handle()) + ",Socket::SEND=1)").c_str());
                    c->state = CHANNEL_OUTPUT_SHUT;
                }
                queue.offer(c);
                break;
            case CHANNEL_CLOSED:
                delete c;
                break;
            default:
                ADT_UNHANDLED_SWITCH(c->state);
            }
        } catch (const std::exception& e) {
            StringBuffer text;
            Exception::dump(e, text);
            WriteLog(LogError, text.c_str());
            delete c;
        }
    }
    return true;
}

// --- NioQueueReader ---

NioQueueReader::~NioQueueReader()
{
    delete current;
    deleteBuffers(inHead);
}

void NioQueueReader::add(Buffer* buffer)
{
    ADT_ASSERT_TEXT(!buffer->next, "!buffer->next");
    if (inTail)
        inTail->next = buffer;
    else
        inHead = buffer;
    inTail = buffer;
    available += buffer->size();
}

Buffer* NioQueueReader::peek()
{
    while (!current || current->start >= current->end) {
        delete current;
        current = inHead;
        if (!current)
            return nullptr;
        inHead = current->next;
        if (!inHead)
            inTail = nullptr;
        current->next = nullptr;
    }
    return current;
}

void NioQueueReader::read(void* destination, uint32_t length)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    while (length > 0) {
        Buffer* b = peek();
        if (!b) {
            ADT_ASSERT_TEXT(false, "_buff");
            return;
        }
        const uint32_t n = b->size() < length ? b->size() : length;
        if (out) {
            std::memcpy(out, b->buff() + b->start, n);
            out += n;
        }
        b->start += n;
        available -= n;
        length -= n;
    }
    // A consumed buffer goes at once rather than at the next read.
    peek();
}

} // namespace adt
