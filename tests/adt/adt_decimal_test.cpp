#include "adt/adt_decimal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "adt/adt_string.h"
#include "adt/adt_string_buffer.h"
#include "adt/adt_string_view.h"
#include "support/temp_dir.h"

namespace {

using adt::Decimal;
using adt::DecimalContext;
using adt::DecimalNumber;
using adt::DecimalRounding;

std::string plainText(const Decimal& d)
{
    adt::LongString out;
    d.toString(out);
    return out.c_str();
}

std::string sciText(const DecimalNumber& n)
{
    adt::StringBuffer buffer;
    adt::decimal::toSciString(n, buffer);
    return adt::LongString(buffer).c_str();
}

DecimalRounding roundingOf(const std::string& code)
{
    static const struct {
        const char* code;
        DecimalRounding mode;
    } modes[] = {
        {"hu", DecimalRounding::HalfUp}, {"he", DecimalRounding::HalfEven}, {"hd", DecimalRounding::HalfDown},
        {"c", DecimalRounding::Ceiling}, {"f", DecimalRounding::Floor},     {"u", DecimalRounding::Up},
        {"d", DecimalRounding::Down},    {"05", DecimalRounding::ZeroFiveUp},
    };
    for (const auto& m : modes)
        if (code == m.code)
            return m.mode;
    ADD_FAILURE() << "unknown rounding " << code;
    return DecimalRounding::HalfUp;
}

// One case through the arithmetic, answered as the oracle answers it.
std::string evaluate(const std::string& op, const std::string& rounding, int digits, const std::string& a,
                     const std::string& b)
{
    DecimalContext context;
    context.digits = digits;
    context.round = roundingOf(rounding);
    DecimalNumber x, y, r;
    adt::decimal::fromString(x, adt::StringView(a.data(), a.size()), context);
    if (!b.empty())
        adt::decimal::fromString(y, adt::StringView(b.data(), b.size()), context);
    if (op == "parse") {
        r = x;
    } else if (op == "plain") {
        adt::StringBuffer buffer;
        Decimal::DecToStr(x, context, buffer);
        return adt::LongString(buffer).c_str();
    } else if (op == "reduce") {
        adt::decimal::reduce(r, x, context);
    } else if (op == "add") {
        adt::decimal::add(r, x, y, context);
    } else if (op == "sub") {
        adt::decimal::subtract(r, x, y, context);
    } else if (op == "mul") {
        adt::decimal::multiply(r, x, y, context);
    } else if (op == "div") {
        adt::decimal::divide(r, x, y, context);
    } else if (op == "rescale") {
        adt::decimal::rescale(r, x, y, context);
    } else if (op == "compare") {
        adt::decimal::compare(r, x, y, context);
    } else {
        ADD_FAILURE() << "unknown op " << op;
    }
    return sciText(r);
}

struct OracleCase {
    const char* op;
    const char* rounding;
    int digits;
    const char* a;
    const char* b;
    const char* expected;
};

const OracleCase oracleCases[] = {
#include "adt_decimal_cases.inc"
};

TEST(DecimalOracle, GeneratedTableMatchesPythonDecimal)
{
    int failures = 0;
    for (const OracleCase& c : oracleCases) {
        std::string got = evaluate(c.op, c.rounding, c.digits, c.a, c.b);
        if (got != c.expected && ++failures <= 20)
            ADD_FAILURE() << c.op << " " << c.rounding << " " << c.digits << " [" << c.a << "] [" << c.b
                          << "]: expected " << c.expected << ", got " << got;
    }
    EXPECT_EQ(0, failures);
}

// Operands shaped to reach the corners: long runs of 9s, exact halves,
// exponents at the limits, more digits than the precision.
std::string randomOperand(std::mt19937_64& rng)
{
    std::uniform_real_distribution<double> unit(0, 1);
    if (unit(rng) < 0.03) {
        static const char* specials[] = {"0", "-0", "0.000", "0E+7", "Infinity", "-Infinity", "NaN"};
        return specials[rng() % 7];
    }
    static const int lengths[] = {1, 2, 3, 5, 9, 15, 19, 20, 28, 29, 30, 30, 30, 31, 33, 40};
    int n = lengths[rng() % 16];
    std::string digits;
    if (unit(rng) < 0.1) {
        char d = "95410"[rng() % 5];
        digits.assign(size_t(n), d);
        if (d == '0')
            digits[0] = '1';
    } else {
        for (int i = 0; i < n; ++i)
            digits += char('0' + rng() % 10);
    }
    if (n > 2 && unit(rng) < 0.15)
        digits.replace(digits.size() - 2, 2, "50");
    static const long long exponents[] = {0,  0,  -1, -2,  -5,  -15,       -29,        -30,       3,
                                          12, 30, -60, 60, 999999960, -999999990, 999999999, -1000000020};
    long long e = exponents[rng() % 17];
    if (std::llabs(e) < 100)
        e += (long long)(rng() % 7) - 3;
    return (unit(rng) < 0.4 ? "-" : "") + digits + "E" + (e >= 0 ? "+" : "") + std::to_string(e);
}

std::string runOracle(const std::string& casesFile)
{
    std::string command = "python3 " VURO_DECIMAL_ORACLE " eval < '" + casesFile + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return {};
    std::string output;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0)
        output.append(chunk, n);
    if (pclose(pipe) != 0)
        return {};
    return output;
}

// A fresh set of cases on every run, answered live by Python's decimal
// module; VURO_DECIMAL_SEED repeats a run.
TEST(DecimalOracle, RandomCasesMatchPythonDecimal)
{
    if (std::system("python3 -c 'import decimal' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3 with the decimal module is needed as the oracle";
    uint64_t seed = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    if (const char* fixed = std::getenv("VURO_DECIMAL_SEED"))
        seed = std::strtoull(fixed, nullptr, 10);
    SCOPED_TRACE("VURO_DECIMAL_SEED=" + std::to_string(seed));
    std::mt19937_64 rng(seed);

    static const char* ops[] = {"add", "sub", "mul", "div", "rescale", "reduce", "plain", "parse", "compare"};
    static const char* roundings[] = {"hu", "he", "hd", "c", "f", "u", "d", "05"};
    static const int smallDigits[] = {1, 2, 5, 9, 16, 29};
    struct Case {
        std::string op, rounding, a, b;
        int digits;
    };
    std::vector<Case> cases;
    for (int i = 0; i < 20000; ++i) {
        Case c;
        c.op = ops[rng() % 9];
        c.rounding = rng() % 10 < 6 ? "hu" : roundings[rng() % 8];
        c.digits = rng() % 10 < 8 ? 30 : smallDigits[rng() % 6];
        c.a = randomOperand(rng);
        if (c.op == "plain" && c.a.find('E') != std::string::npos)
            // Plain text writes every zero of the exponent: keep it short.
            c.a = c.a.substr(0, c.a.find('E')) + "E" + std::to_string(int(rng() % 81) - 40);
        if (c.op == "rescale")
            c.b = std::to_string(int(rng() % 80) - 60);
        else if (c.op != "reduce" && c.op != "plain" && c.op != "parse")
            c.b = randomOperand(rng);
        if ((c.op == "add" || c.op == "sub") && rng() % 10 < 3)
            c.b = std::string(rng() % 2 ? "-" : "") + "1E" + std::to_string(int(rng() % 76) - 70);
        cases.push_back(c);
    }
    vuro_test::TempDir dir;
    std::string text;
    for (const Case& c : cases)
        text += c.op + "|" + c.rounding + "|" + std::to_string(c.digits) + "|" + c.a + "|" + c.b + "\n";
    std::string file = dir.write("cases.txt", text);
    std::istringstream answers(runOracle(file));

    int failures = 0;
    size_t answered = 0;
    std::string expected;
    for (const Case& c : cases) {
        if (!std::getline(answers, expected))
            break;
        ++answered;
        std::string got = evaluate(c.op, c.rounding, c.digits, c.a, c.b);
        if (got != expected && ++failures <= 20)
            ADD_FAILURE() << c.op << " " << c.rounding << " " << c.digits << " [" << c.a << "] [" << c.b
                          << "]: expected " << expected << ", got " << got;
    }
    EXPECT_EQ(cases.size(), answered) << "the oracle did not answer every case";
    EXPECT_EQ(0, failures);
}

TEST(Decimal, PlainTextHasNoExponentSignOrTrailingZeros)
{
    static const struct {
        const char* text;
        const char* plain;
    } rows[] = {
        {"1.50", "1.5"},       {"1200", "1200"},        {"1E+3", "1000"},    {"-0.050", "-0.05"},
        {"0.00", "0"},         {"-0", "0"},             {"+7", "7"},         {"12.340E-5", "0.0001234"},
        {"-1.5E-1", "-0.15"},  {"0.1E+1", "1"},         {"Infinity", "NaN"}, {"NaN", "NaN"},
        {"abc", "NaN"},        {"1 ", "NaN"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.plain, plainText(Decimal(row.text))) << row.text;

    // Up to a thousand zeros are written out; beyond that a number near the
    // exponent limits would be a gigabyte of text, so it keeps its exponent.
    EXPECT_EQ("1" + std::string(1000, '0'), plainText(Decimal("1E+1000")));
    EXPECT_EQ("0." + std::string(998, '0') + "25", plainText(Decimal("2.5E-999")));
    EXPECT_EQ("1E+1001", plainText(Decimal("1E+1001")));
    EXPECT_EQ("-2.5E-1002", plainText(Decimal("-2.5E-1002")));
    EXPECT_EQ("1E+999999999", plainText(Decimal("1E+999999999")));
}

TEST(Decimal, SpecialValueTests)
{
    Decimal infinity("Infinity"), nan("NaN"), junk("abc"), minus("-Infinity"), one("1"), zero("-0.00");
    EXPECT_TRUE(infinity.isNaN());
    EXPECT_TRUE(nan.isNaN());
    EXPECT_TRUE(junk.isNaN());
    EXPECT_FALSE(one.isNaN());
    EXPECT_TRUE(one.isFinite());
    EXPECT_FALSE(infinity.isFinite());

    EXPECT_FALSE(infinity.testNaN());
    EXPECT_TRUE(nan.testNaN());
    EXPECT_TRUE(junk.testNaN());

    EXPECT_TRUE(infinity.testPlusInfinity());
    EXPECT_FALSE(nan.testPlusInfinity());
    EXPECT_FALSE(junk.testPlusInfinity());
    EXPECT_FALSE(minus.testPlusInfinity());
    EXPECT_TRUE(minus.testMinusInfinity());
    EXPECT_FALSE(infinity.testMinusInfinity());

    EXPECT_TRUE(zero.isZero());
    EXPECT_TRUE(Decimal().isZero());
    EXPECT_FALSE(one.isZero());
    EXPECT_FALSE(nan.isZero());

    EXPECT_TRUE(std::isnan(infinity.toDouble()));
    EXPECT_TRUE(std::isnan(minus.toDouble()));
    EXPECT_FALSE(nan.equals(nan));
    EXPECT_FALSE(one.equals(nan));
    EXPECT_TRUE(infinity.equals(Decimal("Infinity")));
}

TEST(Decimal, NonFiniteDoublesAreSpecialForEveryTest)
{
    const double inf = std::numeric_limits<double>::infinity();
    Decimal plus(inf), minus(-inf), nan(std::numeric_limits<double>::quiet_NaN());
    for (const Decimal* d : {&plus, &minus, &nan}) {
        EXPECT_TRUE(d->isNaN());
        EXPECT_FALSE(d->isFinite());
        EXPECT_TRUE(d->testNaN());
        EXPECT_FALSE(d->isZero());
        EXPECT_EQ("NaN", plainText(*d));
        EXPECT_TRUE(std::isnan(d->toDouble()));
        EXPECT_FALSE(d->equals(*d));
    }
    EXPECT_TRUE(plus.testPlusInfinity());
    EXPECT_TRUE(minus.testMinusInfinity());
    // Arithmetic on them stays NaN.
    Decimal sum("1");
    sum.add(plus);
    EXPECT_TRUE(sum.testNaN());
}

TEST(Decimal, DoublesEnterThroughTheirDecimalText)
{
    Decimal sum(0.1);
    sum.add(Decimal(0.2));
    EXPECT_TRUE(sum.equals(Decimal(0.3)));
    EXPECT_TRUE(sum.equals(0.3));
    EXPECT_EQ("0.3", plainText(sum));
    EXPECT_EQ("-1234.5", plainText(Decimal(-1234.5)));
    // Beyond 1e20 the appender writes 17 significant digits.
    EXPECT_EQ("99999999999999992000000", plainText(Decimal(1e23)));
    EXPECT_DOUBLE_EQ(1e23, Decimal(1e23).toDouble());
    EXPECT_DOUBLE_EQ(-0.000125, Decimal("-1.25E-4").toDouble());
    EXPECT_EQ(std::numeric_limits<double>::max(), Decimal(std::numeric_limits<double>::max()).toDouble());

    Decimal fromDouble("7");
    fromDouble.context.digits = 3;
    EXPECT_EQ("3.14", plainText(fromDouble.fromDouble(3.14159)));
}

TEST(Decimal, HookWritesTheDoubleText)
{
    struct Restore {
        Decimal::DoubleToString saved = Decimal::doubleToDecimalString;
        ~Restore() { Decimal::doubleToDecimalString = saved; }
    } restore;
    Decimal::doubleToDecimalString = [](double, adt::LongString& out) { out = adt::LongString("42.50"); };
    EXPECT_EQ("42.5", plainText(Decimal(1.0)));
    EXPECT_TRUE(Decimal("42.5").equals(7.0));
}

TEST(Decimal, RoundKeepsTheExponentOfTheArgument)
{
    static const struct {
        const char* value;
        double exponent;
        const char* plain;
    } rows[] = {
        {"2.345", -2, "2.35"}, {"-2.345", -2, "-2.35"}, {"2.344", -2, "2.34"},
        {"2.5", 0, "3"},       {"-2.5", 0, "-3"},       {"1249", 2, "1200"},
        {"0.004", -2, "0"},    {"7", -3, "7"},
    };
    for (const auto& row : rows) {
        Decimal d(row.value);
        d.round(Decimal(row.exponent));
        EXPECT_EQ(row.plain, plainText(d)) << row.value;
        EXPECT_EQ(int(row.exponent), d.number.exponent) << row.value;
    }
    Decimal tooLong("123456789012345678901234567890");
    EXPECT_TRUE(tooLong.round(Decimal(-1.0)).testNaN());
    Decimal notInteger("1.25");
    EXPECT_TRUE(notInteger.round(Decimal("0.5")).testNaN());
}

TEST(Decimal, ArithmeticInPlaceWithThisContext)
{
    Decimal third("1");
    third.div(Decimal("3"));
    EXPECT_EQ("0.333333333333333333333333333333", plainText(third));
    EXPECT_EQ(-30, third.number.exponent);
    EXPECT_EQ("0.333333333333333333333333333333", sciText(third.number));

    Decimal a("10.25");
    a.sub(Decimal("0.25")).mul(Decimal("3")).add(Decimal("-0.5"));
    EXPECT_EQ("29.5", plainText(a));
    a.div(Decimal("0"));
    EXPECT_TRUE(a.testPlusInfinity());

    Decimal coarse;
    coarse.context.digits = 4;
    coarse.fromString("1");
    coarse.div(Decimal("3"));
    EXPECT_EQ("0.3333", plainText(coarse));

    Decimal self("1.5");
    self.mul(self);
    EXPECT_EQ("2.25", plainText(self));
}

TEST(Decimal, CopyTakesTheNumberAndNotTheContext)
{
    Decimal coarse;
    coarse.context.digits = 2;
    coarse.fromString("1.234");
    EXPECT_EQ("1.2", plainText(coarse));

    Decimal copy(coarse);
    EXPECT_EQ(30, copy.context.digits);
    copy.div(Decimal("3"));
    EXPECT_EQ("0.4", plainText(copy));

    Decimal fine("5");
    fine = coarse;
    EXPECT_EQ(30, fine.context.digits);
    EXPECT_EQ("1.2", plainText(fine));
    coarse = Decimal("9.876");
    EXPECT_EQ(2, coarse.context.digits);
    EXPECT_EQ(9876u, uint64_t(coarse.number.coefficient));
    // Written through its own two-digit context.
    EXPECT_EQ("9.9", plainText(coarse));
}

TEST(Decimal, EqualsComparesValuesNotRepresentations)
{
    EXPECT_TRUE(Decimal("1.50").equals(Decimal("1.5")));
    EXPECT_TRUE(Decimal("0").equals(Decimal("-0.000")));
    EXPECT_TRUE(Decimal("1E+3").equals(1000.0));
    EXPECT_FALSE(Decimal("1.0000000000000000000000000001").equals(Decimal("1")));
    EXPECT_FALSE(Decimal("-2").equals(Decimal("2")));
}

} // namespace
