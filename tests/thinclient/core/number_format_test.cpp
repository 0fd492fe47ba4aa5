#include "thinclient/core/number_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <random>
#include <string>

#include "adt/adt_buffer.h"
#include "adt/adt_exception.h"
#include "adt/adt_string_buffer.h"
#include "fake_row.h"
#include "format_settings.h"
#include "thinclient/core/data_script_services.h"
#include "support/assert_text.h"

using core::FloatFormat;
using core_test::flagItem;
using core_test::intItem;
using core_test::settingsOf;
using core_test::textItem;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

TEST(FloatFormat, ShowsNumbersAndMoney)
{
    FloatFormat standard(601);
    FloatFormat money(602);
    FloatFormat twoComma(601, settingsOf({intItem(100, 2), flagItem(97), intItem(91, 1)}));
    FloatFormat twoNoInteger(601, settingsOf({intItem(100, 2), flagItem(97), flagItem(53)}));
    FloatFormat twoNoFraction(601, settingsOf({intItem(100, 2), flagItem(50)}));
    FloatFormat grouped(601, settingsOf({intItem(100, 2), flagItem(96)}));
    FloatFormat whole(601, settingsOf({intItem(100, 0)}));
    FloatFormat threeDigits(601, settingsOf({intItem(100, 3)}));
    // Money ignores the flags that a number format takes from its settings.
    FloatFormat moneyFlags(602, settingsOf({flagItem(50), flagItem(53), intItem(91, 1)}));
    FloatFormat other(603);
    struct Case {
        FloatFormat* format;
        double value;
        const char* shown;
    };
    const Case cases[] = {
        {&standard, 0.1, "0.1"},
        {&standard, 1234567, "1234567"},
        {&standard, 1.2345e20, "1.2345E20"},
        {&standard, 1e20, "1.E20"},
        {&standard, 1e15, "1.E15"},
        {&standard, 999999999999999, "999999999999999"},
        {&standard, 3, "3"},
        {&standard, -2.5, "-2.5"},
        {&standard, 123.456, "123.456"},
        {&standard, 1.0 / 3, "0.333333333333333"},
        {&standard, 0.001, "0.001"},
        {&standard, 0, "0"},
        {&standard, -0.0, "0"},
        {&standard, kNaN, "NaN"},
        {&standard, kInf, "INF"},
        {&standard, -kInf, "INF"},
        {&money, 1234.5, "1 234.50"},
        {&money, -0.001, "0.00"},
        {&money, -1234567.891, "-1 234 567.89"},
        {&money, 0, "0.00"},
        {&money, 2.345, "2.35"},
        {&money, 999.999, "1 000.00"},
        {&money, 1e20, "1.E20"},
        {&moneyFlags, 1234.5, "1 234,50"},
        {&twoComma, 3, "3,00"},
        {&twoComma, -3.256, "-3,26"},
        {&twoNoInteger, 3.25, "25"},
        {&twoNoFraction, 3.25, "3"},
        {&grouped, 1234567.891, "1 234 567.89"},
        {&grouped, 1234567, "1 234 567"},
        {&grouped, 123, "123"},
        {&whole, 2.5, "3"},
        {&whole, -2.5, "-3"},
        {&whole, 0.4, "0"},
        // Exponents of two characters get as many zeros as the digit count
        // exceeds their length by, when that is 1 or 2.
        {&threeDigits, 1e20, "1.E020"},
        {&threeDigits, 1.5, "1.5"},
        {&other, 1.5, ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.format->toString(c.value).c_str(), c.shown) << c.value << " by " << c.format->getID();

    EXPECT_STREQ(standard.title().c_str(), "Стандартный");
    EXPECT_STREQ(money.title().c_str(), "Денежный");
    EXPECT_STREQ(other.title().c_str(), "");
    EXPECT_EQ(standard.alignment(), 2);
    EXPECT_EQ(standard.getDataType(), dm::FLOAT);
}

TEST(FloatFormat, ReadsSettings)
{
    FloatFormat plain(601);
    EXPECT_TRUE(plain.showIntegerPart);
    EXPECT_TRUE(plain.showFractionPart);
    EXPECT_EQ(plain.scale, -1);
    EXPECT_FALSE(plain.keepTailZero || plain.thousandSeparator || plain.zeroNotAllowed || plain.lenientParse);
    EXPECT_EQ(plain.decimalPoint, core::DP_DOT);

    FloatFormat all(602, settingsOf({flagItem(50), flagItem(53), textItem(62, "-5"), textItem(63, "1e6"),
                                     flagItem(64), intItem(91, 1), flagItem(96), flagItem(97), intItem(100, 4),
                                     intItem(200, 9)}));
    EXPECT_FALSE(all.showFractionPart);
    EXPECT_FALSE(all.showIntegerPart);
    EXPECT_STREQ(all.minText.c_str(), "-5");
    EXPECT_STREQ(all.maxText.c_str(), "1e6");
    EXPECT_TRUE(all.zeroNotAllowed);
    EXPECT_EQ(all.decimalPoint, core::DP_COMMA);
    EXPECT_TRUE(all.thousandSeparator);
    EXPECT_TRUE(all.keepTailZero);
    EXPECT_EQ(all.scale, 4);

    FloatFormat made(2, true, false);
    EXPECT_EQ(made.getID(), 601);
    EXPECT_EQ(made.scale, 2);
    EXPECT_TRUE(made.keepTailZero);
    EXPECT_STREQ(made.toString(1234).c_str(), "1234.00");
}

namespace {

adt::SharedPtr<dm::UserConstant> constantOf(bool isNull, dm::DataType type, std::initializer_list<double> values)
{
    auto c = adt::makeShared<dm::UserConstant>();
    c->isNull = isNull;
    c->dataType = type;
    for (double v : values) {
        core::TypedValue value;
        value.type = core::VT_DOUBLE;
        value.isNull = false;
        value.number = v;
        c->values.push_back(value);
    }
    return c;
}

adt::SharedPtr<dm::UserConstant> findTestConstant(int key)
{
    switch (key) {
    case 7:
        return constantOf(false, dm::FLOAT, {3.7, 1});
    case -7:
        return constantOf(false, dm::INTEGER, {-2.9});
    case 8:
        return constantOf(true, dm::FLOAT, {5});
    case 9:
        return constantOf(false, dm::NONE, {5});
    case 10:
        return constantOf(false, dm::FLOAT, {});
    default:
        return adt::SharedPtr<dm::UserConstant>();
    }
}

class DigitsConstantTest : public ::testing::Test {
protected:
    void SetUp() override { previous = core::installDataScriptServices(&testConstants); }
    void TearDown() override { core::installDataScriptServices(previous); }
    static constexpr core::DataScriptServices testConstants{.findUserConstant = findTestConstant};
    const core::DataScriptServices* previous = nullptr;
};

} // namespace

TEST_F(DigitsConstantTest, AUserConstantSuppliesTheDigitCount)
{
    struct Case {
        int key;
        int32_t scale;
    };
    // The scale of the settings is 1; a usable constant replaces it by its
    // first value truncated toward zero.
    const Case cases[] = {{7, 3}, {-7, -2}, {8, 1}, {9, 1}, {10, 1}, {11, 1}};
    for (const Case& c : cases) {
        FloatFormat f(601, settingsOf({intItem(100, 1), intItem(95, c.key)}));
        EXPECT_EQ(f.digitsConstantId, c.key);
        EXPECT_EQ(f.scale, c.scale) << c.key;
    }
    EXPECT_STREQ(FloatFormat(601, settingsOf({intItem(95, 7)})).toString(2.5).c_str(), "2.5");
}

TEST(FloatFormat, ReadsTypedText)
{
    FloatFormat plain(601);
    FloatFormat two(601, settingsOf({intItem(100, 2)}));
    FloatFormat noZero(601, settingsOf({flagItem(64)}));
    FloatFormat limited(601, settingsOf({textItem(62, "10"), textItem(63, "100")}));
    FloatFormat badLimits(601, settingsOf({textItem(62, "abc"), textItem(63, "1e999")}));
    FloatFormat zeroLimit(601, settingsOf({textItem(62, "0")}));
    FloatFormat lenient(601);
    lenient.lenientParse = true;
    struct Case {
        const FloatFormat* format;
        const char* text;
        int kind;
        double number;
    };
    const Case cases[] = {
        {&plain, "1 234,5", dm::DefaultValue::Number, 1234.5},
        {&plain, "-0.25", dm::DefaultValue::Number, -0.25},
        {&plain, "12abc", dm::DefaultValue::Number, 12},
        {&plain, "", dm::DefaultValue::Null, 0},
        {&plain, "abc", dm::DefaultValue::Null, 0},
        {&plain, "0", dm::DefaultValue::Number, 0},
        {&two, "2.345", dm::DefaultValue::Number, 2.35},
        {&limited, "10", dm::DefaultValue::Number, 10},
        {&limited, "100", dm::DefaultValue::Number, 100},
        {&badLimits, "5", dm::DefaultValue::Number, 5},
        {&zeroLimit, "0", dm::DefaultValue::Number, 0},
        {&lenient, "1,5e3", dm::DefaultValue::Number, 1500},
        {&lenient, "$ 12.50", dm::DefaultValue::Number, 12.5},
        {&lenient, "abc", dm::DefaultValue::Invalid, 0},
        {&lenient, "1.2.3", dm::DefaultValue::Invalid, 0},
        {&lenient, "", dm::DefaultValue::Null, 0},
    };
    for (const Case& c : cases) {
        dm::DefaultValue v;
        c.format->fromString(adt::LongString(c.text), v);
        EXPECT_EQ(v.kind, c.kind) << c.text;
        if (c.kind == dm::DefaultValue::Number) {
            EXPECT_DOUBLE_EQ(v.number, c.number) << c.text;
        }
    }

    struct Refusal {
        const FloatFormat* format;
        const char* text;
        const char* message;
    };
    const Refusal refusals[] = {
        {&noZero, "0", "Нулевое значение не допустимо"},
        {&noZero, "0,0", "Нулевое значение не допустимо"},
        {&limited, "5", "Значение меньше установленного ограничения 10"},
        {&limited, "100.5", "Значение превышает установленное ограничение 100"},
        {&zeroLimit, "-1", "Значение меньше установленного ограничения 0"},
        {&plain, "1e999", "Введенное значение не соответствует типу данных"},
        {&plain, "nan", "Введенное значение не соответствует типу данных"},
    };
    for (const Refusal& r : refusals) {
        dm::DefaultValue v;
        EXPECT_EQ(vuro_test::thrownText([&] { r.format->fromString(adt::LongString(r.text), v); }), r.message) << r.text;
    }
}

TEST(FloatFormat, StoresInRowsAndReformatsTypedText)
{
    FloatFormat money(602);
    auto row = vuro_test::makeRow();
    money.fromString(adt::LongString("1 234,5"), 0, row);
    EXPECT_EQ(row->fields[0].lastSet, "number");
    EXPECT_EQ(row->fields[0].number, 1234.5);
    money.fromString(adt::LongString(""), 1, row);
    EXPECT_EQ(row->fields[1].lastSet, "null");
    FloatFormat lenient(601);
    lenient.lenientParse = true;
    EXPECT_EQ(vuro_test::thrownText([&] { lenient.fromString(adt::LongString("x"), 2, row); }),
              "Введенное значение не соответствует типу данных");
    EXPECT_EQ(row->fields[2].lastSet, "");

    FloatFormat noZero(602, settingsOf({flagItem(64)}));
    struct Case {
        FloatFormat* format;
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {
        {&money, "1234,5", "1 234.50"}, {&money, "", ""},   {&money, "abc", ""},
        {&noZero, "0", "0"},            {&noZero, "7", "7.00"},
    };
    for (const Case& c : cases) {
        adt::LongString text(c.typed);
        c.format->formatString(text);
        EXPECT_STREQ(text.c_str(), c.shown) << c.typed;
    }
}

TEST(FormatNumber, GroupsPointsAndSigns)
{
    struct Case {
        const char* digits;
        int n;
        bool negative, keepTailZero, thousands, showInteger, showFraction;
        core::DecimalPoint point;
        const char* shown;
    };
    const Case cases[] = {
        {"1234567", 7, false, false, true, true, true, core::DP_DOT, "1 234 567"},
        {"12345", 3, false, false, false, true, true, core::DP_DOT, "123.45"},
        {"12300", 3, false, false, false, true, true, core::DP_DOT, "123"},
        {"12300", 3, false, true, false, true, true, core::DP_COMMA, "123,00"},
        {"1234", 4, true, false, true, true, true, core::DP_DOT, "-1 234"},
        {"1234", 4, true, false, false, true, true, core::DP_DOT, "-1234"},
        {"123", 3, false, false, true, true, true, core::DP_DOT, "123"},
        {"1234567", 4, true, false, true, true, true, core::DP_DOT, "-1 234.567"},
        {"12345", 3, true, false, false, false, true, core::DP_DOT, "45"},
        {"12345", 3, true, false, false, true, false, core::DP_DOT, "-123"},
        {"123", 3, false, false, false, false, true, core::DP_DOT, ""},
        {"123", 0, true, false, true, true, true, core::DP_DOT, "123"},
        {"", 1, true, false, true, true, true, core::DP_DOT, ""},
        {"1234", 4, false, false, false, true, true, core::DecimalPoint(7), "1234"},
        {"12345", 4, false, false, false, true, true, core::DecimalPoint(7), "1234.5"},
    };
    for (const Case& c : cases) {
        adt::StringBuffer digits;
        digits.Append(c.digits);
        core::formatNumber(digits, c.n, c.negative, c.keepTailZero, c.thousands, c.showInteger, c.showFraction,
                           c.point);
        EXPECT_STREQ(digits.c_str(), c.shown) << c.digits << " n=" << c.n;
    }
}

TEST(NumberHelpers, RoundParseAndLimit)
{
    struct Round {
        double x;
        int place;
        double rounded;
    };
    const Round rounds[] = {
        {2.345, -2, 2.35}, {-2.345, -2, -2.35}, {1234.5, 2, 1200}, {1250, 2, 1300},   {2.5, 0, 3},
        {0.4999999, 0, 1}, {0.4999998, 0, 0},   {1e300, -2, 1e300}, {-1e300, -5, -1e300}, {0.004, -2, 0}, {5e300, 400, 0},
    };
    for (const Round& r : rounds)
        EXPECT_DOUBLE_EQ(core::simpleRoundTo(r.x, r.place), r.rounded) << r.x << " " << r.place;
    EXPECT_TRUE(std::signbit(core::simpleRoundTo(-0.004, -2)));

    struct Parse {
        const char* text;
        bool ok;
        double number;
    };
    const Parse parses[] = {
        {"1,5e3", true, 1500}, {"", true, 0},    {"abc", false, 0}, {"1.2.3", false, 0},
        {"- 12 р.", true, -12}, {"+7", true, 7}, {"1e999", false, 0},
    };
    for (const Parse& p : parses) {
        double out = -1;
        EXPECT_EQ(core::parseStringToDouble(adt::LongString(p.text), out), p.ok) << p.text;
        EXPECT_EQ(out, p.number) << p.text;
    }

    struct Limit {
        const char* text;
        size_t limit;
        bool fits;
        int bytes;
    };
    const Limit limits[] = {
        {"мама", 2, false, 4}, {"мама", 4, true, 8}, {"мама", 5, true, 8}, {"", 3, true, 0},
        {"abc", 5, true, 3},   {"a", 0, false, 0},   {"aё€b", 3, false, 6}, {"\xD0", 2, true, 1},
    };
    for (const Limit& l : limits) {
        int bytes = -1;
        EXPECT_EQ(core::checkCharsLimit(adt::LongString(l.text), l.limit, bytes), l.fits) << l.text;
        EXPECT_EQ(bytes, l.bytes) << l.text;
    }
}

TEST(DefaultIntFormat, ShowsAndReadsWholeNumbers)
{
    core::DefaultIntFormat f;
    struct Shown {
        double value;
        const char* text;
    };
    const Shown shown[] = {{2.5, "3"},   {-2.5, "-3"},     {2.4, "2"},     {-0.4, "0"},
                           {1e10, "10000000000"}, {kNaN, "NaN"}, {kInf, "INF"}, {42, "42"}};
    for (const Shown& s : shown)
        EXPECT_STREQ(f.toString(s.value).c_str(), s.text) << s.value;

    struct Typed {
        const char* text;
        const char* after;
    };
    const Typed typed[] = {{"12abc", "12"}, {" -7", "-7"}, {"", "0"}, {"abc", "0"}, {"2147483648", "0"},
                           {"-2147483648", "-2147483648"}};
    for (const Typed& t : typed) {
        adt::LongString text(t.text);
        f.formatString(text);
        EXPECT_STREQ(text.c_str(), t.after) << t.text;
    }

    struct Read {
        const char* text;
        uint8_t kind;
        int32_t integer;
    };
    const Read reads[] = {
        {"", dm::DefaultValue::Null, 0},
        {"  ", dm::DefaultValue::Null, 0},
        {"-", dm::DefaultValue::Null, 0},
        {" +42x", dm::DefaultValue::Integer, 42},
        {"\t-2147483648", dm::DefaultValue::Integer, INT32_MIN},
        {"2147483647", dm::DefaultValue::Integer, INT32_MAX},
        {"2147483648", dm::DefaultValue::Invalid, 0},
        {"-2147483649", dm::DefaultValue::Invalid, 0},
        {"99999999999999999999999", dm::DefaultValue::Invalid, 0},
    };
    for (const Read& r : reads) {
        dm::DefaultValue v;
        static_cast<const core::BaseFormat&>(f).fromString(adt::LongString(r.text), v);
        EXPECT_EQ(v.kind, r.kind) << r.text;
        if (r.kind == dm::DefaultValue::Integer) {
            EXPECT_EQ(v.integer, r.integer) << r.text;
        }
    }

    auto row = vuro_test::makeRow();
    f.fromString(adt::LongString("15"), 0, row);
    EXPECT_EQ(row->fields[0].lastSet, "int");
    EXPECT_EQ(row->fields[0].number, 15);
    f.fromString(adt::LongString("x"), 1, row);
    EXPECT_EQ(row->fields[1].lastSet, "null");
    EXPECT_EQ(vuro_test::thrownText([&] { f.fromString(adt::LongString("9999999999"), 2, row); }),
              "Введенное значение не соответствует типу данных");
    EXPECT_EQ(f.alignment(), 2);
    EXPECT_EQ(f.getDataType(), dm::INTEGER);
}

TEST(FloatFormat, MoneyDigitsAgreeWithPrintfOfTheRoundedValue)
{
    // printf writes the exact digits of the rounded double; up to 15
    // significant digits the format must show the same ones.
    FloatFormat money(602);
    FloatFormat four(601, settingsOf({intItem(100, 4), flagItem(97)}));
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> magnitude(-12, 15);
    std::uniform_real_distribution<double> mantissa(-10, 10);
    for (int i = 0; i < 20000; ++i) {
        const double x = mantissa(random) * std::pow(10.0, magnitude(random));
        for (auto [format, digits] : {std::pair{&money, 2}, std::pair{&four, 4}}) {
            const double r = core::simpleRoundTo(x, -digits);
            char expected[400];
            snprintf(expected, sizeof expected, "%.*f", digits, r == 0 ? 0.0 : r);
            // Beyond 15 significant digits the format cuts on purpose.
            std::string significant;
            for (const char* p = expected; *p; ++p)
                if (*p >= '0' && *p <= '9' && (*p != '0' || !significant.empty()))
                    significant += *p;
            if (significant.size() > 15)
                continue;
            std::string shown = format->toString(x).c_str();
            shown.erase(std::remove(shown.begin(), shown.end(), ' '), shown.end());
            EXPECT_EQ(shown, expected) << x;
        }
    }
}
