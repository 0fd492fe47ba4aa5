// The prelude and the login dialogue of the test server, spoken by a
// hand-written client over real TCP.
#include "tools/testserver/testserver_harness.h"

#include "testserver/server.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace testserver_test {
namespace {

const char* const kAgentPrelude = "C9 06 74 69 6F 00 01 00 07 04 0A 00 00 00";

std::vector<std::string> demoArgs()
{
    return {"--fixtures", demoFixtures()};
}

const Item* findItem(const std::vector<Item>& items, uint8_t tag)
{
    for (const Item& i : items)
        if (i.tag == tag)
            return &i;
    return nullptr;
}

TEST(TestServerLogin, AgentPreludeFollowsTheClientsVersionItem)
{
    ServerProcess server(demoArgs());
    WireClient c(server.port());
    c.send(clientPrelude());
    EXPECT_EQ(toHex(c.readBytes(14)), toHex(hex(kAgentPrelude)));
}

TEST(TestServerLogin, SessionItemsComeBeforeTheChallenge)
{
    ServerProcess server(demoArgs());
    WireClient c(server.port());
    const LoginResult r = login(c, "admin", "admin");
    const auto& items = r.beforeChallenge;
    ASSERT_GE(items.size(), 2u);
    EXPECT_EQ(items[0].tag, 201);
    EXPECT_EQ(items[1].tag, 7);
    const Item* caps = findItem(items, 31);
    ASSERT_TRUE(caps);
    EXPECT_EQ(toHex(caps->payload), "01 00 00 00");
    const Item* version = findItem(items, 71);
    ASSERT_TRUE(version);
    EXPECT_EQ(toHex(version->payload), toHex(hex("05 00 00 00 02 00 00 00 DA 0B 00 00 01 00 00 00")));
    const Item* session = findItem(items, 97);
    ASSERT_TRUE(session);
    EXPECT_GT(readF64(session->payload), 0.0);
    const Item* agent = findItem(items, 54);
    ASSERT_TRUE(agent);
    EXPECT_EQ(agent->payload, "demo");
    const Item* zone = findItem(items, 138);
    ASSERT_TRUE(zone);
    EXPECT_EQ(toHex(zone->payload), "30 2a 00 00");
    const Item* app = findItem(items, 126);
    ASSERT_TRUE(app);
    EXPECT_EQ(toHex(app->payload), "00 00 00 00 00 00 f0 3f");
    const Item* policy = findItem(items, 92);
    ASSERT_TRUE(policy);
    // 32: process id (i32), 37: "localhost", 38: minimum length 0.
    ASSERT_EQ(policy->payload.size(), 6u + 11u + 6u);
    EXPECT_EQ(toHex(policy->payload.substr(0, 2)), "20 04");
    EXPECT_EQ(policy->payload.substr(6), hex("25 09") + "localhost" + hex("26 04 00 00 00 00"));
    EXPECT_FALSE(findItem(items, 120)) << "no connection flags without the tls-flag scenario";
}

struct UserCase {
    const char* name;
    const char* login;      // UTF-8
    const char* password;   // UTF-8
    double id;
    size_t saltSize;
    const char* salt;       // the fixture's salt, or null when the server draws one
};

class TestServerLoginUsers : public ::testing::TestWithParam<UserCase> {};

TEST_P(TestServerLoginUsers, RightPasswordGetsLoginOk)
{
    const UserCase& u = GetParam();
    ServerProcess server(demoArgs());
    WireClient c(server.port());
    const std::string login1251 = cp1251(u.login);
    const LoginResult r = login(c, login1251, cp1251(u.password));
    ASSERT_EQ(r.salt.size(), u.saltSize);
    ASSERT_EQ(r.challenge.size(), u.saltSize);
    if (u.salt) {
        EXPECT_EQ(r.salt, u.salt);
    }
    for (char ch : r.salt)
        EXPECT_TRUE((ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'F')) << r.salt;
    EXPECT_TRUE(r.hashName.empty());

    ASSERT_EQ(r.afterAnswer.size(), 4u);
    EXPECT_EQ(r.afterAnswer[0].tag, 10);
    EXPECT_EQ(r.afterAnswer[0].payload, "");
    EXPECT_EQ(r.afterAnswer[1].tag, 30);
    EXPECT_EQ(readU32(r.afterAnswer[1].payload), 1u) << "the first login of the run";
    EXPECT_EQ(r.afterAnswer[2].tag, 20);
    EXPECT_EQ(r.afterAnswer[2].payload, login1251);
    EXPECT_EQ(r.afterAnswer[3].tag, 29);
    EXPECT_EQ(r.afterAnswer[3].payload, f64le(u.id));

    const auto log = server.logLinesOf(1);
    const std::string kind = u.saltSize == 16 ? "sha256" : "md5";
    EXPECT_NE(std::find(log.begin(), log.end(), "event challenge " + kind), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "21 answer " + std::to_string(u.saltSize * 2)), log.end());
}

INSTANTIATE_TEST_SUITE_P(DemoUsers, TestServerLoginUsers,
                         ::testing::Values(UserCase{"Sha256", "admin", "admin", 1001, 16, "0123456789ABCDEF"},
                                           UserCase{"Md5", "operator", "operator", 1002, 8, "A1B2C3D4"},
                                           UserCase{"CyrillicDrawnSalt", "Иванов", "пароль", 1003, 16, nullptr},
                                           UserCase{"EmptyPassword", "guest", "", 1004, 8, nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TestServerLogin, LoginOkBytesAsWritten)
{
    ServerProcess server(demoArgs());
    WireClient c(server.port());
    c.send(clientPrelude());
    std::string salt, challenge;
    while (auto item = c.readItem()) {
        if (item->tag == 22)
            salt = item->payload;
        if (item->tag == 24) {
            challenge = item->payload;
            break;
        }
    }
    const std::string h2 = answerChallenge("admin", "admin", salt, challenge);
    ASSERT_EQ(h2.size(), 32u);
    c.send(hex("15 20") + h2 + hex("09 00"));
    EXPECT_EQ(toHex(c.readBytes(2 + 6 + 7 + 10)),
              toHex(hex("0A 00"                            // LoginOK
                        "1E 04 01 00 00 00"                // 30: login number 1
                        "14 05 61 64 6D 69 6E"             // 20: "admin"
                        "1D 08 00 00 00 00 00 48 8F 40"))); // 29: user id 1001
}

TEST(TestServerLogin, LoginNumbersCountTheRunsLogins)
{
    ServerProcess server(demoArgs());
    for (uint32_t n = 1; n <= 3; ++n) {
        WireClient c(server.port());
        const LoginResult r = login(c, "operator", "operator");
        ASSERT_EQ(r.afterAnswer.size(), 4u);
        EXPECT_EQ(readU32(r.afterAnswer[1].payload), n);
    }
}

struct RefusedCase {
    const char* name;
    const char* login;
    const char* password;
    size_t saltSize;
};

class TestServerLoginRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(TestServerLoginRefused, WrongAnswerGetsItem11AndTheConnectionCloses)
{
    const RefusedCase& u = GetParam();
    ServerProcess server(demoArgs());
    WireClient c(server.port());
    const LoginResult r = login(c, cp1251(u.login), cp1251(u.password));
    EXPECT_EQ(r.salt.size(), u.saltSize);
    ASSERT_EQ(r.afterAnswer.size(), 1u);
    EXPECT_EQ(r.afterAnswer[0].tag, 11);
    EXPECT_EQ(r.afterAnswer[0].payload, cp1251("Неверное имя пользователя или неправильный пароль"));
    EXPECT_TRUE(c.atEof());
    const auto log = server.logLinesOf(1);
    EXPECT_EQ(log.back(), "event login-failed");
}

INSTANTIATE_TEST_SUITE_P(Cases, TestServerLoginRefused,
                         ::testing::Values(RefusedCase{"WrongPassword", "admin", "Admin", 16},
                                           RefusedCase{"WrongMd5Password", "operator", "", 8},
                                           RefusedCase{"UnknownUser", "nobody", "nobody", 8},
                                           RefusedCase{"EmptyPasswordGiven", "Иванов", "", 16}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TestServerLogin, UnknownUsersGetAFreshSaltEachTime)
{
    ServerProcess server(demoArgs());
    std::string salts[2];
    for (auto& salt : salts) {
        WireClient c(server.port());
        salt = login(c, "nobody", "x").salt;
    }
    EXPECT_EQ(salts[0].size(), 8u);
    EXPECT_NE(salts[0], salts[1]);
}

TEST(TestServerLogin, LoginInAnotherLetterCaseHashesWithTheStoredName)
{
    ServerProcess server(demoArgs());
    {
        WireClient c(server.port());
        const LoginResult r = login(c, "ADMIN", "admin");
        EXPECT_EQ(r.hashName, "admin");
        ASSERT_EQ(r.afterAnswer.size(), 4u);
        EXPECT_EQ(r.afterAnswer[0].tag, 10);
        EXPECT_EQ(r.afterAnswer[2].payload, "admin");
    }
    {
        WireClient c(server.port());
        const LoginResult r = login(c, cp1251("иВАНОВ"), cp1251("пароль"));
        EXPECT_EQ(r.hashName, cp1251("Иванов"));
        ASSERT_EQ(r.afterAnswer.size(), 4u);
        EXPECT_EQ(r.afterAnswer[0].tag, 10);
    }
}

TEST(TestServerLogin, AnswerOfTheWrongSizeIsAProtocolError)
{
    ServerProcess server(demoArgs());
    WireClient c(server.port());
    c.send(clientPrelude());
    c.readUntil(24);
    c.send(hex("15 10") + std::string(16, 'x') + hex("09 00"));
    auto item = c.readItem();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->tag, 13);
    EXPECT_EQ(item->payload, cp1251("Ошибка протокола: the answer must be 32 bytes, got 16"));
    EXPECT_TRUE(c.atEof());
}

TEST(TestServerLogin, ClientGivingUpTheChallengeIsRefused)
{
    ServerProcess server(demoArgs());
    WireClient c(server.port());
    c.send(clientPrelude());
    c.readUntil(24);
    c.send(hex("2F 00"));
    auto item = c.readItem();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->tag, 11);
    EXPECT_TRUE(c.atEof());
}

TEST(TestServerLogin, ClientOfAnotherProtocolVersionIsTold)
{
    ServerProcess server(demoArgs());
    WireClient c(server.port());
    PreludeOptions o;
    o.protocol = 9;
    c.send(clientPrelude(o));
    EXPECT_EQ(toHex(c.readBytes(14)), toHex(hex(kAgentPrelude)));
    auto item = c.readItem();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->tag, 13);
    EXPECT_EQ(item->payload, cp1251("Несовпадение версий протокола взаимодействия клиента(9) и сервера(10)"));
    EXPECT_TRUE(c.atEof());
}

TEST(TestServerLogin, PreludeMustNameTheVersionFirst)
{
    ServerProcess server(demoArgs());
    WireClient c(server.port());
    c.send(hex("C9 06 74 69 6F 00 01 00 14 05") + "admin" + hex("07 04 0A 00 00 00"));
    auto item = c.readItem();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->tag, 13);
    EXPECT_EQ(item->payload, cp1251("Ошибка протокола: the prelude must name the protocol version first"));
    EXPECT_TRUE(c.atEof());
}

TEST(TestServerLogin, PeerWithoutTheSignatureIsDroppedSilently)
{
    ServerProcess server(demoArgs());
    WireClient c(server.port());
    c.send("GET / HTTP/1.1\r\nHost: localhost\r\n\r\n");
    EXPECT_EQ(c.readBytes(1), "");
    EXPECT_TRUE(c.atEof());
    const auto log = server.logLinesOf(1);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1], "event bad-signature 47 45 54 20 2f 20 48 54");
}

TEST(TestServerLogin, WrongSignatureVersionIsDropped)
{
    ServerProcess server(demoArgs());
    WireClient c(server.port());
    c.send(hex("C9 06 74 69 6F 00 02 00 07 04 0A 00 00 00"));
    EXPECT_EQ(c.readBytes(1), "");
    const auto log = server.logLinesOf(1);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[1], "201 hex 6 74 69 6f 00 02 00");
    EXPECT_EQ(log[2], "event bad-signature");
}

TEST(TestServerLogin, ItemOfTheWrongSizeInThePreludeIsAProtocolError)
{
    ServerProcess server(demoArgs());
    WireClient c(server.port());
    c.send(hex("C9 06 74 69 6F 00 01 00 07 04 0A 00 00 00 1E 02 00 00"));
    EXPECT_EQ(toHex(c.readBytes(14)), toHex(hex(kAgentPrelude)));
    auto item = c.readItem();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->tag, 13);
    EXPECT_EQ(item->payload, cp1251("Ошибка протокола: item 30 must be 4 bytes, got 2"));
    const auto log = server.logLinesOf(1);
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2], "30 hex 2 00 00");
    EXPECT_EQ(log.back(), "event protocol-error item 30 must be 4 bytes, got 2");
}

TEST(TestServerLogin, UnknownDatabaseIsRefused)
{
    ServerProcess server(demoArgs());
    WireClient c(server.port());
    PreludeOptions o;
    o.database = "nodb";
    c.send(clientPrelude(o));
    const auto items = c.readUntil(13);
    EXPECT_EQ(items.back().payload, cp1251("Приложение \"nodb\" не найдено"));
    EXPECT_TRUE(c.atEof());
}

TEST(TestServerLogin, DatabaseNameIsComparedWithoutLetterCase)
{
    ServerProcess server(demoArgs());
    WireClient c(server.port());
    PreludeOptions o;
    o.database = "DEMO";
    const LoginResult r = login(c, "admin", "admin", o);
    ASSERT_FALSE(r.afterAnswer.empty());
    EXPECT_EQ(r.afterAnswer[0].tag, 10);
}

TEST(TestServerLogin, OperatingSystemLoginIsRefused)
{
    ServerProcess server(demoArgs());
    WireClient c(server.port());
    PreludeOptions o;
    o.osLogin = true;
    c.send(clientPrelude(o));
    const auto items = c.readUntil(11);
    EXPECT_EQ(items.back().payload, cp1251("Вход с учетной записью операционной системы не поддерживается"));
    EXPECT_TRUE(c.atEof());
}

TEST(TestServerLogin, LogRecordsThePreludeInOrder)
{
    ServerProcess server(demoArgs());
    {
        WireClient c(server.port());
        loginOk(c);
    }
    const std::vector<std::string> expected = {
        "event accept",
        "201 signature",
        "7 u32 10",
        "30 u32 0",
        "78 u32 6",
        "97 f64 0",
        "44 ansi \"localhost\"",
        "20 ansi \"admin\"",
        "26 ansi \"user\"",
        "27 ansi \"pc\"",
        "41 ansi \"\"",
        "134 u32 2",
        "128 product 1=\"vuro-client\" 2=\"linux\" 3=\"x64\" 4=\"r\" 5=1",
        "71 version 1.0.2.1",
        "131 u32 4",
        "138 i32 10800",
        "14 ansi \"demo\"",
        "9 empty",
        "event challenge sha256",
        "21 answer 32",
        "9 empty",
        "event login-ok user=\"admin\" id=1001",
        "event eof",
    };
    EXPECT_EQ(server.logLinesOf(1), expected);
}

TEST(TestServerLogin, LogShowsCyrillicLoginsAsUtf8)
{
    ServerProcess server(demoArgs());
    {
        WireClient c(server.port());
        loginOk(c, cp1251("Иванов"), cp1251("пароль"));
    }
    const auto log = server.logLinesOf(1);
    EXPECT_NE(std::find(log.begin(), log.end(), "20 ansi \"Иванов\""), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "event login-ok user=\"Иванов\" id=1003"), log.end());
}

TEST(TestServerLogin, BadFixturesStopTheServerAtStart)
{
    vuro_test::TempDir dir;
    dir.write("users.txt", "[admin]\nid = 1\nhash = sha1\npassword = x\n");
    const std::string command = std::string(VURO_TESTSERVER_EXE) + " --port 0 --fixtures " + dir.path()
        + " > /dev/null 2> " + dir.file("err.txt");
    EXPECT_EQ(runCommand(command), 2);
    EXPECT_NE(vuro_test::TempDir::read(dir.file("err.txt")).find("hash must be md5 or sha256"), std::string::npos);
}

TEST(TestServerLogin, UnknownOptionsAndScenariosStopTheServerAtStart)
{
    vuro_test::TempDir dir;
    const std::string exe = VURO_TESTSERVER_EXE;
    EXPECT_EQ(runCommand(exe + " --port 0 --scenario nosuch > /dev/null 2>&1"), 2);
    EXPECT_EQ(runCommand(exe + " --port 0 --frobnicate 1 > /dev/null 2>&1"), 2);
    EXPECT_EQ(runCommand(exe + " --port 0 --scenario tls > /dev/null 2>&1"), 2) << "tls needs a certificate";
}

TEST(TestServerLogin, RunsInProcessOnAThread)
{
    testserver::ServerOptions options;
    options.fixturesDir = demoFixtures();
    testserver::Server server(options);
    server.listen();
    ASSERT_NE(server.port(), 0);
    std::thread thread([&] { server.run(); });
    {
        WireClient c(server.port());
        loginOk(c, "operator", "operator");
    }
    server.stop();
    thread.join();
}

} // namespace
} // namespace testserver_test
