// The plain text forms of date-times used in logs, traces and value
// conversions.
#pragma once

namespace adt {
class LongString;
class StringBuffer;
} // namespace adt

namespace core {

// "DD.MM.YYYY" with the date, " hh:mm:ss" with the time (the blank also
// without the date), ".mmm" with milliseconds (only together with the time).
adt::LongString dateTimeToString(double value, bool withDate, bool withTime, bool withMilliseconds);
// "DD.MM.YYYY", followed by " hh:mm:ss" unless the time is midnight to the second.
adt::LongString dateTimeToString(double value);
// "За пределами" for a value too far from any real date (magnitude above 1e9,
// or not a number), else dateTimeToString(value).
adt::LongString dateTimeToStringChecked(double value);

// Appends the current local date and time as YYYY-MM-DD-hhmmss.
void currentDateTimeToFileName(adt::StringBuffer& out);

} // namespace core
