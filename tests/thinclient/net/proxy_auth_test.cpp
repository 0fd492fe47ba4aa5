#include "thinclient/net/proxy_auth.h"

#include <gtest/gtest.h>

#include <string>

#include "adt/adt_buffer.h"
#include "adt/adt_exception.h"
#include "adt/adt_stream.h"
#include "adt/adt_string_buffer.h"
#include "thinclient/net/connection_info.h"
#include "support/assert_text.h"

namespace {

const std::string kProxyError = "Ошибка при подключении к прокси-серверу.";

ConnectionInfo infoFor(const char* host, uint16_t port)
{
    ConnectionInfo info;
    info.host = host;
    info.port = port;
    return info;
}

std::string request(const ConnectionInfo& info, const char* cnonce = "")
{
    adt::StringBuffer out;
    appendProxyConnectRequest(info, cnonce, out);
    return out.c_str();
}

TEST(ProxyConnectRequest, WithoutCredentialsHasNoAuthorizationLine)
{
    EXPECT_EQ(request(infoFor("app.example", 5001)),
              "CONNECT app.example:5001 HTTP/1.1\r\n"
              "User-agent: Tovar\r\n"
              "\r\n");
}

TEST(ProxyConnectRequest, BasicCarriesBase64OfUserColonPassword)
{
    ConnectionInfo info = infoFor("10.1.2.3", 5001);
    info.proxyUser = "alice";
    info.proxyPassword = "pa ss:w";
    info.proxyAuthScheme = PROXY_AUTH_BASIC;
    EXPECT_EQ(request(info),
              "CONNECT 10.1.2.3:5001 HTTP/1.1\r\n"
              "User-agent: Tovar\r\n"
              "Proxy-authorization: basic YWxpY2U6cGEgc3M6dw==\r\n"
              "\r\n");
}

TEST(ProxyConnectRequest, DigestWithQopRealmAndOpaque)
{
    ConnectionInfo info = infoFor("app.example", 5001);
    info.proxyUser = "alice";
    info.proxyPassword = "s3cret";
    info.proxyAuthScheme = PROXY_AUTH_DIGEST;
    info.realm = "proxy realm";
    info.nonce = "abc123";
    info.opaque = "op4";
    info.qop = "auth";
    // response = MD5(HA1:nonce:00000001:cnonce:auth:HA2) with
    // HA1 = MD5("alice:proxy realm:s3cret"), HA2 = MD5("CONNECT:app.example:5001").
    EXPECT_EQ(request(info, "0123456789abcdef0123456789abcdef"),
              "CONNECT app.example:5001 HTTP/1.1\r\n"
              "User-agent: Tovar\r\n"
              "Proxy-authorization: Digest username=\"alice\",realm=\"proxy realm\",nonce=\"abc123\","
              "opaque=\"op4\",qop=auth,cnonce=\"0123456789abcdef0123456789abcdef\",nc=00000001,"
              "uri=\"app.example:5001\",algorithm=\"MD5\","
              "response=\"89887ada9c0256dd369d0117673d56fd\"\r\n"
              "\r\n");
}

TEST(ProxyConnectRequest, DigestWithoutQopLeavesOutTheOptionalFields)
{
    ConnectionInfo info = infoFor("10.0.0.7", 6000);
    info.proxyUser = "bob";
    info.proxyPassword = "pw";
    info.proxyAuthScheme = PROXY_AUTH_DIGEST;
    info.nonce = "n0nce";
    // response = MD5(HA1:nonce:HA2), HA1 = MD5("bob::pw"), HA2 = MD5("CONNECT:10.0.0.7:6000").
    EXPECT_EQ(request(info, "unused"),
              "CONNECT 10.0.0.7:6000 HTTP/1.1\r\n"
              "User-agent: Tovar\r\n"
              "Proxy-authorization: Digest username=\"bob\",nonce=\"n0nce\",uri=\"10.0.0.7:6000\","
              "algorithm=\"MD5\",response=\"e3208524d83c2a5c4e1ac571755421a4\"\r\n"
              "\r\n");
}

TEST(ProxyDigest, Md5HexIsLowerCase)
{
    // RFC 1321 test suite.
    EXPECT_STREQ(digestMD5_hex("", 0).c_str(), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_STREQ(digestMD5_hex("abc", 3).c_str(), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(ProxyDigest, ClientNonceIsFreshRandomHex)
{
    adt::LongString a = makeProxyClientNonce();
    adt::LongString b = makeProxyClientNonce();
    ASSERT_EQ(a.Length(), 32);
    for (int i = 0; i < a.Length(); ++i)
        EXPECT_TRUE((a[i] >= '0' && a[i] <= '9') || (a[i] >= 'a' && a[i] <= 'f')) << a.c_str();
    EXPECT_STRNE(a.c_str(), b.c_str());
}

struct ChallengeCase {
    const char* name;
    const char* response;
    int scheme;
    const char* realm;
    const char* nonce;
    const char* opaque;
    const char* qop;
};

class ProxyChallenge : public ::testing::TestWithParam<ChallengeCase> {};

TEST_P(ProxyChallenge, ChoosesSchemeAndTakesValues)
{
    const ChallengeCase& c = GetParam();
    ConnectionInfo info;
    EXPECT_EQ(chooseProxyAuthScheme(c.response, info), c.scheme != PROXY_AUTH_NONE);
    EXPECT_EQ(info.proxyAuthScheme, c.scheme);
    EXPECT_STREQ(info.realm.c_str(), c.realm);
    EXPECT_STREQ(info.nonce.c_str(), c.nonce);
    EXPECT_STREQ(info.opaque.c_str(), c.opaque);
    EXPECT_STREQ(info.qop.c_str(), c.qop);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProxyChallenge,
    ::testing::Values(
        ChallengeCase{"DigestBeatsBasicInEitherOrder",
                      "HTTP/1.1 407 Proxy Authentication Required\r\n"
                      "Proxy-Authenticate: Basic realm=\"b\"\r\n"
                      "Proxy-Authenticate: Digest realm=\"r1\", nonce=\"n1\", opaque=\"o1\", qop=\"auth\"\r\n"
                      "\r\n",
                      PROXY_AUTH_DIGEST, "r1", "n1", "o1", "auth"},
        ChallengeCase{"BasicAlone",
                      "HTTP/1.1 407 x\r\nproxy-authenticate: basic realm=\"b\"\r\n\r\n",
                      PROXY_AUTH_BASIC, "", "", "", ""},
        ChallengeCase{"DigestWithOtherAlgorithmChoosesNothing",
                      "HTTP/1.1 407 x\r\nProxy-Authenticate: Digest realm=\"r\", nonce=\"n\", "
                      "algorithm=\"SHA-256\"\r\n\r\n",
                      PROXY_AUTH_NONE, "r", "n", "", ""},
        ChallengeCase{"UnquotedMd5Algorithm",
                      "HTTP/1.1 407 x\r\nProxy-Authenticate: Digest nonce=\"n2\", algorithm=MD5, "
                      "realm=\"r2\"\r\n\r\n",
                      PROXY_AUTH_DIGEST, "r2", "n2", "", ""},
        ChallengeCase{"NonceDoesNotMatchInsideAnotherName",
                      "HTTP/1.1 407 x\r\nProxy-Authenticate: Digest xnonce=\"bad\", nonce=\"good\"\r\n\r\n",
                      PROXY_AUTH_DIGEST, "", "good", "", ""},
        ChallengeCase{"LinesAfterTheHeadersAreNotHeaders",
                      "HTTP/1.1 407 x\r\nContent-Length: 40\r\n\r\n"
                      "Proxy-Authenticate: Basic realm=\"b\"\r\n",
                      PROXY_AUTH_NONE, "", "", "", ""},
        ChallengeCase{"NoChallenge", "HTTP/1.1 407 x\r\n\r\n", PROXY_AUTH_NONE, "", "", "", ""}),
    [](const ::testing::TestParamInfo<ChallengeCase>& info) { return std::string(info.param.name); });

TEST(ProxyResponse, StatusIsTheThreeDigitsAfterTheFirstSpace)
{
    EXPECT_EQ(proxyResponseStatus("HTTP/1.1 200 Connection established\r\n\r\n"), 200);
    EXPECT_EQ(proxyResponseStatus("HTTP/1.0 407 Proxy Authentication Required\r\n\r\n"), 407);
    EXPECT_EQ(proxyResponseStatus("HTTP/1.1 20"), -1);
    EXPECT_EQ(proxyResponseStatus("HTTP/1.1 2x0 odd\r\n"), -1);
    EXPECT_EQ(proxyResponseStatus("garbage"), -1);
}

TEST(ProxyResponse, FirstLineWithoutItsLineEnd)
{
    EXPECT_STREQ(proxyResponseFirstLine("HTTP/1.1 403 Forbidden\r\nX: y\r\n\r\n").c_str(), "HTTP/1.1 403 Forbidden");
    EXPECT_STREQ(proxyResponseFirstLine("HTTP/1.1 502 Bad").c_str(), "HTTP/1.1 502 Bad");
}

class ProxyResponseRead : public ::testing::Test {
protected:
    std::string read(const std::string& bytes, size_t* consumed = nullptr)
    {
        adt::MemoryBuffer buffer;
        buffer.Append(bytes.data(), bytes.size());
        adt::SeekableMemoryInputStream in(buffer);
        adt::StringBuffer out;
        readProxyResponse(in, out);
        if (consumed)
            *consumed = in.Position();
        return out.c_str();
    }

    void expectProxyError(const std::string& bytes)
    {
        EXPECT_EQ(vuro_test::thrownText<adt::Exception>([&] { read(bytes); }), kProxyError);
    }
};

TEST_F(ProxyResponseRead, StopsAtTheEndOfTheHeadersAndLeavesTheTunnelUnread)
{
    std::string answer = "HTTP/1.1 200 Connection established\r\n\r\n";
    size_t consumed = 0;
    EXPECT_EQ(read(answer + "\x01\x02tagged bytes", &consumed), answer);
    EXPECT_EQ(consumed, answer.size());
}

TEST_F(ProxyResponseRead, ReadsTheAnnouncedBodyInAnyLetterCase)
{
    std::string answer = "HTTP/1.1 407 Auth\r\ncontent-LENGTH: 5\r\n\r\nhello";
    size_t consumed = 0;
    EXPECT_EQ(read(answer + "more", &consumed), answer);
    EXPECT_EQ(consumed, answer.size());
}

TEST_F(ProxyResponseRead, BoundsAndTruncationsFailWithTheProxyText)
{
    expectProxyError("");
    expectProxyError("HTTP/1.1 200 OK\r\n");
    expectProxyError("HTTP/1.1 407 x\r\nContent-Length: 10\r\n\r\nshort");
    expectProxyError("HTTP/1.1 200 OK\r\nX: " + std::string(PROXY_HEADER_LIMIT, 'a') + "\r\n\r\n");
    expectProxyError("HTTP/1.1 407 x\r\nContent-Length: " + std::to_string(PROXY_BODY_LIMIT + 1) + "\r\n\r\n");
    expectProxyError("HTTP/1.1 407 x\r\nContent-Length: 99999999999999999999999\r\n\r\n");
}

TEST_F(ProxyResponseRead, BodyAtTheLimitIsRead)
{
    std::string head = "HTTP/1.1 407 x\r\nContent-Length: " + std::to_string(PROXY_BODY_LIMIT) + "\r\n\r\n";
    std::string body(PROXY_BODY_LIMIT, 'b');
    EXPECT_EQ(read(head + body).size(), head.size() + body.size());
}

} // namespace
