// Peers that leave the connection waiting before the login or while it
// sends: the connect that nobody answers, the TLS handshake and the proxy
// answer that never come, the server that stops reading. The frames go on
// meanwhile, and the time-out on the replaceable clock ends the wait.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "adt/adt_socket.h"
#include "net_test_support.h"
#include "support/assert_text.h"
#include "support/stuck_listener.h"
#include "thinclient/core/request_queue.h"
#include "thinclient/core/shell_services.h"

namespace net_test {
namespace {

// Takes TCP connections into its queue and never accepts one: the TCP
// connect completes, and nothing is ever answered.
class SilentListener {
public:
    SilentListener()
    {
        adt::SocketAddress at;
        at.address = htonl(INADDR_LOOPBACK);
        listener.socket.Bind(at);
        listener.Listen();
        listener.socket.GetLocalEndPoint(&at);
        port = at.port;
    }
    adt::ServerSocket listener{true};
    uint16_t port = 0;
};

std::string detailText()
{
    adt::LongString text, detail;
    uint32_t code = 0;
    serverConnection->getErrorMessage(text, detail, code);
    return detail.c_str();
}

bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

class HangingPeer : public ConnectionFixture {};

TEST_F(HangingPeer, TheFramesGoOnAndTheTimeOutEndsTheAttempt)
{
    enum class Peer { Stuck, Silent, SilentProxy };
    struct Case {
        const char* name;
        Peer peer;
        bool tls;
        // The state shown while the wait lasts.
        int waiting;
        uint32_t limit;
        const char* errorPrefix;
        // In the error's detail, or else in the log.
        const char* why;
    };
    const Case cases[] = {
        {"a connect nobody answers", Peer::Stuck, false, CS_RESOLVING, ServerConnection::CONNECT_TIMEOUT,
         "Невозможно установить соединение с сервером 127.0.0.1:", "Timeout while attempting connection (110)"},
        {"a TLS handshake nobody answers", Peer::Silent, true, CS_RESOLVING, ServerConnection::CONNECT_TIMEOUT,
         "Network Error: Невозможно создать TLS подключение", "сервер не ответил на согласование TLS за 10 с"},
        {"a proxy that never answers", Peer::SilentProxy, false, CS_PROXY, ServerConnection::LOGIN_READ_TIMEOUT,
         "Network Error: Ошибка при подключении к прокси-серверу.", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<vuro_test::StuckListener> stuck;
        std::unique_ptr<SilentListener> silent;
        Login login;
        if (c.peer == Peer::Stuck) {
            stuck = std::make_unique<vuro_test::StuckListener>();
            login.server = localServer(stuck->port());
        } else {
            silent = std::make_unique<SilentListener>();
            login.server = localServer(silent->port);
        }
        if (c.peer == Peer::SilentProxy) {
            // The target is never reached: the tunnel is not opened.
            login.proxyAddress = "127.0.0.1:" + std::to_string(silent->port);
            login.server = "127.0.0.1:1";
        }
        useTlsOverTcp = c.tls;
        connectTo(login);
        // The attempt's pacing may hold the connect for a few frames.
        ASSERT_TRUE(pump([&] { return connection()._stepVars.get() && connection()._stepVars->step == 3; }, 100));
        pump([] { return false; }, 10);
        ASSERT_EQ(connection().getConnectionState(), c.waiting) << errorText() << log.text();
        ASSERT_TRUE(connection()._stepVars.get());
        EXPECT_EQ(connection()._stepVars->step, 3);

        clock.advance(c.limit - 500);
        frame();
        EXPECT_EQ(connection().getConnectionState(), c.waiting) << errorText();
        clock.advance(500);
        frame();
        ASSERT_EQ(connection().getConnectionState(), CS_ERROR);
        EXPECT_TRUE(startsWith(errorText(), c.errorPrefix)) << errorText();
        if (c.why) {
            const bool told = detailText().find(c.why) != std::string::npos || log.contains(c.why);
            EXPECT_TRUE(told) << detailText() << "\n" << log.text();
        }
        frame();
        EXPECT_FALSE(connection()._stepVars.get());

        // The main window's reconnection: another attempt that waits the
        // same way without holding the frame.
        connection().reconnect();
        pump([] { return false; }, 5);
        EXPECT_EQ(connection().getConnectionState(), c.waiting) << errorText();
        connection().close();
        serverConnectionHolder.free();
        useTlsOverTcp = false;
        log.clear();
    }
}

// ---------------------------------------------------------------- sending

// The connection logged in over one end of a TCP connection on 127.0.0.1;
// the test is the server at the other end and reads only when it says so.
class StalledSends : public PeerConnectionFixture {
protected:
    void SetUp() override
    {
        PeerConnectionFixture::SetUp();
        SilentListener listening;
        const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Small buffers: the system takes little of a body the server does
        // not read.
        const int small = 64 * 1024;
        setsockopt(client, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        sa.sin_port = htons(listening.port);
        ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
        peer = ::accept(listening.listener.socket.handle, nullptr, nullptr);
        ASSERT_GE(peer, 0);
        setsockopt(peer, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        fcntl(peer, F_SETFL, fcntl(peer, F_GETFL) | O_NONBLOCK);
        attachConnection(client);
        core::netActivityCmdOption = 0;
        core::Request::setMessageWindow(&notifyWindow);
    }
    // Reads what has come; false when nothing had.
    bool serverReads()
    {
        char chunk[65536];
        bool any = false;
        for (;;) {
            const ssize_t n = ::recv(peer, chunk, sizeof chunk, 0);
            if (n <= 0)
                return any;
            received.append(chunk, size_t(n));
            any = true;
        }
    }
    // A ping of the server: data comes, so the reply's own time-out stays
    // quiet while the client's send stalls.
    void serverPings() { ASSERT_EQ(::send(peer, "\x06\x00", 2, MSG_NOSIGNAL), 2); }

    std::string received;
};

const std::string bigBody(8 * 1024 * 1024, 'b');

TEST_F(StalledSends, ABodyTheServerDoesNotReadWaitsInTheQueueAndGoesOnceItReads)
{
    auto request = makeRequest(10, 1, bigBody);
    request->asyncSend();
    frame();
    // The frame came back with most of the body still queued.
    EXPECT_EQ(request->state, core::Request::SENT);
    const size_t queued = connection()._stream.queuedOutput();
    EXPECT_GT(queued, bigBody.size() / 2);
    for (int i = 0; i < 20; ++i)
        frame();
    clock.advance(replyTimeoutMs / 2);
    frame();
    EXPECT_EQ(connection().getConnectionState(), CS_CONNECTED);
    EXPECT_EQ(connection()._stream.queuedOutput(), queued);

    // Nothing new is written behind a queue: a second request waits.
    auto second = makeRequest(10, 2);
    second->asyncSend();
    frame();
    EXPECT_NE(second->state, core::Request::SENT);

    for (int i = 0; i < 20000 && received.size() < bigBody.size(); ++i) {
        if (!serverReads()) {
            pollfd p{peer, POLLIN, 0};
            ::poll(&p, 1, 5);
        }
        frame();
    }
    ASSERT_GE(received.size(), bigBody.size());
    EXPECT_NE(received.find(bigBody), std::string::npos);
    EXPECT_EQ(connection().getConnectionState(), CS_CONNECTED);
    // The queue is empty: the second request goes out behind the body.
    ASSERT_TRUE(pump([&] { return second->state == core::Request::SENT; }, 50));
    EXPECT_EQ(connection()._stream.queuedOutput(), 0u);
}

// The stream alone, so that no byte of the peer opens its window a little:
// the queue's own time-out.
TEST_F(StalledSends, AQueueThatDoesNotMoveForTheReplyTimeOutThrows)
{
    ClientSocketStream& stream = connection()._stream;
    stream.Write(bigBody.data(), unsigned(bigBody.size()));
    // The system's buffers fill up within a few looks.
    for (size_t before = 0; before != stream.queuedOutput();) {
        before = stream.queuedOutput();
        pollfd p{peer, POLLIN, 0};
        ::poll(&p, 1, 20);
        stream.sendQueued();
    }
    ASSERT_GT(stream.queuedOutput(), 0u);
    clock.advance(replyTimeoutMs - 1);
    stream.sendQueued();
    clock.advance(1);
    EXPECT_EQ(vuro_test::thrownText<adt::SocketException>([&] { stream.sendQueued(); }),
              "Сервер не принимает данные: отправка стоит 60 с");

    // A byte taken starts the time again.
    replyTimeoutMs = 5000;
    ASSERT_TRUE(serverReads());
    const size_t before = stream.queuedOutput();
    stream.sendQueued();
    EXPECT_LT(stream.queuedOutput(), before);
    clock.advance(4999);
    stream.sendQueued();
}

// Through the connection: the link is taken for lost (the reply awaited for
// the request times out as well) and the request waits to be sent again.
TEST_F(StalledSends, ASendThatDoesNotMoveIsALostConnection)
{
    auto request = makeRequest(10, 1, bigBody);
    request->asyncSend();
    frame();
    ASSERT_GT(connection()._stream.queuedOutput(), 0u);
    clock.advance(replyTimeoutMs);
    frame();
    frame();
    EXPECT_NE(connection().getConnectionState(), CS_CONNECTED) << log.text();
    EXPECT_TRUE(log.contains(adt::LogError, "Сервер не")) << log.text();
    EXPECT_EQ(connection()._stream.queuedOutput(), 0u);
    EXPECT_TRUE(core::requests_to_recive.contains(request.get()));
}

} // namespace
} // namespace net_test
