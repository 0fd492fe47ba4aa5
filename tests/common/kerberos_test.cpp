// The Kerberos client and acceptor over the GSSAPI: the service text, the
// error texts (with no KDC reachable), and whole exchanges against a
// throwaway realm on 127.0.0.1.
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#define KERBEROS_TEST_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KERBEROS_TEST_LEAK_CHECK 1
#endif
#endif
#ifdef KERBEROS_TEST_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "adt/adt_buffer.h"
#include "adt/adt_exception.h"
#include "adt/adt_string_buffer.h"
#include "adt/adt_tagged_reader.h"
#include "adt/adt_tagged_writer.h"
#include "common/authentication.h"
#include "common/gss.h"
#include "support/kerberos_realm.h"
#include "support/log_capture.h"
#include "support/assert_text.h"

namespace {

std::string bytesOf(adt::MemoryTaggedWriter& writer)
{
    writer.Flush();
    adt::MemoryBuffer buffer;
    writer.AssignTo(buffer);
    return std::string(reinterpret_cast<const char*>(buffer.Data()), buffer.Size());
}

bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

TEST(KerberosService, TextsSplitIntoServiceHostAndRealm)
{
    struct Case {
        const char* text;
        const char* service;
        const char* host;
        const char* realm;
        const char* target;
    };
    const Case cases[] = {
        {"HTTP/srv.corp.local@CORP.LOCAL", "HTTP", "srv.corp.local", "CORP.LOCAL", "HTTP@srv.corp.local"},
        {"HTTP/srv.corp.local", "HTTP", "srv.corp.local", "", "HTTP@srv.corp.local"},
        {"vuro@srv", "vuro", "srv", "", "vuro@srv"},
        {"vuro", "vuro", "", "", "vuro"},
        {"a/b@c@d", "a", "b", "c@d", "a@b"},
        {"", "", "", "", ""},
    };
    for (const Case& c : cases) {
        adt::LongString service("x"), host("y"), realm("z");
        parseAuthenticationService(c.text, service, host, realm);
        EXPECT_STREQ(service.c_str(), c.service) << c.text;
        EXPECT_STREQ(host.c_str(), c.host) << c.text;
        EXPECT_STREQ(realm.c_str(), c.realm) << c.text;
        GssKerberosClient client;
        client.service(c.text);
        EXPECT_STREQ(client.serviceName.c_str(), c.target) << c.text;
    }
}

TEST(GssError, TextNamesOperationStatusAndCall)
{
    gss::Error error;
    error.message = "Cannot do it";
    error.context = "the call";
    error.major = 0x70000;
    error.minor = 0;
    adt::StringBuffer text;
    error.buildText(text);
    const std::string t = text.c_str();
    EXPECT_TRUE(startsWith(t, "Cannot do it\nGSS-API error [458752, 0x70000]: ")) << t;
    EXPECT_NE(t.find("\n\nthe call\n GSS_S_NO_CRED"), std::string::npos) << t;
    EXPECT_EQ(t.substr(t.size() - 15), "\n GSS_S_NO_CRED");

    // A token out of order has no status texts; nothing at all is "Unknown error".
    gss::Error order;
    order.major = 0xFFFFFFFFu;
    adt::StringBuffer unknown;
    order.buildText(unknown);
    EXPECT_STREQ(unknown.c_str(), "Unknown error");
    order.context = "ctx";
    adt::StringBuffer withContext;
    order.buildText(withContext);
    EXPECT_STREQ(withContext.c_str(), "\nctx");
}

TEST(GssError, FirstErrorWinsAndOnlyErrorsRaise)
{
    gss::Error error;
    EXPECT_NO_THROW(error.setStatus(1, 5));
    EXPECT_FALSE(error.isError());
    EXPECT_NO_THROW(error.setStatus(0, 0));
    error.message = "first";
    EXPECT_THROW(error.setStatus(0xD0000, 0), adt::Exception);
    EXPECT_TRUE(error.isError());
    EXPECT_NO_THROW(error.setStatus(0x20000, 7));
    EXPECT_EQ(error.major, 0xD0000u);
    const std::string text = vuro_test::thrownText([&] { error.raise(); });
    EXPECT_TRUE(startsWith(text, "first\nGSS-API error [851968, 0xd0000]")) << text;
    EXPECT_EQ(text.substr(text.size() - 15), "\n GSS_S_FAILURE");
}

TEST(GssError, GuardsPutThePreviousTextsBack)
{
    gss::Error error;
    error.message = "outer";
    {
        gss::ErrorMessage m(error, "inner");
        gss::ErrorContext c(error, "where");
        EXPECT_STREQ(error.message, "inner");
        EXPECT_STREQ(error.context, "where");
    }
    EXPECT_STREQ(error.message, "outer");
    EXPECT_EQ(error.context, nullptr);
}

class KerberosWithoutKdc : public ::testing::Test {
protected:
    vuro_test::UnreachableKerberosRealm realm;
};

TEST_F(KerberosWithoutKdc, PasswordLoginFailsNamingTheCredential)
{
    GssKerberosClient client;
    client.service("vuro/localhost@NOWHERE.TEST");
    const std::string text = vuro_test::thrownText([&] { client.login("ivan", "corp", "pw"); });
    EXPECT_TRUE(startsWith(text, "Cannot get user credentional\n")) << text;
    EXPECT_NE(text.find("GSS-API error ["), std::string::npos) << text;
    EXPECT_NE(text.find("gss::Credentional::user() gss_acquire_cred_with_password"), std::string::npos) << text;
    EXPECT_FALSE(client.established());
}

TEST_F(KerberosWithoutKdc, SingleSignOnWithoutTicketsFailsAtTheFirstToken)
{
    std::unique_ptr<Authentication> client(createAuthenticationClient(static_cast<AuthenticationType>(2)));
    client->service("vuro/localhost@NOWHERE.TEST");
    // The ticket cache is only consulted once a token is asked for.
    EXPECT_NO_THROW(client->sso("ivan", "corp"));
    adt::MemoryTaggedWriter writer;
    const std::string text = vuro_test::thrownText([&] { client->process(writer); });
    EXPECT_TRUE(startsWith(text, "gss_init_sec_context\nGSS-API error [")) << text;
    EXPECT_EQ(bytesOf(writer), "");
    EXPECT_FALSE(client->established());
}

TEST_F(KerberosWithoutKdc, TokensBeforeCredentialsAreRefused)
{
    GssKerberosClient client;
    adt::MemoryBuffer token;
    for (const auto& call : {std::function<void()>([&] { client.write(token); }),
                             std::function<void()>([&] { client.read(std::move(token)); })}) {
        try {
            call();
            ADD_FAILURE() << "no exception";
        } catch (const adt::DetailedException& e) {
            EXPECT_STREQ(e.Text(), "Невозможно получить удостоверение пользователя");
        }
    }
    EXPECT_TRUE(client.isError());
}

// A realm with its KDC, and the acceptor of the service in its keytab.
class KerberosExchange : public ::testing::Test {
protected:
    static constexpr const char* serviceText = "vuro/localhost@VURO.TEST";

    void SetUp() override
    {
        realm = std::make_unique<vuro_test::KerberosRealm>();
        ASSERT_TRUE(realm->ready());
        acceptor = std::make_unique<gss::ServerAuthorization>(acceptorError, 1, 1);
        ASSERT_TRUE(acceptor->service("vuro@localhost", realm->keytab().c_str()));
    }

    // The acceptor's half of one round: the client's item 45 in, the
    // server's item 45 out (empty when it has nothing to say).
    std::string serverRound(const std::string& clientItems)
    {
        adt::TaggedBufferReader reader(clientItems.data(), clientItems.size());
        EXPECT_EQ(reader.NextTag(), 45);
        adt::MemoryTaggedReader nested;
        reader.Get(nested);
        adt::MemoryTaggedWriter answer;
        acceptor->process(nested, answer);
        const std::string inner = bytesOf(answer);
        if (inner.empty())
            return inner;
        adt::MemoryTaggedWriter framed;
        framed.PutRaw(45, inner.data(), inner.size());
        return bytesOf(framed);
    }

    // Runs the whole exchange; answers the client's and server's views.
    void exchange(Authentication& client)
    {
        adt::MemoryTaggedWriter first;
        ASSERT_TRUE(client.process(first));
        const std::string request = bytesOf(first);
        ASSERT_FALSE(request.empty());
        const std::string reply = serverRound(request);
        ASSERT_TRUE(acceptor->authorizated());
        // Mutual authentication: the server proves itself with a token.
        ASSERT_FALSE(reply.empty());
        EXPECT_FALSE(client.established());
        adt::TaggedBufferReader reader(reply.data(), reply.size());
        ASSERT_EQ(reader.NextTag(), 45);
        client.process(reader);
        adt::MemoryTaggedWriter next;
        client.process(next);
        // A complete context has nothing more to send.
        EXPECT_EQ(bytesOf(next), "");
    }

    std::unique_ptr<vuro_test::KerberosRealm> realm;
    gss::Error acceptorError;
    std::unique_ptr<gss::ServerAuthorization> acceptor;
};

TEST_F(KerberosExchange, PasswordLoginAuthenticatesBothSides)
{
    vuro_test::LogCapture log;
    std::unique_ptr<Authentication> client(createAuthenticationClient(static_cast<AuthenticationType>(2)));
    client->service(serviceText);
    client->login(vuro_test::KerberosRealm::user, "corp", vuro_test::KerberosRealm::password);
    exchange(*client);
    EXPECT_TRUE(client->established());
    EXPECT_TRUE(client->processing());
    adt::LongString name;
    ASSERT_TRUE(acceptor->getUserName(name));
    EXPECT_STREQ(name.c_str(), "ivan@VURO.TEST");
    EXPECT_FALSE(log.contains("mutual authentication")) << log.text();
    auto* gssClient = dynamic_cast<GssKerberosClient*>(client.get());
    ASSERT_NE(gssClient, nullptr);
    EXPECT_EQ(gssClient->authorization->count, 2u);
}

TEST_F(KerberosExchange, SingleSignOnUsesTheTicketCache)
{
    ASSERT_TRUE(realm->addPrincipal("olga", "Olga-pw-1"));
    ASSERT_TRUE(realm->kinit("olga", "Olga-pw-1"));
    GssKerberosClient client;
    client.service(serviceText);
    client.sso("anyone", "corp");
    exchange(client);
    EXPECT_TRUE(client.established());
    adt::LongString name;
    ASSERT_TRUE(acceptor->getUserName(name));
    EXPECT_STREQ(name.c_str(), "olga@VURO.TEST");
}

TEST_F(KerberosExchange, WrongPasswordFailsNamingTheCredential)
{
    GssKerberosClient client;
    client.service(serviceText);
    const std::string text = vuro_test::thrownText([&] { client.login("ivan", "corp", "wrong"); });
    EXPECT_TRUE(startsWith(text, "Cannot get user credentional\n")) << text;
    EXPECT_NE(text.find("GSS-API error ["), std::string::npos) << text;
}

TEST_F(KerberosExchange, UnknownServiceFailsAtTheFirstToken)
{
    GssKerberosClient client;
    client.service("nosuch/localhost@VURO.TEST");
    client.login(vuro_test::KerberosRealm::user, "corp", vuro_test::KerberosRealm::password);
    adt::MemoryTaggedWriter writer;
    const std::string text = vuro_test::thrownText([&] { client.process(writer); });
    EXPECT_TRUE(startsWith(text, "gss_init_sec_context\nGSS-API error [")) << text;
    EXPECT_EQ(bytesOf(writer), "");
}

TEST_F(KerberosExchange, AcceptorRefusesTokensOutOfOrderOrMissing)
{
    GssKerberosClient client;
    client.service(serviceText);
    client.login(vuro_test::KerberosRealm::user, "corp", vuro_test::KerberosRealm::password);
    adt::MemoryTaggedWriter first;
    client.process(first);
    const std::string request = bytesOf(first);
    serverRound(request);
    ASSERT_TRUE(acceptor->authorizated());

    // The same step number again: the acceptor is one step further.
    EXPECT_EQ(vuro_test::thrownText([&] { serverRound(request); }), "gss::ServerAuthorization::read no != _stepCount (0!=1)");

    vuro_test::LogCapture log;
    // 45 { 1: u32 1 } without a token.
    const std::string noToken("\x2D\x06\x01\x04\x01\x00\x00\x00", 8);
    EXPECT_EQ(vuro_test::thrownText([&] { serverRound(noToken); }), "TAG_AD_ATHORIZATION_DATA not found");
    EXPECT_TRUE(log.contains(adt::LogWarning, "gss::ServerAuthorization::read TAG_AD_ATHORIZATION_DATA not found"));
}

TEST_F(KerberosExchange, AcceptorRefusesAGarbledToken)
{
    // 45 { 1: u32 0, 202: "garbage" }
    const std::string garbled("\x2D\x0F\x01\x04\x00\x00\x00\x00\xCA\x07garbage", 17);
    const std::string text = vuro_test::thrownText([&] { serverRound(garbled); });
    EXPECT_TRUE(startsWith(text, "gss_accept_sec_context\nGSS-API error [")) << text;
    EXPECT_FALSE(acceptor->authorizated());
}

TEST_F(KerberosExchange, AcceptorNamesTheServiceItCannotServe)
{
    gss::Error error;
    gss::ServerAuthorization other(error, 1, 1);
#ifdef KERBEROS_TEST_LEAK_CHECK
    // The library's own failure path of gss_acquire_cred keeps the
    // principals it built for the keytab search; nothing of ours leaks.
    __lsan::ScopedDisabler libraryLeaks;
#endif
    const std::string text = vuro_test::thrownText([&] { other.service("nosuch@localhost", realm->keytab().c_str()); });
    EXPECT_NE(text.find("gss::Credentional::service() gss_acquire_cred, service\"nosuch@localhost\", key tab\""
                        + realm->keytab() + "\""),
              std::string::npos)
        << text;
}

} // namespace
