#include "thinclient/js/pkg_dates.h"

#include <cmath>
#include <string>
#include <utility>

#include "adt/adt_assert.h"
#include "adt/adt_date.h"
#include "adt/adt_string_buffer.h"
#include "thinclient/js/dukcpp.h"
#include "thinclient/tools/date_tools.h"

namespace {

adt::TimeInfo decode(double x)
{
    adt::TimeInfo ti;
    adt::DateTime(x).Decode(&ti);
    return ti;
}

// The date part, after rounding the time to the millisecond.
double datePart(double x)
{
    return static_cast<double>(static_cast<int32_t>(adt::DateTime(x).DateOf()));
}

double dayStart(int year, int month, int day)
{
    return static_cast<double>(static_cast<int32_t>(adt::Date(year, month, day)));
}

duk_ret_t pushDate(duk_context* ctx, double days)
{
    dukPushDate(ctx, days);
    return 1;
}

duk_ret_t pushNumber(duk_context* ctx, double v)
{
    duk_push_number(ctx, v);
    return 1;
}

duk_ret_t pushText(duk_context* ctx, const adt::LongString& s)
{
    duk_push_lstring(ctx, s.c_str(), static_cast<duk_size_t>(s.Length()));
    return 1;
}

double now()
{
    return adt::CurrentDateTime();
}

// The step of the inc functions: a number truncated, 1 when missing.
int stepArg(duk_context* ctx)
{
    if (duk_get_top(ctx) < 2)
        return 1;
    const double n = std::trunc(dukArgDouble(ctx, 1));
    return std::isfinite(n) && std::fabs(n) < 1e9 ? static_cast<int>(n) : 0;
}

void two(adt::StringBuffer& b, int v)
{
    if (v < 10)
        b << '0';
    b << v;
}

void ddmmyyyy(adt::StringBuffer& b, const adt::TimeInfo& ti)
{
    two(b, ti.day);
    b << '.';
    two(b, ti.month);
    b << '.';
    char year[16];
    snprintf(year, sizeof year, "%04d", ti.year);
    b.Append(year);
}

adt::LongString toText(double v, bool withTime)
{
    adt::StringBuffer b;
    if (v == 0)
        return adt::LongString();
    const adt::TimeInfo ti = decode(v);
    const bool hasDate = std::trunc(v) != 0;
    if (hasDate)
        ddmmyyyy(b, ti);
    if (withTime && v != std::trunc(v)) {
        if (hasDate)
            b << ' ';
        two(b, ti.hour);
        b << ':';
        two(b, ti.minute);
        b << ':';
        two(b, ti.second);
        char ms[8];
        snprintf(ms, sizeof ms, ":%03d", ti.millisecond);
        b.Append(ms);
    }
    return adt::LongString(b.c_str(), b.Length());
}

#define DATE_FN(name, expr)                                                                                            \
    duk_ret_t name(duk_context* ctx)                                                                                   \
    {                                                                                                                  \
        return expr;                                                                                                   \
    }

DATE_FN(currentDate, pushDate(ctx, datePart(now())))
DATE_FN(currentDateValue, pushNumber(ctx, datePart(now())))
DATE_FN(currentDateTime, pushDate(ctx, now()))
DATE_FN(currentDateTimeValue, pushNumber(ctx, now()))
DATE_FN(currentTime, pushDate(ctx, now() - datePart(now())))

duk_ret_t formatDateTime(duk_context* ctx)
{
    adt::LongString format = dukArgString(ctx, 0);
    if (format.Length() == 0)
        format = "c";
    return pushText(ctx, tools::dateTimeToString(dukArgDate(ctx, 1), format.c_str()));
}

DATE_FN(formatTimeSpan, pushText(ctx, tools::timeSpanToString(dukArgDouble(ctx, 1), dukArgString(ctx, 0).c_str())))
DATE_FN(toString, pushText(ctx, toText(dukArgDate(ctx, 0), true)))
DATE_FN(dateToString, pushText(ctx, toText(std::trunc(dukArgDate(ctx, 0)), false)))
DATE_FN(stringToDate, pushDate(ctx, tools::parseDate(dukArgString(ctx, 0).c_str())))
DATE_FN(stringToDateValue, pushNumber(ctx, tools::parseDate(dukArgString(ctx, 0).c_str())))

double timeOfText(duk_context* ctx)
{
    const double v = tools::parseDateTime(dukArgString(ctx, 0).c_str());
    return v - std::trunc(v);
}

DATE_FN(stringToTime, pushDate(ctx, timeOfText(ctx)))
DATE_FN(stringToTimeValue, pushNumber(ctx, timeOfText(ctx)))
DATE_FN(stringToDateTime, pushDate(ctx, tools::parseDateTime(dukArgString(ctx, 0).c_str())))

double dateFromFields(duk_context* ctx)
{
    adt::TimeInfo ti;
    ti.year = dukArgInt(ctx, 0);
    ti.month = dukArgInt(ctx, 1);
    ti.day = dukArgInt(ctx, 2);
    ti.hour = dukArgInt(ctx, 3);
    ti.minute = dukArgInt(ctx, 4);
    ti.second = dukArgInt(ctx, 5);
    ti.millisecond = dukArgInt(ctx, 6);
    return adt::CreateDateTime(ti);
}

DATE_FN(date, pushDate(ctx, dateFromFields(ctx)))
DATE_FN(dateValue, pushNumber(ctx, dateFromFields(ctx)))

duk_ret_t time(duk_context* ctx)
{
    adt::TimeInfo ti;
    ti.year = 1899;
    ti.month = 12;
    ti.day = 30;
    ti.hour = dukArgInt(ctx, 0);
    ti.minute = dukArgInt(ctx, 1);
    ti.second = dukArgInt(ctx, 2);
    ti.millisecond = dukArgInt(ctx, 3);
    return pushDate(ctx, adt::CreateDateTime(ti));
}

duk_ret_t timeValue(duk_context* ctx)
{
    const double ms = dukArgDouble(ctx, 0) * 3600000 + dukArgDouble(ctx, 1) * 60000 + dukArgDouble(ctx, 2) * 1000 +
                      dukArgDouble(ctx, 3);
    return pushNumber(ctx, ms / 86400000);
}

DATE_FN(incHour, pushDate(ctx, tools::getIncHour(dukArgDate(ctx, 0), stepArg(ctx))))
DATE_FN(incHourValue, pushNumber(ctx, tools::getIncHour(dukArgDate(ctx, 0), stepArg(ctx))))
DATE_FN(incDay, pushDate(ctx, tools::getIncDay(dukArgDate(ctx, 0), stepArg(ctx))))
DATE_FN(incDayValue, pushNumber(ctx, tools::getIncDay(dukArgDate(ctx, 0), stepArg(ctx))))
DATE_FN(incMonth, pushDate(ctx, tools::getIncMonth(dukArgDate(ctx, 0), stepArg(ctx))))
DATE_FN(incMonthValue, pushNumber(ctx, tools::getIncMonth(dukArgDate(ctx, 0), stepArg(ctx))))
DATE_FN(incYear, pushDate(ctx, tools::getIncYear(dukArgDate(ctx, 0), stepArg(ctx))))
DATE_FN(incYearValue, pushNumber(ctx, tools::getIncYear(dukArgDate(ctx, 0), stepArg(ctx))))
DATE_FN(daysBetween, pushNumber(ctx, tools::getDaysBetween(dukArgDate(ctx, 0), dukArgDate(ctx, 1))))

duk_ret_t monthsBetween(duk_context* ctx)
{
    double a = dukArgDate(ctx, 0);
    double b = dukArgDate(ctx, 1);
    if (a > b)
        std::swap(a, b);
    const adt::TimeInfo d1 = decode(a);
    const adt::TimeInfo d2 = decode(b);
    int months = (d2.year * 12 + d2.month) - (d1.year * 12 + d1.month);
    if (d2.day < d1.day)
        --months;
    return pushNumber(ctx, months);
}

duk_ret_t daysInMonth(duk_context* ctx)
{
    if (duk_get_top(ctx) < 2) {
        const adt::TimeInfo ti = decode(dukArgDate(ctx, 0));
        return pushNumber(ctx, adt::DaysInMonth(ti.month, ti.year));
    }
    return pushNumber(ctx, adt::DaysInMonth(dukArgInt(ctx, 0), dukArgInt(ctx, 1)));
}

duk_ret_t daysInYear(duk_context* ctx)
{
    const int year = duk_is_number(ctx, 0) ? dukArgInt(ctx, 0) : decode(dukArgDate(ctx, 0)).year;
    return pushNumber(ctx, adt::LeapYear(year) ? 366 : 365);
}

duk_ret_t isLeapYear(duk_context* ctx)
{
    duk_push_boolean(ctx, adt::LeapYear(dukArgInt(ctx, 0)));
    return 1;
}

DATE_FN(beginOfMonth, pushDate(ctx, tools::getStartOfTheMonth(dukArgDate(ctx, 0))))
DATE_FN(endOfMonth, pushDate(ctx, tools::getEndOfTheMonth(dukArgDate(ctx, 0))))

int quarterOf(double x)
{
    return (decode(datePart(x)).month - 1) / 3 + 1;
}

duk_ret_t beginOfQuart(duk_context* ctx)
{
    const double x = datePart(dukArgDate(ctx, 0));
    return pushDate(ctx, dayStart(decode(x).year, (quarterOf(x) - 1) * 3 + 1, 1));
}

duk_ret_t endOfQuart(duk_context* ctx)
{
    const double x = datePart(dukArgDate(ctx, 0));
    return pushDate(ctx, tools::getEndOfAMonth(decode(x).year, quarterOf(x) * 3));
}

DATE_FN(quartOf, pushNumber(ctx, quarterOf(dukArgDate(ctx, 0))))
DATE_FN(beginOfYear, pushDate(ctx, tools::getStartOfTheYear(dukArgDate(ctx, 0))))
DATE_FN(endOfYear, pushDate(ctx, tools::getEndOfTheYear(dukArgDate(ctx, 0))))
DATE_FN(beginOfWeek, pushDate(ctx, tools::getStartOfTheWeek(dukArgDate(ctx, 0))))
DATE_FN(endOfWeek, pushDate(ctx, tools::getEndOfTheWeek(dukArgDate(ctx, 0))))
DATE_FN(yearOf, pushNumber(ctx, decode(dukArgDate(ctx, 0)).year))
DATE_FN(monthOf, pushNumber(ctx, decode(dukArgDate(ctx, 0)).month))
DATE_FN(dayOf, pushNumber(ctx, decode(dukArgDate(ctx, 0)).day))
DATE_FN(hourOf, pushNumber(ctx, decode(dukArgDate(ctx, 0)).hour))
DATE_FN(minuteOf, pushNumber(ctx, decode(dukArgDate(ctx, 0)).minute))
DATE_FN(weekOfYear, pushNumber(ctx, tools::getWeekOfTheYear(dukArgDate(ctx, 0))))
DATE_FN(dayOfYear, pushNumber(ctx, tools::getDayOfTheYear(dukArgDate(ctx, 0))))
DATE_FN(dayOfWeek, pushNumber(ctx, tools::getDayOfTheWeek(dukArgDate(ctx, 0))))

duk_ret_t scriptDatePeriodToString(duk_context* ctx)
{
    return pushText(ctx, datePeriodToString(dukArgDate(ctx, 0), dukArgDate(ctx, 1), dukArgString(ctx, 2),
                                            dukArgString(ctx, 3)));
}

DATE_FN(dateOf, pushDate(ctx, std::trunc(dukArgDate(ctx, 0))))
DATE_FN(dateValueOf, pushNumber(ctx, std::trunc(dukArgDate(ctx, 0))))

double timePart(double v)
{
    return v - std::trunc(v);
}

DATE_FN(timeOf, pushDate(ctx, timePart(dukArgDate(ctx, 0))))
DATE_FN(timeValueOf, pushNumber(ctx, timePart(dukArgDate(ctx, 0))))
DATE_FN(valueToDate, pushDate(ctx, dukArgDate(ctx, 0)))

duk_ret_t value(duk_context* ctx)
{
    if (duk_is_string(ctx, 0))
        return pushNumber(ctx, tools::parseDateTime(dukArgString(ctx, 0).c_str()));
    return pushNumber(ctx, dukArgDate(ctx, 0));
}

duk_ret_t equals(duk_context* ctx)
{
    duk_push_boolean(ctx, dukArgDate(ctx, 0) == dukArgDate(ctx, 1));
    return 1;
}

DATE_FN(periodBetween, pushNumber(ctx, tools::getIntervalBySeasonShiftDate(dukArgDate(ctx, 0), dukArgDate(ctx, 1))))
DATE_FN(tenDaysOf, pushNumber(ctx, tools::getTenDay(dukArgDate(ctx, 0))))
DATE_FN(beginOfTenDays, pushDate(ctx, tools::getBeginOfTenDays(dukArgDate(ctx, 0))))
DATE_FN(endOfTenDays, pushDate(ctx, tools::getEndOfTenDays(dukArgDate(ctx, 0))))
DATE_FN(daysInTenDays, pushNumber(ctx, tools::getDaysInTenDays(dukArgDate(ctx, 0))))

double dayOfMonth(double x)
{
    return decode(x).day;
}

// Shifting by periods keeps the day's offset from the period's start (or,
// going back, from its end) as a number of days, so the result may run past
// a shorter target period.
duk_ret_t incTenDays(duk_context* ctx)
{
    const double x = dukArgDate(ctx, 0);
    const int n = dukArgInt(ctx, 1);
    if (n >= 1) {
        double s = tools::getBeginOfTenDays(x);
        const double offset = dayOfMonth(x) - dayOfMonth(s);
        for (int i = 0; i < n; ++i)
            s += tools::getDaysInTenDays(s);
        return pushDate(ctx, s + offset);
    }
    double e = tools::getEndOfTenDays(x);
    const double offset = dayOfMonth(x) - dayOfMonth(e);
    for (int i = 0; i < -n; ++i)
        e -= tools::getDaysInTenDays(e);
    return pushDate(ctx, e + offset);
}

DATE_FN(halfYearOf, pushNumber(ctx, tools::getHalfYear(dukArgDate(ctx, 0))))
DATE_FN(beginOfHalfYear, pushDate(ctx, tools::getBeginOfHalfYear(dukArgDate(ctx, 0))))
DATE_FN(endOfHalfYear, pushDate(ctx, tools::getEndOfHalfYear(dukArgDate(ctx, 0))))
DATE_FN(daysInHalfYear, pushNumber(ctx, tools::getDaysInHalfYear(dukArgDate(ctx, 0))))

duk_ret_t incHalfYear(duk_context* ctx)
{
    const double x = dukArgDate(ctx, 0);
    const int n = dukArgInt(ctx, 1);
    const double d = datePart(x);
    if (n >= 1) {
        double s = tools::getBeginOfHalfYear(x);
        const double offset = d - s;
        for (int i = 0; i < n; ++i)
            s += tools::getDaysInHalfYear(s);
        return pushDate(ctx, s + offset);
    }
    double e = tools::getEndOfHalfYear(x);
    const double offset = d - std::trunc(e);
    for (int i = 0; i < -n; ++i)
        e -= tools::getDaysInHalfYear(e);
    return pushDate(ctx, e + offset);
}

#undef DATE_FN

} // namespace

const char* dateToStrRus(int month, bool genitive)
{
    static const char* const nominative[] = {"январь", "февраль", "март",     "апрель",  "май",    "июнь",
                                             "июль",   "август",  "сентябрь", "октябрь", "ноябрь", "декабрь"};
    static const char* const genitives[] = {"января", "февраля", "марта",    "апреля",  "мая",    "июня",
                                            "июля",   "августа", "сентября", "октября", "ноября", "декабря"};
    const int i = month < 1 ? 0 : month > 12 ? 11 : month - 1;
    return genitive ? genitives[i] : nominative[i];
}

adt::LongString datePeriodToString(double from, double to, const adt::LongString& prefix,
                                   const adt::LongString& rangePrefix)
{
    from = datePart(from);
    to = datePart(to);
    const adt::TimeInfo a = decode(from);
    const adt::TimeInfo b = decode(to);
    adt::StringBuffer out;
    if (from == to) {
        out.Append(prefix.c_str());
        out << a.day;
        out.Append(" ").Append(dateToStrRus(a.month, true)).Append(" ");
        out << a.year;
        out.Append(" г.");
        return adt::LongString(out.c_str(), out.Length());
    }
    if (a.year == b.year && a.day == 1 && b.day == adt::DaysInMonth(b.month, b.year)) {
        out.Append(prefix.c_str());
        if (a.month == b.month) {
            out.Append(dateToStrRus(a.month, false)).Append(" ");
        } else if ((a.month - 1) % 3 == 0 && b.month == a.month + 2) {
            out << b.month / 3;
            out.Append(" квартал ");
        } else if (a.month == 1 && b.month == 12) {
        } else {
            out.Append(dateToStrRus(a.month, false)).Append(" - ").Append(dateToStrRus(b.month, false)).Append(" ");
        }
        out << a.year;
        out.Append(" г.");
        return adt::LongString(out.c_str(), out.Length());
    }
    out.Append(rangePrefix.c_str());
    out.Append(tools::dateTimeToString(from, "dd.mm.yyyy").c_str());
    out.Append(" г. - ");
    out.Append(tools::dateTimeToString(to, "dd.mm.yyyy").c_str());
    out.Append(" г.");
    return adt::LongString(out.c_str(), out.Length());
}

void initPkgDates(duk_context* ctx)
{
    ADT_ASSERT_TEXT(ctx != nullptr, "ctx != nullptr");
    duk_push_object(ctx);
    dukDefineFunctions(ctx, -1,
                       {
                           {"currentDate", currentDate, 0},
                           {"currentDateValue", currentDateValue, 0},
                           {"currentDateTime", currentDateTime, 0},
                           {"currentDateTimeValue", currentDateTimeValue, 0},
                           {"currentTime", currentTime, 0},
                           {"formatDateTime", formatDateTime, 2},
                           {"formatTimeSpan", formatTimeSpan, 2},
                           {"toString", toString, 1},
                           {"dateToString", dateToString, 1},
                           {"stringToDate", stringToDate, 1},
                           {"stringToDateValue", stringToDateValue, 1},
                           {"stringToTime", stringToTime, 1},
                           {"stringToTimeValue", stringToTimeValue, 1},
                           {"stringToDateTime", stringToDateTime, 1},
                           {"date", date, -1},
                           {"dateValue", dateValue, -1},
                           {"time", time, -1},
                           {"timeValue", timeValue, -1},
                           {"incHour", incHour, -1},
                           {"incHourValue", incHourValue, -1},
                           {"incDay", incDay, -1},
                           {"incDayValue", incDayValue, -1},
                           {"incMonth", incMonth, -1},
                           {"incMonthValue", incMonthValue, -1},
                           {"incYear", incYear, -1},
                           {"incYearValue", incYearValue, -1},
                           {"daysBetween", daysBetween, 2},
                           {"monthsBetween", monthsBetween, 2},
                           {"daysInMonth", daysInMonth, -1},
                           {"daysInYear", daysInYear, -1},
                           {"isLeapYear", isLeapYear, 1},
                           {"beginOfMonth", beginOfMonth, 1},
                           {"endOfMonth", endOfMonth, 1},
                           {"beginOfQuart", beginOfQuart, 1},
                           {"endOfQuart", endOfQuart, 1},
                           {"beginOfYear", beginOfYear, 1},
                           {"endOfYear", endOfYear, 1},
                           {"beginOfWeek", beginOfWeek, 1},
                           {"endOfWeek", endOfWeek, 1},
                           {"quartOf", quartOf, 1},
                           {"yearOf", yearOf, 1},
                           {"monthOf", monthOf, 1},
                           {"dayOf", dayOf, 1},
                           {"hourOf", hourOf, 1},
                           {"minuteOf", minuteOf, 1},
                           {"weekOfYear", weekOfYear, 1},
                           {"dayOfYear", dayOfYear, 1},
                           {"dayOfWeek", dayOfWeek, 1},
                           {"datePeriodToString", scriptDatePeriodToString, 4},
                           {"dateOf", dateOf, 1},
                           {"dateValueOf", dateValueOf, 1},
                           {"timeOf", timeOf, 1},
                           {"timeValueOf", timeValueOf, 1},
                           {"dateValueToDate", valueToDate, 1},
                           {"valueToDate", valueToDate, 1},
                           {"value", value, 1},
                           {"equals", equals, 2},
                           {"periodBetween", periodBetween, 2},
                           {"tenDaysOf", tenDaysOf, 1},
                           {"beginOfTenDays", beginOfTenDays, 1},
                           {"endOfTenDays", endOfTenDays, 1},
                           {"incTenDays", incTenDays, 2},
                           {"daysInTenDays", daysInTenDays, 1},
                           {"halfYearOf", halfYearOf, 2},
                           {"beginOfHalfYear", beginOfHalfYear, 1},
                           {"endOfHalfYear", endOfHalfYear, 1},
                           {"incHalfYear", incHalfYear, 2},
                           {"daysInHalfYear", daysInHalfYear, 1},
                       });
    duk_put_global_string(ctx, "Dates");
}
