// The relative date functions: each code's date on the fixed test day and on
// days of the replaceable clock where months, quarters and leap years turn.
#include <gtest/gtest.h>

#include "adt/adt_date.h"
#include "support/fake_clock.h"
#include "thinclient/tools/date_tools.h"

namespace {

constexpr double LAST_SECOND = 86399.0 / 86400.0;

double at(int year, int month, int day, bool lastSecond = false)
{
    return static_cast<int32_t>(adt::Date(year, month, day)) + (lastSecond ? LAST_SECOND : 0.0);
}

// Today is 21 September 2017 whatever the clock says.
TEST(DateFuncValue, EveryCodeOnTheTestDay)
{
    vuro_test::FakeClock clock;
    clock.setLocal(2030, 5, 5, 18, 30);
    const struct {
        tools::DateFunction code;
        double expected;
    } cases[] = {
        {0, at(2017, 9, 21)},          {1, at(2017, 9, 21)},          {14, at(2017, 9, 20)},
        {15, at(2017, 9, 22)},         {3, at(2017, 9, 21)},          {9, at(2017, 8, 21)},
        {6, at(2017, 10, 21)},         {20, at(2017, 9, 1)},          {21, at(2017, 9, 30, true)},
        {16, at(2017, 8, 1)},          {18, at(2017, 8, 31, true)},   {17, at(2017, 10, 1)},
        {19, at(2017, 10, 31, true)},  {22, at(2017, 7, 1)},          {23, at(2017, 4, 1)},
        {24, at(2017, 10, 1)},         {2, at(2017, 9, 21)},          {12, at(2016, 9, 21)},
        {13, at(2018, 9, 21)},         {4, at(2017, 1, 1)},           {7, at(2017, 12, 31, true)},
        {10, at(2016, 1, 1)},          {11, at(2016, 12, 31, true)},  {5, at(2018, 1, 1)},
        {8, at(2018, 12, 31, true)},   {25, at(2017, 9, 21)},         {255, at(2017, 9, 21)},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(tools::getDateFuncValue(c.code, true), c.expected) << int(c.code);
}

// Today comes from the clock, at 00:00 whatever the time of day.
TEST(DateFuncValue, TodayFromTheClockAtTurnsOfTheCalendar)
{
    const struct {
        int year, month, day;
        tools::DateFunction code;
        double expected;
    } cases[] = {
        {2024, 1, 15, 1, at(2024, 1, 15)},
        {2024, 3, 1, 14, at(2024, 2, 29)},
        {2024, 12, 31, 15, at(2025, 1, 1)},
        // The day is cut to the shorter month.
        {2024, 3, 31, 9, at(2024, 2, 29)},
        {2023, 1, 31, 6, at(2023, 2, 28)},
        {2024, 3, 31, 18, at(2024, 2, 29, true)},
        {2023, 12, 15, 17, at(2024, 1, 1)},
        {2024, 1, 31, 19, at(2024, 2, 29, true)},
        // The previous and next quarters cross the year.
        {2024, 2, 10, 23, at(2023, 10, 1)},
        {2024, 11, 30, 24, at(2025, 1, 1)},
        {2024, 12, 31, 22, at(2024, 10, 1)},
        // 29 February a year away carries into March.
        {2024, 2, 29, 12, at(2023, 3, 1)},
        {2024, 2, 29, 13, at(2025, 3, 1)},
        {2024, 2, 29, 11, at(2023, 12, 31, true)},
    };
    for (const auto& c : cases) {
        vuro_test::FakeClock clock;
        clock.setLocal(c.year, c.month, c.day, 23, 59, 58);
        EXPECT_DOUBLE_EQ(tools::getDateFuncValue(c.code, false), c.expected)
            << c.year << "-" << c.month << "-" << c.day << " code " << int(c.code);
    }
}

} // namespace
