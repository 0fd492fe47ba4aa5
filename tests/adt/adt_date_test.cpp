#include "adt/adt_date.h"

#include "adt/adt_exception.h"
#include "support/fake_clock.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <optional>
#include <string>

namespace {

adt::TimeInfo makeTi(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int ms = 0)
{
    adt::TimeInfo ti;
    ti.year = year;
    ti.month = month;
    ti.day = day;
    ti.hour = hour;
    ti.minute = minute;
    ti.second = second;
    ti.millisecond = ms;
    return ti;
}

tm makeTm(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

::testing::AssertionResult sameTi(const adt::TimeInfo& a, const adt::TimeInfo& b)
{
    if (a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute
        && a.second == b.second && a.millisecond == b.millisecond)
        return ::testing::AssertionSuccess();
    auto text = [](const adt::TimeInfo& t) {
        char buf[96];
        snprintf(buf, sizeof buf, "%d-%02d-%02d %02d:%02d:%02d.%03d", t.year, t.month, t.day, t.hour, t.minute,
                 t.second, t.millisecond);
        return std::string(buf);
    };
    return ::testing::AssertionFailure() << text(a) << " != " << text(b);
}

// ---------------------------------------------------------------- calendar

TEST(DateCalendar, LeapYears)
{
    struct Case { int year; bool leap; };
    const Case cases[] = {{2024, true}, {2023, false}, {2000, true}, {1900, false}, {2100, false},
                          {2400, true}, {1600, true},  {4, true},     {1, false},    {0, true}};
    for (const Case& c : cases)
        EXPECT_EQ(adt::LeapYear(c.year), c.leap) << c.year;
}

TEST(DateCalendar, DaysInMonth)
{
    const int common[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int m = 1; m <= 12; ++m) {
        EXPECT_EQ(adt::DaysInMonth(m, 2023), common[m - 1]) << m;
        EXPECT_EQ(adt::DaysInMonth(m, 2024), m == 2 ? 29 : common[m - 1]) << m;
    }
    EXPECT_EQ(adt::DaysInMonth(2, 1900), 28);
    EXPECT_EQ(adt::DaysInMonth(2, 2000), 29);
    for (int m : {0, 13, -1, INT_MIN, INT_MAX})
        EXPECT_EQ(adt::DaysInMonth(m, 2024), 0) << m;
}

TEST(DateCalendar, ValidDate)
{
    struct Case { int day, month, year; bool valid; };
    const Case cases[] = {
        {29, 2, 1900, false}, {29, 2, 2000, true}, {29, 2, 2024, true}, {29, 2, 2023, false},
        {0, 1, 2000, false},  {1, 1, 2000, true},  {31, 1, 2000, true}, {32, 1, 2000, false},
        {31, 4, 2000, false}, {30, 4, 2000, true}, {1, 0, 2000, false}, {1, 13, 2000, false},
        {-1, 1, 2000, false}, {1, 1, -5, true},    {31, 12, 0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(adt::ValidDate(c.day, c.month, c.year), c.valid) << c.day << "." << c.month << "." << c.year;
}

TEST(DateCalendar, MonthNames)
{
    const char* expected[12] = {"Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                                "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
    for (int m = 1; m <= 12; ++m)
        EXPECT_STREQ(adt::MonthName(m), expected[m - 1]) << m;
    for (int m : {0, 13, -1, INT_MIN})
        EXPECT_STREQ(adt::MonthName(m), "") << m;
}

// ---------------------------------------------------------------- Date

struct DateCase {
    int year, month, day;
    int32_t number;
};

// Day numbers counted independently (python's datetime.date differences).
const DateCase kDateCases[] = {
    {1899, 12, 30, 0},      {1899, 12, 29, -1},    {1900, 1, 1, 2},      {1900, 2, 28, 60},
    {1900, 3, 1, 61},       {2000, 3, 1, 36586},   {1970, 1, 1, 25569},  {2024, 2, 29, 45351},
    {2024, 12, 31, 45657},  {1600, 2, 29, -109512}, {1752, 9, 14, -53797}, {1, 1, 1, -693593},
    {9999, 12, 31, 2958465},
    // Out-of-range fields roll over instead of being rejected.
    {2024, 13, 5, 45296},   // month outside 1..12 adds only the day: 2024-01-05
    {2024, 0, 5, 45296},
    {2023, 2, 29, 44986},   // 2023-03-01
    {2024, 3, 0, 45351},    // day 0 is the last day of the month before
    {2024, 3, -1, 45350},
    {2024, 1, 32, 45323},   // 2024-02-01
    {2024, 1, 0, 45291},    // 2023-12-31
};

TEST(Date, EveryBuilderGivesTheDayNumber)
{
    for (const DateCase& c : kDateCases) {
        SCOPED_TRACE(::testing::Message() << c.year << "-" << c.month << "-" << c.day);
        adt::TimeInfo ti = makeTi(c.year, c.month, c.day, 13, 14, 15, 16);
        tm t = makeTm(c.year, c.month, c.day, 13, 14, 15);
        EXPECT_EQ(int32_t(adt::Date(c.year, c.month, c.day)), c.number);
        EXPECT_EQ(int32_t(adt::Date(ti)), c.number);
        EXPECT_EQ(int32_t(adt::CreateDate(ti)), c.number);
        EXPECT_EQ(int32_t(adt::Date(t)), c.number);
        adt::Date d(12345);
        d.Set(c.day, c.month, c.year);
        EXPECT_EQ(int32_t(d), c.number);
        adt::Date e(12345);
        e.Set(ti);
        EXPECT_EQ(int32_t(e), c.number);
    }
}

TEST(Date, BuilderFormulaBeforeYearOne)
{
    // The builder's divisions truncate toward zero, so the year before 1 is
    // 365 days long here; nothing decodes that far back anyway.
    EXPECT_EQ(int32_t(adt::Date(0, 1, 1)), -693958);
    EXPECT_EQ(int32_t(adt::Date(1, 1, 0)), -693594);
}

TEST(Date, AbsurdFieldsWrapInsteadOfOverflowing)
{
    // Computed in 64 bits and cut to the low 32: no undefined overflow, the
    // same answer every time.
    EXPECT_EQ(int32_t(adt::Date(INT_MAX, INT_MAX, INT_MAX)), 520070459);
    EXPECT_EQ(int32_t(adt::Date(INT_MAX, 12, 31)), -1627412823);
    EXPECT_EQ(int32_t(adt::Date(INT_MIN, INT_MIN, INT_MIN)), -521458744);
    EXPECT_EQ(int32_t(adt::Date(INT_MIN, 3, 1)), 1626024965);
}

TEST(Date, DecodesKnownDays)
{
    for (const DateCase& c : kDateCases) {
        if (!adt::ValidDate(c.day, c.month, c.year))
            continue;
        SCOPED_TRACE(c.number);
        adt::Date d(c.number);
        adt::TimeInfo ti = makeTi(7, 7, 7, 7, 7, 7, 7);
        d.Decode(&ti);
        EXPECT_TRUE(sameTi(ti, makeTi(c.year, c.month, c.day)));
        EXPECT_EQ(d.Day(), c.day);
        EXPECT_EQ(d.Month(), c.month);
        EXPECT_EQ(d.Year(), c.year);
    }
}

TEST(Date, BeforeYearOneDecodesToZeros)
{
    for (int32_t n : {-693594, -693595, -1000000, INT32_MIN}) {
        SCOPED_TRACE(n);
        adt::Date d(n);
        adt::TimeInfo ti = makeTi(7, 7, 7, 7, 7, 7, 7);
        d.Decode(&ti);
        EXPECT_TRUE(sameTi(ti, adt::TimeInfo()));
        EXPECT_EQ(d.Year(), 0);
        EXPECT_EQ(d.Month(), 0);
        EXPECT_EQ(d.Day(), 0);
    }
    adt::Date(5).Decode(nullptr); // does nothing
}

TEST(Date, AgreesWithTheCLibraryCalendar)
{
    // Every day from 0001-01-01 to 9999-12-31 against gmtime_r: date fields,
    // weekday, and building the decoded fields back.
    for (int32_t n = -693593; n <= 2958465; ++n) {
        time_t t = time_t(int64_t(n) - 25569) * 86400;
        tm g{};
        ASSERT_NE(gmtime_r(&t, &g), nullptr);
        adt::Date d(n);
        adt::TimeInfo ti;
        d.Decode(&ti);
        if (ti.year != g.tm_year + 1900 || ti.month != g.tm_mon + 1 || ti.day != g.tm_mday
            || d.DayOfWeek() != (g.tm_wday + 6) % 7 + 1 || int32_t(adt::Date(ti)) != n) {
            ADD_FAILURE() << "day " << n << ": " << ti.year << "-" << ti.month << "-" << ti.day << " weekday "
                          << d.DayOfWeek() << ", C library " << g.tm_year + 1900 << "-" << g.tm_mon + 1 << "-"
                          << g.tm_mday << " wday " << g.tm_wday;
            return;
        }
    }
}

TEST(Date, FarDaysRoundTrip)
{
    for (int32_t n : {INT32_MAX, INT32_MAX - 1, 100'000'000, 2958466}) {
        SCOPED_TRACE(n);
        adt::Date d(n);
        adt::TimeInfo ti;
        d.Decode(&ti);
        EXPECT_TRUE(adt::ValidDate(ti.day, ti.month, ti.year));
        EXPECT_EQ(int32_t(adt::Date(ti.year, ti.month, ti.day)), n);
    }
    EXPECT_EQ(adt::Date(2958466).Year(), 10000);
}

TEST(Date, DayOfWeek)
{
    struct Case { int32_t n; int weekday; };
    const Case cases[] = {
        {0, 6}, {1, 7}, {2, 1}, {-1, 5}, {-2, 4}, {-7, 6}, {-693593, 1}, {45351, 4}, {45657, 2},
        {INT32_MIN, 4}, {INT32_MAX, 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(adt::Date(c.n).DayOfWeek(), c.weekday) << c.n;
}

// ---------------------------------------------------------------- DateTime

struct DateTimeCase {
    adt::TimeInfo ti;
    double value;
};

TEST(DateTime, EveryBuilderGivesTheValue)
{
    const double ms = 1.0 / 86'400'000.0;
    const DateTimeCase cases[] = {
        {makeTi(1899, 12, 29, 6), -1.25},
        {makeTi(1899, 12, 30, 12), 0.5},
        {makeTi(1899, 12, 30), 0.0},
        {makeTi(2000, 3, 1, 18), 36586.75},
        {makeTi(1970, 1, 1, 0, 0, 0, 1), 25569.0 + ms},
        {makeTi(2024, 2, 29, 23, 59, 59, 999), 45351.0 + 86'399'999 * ms},
        {makeTi(1800, 1, 1, 6), -36522.25},
        // An hour past the end of the day still only adds to the fraction.
        {makeTi(2024, 1, 1, 24), 45292.0 + 1.0},
        {makeTi(2024, 1, 1, 0, 0, 0, -500), 45292.0 - 500 * ms},
    };
    for (const DateTimeCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.value);
        EXPECT_DOUBLE_EQ(double(adt::DateTime(c.ti)), c.value);
        EXPECT_DOUBLE_EQ(double(adt::CreateDateTime(c.ti)), c.value);
        adt::DateTime dt(7.5);
        dt.Set(c.ti);
        EXPECT_DOUBLE_EQ(double(dt), c.value);
        if (c.ti.millisecond == 0) {
            tm t = makeTm(c.ti.year, c.ti.month, c.ti.day, c.ti.hour, c.ti.minute, c.ti.second);
            EXPECT_DOUBLE_EQ(double(adt::DateTime(t)), c.value);
        }
    }
}

TEST(DateTime, FromTmIgnoresEverythingButTheFields)
{
    tm t = makeTm(2000, 3, 1, 18);
    t.tm_wday = 3;
    t.tm_yday = 100;
    t.tm_isdst = 1;
    t.tm_gmtoff = 3600;
    EXPECT_DOUBLE_EQ(double(adt::DateTime(t)), 36586.75);
}

struct DecodeCase {
    double value;
    adt::TimeInfo expected;
};

TEST(DateTime, Decode)
{
    const double ms = 1.0 / 86'400'000.0;
    const DecodeCase cases[] = {
        {-1.25, makeTi(1899, 12, 29, 6)},
        {0.5, makeTi(1899, 12, 30, 12)},
        {36586.75, makeTi(2000, 3, 1, 18)},
        {45351.0 + 86'399'999 * ms, makeTi(2024, 2, 29, 23, 59, 59, 999)},
        {25569.0 + 0.4 * ms, makeTi(1970, 1, 1)},
        {25569.0 + 0.6 * ms, makeTi(1970, 1, 1, 0, 0, 0, 1)},
        {25569.0 + 45'296'789 * ms, makeTi(1970, 1, 1, 12, 34, 56, 789)},
        // 23:59:59.9996 rounds to the next midnight.
        {45350.0 + 86'399'999.6 * ms, makeTi(2024, 2, 29)},
        {45351.0 + 86'399'999.6 * ms, makeTi(2024, 3, 1)},
        // For a negative day the time is subtracted: day -1 at 23:59:59.9996
        // is next to day 0.
        {-1.0 - 86'399'999.6 * ms, makeTi(1899, 12, 30)},
        {-1.0 - 86'399'999.4 * ms, makeTi(1899, 12, 29, 23, 59, 59, 999)},
        // Out of the calendar: the date stays zero, the time is still decoded.
        {-693594.5, makeTi(0, 0, 0, 12)},
        {-693593.25, makeTi(1, 1, 1, 6)},
        {2958465.5, makeTi(9999, 12, 31, 12)},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hexfloat << c.value);
        adt::TimeInfo ti = makeTi(7, 7, 7, 7, 7, 7, 7);
        adt::DateTime(c.value).Decode(&ti);
        EXPECT_TRUE(sameTi(ti, c.expected));
    }
}

TEST(DateTime, DecodeOfTheDayBeforeYearOneRoundingUp)
{
    // -693594 at 23:59:59.9996 becomes -693593 00:00, which is 0001-01-01.
    const double ms = 1.0 / 86'400'000.0;
    adt::TimeInfo ti;
    adt::DateTime(-693594.0 - 86'399'999.6 * ms).Decode(&ti);
    EXPECT_TRUE(sameTi(ti, makeTi(1, 1, 1)));
}

TEST(DateTime, ValuesWithoutCalendarFormDecodeToZeros)
{
    const double cases[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(), 1e300, -1e300, 4294967296.5};
    for (double v : cases) {
        SCOPED_TRACE(v);
        adt::TimeInfo ti = makeTi(7, 7, 7, 7, 7, 7, 7);
        adt::DateTime(v).Decode(&ti);
        EXPECT_TRUE(sameTi(ti, adt::TimeInfo()));
        EXPECT_EQ(int32_t(adt::DateTime(v).DateOf()), 0);
    }
    adt::DateTime(1.5).Decode(static_cast<adt::TimeInfo*>(nullptr)); // does nothing
}

TEST(DateTime, BuildAndDecodeRoundTripEveryMinute)
{
    // Whole days on both sides of day 0, every minute with a changing
    // millisecond: the value must decode to exactly the fields it was built from.
    for (int32_t n : {-693593, -36522, -2, -1, 0, 1, 45351, 2958465}) {
        adt::Date d(n);
        for (int minuteOfDay = 0; minuteOfDay < 1440; ++minuteOfDay) {
            adt::TimeInfo in = makeTi(d.Year(), d.Month(), d.Day(), minuteOfDay / 60, minuteOfDay % 60,
                                      minuteOfDay % 60, (minuteOfDay * 37) % 1000);
            adt::TimeInfo out;
            adt::DateTime dt(in);
            dt.Decode(&out);
            ASSERT_TRUE(sameTi(out, in)) << "day " << n << " minute " << minuteOfDay;
            ASSERT_EQ(int32_t(dt.DateOf()), n);
        }
    }
}

TEST(DateTime, DecodeIntoTm)
{
    tm t{};
    t.tm_wday = 3;
    t.tm_yday = 200;
    t.tm_isdst = 1;
    t.tm_gmtoff = 3600;
    t.tm_zone = "XYZ";
    adt::DateTime(36586.75 + 1.5 / 86400.0).Decode(&t);
    EXPECT_EQ(t.tm_year, 100);
    EXPECT_EQ(t.tm_mon, 2);
    EXPECT_EQ(t.tm_mday, 1);
    EXPECT_EQ(t.tm_hour, 18);
    EXPECT_EQ(t.tm_min, 0);
    EXPECT_EQ(t.tm_sec, 1); // the 500 ms have no place in tm
    EXPECT_EQ(t.tm_wday, 0);
    EXPECT_EQ(t.tm_yday, 0);
    EXPECT_EQ(t.tm_isdst, 0);
    EXPECT_EQ(t.tm_gmtoff, 0);
    EXPECT_EQ(t.tm_zone, nullptr);
}

TEST(DateTime, DecodeIntoTmBeforeYearOne)
{
    tm t{};
    adt::DateTime(-693594.25).Decode(&t);
    EXPECT_EQ(t.tm_mday, 0);
    EXPECT_EQ(t.tm_mon, -1);
    EXPECT_EQ(t.tm_year, -1900);
    EXPECT_EQ(t.tm_hour, 6);
}

TEST(DateTime, NullTargetsBreakInvariants)
{
    try {
        adt::DateTime(1.0).Decode(static_cast<tm*>(nullptr));
        FAIL() << "no exception";
    } catch (const adt::Exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind("ASSERT: rec", 0), 0u) << e.what();
    }
    tm t = makeTm(2024, 1, 1);
    try {
        adt::ConvertFromTm(nullptr, t);
        FAIL() << "no exception";
    } catch (const adt::Exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind("ASSERT: ti", 0), 0u) << e.what();
    }
}

TEST(DateTime, ConvertFromTm)
{
    tm t = makeTm(2023, 7, 9, 14, 30, 15);
    adt::TimeInfo ti = makeTi(1, 1, 1, 1, 1, 1, 999);
    adt::ConvertFromTm(&ti, t);
    EXPECT_TRUE(sameTi(ti, makeTi(2023, 7, 9, 14, 30, 15, 0)));
}

TEST(DateTime, DateOfRoundsAtTheMillisecond)
{
    const double ms = 1.0 / 86'400'000.0;
    struct Case { double value; int32_t date; };
    const Case cases[] = {
        {5.0, 5}, {5.75, 5}, {-1.25, -1}, {0.0, 0},
        {45350.0 + 86'399'999.6 * ms, 45351}, {45350.0 + 86'399'999.4 * ms, 45350},
        {-1.0 - 86'399'999.6 * ms, 0}, {-1.0 - 86'399'999.4 * ms, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(int32_t(adt::DateTime(c.value).DateOf()), c.date) << std::hexfloat << c.value;
}

TEST(DateTime, Totals)
{
    EXPECT_DOUBLE_EQ(adt::DateTime(1.5).TotalSeconds(), 129600.0);
    EXPECT_DOUBLE_EQ(adt::DateTime(-0.25).TotalSeconds(), -21600.0);
    EXPECT_DOUBLE_EQ(adt::DateTime(0.5).TotalMillis(), 43'200'000.0);
    EXPECT_DOUBLE_EQ(adt::DateTime::TotalMillis(2.0), 172'800'000.0);
    EXPECT_DOUBLE_EQ(adt::DateTime::TotalMillis(1.0 / 86'400'000.0), 1.0);
}

// ---------------------------------------------------------------- epochs

TEST(DateTimeEpochs, UnixTimestamp)
{
    struct Case { double value; int64_t seconds; };
    const Case cases[] = {
        {25569.0, 0},
        {25570.5, 129600},
        {25568.75, -21600},
        {25569.0 + 1.5 / 86400.0, 1},  // truncated
        {25569.0 - 1.5 / 86400.0, -1}, // toward zero
        {45351.5, 1709208000},         // 2024-02-29 12:00
        {0.0, -2209161600},
    };
    for (const Case& c : cases)
        EXPECT_EQ(adt::DateTime(c.value).asUnixTimestamp(false), c.seconds) << c.value;
}

TEST(DateTimeEpochs, UnixTimestampOfValuesOutOfRangeSaturates)
{
    EXPECT_EQ(adt::DateTime(std::numeric_limits<double>::quiet_NaN()).asUnixTimestamp(false), 0);
    EXPECT_EQ(adt::DateTime(1e300).asUnixTimestamp(false), INT64_MAX);
    EXPECT_EQ(adt::DateTime(-1e300).asUnixTimestamp(false), INT64_MIN);
}

TEST(DateTimeEpochs, WindowsFileTime)
{
    struct Case { double value; uint64_t ticks; };
    const Case cases[] = {
        {25569.0, 116'444'736'000'000'000ull},
        // One second after 1970: whole 1e-7 days only, 8.64 ms steps.
        {25569.0 + 1.0 / 86400.0, 116'444'736'009'936'000ull},
        {-109205.0, 0},
        {-109204.0, 864'000'000'000ull},
    };
    for (const Case& c : cases)
        EXPECT_EQ(adt::DateTime(c.value).asWindowsFileEpochTimestamp(false), c.ticks) << c.value;
}

TEST(DateTimeEpochs, ConvertingBetweenUnixAndFileTimes)
{
    EXPECT_EQ(adt::DateTime::unixTimestampToWindowsFileEpochTimestamp(0), 116'444'736'000'000'000ull);
    EXPECT_EQ(adt::DateTime::unixTimestampToWindowsFileEpochTimestamp(1'700'000'000), 133'444'736'000'000'000ull);
    EXPECT_EQ(adt::DateTime::unixTimestampToWindowsFileEpochTimestamp(-11'644'473'600), 0u);
    EXPECT_EQ(adt::DateTime::windowsFileEpochTimestampToUnixTimestamp(116'444'736'000'000'000ull), 0);
    EXPECT_EQ(adt::DateTime::windowsFileEpochTimestampToUnixTimestamp(116'444'736'009'999'999ull), 0);
    EXPECT_EQ(adt::DateTime::windowsFileEpochTimestampToUnixTimestamp(133'444'736'012'345'678ull), 1'700'000'001);
    EXPECT_EQ(adt::DateTime::windowsFileEpochTimestampToUnixTimestamp(0), -11'644'473'600);
}

TEST(DateTimeEpochs, LocalValuesAreShiftedByTheZoneOffset)
{
    vuro_test::FakeClock clock;
    clock.setTimeZoneDelta(-10800); // three hours east of Greenwich
    EXPECT_EQ(adt::DateTime(25569.0).asUnixTimestamp(true), -10800);
    EXPECT_EQ(adt::DateTime(25569.0).asWindowsFileEpochTimestamp(true), 116'444'628'000'000'000ull);
    clock.setTimeZoneDelta(18000); // five hours west
    EXPECT_EQ(adt::DateTime(25569.0).asUnixTimestamp(true), 18000);
    EXPECT_EQ(adt::DateTime(25569.0).asWindowsFileEpochTimestamp(true), 116'444'916'000'000'000ull);
}

// ---------------------------------------------------------------- clocks

TEST(FakeClock, TodayIsWhatTheTestSets)
{
    vuro_test::FakeClock clock;
    clock.setLocal(2023, 7, 9, 14, 30, 15, 250);
    adt::TimeInfo ti;
    adt::CurrentTimeInfo(&ti);
    EXPECT_TRUE(sameTi(ti, makeTi(2023, 7, 9, 14, 30, 15, 250)));
    EXPECT_EQ(int32_t(adt::CurrentDate()), 45116);
    EXPECT_DOUBLE_EQ(double(adt::CurrentDateTime()), 45116.0 + (14 * 3600 + 30 * 60 + 15.25) / 86400.0);
    EXPECT_TRUE(sameTi(clock.local(), makeTi(2023, 7, 9, 14, 30, 15, 250)));

    clock.setLocal(makeTi(1999, 12, 31, 23, 59, 59, 999));
    adt::CurrentTimeInfo(&ti);
    EXPECT_TRUE(sameTi(ti, makeTi(1999, 12, 31, 23, 59, 59, 999)));
}

TEST(FakeClock, StartsAtAFixedPoint)
{
    vuro_test::FakeClock clock;
    EXPECT_EQ(adt::Clock(), 1'000'000);
    adt::TimeInfo ti;
    adt::CurrentTimeInfo(&ti);
    EXPECT_TRUE(sameTi(ti, makeTi(2024, 1, 15, 12)));
    EXPECT_EQ(adt::TimeZoneDeltaSeconds(), 0);
}

TEST(FakeClock, AdvanceMovesBothClocks)
{
    vuro_test::FakeClock clock;
    clock.setMillis(5000);
    EXPECT_EQ(adt::Clock(), 5000);
    clock.setLocal(2024, 2, 28, 23, 59, 59, 900);
    int64_t start = adt::Clock();
    clock.advance(200);
    EXPECT_EQ(adt::Clock() - start, 200);
    EXPECT_EQ(clock.millis(), 5200);
    adt::TimeInfo ti;
    adt::CurrentTimeInfo(&ti);
    EXPECT_TRUE(sameTi(ti, makeTi(2024, 2, 29, 0, 0, 0, 100)));
    clock.advance(86'400'000);
    EXPECT_EQ(int32_t(adt::CurrentDate()), int32_t(adt::Date(2024, 3, 1)));
    clock.advance(-86'400'000 - 200);
    adt::CurrentTimeInfo(&ti);
    EXPECT_TRUE(sameTi(ti, makeTi(2024, 2, 28, 23, 59, 59, 900)));
    EXPECT_EQ(adt::Clock(), 5000);
}

TEST(FakeClock, LocalTimeBefore1970)
{
    vuro_test::FakeClock clock;
    clock.setLocal(1969, 12, 31, 23, 59, 59, 999);
    adt::TimeInfo ti;
    adt::CurrentTimeInfo(&ti);
    EXPECT_TRUE(sameTi(ti, makeTi(1969, 12, 31, 23, 59, 59, 999)));
    clock.advance(1);
    adt::CurrentTimeInfo(&ti);
    EXPECT_TRUE(sameTi(ti, makeTi(1970, 1, 1)));
}

TEST(FakeClock, ZoneOffsetKeepsTheLocalTimeAndMovesUnixTime)
{
    vuro_test::FakeClock clock;
    clock.setLocal(1970, 1, 1, 3);
    clock.setTimeZoneDelta(-10800);
    EXPECT_EQ(adt::TimeZoneDeltaSeconds(), -10800);
    adt::TimeInfo ti;
    adt::CurrentTimeInfo(&ti);
    EXPECT_TRUE(sameTi(ti, makeTi(1970, 1, 1, 3)));
    timespec ts{};
    ASSERT_EQ(adt::timeSource().realTime(ts), 0);
    EXPECT_EQ(ts.tv_sec, 0);
    EXPECT_EQ(adt::CurrentDateTime().asUnixTimestamp(true), 0);
}

TEST(FakeClock, InitialRandomValueIsTheMonotonicNanoseconds)
{
    vuro_test::FakeClock clock;
    clock.setMillis(1'234'567);
    EXPECT_EQ(adt::GetInitialRandomValue(), 567'000'000u);
}

TEST(FakeClock, PutsThePreviousSourceBack)
{
    EXPECT_EQ(&adt::timeSource(), &adt::systemTimeSource());
    {
        vuro_test::FakeClock outer;
        outer.setMillis(10);
        {
            vuro_test::FakeClock inner;
            inner.setMillis(20);
            EXPECT_EQ(adt::Clock(), 20);
        }
        EXPECT_EQ(&adt::timeSource(), &outer);
        EXPECT_EQ(adt::Clock(), 10);
    }
    EXPECT_EQ(&adt::timeSource(), &adt::systemTimeSource());
}

void expectClockFailure(void (*read)(), const char* call, int error)
{
    try {
        read();
        ADD_FAILURE() << "no exception for " << call;
    } catch (const adt::LastError& e) {
        EXPECT_EQ(std::string(e.what()), std::string(call) + " => " + strerror(error));
        EXPECT_EQ(e.ErrorCode(), uint32_t(error));
    }
}

TEST(Clocks, FailingClocksThrow)
{
    vuro_test::FakeClock clock;
    clock.failWith(ENOENT);
    try {
        adt::Clock();
        ADD_FAILURE() << "no exception";
    } catch (const adt::LastError& e) {
        EXPECT_EQ(std::string(e.what()), "clock_gettime(CLOCK_MONOTONIC, &ts) => Нет такого файла или каталога");
    }
    clock.failWith(EINVAL);
    expectClockFailure([] { adt::Clock(); }, "clock_gettime(CLOCK_MONOTONIC, &ts)", EINVAL);
    expectClockFailure([] { adt::GetInitialRandomValue(); }, "clock_gettime(CLOCK_MONOTONIC, &ts)", EINVAL);
    expectClockFailure([] { adt::TimeInfo ti; adt::CurrentTimeInfo(&ti); }, "clock_gettime(CLOCK_REALTIME, &ts)",
                       EINVAL);
    expectClockFailure([] { adt::CurrentDate(); }, "clock_gettime(CLOCK_REALTIME, &ts)", EINVAL);
    expectClockFailure([] { adt::CurrentDateTime(); }, "clock_gettime(CLOCK_REALTIME, &ts)", EINVAL);
    adt::CurrentTimeInfo(nullptr); // a null target reads nothing, so nothing fails
    clock.failWith(0);
    EXPECT_EQ(adt::Clock(), 1'000'000);
}

// A source whose local-time conversion always fails.
class NoLocalTime : public adt::TimeSource {
public:
    int monotonicTime(timespec& ts) override { ts = {1, 0}; return 0; }
    int realTime(timespec& ts) override { ts = {1'700'000'000, 123'456'789}; return 0; }
    bool localTime(int64_t, tm&) override { return false; }
    long timeZoneDelta() override { return 0; }
};

TEST(Clocks, FailedLocalConversionGivesZeros)
{
    NoLocalTime source;
    adt::TimeSource* previous = adt::setTimeSource(&source);
    adt::TimeInfo ti = makeTi(7, 7, 7, 7, 7, 7, 7);
    adt::CurrentTimeInfo(&ti);
    adt::setTimeSource(previous);
    EXPECT_TRUE(sameTi(ti, adt::TimeInfo()));
}

TEST(Clocks, SettingNullPutsTheSystemClocksBack)
{
    NoLocalTime source;
    adt::TimeSource* previous = adt::setTimeSource(&source);
    EXPECT_EQ(previous, &adt::systemTimeSource());
    EXPECT_EQ(adt::Clock(), 1000);
    EXPECT_EQ(adt::setTimeSource(nullptr), &source);
    EXPECT_EQ(&adt::timeSource(), &adt::systemTimeSource());
}

TEST(Clocks, SystemMonotonicClock)
{
    timespec before{}, after{};
    ASSERT_EQ(clock_gettime(CLOCK_MONOTONIC, &before), 0);
    int64_t a = adt::Clock();
    int64_t b = adt::Clock();
    ASSERT_EQ(clock_gettime(CLOCK_MONOTONIC, &after), 0);
    EXPECT_LE(before.tv_sec * 1000 + before.tv_nsec / 1'000'000, a);
    EXPECT_LE(a, b);
    EXPECT_LE(b, after.tv_sec * 1000 + after.tv_nsec / 1'000'000);
}

TEST(Clocks, SystemLocalTime)
{
    // Bracket the reading with the C library's own; retry when a second
    // boundary falls in between. time() reads a coarse clock that can lag
    // the precise one by a tick, so the brackets read the precise clock.
    auto now = [] {
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        return ts.tv_sec;
    };
    for (int attempt = 0; attempt < 5; ++attempt) {
        time_t t1 = now();
        adt::TimeInfo ti;
        adt::CurrentTimeInfo(&ti);
        time_t t2 = now();
        if (t1 != t2)
            continue;
        tm local{};
        ASSERT_NE(localtime_r(&t1, &local), nullptr);
        EXPECT_EQ(ti.year, local.tm_year + 1900);
        EXPECT_EQ(ti.month, local.tm_mon + 1);
        EXPECT_EQ(ti.day, local.tm_mday);
        EXPECT_EQ(ti.hour, local.tm_hour);
        EXPECT_EQ(ti.minute, local.tm_min);
        EXPECT_EQ(ti.second, local.tm_sec);
        EXPECT_GE(ti.millisecond, 0);
        EXPECT_LE(ti.millisecond, 999);
        return;
    }
    FAIL() << "the second changed on every attempt";
}

class TimeZoneDelta : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const char* tz = getenv("TZ"))
            _savedTz = tz;
    }
    void TearDown() override
    {
        if (_savedTz)
            setenv("TZ", _savedTz->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> _savedTz;
};

TEST_F(TimeZoneDelta, ReadsTheCLibraryOffset)
{
    setenv("TZ", "XYZ-3", 1);
    tzset();
    EXPECT_EQ(adt::TimeZoneDeltaSeconds(), -10800);
    setenv("TZ", "ABC+5", 1);
    tzset();
    EXPECT_EQ(adt::TimeZoneDeltaSeconds(), 18000);
}

TEST_F(TimeZoneDelta, LoadsTheZoneWhenTheOffsetReadsZero)
{
    setenv("TZ", "XYZ-3", 1);
    timezone = 0; // as before the zone settings were ever loaded
    EXPECT_EQ(adt::TimeZoneDeltaSeconds(), -10800);
}

} // namespace
