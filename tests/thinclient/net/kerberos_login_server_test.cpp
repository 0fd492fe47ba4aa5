// The Kerberos login end to end: the client against the test application
// server, whose acceptor checks the tickets of a throwaway realm on
// 127.0.0.1 with the service's keytab.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/session_data.h"
#include "net_test_support.h"
#include "support/kerberos_realm.h"
#include "thinclient/core/connection_params.h"
#include "thinclient/core/login_services.h"
#include "thinclient/net/login_handshake.h"

namespace net_test {
namespace {

using testserver_test::ServerProcess;

const char* const kService = "vuro/localhost@VURO.TEST";
const char* const kWrongPassword = "Неверное имя пользователя или неправильный пароль";

class KerberosLoginServer : public ConnectionFixture {
protected:
    void SetUp() override
    {
        ConnectionFixture::SetUp();
        clientComputerDomainName = "corp";
        realm = std::make_unique<vuro_test::KerberosRealm>();
        ASSERT_TRUE(realm->ready());
        // The demo application's users, known to the realm as well.
        ASSERT_TRUE(realm->addPrincipal("operator", "Krb-operator-1"));
        ASSERT_TRUE(realm->addPrincipal("admin", "Krb-admin-1"));
    }
    void TearDown() override
    {
        ConnectionFixture::TearDown();
        realm.reset();
    }

    bool logIn(const std::vector<std::string>& scenarios, const std::string& user, const std::string& password,
               uint32_t flags = 0)
    {
        server = startServer(scenarios);
        Login login;
        login.server = localServer(server->port());
        login.user = user;
        login.password = password;
        login.flags = flags;
        connectTo(login);
        return pumpUntilState(CS_CONNECTED);
    }

    std::string errorDetail()
    {
        adt::LongString text, detail;
        uint32_t code = 0;
        connection().getErrorMessage(text, detail, code);
        return detail.c_str();
    }

    std::unique_ptr<vuro_test::KerberosRealm> realm;
};

TEST_F(KerberosLoginServer, PasswordLoginGetsATicketAndLogsIn)
{
    ASSERT_TRUE(logIn({std::string("kerberos=") + kService}, "operator", "Krb-operator-1"))
        << errorText() << "\n" << errorDetail() << "\n" << log.text();
    EXPECT_EQ(currentConnectedUserID, 1002);
    EXPECT_STREQ(serverKrbService.c_str(), kService);
    EXPECT_TRUE(log.contains(adt::LogInfo, "connectToServer: Process AD authorization [user: 'operator' domain: 'corp']"));
    const std::vector<std::string> lines = server->logLinesOf(1);
    EXPECT_TRUE(logHas(lines, std::string("event kerberos ") + kService));
    // One token from the client: the AP-REQ; the server's AP-REP ends it.
    EXPECT_EQ(countLines(lines, "45 token "), 1);
    EXPECT_TRUE(logHas(lines, "event kerberos-principal \"operator@VURO.TEST\""));
    EXPECT_TRUE(logHas(lines, "event login-ok user=\"operator\" id=1002"));
    EXPECT_FALSE(log.contains("mutual authentication")) << log.text();
}

TEST_F(KerberosLoginServer, OperatingSystemUserLogsInWithTheTicketCache)
{
    ASSERT_TRUE(realm->kinit("admin", "Krb-admin-1"));
    ASSERT_TRUE(logIn({std::string("kerberos=") + kService}, "whoever", "", core::ConnectionParams::OS_USER_LOGIN))
        << errorText() << "\n" << errorDetail() << "\n" << log.text();
    EXPECT_EQ(currentConnectedUserID, 1001);
    const std::vector<std::string> lines = server->logLinesOf(1);
    EXPECT_TRUE(logHas(lines, "42 empty"));
    EXPECT_TRUE(logHas(lines, "event login-ok user=\"admin\" id=1001"));
}

struct KerberosRefusal {
    const char* name;
    std::vector<std::string> extraScenarios;
    const char* user;
    const char* password;
    bool osLogin;
    // In the client's error detail.
    const char* detail;
    // In the server's receive log.
    const char* serverLine;
};

void PrintTo(const KerberosRefusal& c, std::ostream* os)
{
    *os << c.name;
}

class KerberosRefusals : public KerberosLoginServer, public ::testing::WithParamInterface<KerberosRefusal> {};

TEST_P(KerberosRefusals, EndAsAFailedLogin)
{
    const KerberosRefusal& r = GetParam();
    std::vector<std::string> scenarios = {std::string("kerberos=") + kService};
    scenarios.insert(scenarios.end(), r.extraScenarios.begin(), r.extraScenarios.end());
    EXPECT_FALSE(logIn(scenarios, r.user, r.password, r.osLogin ? uint32_t(core::ConnectionParams::OS_USER_LOGIN) : 0u));
    ASSERT_EQ(connection().getConnectionState(), CS_ERROR) << log.text();
    EXPECT_EQ(errorText(), kWrongPassword);
    EXPECT_EQ(errorCode(), 8224u);
    EXPECT_EQ(connection()._failedLogins, 1);
    EXPECT_NE(errorDetail().find(r.detail), std::string::npos) << errorDetail();
    EXPECT_EQ(currentConnectedUserID, 0);
    EXPECT_TRUE(logHas(server->logLinesOf(1), r.serverLine)) << testing::PrintToString(server->logLinesOf(1));
}

INSTANTIATE_TEST_SUITE_P(
    Kerberos, KerberosRefusals,
    ::testing::Values(
        // The client gets no ticket and gives up with item 47.
        KerberosRefusal{"WrongPassword", {}, "operator", "wrong", false, "Cannot get user credentional\n",
                        "47 give-up"},
        KerberosRefusal{"NoTicketsInTheCache", {}, "admin", "", true, "gss_init_sec_context\nGSS-API error [",
                        "47 give-up"},
        // A principal of the realm that the application does not know.
        KerberosRefusal{"UnknownToTheApplication", {}, "ivan", "Secret-123", false, "", "kerberos-unknown-user"},
        // The server says LoginOK without proving who it is.
        KerberosRefusal{"ServerSkipsMutualAuthentication", {"kerberos-no-reply"}, "operator", "Krb-operator-1",
                        false, "before the exchange was complete", "login-ok user=\"operator\""}),
    [](const ::testing::TestParamInfo<KerberosRefusal>& info) { return std::string(info.param.name); });

} // namespace
} // namespace net_test
