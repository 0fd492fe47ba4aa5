// The login steps of the server connection, spoken with over a socket pair:
// the test is the server, writing hand-made items and reading back the
// client's bytes.
#include "thinclient/net/server_connection.h"

#include "adt/adt_buffer.h"
#include "adt/adt_exception.h"
#include "common/session_data.h"
#include "support/fake_clock.h"
#include "support/kerberos_realm.h"
#include "support/log_capture.h"
#include "thinclient/core/connection_services.h"
#include "thinclient/core/login_services.h"
#include "thinclient/core/core_intf.h"
#include "thinclient/core/core_locks.h"
#include "thinclient/core/net_task.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/core/tools_services.h"
#include "thinclient/core/widget_services.h"
#include "thinclient/net/login_handshake.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>
#include <memory>
#include <string>

namespace {

using vuro_test::LogCapture;

std::string bytes(std::initializer_list<int> list)
{
    std::string out;
    for (int b : list)
        out += static_cast<char>(b);
    return out;
}

std::string item(int tag, const std::string& payload)
{
    return bytes({tag, static_cast<int>(payload.size())}) + payload;
}

std::string u32(int tag, uint32_t v)
{
    return item(tag, bytes({int(v & 0xFF), int(v >> 8 & 0xFF), int(v >> 16 & 0xFF), int(v >> 24)}));
}

const std::string signature = bytes({0xC9, 0x06, 0x74, 0x69, 0x6F, 0x00, 0x01, 0x00});
const std::string agentPrelude = signature + bytes({0x07, 0x04, 0x0A, 0x00, 0x00, 0x00});
const std::string addressText = "ivan@127.0.0.1[srv]:5001/demo";

// Counts what the connection asks of the later subsystems at a login.
struct LoginCalls {
    int themes = 0;
    int icons = 0;
    int idTemplates = 0;
    double templateId = 0;
    int32_t templateMax = 0;
};
LoginCalls calls;

const core::ToolsServices countingTools{
    .initIDTemplate =
        [](int type, double id, int32_t max) {
            if (type == 1) {
                ++calls.idTemplates;
                calls.templateId = id;
                calls.templateMax = max;
            }
        },
    .initCollectionIcons = [] { ++calls.icons; },
};
const core::WidgetServices countingWidgets{.themeInit = [] { ++calls.themes; }};

// What a login redoes in the core itself, seen by its effect: taking the
// locks again forgets the failed ones, and the settings request starts the
// user's interface settings afresh for the logged-in user.
constexpr double noSettingsUser = -5;
void markBeforeLogin()
{
    core::globalLocks.failedLocks.push_back({});
    core::userUiSettings.userId = noSettingsUser;
}
bool locksTakenAgain() { return core::globalLocks.failedLocks.empty(); }
bool settingsAskedFor() { return core::userUiSettings.userId != noSettingsUser; }

class LoginSteps : public ::testing::Test {
protected:
    void SetUp() override
    {
        useTlsOverTcp = false;
        isHeavyConnection = false;
        core::canRebalancingHeavyRequests = false;
        calls = LoginCalls();
        previousTools = core::installToolsServices(&countingTools);
        previousWidgets = core::installWidgetServices(&countingWidgets);
        markBeforeLogin();

        client_version[0] = 5;
        client_version[1] = 3;
        client_version[2] = 100;
        client_version[3] = 1;
        clientComputerUserName = "os-user";
        clientComputerName = "pc1";
        clientComputerDomainName = "corp";
        clock.setTimeZoneDelta(-10800);

        int fds[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        connection = std::make_unique<ServerConnection>();
        connection->_stream.Attach(fds[0]);
        // A reading mistake must not hang the test.
        connection->_stream.readTimeout = 5000;
        peer = fds[1];
        ConnectionInfo& info = connection->_info;
        info.server = "srv:5001";
        info.currentServer = "srv:5001";
        info.host = "srv";
        info.port = 5001;
        info.user = "ivan";
        info.password = "secret";
        info.database = "demo";
        info.currentDatabase = "demo";
        connection->_stepVars = new ServerConnection::ConnectionStepVars(*connection);
        vars().attemptStart = static_cast<uint32_t>(adt::Clock());
        vars().addressText.Append(addressText.c_str());
        vars().step = 4;
        connection->setConnectionState(CS_AUTHORIZING);
    }

    void TearDown() override
    {
        connection.reset();
        if (peer >= 0)
            close(peer);
        core::installToolsServices(previousTools);
        core::installWidgetServices(previousWidgets);
        useTlsOverTcp = false;
        isHeavyConnection = false;
        core::canRebalancingHeavyRequests = false;
    }

    ServerConnection::ConnectionStepVars& vars() { return *connection->_stepVars; }
    bool inSequence() const { return connection->_stepVars.get() != nullptr; }
    int state() const { return connection->getConnectionState(); }
    void step() { connection->iterationStep(); }

    void serverSends(const std::string& data)
    {
        ASSERT_EQ(send(peer, data.data(), data.size(), 0), static_cast<ssize_t>(data.size()));
    }
    // Everything the client has written so far.
    std::string clientWrote()
    {
        std::string out;
        char buffer[4096];
        for (;;) {
            const ssize_t n = recv(peer, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n <= 0)
                break;
            out.append(buffer, static_cast<size_t>(n));
        }
        return out;
    }
    // Prelude out, agent prelude in: the connection waits for login items.
    void toLoginItems()
    {
        step();
        clientWrote();
        serverSends(agentPrelude);
        step();
        ASSERT_EQ(vars().step, 6);
    }
    // Bytes of the server not yet read: in the reader, taken off the socket,
    // or still in the socket.
    bool serverDataWaiting()
    {
        return vars().reader.HasNextData() || connection->_receivingTask.incoming.holdsPartialUnit() ||
               connection->_stream.Available() != 0;
    }
    // Steps while the server's items are being read, up to limit steps.
    void stepWhileReading(int limit = 64)
    {
        for (int i = 0; i < limit && inSequence() && vars().step == 6 && state() == CS_AUTHORIZING; ++i) {
            if (!serverDataWaiting())
                return;
            step();
        }
    }
    std::string errorText()
    {
        adt::LongString text, detail;
        uint32_t code = 0;
        connection->getErrorMessage(text, detail, code);
        return text.c_str();
    }
    uint32_t errorCode()
    {
        adt::LongString text, detail;
        uint32_t code = 0;
        connection->getErrorMessage(text, detail, code);
        return code;
    }
    std::string errorDetail()
    {
        adt::LongString text, detail;
        uint32_t code = 0;
        connection->getErrorMessage(text, detail, code);
        return detail.c_str();
    }

    vuro_test::FakeClock clock;
    std::unique_ptr<ServerConnection> connection;
    int peer = -1;
    const core::ToolsServices* previousTools = nullptr;
    const core::WidgetServices* previousWidgets = nullptr;
};

// The client's product descriptor as item 128, and 5.3.100 channel 1 as item 71.
const std::string product = bytes({0x80, 0x22}) + item(1, "vuro-client") + item(2, "linux") + item(3, "x64")
    + item(4, "r") + bytes({0x05, 0x04, 0x01, 0x00, 0x00, 0x00});
const std::string clientVersion = bytes({0x47, 0x10, 0x05, 0, 0, 0, 0x03, 0, 0, 0, 0x64, 0, 0, 0, 0x01, 0, 0, 0});

TEST_F(LoginSteps, ClientPreludeAtStep4)
{
    LogCapture log;
    serverAuthenticationType = 2;
    useServerTimeZone = true;
    serverTimeZone = "+01:00";
    connection->_hasUpdateInfo = true;
    connection->_updateInfoData.Assign("x", 1);
    connection->_loginItem80 = 9;
    step();
    const std::string expected = signature + bytes({0x07, 0x04, 0x0A, 0x00, 0x00, 0x00})
        + bytes({0x1E, 0x04, 0x00, 0x00, 0x00, 0x00}) + bytes({0x4E, 0x04, 0x06, 0x00, 0x00, 0x00})
        + bytes({0x61, 0x08, 0, 0, 0, 0, 0, 0, 0, 0}) + item(0x2C, "srv") + item(0x14, "ivan")
        + item(0x1A, "os-user") + item(0x1B, "pc1") + item(0x29, "corp") + bytes({0x86, 0x04, 0x02, 0x00, 0x00, 0x00})
        + product + clientVersion + bytes({0x83, 0x04, 0x04, 0x00, 0x00, 0x00})
        + bytes({0x8A, 0x04, 0x30, 0x2A, 0x00, 0x00}) + item(0x0E, "demo") + bytes({0x09, 0x00});
    EXPECT_EQ(clientWrote(), expected);
    EXPECT_EQ(vars().step, 5);
    EXPECT_EQ(state(), CS_AUTHORIZING);
    EXPECT_TRUE(log.contains(adt::LogInfo, "connectToServer: Sending client prelude"));
    EXPECT_EQ(serverAuthenticationType, 0);
    EXPECT_FALSE(useServerTimeZone);
    EXPECT_EQ(serverTimeZone.Length(), 0);
    EXPECT_STREQ(clientTimeZone.c_str(), "+03:00");
    EXPECT_FALSE(connection->_hasUpdateInfo);
    EXPECT_EQ(connection->_updateInfoData.Size(), 0u);
    EXPECT_EQ(connection->_loginItem80, 0u);
}

TEST_F(LoginSteps, LoginNumberAndSessionOfTheLastLoginGoBack)
{
    connection->_serverLoginNumber = 3;
    connection->_sessionId = 2.5;
    step();
    const std::string out = clientWrote();
    EXPECT_NE(out.find(bytes({0x1E, 0x04, 0x03, 0x00, 0x00, 0x00, 0x4E})), std::string::npos);
    EXPECT_NE(out.find(bytes({0x61, 0x08, 0, 0, 0, 0, 0, 0, 0x04, 0x40})), std::string::npos);
}

TEST_F(LoginSteps, AgentPreludeOfTheSameVersion)
{
    LogCapture log;
    agent_server_version = {5, 2, 7, 3, "beta"};
    step();
    serverSends(agentPrelude);
    step();
    EXPECT_EQ(vars().step, 6);
    EXPECT_EQ(state(), CS_AUTHORIZING);
    EXPECT_EQ(agent_server_version.major, 0u);
    EXPECT_EQ(agent_server_version.build, 0u);
    EXPECT_EQ(agent_server_version.channelNumber, 0u);
    EXPECT_STREQ(agent_server_version.channel.c_str(), "r");
    EXPECT_TRUE(log.contains(adt::LogInfo, "connectToServer: Receiving agent prelude"));
    EXPECT_STREQ(vars().adLoginText.c_str(), "connectToServer: Process AD authorization [user: 'ivan' domain: 'corp']");
}

TEST_F(LoginSteps, AgentPreludeOfAnotherVersion)
{
    LogCapture log;
    step();
    clock.advance(1234);
    serverSends(signature + bytes({0x07, 0x04, 0x09, 0x00, 0x00, 0x00}));
    step();
    const std::string text = "Несовпадение версий протокола взаимодействия клиента(10) и сервера(9)";
    EXPECT_EQ(state(), CS_ERROR);
    EXPECT_EQ(errorText(), text);
    EXPECT_EQ(errorDetail(), "");
    EXPECT_EQ(errorCode(), 8193u);
    EXPECT_FALSE(inSequence());
    EXPECT_TRUE(log.contains(adt::LogError, text));
    EXPECT_TRUE(log.contains(adt::LogInfo, "connectToServer: Protocol version mismatch (connection time: 1.234sec)"));
}

TEST_F(LoginSteps, NothingToReadYetIsNoError)
{
    step();
    clientWrote();
    step();
    EXPECT_EQ(vars().step, 5);
    serverSends(agentPrelude);
    step();
    step();
    EXPECT_EQ(vars().step, 6);
    EXPECT_EQ(state(), CS_AUTHORIZING);
}

TEST_F(LoginSteps, StreamEndingDuringTheLoginStartsAnotherAttempt)
{
    for (bool beforeAgentPrelude : {true, false}) {
        SCOPED_TRACE(beforeAgentPrelude);
        SetUp();
        LogCapture log;
        step();
        if (!beforeAgentPrelude) {
            serverSends(agentPrelude);
            step();
        }
        shutdown(peer, SHUT_WR);
        step();
        EXPECT_EQ(state(), CS_RESOLVING);
        ASSERT_TRUE(inSequence());
        EXPECT_EQ(vars().step, 0);
        EXPECT_TRUE(log.contains(adt::LogInfo, "connectToServer: TagEOF received. Reconnecting (connection time: "));
        TearDown();
    }
}

// A whole password login: the session items, the MD5 challenge, LoginOK.
TEST_F(LoginSteps, PasswordLoginFillsTheSessionData)
{
    LogCapture log;
    toLoginItems();
    serverSends(u32(31, 1)                                                          // caps: compression
                + item(71, bytes({5, 0, 0, 0, 2, 0, 0, 0, 0xDA, 0x0B, 0, 0, 1, 0, 0, 0})) // 5.2.3034.1
                + u32(131, 15) + item(133, "beta")                                  // the channel
                + item(97, bytes({0, 0, 0, 0, 0, 0, 0x12, 0x40}))                   // session 4.5
                + item(54, bytes({0xD1, 0xEA, 0xEB, 0xE0, 0xE4}))                   // "Склад"
                + item(92, bytes({0x20, 0x04, 0x39, 0x30, 0x00, 0x00}) + item(0x25, "fqdn.example")
                               + bytes({0x26, 0x04, 0x06, 0x00, 0x00, 0x00}))
                + item(126, bytes({0, 0, 0, 0, 0, 0, 0xF0, 0x3F}))                  // application 1
                + item(138, bytes({0xD0, 0xD5, 0xFF, 0xFF}))                        // -10800
                + item(118, "10.1.2.3") + item(50, "server-7") + item(51, "agent-9")
                + item(62, bytes({0x01, 0x01, 0x07})) + item(117, "icon")
                + item(104, bytes({0x01})) + item(49, bytes({0x50, 0x00}))
                + item(87, item(1, bytes({0, 0, 0, 0, 0, 0, 0x59, 0x40})) + u32(2, 50)) // id 100, max 50
                + u32(80, 77) + item(116, "\x07\x0B" "Добро пожаловать") + item(99, "?") + u32(101, 0)
                + item(22, "1A2B3C4D") + item(24, bytes({0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80})));
    stepWhileReading();
    // H2 computed with python3's hashlib: md5(md5("ivan:1A2B3C4D:secret") ":" challenge).
    EXPECT_EQ(clientWrote(), item(21, bytes({0x22, 0x1a, 0xe2, 0x23, 0xb7, 0x50, 0xeb, 0x7b, 0x4f, 0xe5, 0x22, 0x50,
                                             0x10, 0x4b, 0xd4, 0xbb}))
                                 + bytes({0x09, 0x00}));
    EXPECT_EQ(state(), CS_AUTHORIZING);
    EXPECT_TRUE(log.contains(adt::LogInfo, "connectToServer: Salt authentication"));

    clock.advance(2500);
    serverSends(bytes({0x0A, 0x00}) + u32(30, 12) + item(20, bytes({0xC8, 0xE2, 0xE0, 0xED}))
                + item(29, bytes({0, 0, 0, 0, 0, 0x54, 0x8F, 0x40})));  // user 1002.5
    step();

    EXPECT_EQ(state(), CS_CONNECTED);
    EXPECT_TRUE(core::connection_active);
    EXPECT_FALSE(inSequence());
    EXPECT_EQ(connection->_loginCount, 1);
    EXPECT_EQ(connection->_failedLogins, 0);
    EXPECT_EQ(connection->_serverLoginNumber, 12u);
    EXPECT_STREQ(connection->_loginUserName.c_str(), "\xC8\xE2\xE0\xED");
    EXPECT_EQ(connection->_userId, 1002.5);
    EXPECT_EQ(currentConnectedUserID, 1002.5);
    EXPECT_EQ(application::currentUserId(), 1002.5);
    EXPECT_EQ(connection->_stream.readTimeout, 0xFFFFFFFFu);
    EXPECT_TRUE(log.contains(adt::LogInfo, "connectToServer: LoginOK (connection time: 2.500sec)"));
    EXPECT_TRUE(log.contains(adt::LogInfo, "connectToServer: LoginUserID 1002.5 SessionID 4.5"));

    EXPECT_TRUE(connection->_info.serverAcceptsCompression);
    EXPECT_TRUE(log.contains(adt::LogInfo, "connectToServer: Received agent caps(1)"));
    EXPECT_EQ(agent_server_version.major, 5u);
    EXPECT_EQ(agent_server_version.minor, 2u);
    EXPECT_EQ(agent_server_version.build, 3034u);
    EXPECT_EQ(agent_server_version.channelNumber, 1u);
    EXPECT_STREQ(agent_server_version.channel.c_str(), "beta");
    EXPECT_EQ(agentServerVersionNumber, 0x05020BDAu);
    EXPECT_TRUE(agentSupportsBooleans);
    EXPECT_TRUE(agentSupportsConfigurationV2);
    EXPECT_EQ(connection->_sessionId, 4.5);
    EXPECT_EQ(application::sessionId(), 4.5);
    EXPECT_STREQ(application::agentName().c_str(), "Склад");
    EXPECT_EQ(serverAgentProcessId, 12345);
    EXPECT_STREQ(serverFQDN.c_str(), "fqdn.example");
    EXPECT_STREQ(connection->_info.httpHost.c_str(), "fqdn.example");
    EXPECT_EQ(serverAuthPasswordMinLength, 6);
    EXPECT_EQ(serverAuthPasswordAdminLength, 6);
    EXPECT_EQ(application::applicationId(), 1.0);
    EXPECT_TRUE(log.contains(adt::LogInfo, "ConnectToServer: ApplicationID '1"));
    EXPECT_TRUE(useServerTimeZone);
    EXPECT_STREQ(serverTimeZone.c_str(), "-03:00");
    EXPECT_STREQ(clientTimeZone.c_str(), "+03:00");
    EXPECT_TRUE(log.contains(adt::LogInfo, "Client time zone: +03:00"));
    EXPECT_TRUE(log.contains(adt::LogInfo, "Server time zone: -03:00"));
    EXPECT_STREQ(application::computerIP().c_str(), "10.1.2.3");
    EXPECT_STREQ(connection->_info.serverId.c_str(), "server-7");
    EXPECT_STREQ(connection->_info.agentId.c_str(), "agent-9");
    EXPECT_TRUE(connection->_hasUpdateInfo);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(connection->_updateInfoData.Data()),
                          connection->_updateInfoData.Size()),
              bytes({0x01, 0x01, 0x07}));
    EXPECT_TRUE(connection->hasAgentIcon());
    adt::MemoryBuffer icon;
    connection->getAgentIcon(icon);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(icon.Data()), icon.Size()), "icon");
    EXPECT_TRUE(connection->_info.sendLogKnown);
    EXPECT_TRUE(connection->_info.sendLogAllowed);
    EXPECT_EQ(connection->_info.httpPort, 80);
    EXPECT_FALSE(connection->_info.https);
    EXPECT_EQ(calls.idTemplates, 1);
    EXPECT_EQ(calls.templateId, 100.0);
    EXPECT_EQ(calls.templateMax, 50);
    EXPECT_TRUE(log.contains(adt::LogInfo, "connectToServer: Received agent idtemplate(id:100,max:50)"));
    EXPECT_EQ(connection->_loginItem80, 77u);
    EXPECT_TRUE(log.contains(adt::LogInfo, "Добро пожаловать"));

    // What every login does, and the settings request of the first one.
    EXPECT_TRUE(settingsAskedFor());
    EXPECT_EQ(core::userUiSettings.userId, 1002.5);
    EXPECT_TRUE(locksTakenAgain());
    EXPECT_EQ(calls.themes, 1);
    EXPECT_EQ(calls.icons, 1);
    EXPECT_FALSE(showLoginDialog);
}

TEST_F(LoginSteps, SettingsAreAskedForAtTheFirstLoginOfTheRunOnly)
{
    for (int login = 1; login <= 3; ++login) {
        if (login > 1) {
            markBeforeLogin();
            connection->_stepVars = new ServerConnection::ConnectionStepVars(*connection);
            vars().attemptStart = static_cast<uint32_t>(adt::Clock());
            vars().step = 6;
            connection->setConnectionState(CS_AUTHORIZING);
        } else {
            toLoginItems();
        }
        serverSends(bytes({0x0A, 0x00}) + u32(30, login) + item(20, "ivan")
                    + item(29, bytes({0, 0, 0, 0, 0, 0, 0xF0, 0x3F})));
        step();
        ASSERT_EQ(state(), CS_CONNECTED);
        EXPECT_EQ(connection->_loginCount, login);
        EXPECT_EQ(settingsAskedFor(), login == 1);
        EXPECT_TRUE(locksTakenAgain());
        EXPECT_EQ(calls.themes, login);
        EXPECT_EQ(calls.icons, login);
    }
}

TEST_F(LoginSteps, Sha256ChallengeWithTheServersSpellingOfTheName)
{
    connection->_info.user = "иван";
    connection->_info.password = "пароль";
    toLoginItems();
    // 43: the name as stored at the server ("Иван" in Windows-1251).
    serverSends(item(43, bytes({0xC8, 0xE2, 0xE0, 0xED})) + item(22, "00112233AABBCCDD")
                + item(24, bytes({0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD,
                                  0xAE, 0xAF})));
    stepWhileReading();
    // sha256(sha256("Иван:00112233AABBCCDD:пароль") ":" challenge), from python3's hashlib.
    EXPECT_EQ(clientWrote(), item(21, bytes({0xdd, 0x93, 0xce, 0xcd, 0x76, 0x9a, 0x51, 0x89, 0x71, 0x23, 0x3b,
                                             0x26, 0x19, 0xda, 0xc9, 0x2d, 0xba, 0x7a, 0x5d, 0xbc, 0x9a, 0x69,
                                             0xf6, 0x2f, 0x99, 0xf0, 0xc3, 0xee, 0x95, 0xe9, 0x14, 0xfd}))
                                 + bytes({0x09, 0x00}));
    EXPECT_EQ(state(), CS_AUTHORIZING);
}

TEST_F(LoginSteps, ServerRefusesTheLogin)
{
    LogCapture log;
    toLoginItems();
    clock.advance(40);
    serverSends(item(11, bytes({0xC2, 0xF5, 0xEE, 0xE4, 0x20, 0xE7, 0xE0, 0xEF, 0xF0, 0xE5, 0xF9, 0xE5, 0xED})));
    step();
    EXPECT_EQ(state(), CS_ERROR);
    EXPECT_EQ(errorText(), "Вход запрещен");
    EXPECT_EQ(errorDetail(), "");
    EXPECT_EQ(errorCode(), 8224u);
    EXPECT_EQ(connection->_failedLogins, 1);
    EXPECT_TRUE(showLoginDialog);
    EXPECT_TRUE(log.contains(adt::LogInfo, "connectToServer: LoginFailed (connection time: 0.40sec)"));
    EXPECT_TRUE(log.contains(adt::LogError, "Ошибка авторизации: Вход запрещен[" + addressText + "]"));
}

TEST_F(LoginSteps, ServerReportsAnError)
{
    struct Case {
        std::string items;
        uint32_t code;
    };
    const Case cases[] = {
        {u32(101, 7) + item(13, "Login error"), 7},
        {item(13, "Login error"), 0},
    };
    for (const Case& c : cases) {
        SetUp();
        LogCapture log;
        toLoginItems();
        serverSends(c.items);
        stepWhileReading();
        EXPECT_EQ(state(), CS_ERROR);
        EXPECT_EQ(errorText(), "Login error");
        EXPECT_EQ(errorCode(), c.code);
        EXPECT_FALSE(showLoginDialog);
        EXPECT_EQ(connection->_failedLogins, 0);
        EXPECT_TRUE(log.contains(adt::LogError, "Login error"));
        EXPECT_TRUE(log.contains(adt::LogInfo, "connectToServer: TagError (connection time: "));
        TearDown();
    }
}

// Exchanges this build cannot take part in end as a wrong password, after
// telling the server with item 47.
TEST_F(LoginSteps, KerberosAndKeyFileChallengesFailCleanly)
{
    const std::string wrong = "Неверное имя пользователя или неправильный пароль";
    struct Case {
        const char* name;
        std::string items;
        bool detailed;
    };
    const Case cases[] = {
        // No KDC answers: the password login gets no ticket.
        {"kerberos start", item(46, ""), true},
        {"kerberos start with a step", u32(46, 1), true},
        {"kerberos after the service name", u32(131, 2) + item(7, "HTTP/srv@CORP") + item(46, ""), true},
        {"token out of turn", item(45, item(1, bytes({0, 0, 0, 0})) + item(202, "tok")), false},
        {"key file", item(136, "12345678"), false},
    };
    vuro_test::UnreachableKerberosRealm realm;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        LogCapture log;
        toLoginItems();
        serverSends(c.items);
        stepWhileReading();
        EXPECT_EQ(clientWrote(), bytes({0x2F, 0x00}));
        EXPECT_EQ(state(), CS_ERROR);
        EXPECT_EQ(errorText(), wrong);
        EXPECT_EQ(errorCode(), 8224u);
        EXPECT_EQ(connection->_failedLogins, 1);
        EXPECT_TRUE(showLoginDialog);
        if (c.detailed) {
            EXPECT_EQ(errorDetail().rfind("Cannot get user credentional\n", 0), 0u) << errorDetail();
            EXPECT_TRUE(log.contains(adt::LogInfo,
                                     "connectToServer: Process AD authorization [user: 'ivan' domain: 'corp']"));
            // The log names the exception, not the text the user sees.
            EXPECT_TRUE(log.contains(adt::LogError, "Ошибка авторизации: Cannot get user credentional\n"));
        } else {
            EXPECT_EQ(errorDetail(), "");
            EXPECT_TRUE(log.contains(adt::LogError, "Ошибка авторизации: " + wrong + " [" + addressText + "]"));
        }
        TearDown();
    }
}

TEST_F(LoginSteps, KerberosServiceNameAndDomainController)
{
    toLoginItems();
    serverSends(u32(131, 1) + item(9, "dc1.corp") + u32(131, 2) + item(8, "HTTP/srv@CORP"));
    stepWhileReading();
    EXPECT_STREQ(server_AD_DC.c_str(), "dc1.corp");
    EXPECT_STREQ(serverKrbService.c_str(), "HTTP/srv@CORP");
    EXPECT_EQ(serverAuthenticationType, 2);
    // The items after a sub-code are taken as its text, whatever their tags.
    EXPECT_FALSE(connection->_info.https);
    EXPECT_EQ(state(), CS_AUTHORIZING);
}

TEST_F(LoginSteps, SubCodesWithoutTexts)
{
    LogCapture log;
    toLoginItems();
    serverSends(u32(131, 5) + u32(131, 9) + u32(131, 13) + u32(131, 77) + item(77, "") + item(8, ""));
    stepWhileReading();
    EXPECT_TRUE(connection->_anonymousUser);
    EXPECT_TRUE(connection->_mustChangePassword);
    EXPECT_TRUE(connection->_info.https);
    EXPECT_TRUE(log.contains(adt::LogError, "Persistent session Init failed"));
    EXPECT_TRUE(log.contains(adt::LogInfo, "Persistent session has expired"));
    EXPECT_EQ(state(), CS_AUTHORIZING);
}

TEST_F(LoginSteps, RedirectsStartAnotherAttempt)
{
    struct Case {
        std::string items;
        const char* server;
        const char* host;
        uint16_t port;
        const char* database;
        const char* logged;
    };
    const Case cases[] = {
        {u32(14, 6001), "srv:5001", "srv", 6001, "demo", "connectToServer: Redirecting to port 6001"},
        {item(107, "host2:6000/db2"), "host2:6000", "host2", 6000, "db2", "connectToServer: Redirecting to host2:6000/db2"},
        {item(107, "/" + bytes({0xD1, 0xEA, 0xEB, 0xE0, 0xE4})), "srv:5001", "srv", 5001, "Склад",
         "connectToServer: Redirecting to /Склад"},
        {item(107, "host3"), "host3", "host3", 5001, "demo", "connectToServer: Redirecting to host3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        SetUp();
        LogCapture log;
        toLoginItems();
        serverSends(c.items);
        step();
        EXPECT_EQ(state(), CS_RESOLVING);
        ASSERT_TRUE(inSequence());
        EXPECT_EQ(vars().step, 0);
        const ConnectionInfo& info = connection->_info;
        EXPECT_STREQ(info.currentServer.c_str(), c.server);
        // The host the next attempt connects to, and checks a certificate against.
        EXPECT_STREQ(info.host.c_str(), c.host);
        EXPECT_EQ(info.port, c.port);
        EXPECT_STREQ(info.currentDatabase.c_str(), c.database);
        EXPECT_TRUE(log.contains(adt::LogInfo, c.logged));
        EXPECT_TRUE(log.contains(adt::LogInfo, "connectToServer: Redirecting (connection time: "));
        TearDown();
    }
}

TEST_F(LoginSteps, ServerDemandsTls)
{
    LogCapture log;
    toLoginItems();
    serverSends(u32(131, 3));
    step();
    EXPECT_TRUE(useTlsOverTcp);
    // The state stays; the next attempt connects with TLS.
    EXPECT_EQ(state(), CS_AUTHORIZING);
    ASSERT_TRUE(inSequence());
    EXPECT_EQ(vars().step, 0);
    EXPECT_TRUE(log.contains(adt::LogInfo, "connectToServer: Reconnecting with TLS "));
    EXPECT_TRUE(log.contains(adt::LogInfo, "connectToServer: Redirecting (connection time: "));
}

TEST_F(LoginSteps, ConnectionFlags)
{
    struct Case {
        uint32_t flags;
        bool tlsBefore;
        bool rebalancing, canRebalance, heavy, tls;
    };
    const Case cases[] = {
        {0x8, false, false, false, false, true},
        {0x7, false, true, true, true, false},
        {0x1, false, true, false, false, false},
        // Without bit 0 the heavy-request bits mean nothing.
        {0x6, false, false, false, false, false},
        // TLS asked for with "--tls" stays on whatever the server says.
        {0x0, true, false, false, false, true},
        {0x1, true, true, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        SetUp();
        useTlsOverTcp = c.tlsBefore;
        toLoginItems();
        serverSends(u32(120, c.flags));
        step();
        EXPECT_EQ(connection->_rebalancing, c.rebalancing);
        EXPECT_EQ(core::canRebalancingHeavyRequests, c.canRebalance);
        EXPECT_EQ(isHeavyConnection, c.heavy);
        EXPECT_EQ(useTlsOverTcp, c.tls);
        EXPECT_EQ(state(), CS_AUTHORIZING);
        TearDown();
    }
}

TEST_F(LoginSteps, ServerTimeZoneWithoutTheClientsOwn)
{
    useTimeZone = false;
    clientTimeZone = "+07:00";
    toLoginItems();
    serverSends(item(138, bytes({0x58, 0x4D, 0x00, 0x00})));
    step();
    EXPECT_TRUE(useServerTimeZone);
    EXPECT_STREQ(serverTimeZone.c_str(), "+05:30");
    EXPECT_STREQ(clientTimeZone.c_str(), "+05:30");
}

// Malformed items fail the login with the connection's network error text,
// never more.
TEST_F(LoginSteps, MalformedItemsFailTheLogin)
{
    struct Case {
        const char* name;
        std::string items;
    };
    const Case cases[] = {
        {"short version", item(71, std::string(12, '\0'))},
        {"short session id", u32(97, 1)},
        {"LoginOK without its data", bytes({0x0A, 0x00}) + item(20, "ivan")},
        {"LoginOK cut short", bytes({0x0A, 0x00}) + u32(30, 1)},
        {"salt of neither size", item(22, std::string(12, 'a')) + item(24, std::string(12, 'b'))},
        {"challenge under another tag", item(22, "12345678") + item(25, "12345678")},
        {"channel without its item", u32(131, 15) + item(134, "beta")},
        {"policy cut short", item(92, bytes({0x26, 0x04, 0x01}))},
        {"id template of the wrong size", item(87, item(2, bytes({1, 2})))},
        {"short key challenge", item(136, "1234")},
        {"bad time zone", item(138, bytes({1, 2}))},
        {"bad caps", item(31, bytes({1}))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        LogCapture log;
        toLoginItems();
        serverSends(c.items);
        // Items cut short end with the stream, as when the server goes away.
        shutdown(peer, SHUT_WR);
        stepWhileReading();
        EXPECT_EQ(state(), CS_ERROR);
        EXPECT_EQ(errorText().rfind("Network Error: ", 0), 0u) << errorText();
        EXPECT_EQ(errorCode(), 0u);
        EXPECT_EQ(connection->_loginCount, 0);
        EXPECT_FALSE(core::connection_active);
        // The next step ends the sequence.
        step();
        EXPECT_FALSE(inSequence());
        TearDown();
    }
}

TEST_F(LoginSteps, UnknownItemsAreSkipped)
{
    toLoginItems();
    // Unknown short and long items, an item 9 and flags with payloads they
    // don't need, then a known one.
    serverSends(item(2, "??") + item(200, "") + bytes({0xFF, 0x63, 0x03, 0x00, 0x00, 0x00}) + "abc" + item(9, "x")
                + item(8, "y") + item(77, "z") + item(97, bytes({0, 0, 0, 0, 0, 0, 0x20, 0x40})));
    int steps = 0;
    while (serverDataWaiting() && steps < 20) {
        step();
        ++steps;
    }
    EXPECT_EQ(steps, 7);
    EXPECT_EQ(connection->_sessionId, 8.0);
    EXPECT_TRUE(connection->_info.https);
    EXPECT_TRUE(connection->_mustChangePassword);
    EXPECT_EQ(state(), CS_AUTHORIZING);
    EXPECT_EQ(vars().step, 6);
}

TEST_F(LoginSteps, SessionDataKeptByTheConnection)
{
    ConnectionInfo& info = connection->_info;
    EXPECT_TRUE(connection->checkNewPassword("secret"));
    EXPECT_FALSE(connection->checkNewPassword("Secret"));
    connection->_mustChangePassword = true;
    connection->userPasswordChanged("n3w");
    EXPECT_STREQ(userPassword.c_str(), "n3w");
    EXPECT_STREQ(info.password.c_str(), "n3w");
    EXPECT_FALSE(connection->_mustChangePassword);
    EXPECT_TRUE(connection->checkNewPassword("n3w"));
    // A new password reaches the command line's login only when this is the
    // command line's own connection.
    commandLineLogin = CommandLineLogin{info.server, info.database, "someone else", "old"};
    connection->userPasswordChanged("n4w");
    EXPECT_STREQ(commandLineLogin.password.c_str(), "old");
    commandLineLogin.user = info.user;
    connection->userPasswordChanged("n5w");
    EXPECT_STREQ(commandLineLogin.password.c_str(), "n5w");
    EXPECT_STREQ(commandLinePassword(info.server, info.database, info.user).c_str(), "n5w");
    commandLineLogin = CommandLineLogin();

    struct Case {
        bool known, allowed, ask, answer;
    };
    const Case cases[] = {
        {false, false, false, false}, {false, false, true, false}, {true, false, false, true},
        {true, false, true, false},   {true, true, true, true},    {true, true, false, true},
    };
    for (const Case& c : cases) {
        info.sendLogKnown = c.known;
        info.sendLogAllowed = c.allowed;
        EXPECT_EQ(connection->isSendCientLogAvailable(c.ask), c.answer) << c.known << c.allowed << c.ask;
    }
    connection->disableSendClientLogs();
    EXPECT_FALSE(info.sendLogKnown);
    EXPECT_FALSE(info.sendLogAllowed);

    EXPECT_FALSE(connection->hasAgentIcon());
    adt::MemoryBuffer icon;
    icon.Assign("old", 3);
    connection->getAgentIcon(icon);
    EXPECT_EQ(icon.Size(), 0u);
}

TEST_F(LoginSteps, UpdateInfoIsReadOnceFromItsItem)
{
    EXPECT_FALSE(connection->updateInfo().isLoaded());
    toLoginItems();
    serverSends(item(62, u32(1, 5) + u32(2, 4) + u32(3, 77) + item(9, "https://example/update")));
    step();
    const core::ProductUpdateInfo& info = connection->updateInfo();
    EXPECT_TRUE(info.isLoaded());
    EXPECT_TRUE(info.hasUpdate);
    EXPECT_EQ(info.major, 5);
    EXPECT_EQ(info.minor, 4);
    EXPECT_EQ(info.build, 77);
    EXPECT_STREQ(info.text9.c_str(), "https://example/update");
    EXPECT_EQ(&connection->updateInfo(), &connection->_updateInfo);
}

} // namespace
