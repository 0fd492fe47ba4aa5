#include "adt/adt_string.h"

#include <gtest/gtest.h>

#include "support/assert_text.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "adt/adt_exception.h"
#include "adt/adt_string_buffer.h"

namespace {

// The block header sits right before the characters: count, then length.
int32_t blockCount(const adt::LongString& s)
{
    int32_t count;
    memcpy(&count, s.c_str() - 8, 4);
    return count;
}

int32_t blockLength(const adt::LongString& s)
{
    int32_t length;
    memcpy(&length, s.c_str() - 4, 4);
    return length;
}

using vuro_test::assertText;

std::string str(const adt::LongString& s)
{
    return std::string(s.c_str(), size_t(s.Length()));
}

// ---------------------------------------------------------------- LongString

TEST(LongString, EmptyStringsShareOneBlock)
{
    adt::StringBuffer emptyBuffer;
    adt::LongString a;
    adt::LongString b("");
    adt::LongString c(nullptr);
    adt::LongString d("abc", 0);
    adt::LongString e("abc", -4);
    adt::LongString f(nullptr, 5);
    adt::LongString g{adt::StringView()};
    adt::LongString h(emptyBuffer);
    for (const adt::LongString* s : {&b, &c, &d, &e, &f, &g, &h}) {
        EXPECT_EQ(a.c_str(), s->c_str());
        EXPECT_TRUE(a.Equals(*s));
        EXPECT_EQ(0, s->Length());
        EXPECT_STREQ("", s->c_str());
    }
    // Counted like any other block, and far from reaching zero.
    EXPECT_GE(blockCount(a), 10000 - 100);
    int32_t before = blockCount(a);
    {
        adt::LongString more;
        EXPECT_EQ(before + 1, blockCount(a));
    }
    EXPECT_EQ(before, blockCount(a));
}

TEST(LongString, ConstructionCopiesText)
{
    adt::StringBuffer buffer;
    buffer.Append("buffer text");
    const char raw[] = {'a', 0, 'b'};
    struct Case {
        adt::LongString s;
        std::string expected;
    } cases[] = {
        {adt::LongString("hello"), "hello"},
        {adt::LongString("abcdef", 3), "abc"},
        {adt::LongString(raw, 3), std::string(raw, 3)},
        {adt::LongString(adt::StringView("view text").substr(5, 4)), "text"},
        {adt::LongString(buffer), "buffer text"},
        {adt::LongString("Привет"), "Привет"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, str(c.s));
        EXPECT_EQ(int(c.expected.size()), c.s.Length());
        EXPECT_EQ(c.s.Length(), blockLength(c.s));
        EXPECT_EQ(0, c.s.c_str()[c.s.Length()]);
    }
}

TEST(LongString, CopySharesBlockAndCounts)
{
    adt::LongString a("shared");
    EXPECT_EQ(1, blockCount(a));
    {
        adt::LongString b(a);
        EXPECT_EQ(a.c_str(), b.c_str());
        EXPECT_EQ(2, blockCount(a));
        adt::LongString c;
        c = b;
        EXPECT_EQ(3, blockCount(a));
    }
    EXPECT_EQ(1, blockCount(a));
}

TEST(LongString, SelfAssignmentKeepsBlock)
{
    adt::LongString a("self");
    const char* block = a.c_str();
    adt::LongString& alias = a;
    a = alias;
    EXPECT_EQ(block, a.c_str());
    EXPECT_EQ(1, blockCount(a));
    EXPECT_EQ("self", str(a));
}

TEST(LongString, AssignmentFromCString)
{
    adt::LongString a("old");
    a = "new";
    EXPECT_EQ("new", str(a));
    a = static_cast<const char*>(nullptr);
    EXPECT_EQ(0, a.Length());
}

TEST(LongString, AssignmentFromBufferCopies)
{
    adt::LongString a("old");
    adt::StringBuffer buffer;
    buffer.Append("new text");
    a = buffer;
    EXPECT_EQ("new text", str(a));
    EXPECT_NE(buffer.c_str(), a.c_str());
    a = adt::StringBuffer();
    EXPECT_EQ(adt::LongString().c_str(), a.c_str());
}

TEST(LongString, IndexChecksBounds)
{
    adt::LongString s("hello");
    EXPECT_EQ('e', s[1]);
    const adt::LongString& cs = s;
    EXPECT_EQ('o', cs[4]);
    for (int bad : {-1, 5, 100}) {
        EXPECT_EQ("ASSERT: ValidIndex(index)", assertText([&] { s[bad] = 'x'; })) << bad;
        EXPECT_EQ("ASSERT: ValidIndex(index)", assertText([&] { (void)cs[bad]; })) << bad;
    }
    EXPECT_EQ("ASSERT: ValidIndex(index)", assertText([] { adt::LongString empty; (void)empty[0]; }));
    EXPECT_EQ("hello", str(s));
}

TEST(LongString, AssignReplacesText)
{
    adt::LongString s("first");
    s.Assign("second");
    EXPECT_EQ("second", str(s));
    s.Assign(nullptr);
    EXPECT_EQ(0, s.Length());
    s.Assign("abcdef", 4);
    EXPECT_EQ("abcd", str(s));
    s.Assign("x", 0);
    EXPECT_EQ(0, s.Length());
    s.Assign("abc");
    s.Assign(static_cast<const char*>(nullptr), -1);
    EXPECT_EQ(0, s.Length());
    EXPECT_EQ("ASSERT: str", assertText([&] { s.Assign(static_cast<const char*>(nullptr), 3); }));
    // Assigning a part of the string's own text.
    s.Assign("hello world");
    s.Assign(s.c_str() + 6);
    EXPECT_EQ("world", str(s));
    s.Assign(s.c_str() + 1, 3);
    EXPECT_EQ("orl", str(s));
}

TEST(LongString, AssignDoesNotTouchOtherHolders)
{
    adt::LongString a("common");
    adt::LongString b(a);
    b.Assign("own");
    EXPECT_EQ("common", str(a));
    EXPECT_EQ(1, blockCount(a));
}

TEST(LongString, AddAppends)
{
    adt::LongString s("ab");
    s.Add("cd");
    EXPECT_EQ("abcd", str(s));
    s.Add("efgh", 2);
    EXPECT_EQ("abcdef", str(s));
    const char* block = s.c_str();
    s.Add(nullptr);
    s.Add("");
    s.Add("xyz", 0);
    s.Add("xyz", -1);
    s.Add(nullptr, 3);
    EXPECT_EQ(block, s.c_str());
    EXPECT_EQ("abcdef", str(s));
    adt::StringBuffer buffer;
    buffer.Append("!");
    s += buffer;
    s += adt::StringBuffer();
    EXPECT_EQ("abcdef!", str(s));
    EXPECT_EQ(7, blockLength(s));
    EXPECT_EQ(1, blockCount(s));
}

TEST(LongString, AddToEmptyAndOwnText)
{
    adt::LongString s;
    s.Add("start");
    EXPECT_EQ("start", str(s));
    s.Add(s.c_str());
    EXPECT_EQ("startstart", str(s));
    s.Add(s.c_str() + 5, 3);
    EXPECT_EQ("startstartsta", str(s));
    adt::LongString other(s);
    s.Add(s.c_str(), 5);
    EXPECT_EQ("startstartstastart", str(s));
    EXPECT_EQ("startstartsta", str(other));
}

TEST(LongString, AddOnSharedBlockLeavesOthers)
{
    adt::LongString a("base");
    adt::LongString b(a);
    b.Add("+more");
    EXPECT_EQ("base", str(a));
    EXPECT_EQ("base+more", str(b));
    EXPECT_EQ(1, blockCount(a));
    EXPECT_EQ(1, blockCount(b));
}

TEST(LongString, SetLength)
{
    adt::LongString empty;
    for (int n : {0, -1}) {
        adt::LongString s("abc");
        s.SetLength(n);
        EXPECT_EQ(empty.c_str(), s.c_str()) << n;
    }
    adt::LongString six("abcdef");
    adt::LongString holder(six);
    six.SetLength(3);
    EXPECT_EQ("abc", str(six));
    EXPECT_EQ("abcdef", str(holder));
    EXPECT_EQ(1, blockCount(holder));

    adt::LongString grow("xy");
    grow.SetLength(5);
    EXPECT_EQ(5, grow.Length());
    EXPECT_EQ(0, memcmp("xy", grow.c_str(), 2));
    EXPECT_EQ(0, grow.c_str()[5]);
    grow.Data()[2] = '1';
    grow.Data()[3] = '2';
    grow.Data()[4] = '3';
    EXPECT_EQ("xy123", str(grow));

    adt::LongString fromEmpty;
    fromEmpty.SetLength(2);
    EXPECT_EQ(2, fromEmpty.Length());
    EXPECT_NE(empty.c_str(), fromEmpty.c_str());
    EXPECT_EQ(0, empty.Length());
}

TEST(LongString, UniqueCopiesSharedBlockOnly)
{
    adt::LongString a("text");
    const char* block = a.c_str();
    a.Unique();
    EXPECT_EQ(block, a.c_str());
    adt::LongString b(a);
    b.Unique();
    EXPECT_NE(a.c_str(), b.c_str());
    EXPECT_EQ("text", str(b));
    EXPECT_EQ(1, blockCount(a));
    EXPECT_EQ(1, blockCount(b));
    b[0] = 'n';
    EXPECT_EQ("next", str(b));
    EXPECT_EQ("text", str(a));

    adt::LongString e1, e2;
    e1.Unique();
    EXPECT_EQ(e2.c_str(), e1.c_str());
}

TEST(LongString, Equals)
{
    adt::LongString a("same");
    adt::LongString b(a);
    adt::LongString c("same");
    adt::LongString d("sam");
    adt::LongString e("Same");
    EXPECT_TRUE(a.Equals(b));
    EXPECT_TRUE(a.Equals(c));
    EXPECT_FALSE(a.Equals(d));
    EXPECT_FALSE(a.Equals(e));
    // Equal lengths are compared as C strings: bytes after a zero byte do not count.
    adt::LongString z1("ab\0c", 4);
    adt::LongString z2("ab\0d", 4);
    EXPECT_TRUE(z1.Equals(z2));
}

TEST(LongString, CaseChangesAsciiOnly)
{
    adt::LongString s("Hello, Мир! z");
    adt::LongString holder(s);
    s.LowerCase();
    EXPECT_EQ("hello, Мир! z", str(s));
    s.UpperCase();
    EXPECT_EQ("HELLO, Мир! Z", str(s));
    EXPECT_EQ("Hello, Мир! z", str(holder));
    adt::LongString empty;
    empty.UpperCase();
    EXPECT_EQ(0, empty.Length());
}

TEST(LongString, BlockFunctions)
{
    char* p = adt::LongString::AllocString(4);
    memcpy(p, "abcd", 4);
    int32_t header[2];
    memcpy(header, p - 8, 8);
    EXPECT_EQ(1, header[0]);
    EXPECT_EQ(4, header[1]);
    EXPECT_EQ(0, p[4]);
    p = adt::LongString::ReallocString(p, 2);
    EXPECT_EQ(0, memcmp("ab\0", p, 3));
    memcpy(header, p - 8, 8);
    EXPECT_EQ(2, header[1]);
    adt::LongString::FreeString(p);

    char* e = adt::LongString::getEmptyString();
    EXPECT_EQ(adt::LongString().c_str(), e);
    adt::LongString::FreeString(e);
}

TEST(LongString, ViewsCompareWithStrings)
{
    adt::LongString s("abc");
    EXPECT_TRUE(adt::StringView("abc") == s);
    EXPECT_FALSE(adt::StringView("ab") == s);
    adt::StringView v(s);
    EXPECT_EQ(s.c_str(), v.data());
    EXPECT_EQ(3u, v.size());
}

// ---------------------------------------------------------------- String<size>, Hexify

TEST(FixedString, IndexWithinCapacity)
{
    adt::String<4> s;
    EXPECT_STREQ("", s.c_str());
    s[0] = 'a';
    s[1] = 0;
    EXPECT_STREQ("a", s.c_str());
    s[3] = 'z';
    EXPECT_EQ('z', s[3]);
    EXPECT_EQ("ASSERT: index<size", assertText([&] { s[4] = 'x'; }));
    const adt::String<4>& cs = s;
    EXPECT_EQ("ASSERT: index<size", assertText([&] { (void)cs[5]; }));
}

// The capacity is the template's, with one byte for the terminator and no
// other storage.
static_assert(adt::String<4>::capacity() == 4);
static_assert(sizeof(adt::String<4096>) == 4097);

TEST(Hexify, LowerCaseWithoutLeadingZeros)
{
    struct Case {
        unsigned value;
        const char* text;
    } cases[] = {{0, "0"}, {9, "9"}, {10, "a"}, {255, "ff"}, {0x100, "100"}, {0xDEADBEEF, "deadbeef"}, {0xFFFFFFFF, "ffffffff"}};
    for (const Case& c : cases) {
        EXPECT_STREQ(c.text, adt::Hexify(c.value).c_str());
        const char* viaConversion = adt::Hexify(c.value);
        (void)viaConversion;
    }
    adt::StringBuffer out;
    out.Append(adt::Hexify(0xABC));
    EXPECT_STREQ("abc", out.c_str());
}

// ---------------------------------------------------------------- bounded C-string functions

TEST(BoundedStrings, AssignString)
{
    char dest[8];
    memset(dest, 'x', sizeof dest);
    adt::AssignString(dest, "abcdef", 3);
    EXPECT_STREQ("abc", dest);
    adt::AssignString(dest, "ab", 7);
    EXPECT_STREQ("ab", dest);
    adt::AssignString(dest, "abcdefg", 7);
    EXPECT_STREQ("abcdefg", dest);
    adt::AssignString(dest, nullptr, 7);
    EXPECT_STREQ("", dest);
    EXPECT_EQ("ASSERT: dest", assertText([] { adt::AssignString(nullptr, "a", 1); }));
}

TEST(BoundedStrings, CstrAssign)
{
    char dest[4];
    adt::cstrAssign(dest, sizeof dest, "abcdef");
    EXPECT_STREQ("abc", dest);
    adt::cstrAssign(dest, sizeof dest, "xy");
    EXPECT_STREQ("xy", dest);
    adt::cstrAssign(dest, sizeof dest, nullptr);
    EXPECT_STREQ("", dest);
    adt::cstrAssign(dest, 1, "abc");
    EXPECT_STREQ("", dest);
    EXPECT_EQ("ASSERT: dest", assertText([] { adt::cstrAssign(nullptr, 4, "a"); }));
    EXPECT_EQ("ASSERT: destSize > 0", assertText([&] { adt::cstrAssign(dest, 0, "a"); }));
}

TEST(BoundedStrings, AddToString)
{
    char dest[8] = "ab";
    adt::AddToString(dest, "cdefgh", 4);
    EXPECT_STREQ("abcd", dest);
    adt::AddToString(dest, "zz", 4);
    EXPECT_STREQ("abcd", dest);
    adt::AddToString(dest, nullptr, 7);
    EXPECT_STREQ("abcd", dest);
    adt::AddToString(dest, "ef", 7);
    EXPECT_STREQ("abcdef", dest);
    adt::AddToString(dest, 'g', 7);
    EXPECT_STREQ("abcdefg", dest);
    adt::AddToString(dest, 'h', 7);
    EXPECT_STREQ("abcdefg", dest);
    EXPECT_EQ("ASSERT: size>=dest_len", assertText([&] { adt::AddToString(dest, "x", 3); }));
    EXPECT_STREQ("abcdefg", dest);
    EXPECT_EQ("ASSERT: dest!=0", assertText([] { adt::AddToString(nullptr, "x", 3); }));
    EXPECT_EQ("ASSERT: dest!=0", assertText([] { adt::AddToString(nullptr, 'x', 3); }));
}

TEST(BoundedStrings, CstrAppendText)
{
    char dest[6] = "ab";
    adt::cstrAppend(dest, sizeof dest, "cdefgh");
    EXPECT_STREQ("abcde", dest);
    adt::cstrAppend(dest, sizeof dest, "x");
    EXPECT_STREQ("abcde", dest);
    adt::cstrAppend(dest, sizeof dest, static_cast<const char*>(nullptr));
    EXPECT_STREQ("abcde", dest);
    char unterminated[3] = {'a', 'b', 'c'};
    EXPECT_EQ("ASSERT: destSize > destLen",
              assertText([&] { adt::cstrAppend(unterminated, sizeof unterminated, "d"); }));
    EXPECT_EQ("ASSERT: dest != nullptr", assertText([] { adt::cstrAppend(nullptr, 4, "d"); }));
}

TEST(BoundedStrings, CstrAppendChar)
{
    char dest[4] = "ab";
    adt::cstrAppend(dest, sizeof dest, 'c');
    EXPECT_STREQ("abc", dest);
    adt::cstrAppend(dest, sizeof dest, 'd');
    EXPECT_STREQ("abc", dest);
    EXPECT_EQ("ASSERT: dest != nullptr", assertText([] { adt::cstrAppend(nullptr, 4, 'x'); }));
}

TEST(BoundedStrings, CstrAppendViewAndLongString)
{
    char dest[6] = "ab";
    adt::cstrAppend(dest, sizeof dest, adt::StringView("cdefgh"));
    EXPECT_STREQ("abcde", dest);
    char other[6] = "";
    adt::cstrAppend(other, sizeof other, adt::LongString("xy"));
    adt::cstrAppend(other, sizeof other, adt::StringView());
    adt::cstrAppend(other, sizeof other, adt::LongString());
    EXPECT_STREQ("xy", other);
    adt::cstrAppend(other, sizeof other, adt::StringView("1234", 2));
    EXPECT_STREQ("xy12", other);
    EXPECT_EQ("ASSERT: destSize > 1", assertText([&] { adt::cstrAppend(other, 1, adt::StringView("a")); }));
    EXPECT_EQ("ASSERT: dest != nullptr", assertText([] { adt::cstrAppend(nullptr, 4, adt::LongString("a")); }));
}

TEST(BoundedStrings, StringCompare)
{
    const char* text = "abc";
    char copy[] = "abc";
    EXPECT_EQ(0, adt::StringCompare(nullptr, nullptr));
    EXPECT_EQ(0, adt::StringCompare(text, text));
    EXPECT_EQ(0, adt::StringCompare(text, copy));
    EXPECT_EQ(1, adt::StringCompare(nullptr, text));
    EXPECT_EQ(1, adt::StringCompare(text, nullptr));
    EXPECT_LT(adt::StringCompare("abc", "abd"), 0);
    EXPECT_GT(adt::StringCompare("b", "abc"), 0);
}

TEST(BoundedStrings, StringToLower)
{
    char text[] = "MiXeD Я 123";
    adt::StringToLower(text);
    EXPECT_STREQ("mixed Я 123", text);
    adt::StringToLower(nullptr);
}

} // namespace
