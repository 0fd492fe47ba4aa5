#include "thinclient/core/text_parsing.h"

#include <gtest/gtest.h>

#include <string>

#include "adt/adt_date.h"

namespace {

TEST(TryStringToNumber, AcceptsAFiniteNumberFollowedOnlyByBlanks)
{
    struct Case {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"12.5", true, 12.5},
        {" 12.5 \t", true, 12.5},
        {"-3e2\r\n", true, -300},
        {"0x10", true, 16},
        {"", true, 0},
        {"   ", true, 0},
        {"12,5", false, 0},
        {"1e999", false, 0},
        {"-1e999", false, 0},
        {"inf", false, 0},
        {"nan", false, 0},
        {"abc", false, 0},
        {"12abc", false, 0},
        {"12 3", false, 0},
    };
    for (const Case& c : cases) {
        double out = 99;
        EXPECT_EQ(c.ok, core::tryStringToNumber(c.text, out)) << c.text;
        EXPECT_EQ(c.value, out) << c.text;
    }
    double out = 99;
    EXPECT_TRUE(core::tryStringToNumber(nullptr, out));
    EXPECT_EQ(0, out);
}

struct DateCase {
    const char* text;
    bool ok;
    int day, month, year, hour, minute, second, millisecond;
};

TEST(TryStringToDateTime, ReadsDatesAndTimes)
{
    const DateCase cases[] = {
        {"07.03.2024 9:15:02", true, 7, 3, 2024, 9, 15, 2, 0},
        {"07.03.2024 09:15:02.250", true, 7, 3, 2024, 9, 15, 2, 250},
        {"07.03.2024", true, 7, 3, 2024, 0, 0, 0, 0},
        {"  07/03/2024", true, 7, 3, 2024, 0, 0, 0, 0},
        {"07-03-2024 23:59", true, 7, 3, 2024, 23, 59, 0, 0},
        {"29.02.2024", true, 29, 2, 2024, 0, 0, 0, 0},
        {"10:30", true, 0, 0, 0, 10, 30, 0, 0},
        {"23:59:59.999", true, 0, 0, 0, 23, 59, 59, 999},
        {"00:00", true, 0, 0, 0, 0, 0, 0, 0},
        {"07.03.2024 10:30 утра", true, 7, 3, 2024, 10, 30, 0, 0},       // reading stops at the word
        {"07.03.2024 10:30:15.250 99", true, 7, 3, 2024, 10, 30, 15, 250}, // nothing after the seventh number
        {"07.03.2024\t10.30", true, 7, 3, 2024, 10, 30, 0, 0},
    };
    for (const DateCase& c : cases) {
        adt::TimeInfo ti;
        ti.day = 99;
        ASSERT_TRUE(core::tryStringToDateTime(c.text, ti)) << c.text;
        EXPECT_EQ(c.day, ti.day) << c.text;
        EXPECT_EQ(c.month, ti.month) << c.text;
        EXPECT_EQ(c.year, ti.year) << c.text;
        EXPECT_EQ(c.hour, ti.hour) << c.text;
        EXPECT_EQ(c.minute, ti.minute) << c.text;
        EXPECT_EQ(c.second, ti.second) << c.text;
        EXPECT_EQ(c.millisecond, ti.millisecond) << c.text;
    }
}

TEST(TryStringToDateTime, RejectsInvalidDatesAndTimesAndClearsTheFields)
{
    const char* cases[] = {
        "31.02.2024",          // no such day
        "29.02.2023",
        "00.03.2024",
        "07.13.2024",
        "07.03.2024 24:00",    // hour out of range
        "07.03.2024 23:60",
        "07.03.2024 23:59:60",
        "23:59:59.1000",
        "24:00",
        "5",                   // a date needs at least two numbers
        "07 10:30",            // a day without month and year
        "99999999999.01.2024",
        "Пт 07.03.2024",       // a multi-byte character ends the reading at once
        "abc",                 // no number at all
        "",
    };
    for (const char* text : cases) {
        adt::TimeInfo ti;
        ti.day = ti.month = ti.year = ti.hour = ti.minute = ti.second = ti.millisecond = 7;
        EXPECT_FALSE(core::tryStringToDateTime(text, ti)) << text;
        EXPECT_EQ(0, ti.day) << text;
        EXPECT_EQ(0, ti.month) << text;
        EXPECT_EQ(0, ti.year) << text;
        EXPECT_EQ(0, ti.hour) << text;
        EXPECT_EQ(0, ti.minute) << text;
        EXPECT_EQ(0, ti.second) << text;
        EXPECT_EQ(0, ti.millisecond) << text;
    }
    adt::TimeInfo ti;
    EXPECT_FALSE(core::tryStringToDateTime(nullptr, ti));
}

TEST(TryStringToDateTime, GivesDateTimeValues)
{
    // 2024-03-07 is day 45358 after 1899-12-30.
    struct Case {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"07.03.2024", true, 45358.0},
        {"07.03.2024 12:00", true, 45358.5},
        {"07.03.2024 06:00:00.000", true, 45358.25},
        {"30.12.1899", true, 0.0},
        {"10:30", true, 10.5 / 24},
        {"12:00:00.500", true, 43200500.0 / 86400000.0},
        {"31.02.2024", false, 0},
        {"abc", false, 0},
    };
    for (const Case& c : cases) {
        double out = 99;
        EXPECT_EQ(c.ok, core::tryStringToDateTime(c.text, out)) << c.text;
        EXPECT_DOUBLE_EQ(c.value, out) << c.text;
    }
    double out = 99;
    EXPECT_FALSE(core::tryStringToDateTime(nullptr, out));
    EXPECT_EQ(0, out);
}

} // namespace
