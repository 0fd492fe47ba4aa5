#include "thinclient/core/date_time_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "adt/adt_string.h"
#include "adt/adt_string_buffer.h"
#include "core_test_util.h"
#include "support/fake_clock.h"

namespace {

using core_test::str;

// 2024-03-07 is day 45358; 09:15:02.250 is 33302250 ms into the day.
const double kMorning = 45358.0 + 33302250.0 / 86400000.0;

TEST(DateTimeToString, WritesTheAskedParts)
{
    struct Case {
        bool withDate, withTime, withMilliseconds;
        const char* expected;
    } cases[] = {
        {true, true, true, "07.03.2024 09:15:02.250"},
        {true, true, false, "07.03.2024 09:15:02"},
        {true, false, false, "07.03.2024"},
        {true, false, true, "07.03.2024"},
        {false, true, false, " 09:15:02"},
        {false, true, true, " 09:15:02.250"},
        {false, false, true, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, str(core::dateTimeToString(kMorning, c.withDate, c.withTime, c.withMilliseconds)))
            << c.withDate << c.withTime << c.withMilliseconds;
}

TEST(DateTimeToString, TimeOnlyWhenNotMidnight)
{
    struct Case {
        double value;
        const char* expected;
    } cases[] = {
        {45358.0, "07.03.2024"},
        {kMorning, "07.03.2024 09:15:02"},
        {45358.0 + 400.0 / 86400000.0, "07.03.2024"},          // milliseconds alone don't count
        {45358.0 + 1000.0 / 86400000.0, "07.03.2024 00:00:01"},
        {0.0, "30.12.1899"},
        {-1.25, "29.12.1899 06:00:00"},
        {2.0 + 23.0 / 24, "01.01.1900 23:00:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, str(core::dateTimeToString(c.value))) << c.value;
}

TEST(DateTimeToStringChecked, OutOfRangeValuesAreNamed)
{
    EXPECT_EQ("За пределами", str(core::dateTimeToStringChecked(2e9)));
    EXPECT_EQ("За пределами", str(core::dateTimeToStringChecked(-2e9)));
    EXPECT_EQ("За пределами", str(core::dateTimeToStringChecked(1e9 + 1)));
    EXPECT_EQ("За пределами", str(core::dateTimeToStringChecked(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_EQ("За пределами", str(core::dateTimeToStringChecked(std::numeric_limits<double>::infinity())));
    EXPECT_EQ("07.03.2024 09:15:02", str(core::dateTimeToStringChecked(kMorning)));
    EXPECT_EQ(str(core::dateTimeToString(1e9)), str(core::dateTimeToStringChecked(1e9)));
}

TEST(CurrentDateTimeToFileName, AppendsTheLocalTimeInFileNameForm)
{
    vuro_test::FakeClock clock;
    clock.setLocal(2024, 3, 7, 9, 15, 2, 640);
    adt::StringBuffer out;
    out.Append("log-");
    core::currentDateTimeToFileName(out);
    EXPECT_EQ("log-2024-03-07-091502", std::string(out.c_str()));

    clock.setLocal(987, 12, 31, 23, 59, 59);
    adt::StringBuffer early;
    core::currentDateTimeToFileName(early);
    EXPECT_EQ("987-12-31-235959", std::string(early.c_str()));
}

} // namespace
