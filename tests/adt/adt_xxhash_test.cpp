#include "adt/adt_xxhash.h"

#include <gtest/gtest.h>
#include <xxhash.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes randomBytes(size_t n, uint32_t seed)
{
    std::mt19937 gen(seed);
    Bytes b(n);
    for (auto& c : b)
        c = static_cast<uint8_t>(gen());
    return b;
}

uint64_t reference(const void* data, size_t n) { return XXH64(data, n, 0); }

// Feeds `data` to a fresh object in pieces whose sizes come from `gen`
// (1 to maxPiece bytes each).
uint64_t streamed(const Bytes& data, std::mt19937& gen, size_t maxPiece)
{
    adt::XXHash h;
    size_t pos = 0;
    while (pos < data.size()) {
        size_t piece = std::min<size_t>(data.size() - pos, gen() % maxPiece + 1);
        h.add(data.data() + pos, piece);
        pos += piece;
    }
    return h.digest();
}

TEST(XXHash, EmptyInputGivesThePublishedDigest)
{
    const uint64_t published = 0xEF46DB3751D8E999ull;
    adt::XXHash h;
    EXPECT_EQ(h.digest(), published);
    EXPECT_EQ(adt::XXHash::digest(nullptr, 0), published);
    h.add(nullptr, 0);
    EXPECT_EQ(h.digest(), published);
    EXPECT_EQ(reference("", 0), published);
}

TEST(XXHash, PublishedDigestOfAbc)
{
    EXPECT_EQ(adt::XXHash::digest("abc", 3), 0x44BC2CF5AD770999ull);
}

TEST(XXHash, EveryShortLengthMatchesTheReference)
{
    // 0..100 covers the empty input, every tail shape (8, 4 and 1 byte steps)
    // below and above one 32-byte stripe, and three stripes.
    for (uint32_t seed : {1u, 2u, 3u}) {
        Bytes all = randomBytes(100, seed);
        std::mt19937 gen(seed);
        for (size_t len = 0; len <= 100; ++len) {
            Bytes data(all.begin(), all.begin() + len);
            uint64_t expected = reference(data.data(), len);
            ASSERT_EQ(adt::XXHash::digest(data.data(), len), expected) << "seed " << seed << " length " << len;
            ASSERT_EQ(streamed(data, gen, 40), expected) << "seed " << seed << " length " << len;
            adt::XXHash bytewise;
            for (uint8_t c : data)
                bytewise.add(&c, 1);
            ASSERT_EQ(bytewise.digest(), expected) << "seed " << seed << " length " << len;
        }
    }
}

TEST(XXHash, LargeInputsMatchTheReference)
{
    const size_t sizes[] = {4096 + 31, 65537, 1 << 20, (1 << 20) + 13};
    for (uint32_t seed : {11u, 12u}) {
        for (size_t size : sizes) {
            Bytes data = randomBytes(size, seed);
            uint64_t expected = reference(data.data(), size);
            EXPECT_EQ(adt::XXHash::digest(data.data(), size), expected) << size;
            std::mt19937 gen(seed);
            EXPECT_EQ(streamed(data, gen, 100), expected) << size;
            EXPECT_EQ(streamed(data, gen, 5000), expected) << size;
        }
    }
}

TEST(XXHash, UnalignedInput)
{
    Bytes buf = randomBytes(300, 21);
    for (size_t offset = 1; offset < 8; ++offset) {
        for (size_t len : {7, 33, 64, 200}) {
            EXPECT_EQ(adt::XXHash::digest(buf.data() + offset, len), reference(buf.data() + offset, len))
                << offset << "+" << len;
            adt::XXHash h;
            h.add(buf.data() + offset, len);
            EXPECT_EQ(h.digest(), reference(buf.data() + offset, len)) << offset << "+" << len;
        }
    }
}

// The digest of each typed value, one-shot and added, equals the reference
// over the value's little-endian bytes, written out here by hand.
struct TypedCase {
    const char* name;
    uint64_t (*oneShot)();
    void (*add)(const adt::XXHash&);
    Bytes bytes;
};

#define TYPED(T, v, ...)                                                                        \
    TypedCase                                                                                   \
    {                                                                                           \
        #T " " #v, [] { return adt::XXHash::digest(static_cast<T>(v)); },                         \
            [](const adt::XXHash& h) { h.add(static_cast<T>(v)); }, Bytes{__VA_ARGS__}          \
    }

const TypedCase kTyped[] = {
    TYPED(signed char, -1, 0xFF),
    TYPED(signed char, 0x41, 0x41),
    TYPED(unsigned char, 0xAB, 0xAB),
    TYPED(short, 0x0102, 0x02, 0x01),
    TYPED(short, -2, 0xFE, 0xFF),
    TYPED(unsigned short, 0xBEEF, 0xEF, 0xBE),
    TYPED(int, 1, 0x01, 0x00, 0x00, 0x00),
    TYPED(int, -1, 0xFF, 0xFF, 0xFF, 0xFF),
    TYPED(unsigned int, 0xDEADBEEFu, 0xEF, 0xBE, 0xAD, 0xDE),
    TYPED(long, 0x0102030405060708L, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01),
    TYPED(long, -2L, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF),
    TYPED(unsigned long, 0xFEDCBA9876543210ul, 0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE),
    TYPED(double, 0.0, 0, 0, 0, 0, 0, 0, 0, 0),
    TYPED(double, -0.0, 0, 0, 0, 0, 0, 0, 0, 0x80),
    TYPED(double, 1.0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F),
    TYPED(double, -2.5, 0, 0, 0, 0, 0, 0, 0x04, 0xC0),
};

TEST(XXHash, TypedValuesHashTheirLittleEndianBytes)
{
    for (const TypedCase& c : kTyped) {
        SCOPED_TRACE(c.name);
        uint64_t expected = reference(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(c.oneShot(), expected);
        adt::XXHash h;
        c.add(h);
        EXPECT_EQ(h.digest(), expected);
    }
}

TEST(XXHash, IntOneIsItsFourBytes)
{
    const uint8_t bytes[] = {0x01, 0x00, 0x00, 0x00};
    adt::XXHash h;
    h.add(1);
    EXPECT_EQ(h.digest(), adt::XXHash::digest(1));
    EXPECT_EQ(h.digest(), reference(bytes, 4));
    EXPECT_EQ(adt::XXHash::digest(bytes, 4), reference(bytes, 4));
}

TEST(XXHash, SignedZerosDiffer)
{
    EXPECT_NE(adt::XXHash::digest(0.0), adt::XXHash::digest(-0.0));
}

TEST(XXHash, MixedValuesAcrossStripes)
{
    // 55 bytes of mixed widths: the typed adds must cross the 32-byte stripe
    // boundary exactly like the concatenated bytes.
    adt::XXHash h;
    Bytes expected;
    for (int round = 0; round < 3; ++round) {
        for (const TypedCase& c : kTyped) {
            c.add(h);
            expected.insert(expected.end(), c.bytes.begin(), c.bytes.end());
        }
        ASSERT_EQ(h.digest(), reference(expected.data(), expected.size())) << expected.size();
    }
}

TEST(XXHash, PiecesOfOneThirtyOneAndEight)
{
    Bytes data = randomBytes(40, 31);
    const adt::XXHash h; // adding works through a const object
    h.add(data.data(), 1);
    h.add(data.data() + 1, 31);
    h.add(data.data() + 32, 8);
    EXPECT_EQ(h.digest(), adt::XXHash::digest(data.data(), 40));
    EXPECT_EQ(h.digest(), reference(data.data(), 40));
}

TEST(XXHash, DigestLeavesTheStateAsItWas)
{
    Bytes data = randomBytes(200, 41);
    for (size_t first : {0, 5, 31, 32, 33, 100}) {
        adt::XXHash h;
        h.add(data.data(), first);
        EXPECT_EQ(h.digest(), reference(data.data(), first));
        EXPECT_EQ(h.digest(), reference(data.data(), first));
        h.add(data.data() + first, data.size() - first);
        EXPECT_EQ(h.digest(), reference(data.data(), data.size())) << first;
    }
}

} // namespace
