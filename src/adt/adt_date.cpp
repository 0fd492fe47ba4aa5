#include "adt/adt_date.h"

#include "adt/adt_exception.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cmath>
#include <ctime>

namespace adt {

namespace {

constexpr int32_t kDaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr int32_t kDaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
const char* const kMonthNames[12] = {"Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                                     "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};

constexpr int64_t kMsPerDay = 86'400'000;
constexpr int64_t kSecondsPerDay = 86'400;
// Day number of 0001-01-01; nothing earlier decodes.
constexpr int64_t kFirstDecodableDay = -693'593;
// Day numbers of 1970-01-01 and 1601-01-01 (the latter negated).
constexpr double kUnixEpochDay = 25'569.0;
constexpr double kFileEpochDayOffset = 109'205.0;
constexpr int64_t kFileEpochToUnixSeconds = 11'644'473'600;
constexpr int64_t kFileTicksPerSecond = 10'000'000;

// The whole calendar is computed in 64 bits so that absurd fields wrap
// instead of overflowing; a day number that does not fit in 32 bits
// keeps its low 32 bits.
int32_t wrap32(int64_t v) { return static_cast<int32_t>(v); }

int64_t dayNumber(int64_t year, int64_t month, int64_t day)
{
    int64_t y = year - 1;
    int64_t n = y * 365 + y / 4 - y / 100 + y / 400;
    if (month >= 1 && month <= 12) {
        n += kDaysBeforeMonth[month - 1] + day;
        if (month > 2 && LeapYear(static_cast<int32_t>(year)))
            ++n;
    } else {
        n += day;
    }
    return n - 693'594;
}

double timeFraction(const TimeInfo& ti)
{
    int64_t ms = int64_t(ti.second) * 1000 + int64_t(ti.hour) * 3'600'000 + int64_t(ti.minute) * 60'000
        + ti.millisecond;
    return double(ms) / double(kMsPerDay);
}

double dateTimeValue(const TimeInfo& ti)
{
    int32_t n = wrap32(dayNumber(ti.year, ti.month, ti.day));
    double f = timeFraction(ti);
    return n < 0 ? n - f : n + f;
}

struct Ymd {
    int32_t year = 0, month = 0, day = 0;
};

// Callers pass only day numbers from kFirstDecodableDay on.
Ymd decodeDay(int64_t n)
{
    int64_t t = n - kFirstDecodableDay;
    int64_t y400 = t / 146'097;
    t %= 146'097;
    int64_t y100 = t / 36'524;
    t %= 36'524;
    if (y100 == 4) { // the last day of a leap century
        y100 = 3;
        t += 36'524;
    }
    int64_t y4 = t / 1461;
    t %= 1461;
    int64_t y1 = t / 365;
    t %= 365;
    if (y1 == 4) { // the last day of a leap year
        y1 = 3;
        t += 365;
    }
    Ymd r;
    r.year = wrap32(y400 * 400 + y100 * 100 + y4 * 4 + y1 + 1);
    int32_t month = 1;
    for (;; ++month) {
        int32_t len = DaysInMonth(month, r.year);
        if (t < len)
            break;
        t -= len;
    }
    r.month = month;
    r.day = static_cast<int32_t>(t) + 1;
    return r;
}

void fillDate(TimeInfo* ti, int64_t n)
{
    if (n < kFirstDecodableDay)
        return;
    Ymd d = decodeDay(n);
    ti->day = d.day;
    ti->month = d.month;
    ti->year = d.year;
}

// A date-time split into its day and its time of day in whole milliseconds
// (rounded to nearest, so it can reach a full day).
struct Split {
    bool valid = false;
    int64_t day = 0;
    int64_t ms = 0;
};

Split splitValue(double v)
{
    Split s;
    double whole = std::trunc(v);
    // NaN, infinities and values beyond any 32-bit day number have no calendar form.
    if (!(whole >= double(INT32_MIN) && whole <= double(INT32_MAX)))
        return s;
    s.valid = true;
    s.day = static_cast<int64_t>(whole);
    s.ms = static_cast<int64_t>(std::fabs(v - whole) * double(kMsPerDay) + 0.5);
    return s;
}

// Truncation toward zero that saturates instead of being undefined for
// values out of range; NaN gives 0.
int64_t truncToInt64(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= 9223372036854775808.0)
        return INT64_MAX;
    if (v < -9223372036854775808.0)
        return INT64_MIN;
    return static_cast<int64_t>(v);
}

[[noreturn]] void clockFailed(int error, const char* call) { throw LastError(uint32_t(error), call); }

class SystemTimeSource final : public TimeSource {
public:
    int monotonicTime(timespec& ts) override { return clock_gettime(CLOCK_MONOTONIC, &ts) == 0 ? 0 : errno; }
    int realTime(timespec& ts) override { return clock_gettime(CLOCK_REALTIME, &ts) == 0 ? 0 : errno; }
    bool localTime(int64_t unixSeconds, tm& out) override
    {
        time_t t = static_cast<time_t>(unixSeconds);
        return localtime_r(&t, &out) != nullptr;
    }
    long timeZoneDelta() override
    {
        // The C library fills its offset only once the zone settings are loaded.
        if (timezone == 0)
            tzset();
        return timezone;
    }
};

std::atomic<TimeSource*> g_installedSource{nullptr};

} // namespace

// ---- Calendar ----

bool LeapYear(int32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int32_t DaysInMonth(int32_t month, int32_t year)
{
    if (month < 1 || month > 12)
        return 0;
    if (month == 2 && LeapYear(year))
        return 29;
    return kDaysInMonth[month - 1];
}

bool ValidDate(int32_t day, int32_t month, int32_t year)
{
    return month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(month, year);
}

const char* MonthName(int32_t month) { return month >= 1 && month <= 12 ? kMonthNames[month - 1] : ""; }

void ConvertFromTm(TimeInfo* ti, const tm& t)
{
    ADT_ASSERT_TEXT(ti != nullptr, "ti");
    ti->millisecond = 0;
    ti->second = t.tm_sec;
    ti->minute = t.tm_min;
    ti->hour = t.tm_hour;
    ti->day = t.tm_mday;
    ti->month = wrap32(int64_t(t.tm_mon) + 1);
    ti->year = wrap32(int64_t(t.tm_year) + 1900);
}

Date CreateDate(const TimeInfo& ti) { return Date(ti); }
DateTime CreateDateTime(const TimeInfo& ti) { return DateTime(ti); }

// ---- Date ----

Date::Date(const TimeInfo& ti) : _value(wrap32(dayNumber(ti.year, ti.month, ti.day))) {}

Date::Date(int32_t year, int32_t month, int32_t day) : _value(wrap32(dayNumber(year, month, day))) {}

Date::Date(const tm& t) : _value(wrap32(dayNumber(int64_t(t.tm_year) + 1900, int64_t(t.tm_mon) + 1, t.tm_mday))) {}

void Date::Set(int32_t day, int32_t month, int32_t year) { _value = wrap32(dayNumber(year, month, day)); }

void Date::Set(const TimeInfo& ti) { _value = wrap32(dayNumber(ti.year, ti.month, ti.day)); }

void Date::Decode(TimeInfo* ti) const
{
    if (!ti)
        return;
    *ti = TimeInfo();
    fillDate(ti, _value);
}

int32_t Date::Day() const { return _value < kFirstDecodableDay ? 0 : decodeDay(_value).day; }
int32_t Date::Month() const { return _value < kFirstDecodableDay ? 0 : decodeDay(_value).month; }
int32_t Date::Year() const { return _value < kFirstDecodableDay ? 0 : decodeDay(_value).year; }

int32_t Date::DayOfWeek() const
{
    // Day 2 (1900-01-01) was a Monday.
    int64_t r = (int64_t(_value) - 2) % 7;
    if (r < 0)
        r += 7;
    return static_cast<int32_t>(r) + 1;
}

// ---- DateTime ----

DateTime::DateTime(const TimeInfo& ti) : _value(dateTimeValue(ti)) {}

DateTime::DateTime(const tm& t)
{
    TimeInfo ti;
    ConvertFromTm(&ti, t);
    _value = dateTimeValue(ti);
}

void DateTime::Set(const TimeInfo& ti) { _value = dateTimeValue(ti); }

void DateTime::Decode(TimeInfo* ti) const
{
    if (!ti)
        return;
    *ti = TimeInfo();
    Split s = splitValue(_value);
    if (!s.valid)
        return;
    if (s.ms >= kMsPerDay) {
        fillDate(ti, s.day + 1);
        return;
    }
    fillDate(ti, s.day);
    int32_t ms = static_cast<int32_t>(s.ms);
    ti->hour = ms / 3'600'000;
    ti->minute = ms / 60'000 - ti->hour * 60;
    ti->second = ms % 60'000 / 1000;
    ti->millisecond = ms % 1000;
}

void DateTime::Decode(tm* rec) const
{
    ADT_ASSERT(rec);
    TimeInfo ti;
    Decode(&ti);
    *rec = tm();
    rec->tm_sec = ti.second;
    rec->tm_min = ti.minute;
    rec->tm_hour = ti.hour;
    rec->tm_mday = ti.day;
    rec->tm_mon = ti.month - 1;
    rec->tm_year = ti.year - 1900;
}

Date DateTime::DateOf() const
{
    Split s = splitValue(_value);
    if (!s.valid)
        return Date();
    return Date(wrap32(s.ms >= kMsPerDay ? s.day + 1 : s.day));
}

double DateTime::TotalSeconds() const { return _value * double(kSecondsPerDay); }
double DateTime::TotalMillis() const { return _value * double(kMsPerDay); }
double DateTime::TotalMillis(double days) { return days * double(kMsPerDay); }

int64_t DateTime::asUnixTimestamp(bool local) const
{
    int64_t seconds = truncToInt64((_value - kUnixEpochDay) * double(kSecondsPerDay));
    if (local)
        seconds = int64_t(uint64_t(seconds) + uint64_t(TimeZoneDeltaSeconds()));
    return seconds;
}

uint64_t DateTime::asWindowsFileEpochTimestamp(bool local) const
{
    // Whole 1e-7 days first, then 100-ns units: files written with this
    // resolution are compared against it.
    uint64_t ticks = uint64_t(truncToInt64((_value + kFileEpochDayOffset) * 1e7)) * uint64_t(kSecondsPerDay);
    if (local)
        ticks += uint64_t(TimeZoneDeltaSeconds()) * uint64_t(kFileTicksPerSecond);
    return ticks;
}

uint64_t DateTime::unixTimestampToWindowsFileEpochTimestamp(int64_t seconds)
{
    return (uint64_t(seconds) + uint64_t(kFileEpochToUnixSeconds)) * uint64_t(kFileTicksPerSecond);
}

int64_t DateTime::windowsFileEpochTimestampToUnixTimestamp(uint64_t fileTime)
{
    return int64_t(fileTime / uint64_t(kFileTicksPerSecond)) - kFileEpochToUnixSeconds;
}

// ---- Clocks ----

TimeSource::~TimeSource() = default;

TimeSource& systemTimeSource()
{
    // Never destroyed: threads may still read the clock while the process exits.
    static TimeSource* const source = new SystemTimeSource;
    return *source;
}

TimeSource& timeSource()
{
    TimeSource* s = g_installedSource.load(std::memory_order_acquire);
    return s ? *s : systemTimeSource();
}

TimeSource* setTimeSource(TimeSource* source)
{
    if (source == &systemTimeSource())
        source = nullptr;
    TimeSource* previous = g_installedSource.exchange(source, std::memory_order_acq_rel);
    return previous ? previous : &systemTimeSource();
}

void CurrentTimeInfo(TimeInfo* ti)
{
    if (!ti)
        return;
    TimeSource& source = timeSource();
    timespec ts{};
    if (int error = source.realTime(ts))
        clockFailed(error, "clock_gettime(CLOCK_REALTIME, &ts)");
    tm local{};
    if (!source.localTime(ts.tv_sec, local)) {
        *ti = TimeInfo();
        return;
    }
    ConvertFromTm(ti, local);
    ti->millisecond = static_cast<int32_t>(ts.tv_nsec / 1'000'000);
}

Date CurrentDate()
{
    TimeInfo ti;
    CurrentTimeInfo(&ti);
    return Date(ti);
}

DateTime CurrentDateTime()
{
    TimeInfo ti;
    CurrentTimeInfo(&ti);
    return DateTime(ti);
}

int64_t Clock()
{
    timespec ts{};
    if (int error = timeSource().monotonicTime(ts))
        clockFailed(error, "clock_gettime(CLOCK_MONOTONIC, &ts)");
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

uint32_t GetInitialRandomValue()
{
    timespec ts{};
    if (int error = timeSource().monotonicTime(ts))
        clockFailed(error, "clock_gettime(CLOCK_MONOTONIC, &ts)");
    return static_cast<uint32_t>(ts.tv_nsec);
}

long TimeZoneDeltaSeconds() { return timeSource().timeZoneDelta(); }

} // namespace adt
