#include "adt/adt_encoding.h"

#include "adt/adt_exception.h"
#include "adt/adt_string.h"
#include "support/assert_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Expected bytes below come from python3's codecs ('utf-8', 'cp1251',
// 'koi8_r'; 'surrogatepass' for lone surrogates), written out by hand.

namespace {

using Units = std::vector<unsigned short>;

std::string hexOf(const std::string& s)
{
    std::string out;
    char buf[4];
    for (unsigned char c : s) {
        std::snprintf(buf, sizeof buf, "%02X ", c);
        out += buf;
    }
    return out;
}

#define EXPECT_BYTES(expected, actual) EXPECT_EQ(hexOf(expected), hexOf(actual))

std::string bytesOf(const adt::LongString& s)
{
    return std::string(s.c_str(), size_t(s.Length()));
}

adt::LongString longString(const std::string& s)
{
    return adt::LongString(s.data(), int(s.size()));
}

bool startsWith(const std::string& s, const std::string& prefix)
{
    return s.compare(0, prefix.size(), prefix) == 0;
}

// Every byte 0x80..0xFF of Windows-1251 in UTF-8, in byte order.
const char kCp1251HighUtf8[] =
    "\xD0\x82\xD0\x83\xE2\x80\x9A\xD1\x93\xE2\x80\x9E\xE2\x80\xA6\xE2\x80\xA0\xE2\x80\xA1"  // 0x80
    "\xE2\x82\xAC\xE2\x80\xB0\xD0\x89\xE2\x80\xB9\xD0\x8A\xD0\x8C\xD0\x8B\xD0\x8F"          // 0x88
    "\xD1\x92\xE2\x80\x98\xE2\x80\x99\xE2\x80\x9C\xE2\x80\x9D\xE2\x80\xA2\xE2\x80\x93\xE2\x80\x94"  // 0x90
    "\xC2\x98\xE2\x84\xA2\xD1\x99\xE2\x80\xBA\xD1\x9A\xD1\x9C\xD1\x9B\xD1\x9F"  // 0x98
    "\xC2\xA0\xD0\x8E\xD1\x9E\xD0\x88\xC2\xA4\xD2\x90\xC2\xA6\xC2\xA7"          // 0xA0
    "\xD0\x81\xC2\xA9\xD0\x84\xC2\xAB\xC2\xAC\xC2\xAD\xC2\xAE\xD0\x87"          // 0xA8
    "\xC2\xB0\xC2\xB1\xD0\x86\xD1\x96\xD2\x91\xC2\xB5\xC2\xB6\xC2\xB7"          // 0xB0
    "\xD1\x91\xE2\x84\x96\xD1\x94\xC2\xBB\xD1\x98\xD0\x85\xD1\x95\xD1\x97"      // 0xB8
    "\xD0\x90\xD0\x91\xD0\x92\xD0\x93\xD0\x94\xD0\x95\xD0\x96\xD0\x97"          // 0xC0
    "\xD0\x98\xD0\x99\xD0\x9A\xD0\x9B\xD0\x9C\xD0\x9D\xD0\x9E\xD0\x9F"          // 0xC8
    "\xD0\xA0\xD0\xA1\xD0\xA2\xD0\xA3\xD0\xA4\xD0\xA5\xD0\xA6\xD0\xA7"          // 0xD0
    "\xD0\xA8\xD0\xA9\xD0\xAA\xD0\xAB\xD0\xAC\xD0\xAD\xD0\xAE\xD0\xAF"          // 0xD8
    "\xD0\xB0\xD0\xB1\xD0\xB2\xD0\xB3\xD0\xB4\xD0\xB5\xD0\xB6\xD0\xB7"          // 0xE0
    "\xD0\xB8\xD0\xB9\xD0\xBA\xD0\xBB\xD0\xBC\xD0\xBD\xD0\xBE\xD0\xBF"          // 0xE8
    "\xD1\x80\xD1\x81\xD1\x82\xD1\x83\xD1\x84\xD1\x85\xD1\x86\xD1\x87"          // 0xF0
    "\xD1\x88\xD1\x89\xD1\x8A\xD1\x8B\xD1\x8C\xD1\x8D\xD1\x8E\xD1\x8F";         // 0xF8

// "Привет, мир!"
const char kHelloUtf8[] = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xD0\xBC\xD0\xB8\xD1\x80!";
const char kHelloCp1251[] = "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0!";
const Units kHelloUtf16 = {0x41F, 0x440, 0x438, 0x432, 0x435, 0x442, 0x2C, 0x20, 0x43C, 0x438, 0x440, 0x21};

std::string utf8ToAnsi(const std::string& src, size_t capacity)
{
    std::string out(capacity, '\0');
    out.resize(adt::utf8ToAnsiBuffer(src.data(), src.size(), out.data(), capacity));
    return out;
}

std::string ansiToUtf8(const std::string& src, size_t capacity)
{
    std::string out(capacity, '\0');
    out.resize(adt::ansiToUtf8Buffer(src.data(), src.size(), out.data(), capacity));
    return out;
}

Units utf8ToUtf16(const std::string& src, size_t capacity)
{
    Units out(capacity);
    out.resize(adt::utf8ToUtf16Buffer(src.data(), src.size(), out.data(), capacity));
    return out;
}

std::string utf16ToUtf8(const Units& src, size_t capacity)
{
    std::string out(capacity, '\0');
    out.resize(adt::utf16ToUtf8Buffer(src.data(), src.size(), out.data(), capacity));
    return out;
}

TEST(Utf8CodePoint, SizeAndEncodingAtEveryBoundary)
{
    struct Case {
        char32_t cp;
        const char* utf8;
        size_t size;
    } cases[] = {
        {0x00, "\x00", 1},
        {0x41, "A", 1},
        {0x7F, "\x7F", 1},
        {0x80, "\xC2\x80", 2},
        {0x416, "\xD0\x96", 2},
        {0x7FF, "\xDF\xBF", 2},
        {0x800, "\xE0\xA0\x80", 3},
        {0x20AC, "\xE2\x82\xAC", 3},
        {0xD83D, "\xED\xA0\xBD", 3},  // a surrogate on its own, no test
        {0xFFFF, "\xEF\xBF\xBF", 3},
        {0x10000, "\xF0\x90\x80\x80", 4},
        {0x1F600, "\xF0\x9F\x98\x80", 4},
        {0x10FFFF, "\xF4\x8F\xBF\xBF", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cp));
        EXPECT_EQ(c.size, adt::utf8CodePointSize(c.cp));
        char buf[8] = {'#', '#', '#', '#', '#', '#', '#', '#'};
        char* end = adt::utf8CatCodePoint(buf, c.cp);
        ASSERT_EQ(buf + c.size, end);
        EXPECT_BYTES(std::string(c.utf8, c.size), std::string(buf, c.size));
        EXPECT_EQ('#', buf[c.size]);
    }
}

TEST(Utf8Seq, LengthByLeadByte)
{
    for (int b = 0; b < 0x100; ++b) {
        size_t expected = 1;
        if (b >= 0xC0 && b <= 0xDF)
            expected = 2;
        else if (b >= 0xE0 && b <= 0xEF)
            expected = 3;
        else if (b >= 0xF0 && b <= 0xF7)
            expected = 4;
        EXPECT_EQ(expected, adt::utf8SeqLen(b)) << std::hex << b;
    }
}

// The six-byte counting, at each boundary of the lead byte's ranges.
TEST(Utf8Seq, LeadLengthCountsTheOldSixByteForms)
{
    struct Case {
        unsigned char lead;
        int length;
        int lengthOrOne;
    } cases[] = {
        {0x00, 1, 1}, {0x7F, 1, 1}, {0x80, -1, 1}, {0xBF, -1, 1}, {0xC0, 2, 2}, {0xDF, 2, 2},
        {0xE0, 3, 3}, {0xEF, 3, 3}, {0xF0, 4, 4},  {0xF7, 4, 4},  {0xF8, 5, 5}, {0xFB, 5, 5},
        {0xFC, 6, 6}, {0xFF, 6, 6},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.length, adt::utf8LeadLength(char(c.lead))) << std::hex << int(c.lead);
        EXPECT_EQ(c.lengthOrOne, adt::utf8LeadLengthOrOne(char(c.lead))) << std::hex << int(c.lead);
    }
}

TEST(Utf8Seq, ReadDecodesOneSequence)
{
    struct Case {
        const char* bytes;
        size_t len;
        char32_t cp;
    } cases[] = {
        {"A", 1, 0x41},
        {"\x80", 1, 0x80},              // stray continuation byte stands for itself
        {"\xBF", 1, 0xBF},
        {"\xD0\x96", 2, 0x416},
        {"\xC1\x81", 2, 0x41},          // overlong form accepted
        {"\xD0\x41", 2, 0x401},         // second byte taken without a test
        {"\xE2\x82\xAC", 3, 0x20AC},
        {"\xF0\x9F\x98\x80", 4, 0x1F600},
        {"\xD0\x96", 1, 0},             // length other than the lead byte announces
        {"\xE2\x82\xAC", 2, 0},
        {"A", 2, 0},
        {"\xF8", 1, 0},                 // 11111xxx
        {"\xFF", 1, 0},
    };
    for (const Case& c : cases) {
        // Exactly len bytes on the heap: reading beyond them shows up under ASan.
        std::vector<char> heap(c.bytes, c.bytes + c.len);
        EXPECT_EQ(c.cp, adt::utf8SeqRead(heap.data(), c.len)) << hexOf(std::string(c.bytes, c.len)) << c.len;
    }
}

TEST(Utf8Seq, ReadOfZeroBytesFailsAssertion)
{
    EXPECT_TRUE(startsWith(vuro_test::thrownText([] { adt::utf8SeqRead("A", 0); }), "ASSERT: byteLen > 0"));
}

TEST(Utf8CodePointCount, CountsSequencesIncludingACutLastOne)
{
    struct Case {
        std::string bytes;
        size_t count;
    } cases[] = {
        {"", 0},
        {"abc", 3},
        {kHelloUtf8, 12},
        {"a\xD0", 2},
        {"\xF0\x9F", 1},
        {"\xF0\x9F\x98\x80z", 2},
        {"\x80\x80", 2},
        {"\xFF\xF8", 2},
        {std::string("a\0b", 3), 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.count, adt::utf8CodePointCount(c.bytes.data(), c.bytes.size())) << hexOf(c.bytes);
}

TEST(Utf8ToUtf16Buffer, ConvertsText)
{
    EXPECT_EQ(kHelloUtf16, utf8ToUtf16(kHelloUtf8, 100));
    // U+20AC, U+FFFF, U+1F600 as a surrogate pair, then the lone 0x80 and 0xFF
    EXPECT_EQ((Units{0x20AC, 0xFFFF, 0xD83D, 0xDE00, 0x80, 0xFF, 0x41}),
              utf8ToUtf16("\xE2\x82\xAC\xEF\xBF\xBF\xF0\x9F\x98\x80\x80\xFF" "A", 100));
}

// Units from python3's 'utf-16-le' codec; a lone surrogate in UTF-8 is its
// 'surrogatepass' form.
TEST(Utf8ToUtf16Buffer, CodePointsAtTheBoundaries)
{
    struct Row {
        const char* name;
        std::string utf8;
        Units units;
    } rows[] = {
        {"U+FFFF", "\xEF\xBF\xBF", {0xFFFF}},
        {"U+10000", "\xF0\x90\x80\x80", {0xD800, 0xDC00}},
        {"U+1F600", "\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},
        {"U+10FFFF", "\xF4\x8F\xBF\xBF", {0xDBFF, 0xDFFF}},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", {0xFFFD}},
        {"lone high surrogate", "\xED\xA0\xBD" "a", {0xFFFD, 0x61}},
        {"lone low surrogate", "\xED\xB8\x80", {0xFFFD}},
        {"two lone halves stay two", "\xED\xA0\xBD\xED\xB8\x80", {0xFFFD, 0xFFFD}},
        {"Cyrillic and emoji", "\xD0\xAF\xF0\x9F\x98\x80" "1", {0x42F, 0xD83D, 0xDE00, 0x31}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.units, utf8ToUtf16(row.utf8, 10)) << row.name;
        EXPECT_EQ(row.units.size(), adt::utf8ToUtf16Units(row.utf8.data(), row.utf8.size())) << row.name;
    }
}

TEST(Utf8ToUtf16Buffer, PairCutAtTheEndOfTheBufferIsNotBegun)
{
    const std::string text = "\xD0\xAF\xF0\x9F\x98\x80" "1";  // Я 😀 1
    EXPECT_EQ((Units{0x42F}), utf8ToUtf16(text, 2));
    EXPECT_EQ((Units{0x42F, 0xD83D, 0xDE00}), utf8ToUtf16(text, 3));
    EXPECT_EQ(Units{}, utf8ToUtf16("\xF0\x9F\x98\x80", 1));
    // A sequence cut off by the end of the text is not counted.
    EXPECT_EQ(2u, adt::utf8ToUtf16Units("ab\xF0\x9F", 4));
    EXPECT_EQ(0u, adt::utf8ToUtf16Units(nullptr, 4));
}

TEST(Utf8ToUtf16Buffer, StopsAtCutSequenceAndFullDestination)
{
    EXPECT_EQ((Units{0x61, 0x62}), utf8ToUtf16("ab\xE4\xB8", 10));
    EXPECT_EQ((Units{0x41F, 0x440, 0x438}), utf8ToUtf16(kHelloUtf8, 3));
    EXPECT_EQ(Units{}, utf8ToUtf16(kHelloUtf8, 0));
    EXPECT_EQ(Units{}, utf8ToUtf16("", 10));
    unsigned short dst[2] = {7, 7};
    EXPECT_EQ(0u, adt::utf8ToUtf16Buffer(kHelloUtf8, 0, dst, 2));
    EXPECT_EQ(7, dst[0]);
}

TEST(Utf16ToUtf8Buffer, EncodesUnitsAndPairs)
{
    EXPECT_BYTES(kHelloUtf8, utf16ToUtf8(kHelloUtf16, 100));
    EXPECT_BYTES(std::string("\0\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF", 12),
                 utf16ToUtf8({0, 0x7F, 0x80, 0x7FF, 0x800, 0xFFFF}, 100));
}

TEST(Utf16ToUtf8Buffer, CodePointsAtTheBoundaries)
{
    struct Row {
        const char* name;
        Units units;
        std::string utf8;
    } rows[] = {
        {"U+FFFF", {0xFFFF}, "\xEF\xBF\xBF"},
        {"U+10000", {0xD800, 0xDC00}, "\xF0\x90\x80\x80"},
        {"U+1F600", {0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},
        {"U+10FFFF", {0xDBFF, 0xDFFF}, "\xF4\x8F\xBF\xBF"},
        {"lone high surrogate", {0xD83D, 0x61}, "\xEF\xBF\xBD" "a"},
        {"lone low surrogate", {0x61, 0xDE00}, "a\xEF\xBF\xBD"},
        {"low before high", {0xDE00, 0xD83D}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"two highs, then the low", {0xD83D, 0xD83D, 0xDE00}, "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
        {"pair cut at the end of the buffer", {0x42F, 0xD83D}, "\xD0\xAF\xEF\xBF\xBD"},
    };
    for (const Row& row : rows) {
        EXPECT_BYTES(row.utf8, utf16ToUtf8(row.units, 20)) << row.name;
        EXPECT_EQ(row.utf8.size(), adt::utf16ToUtf8BufferSize(row.units.data(), row.units.size())) << row.name;
    }
    // A pair is written whole or not at all.
    EXPECT_BYTES("a", utf16ToUtf8({0x61, 0xD83D, 0xDE00}, 4));
    EXPECT_BYTES("a\xF0\x9F\x98\x80", utf16ToUtf8({0x61, 0xD83D, 0xDE00}, 5));
}

TEST(Utf16ToUtf8Buffer, WritesWholeCharactersOnly)
{
    const Units text = {0x61, 0x44F, 0x20AC};  // a я €: 1 + 2 + 3 bytes
    EXPECT_BYTES("a\xD1\x8F\xE2\x82\xAC", utf16ToUtf8(text, 6));
    EXPECT_BYTES("a\xD1\x8F", utf16ToUtf8(text, 5));
    EXPECT_BYTES("a\xD1\x8F", utf16ToUtf8(text, 3));
    EXPECT_BYTES("a", utf16ToUtf8(text, 2));
    EXPECT_BYTES("", utf16ToUtf8(text, 0));
    EXPECT_EQ(6u, adt::utf16ToUtf8BufferSize(text.data(), text.size()));
    EXPECT_EQ(0u, adt::utf16ToUtf8BufferSize(text.data(), 0));
    const Units sizes = {0x7F, 0x80, 0x7FF, 0x800, 0xD800, 0xFFFF};
    // The lone surrogate is U+FFFD, three bytes.
    EXPECT_EQ(1u + 2 + 2 + 3 + 3 + 3, adt::utf16ToUtf8BufferSize(sizes.data(), sizes.size()));
}

TEST(Utf8ToAnsiBuffer, ConvertsText)
{
    struct Case {
        std::string utf8;
        std::string ansi;
    } cases[] = {
        {kHelloUtf8, kHelloCp1251},
        // € Ї № — … « »
        {"\xE2\x82\xAC\xD0\x87\xE2\x84\x96\xE2\x80\x94\xE2\x80\xA6\xC2\xAB\xC2\xBB", "\x88\xAF\xB9\x97\x85\xAB\xBB"},
        // Ёлка ёж
        {"\xD0\x81\xD0\xBB\xD0\xBA\xD0\xB0 \xD1\x91\xD0\xB6", "\xA8\xEB\xEA\xE0 \xB8\xE6"},
        // Ω and 中 have no byte; U+FFFD and U+0098 become 0x98; U+0400 and U+0450 are not in the code page
        {"\xCE\xA9\xE4\xB8\xAD\xEF\xBF\xBD\xC2\x98\xD0\x80\xD1\x90", "??\x98\x98??"},
        // lone bytes stand for U+0080, U+00BF, U+00FF, none of them in the code page; a lone 0xA0 byte is U+00A0
        {"\x80\xBF\xFF\xC2\xA0", "???\xA0"},
        // the byte after a lead byte is not tested: D0 41 is U+0401
        {"\xD0\x41", "\xA8"},
        // cut sequence at the end gives no character
        {"\xD0\x9F\xD1\x80\xD0", "\xCF\xF0"},
        {"ab\xF0\x9F\x98", "ab"},
        {std::string(kCp1251HighUtf8), [] {
             std::string s;
             for (int b = 0x80; b < 0x100; ++b)
                 s += char(b);
             return s;
         }()},
    };
    for (const Case& c : cases)
        EXPECT_BYTES(c.ansi, utf8ToAnsi(c.utf8, 300)) << hexOf(c.utf8);
}

TEST(Utf8ToAnsiBuffer, StopsWhenDestinationIsFull)
{
    EXPECT_BYTES("\xCF\xF0\xE8", utf8ToAnsi(kHelloUtf8, 3));
    EXPECT_BYTES("", utf8ToAnsi(kHelloUtf8, 0));
    EXPECT_BYTES("", utf8ToAnsi("", 10));
}

TEST(AnsiToUtf8Buffer, EveryByte)
{
    std::string all;
    for (int b = 0; b < 0x100; ++b)
        all += char(b);
    std::string expected;
    for (int b = 0; b < 0x80; ++b)
        expected += char(b);
    expected += kCp1251HighUtf8;
    EXPECT_BYTES(expected, ansiToUtf8(all, 1000));
    EXPECT_EQ(expected.size(), adt::ansiToUtf8BufferSize(all.data(), all.size()));

    // Any capacity gives the longest run of whole characters that fits.
    for (size_t capacity = 0; capacity <= expected.size(); ++capacity) {
        size_t whole = capacity;
        while (whole < expected.size() && (static_cast<unsigned char>(expected[whole]) & 0xC0) == 0x80)
            --whole;
        ASSERT_EQ(hexOf(expected.substr(0, whole)), hexOf(ansiToUtf8(all, capacity))) << capacity;
    }
}

TEST(AnsiToUtf8Buffer, WritesWholeCharactersOnly)
{
    const std::string ansi = "\xDF\x88z";  // Я € z: 2 + 3 + 1 bytes
    EXPECT_BYTES("\xD0\xAF\xE2\x82\xAC" "z", ansiToUtf8(ansi, 6));
    EXPECT_BYTES("\xD0\xAF\xE2\x82\xAC", ansiToUtf8(ansi, 5));
    EXPECT_BYTES("\xD0\xAF", ansiToUtf8(ansi, 4));
    EXPECT_BYTES("", ansiToUtf8(ansi, 1));
    EXPECT_BYTES("", ansiToUtf8(ansi, 0));
    EXPECT_BYTES("", ansiToUtf8("", 10));
    EXPECT_EQ(6u, adt::ansiToUtf8BufferSize(ansi.data(), ansi.size()));
    EXPECT_EQ(0u, adt::ansiToUtf8BufferSize(ansi.data(), 0));
}

TEST(AnsiToUtf8Buffer, CStringFormAddsTerminatorWhenThereIsRoom)
{
    struct Case {
        const char* src;
        size_t capacity;
        size_t written;
        std::string bytes;
    } cases[] = {
        {"\xCF\xF0", 10, 5, std::string("\xD0\x9F\xD1\x80\0", 5)},
        {"\xCF\xF0", 5, 5, std::string("\xD0\x9F\xD1\x80\0", 5)},
        {"\xCF\xF0", 4, 4, "\xD0\x9F\xD1\x80"},
        {"\xCF\xF0", 3, 3, std::string("\xD0\x9F\0", 3)},
        {"", 1, 1, std::string("\0", 1)},
        {nullptr, 1, 1, std::string("\0", 1)},
        {"\xCF\xF0", 0, 0, ""},
    };
    for (const Case& c : cases) {
        char buf[16];
        std::memset(buf, '#', sizeof buf);
        EXPECT_EQ(c.written, adt::ansiToUtf8Buffer(c.src, buf, c.capacity)) << c.capacity;
        EXPECT_BYTES(c.bytes, std::string(buf, c.written));
        EXPECT_EQ('#', buf[c.written]);
    }
    EXPECT_EQ(5u, adt::ansiToUtf8BufferSize("\xCF\xF0"));
    EXPECT_EQ(1u, adt::ansiToUtf8BufferSize(""));
    EXPECT_EQ(0u, adt::ansiToUtf8BufferSize(static_cast<const char*>(nullptr)));
}

TEST(SingleByteUtf16Buffers, ConvertBothWays)
{
    char bytes[32];
    unsigned short units[32];

    // Windows-1251
    ASSERT_EQ(kHelloUtf16.size(), adt::utf16ToAnsiBuffer(kHelloUtf16.data(), kHelloUtf16.size(), bytes, 32));
    EXPECT_BYTES(kHelloCp1251, std::string(bytes, kHelloUtf16.size()));
    ASSERT_EQ(12u, adt::ansiToUtf16Buffer(kHelloCp1251, 12, units, 32));
    EXPECT_EQ(kHelloUtf16, Units(units, units + 12));
    const Units odd = {0x4E00, 0xFFFD, 0x98, 0xD800};
    ASSERT_EQ(4u, adt::utf16ToAnsiBuffer(odd.data(), odd.size(), bytes, 32));
    EXPECT_BYTES("?\x98\x98?", std::string(bytes, 4));

    // KOI8-R: "Привет ─│▀"
    const Units koiText = {0x41F, 0x440, 0x438, 0x432, 0x435, 0x442, 0x20, 0x2500, 0x2502, 0x2580};
    const char koiBytes[] = "\xF0\xD2\xC9\xD7\xC5\xD4\x20\x80\x81\x8B";
    ASSERT_EQ(10u, adt::utf16ToKoi8rBuffer(koiText.data(), koiText.size(), bytes, 32));
    EXPECT_BYTES(koiBytes, std::string(bytes, 10));
    ASSERT_EQ(10u, adt::koi8rToUtf16Buffer(koiBytes, 10, units, 32));
    EXPECT_EQ(koiText, Units(units, units + 10));
    const Units noKoi = {0x20AC, 0x41};
    ASSERT_EQ(2u, adt::utf16ToKoi8rBuffer(noKoi.data(), noKoi.size(), bytes, 32));
    EXPECT_BYTES("\x80" "A", std::string(bytes, 2));

    // Latin-1
    const Units latin = {0x41, 0xE9, 0xFF, 0x1E9, 0x410};
    ASSERT_EQ(5u, adt::utf16ToLatin1Buffer(latin.data(), latin.size(), bytes, 32));
    EXPECT_BYTES("A\xE9\xFF\xE9\x10", std::string(bytes, 5));
    ASSERT_EQ(3u, adt::latin1ToUtf16Buffer("A\xE9\xFF", 3, units, 32));
    EXPECT_EQ((Units{0x41, 0xE9, 0xFF}), Units(units, units + 3));
}

TEST(SingleByteUtf16Buffers, StopAtCapacityAndWriteNothingForEmptyInput)
{
    char bytes[4] = {'#', '#', '#', '#'};
    unsigned short units[4] = {7, 7, 7, 7};
    EXPECT_EQ(2u, adt::utf16ToAnsiBuffer(kHelloUtf16.data(), kHelloUtf16.size(), bytes, 2));
    EXPECT_EQ('#', bytes[2]);
    EXPECT_EQ(3u, adt::ansiToUtf16Buffer(kHelloCp1251, 12, units, 3));
    EXPECT_EQ(7, units[3]);
    EXPECT_EQ(1u, adt::utf16ToKoi8rBuffer(kHelloUtf16.data(), kHelloUtf16.size(), bytes, 1));
    EXPECT_EQ(1u, adt::koi8rToUtf16Buffer("ab", 2, units, 1));
    EXPECT_EQ(1u, adt::utf16ToLatin1Buffer(kHelloUtf16.data(), kHelloUtf16.size(), bytes, 1));
    EXPECT_EQ(1u, adt::latin1ToUtf16Buffer("ab", 2, units, 1));
    EXPECT_EQ(0u, adt::utf16ToAnsiBuffer(kHelloUtf16.data(), 0, bytes, 4));
    EXPECT_EQ(0u, adt::ansiToUtf16Buffer(kHelloCp1251, 12, units, 0));
    EXPECT_EQ(0u, adt::utf16ToKoi8rBuffer(kHelloUtf16.data(), 12, bytes, 0));
    EXPECT_EQ(0u, adt::koi8rToUtf16Buffer("ab", 0, units, 4));
    EXPECT_EQ(0u, adt::utf16ToLatin1Buffer(kHelloUtf16.data(), 0, bytes, 4));
    EXPECT_EQ(0u, adt::latin1ToUtf16Buffer("ab", 2, units, 0));
}

TEST(BomUtf8, MarkerIsTwoBytesAtTheStart)
{
    EXPECT_TRUE(adt::IsBomUtf8("\x07\x0B"));
    EXPECT_TRUE(adt::IsBomUtf8("\x07\x0B" "abc"));
    EXPECT_FALSE(adt::IsBomUtf8("\x07"));
    EXPECT_FALSE(adt::IsBomUtf8("\x0B\x07"));
    EXPECT_FALSE(adt::IsBomUtf8(" \x07\x0B"));
    EXPECT_FALSE(adt::IsBomUtf8(""));
    EXPECT_FALSE(adt::IsBomUtf8(nullptr));
}

// "Ёлка", "ёЛКА"
const char kYolkaUtf8[] = "\xD0\x81\xD0\xBB\xD0\xBA\xD0\xB0";
const char kYolkaMixedUtf8[] = "\xD1\x91\xD0\x9B\xD0\x9A\xD0\x90";

TEST(Utf8CompareIgnoreCase, Cases)
{
    struct Case {
        std::string a;
        std::string b;
        int result;
    } cases[] = {
        {kYolkaUtf8, kYolkaMixedUtf8, 0},
        {"HeLLo \xD0\x9C\xD0\xB8\xD1\x80", "hello \xD0\x9C\xD0\x98\xD0\xA0", 0},  // Мир, МИР
        {"", "", 0},
        {"abc", "ab", 1},
        {"ab", "abc", -1},
        {"", "a", -1},
        {kYolkaUtf8, "\xD0\x81\xD0\xBB", 1},
        {"a", "B", 'A' - 'B'},
        {"b", "A", 'B' - 'A'},
        {"\xD0\x87", "\xD1\x97", 0x0407 - 0x0457},                       // Ї ї have no case here
        {"\xC3\x89", "\xC3\xA9", 0xC9 - 0xE9},                           // É é neither
        {"\xD0\xAF", "\xD0\xB0", 0x042F - 0x0410},                       // Я а
        {"a\xF0\x9F\x98\x80", "A\xF0\x9F\x98\x81", 0x1F600 - 0x1F601},
        {"\xC1\x81", "a", 1},                                             // same letter, longer form
        {"ab\xD0", "ab\xD1", 0},                                           // the walk ends at the cut sequences
        {"a\xD0", "a", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, adt::utf8CompareIgnoreCase(c.a.c_str(), adt::StringView(c.b.data(), c.b.size())))
            << hexOf(c.a) << "| " << hexOf(c.b);
}

TEST(Utf8FindIgnoreCase, Cases)
{
    // "привет, мир"
    const std::string privetMir = "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xD0\xBC\xD0\xB8\xD1\x80";
    struct Case {
        std::string haystack;
        std::string needle;
        long position;  // -1: not found
    } cases[] = {
        {privetMir, "\xD0\x9C\xD0\x98\xD0\xA0", 14},            // МИР
        {privetMir, "\xD0\x9F\xD0\xA0\xD0\x98", 0},             // ПРИ
        {privetMir, "\xD0\xA2, \xD0\x9C", 10},                      // Т, М
        {privetMir, "\xD0\x9C\xD0\x98\xD0\xA0!", -1},
        {privetMir, "", -1},
        {"", "a", -1},
        {"ab", "abc", -1},
        {kYolkaMixedUtf8, kYolkaUtf8, 0},
        {"xxHeLLo", "hello", 2},
        {"\xD0\x87", "\xD1\x97", -1},                                 // Ї ї
        // Candidates start at whole sequences only: the bytes 8F D1 occur
        // at offset 1 of "яя" but never at a character start.
        {"\xD1\x8F\xD1\x8F", "\x8F\xD1", -1},
        // A candidate whose sequence is cut by the end stops the search.
        {"a\xD0", "\xD0", -1},
        {"\x80\xFFz", "\xFFZ", 1},                                     // lone bytes are characters of their own
    };
    for (const Case& c : cases) {
        const char* found = adt::utf8FindIgnoreCase(adt::StringView(c.haystack.data(), c.haystack.size()),
                                                    adt::StringView(c.needle.data(), c.needle.size()));
        if (c.position < 0)
            EXPECT_EQ(nullptr, found) << hexOf(c.haystack) << "| " << hexOf(c.needle);
        else
            EXPECT_EQ(c.haystack.data() + c.position, found) << hexOf(c.haystack) << "| " << hexOf(c.needle);
    }
}

TEST(StringViewIgnoreCase, EqualsNeedsTheSameByteLength)
{
    const adt::StringView yolka(kYolkaUtf8);
    EXPECT_TRUE(yolka.equalsIgnoreCase(kYolkaMixedUtf8));
    EXPECT_TRUE(yolka.equalsIgnoreCase(adt::StringView(kYolkaMixedUtf8)));
    EXPECT_FALSE(yolka.equalsIgnoreCase("\xD0\x81\xD0\xBB\xD0\xBA"));
    EXPECT_FALSE(adt::StringView("\xC1\x81").equalsIgnoreCase("a"));  // same letter, other length
    EXPECT_FALSE(adt::StringView("\xD0\x87").equalsIgnoreCase("\xD1\x97"));
    EXPECT_TRUE(adt::StringView("Abc").equalsIgnoreCase("aBC"));
    EXPECT_TRUE(adt::StringView().equalsIgnoreCase(static_cast<const char*>(nullptr)));
    EXPECT_TRUE(adt::StringView().equalsIgnoreCase(""));
    EXPECT_FALSE(adt::StringView("a").equalsIgnoreCase(static_cast<const char*>(nullptr)));
}

TEST(StringViewIgnoreCase, FindGivesThePositionInTheView)
{
    const std::string text = "Hello, \xD0\x9C\xD0\x98\xD0\xA0";  // Hello, МИР
    const adt::StringView view(text.data(), text.size());
    EXPECT_EQ(text.data() + 7, view.findIgnoreCase("\xD0\xBC\xD0\xB8\xD1\x80"));
    EXPECT_EQ(text.data(), view.findIgnoreCase(adt::StringView("hELLO")));
    EXPECT_EQ(nullptr, view.findIgnoreCase("bye"));
    EXPECT_EQ(nullptr, view.findIgnoreCase(""));
    EXPECT_EQ(nullptr, view.findIgnoreCase(static_cast<const char*>(nullptr)));
}

TEST(Cp1251IgnoreCase, Compare)
{
    struct Case {
        std::string a;
        std::string b;
        int result;
    } cases[] = {
        {"\xA8\xEB\xEA\xE0", "\xB8\xCB\xCA\xC0", 0},  // Ёлка ёЛКА
        {"HeLLo", "hEllO", 0},
        {"", "", 0},
        {"abc", "ab", 1},
        {"ab", "ABC", -1},
        {"a", "B", 'A' - 'B'},
        {"\xAF", "\xBF", 0xAF - 0xBF},                   // Ї ї
        {"\xFF", "\xC0", 0xDF - 0xC0},                   // я А
        {"\xE0", "\x7F", 0xC0 - 0x7F},                   // unsigned bytes
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, adt::cp1251CompareIgnoreCase(adt::StringView(c.a.data(), c.a.size()),
                                                         adt::StringView(c.b.data(), c.b.size())))
            << hexOf(c.a) << "| " << hexOf(c.b);
}

TEST(Cp1251IgnoreCase, Find)
{
    const std::string privetMir = "\xEF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0";  // привет, мир
    struct Case {
        std::string needle;
        long position;
    } cases[] = {
        {"\xCC\xC8\xD0", 8},      // МИР
        {"\xCF\xD0\xC8", 0},      // ПРИ
        {"\xF2, ", 5},
        {"\xF0\xC0", -1},
        {"\xF0\xC8", 1},
        {"", -1},
        {privetMir + "!", -1},
        {privetMir, 0},
    };
    for (const Case& c : cases) {
        const char* found = adt::cp1251FindIgnoreCase(privetMir.c_str(), adt::StringView(c.needle.data(), c.needle.size()));
        if (c.position < 0)
            EXPECT_EQ(nullptr, found) << hexOf(c.needle);
        else
            EXPECT_EQ(privetMir.c_str() + c.position, found) << hexOf(c.needle);
    }
    EXPECT_EQ(nullptr, adt::cp1251FindIgnoreCase("", "a"));
}

TEST(WholeStringConversion, Utf8ToAnsi)
{
    struct Case {
        std::string utf8;
        std::string ansi;
    } cases[] = {
        {kHelloUtf8, kHelloCp1251},
        {"", ""},
        {"a\xE4\xB8\xAD" "b", "a?b"},
        {"\xD0\x9F\xD1\x80\xD0", "\xCF\xF0"},        // ends in the first byte of a two-byte sequence
        {"\xF0\x9F", ""},
        {std::string("a\0\xD0\xAF", 4), std::string("a\0\xDF", 3)},
    };
    for (const Case& c : cases) {
        adt::LongString ansi("old text");
        adt::Utf8LongStringToAnsiLongString(longString(c.utf8), ansi);
        EXPECT_BYTES(c.ansi, bytesOf(ansi));
        EXPECT_EQ(c.ansi.size(), size_t(ansi.Length()));
        EXPECT_EQ(0, ansi.c_str()[ansi.Length()]);

        adt::LongString fromView("old");
        adt::Utf8StringViewToAnsiLongString(adt::StringView(c.utf8.data(), c.utf8.size()), fromView);
        EXPECT_BYTES(c.ansi, bytesOf(fromView));
    }
    adt::LongString chars("old");
    adt::Utf8CharsToAnsiLongString(kHelloUtf8, chars);
    EXPECT_BYTES(kHelloCp1251, bytesOf(chars));
    adt::Utf8CharsToAnsiLongString(nullptr, chars);
    EXPECT_EQ(0, chars.Length());
}

TEST(WholeStringConversion, AnsiToUtf8)
{
    std::string all;
    for (int b = 1; b < 0x100; ++b)
        all += char(b);
    std::string allUtf8;
    for (int b = 1; b < 0x80; ++b)
        allUtf8 += char(b);
    allUtf8 += kCp1251HighUtf8;

    adt::LongString utf8("old");
    adt::AnsiLongStringToUtf8LongString(longString(all), utf8);
    EXPECT_BYTES(allUtf8, bytesOf(utf8));
    adt::AnsiStringViewToUtf8LongString(adt::StringView(kHelloCp1251), utf8);
    EXPECT_BYTES(kHelloUtf8, bytesOf(utf8));
    adt::AnsiCharsToUtf8LongString(all.c_str(), utf8);
    EXPECT_BYTES(allUtf8, bytesOf(utf8));
    adt::AnsiLongStringToUtf8LongString(adt::LongString(), utf8);
    EXPECT_EQ(0, utf8.Length());
    adt::AnsiLongStringToUtf8LongString(longString(std::string("\xC0\0\xC1", 3)), utf8);
    EXPECT_BYTES(std::string("\xD0\x90\0\xD0\x91", 5), bytesOf(utf8));
}

TEST(WholeStringConversion, SourceMayBeTheDestination)
{
    adt::LongString s = longString(kHelloUtf8);
    adt::LongString shared(s);
    adt::Utf8LongStringToAnsiLongString(s, s);
    EXPECT_BYTES(kHelloCp1251, bytesOf(s));
    EXPECT_BYTES(kHelloUtf8, bytesOf(shared));
    adt::AnsiLongStringToUtf8LongString(s, s);
    EXPECT_BYTES(kHelloUtf8, bytesOf(s));

    // A view of the destination's own text.
    adt::Utf8StringViewToAnsiLongString(adt::StringView(s).substr(size_t(0), 4), s);
    EXPECT_BYTES("\xCF\xF0", bytesOf(s));
    adt::AnsiStringViewToUtf8LongString(adt::StringView(s), s);
    EXPECT_BYTES("\xD0\x9F\xD1\x80", bytesOf(s));
}

TEST(WholeStringConversion, AnsiCharsChecksItsSource)
{
    adt::LongString utf8("abc");
    EXPECT_TRUE(startsWith(vuro_test::thrownText([&] { adt::AnsiCharsToUtf8LongString(nullptr, utf8); }), "ASSERT: ansi"));
    EXPECT_TRUE(startsWith(vuro_test::thrownText([&] { adt::AnsiCharsToUtf8LongString(utf8.c_str(), utf8); }),
                           "ASSERT: ansi != utf8.c_str()"));
    EXPECT_BYTES("abc", bytesOf(utf8));
}

TEST(BomUtf8, ConvertToStoredForm)
{
    struct Case {
        std::string utf8;
        std::string stored;
    } cases[] = {
        {"", ""},
        {"plain ascii", "plain ascii"},
        // Привет
        {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", "\xCF\xF0\xE8\xE2\xE5\xF2"},
        // € and Ї are in the code page
        {"\xE2\x82\xAC \xD0\x87", "\x88 \xAF"},
        // U+0098 goes there and back through byte 0x98
        {"\xC2\x98", "\x98"},
        // 中 is not
        {"a\xE4\xB8\xAD", "\x07\x0B" "a\xE4\xB8\xAD"},
        // U+FFFD comes back as U+0098
        {"\xEF\xBF\xBD", "\x07\x0B\xEF\xBF\xBD"},
        // an overlong form comes back in its short form; a cut sequence not at all
        {"\xC1\x81", "\x07\x0B\xC1\x81"},
        {"ab\xD0", "\x07\x0B" "ab\xD0"},
        // what follows a zero byte counts too
        {std::string("a\0\xE4\xB8\xAD", 5), std::string("\x07\x0B" "a\0\xE4\xB8\xAD", 7)},
        // U+0007 U+000B first: the Windows-1251 form would read as the marker
        {"\x07\x0B" "AB", "\x07\x0B\x07\x0B" "AB"},
        {"\x07\x0B", "\x07\x0B\x07\x0B"},
        // either alone, or the two in the other order, is no marker
        {"\x07" "AB", "\x07" "AB"},
        {"\x0B\x07", "\x0B\x07"},
        {"A\x07\x0B", "A\x07\x0B"},
    };
    for (const Case& c : cases) {
        adt::LongString out("old");
        adt::ConvertToBomUtf8(longString(c.utf8), out);
        EXPECT_BYTES(c.stored, bytesOf(out)) << hexOf(c.utf8);
    }
    adt::LongString same = longString("x\xE4\xB8\xAD");
    adt::ConvertToBomUtf8(same, same);
    EXPECT_BYTES("\x07\x0Bx\xE4\xB8\xAD", bytesOf(same));
}

TEST(BomUtf8, GetFromStoredForm)
{
    struct Case {
        std::string stored;
        std::string utf8;
    } cases[] = {
        {"", ""},
        {"\x07\x0B", ""},
        {"\x07", "\x07"},
        {"\x0B\x07", "\x0B\x07"},
        {"\x07\x0B" "a\xE4\xB8\xAD", "a\xE4\xB8\xAD"},
        {"\x07\x0B\xCF", "\xCF"},                       // after the marker the bytes are taken as they are
        {"\xCF\xF0", "\xD0\x9F\xD1\x80"},
        {"\x88\x98", "\xE2\x82\xAC\xC2\x98"},
    };
    for (const Case& c : cases) {
        adt::LongString out("old");
        adt::GetBomUtf8(adt::StringView(c.stored.data(), c.stored.size()), out);
        EXPECT_BYTES(c.utf8, bytesOf(out)) << hexOf(c.stored);
    }
    adt::LongString same("\x07\x0Bxyz");
    adt::GetBomUtf8(same, same);
    EXPECT_BYTES("xyz", bytesOf(same));
}

TEST(BomUtf8, StoredFormRoundTrips)
{
    for (const std::string& text : {std::string(kHelloUtf8), std::string("a\xE4\xB8\xAD"), std::string(kCp1251HighUtf8),
                                   std::string("\xEF\xBF\xBD"), std::string("\x07\x0B" "AB")}) {
        adt::LongString stored, back;
        adt::ConvertToBomUtf8(longString(text), stored);
        adt::GetBomUtf8(stored, back);
        EXPECT_BYTES(text, bytesOf(back));
    }
}

TEST(BomUtf8, AnsiFormMarksOnlyWhatWouldReadAsMarked)
{
    struct Case {
        std::string utf8;
        std::string stored;
    } cases[] = {
        {"", ""},
        {"\xD0\x9F\xD1\x80", "\xCF\xF0"},                        // Пр
        {"a\xE4\xB8\xAD", "a?"},                                  // 中 is not in the code page
        {"\x07\x0B" "AB", "\x07\x0B\x07\x0B" "AB"},
        {"\x07\x0B\xD0\x9F", "\x07\x0B\x07\x0B\xD0\x9F"},
        {"\x07" "A", "\x07" "A"},
    };
    for (const Case& c : cases) {
        adt::LongString out("old");
        adt::ConvertToAnsiOrBomUtf8(longString(c.utf8), out);
        EXPECT_BYTES(c.stored, bytesOf(out)) << hexOf(c.utf8);
        adt::LongString back;
        adt::GetBomUtf8(out, back);
        if (c.utf8 != "a\xE4\xB8\xAD") {
            EXPECT_BYTES(c.utf8, bytesOf(back)) << hexOf(c.utf8);
        }
    }
    adt::LongString same = longString("\x07\x0B" "x");
    adt::ConvertToAnsiOrBomUtf8(same, same);
    EXPECT_BYTES("\x07\x0B\x07\x0B" "x", bytesOf(same));
}

TEST(LongStringWide, AssignGivesWindows1251)
{
    adt::LongString s("old");
    adt::LongString shared(s);
    const wchar_t wide[] = L"\x041F\x0440\x0438\x20AC\x4E00\xFFFD" L"A";
    s.Assign(wide, 7);
    EXPECT_BYTES("\xCF\xF0\xE8\x88?\x98" "A", bytesOf(s));
    EXPECT_BYTES("old", bytesOf(shared));
    s.Assign(wide, 2);
    EXPECT_BYTES("\xCF\xF0", bytesOf(s));
    const wchar_t withZero[] = {L'a', 0, L'b'};
    s.Assign(withZero, 3);
    EXPECT_BYTES(std::string("a\0b", 3), bytesOf(s));
    s.Assign(wide, 0);
    EXPECT_EQ(0, s.Length());
    s.Assign(static_cast<const wchar_t*>(nullptr), 0);
    EXPECT_EQ(0, s.Length());

    s = "keep";
    EXPECT_TRUE(startsWith(vuro_test::thrownText([&] { s.Assign(static_cast<const wchar_t*>(nullptr), 2); }),
                           "ASSERT: str != 0 || str_len == 0"));
    EXPECT_TRUE(startsWith(vuro_test::thrownText([&] { s.Assign(wide, -1); }), "ASSERT: str_len >= 0"));
    EXPECT_BYTES("keep", bytesOf(s));
}

} // namespace
