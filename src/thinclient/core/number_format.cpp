#include "thinclient/core/number_format.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "adt/adt_buffer.h"
#include "adt/adt_exception.h"
#include "adt/adt_string_buffer.h"
#include "adt/adt_tagged_reader.h"
#include "thinclient/core/data_script_services.h"
#include "thinclient/core/record_storage_services.h"
#include "thinclient/core/text_parsing.h"
#include "thinclient/core/text_utils.h"
#include "thinclient/core/toolkit_text.h"

namespace core {

namespace {

// A double has no digits beyond this many after the point, so a larger
// count only adds zeros.
constexpr int kMaxFixedDecimals = 340;
// At most this many significant digits are shown.
constexpr int kSignificant = 15;

double roundToDigits(double x, int digits)
{
    const double f = std::pow(10.0, digits);
    // Multiples of a power of ten beyond any double: everything rounds to zero.
    if (f == 0)
        return x < 0 ? -0.0 : 0.0;
    const double magnitude = std::fabs(x) * f;
    // From 2^52 on a double holds no fraction at this scale: nothing to round,
    // and scaling back could only lose the value to overflow.
    if (!std::isfinite(magnitude) || !std::isfinite(f) || magnitude >= 4503599627370496.0)
        return x;
    double whole = std::floor(magnitude);
    if (magnitude - whole >= 0.4999999)
        whole += 1;
    const double r = whole / f;
    return x < 0 ? -r : r;
}

void setText(adt::StringBuffer& out, const char* text)
{
    out.Clear();
    out.Append(text);
}

struct NumberText {
    adt::StringBuffer digits;
    int pointPos = 0;
};

// Shapes the digits to be shown: at most 15 significant ones, a leading zero
// for values below 1, and the exponent form from 16 integer digits on.
// Answers whether the exponent form was taken.
bool shapeDigits(double r, int d, NumberText& n)
{
    const int len = n.digits.Length();
    int lastNonZero = -1;
    for (int i = 0; i < len; ++i)
        if (n.digits[i] != '0')
            lastNonZero = i;
    if (lastNonZero >= kSignificant) {
        adt::StringBuffer sig;
        int sigPos = 0;
        significantDigits(r, sig, sigPos);
        // Rounding to 15 digits can carry into a new leading digit; the
        // count of fraction digits stays what it was.
        const int want = len + (sigPos - n.pointPos);
        while (sig.Length() < want)
            sig << '0';
        n.digits.Swap(sig);
        n.pointPos = sigPos;
    }
    if (n.pointPos <= 0) {
        const int zeros = std::min(d, -n.pointPos) + 1;
        adt::StringBuffer padded;
        for (int i = 0; i < zeros; ++i)
            padded << '0';
        padded.Append(n.digits.c_str(), size_t(n.digits.Length()));
        n.digits.Swap(padded);
        n.pointPos = 1;
    }
    if (n.pointPos < 16)
        return false;
    int end = std::min(n.digits.Length(), kSignificant);
    while (end > 1 && n.digits[end - 1] == '0')
        --end;
    adt::StringBuffer exp;
    exp.Append(n.digits.c_str(), size_t(end));
    exp << 'E';
    char power[16];
    const int powerLen = snprintf(power, sizeof power, "%d", n.pointPos - 1);
    if (powerLen <= 3 && (d - powerLen == 1 || d - powerLen == 2))
        for (int i = 0; i < d - powerLen; ++i)
            exp << '0';
    exp.Append(power, size_t(powerLen));
    n.digits.Swap(exp);
    n.pointPos = 1;
    return true;
}

// strtod that tells whether any number was read.
double readDouble(const char* text, bool& read)
{
    char* end = nullptr;
    const double value = strtod(text, &end);
    read = end != text;
    return value;
}

// A limit text that holds no finite number sets no limit.
bool readLimit(const adt::LongString& text, double& limit)
{
    if (text.Length() == 0)
        return false;
    bool read = false;
    limit = readDouble(text.c_str(), read);
    return std::isfinite(limit) && (limit != 0 || read);
}

adt::LongString limitMessage(const char* prefix, double limit)
{
    adt::StringBuffer text;
    text.Append(prefix);
    text << limit;
    return adt::LongString(text);
}

} // namespace

namespace {

// The digits and point position of a "%.*f" text, without leading zeros.
void digitsOfFixedText(const char* text, int len, int decimals, adt::StringBuffer& digits, int& pointPos)
{
    digits.Clear();
    int intLen = len;
    for (int i = 0; i < len; ++i) {
        if (text[i] == '.')
            intLen = i;
        else
            digits << text[i];
    }
    int leading = 0;
    const int count = digits.Length();
    while (leading < count && digits[leading] == '0')
        ++leading;
    if (leading == count) {
        setText(digits, "0");
        for (int i = 0; i < decimals; ++i)
            digits << '0';
        pointPos = 1;
        return;
    }
    if (leading > 0) {
        adt::StringBuffer rest;
        rest.Append(digits.c_str() + leading, size_t(count - leading));
        digits.Swap(rest);
    }
    pointPos = intLen - leading;
}

} // namespace

void fixedDigits(double x, int decimals, adt::StringBuffer& digits, int& pointPos)
{
    decimals = std::clamp(decimals, 0, kMaxFixedDecimals);
    char small[64];
    const double magnitude = std::fabs(x);
    const int len = snprintf(small, sizeof small, "%.*f", decimals, magnitude);
    std::vector<char> large;
    const char* text = small;
    if (len >= int(sizeof small)) {
        large.resize(size_t(len) + 1);
        snprintf(large.data(), large.size(), "%.*f", decimals, magnitude);
        text = large.data();
    }
    digitsOfFixedText(text, len, decimals, digits, pointPos);
}

// A rounded value is the double nearest to some k / 10^decimals, so while k
// fits the mantissa scaling it back gives k exactly: the same digits that
// printf writes, at a fraction of the cost.
void fixedDigitsOfRounded(double r, int decimals, adt::StringBuffer& digits, int& pointPos)
{
    static const double powers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    if (decimals < 0 || decimals > 15) {
        fixedDigits(r, decimals, digits, pointPos);
        return;
    }
    const double scaled = std::fabs(r) * powers[decimals];
    if (!(scaled < 4503599627370496.0)) {
        fixedDigits(r, decimals, digits, pointPos);
        return;
    }
    unsigned long long k = (unsigned long long)std::llround(scaled);
    char text[40];
    int len = 0;
    char reversed[24];
    int n = 0;
    do {
        reversed[n++] = char('0' + k % 10);
        k /= 10;
    } while (k > 0);
    while (n <= decimals)
        reversed[n++] = '0';
    for (int i = n - 1; i >= 0; --i) {
        if (i == decimals - 1)
            text[len++] = '.';
        text[len++] = reversed[i];
    }
    digitsOfFixedText(text, len, decimals, digits, pointPos);
}

void significantDigits(double x, adt::StringBuffer& digits, int& pointPos)
{
    char text[48];
    snprintf(text, sizeof text, "%.*e", kSignificant - 1, std::fabs(x));
    digits.Clear();
    const char* p = text;
    for (; *p && *p != 'e'; ++p)
        if (*p != '.')
            digits << *p;
    pointPos = (*p == 'e' ? atoi(p + 1) : 0) + 1;
    if (std::fabs(x) == 0)
        pointPos = 1;
}

double simpleRoundTo(double x, int place) { return roundToDigits(x, -place); }

void formatNumber(adt::StringBuffer& digits, int n, bool negative, bool keepTailZero, bool thousandSeparator,
                  bool showIntegerPart, bool showFractionPart, DecimalPoint point)
{
    const int len = digits.Length();
    if (len == 0 || n < 1)
        return;
    const bool grouping = thousandSeparator && n > 3;
    adt::StringBuffer out(len + len / 3 + 4);
    if (n < len) {
        int fractionEnd = len;
        if (!keepTailZero)
            while (fractionEnd > n && digits[fractionEnd - 1] == '0')
                --fractionEnd;
        if (negative && showIntegerPart)
            out << '-';
        if (showIntegerPart)
            for (int j = 0; j < n; ++j) {
                out << digits[j];
                const int after = n - 1 - j;
                if (grouping && after > 0 && after % 3 == 0)
                    out << ' ';
            }
        // A fraction trimmed away leaves no point behind: 3 shows as 3, not 3.
        if (showFractionPart && fractionEnd > n) {
            if (showIntegerPart)
                out << (point == DP_COMMA ? ',' : '.');
            out.Append(digits.c_str() + n, size_t(fractionEnd - n));
        }
    } else {
        if (!showIntegerPart) {
            digits.Clear();
            return;
        }
        if (!grouping && !negative)
            return;
        if (negative)
            out << '-';
        for (int i = 0; i < len; ++i) {
            out << digits[i];
            if (grouping && i < len - 1 && (len - 1 - i) % 3 == 0)
                out << ' ';
        }
    }
    digits.Swap(out);
}

bool parseStringToDouble(const adt::LongString& text, double& out)
{
    out = 0;
    if (text.Length() == 0)
        return true;
    adt::StringBuffer copy(text.Length());
    for (const char* p = text.c_str(); *p; ++p) {
        const char c = *p;
        if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == 'E' || c == 'e')
            copy << c;
        else if (c == ',' || c == '.')
            copy << '.';
    }
    // Text without a single character of a number is no number; reading the
    // empty copy would call it zero.
    if (copy.Length() == 0)
        return false;
    return tryStringToNumber(copy.c_str(), out);
}

bool checkCharsLimit(const adt::LongString& text, size_t limit, int& bytes)
{
    const int len = text.Length();
    const char* s = text.c_str();
    int pos = 0;
    for (size_t walked = 0; walked < limit && pos < len; ++walked)
        pos = std::min(len, pos + std::max(1, fl_utf8len1(s[pos])));
    bytes = pos;
    return pos >= len;
}

FloatFormat::FloatFormat(FormatID id) : BaseFormat(id, dm::FLOAT) {}

FloatFormat::FloatFormat(FormatID id, const adt::MemoryBuffer& settings) : FloatFormat(id)
{
    readSettings(settings, [this](uint8_t tag, adt::TaggedReader& reader) {
        const bool isInt = reader.CurrentTagSize() == 4;
        switch (tag) {
        case 50:
            showFractionPart = false;
            break;
        case 53:
            showIntegerPart = false;
            break;
        case 62:
            reader.GetAnsi(minText);
            break;
        case 63:
            reader.GetAnsi(maxText);
            break;
        case 64:
            zeroNotAllowed = true;
            break;
        case 91:
            if (isInt)
                decimalPoint = DecimalPoint(reader.GetInt32());
            break;
        case 95:
            if (isInt)
                digitsConstantId = reader.GetInt32();
            break;
        case 96:
            thousandSeparator = true;
            break;
        case 97:
            keepTailZero = true;
            break;
        case 100:
            if (isInt)
                scale = reader.GetInt32();
            break;
        default:
            break;
        }
    });
    applyDigitsConstant();
}

FloatFormat::FloatFormat(int digits, bool keepTailZero, bool thousandSeparator) : FloatFormat(601)
{
    scale = digits;
    this->keepTailZero = keepTailZero;
    this->thousandSeparator = thousandSeparator;
}

void FloatFormat::applyDigitsConstant()
{
    if (digitsConstantId == 0)
        return;
    const adt::SharedPtr<dm::UserConstant> constant = dm::globalConstants.find(digitsConstantId);
    if (!constant || constant->isNull || constant->dataType == dm::NONE || constant->values.empty())
        return;
    const double digits = constant->values.front().castToDouble();
    if (std::isfinite(digits) && digits > INT32_MIN && digits < INT32_MAX)
        scale = int32_t(std::trunc(digits));
}

adt::LongString FloatFormat::title() const
{
    switch (getID()) {
    case 601:
        return adt::LongString("Стандартный");
    case 602:
        return adt::LongString("Денежный");
    default:
        return adt::LongString();
    }
}

int FloatFormat::alignment() const { return 2; }

adt::LongString FloatFormat::toString(double value)
{
    const FormatID id = getID();
    if (id != 601 && id != 602)
        return adt::LongString();
    if (std::isnan(value))
        return adt::LongString("NaN");
    if (std::fabs(value) > DBL_MAX)
        return adt::LongString("INF");
    int d = scale;
    double r = value;
    if (d < 0)
        d = id == 602 ? 2 : 18;
    if (scale >= 0 || id == 602)
        r = roundToDigits(value, d);
    d = std::min(d, kMaxFixedDecimals);
    NumberText n;
    if (scale >= 0 || id == 602)
        fixedDigitsOfRounded(r, d, n.digits, n.pointPos);
    else
        fixedDigits(r, d, n.digits, n.pointPos);
    // A negative zero shows without its sign.
    const bool negative = r < 0;
    const bool exponent = shapeDigits(r, d, n);
    if (id == 602)
        formatNumber(n.digits, n.pointPos, negative, true, true, true, true, decimalPoint);
    else
        formatNumber(n.digits, n.pointPos, negative, keepTailZero || exponent, thousandSeparator, showIntegerPart,
                     showFractionPart, decimalPoint);
    return adt::LongString(n.digits);
}

void FloatFormat::fromString(const adt::LongString& text, dm::DefaultValue& value) const
{
    if (text.Length() == 0) {
        value.kind = dm::DefaultValue::Null;
        return;
    }
    adt::LongString cleaned = delSpaces(text);
    for (int i = 0; i < cleaned.Length(); ++i)
        if (cleaned[i] == ',') {
            cleaned[i] = '.';
            break;
        }
    if (lenientParse) {
        double number = 0;
        const bool ok = parseStringToDouble(cleaned, number);
        value.kind = ok ? dm::DefaultValue::Number : dm::DefaultValue::Invalid;
        value.number = number;
        return;
    }
    bool read = false;
    double number = readDouble(cleaned.c_str(), read);
    if (!std::isfinite(number))
        throw adt::Exception(VALUE_TYPE_MISMATCH);
    if (number == 0 && !read) {
        value.kind = dm::DefaultValue::Null;
        return;
    }
    if (number == 0 && zeroNotAllowed)
        throw adt::Exception(ZERO_NOT_ALLOWED);
    if (scale >= 0)
        number = roundToDigits(number, scale);
    double limit = 0;
    if (readLimit(minText, limit) && limit > number)
        throw adt::Exception(limitMessage(BELOW_LIMIT, limit).c_str());
    if (readLimit(maxText, limit) && limit < number)
        throw adt::Exception(limitMessage(ABOVE_LIMIT, limit).c_str());
    value.kind = dm::DefaultValue::Number;
    value.number = number;
}

void FloatFormat::fromString(const adt::LongString& text, int field, adt::SharedPtr<dm::Row> row)
{
    dm::DefaultValue value;
    fromString(text, value);
    if (value.kind == dm::DefaultValue::Invalid)
        throw adt::Exception(VALUE_TYPE_MISMATCH);
    if (value.kind == dm::DefaultValue::Null)
        row->setNull(field);
    else
        row->setNumber(field, value.number);
}

void FloatFormat::formatString(adt::LongString& text)
{
    dm::DefaultValue value;
    try {
        fromString(text, value);
    } catch (const adt::Exception&) {
        return;
    }
    if (value.kind == dm::DefaultValue::Null)
        text.Clear();
    else
        text = toString(value.number);
}

int DefaultIntFormat::alignment() const { return 2; }

adt::LongString DefaultIntFormat::toString(double value)
{
    if (std::isnan(value))
        return adt::LongString("NaN");
    if (std::isinf(value))
        return adt::LongString(value < 0 ? "-INF" : "INF");
    char text[400];
    snprintf(text, sizeof text, "%.0f", std::round(value));
    // round() keeps the sign of a negative value that rounds to zero.
    return adt::LongString(strcmp(text, "-0") == 0 ? "0" : text);
}

void DefaultIntFormat::fromString(const adt::LongString& text, dm::DefaultValue& value) const
{
    value.kind = dm::DefaultValue::Null;
    const char* p = text.c_str();
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f')
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    if (*p < '0' || *p > '9')
        return;
    // Accumulated in 64 bits and stopped once past the 32-bit range, so that
    // no digit string can overflow.
    int64_t magnitude = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        magnitude = magnitude * 10 + (*p - '0');
        if (magnitude > INT64_C(2147483648)) {
            value.kind = dm::DefaultValue::Invalid;
            return;
        }
    }
    const int64_t signedValue = negative ? -magnitude : magnitude;
    if (signedValue > INT32_MAX || signedValue < INT32_MIN) {
        value.kind = dm::DefaultValue::Invalid;
        return;
    }
    value.kind = dm::DefaultValue::Integer;
    value.integer = int32_t(signedValue);
}

void DefaultIntFormat::fromString(const adt::LongString& text, int field, adt::SharedPtr<dm::Row> row)
{
    dm::DefaultValue value;
    fromString(text, value);
    if (value.kind == dm::DefaultValue::Invalid)
        throw adt::Exception(VALUE_TYPE_MISMATCH);
    if (value.kind == dm::DefaultValue::Null)
        row->setNull(field);
    else
        row->setInt(field, value.integer);
}

void DefaultIntFormat::formatString(adt::LongString& text)
{
    dm::DefaultValue value;
    fromString(text, value);
    adt::StringBuffer out;
    out << (value.kind == dm::DefaultValue::Integer ? value.integer : 0);
    text = adt::LongString(out);
}

} // namespace core

void core::FloatFormat::initScriptClass(duk_hthread* ctx)
{
    BaseFormat::initScriptClass(ctx);
    dukDefineProperty(
        ctx, "scale", [](ScriptableObject* o) { return static_cast<FloatFormat*>(o)->scale; },
        [](ScriptableObject* o, int32_t v) { static_cast<FloatFormat*>(o)->scale = v; });
    dukDefineBoolProperty(
        ctx, "keepTailZero", [](ScriptableObject* o) { return static_cast<FloatFormat*>(o)->keepTailZero; },
        [](ScriptableObject* o, bool v) { static_cast<FloatFormat*>(o)->keepTailZero = v; });
    dukDefineBoolProperty(
        ctx, "thousandSeparator", [](ScriptableObject* o) { return static_cast<FloatFormat*>(o)->thousandSeparator; },
        [](ScriptableObject* o, bool v) { static_cast<FloatFormat*>(o)->thousandSeparator = v; });
}
