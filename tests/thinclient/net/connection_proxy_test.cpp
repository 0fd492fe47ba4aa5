// The connection through an HTTP CONNECT proxy of the test suite, to the test
// server behind it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net_test_support.h"
#include "support/temp_dir.h"
#include "test_proxy.h"
#include "thinclient/core/tools_services.h"

namespace net_test {
namespace {

using testserver_test::ServerProcess;

class ProxyConnection : public ConnectionFixture {
protected:
    void connectThrough(const TestProxy& proxy, uint16_t serverPort, const std::string& user = {},
                        const std::string& password = {}, const std::string& host = "127.0.0.1")
    {
        Login login;
        login.server = host + ":" + std::to_string(serverPort);
        login.proxyAddress = "127.0.0.1:" + std::to_string(proxy.port());
        login.proxyUser = user;
        login.proxyPassword = password;
        connectTo(login);
    }

    std::string connectLine(uint16_t serverPort, const std::string& host = "127.0.0.1")
    {
        return "CONNECT " + host + ":" + std::to_string(serverPort) + " HTTP/1.1\r\nUser-agent: Tovar\r\n";
    }
};

TEST_F(ProxyConnection, OpenProxyTunnelsTheLogin)
{
    auto server = startServer();
    TestProxy proxy(TestProxy::Mode::Open);
    connectThrough(proxy, server->port());
    ASSERT_TRUE(pumpUntilState(CS_CONNECTED)) << errorText() << "\n" << log.text();
    EXPECT_EQ(proxy.requests(), std::vector<std::string>{connectLine(server->port()) + "\r\n"});
    auto request = makeRequest(1, 100);
    ASSERT_TRUE(complete(*request));
    EXPECT_EQ(request->state, core::Request::COMPLETE_RESULT);
    // The socket's other end is the proxy, not the server.
    EXPECT_EQ(agent_address.port, proxy.port());
}

TEST_F(ProxyConnection, BasicCredentialsFollowTheChallenge)
{
    auto server = startServer();
    TestProxy proxy(TestProxy::Mode::Basic, "alice", "pa:ss");
    connectThrough(proxy, server->port(), "alice", "pa:ss");
    ASSERT_TRUE(pumpUntilState(CS_CONNECTED)) << errorText() << "\n" << log.text();
    std::vector<std::string> requests = proxy.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0], connectLine(server->port()) + "\r\n");
    // base64("alice:pa:ss")
    EXPECT_EQ(requests[1], connectLine(server->port()) + "Proxy-authorization: basic YWxpY2U6cGE6c3M=\r\n\r\n");
    EXPECT_TRUE(proxy.problems().empty()) << testing::PrintToString(proxy.problems());
    EXPECT_TRUE(log.contains(adt::LogInfo, "connectToServer: Additional proxy request"));
    EXPECT_EQ(connection()._info.proxyAuthScheme, PROXY_AUTH_BASIC);
}

struct DigestCase {
    const char* name;
    TestProxy::Mode mode;
    bool qop;
};

class ProxyDigest : public ProxyConnection, public ::testing::WithParamInterface<DigestCase> {};

TEST_P(ProxyDigest, AnswerIsAcceptedByTheProxy)
{
    auto server = startServer();
    TestProxy proxy(GetParam().mode, "bob", "s3cret");
    connectThrough(proxy, server->port(), "bob", "s3cret");
    ASSERT_TRUE(pumpUntilState(CS_CONNECTED)) << errorText() << "\n" << log.text();
    EXPECT_TRUE(proxy.problems().empty()) << testing::PrintToString(proxy.problems());
    std::vector<std::string> requests = proxy.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_NE(requests[1].find("Proxy-authorization: Digest username=\"bob\",realm=\"vuro proxy\","),
              std::string::npos)
        << requests[1];
    EXPECT_EQ(connection()._info.proxyAuthScheme, PROXY_AUTH_DIGEST);
    if (GetParam().qop) {
        ASSERT_EQ(proxy.clientNonces().size(), 1u);
        const std::string cnonce = proxy.clientNonces()[0];
        EXPECT_EQ(cnonce.size(), 32u);
        EXPECT_EQ(cnonce.find_first_not_of("0123456789abcdef"), std::string::npos) << cnonce;
        EXPECT_NE(requests[1].find(",qop=auth,cnonce=\"" + cnonce + "\",nc=00000001,"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ProxyDigest,
                         ::testing::Values(DigestCase{"WithQop", TestProxy::Mode::Digest, true},
                                           DigestCase{"WithoutQop", TestProxy::Mode::DigestNoQop, false}),
                         [](const ::testing::TestParamInfo<DigestCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(ProxyConnection, ClientNonceIsNewForEverySequence)
{
    auto server = startServer();
    TestProxy proxy(TestProxy::Mode::Digest, "bob", "s3cret");
    connectThrough(proxy, server->port(), "bob", "s3cret");
    ASSERT_TRUE(pumpUntilState(CS_CONNECTED)) << errorText();
    // The chosen scheme stays: a reconnection answers the challenge at once.
    connection().reconnect();
    ASSERT_TRUE(pump([&] { return connection()._loginCount == 2; }));
    std::vector<std::string> nonces = proxy.clientNonces();
    ASSERT_EQ(nonces.size(), 2u);
    EXPECT_NE(nonces[0], nonces[1]);
    EXPECT_TRUE(proxy.problems().empty()) << testing::PrintToString(proxy.problems());
}

struct RefusalCase {
    const char* name;
    TestProxy::Mode mode;
    const char* user;
    const char* password;
    const char* statusLine;
};

class ProxyRefusal : public ProxyConnection, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ProxyRefusal, EndsInTheErrorStateWithTheStatusLine)
{
    auto server = startServer();
    const RefusalCase& c = GetParam();
    TestProxy proxy(c.mode, "bob", "s3cret");
    connectThrough(proxy, server->port(), c.user, c.password);
    ASSERT_TRUE(pumpUntilState(CS_ERROR)) << log.text();
    EXPECT_EQ(errorText(), std::string("Ошибка при подключении к прокси-серверу.\n") + c.statusLine);
    EXPECT_EQ(errorCode(), 0u);
    EXPECT_TRUE(log.contains(adt::LogError, "connectToServer: Proxy connect conn_state == CS_ERROR"));
    EXPECT_EQ(connection()._stepVars.get(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProxyRefusal,
    ::testing::Values(RefusalCase{"Forbidden", TestProxy::Mode::Forbidden, "", "", "HTTP/1.1 403 Forbidden"},
                      RefusalCase{"WrongPassword", TestProxy::Mode::Digest, "bob", "wrong",
                                  "HTTP/1.1 407 Proxy Authentication Required"},
                      RefusalCase{"NoCredentials", TestProxy::Mode::Basic, "", "",
                                  "HTTP/1.1 407 Proxy Authentication Required"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST_F(ProxyConnection, UnanswerableChallengeRestartsUntilTheSixthAttempt)
{
    auto server = startServer();
    TestProxy proxy(TestProxy::Mode::DigestSha256Only, "bob", "s3cret");
    connectThrough(proxy, server->port(), "bob", "s3cret");
    ASSERT_TRUE(pumpUntilState(CS_ERROR, 3000)) << log.text();
    EXPECT_EQ(errorCode(), 8256u);
    std::vector<std::string> requests = proxy.requests();
    ASSERT_EQ(requests.size(), 5u);
    for (const std::string& request : requests)
        EXPECT_EQ(request, connectLine(server->port()) + "\r\n");
    EXPECT_EQ(connection()._info.proxyAuthScheme, PROXY_AUTH_NONE);
}

TEST_F(ProxyConnection, OversizedAnswerIsRefused)
{
    auto server = startServer();
    TestProxy proxy(TestProxy::Mode::HugeHeaders);
    connectThrough(proxy, server->port(), "bob", "s3cret");
    ASSERT_TRUE(pumpUntilState(CS_ERROR)) << log.text();
    EXPECT_EQ(errorText().rfind("Network Error: Ошибка при подключении к прокси-серверу.\n", 0), 0u) << errorText();
}

std::string trustedFolder;

bool trustedFolderOfTheTest(const char*, adt::LongString& path)
{
    path = trustedFolder.c_str();
    return true;
}

TEST_F(ProxyConnection, TlsRunsInsideTheTunnel)
{
    testserver_test::TestCertificates certs;
    vuro_test::TempDir folder;
    folder.write("ca.pem", vuro_test::TempDir::read(certs.caFile()));
    ASSERT_EQ(testserver_test::runCommand("openssl rehash '" + folder.path() + "' > /dev/null 2>&1"), 0);
    trustedFolder = folder.path();
    static core::ToolsServices hooks;
    hooks.getNonEmptyRootFolder = trustedFolderOfTheTest;
    core::installToolsServices(&hooks);

    auto server = startServer({}, {"--tls-cert", certs.certFile(), "--tls-key", certs.keyFile()});
    TestProxy proxy(TestProxy::Mode::Basic, "alice", "pw");
    useTlsOverTcp = true;
    connectThrough(proxy, server->port(), "alice", "pw", "localhost");
    ASSERT_TRUE(pumpUntilState(CS_CONNECTED)) << errorText() << "\n" << log.text();
    EXPECT_TRUE(connection()._stream.hasTls());
    EXPECT_EQ(proxy.requests().back(),
              connectLine(server->port(), "localhost") + "Proxy-authorization: basic YWxpY2U6cHc=\r\n\r\n");
    EXPECT_TRUE(logHas(receiveLog(*server), "event tls TLSv1."));
}

} // namespace
} // namespace net_test
