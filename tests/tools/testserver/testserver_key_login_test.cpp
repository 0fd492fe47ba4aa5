#include "testserver/key_login.h"

#include <gtest/gtest.h>

#include <string>

#include "support/hex_bytes.h"

namespace {

std::string bytes(const char* hex)
{
    const auto v = vuro_test::hexBytes(hex);
    return std::string(v.begin(), v.end());
}

// RFC 8032, Ed25519 test 1: the key and its signature of the empty message.
const char kPublicLine[] = "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAINdamAGCsQq31Uv+08lkBzoO4XLz2qYjJa8CGmj3B1Ea test";
const char kSignature[] = "0000000b 7373682d65643235353139 00000040"
                          "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9"
                          "b46bd25bf5f0595bbe24655141438e7a100b";

TEST(TestServerKeyLogin, ReadsOpenSshPublicKeys)
{
    std::string key;
    ASSERT_TRUE(testserver::parseEd25519PublicKey(kPublicLine, key));
    EXPECT_EQ(key, bytes("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a"));
    for (const char* bad : {"ssh-rsa AAAAC3NzaC1lZDI1NTE5AAAAINdamAGCsQq31Uv+08lkBzoO4XLz2qYjJa8CGmj3B1Ea",
                            "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAINdamAGCsQq31Uv+08lkBzoO4XLz2qYjJa8CGmj3B1E",
                            "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5", ""})
        EXPECT_FALSE(testserver::parseEd25519PublicKey(bad, key)) << bad;
}

TEST(TestServerKeyLogin, ChecksSignatures)
{
    std::string key, why;
    ASSERT_TRUE(testserver::parseEd25519PublicKey(kPublicLine, key));
    EXPECT_TRUE(testserver::verifyKeySignature(key, "", bytes(kSignature), why)) << why;
    EXPECT_FALSE(testserver::verifyKeySignature(key, "x", bytes(kSignature), why));
    EXPECT_EQ(why, "wrong signature");
    std::string shortened = bytes(kSignature);
    shortened.pop_back();
    EXPECT_FALSE(testserver::verifyKeySignature(key, "", shortened, why));
    EXPECT_EQ(why, "not an ssh-ed25519 signature");
    EXPECT_EQ(testserver::randomKeyChallenge().size(), 8u);
}

} // namespace
