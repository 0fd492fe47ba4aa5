// The script object "Dates" over the calendar tools: periods, ISO weeks,
// shifting, texts and the intervals across past clock changes. The clock is
// the test's own (local zone UTC), so "now" and script Date objects are fixed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "js_test_support.h"
#include "support/assert_text.h"
#include "support/fake_clock.h"
#include "thinclient/js/pkg_dates.h"
#include "thinclient/js/script_utils.h"
#include "thinclient/tools/date_tools.h"

namespace {

struct Case {
    const char* code;
    const char* expected;
};

class PkgDatesTest : public vuro_test::JsTest {
protected:
    void SetUp() override
    {
        JsTest::SetUp();
        dukResetDateOffsetForTests();
        initPkgDates(ctx);
        // d(y, m, d, h, n, s) builds a day number; t(x) shows a Date or number.
        run("function d(y, m, dd, h, n, s) { return Dates.dateValue(y, m, dd, h || 0, n || 0, s || 0); }"
            "function t(x) { return Dates.toString(x); }");
    }
    void check(std::initializer_list<Case> cases)
    {
        for (const Case& c : cases)
            EXPECT_EQ(run(c.code), c.expected) << c.code;
    }
    vuro_test::FakeClock clock; // 2024-01-15 12:00:00.000, UTC
};

TEST_F(PkgDatesTest, CurrentDateAndTexts)
{
    check({
        {"t(Dates.currentDate())", "15.01.2024"},
        {"Dates.currentDateValue()", "45306"},
        {"t(Dates.CurrentDateTime())", "15.01.2024 12:00:00:000"},
        {"Dates.currentDateTimeValue()", "45306.5"},
        {"t(Dates.currentTime())", "12:00:00:000"},
        {"t(45306.5)", "15.01.2024 12:00:00:000"},
        {"t(0.25)", "06:00:00:000"},
        {"t(45306)", "15.01.2024"},
        {"t(0)", ""},
        {"t(d(2024, 1, 15, 23, 59, 59) + 0.5 / 86400000 * 0.9)", "15.01.2024 23:59:59:000"},
        {"Dates.dateToString(45306.75)", "15.01.2024"},
        {"Dates.dateToString(0.75)", ""},
        {"t(new Date(2024, 0, 15, 8, 30))", "15.01.2024 08:30:00:000"},
        {"Dates.formatDateTime('', 45306.5)", "15.01.2024 12:00"},
        {"Dates.formatDateTime('c', 45306)", "15.01.2024"},
        {"Dates.formatDateTime('dddddd', 45306)", "15 января 2024 г."},
        {"Dates.formatDateTime('dd mmmm yyyy, dddd', 45306)", "15 января 2024, понедельник"},
        {"Dates.formatDateTime('mmmm yy', 45306)", "Январь 24"},
        {"Dates.formatDateTime('ddd, mmmm', 45306)", "Пн, января"},
        {"Dates.formatDateTime('d/m/yyyy hh:mm:ss.zzz', 45306.5 + 5 / 1440)", "15.1.2024 12:05:00.000"},
        {"Dates.formatDateTime('h:nn am/pm', 45306.25)", "6:00 am"},
        {"Dates.formatDateTime('hh a/p', 45306)", "12 a"},
        {"Dates.formatDateTime('tt|t|mmm', 45306.5)", "12:00|12:00|янв"},
        {"Dates.formatTimeSpan('d h:mm:ss', 1.5 + 61 / 86400)", "1 12:01:01"},
        {"Dates.formatTimeSpan('hh:mm', 1.5)", "36:00"},
    });
}

TEST_F(PkgDatesTest, BuildingAndParsing)
{
    check({
        {"t(Dates.date(2024, 1, 32))", "01.02.2024"},
        {"t(Dates.date(2024, 2, 29, 25))", "01.03.2024 01:00:00:000"},
        {"t(Dates.time(6))", "06:00:00:000"},
        {"Dates.timeValue(6, 0, 0, 0)", "0.25"},
        {"Dates.timeValue(0, 0, 0, 43200000)", "0.5"},
        {"t(Dates.stringToDate('15.01.2024 12:00'))", "15.01.2024"},
        {"Dates.stringToDateValue('не дата')", "0"},
        {"t(Dates.stringToDateTime('15.01.2024 12:30'))", "15.01.2024 12:30:00:000"},
        {"Dates.stringToTimeValue('15.01.2024 06:00')", "0.25"},
        {"Dates.value('15.01.2024 12:00')", "45306.5"},
        {"Dates.value(45306.25)", "45306.25"},
        {"Dates.value(true)", "0"},
        {"Dates.dateValueOf(45306.75)", "45306"},
        {"Dates.timeValueOf(45306.75)", "0.75"},
        {"t(Dates.timeOf(45306.75))", "18:00:00:000"},
        {"t(Dates.valueToDate(45306)) + t(Dates.DateValueToDate(45306))", "15.01.202415.01.2024"},
        {"String(Dates.equals(45306, 45306)) + String(Dates.equals(45306, 45306.1))", "truefalse"},
    });
}

TEST_F(PkgDatesTest, ShiftingByCalendarFields)
{
    check({
        {"t(Dates.incMonth(d(2024, 1, 31, 10, 30)))", "29.02.2024 10:30:00:000"},
        {"t(Dates.incMonth(d(2024, 3, 31), -1))", "29.02.2024"},
        {"t(Dates.incMonth(d(2024, 11, 15), 3))", "15.02.2025"},
        {"t(Dates.incMonthValue(d(2024, 1, 15), -13))", "15.12.2022"},
        {"t(Dates.incYear(d(2024, 2, 29)))", "01.03.2025"},
        {"t(Dates.incDay(d(2024, 2, 28, 5), 2))", "01.03.2024 05:00:00:000"},
        {"t(Dates.incHour(d(2024, 12, 31, 23, 15), 1.9))", "01.01.2025 00:15:00:000"},
        {"Dates.incDayValue(45306.5, -1)", "45305.5"},
        {"Dates.daysBetween(d(2024, 1, 1), d(2024, 1, 2, 22))", "1"},
        {"Dates.daysBetween(d(2024, 1, 2, 22), d(2024, 1, 1))", "1"},
        {"Dates.monthsBetween(d(2024, 1, 31), d(2024, 2, 28))", "0"},
        {"Dates.monthsBetween(d(2024, 3, 15), d(2024, 1, 15))", "2"},
        {"Dates.daysInMonth(d(2024, 2, 10)) + ',' + Dates.daysInMonth(2, 2023) + ',' + Dates.daysInMonth(13, 2023)",
         "29,28,0"},
        {"[Dates.daysInYear(2000), Dates.daysInYear(1900), Dates.daysInYear(Dates.date(2024, 5, 5))].join()", "366,365,366"},
        {"String(Dates.isLeapYear(2100)) + String(Dates.isLeapYear(2024))", "falsetrue"},
    });
}

TEST_F(PkgDatesTest, PeriodsAndWeeks)
{
    check({
        {"t(Dates.beginOfMonth(d(2024, 2, 10, 5)))", "01.02.2024"},
        {"t(Dates.endOfMonth(d(2024, 2, 10)))", "29.02.2024 23:59:59:000"},
        {"t(Dates.beginOfQuart(d(2024, 5, 10)))", "01.04.2024"},
        {"t(Dates.endOfQuart(d(2024, 11, 10)))", "31.12.2024 23:59:59:000"},
        {"Dates.quartOf(d(2024, 9, 30))", "3"},
        {"t(Dates.beginOfYear(d(2024, 9, 30))) + '|' + t(Dates.endOfYear(d(2024, 9, 30)))",
         "01.01.2024|31.12.2024 23:59:59:000"},
        {"t(Dates.beginOfWeek(d(2024, 1, 7)))", "01.01.2024"},
        {"t(Dates.endOfWeek(d(2024, 1, 1)))", "07.01.2024 23:59:59:000"},
        {"Dates.weekOfYear(d(2021, 1, 1))", "53"},
        {"Dates.weekOfYear(d(2024, 12, 31))", "1"},
        {"Dates.weekOfYear(d(2024, 1, 1))", "1"},
        {"Dates.weekOfYear(d(2020, 12, 31))", "53"},
        {"Dates.weekOfYear(d(2023, 1, 1))", "52"},
        {"Dates.dayOfWeek(d(2024, 1, 1)) + ',' + Dates.dayOfWeek(d(2024, 1, 7))", "1,7"},
        {"Dates.dayOfYear(d(2024, 12, 31))", "366"},
        {"[Dates.yearOf(45306.5), Dates.monthOf(45306.5), Dates.dayOf(45306.5), Dates.hourOf(45306.5),"
         " Dates.minuteOf(45306.5 + 7 / 1440)].join()", "2024,1,15,12,7"},
    });
}

TEST_F(PkgDatesTest, TenDaysAndHalfYears)
{
    check({
        {"t(Dates.endOfTenDays(d(2023, 2, 25)))", "28.02.2023 23:59:59:000"},
        {"t(Dates.beginOfTenDays(d(2023, 2, 15, 8)))", "11.02.2023"},
        {"Dates.daysInTenDays(d(2024, 2, 25)) + ',' + Dates.daysInTenDays(d(2024, 2, 5))", "9,10"},
        {"Dates.tenDaysOf(d(2024, 5, 20)) + ',' + Dates.tenDaysOf(d(2024, 5, 21))", "2,3"},
        {"t(Dates.incTenDays(d(2023, 3, 5), -1))", "23.02.2023 23:59:59:000"},
        {"t(Dates.incTenDays(d(2023, 1, 31), 1))", "11.02.2023"},
        {"t(Dates.incTenDays(d(2023, 1, 5), 3))", "05.02.2023"},
        {"t(Dates.incTenDays(d(2023, 1, 5), 0))", "05.01.2023 23:59:59:000"},
        {"Dates.daysInHalfYear(d(2024, 3, 1)) + ',' + Dates.daysInHalfYear(d(2024, 8, 1)) + ','"
         " + Dates.daysInHalfYear(d(2023, 3, 1))", "182,184,181"},
        {"t(Dates.endOfHalfYear(d(2024, 5, 10)))", "30.06.2024 23:59:59:000"},
        {"t(Dates.beginOfHalfYear(d(2024, 8, 10)))", "01.07.2024"},
        {"Dates.halfYearOf(d(2024, 6, 30), 99) + ',' + Dates.halfYearOf(d(2024, 7, 1))", "1,2"},
        {"t(Dates.incHalfYear(d(2023, 3, 15), 1))", "12.09.2023"},
        {"t(Dates.incHalfYear(d(2023, 5, 10), 0))", "10.05.2023 23:59:59:000"},
        // Back from 31 December by 184 days, then the offset of -143 days.
        {"t(Dates.incHalfYear(d(2023, 8, 10), -1))", "07.02.2023 23:59:59:000"},
    });
}

TEST_F(PkgDatesTest, PeriodTexts)
{
    check({
        {"Dates.datePeriodToString(d(2024, 1, 5), d(2024, 1, 5, 10), 'за ', 'с ')", "за 5 января 2024 г."},
        {"Dates.datePeriodToString(d(2024, 1, 1), d(2024, 1, 31), 'за ', 'с ')", "за январь 2024 г."},
        {"Dates.datePeriodToString(d(2024, 4, 1), d(2024, 6, 30), 'за ', 'с ')", "за 2 квартал 2024 г."},
        {"Dates.datePeriodToString(d(2024, 1, 1), d(2024, 12, 31), 'за ', '')", "за 2024 г."},
        {"Dates.datePeriodToString(d(2024, 1, 1), d(2024, 5, 31), '', '')", "январь - май 2024 г."},
        {"Dates.datePeriodToString(d(2024, 1, 3), d(2024, 1, 31), '', 'с ')", "с 03.01.2024 г. - 31.01.2024 г."},
        {"Dates.datePeriodToString(d(2023, 12, 1), d(2024, 1, 31), '', '')", "01.12.2023 г. - 31.01.2024 г."},
    });
    EXPECT_STREQ(dateToStrRus(0, false), "январь");
    EXPECT_STREQ(dateToStrRus(13, true), "декабря");
}

TEST_F(PkgDatesTest, IntervalsAcrossPastClockChanges)
{
    check({
        // 30 March 2008 02:00 lies between: one hour less.
        {"Dates.periodBetween(d(2008, 3, 29), d(2008, 3, 31)) * 24", "47"},
        // 26 October 2008 03:00 lies between: one hour more.
        {"Dates.periodBetween(d(2008, 10, 25), d(2008, 10, 27)) * 24", "49"},
        // A whole year in the changing years: both changes, no net effect.
        {"Dates.periodBetween(d(2009, 1, 1), d(2010, 1, 1))", "365"},
        // Before October 2007 the value is plain.
        {"Dates.periodBetween(d(2006, 3, 1), d(2006, 4, 1))", "31"},
        // 27 March 2011 is the last change counted; October 2011's is not.
        {"Dates.periodBetween(d(2011, 3, 26), d(2011, 3, 28)) * 24", "47"},
        {"Dates.periodBetween(d(2011, 10, 29), d(2011, 10, 31)) * 24", "48"},
        // The move of 26 October 2014.
        {"Dates.periodBetween(d(2014, 10, 25), d(2014, 10, 27)) * 24", "49"},
        {"Dates.periodBetween(d(2014, 10, 27), d(2014, 10, 25))", "0"},
    });
}

TEST_F(PkgDatesTest, NoContextFailsTheAssertion)
{
    EXPECT_EQ(vuro_test::assertText([] { initPkgDates(nullptr); }), "ASSERT: ctx != nullptr");
}

} // namespace

namespace {

// The engine takes the local zone from TZ; a zone with daylight saving, read
// in winter.
TEST(PkgDatesZone, ScriptDatesAreLocalTimeInAZoneWithDaylightSaving)
{
    const char* before = getenv("TZ");
    const std::string saved = before ? before : "";
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    dukResetDateOffsetForTests();
    duk_context* ctx = dukCreateHeap();
    initPkgDates(ctx);
    ASSERT_EQ(duk_peval_string(ctx, "[Dates.toString(new Date(2024, 0, 15, 8, 30)),"
                                    " new Date(Dates.dateValueToDate(45306.5)).getUTCHours(),"
                                    " Dates.dateValue(2024, 1, 15, 12) === Dates.value(new Date(2024, 0, 15, 12))].join('|')"),
              0);
    EXPECT_STREQ(duk_get_string(ctx, -1), "15.01.2024 08:30:00:000|11|true");
    duk_destroy_heap(ctx);
    if (before)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    dukResetDateOffsetForTests();
}

} // namespace
