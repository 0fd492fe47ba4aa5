#include "thinclient/tools/date_tools.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "adt/adt_date.h"
#include "thinclient/core/text_parsing.h"

namespace tools {

namespace {

adt::TimeInfo decode(double x)
{
    adt::TimeInfo ti;
    adt::DateTime(x).Decode(&ti);
    return ti;
}

double build(const adt::TimeInfo& ti)
{
    return adt::CreateDateTime(ti);
}

double dayStart(int year, int month, int day)
{
    return static_cast<double>(static_cast<int32_t>(adt::Date(year, month, day)));
}

double day(double x)
{
    return static_cast<double>(static_cast<int32_t>(adt::DateTime(x).DateOf()));
}

const char* const GENITIVE[] = {"января", "февраля", "марта",    "апреля",  "мая",    "июня",
                                "июля",   "августа", "сентября", "октября", "ноября", "декабря"};
const char* const NOMINATIVE_CAPITAL[] = {"Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                                          "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
const char* const SHORT_MONTH[] = {"янв", "фев", "мар", "апр", "май", "июн",
                                   "июл", "авг", "сен", "окт", "ноя", "дек"};
const char* const WEEKDAY[] = {"понедельник", "вторник", "среда", "четверг", "пятница", "суббота", "воскресенье"};
const char* const SHORT_WEEKDAY[] = {"Пн", "Вт", "Ср", "Чт", "Пт", "Сб", "Вс"};

bool startsWith(const char* p, const char* token)
{
    for (; *token; ++p, ++token)
        if (std::tolower(static_cast<unsigned char>(*p)) != *token)
            return false;
    return true;
}

bool containsToken(const char* pattern, const char* token)
{
    for (const char* p = pattern; *p; ++p)
        if (startsWith(p, token))
            return true;
    return false;
}

void number(std::string& out, int v, int width)
{
    char buf[16];
    snprintf(buf, sizeof buf, "%0*d", width, v);
    out += buf;
}

int monthIndex(int month)
{
    return month < 1 ? 0 : month > 12 ? 11 : month - 1;
}

// The Sunday of the last week of a month, at the given hour.
double lastSunday(int year, int month, int hour)
{
    double d = dayStart(year, month, adt::DaysInMonth(month, year));
    while (adt::Date(static_cast<int32_t>(d)).DayOfWeek() != 7)
        d -= 1;
    return d + hour / 24.0;
}

} // namespace

adt::LongString dateTimeToString(double x, const char* pattern)
{
    const adt::TimeInfo ti = decode(x);
    const bool twelveHours =
        containsToken(pattern, "am/pm") || containsToken(pattern, "a/p") || containsToken(pattern, "ampm");
    const bool genitive = containsToken(pattern, "dd");
    const int hour12 = ti.hour % 12 == 0 ? 12 : ti.hour % 12;
    const int hour = twelveHours ? hour12 : ti.hour;
    const int weekday = adt::Date(static_cast<int32_t>(day(x))).DayOfWeek();
    std::string out;
    bool afterHour = false;
    for (const char* p = pattern; *p;) {
        bool hourToken = false;
        if (startsWith(p, "c")) {
            number(out, ti.day, 2), out += '.', number(out, ti.month, 2), out += '.', number(out, ti.year, 4);
            if (ti.hour || ti.minute || ti.second || ti.millisecond)
                out += ' ', number(out, ti.hour, 2), out += ':', number(out, ti.minute, 2);
            p += 1;
        } else if (startsWith(p, "dddddd")) {
            number(out, ti.day, 1);
            out += ' ';
            out += GENITIVE[monthIndex(ti.month)];
            out += ' ';
            number(out, ti.year, 4);
            out += " г.";
            p += 6;
        } else if (startsWith(p, "ddddd")) {
            number(out, ti.day, 2), out += '.', number(out, ti.month, 2), out += '.', number(out, ti.year, 4);
            p += 5;
        } else if (startsWith(p, "dddd")) {
            out += WEEKDAY[weekday - 1];
            p += 4;
        } else if (startsWith(p, "ddd")) {
            out += SHORT_WEEKDAY[weekday - 1];
            p += 3;
        } else if (startsWith(p, "dd")) {
            number(out, ti.day, 2);
            p += 2;
        } else if (startsWith(p, "d")) {
            number(out, ti.day, 1);
            p += 1;
        } else if (startsWith(p, "mmmm")) {
            out += genitive ? GENITIVE[monthIndex(ti.month)] : NOMINATIVE_CAPITAL[monthIndex(ti.month)];
            p += 4;
        } else if (startsWith(p, "mmm")) {
            out += SHORT_MONTH[monthIndex(ti.month)];
            p += 3;
        } else if (startsWith(p, "mm")) {
            number(out, afterHour ? ti.minute : ti.month, 2);
            p += 2;
        } else if (startsWith(p, "m")) {
            number(out, afterHour ? ti.minute : ti.month, 1);
            p += 1;
        } else if (startsWith(p, "yyyy")) {
            number(out, ti.year, 4);
            p += 4;
        } else if (startsWith(p, "yy")) {
            number(out, ti.year % 100, 1);
            p += 2;
        } else if (startsWith(p, "hh")) {
            number(out, hour, 2);
            hourToken = true;
            p += 2;
        } else if (startsWith(p, "h")) {
            number(out, hour, 1);
            hourToken = true;
            p += 1;
        } else if (startsWith(p, "nn")) {
            number(out, ti.minute, 2);
            p += 2;
        } else if (startsWith(p, "n")) {
            number(out, ti.minute, 1);
            p += 1;
        } else if (startsWith(p, "ss")) {
            number(out, ti.second, 2);
            p += 2;
        } else if (startsWith(p, "s")) {
            number(out, ti.second, 1);
            p += 1;
        } else if (startsWith(p, "zzz")) {
            number(out, ti.millisecond, 3);
            p += 3;
        } else if (startsWith(p, "z")) {
            number(out, ti.millisecond, 1);
            p += 1;
        } else if (startsWith(p, "tt")) {
            number(out, hour, 2), out += ':', number(out, ti.minute, 2);
            p += 2;
        } else if (startsWith(p, "t")) {
            number(out, hour, 1), out += ':', number(out, ti.minute, 2);
            p += 1;
        } else if (startsWith(p, "am/pm")) {
            out += ti.hour < 12 ? "am" : "pm";
            p += 5;
        } else if (startsWith(p, "a/p")) {
            out += ti.hour < 12 ? 'a' : 'p';
            p += 3;
        } else if (startsWith(p, "ampm")) {
            p += 4;
        } else if (*p == '/') {
            out += '.';
            p += 1;
        } else {
            out += *p++;
            continue;
        }
        afterHour = hourToken;
    }
    return adt::LongString(out.c_str(), static_cast<int>(out.size()));
}

adt::LongString timeSpanToString(double days, const char* pattern)
{
    long long remaining = static_cast<long long>(std::trunc(days * 86400));
    std::string out;
    for (const char* p = pattern; *p;) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
        long long unit = c == 'd' ? 86400 : c == 'h' ? 3600 : c == 'm' ? 60 : c == 's' ? 1 : 0;
        if (unit == 0) {
            out += *p++;
            continue;
        }
        const bool doubled = std::tolower(static_cast<unsigned char>(p[1])) == c;
        const long long v = remaining / unit;
        remaining -= v * unit;
        char buf[32];
        snprintf(buf, sizeof buf, doubled ? "%02lld" : "%lld", v);
        out += buf;
        p += doubled ? 2 : 1;
    }
    return adt::LongString(out.c_str(), static_cast<int>(out.size()));
}

int getDayOfTheYear(double x)
{
    const adt::TimeInfo ti = decode(x);
    return static_cast<int>(day(x) - dayStart(ti.year, 1, 1)) + 1;
}

int getDayOfTheWeek(double x)
{
    return adt::Date(static_cast<int32_t>(day(x))).DayOfWeek();
}

double getStartOfTheWeek(double x)
{
    return day(x) - (getDayOfTheWeek(x) - 1);
}

double getEndOfTheWeek(double x)
{
    return getStartOfTheWeek(x) + 6 + END_OF_DAY;
}

double getDaysBetween(double a, double b)
{
    return std::trunc(std::fabs(a - b));
}

int getHalfYear(double x)
{
    return decode(x).month <= 6 ? 1 : 2;
}

double getBeginOfHalfYear(double x)
{
    return dayStart(decode(x).year, getHalfYear(x) == 1 ? 1 : 7, 1);
}

double getEndOfHalfYear(double x)
{
    const int year = decode(x).year;
    return getHalfYear(x) == 1 ? dayStart(year, 6, 30) + END_OF_DAY : dayStart(year, 12, 31) + END_OF_DAY;
}

int getDaysInHalfYear(double x)
{
    if (getHalfYear(x) == 2)
        return 184;
    return adt::LeapYear(decode(x).year) ? 182 : 181;
}

double getIncYear(double x, int n)
{
    adt::TimeInfo ti = decode(x);
    ti.year += n;
    return build(ti);
}

double getIncMonth(double x, int n)
{
    adt::TimeInfo ti = decode(x);
    const long long months = static_cast<long long>(ti.year) * 12 + (ti.month - 1) + n;
    ti.year = static_cast<int32_t>(months >= 0 ? months / 12 : -((-months + 11) / 12));
    ti.month = static_cast<int32_t>(months - static_cast<long long>(ti.year) * 12) + 1;
    const int last = adt::DaysInMonth(ti.month, ti.year);
    if (ti.day > last)
        ti.day = last;
    return build(ti);
}

double getIncDay(double x, int n)
{
    adt::TimeInfo ti = decode(x);
    ti.day += n;
    return build(ti);
}

double getIncHour(double x, int n)
{
    adt::TimeInfo ti = decode(x);
    ti.hour += n;
    return build(ti);
}

double getIntervalBySeasonShiftDate(double a, double b)
{
    if (a > b)
        return 0;
    double d = b - a;
    const double first = dayStart(2007, 10, 1);
    if (b < first || d == 0)
        return d;
    const double last = dayStart(2011, 3, 28);
    const double hour = 1.0 / 24;
    for (int year = 2007; year <= 2011; ++year) {
        const double spring = lastSunday(year, 3, 2);
        const double fall = lastSunday(year, 10, 3);
        if (spring >= first && spring < last && a < spring && spring < b)
            d -= hour;
        if (fall >= first && fall < last && a < fall && fall < b)
            d += hour;
    }
    const double winterTime2014 = dayStart(2014, 10, 26);
    if (a < winterTime2014 && winterTime2014 < b)
        d += hour;
    return d;
}

double getStartOfTheMonth(double x)
{
    const adt::TimeInfo ti = decode(x);
    return dayStart(ti.year, ti.month, 1);
}

double getEndOfAMonth(int year, int month)
{
    return dayStart(year, month, adt::DaysInMonth(month, year)) + END_OF_DAY;
}

double getEndOfTheMonth(double x)
{
    const adt::TimeInfo ti = decode(x);
    return getEndOfAMonth(ti.year, ti.month);
}

double getStartOfTheYear(double x)
{
    return dayStart(decode(x).year, 1, 1);
}

double getEndOfTheYear(double x)
{
    return dayStart(decode(x).year, 12, 31) + END_OF_DAY;
}

int getTenDay(double x)
{
    const int d = decode(x).day;
    return d <= 10 ? 1 : d <= 20 ? 2 : 3;
}

double getBeginOfTenDays(double x)
{
    const adt::TimeInfo ti = decode(x);
    return dayStart(ti.year, ti.month, (getTenDay(x) - 1) * 10 + 1);
}

double getEndOfTenDays(double x)
{
    const adt::TimeInfo ti = decode(x);
    const int period = getTenDay(x);
    const int last = period < 3 ? period * 10 : adt::DaysInMonth(ti.month, ti.year);
    return dayStart(ti.year, ti.month, last) + END_OF_DAY;
}

int getDaysInTenDays(double x)
{
    const adt::TimeInfo ti = decode(x);
    return getTenDay(x) < 3 ? 10 : adt::DaysInMonth(ti.month, ti.year) - 20;
}

int getWeekOfTheYear(double x)
{
    const double thursday = day(x) - getDayOfTheWeek(x) + 4;
    const int year = decode(thursday).year;
    return static_cast<int>((thursday - dayStart(year, 1, 1)) / 7) + 1;
}

namespace {

double quarterStart(double x)
{
    const adt::TimeInfo ti = decode(x);
    return dayStart(ti.year, (ti.month - 1) / 3 * 3 + 1, 1);
}

} // namespace

double getDateFuncValue(DateFunction code, bool testDate)
{
    const double today =
        testDate ? dayStart(2017, 9, 21) : static_cast<double>(static_cast<int32_t>(adt::CurrentDate()));
    const int year = decode(today).year;
    switch (code) {
    case 14:
        return today - 1;
    case 15:
        return today + 1;
    case 9:
        return getIncMonth(today, -1);
    case 6:
        return getIncMonth(today, 1);
    case 20:
        return getStartOfTheMonth(today);
    case 21:
        return getEndOfTheMonth(today);
    case 16:
        return getStartOfTheMonth(getIncMonth(today, -1));
    case 18:
        return getEndOfTheMonth(getIncMonth(today, -1));
    case 17:
        return getStartOfTheMonth(getIncMonth(today, 1));
    case 19:
        return getEndOfTheMonth(getIncMonth(today, 1));
    case 22:
        return quarterStart(today);
    case 23:
        return quarterStart(getIncMonth(today, -3));
    case 24:
        return quarterStart(getIncMonth(today, 3));
    case 12:
        return getIncYear(today, -1);
    case 13:
        return getIncYear(today, 1);
    case 4:
        return dayStart(year, 1, 1);
    case 7:
        return dayStart(year, 12, 31) + END_OF_DAY;
    case 10:
        return dayStart(year - 1, 1, 1);
    case 11:
        return dayStart(year - 1, 12, 31) + END_OF_DAY;
    case 5:
        return dayStart(year + 1, 1, 1);
    case 8:
        return dayStart(year + 1, 12, 31) + END_OF_DAY;
    default:
        return today;
    }
}

double parseDate(const char* text)
{
    return std::trunc(parseDateTime(text));
}

double parseDateTime(const char* text)
{
    double v = 0;
    return core::tryStringToDateTime(text ? text : "", v) ? v : 0;
}

} // namespace tools
