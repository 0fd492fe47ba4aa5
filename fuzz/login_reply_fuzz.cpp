// Feeds arbitrary bytes to the connection as the server's login items, over a
// socket pair, and runs the login item step until the login ends, leaves that
// step or has read everything. Bad items may only throw the exceptions the
// connection's frame step turns into its network error (std::exception, here
// taken straight from the step, which spares the call-stack text); anything
// else, an assertion or a sanitizer report is a finding.

#include "adt/adt_log.h"
#include "common/session_data.h"
#include "thinclient/core/login_services.h"
#include "thinclient/net/login_handshake.h"
#include "thinclient/net/server_connection.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <exception>

namespace {

void quiet(adt::LogLevel, const char*) {}

// What a socket pair's buffer surely holds without a reader on the other end.
constexpr size_t MaxInput = 64 * 1024;
constexpr int MaxSteps = 10000;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > MaxInput)
        return 0;
    static const bool once = [] {
        adt::SetLogWriter(quiet);
        return true;
    }();
    (void)once;
    resetSessionData();
    resetLoginServices();
    resetLoginHandshake();
    useTlsOverTcp = false;

    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0)
        return 0;
    {
        ServerConnection connection;
        connection._stream.Attach(fds[0]);
        connection._stream.readTimeout = 1000;
        connection._info.host = "srv";
        connection._info.currentServer = "srv:5001";
        connection._info.user = "ivan";
        connection._info.password = "secret";
        connection._stepVars = new ServerConnection::ConnectionStepVars(connection);
        connection._stepVars->step = 6;
        connection.setConnectionState(CS_AUTHORIZING);

        size_t sent = 0;
        while (sent < size) {
            const ssize_t n = send(fds[1], data + sent, size - sent, 0);
            if (n <= 0)
                break;
            sent += static_cast<size_t>(n);
        }
        shutdown(fds[1], SHUT_WR);

        for (int i = 0; i < MaxSteps; ++i) {
            ServerConnection::ConnectionStepVars* vars = connection._stepVars.get();
            if (!vars || vars->step != 6 || connection.getConnectionState() != CS_AUTHORIZING)
                break;
            // Bytes left: in the reader, taken off the socket, or in it.
            if (!vars->reader.HasNextData() && !connection._receivingTask.incoming.holdsPartialUnit() &&
                connection._stream.Available() == 0)
                break;
            try {
                connection.receiveLoginReply();
            } catch (const std::exception&) {
                break;
            }
        }
    }
    close(fds[1]);
    return 0;
}
