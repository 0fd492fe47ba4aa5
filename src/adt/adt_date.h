// Calendar arithmetic, date and date-time values, and the clocks.
//
// A date-time is a double counting days since 1899-12-30 with the time of
// day as the fraction; a date is the whole day number. Every reading of the
// current time goes through one replaceable TimeSource, so that tests can
// run the program's time rules on a clock of their own.
#pragma once

#include <cstdint>

struct tm;
struct timespec;

namespace adt {

// Broken-down date and time; fields are not checked, builders accept any values.
struct TimeInfo {
    int32_t millisecond = 0;
    int32_t second = 0;
    int32_t minute = 0;
    int32_t hour = 0;
    int32_t day = 0;
    int32_t month = 0;
    int32_t year = 0;
};

bool LeapYear(int32_t year);
// 0 for a month outside 1..12.
int32_t DaysInMonth(int32_t month, int32_t year);
bool ValidDate(int32_t day, int32_t month, int32_t year);
// Russian nominative name for 1..12, "" otherwise.
const char* MonthName(int32_t month);

// Copies the C library's broken-down time; no milliseconds.
void ConvertFromTm(TimeInfo* ti, const tm& t);

// Day number: days after 1899-12-30 in the proleptic Gregorian calendar.
// Out-of-range days and months roll over instead of failing.
class Date {
public:
    Date() = default;
    Date(int32_t dayNumber) : _value(dayNumber) {}
    explicit Date(const TimeInfo& ti);
    Date(int32_t year, int32_t month, int32_t day);
    explicit Date(const tm& t);

    operator int32_t() const { return _value; }

    // Note the argument order: the reverse of the constructor's.
    void Set(int32_t day, int32_t month, int32_t year);
    void Set(const TimeInfo& ti);

    // Fills day, month and year and zeroes the rest; all zeros before 0001-01-01.
    void Decode(TimeInfo* ti) const;
    int32_t Day() const;
    int32_t Month() const;
    int32_t Year() const;
    // 1 = Monday ... 7 = Sunday.
    int32_t DayOfWeek() const;

private:
    int32_t _value = 0;
};

// Day number plus the time of day as a fraction of 24 hours. For a negative
// day the fraction is subtracted, so the integer part is always the day.
class DateTime {
public:
    DateTime() = default;
    DateTime(double value) : _value(value) {}
    explicit DateTime(const TimeInfo& ti);
    explicit DateTime(const tm& t);

    operator double() const { return _value; }

    void Set(const TimeInfo& ti);

    // Rounds the time of day to the millisecond; 24:00 becomes 00:00 of the next day.
    void Decode(TimeInfo* ti) const;
    void Decode(tm* rec) const;
    // The day, after the same rounding as Decode.
    Date DateOf() const;

    double TotalSeconds() const;
    double TotalMillis() const;
    static double TotalMillis(double days);

    // Seconds since 1970-01-01; a local value is shifted to UTC.
    int64_t asUnixTimestamp(bool local) const;
    // 100-nanosecond units since 1601-01-01, at a resolution of 8.64 ms.
    uint64_t asWindowsFileEpochTimestamp(bool local) const;
    static uint64_t unixTimestampToWindowsFileEpochTimestamp(int64_t seconds);
    static int64_t windowsFileEpochTimestampToUnixTimestamp(uint64_t fileTime);

private:
    double _value = 0.0;
};

Date CreateDate(const TimeInfo& ti);
DateTime CreateDateTime(const TimeInfo& ti);

// The current local time; all fields 0 when it cannot be converted.
void CurrentTimeInfo(TimeInfo* ti);
Date CurrentDate();
DateTime CurrentDateTime();
// Monotonic milliseconds, for time-outs and measurements.
int64_t Clock();
uint32_t GetInitialRandomValue();
// Seconds west of UTC (negative east of Greenwich).
long TimeZoneDeltaSeconds();

// Where the functions above read the time. The system clocks serve unless
// another source is installed (tests install a fake one).
class TimeSource {
public:
    virtual ~TimeSource();
    // Both answer 0, or the error number of the failed reading.
    virtual int monotonicTime(timespec& ts) = 0;
    virtual int realTime(timespec& ts) = 0;
    // Local broken-down time of a Unix time; false when it cannot be converted.
    virtual bool localTime(int64_t unixSeconds, tm& out) = 0;
    // Seconds west of UTC.
    virtual long timeZoneDelta() = 0;
};

TimeSource& timeSource();
TimeSource& systemTimeSource();
// Installs a source (null puts the system clocks back) and returns the
// previous one. The caller keeps ownership and keeps it alive while installed.
TimeSource* setTimeSource(TimeSource* source);

} // namespace adt
