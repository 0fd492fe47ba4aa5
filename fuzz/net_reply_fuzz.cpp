// Arbitrary bytes as the server's side of a logged-in connection. Four
// requests (ids 1 to 4) await their replies; the bytes arrive on a socket
// pair, then the server's end closes. Whatever comes, the connection must
// fail by state and never crash, and every request must stay in a state of
// a sent request.

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "adt/adt_log.h"
#include "thinclient/core/connection_services.h"
#include "thinclient/core/request.h"
#include "thinclient/core/request_id.h"
#include "thinclient/core/request_queue.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/net/server_connection.h"

namespace {

constexpr size_t MaxInput = 32768;
constexpr int Frames = 4;

void quiet(adt::LogLevel, const char*) {}

void drain(int fd)
{
    char buf[4096];
    while (::recv(fd, buf, sizeof buf, MSG_DONTWAIT) > 0) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quietLog = (adt::SetLogWriter(quiet), true);
    (void)quietLog;
    if (size > MaxInput)
        return 0;

    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0)
        return 0;
    core::requestIdGenerator = 0;
    core::netActivityCmdOption = 0;
    serverConnectionHolder = new ServerConnection;
    ServerConnection& connection = *serverConnection;
    connection.start();
    connection._stream.Attach(fds[0]);
    connection.setConnectionState(CS_CONNECTED);

    std::vector<std::unique_ptr<core::AutoRequest>> requests;
    for (uint32_t code : {1u, 10u, 13u, 88u}) {
        requests.push_back(std::make_unique<core::AutoRequest>());
        requests.back()->query.requestCode = code;
        requests.back()->asyncSend();
    }
    connection.iterate();
    drain(fds[1]);

    size_t written = 0;
    while (written < size) {
        ssize_t n = ::send(fds[1], data + written, size - written, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n <= 0)
            break;
        written += size_t(n);
    }
    ::shutdown(fds[1], SHUT_WR);
    for (int i = 0; i < Frames && connection.getConnectionState() == CS_CONNECTED; ++i) {
        ++core::frameTick;
        connection.iterate();
        drain(fds[1]);
    }

    for (const auto& request : requests) {
        if (request->state < core::Request::SENT || request->state > core::Request::ERROR_RESULT)
            std::abort();
    }
    serverConnectionHolder.free();
    requests.clear();
    core::resetRequestQueues();
    ::close(fds[1]);
    return 0;
}
