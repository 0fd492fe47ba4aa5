#include "thinclient/core/date_time_format.h"

#include <cmath>

#include "adt/adt_buffer.h"
#include "adt/adt_exception.h"
#include "adt/adt_string_buffer.h"
#include "adt/adt_tagged_reader.h"
#include "thinclient/core/interface_strings.h"
#include "thinclient/core/record_storage_services.h"

namespace core {

namespace {

struct Pattern {
    FormatID id;
    const char* title;
    const char* mask;
    const char* zeroMask;
    int uiType;
    bool readonly;
};

// In 410 the last two letters of the title are Latin, as stored.
const Pattern patterns[] = {
    {401, "ДД.ММ.ГГГГ", "__.__.____", "00.00.0000", 2, false},
    {402, "ММ.ГГГГ", "__.____", "00.0000", 2, false},
    {403, "ГГГГ", "____", "0000", 3, false},
    {404, "ЧЧ:ММ", "__:__", "00:00", 3, false},
    {405, "ЧЧ:ММ:СС", "__:__:__", "00:00:00", 3, false},
    {406, "ДД.ММ.ГГГГ ЧЧ:ММ", "__.__.____ __:__", "00.00.0000 00:00", 2, false},
    {407, "ЧЧ", "__", "00", 3, false},
    {408, "ДД", "__", "00", 2, false},
    {409, "ДД.ММ", "__.__", "00.00", 2, false},
    {410, "ДД.ММ.ГГГГ ЧЧ:ММ:CC", "__.__.____ __:__:__", "00.00.0000 00:00:00", 2, false},
    {411, "КВАРТАЛ.ГГГГ", "", "", 2, true},
    {412, "ГГГГ.ММ.ДД", "", "", 2, false},
    {413, "ММ", "", "", 2, false},
    {451, "ДД МЕСЯЦ ГГГГ", "", "", 2, true},
    {452, "МЕСЯЦ ГГГГ", "", "", 2, true},
    {453, "ДД МЕСЯЦ", "", "", 2, true},
    {454, "МЕСЯЦ", "", "", 2, true},
    {455, "ДЕКАДА:МЕСЯЦ", "", "", 2, true},
    {456, "ПОЛУГОДИЕ:ГГГГ", "", "", 2, true},
    {457, "ДЕКАДА", "", "", 2, true},
    {458, "КВАРТАЛ", "", "", 2, true},
    {459, "ПОЛУГОДИЕ", "", "", 2, true},
};

// Identifiers without a pattern of their own (414 to 450) answer with this.
const Pattern noPattern = {0, "", "", "", 0, false};

const Pattern& patternOf(FormatID id)
{
    for (const Pattern& p : patterns)
        if (p.id == id)
            return p;
    return noPattern;
}

const char* const monthNames[3][12] = {
    {"январь", "февраль", "март", "апрель", "май", "июнь", "июль", "август", "сентябрь", "октябрь", "ноябрь",
     "декабрь"},
    {"января", "февраля", "марта", "апреля", "мая", "июня", "июля", "августа", "сентября", "октября", "ноября",
     "декабря"},
    {"январе", "феврале", "марте", "апреле", "мае", "июне", "июле", "августе", "сентябре", "октябре", "ноябре",
     "декабре"},
};

constexpr int kGenitive = 1;

// Digits appended to a part stop growing it here, far beyond any valid date
// or time, so that long runs of digits cannot overflow.
constexpr int kPartLimit = 100000000;

void appendPart(int& part, int digit)
{
    if (part < kPartLimit)
        part = part * 10 + digit;
}

// The formats of a date alone: a value below one day shows nothing, and
// reading keeps the time of the value read over.
bool isDateOnly(FormatID id)
{
    switch (id) {
    case 401:
    case 402:
    case 403:
    case 408:
    case 409:
    case 412:
    case 413:
        return true;
    default:
        return false;
    }
}

bool isTimeOnly(FormatID id) { return id == 404 || id == 405 || id == 407; }

// The numeric patterns are written straight into a small buffer: they are
// what grids show by the thousand.
class Digits {
public:
    void two(int value)
    {
        if (value >= 0 && value < 100) {
            _text[_length++] = char('0' + value / 10);
            _text[_length++] = char('0' + value % 10);
        } else
            number(value);
    }
    void number(int value)
    {
        char reversed[12];
        int n = 0;
        unsigned magnitude = value < 0 ? 0u - unsigned(value) : unsigned(value);
        do {
            reversed[n++] = char('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude);
        if (value < 0)
            _text[_length++] = '-';
        while (n)
            _text[_length++] = reversed[--n];
    }
    void put(char c) { _text[_length++] = c; }
    void date(const adt::TimeInfo& ti)
    {
        two(ti.day);
        put('.');
        two(ti.month);
        put('.');
        number(ti.year);
    }
    void time(const adt::TimeInfo& ti, bool withSeconds)
    {
        two(ti.hour);
        put(':');
        two(ti.minute);
        if (withSeconds) {
            put(':');
            two(ti.second);
        }
    }
    adt::LongString text() const { return adt::LongString(_text, _length); }

private:
    // Room for the longest pattern with every field at its widest.
    char _text[96];
    int _length = 0;
};

adt::TimeInfo currentTimeInfo()
{
    adt::TimeInfo now;
    adt::CurrentTimeInfo(&now);
    return now;
}

int wrapStep(int value, bool up, int top)
{
    if (up)
        return value >= top ? 0 : value + 1;
    return value <= 0 ? top : value - 1;
}

} // namespace

int correctShortYear(int year, int currentYear)
{
    ADT_ASSERT_TEXT(year < 100, "year < 100");
    const int y1 = currentYear / 100 * 100 + year;
    const int y0 = y1 - 100;
    return std::abs(currentYear - y0) < std::abs(y1 - currentYear) ? y0 : y1;
}

DateTimeFormat::DateTimeFormat(FormatID id) : BaseFormat(id, dm::DATETIME) {}

DateTimeFormat::DateTimeFormat(FormatID id, const adt::MemoryBuffer& settings) : DateTimeFormat(id)
{
    readSettings(settings, [this](uint8_t tag, adt::TaggedReader&) {
        switch (tag) {
        case 52:
            monthCase = 1;
            break;
        case 65:
            monthCase = 2;
            break;
        case 66:
            noYearSuffix = true;
            break;
        case 67:
            monthLeadingZero = false;
            break;
        default:
            break;
        }
    });
}

int DateTimeFormat::getUiType() const { return patternOf(getID()).uiType; }

bool DateTimeFormat::isReadonly() const { return patternOf(getID()).readonly; }

adt::LongString DateTimeFormat::title() const { return adt::LongString(patternOf(getID()).title); }

adt::LongString DateTimeFormat::getMask() const { return adt::LongString(patternOf(getID()).mask); }

adt::LongString DateTimeFormat::getZeroMask() const { return adt::LongString(patternOf(getID()).zeroMask); }

adt::LongString DateTimeFormat::getQuarterString(int month)
{
    if (month <= 3)
        return adt::LongString("I кв.");
    if (month <= 6)
        return adt::LongString("II кв.");
    if (month <= 9)
        return adt::LongString("III кв.");
    return adt::LongString("IV кв.");
}

adt::LongString DateTimeFormat::getTenDayString(int day)
{
    if (day <= 10)
        return adt::LongString("I декада");
    if (day <= 20)
        return adt::LongString("II декада");
    return adt::LongString("III декада");
}

adt::LongString DateTimeFormat::getHalhYearString(int month)
{
    return adt::LongString(month >= 1 && month <= 6 ? "I полугодие" : "II полугодие");
}

adt::LongString DateTimeFormat::getMonthName(int month) const
{
    const FormatID id = getID();
    const int grammaticalCase = (id == 452 || id == 454 || id == 455) ? monthCase : kGenitive;
    if (month < 1 || month > 12)
        return adt::LongString(monthNames[kGenitive][11]);
    if (grammaticalCase < 0 || grammaticalCase > 2)
        return adt::LongString();
    return adt::LongString(monthNames[grammaticalCase][month - 1]);
}

adt::LongString DateTimeFormat::toString(double value)
{
    const FormatID id = getID();
    if (std::fabs(value) < 1 && isDateOnly(id))
        return adt::LongString();
    adt::TimeInfo ti;
    adt::DateTime(value).Decode(&ti);
    Digits d;
    switch (id) {
    case 401:
        d.date(ti);
        return d.text();
    case 402:
        d.two(ti.month);
        d.put('.');
        d.number(ti.year);
        return d.text();
    case 403:
        d.number(ti.year);
        return d.text();
    case 404:
        d.time(ti, false);
        return d.text();
    case 405:
        d.time(ti, true);
        return d.text();
    case 406:
        d.date(ti);
        d.put(' ');
        d.time(ti, false);
        return d.text();
    case 407:
        d.two(ti.hour);
        return d.text();
    case 408:
        d.two(ti.day);
        return d.text();
    case 409:
        d.two(ti.day);
        d.put('.');
        d.two(ti.month);
        return d.text();
    case 410:
        d.date(ti);
        d.put(' ');
        d.time(ti, true);
        return d.text();
    case 412:
        d.number(ti.year);
        d.put('.');
        d.two(ti.month);
        d.put('.');
        d.two(ti.day);
        return d.text();
    case 413:
        if (monthLeadingZero)
            d.two(ti.month);
        else
            d.number(ti.month);
        return d.text();
    default:
        break;
    }

    adt::StringBuffer out;
    switch (id) {
    case 411:
        out.Append(getQuarterString(ti.month).c_str());
        out << ' ' << ti.year;
        break;
    case 451:
        out << ti.day << ' ';
        out.Append(getMonthName(ti.month).c_str());
        out << ' ' << ti.year;
        if (!noYearSuffix)
            out.Append(" г.");
        break;
    case 452:
        out.Append(getMonthName(ti.month).c_str());
        out << ' ' << ti.year;
        break;
    case 453:
        out << ti.day << ' ';
        out.Append(getMonthName(ti.month).c_str());
        break;
    case 454:
        out.Append(getMonthName(ti.month).c_str());
        break;
    case 455:
        out.Append(getTenDayString(ti.day).c_str());
        out.Append(": ");
        out.Append(getMonthName(ti.month).c_str());
        break;
    case 456:
        out.Append(getHalhYearString(ti.month).c_str());
        out.Append(": ");
        out << ti.year;
        break;
    case 457:
        out.Append(getTenDayString(ti.day).c_str());
        break;
    case 458:
        out.Append(getQuarterString(ti.month).c_str());
        break;
    case 459:
        out.Append(getHalhYearString(ti.month).c_str());
        break;
    default:
        break;
    }
    return adt::LongString(out);
}

adt::TimeInfo DateTimeFormat::strToDate(const adt::LongString& text, bool& empty, adt::LongString& rest,
                                        bool splitRest) const
{
    adt::TimeInfo result;
    result.day = 1;
    result.month = 1;
    empty = true;
    int parts[3] = {0, 0, 0};
    bool missing[3] = {true, true, true};
    int digits[3] = {0, 0, 0};
    int current = 0;
    const char* copyFrom = nullptr;

    const char* p = text.c_str();
    const char* end = p + text.Length();
    while (p < end) {
        const char c = *p;
        if (c >= '0' && c <= '9') {
            appendPart(parts[current], c - '0');
            ++digits[current];
            missing[current] = false;
            empty = false;
        } else if (c == '.') {
            if (++current == 3) {
                copyFrom = p + 1;
                break;
            }
        } else if (c == ' ' && digits[current] > 0) {
            copyFrom = p + 1;
            break;
        }
        // Any other character is passed over, whole UTF-8 sequences at once.
        const unsigned char lead = static_cast<unsigned char>(c);
        int length = 1;
        if (lead >= 0xF0)
            length = 4;
        else if (lead >= 0xE0)
            length = 3;
        else if (lead >= 0xC0)
            length = 2;
        p += (end - p < length) ? end - p : length;
    }
    if (splitRest)
        rest = copyFrom && copyFrom < end ? adt::LongString(copyFrom, int(end - copyFrom)) : adt::LongString();

    if (empty)
        return result;
    for (int i = 0; i < 3; ++i)
        if (missing[i])
            parts[i] = -1;

    const adt::TimeInfo now = currentTimeInfo();
    const FormatID id = getID();
    int yearDigits = 0;
    switch (id) {
    case 402:
        result.month = parts[0];
        result.year = parts[1];
        yearDigits = digits[1];
        break;
    case 403:
        result.year = parts[0];
        yearDigits = digits[0];
        break;
    case 412:
        result.year = parts[0];
        result.month = parts[1];
        result.day = parts[2];
        yearDigits = digits[0];
        break;
    case 413:
        result.month = parts[0];
        result.year = now.year;
        break;
    default:
        result.day = parts[0];
        result.month = parts[1];
        result.year = parts[2];
        yearDigits = digits[2];
        break;
    }
    if (id != 413) {
        if (result.year < 1)
            result.year = now.year;
        else if (result.year < 100 && yearDigits <= 2)
            result.year = correctShortYear(result.year, now.year);
    }
    if (result.month < 1)
        result.month = now.month;
    if (result.day < 1)
        result.day = now.day;
    if (result.month > 12)
        throw adt::Exception(INVALID_MONTHS);
    if (!adt::ValidDate(result.day, result.month, result.year))
        throw adt::Exception(INVALID_DAYS);
    return result;
}

adt::TimeInfo DateTimeFormat::strToTime(const adt::LongString& text, bool& empty) const
{
    adt::TimeInfo result;
    result.day = 30;
    result.month = 12;
    result.year = 1899;
    empty = true;
    int parts[3] = {0, 0, 0};
    int current = 0;
    for (const char* p = text.c_str(); *p; ++p) {
        if (*p >= '0' && *p <= '9') {
            appendPart(parts[current], *p - '0');
            empty = false;
        } else if (*p == ':') {
            if (++current == 3)
                break;
        }
    }
    if (empty)
        return result;
    result.hour = parts[0];
    if (current >= 1)
        result.minute = parts[1];
    if (current >= 2)
        result.second = parts[2];
    if (result.hour > 23)
        throw adt::Exception(INVALID_HOURS);
    if (result.minute > 59)
        throw adt::Exception(INVALID_MINUTES);
    if (result.second > 59)
        throw adt::Exception(INVALID_SECONDS);
    return result;
}

adt::DateTime DateTimeFormat::strToDateTime(const adt::LongString& text, bool& empty) const
{
    bool dateEmpty = true;
    bool timeEmpty = true;
    adt::LongString rest;
    adt::TimeInfo date = strToDate(text, dateEmpty, rest, true);
    const adt::TimeInfo time = strToTime(rest, timeEmpty);
    empty = dateEmpty && timeEmpty;
    date.hour = time.hour;
    date.minute = time.minute;
    date.second = time.second;
    date.millisecond = 0;
    return adt::DateTime(date);
}

adt::DateTime DateTimeFormat::strToDateTimeByFormat(const adt::LongString& text, bool& empty,
                                                    adt::DateTime base) const
{
    const FormatID id = getID();
    if (isDateOnly(id)) {
        adt::LongString rest;
        adt::TimeInfo date = strToDate(text, empty, rest, false);
        if (empty)
            return adt::DateTime(0.0);
        if (double(base) != 0) {
            adt::TimeInfo kept;
            base.Decode(&kept);
            date.hour = kept.hour;
            date.minute = kept.minute;
            date.second = kept.second;
        }
        date.millisecond = 0;
        return adt::DateTime(date);
    }
    if (isTimeOnly(id)) {
        adt::TimeInfo time = strToTime(text, empty);
        if (empty)
            return adt::DateTime(0.0);
        if (double(base) != 0) {
            adt::TimeInfo kept;
            base.Decode(&kept);
            time.day = kept.day;
            time.month = kept.month;
            time.year = kept.year;
        }
        return adt::DateTime(time);
    }
    if (id >= 451 && id <= 454)
        return strToDateByExFormat(text);
    return strToDateTime(text, empty);
}

adt::DateTime DateTimeFormat::strToDateByExFormat(const adt::LongString&) const
{
    throw adt::Exception(FORMAT_IS_READONLY);
}

adt::DateTime DateTimeFormat::strToDateByExFormat2(const adt::LongString&) const
{
    throw adt::Exception(FORMAT_IS_READONLY);
}

void DateTimeFormat::fromString(const adt::LongString& text, dm::DefaultValue& value) const
{
    if (isReadonly())
        throw adt::Exception(FORMAT_IS_READONLY);
    if (text.Length() == 0 || text.Equals(getString(String(17)))) {
        value.kind = dm::DefaultValue::Null;
        return;
    }
    const adt::DateTime base(value.number);
    value.number = 0;
    bool empty = true;
    const adt::DateTime read = strToDateTimeByFormat(text, empty, base);
    if (empty) {
        value.kind = dm::DefaultValue::Null;
        return;
    }
    value.kind = dm::DefaultValue::DateTime;
    value.number = double(read);
}

void DateTimeFormat::fromString(const adt::LongString& text, int field, adt::SharedPtr<dm::Row> row)
{
    if (isReadonly())
        throw adt::Exception(FORMAT_IS_READONLY);
    if (text.Length() == 0 || text.Equals(getString(String(17)))) {
        row->setNull(field);
        return;
    }
    dm::DefaultValue value;
    const FormatID id = getID();
    if ((id >= 401 && id <= 405) || (id >= 407 && id <= 409) || id == 412 || id == 413)
        value.number = row->getDouble(field);
    fromString(text, value);
    if (value.kind == dm::DefaultValue::Null)
        row->setNull(field);
    else
        row->setDouble(field, value.number);
}

void DateTimeFormat::formatString(adt::LongString& text)
{
    dm::DefaultValue value;
    try {
        fromString(text, value);
    } catch (const adt::Exception&) {
        return;
    }
    text = toString(value.number);
}

adt::DateTime DateTimeFormat::step(adt::DateTime value, int caretPos, bool up) const
{
    adt::TimeInfo ti;
    value.Decode(&ti);
    ti.millisecond = 0;
    switch (getID()) {
    case 403:
        if (up && ti.year <= 9998)
            ++ti.year;
        else if (!up && ti.year > 1)
            --ti.year;
        break;
    case 404:
        ti.second = 0;
        if (caretPos <= 2)
            ti.hour = wrapStep(ti.hour, up, 23);
        else
            ti.minute = wrapStep(ti.minute, up, 59);
        break;
    case 405:
        if (caretPos <= 2)
            ti.hour = wrapStep(ti.hour, up, 23);
        else if (caretPos <= 5)
            ti.minute = wrapStep(ti.minute, up, 59);
        else
            ti.second = wrapStep(ti.second, up, 59);
        break;
    case 407:
        ti.minute = 0;
        ti.second = 0;
        ti.hour = wrapStep(ti.hour, up, 23);
        break;
    default:
        break;
    }
    return adt::DateTime(ti);
}

adt::DateTime DateTimeFormat::doUpClick(adt::DateTime value, int caretPos) { return step(value, caretPos, true); }

adt::DateTime DateTimeFormat::doDownClick(adt::DateTime value, int caretPos) { return step(value, caretPos, false); }

} // namespace core
