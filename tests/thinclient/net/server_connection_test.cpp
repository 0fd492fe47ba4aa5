// The connection object without a server: addresses and texts, states and
// their counters, errors, the connect parameters and rebalancing.
#include <gtest/gtest.h>

#include <new>
#include <string>

#include "adt/adt_exception.h"
#include "adt/adt_socket.h"
#include "common/session_data.h"
#include "net_test_support.h"
#include "thinclient/core/connection_params.h"
#include "thinclient/core/connection_services.h"
#include "thinclient/core/request_queue.h"
#include "thinclient/core/shell_services.h"

namespace net_test {
namespace {

struct ServerNameCase {
    const char* text;
    const char* server;
    const char* host;
    const char* database;
};

class ParseServerName : public ::testing::TestWithParam<ServerNameCase> {};

TEST_P(ParseServerName, SplitsHostPortAndDatabase)
{
    adt::LongString server, host, database;
    ServerConnection::ParseServerName(GetParam().text, server, host, database);
    EXPECT_STREQ(server.c_str(), GetParam().server);
    EXPECT_STREQ(host.c_str(), GetParam().host);
    EXPECT_STREQ(database.c_str(), GetParam().database);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseServerName,
    ::testing::Values(ServerNameCase{"app.example:5001", "app.example:5001", "app.example", ""},
                      ServerNameCase{"  app-1.example_x ", "app-1.example_x", "app-1.example_x", ""},
                      ServerNameCase{"tcp://srv:6000/base", "tcp", "tcp", "/srv:6000/base"},
                      ServerNameCase{"\"srv\":6000/base one", "srv:6000", "srv", "base one"},
                      ServerNameCase{"srv/base", "srv", "srv", "base"},
                      ServerNameCase{"srv :x1 rest/db", "srv:x1", "srv", "db"},
                      ServerNameCase{"", "", "", ""},
                      // Windows-1251 letters count as letters ("сервер").
                      ServerNameCase{"\xF1\xE5\xF0\xE2\xE5\xF0:7", "\xF1\xE5\xF0\xE2\xE5\xF0:7",
                                     "\xF1\xE5\xF0\xE2\xE5\xF0", ""}));

struct ConnectionInfoCase {
    const char* currentServer;
    const char* user;
    const char* explicitKey;
    const char* host;
    uint16_t port;
    const char* parsedUser;
    const char* keyName;
};

class ParseConnectionInfo : public ConnectionFixture, public ::testing::WithParamInterface<ConnectionInfoCase> {};

TEST_P(ParseConnectionInfo, TakesHostPortUserAndKey)
{
    const ConnectionInfoCase& c = GetParam();
    core::defaultServerPort = 5001;
    core::explicitAuthorizedKey = c.explicitKey;
    ServerConnection& connection = makeConnection();
    connection._info.currentServer = c.currentServer;
    connection._info.user = c.user;
    connection.parseConnectionInfo();
    EXPECT_STREQ(connection._info.host.c_str(), c.host);
    EXPECT_EQ(connection._info.port, c.port);
    EXPECT_STREQ(connection._info.user.c_str(), c.parsedUser);
    EXPECT_STREQ(connection._info.keyName.c_str(), c.keyName);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseConnectionInfo,
    ::testing::Values(ConnectionInfoCase{"srv", "anna", "", "srv", 5001, "anna", ""},
                      ConnectionInfoCase{"srv:0", "anna", "", "srv", 5001, "anna", ""},
                      ConnectionInfoCase{"srv:6000", "anna", "", "srv", 6000, "anna", ""},
                      ConnectionInfoCase{"srv:6000", "anna/annakey", "", "srv", 6000, "anna", "annakey"},
                      ConnectionInfoCase{"srv:6000", "anna/anna", "cmdkey", "srv", 6000, "anna", "cmdkey"},
                      ConnectionInfoCase{"srv:6000", "anna/anna", "", "srv", 6000, "anna", ""},
                      ConnectionInfoCase{"srv", "anna", "cmdkey", "srv", 5001, "anna", "cmdkey"}));

TEST_F(ConnectionFixture, AddressOfAProxyWithoutPortUsesTheProxyPort)
{
    ServerConnection& connection = makeConnection();
    adt::SocketAddress address;
    connection._info.proxyAddress = "127.0.0.1";
    connection.getAddressToConnect(address);
    EXPECT_EQ(address.address, 16777343u);
    EXPECT_EQ(address.port, 3128);
    connection._info.proxyAddress = "127.0.0.1:8080";
    connection.getAddressToConnect(address);
    EXPECT_EQ(address.port, 8080);

    connection._info.proxyAddress.Clear();
    connection._info.currentServer = "127.0.0.1:9";
    connection._info.port = 7000;
    connection.getAddressToConnect(address);
    EXPECT_EQ(address.port, 7000);
}

TEST(ConnectionTexts, AttemptDescriptionAndConnectionTime)
{
    ConnectionInfo info;
    info.user = "anna";
    info.server = "srv:6000";
    info.port = 6000;
    info.currentDatabase = "base";
    adt::SocketAddress address;
    address.address = 0x1401A8C0; // 192.168.1.20
    adt::StringBuffer out;
    ServerConnection::ConnectionInfoToStr(info, address, out);
    EXPECT_STREQ(out.c_str(), "anna@192.168.1.20[srv:6000]:6000/base");

    vuro_test::LogCapture log;
    ServerConnection::LogConnectionTime("LoginOK", 12034);
    ServerConnection::LogConnectionTime("Redirecting", 7);
    EXPECT_TRUE(log.contains(adt::LogInfo, "connectToServer: LoginOK (connection time: 12.34sec)"));
    EXPECT_TRUE(log.contains(adt::LogInfo, "connectToServer: Redirecting (connection time: 0.7sec)"));
}

TEST(ConnectionTexts, StateTextsForTheLoginScreen)
{
    const char* expected[] = {"Не соединено", "Инициализация соединения", "Поиск хоста", "Соединение", "Авторизация",
                              "Подключено", "Ошибка", "Ошибка", "Прокси соединение", "Подготовка к соединению"};
    for (int state = 0; state < 10; ++state)
        EXPECT_STREQ(getConnectionStateText(state), expected[state]) << state;
    EXPECT_STREQ(getConnectionStateText(10), "");
    EXPECT_STREQ(getConnectionStateText(-1), "");
}

TEST_F(ConnectionFixture, ConstructionRegistersAndDestructionClearsTheGlobal)
{
    ServerConnection& connection = makeConnection();
    EXPECT_EQ(serverConnection, &connection);
    EXPECT_EQ(connection.getConnectionState(), CS_CLOSED);
    EXPECT_EQ(connection._sendingTask.state, MainLoopIteration::Running);
    EXPECT_EQ(connection._receivingTask.state, MainLoopIteration::Running);
    EXPECT_EQ(connection._sendingTask._connection, &connection);
    // The request layer reaches the connection through the installed hooks.
    EXPECT_TRUE(core::flushServerConnection());
    serverConnectionHolder.free();
    EXPECT_EQ(serverConnection, nullptr);
    EXPECT_FALSE(core::flushServerConnection());
}

TEST_F(ConnectionFixture, EveryStateChangeIsCountedAndOnlyFiveIsActive)
{
    ServerConnection& connection = makeConnection();
    uint32_t before = connectionStateChangeNo;
    for (int state : {CS_INITIALIZING, CS_CONNECTED, CS_ERROR, CS_CONNECTED, CS_CONNECTED}) {
        connection.setConnectionState(state);
        EXPECT_EQ(core::connection_active, state == CS_CONNECTED);
    }
    EXPECT_EQ(connectionStateChangeNo, before + 5);
    uint32_t requests = connectToServerCount;
    EXPECT_TRUE(connection.reconnect());
    EXPECT_EQ(connection.getConnectionState(), CS_RECONNECT);
    EXPECT_EQ(connectToServerCount, requests + 1);
    connection.stop();
    EXPECT_EQ(connection.getConnectionState(), CS_CLOSED);
    EXPECT_EQ(connection.state, MainLoopIteration::Stopped);
}

TEST_F(ConnectionFixture, ErrorsFromExceptions)
{
    ServerConnection& connection = makeConnection();
    adt::LongString text, detail;
    uint32_t code = 0;

    connection.setError(adt::DetailedException("Сбой", "лишнее", "подробно"), 7);
    connection.getErrorMessage(text, detail, code);
    EXPECT_STREQ(text.c_str(), "Сбой");
    EXPECT_STREQ(detail.c_str(), "\nподробно\nлишнее");
    EXPECT_EQ(code, 7u);
    EXPECT_EQ(connection.getConnectionState(), CS_ERROR);

    connection.setError(std::bad_alloc(), 1);
    connection.getErrorMessage(text, detail, code);
    EXPECT_STREQ(text.c_str(), "Недостаточно памяти для выполнения операции");
    EXPECT_STREQ(detail.c_str(), "");

    connection.setError(adt::Exception("plain"), 0);
    connection.getErrorMessage(text, detail, code);
    EXPECT_STREQ(text.c_str(), "plain");
    EXPECT_EQ(code, 0u);
}

TEST_F(ConnectionFixture, KilledAfterTheServerSaysSoOrAfterRepeatedFailedLogins)
{
    ServerConnection& connection = makeConnection();
    connection._failedLogins = 9;
    EXPECT_FALSE(connection.isKilledByServer());
    connection._loginCount = 1;
    connection._failedLogins = 5;
    EXPECT_FALSE(connection.isKilledByServer());
    connection._failedLogins = 6;
    EXPECT_TRUE(connection.isKilledByServer());
    connection._failedLogins = 0;
    connection.setKilledByServer();
    EXPECT_TRUE(connection.isKilledByServer());
}

TEST_F(ConnectionFixture, ConnectTakesTheLoginScreensParameters)
{
    ServerConnection& connection = makeConnection();
    connection._info.proxyAuthScheme = PROXY_AUTH_DIGEST;
    connection._info.https = true;
    connection._info.httpPort = 80;
    core::ConnectionParams params;
    params.flags = core::ConnectionParams::OS_USER_LOGIN | core::ConnectionParams::FLAG_BIT_3 |
                   core::ConnectionParams::WANTS_COMPRESSION;
    params.server = "  сервер:6000/ignored";
    params.database = "база";
    params.user = "anna";
    params.password = "pw";
    params.clientVersion[0] = 5;
    params.clientVersion[2] = 77;
    params.proxyAddress = "proxy:8080";
    params.proxyUser = "pu";
    params.proxyPassword = "pp";
    uint32_t before = connectToServerCount;
    connection.connect(&params);
    EXPECT_EQ(connection.getConnectionState(), CS_RECONNECT);
    EXPECT_EQ(connectToServerCount, before + 1);
    // The server text is kept in Windows-1251, the host also as UTF-8.
    EXPECT_STREQ(connection._info.server.c_str(), "\xF1\xE5\xF0\xE2\xE5\xF0:6000");
    EXPECT_STREQ(stripServerHostName.c_str(), "сервер");
    EXPECT_STREQ(connection._info.database.c_str(), "база");
    EXPECT_STREQ(serverAgentName.c_str(), "база");
    EXPECT_STREQ(connection._info.user.c_str(), "anna");
    EXPECT_STREQ(connection._info.proxyAddress.c_str(), "proxy:8080");
    EXPECT_FALSE(connection._info.loginFlag25);
    EXPECT_TRUE(connection._info.osUserLogin);
    EXPECT_FALSE(connection._info.loginIsOsUser);
    EXPECT_TRUE(connection._info.flagBit3);
    EXPECT_TRUE(connection._info.clientWantsCompression);
    EXPECT_FALSE(connection._info.https);
    EXPECT_EQ(connection._info.httpPort, 0);
    EXPECT_EQ(connection._info.proxyAuthScheme, PROXY_AUTH_NONE);
    EXPECT_EQ(client_version[0], 5u);
    EXPECT_EQ(client_version[2], 77u);
}

TEST_F(ConnectionFixture, ReconnectStepsAreHeldWhileAReceiveIsOnTheStack)
{
    ServerConnection& connection = makeConnection();
    connection._info.server = "127.0.0.1:1";
    connection._receivingTask.working = true;
    connection.reconnect();
    frame();
    EXPECT_EQ(connection._stepVars.get(), nullptr);
    EXPECT_TRUE(log.contains(adt::LogInfo, "connectToServer: _receivingTask->isWorking"));
    EXPECT_EQ(connection.getConnectionState(), CS_RECONNECT);
}

class Rebalancing : public ConnectionFixture {
protected:
    void SetUp() override
    {
        ConnectionFixture::SetUp();
        ServerConnection& connection = makeConnection();
        connection.setConnectionState(CS_CONNECTED);
        connection._rebalancing = true;
        core::canRebalancingHeavyRequests = true;
    }

    std::unique_ptr<core::AutoRequest> heavyRequest()
    {
        auto request = makeRequest(28, 1);
        request->heavy = true;
        core::netActivityCmdOption = 0;
        request->asyncSend();
        return request;
    }
};

TEST_F(Rebalancing, HeavyRequestsMoveToTheSendQueueOnAHeavyConnection)
{
    isHeavyConnection = true;
    auto request = heavyRequest();
    EXPECT_TRUE(core::heavy_requests.contains(request.get()));
    connection()._rebalanceRequired = true;
    connection().rebalance();
    EXPECT_TRUE(core::requests_to_send.contains(request.get()));
    EXPECT_FALSE(connection()._rebalanceRequired);
    EXPECT_EQ(connection().getConnectionState(), CS_CONNECTED);
}

TEST_F(Rebalancing, HeavyRequestsOnAnOrdinaryConnectionReconnectWhenIdle)
{
    auto request = heavyRequest();
    connection().rebalance();
    EXPECT_FALSE(connection()._rebalanceRequired);
    EXPECT_EQ(connection().getConnectionState(), CS_RECONNECT);
    EXPECT_TRUE(core::heavy_requests.contains(request.get()));
}

TEST_F(Rebalancing, WaitsWhileRequestsAreInFlight)
{
    auto heavy = heavyRequest();
    auto ordinary = makeRequest(1, 1);
    ordinary->asyncSend();
    connection().rebalance();
    EXPECT_TRUE(connection()._rebalanceRequired);
    EXPECT_EQ(connection().getConnectionState(), CS_CONNECTED);
}

TEST_F(Rebalancing, WithoutServerConsentHeavyRequestsAreSentAsAnyOther)
{
    connection()._rebalancing = false;
    auto request = heavyRequest();
    connection().rebalance();
    EXPECT_TRUE(core::requests_to_send.contains(request.get()));
    EXPECT_EQ(connection().getConnectionState(), CS_CONNECTED);
}

} // namespace
} // namespace net_test
