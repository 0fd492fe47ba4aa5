#include "adt/adt_codepage.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Bytes 0x80..0xFF of Windows-1251 as python3's 'cp1251' codec decodes them;
// 0x98, which that codec rejects, is U+0098 here.
const char32_t kCp1251High[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 0x88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 0x98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // 0xA0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // 0xA8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // 0xB0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // 0xB8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  // 0xC0
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,  // 0xC8
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,  // 0xD0
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,  // 0xD8
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,  // 0xE0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,  // 0xE8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,  // 0xF0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,  // 0xF8
};

// Bytes 0x80..0xFF of KOI8-R as python3's 'koi8_r' codec decodes them.
const char32_t kKoi8rHigh[128] = {
    0x2500, 0x2502, 0x250C, 0x2510, 0x2514, 0x2518, 0x251C, 0x2524,  // 0x80
    0x252C, 0x2534, 0x253C, 0x2580, 0x2584, 0x2588, 0x258C, 0x2590,  // 0x88
    0x2591, 0x2592, 0x2593, 0x2320, 0x25A0, 0x2219, 0x221A, 0x2248,  // 0x90
    0x2264, 0x2265, 0x00A0, 0x2321, 0x00B0, 0x00B2, 0x00B7, 0x00F7,  // 0x98
    0x2550, 0x2551, 0x2552, 0x0451, 0x2553, 0x2554, 0x2555, 0x2556,  // 0xA0
    0x2557, 0x2558, 0x2559, 0x255A, 0x255B, 0x255C, 0x255D, 0x255E,  // 0xA8
    0x255F, 0x2560, 0x2561, 0x0401, 0x2562, 0x2563, 0x2564, 0x2565,  // 0xB0
    0x2566, 0x2567, 0x2568, 0x2569, 0x256A, 0x256B, 0x256C, 0x00A9,  // 0xB8
    0x044E, 0x0430, 0x0431, 0x0446, 0x0434, 0x0435, 0x0444, 0x0433,  // 0xC0
    0x0445, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E,  // 0xC8
    0x043F, 0x044F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0436, 0x0432,  // 0xD0
    0x044C, 0x044B, 0x0437, 0x0448, 0x044D, 0x0449, 0x0447, 0x044A,  // 0xD8
    0x042E, 0x0410, 0x0411, 0x0426, 0x0414, 0x0415, 0x0424, 0x0413,  // 0xE0
    0x0425, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E,  // 0xE8
    0x041F, 0x042F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0416, 0x0412,  // 0xF0
    0x042C, 0x042B, 0x0417, 0x0428, 0x042D, 0x0429, 0x0427, 0x042A,  // 0xF8
};

// The Russian alphabet in order, Ё and ё in their places.
const char32_t kRussianUpper[] = U"АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ";
const char32_t kRussianLower[] = U"абвгдеёжзийклмнопрстуфхцчшщъыьэюя";
// The same in Windows-1251 (python3: 'АБВ…Я'.encode('cp1251')).
const unsigned char kCp1251RussianUpper[] = "\xC0\xC1\xC2\xC3\xC4\xC5\xA8\xC6\xC7\xC8\xC9\xCA\xCB\xCC\xCD\xCE\xCF"
                                            "\xD0\xD1\xD2\xD3\xD4\xD5\xD6\xD7\xD8\xD9\xDA\xDB\xDC\xDD\xDE\xDF";
const unsigned char kCp1251RussianLower[] = "\xE0\xE1\xE2\xE3\xE4\xE5\xB8\xE6\xE7\xE8\xE9\xEA\xEB\xEC\xED\xEE\xEF"
                                            "\xF0\xF1\xF2\xF3\xF4\xF5\xF6\xF7\xF8\xF9\xFA\xFB\xFC\xFD\xFE\xFF";

constexpr char32_t kLastCodePoint = 0x10FFFF;

TEST(Cp1251, DecodesEveryByte)
{
    for (int b = 0; b < 0x80; ++b)
        EXPECT_EQ(char32_t(b), adt::cp1251ToCodePoint(b)) << b;
    for (int b = 0x80; b < 0x100; ++b)
        EXPECT_EQ(kCp1251High[b - 0x80], adt::cp1251ToCodePoint(b)) << std::hex << b;
}

TEST(Cp1251, EveryByteRoundTrips)
{
    for (int b = 0; b < 0x100; ++b) {
        EXPECT_EQ(b, adt::codePointToCp1251(adt::cp1251ToCodePoint(b))) << std::hex << b;
        EXPECT_EQ(adt::cp1251ToCodePoint(b), adt::Cp1251ToUnicode(b)) << std::hex << b;
    }
}

TEST(Cp1251, EncodesExactlyTheInverseOfTheTableAndQuestionMarkOtherwise)
{
    std::map<char32_t, unsigned char> inverse;
    for (int b = 0; b < 0x80; ++b)
        inverse[b] = b;
    for (int b = 0x80; b < 0x100; ++b)
        inverse[kCp1251High[b - 0x80]] = b;
    inverse[0xFFFD] = 0x98;

    for (char32_t cp = 0; cp <= kLastCodePoint; ++cp) {
        auto it = inverse.find(cp);
        const unsigned char expected = it == inverse.end() ? '?' : it->second;
        ASSERT_EQ(expected, adt::codePointToCp1251(cp)) << std::hex << uint32_t(cp);
    }
    EXPECT_EQ('?', adt::codePointToCp1251(0x110000));
    EXPECT_EQ('?', adt::codePointToCp1251(0xFFFFFFFF));
}

TEST(Cp1251, NotableCodePoints)
{
    struct Case {
        char32_t cp;
        unsigned char byte;
    } cases[] = {
        {0xFFFD, 0x98}, {0x0098, 0x98}, {0x4E00, '?'},  {0x0410, 0xC0}, {0x044F, 0xFF}, {0x0401, 0xA8},
        {0x0451, 0xB8}, {0x20AC, 0x88}, {0x0407, 0xAF}, {0x2116, 0xB9}, {0x0400, '?'},  {0x0450, '?'},
        {0x045D, '?'},  {0x00A1, '?'},  {0x00BC, '?'},  {0x2012, '?'},  {0x2023, '?'},  {0x1F600, '?'},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.byte, adt::codePointToCp1251(c.cp)) << std::hex << uint32_t(c.cp);
}

TEST(Cp1251, RussianLettersFollowTheCodePointsInOrder)
{
    for (char32_t cp = 0x0410; cp <= 0x044F; ++cp)
        EXPECT_EQ(0xC0 + (cp - 0x0410), adt::codePointToCp1251(cp));
}

TEST(Koi8r, DecodesAndRoundTripsEveryByte)
{
    for (int b = 0; b < 0x100; ++b) {
        const char32_t expected = b < 0x80 ? char32_t(b) : kKoi8rHigh[b - 0x80];
        EXPECT_EQ(expected, adt::koi8rToCodePoint(b)) << std::hex << b;
        EXPECT_EQ(b, adt::codePointToKoi8r(static_cast<unsigned short>(expected))) << std::hex << b;
    }
}

TEST(Koi8r, CodePointsOutsideTheTableBecome0x80)
{
    for (unsigned short cp : {0x20AC, 0x0098, 0x0080, 0x0407, 0xFFFD, 0x4E00})
        EXPECT_EQ(0x80, adt::codePointToKoi8r(cp)) << std::hex << cp;
}

TEST(Latin1, ByteIsCodePointAndEncodingKeepsLowBits)
{
    for (int b = 0; b < 0x100; ++b) {
        EXPECT_EQ(char32_t(b), adt::latin1ToCodePoint(b));
        EXPECT_EQ(b, adt::codePointToLatin1(b));
    }
    EXPECT_EQ(0xE9, adt::codePointToLatin1(0x01E9));
    EXPECT_EQ(0x10, adt::codePointToLatin1(0x0410));
}

TEST(Cp1251Case, OnlyAsciiAndRussianLettersChange)
{
    std::map<unsigned char, unsigned char> upper, lower;
    for (int c = 'a'; c <= 'z'; ++c) {
        upper[c] = c - 'a' + 'A';
        lower[c - 'a' + 'A'] = c;
    }
    for (size_t i = 0; i < 33; ++i) {
        upper[kCp1251RussianLower[i]] = kCp1251RussianUpper[i];
        lower[kCp1251RussianUpper[i]] = kCp1251RussianLower[i];
    }
    for (int c = 0; c < 0x100; ++c) {
        auto u = upper.find(c);
        auto l = lower.find(c);
        EXPECT_EQ(u == upper.end() ? c : u->second, adt::cp1251Upper(c)) << std::hex << c;
        EXPECT_EQ(l == lower.end() ? c : l->second, adt::cp1251Lower(c)) << std::hex << c;
    }
}

TEST(CodePointCase, OnlyAsciiAndRussianLettersChange)
{
    std::map<char32_t, char32_t> upper, lower;
    for (char32_t c = 'a'; c <= 'z'; ++c) {
        upper[c] = c - 'a' + 'A';
        lower[c - 'a' + 'A'] = c;
    }
    for (size_t i = 0; i < 33; ++i) {
        upper[kRussianLower[i]] = kRussianUpper[i];
        lower[kRussianUpper[i]] = kRussianLower[i];
    }
    for (char32_t c = 0; c <= kLastCodePoint; ++c) {
        auto u = upper.find(c);
        auto l = lower.find(c);
        ASSERT_EQ(u == upper.end() ? c : u->second, adt::codePointUpper(c)) << std::hex << uint32_t(c);
        ASSERT_EQ(l == lower.end() ? c : l->second, adt::codePointLower(c)) << std::hex << uint32_t(c);
    }
}

TEST(CodePointCase, OtherAlphabetsHaveNoCase)
{
    // Ukrainian Ї/ї, Greek Ω/ω, Latin-1 É/é stay apart.
    for (char32_t c : {U'Ї', U'ї', U'Ω', U'ω', U'É', U'é', U'Ґ', U'ґ'}) {
        EXPECT_EQ(c, adt::codePointUpper(c));
        EXPECT_EQ(c, adt::codePointLower(c));
    }
}

} // namespace
