// The login dialogue end to end against the test application server: what
// the server receives, what the session data holds afterwards, and how each
// refusal ends.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "common/session_data.h"
#include "net_test_support.h"
#include "thinclient/core/login_services.h"
#include "thinclient/net/login_handshake.h"

namespace net_test {
namespace {

using testserver_test::ServerProcess;

class LoginServer : public ConnectionFixture {
protected:
    void SetUp() override
    {
        ConnectionFixture::SetUp();
        clientComputerName = "pc-7";
        clientComputerDomainName = "corp";
        clientComputerUserName = "ivan";
    }

    bool logIn(ServerProcess& server, const std::string& user, const std::string& password,
               const std::string& database = "demo")
    {
        Login login;
        login.server = localServer(server.port());
        login.user = user;
        login.password = password;
        login.database = database;
        connectTo(login);
        return pumpUntilState(CS_CONNECTED);
    }
};

TEST_F(LoginServer, ServerReceivesThePreludeInItsOrder)
{
    clock.setTimeZoneDelta(-19800);
    auto server = startServer();
    ASSERT_TRUE(logIn(*server, "admin", "admin")) << errorText() << "\n" << log.text();
    const std::vector<std::string> expected = {
        "201 signature",
        "7 u32 10",
        "30 u32 0",
        "78 u32 6",
        "97 f64 0",
        "44 ansi \"127.0.0.1\"",
        "20 ansi \"admin\"",
        "26 ansi \"ivan\"",
        "27 ansi \"pc-7\"",
        "41 ansi \"corp\"",
        "134 u32 2",
        "128 product 1=\"vuro-client\" 2=\"linux\" 3=\"x64\" 4=\"r\" 5=1",
        "71 version 5.2.100.1",
        "131 u32 4",
        "138 i32 19800",
        "14 ansi \"demo\"",
        "9 empty",
        "event challenge sha256",
        "21 answer 32",
        "9 empty",
        "event login-ok user=\"admin\" id=1001",
    };
    std::vector<std::string> lines = server->logLinesOf(1);
    ASSERT_GE(lines.size(), expected.size() + 1);
    EXPECT_EQ(lines[0], "event accept");
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(lines[i + 1], expected[i]) << i;
    EXPECT_STREQ(clientTimeZone.c_str(), "+05:30");
}

TEST_F(LoginServer, SessionDataAfterALogin)
{
    auto server = startServer();
    ASSERT_TRUE(logIn(*server, "admin", "admin")) << errorText() << "\n" << log.text();
    ServerConnection& c = connection();
    // From the demo server's settings: version 5.2.3034.1, 10800 s east,
    // application 1, full name "localhost", database "demo".
    EXPECT_EQ(agent_server_version.major, 5u);
    EXPECT_EQ(agent_server_version.minor, 2u);
    EXPECT_EQ(agent_server_version.build, 3034u);
    EXPECT_EQ(agent_server_version.channelNumber, 1u);
    EXPECT_EQ(agentServerVersionNumber, 0x05020BDAu);
    EXPECT_TRUE(agentSupportsBooleans);
    EXPECT_TRUE(agentSupportsConfigurationV2);
    EXPECT_TRUE(useServerTimeZone);
    EXPECT_STREQ(serverTimeZone.c_str(), "+03:00");
    EXPECT_EQ(application::applicationId(), 1.0);
    EXPECT_STREQ(serverFQDN.c_str(), "localhost");
    EXPECT_STREQ(c._info.httpHost.c_str(), "localhost");
    EXPECT_STREQ(application::agentName().c_str(), "demo");
    EXPECT_GT(application::sessionId(), 0.0);
    EXPECT_EQ(application::sessionId(), c._sessionId);
    EXPECT_EQ(application::currentUserId(), 1001.0);
    EXPECT_EQ(application::effectiveUserId(), 1001.0);
    EXPECT_STREQ(c._loginUserName.c_str(), "admin");
    EXPECT_TRUE(c._info.serverAcceptsCompression);
    EXPECT_STREQ(application::computerIP().c_str(), "127.0.0.1");
    EXPECT_FALSE(showLoginDialog);
}

TEST_F(LoginServer, NextPreludeCarriesTheSessionOfTheLastLogin)
{
    auto server = startServer();
    ASSERT_TRUE(logIn(*server, "admin", "admin")) << errorText() << "\n" << log.text();
    const double session = connection()._sessionId;
    const uint32_t loginNumber = connection()._serverLoginNumber;
    connection().reconnect();
    ASSERT_TRUE(pumpUntilState(CS_CONNECTED)) << errorText() << "\n" << log.text();
    EXPECT_EQ(connection()._loginCount, 2);
    // The server hands the same session back when the client names it.
    EXPECT_EQ(connection()._sessionId, session);
    std::vector<std::string> second = server->logLinesOf(2);
    ASSERT_GE(second.size(), 6u);
    EXPECT_EQ(second[3], "30 u32 " + std::to_string(loginNumber));
    EXPECT_NE(second[5].find("97 f64 "), std::string::npos);
    EXPECT_NE(second[5], "97 f64 0");
}

struct AccountCase {
    const char* name;
    const char* user;
    const char* password;
    double id;
    const char* storedName;  // as LoginOK names the user (Windows-1251 bytes)
    const char* challenge;
};

void PrintTo(const AccountCase& c, std::ostream* os)
{
    *os << c.name;
}

class LoginAccounts : public LoginServer, public ::testing::WithParamInterface<AccountCase> {};

TEST_P(LoginAccounts, LogIn)
{
    const AccountCase& a = GetParam();
    auto server = startServer();
    ASSERT_TRUE(logIn(*server, a.user, a.password)) << errorText() << "\n" << log.text();
    EXPECT_EQ(application::currentUserId(), a.id);
    EXPECT_STREQ(connection()._loginUserName.c_str(), a.storedName);
    std::vector<std::string> lines = server->logLines();
    EXPECT_TRUE(logHas(lines, a.challenge));
}

INSTANTIATE_TEST_SUITE_P(
    Users, LoginAccounts,
    ::testing::Values(AccountCase{"EmptyPasswordMd5", "guest", "", 1004, "guest", "event challenge md5"},
                      // Typed in another letter case: the server names its own
                      // spelling (item 43) and the hash is taken over that.
                      AccountCase{"OtherCaseSha256", "ADMIN", "admin", 1001, "admin", "event challenge sha256"},
                      AccountCase{"OtherCaseMd5", "Operator", "operator", 1002, "operator", "event challenge md5"},
                      AccountCase{"RussianOtherCase", "иванов", "пароль", 1003, "\xC8\xE2\xE0\xED\xEE\xE2",
                                  "event challenge sha256"}),
    [](const ::testing::TestParamInfo<AccountCase>& info) { return std::string(info.param.name); });

struct RefusalCase {
    const char* name;
    std::vector<std::string> scenarios;
    const char* user;
    const char* password;
    const char* text;
    uint32_t code;
    bool failedLogin;
};

void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

class LoginRefusals : public LoginServer, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(LoginRefusals, EndInTheErrorState)
{
    const RefusalCase& r = GetParam();
    auto server = startServer(r.scenarios);
    EXPECT_FALSE(logIn(*server, r.user, r.password));
    ASSERT_EQ(connection().getConnectionState(), CS_ERROR) << log.text();
    EXPECT_EQ(errorText(), r.text);
    EXPECT_EQ(errorCode(), r.code);
    EXPECT_EQ(connection()._failedLogins, r.failedLogin ? 1 : 0);
    EXPECT_EQ(showLoginDialog, r.failedLogin);
    EXPECT_FALSE(connection()._stepVars.get());
    if (r.failedLogin) {
        EXPECT_TRUE(log.contains(adt::LogError, std::string("Ошибка авторизации: ") + r.text));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoginRefusals,
    ::testing::Values(
        RefusalCase{"WrongPassword", {}, "admin", "nimda", "Неверное имя пользователя или неправильный пароль", 8224,
                    true},
        RefusalCase{"UnknownUser", {}, "nobody", "x", "Неверное имя пользователя или неправильный пароль", 8224, true},
        RefusalCase{"Refused", {"refuse"}, "admin", "admin", "Вход в систему запрещен", 8224, true},
        RefusalCase{"ErrorWithCode", {"login-error=77"}, "admin", "admin", "Ошибка входа в систему", 77, false},
        RefusalCase{"ErrorWithoutCode", {"login-error"}, "admin", "admin", "Ошибка входа в систему", 0, false},
        RefusalCase{"ProtocolVersion", {"version=11"}, "admin", "admin",
                    "Несовпадение версий протокола взаимодействия клиента(10) и сервера(11)", 8193, false}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST_F(LoginServer, RedirectToAnotherServerAndDatabase)
{
    auto target = startServer();
    auto first = startServer({"redirect=127.0.0.1:" + std::to_string(target->port()) + "/demo"});
    ASSERT_TRUE(logIn(*first, "operator", "operator", "archive")) << errorText() << "\n" << log.text();
    EXPECT_EQ(connection()._info.port, target->port());
    EXPECT_STREQ(connection()._info.host.c_str(), "127.0.0.1");
    EXPECT_STREQ(connection()._info.currentDatabase.c_str(), "demo");
    EXPECT_TRUE(logHas(first->logLines(), "event redirect"));
    std::vector<std::string> reached = target->logLinesOf(1);
    EXPECT_TRUE(logHas(reached, "14 ansi \"demo\""));
    EXPECT_TRUE(logHas(reached, "event login-ok user=\"operator\" id=1002"));
    EXPECT_TRUE(log.contains(adt::LogInfo, "connectToServer: Redirecting to 127.0.0.1:"));
}

TEST_F(LoginServer, RedirectToAnotherDatabaseOfTheSameServer)
{
    auto server = startServer({"redirect=/demo"});
    ASSERT_TRUE(logIn(*server, "admin", "admin", "archive")) << errorText() << "\n" << log.text();
    EXPECT_STREQ(connection()._info.currentDatabase.c_str(), "demo");
    EXPECT_STREQ(connection()._info.currentServer.c_str(), ("127.0.0.1:" + std::to_string(server->port())).c_str());
    std::vector<std::string> lines = server->logLines();
    EXPECT_EQ(countLines(lines, "event redirect"), 1);
    EXPECT_TRUE(logHas(lines, "2 14 ansi \"demo\""));
}

TEST_F(LoginServer, RedirectToAnotherPort)
{
    auto target = startServer();
    auto first = startServer({"redirect-port=" + std::to_string(target->port())});
    ASSERT_TRUE(logIn(*first, "admin", "admin")) << errorText() << "\n" << log.text();
    EXPECT_EQ(connection()._info.port, target->port());
    EXPECT_TRUE(log.contains(adt::LogInfo, "connectToServer: Redirecting to port " + std::to_string(target->port())));
    EXPECT_TRUE(logHas(target->logLines(), "event login-ok"));
}

TEST_F(LoginServer, TlsFlagMarksTheNextAttemptsOnly)
{
    auto server = startServer({"tls-flag"});
    ASSERT_TRUE(logIn(*server, "admin", "admin")) << errorText() << "\n" << log.text();
    EXPECT_TRUE(useTlsOverTcp);
    EXPECT_FALSE(connection()._stream.hasTls());
    EXPECT_FALSE(connection()._rebalancing);
}

} // namespace
} // namespace net_test
