#include "thinclient/core/typed_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "adt/adt_date.h"

using core::TypedValue;
using core::ValueType;

namespace {

TypedValue number(ValueType type, double n)
{
    TypedValue v;
    v.type = type;
    v.isNull = false;
    v.number = n;
    return v;
}

TypedValue text(const char* t)
{
    TypedValue v;
    v.setString(t);
    return v;
}

TypedValue binary(const char* bytes)
{
    TypedValue v;
    v.type = core::VT_BINARY;
    v.isNull = false;
    v.bytes.Assign(bytes, strlen(bytes));
    return v;
}

std::string bytesOf(const TypedValue& v)
{
    return std::string(reinterpret_cast<const char*>(v.bytes.Data()), v.bytes.Size());
}

const double kNaN = std::nan("");

} // namespace

TEST(TypedValue, StartsNullWithoutType)
{
    TypedValue v;
    EXPECT_EQ(v.type, core::VT_NONE);
    EXPECT_TRUE(v.isNull);
    EXPECT_EQ(v.number, 0);
    EXPECT_EQ(v.text.Length(), 0);
    EXPECT_EQ(v.bytes.Size(), 0u);
}

TEST(TypedValue, ClearKeepsTheTypeAndSetStringReplacesEverything)
{
    TypedValue v = binary("ab");
    v.number = 5;
    v.clear();
    EXPECT_EQ(v.type, core::VT_BINARY);
    EXPECT_TRUE(v.isNull);
    EXPECT_EQ(v.number, 0);
    EXPECT_EQ(v.bytes.Size(), 0u);

    v.number = 7;
    v.setString("x");
    EXPECT_EQ(v.type, core::VT_STRING);
    EXPECT_FALSE(v.isNull);
    EXPECT_EQ(v.number, 0);
    EXPECT_STREQ(v.text.c_str(), "x");
}

TEST(TypedValue, CopiesOwnTheirBytes)
{
    TypedValue a = binary("abc");
    TypedValue b(a);
    a.bytes.Data()[0] = 'z';
    EXPECT_EQ(bytesOf(b), "abc");
    TypedValue c;
    c = a;
    EXPECT_EQ(bytesOf(c), "zbc");
    EXPECT_TRUE(c.equals(a));
}

struct CastToStringCase {
    ValueType type;
    double number;
    const char* expected;
};

TEST(TypedValueCastTo, StringFromNumbers)
{
    const CastToStringCase cases[] = {
        {core::VT_BOOLEAN, 0.0, "Нет"},
        {core::VT_BOOLEAN, kNaN, "Да"},
        {core::VT_BOOLEAN, -2.0, "Да"},
        {core::VT_INTEGER, 3.9, "3"},
        {core::VT_INTEGER, -3.9, "-3"},
        {core::VT_DOUBLE, 3.5, "3.5"},
        {core::VT_DATETIME, 45306.5, "15.01.2024 12:00:00"},
        {core::VT_DATETIME, 45306.0, "15.01.2024"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        TypedValue v = number(c.type, c.number);
        EXPECT_STREQ(v.castToString().c_str(), c.expected);
        v.castTo(core::VT_STRING);
        EXPECT_EQ(v.type, core::VT_STRING);
        EXPECT_FALSE(v.isNull);
        EXPECT_STREQ(v.text.c_str(), c.expected);
    }
}

struct CastFromStringCase {
    const char* text;
    ValueType target;
    bool isNull;
    double number;
    const char* keptText;
};

TEST(TypedValueCastTo, FromString)
{
    const CastFromStringCase cases[] = {
        {"да", core::VT_BOOLEAN, false, 1, "да"},
        {"TRUE", core::VT_BOOLEAN, false, 1, "TRUE"},
        {"0", core::VT_BOOLEAN, false, 0, "0"},
        {"Нет", core::VT_BOOLEAN, false, 0, "Нет"},
        {"Да ", core::VT_BOOLEAN, true, 0, ""},
        {"2", core::VT_BOOLEAN, true, 0, ""},
        {"tRUE", core::VT_BOOLEAN, true, 0, ""},
        {"42abc", core::VT_INTEGER, false, 42, ""},
        {"abc", core::VT_INTEGER, false, 0, ""},
        {"-2.5e1", core::VT_DOUBLE, false, -25, ""},
        {"15.01.2024 12:00", core::VT_DATETIME, false, 45306.5, ""},
        {"not a date", core::VT_DATETIME, true, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TypedValue v = text(c.text);
        v.castTo(c.target);
        EXPECT_EQ(v.type, c.target);
        EXPECT_EQ(v.isNull, c.isNull);
        EXPECT_DOUBLE_EQ(v.number, c.number);
        EXPECT_STREQ(v.text.c_str(), c.keptText);
    }
}

TEST(TypedValueCastTo, StringAndBinaryRoundTripThroughWindows1251)
{
    TypedValue empty = text("");
    empty.castTo(core::VT_BINARY);
    EXPECT_FALSE(empty.isNull);
    EXPECT_EQ(empty.type, core::VT_BINARY);
    EXPECT_EQ(empty.bytes.Size(), 0u);

    TypedValue ascii = text("abc");
    ascii.castTo(core::VT_BINARY);
    EXPECT_EQ(bytesOf(ascii), "abc");
    EXPECT_EQ(ascii.text.Length(), 0);

    TypedValue russian = text("Да");
    russian.castTo(core::VT_BINARY);
    EXPECT_EQ(bytesOf(russian), "\xC4\xE0");
    russian.castTo(core::VT_STRING);
    EXPECT_STREQ(russian.text.c_str(), "Да");
    EXPECT_STREQ(binary("\xCD\xE5\xF2").castToString().c_str(), "Нет");
}

TEST(TypedValueCastTo, NumberConversions)
{
    TypedValue d = number(core::VT_DOUBLE, 3.9);
    d.castTo(core::VT_INTEGER);
    EXPECT_EQ(d.type, core::VT_INTEGER);
    EXPECT_EQ(d.number, 3.9);
    EXPECT_EQ(d.castToInt(), 3);

    TypedValue dt = number(core::VT_DATETIME, 45306.75);
    dt.castTo(core::VT_BOOLEAN);
    EXPECT_FALSE(dt.isNull);
    EXPECT_EQ(dt.number, 0);

    TypedValue dt2 = number(core::VT_DATETIME, -1.5);
    dt2.castTo(core::VT_INTEGER);
    EXPECT_EQ(dt2.number, -1);

    TypedValue b = number(core::VT_BOOLEAN, kNaN);
    b.castTo(core::VT_INTEGER);
    EXPECT_EQ(b.number, 1);

    TypedValue i = number(core::VT_INTEGER, 7);
    i.castTo(core::VT_BOOLEAN);
    EXPECT_EQ(i.type, core::VT_BOOLEAN);
    EXPECT_EQ(i.number, 7);
}

TEST(TypedValueCastTo, ConversionsWithoutMeaningGiveNull)
{
    const struct {
        TypedValue from;
        ValueType target;
    } cases[] = {
        {number(core::VT_NONE, 1), core::VT_INTEGER},
        {number(core::VT_BOOLEAN, 1), core::VT_DATETIME},
        {number(core::VT_BOOLEAN, 1), core::VT_BINARY},
        {number(core::VT_INTEGER, 1), core::VT_BINARY},
        {number(core::VT_DATETIME, 1), core::VT_BINARY},
        {binary("1"), core::VT_INTEGER},
        {binary("1"), core::VT_BOOLEAN},
    };
    for (const auto& c : cases) {
        TypedValue v(c.from);
        v.castTo(c.target);
        EXPECT_TRUE(v.isNull);
        EXPECT_EQ(v.type, c.target);
        EXPECT_EQ(v.number, 0);
        EXPECT_EQ(v.bytes.Size(), 0u);
    }
}

TEST(TypedValueCastTo, NullAndUnknownTypesAndNoOps)
{
    TypedValue n;
    n.type = core::VT_STRING;
    n.text = "kept";
    n.castTo(core::VT_DOUBLE);
    EXPECT_EQ(n.type, core::VT_DOUBLE);
    EXPECT_TRUE(n.isNull);
    EXPECT_STREQ(n.text.c_str(), "kept");

    TypedValue unknown = number(ValueType(9), 4);
    unknown.castTo(core::VT_STRING);
    EXPECT_EQ(unknown.type, ValueType(9));
    EXPECT_EQ(unknown.number, 4);

    TypedValue s = text("5");
    s.castTo(core::VT_NONE);
    s.castTo(core::VT_STRING);
    EXPECT_EQ(s.type, core::VT_STRING);
    EXPECT_STREQ(s.text.c_str(), "5");
}

TEST(TypedValueReadingCasts, LeaveTheValueAlone)
{
    TypedValue s = text("12.5");
    EXPECT_EQ(s.castToInt(), 12);
    EXPECT_EQ(s.castToDouble(), 12.5);
    EXPECT_FALSE(s.castToBool());
    EXPECT_EQ(text("abc").castToDateTime(), 0);
    EXPECT_DOUBLE_EQ(text("15.01.2024 06:00").castToDateTime(), 45306.25);
    EXPECT_EQ(s.type, core::VT_STRING);
    EXPECT_STREQ(s.text.c_str(), "12.5");

    EXPECT_TRUE(text("T").castToBool());
    EXPECT_TRUE(number(core::VT_DOUBLE, kNaN).castToBool());
    EXPECT_FALSE(number(core::VT_DATETIME, 3).castToBool());
    EXPECT_EQ(number(core::VT_BOOLEAN, -5).castToInt(), 1);
    EXPECT_EQ(number(core::VT_BOOLEAN, -5).castToDouble(), 1);
    EXPECT_EQ(number(core::VT_DOUBLE, -7.9).castToInt(), -7);
    EXPECT_EQ(number(core::VT_BOOLEAN, 1).castToDateTime(), 0);
    EXPECT_EQ(number(core::VT_INTEGER, 4).castToDateTime(), 4);
    EXPECT_EQ(binary("9").castToDouble(), 0);
    EXPECT_EQ(TypedValue().castToString().Length(), 0);

    TypedValue nullWithNumber;
    nullWithNumber.type = core::VT_STRING;
    nullWithNumber.number = 2.7;
    EXPECT_TRUE(nullWithNumber.castToBool());
    EXPECT_EQ(nullWithNumber.castToInt(), 2);
    EXPECT_EQ(nullWithNumber.castToDouble(), 2.7);
}

TEST(TypedValueReadingCasts, OutOfRangeIntegersDoNotOverflow)
{
    EXPECT_EQ(number(core::VT_DOUBLE, 1e20).castToInt(), INT32_MIN);
    EXPECT_EQ(number(core::VT_DOUBLE, kNaN).castToInt(), INT32_MIN);
    EXPECT_STREQ(number(core::VT_INTEGER, 4e9).castToString().c_str(), "-2147483648");
    EXPECT_EQ(number(core::VT_DOUBLE, 2147483647.9).castToInt(), 2147483647);
}

TEST(TypedValue, Equals)
{
    TypedValue nullString;
    nullString.type = core::VT_STRING;
    TypedValue nullDouble;
    nullDouble.type = core::VT_DOUBLE;
    EXPECT_TRUE(nullString.equals(nullDouble));
    EXPECT_FALSE(nullString.equals(text("")));
    EXPECT_FALSE(number(core::VT_DOUBLE, 1).equals(number(core::VT_INTEGER, 1)));
    EXPECT_TRUE(number(core::VT_DOUBLE, 1).equals(number(core::VT_DOUBLE, 1)));
    EXPECT_FALSE(number(core::VT_DOUBLE, kNaN).equals(number(core::VT_DOUBLE, kNaN)));
    EXPECT_TRUE(text("a").equals(text("a")));
    EXPECT_FALSE(text("a").equals(text("A")));
    EXPECT_TRUE(binary("ab").equals(binary("ab")));
    EXPECT_FALSE(binary("ab").equals(binary("abc")));
}

TEST(TrueAndFalseWords, MatchOnlyExactly)
{
    double out = 5;
    EXPECT_TRUE(core::tryStringToBool("ДА", out));
    EXPECT_EQ(out, 1);
    EXPECT_TRUE(core::tryStringToBool("F", out));
    EXPECT_EQ(out, 0);
    out = 5;
    EXPECT_FALSE(core::tryStringToBool("yes", out));
    EXPECT_EQ(out, 0);
    EXPECT_FALSE(core::tryStringToBool(" 1", out));
    EXPECT_TRUE(core::stringToTrue("1"));
    EXPECT_FALSE(core::stringToTrue("Нет"));
    EXPECT_FALSE(core::isStringOf("Нет", core::falseStrings, 0));
    EXPECT_TRUE(core::isStringOf("0", core::falseStrings, core::falseStringsCount));
}
