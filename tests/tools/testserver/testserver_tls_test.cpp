// TLS on the test server: the handshake with a test CA's certificate for
// "localhost", the login inside TLS, and the server's demand to switch to it.
#include "tools/testserver/testserver_harness.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace testserver_test {
namespace {

class TestServerTls : public ::testing::Test {
protected:
    std::unique_ptr<ServerProcess> start(std::vector<std::string> extra = {})
    {
        std::vector<std::string> args = {"--fixtures", demoFixtures(), "--tls-cert", certs.certFile(),
                                          "--tls-key", certs.keyFile()};
        args.insert(args.end(), extra.begin(), extra.end());
        return std::make_unique<ServerProcess>(args);
    }

    TestCertificates certs;
};

TEST_F(TestServerTls, LoginAndRequestsInsideTls)
{
    auto server = start();
    TlsClientContext tls(certs.caFile());
    {
        WireClient c(server->port(), &tls);
        ASSERT_TRUE(c.tlsEstablished());
        loginOk(c);
        c.send(requestFrame(3, 10, 102));
        const Reply r = readReply(c);
        EXPECT_EQ(r.data, vuro_test::TempDir::read(demoFixtures() + "/nodes/102.content"));
    }
    const auto log = server->logLinesOf(1);
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[1].rfind("event tls TLSv1.", 0), 0u) << log[1];
    EXPECT_EQ(log[2], "201 signature");
    EXPECT_TRUE(std::find(log.begin(), log.end(), "1 request id=3 code=10 node=102 s=0") != log.end());
}

TEST_F(TestServerTls, PlainConnectionsStillWorkWithoutTheDemand)
{
    auto server = start();
    WireClient c(server->port());
    loginOk(c);
}

TEST_F(TestServerTls, DemandSendsPlainClientsToTls)
{
    auto server = start({"--scenario", "tls"});
    {
        WireClient c(server->port());
        c.send(clientPrelude());
        const auto items = c.readUntil(131);
        EXPECT_EQ(toHex(items.back().payload), "03 00 00 00");
        for (const Item& i : items)
            EXPECT_TRUE(i.tag != 22 && i.tag != 24) << "no challenge in the clear";
        EXPECT_TRUE(c.atEof());
    }
    TlsClientContext tls(certs.caFile());
    WireClient c(server->port(), &tls);
    ASSERT_TRUE(c.tlsEstablished());
    loginOk(c);
    EXPECT_EQ(server->logLinesOf(1).back(), "event tls-demand");
}

TEST_F(TestServerTls, ClientTrustingAnotherAuthorityFailsTheHandshake)
{
    auto server = start();
    TlsClientContext other(certs.otherCaFile());
    EXPECT_FALSE(WireClient::tlsHandshakeSucceeds(server->port(), other));
    TlsClientContext right(certs.caFile());
    EXPECT_TRUE(WireClient::tlsHandshakeSucceeds(server->port(), right));
    const auto log = server->logLinesOf(1);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].rfind("event tls-failed ", 0), 0u) << log[1];
}

TEST_F(TestServerTls, ServerWithoutCertificateRefusesTls)
{
    ServerProcess server({"--fixtures", demoFixtures()});
    TlsClientContext tls(certs.caFile());
    EXPECT_FALSE(WireClient::tlsHandshakeSucceeds(server.port(), tls));
    const auto log = server.logLinesOf(1);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1], "event tls-refused no certificate");
}

TEST_F(TestServerTls, KeyOfAnotherCertificateStopsTheServerAtStart)
{
    vuro_test::TempDir dir;
    const std::string exe = VURO_TESTSERVER_EXE;
    const std::string otherKey = certs.caFile().substr(0, certs.caFile().size() - 6) + "other.key";
    const std::string command = exe + " --port 0 --tls-cert " + certs.certFile() + " --tls-key " + otherKey
        + " > /dev/null 2> " + dir.file("err.txt");
    EXPECT_EQ(runCommand(command), 2);
    const std::string err = vuro_test::TempDir::read(dir.file("err.txt"));
    EXPECT_NE(err.find("cannot load " + otherKey), std::string::npos) << err;
    EXPECT_NE(err.find("key values mismatch"), std::string::npos) << err;
    EXPECT_EQ(runCommand(exe + " --port 0 --tls-cert " + certs.certFile() + " > /dev/null 2>&1"), 2);
}

} // namespace
} // namespace testserver_test
