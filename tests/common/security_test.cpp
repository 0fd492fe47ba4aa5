#include "common/security.h"

#include "adt/adt_string_view.h"
#include "digest_test_util.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <set>
#include <string>
#include <vector>

// Expected hashes were computed with python3's hashlib over the byte strings
// spelled out in each case.

using digest_test::hexOf;
using digest_test::IsAssertOf;

namespace {

// "Иван" and "пароль" in Windows-1251, as the login passes them.
const char ivanCp1251[] = "\xC8\xE2\xE0\xED";
const char parolCp1251[] = "\xEF\xE0\xF0\xEE\xEB\xFC";

struct H1Case {
    const char* user;
    const char* password;
    std::string salt;
    std::string h1;
};

TEST(SecurityMd5, CalculateH1)
{
    const H1Case cases[] = {
        {"admin", "secret", "1A2B3C4D", "ce9deae966657423e255c35723f0782d"},
        // admin:1A2B3C4D: with nothing after the second colon.
        {"admin", "", "1A2B3C4D", "37b6efcc590c3c1f68d8f7bdf9a2c740"},
        // Salt bytes go in as they are, a zero and a colon included.
        {ivanCp1251, parolCp1251, std::string("\x00\xFF :\x80" "AB\x01", 8), "dc85d5f1cdd78514730d3abd1a4d29bb"},
        {"", "", "00000000", "c25d9de777881db950391b2584929d4a"},
    };
    for (const H1Case& c : cases) {
        ASSERT_EQ(c.salt.size(), 8u);
        unsigned char h1[16];
        security::CalculateH1(h1, c.user, c.password, c.salt.data());
        EXPECT_EQ(hexOf(h1, 16), c.h1) << c.user << ":" << c.password;
    }
}

TEST(SecurityMd5, SaltIsTakenByItsFixedLength)
{
    unsigned char h1[16];
    security::CalculateH1(h1, "admin", "secret", "1A2B3C4DEFGH");
    EXPECT_EQ(hexOf(h1, 16), "ce9deae966657423e255c35723f0782d");
}

TEST(SecurityMd5, CalculateH2)
{
    const unsigned char challenge[] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0xFF};
    // MD5("admin:1A2B3C4D:secret")
    const unsigned char h1[] = {0xce, 0x9d, 0xea, 0xe9, 0x66, 0x65, 0x74, 0x23,
                                0xe2, 0x55, 0xc3, 0x57, 0x23, 0xf0, 0x78, 0x2d};
    unsigned char h2[16];

    security::CalculateH2(h2, h1, challenge);
    EXPECT_EQ(hexOf(h2, 16), "de90344abc51b941ead23d8c0b736289");

    security::CalculateH2(h2, static_cast<const void*>(h1), sizeof h1, challenge);
    EXPECT_EQ(hexOf(h2, 16), "de90344abc51b941ead23d8c0b736289");

    security::CalculateH2(h2, "hello world", 11, challenge);
    EXPECT_EQ(hexOf(h2, 16), "4758745d24cba68648c80ee5ddc64fb5");

    security::CalculateH2(h2, nullptr, 0, challenge);
    EXPECT_EQ(hexOf(h2, 16), "b6ead67f3d1178ce2a45028ccd458112");
}

TEST(SecurityMd5, LoginAnswerMatchesTheServersOwn)
{
    // The server keeps H1 from the password setting and computes H2 itself.
    char salt[8];
    security::GenerateSalt(salt);
    unsigned char stored[16];
    security::CalculateH1(stored, "operator", "qwerty", salt);
    const unsigned char challenge[8] = {9, 8, 7, 6, 5, 4, 3, 2};
    unsigned char expected[16];
    security::CalculateH2(expected, stored, challenge);

    unsigned char h1[16], answer[16], wrongH1[16], wrongAnswer[16];
    security::CalculateH1(h1, "operator", "qwerty", salt);
    security::CalculateH2(answer, h1, challenge);
    security::CalculateH1(wrongH1, "operator", "qwertz", salt);
    security::CalculateH2(wrongAnswer, wrongH1, challenge);

    EXPECT_TRUE(security::HashEquals(answer, expected));
    EXPECT_FALSE(security::HashEquals(wrongAnswer, expected));
}

TEST(SecurityMd5, HashEqualsComparesAllSixteenBytes)
{
    unsigned char a[17], b[17];
    for (int i = 0; i < 17; ++i)
        a[i] = b[i] = static_cast<unsigned char>(i * 13);
    b[16] = 0xEE;
    EXPECT_TRUE(security::HashEquals(a, b));
    for (int i : {0, 7, 15}) {
        unsigned char c[16];
        std::memcpy(c, a, 16);
        c[i] ^= 1;
        EXPECT_FALSE(security::HashEquals(a, c)) << i;
    }
}

TEST(SecurityMd5, HashToHex)
{
    const unsigned char hash[16] = {0x00, 0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd,
                                    0xef, 0xf0, 0x0f, 0x10, 0x9a, 0xbc, 0xde, 0xff};
    const std::string hex = "000123456789abcdeff00f109abcdeff";

    char exact[33];
    std::memset(exact, '#', sizeof exact);
    security::MD5HashToHex(hash, exact, 32);
    EXPECT_EQ(std::string(exact, 32), hex);
    EXPECT_EQ(exact[32], '#') << "no room for the terminating zero";

    char roomy[40];
    std::memset(roomy, '#', sizeof roomy);
    security::MD5HashToHex(hash, roomy, 33);
    EXPECT_EQ(std::string(roomy), hex);
    EXPECT_EQ(roomy[33], '#');

    char small[31];
    std::memset(small, '#', sizeof small);
    EXPECT_THAT(vuro_test::thrownText([&] { security::MD5HashToHex(hash, small, sizeof small); }),
                IsAssertOf("bufSize >= MD5_HASH_LEN * 2"));
    EXPECT_EQ(std::string(small, sizeof small), std::string(sizeof small, '#'));
}

template <size_t N>
void expectSaltShape(void (*generate)(void*))
{
    std::set<std::string> seen;
    std::set<char> digits;
    for (int i = 0; i < 200; ++i) {
        char out[N + 1];
        out[N] = '#';
        generate(out);
        EXPECT_EQ(out[N], '#') << "a salt has no terminating zero";
        std::string salt(out, N);
        EXPECT_EQ(salt.find_first_not_of("0123456789ABCDEF"), std::string::npos) << salt;
        digits.insert(salt.begin(), salt.end());
        seen.insert(salt);
    }
    // Random salts: no two alike, even when made in the same second.
    EXPECT_EQ(seen.size(), 200u);
    EXPECT_EQ(digits.size(), 16u) << "all hex digits, upper case included, turn up";
}

TEST(SecurityMd5, GenerateSalt)
{
    expectSaltShape<8>(security::GenerateSalt);
}

TEST(SecuritySha256, GenerateSalt)
{
    expectSaltShape<16>(security::Sha256GenerateSalt);
}

TEST(SecuritySha256, CalculateH1)
{
    const H1Case cases[] = {
        {"admin", "secret", "0123456789ABCDEF", "130b83cca9789b31dc62d37ef4ad0b345d27863c5cee43f694e223a794933f79"},
        {"admin", "", "0123456789ABCDEF", "9ec3f33bf8746e6ac5cc83f78629fbd34ef1f233105bba88229288c7c783dd13"},
        {ivanCp1251, parolCp1251, std::string("\x00\xFF :\x80" "AB\x01 \x7F\x10xyz\x00Q", 16),
         "caf8f21098e9cd5088cb69b180dbc714be7367fa7451a5b7d199c24b49f85c61"},
    };
    for (const H1Case& c : cases) {
        ASSERT_EQ(c.salt.size(), 16u);
        // A longer buffer: only the first 16 salt bytes count.
        std::string salt = c.salt + "TAIL";
        unsigned char h1[32];
        security::Sha256CalculateH1(h1, c.user, c.password, salt.data());
        EXPECT_EQ(hexOf(h1, 32), c.h1) << c.user << ":" << c.password;
    }
}

TEST(SecuritySha256, CalculateH2)
{
    unsigned char challenge[16];
    for (int i = 0; i < 16; ++i)
        challenge[i] = static_cast<unsigned char>(0xF0 + i);
    // SHA-256("admin:0123456789ABCDEF:secret")
    const unsigned char h1[] = {0x13, 0x0b, 0x83, 0xcc, 0xa9, 0x78, 0x9b, 0x31, 0xdc, 0x62, 0xd3,
                                0x7e, 0xf4, 0xad, 0x0b, 0x34, 0x5d, 0x27, 0x86, 0x3c, 0x5c, 0xee,
                                0x43, 0xf6, 0x94, 0xe2, 0x23, 0xa7, 0x94, 0x93, 0x3f, 0x79};
    unsigned char h2[32];

    security::Sha256CalculateH2(h2, h1, challenge);
    EXPECT_EQ(hexOf(h2, 32), "c0ada193fc0449bdd87e2578753bcd9b7136401b044e1703b4dbe9833e5eb1b6");

    security::Sha256CalculateH2(h2, static_cast<const void*>(h1), sizeof h1, challenge);
    EXPECT_EQ(hexOf(h2, 32), "c0ada193fc0449bdd87e2578753bcd9b7136401b044e1703b4dbe9833e5eb1b6");

    security::Sha256CalculateH2(h2, "hello world", 11, challenge);
    EXPECT_EQ(hexOf(h2, 32), "8d01aa6950c014b5b7cd6a0316a9cec6847aafd1659d269c7a5649a0cb89106d");
}

TEST(SecuritySha256, HashEqualsComparesAllThirtyTwoBytes)
{
    unsigned char a[32], b[32];
    for (int i = 0; i < 32; ++i)
        a[i] = b[i] = static_cast<unsigned char>(i * 7);
    EXPECT_TRUE(security::Sha256HashEquals(a, b));
    for (int i : {0, 16, 31}) {
        b[i] ^= 0x80;
        EXPECT_FALSE(security::Sha256HashEquals(a, b)) << i;
        b[i] ^= 0x80;
    }
}

TEST(SecuritySha256, HashToHex)
{
    unsigned char hash[32];
    for (int i = 0; i < 32; ++i)
        hash[i] = static_cast<unsigned char>(i * 8 + 7);
    const std::string hex = "070f171f272f373f474f575f676f777f878f979fa7afb7bfc7cfd7dfe7eff7ff";

    char exact[65];
    std::memset(exact, '#', sizeof exact);
    security::Sha256HashToHex(hash, exact, 64);
    EXPECT_EQ(std::string(exact, 64), hex);
    EXPECT_EQ(exact[64], '#');

    char roomy[70];
    std::memset(roomy, '#', sizeof roomy);
    security::Sha256HashToHex(hash, roomy, sizeof roomy);
    EXPECT_EQ(std::string(roomy), hex);

    char small[63];
    std::memset(small, '#', sizeof small);
    EXPECT_THAT(vuro_test::thrownText([&] { security::Sha256HashToHex(hash, small, sizeof small); }),
                IsAssertOf("bufSize >= SHA256_HASH_LEN * 2"));
    EXPECT_EQ(std::string(small, sizeof small), std::string(sizeof small, '#'));
}

TEST(SecuritySha256, CalculateHashOfString)
{
    struct Case {
        std::string text;
        std::string digest;
    };
    const Case cases[] = {
        {"a", "ca978112ca1bbdcafac231b39a23dc4da786eff8147c4e72b9807785afee48bb"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // UTF-8 "Привет"
        {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82",
         "dd679c0b9fd408a04148aa7d30c9df393f67b7227f65693fffe0ed6d0f0ade59"},
    };
    for (const Case& c : cases) {
        unsigned char out[32];
        security::Sha256CalculateHashOfString(out, adt::StringView(c.text.data(), c.text.size()));
        EXPECT_EQ(hexOf(out, 32), c.digest) << c.text;
    }
}

TEST(SecuritySha256, CalculateHashOfStringRejectsEmptyAndHugeTexts)
{
    const char* expr = "sv.size() > 0 && sv.size() <= INT_MAX";
    unsigned char out[32];
    std::memset(out, 0x5A, sizeof out);
    EXPECT_THAT(vuro_test::thrownText([&] { security::Sha256CalculateHashOfString(out, adt::StringView()); }),
                IsAssertOf(expr));
    // The size check comes before any byte is read, so the view may lie.
    const char one = 'x';
    adt::StringView huge(&one, size_t(INT_MAX) + 1);
    EXPECT_THAT(vuro_test::thrownText([&] { security::Sha256CalculateHashOfString(out, huge); }), IsAssertOf(expr));
    std::string untouched;
    for (int i = 0; i < 32; ++i)
        untouched += "5a";
    EXPECT_EQ(hexOf(out, 32), untouched);
}

} // namespace

namespace {

TEST(Security, FailedChecksThatDoNotThrowWriteNothing)
{
    const unsigned char hash[32] = {1, 2, 3};
    char small[63];
    std::memset(small, '#', sizeof small);
    unsigned char out[32];
    std::memset(out, 0x5A, sizeof out);
    ::testing::internal::CaptureStderr();
    {
        adt::NoThrowScope quiet;
        security::MD5HashToHex(hash, small, 31);
        security::Sha256HashToHex(hash, small, sizeof small);
        security::Sha256CalculateHashOfString(out, adt::StringView());
    }
    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::string(small, sizeof small), std::string(sizeof small, '#'));
    EXPECT_EQ(hexOf(out, 32), hexOf(std::vector<unsigned char>(32, 0x5A).data(), 32));
    for (const char* text : {"bufSize >= MD5_HASH_LEN * 2", "bufSize >= SHA256_HASH_LEN * 2",
                             "sv.size() > 0 && sv.size() <= INT_MAX"})
        EXPECT_NE(log.find(std::string("ASSERT: ") + text + " "), std::string::npos) << text;
}

} // namespace
