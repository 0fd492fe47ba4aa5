#include "thinclient/gui/fltk/FL/fl_utf8.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

std::string hexOf(const char* bytes, std::size_t n)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (i)
            out += ' ';
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

std::string hexOf(const std::string& s) { return hexOf(s.data(), s.size()); }

// Copies the bytes into a heap block of exactly their size, so that the
// sanitizer build catches any read past the range a function is given.
std::unique_ptr<char[]> exactCopy(const std::string& bytes)
{
    auto block = std::make_unique<char[]>(bytes.size() ? bytes.size() : 1);
    std::memcpy(block.get(), bytes.data(), bytes.size());
    return block;
}

// ---------------------------------------------------------------- lengths

TEST(FlUtf8LengthTest, LengthAnnouncedByEveryLeadByte)
{
    for (int b = 0; b < 256; ++b) {
        int expected;
        if (b < 0x80)
            expected = 1;
        else if (b < 0xC0)
            expected = -1;
        else if (b < 0xE0)
            expected = 2;
        else if (b < 0xF0)
            expected = 3;
        else if (b < 0xF8)
            expected = 4;
        else if (b < 0xFC)
            expected = 5;
        else
            expected = 6;
        EXPECT_EQ(fl_utf8len(char(b)), expected) << b;
        EXPECT_EQ(fl_utf8len1(char(b)), expected < 0 ? 1 : expected) << b;
    }
}

TEST(FlUtf8LengthTest, CharacterCountStepsByLeadBytes)
{
    struct Row {
        std::string bytes;
        int len;
        int expected;
    };
    const Row rows[] = {
        {"", 0, 0},
        {"abc", 3, 3},
        {"A\xC3\xA9\xE2\x82\xAC", 6, 3},
        {"\xF0\x9F\x98\x80!", 5, 2},
        // A character cut by the length still counts.
        {"A\xE2\x82", 3, 2},
        {"\xE2\x82\xAC", 1, 1},
        // Continuation bytes count one each.
        {"\x80\x80", 2, 2},
        {"abc", 2, 2},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(fl_utf_nb_char(reinterpret_cast<const unsigned char*>(row.bytes.data()), row.len), row.expected)
            << hexOf(row.bytes);
    }
}

// ------------------------------------------------------------- decoding

struct DecodeRow {
    std::string bytes;
    int end;  // bytes readable from the start; -1: unbounded
    unsigned ucs;
    int len;
};

const DecodeRow kDecodeRows[] = {
    {"A", -1, 0x41, 1},
    {std::string("\0", 1), -1, 0, 1},
    {"\x7F", -1, 0x7F, 1},
    // Well-formed sequences of every length, at their bounds.
    {"\xC2\x80", -1, 0x80, 2},
    {"\xC3\xA9", -1, 0xE9, 2},
    {"\xDF\xBF", -1, 0x7FF, 2},
    {"\xE0\xA0\x80", -1, 0x800, 3},
    {"\xE2\x82\xAC", -1, 0x20AC, 3},
    {"\xEF\xBF\xBF", -1, 0xFFFF, 3},
    {"\xEF\xBF\xBE", -1, 0xFFFE, 3},
    {"\xF0\x90\x80\x80", -1, 0x10000, 4},
    {"\xF0\x9F\x98\x80", -1, 0x1F600, 4},
    {"\xF4\x8F\xBF\xBF", -1, 0x10FFFF, 4},
    // Surrogates are accepted.
    {"\xED\xA0\x80", -1, 0xD800, 3},
    {"\xED\xBF\xBF", -1, 0xDFFF, 3},
    // Bytes 0x80..0x9F alone are Windows-1252, 0xA0..0xFF Latin-1.
    {"\x80", -1, 0x20AC, 1},
    {"\x9F", -1, 0x0178, 1},
    {"\xA0", -1, 0xA0, 1},
    {"\xBF", -1, 0xBF, 1},
    // Overlong forms.
    {"\xC0\x80", -1, 0xC0, 1},
    {"\xC1\xBF", -1, 0xC1, 1},
    {"\xE0\x9F\xBF", -1, 0xE0, 1},
    {"\xF0\x8F\xBF\xBF", -1, 0xF0, 1},
    // Above U+10FFFF, and lead bytes no sequence may start with.
    {"\xF4\x90\x80\x80", -1, 0xF4, 1},
    {"\xF5\x80\x80\x80", -1, 0xF5, 1},
    {"\xF8\x88\x80\x80\x80", -1, 0xF8, 1},
    {"\xFC\x84\x80\x80\x80\x80", -1, 0xFC, 1},
    {"\xFE", -1, 0xFE, 1},
    {"\xFF", -1, 0xFF, 1},
    // A wrong continuation byte.
    {"\xC3\x41", -1, 0xC3, 1},
    {"\xC3\xC3", -1, 0xC3, 1},
    {"\xE2\x82\x41", -1, 0xE2, 1},
    {"\xE2\x41\xAC", -1, 0xE2, 1},
    {"\xF0\x9F\x98\x41", -1, 0xF0, 1},
    // Sequences cut by the terminating NUL.
    {std::string("\xE2\x82\0", 3), -1, 0xE2, 1},
    {std::string("\xF0\x9F\x98\0", 4), -1, 0xF0, 1},
    // Sequences cut by the end.
    {"\xC3\xA9", 1, 0xC3, 1},
    {"\xE2\x82\xAC", 1, 0xE2, 1},
    {"\xE2\x82\xAC", 2, 0xE2, 1},
    {"\xE2\x82\xAC", 3, 0x20AC, 3},
    {"\xF0\x9F\x98\x80", 3, 0xF0, 1},
    {"\xF0\x9F\x98\x80", 4, 0x1F600, 4},
    // The lead byte itself is read even at the end.
    {"\xC3\xA9", 0, 0xC3, 1},
    {"A", 0, 0x41, 1},
};

TEST(FlUtf8DecodeTest, CodePointAndLengthOfEachForm)
{
    for (const DecodeRow& row : kDecodeRows) {
        auto block = exactCopy(row.bytes);
        const char* end = row.end < 0 ? nullptr : block.get() + row.end;
        int len = -7;
        EXPECT_EQ(fl_utf8decode(block.get(), end, &len), row.ucs) << hexOf(row.bytes) << " end " << row.end;
        EXPECT_EQ(len, row.len) << hexOf(row.bytes) << " end " << row.end;
        EXPECT_EQ(fl_utf8decode(block.get(), end, nullptr), row.ucs);
    }
}

// The C library's own Windows-1252 table is the oracle, so that a slip in
// ours can't be copied into the test.
unsigned windows1252(unsigned char byte)
{
    iconv_t cd = iconv_open("UTF-32LE", "WINDOWS-1252");
    EXPECT_NE(cd, iconv_t(-1));
    char in[1] = {char(byte)};
    unsigned char out[4] = {};
    char* inPtr = in;
    char* outPtr = reinterpret_cast<char*>(out);
    size_t inLeft = 1, outLeft = sizeof out;
    const size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    // The five bytes the code page leaves unassigned stand for themselves.
    if (done == size_t(-1))
        return byte;
    return unsigned(out[0]) | unsigned(out[1]) << 8 | unsigned(out[2]) << 16 | unsigned(out[3]) << 24;
}

TEST(FlUtf8DecodeTest, Windows1252ForTheBytes80To9F)
{
    int unassigned = 0;
    for (int b = 0x80; b < 0xA0; ++b) {
        const char byte = char(b);
        const unsigned expected = windows1252(static_cast<unsigned char>(b));
        unassigned += expected == unsigned(b);
        int len = 0;
        EXPECT_EQ(fl_utf8decode(&byte, &byte + 1, &len), expected) << b;
        EXPECT_EQ(len, 1);
    }
    // 81, 8D, 8F, 90 and 9D.
    EXPECT_EQ(unassigned, 5);
    EXPECT_EQ(windows1252(0x80), 0x20ACu) << "the oracle reads Windows-1252";
}

// ------------------------------------------------------------- encoding

TEST(FlUtf8EncodeTest, BytesOfEachRange)
{
    struct Row {
        unsigned ucs;
        std::string bytes;
    };
    const Row rows[] = {
        {0x00, std::string("\0", 1)},
        {0x41, "A"},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x410, "\xD0\x90"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0x20AC, "\xE2\x82\xAC"},
        {0xD800, "\xED\xA0\x80"},
        {0xDFFF, "\xED\xBF\xBF"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x1F600, "\xF0\x9F\x98\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0x110000, "\xEF\xBF\xBD"},
        {0xFFFFFFFF, "\xEF\xBF\xBD"},
    };
    for (const Row& row : rows) {
        char buf[8];
        std::memset(buf, 0x55, sizeof buf);
        const int n = fl_utf8encode(row.ucs, buf);
        EXPECT_EQ(hexOf(buf, std::size_t(n)), hexOf(row.bytes)) << std::hex << row.ucs;
        EXPECT_EQ(buf[n], 0x55) << "wrote past its count";
        EXPECT_EQ(fl_utf8bytes(row.ucs), int(row.bytes.size())) << std::hex << row.ucs;
    }
}

TEST(FlUtf8EncodeTest, EveryCodePointDecodesBackToItself)
{
    char buf[4];
    for (unsigned ucs = 0; ucs <= 0x10FFFF; ++ucs) {
        const int n = fl_utf8encode(ucs, buf);
        int len = 0;
        const unsigned back = fl_utf8decode(buf, buf + n, &len);
        if (back != ucs || len != n) {
            ADD_FAILURE() << std::hex << ucs << " came back as " << back << " length " << len;
            break;
        }
    }
}

// ------------------------------------------------------------- stepping

TEST(FlUtf8StepTest, ForwardAndBackFromInsideCharacters)
{
    // a é b € c
    const std::string text = "a\xC3\xA9" "b\xE2\x82\xAC" "c";
    const char* s = text.data();
    const char* e = s + text.size();
    struct Row {
        int at;
        int fwd;
        int back;
    };
    const Row rows[] = {
        {0, 0, 0}, {1, 1, 1}, {2, 3, 1}, {3, 3, 3}, {4, 4, 4}, {5, 7, 4}, {6, 7, 4}, {7, 7, 7},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(fl_utf8fwd(s + row.at, s, e) - s, row.fwd) << row.at;
        EXPECT_EQ(fl_utf8back(s + row.at, s, e) - s, row.back) << row.at;
    }
}

TEST(FlUtf8StepTest, StrayAndCutContinuationBytesStayWhereTheyAre)
{
    // A continuation byte after ASCII belongs to no character.
    const std::string stray = "a\x80" "b";
    EXPECT_EQ(fl_utf8fwd(stray.data() + 1, stray.data(), stray.data() + 3), stray.data() + 1);
    EXPECT_EQ(fl_utf8back(stray.data() + 1, stray.data(), stray.data() + 3), stray.data() + 1);

    // The lead byte lies before start: not searched for.
    const std::string euro = "\xE2\x82\xAC";
    const char* s = euro.data();
    EXPECT_EQ(fl_utf8fwd(s + 2, s + 1, s + 3), s + 2);
    EXPECT_EQ(fl_utf8back(s + 2, s + 1, s + 3), s + 2);
    // Start at the lead byte itself finds it.
    EXPECT_EQ(fl_utf8fwd(s + 2, s, s + 3), s + 3);
    EXPECT_EQ(fl_utf8back(s + 2, s, s + 3), s);

    // The end cuts the character: its lead byte is a character of its own.
    EXPECT_EQ(fl_utf8fwd(s + 1, s, s + 2), s + 1);
    EXPECT_EQ(fl_utf8back(s + 1, s, s + 2), s + 1);

    // Too many continuation bytes: the character ends before p.
    const std::string longer = "\xC3\xA9\xA9";
    const char* l = longer.data();
    EXPECT_EQ(fl_utf8fwd(l + 2, l, l + 3), l + 2);
    EXPECT_EQ(fl_utf8back(l + 2, l, l + 3), l + 2);
}

// ------------------------------------------------- case through the core

// The core's forwarders reach this toolkit's functions once installed; the
// previous table is put back afterwards.
class FlUtf8InstalledTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        _previous = core::installToolkitUtf8Services(nullptr);
        fl_install_text_functions();
    }
    void TearDown() override { core::installToolkitUtf8Services(_previous); }

private:
    const core::ToolkitUtf8Services* _previous = nullptr;
};

TEST_F(FlUtf8InstalledTest, ForwardersUseTheToolkitTables)
{
    // The toolkit's own mappings, which are not Unicode's.
    EXPECT_EQ(XUtf8Tolower(0x2112), 0x2113);
    EXPECT_EQ(XUtf8Tolower(0x10A0), 0x10D0);
    EXPECT_EQ(XUtf8Tolower(0x1E9E), 0x1E9E);
    EXPECT_EQ(XUtf8Tolower(0x0130), 0x0130);
    EXPECT_EQ(fl_utf8len(char(0x80)), -1);
    EXPECT_EQ(fl_utf8len1(char(0x80)), 1);
    EXPECT_EQ(fl_utf8len(char(0xFE)), 6);
    // A malformed byte compares as the character it decodes to.
    EXPECT_EQ(fl_utf_strncasecmp("\x80", "\xE2\x82\xAC", 1), 0);
}

TEST_F(FlUtf8InstalledTest, CaseInsensitiveComparison)
{
    struct Row {
        const char* s1;
        const char* s2;
        int n;
        int expected;
    };
    const Row rows[] = {
        {"\xD0\x81\xD0\xBB\xD0\xBA\xD0\xB0", "\xD1\x91\xD0\x9B\xD0\x9A\xD0\x90", 100, 0},  // Ёлка, ёЛКА
        {"abc", "ABC", 3, 0},
        {"abc", "ABD", 3, 'c' - 'd'},
        {"ABD", "abc", 3, 'd' - 'c'},
        {"abcX", "ABCy", 3, 0},
        {"abcX", "ABCy", 4, 'x' - 'y'},
        {"a", "b", 0, 0},
        {"a", "b", -3, 0},
        {"", "", 5, 0},
        // A prefix first: its NUL against the lower case of the next character.
        {"\xD0\x81\xD0\xBB", "\xD0\x81\xD0\xBB\xD0\x9A\xD0\x90", 100, -0x043A},
        {"\xD0\x81\xD0\xBB\xD0\x9A\xD0\x90", "\xD0\x81\xD0\xBB", 100, 0x043A},
        // Malformed bytes are compared as their Latin-1 reading.
        {"\xC0", "\xC3\xA0", 5, 0},
        {"\xC3\x41", "\xC3\x83" "a", 5, 0},
        // Not Unicode's folding: Latin capital I with dot has no lower case.
        {"\xC4\xB0", "i", 1, 0x130 - 'i'},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(fl_utf_strncasecmp(row.s1, row.s2, row.n), row.expected)
            << hexOf(row.s1, std::strlen(row.s1)) << " / " << hexOf(row.s2, std::strlen(row.s2)) << " n " << row.n;
    }
    EXPECT_EQ(fl_utf_strcasecmp("\xD0\x81\xD0\xBB\xD0\xBA\xD0\xB0", "\xD1\x91\xD0\x9B\xD0\x9A\xD0\x90"), 0);
    EXPECT_EQ(fl_utf_strcasecmp("Straße", "STRASSE"), 0xDF - 's');
    EXPECT_EQ(fl_utf_strcasecmp("ab", "abc"), -'c');
}

struct CaseConversionRow {
    std::string in;
    int len;
    std::string lower;
    std::string upper;
};

const CaseConversionRow kCaseConversionRows[] = {
    {"", 0, "", ""},
    {"ABC xyz", 7, "abc xyz", "ABC XYZ"},
    {"ABC", 2, "ab", "AB"},
    // ЁЛКА / ёлка
    {"\xD0\x81\xD0\x9B\xD0\x9A\xD0\x90", 8, "\xD1\x91\xD0\xBB\xD0\xBA\xD0\xB0", "\xD0\x81\xD0\x9B\xD0\x9A\xD0\x90"},
    // straße keeps its sharp s; ÿ goes up to Ÿ in another byte range.
    {"stra\xC3\x9F" "e", 7, "stra\xC3\x9F" "e", "STRA\xC3\x9F" "E"},
    {"\xC3\xBF", 2, "\xC3\xBF", "\xC5\xB8"},
    // A Windows-1252 byte grows into three bytes of its character.
    {"\x80", 1, "\xE2\x82\xAC", "\xE2\x82\xAC"},
    // A sequence cut by the length: the lead byte alone, as Latin-1.
    {"A\xC3", 2, "a\xC3\xA3", "A\xC3\x83"},
    {"\xD0\x96", 1, "\xC3\xB0", "\xC3\x90"},
    // Four-byte characters pass through.
    {"\xF0\x9F\x98\x80Q", 5, "\xF0\x9F\x98\x80q", "\xF0\x9F\x98\x80Q"},
    // Georgian capitals and the script capital L.
    {"\xE1\x82\xA0\xE2\x84\x92", 6, "\xE1\x83\x90\xE2\x84\x93", "\xE1\x82\xA0\xE2\x84\x92"},
};

TEST_F(FlUtf8InstalledTest, StringCaseConversionWritesExactlyItsCount)
{
    for (const CaseConversionRow& row : kCaseConversionRows) {
        auto in = exactCopy(row.in);
        std::vector<char> buf(std::size_t(row.len) * 3 + 4, char(0x55));
        int n = fl_utf_tolower(in.get(), row.len, buf.data());
        EXPECT_EQ(hexOf(buf.data(), std::size_t(n)), hexOf(row.lower)) << hexOf(row.in);
        EXPECT_EQ(buf[std::size_t(n)], 0x55) << "wrote past its count";

        std::fill(buf.begin(), buf.end(), char(0x55));
        n = fl_utf_toupper(reinterpret_cast<const unsigned char*>(in.get()), row.len, buf.data());
        EXPECT_EQ(hexOf(buf.data(), std::size_t(n)), hexOf(row.upper)) << hexOf(row.in);
        EXPECT_EQ(buf[std::size_t(n)], 0x55) << "wrote past its count";
    }
}

// ---------------------------------------------------------- conversions

struct Utf16Row {
    std::string src;
    unsigned dstlen;
    std::vector<unsigned short> written;  // cells expected from the start
    unsigned result;
};

const Utf16Row kUtf16Rows[] = {
    // A € 😀: little-endian UTF-16 of it is 41 00 AC 20 3D D8 00 DE.
    {"A\xE2\x82\xAC\xF0\x9F\x98\x80", 10, {0x0041, 0x20AC, 0xD83D, 0xDE00, 0}, 4},
    {"A\xE2\x82\xAC\xF0\x9F\x98\x80", 5, {0x0041, 0x20AC, 0xD83D, 0xDE00, 0}, 4},
    // The pair does not fit in front of the last cell.
    {"A\xE2\x82\xAC\xF0\x9F\x98\x80", 4, {0x0041, 0x20AC, 0}, 4},
    {"\xF0\x9F\x98\x80", 2, {0}, 2},
    {"\xF0\x9F\x98\x80", 3, {0xD83D, 0xDE00, 0}, 2},
    {"\xF0\x9F\x98\x80", 1, {0}, 2},
    // The output fills: its last cell becomes the terminator, the rest is counted.
    {"ABC", 3, {'A', 'B', 0}, 3},
    {"ABC", 4, {'A', 'B', 'C', 0}, 3},
    {"ABC", 1, {0}, 3},
    {"A\xF0\x9F\x98\x80" "B", 3, {'A', 0}, 4},
    {"", 1, {0}, 0},
    // Malformed bytes: Windows-1252 and Latin-1.
    {"\x80\xC3\x41", 8, {0x20AC, 0x00C3, 0x0041, 0}, 3},
    // Surrogates pass as themselves.
    {"\xED\xA0\x80", 4, {0xD800, 0}, 1},
};

TEST(FlUtf8ConversionTest, Utf8ToUtf16)
{
    for (const Utf16Row& row : kUtf16Rows) {
        auto src = exactCopy(row.src);
        std::vector<unsigned short> dst(row.dstlen + 2, 0x5555);
        EXPECT_EQ(fl_utf8toUtf16(src.get(), unsigned(row.src.size()), dst.data(), row.dstlen), row.result)
            << hexOf(row.src) << " into " << row.dstlen;
        for (std::size_t i = 0; i < row.written.size(); ++i)
            EXPECT_EQ(dst[i], row.written[i]) << hexOf(row.src) << " into " << row.dstlen << " cell " << i;
        for (std::size_t i = row.dstlen; i < dst.size(); ++i)
            EXPECT_EQ(dst[i], 0x5555) << "wrote past dstlen";
        // Counting only.
        EXPECT_EQ(fl_utf8toUtf16(src.get(), unsigned(row.src.size()), nullptr, 0), row.result);
    }
}

TEST(FlUtf8ConversionTest, OneCodePointToUtf16)
{
    struct Row {
        unsigned ucs;
        unsigned dstlen;
        std::vector<unsigned short> expected;  // every cell of the destination
        unsigned result;
    };
    const Row rows[] = {
        {0x41, 4, {0x41, 0, 0x5555, 0x5555}, 1},
        {0xFFFF, 1, {0xFFFF}, 1},
        {0xD800, 4, {0xFFFD, 0, 0x5555, 0x5555}, 1},
        {0xDFFF, 4, {0xFFFD, 0, 0x5555, 0x5555}, 1},
        {0x110000, 4, {0xFFFD, 0, 0x5555, 0x5555}, 1},
        {0x1F600, 4, {0xD83D, 0xDE00, 0, 0x5555}, 2},
        {0x1F600, 2, {0xD83D, 0xDE00}, 2},
        {0x1F600, 1, {0xFFFD}, 2},
        {0x10FFFF, 3, {0xDBFF, 0xDFFF, 0}, 2},
    };
    for (const Row& row : rows) {
        std::vector<unsigned short> dst(row.dstlen, 0x5555);
        EXPECT_EQ(fl_ucs_to_Utf16(row.ucs, dst.data(), row.dstlen), row.result) << std::hex << row.ucs;
        EXPECT_EQ(dst, row.expected) << std::hex << row.ucs << " into " << std::dec << row.dstlen;
    }
    EXPECT_EQ(fl_ucs_to_Utf16(0x1F600, nullptr, 5), 2u);
    EXPECT_EQ(fl_ucs_to_Utf16(0x41, nullptr, 0), 1u);
    unsigned short untouched = 0x5555;
    EXPECT_EQ(fl_ucs_to_Utf16(0x1F600, &untouched, 0), 2u);
    EXPECT_EQ(untouched, 0x5555);
}

TEST(FlUtf8ConversionTest, Utf8ToWideCharacters)
{
    struct Row {
        std::string src;
        unsigned dstlen;
        std::vector<wchar_t> written;
        unsigned result;
    };
    const Row rows[] = {
        {"A\xE2\x82\xAC\xF0\x9F\x98\x80", 10, {0x41, 0x20AC, 0x1F600, 0}, 3},
        {"A\xE2\x82\xAC\xF0\x9F\x98\x80", 4, {0x41, 0x20AC, 0x1F600, 0}, 3},
        {"A\xE2\x82\xAC\xF0\x9F\x98\x80", 3, {0x41, 0x20AC, 0}, 3},
        {"A\xE2\x82\xAC\xF0\x9F\x98\x80", 1, {0}, 3},
        {"\xC3\x41\x9F", 8, {0xC3, 0x41, 0x178, 0}, 3},
        {"", 1, {0}, 0},
    };
    for (const Row& row : rows) {
        auto src = exactCopy(row.src);
        std::vector<wchar_t> dst(row.dstlen + 2, 0x5555);
        EXPECT_EQ(fl_utf8towc(src.get(), unsigned(row.src.size()), dst.data(), row.dstlen), row.result)
            << hexOf(row.src) << " into " << row.dstlen;
        for (std::size_t i = 0; i < row.written.size(); ++i)
            EXPECT_EQ(dst[i], row.written[i]) << hexOf(row.src) << " into " << row.dstlen << " cell " << i;
        for (std::size_t i = row.dstlen; i < dst.size(); ++i)
            EXPECT_EQ(dst[i], 0x5555) << "wrote past dstlen";
        EXPECT_EQ(fl_utf8towc(src.get(), unsigned(row.src.size()), nullptr, 0), row.result);
    }
}

TEST(FlUtf8ConversionTest, Utf8ToLatin1)
{
    struct Row {
        std::string src;
        unsigned dstlen;
        std::string written;  // including the terminator
        unsigned result;
    };
    const Row rows[] = {
        // é fits Latin-1, € does not; 0x80 and a cut C3 stay as bytes.
        {"A\xC3\xA9\xE2\x82\xAC\x80\xC3", 10, std::string("A\xE9?\x80\xC3\0", 6), 5},
        {"A\xC3\xA9\xE2\x82\xAC\x80\xC3", 6, std::string("A\xE9?\x80\xC3\0", 6), 5},
        {"A\xC3\xA9\xE2\x82\xAC\x80\xC3", 3, std::string("A\xE9\0", 3), 5},
        {"A\xC3\xA9\xE2\x82\xAC\x80\xC3", 1, std::string("\0", 1), 5},
        // Bytes below C2 are copied even where they would form an overlong sequence.
        {"\xC0\xAF\xC1\x81", 8, std::string("\xC0\xAF\xC1\x81\0", 5), 4},
        {"\xF0\x9F\x98\x80", 4, std::string("?\0", 2), 1},
    };
    for (const Row& row : rows) {
        auto src = exactCopy(row.src);
        std::vector<char> dst(row.dstlen + 2, char(0x55));
        EXPECT_EQ(fl_utf8toa(src.get(), unsigned(row.src.size()), dst.data(), row.dstlen), row.result)
            << hexOf(row.src) << " into " << row.dstlen;
        EXPECT_EQ(hexOf(dst.data(), row.written.size()), hexOf(row.written)) << hexOf(row.src);
        for (std::size_t i = row.dstlen; i < dst.size(); ++i)
            EXPECT_EQ(dst[i], 0x55) << "wrote past dstlen";
        EXPECT_EQ(fl_utf8toa(src.get(), unsigned(row.src.size()), nullptr, 0), row.result);
    }
}

TEST(FlUtf8ConversionTest, WideCharactersToUtf8NeverWritePartOfACharacter)
{
    // A, é, €, 😀 and a value above U+10FFFF: 1 + 2 + 3 + 4 + 3 bytes.
    const wchar_t src[] = {0x41, 0xE9, 0x20AC, 0x1F600, 0x110000};
    const std::string whole = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xEF\xBF\xBD";
    struct Row {
        unsigned dstlen;
        std::string written;  // including the terminator
    };
    const Row rows[] = {
        {20, whole + std::string("\0", 1)},
        {14, whole + std::string("\0", 1)},
        {13, std::string("A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\0", 11)},
        {10, std::string("A\xC3\xA9\xE2\x82\xAC\0", 7)},
        {4, std::string("A\xC3\xA9\0", 4)},
        {3, std::string("A\0", 2)},
        {2, std::string("A\0", 2)},
        {1, std::string("\0", 1)},
    };
    for (const Row& row : rows) {
        std::vector<char> dst(row.dstlen + 2, char(0x55));
        EXPECT_EQ(fl_utf8fromwc(dst.data(), row.dstlen, src, 5), 13u) << row.dstlen;
        EXPECT_EQ(hexOf(dst.data(), row.written.size()), hexOf(row.written)) << row.dstlen;
        for (std::size_t i = row.dstlen; i < dst.size(); ++i)
            EXPECT_EQ(dst[i], 0x55) << "wrote past dstlen";
    }
    EXPECT_EQ(fl_utf8fromwc(nullptr, 0, src, 5), 13u);

    // Surrogates are encoded like any value; negative values are above U+10FFFF.
    const wchar_t odd[] = {0xD800, -1};
    char buf[8];
    EXPECT_EQ(fl_utf8fromwc(buf, 8, odd, 2), 6u);
    EXPECT_EQ(hexOf(buf, 7), "ED A0 80 EF BF BD 00");
}

TEST(FlUtf8ConversionTest, Latin1ToUtf8)
{
    // A, é, ÿ: 41 C3 A9 C3 BF
    const std::string src = "A\xE9\xFF";
    struct Row {
        unsigned dstlen;
        std::string written;
    };
    const Row rows[] = {
        {8, std::string("A\xC3\xA9\xC3\xBF\0", 6)},
        {6, std::string("A\xC3\xA9\xC3\xBF\0", 6)},
        {5, std::string("A\xC3\xA9\0", 4)},
        {3, std::string("A\0", 2)},
        {2, std::string("A\0", 2)},
        {1, std::string("\0", 1)},
    };
    for (const Row& row : rows) {
        std::vector<char> dst(row.dstlen + 2, char(0x55));
        EXPECT_EQ(fl_utf8froma(dst.data(), row.dstlen, src.data(), 3), 5u) << row.dstlen;
        EXPECT_EQ(hexOf(dst.data(), row.written.size()), hexOf(row.written)) << row.dstlen;
        for (std::size_t i = row.dstlen; i < dst.size(); ++i)
            EXPECT_EQ(dst[i], 0x55) << "wrote past dstlen";
    }
    EXPECT_EQ(fl_utf8froma(nullptr, 0, src.data(), 3), 5u);
    char buf[4];
    EXPECT_EQ(fl_utf8froma(buf, 4, "AB", 1), 1u);
    EXPECT_EQ(hexOf(buf, 2), "41 00");
}

// ------------------------------------------------------------- validity

TEST(FlUtf8ValidityTest, LargestCharacterLengthOrZero)
{
    struct Row {
        std::string bytes;
        int expected;
    };
    const Row rows[] = {
        {"", 1},
        {"A", 1},
        {"A\xC3\xA9", 2},
        {"\xC3\xA9\xE2\x82\xAC", 3},
        {"\xF0\x9F\x98\x80" "a\xC3\xA9", 4},
        {"\xC3", 0},
        {"A\xE2\x82", 0},
        // The Windows-1252 reading of decoding is no part of validity.
        {"\x80", 0},
        {"\x9F", 0},
        {"\xA0", 0},
        {"\xC0\x80", 0},
        {"\xC1\xBF", 0},
        {"\xE0\x9F\xBF", 0},
        {"\xE0\xA0\x80", 3},
        {"\xED\xA0\x80", 3},
        {"\xEF\xBF\xBF", 3},
        {"\xF0\x8F\xBF\xBF", 0},
        {"\xF4\x8F\xBF\xBF", 4},
        {"\xF4\x90\x80\x80", 0},
        {"\xF5\x80\x80\x80", 0},
        {"\xC3\x41", 0},
        {std::string("a\0b", 3), 1},
    };
    for (const Row& row : rows) {
        auto block = exactCopy(row.bytes);
        EXPECT_EQ(fl_utf8test(block.get(), unsigned(row.bytes.size())), row.expected) << hexOf(row.bytes);
    }
}

TEST(FlUtf8ValidityTest, LimitedTestLooksAtNPlusOneCharacters)
{
    struct Row {
        std::string bytes;
        unsigned n;
        int expected;
    };
    const std::string twelve = "abcdefghijkl";
    const Row rows[] = {
        {"", 0, 1},
        {"", 10, 1},
        {twelve + "\xC3", 10, 1},
        {twelve + "\xC3", 11, 1},
        {twelve + "\xC3", 12, 0},
        {"abcdefghij\xF0\x9F\x98\x80", 9, 1},
        {"abcdefghij\xF0\x9F\x98\x80", 10, 4},
        {"\xC3\xA9\xC3\xA9\xE2\x82\xAC", 1, 2},
        {"\xC3\xA9\xC3\xA9\xE2\x82\xAC", 2, 3},
        {"\xC3", 0, 0},
        {"a\xC3", 0, 1},
        {twelve, 0xFFFFFFFFu, 1},
    };
    for (const Row& row : rows) {
        auto block = exactCopy(row.bytes);
        EXPECT_EQ(fl_utf8test_limit(block.get(), unsigned(row.bytes.size()), row.n), row.expected)
            << hexOf(row.bytes) << " n " << row.n;
    }
}

// ---------------------------------------------------------------- width

TEST(FlUtf8WidthTest, ColumnsOfCodePoints)
{
    struct Row {
        unsigned ucs;
        int width;
    };
    const Row rows[] = {
        {0x0000, 0},   {0x0001, -1},  {0x001F, -1},  {0x0020, 1},   {0x007E, 1},   {0x007F, -1},
        {0x009F, -1},  {0x00A0, 1},   {0x00AD, 1},   {0x0041, 1},   {0x02FF, 1},   {0x0300, 0},
        {0x036F, 0},   {0x0370, 1},   {0x0487, 1},   {0x0488, 0},   {0x0600, 0},   {0x070F, 0},
        {0x0E31, 0},   {0x1100, 2},   {0x115F, 2},   {0x1160, 0},   {0x11FF, 0},   {0x1200, 1},
        {0x200B, 0},   {0x200F, 0},   {0x2010, 1},   {0x20D0, 0},   {0x20EF, 0},   {0x20F0, 1},
        {0x2328, 1},   {0x2329, 2},   {0x232A, 2},   {0x232B, 1},   {0x2E7F, 1},   {0x2E80, 2},
        {0x302A, 0},   {0x303E, 2},   {0x303F, 1},   {0x3040, 2},   {0x3099, 0},   {0x4E2D, 2},
        {0xA4CF, 2},   {0xA4D0, 1},   {0xA806, 0},   {0xABFF, 1},   {0xAC00, 2},   {0xD7A3, 2},
        {0xD7A4, 1},   {0xF8FF, 1},   {0xF900, 2},   {0xFAFF, 2},   {0xFB00, 1},   {0xFB1E, 0},
        {0xFE00, 0},   {0xFE0F, 0},   {0xFE10, 2},   {0xFE19, 2},   {0xFE1A, 1},   {0xFE20, 0},
        {0xFE23, 0},   {0xFE24, 1},   {0xFE30, 2},   {0xFE6F, 2},   {0xFE70, 1},   {0xFEFF, 0},
        {0xFF00, 2},   {0xFF60, 2},   {0xFF61, 1},   {0xFFDF, 1},   {0xFFE0, 2},   {0xFFE6, 2},
        {0xFFE7, 1},   {0xFFF9, 0},   {0xFFFB, 0},   {0xFFFC, 1},   {0x10A01, 0},  {0x10A3F, 0},
        {0x1D167, 0},  {0x1D244, 0},  {0x1F600, 1},  {0x1FFFF, 1},  {0x20000, 2},  {0x2FFFD, 2},
        {0x2FFFE, 1},  {0x30000, 2},  {0x3FFFD, 2},  {0x3FFFE, 1},  {0xE0000, 1},  {0xE0001, 0},
        {0xE0020, 0},  {0xE007F, 0},  {0xE0100, 0},  {0xE01EF, 0},  {0xE01F0, 1},  {0x110000, 1},
    };
    for (const Row& row : rows)
        EXPECT_EQ(fl_wcwidth_(row.ucs), row.width) << std::hex << row.ucs;
}

TEST(FlUtf8WidthTest, ColumnsOfTheCharacterAtAPointer)
{
    struct Row {
        std::string bytes;
        int width;
    };
    const Row rows[] = {
        {"a", 1},
        {"\xE4\xB8\xAD", 2},   // 中
        {"\xCC\x81", 0},       // combining acute
        {"\x80", 1},           // €, by Windows-1252
        {"\x01", -1},
        {std::string("\xE4\xB8\0", 3), 1},  // cut: U+00E4 alone
        {std::string("\0", 1), 0},
    };
    for (const Row& row : rows) {
        auto block = exactCopy(row.bytes);
        EXPECT_EQ(fl_wcwidth(block.get()), row.width) << hexOf(row.bytes);
    }
    EXPECT_STREQ(fl_utf2mbcs("text"), "text");
}

// --------------------------------------------------------------- locale

// Sets the three locale variables (null: unset), forgets the cached answer
// and puts everything back afterwards, the C library's locale included.
class FlUtf8LocaleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (Saved& s : _saved) {
            const char* value = std::getenv(s.name);
            if (value)
                s.value = value;
        }
        _cLocale = std::setlocale(LC_CTYPE, nullptr);
    }
    void TearDown() override
    {
        for (const Saved& s : _saved) {
            if (s.value)
                setenv(s.name, s.value->c_str(), 1);
            else
                unsetenv(s.name);
        }
        std::setlocale(LC_CTYPE, _cLocale.c_str());
        fl_utf8locale_reset();
    }
    void environment(const char* ctype, const char* all, const char* lang)
    {
        const char* values[] = {ctype, all, lang};
        for (int i = 0; i < 3; ++i) {
            if (values[i])
                setenv(_saved[i].name, values[i], 1);
            else
                unsetenv(_saved[i].name);
        }
        fl_utf8locale_reset();
    }
    // The environment says "not UTF-8" while the C library converts from
    // and to UTF-8: the conversions then run through wide characters.
    void convertingLocale()
    {
        environment("C", nullptr, nullptr);
        ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    }

private:
    struct Saved {
        const char* name;
        std::optional<std::string> value;
    };
    Saved _saved[3] = {{"LC_CTYPE", {}}, {"LC_ALL", {}}, {"LANG", {}}};
    std::string _cLocale;
};

TEST_F(FlUtf8LocaleTest, FirstSetVariableDecides)
{
    struct Row {
        const char* ctype;
        const char* all;
        const char* lang;
        int expected;
    };
    const Row rows[] = {
        {nullptr, nullptr, nullptr, 1},
        {nullptr, nullptr, "ru_RU.UTF-8", 1},
        {nullptr, "C", "ru_RU.UTF-8", 0},
        {"", "", "ru_RU.utf8", 1},
        {"", "", "C", 0},
        {"", "", "", 1},
        {"C", "en_US.UTF-8", "en_US.UTF-8", 0},
        {"en_US.utf8", "C", "C", 1},
        {"ru_RU.Utf-8", nullptr, nullptr, 0},
        {"POSIX", nullptr, nullptr, 0},
    };
    for (const Row& row : rows) {
        environment(row.ctype, row.all, row.lang);
        EXPECT_EQ(fl_utf8locale(), row.expected) << (row.ctype ? row.ctype : "-") << " / "
                                                 << (row.all ? row.all : "-") << " / "
                                                 << (row.lang ? row.lang : "-");
    }
}

TEST_F(FlUtf8LocaleTest, AnswerIsKeptForTheRun)
{
    environment(nullptr, "C", nullptr);
    EXPECT_EQ(fl_utf8locale(), 0);
    setenv("LC_ALL", "ru_RU.UTF-8", 1);
    EXPECT_EQ(fl_utf8locale(), 0);
}

TEST_F(FlUtf8LocaleTest, Utf8LocaleCopiesAndTerminatesOnlyWhenThereIsRoom)
{
    environment(nullptr, nullptr, "ru_RU.UTF-8");
    const std::string text = "h\xC3\xA9llo";
    auto src = exactCopy(text);
    char dst[10];
    std::memset(dst, 0x55, sizeof dst);
    EXPECT_EQ(fl_utf8to_mb(src.get(), 6, dst, 10), 6u);
    EXPECT_EQ(hexOf(dst, 8), "68 C3 A9 6C 6C 6F 00 55");

    std::memset(dst, 0x55, sizeof dst);
    EXPECT_EQ(fl_utf8from_mb(dst, 7, src.get(), 6), 6u);
    EXPECT_EQ(hexOf(dst, 8), "68 C3 A9 6C 6C 6F 00 55");

    std::memset(dst, 0x55, sizeof dst);
    EXPECT_EQ(fl_utf8to_mb(src.get(), 6, dst, 6), 6u);
    EXPECT_EQ(fl_utf8from_mb(dst, 6, src.get(), 6), 6u);
    EXPECT_EQ(hexOf(dst, 2), "55 55");
    EXPECT_EQ(fl_utf8to_mb(src.get(), 6, nullptr, 0), 6u);
}

TEST_F(FlUtf8LocaleTest, ToMultibyteThroughTheCLibrary)
{
    convertingLocale();
    const std::string text = "A\xC3\xA9\x80";  // A é and a Windows-1252 euro
    auto src = exactCopy(text);
    char dst[12];
    std::memset(dst, 0x55, sizeof dst);
    EXPECT_EQ(fl_utf8to_mb(src.get(), 4, dst, 12), 6u);
    EXPECT_EQ(hexOf(dst, 8), "41 C3 A9 E2 82 AC 00 55");

    // Whole characters only, and always terminated.
    std::memset(dst, 0x55, sizeof dst);
    EXPECT_EQ(fl_utf8to_mb(src.get(), 4, dst, 3), 6u);
    EXPECT_EQ(hexOf(dst, 4), "41 00 55 55");
    std::memset(dst, 0x55, sizeof dst);
    EXPECT_EQ(fl_utf8to_mb(src.get(), 4, dst, 6), 6u);
    EXPECT_EQ(hexOf(dst, 7), "41 C3 A9 00 55 55 55");
    EXPECT_EQ(fl_utf8to_mb(src.get(), 4, nullptr, 0), 6u);

    // Longer than the local buffer of wide characters.
    const std::string longText = std::string(1500, 'x') + "\xC3\xA9";
    auto longSrc = exactCopy(longText);
    std::vector<char> out(1600, char(0x55));
    EXPECT_EQ(fl_utf8to_mb(longSrc.get(), unsigned(longText.size()), out.data(), 1600), 1502u);
    EXPECT_EQ(std::string(out.data(), 1503), longText + std::string("\0", 1));
}

TEST_F(FlUtf8LocaleTest, UnconvertibleTextFallsBackToACopy)
{
    environment("C", nullptr, nullptr);
    ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
    const std::string text = "A\xC3\xA9";
    auto src = exactCopy(text);
    char dst[8];
    std::memset(dst, 0x55, sizeof dst);
    EXPECT_EQ(fl_utf8to_mb(src.get(), 3, dst, 8), 3u);
    EXPECT_EQ(hexOf(dst, 5), "41 C3 A9 00 55");
    std::memset(dst, 0x55, sizeof dst);
    EXPECT_EQ(fl_utf8from_mb(dst, 8, src.get(), 3), 3u);
    EXPECT_EQ(hexOf(dst, 5), "41 C3 A9 00 55");
    std::memset(dst, 0x55, sizeof dst);
    EXPECT_EQ(fl_utf8from_mb(dst, 3, src.get(), 3), 3u);
    EXPECT_EQ(hexOf(dst, 3), "55 55 55");

    // Plain ASCII converts in the C locale.
    EXPECT_EQ(fl_utf8to_mb("abc", 3, dst, 8), 3u);
    EXPECT_STREQ(dst, "abc");
}

TEST_F(FlUtf8LocaleTest, FromMultibyteReadsOnlyTheGivenLength)
{
    convertingLocale();
    // Not terminated: the sanitizer build fails on any read past the block.
    const std::string text = "A\xC3\xA9xyz";
    auto src = exactCopy(text);
    char dst[12];
    std::memset(dst, 0x55, sizeof dst);
    EXPECT_EQ(fl_utf8from_mb(dst, 12, src.get(), 6), 6u);
    EXPECT_EQ(hexOf(dst, 8), "41 C3 A9 78 79 7A 00 55");

    // Only the first three bytes, although more follow.
    std::memset(dst, 0x55, sizeof dst);
    EXPECT_EQ(fl_utf8from_mb(dst, 12, src.get(), 3), 3u);
    EXPECT_EQ(hexOf(dst, 5), "41 C3 A9 00 55");

    // A length that cuts a character drops it.
    std::memset(dst, 0x55, sizeof dst);
    EXPECT_EQ(fl_utf8from_mb(dst, 12, src.get(), 2), 1u);
    EXPECT_EQ(hexOf(dst, 3), "41 00 55");

    // No room for é and the terminator: cut before it, the size is still told.
    std::memset(dst, 0x55, sizeof dst);
    EXPECT_EQ(fl_utf8from_mb(dst, 3, src.get(), 6), 6u);
    EXPECT_EQ(hexOf(dst, 4), "41 00 55 55");
    EXPECT_EQ(fl_utf8from_mb(nullptr, 0, src.get(), 6), 6u);

    // Longer than the local buffer of wide characters, still unterminated.
    const std::string longText = std::string(1500, 'x') + "\xC3\xA9" + std::string(600, 'y');
    auto longSrc = exactCopy(longText);
    std::vector<char> out(2200, char(0x55));
    EXPECT_EQ(fl_utf8from_mb(out.data(), 2200, longSrc.get(), unsigned(longText.size())), 2102u);
    EXPECT_EQ(std::string(out.data(), 2103), longText + std::string("\0", 1));
    // Cut inside é: the incomplete character is dropped.
    EXPECT_EQ(fl_utf8from_mb(out.data(), 2200, longSrc.get(), 1501), 1500u);
    EXPECT_EQ(std::string(out.data(), 1501), std::string(1500, 'x') + std::string("\0", 1));
}

// ---------------------------------------------------------- file system

class FlMakePathTest : public vuro_test::TempDirTest {
protected:
    // Runs the rest of a test inside a folder and goes back at its end.
    class WorkingDirectory {
    public:
        explicit WorkingDirectory(const std::string& path)
        {
            char buf[4096];
            _previous = getcwd(buf, sizeof buf) ? buf : "/";
            EXPECT_EQ(chdir(path.c_str()), 0);
        }
        ~WorkingDirectory() { EXPECT_EQ(chdir(_previous.c_str()), 0); }
        WorkingDirectory(const WorkingDirectory&) = delete;
        WorkingDirectory& operator=(const WorkingDirectory&) = delete;

    private:
        std::string _previous;
    };

    static bool isDirectory(const std::string& path)
    {
        struct stat info {};
        return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    }
    static unsigned modeOf(const std::string& path)
    {
        struct stat info {};
        stat(path.c_str(), &info);
        return info.st_mode & 0777;
    }
};

TEST_F(FlMakePathTest, CreatesMissingParentsWithMode0700)
{
    const std::string path = file("a/b/c");
    EXPECT_EQ(fl_make_path(path.c_str()), 1);
    EXPECT_TRUE(isDirectory(file("a")));
    EXPECT_TRUE(isDirectory(file("a/b")));
    EXPECT_TRUE(isDirectory(path));
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(modeOf(file("a/b")), 0700u & ~unsigned(mask));
    // Already there.
    EXPECT_EQ(fl_make_path(path.c_str()), 1);
    // A trailing slash names the same folder.
    EXPECT_EQ(fl_make_path(file("d/e/").c_str()), 1);
    EXPECT_TRUE(isDirectory(file("d/e")));
}

TEST_F(FlMakePathTest, FailedCreationIsReported)
{
    // A file where a parent folder should be.
    ASSERT_EQ(fl_make_path(file("x").c_str()), 1);
    const std::string blocker = _dir.write("x/file", "data");
    EXPECT_EQ(fl_make_path((blocker + "/sub/leaf").c_str()), 0);
    EXPECT_EQ(access((blocker + "/sub").c_str(), F_OK), -1);

    // A relative path whose first component is missing: nothing is made.
    const WorkingDirectory inside(dir());
    EXPECT_EQ(fl_make_path("m"), 0);
    EXPECT_EQ(access("m", F_OK), -1);
    EXPECT_EQ(fl_make_path("n/o/p"), 0);
    EXPECT_EQ(access("n", F_OK), -1);
    // A relative path whose first component exists.
    ASSERT_EQ(mkdir("q", 0700), 0);
    EXPECT_EQ(fl_make_path("q/r/s"), 1);
    EXPECT_TRUE(isDirectory(file("q/r/s")));
}

TEST_F(FlMakePathTest, PathForAFileMakesItsFolder)
{
    fl_make_path_for_file(file("f/g/name.txt").c_str());
    EXPECT_TRUE(isDirectory(file("f/g")));
    EXPECT_EQ(access(file("f/g/name.txt").c_str(), F_OK), -1);
    // No folder part: nothing happens.
    fl_make_path_for_file("plain-name.txt");
    EXPECT_EQ(access("plain-name.txt", F_OK), -1);
}

TEST_F(FlMakePathTest, FileSystemWrappersPassCallsOn)
{
    const std::string path = file("w.txt");
    FILE* f = fl_fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("abc", f);
    std::fclose(f);
    EXPECT_EQ(fl_access(path.c_str(), R_OK), 0);
    struct stat info {};
    EXPECT_EQ(fl_stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_size, 3);
    EXPECT_EQ(fl_chmod(path.c_str(), 0600), 0);
    EXPECT_EQ(modeOf(path), 0600u);

    const std::string created = file("created.bin");
    const int fd = fl_open(created.c_str(), O_CREAT | O_WRONLY | O_EXCL, 0640);
    ASSERT_GE(fd, 0);
    close(fd);
    EXPECT_EQ(modeOf(created) & ~0640u, 0u);
    const int rd = fl_open(created.c_str(), O_RDONLY);
    ASSERT_GE(rd, 0);
    close(rd);

    const std::string renamed = file("renamed.bin");
    EXPECT_EQ(fl_rename(created.c_str(), renamed.c_str()), 0);
    EXPECT_EQ(fl_access(created.c_str(), F_OK), -1);
    EXPECT_EQ(fl_unlink(renamed.c_str()), 0);
    EXPECT_EQ(fl_access(renamed.c_str(), F_OK), -1);

    const std::string folder = file("folder");
    EXPECT_EQ(fl_mkdir(folder.c_str(), 0700), 0);
    EXPECT_EQ(fl_mkdir(folder.c_str(), 0700), -1);
    EXPECT_EQ(fl_rmdir(folder.c_str()), 0);

    setenv("VURO_FL_GETENV_TEST", "value", 1);
    ASSERT_NE(fl_getenv("VURO_FL_GETENV_TEST"), nullptr);
    EXPECT_STREQ(fl_getenv("VURO_FL_GETENV_TEST"), "value");
    unsetenv("VURO_FL_GETENV_TEST");
    EXPECT_EQ(fl_getenv("VURO_FL_GETENV_TEST"), nullptr);
    EXPECT_EQ(fl_system(("test -f " + path).c_str()), 0);
}

} // namespace
