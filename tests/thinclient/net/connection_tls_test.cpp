// The connection over TLS against the test server: a test authority and a
// certificate for "localhost", made with the openssl command for the test.
#include <gtest/gtest.h>

#include <algorithm>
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

// A body larger than the socket takes at once: TLS writes what it can, the
// rest waits in the stream's queue and goes over the next frames, each
// record repeated from the queue where the socket refused it.
TEST_F(TlsConnection, ALargeBodyGoesOutAcrossFrames)
{
    auto server = tlsServer();
    useTlsOverTcp = true;
    connectAs("localhost:" + std::to_string(server->port()));
    ASSERT_TRUE(pumpUntilState(CS_CONNECTED)) << errorText() << "\n" << log.text();
    // Bytes that do not compress, so that the body goes out at its size.
    std::string body(3 * 1024 * 1024, '\0');
    uint32_t x = 2463534242u;
    for (char& b : body) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = char(x >> 24);
    }
    static const char digits[] = "0123456789abcdef";
    std::string firstBytes;
    for (int i = 0; i < 4; ++i)
        firstBytes += std::string(" ") + digits[uint8_t(body[i]) >> 4] + digits[uint8_t(body[i]) & 15];
    auto request = makeRequest(10, 102, body);
    request->asyncSend();
    size_t mostQueued = 0;
    ASSERT_TRUE(pump([&] {
        mostQueued = std::max(mostQueued, connection()._stream.queuedOutput());
        return request->state == core::Request::COMPLETE_RESULT || request->state == core::Request::ERROR_RESULT;
    })) << log.text();
    EXPECT_EQ(connection()._loginCount, 1);
    // The server reads the whole body, then refuses it: its node request
    // takes none. The answer comes over the same connection.
    EXPECT_STREQ(request->errorText.c_str(), "Неверные параметры запроса");
    EXPECT_EQ(connection().getConnectionState(), CS_CONNECTED);
    EXPECT_GT(mostQueued, 0u);
    EXPECT_EQ(connection()._stream.queuedOutput(), 0u);
    std::vector<std::string> lines = receiveLog(*server);
    EXPECT_TRUE(logHas(lines, " 3 body 3145728" + firstBytes)) << lines.size();
}

// Server certificates the shared authority does not make, from an authority
// of their own: one whose validity ended in 2020, and one with a DSA key,
// which no cipher both sides offer can use. Made once for the suite.
class OddCertificates {
public:
    OddCertificates()
    {
        const std::string d = _dir.path();
        const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
        _dir.write("index.txt", "");
        _dir.write("serial", "1000\n");
        _dir.write("ca.cnf",
                   "[ca]\ndefault_ca = d\n[d]\ndatabase = index.txt\nserial = serial\nnew_certs_dir = .\n"
                   "default_md = sha256\npolicy = p\nx509_extensions = ext\nunique_subject = no\n"
                   "[p]\ncommonName = supplied\n"
                   "[ext]\nsubjectAltName = DNS:localhost\nbasicConstraints = CA:FALSE\n");
        const std::string script = "cd '" + d + "' && "
            "openssl req -x509" + ec + " -keyout ca.key -out ca.pem -days 2 -subj '/CN=Odd Test CA' && "
            "openssl req" + ec + " -keyout expired.key -out expired.csr -subj '/CN=localhost' && "
            "openssl ca -batch -notext -config ca.cnf -cert ca.pem -keyfile ca.key -in expired.csr"
            " -out expired.pem -startdate 20200101000000Z -enddate 20200102000000Z && "
            "openssl dsaparam -out dsa.param 2048 && "
            "openssl req -newkey dsa:dsa.param -nodes -keyout dsa.key -out dsa.csr -subj '/CN=localhost' && "
            "openssl ca -batch -notext -config ca.cnf -cert ca.pem -keyfile ca.key -in dsa.csr -out dsa.pem -days 2";
        EXPECT_EQ(testserver_test::runCommand("( " + script + " ) > '" + d + "/openssl.out' 2>&1"), 0)
            << vuro_test::TempDir::read(d + "/openssl.out");
    }
    std::string file(const char* name) const { return _dir.file(name); }

private:
    vuro_test::TempDir _dir;
};

enum class Peer { Good, Expired, Dsa, Plain };

struct RefusedCase {
    const char* name;
    Peer peer;
    bool otherAuthority;
    const char* host;
    const char* logged;
};

class TlsRefused : public TlsConnection, public ::testing::WithParamInterface<RefusedCase> {
protected:
    static void SetUpTestSuite() { odd = new OddCertificates; }
    static void TearDownTestSuite()
    {
        delete odd;
        odd = nullptr;
    }

    std::unique_ptr<ServerProcess> server(Peer peer)
    {
        switch (peer) {
        case Peer::Good: return tlsServer();
        case Peer::Expired:
            trust(odd->file("ca.pem"));
            return startServer({}, {"--tls-cert", odd->file("expired.pem"), "--tls-key", odd->file("expired.key")});
        case Peer::Dsa:
            trust(odd->file("ca.pem"));
            return startServer({}, {"--tls-cert", odd->file("dsa.pem"), "--tls-key", odd->file("dsa.key")});
        case Peer::Plain: return startServer();
        }
        return nullptr;
    }

    static OddCertificates* odd;
};

OddCertificates* TlsRefused::odd = nullptr;

TEST_P(TlsRefused, HandshakeFailsWithItsTextAndLogsTheReason)
{
    const RefusedCase& c = GetParam();
    if (c.otherAuthority)
        trust(certs.otherCaFile());
    auto tls = server(c.peer);
    useTlsOverTcp = true;
    connectAs(std::string(c.host) + ":" + std::to_string(tls->port()));
    auto queued = makeRequest(1, 100);
    queued->asyncSend();
    ASSERT_TRUE(pumpUntilState(CS_ERROR));
    EXPECT_EQ(errorText().rfind("Network Error: Невозможно создать TLS подключение\n", 0), 0u) << errorText();
    EXPECT_EQ(errorCode(), 0u);
    EXPECT_FALSE(connection()._stream.hasTls());
    // The request waits for a connection that works.
    EXPECT_EQ(queued->state, core::Request::QUEUED);
    const std::string line = std::string("Невозможно создать TLS подключение к ") + c.host + ": " + c.logged;
    EXPECT_TRUE(log.contains(adt::LogError, line)) << log.text();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TlsRefused,
    ::testing::Values(
        RefusedCase{"UntrustedAuthority", Peer::Good, true, "localhost",
                    "сертификат сервера не является доверенным"},
        RefusedCase{"OtherHostName", Peer::Good, false, "127.0.0.1",
                    "сертификат сервера выдан не для имени 127.0.0.1"},
        RefusedCase{"ExpiredCertificate", Peer::Expired, false, "localhost",
                    "срок действия сертификата сервера истёк"},
        RefusedCase{"NoCommonCipher", Peer::Dsa, false, "localhost", "ошибка согласования TLS"},
        RefusedCase{"PlainServer", Peer::Plain, false, "localhost", "сервер не отвечает по протоколу TLS"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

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
