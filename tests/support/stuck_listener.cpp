#include "support/stuck_listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace vuro_test {

namespace {

sockaddr_in loopbackPort(uint16_t port)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sa.sin_port = htons(port);
    return sa;
}

// Starts a connect to the port; true when it completed within the wait (the
// queue took it), false when it stays under way (the queue is full).
bool fillerConnects(int fd, uint16_t port)
{
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    sockaddr_in sa = loopbackPort(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0)
        return true;
    pollfd p{fd, POLLOUT, 0};
    return ::poll(&p, 1, 200) == 1;
}

} // namespace

StuckListener::StuckListener(uint16_t port)
{
    _listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    setsockopt(_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in sa = loopbackPort(port);
    socklen_t len = sizeof sa;
    if (_listen < 0 || ::bind(_listen, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 ||
        ::listen(_listen, 0) != 0 || ::getsockname(_listen, reinterpret_cast<sockaddr*>(&sa), &len) != 0)
        throw std::runtime_error("StuckListener: no listening socket");
    _port = ntohs(sa.sin_port);
    // The queue's length is the system's business: fill it until a connect
    // stays under way.
    for (int i = 0; i < 16; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        _fillers.push_back(fd);
        if (!fillerConnects(fd, _port))
            return;
    }
    throw std::runtime_error("StuckListener: the accept queue does not fill");
}

StuckListener::~StuckListener()
{
    for (int fd : _fillers)
        ::close(fd);
    if (_listen >= 0)
        ::close(_listen);
}

void StuckListener::drain()
{
    fcntl(_listen, F_SETFL, fcntl(_listen, F_GETFL) | O_NONBLOCK);
    for (;;) {
        const int fd = ::accept(_listen, nullptr, nullptr);
        if (fd < 0)
            return;
        _fillers.push_back(fd);
    }
}

} // namespace vuro_test
