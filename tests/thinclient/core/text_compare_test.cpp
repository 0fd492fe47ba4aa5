#include "thinclient/core/text_compare.h"

#include <gtest/gtest.h>

#include <string>

#include "adt/adt_string.h"
#include "core_test_util.h"
#include "support/temp_dir.h"

namespace {

using core_test::str;

int sign(int v) { return (v > 0) - (v < 0); }

TEST(CompareString, ComparesBytesLikeStrcmp)
{
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"abc", "abc", 0},  {"abc", "abd", -1},       {"b", "a", 1},         {"", "a", -1},
        {"a", "", 1},       {"ab", "abc", -1},        {"abc", "ab", 1},      {"", "", 0},
        {"a", "A", 1},      {"\xD0\x90", "z", 1},     {"ёлка", "ЁЛКА", 1},   {"Привет", "Привет", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.sign, sign(core::compareString(c.a, c.b))) << c.a << " / " << c.b;
}

TEST(Utf8Comparer, FoldsAsciiAndRussianLettersOnly)
{
    struct Case {
        std::string text;
        std::string key;
    } cases[] = {
        {"", ""},
        {"abc xyz", "ABC XYZ"},
        {"ABC 123 !?", "ABC 123 !?"},
        {"привет", "ПРИВЕТ"},
        {"аяАЯ", "АЯАЯ"},
        {"ёлка", "ЕЛКА"},
        {"Ёж", "ЕЖ"},
        {"\xC3\xA9\xC3\x89", "\xC3\xA9\xC3\x89"},          // é É: not folded
        {"\xD1\x97\xD0\x87", "\xD1\x97\xD0\x87"},          // ї Ї: not folded
        {"a\xE2\x82\xAC" "b", "A\xE2\x82\xAC" "B"},         // € stays
        {"\xF0\x9F\x98\x80x", "\xF0\x9F\x98\x80X"},         // 4-byte character stays
        {"\x80" "a", "\x80" "A"},                           // stray continuation byte stays
        {"ab\xD0", "AB"},                                   // cut sequence ends the key
        {"ab\xE2\x82", "AB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.key, str(core::utf8Comparer(core_test::sv(c.text)))) << c.text;
}

TEST(CompareText, IgnoresCaseOfAsciiAndRussianLetters)
{
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"ёлка", "ЕЛКА", 0},
        {"Ёлка", "елка", 0},
        {"Привет", "пРИВЕТ", 0},
        {"Hello", "hELLO", 0},
        {"\xC3\xA9", "\xC3\x89", 1},        // é and É stay different
        {"abc", "ABD", -1},
        {"abd", "ABC", 1},
        {"аб", "АБВ", -1},
        {"", "", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.sign, sign(core::compareText(c.a, c.b))) << c.a << " / " << c.b;
}

TEST(TextSearch, ByteExactAndCaseInsensitiveForms)
{
    struct Case {
        const char* sub;
        const char* text;
        bool containsString, startsString, endsString;
        bool containsText, startsText, endsText;
    } cases[] = {
        {"ПРИВ", "привет", false, false, false, true, true, false},
        {"прив", "привет", true, true, false, true, true, false},
        {"ВЕТ", "привет", false, false, false, true, false, true},
        {"ивет", "привет", true, false, true, true, false, true},
        {"ёж", "ЕЖИК И ЁЖ", false, false, false, true, true, true},
        {"", "abc", true, true, true, true, true, true},
        {"", "", true, true, true, true, true, true},
        {"abcd", "abc", false, false, false, false, false, false},
        {"ABCD", "abc", false, false, false, false, false, false},
        {"b", "abc", true, false, false, true, false, false},
        {"X", "abc", false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sub) + " in " + c.text);
        EXPECT_EQ(c.containsString, core::containsString(adt::StringView(c.sub), c.text));
        EXPECT_EQ(c.startsString, core::startsString(adt::StringView(c.sub), c.text));
        EXPECT_EQ(c.startsString, core::startsString(c.sub, c.text));
        EXPECT_EQ(c.endsString, core::endsString(c.sub, c.text));
        EXPECT_EQ(c.endsString, core::endsChars(c.sub, c.text));
        EXPECT_EQ(c.containsText, core::containsText(c.sub, c.text));
        EXPECT_EQ(c.startsText, core::startsText(c.sub, c.text));
        EXPECT_EQ(c.endsText, core::endsText(c.sub, c.text));
    }
}

TEST(TextSearch, LongStringsAreSearchedWithoutConversion)
{
    const adt::LongString word("Поиск по ДЕРЕВУ");
    EXPECT_TRUE(core::containsText(adt::LongString("дерев"), word));
    EXPECT_TRUE(core::startsString(adt::LongString("Поиск"), word));
    EXPECT_TRUE(core::endsText(adt::LongString("деревУ"), word));
}

TEST(TextSearch, EndsCharsIsFalseForNull)
{
    EXPECT_FALSE(core::endsChars(nullptr, "abc"));
    EXPECT_FALSE(core::endsChars("c", nullptr));
    EXPECT_FALSE(core::endsChars(nullptr, nullptr));
}

class TextSearchFailure : public vuro_test::TempHomeTest {};

TEST_F(TextSearchFailure, NullPrefixFailsTheAssertion)
{
    const std::string message = vuro_test::thrownText([] { core::startsString(static_cast<const char*>(nullptr), "abc"); });
    EXPECT_TRUE(core_test::startsWith(message, "ASSERT: sub")) << message;
}

TEST(CharWeight, AsciiWeighsItselfAndWindows1251WeighsItsLowerCaseCodePoint)
{
    struct Case {
        unsigned char byte;
        uint32_t weight;
    } cases[] = {
        {0x00, 0},       {'A', 65},        {'a', 97},        {0x7F, 127},
        {0xC0, 0x430},   {0xE0, 0x430},    {0xDF, 0x44F},    {0xFF, 0x44F},    // А а Я я
        {0xA8, 0x451},   {0xB8, 0x451},                                         // Ё ё
        {0x80, 0x452},   {0x90, 0x452},                                         // Ђ ђ
        {0x81, 0x453},   {0x83, 0x453},                                         // Ѓ ѓ
        {0x8A, 0x459},   {0x9A, 0x459},                                         // Љ љ
        {0x8F, 0x45F},   {0x9F, 0x45F},                                         // Џ џ
        {0xA1, 0x45E},   {0xA2, 0x45E},                                         // Ў ў
        {0xA3, 0x458},   {0xBC, 0x458},                                         // Ј ј
        {0xA5, 0x491},   {0xB4, 0x491},                                         // Ґ ґ
        {0xAA, 0x454},   {0xBA, 0x454},                                         // Є є
        {0xAF, 0x457},   {0xBF, 0x457},                                         // Ї ї
        {0xB2, 0x456},   {0xB3, 0x456},                                         // І і
        {0xBD, 0x455},   {0xBE, 0x455},                                         // Ѕ ѕ
        {0x98, 152},                                                            // undefined byte
        {0x88, 0x20AC},  {0x96, 0x2013},   {0xB9, 0x2116},   {0xA0, 0xA0},      // € – № no-break space
        {0xAB, 0xAB},    {0xB5, 0xB5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.weight, core::charWeight[c.byte]) << std::hex << int(c.byte);
    for (int b = 0xC0; b <= 0xDF; ++b)
        EXPECT_EQ(core::charWeight[b], core::charWeight[b + 0x20]) << b;
}

TEST(Str1251CaseCmp, ComparesByWeight)
{
    struct Case {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"\xCF\xD0\xC8\xC2\xC5\xD2", "\xEF\xF0\xE8\xE2\xE5\xF2", 0},   // ПРИВЕТ / привет
        {"\xA8\xEB\xEA\xE0", "\xB8\xCB\xCA\xC0", 0},                   // Ёлка / ёЛКА
        {"\xC5", "\xA8", 0x435 - 0x451},                                // Е and Ё differ
        {"abc", "ABC", 'a' - 'A'},                                      // Latin letters are not folded
        {"ab", "abc", -'c'},
        {"abc", "ab", 'c'},
        {"", "", 0},
        {"\xC0", "a", 0x430 - 'a'},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, core::str1251casecmp(c.a, c.b)) << c.a << " / " << c.b;
    EXPECT_EQ(0, core::str1251casecmp(nullptr, ""));
    EXPECT_EQ(-'a', core::str1251casecmp(nullptr, "a"));
}

TEST(StrUtf16CaseCmp, ComparesLowerCasedUnits)
{
    struct Case {
        const char16_t* a;
        const char16_t* b;
        int expected;
    } cases[] = {
        {u"Привет", u"ПРИВЕТ", 0},
        {u"ABC", u"abc", 0},
        {u"Ёж", u"ёЖ", 0},
        {u"a", u"b", -1},
        {u"ab", u"a", 'b'},
        {u"a", u"ab", -'b'},
        {u"я", u"А", 0x44F - 0x430},
        {u"", u"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, core::strUTF16casecmp(c.a, c.b));
    EXPECT_EQ(0, core::strUTF16casecmp(nullptr, u""));
}

} // namespace
