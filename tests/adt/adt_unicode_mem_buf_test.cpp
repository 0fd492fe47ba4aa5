#include "adt/adt_unicode_mem_buf.h"

#include "adt/adt_exception.h"
#include "support/assert_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::wstring text(const adt::UnicodeMemBuf& b)
{
    return std::wstring(b.Begin(), size_t(b.Length()));
}

// The characters and the zero after them fill the buffer exactly.
void expectLayout(const adt::UnicodeMemBuf& b, size_t length)
{
    EXPECT_EQ((length + 1) * 4, b.Size());
    EXPECT_EQ(int(length), b.Length());
    EXPECT_EQ(L'\0', b.Begin()[length]);
}

TEST(UnicodeMemBuf, EmptyBufferReadsAsEmptyText)
{
    adt::UnicodeMemBuf b;
    EXPECT_EQ(0, b.Length());
    EXPECT_EQ(0u, b.Size());
    const adt::UnicodeMemBuf& cb = b;
    ASSERT_NE(nullptr, cb.Begin());
    EXPECT_EQ(L'\0', cb.Begin()[0]);
    EXPECT_TRUE(b == L"");
    EXPECT_TRUE(b == nullptr);

    wchar_t* w = b.Begin();
    ASSERT_NE(nullptr, w);
    expectLayout(b, 0);
}

TEST(UnicodeMemBuf, FromWindows1251)
{
    // П р и 0x98 € A Ё ё
    adt::UnicodeMemBuf b("\xCF\xF0\xE8\x98\x88" "A\xA8\xB8");
    EXPECT_EQ(std::wstring(L"\x041F\x0440\x0438\x0098\x20AC" L"A\x0401\x0451"), text(b));
    expectLayout(b, 8);

    adt::UnicodeMemBuf empty(static_cast<const char*>(nullptr));
    EXPECT_EQ(0, empty.Length());
    adt::UnicodeMemBuf blank("");
    expectLayout(blank, 0);
}

TEST(UnicodeMemBuf, FromWideTextAndLength)
{
    adt::UnicodeMemBuf b(L"Привет");
    EXPECT_EQ(std::wstring(L"Привет"), text(b));
    expectLayout(b, 6);

    adt::UnicodeMemBuf cut(L"abcdef", 2);
    EXPECT_EQ(std::wstring(L"ab"), text(cut));
    expectLayout(cut, 2);

    const wchar_t withZero[] = {L'a', L'b', 0, L'c', L'd'};
    adt::UnicodeMemBuf padded(withZero, 5);
    expectLayout(padded, 5);
    EXPECT_EQ(0, std::wmemcmp(padded.Begin(), L"ab\0\0\0", 5));

    adt::UnicodeMemBuf none(static_cast<const wchar_t*>(nullptr));
    EXPECT_EQ(0, none.Length());
    adt::UnicodeMemBuf zero(L"abc", 0);
    expectLayout(zero, 0);
    adt::UnicodeMemBuf negative(L"abc", -3);
    expectLayout(negative, 0);
}

TEST(UnicodeMemBuf, CopyIsIndependent)
{
    adt::UnicodeMemBuf a(L"abc");
    adt::UnicodeMemBuf b(a);
    EXPECT_NE(a.Data(), b.Data());
    EXPECT_TRUE(a == b);
    b.Begin()[0] = L'X';
    EXPECT_EQ(std::wstring(L"abc"), text(a));
    EXPECT_EQ(std::wstring(L"Xbc"), text(b));
    adt::UnicodeMemBuf empty;
    adt::UnicodeMemBuf emptyCopy(empty);
    EXPECT_EQ(0u, emptyCopy.Size());
}

TEST(UnicodeMemBuf, AssignReplacesTheText)
{
    adt::UnicodeMemBuf b(L"something long");
    b.Assign("\xDF");
    EXPECT_EQ(std::wstring(L"Я"), text(b));
    expectLayout(b, 1);
    b.Assign(L"wide");
    EXPECT_EQ(std::wstring(L"wide"), text(b));
    expectLayout(b, 4);
    b.Assign(L"counted", 5);
    EXPECT_EQ(std::wstring(L"count"), text(b));
    expectLayout(b, 5);

    // From its own text.
    b.Assign(b.Begin() + 2, 3);
    EXPECT_EQ(std::wstring(L"unt"), text(b));
    b.Assign(b.Begin() + 1);
    EXPECT_EQ(std::wstring(L"nt"), text(b));
    expectLayout(b, 2);

    b.Assign(static_cast<const wchar_t*>(nullptr));
    expectLayout(b, 0);
}

TEST(UnicodeMemBuf, SetLengthAndAppend)
{
    adt::UnicodeMemBuf b(L"abc");
    b.SetLength(5);
    expectLayout(b, 5);
    EXPECT_EQ(0, std::wmemcmp(b.Begin(), L"abc", 3));
    b.SetLength(2);
    EXPECT_EQ(std::wstring(L"ab"), text(b));
    expectLayout(b, 2);

    b.Append(L"cdef", 3);
    EXPECT_EQ(std::wstring(L"abcde"), text(b));
    expectLayout(b, 5);
    b.Append(L"x", 0);
    b.Append(nullptr, 3);
    EXPECT_EQ(std::wstring(L"abcde"), text(b));

    // Its own text, while the storage grows.
    for (int i = 0; i < 6; ++i)
        b.Append(b.Begin(), b.Length());
    EXPECT_EQ(5 * 64, b.Length());
    EXPECT_EQ(std::wstring(L"abcdeabcde"), std::wstring(b.Begin() + 310, 10));
    expectLayout(b, 320);

    adt::UnicodeMemBuf fresh;
    fresh.Append(L"ё", 1);
    EXPECT_EQ(std::wstring(L"ё"), text(fresh));
    expectLayout(fresh, 1);
}

TEST(UnicodeMemBuf, SizeOutsideWholeCharactersFailsAssertion)
{
    adt::UnicodeMemBuf b(L"ab");
    b.SetSize(9);
    const std::string what = vuro_test::thrownText([&] { b.Length(); });
    EXPECT_EQ(0u, what.find("ASSERT: Size() % sizeof(wchar_t) == 0")) << what;
}

TEST(UnicodeMemBuf, CompareAsCStrings)
{
    adt::UnicodeMemBuf a(L"abc");
    EXPECT_TRUE(a == L"abc");
    EXPECT_FALSE(a == L"abd");
    EXPECT_FALSE(a == L"ab");
    EXPECT_TRUE(a == adt::UnicodeMemBuf("abc"));
    EXPECT_FALSE(a == adt::UnicodeMemBuf(L"abcd"));
    // Comparison stops at the first zero character.
    const wchar_t withZero[] = {L'a', L'b', L'c', 0, L'x'};
    EXPECT_TRUE(a == adt::UnicodeMemBuf(withZero, 5));
    EXPECT_EQ(0, std::wcscmp(L"abc", a));
}

TEST(UnicodeMemBuf, NumbersFromText)
{
    struct IntCase {
        const wchar_t* text;
        long value;
    } ints[] = {
        {L"42", 42}, {L"-8", -8}, {L"0x1F", 31}, {L"0X10", 16}, {L"017", 15},
        {L"  12abc", 12}, {L"abc", 0}, {L"", 0}, {nullptr, 0},
    };
    for (const IntCase& c : ints)
        EXPECT_EQ(c.value, adt::UnicodeMemBuf::AsInteger(c.text)) << (c.text ? c.text : L"(null)");

    struct DoubleCase {
        const wchar_t* text;
        double value;
    } doubles[] = {
        {L"2.5", 2.5}, {L"-1e3", -1000.0}, {L" 0.125x", 0.125}, {L"x", 0.0}, {nullptr, 0.0},
    };
    for (const DoubleCase& c : doubles)
        EXPECT_EQ(c.value, adt::UnicodeMemBuf::AsDouble(c.text));
}

} // namespace
