// The connection over TLS against the test server: a test authority and a
// certificate for "localhost", made with the openssl command for the test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net_test_support.h"
#include "support/temp_dir.h"
#include "thinclient/core/request_queue.h"
#include "thinclient/core/tools_services.h"

namespace net_test {
namespace {

using testserver_test::ServerProcess;
using testserver_test::TestCertificates;

// The folder "cert" beside the executable, as the tools would find it.
std::string certFolder;

bool certFolderOfTheTest(const char*, adt::LongString& path)
{
    path = certFolder.c_str();
    return !certFolder.empty();
}

class TlsConnection : public ConnectionFixture {
protected:
    void SetUp() override
    {
        ConnectionFixture::SetUp();
        trust(certs.caFile());
        static core::ToolsServices hooks;
        hooks.getNonEmptyRootFolder = certFolderOfTheTest;
        core::installToolsServices(&hooks);
    }

    void TearDown() override
    {
        ConnectionFixture::TearDown();
        certFolder.clear();
    }

    // A trusted-certificates folder holding the authority, under the hashed
    // name by which OpenSSL looks it up.
    void trust(const std::string& caFile)
    {
        folder = std::make_unique<vuro_test::TempDir>();
        folder->write("ca.pem", vuro_test::TempDir::read(caFile));
        ASSERT_EQ(testserver_test::runCommand("openssl rehash '" + folder->path() + "' > /dev/null 2>&1"), 0);
        certFolder = folder->path();
    }

    std::unique_ptr<ServerProcess> tlsServer(const std::vector<std::string>& scenarios = {})
    {
        return startServer(scenarios, {"--tls-cert", certs.certFile(), "--tls-key", certs.keyFile()});
    }

    void connectAs(const std::string& server)
    {
        Login login;
        login.server = server;
        connectTo(login);
    }

    TestCertificates certs;
    std::unique_ptr<vuro_test::TempDir> folder;
};

TEST_F(TlsConnection, LogsInAndPingsBehindEveryBatch)
{
    auto server = tlsServer();
    useTlsOverTcp = true;
    connectAs("localhost:" + std::to_string(server->port()));
    ASSERT_TRUE(pumpUntilState(CS_CONNECTED)) << errorText() << "\n" << log.text();
    EXPECT_TRUE(connection()._stream.hasTls());
    auto request = makeRequest(10, 102);
    ASSERT_TRUE(complete(*request));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(request->resultContent.Data()), request->resultContent.Size()),
              readFile(testserver_test::demoFixtures() + "/nodes/102.content"));
    std::vector<std::string> lines = receiveLog(*server);
    EXPECT_TRUE(logHas(lines, "event tls TLSv1."));
    EXPECT_TRUE(logHas(lines, "1 6 ping empty"));
}

struct RefusedCase {
    const char* name;
    bool otherAuthority;
    const char* host;
};

class TlsRefused : public TlsConnection, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(TlsRefused, HandshakeFailsWithItsText)
{
    if (GetParam().otherAuthority)
        trust(certs.otherCaFile());
    auto server = tlsServer();
    useTlsOverTcp = true;
    connectAs(std::string(GetParam().host) + ":" + std::to_string(server->port()));
    auto queued = makeRequest(1, 100);
    queued->asyncSend();
    ASSERT_TRUE(pumpUntilState(CS_ERROR));
    EXPECT_EQ(errorText().rfind("Network Error: Невозможно создать TLS подключение\n", 0), 0u) << errorText();
    EXPECT_EQ(errorCode(), 0u);
    EXPECT_FALSE(connection()._stream.hasTls());
    // The request waits for a connection that works.
    EXPECT_EQ(queued->state, core::Request::QUEUED);
}

INSTANTIATE_TEST_SUITE_P(Cases, TlsRefused,
                         ::testing::Values(RefusedCase{"UntrustedAuthority", true, "localhost"},
                                           RefusedCase{"OtherHostName", false, "127.0.0.1"}),
                         [](const ::testing::TestParamInfo<RefusedCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(TlsConnection, ServerDemandSwitchesTlsOn)
{
    auto server = tlsServer({"tls"});
    connectAs("localhost:" + std::to_string(server->port()));
    ASSERT_TRUE(pumpUntilState(CS_CONNECTED)) << errorText() << "\n" << log.text();
    EXPECT_TRUE(useTlsOverTcp);
    EXPECT_TRUE(connection()._stream.hasTls());
    std::vector<std::string> lines = receiveLog(*server);
    EXPECT_TRUE(logHas(lines, "1 event tls-demand"));
    EXPECT_TRUE(logHas(lines, "2 event tls TLSv1."));
}

TEST_F(TlsConnection, RedirectedConnectionIsCheckedAgainstTheHostItReaches)
{
    auto target = tlsServer();
    auto wrongName = tlsServer({"redirect=127.0.0.1:" + std::to_string(target->port())});
    useTlsOverTcp = true;
    connectAs("localhost:" + std::to_string(wrongName->port()));
    ASSERT_TRUE(pumpUntilState(CS_ERROR)) << log.text();
    EXPECT_EQ(errorText().rfind("Network Error: Невозможно создать TLS подключение\n", 0), 0u) << errorText();
    EXPECT_FALSE(logHas(receiveLog(*target), "login-ok"));

    auto rightName = tlsServer({"redirect=localhost:" + std::to_string(target->port())});
    connectAs("localhost:" + std::to_string(rightName->port()));
    ASSERT_TRUE(pumpUntilState(CS_CONNECTED)) << errorText() << "\n" << log.text();
    EXPECT_TRUE(logHas(receiveLog(*target), "event login-ok"));
    EXPECT_EQ(connection()._info.port, target->port());
}

TEST_F(TlsConnection, WithoutACertificateFolderTheSystemAuthoritiesDecide)
{
    certFolder.clear();
    auto server = tlsServer();
    useTlsOverTcp = true;
    connectAs("localhost:" + std::to_string(server->port()));
    ASSERT_TRUE(pumpUntilState(CS_ERROR));
    EXPECT_EQ(errorText().rfind("Network Error: Невозможно создать TLS подключение\n", 0), 0u) << errorText();
}

} // namespace
} // namespace net_test
