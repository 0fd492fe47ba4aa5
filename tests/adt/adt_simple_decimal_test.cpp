#include "adt/adt_simple_decimal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "adt/adt_string_buffer.h"

namespace {

using adt::SimpleDecimal;

struct FromDoubleCase {
    double value;
    int64_t coefficient;
    int16_t exponent;
};

void PrintTo(const FromDoubleCase& c, std::ostream* os)
{
    *os << c.coefficient << "e" << c.exponent;
}

class SimpleDecimalFromDouble : public ::testing::TestWithParam<FromDoubleCase> {};

TEST_P(SimpleDecimalFromDouble, CoefficientAndExponent)
{
    const FromDoubleCase& c = GetParam();
    SimpleDecimal d(c.value);
    EXPECT_EQ(c.coefficient, d.coefficient());
    EXPECT_EQ(c.exponent, d.exponent());
    SimpleDecimal assigned(7, 7);
    assigned = c.value;
    EXPECT_EQ(c.coefficient, assigned.coefficient());
    EXPECT_EQ(c.exponent, assigned.exponent());
}

INSTANTIATE_TEST_SUITE_P(
    Values, SimpleDecimalFromDouble,
    ::testing::Values(
        FromDoubleCase{0.0, 0, 0}, FromDoubleCase{-0.0, 0, 0},
        // Whole numbers keep their trailing zeros.
        FromDoubleCase{1500.0, 1500, 0}, FromDoubleCase{-42.0, -42, 0},
        FromDoubleCase{1e18, 1000000000000000000, 0},
        FromDoubleCase{-9223372036854775808.0, INT64_MIN, 0},
        // Others are scaled to 15 or 16 digits, rounded and normalised.
        FromDoubleCase{0.1, 1, -1}, FromDoubleCase{2.5, 25, -1}, FromDoubleCase{-2.5, -25, -1},
        FromDoubleCase{1.0 / 3, 333333333333333, -15}, FromDoubleCase{2.0 / 3, 666666666666667, -15},
        FromDoubleCase{123.456, 123456, -3}, FromDoubleCase{1e19, 1, 19}, FromDoubleCase{1e20, 1, 20},
        FromDoubleCase{9223372036854775808.0, 922337203685478, 4}, FromDoubleCase{1e-20, 1, -20},
        FromDoubleCase{1000000000000000.5, 1000000000000001, 0},
        FromDoubleCase{123456789.123456789, 1234567891234568, -7}, FromDoubleCase{0.000123, 123, -6},
        FromDoubleCase{1.7976931348623157e308, 1797693134862316, 293},
        FromDoubleCase{1e-300, 1, -300}, FromDoubleCase{-3.5e-290, -35, -291},
        FromDoubleCase{2.2250738585072014e-308, 22250738585072, -321},
        // Subnormals are brought into the normal range before scaling.
        FromDoubleCase{5e-324, 494065645841247, -338},
        FromDoubleCase{2.2250738585072009e-308, 22250738585072, -321}));

TEST(SimpleDecimal, SpecialValues)
{
    SimpleDecimal inf(std::numeric_limits<double>::infinity());
    EXPECT_EQ(0, inf.coefficient());
    EXPECT_EQ(32767, inf.exponent());
    EXPECT_FALSE(inf.isFinite());
    EXPECT_FALSE(inf.isNaN());
    SimpleDecimal negInf(-std::numeric_limits<double>::infinity());
    EXPECT_EQ(32767, negInf.exponent());
    SimpleDecimal nan(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(0, nan.coefficient());
    EXPECT_EQ(-32768, nan.exponent());
    EXPECT_FALSE(nan.isFinite());
    EXPECT_TRUE(nan.isNaN());
    SimpleDecimal finite(12, -1);
    EXPECT_TRUE(finite.isFinite());
    EXPECT_FALSE(finite.isNaN());

    adt::StringBuffer out;
    nan.toString(out);
    out << ' ';
    inf.toString(out);
    out << ' ';
    finite.toString(out);
    EXPECT_STREQ("NaN Inf 1.2", out.c_str());
}

TEST(SimpleDecimal, Normalize)
{
    struct Case {
        int64_t c;
        int16_t e;
        int64_t nc;
        int16_t ne;
    } cases[] = {{1500, 0, 15, 2},      {1200000000000, -3, 12, 8}, {0, 5, 0, 0},       {-100000000, 0, -1, 8},
                 {7, -2, 7, -2},        {10, -1, 1, 0},             {1000000000000000000, 0, 1, 18},
                 {-250, -3, -25, -2}};
    for (const Case& c : cases) {
        SimpleDecimal d(c.c, c.e);
        d.normalize();
        EXPECT_EQ(c.nc, d.coefficient()) << c.c << "e" << c.e;
        EXPECT_EQ(c.ne, d.exponent()) << c.c << "e" << c.e;
    }
}

TEST(SimpleDecimal, FiniteToString)
{
    struct Case {
        int64_t c;
        int16_t e;
        const char* text;
    } cases[] = {
        {0, 5, "0"},          {0, -3, "0"},           {123, 0, "123"},        {123, 2, "12300"},
        {12345, -2, "123.45"}, {123, -3, "0.123"},    {123, -5, "0.00123"},   {-5, -1, "-0.5"},
        {-15, 1, "-150"},      {1, -1, "0.1"},        {INT64_MIN, 0, "-9223372036854775808"},
        {INT64_MAX, -19, "0.9223372036854775807"}, {INT64_MAX, -18, "9.223372036854775807"},
    };
    for (const Case& c : cases) {
        adt::StringBuffer out;
        SimpleDecimal(c.c, c.e).finiteToString(out);
        EXPECT_STREQ(c.text, out.c_str()) << c.c << "e" << c.e;
    }
}

TEST(SimpleDecimal, ToDouble)
{
    struct Case {
        int64_t c;
        int16_t e;
        double value;
    } cases[] = {{25, -1, 2.5}, {15, 2, 1500.0}, {1, -1, 0.1}, {-333, -3, -0.333}, {0, 0, 0.0}, {7, 0, 7.0}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(c.value, SimpleDecimal(c.c, c.e).toDouble()) << c.c << "e" << c.e;
    EXPECT_EQ(2.5, SimpleDecimal(2.5).toDouble());
    EXPECT_EQ(0.1, SimpleDecimal(0.1).toDouble());
}

TEST(SimpleDecimal, CopyAndAssign)
{
    SimpleDecimal a(31, -1);
    SimpleDecimal b(a);
    EXPECT_EQ(31, b.coefficient());
    EXPECT_EQ(-1, b.exponent());
    SimpleDecimal c;
    EXPECT_EQ(0, c.coefficient());
    EXPECT_EQ(0, c.exponent());
    c = a;
    EXPECT_EQ(31, c.coefficient());
    c = 0.25;
    EXPECT_EQ(25, c.coefficient());
    EXPECT_EQ(-2, c.exponent());
}

} // namespace
