#include "thinclient/core/text_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adt/adt_string_buffer.h"
#include "core_test_util.h"

namespace {

using core_test::str;
using core_test::sv;

std::vector<std::string> items(const adt::Array<adt::LongString>& array)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < array.count(); ++i)
        out.push_back(str(array[i]));
    return out;
}

TEST(Utf8Case, MapsEveryCharacterAndDropsBrokenBytes)
{
    struct Case {
        std::string text;
        std::string upper;
        std::string lower;
    } cases[] = {
        {"", "", ""},
        {"Привет, World 7", "ПРИВЕТ, WORLD 7", "привет, world 7"},
        {"ёЁ", "ЁЁ", "ёё"},
        {"a\xE2\x82\xAC" "b", "A\xE2\x82\xAC" "B", "a\xE2\x82\xAC" "b"},   // € has no case
        {"a\x80" "b", "AB", "ab"},                                         // stray continuation byte
        {"ab\xD0", "AB", "ab"},                                            // sequence cut by the end
        {"\xD0" "A", "A", "a"},                                            // lead byte without its continuation
        {"\xF8\x88\x80\x80\x80x", "X", "x"},                               // five-byte form is no character
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.upper, str(core::utf8Upper(sv(c.text)))) << c.text;
        EXPECT_EQ(c.lower, str(core::utf8Lower(sv(c.text)))) << c.text;
    }
}

TEST(Utf8Max, KeepsTheFirstCharacters)
{
    struct Case {
        std::string text;
        size_t n;
        std::string expected;
    } cases[] = {
        {"абв", 2, "аб"},
        {"абв", 0, "абв"},
        {"абв", 3, "абв"},
        {"абв", 10, "абв"},
        {"a\xE2\x82\xAC" "b", 2, "a\xE2\x82\xAC"},
        {"ab", 1, "a"},
        {"", 3, ""},
        {"a\xD0", 1, "a"},
        {"a\xD0", 2, "a\xD0"},   // a cut last sequence counts as a character
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, str(core::utf8Max(adt::LongString(c.text.data(), int(c.text.size())), c.n)))
            << c.text << " " << c.n;
}

TEST(Utf8Max, WholeTextIsTheSameString)
{
    const adt::LongString text("абв");
    EXPECT_EQ(text.c_str(), core::utf8Max(text, 3).c_str());
    EXPECT_EQ(text.c_str(), core::utf8Max(text, 0).c_str());
}

TEST(TrimString, RemovesBlanksAndControlBytesAtBothEnds)
{
    struct Case {
        std::string text;
        std::string expected;
    } cases[] = {
        {" \t abc \r\n", "abc"},
        {" \t\t ", ""},
        {"", ""},
        {"abc", "abc"},
        {"a b", "a b"},
        {"\x01x\x1F", "x"},
        {" привет ", "привет"},
        {"\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0"},   // no-break space is a multi-byte character
        {"\x7Fx", "\x7Fx"},
    };
    for (const Case& c : cases) {
        adt::LongString text(c.text.data(), int(c.text.size()));
        core::trimString(text);
        EXPECT_EQ(c.expected, str(text)) << c.text;
    }
}

TEST(TrimString, LeavesAnUntouchedTextShared)
{
    const adt::LongString original("abc");
    adt::LongString text = original;
    core::trimString(text);
    EXPECT_EQ(original.c_str(), text.c_str());
}

TEST(TrimString, RemovesListedBytes)
{
    struct Case {
        std::string text;
        const char* chars;
        std::string expected;
    } cases[] = {
        {"--a-b--", "-", "a-b"},
        {"xyhixy", "xy", "hi"},
        {"aaa", "a", ""},
        {"", "x", ""},
        {"  a  ", nullptr, "  a  "},
        {"abc", "", "abc"},
        {" a ", "\t", " a "},
    };
    for (const Case& c : cases) {
        adt::LongString text(c.text.data(), int(c.text.size()));
        core::trimString(text, c.chars);
        EXPECT_EQ(c.expected, str(text)) << c.text;
    }
}

TEST(SplitStringAnsiDelimiters, AppendsOnlyNonEmptyPieces)
{
    adt::Array<adt::LongString> out;
    EXPECT_TRUE(core::splitStringAnsiDelimiters(",first,,second;third;", ",;", out));
    EXPECT_EQ((std::vector<std::string>{"first", "second", "third"}), items(out));

    EXPECT_TRUE(core::splitStringAnsiDelimiters("fourth", ",", out));
    EXPECT_EQ((std::vector<std::string>{"first", "second", "third", "fourth"}), items(out));
}

TEST(SplitStringAnsiDelimiters, ReportsWhetherTheArrayHoldsAnyItem)
{
    adt::Array<adt::LongString> out;
    EXPECT_FALSE(core::splitStringAnsiDelimiters(nullptr, ",", out));
    EXPECT_FALSE(core::splitStringAnsiDelimiters("", ",", out));
    EXPECT_FALSE(core::splitStringAnsiDelimiters(",,;", ",;", out));
    EXPECT_EQ(0u, out.count());

    out.pushBack(adt::LongString("kept"));
    EXPECT_TRUE(core::splitStringAnsiDelimiters(",,;", ",;", out));
    EXPECT_FALSE(core::splitStringAnsiDelimiters(nullptr, ",", out));   // nothing to split
    EXPECT_EQ((std::vector<std::string>{"kept"}), items(out));
}

TEST(SplitStringAnsiDelimiters, WithoutDelimitersTheTextIsOnePiece)
{
    adt::Array<adt::LongString> out;
    EXPECT_TRUE(core::splitStringAnsiDelimiters("a,b", nullptr, out));
    EXPECT_EQ((std::vector<std::string>{"a,b"}), items(out));
}

TEST(SplitStringEx, ReturnsThePiecesBetweenDelimiterBytes)
{
    struct Case {
        std::string text;
        std::string delimiters;
        std::vector<std::string> pieces;
    } cases[] = {
        {"a b  c", " ", {"a", "b", "c"}},
        {" a\tb ", " \t", {"a", "b"}},
        {"", " ", {}},
        {"   ", " ", {}},
        {"abc", "", {"abc"}},
        {"раз, два", ", ", {"раз", "два"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.pieces, items(core::splitStringEx(sv(c.text), sv(c.delimiters)))) << c.text;
}

TEST(ReplaceString, ReplacesEveryOccurrenceLeftToRight)
{
    struct Case {
        std::string text, what, with;
        bool ignoreCase;
        std::string expected;
    } cases[] = {
        {"a-b-c", "-", "+", false, "a+b+c"},
        {"aaa", "aa", "b", false, "ba"},
        {"Привет МИР, мир", "мир", "world", true, "Привет world, world"},
        {"Привет МИР, мир", "мир", "world", false, "Привет МИР, world"},
        {"ABC", "b", "x", true, "AxC"},
        {"ABC", "b", "x", false, "ABC"},
        {"abc", "b", "", false, "ac"},
        {"abc", "", "x", false, "abc"},
        {"abc", "abcd", "x", false, "abc"},
        {"", "a", "x", false, ""},
        {"abab", "ab", "abab", false, "abababab"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, str(core::replaceString(sv(c.text), sv(c.what), sv(c.with), c.ignoreCase)))
            << c.text << " " << c.what << " " << c.ignoreCase;
}

TEST(EscapedString, EscapesListedSingleByteCharacters)
{
    struct Case {
        char escape;
        const char* specials;
        std::string text;
        std::string escaped;
    } cases[] = {
        {'\\', ",;", "a,b;c", "a\\,b\\;c"},
        {'\\', ",;\\", "a\\b,", "a\\\\b\\,"},
        {'%', "=", "k=v", "k%=v"},
        {'\\', nullptr, "a,b", "a,b"},
        {'\\', ",", "", ""},
        {'\\', "\xB4", "д", "д"},   // a byte inside a multi-byte character is no character of its own
    };
    for (const Case& c : cases) {
        adt::StringBuffer out;
        out.Append("> ");
        core::toEscapedString(c.escape, c.specials, sv(c.text), out);
        EXPECT_EQ("> " + c.escaped, std::string(out.c_str())) << c.text;
    }
}

TEST(EscapedString, UnescapingDropsEachEscape)
{
    struct Case {
        char escape;
        std::string text;
        std::string plain;
    } cases[] = {
        {'\\', "a\\,b\\;c", "a,b;c"},
        {'\\', "a\\\\b\\,", "a\\b,"},
        {'\\', "plain", "plain"},
        {'\\', "end\\", "end"},
        {'\\', "", ""},
        {'%', "k%=v", "k=v"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.plain, str(core::fromEscapedString(c.escape, c.text.data(), c.text.data() + c.text.size())))
            << c.text;
    EXPECT_EQ("", str(core::fromEscapedString('\\', nullptr, nullptr)));
}

TEST(EscapedString, RoundTripKeepsTheText)
{
    const char* specials = "\\,;=";
    for (const std::string text : {"a,b;c", "back\\slash", "\\\\,,", "привет=мир", ""}) {
        adt::StringBuffer out;
        core::toEscapedString('\\', specials, sv(text), out);
        EXPECT_EQ(text, str(core::fromEscapedString('\\', out.c_str(), out.c_str() + out.Length()))) << text;
    }
}

TEST(HexToInt, AccumulatesHexDigitsAndSkipsTheRest)
{
    struct Case {
        const char* text;
        uint32_t value;
    } cases[] = {
        {"FF", 255},
        {"ff", 255},
        {"#0000FF", 255},
        {"1a2B", 0x1A2B},
        {"12 34", 0x1234},
        {"0x10", 0x10},   // the x is skipped, the 0 counts
        {"", 0},
        {"xyz", 0},
        {"FFFFFFFF", 0xFFFFFFFF},
        {"123456789", 0x23456789},
        {"ёG9", 9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value, core::HexToInt(c.text)) << c.text;
}

} // namespace

namespace {

// RFC 1321's test suite; the Cyrillic line from Python's hashlib.
TEST(MD5HashStringOf, GivesLowerCaseHexDigest)
{
    struct Case {
        std::string text;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        {"привет", "608333adc72f545078ede3aad71bfe74"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.digest, str(core::MD5HashStringOf(sv(c.text)))) << c.text;
}

} // namespace

TEST(FormatTextFunctions, TrimOnlyBlanksAtTheAskedEnds)
{
    const adt::LongString text("  a  b  ");
    EXPECT_STREQ(core::trim(text, 0).c_str(), "a  b");
    EXPECT_STREQ(core::trim(text, 1).c_str(), "a  b  ");
    EXPECT_STREQ(core::trim(text, 2).c_str(), "  a  b");
    EXPECT_STREQ(core::trim(adt::LongString("   "), 0).c_str(), "");
    EXPECT_STREQ(core::trim(adt::LongString("\ta\t"), 0).c_str(), "\ta\t");
}

TEST(FormatTextFunctions, SplitStringLeavesOutEmptyPieces)
{
    const auto pieces = core::splitString(adt::LongString(";a;;b;"), ';');
    ASSERT_EQ(pieces.count(), 2u);
    EXPECT_STREQ(pieces[0].c_str(), "a");
    EXPECT_STREQ(pieces[1].c_str(), "b");
    const auto russian = core::splitString(adt::LongString("да,нет"), ',');
    ASSERT_EQ(russian.count(), 2u);
    EXPECT_STREQ(russian[1].c_str(), "нет");
    EXPECT_EQ(core::splitString(adt::LongString(""), ',').count(), 0u);
    EXPECT_EQ(core::splitString(adt::LongString(",,,"), ',').count(), 0u);
}

TEST(FormatTextFunctions, RemovingCharacters)
{
    EXPECT_STREQ(core::delSpaces(adt::LongString(" 1 234 567 ")).c_str(), "1234567");
    EXPECT_STREQ(core::optimizeLineEnds(adt::LongString("a\r\nb\r")).c_str(), "a\nb");
    EXPECT_STREQ(core::removeLineEnds(adt::LongString("a\r\nb\nс")).c_str(), "abс");
    const adt::LongString clean("no line ends");
    EXPECT_EQ(core::optimizeLineEnds(clean).c_str(), clean.c_str());
    EXPECT_EQ(core::removeLineEnds(clean).c_str(), clean.c_str());
}

TEST(FormatTextFunctions, UpperFirst)
{
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {{"иванов", "Иванов"}, {"ёж", "Ёж"}, {"abc", "Abc"}, {"1a", "1a"}, {"", ""}};
    for (const auto& c : cases) {
        adt::LongString text(c.text);
        core::upperFirst(text);
        EXPECT_STREQ(text.c_str(), c.expected) << c.text;
    }
}
