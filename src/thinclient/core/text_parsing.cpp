#include "thinclient/core/text_parsing.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "adt/adt_date.h"

namespace core {

namespace {

bool isBlank(unsigned char c) { return c >= 1 && c <= 32; }

bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// A byte that may follow a number of a date or time.
bool endsNumber(unsigned char c) { return c == 0 || isBlank(c) || c == '-' || c == '.' || c == '/' || c == ':'; }

constexpr int kDay = 0;
constexpr int kMonth = 1;
constexpr int kYear = 2;
constexpr int kHour = 3;
constexpr int kMinute = 4;
constexpr int kSecond = 5;
constexpr int kMillisecond = 6;
constexpr int kFieldCount = 7;

// Reads the numbers into fields (day, month, year, hour, minute, second,
// millisecond) and returns how many were taken.
int readDateTimeNumbers(const unsigned char* p, int32_t (&fields)[kFieldCount])
{
    int next = 0;
    int taken = 0;
    while (next < kFieldCount) {
        while (isBlank(*p))
            ++p;
        if (!isDigit(*p))
            break;
        // Saturates: a value that large fails the range checks anyway.
        int64_t value = 0;
        while (isDigit(*p)) {
            if (value <= INT32_MAX)
                value = value * 10 + (*p - '0');
            ++p;
        }
        if (!endsNumber(*p))
            break;
        // A number before a colon starts the time when no date was complete.
        if (*p == ':' && next < kHour)
            next = kHour;
        fields[next++] = value > INT32_MAX ? INT32_MAX : int32_t(value);
        ++taken;
        if (*p != 0)
            ++p;
    }
    return taken;
}

bool validTime(const adt::TimeInfo& ti)
{
    return ti.hour >= 0 && ti.hour <= 23 && ti.minute >= 0 && ti.minute <= 59 && ti.second >= 0 && ti.second <= 59
        && ti.millisecond >= 0 && ti.millisecond <= 999;
}

bool isTimeOfDay(const adt::TimeInfo& ti) { return ti.day == 0 && ti.month == 0 && ti.year == 0; }

} // namespace

bool tryStringToNumber(const char* text, double& out)
{
    out = 0;
    if (!text || !*text)
        return true;
    char* end = nullptr;
    errno = 0;
    const double value = strtod(text, &end);
    if (!std::isfinite(value))
        return false;
    for (const char* p = end; *p; ++p)
        if (!isBlank(static_cast<unsigned char>(*p)))
            return false;
    out = value;
    return true;
}

bool tryStringToDateTime(const char* text, adt::TimeInfo& out)
{
    out = adt::TimeInfo();
    if (!text)
        return false;
    int32_t fields[kFieldCount] = {};
    const int taken = readDateTimeNumbers(reinterpret_cast<const unsigned char*>(text), fields);
    adt::TimeInfo ti;
    ti.day = fields[kDay];
    ti.month = fields[kMonth];
    ti.year = fields[kYear];
    ti.hour = fields[kHour];
    ti.minute = fields[kMinute];
    ti.second = fields[kSecond];
    ti.millisecond = fields[kMillisecond];

    bool valid;
    if (taken == 0)
        valid = false;
    else if (isTimeOfDay(ti))
        valid = validTime(ti);
    else
        valid = taken >= 2 && adt::ValidDate(ti.day, ti.month, ti.year) && validTime(ti);
    if (valid)
        out = ti;
    return valid;
}

bool tryStringToDateTime(const char* text, double& out)
{
    out = 0;
    adt::TimeInfo ti;
    if (!tryStringToDateTime(text, ti))
        return false;
    if (isTimeOfDay(ti)) {
        const int64_t ms = int64_t(ti.hour) * 3'600'000 + int64_t(ti.minute) * 60'000 + int64_t(ti.second) * 1'000
            + ti.millisecond;
        out = double(ms) / 86'400'000.0;
    } else {
        out = adt::DateTime(ti);
    }
    return true;
}

} // namespace core
