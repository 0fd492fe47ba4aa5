// A server that stops sending halfway: the connection's frame step takes what
// has arrived and returns, keeps a unit that is still arriving for a later
// frame, and takes a silence longer than the time-out, while data is
// awaited, for a lost connection.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "net_test_support.h"
#include "thinclient/core/request_queue.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/net/incoming_frames.h"

namespace net_test {
namespace {

using G = IncomingFrames::Grouping;

std::string contentOf(const core::Request& request)
{
    return std::string(reinterpret_cast<const char*>(request.resultContent.Data()), request.resultContent.Size());
}

int countOf(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// ---------------------------------------------------------------- units

struct UnitCase {
    const char* name;
    G grouping;
    std::string bytes;
    // The whole unit at the start; 0 while it has not arrived whole.
    size_t length;
};

const std::string header0 = item(2, resultHeader(7, 1, 0));       // data follows
const std::string headerNoData = item(2, resultHeader(7, 1, 1));  // no data
const std::string headerInfo = item(2, resultHeader(7, 1, 4));    // data, then item 79
const std::string headerNoDataInfo = item(2, resultHeader(7, 1, 5));
const std::string progress = item(18, resultHeader(7, 1, 0));
const std::string failure = item(5, resultHeader(7, 1, 0));

TEST(IncomingUnits, WholeUnitsAndTheOnesStillArriving)
{
    const UnitCase cases[] = {
        {"ping", G::REPLIES, hex("06 00"), 2},
        {"half a header", G::REPLIES, hex("06"), 0},
        {"long header cut", G::REPLIES, hex("FF 3F 05 00"), 0},
        {"payload cut", G::REPLIES, hex("3F 05 61 62"), 0},
        {"long item whole", G::REPLIES, hex("FF 3F 02 00 00 00 61 62 06 00"), 8},
        {"result header alone", G::REPLIES, header0, 0},
        {"result header, data cut", G::REPLIES, header0 + hex("03 04 41 42"), 0},
        {"result header and data", G::REPLIES, header0 + hex("03 02 41 42 04"), 50},
        {"result without data", G::REPLIES, headerNoData + hex("03 02"), 46},
        {"data, info missing", G::REPLIES, headerInfo + hex("03 00"), 0},
        {"data and info", G::REPLIES, headerInfo + hex("03 00 4F 01 7A"), 51},
        {"info without data", G::REPLIES, headerNoDataInfo + hex("4F 00 06 00"), 48},
        {"progress alone", G::REPLIES, progress, 0},
        {"progress and record", G::REPLIES, progress + hex("03 01 78 06 00"), 49},
        {"progress, other item", G::REPLIES, progress + hex("06 00"), 46},
        {"error alone", G::REPLIES, failure, 0},
        {"error and text", G::REPLIES, failure + hex("03 01 45 06 00"), 49},
        {"error, kind without text", G::REPLIES, failure + hex("13 04 01 00 00 00"), 0},
        {"error, kind and text at the end", G::REPLIES, failure + hex("13 04 01 00 00 00 03 01 44"), 55},
        {"error, kind, text and text", G::REPLIES, failure + hex("13 04 01 00 00 00 03 01 44 03 01 45 06 00"), 58},
        {"error, kind and text, next frame", G::REPLIES, failure + hex("13 04 01 00 00 00 03 01 44 06 00"), 55},
        {"error, next text cut", G::REPLIES, failure + hex("13 04 01 00 00 00 03 01 44 03 05 45"), 0},
        {"error, unknown kind", G::REPLIES, failure + hex("13 04 07 00 00 00 03"), 52},
        {"prelude, signature alone", G::AGENT_PRELUDE, hex("C9 06 74 69 6F 00 01 00 07 04 0A"), 0},
        {"prelude whole", G::AGENT_PRELUDE, hex("C9 06 74 69 6F 00 01 00 07 04 0A 00 00 00 1F"), 14},
        {"login item", G::LOGIN_REPLY, hex("61 08 00 00 00 00 00 00 F0 3F 08"), 10},
        {"LoginOK without its id", G::LOGIN_REPLY, hex("0A 00 1E 04 01 00 00 00 14 01 61"), 0},
        {"LoginOK whole", G::LOGIN_REPLY,
         hex("0A 00 1E 04 01 00 00 00 14 01 61 1D 08 00 00 00 00 00 00 F0 3F 06"), 21},
        {"salt without challenge", G::LOGIN_REPLY, hex("16 08 01 02 03 04 05 06 07 08"), 0},
        {"salt and challenge", G::LOGIN_REPLY,
         hex("16 08 01 02 03 04 05 06 07 08 18 08 01 02 03 04 05 06 07 08 09"), 20},
        {"hash name and salt", G::LOGIN_REPLY, hex("2B 01 61 16 08 01 02 03 04 05 06 07 08"), 0},
        {"sub-code with its text cut", G::LOGIN_REPLY, hex("83 04 01 00 00 00 03 03 61"), 0},
        {"sub-code with its text", G::LOGIN_REPLY, hex("83 04 02 00 00 00 03 01 61"), 9},
        {"sub-code alone", G::LOGIN_REPLY, hex("83 04 05 00 00 00 03"), 6},
        {"a reply's header under the login's rule", G::LOGIN_REPLY, header0, 46},
    };
    for (const UnitCase& c : cases) {
        EXPECT_EQ(IncomingFrames::unitLength(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(),
                                             c.grouping),
                  c.length)
            << c.name;
    }
}

// ---------------------------------------------------------------- by hand

// The connection logged in over one end of a socket pair; the test writes
// the server's bytes into the other.
class StalledReplies : public PeerConnectionFixture {
protected:
    void SetUp() override
    {
        PeerConnectionFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(attachToSocketPair());
        core::netActivityCmdOption = 0;
        core::Request::setMessageWindow(&notifyWindow);
    }
    std::unique_ptr<core::AutoRequest> sent()
    {
        auto request = makeRequest(10, 1);
        request->asyncSend();
        frame();
        return request;
    }
    std::string reply(const core::Request& request, const std::string& data)
    {
        return item(2, resultHeader(request.query.requestId, 10, 0)) + item(3, data) +
               item(4, resultHeader(request.query.requestId, 10, 0));
    }
};

TEST_F(StalledReplies, AReplyArrivingInPiecesIsReadOnceWholeWhereverItIsCut)
{
    const std::string data(300, 'd');
    // The reply: item 2 (46 bytes), item 3 with a long header (306), item 4 (46).
    const size_t whole = 46 + 306 + 46;
    // Cut inside the header item, at its end, inside the data item's long
    // header, inside its payload, and before the result end.
    for (size_t cut : {size_t(1), size_t(20), size_t(46), size_t(49), size_t(200), whole - 40}) {
        SCOPED_TRACE(cut);
        auto request = sent();
        const std::string bytes = reply(*request, data);
        serverSends(bytes.substr(0, cut));
        for (int i = 0; i < 3; ++i)
            frame();
        EXPECT_EQ(request->state, core::Request::SENT);
        EXPECT_EQ(connection().getConnectionState(), CS_CONNECTED);
        EXPECT_TRUE(connection()._receivingTask.incoming.holdsPartialUnit());
        serverSends(bytes.substr(cut));
        frame();
        EXPECT_EQ(request->state, core::Request::COMPLETE_RESULT);
        EXPECT_EQ(contentOf(*request), data);
        EXPECT_FALSE(connection()._receivingTask.incoming.holdsPartialUnit());
    }
}

TEST_F(StalledReplies, EveryByteRestartsTheTimeOut)
{
    auto request = sent();
    const std::string bytes = reply(*request, "abcdef");
    serverSends(bytes.substr(0, 47));
    frame();
    for (int i = 0; i < 3; ++i) {
        clock.advance(replyTimeoutMs - 1000);
        serverSends(bytes.substr(47 + size_t(i), 1));
        frame();
        ASSERT_EQ(connection().getConnectionState(), CS_CONNECTED) << i;
    }
    clock.advance(replyTimeoutMs - frameMs - 1);
    frame();
    EXPECT_EQ(connection().getConnectionState(), CS_CONNECTED);
    frame();
    EXPECT_NE(connection().getConnectionState(), CS_CONNECTED);
    EXPECT_TRUE(log.contains(adt::LogError, "Сервер не отвечает: данные не поступали 60 с")) << log.text();
    // The request waits for the connection made again.
    EXPECT_EQ(request->state, core::Request::SENT);
    EXPECT_TRUE(core::requests_to_recive.contains(request.get()));
}

TEST_F(StalledReplies, ASilentIdleConnectionIsNoFault)
{
    frame();
    clock.advance(3 * replyTimeoutMs);
    frame();
    frame();
    EXPECT_EQ(connection().getConnectionState(), CS_CONNECTED);
}

TEST_F(StalledReplies, TheTimeOutIsASetting)
{
    replyTimeoutMs = 5000;
    auto request = sent();
    clock.advance(4980);
    frame();
    EXPECT_EQ(connection().getConnectionState(), CS_CONNECTED);
    frame();
    EXPECT_NE(connection().getConnectionState(), CS_CONNECTED);
    EXPECT_TRUE(log.contains(adt::LogError, "Сервер не отвечает: данные не поступали 5 с")) << log.text();
}

// ---------------------------------------------------------------- over TCP

class StallingServer : public ConnectionFixture {
protected:
    void SetUp() override
    {
        ConnectionFixture::SetUp();
        core::Request::setMessageWindow(&notifyWindow);
    }
};

struct StallCase {
    const char* scenario;
    const char* event;
    // Bytes of the reply have come and wait for the rest.
    bool partial;
};

TEST_F(StallingServer, AStalledReplyLeavesTheFramesRunningAndTheTimeOutMakesTheConnectionAgain)
{
    const StallCase cases[] = {
        {"stall-item", "event stall-item id=", true},
        {"stall-gap", "event stall-gap id=", true},
        {"silent", "event silent pending=1", false},
    };
    for (const StallCase& c : cases) {
        SCOPED_TRACE(c.scenario);
        loggedIn({c.scenario});
        auto request = makeRequest(1, 100);
        request->asyncSend();
        // The frames go on while the reply stalls.
        pump([&] { return connection()._receivingTask.incoming.holdsPartialUnit(); }, c.partial ? 500 : 30);
        ASSERT_TRUE(logHas(receiveLog(*server), c.event));
        for (int i = 0; i < 20; ++i)
            frame();
        EXPECT_EQ(connection()._receivingTask.incoming.holdsPartialUnit(), c.partial);
        EXPECT_EQ(request->state, core::Request::SENT);
        EXPECT_EQ(connection().getConnectionState(), CS_CONNECTED);

        clock.advance(replyTimeoutMs);
        frame();
        EXPECT_NE(connection().getConnectionState(), CS_CONNECTED);
        EXPECT_TRUE(log.contains(adt::LogError, "Сервер не отвечает")) << log.text();
        // The server stalls once: the request sent again is answered.
        ASSERT_TRUE(pump([&] { return request->state == core::Request::COMPLETE_RESULT; }));
        EXPECT_EQ(connection()._loginCount, 2);
        EXPECT_EQ(request->resendCount, 1);
        EXPECT_EQ(contentOf(*request), readFile(testserver_test::demoFixtures() + "/nodes/100.info"));
        connection().close();
        serverConnectionHolder.free();
        log.clear();
    }
}

// A request the server works on for minutes: the connection pings after
// half a minute without data, and the pongs are data.
TEST_F(StallingServer, ALongRequestOfALiveServerIsNoSilence)
{
    loggedIn({"hold"});
    auto request = makeRequest(1, 100);
    request->asyncSend();
    frame();
    for (int i = 1; i <= 4; ++i) {
        clock.advance(ServerConnection::PING_INTERVAL + 5000);
        frame();
        ASSERT_TRUE(pump([&] { return countOf(log.text(), "ReceivingThread::PONG") == i; }, 200)) << i;
        ASSERT_EQ(connection().getConnectionState(), CS_CONNECTED) << i;
    }
    EXPECT_EQ(request->state, core::Request::SENT);
    EXPECT_EQ(connection()._loginCount, 1);
}

// Items that came with LoginOK wait in the incoming bytes for the first
// receiving step; a request sent at once is not answered in the next frame.
// Neither is a silence.
TEST_F(StallingServer, ARequestRightAfterTheLoginIsNotTakenForASilence)
{
    server = startServer({"im"});
    logInTo(*server);
    auto request = makeRequest(1, 100);
    ASSERT_TRUE(complete(*request));
    EXPECT_EQ(request->state, core::Request::COMPLETE_RESULT) << log.text();
    EXPECT_EQ(connection()._loginCount, 1);
    EXPECT_FALSE(log.contains("Сервер не отвечает")) << log.text();
    EXPECT_FALSE(connection()._imMessages.IsEmpty());
}

TEST_F(StallingServer, ALoginPreludeStoppingInsideAnItemWaitsWithoutHoldingTheFrameThenFails)
{
    server = startServer({"stall-login"});
    Login login;
    login.server = localServer(server->port());
    connectTo(login);
    ASSERT_TRUE(pump([&] { return connection()._receivingTask.incoming.holdsPartialUnit(); }, 500));
    for (int i = 0; i < 20; ++i)
        frame();
    EXPECT_EQ(connection().getConnectionState(), CS_AUTHORIZING);
    EXPECT_EQ(connection()._stepVars->step, 5);

    clock.advance(ServerConnection::LOGIN_READ_TIMEOUT);
    frame();
    EXPECT_EQ(connection().getConnectionState(), CS_ERROR);
    EXPECT_EQ(errorText().rfind("Network Error: Сервер не отвечает: данные не поступали 90 с", 0), 0u) << errorText();
    // The error box's state: no new attempt by itself.
    frame();
    EXPECT_EQ(connection().getConnectionState(), CS_ERROR);
    EXPECT_FALSE(connection()._stepVars.get());
}

TEST_F(StallingServer, AStalledLoginEndsAtOnceWhenTheUserGivesUp)
{
    server = startServer({"stall-login"});
    Login login;
    login.server = localServer(server->port());
    connectTo(login);
    ASSERT_TRUE(pump([&] { return connection()._receivingTask.incoming.holdsPartialUnit(); }, 500));
    // What the login screen's cancel and the program's end do.
    connection().logout();
    connection().close();
    EXPECT_EQ(connection().getConnectionState(), CS_CLOSED);
}

TEST_F(StallingServer, FailedReconnectionsLogTheCallStackOnce)
{
    loggedIn();
    server.reset();
    ASSERT_TRUE(pump([&] { return connection().getConnectionState() == CS_ERROR; }));
    for (int i = 0; i < 3; ++i) {
        connection().reconnect();
        ASSERT_TRUE(pump([&] { return connection().getConnectionState() == CS_ERROR; }));
    }
    const std::string text = log.text();
    EXPECT_EQ(countOf(text, "Network Error: Невозможно установить соединение с сервером"), 4) << text;
    EXPECT_EQ(countOf(text, "Callstack:"), 1) << text;
}

} // namespace
} // namespace net_test
