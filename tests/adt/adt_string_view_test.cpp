#include "adt/adt_string_view.h"

#include <gtest/gtest.h>

#include <string>

#include "adt/adt_string.h"
#include "adt/adt_string_buffer.h"

namespace {

using adt::StringView;

std::string str(StringView v)
{
    return std::string(v.data() ? v.data() : "", v.size());
}

// Null and zero: the form of every view that an operation empties.
void expectNull(StringView v)
{
    EXPECT_EQ(nullptr, v.data());
    EXPECT_EQ(0u, v.size());
}

TEST(StringView, Construction)
{
    expectNull(StringView());
    expectNull(StringView(static_cast<const char*>(nullptr)));
    expectNull(StringView(""));
    expectNull(StringView("abc", 0));
    const char* text = "hello";
    StringView v(text);
    EXPECT_EQ(text, v.data());
    EXPECT_EQ(5u, v.size());
    EXPECT_EQ(5u, v.length());
    EXPECT_EQ(text + 5, v.end());

    adt::LongString ls("long");
    StringView fromLong(ls);
    EXPECT_EQ(ls.c_str(), fromLong.data());
    EXPECT_EQ(4u, fromLong.size());
    adt::StringBuffer sb;
    sb.Append("buffer");
    StringView fromBuffer(sb);
    EXPECT_EQ(sb.c_str(), fromBuffer.data());
    EXPECT_EQ(6u, fromBuffer.size());

    StringView assigned;
    assigned = "xy";
    EXPECT_EQ("xy", str(assigned));
    assigned = ls;
    EXPECT_EQ("long", str(assigned));
    assigned = sb;
    EXPECT_EQ("buffer", str(assigned));
    assigned = static_cast<const char*>(nullptr);
    expectNull(assigned);
}

TEST(StringView, TrimLeftDropsControlAndSpace)
{
    StringView v("\t\r\n \x01" "abc ");
    v.trimLeft();
    EXPECT_EQ("abc ", str(v));
    StringView blank(" \t ");
    blank.trimLeft();
    expectNull(blank);
    StringView keep("\x80x");
    keep.trimLeft();
    EXPECT_EQ("\x80x", str(keep));
}

TEST(StringView, TrimRightDropsSpacesOnly)
{
    StringView v("ab\t  ");
    v.trimRight();
    EXPECT_EQ("ab\t", str(v));
    StringView spaces("  ");
    spaces.trimRight();
    expectNull(spaces);
}

TEST(StringView, TrimBothEnds)
{
    StringView v("\tab  ");
    v.trim();
    EXPECT_EQ("ab", str(v));
    const char* text = "  ";
    StringView spaces(text);
    spaces.trim();
    EXPECT_EQ(text + 2, spaces.data());
    EXPECT_EQ(0u, spaces.size());
    StringView tabEnd(" a\t");
    tabEnd.trim();
    EXPECT_EQ("a\t", str(tabEnd));
    StringView empty;
    empty.trim();
    expectNull(empty);
}

TEST(StringView, TrimEol)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"a\r\n", "a"}, {"a\n", "a"}, {"a\r", "a\r"}, {"a\n\n", "a\n"}, {"a\n\r", "a\n\r"}, {"a", "a"}};
    for (const Case& c : cases) {
        StringView v(c.in);
        v.trimEol();
        EXPECT_EQ(c.out, str(v)) << c.in;
    }
    StringView eol("\r\n");
    eol.trimEol();
    expectNull(eol);
}

TEST(StringView, RemovePrefixAndSuffix)
{
    const char* text = "abcdef";
    StringView v(text);
    v.removePrefix(text + 2);
    EXPECT_EQ("cdef", str(v));
    v.removePrefix(text + 1); // before the start: no change
    EXPECT_EQ("cdef", str(v));
    v.removePrefix(text + 2); // the start itself: no change
    EXPECT_EQ("cdef", str(v));
    v.removePrefix(size_t(1));
    EXPECT_EQ("def", str(v));
    v.removeSuffix(text + 5);
    EXPECT_EQ("de", str(v));
    v.removeSuffix(text + 5); // the end itself: no change
    EXPECT_EQ("de", str(v));
    v.removeSuffix(size_t(1));
    EXPECT_EQ("d", str(v));
    v.removeSuffix(size_t(1));
    expectNull(v);

    StringView all(text);
    all.removePrefix(text + 6);
    expectNull(all);
    StringView many(text);
    many.removePrefix(size_t(6));
    expectNull(many);
    StringView suffix(text);
    suffix.removeSuffix(text);
    expectNull(suffix);
    StringView longSuffix(text);
    longSuffix.removeSuffix(size_t(10));
    expectNull(longSuffix);
    StringView zero(text);
    zero.removePrefix(size_t(0));
    zero.removeSuffix(size_t(0));
    EXPECT_EQ("abcdef", str(zero));
}

TEST(StringView, FirstLastAndSubstr)
{
    static const char padded[] = "-abcdef";
    const char* text = padded + 1;
    StringView v(text);
    EXPECT_EQ("abc", str(v.first(3)));
    EXPECT_EQ("abcdef", str(v.first(100)));
    expectNull(v.first(size_t(0)));
    EXPECT_EQ("ab", str(v.first(text + 2)));
    EXPECT_EQ("abcdef", str(v.first(text + 6)));
    expectNull(v.first(text));
    expectNull(v.first(text + 7));

    EXPECT_EQ("ef", str(v.last(2)));
    EXPECT_EQ("abcdef", str(v.last(9)));
    EXPECT_EQ("def", str(v.last(text + 3)));
    EXPECT_EQ("abcdef", str(v.last(text)));
    expectNull(v.last(text + 6));

    EXPECT_EQ("cd", str(v.substr(2, 2)));
    EXPECT_EQ("ef", str(v.substr(4, 100)));
    expectNull(v.substr(2, 0));
    expectNull(v.substr(6, 1));
    EXPECT_EQ("bcd", str(v.substr(text + 1, 3)));
    EXPECT_EQ("f", str(v.substr(text + 5, 3)));
    expectNull(v.substr(text + 6, 3));
    expectNull(v.substr(text - 1, 3));
}

TEST(StringView, FindCharsAndText)
{
    const char* text = "one two one";
    StringView v(text);
    EXPECT_EQ(text + 2, v.find('e'));
    EXPECT_EQ(text + 10, v.rfind('e'));
    EXPECT_EQ(nullptr, v.find('z'));
    EXPECT_TRUE(v.contains('w'));
    EXPECT_FALSE(v.contains('q'));
    EXPECT_EQ(text + 4, v.find("two"));
    EXPECT_EQ(text, v.find(StringView("one")));
    EXPECT_EQ(nullptr, v.find("three"));
    EXPECT_EQ(nullptr, v.find(""));
    EXPECT_EQ(nullptr, v.find(static_cast<const char*>(nullptr)));
    EXPECT_EQ(nullptr, StringView("ab").find("abc"));
    EXPECT_EQ(nullptr, StringView().find('a'));
    // Only the viewed bytes are searched.
    EXPECT_EQ(nullptr, StringView(text, 10).find(" one"));
    EXPECT_EQ(text + 7, StringView(text, 11).find(" one"));
    EXPECT_EQ(nullptr, v.first(5).find('w'));
}

TEST(StringView, NewLines)
{
    const char* text = "one\r\ntwo";
    StringView v(text);
    EXPECT_EQ(text + 5, v.findNewLine());
    EXPECT_EQ(nullptr, StringView("one\n").findNewLine());
    EXPECT_EQ(nullptr, StringView("one").findNewLine());

    struct Case {
        const char* in;
        const char* line;
    } cases[] = {{"one\r\ntwo", "one"}, {"one\n", "one"}, {"one\ntwo\nthree", "one"}, {"one", "one"}, {"\ntwo", ""}};
    for (const Case& c : cases) {
        StringView line(c.in);
        line.extractLine();
        EXPECT_EQ(c.line, str(line)) << c.in;
    }
}

TEST(StringView, StartsAndEndsWith)
{
    StringView v("prefix-body");
    EXPECT_TRUE(v.startsWith('p'));
    EXPECT_FALSE(v.startsWith('x'));
    EXPECT_FALSE(StringView().startsWith('p'));
    EXPECT_TRUE(v.startsWith("prefix"));
    EXPECT_TRUE(v.startsWith(""));
    EXPECT_TRUE(v.startsWith(static_cast<const char*>(nullptr)));
    EXPECT_TRUE(StringView().startsWith(""));
    EXPECT_FALSE(v.startsWith("prefix-body+"));
    EXPECT_FALSE(v.startsWith("Prefix"));
    EXPECT_TRUE(v.startsWith(StringView("pre")));

    EXPECT_TRUE(v.endsWith('y'));
    EXPECT_FALSE(StringView().endsWith('y'));
    EXPECT_TRUE(v.endsWith("body"));
    EXPECT_TRUE(v.endsWith(""));
    EXPECT_FALSE(v.endsWith("xprefix-body"));
    EXPECT_FALSE(v.endsWith("Body"));
    EXPECT_TRUE(v.endsWith(StringView("-body")));
}

TEST(StringView, Equality)
{
    StringView v("same");
    EXPECT_TRUE(v == StringView("same"));
    EXPECT_TRUE(v == "same");
    EXPECT_FALSE(v == "sam");
    EXPECT_FALSE(v == "samE");
    EXPECT_TRUE(v == adt::LongString("same"));
    EXPECT_TRUE(v.equals(StringView("xsame").last(4)));
    EXPECT_TRUE(StringView() == static_cast<const char*>(nullptr));
    EXPECT_TRUE(StringView() == "");
    EXPECT_TRUE(StringView() == adt::LongString());
    const char* text = "abab";
    EXPECT_TRUE(StringView(text, 0) == StringView(text + 2, 0));
}

} // namespace
