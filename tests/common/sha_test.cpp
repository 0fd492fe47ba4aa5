#include "common/sha.h"

#include "digest_test_util.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using digest_test::hexOf;
using digest_test::IsAssertOf;

namespace {

const std::string twoBlocks = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";

struct Vector {
    int kind;
    std::string message;
    std::string digest;
};

// FIPS 180-4 example messages (the NIST examples document).
const Vector fips[] = {
    {0, "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
    {0, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
    {0, twoBlocks, "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
    {1, "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {1, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {1, twoBlocks, "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {1, std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    {2, "",
     "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce"
     "47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e"},
    {2, "abc",
     "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
     "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
    {2, twoBlocks,
     "204a8fc6dda82f0a0ced7beb8e08a41657c16ef468b228a8279be331a703c335"
     "96fd15c13b1b07f9aa1d3bea57789ca031ad85c7a71dd70354ec631238ca3445"},
};

const std::string& fipsDigest(int kind, const std::string& message)
{
    for (const Vector& v : fips)
        if (v.kind == kind && v.message == message)
            return v.digest;
    throw std::logic_error("no such vector");
}

size_t digestSize(int kind)
{
    return kind == 0 ? 20 : kind == 1 ? 32 : 64;
}

std::string finalHex(PuttyHash*& hash, int kind)
{
    unsigned char out[64 + 1];
    out[digestSize(kind)] = 0xA5;
    putty_hash_final(hash, out);
    EXPECT_EQ(out[digestSize(kind)], 0xA5) << "wrote past the digest";
    return hexOf(out, digestSize(kind));
}

TEST(PuttyHash, FipsVectors)
{
    for (const Vector& v : fips) {
        PuttyHash* hash = putty_hash_init(v.kind);
        ASSERT_NE(hash, nullptr) << v.kind;
        putty_hash_update(hash, v.message.data(), v.message.size());
        EXPECT_EQ(finalHex(hash, v.kind), v.digest) << v.kind << " " << v.message.size();
        EXPECT_EQ(hash, nullptr);
    }
}

TEST(PuttyHash, PiecesGiveTheSameDigest)
{
    for (const Vector& v : fips) {
        if (v.message.size() > 1000)
            continue;
        PuttyHash* hash = putty_hash_init(v.kind);
        for (char c : v.message)
            putty_hash_update(hash, &c, 1);
        putty_hash_update(hash, nullptr, 0);
        EXPECT_EQ(finalHex(hash, v.kind), v.digest) << v.kind << " " << v.message.size();
    }
}

TEST(PuttyHash, UnknownKindsGiveNoHandle)
{
    for (int kind : {-1, 3, 4, 256})
        EXPECT_EQ(putty_hash_init(kind), nullptr) << kind;
}

TEST(PuttyHash, ResetStartsOverWithTheSameKind)
{
    for (int kind : {0, 1, 2}) {
        PuttyHash* hash = putty_hash_init(kind);
        putty_hash_update(hash, "something else", 14);
        putty_hash_reset(hash);
        putty_hash_update(hash, "abc", 3);
        EXPECT_EQ(finalHex(hash, kind), fipsDigest(kind, "abc")) << kind;
    }
}

TEST(PuttyHash, FreeClearsTheHandle)
{
    PuttyHash* hash = putty_hash_init(1);
    putty_hash_update(hash, "abc", 3);
    putty_hash_free(hash);
    EXPECT_EQ(hash, nullptr);
    putty_hash_free(hash);
    EXPECT_EQ(hash, nullptr);
}

TEST(PuttyHash, NullHandleFails)
{
    PuttyHash* none = nullptr;
    unsigned char out[64];
    EXPECT_THAT(vuro_test::thrownText([&] { putty_hash_update(none, "a", 1); }), IsAssertOf("hash != nullptr"));
    EXPECT_THAT(vuro_test::thrownText([&] { putty_hash_reset(none); }), IsAssertOf("hash != nullptr"));
    EXPECT_THAT(vuro_test::thrownText([&] { putty_hash_final(none, out); }), IsAssertOf("hash != nullptr"));
}

} // namespace
