// Calendar tools on date-time values (days since 1899-12-30, local time):
// bounds of weeks, months, quarters, years, ten-day periods and half-years,
// ISO week numbers, shifting by calendar fields, intervals across the clock
// changes of past years, and date and duration texts by pattern.
#pragma once

#include <cstdint>

#include "adt/adt_string.h"

namespace tools {

// A period end is at 23:59:59.000 of its last day.
inline constexpr double END_OF_DAY = 86399.0 / 86400.0;

// Tokens (any case, longest first): c, dddddd, ddddd, dddd, ddd, dd, d,
// mmmm, mmm, mm, m (minutes right after an hour), yyyy, yy, hh, h, nn, n,
// ss, s, zzz, z, tt, t, am/pm, a/p, ampm; '/' writes '.'; the rest is copied.
adt::LongString dateTimeToString(double x, const char* pattern);
// A duration in days: d, h, m, s (doubled: two digits) each take their unit
// from what the earlier ones left.
adt::LongString timeSpanToString(double days, const char* pattern);

int getDayOfTheYear(double x);
// 1 Monday ... 7 Sunday.
int getDayOfTheWeek(double x);
double getStartOfTheWeek(double x);
double getEndOfTheWeek(double x);
double getDaysBetween(double a, double b);

int getHalfYear(double x);
double getBeginOfHalfYear(double x);
double getEndOfHalfYear(double x);
int getDaysInHalfYear(double x);

// Calendar fields shifted and the value rebuilt; out-of-range fields roll
// over (29 February plus a year is 1 March). getIncMonth cuts the day to the
// target month instead.
double getIncYear(double x, int n);
double getIncMonth(double x, int n);
double getIncDay(double x, int n);
double getIncHour(double x, int n);

// b - a in days, corrected by an hour for each clock change between them in
// the years the clocks were changed (October 2007 to March 2011, and the
// move of 26 October 2014); 0 when a > b.
double getIntervalBySeasonShiftDate(double a, double b);

double getStartOfTheMonth(double x);
double getEndOfTheMonth(double x);
double getEndOfAMonth(int year, int month);
double getStartOfTheYear(double x);
double getEndOfTheYear(double x);

// Ten-day periods of a month: days 1-10, 11-20, 21 to the end.
int getTenDay(double x);
double getBeginOfTenDays(double x);
double getEndOfTenDays(double x);
int getDaysInTenDays(double x);

// ISO 8601: Monday weeks, week 1 holds the year's first Thursday.
int getWeekOfTheYear(double x);

// The code of a relative date function, a date relative to today that a
// parameter may take as its default value.
using DateFunction = uint8_t;

// The value of a relative date function: today (00:00) moved to the previous
// or next day, the same day of the previous or next month or year, or the
// start or end (23:59:59) of the current, previous or next month, quarter
// start or year. With testDate today is 21 September 2017, so that the
// results can be compared with stored ones. Codes without a rule of their own
// (0 "none", 1 today, 2 and 3, whose callers read only the year or month)
// give today.
double getDateFuncValue(DateFunction code, bool testDate);

// The date (whole days) or date-time read from a text; 0 when it fails.
double parseDate(const char* text);
double parseDateTime(const char* text);

} // namespace tools
