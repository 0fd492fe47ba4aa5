// The script object "Decimal": exact arithmetic on script decimals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "js_test_support.h"
#include "support/assert_text.h"
#include "thinclient/core/dialog_services.h"
#include "thinclient/js/pkg_decimal.h"

namespace {

std::vector<std::string> shownErrors;

void recordError(const char* text, const char* detail, bool)
{
    shownErrors.push_back(std::string(text) + "|" + detail);
}

const core::DialogServices recordingDialogs{.errorDialog = recordError};

class PkgDecimalTest : public vuro_test::JsTest {
protected:
    void SetUp() override
    {
        JsTest::SetUp();
        shownErrors.clear();
        previous = core::installDialogServices(&recordingDialogs);
        initPkgDecimal(ctx);
    }
    void TearDown() override
    {
        core::installDialogServices(previous);
        JsTest::TearDown();
    }
    const core::DialogServices* previous = nullptr;
};

struct Case {
    const char* code;
    const char* expected;
};

TEST_F(PkgDecimalTest, ScriptCases)
{
    const Case cases[] = {
        // Doubles go through their shortest text, decimals never lose digits.
        {"Decimal('0.1').add(0.2).toString()", "0.3"},
        {"Decimal(0.1).add(new Decimal('0.2')).toString()", "0.3"},
        {"String(Decimal('0.1').add(0.2))", "0.3"},
        {"Decimal('12345678901234567890.12').add('0.01').toString()", "12345678901234567890.13"},
        {"Decimal().toString()", "0"},
        {"new Decimal().toString()", "0"},
        {"Decimal(null).toString()", "0"},
        {"Decimal(true).toString()", "NaN"},
        {"Decimal('abc').toString()", "NaN"},
        // The package functions.
        {"Decimal.add(1, null, '2').toString()", "3"},
        {"Decimal.add().toString()", "0"},
        {"Decimal.sub().toString()", "0"},
        {"Decimal.sub(10, 1, '2').toString()", "7"},
        {"Decimal.sub(10, null).toString()", "10"},
        // Members with their capitalised aliases.
        {"var d = Decimal('10'); d.sub(1, 2).toString() + ',' + d", "7,10"},
        {"Decimal('1.5').Mul(2, 3).toString()", "3"},
        {"Decimal('1.5').mul().toString()", "1.5"},
        {"Decimal('1').div(4).toString()", "0.25"},
        {"Decimal('1').div(0).toString()", "NaN"},
        {"Decimal('7').div().toString()", "7"},
        // The context rounds halves up.
        {"Decimal('2.345').round(-2).toString()", "2.35"},
        {"Decimal('2.344').round(-2).toString()", "2.34"},
        {"Decimal('-2.345').round(-2).toString()", "-2.35"},
        {"Decimal('2.5').round().toString()", "3"},
        {"Decimal('2.4').round().toString()", "2"},
        {"Decimal('3.5').round(0).toString()", "4"},
        {"Decimal('2.50').toNumber() + 1", "3.5"},
        {"String(Decimal('0').equals())", "true"},
        {"String(Decimal('0.1').equals())", "false"},
        {"String(Decimal('0.10').Equals(0.1))", "true"},
        {"String(Decimal('0.1').equals('0.2'))", "false"},
        {"var e = Decimal('1'); e.assign('2.5') === e && e.toString()", "2.5"},
        {"var f = Decimal('1'); f.assign(); f.toString()", "1"},
        {"var g = Decimal('1'); g.dec(0.5).toString()", "0.5"},
        {"Decimal('4') * 2", "8"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(c.code), c.expected) << c.code;
    EXPECT_TRUE(shownErrors.empty());
}

TEST_F(PkgDecimalTest, IncChangesItselfAddMakesANewObject)
{
    EXPECT_EQ(run("var d = Decimal('1.5'); var r = d.inc(); (r === d) + ' ' + d"), "true 2.5");
    EXPECT_EQ(run("var s = d.Inc('0.25'); (s === d) + ' ' + d"), "true 2.75");
    EXPECT_EQ(run("var a = d.add(1); (a === d) + ' ' + a + ' ' + d"), "false 3.75 2.75");
}

TEST_F(PkgDecimalTest, NaNOrUndefinedShowsTheErrorBoxAndGivesNoDecimal)
{
    EXPECT_EQ(run("typeof Decimal(NaN)"), "undefined");
    EXPECT_EQ(run("typeof Decimal(undefined)"), "undefined");
    EXPECT_EQ(run("typeof new Decimal(NaN).add"), "undefined") << "the default new object has no members";
    ASSERT_EQ(shownErrors.size(), 3u);
    EXPECT_EQ(shownErrors[0], "Error: Переданное число NaN|");
}

TEST_F(PkgDecimalTest, DecimalsAreFreedWithTheirProxies)
{
    EXPECT_EQ(run("for (var i = 0; i < 100; i++) Decimal(i).add(1); 'done'"), "done");
    collect();
    // The sanitizer run turns a decimal kept alive into a leak report.
}

TEST_F(PkgDecimalTest, NoContextFailsTheAssertion)
{
    EXPECT_EQ(vuro_test::assertText([] { initPkgDecimal(nullptr); }), "ASSERT: ctx != nullptr");
}

} // namespace
