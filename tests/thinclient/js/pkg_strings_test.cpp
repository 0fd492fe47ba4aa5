// The script object "Strings": format strings, number patterns, number texts,
// text functions and numbers in words, as scripts call them.
#include <gtest/gtest.h>

#include <string>

#include "js_test_support.h"
#include "support/assert_text.h"
#include "thinclient/js/pkg_strings.h"
#include "thinclient/js/script_utils.h"

namespace {

struct Case {
    const char* code;
    const char* expected;
};

class PkgStringsTest : public vuro_test::JsTest {
protected:
    void SetUp() override
    {
        JsTest::SetUp();
        initPkgStrings(ctx);
    }
    void check(std::initializer_list<Case> cases)
    {
        for (const Case& c : cases)
            EXPECT_EQ(run(c.code), c.expected) << c.code;
    }
};

TEST_F(PkgStringsTest, FormatDirectives)
{
    check({
        {"Strings.format('')", ""},
        {"Strings.format('100%%')", "100%"},
        {"Strings.format('%%a%%')", "%a%"},
        {"Strings.format('abc%')", "abc"},
        {"Strings.format('a%5')", "a"},
        {"Strings.format('x% d', 1)", "x"},
        {"Strings.format('a%.', 1)", "a"},
        {"Strings.format('%1:s %0:s', 'a', 'b')", "b a"},
        {"Strings.format('%s %:s', 'a')", "a a"},
        {"Strings.format('%*d', 5, 42)", "   42"},
        {"Strings.format('%*d|', -5, 42)", "42|"},
        {"Strings.format('%.*f', 3, 2)", "2.000"},
        {"Strings.Format('%d-%D', 7, 8)", "7-8"},
        {"Strings.format('Привет, %s!', 'мир')", "Привет, мир!"},
    });
}

TEST_F(PkgStringsTest, FormatIntegersAndTexts)
{
    check({
        {"Strings.format('%x', 255)", "FF"},
        {"Strings.format('%x', -1)", "FFFFFFFF"},
        {"Strings.format('%x', 0)", "0"},
        {"Strings.format('%u', -1)", "4294967295"},
        {"Strings.format('%d', 3.99)", "3"},
        {"Strings.format('%d', -3.99)", "-3"},
        {"Strings.format('%d', 1e10)", "-2147483648"},
        {"Strings.format('%x', 1e10)", "80000000"},
        {"Strings.format('%d', '12abc')", "12"},
        {"Strings.format('%d', true)", "1"},
        {"Strings.format('%d', null)", "0"},
        {"Strings.format('%6.3d', -5)", "-00005"},
        {"Strings.format('%6d', -5)", "    -5"},
        {"Strings.format('%-6d|', 42)", "42|"},
        {"Strings.format('%.4x', 255)", "00FF"},
        {"Strings.format('%5s', 'ab')", "   ab"},
        {"Strings.format('%.2s', 'abc')", "ab"},
        {"Strings.format('%.10s', 'abc')", "abc"},
        {"Strings.format('%5s|', '')", "|"},
        {"Strings.format('%5.1s', 'абв')", "    а"},
        {"Strings.format('%s', 12.5)", "12.5"},
    });
}

TEST_F(PkgStringsTest, FormatFloats)
{
    check({
        {"Strings.format('%.2f', 3.14159)", "3.14"},
        {"Strings.format('%f', 2)", "2.00"},
        {"Strings.format('%.0f', -0.4)", "-0"},
        {"Strings.format('%.0f', 2.5)", "2"},
        {"Strings.format('%.2f', 0.125)", "0.12"},
        {"Strings.format('%.3f', 0.0004)", "0.000"},
        {"Strings.format('%.3f', 0.0005)", "0.001"},
        {"Strings.format('%.4f', 0.0123)", "0.0123"},
        {"Strings.format('%8.2f|%-8.2f|', 1.5, 1.5)", "    1.50|1.50    |"},
        {"Strings.format('%n', 1234567.891)", "1 234 567.89"},
        {"Strings.format('%.0m', -1234)", "-1 234"},
        {"Strings.format('%e', 1234.5)", "1.23450000000000E+003"},
        {"Strings.format('%.3e', 0.5)", "5.00E-001"},
        {"Strings.format('%.1e', 12)", "1E+001"},
        {"Strings.format('%10.1e', 12)", "    1E+001"},
        {"Strings.format('%-10.2e|', -12)", "-1.2E+001 |"},
        {"Strings.format('%g', 1234.5)", "1234.5"},
        {"Strings.format('%g', 12345)", "12345"},
        {"Strings.format('%g', 100)", "100.00"},
        {"Strings.format('%g', 0)", "0.00"},
        {"Strings.format('%g', 0.00001)", "1E-005"},
        {"Strings.format('%g', 0.25)", "0.25"},
        {"Strings.format('%.5g', 1e20)", "1.0000E020"},
        {"Strings.format('%.3g', 2.5)", "2.500"},
        {"Strings.format('%f', 0/0)", "NAN"},
    });
}

TEST_F(PkgStringsTest, FormatFailuresNameTheWholeFormat)
{
    check({
        {"Strings.format()", "error: Недостаточно аргументов"},
        {"Strings.format('%d')", "error: 'No argument for format  '%d'"},
        {"Strings.format('%q', 1)", "error: Format '%q' invalid or incompatible with argument"},
        {"Strings.format('%q')", "error: 'No argument for format  '%q'"},
        {"Strings.format('%*d', 'x', 1)", "error: Format '%*d' invalid or incompatible with argument"},
        {"Strings.format('%*d', 5)", "error: 'No argument for format  '%*d'"},
        {"Strings.format('a %d %d', 1)", "error: 'No argument for format  'a %d %d'"},
    });
}

TEST_F(PkgStringsTest, NumberPatterns)
{
    check({
        {"Strings.formatFloat('#,##0.00', 1234567.555)", "1 234 567.55"},
        {"Strings.formatFloat('#,##0.00', 5)", "5.00"},
        {"Strings.formatFloat('#,##0.00', 1234567.5)", "1 234 567.50"},
        {"Strings.formatFloat('0.00;;0', 0)", "0"},
        {"Strings.formatFloat('0.00;;0', -1)", "-1.00"},
        {"Strings.formatFloat('0.00;(0.00)', -5)", "-(5.00)"},
        {"Strings.formatFloat(\"'Итого: '0\", 7)", "Итого: 7"},
        {"Strings.formatFloat('#,##0', 1234567)", "1 234 567"},
        {"Strings.formatFloat('0 руб.', 5)", "5 руб"},
        {"Strings.formatFloat(\"0 'руб.'\", 5)", "5 руб."},
        {"Strings.formatFloat('.00', 12.5)", "12.50"},
        {"Strings.formatFloat('руб.00', 12.5)", "руб12.50"},
        {"Strings.formatFloat('$#0.00', -5)", "-$5.00"},
        {"Strings.formatFloat('0.00', -0.001)", "-0.00"},
        {"Strings.formatFloat('000', 7)", "007"},
        {"Strings.formatFloat('#', 1234)", "1234"},
        {"Strings.formatFloat('0.##', 1.5)", "1.5"},
        {"Strings.formatFloat('0.##', 1)", "1"},
        {"Strings.formatFloat('0.00##', 1.23456)", "1.2346"},
        {"Strings.formatFloat('0.00##', 1.2)", "1.20"},
        {"Strings.formatFloat('0.00;-0.00;\"нет\"', 0)", "нет"},
        {"Strings.formatFloat('0.00E+00', 1234.5)", "1.23E+03"},
        {"Strings.formatFloat('0.0E-0', 0.00126)", "1.3E-3"},
        {"Strings.formatFloat('0.0E-0', 12600)", "1.3E4"},
        {"Strings.formatFloat('#,##0.00', 0/0)", "NAN"},
        {"Strings.formatFloat('#,##0.00', -1/0)", "-INF"},
    });
}

TEST_F(PkgStringsTest, NumberTexts)
{
    check({
        {"Strings.floatToStrF(3.14159, 3, 2)", "3.14"},
        {"Strings.floatToStrF(3.14159, 2, 4)", "3.1000"},
        {"Strings.floatToStrF(123456, 2, 2)", "1.2E05"},
        {"Strings.floatToStrF(-2.5, 5, 1)", "-2.5"},
        {"Strings.floatToStrF(0.05, 5, 3)", "0.050"},
        {"Strings.floatToStrF(12, 5, 0)", "12"},
        {"Strings.floatToStrF(1, 2, 'x')", "0.000000000000000000"},
        {"Strings.floatToStrF('x', 2, 2)", "0.000000000000000000"},
        {"Strings.floatToStrF(1, 0/0, 2)", "0.000000000000000000"},
        {"Strings.floatToFixed(0.1)", "0.1"},
        {"Strings.floatToFixed(-2.50)", "2.5"},
        {"Strings.floatToFixed(null)", "0"},
        {"Strings.floatToFixed(1e-20)", "0"},
        {"Strings.floatToFixed(0.000123)", "0.000123"},
        {"String(Strings.floatToFixed(0/0))", "NaN"},
        {"Strings.separateThousands(1234567.891)", "1 234 567.891"},
        {"Strings.separateThousands(0)", "0"},
        {"Strings.separateThousands(1e-20)", "0"},
        {"Strings.separateThousands(-1000)", "-1 000"},
        {"Strings.separateThousands(123)", "123"},
        {"typeof Strings.separateThousands()", "undefined"},
        {"String(Strings.separateThousands('1x'))", "NaN"},
        {"Strings.getCurrencyValue(1234.5)", "1 234 руб. 50 коп."},
        {"Strings.getCurrencyValue(-12.34)", "-12 руб. -34 коп."},
        {"Strings.getCurrencyValue(-0.05)", "0 руб. -5 коп."},
        {"Strings.getCurrencyValue(7)", "7 руб. 00 коп."},
        {"Strings.getCurrencyValue('abc')", "NAN руб. -9223372036854775808 коп."},
        {"typeof Strings.getCurrencyValue()", "undefined"},
    });
}

TEST_F(PkgStringsTest, TextFunctions)
{
    check({
        {"Strings.trimAll('  \\tабв  ')", "абв"},
        {"Strings.trimLeft(' а ')", "а "},
        {"Strings.trimRight(' а \\r\\n')", " а"},
        {"Strings.trimAll(5)", "5"},
        {"Strings.trimAll(null)", ""},
        {"Strings.left('абвгд', 2)", "аб"},
        {"Strings.right('абвгд', 2)", "гд"},
        {"Strings.left('abc', 10)", "abc"},
        {"Strings.left('abc', -1)", "abc"},
        {"Strings.right('abc', -1)", ""},
        {"Strings.left('abc', 'x')", "abc"},
        {"Strings.left('abc', 0)", ""},
        {"Strings.left('abc')", ""},
        {"Strings.left('abc', '2')", "ab"},
        {"Strings.replace('a-b-c', '-', '+')", "a+b+c"},
        {"Strings.replace('aaa', 'aa', 'b')", "ba"},
        {"Strings.replace('abc', 'b')", "ac"},
        {"Strings.replace('abc', null, 'x')", "abc"},
        {"Strings.replace('abc', '', 'x')", "abc"},
        {"Strings.upper('abcабвё')", "ABCАБВЁ"},
        {"Strings.lower('ABCАБВЁ')", "abcабвё"},
        {"Strings.padL('7', 3, '0')", "007"},
        {"Strings.padR('ab', 4) + '|'", "ab  |"},
        {"Strings.padL('абв', 2, '-')", "абв"},
        {"Strings.padL('x', 3, 'ёж')", "ёёx"},
        {"Strings.padL('', 2, '*')", "**"},
        {"Strings.padL(null, 2, '*')", ""},
        {"Strings.chr(65)", "A"},
        {"Strings.chr(192)", "А"},
        {"Strings.chr(-1)", "я"},
        {"Strings.chr(256)", ""},
        {"Strings.chr('65')", "A"},
        {"Strings.chr('6x')", ""},
        {"Strings.chr(true)", "\x01"},
        {"Strings.chr(null)", ""},
        {"Strings.asc('A')", "65"},
        {"Strings.asc('Я')", "223"},
        {"typeof Strings.asc('')", "undefined"},
        {"Strings.asc(5)", "error: TypeError: string required, found 5 (stack index 0)"},
        {"Strings.uchr(65)", ""},
        {"Strings.ValueEngSpelledOut(1)", ""},
    });
}

TEST_F(PkgStringsTest, NumbersInWords)
{
    check({
        {"Strings.getNounForNumber(21, 'рубль', 'рубля', 'рублей')", "рубль"},
        {"Strings.getNounForNumber(11, 'рубль', 'рубля', 'рублей')", "рублей"},
        {"Strings.getNounForNumber(3, 'рубль', 'рубля', 'рублей')", "рубля"},
        {"Strings.getNounForNumber(1.5, 'рубль', 'рубля', 'рублей')", "рубля"},
        {"Strings.getNounForNumber(0, 'рубль', 'рубля', 'рублей')", "рублей"},
        {"Strings.getNounForNumber(111, 'рубль', 'рубля', 'рублей')", "рубль"},
        {"Strings.getNounForNumber(112, 'рубль', 'рубля', 'рублей')", "рубля"},
        {"Strings.getNounForNumber(-12, 'рубль', 'рубля', 'рублей')", "рублей"},
        {"Strings.getNounForNumber()", ""},
        {"String(Strings.valueSpelledOut('12'))", "NaN"},
        {"typeof Strings.valueSpelledOut()", "undefined"},
        {"Strings.valueSpelledOut(1e17)", "100000000000000000"},
        {"Strings.numberToSpelledString()", ""},
    });
    // The words themselves come from the core's speller; the package passes
    // digits, flags and the template on.
    EXPECT_EQ(run("Strings.valueSpelledOut(21.5)"), run("Strings.valueSpelledOut(21.5, true, true)"));
    EXPECT_NE(run("Strings.valueSpelledOut(21.5)"), run("Strings.valueSpelledOut(21.5, '0')"));
    EXPECT_EQ(run("Strings.valueSpelledOut(21.5)"), "Двадцать один рубль 50 копеек");
    run("Strings.setCurrentSpelledOutTemplate('<%sum>')");
    EXPECT_NE(run("Strings.valueSpelledOut(21.5)"), "Двадцать один рубль 50 копеек") << "the template is passed on";
    EXPECT_NE(run("Strings.numberToSpelledString(2)").find("два"), std::string::npos);
}

TEST_F(PkgStringsTest, DecodeUtf8GivesWindows1251Bytes)
{
    ASSERT_TRUE(eval("Strings.decodeUtf8('Яa ё')"));
    duk_size_t n = 0;
    const char* bytes = duk_get_lstring(ctx, -1, &n);
    EXPECT_EQ(std::string(bytes, n), "\xDF" "a \xB8");
}

TEST_F(PkgStringsTest, TemplateIsSharedAcrossContexts)
{
    EXPECT_EQ(run("Strings.getCurrentSpelledOutTemplate()"), "");
    run("Strings.setCurrentSpelledOutTemplate('%sum')");
    duk_context* other = dukCreateHeap();
    initPkgStrings(other);
    ASSERT_EQ(duk_peval_string(other, "Strings.GetCurrentSpelledOutTemplate()"), 0);
    EXPECT_STREQ(duk_get_string(other, -1), "%sum");
    duk_destroy_heap(other);
}

TEST(PkgStringsNative, ParseDoubleRules)
{
    struct Row {
        const char* code;
        bool result;
        bool invalid;
        double value;
    } rows[] = {
        {"undefined", false, false, 0}, {"null", false, false, 0},  {"0/0", false, true, 0},
        {"12", true, false, 12},        {"true", true, false, 1},   {"''", false, false, 0},
        {"'12'", true, false, 12},      {"'0'", false, false, 0},   {"'-'", false, false, 0},
        {"'-1.5'", true, false, -1.5},  {"'12abc'", true, true, 12}, {"' 5'", false, true, 5},
        {"'+5'", false, true, 5},       {"'1e3'", true, true, 1000}, {"'1.2.3'", true, true, 1.2},
        {"({})", false, false, 0},
    };
    duk_context* ctx = dukCreateHeap();
    for (const Row& r : rows) {
        duk_eval_string(ctx, r.code);
        double value = -7;
        bool invalid = true;
        const bool result = parse_double(ctx, -1, value, invalid);
        const bool validText = !invalid;
        EXPECT_EQ(result && validText, r.result && !r.invalid) << r.code;
        EXPECT_EQ(invalid, r.invalid) << r.code;
        EXPECT_DOUBLE_EQ(value, r.value) << r.code;
        duk_pop(ctx);
    }
    duk_destroy_heap(ctx);
}

TEST_F(PkgStringsTest, NoContextFailsTheAssertion)
{
    EXPECT_EQ(vuro_test::assertText([] { initPkgStrings(nullptr); }), "ASSERT: ctx != nullptr");
}

} // namespace
