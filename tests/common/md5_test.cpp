#include "common/md5.h"

#include "digest_test_util.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using digest_test::hexOf;
using digest_test::IsAssertOf;

namespace {

struct Vector {
    std::string message;
    std::string digest;
};

// The test suite of RFC 1321, appendix A.5.
const Vector rfc1321[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

std::string md5InPieces(const std::string& message, size_t piece)
{
    MD5Context context;
    MD5Init(&context);
    for (size_t at = 0; at < message.size(); at += piece)
        MD5Update(&context, message.data() + at, std::min(piece, message.size() - at));
    unsigned char digest[16];
    MD5Final(digest, &context);
    return hexOf(digest, sizeof digest);
}

TEST(MD5, Rfc1321Vectors)
{
    for (const Vector& v : rfc1321)
        EXPECT_EQ(md5InPieces(v.message, v.message.size() + 1), v.digest) << '"' << v.message << '"';
}

TEST(MD5, PiecesOfAnySizeGiveTheSameDigest)
{
    // The 80-byte message crosses the 64-byte block boundary in every split.
    const Vector& v = rfc1321[6];
    for (size_t piece : {1u, 3u, 7u, 63u, 64u, 65u})
        EXPECT_EQ(md5InPieces(v.message, piece), v.digest) << piece;
}

TEST(MD5, ContextIsReusedAfterInit)
{
    MD5Context context;
    unsigned char digest[16];

    MD5Init(&context);
    MD5Update(&context, "abc", 3);
    MD5Final(digest, &context);
    EXPECT_EQ(hexOf(digest, 16), "900150983cd24fb0d6963f7d28e17f72");

    // Init in the middle of a digest drops what was fed before.
    MD5Init(&context);
    MD5Update(&context, "garbage", 7);
    MD5Init(&context);
    MD5Update(&context, "a", 1);
    MD5Update(&context, nullptr, 0);
    MD5Final(digest, &context);
    EXPECT_EQ(hexOf(digest, 16), "0cc175b9c0f1b6a831c399e269772661");
}

TEST(MD5, UseOutsideInitAndFinalFails)
{
    const char* expr = "context != nullptr && context->_started";
    unsigned char digest[16];

    MD5Context fresh;
    EXPECT_THAT(vuro_test::thrownText([&] { MD5Update(&fresh, "a", 1); }), IsAssertOf(expr));
    EXPECT_THAT(vuro_test::thrownText([&] { MD5Final(digest, &fresh); }), IsAssertOf(expr));

    MD5Context finished;
    MD5Init(&finished);
    MD5Final(digest, &finished);
    EXPECT_THAT(vuro_test::thrownText([&] { MD5Update(&finished, "a", 1); }), IsAssertOf(expr));
    EXPECT_THAT(vuro_test::thrownText([&] { MD5Final(digest, &finished); }), IsAssertOf(expr));
}

} // namespace
