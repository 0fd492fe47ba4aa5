#include "adt/adt_hash.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(HashCode, StringHashCode)
{
    const struct { const char* text; unsigned expected; } rows[] = {
        {"", 0},
        {"a", 0x61},
        {"\xff", 0xFF},                 // bytes count as unsigned
        {"ab", 0x36A},                  // (0x61 << 3) ^ 0x62
        {"abcdefghijklm", 0x886E5B02},  // long enough for the rotation to wrap
        {"\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82", 0xD082AACB}, // "Привет" in UTF-8
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.expected, adt::StringHashCode(row.text)) << row.text;
    EXPECT_EQ(0u, adt::StringHashCode(nullptr));
}

TEST(HashCode, MemoryHashCodeCoversEmbeddedZeros)
{
    EXPECT_EQ(0x1822u, adt::MemoryHashCode("a\0b", 3));
    EXPECT_EQ(adt::StringHashCode("abcdefghijklm"), adt::MemoryHashCode("abcdefghijklm", 13));
    EXPECT_EQ(0u, adt::MemoryHashCode("abc", 0));
    EXPECT_EQ(0u, adt::MemoryHashCode(nullptr, 0));
}

TEST(HashCode, DoubleHashCodeXorsTheHalves)
{
    const struct { double value; unsigned expected; } rows[] = {
        {0.0, 0},
        {-0.0, 0},          // equal to +0.0, so the same hash
        {1.0, 0x3FF00000},  // 0x3FF0000000000000
        {-2.5, 0xC0040000}, // 0xC004000000000000
        {0.1, 0xA6200003},  // 0x3FB999999999999A
        {1e300, 0xF63791A0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.expected, adt::DoubleHashCode(row.value)) << row.value;
    EXPECT_EQ(0x7FF00000u, adt::DoubleHashCode(std::numeric_limits<double>::infinity()));
}

TEST(HashCode, FindNextHashSize)
{
    const struct { int n, expected; } rows[] = {
        {-5, 29}, {0, 29}, {28, 29}, {29, 59}, {58, 59}, {59, 127}, {127, 257}, {257, 521},
        {1049, 2099}, {8630387, 17260781}, {17260780, 17260781},
        {17260781, 34521563}, // beyond the series: 2n + 1
        {20000000, 40000001},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.expected, adt::FindNextHashSize(row.n)) << row.n;
}

TEST(HashCode, FindNextHashSizeOfHashTab)
{
    const struct { size_t n, expected; } rows[] = {
        {0, 31}, {30, 31}, {31, 61}, {61, 127}, {127, 241}, {241, 487}, {487, 967},
        {31457287, 62914619}, {62914618, 62914619},
        {62914619, 125829239}, // beyond the series: 2n + 1
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.expected, adt::findNextHashSize(row.n)) << row.n;
}
