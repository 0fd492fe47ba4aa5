#include "thinclient/core/toolkit_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string lower(const std::string& s)
{
    char out[64];
    const int n = fl_utf_tolower(s.data(), int(s.size()), out);
    return std::string(out, size_t(n));
}

std::string upper(const std::string& s)
{
    char out[64];
    const int n = fl_utf_toupper(s.data(), int(s.size()), out);
    return std::string(out, size_t(n));
}

TEST(ToolkitText, SequenceLengthByLeadByte)
{
    struct Case {
        unsigned char lead;
        int len;
        int len1;
    } cases[] = {
        {0x00, 1, 1}, {'A', 1, 1},  {0x7F, 1, 1}, {0x80, -1, 1}, {0xBF, -1, 1}, {0xC0, 2, 2}, {0xDF, 2, 2},
        {0xE0, 3, 3}, {0xEF, 3, 3}, {0xF0, 4, 4}, {0xF7, 4, 4},  {0xF8, 5, 5},  {0xFB, 5, 5}, {0xFC, 6, 6},
        {0xFF, 6, 6},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.len, fl_utf8len(char(c.lead))) << int(c.lead);
        EXPECT_EQ(c.len1, fl_utf8len1(char(c.lead))) << int(c.lead);
    }
}

TEST(ToolkitText, BuiltInLowerCaseKnowsAsciiAndRussianLetters)
{
    struct Case {
        int ucs;
        int lower;
    } cases[] = {
        {'A', 'a'},     {'Z', 'z'},     {'a', 'a'},     {'@', '@'},       {0x410, 0x430}, {0x42F, 0x44F},
        {0x401, 0x451}, {0x430, 0x430}, {0x451, 0x451}, {0x407, 0x407},   {0xC9, 0xC9},   {0x20AC, 0x20AC},
        {0, 0},         {-5, -5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.lower, XUtf8Tolower(c.ucs)) << c.ucs;
}

TEST(ToolkitText, BuiltInCaseMappingOfTexts)
{
    EXPECT_EQ("привет, world ёж 7", lower("ПРИВЕТ, World ЁЖ 7"));
    EXPECT_EQ("ПРИВЕТ, WORLD ЁЖ 7", upper("привет, World ёж 7"));
    // Letters of other scripts have no case here.
    EXPECT_EQ("\xC3\xA9\xD1\x97", upper("\xC3\xA9\xD1\x97"));
    // What is not a whole character is copied as it is.
    EXPECT_EQ("A\x80" "B\xD0", upper("a\x80" "b\xD0"));
    EXPECT_EQ("", upper(""));
}

TEST(ToolkitText, CaseInsensitiveComparisonOfCharacters)
{
    struct Case {
        const char* a;
        const char* b;
        int n;
        int expected;
    } cases[] = {
        {"Привет", "ПРИВЕТ", 6, 0},
        {"Ёлка", "ёЛКА", 100, 0},
        {"abc", "ABD", 3, 'c' - 'd'},
        {"abc", "ABD", 2, 0},
        {"abc", "xyz", 0, 0},
        {"abc", "xyz", -1, 0},
        {"ab", "abc", 5, -'c'},
        {"abc", "ab", 5, 'c'},
        {"", "", 3, 0},
        {"я", "а", 1, 0x44F - 0x430},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, fl_utf_strncasecmp(c.a, c.b, c.n)) << c.a << " / " << c.b << " / " << c.n;
}

int fixedLower(int) { return 42; }

TEST(ToolkitText, InstalledFunctionsReplaceTheBuiltInOnes)
{
    const core::ToolkitUtf8Services mine{.xutf8Tolower = fixedLower};
    EXPECT_EQ(core::installToolkitUtf8Services(&mine), nullptr);
    EXPECT_EQ(42, XUtf8Tolower('A'));
    // The operations the table leaves out keep their defaults.
    EXPECT_EQ(2, fl_utf8len(char(0xD0)));

    EXPECT_EQ(&mine, core::installToolkitUtf8Services(nullptr));
    EXPECT_EQ('a', XUtf8Tolower('A'));
}

} // namespace
