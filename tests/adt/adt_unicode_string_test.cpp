#include "adt/adt_unicode_string.h"

#include "adt/adt_exception.h"
#include "adt/adt_string.h"
#include "adt/adt_vector.h"
#include "support/assert_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

// The block header in front of the characters: count, then length.
int32_t countOf(const wchar_t* p)
{
    int32_t v;
    std::memcpy(&v, reinterpret_cast<const char*>(p) - 8, 4);
    return v;
}

int32_t lengthOf(const wchar_t* p)
{
    int32_t v;
    std::memcpy(&v, reinterpret_cast<const char*>(p) - 4, 4);
    return v;
}

std::wstring text(const adt::UnicodeString& s)
{
    return std::wstring(s.c_str(), size_t(s.Length()));
}

bool startsWith(const std::string& s, const std::string& prefix)
{
    return s.compare(0, prefix.size(), prefix) == 0;
}

TEST(UnicodeString, BlockLayoutAndSharedEmptyBlock)
{
    adt::UnicodeString a(L"Привет");
    EXPECT_EQ(1, countOf(a.c_str()));
    EXPECT_EQ(6, lengthOf(a.c_str()));
    EXPECT_EQ(6, a.Length());
    EXPECT_EQ(L'\0', a.c_str()[6]);
    EXPECT_EQ(std::wstring(L"Привет"), text(a));

    adt::UnicodeString e1, e2(nullptr), e3(L"");
    EXPECT_EQ(e1.c_str(), e2.c_str());
    EXPECT_EQ(e1.c_str(), e3.c_str());
    EXPECT_EQ(0, e1.Length());
    EXPECT_EQ(L'\0', e1.c_str()[0]);
    const int32_t before = countOf(e1.c_str());
    EXPECT_GE(before, 10000);
    {
        adt::UnicodeString e4;
        EXPECT_EQ(before + 1, countOf(e1.c_str()));
    }
    EXPECT_EQ(before, countOf(e1.c_str()));
}

TEST(UnicodeString, CopiesShareTheBlockAndUniqueSeparatesThem)
{
    adt::UnicodeString a(L"abc");
    adt::UnicodeString b(a);
    EXPECT_EQ(a.c_str(), b.c_str());
    EXPECT_EQ(2, countOf(a.c_str()));

    adt::UnicodeString c;
    c = a;
    EXPECT_EQ(a.c_str(), c.c_str());
    EXPECT_EQ(3, countOf(a.c_str()));
    c = c;
    EXPECT_EQ(3, countOf(a.c_str()));

    b.Unique();
    EXPECT_NE(a.c_str(), b.c_str());
    EXPECT_EQ(2, countOf(a.c_str()));
    EXPECT_EQ(1, countOf(b.c_str()));
    const wchar_t* own = b.c_str();
    b.Unique();
    EXPECT_EQ(own, b.c_str());
    b[0] = L'X';
    EXPECT_EQ(std::wstring(L"Xbc"), text(b));
    EXPECT_EQ(std::wstring(L"abc"), text(a));
}

TEST(UnicodeString, SetLengthKeepsThePrefix)
{
    adt::UnicodeString a(L"abcdef");
    adt::UnicodeString shared(a);
    a.SetLength(3);
    EXPECT_EQ(std::wstring(L"abc"), text(a));
    EXPECT_EQ(L'\0', a.c_str()[3]);
    EXPECT_EQ(std::wstring(L"abcdef"), text(shared));
    EXPECT_EQ(1, countOf(shared.c_str()));

    a.SetLength(5);
    EXPECT_EQ(5, a.Length());
    EXPECT_EQ(std::wstring(L"abc"), std::wstring(a.c_str(), 3));
    EXPECT_EQ(L'\0', a.c_str()[5]);

    a.SetLength(0);
    EXPECT_EQ(adt::UnicodeString().c_str(), a.c_str());
    a.SetLength(-4);
    EXPECT_EQ(0, a.Length());
}

TEST(UnicodeString, AssignAndAdd)
{
    adt::UnicodeString a;
    a.Assign(L"ёж");
    EXPECT_EQ(std::wstring(L"ёж"), text(a));
    a.Assign(L"hello world", 5);
    EXPECT_EQ(std::wstring(L"hello"), text(a));
    a.Add(L" there");
    a.Add(L"!!!", 1);
    EXPECT_EQ(std::wstring(L"hello there!"), text(a));
    a.Add(nullptr);
    a.Add(L"");
    a.Add(L"x", 0);
    a.Add(L"x", -1);
    EXPECT_EQ(std::wstring(L"hello there!"), text(a));

    a.Assign(L"abc", 0);
    EXPECT_EQ(0, a.Length());
    a.Assign(nullptr);
    EXPECT_EQ(0, a.Length());
    a.Assign(nullptr, 0);
    EXPECT_EQ(0, a.Length());
    EXPECT_TRUE(startsWith(vuro_test::thrownText([&] { a.Assign(nullptr, 3); }), "ASSERT: str"));
}

TEST(UnicodeString, AddOfItsOwnTextAndAssignFromItself)
{
    adt::UnicodeString a(L"abcd");
    a.Add(a.c_str() + 1, 3);
    EXPECT_EQ(std::wstring(L"abcdbcd"), text(a));
    a.Add(a.c_str());
    EXPECT_EQ(std::wstring(L"abcdbcdabcdbcd"), text(a));

    adt::UnicodeString b(L"xyzw");
    adt::UnicodeString keep(b);
    b.Add(b.c_str(), 2);
    EXPECT_EQ(std::wstring(L"xyzwxy"), text(b));
    EXPECT_EQ(std::wstring(L"xyzw"), text(keep));

    b.Assign(b.c_str() + 2, 3);
    EXPECT_EQ(std::wstring(L"zwx"), text(b));
}

TEST(UnicodeString, IndexOutsideTheTextFailsAssertion)
{
    adt::UnicodeString a(L"ab");
    const adt::UnicodeString& ca = a;
    EXPECT_EQ(L'b', ca[1]);
    for (int index : {-1, 2, 100}) {
        EXPECT_TRUE(startsWith(vuro_test::thrownText([&] { a[index]; }), "ASSERT: ValidIndex(index)")) << index;
        EXPECT_TRUE(startsWith(vuro_test::thrownText([&] { ca[index]; }), "ASSERT: ValidIndex(index)")) << index;
    }
    adt::UnicodeString empty;
    EXPECT_TRUE(startsWith(vuro_test::thrownText([&] { empty[0]; }), "ASSERT: ValidIndex(index)"));
}

TEST(UnicodeString, CaseChangesAsciiOnlyAndLeavesSharersAlone)
{
    adt::UnicodeString a(L"Hello, Мир! ёЁ ÉÀ");
    adt::UnicodeString shared(a);
    a.UpperCase();
    EXPECT_EQ(std::wstring(L"HELLO, Мир! ёЁ ÉÀ"), text(a));
    EXPECT_EQ(std::wstring(L"Hello, Мир! ёЁ ÉÀ"), text(shared));
    a.LowerCase();
    EXPECT_EQ(std::wstring(L"hello, Мир! ёЁ ÉÀ"), text(a));

    adt::UnicodeString empty;
    const wchar_t* emptyBlock = empty.c_str();
    empty.UpperCase();
    empty.LowerCase();
    EXPECT_EQ(emptyBlock, empty.c_str());
}

TEST(UnicodeString, AssignUtf8)
{
    struct Case {
        const char* utf8;
        std::wstring expected;
    } cases[] = {
        {"", L""},
        {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", L"Привет"},
        {"a\xE2\x82\xAC", L"a\x20AC"},
        {"\xF0\x9F\x98\x80!", L"\x1F600!"},             // beyond U+FFFF kept whole
        {"\xF4\x8F\xBF\xBF", L"\x10FFFF"},
        {"\xED\xA0\xBD\xED\xB8\x80", L"\xFFFD\xFFFD"},  // surrogates written as UTF-8
        {"\xF4\x90\x80\x80", L"\xFFFD"},                // past U+10FFFF
        {"\x80\xFF\xF8" "A", L"\x80\xFF\xF8" L"A"},      // lone bytes stand for themselves
        {"\xC1\x81", L"A"},                             // overlong form accepted
        {"ab\xE2\x82", L"ab"},                          // cut sequence dropped
        {"\xF0\x9F", L""},
    };
    for (const Case& c : cases) {
        adt::UnicodeString s(L"old");
        s.AssignUtf8(c.utf8);
        EXPECT_EQ(c.expected, text(s)) << c.utf8;
        EXPECT_EQ(L'\0', s.c_str()[s.Length()]);
    }
    adt::UnicodeString s(L"old");
    s.AssignUtf8(nullptr);
    EXPECT_EQ(0, s.Length());
}

std::string bytesOf(const adt::LongString& s)
{
    return std::string(s.c_str(), size_t(s.Length()));
}

TEST(UnicodeString, ToUtf8AndToAnsi)
{
    struct Case {
        std::wstring wide;
        std::string utf8;
        std::string ansi;
    } cases[] = {
        {L"", "", ""},
        {L"\x041F\x0440\x0438\x0432\x0435\x0442", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82",
         "\xCF\xF0\xE8\xE2\xE5\xF2"},
        {L"a\x20AC\x4E00\xFFFD", "a\xE2\x82\xAC\xE4\xB8\x80\xEF\xBF\xBD", "a\x88?\x98"},
        // a surrogate on its own and a character above U+FFFF
        {L"\xD83D\x1F600", "\xED\xA0\xBD\xF0\x9F\x98\x80", "??"},
        {L"\x7F\x80\x7FF\x800\xFFFF\x10000",
         "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80", "\x7F?????"},
    };
    for (const Case& c : cases) {
        adt::UnicodeString s;
        s.Assign(c.wide.data(), int(c.wide.size()));
        adt::LongString utf8("old"), ansi("old");
        s.ToUtf8(utf8);
        s.ToAnsi(ansi);
        EXPECT_EQ(c.utf8, bytesOf(utf8));
        EXPECT_EQ(0, utf8.c_str()[utf8.Length()]);
        EXPECT_EQ(c.ansi, bytesOf(ansi));
        EXPECT_EQ(int(c.wide.size()), ansi.Length());
    }
}

TEST(UnicodeString, Utf8RoundTripOfTheBasicPlane)
{
    adt::UnicodeString s;
    s.SetLength(0xFFFF);
    for (int i = 0; i < 0xFFFF; ++i)
        s[i] = wchar_t(i + 1);
    adt::LongString utf8;
    s.ToUtf8(utf8);
    adt::UnicodeString back;
    back.AssignUtf8(utf8.c_str());
    ASSERT_EQ(s.Length(), back.Length());
    // Surrogates are halves of UTF-16 pairs, not characters: they come back as U+FFFD.
    for (int i = 0; i < 0xFFFF; ++i)
        if (back[i] != ((s[i] >= 0xD800 && s[i] <= 0xDFFF) ? wchar_t(0xFFFD) : s[i]))
            FAIL() << "character " << i + 1;
}

TEST(UnicodeString, FailedChecksThatReturnLeaveThingsSafe)
{
    ::testing::internal::CaptureStderr();
    {
        adt::NoThrowScope noThrow;
        adt::UnicodeString s(L"ab");
        s[5] = L'x';
        EXPECT_EQ(L'\0', static_cast<const adt::UnicodeString&>(s)[-1]);
        EXPECT_EQ(std::wstring(L"ab"), text(s));
        s.Assign(nullptr, 3);
        EXPECT_EQ(0, s.Length());
        adt::Vector<unsigned short> v;
        adt::UnicodeStringToUtf16(nullptr, 3, v);
        EXPECT_EQ(0, v.Count());
        unsigned short* u = adt::Utf16String::allocString(0);
        EXPECT_EQ(0, u[0]);
        std::free(reinterpret_cast<char*>(u) - sizeof(adt::Utf16String::Header));
    }
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, log.find("ASSERT: ValidIndex(index)")) << log;
    EXPECT_NE(std::string::npos, log.find("ASSERT: str")) << log;
    EXPECT_NE(std::string::npos, log.find("ASSERT: len > 0")) << log;
}

TEST(Utf16String, AllocAndRealloc)
{
    unsigned short* u = adt::Utf16String::allocString(3);
    auto* h = reinterpret_cast<adt::Utf16String::Header*>(reinterpret_cast<char*>(u) - sizeof(adt::Utf16String::Header));
    EXPECT_EQ(8u, sizeof(adt::Utf16String::Header));
    EXPECT_EQ(1, h->count.load());
    EXPECT_EQ(3u, h->length);
    EXPECT_EQ(0, u[3]);
    u[0] = 'a';
    u[1] = 'b';
    u[2] = 'c';

    u = adt::Utf16String::reallocString(u, 5);
    h = reinterpret_cast<adt::Utf16String::Header*>(reinterpret_cast<char*>(u) - sizeof(adt::Utf16String::Header));
    EXPECT_EQ(1, h->count.load());
    EXPECT_EQ(5u, h->length);
    EXPECT_EQ('a', u[0]);
    EXPECT_EQ('c', u[2]);
    EXPECT_EQ(0, u[5]);

    // A shared block is copied and the caller's reference dropped; the other holder keeps the old text.
    h->count.fetch_add(1);
    unsigned short* copy = adt::Utf16String::reallocString(u, 2);
    ASSERT_NE(u, copy);
    EXPECT_EQ(1, h->count.load());
    EXPECT_EQ(5u, h->length);
    EXPECT_EQ('c', u[2]);
    auto* ch = reinterpret_cast<adt::Utf16String::Header*>(reinterpret_cast<char*>(copy) - sizeof(adt::Utf16String::Header));
    EXPECT_EQ(1, ch->count.load());
    EXPECT_EQ(2u, ch->length);
    EXPECT_EQ('a', copy[0]);
    EXPECT_EQ('b', copy[1]);
    EXPECT_EQ(0, copy[2]);

    std::free(h);
    std::free(ch);
}

TEST(Utf16String, ZeroLengthFailsAssertionAndHugeLengthIsAllocationFailure)
{
    EXPECT_TRUE(startsWith(vuro_test::thrownText([] { adt::Utf16String::allocString(0); }), "ASSERT: len > 0"));
    EXPECT_THROW(adt::Utf16String::allocString(size_t(UINT32_MAX) + 1), std::bad_alloc);
}

TEST(Utf16ToUnicodeString, PairsBecomeOneCharacter)
{
    const unsigned short units[] = {0x41F, 0x440, 0xD83D, 0xDE00, 0x41};
    adt::UnicodeString s(L"old");
    adt::UnicodeString shared(s);
    adt::Utf16ToUnicodeString(units, 5, s);
    EXPECT_EQ(std::wstring(L"Пр\x1F600" L"A"), text(s));
    EXPECT_EQ(std::wstring(L"old"), text(shared));

    struct Case { std::vector<unsigned short> units; std::wstring expected; } cases[] = {
        {{0xFFFF}, L"\xFFFF"},
        {{0xD800, 0xDC00}, L"\x10000"},
        {{0xDBFF, 0xDFFF}, L"\x10FFFF"},
        {{0xD83D}, L"\xFFFD"},                    // a pair cut at the end
        {{0xDE00, 0xD83D}, L"\xFFFD\xFFFD"},      // low before high
        {{0xD83D, 0x41}, L"\xFFFD" L"A"},
    };
    for (const Case& c : cases) {
        adt::Utf16ToUnicodeString(c.units.data(), int(c.units.size()), s);
        EXPECT_EQ(c.expected, text(s));
        EXPECT_EQ(L'\0', s.c_str()[s.Length()]);
    }
    EXPECT_EQ(std::wstring(L"old"), text(shared));
    adt::Utf16ToUnicodeString(units, 0, s);
    EXPECT_EQ(0, s.Length());
}

TEST(UnicodeStringToUtf16, CharactersBeyondTheBasicPlaneBecomePairs)
{
    const wchar_t chars[] = {L'П', 0x1F600, 0x41, 0x10FFFF, 0xFFFF, 0xD800, 0x110000, 0};
    adt::Vector<unsigned short> v;
    v.SetCount(10);
    adt::UnicodeStringToUtf16(chars, 7, v);
    const std::vector<unsigned short> expected = {0x41F, 0xD83D, 0xDE00, 0x41, 0xDBFF, 0xDFFF, 0xFFFF, 0xFFFD, 0xFFFD};
    ASSERT_EQ(int(expected.size()), v.Count());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(expected[i], v[int(i)]) << i;

    adt::UnicodeStringToUtf16(chars, 0, v);
    EXPECT_EQ(0, v.Count());
    EXPECT_TRUE(startsWith(vuro_test::thrownText([&] { adt::UnicodeStringToUtf16(chars, -1, v); }), "ASSERT: newCount>=0"));
}

} // namespace
