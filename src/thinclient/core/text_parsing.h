// Reading numbers and date-times from text.
#pragma once

namespace adt {
struct TimeInfo;
}

namespace core {

// strtod of the text; succeeds when the number is finite and only bytes 1 to
// 32 follow it. An empty or null text gives 0 and succeeds; on failure out is 0.
bool tryStringToNumber(const char* text, double& out);

// A date "DD.MM.YYYY" with an optional time "hh:mm:ss.mmm", or a time of day
// alone ("hh:mm"); the parts may be separated by blanks, '-', '.', '/' or ':'.
// Reading stops at the first byte that fits none of this. On failure all
// fields are 0 and false is returned; a text without any number fails.
bool tryStringToDateTime(const char* text, adt::TimeInfo& out);
// The same as a date-time value; a time of day alone gives the fraction of the
// day. On failure out is 0.
bool tryStringToDateTime(const char* text, double& out);

} // namespace core
