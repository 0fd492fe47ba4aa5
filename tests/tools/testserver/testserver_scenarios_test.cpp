// The scenario switches of the test server: the failure paths of the login
// dialogue and of replies that a client must survive.
#include "tools/testserver/testserver_harness.h"

#include "support/temp_dir.h"
#include "testserver/scenarios.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>

namespace testserver_test {
namespace {

std::string fixtureFile(const std::string& name)
{
    return vuro_test::TempDir::read(demoFixtures() + "/nodes/" + name);
}

std::string item(uint8_t tag, const std::string& payload)
{
    return std::string(1, static_cast<char>(tag)) + static_cast<char>(payload.size()) + payload;
}

bool contains(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::unique_ptr<ServerProcess> startWith(const std::string& scenarios)
{
    return std::make_unique<ServerProcess>(
        std::vector<std::string>{"--fixtures", demoFixtures(), "--scenario", scenarios});
}

std::vector<uint8_t> tagsOf(const std::vector<Item>& items)
{
    std::vector<uint8_t> tags;
    for (const Item& i : items)
        tags.push_back(i.tag);
    return tags;
}

// ---------------------------------------------------------------- parsing

TEST(TestServerScenarioParsing, SwitchesAndValues)
{
    testserver::Scenarios s;
    testserver::parseScenarios("version=9,close-after-prelude,refuse,login-error=8224,redirect=host:1/db", s);
    testserver::parseScenarios("redirect-port=5002,tls,tls-flag,nocompress,delay=250,hold,partial", s);
    testserver::parseScenarios("chunked=100,progress=4,zreply,upload=500,upload=501,notify,notify-all,im", s);
    testserver::parseScenarios("close,kill=3,drop=2", s);
    testserver::parseScenarios("stall-login,stall-item=4,stall-gap,silent=6,stall-node=100", s);
    testserver::parseScenarios("kerberos=vuro/host@R,kerberos-no-reply,http-port=8080", s);
    EXPECT_EQ(s.agentList, testserver::Scenarios::AgentList::Ansi);
    testserver::parseScenarios("agents=bad-signature", s);
    EXPECT_EQ(s.agentList, testserver::Scenarios::AgentList::BadSignature);
    EXPECT_EQ(s.protocolVersion, 9u);
    EXPECT_TRUE(s.closeAfterPrelude);
    EXPECT_TRUE(s.refuse);
    EXPECT_TRUE(s.loginError);
    EXPECT_EQ(s.loginErrorCode, 8224u);
    EXPECT_EQ(s.redirect, "host:1/db");
    EXPECT_EQ(s.redirectPort, 5002u);
    EXPECT_TRUE(s.tlsDemand);
    EXPECT_TRUE(s.tlsFlag);
    EXPECT_TRUE(s.noCompression);
    EXPECT_EQ(s.delayMs, 250u);
    EXPECT_TRUE(s.hold);
    EXPECT_TRUE(s.partial);
    EXPECT_EQ(s.chunkSize, 100u);
    EXPECT_EQ(s.progressSteps, 4u);
    EXPECT_TRUE(s.compressReplies);
    EXPECT_EQ(s.uploadCodes, (std::set<uint32_t>{500, 501}));
    EXPECT_TRUE(s.notify);
    EXPECT_TRUE(s.notifyAll);
    EXPECT_TRUE(s.instantMessages);
    EXPECT_EQ(s.closeAt, 1u);
    EXPECT_EQ(s.killAt, 3u);
    EXPECT_EQ(s.dropAt, 2u);
    EXPECT_TRUE(s.stallLogin);
    EXPECT_EQ(s.stallItemAt, 4u);
    EXPECT_EQ(s.stallGapAt, 1u);
    EXPECT_EQ(s.silentAt, 6u);
    EXPECT_EQ(s.stallNode, 100.0);
    EXPECT_EQ(s.kerberos, "vuro/host@R");
    EXPECT_TRUE(s.kerberosNoReply);
    EXPECT_EQ(s.httpPort, 8080u);

    testserver::Scenarios plain;
    testserver::parseScenarios("login-error", plain);
    EXPECT_TRUE(plain.loginError);
    EXPECT_FALSE(plain.loginErrorCode);
}

TEST(TestServerScenarioParsing, MistakesAreRejectedWithTheirName)
{
    const struct {
        const char* list;
        const char* message;
    } cases[] = {
        {"nosuch", "unknown scenario nosuch"},
        {"delay", "scenario delay needs a value (delay=...)"},
        {"delay=abc", "scenario delay needs a number, not \"abc\""},
        {"delay=0", "scenario delay needs a number, not \"0\""},
        {"close=0", "scenario close needs a number, not \"0\""},
        {"version=-1", "scenario version needs a number, not \"-1\""},
        {"redirect-port=70000", "scenario redirect-port needs a port number"},
        {"redirect=", "scenario redirect needs a target"},
        {"kerberos=", "scenario kerberos needs a service text"},
        {"http-port=65536", "scenario http-port needs a port number"},
        {"agents=slow", "scenario agents needs ansi, utf8, never-answer, bad-signature or close, not \"slow\""},
        {"agents", "scenario agents needs a value (agents=...)"},
        {"refuse=1", "scenario refuse takes no value"},
        {"", "empty scenario name"},
        {"hold,,partial", "empty scenario name"},
        {"hold,", "empty scenario name"},
    };
    for (const auto& c : cases) {
        testserver::Scenarios s;
        try {
            testserver::parseScenarios(c.list, s);
            ADD_FAILURE() << "accepted: " << c.list;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), c.message) << c.list;
        }
    }
}

// ---------------------------------------------------------------- login

TEST(TestServerScenarios, OtherProtocolVersionInTheAgentPrelude)
{
    auto server = startWith("version=9");
    WireClient c(server->port());
    c.send(clientPrelude());
    EXPECT_EQ(toHex(c.readBytes(14)), toHex(hex("C9 06 74 69 6F 00 01 00 07 04 09 00 00 00")));
    EXPECT_TRUE(c.atEof());
    EXPECT_EQ(server->logLinesOf(1).back(), "event version-mismatch");
}

TEST(TestServerScenarios, CloseAfterPreludeClosesEveryConnection)
{
    auto server = startWith("close-after-prelude");
    for (int attempt = 0; attempt < 3; ++attempt) {
        WireClient c(server->port());
        c.send(clientPrelude());
        EXPECT_EQ(toHex(c.readBytes(14)), toHex(hex("C9 06 74 69 6F 00 01 00 07 04 0A 00 00 00")));
        EXPECT_TRUE(c.atEof()) << "attempt " << attempt;
    }
    const auto log = server->logLines();
    EXPECT_EQ(std::count(log.begin(), log.end(), "1 event close-after-prelude"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "3 event close-after-prelude"), 1);
}

TEST(TestServerScenarios, RefusalComesInsteadOfTheChallenge)
{
    auto server = startWith("refuse");
    WireClient c(server->port());
    c.send(clientPrelude());
    const auto items = c.readUntil(11);
    EXPECT_EQ(items.back().payload, cp1251("Вход в систему запрещен"));
    for (const Item& i : items)
        EXPECT_TRUE(i.tag != 22 && i.tag != 24) << "no challenge";
    EXPECT_TRUE(c.atEof());
}

TEST(TestServerScenarios, LoginErrorWithAndWithoutACode)
{
    {
        auto server = startWith("login-error=777");
        WireClient c(server->port());
        c.send(clientPrelude());
        const auto items = c.readUntil(13);
        ASSERT_GE(items.size(), 2u);
        const Item& code = items[items.size() - 2];
        EXPECT_EQ(code.tag, 101);
        EXPECT_EQ(toHex(code.payload), "09 03 00 00");
        EXPECT_EQ(items.back().payload, cp1251("Ошибка входа в систему"));
        EXPECT_TRUE(c.atEof());
    }
    {
        auto server = startWith("login-error");
        WireClient c(server->port());
        c.send(clientPrelude());
        const auto items = c.readUntil(13);
        for (const Item& i : items)
            EXPECT_NE(i.tag, 101);
        EXPECT_EQ(items.back().payload, cp1251("Ошибка входа в систему"));
        EXPECT_TRUE(c.atEof());
    }
}

TEST(TestServerScenarios, RedirectToAnotherDatabaseHappensOnce)
{
    auto server = startWith("redirect=127.0.0.1:5001/other");
    {
        WireClient c(server->port());
        c.send(clientPrelude());
        const auto items = c.readUntil(107);
        EXPECT_EQ(items.back().payload, "127.0.0.1:5001/other");
        EXPECT_TRUE(c.atEof());
    }
    {
        // The client comes back asking for the database it was sent to.
        WireClient c(server->port());
        PreludeOptions o;
        o.database = "other";
        const LoginResult r = login(c, "admin", "admin", o);
        ASSERT_FALSE(r.afterAnswer.empty());
        EXPECT_EQ(r.afterAnswer[0].tag, 10);
    }
    EXPECT_EQ(server->logLinesOf(1).back(), "event redirect 127.0.0.1:5001/other");
}

TEST(TestServerScenarios, RedirectWithoutDatabaseHappensEveryTime)
{
    auto server = startWith("redirect=localhost:5002");
    for (int attempt = 0; attempt < 2; ++attempt) {
        WireClient c(server->port());
        c.send(clientPrelude());
        EXPECT_EQ(c.readUntil(107).back().payload, "localhost:5002");
        EXPECT_TRUE(c.atEof());
    }
}

TEST(TestServerScenarios, RedirectToAPortLeadsToAnotherServer)
{
    ServerProcess target({"--fixtures", demoFixtures()});
    auto server = startWith("redirect-port=" + std::to_string(target.port()));
    uint16_t port = server->port();
    {
        WireClient c(port);
        c.send(clientPrelude());
        const auto items = c.readUntil(14);
        ASSERT_EQ(items.back().payload.size(), 4u);
        port = static_cast<uint16_t>(readU32(items.back().payload));
        EXPECT_TRUE(c.atEof());
    }
    EXPECT_EQ(port, target.port());
    WireClient c(port);
    loginOk(c);
}

TEST(TestServerScenarios, TlsFlagIsSentDuringTheLogin)
{
    auto server = startWith("tls-flag");
    WireClient c(server->port());
    const LoginResult r = login(c, "admin", "admin");
    auto flags = std::find_if(r.beforeChallenge.begin(), r.beforeChallenge.end(),
                              [](const Item& i) { return i.tag == 120; });
    ASSERT_NE(flags, r.beforeChallenge.end());
    EXPECT_EQ(toHex(flags->payload), "08 00 00 00");
    ASSERT_FALSE(r.afterAnswer.empty());
    EXPECT_EQ(r.afterAnswer[0].tag, 10) << "the login goes on in the clear";
}

TEST(TestServerScenarios, NoCompressionRefusesCompressedBodies)
{
    auto server = startWith("nocompress");
    WireClient c(server->port());
    const LoginResult r = login(c, "admin", "admin");
    auto caps = std::find_if(r.beforeChallenge.begin(), r.beforeChallenge.end(),
                             [](const Item& i) { return i.tag == 31; });
    ASSERT_NE(caps, r.beforeChallenge.end());
    EXPECT_EQ(toHex(caps->payload), "00 00 00 00");
    c.send(hex("01 14") + u32le(1) + u32le(1) + f64le(101) + u32le(0) + hex("56 08 78 9C 03 00 00 00 00 01"));
    EXPECT_TRUE(c.atEof());
    EXPECT_EQ(server->logLinesOf(1).back(),
              "event protocol-error compressed body sent to a server that does not accept it");
}

// ---------------------------------------------------------------- replies

class TestServerReplyScenarios : public ::testing::Test {
protected:
    void start(const std::string& scenarios)
    {
        server = startWith(scenarios);
        client = std::make_unique<WireClient>(server->port());
        loginOk(*client);
    }
    std::unique_ptr<ServerProcess> server;
    std::unique_ptr<WireClient> client;
};

TEST_F(TestServerReplyScenarios, DelayedReplyComesAfterThePong)
{
    start("delay=300");
    const auto sent = std::chrono::steady_clock::now();
    client->send(requestFrame(5, 10, 101) + hex("06 00"));
    auto first = client->readItem();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->tag, 103) << "the pong is not delayed";
    const Reply r = readReply(*client);
    const auto waited = std::chrono::steady_clock::now() - sent;
    EXPECT_EQ(r.id, 5u);
    EXPECT_EQ(r.data, fixtureFile("101.content"));
    EXPECT_GE(waited, std::chrono::milliseconds(300));
}

TEST_F(TestServerReplyScenarios, HeldReplyIsDroppedByACancel)
{
    start("hold");
    client->send(requestFrame(5, 10, 101) + hex("0F 04 05 00 00 00 06 00"));
    auto first = client->readItem();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->tag, 103) << "nothing but the pong";
    client.reset();
    const auto log = server->logLinesOf(1);
    EXPECT_TRUE(contains(log, "15 cancel id=5"));
    EXPECT_TRUE(contains(log, "event cancelled id=5"));
    EXPECT_EQ(log.back(), "event eof");
}

TEST_F(TestServerReplyScenarios, HeldRequestsMakeTheEndOfStreamReportThem)
{
    start("hold");
    client->send(requestFrame(5, 10, 101) + requestFrame(6, 1, 101) + hex("06 00"));
    ASSERT_EQ(client->readItem()->tag, 103);
    client.reset();
    EXPECT_EQ(server->logLinesOf(1).back(), "event eof pending=2");
}

TEST_F(TestServerReplyScenarios, SecondRequestUnderAnAwaitedIdClosesTheConnection)
{
    start("hold");
    client->send(requestFrame(5, 10, 101) + requestFrame(5, 1, 101));
    EXPECT_TRUE(client->atEof());
    EXPECT_EQ(server->logLinesOf(1).back(), "event protocol-error request id 5 is already awaiting its reply");
}

TEST_F(TestServerReplyScenarios, PartialReplyFlagsItsFirstPiece)
{
    start("partial");
    const std::string content = fixtureFile("101.content");
    client->send(requestFrame(5, 10, 101));
    const Reply r = readReply(*client);
    EXPECT_EQ(r.flags, (std::vector<uint32_t>{2, 0}));
    ASSERT_EQ(r.pieces.size(), 2u);
    EXPECT_EQ(r.pieces[0].payload, content.substr(0, content.size() / 2));
    EXPECT_EQ(r.data, content);
}

TEST_F(TestServerReplyScenarios, PartialWithDelayHoldsBackTheRest)
{
    start("partial,delay=300");
    const std::string content = fixtureFile("101.content");
    client->send(requestFrame(5, 10, 101) + hex("06 00"));
    std::vector<uint8_t> tags;
    for (int i = 0; i < 6; ++i) {
        auto item = client->readItem();
        ASSERT_TRUE(item);
        tags.push_back(item->tag);
    }
    EXPECT_EQ(tags, (std::vector<uint8_t>{2, 3, 103, 2, 3, 4}));
}

TEST_F(TestServerReplyScenarios, ChunkedReplyComesInPiecesOfTheGivenSize)
{
    start("chunked=1000");
    client->send(requestFrame(5, 10, 102));
    const Reply r = readReply(*client);
    ASSERT_EQ(r.pieces.size(), 6u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(r.pieces[i].payload.size(), 1000u);
    EXPECT_EQ(r.pieces[5].payload.size(), 546u);
    EXPECT_EQ(r.flags, std::vector<uint32_t>(6, 0));
    EXPECT_EQ(r.data, fixtureFile("102.content"));
}

TEST_F(TestServerReplyScenarios, ProgressRecordsPrecedeTheReply)
{
    start("progress=3");
    client->send(requestFrame(5, 10, 101));
    const Reply r = readReply(*client);
    EXPECT_EQ(r.data, fixtureFile("101.content"));
    ASSERT_EQ(r.progress.size(), 3u);
    EXPECT_EQ(toHex(r.progress[0].payload),
              toHex(item(1, cp1251("Выполнение запроса 10")) + hex("04 04 00 00 00 00 05 04 03 00 00 00")
                    + item(3, cp1251("Шаг 1 из 3")) + hex("06 04 01 00 00 00")));
    EXPECT_EQ(toHex(r.progress[1].payload), toHex(item(3, cp1251("Шаг 2 из 3")) + hex("06 04 02 00 00 00")));
    EXPECT_EQ(toHex(r.progress[2].payload), toHex(item(3, cp1251("Шаг 3 из 3")) + hex("06 04 03 00 00 00")
                                                  + item(14, cp1251("Запрос выполнен"))));
}

TEST_F(TestServerReplyScenarios, ProgressFramesNameTheirRequest)
{
    start("progress=1");
    client->send(requestFrame(77, 13, 101));
    auto header = client->readItem();
    ASSERT_TRUE(header);
    EXPECT_EQ(header->tag, 18);
    EXPECT_EQ(readU32(header->payload, 0), 77u);
    EXPECT_EQ(readU32(header->payload, 4), 13u);
}

TEST_F(TestServerReplyScenarios, LongReplyDataIsCompressed)
{
    start("zreply");
    client->send(requestFrame(5, 10, 102) + requestFrame(6, 10, 103));
    const Reply big = readReply(*client);
    ASSERT_EQ(big.pieces.size(), 1u);
    EXPECT_EQ(big.pieces[0].tag, 86);
    EXPECT_LT(big.pieces[0].payload.size(), 5546u);
    EXPECT_EQ(big.data, fixtureFile("102.content"));
    const Reply small = readReply(*client);
    ASSERT_EQ(small.pieces.size(), 1u);
    EXPECT_EQ(small.pieces[0].tag, 3) << "the script's 130 bytes stay plain";
}

TEST_F(TestServerReplyScenarios, ChangeNotificationsFollowTheReply)
{
    start("notify,notify-all");
    client->send(requestFrame(5, 10, 101));
    readReply(*client);
    auto node = client->readItem();
    ASSERT_TRUE(node);
    EXPECT_EQ(node->tag, 58);
    EXPECT_EQ(toHex(node->payload), toHex(hex("03 08") + f64le(101)));
    auto all = client->readItem();
    ASSERT_TRUE(all);
    EXPECT_EQ(all->tag, 58);
    EXPECT_EQ(toHex(all->payload), "05 00");

    // A request about no node brings only the refresh of everything.
    client->send(requestFrame(6, 999, 0) + hex("06 00"));
    EXPECT_TRUE(readReply(*client).failed);
    std::vector<Item> rest;
    rest.push_back(*client->readItem());
    rest.push_back(*client->readItem());
    EXPECT_EQ(tagsOf(rest), (std::vector<uint8_t>{58, 103}));
}

TEST_F(TestServerReplyScenarios, InstantMessagesFollowLoginOk)
{
    start("im");
    client->send(hex("06 00"));
    auto message = client->readItem();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->tag, 63);
    EXPECT_EQ(message->payload, vuro_test::TempDir::read(demoFixtures() + "/messages/01-welcome.tag"));
    auto second = client->readItem();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->tag, 63) << "the files come in name order";
    EXPECT_EQ(second->payload, vuro_test::TempDir::read(demoFixtures() + "/messages/02-notification.tag"));
    EXPECT_EQ(client->readItem()->tag, 103);
}

TEST_F(TestServerReplyScenarios, CloseItemAfterTheNamedRequest)
{
    start("close=2");
    client->send(requestFrame(1, 10, 101));
    EXPECT_FALSE(readReply(*client).failed);
    client->send(requestFrame(2, 10, 101));
    EXPECT_EQ(readReply(*client).data, fixtureFile("101.content"));
    auto close = client->readItem();
    ASSERT_TRUE(close);
    EXPECT_EQ(close->tag, 16);
    EXPECT_EQ(close->payload, "");
    EXPECT_TRUE(client->atEof());
    EXPECT_EQ(server->logLinesOf(1).back(), "event close-item");
}

TEST_F(TestServerReplyScenarios, KillItemEndsTheSession)
{
    start("kill");
    client->send(requestFrame(1, 1, 101));
    readReply(*client);
    auto kill = client->readItem();
    ASSERT_TRUE(kill);
    EXPECT_EQ(kill->tag, 72);
    EXPECT_TRUE(client->atEof());
}

TEST_F(TestServerReplyScenarios, CloseWhileHoldingClosesAtOnce)
{
    start("hold,close");
    client->send(requestFrame(1, 1, 101));
    auto close = client->readItem();
    ASSERT_TRUE(close);
    EXPECT_EQ(close->tag, 16);
    EXPECT_TRUE(client->atEof());
}

TEST_F(TestServerReplyScenarios, DropCutsTheLinkOnceWithRepliesPending)
{
    start("delay=10000,drop=2");
    client->send(requestFrame(1, 10, 101));
    client->send(requestFrame(2, 10, 101));
    EXPECT_TRUE(client->atEof()) << "no reply, not even the first one";
    client = std::make_unique<WireClient>(server->port());
    loginOk(*client);
    const auto log = server->logLinesOf(1);
    EXPECT_EQ(log.back(), "event drop pending=2");
}

TEST_F(TestServerReplyScenarios, DropCountsRequestsOfTheWholeRun)
{
    start("drop=2");
    client->send(requestFrame(1, 10, 101));
    EXPECT_EQ(readReply(*client).data, fixtureFile("101.content"));
    client = std::make_unique<WireClient>(server->port());
    loginOk(*client);
    client->send(requestFrame(2, 10, 101));
    EXPECT_TRUE(client->atEof());
    client = std::make_unique<WireClient>(server->port());
    loginOk(*client);
    client->send(requestFrame(3, 10, 101));
    EXPECT_EQ(readReply(*client).data, fixtureFile("101.content")) << "the link is cut once";
}

// The stalls stop a reply at a chosen byte and then send nothing more, pongs
// included, keeping the connection open; a new connection is served. (The
// silence is watched for a moment of real time.)
TEST_F(TestServerReplyScenarios, StallsStopTheReplyAndKeepTheLinkOpen)
{
    const std::string data = fixtureFile("103.content");
    ASSERT_LE(data.size(), 240u) << "the fixture's data item must have a short header";
    const size_t header = 46;
    const size_t dataItem = 2 + data.size();
    struct Row {
        const char* scenario;
        size_t sent;
        const char* event;
    } rows[] = {
        {"stall-gap", header, "event stall-gap id=1 sent 46 of "},
        {"stall-item", header + dataItem / 2, "event stall-item id=1 sent "},
        {"silent", 0, "event silent pending=1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.scenario);
        start(row.scenario);
        client->send(requestFrame(1, 10, 103) + hex("06 00"));
        bool ended = false;
        const std::string got = client->takeArrived(300, ended);
        EXPECT_FALSE(ended);
        ASSERT_EQ(got.size(), row.sent);
        if (row.sent != 0) {
            EXPECT_EQ(got.substr(0, 2), hex("02 2C"));
            EXPECT_EQ(got.substr(header), (hex("03") + char(data.size()) + data).substr(0, row.sent - header));
        }
        WireClient again(server->port());
        loginOk(again);
        again.send(requestFrame(2, 10, 103));
        EXPECT_EQ(readReply(again).data, data) << "the stall acts once";
        const auto log = server->logLinesOf(1);
        bool told = false;
        for (const std::string& line : log)
            told = told || line.rfind(row.event, 0) == 0;
        EXPECT_TRUE(told) << row.event;
    }
}

// With a stall node, the stalls count only the requests about that node.
TEST_F(TestServerReplyScenarios, AStallNodeCountsOnlyItsOwnRequests)
{
    start("stall-gap=2,stall-node=101");
    client->send(requestFrame(1, 10, 102));
    client->send(requestFrame(2, 10, 101));
    client->send(requestFrame(3, 10, 102));
    EXPECT_EQ(readReply(*client).id, 1u);
    EXPECT_EQ(readReply(*client).id, 2u);
    EXPECT_EQ(readReply(*client).id, 3u);
    client->send(requestFrame(4, 10, 101) + hex("06 00"));
    bool ended = false;
    EXPECT_EQ(client->takeArrived(300, ended).size(), 46u) << "the second request about node 101 stops";
    EXPECT_FALSE(ended);
}

TEST(TestServerScenarios, StallLoginStopsTheAgentPreludeInsideItsVersion)
{
    auto server = startWith("stall-login");
    WireClient c(server->port());
    c.send(clientPrelude());
    bool ended = false;
    const std::string got = c.takeArrived(300, ended);
    EXPECT_FALSE(ended);
    // The signature whole, then three bytes of item 7 (07 04 0A 00 00 00).
    EXPECT_EQ(got, hex("C9 06 74 69 6F 00 01 00 07 04 0A"));
    EXPECT_TRUE(contains(server->logLinesOf(1), "event stall-login"));
}

TEST_F(TestServerReplyScenarios, UploadIsAnsweredWithItsReceipt)
{
    start("upload=500");
    client->send(requestFrame(9, 500, 0, hex("01 04 07 00 00 00")));
    client->send(hex("58 04 09 00 00 00") + item(3, "abc") + hex("58 04 09 00 00 00") + item(3, "defg")
                 + hex("58 04 09 00 00 00 59 00"));
    const Reply r = readReply(*client);
    EXPECT_EQ(r.id, 9u);
    EXPECT_EQ(r.code, 500u);
    const std::string data = "abcdefg";
    const uint32_t sum = static_cast<uint32_t>(
        adler32(adler32(0, Z_NULL, 0), reinterpret_cast<const Bytef*>(data.data()), data.size()));
    EXPECT_EQ(toHex(r.data), toHex(hex("01 04 07 00 00 00 02 04 02 00 00 00 03 04") + u32le(sum)));
    client.reset();
    const auto log = server->logLinesOf(1);
    const std::vector<std::string> expectedTail = {"88 chunk-for id=9", "3 chunk 3",         "88 chunk-for id=9",
                                                   "3 chunk 4",         "88 chunk-for id=9", "89 chunk-end empty",
                                                   "event eof"};
    ASSERT_GE(log.size(), expectedTail.size());
    EXPECT_EQ(std::vector<std::string>(log.end() - expectedTail.size(), log.end()), expectedTail);
}

TEST_F(TestServerReplyScenarios, CancelledUploadIgnoresItsLateChunks)
{
    start("upload=500");
    client->send(requestFrame(9, 500, 0) + hex("0F 04 09 00 00 00") + hex("58 04 09 00 00 00") + item(3, "abc")
                 + hex("06 00"));
    EXPECT_EQ(client->readItem()->tag, 103);
    client.reset();
    const auto log = server->logLinesOf(1);
    EXPECT_TRUE(contains(log, "event cancelled id=9"));
    EXPECT_TRUE(contains(log, "event chunk-ignored id=9"));
}

TEST_F(TestServerReplyScenarios, EmptyUploadEndsAtOnce)
{
    start("upload=500");
    client->send(requestFrame(9, 500, 0) + hex("58 04 09 00 00 00 59 00"));
    const Reply r = readReply(*client);
    EXPECT_EQ(toHex(r.data), toHex(hex("01 04 00 00 00 00 02 04 00 00 00 00 03 04 01 00 00 00")));
}

} // namespace
} // namespace testserver_test
