#include "thinclient/core/date_time_text.h"

#include <cmath>
#include <cstdio>

#include "adt/adt_date.h"
#include "adt/adt_string.h"
#include "adt/adt_string_buffer.h"

namespace core {

namespace {

void appendFormatted(adt::StringBuffer& out, const char* format, int a, int b, int c)
{
    char text[64];
    const int n = snprintf(text, sizeof text, format, a, b, c);
    if (n > 0)
        out.Append(text, size_t(n) < sizeof text ? size_t(n) : sizeof text - 1);
}

void appendDate(adt::StringBuffer& out, const adt::TimeInfo& ti)
{
    appendFormatted(out, "%02d.%02d.%04d", ti.day, ti.month, ti.year);
}

void appendTime(adt::StringBuffer& out, const adt::TimeInfo& ti)
{
    appendFormatted(out, " %02d:%02d:%02d", ti.hour, ti.minute, ti.second);
}

} // namespace

adt::LongString dateTimeToString(double value, bool withDate, bool withTime, bool withMilliseconds)
{
    adt::TimeInfo ti;
    adt::DateTime(value).Decode(&ti);
    adt::StringBuffer out;
    if (withDate)
        appendDate(out, ti);
    if (withTime) {
        appendTime(out, ti);
        if (withMilliseconds) {
            char ms[8];
            snprintf(ms, sizeof ms, ".%03d", ti.millisecond);
            out.Append(ms);
        }
    }
    return adt::LongString(out);
}

adt::LongString dateTimeToString(double value)
{
    adt::TimeInfo ti;
    adt::DateTime(value).Decode(&ti);
    adt::StringBuffer out;
    appendDate(out, ti);
    if (ti.hour != 0 || ti.minute != 0 || ti.second != 0)
        appendTime(out, ti);
    return adt::LongString(out);
}

adt::LongString dateTimeToStringChecked(double value)
{
    // Written so that a value that is not a number is out of range as well.
    if (!(std::fabs(value) <= 1e9))
        return adt::LongString("За пределами");
    return dateTimeToString(value);
}

void currentDateTimeToFileName(adt::StringBuffer& out)
{
    adt::TimeInfo ti;
    adt::CurrentTimeInfo(&ti);
    appendFormatted(out, "%d-%02d-%02d", ti.year, ti.month, ti.day);
    appendFormatted(out, "-%02d%02d%02d", ti.hour, ti.minute, ti.second);
}

} // namespace core
