#include "thinclient/core/interval_format.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "adt/adt_buffer.h"
#include "adt/adt_date.h"
#include "adt/adt_exception.h"
#include "adt/adt_string_buffer.h"
#include "adt/adt_tagged_reader.h"
#include "thinclient/core/interface_strings.h"
#include "thinclient/core/record_storage_services.h"

namespace core {

namespace {

constexpr int kMaxNumbers = 5;
// Digits stop growing a number here, far beyond any interval that can be
// shown, so that long runs of digits cannot overflow.
constexpr int64_t kNumberLimit = INT64_C(100000000000000);
// Digits stop growing a stepped part here, where an int still holds it.
constexpr int kPartLimit = 100000000;

bool isSeparator(char c) { return c == ':' || c == ';' || c == ',' || c == '.'; }

// Where the minutes and seconds go no further than 59 and the hours of a day
// no further than 23; 0 for a part without a limit of its own.
int stepLimit(FormatID id, size_t part)
{
    switch (id) {
    case 501:
        return part == 0 ? 0 : part <= 2 ? 59 : -1;
    case 502:
    case 504:
        return part == 0 ? 0 : part == 1 ? 59 : -1;
    case 509:
        return part == 0 ? 0 : part == 1 ? 23 : part == 2 ? 59 : -1;
    case 510:
        return part == 0 ? 0 : part == 1 ? 23 : -1;
    case 507:
        return part == 0 ? 0 : part == 1 ? 365 : part == 2 ? 23 : part <= 4 ? 59 : -1;
    case 508:
        return part == 0 ? 0 : part == 1 ? 23 : part <= 3 ? 59 : -1;
    case 503:
    case 505:
    case 506:
        return 0;
    default:
        return -1;
    }
}

// How many two-digit parts follow the first number when the text is written
// again (507 also has its three-digit days).
int twoDigitParts(FormatID id)
{
    switch (id) {
    case 501:
    case 509:
        return 2;
    case 502:
    case 504:
    case 510:
        return 1;
    case 507:
    case 508:
        return 3;
    default:
        return 0;
    }
}

void appendPadded(adt::StringBuffer& out, int64_t value, int width)
{
    char text[32];
    const int n = snprintf(text, sizeof text, "%0*" PRId64, width, value);
    out.Append(text, size_t(n));
}

void appendGrouped(adt::StringBuffer& out, int64_t value)
{
    char digits[32];
    const int n = snprintf(digits, sizeof digits, "%" PRId64, value);
    for (int i = 0; i < n; ++i) {
        if (i != 0 && (n - i) % 3 == 0)
            out << ' ';
        out << digits[i];
    }
}

const char* titleOf(FormatID id)
{
    // In 507 to 509 the "MM" after "ЧЧ:" is written in Latin letters, as stored.
    switch (id) {
    case 501:
        return "ЧЧЧ:ММ:СС";
    case 502:
        return "МММ:СС";
    case 503:
        return "ССС";
    case 504:
        return "ЧЧЧ:ММ";
    case 505:
        return "МММ";
    case 506:
        return "ЧЧЧ";
    case 507:
        return "ГГГГ:ДДД:ЧЧ:MM:СС";
    case 508:
        return "ДДД:ЧЧ:MM:СС";
    case 509:
        return "ДДД:ЧЧ:MM";
    case 510:
        return "ДДД:ЧЧ";
    default:
        return "";
    }
}

bool isNullText(const adt::LongString& text)
{
    return text.Length() == 0 || text.Equals(getString(String(17)));
}

} // namespace

IntervalFormat::IntervalFormat(FormatID id) : BaseFormat(id, dm::INTERVAL) {}

IntervalFormat::IntervalFormat(FormatID id, const adt::MemoryBuffer& settings) : IntervalFormat(id)
{
    readSettings(settings, [this](uint8_t tag, adt::TaggedReader& reader) {
        if (tag == 51)
            groupDigits = true;
        else if (tag == 73 && reader.CurrentTagSize() == 4)
            editorSetting = reader.GetInt32();
    });
}

adt::LongString IntervalFormat::title() const { return adt::LongString(titleOf(getID())); }

int IntervalFormat::alignment() const { return 2; }

bool IntervalFormat::hasSeveralParts() const
{
    switch (getID()) {
    case 501:
    case 502:
    case 504:
    case 507:
    case 508:
    case 509:
    case 510:
        return true;
    default:
        return false;
    }
}

bool IntervalFormat::isIntervalValidChar(char c) const { return hasSeveralParts() && isSeparator(c); }

adt::LongString IntervalFormat::toString(double value)
{
    const adt::DateTime magnitude(std::fabs(value));
    adt::TimeInfo ti;
    magnitude.Decode(&ti);
    const int64_t days = int32_t(magnitude.DateOf());
    const int64_t hours = days * 24 + ti.hour;
    const int64_t minutes = ti.minute;
    const int64_t seconds = ti.second;

    adt::StringBuffer body;
    bool shownNonZero = false;
    const auto single = [&](int64_t n) {
        if (groupDigits)
            appendGrouped(body, n);
        else
            appendPadded(body, n, 1);
    };
    switch (getID()) {
    case 501:
        appendPadded(body, hours, 1);
        body << ':';
        appendPadded(body, minutes, 2);
        body << ':';
        appendPadded(body, seconds, 2);
        shownNonZero = hours || minutes || seconds;
        break;
    case 502:
        appendPadded(body, hours * 60 + minutes, 1);
        body << ':';
        appendPadded(body, seconds, 2);
        shownNonZero = hours || minutes || seconds;
        break;
    case 503:
        single(hours * 3600 + minutes * 60 + seconds);
        shownNonZero = hours || minutes || seconds;
        break;
    case 504:
        appendPadded(body, hours, 1);
        body << ':';
        appendPadded(body, minutes, 2);
        shownNonZero = hours || minutes;
        break;
    case 505:
        single(hours * 60 + minutes);
        shownNonZero = hours || minutes;
        break;
    case 506:
        single(hours);
        shownNonZero = hours != 0;
        break;
    case 507:
        appendPadded(body, days / 365, 1);
        body << ':';
        appendPadded(body, days % 365, 3);
        body << ':';
        appendPadded(body, ti.hour, 2);
        body << ':';
        appendPadded(body, minutes, 2);
        body << ':';
        appendPadded(body, seconds, 2);
        shownNonZero = days || ti.hour || minutes || seconds;
        break;
    case 508:
        appendPadded(body, days, 1);
        body << ':';
        appendPadded(body, ti.hour, 2);
        body << ':';
        appendPadded(body, minutes, 2);
        body << ':';
        appendPadded(body, seconds, 2);
        shownNonZero = days || ti.hour || minutes || seconds;
        break;
    case 509:
        appendPadded(body, days, 1);
        body << ':';
        appendPadded(body, ti.hour, 2);
        body << ':';
        appendPadded(body, minutes, 2);
        shownNonZero = days || ti.hour || minutes;
        break;
    case 510:
        appendPadded(body, days, 1);
        body << ':';
        appendPadded(body, ti.hour, 2);
        shownNonZero = days || ti.hour;
        break;
    default:
        return adt::LongString();
    }
    if (value < 0 && shownNonZero) {
        adt::StringBuffer out;
        out << '-';
        out.Append(body.c_str());
        return adt::LongString(out);
    }
    return adt::LongString(body);
}

double IntervalFormat::strToInterval(const adt::LongString& text, bool& empty) const
{
    const bool several = hasSeveralParts();
    int64_t p[kMaxNumbers] = {0, 0, 0, 0, 0};
    int current = 0;
    empty = true;
    for (const char* c = text.c_str(); *c; ++c) {
        if (*c >= '0' && *c <= '9') {
            if (p[current] < kNumberLimit)
                p[current] = p[current] * 10 + (*c - '0');
            empty = false;
        } else if (several && isSeparator(*c)) {
            if (++current == kMaxNumbers)
                break;
        }
    }
    if (empty)
        return 0;

    int64_t years = 0, days = 0, hours = 0, minutes = 0, seconds = 0;
    switch (getID()) {
    case 501:
        days = p[0] / 24;
        hours = p[0] % 24;
        minutes = p[1];
        seconds = p[2];
        break;
    case 502:
        if (p[2] != 0)
            throw adt::Exception(HOURS_NOT_ALLOWED);
        days = p[0] / 1440;
        hours = p[0] / 60 - days * 24;
        minutes = p[0] % 60;
        seconds = p[1];
        break;
    case 503:
        days = p[0] / 86400;
        hours = p[0] / 3600 - days * 24;
        minutes = p[0] / 60 % 60;
        seconds = p[0] % 60;
        break;
    case 504:
        if (p[2] != 0)
            throw adt::Exception(SECONDS_NOT_ALLOWED);
        days = p[0] / 24;
        hours = p[0] % 24;
        minutes = p[1];
        break;
    case 505:
        days = p[0] / 1440;
        hours = p[0] / 60 - days * 24;
        minutes = p[0] % 60;
        break;
    case 506:
        days = p[0] / 24;
        hours = p[0] % 24;
        break;
    case 507:
        if (p[0] >= 10000)
            throw adt::Exception(INVALID_YEARS);
        if (p[1] > 365)
            throw adt::Exception(INVALID_DAYS);
        years = p[0];
        days = p[1];
        hours = p[2];
        minutes = p[3];
        seconds = p[4];
        break;
    case 508:
        days = p[0];
        hours = p[1];
        minutes = p[2];
        seconds = p[3];
        break;
    case 509:
        days = p[0];
        hours = p[1];
        minutes = p[2];
        break;
    case 510:
        days = p[0];
        hours = p[1];
        break;
    default:
        return 0;
    }
    if (hours > 23)
        throw adt::Exception(INVALID_HOURS);
    if (minutes > 59)
        throw adt::Exception(INVALID_MINUTES);
    if (seconds > 59)
        throw adt::Exception(INVALID_SECONDS);
    return double(days) + double(years) * 365 + double(hours * 3600 + minutes * 60 + seconds) / 86400;
}

void IntervalFormat::fromString(const adt::LongString& text, dm::DefaultValue& value) const
{
    bool empty = true;
    const double days = isNullText(text) ? 0 : strToInterval(text, empty);
    if (empty) {
        value.kind = dm::DefaultValue::Null;
        return;
    }
    value.kind = dm::DefaultValue::Number;
    value.number = days;
}

void IntervalFormat::fromString(const adt::LongString& text, int field, adt::SharedPtr<dm::Row> row)
{
    dm::DefaultValue value;
    fromString(text, value);
    if (value.kind == dm::DefaultValue::Null)
        row->setNull(field);
    else
        row->setDouble(field, value.number);
}

void IntervalFormat::formatString(adt::LongString& text)
{
    double days = 0;
    if (!isNullText(text)) {
        try {
            bool empty = true;
            days = strToInterval(text, empty);
        } catch (const adt::Exception&) {
            return;
        }
    }
    text = toString(days);
}

size_t IntervalFormat::strToIntervaNumbers(const adt::LongString& text, int* parts, size_t maxParts,
                                           size_t caretPos, size_t& caretPart) const
{
    caretPart = 0;
    if (maxParts == 0)
        return 0;
    const bool several = hasSeveralParts();
    for (size_t i = 0; i < maxParts; ++i)
        parts[i] = 0;
    size_t current = 0;
    const char* begin = text.c_str();
    for (const char* c = begin; *c; ++c) {
        if (*c >= '0' && *c <= '9') {
            // A part too long for 32 bits is marked -1 rather than cut, so
            // that no step writes back a number with digits missing.
            if (parts[current] >= 0) {
                const int64_t grown = int64_t(parts[current]) * 10 + (*c - '0');
                parts[current] = grown > INT32_MAX ? -1 : int(grown);
            }
        } else if (several && isSeparator(*c)) {
            if (current + 1 == maxParts)
                break;
            ++current;
            if (size_t(c + 1 - begin) <= caretPos)
                caretPart = current;
        }
    }
    return current + 1;
}

bool IntervalFormat::modifyItervalPart(adt::LongString& text, size_t caretPos, bool up)
{
    constexpr size_t kParts = 6;
    int parts[kParts];
    size_t caretPart = 0;
    strToIntervaNumbers(text, parts, kParts, caretPos, caretPart);

    for (size_t i = 0; i < kParts; ++i)
        if (parts[i] < 0)
            return false;

    const FormatID id = getID();
    int& part = parts[caretPart];
    if (up) {
        const int limit = stepLimit(id, caretPart);
        if (limit < 0 || (limit > 0 && part >= limit) || part >= kPartLimit)
            return false;
        ++part;
    } else {
        if (part <= 0)
            return false;
        --part;
    }

    adt::StringBuffer out;
    out << parts[0];
    size_t next = 1;
    if (id == 507) {
        out << ':';
        appendPadded(out, parts[next++], 3);
    }
    for (int i = 0; i < twoDigitParts(id); ++i) {
        out << ':';
        appendPadded(out, parts[next++], 2);
    }
    text = adt::LongString(out);
    return true;
}

} // namespace core
