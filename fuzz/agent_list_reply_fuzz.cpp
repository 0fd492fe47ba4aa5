// Arbitrary bytes as a server's answer to the agent-list exchange, over a
// real loopback TCP connection: the exchange connects and sends its
// request, a server thread answers with the input and closes, and the
// exchange reads the signature and the names as the start screen's
// connection editor does. Refusals are expected; a crash, a sanitizer
// report, a hang or a failed check is a finding.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <thread>

#include "adt/adt_array.h"
#include "adt/adt_string.h"
#include "fuzz_refusal.h"
#include "thinclient/syswin/agent_list_request.h"

namespace {

int listener = -1;
uint16_t port = 0;

void openListener()
{
    listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener, 16) != 0) {
        ::close(listener);
        listener = -1;
        return;
    }
    socklen_t len = sizeof a;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
}

// Answers one connection with the bytes and closes; gives up when the
// exchange never connects.
void serve(const uint8_t* data, size_t size)
{
    pollfd waiting{listener, POLLIN, 0};
    if (::poll(&waiting, 1, 5000) != 1)
        return;
    const int c = ::accept(listener, nullptr, nullptr);
    if (c < 0)
        return;
    size_t sent = 0;
    while (sent < size) {
        const ssize_t n = ::send(c, data + sent, size - sent, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += size_t(n);
    }
    ::shutdown(c, SHUT_WR);
    char sink[4096];
    while (::recv(c, sink, sizeof sink, 0) > 0) {
    }
    ::close(c);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    adt::SetLogWriter(vuro_fuzz::quietLog);
    openListener();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (listener < 0 || size > (1u << 20))
        return 0;
    std::thread server(serve, data, size);
    {
        gui::AgentListExchange exchange;
        adt::Array<adt::LongString> names;
        const std::string text = "127.0.0.1:" + std::to_string(port) + "/demo";
        try {
            exchange.open(adt::LongString(text.c_str()), false);
            while (!exchange.replyReady()) {
            }
            exchange.readSignature();
            while (!exchange.replyReady()) {
            }
            exchange.readNames(names);
        } catch (const adt::Exception& e) {
            vuro_fuzz::refused(e);
        }
    }
    server.join();
    return 0;
}
