#include "adt/adt_string_buffer.h"

#include <gtest/gtest.h>

#include "support/assert_text.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "adt/adt_exception.h"

namespace {

using vuro_test::assertText;

std::string str(const adt::StringBuffer& b)
{
    return std::string(b.c_str(), size_t(b.Length()));
}

TEST(StringBuffer, EmptyBuffersShareOneByte)
{
    adt::StringBuffer a;
    adt::StringBuffer b(0);
    adt::StringBuffer c(-3);
    adt::StringBuffer d(a);
    adt::StringBuffer e;
    e = a;
    for (const adt::StringBuffer* s : {&b, &c, &d, &e}) {
        EXPECT_EQ(a.c_str(), s->c_str());
        EXPECT_EQ(0, s->Length());
        EXPECT_EQ(1u, s->Capacity());
    }
    EXPECT_STREQ("", a.c_str());
}

TEST(StringBuffer, CapacityHints)
{
    struct Case {
        int hint;
        size_t capacity;
    } cases[] = {{1, 128}, {62, 128}, {63, 128}, {64, 130}, {100, 202}, {1000, 2002}};
    for (const Case& c : cases) {
        adt::StringBuffer b(c.hint);
        EXPECT_EQ(c.capacity, b.Capacity()) << c.hint;
        EXPECT_EQ(0, b.Length());
        EXPECT_STREQ("", b.c_str());
    }
}

TEST(StringBuffer, GrowsToTwiceTheNeededSize)
{
    adt::StringBuffer b;
    std::string big(200, 'q');
    b.Append(big.c_str());
    EXPECT_EQ(402u, b.Capacity());
    EXPECT_EQ(big, str(b));

    adt::StringBuffer small;
    small.Append("abc");
    EXPECT_EQ(128u, small.Capacity());
    std::string more(124, 'm');
    small.Append(more.c_str());
    EXPECT_EQ(128u, small.Capacity()); // 127 bytes and the terminator fit
    small << 'x';
    EXPECT_EQ(2u * 128 + 2, small.Capacity());
    EXPECT_EQ("abc" + more + "x", str(small));
}

TEST(StringBuffer, CopyAllocatesForLength)
{
    adt::StringBuffer a;
    a.Append(std::string(100, 'z').c_str());
    adt::StringBuffer b(a);
    EXPECT_EQ(202u, b.Capacity());
    EXPECT_TRUE(a.Equals(b));
    EXPECT_NE(a.c_str(), b.c_str());

    adt::StringBuffer c;
    c.Append("abc");
    adt::StringBuffer d(c);
    EXPECT_EQ(128u, d.Capacity());
    EXPECT_EQ("abc", str(d));

    d = a;
    EXPECT_EQ(a.Length(), d.Length());
    EXPECT_EQ(202u, d.Capacity());
    adt::StringBuffer& alias = d;
    const char* before = d.c_str();
    d = alias;
    EXPECT_EQ(before, d.c_str());
    d = adt::StringBuffer();
    EXPECT_EQ(1u, d.Capacity());
}

TEST(StringBuffer, AppendText)
{
    adt::StringBuffer b;
    b.Append(nullptr);
    b.Append("");
    b.Append("abc", 0);
    b.Append(nullptr, 5);
    EXPECT_EQ(1u, b.Capacity());
    b.Append("hello").Append(" world", 3);
    EXPECT_EQ("hello wo", str(b));
    b.Append("a\0b", 3);
    EXPECT_EQ(11, b.Length());
    EXPECT_EQ(std::string("hello woa\0b", 11), str(b));
    EXPECT_EQ(0, b.c_str()[b.Length()]);
    // A length that does not fit an int appends nothing.
    b.Append("xyz", size_t(INT_MAX) + 1);
    EXPECT_EQ(11, b.Length());
}

TEST(StringBuffer, AppendOwnText)
{
    adt::StringBuffer b;
    b.Append("0123456789");
    for (int i = 0; i < 6; ++i)
        b.Append(b.c_str());
    EXPECT_EQ(640, b.Length());
    for (int i = 0; i < 640; ++i)
        ASSERT_EQ(char('0' + i % 10), b.c_str()[i]) << i;
}

template <class T>
std::string appended(T value)
{
    adt::StringBuffer b;
    b << value;
    return str(b);
}

TEST(StringBuffer, IntegerAppenders)
{
    EXPECT_EQ("-5", appended(-5));
    EXPECT_EQ("0", appended(0));
    EXPECT_EQ("-2147483648", appended(INT_MIN));
    EXPECT_EQ("4294967295", appended(4294967295u));
    EXPECT_EQ("x", appended('x'));
    EXPECT_EQ("-9223372036854775808", appended(LONG_MIN));
    EXPECT_EQ("9223372036854775807", appended(LLONG_MAX));
    EXPECT_EQ("18446744073709551615", appended(ULONG_MAX));
    EXPECT_EQ("18446744073709551615", appended(ULLONG_MAX));
    EXPECT_EQ("42", appended(42UL));
    EXPECT_EQ("-7", appended(-7LL));
    EXPECT_EQ(std::string(1, '\0'), appended('\0'));

    adt::StringBuffer chain;
    chain << 1 << ' ' << 2u << ':' << -3L << '/' << 0.5;
    EXPECT_EQ("1 2:-3/0.5", str(chain));
}

struct DoubleCase {
    double value;
    const char* text;
};

void PrintTo(const DoubleCase& c, std::ostream* os)
{
    *os << c.text;
}

class DoubleAppender : public ::testing::TestWithParam<DoubleCase> {};

TEST_P(DoubleAppender, WritesText)
{
    const DoubleCase& c = GetParam();
    adt::StringBuffer b;
    b << c.value;
    EXPECT_STREQ(c.text, b.c_str());
    adt::StringBuffer viaFunction;
    viaFunction.Append("=");
    adt::doubleToString(viaFunction, c.value);
    EXPECT_EQ(std::string("=") + c.text, viaFunction.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Values, DoubleAppender,
    ::testing::Values(
        DoubleCase{0.1, "0.1"}, DoubleCase{2.5, "2.5"}, DoubleCase{-2.5, "-2.5"}, DoubleCase{100.0, "100"},
        DoubleCase{1.0 / 3, "0.333333333333333"}, DoubleCase{2.0 / 3, "0.666666666666667"},
        DoubleCase{123.456, "123.456"}, DoubleCase{0.00001, "0.00001"}, DoubleCase{1e19, "10000000000000000000"},
        DoubleCase{1e20, "100000000000000000000"}, DoubleCase{1e21, "1e+21"},
        DoubleCase{1e-20, "0.00000000000000000001"}, DoubleCase{1e-21, "9.9999999999999991e-22"},
        DoubleCase{1000000000000000.5, "1000000000000001"}, DoubleCase{0.0, "0"}, DoubleCase{-0.0, "0"},
        DoubleCase{std::numeric_limits<double>::infinity(), "Inf"},
        DoubleCase{-std::numeric_limits<double>::infinity(), "Inf"},
        DoubleCase{std::numeric_limits<double>::quiet_NaN(), "NaN"},
        // Fifteen or sixteen significant digits, rounded half away from zero.
        DoubleCase{0.1 + 0.2, "0.3"}, DoubleCase{123456789.123456789, "123456789.1234568"},
        DoubleCase{3.14159265358979, "3.14159265358979"}, DoubleCase{0.000123, "0.000123"},
        DoubleCase{-0.1, "-0.1"}, DoubleCase{1500.0, "1500"}, DoubleCase{-1234567.25, "-1234567.25"},
        DoubleCase{99.99, "99.99"}, DoubleCase{1000000000000000.25, "1000000000000000"},
        // Whole numbers within 64 bits are exact; beyond that sixteen digits remain.
        DoubleCase{1e18, "1000000000000000000"}, DoubleCase{-9223372036854775808.0, "-9223372036854775808"},
        DoubleCase{9223372036854775808.0, "9223372036854780000"},
        DoubleCase{12345678901234567890.0, "12345678901234570000"},
        DoubleCase{1.2345678901234568e-07, "0.000000123456789012346"},
        // Outside the decimal range, and subnormals, go through "%.17g".
        DoubleCase{5e-324, "4.9406564584124654e-324"}, DoubleCase{2.2250738585072009e-308, "2.2250738585072009e-308"},
        DoubleCase{1.7976931348623157e308, "1.7976931348623157e+308"}, DoubleCase{-1e25, "-1.0000000000000001e+25"}));

TEST(StringBuffer, SpaceAndDelimiterOnlyBehindText)
{
    adt::StringBuffer b;
    b.Space().Delimiter();
    EXPECT_EQ(0, b.Length());
    EXPECT_EQ(1u, b.Capacity());
    b.Append("a").Space().Append("b").Delimiter().Delimiter();
    EXPECT_EQ("a b\n\n", str(b));
}

TEST(StringBuffer, ClearAndSwap)
{
    adt::StringBuffer a;
    a.Append("first");
    adt::StringBuffer b(10);
    b.Append("second text");
    const char* aText = a.c_str();
    a.Swap(b);
    EXPECT_EQ("second text", str(a));
    EXPECT_EQ("first", str(b));
    EXPECT_EQ(aText, b.c_str());
    a.Clear();
    EXPECT_EQ(0, a.Length());
    EXPECT_EQ(1u, a.Capacity());
    EXPECT_EQ(adt::StringBuffer().c_str(), a.c_str());
    a.Append("again");
    EXPECT_EQ("again", str(a));
}

TEST(StringBuffer, Equality)
{
    adt::StringBuffer a, b, c;
    a.Append("same");
    b.Append("same");
    c.Append("sam");
    EXPECT_TRUE(a.Equals(b));
    EXPECT_FALSE(a.Equals(c));
    EXPECT_TRUE(adt::StringBuffer().Equals(adt::StringBuffer(5)));
    EXPECT_TRUE(a == adt::StringView("same"));
    EXPECT_FALSE(a == adt::StringView("some"));
    EXPECT_FALSE(c == adt::StringView("same"));
    EXPECT_TRUE(adt::StringBuffer() == adt::StringView());
    adt::StringBuffer z1, z2;
    z1.Append("a\0b", 3);
    z2.Append("a\0c", 3);
    EXPECT_FALSE(z1.Equals(z2));
}

TEST(StringBuffer, IndexChecksBounds)
{
    adt::StringBuffer b;
    b.Append("abc");
    b[1] = 'X';
    EXPECT_EQ("aXc", str(b));
    const adt::StringBuffer& cb = b;
    EXPECT_EQ('c', cb[2]);
    for (int bad : {-1, 3, 50}) {
        EXPECT_EQ("ASSERT: index>=0 && index<Length()", assertText([&] { b[bad] = 'q'; }));
        EXPECT_EQ("ASSERT: index>=0 && index<Length()", assertText([&] { (void)cb[bad]; }));
    }
    EXPECT_EQ("aXc", str(b));
}

TEST(StringBuffer, ReallocBufferChecksSize)
{
    adt::StringBuffer b;
    EXPECT_EQ("ASSERT: minLen>0 && minLen>(_usedCount+_freeCount)", assertText([&] { b.ReallocBuffer(0); }));
    b.ReallocBuffer(10);
    EXPECT_EQ(128u, b.Capacity());
    EXPECT_STREQ("", b.c_str());
    b.Append("kept");
    EXPECT_EQ("ASSERT: minLen>0 && minLen>(_usedCount+_freeCount)", assertText([&] { b.ReallocBuffer(127); }));
    b.ReallocBuffer(128);
    EXPECT_EQ(258u, b.Capacity());
    EXPECT_EQ("kept", str(b));
}

} // namespace
