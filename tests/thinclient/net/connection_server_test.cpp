// The connection end to end against the test application server, over real
// TCP on 127.0.0.1: login, requests and replies, the server's breaks and the
// connection's recovery.
#include <gtest/gtest.h>

#include <zlib.h>

#include <new>
#include <string>
#include <vector>

#include "adt/adt_socket.h"
#include "net_test_support.h"
#include "thinclient/core/assync_request.h"
#include "thinclient/core/chunk_fakes.h"
#include "thinclient/core/chunk_request.h"
#include "thinclient/core/chunk_queue.h"
#include "thinclient/core/connection_services.h"
#include "thinclient/core/mtd_node_content_cache.h"
#include "thinclient/core/request_queue.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/core/tools_services.h"

namespace net_test {
namespace {

using testserver_test::ServerProcess;

std::string demo(const std::string& path)
{
    return testserver_test::demoFixtures() + "/" + path;
}

std::string contentOf(const core::Request& request)
{
    return std::string(reinterpret_cast<const char*>(request.resultContent.Data()), request.resultContent.Size());
}

class ServerConnectionTest : public ConnectionFixture {
protected:
    void start(const std::vector<std::string>& scenarios = {}) { server = startServer(scenarios); }

};

struct Account {
    const char* user;
    const char* password;
    double id;
    const char* challenge;
};

class ServerLogin : public ServerConnectionTest, public ::testing::WithParamInterface<Account> {};

TEST_P(ServerLogin, ReachesTheLoggedInState)
{
    start();
    logInTo(*server, GetParam().user, GetParam().password);
    EXPECT_TRUE(core::connection_active);
    EXPECT_EQ(connection()._userId, GetParam().id);
    EXPECT_EQ(connection()._loginCount, 1);
    EXPECT_EQ(connection()._stream.readTimeout, 0xFFFFFFFFu);
    EXPECT_TRUE(log.contains(adt::LogInfo, "connectToServer: Connecting to: "));
    EXPECT_TRUE(log.contains(adt::LogInfo, "connectToServer: LoginOK (connection time: "));
    EXPECT_EQ(agent_address.port, server->port());
    EXPECT_EQ(client_address.address, agent_address.address);
    EXPECT_TRUE(logHas(receiveLog(*server), GetParam().challenge));
}

INSTANTIATE_TEST_SUITE_P(Accounts, ServerLogin,
                         ::testing::Values(Account{"admin", "admin", 1001, "event challenge sha256"},
                                           Account{"operator", "operator", 1002, "event challenge md5"},
                                           Account{"Иванов", "пароль", 1003, "event challenge sha256"}));

TEST_F(ServerConnectionTest, NodeInfoAndContentAreTheFixtureBytes)
{
    start();
    logInTo(*server);
    auto info = makeRequest(1, 100);
    auto content = makeRequest(10, 102);
    info->asyncSend();
    content->asyncSend();
    ASSERT_TRUE(complete(*content));
    ASSERT_TRUE(complete(*info));
    EXPECT_EQ(info->state, core::Request::COMPLETE_RESULT) << info->errorText.c_str();
    EXPECT_EQ(contentOf(*info), readFile(demo("nodes/100.info")));
    EXPECT_EQ(content->state, core::Request::COMPLETE_RESULT) << content->errorText.c_str();
    EXPECT_EQ(contentOf(*content), readFile(demo("nodes/102.content")));
    std::vector<std::string> lines = receiveLog(*server);
    EXPECT_TRUE(logHas(lines, "1 request id=" + std::to_string(info->serialNo) + " code=1 node=100 s=0"));
    EXPECT_TRUE(logHas(lines, "1 request id=" + std::to_string(content->serialNo) + " code=10 node=102 s=0"));
}

struct FailureCase {
    const char* name;
    uint32_t code;
    double node;
    const char* text;
    const char* detail;
};

class ServerFailures : public ServerConnectionTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ServerFailures, FailTheRequestWithTheServersTexts)
{
    const FailureCase& c = GetParam();
    start();
    logInTo(*server);
    auto request = makeRequest(c.code, c.node);
    ASSERT_TRUE(complete(*request));
    EXPECT_EQ(request->state, core::Request::ERROR_RESULT);
    EXPECT_STREQ(request->errorText.c_str(), c.text);
    EXPECT_STREQ(request->errorDetailing.c_str(), c.detail);
    EXPECT_EQ(connection().getConnectionState(), CS_CONNECTED);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ServerFailures,
    ::testing::Values(FailureCase{"UnknownNode", 1, 999999, "Узел не найден", ""},
                      FailureCase{"UnknownRequest", 4242, 0, "Неизвестный запрос", "Код запроса: 4242"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// Remembers every state it passed through, also those of one frame.
class RecordingRequest : public core::AutoRequest {
public:
    std::vector<int> states;

    void changeState(int state) override
    {
        states.push_back(state);
        core::AutoRequest::changeState(state);
    }
};

struct ReplyCase {
    const char* scenario;
    bool seesPartial;
};

class ServerReplies : public ServerConnectionTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(ServerReplies, ArriveWholeHoweverTheServerCutsThem)
{
    start({GetParam().scenario});
    logInTo(*server);
    RecordingRequest request;
    request.query.requestCode = 10;
    request.query.nodeId = 102;
    ASSERT_TRUE(complete(request));
    EXPECT_EQ(request.state, core::Request::COMPLETE_RESULT) << request.errorText.c_str();
    EXPECT_EQ(contentOf(request), readFile(demo("nodes/102.content")));
    std::vector<int> expected = {1, 2, 3, 5};
    if (GetParam().seesPartial)
        expected = {1, 2, 3, 4, 5};
    EXPECT_EQ(request.states, expected);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, ServerReplies,
                         ::testing::Values(ReplyCase{"partial", true}, ReplyCase{"chunked=700", false},
                                           ReplyCase{"zreply", false}, ReplyCase{"progress=5", false},
                                           ReplyCase{"delay=50", false}));

TEST_F(ServerConnectionTest, LargeBodiesGoCompressed)
{
    start();
    logInTo(*server);
    EXPECT_TRUE(connection()._info.serverAcceptsCompression);
    auto small = makeRequest(4242, 0, std::string(255, 'a'));
    auto large = makeRequest(4242, 0, std::string(256, 'a'));
    ASSERT_TRUE(complete(*small));
    ASSERT_TRUE(complete(*large));
    std::vector<std::string> lines = receiveLog(*server);
    EXPECT_TRUE(logHas(lines, "3 body 255 "));
    EXPECT_TRUE(logHas(lines, "86 zbody ")) << testing::PrintToString(lines);
    EXPECT_TRUE(logHas(lines, " raw 256 "));
}

TEST_F(ServerConnectionTest, DroppedLinkReconnectsAndResendsUnderANewId)
{
    start({"drop=1"});
    logInTo(*server);
    auto request = makeRequest(1, 100);
    ASSERT_TRUE(complete(*request));
    EXPECT_EQ(request->state, core::Request::COMPLETE_RESULT) << request->errorText.c_str();
    EXPECT_EQ(contentOf(*request), readFile(demo("nodes/100.info")));
    EXPECT_EQ(request->resendCount, 1);
    EXPECT_EQ(request->sendCount, 2);
    EXPECT_EQ(connection()._loginCount, 2);
    EXPECT_NE(request->query.requestId, request->serialNo);
    std::vector<std::string> lines = receiveLog(*server);
    EXPECT_TRUE(logHas(lines, "event drop pending=1"));
    EXPECT_TRUE(logHas(lines, "request id=" + std::to_string(request->serialNo) + " code=1 node=100"));
    EXPECT_TRUE(logHas(lines, "request id=" + std::to_string(request->query.requestId) + " code=1 node=100"));
    EXPECT_TRUE(log.contains(adt::LogInfo, "ServerConnection::cleanupRequests"));
}

TEST_F(ServerConnectionTest, ServerCloseReconnectsByItself)
{
    start({"close=1"});
    logInTo(*server);
    auto first = makeRequest(1, 100);
    ASSERT_TRUE(complete(*first));
    EXPECT_EQ(first->state, core::Request::COMPLETE_RESULT);
    ASSERT_TRUE(pump([&] { return connection()._loginCount == 2 && connection().getConnectionState() == CS_CONNECTED; }));
    auto second = makeRequest(1, 101);
    ASSERT_TRUE(complete(*second));
    EXPECT_EQ(contentOf(*second), readFile(demo("nodes/101.info")));
    EXPECT_FALSE(connection().isKilledByServer());
}

TEST_F(ServerConnectionTest, KilledSessionStaysClosed)
{
    start({"kill=1"});
    logInTo(*server);
    auto request = makeRequest(1, 100);
    ASSERT_TRUE(complete(*request));
    ASSERT_TRUE(pumpUntilState(CS_CLOSED));
    EXPECT_TRUE(connection().isKilledByServer());
    for (int i = 0; i < 20; ++i)
        frame();
    EXPECT_EQ(connection().getConnectionState(), CS_CLOSED);
    EXPECT_EQ(connection()._loginCount, 1);
}

TEST_F(ServerConnectionTest, SixthAttemptEndsTheSequenceAndFailsTheQueuedRequests)
{
    start({"close-after-prelude"});
    Login login;
    login.server = localServer(server->port());
    connectTo(login);
    auto queued = makeRequest(1, 100);
    queued->asyncSend();
    ASSERT_TRUE(pumpUntilState(CS_ERROR, 3000)) << log.text();
    EXPECT_EQ(errorCode(), 8256u);
    std::string expected = "Подключение к серверу невозможно[admin@127.0.0.1[" + localServer(server->port()) + "]:" +
                           std::to_string(server->port()) + "/demo]";
    EXPECT_EQ(errorText(), expected);
    EXPECT_FALSE(core::is_connection_possible);
    EXPECT_EQ(queued->state, core::Request::ERROR_RESULT);
    EXPECT_NE(std::string(queued->errorText.c_str()).find(expected), std::string::npos) << queued->errorText.c_str();
    EXPECT_TRUE(log.contains(adt::LogWarning, "connectToServer: Reconnect limit reached"));
    EXPECT_EQ(countLines(receiveLog(*server), "event close-after-prelude"), 5);

    // Refused at once while no connection is possible.
    auto late = makeRequest(1, 100);
    late->asyncSend();
    EXPECT_EQ(late->state, core::Request::ERROR_RESULT);
    EXPECT_STREQ(late->errorText.c_str(), "Подключение к серверу невозможно");

    // A new sequence counts from zero again.
    connection().reconnect();
    ASSERT_TRUE(pump([&] { return core::is_connection_possible; }));
    ASSERT_TRUE(pumpUntilState(CS_ERROR, 3000));
    EXPECT_EQ(countLines(receiveLog(*server), "event close-after-prelude"), 10);
}

TEST_F(ServerConnectionTest, ConnectAttemptsArePaced)
{
    start({"close-after-prelude"});
    Login login;
    login.server = localServer(server->port());
    connectTo(login);
    std::vector<int64_t> attempts;
    auto countAttempts = [&] {
        size_t n = 0;
        for (const auto& line : log.lines())
            n += line.text.rfind("connectToServer: Connecting to: ", 0) == 0;
        while (attempts.size() < n)
            attempts.push_back(clock.millis());
        return connection().getConnectionState() == CS_ERROR;
    };
    ASSERT_TRUE(pump(countAttempts, 3000));
    ASSERT_EQ(attempts.size(), 6u);
    for (size_t i = 1; i < attempts.size(); ++i)
        EXPECT_GE(attempts[i] - attempts[i - 1], 250) << i;
}

bool outOfMemory(const char*, adt::LongString&)
{
    throw std::bad_alloc();
}

TEST_F(ServerConnectionTest, ExhaustedMemoryDuringAStepIsTheConnectionError)
{
    start();
    static core::ToolsServices hooks;
    hooks.getNonEmptyRootFolder = outOfMemory;
    core::installToolsServices(&hooks);
    useTlsOverTcp = true;
    Login login;
    login.server = localServer(server->port());
    connectTo(login);
    ASSERT_TRUE(pumpUntilState(CS_ERROR));
    EXPECT_EQ(errorText().rfind("Network Error: Недостаточно памяти для выполнения операции\n", 0), 0u) << errorText();
    EXPECT_TRUE(log.contains(adt::LogError, "Network Error: Недостаточно памяти для выполнения операции"));
}

TEST_F(ServerConnectionTest, AnotherProtocolVersionIsRefused)
{
    start({"version=9"});
    Login login;
    login.server = localServer(server->port());
    connectTo(login);
    ASSERT_TRUE(pumpUntilState(CS_ERROR));
    EXPECT_EQ(errorCode(), 8193u);
    EXPECT_EQ(errorText(), "Несовпадение версий протокола взаимодействия клиента(10) и сервера(9)");
}

TEST_F(ServerConnectionTest, RefusedConnectEndsTheSequenceAtOnce)
{
    uint16_t port;
    {
        adt::ServerSocket probe(uint16_t(0));
        adt::SocketAddress address;
        probe.socket.GetLocalEndPoint(&address);
        port = address.port;
    }
    Login login;
    login.server = localServer(port);
    connectTo(login);
    ASSERT_TRUE(pumpUntilState(CS_ERROR));
    EXPECT_EQ(errorText(), "Невозможно установить соединение с сервером " + localServer(port));
    adt::LongString text, detail;
    uint32_t code = 1;
    connection().getErrorMessage(text, detail, code);
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(std::string(detail.c_str()).rfind("Connection refused at server (111): connect(handle=", 0), 0u)
        << detail.c_str();
    EXPECT_TRUE(log.contains(adt::LogInfo, "connectToServer: Connection failed (connection time: "));
    EXPECT_TRUE(log.contains(adt::LogError, "Network Error: Невозможно установить соединение с сервером"));
    EXPECT_EQ(connection()._connectAttempts, 1u);
    EXPECT_TRUE(core::is_connection_possible);
}

TEST_F(ServerConnectionTest, UnknownHostIsReportedByName)
{
    Login login;
    login.server = "no-such-host.invalid:5001";
    connectTo(login);
    ASSERT_TRUE(pumpUntilState(CS_ERROR));
    EXPECT_EQ(errorCode(), 11001u);
    EXPECT_EQ(errorText(), "Сервер по адресу \"no-such-host.invalid:5001\" не найден");
}

TEST_F(ServerConnectionTest, ServerTextWithoutPortUsesTheDefaultPort)
{
    start();
    core::defaultServerPort = server->port();
    Login login;
    login.server = " 127.0.0.1 ";
    connectTo(login);
    ASSERT_TRUE(pumpUntilState(CS_CONNECTED)) << errorText();
    EXPECT_STREQ(connection()._info.server.c_str(), "127.0.0.1");
    EXPECT_EQ(connection()._info.port, server->port());
}

TEST_F(ServerConnectionTest, InstantMessagesAreKeptForTheShell)
{
    start({"im"});
    logInTo(*server);
    ASSERT_TRUE(pump([&] { return !connection()._imMessages.IsEmpty(); }));
    ImMessage* message = connection().getImMessage();
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(message->data.Data()), message->data.Size()),
              readFile(demo("messages/01-welcome.tag")));
    delete message;
}

TEST_F(ServerConnectionTest, ChangeNotificationRefreshesTheNode)
{
    core::NodeContentCache cache(core::PlainNodeContent, false);
    start({"notify"});
    logInTo(*server);
    adt::MemoryBuffer content;
    ASSERT_EQ(cache.getContent(101, content, nullptr), 1);
    const core::NodeContentCache::Item* entry = cache.findItem(101);
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->stale);
    ASSERT_TRUE(pump([&] { return entry->state == 0 && entry->stale; }));
}

TEST_F(ServerConnectionTest, CancelledRequestIsToldToTheServer)
{
    // The cancel is a small frame right behind the request: without the
    // option Nagle's algorithm may hold it back until the server's delayed
    // acknowledgement, past the point where the test reads the server's log.
    core::nagleOffCmdOption = true;
    start({"hold"});
    logInTo(*server);
    auto request = makeRequest(10, 102);
    request->asyncSend();
    ASSERT_TRUE(pump([&] { return request->state == core::Request::SENT; }));
    uint32_t id = request->query.requestId;
    request->cancel("the user", nullptr, nullptr);
    EXPECT_EQ(request->state, core::Request::ERROR_RESULT);
    ASSERT_TRUE(pump([&] { return !core::canceled_requests.isValid(); }));
    std::vector<std::string> lines = receiveLog(*server);
    EXPECT_TRUE(logHas(lines, "15 cancel id=" + std::to_string(id)));
    EXPECT_TRUE(logHas(lines, "event cancelled id=" + std::to_string(id)));
}

// What an upload request does once it has been written: its data follows in
// chunks, then an empty chunk ends it.
class UploadRequest : public core::AutoRequest {
public:
    std::vector<std::string> pieces;

    void checkChunkSendings() override
    {
        for (const std::string& piece : pieces)
            core::chunks_to_send.add(new core::ChunkedRequestParam(query.requestId, piece.data(), piece.size()));
        core::chunks_to_send.add(new core::ChunkedRequestParam(query.requestId, nullptr, 0));
    }
};

TEST_F(ServerConnectionTest, ChunkedUploadReachesTheServerWhole)
{
    start({"upload=67"});
    logInTo(*server);
    UploadRequest request;
    request.query.requestCode = 67;
    request.pieces = {std::string(1000, 'x'), std::string(3000, 'y'), "z"};
    ASSERT_TRUE(complete(request));
    ASSERT_EQ(request.state, core::Request::COMPLETE_RESULT) << request.errorText.c_str();
    adt::TaggedBufferReader reader(request.resultContent);
    uint32_t bytes = 0, chunks = 0;
    reader.GetUint32(1, bytes);
    reader.GetUint32(2, chunks);
    EXPECT_EQ(bytes, 4001u);
    EXPECT_EQ(chunks, 3u);
    EXPECT_EQ(countLines(receiveLog(*server), "88 chunk-for id=" + std::to_string(request.query.requestId)), 4);
}

TEST_F(ServerConnectionTest, ContainerUploadReachesTheServerWhole)
{
    start({"upload=67"});
    logInTo(*server);
    const std::string x(1000, 'x'), y(3000, 'y');
    core_test::HeldRequest<core::AssyncRequest> held;
    core::AssyncRequest& request = *held;
    request.query.requestCode = 67;
    request.pendingContainer =
        core_test::container({core_test::piece(x), core_test::piece(y), core_test::piece("z")});
    ASSERT_TRUE(complete(request));
    ASSERT_EQ(request.state, core::Request::COMPLETE_RESULT) << request.errorText.c_str();
    const std::string whole = x + y + "z";
    const uint32_t adler = uint32_t(adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(whole.data()),
                                            uInt(whole.size())));
    adt::TaggedBufferReader reader(request.resultContent);
    uint32_t bytes = 0, chunks = 0, checksum = 0;
    reader.GetUint32(1, bytes);
    reader.GetUint32(2, chunks);
    reader.GetUint32(3, checksum);
    EXPECT_EQ(bytes, 4001u);
    EXPECT_EQ(chunks, 3u);
    EXPECT_EQ(checksum, adler);
    std::vector<std::string> lines = receiveLog(*server);
    const std::string id = std::to_string(request.query.requestId);
    EXPECT_EQ(countLines(lines, "88 chunk-for id=" + id), 4);
    EXPECT_EQ(countLines(lines, "3 chunk "), 3);
    EXPECT_EQ(countLines(lines, "89 chunk-end empty"), 1);
    EXPECT_FALSE(logHas(lines, "chunk-ignored"));
}

TEST_F(ServerConnectionTest, AFailingUploadIsCancelledAtTheServer)
{
    core::nagleOffCmdOption = true;
    start({"upload=67"});
    logInTo(*server);
    core_test::HeldRequest<core::AssyncRequest> held;
    core::AssyncRequest& request = *held;
    request.query.requestCode = 67;
    request.pendingContainer = core_test::container(
        {core_test::piece("1"), core_test::piece("2"), core_test::failure("Файл изменился", {}, "при чтении")});
    ASSERT_TRUE(complete(request));
    EXPECT_EQ(request.state, core::Request::ERROR_RESULT);
    EXPECT_EQ(std::string(request.errorText.c_str()), "Запрос прерван: Файл изменился");
    EXPECT_EQ(std::string(request.errorDetailing.c_str()), "при чтении");
    ASSERT_TRUE(pump([&] { return !core::canceled_requests.isValid(); }));
    std::vector<std::string> lines = receiveLog(*server);
    const std::string id = std::to_string(request.query.requestId);
    EXPECT_EQ(countLines(lines, "88 chunk-for id=" + id), 1);
    EXPECT_FALSE(logHas(lines, "89 chunk-end"));
    EXPECT_TRUE(logHas(lines, "15 cancel id=" + id));
    EXPECT_TRUE(logHas(lines, "event cancelled id=" + id));
}

TEST_F(ServerConnectionTest, StreamedReplyPiecesStayApart)
{
    start({"chunked=700"});
    logInTo(*server);
    const std::string content = readFile(demo("nodes/102.content"));
    ASSERT_GT(content.size(), 700u * 7);
    core_test::HeldRequest<core::ChunkRequest> held;
    core::ChunkRequest& request = *held;
    request.query.requestCode = 10;
    request.query.nodeId = 102;
    ASSERT_TRUE(complete(request));
    ASSERT_EQ(request.state, core::Request::COMPLETE_RESULT) << request.errorText.c_str();
    EXPECT_EQ(request.resultContent.Size(), 0u);
    EXPECT_EQ(request.pieceCount, int((content.size() + 699) / 700));
    std::string joined;
    while (request.hasChunk()) {
        core::IInputStream* piece = request.getChunk();
        char buf[1024];
        const int got = piece->read(buf, sizeof buf);
        EXPECT_GT(got, 0);
        EXPECT_LE(got, 700);
        joined.append(buf, size_t(got > 0 ? got : 0));
        EXPECT_EQ(piece->read(buf, sizeof buf), 0);
        piece->Release();
    }
    EXPECT_EQ(joined, content);
}

// Hands each piece on as it comes.
class PieceCollector : public core::IChunkReceiver {
public:
    void requestChunk(const void* data, unsigned size, adt::OwnedPtr<core::IError>&) override
    {
        pieces.emplace_back(static_cast<const char*>(data), size);
    }
    std::vector<std::string> pieces;
};

TEST_F(ServerConnectionTest, AReceiverGetsTheReplyPiecesAsTheyCome)
{
    start({"chunked=2000"});
    logInTo(*server);
    adt::SharedPtr<PieceCollector> collector(new PieceCollector);
    core_test::HeldRequest<core::AssyncRequest> held;
    core::AssyncRequest& request = *held;
    request.chunkReceiver = collector;
    request.query.requestCode = 10;
    request.query.nodeId = 102;
    ASSERT_TRUE(complete(request));
    ASSERT_EQ(request.state, core::Request::COMPLETE_RESULT) << request.errorText.c_str();
    EXPECT_EQ(request.resultContent.Size(), 0u);
    const std::string content = readFile(demo("nodes/102.content"));
    std::string joined;
    for (const std::string& piece : collector->pieces)
        joined += piece;
    EXPECT_EQ(joined, content);
    EXPECT_EQ(collector->pieces.size(), size_t(3));
}

TEST_F(ServerConnectionTest, LogoutAndCloseEndQuietly)
{
    start();
    logInTo(*server);
    auto request = makeRequest(1, 100);
    request->asyncSend();
    connection().logout();
    EXPECT_TRUE(connection().isLogouting());
    connection().close();
    EXPECT_EQ(connection().getConnectionState(), CS_CLOSED);
    EXPECT_EQ(connection()._sendingTask.state, MainLoopIteration::Stopped);
    EXPECT_EQ(connection()._receivingTask.state, MainLoopIteration::Stopped);
    // Whatever still waited fails as the IO iterations stop.
    EXPECT_EQ(request->state, core::Request::ERROR_RESULT);
    serverConnectionHolder.free();
    EXPECT_EQ(serverConnection, nullptr);
}

} // namespace
} // namespace net_test
