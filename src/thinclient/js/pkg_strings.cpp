#include "thinclient/js/pkg_strings.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "adt/adt_assert.h"
#include "adt/adt_encoding.h"
#include "adt/adt_exception.h"
#include "adt/adt_log.h"
#include "adt/adt_string_buffer.h"
#include "thinclient/core/spelled_format.h"
#include "thinclient/core/text_utils.h"
#include "thinclient/js/dukcpp.h"
#include "thinclient/js/pkg_system.h"

adt::LongString currentSpelledOutTemplate;

namespace {

// ---- Digit source ----

// The digits of ecvt/fcvt without their shared static buffer.
struct Digits {
    std::string text;
    int decpt = 0;
    bool negative = false;
};

// Room for every digit the routines can write: 309 integer digits of the
// largest double plus the digits asked for.
size_t digitRoom(int ndigit)
{
    return 330 + static_cast<size_t>(ndigit > 0 ? ndigit : 0);
}

Digits fcvtDigits(double value, int ndigit)
{
    std::vector<char> buf(digitRoom(ndigit));
    Digits d;
    int sign = 0;
    if (fcvt_r(value, ndigit, &d.decpt, &sign, buf.data(), buf.size()) == 0)
        d.text = buf.data();
    d.negative = sign != 0;
    return d;
}

Digits ecvtDigits(double value, int ndigit)
{
    std::vector<char> buf(digitRoom(ndigit));
    Digits d;
    int sign = 0;
    if (ecvt_r(value, ndigit, &d.decpt, &sign, buf.data(), buf.size()) == 0)
        d.text = buf.data();
    d.negative = sign != 0;
    return d;
}

adt::LongString toLong(const std::string& s)
{
    return adt::LongString(s.c_str(), static_cast<int>(s.size()));
}

// NaN and infinities have no digits: their conversions show these words.
bool specialText(double value, std::string& out)
{
    if (std::isnan(value))
        out = "NAN";
    else if (std::isinf(value))
        out = value < 0 ? "-INF" : "INF";
    else
        return false;
    return true;
}

int utf8CharLen(unsigned char lead)
{
    if (lead >= 0xC0 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF7)
        return 4;
    return 1;
}

int utf8Count(const char* s, int len)
{
    int n = 0;
    for (int i = 0; i < len; i += utf8CharLen(static_cast<unsigned char>(s[i])))
        ++n;
    return n;
}

// Byte offset of character `chars` (clamped to the end).
int utf8Offset(const char* s, int len, int chars)
{
    int i = 0;
    while (chars-- > 0 && i < len)
        i += utf8CharLen(static_cast<unsigned char>(s[i]));
    return i < len ? i : len;
}

// Fixed-point text of formatF and formatN; `group` puts a space between the
// groups of three integer digits.
std::string fixedText(double value, int precision, bool group)
{
    std::string special;
    if (specialText(value, special))
        return special;
    const int n = precision >= 0 ? precision : 2;
    const Digits d = fcvtDigits(value, n);
    std::string out;
    if (d.decpt < 0) {
        if (n == 0)
            return "0";
        if (d.negative)
            out += '-';
        out += "0.";
        out.append(static_cast<size_t>(-d.decpt), '0');
        const int take = std::max(0, std::min(n + d.decpt, static_cast<int>(d.text.size())));
        out.append(d.text, 0, static_cast<size_t>(take));
        return out;
    }
    if (d.negative)
        out += '-';
    if (d.decpt == 0)
        out += '0';
    const std::string integer = d.text.substr(0, std::min(static_cast<size_t>(d.decpt), d.text.size()));
    for (size_t i = 0; i < integer.size(); ++i) {
        if (group && i > 0 && (integer.size() - i) % 3 == 0)
            out += ' ';
        out += integer[i];
    }
    if (n > 0) {
        out += '.';
        std::string fraction = d.decpt < static_cast<int>(d.text.size()) ? d.text.substr(static_cast<size_t>(d.decpt)) : "";
        fraction.resize(static_cast<size_t>(n), '0');
        out += fraction;
    }
    return out;
}

// ---- format ----

[[noreturn]] void formatError(int kind, const adt::LongString& format)
{
    adt::StringBuffer m;
    if (kind == 1) {
        m.Append("Format '");
        m.Append(format.c_str());
        m.Append("' invalid or incompatible with argument");
    } else {
        m.Append("'No argument for format  '");
        m.Append(format.c_str());
        m.Append("'");
    }
    throw adt::Exception(m.c_str());
}

bool isNumberValue(const core::TypedValue& v)
{
    return !v.isNull && (v.type == core::VT_INTEGER || v.type == core::VT_DOUBLE);
}

// A '*' width or precision: the number at the argument index.
int starValue(const adt::Array<core::TypedValue>& args, int index, const adt::LongString& format)
{
    if (index < 0 || static_cast<size_t>(index) >= args.count())
        formatError(2, format);
    if (!isNumberValue(args[static_cast<size_t>(index)]))
        formatError(1, format);
    const double v = args[static_cast<size_t>(index)].number;
    return std::isfinite(v) && std::fabs(v) < 2147483647.0 ? static_cast<int>(v) : 0;
}

// The double truncated to a signed 32-bit integer; what does not fit gives
// the lowest one, as the processor's conversion does.
int32_t toInt32(double v)
{
    if (!(v > -2147483649.0 && v < 2147483648.0))
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

uint32_t lowBitsOf64(double v)
{
    if (!(v > -9223372036854775808.0 && v < 9223372036854775808.0))
        return 0;
    return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(v)));
}

void addBuf(const std::string& text, std::string& out, char letter, int precision, int width, bool leftJustify)
{
    const int n = utf8Count(text.c_str(), static_cast<int>(text.size()));
    const bool negative = !text.empty() && text[0] == '-';
    const int digits = negative ? n - 1 : n;
    const char* body = text.c_str() + (negative ? 1 : 0);
    const int bodyLen = static_cast<int>(text.size()) - (negative ? 1 : 0);
    if (letter == 'S') {
        int shown = n;
        if (precision >= 0)
            shown = std::min(n, std::max(precision, 0));
        if (!leftJustify)
            for (int i = shown; i < width; ++i)
                out += ' ';
        out.append(text, 0, static_cast<size_t>(utf8Offset(text.c_str(), static_cast<int>(text.size()), shown)));
        return;
    }
    const int zeros = precision > digits ? precision - digits : 0;
    if (leftJustify) {
        if (negative)
            out += '-';
    } else {
        const int pad = width - (std::max(digits, precision) + (negative ? 1 : 0));
        const bool zeroPad = letter == 'D' && precision > 0;
        if (negative && zeroPad)
            out += '-';
        for (int i = 0; i < pad; ++i)
            out += zeroPad ? '0' : ' ';
        if (negative && !zeroPad)
            out += '-';
    }
    out.append(static_cast<size_t>(zeros), '0');
    out.append(body, static_cast<size_t>(bodyLen));
}

adt::LongString fromStd(const std::string& s)
{
    return toLong(s);
}

} // namespace

adt::LongString justificate(const adt::LongString& text, int width, bool leftJustify)
{
    if (width <= text.Length())
        return text;
    std::string pad(static_cast<size_t>(width - text.Length()), ' ');
    std::string s(text.c_str(), static_cast<size_t>(text.Length()));
    return fromStd(leftJustify ? s + pad : pad + s);
}

adt::LongString formatF(double value, int precision, int width, bool leftJustify)
{
    return justificate(fromStd(fixedText(value, precision, false)), width, leftJustify);
}

adt::LongString formatN(double value, int precision, int width, bool leftJustify)
{
    return justificate(fromStd(fixedText(value, precision, true)), width, leftJustify);
}

adt::LongString formatE(double value, int precision, int width, bool leftJustify)
{
    std::string out;
    if (!specialText(value, out)) {
        const int n = precision > 0 ? precision : 2;
        const Digits d = ecvtDigits(value, n);
        if (d.negative)
            out += '-';
        if (!d.text.empty())
            out += d.text[0];
        if (d.text.size() > 1) {
            out += '.';
            out.append(d.text, 1, std::string::npos);
        }
        out += 'E';
        out += d.decpt > 0 ? '+' : '-';
        char exp[16];
        snprintf(exp, sizeof exp, "%03d", std::abs(d.decpt - 1));
        out += exp;
    }
    return justificate(fromStd(out), width, leftJustify);
}

adt::LongString formatG(double value, int precision, int width, bool leftJustify)
{
    std::string special;
    if (specialText(value, special))
        return justificate(fromStd(special), width, leftJustify);
    const Digits d = ecvtDigits(value, precision > 0 ? precision : 15);
    int h = static_cast<int>(d.text.size());
    while (h > 0 && d.text[static_cast<size_t>(h - 1)] == '0')
        --h;
    const int p = d.decpt;
    const bool given = precision >= 0;
    int expPrecision = precision;
    int m = 0;
    bool exponent = false;
    if (p > 0 && !given) {
        m = h - p < 0 ? -1 : h - p;
    } else if (p > 3) {
        exponent = true;
    } else if (p > 0) {
        m = p == h ? 0 : std::max(precision, 2);
    } else if (p < -3) {
        exponent = true;
        if (!given)
            expPrecision = h;
    } else if (!given) {
        m = h - p;
    } else {
        m = p == h ? 0 : std::max(precision, 2) + (p < 0 ? -p : 0);
    }
    if (!exponent)
        return formatF(value, m, width, leftJustify);
    std::string text = formatE(value, expPrecision, 0, leftJustify).c_str();
    if (text.size() > 4 && text[text.size() - 4] == '+')
        text.erase(text.size() - 4, 1);
    return justificate(fromStd(text), width, leftJustify);
}

adt::LongString executeFormat(const adt::LongString& format, const adt::Array<core::TypedValue>& args)
{
    std::string out;
    const char* f = format.c_str();
    const int len = format.Length();
    int argIndex = -1;
    int i = 0;
    const auto digitsAt = [&](int& pos) {
        int v = 0;
        while (pos < len && std::isdigit(static_cast<unsigned char>(f[pos]))) {
            if (v < 100000000)
                v = v * 10 + (f[pos] - '0');
            ++pos;
        }
        return v;
    };
    while (i < len) {
        if (f[i] != '%') {
            out += f[i++];
            continue;
        }
        if (i + 1 < len && f[i + 1] == '%') {
            out += '%';
            i += 2;
            continue;
        }
        ++i;
        ++argIndex;
        bool left = false;
        int width = -1;
        int precision = -1;
        int starWidthIndex = -1;
        int starPrecisionIndex = -1;
        if (i < len && f[i] == ':') {
            argIndex = 0;
            ++i;
        } else if (i < len && std::isdigit(static_cast<unsigned char>(f[i]))) {
            const int v = digitsAt(i);
            if (i < len && f[i] == ':') {
                argIndex = v;
                ++i;
            } else {
                width = v;
            }
        }
        if (i < len && f[i] == '-') {
            left = true;
            ++i;
        }
        if (i < len && f[i] == '*') {
            width = -2;
            starWidthIndex = argIndex++;
            ++i;
        } else if (i < len && std::isdigit(static_cast<unsigned char>(f[i]))) {
            width = digitsAt(i);
        }
        if (i < len && f[i] == '.') {
            ++i;
            if (i >= len)
                break;
            if (f[i] == '*') {
                precision = -2;
                starPrecisionIndex = argIndex++;
                ++i;
            } else if (std::isdigit(static_cast<unsigned char>(f[i]))) {
                precision = digitsAt(i);
            } else {
                precision = 0;
            }
        }
        if (i >= len || !std::isalpha(static_cast<unsigned char>(f[i])))
            break;
        const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(f[i])));
        ++i;
        if (width == -2) {
            width = starValue(args, starWidthIndex, format);
            if (width < 0) {
                left = !left;
                width = -width;
            }
        }
        if (precision == -2) {
            precision = starValue(args, starPrecisionIndex, format);
            if (precision < 0)
                precision = -1;
        }
        if (argIndex < 0 || static_cast<size_t>(argIndex) >= args.count())
            formatError(2, format);
        if (!std::strchr("DEFGMNSUX", letter))
            formatError(1, format);
        const core::TypedValue& arg = args[static_cast<size_t>(argIndex)];
        if (letter == 'S') {
            const adt::LongString text = arg.castToString();
            if (text.Length() > 0)
                addBuf(std::string(text.c_str(), static_cast<size_t>(text.Length())), out, 'S', precision, width,
                       left);
            continue;
        }
        const double v = arg.castToDouble();
        char buf[32];
        switch (letter) {
        case 'D':
        case 'U':
        case 'X': {
            if (precision > 16 || precision < 0)
                precision = 0;
            if (letter == 'D')
                snprintf(buf, sizeof buf, "%d", toInt32(v));
            else if (letter == 'U')
                snprintf(buf, sizeof buf, "%u", lowBitsOf64(v));
            else
                snprintf(buf, sizeof buf, "%X", static_cast<uint32_t>(toInt32(v)));
            addBuf(buf, out, letter, precision, width, left);
            break;
        }
        case 'E':
            if (precision > 18 || precision < 0)
                precision = 15;
            out += formatE(v, precision, width, left).c_str();
            break;
        case 'F':
            if (precision >= 19)
                precision = 2;
            out += formatF(v, precision, width, left).c_str();
            break;
        case 'G':
            if (precision >= 19)
                precision = 15;
            out += formatG(v, precision, width, left).c_str();
            break;
        default: // M and N
            if (precision >= 19)
                precision = 2;
            out += formatN(v, precision, width, left).c_str();
            break;
        }
    }
    return fromStd(out);
}

// ---- Number patterns ----

void parseFormatFloat(const adt::LongString& pattern, FormatFloatDefine& positive, FormatFloatDefine& negative,
                      FormatFloatDefine& zero)
{
    FormatFloatDefine* sections[3] = {&positive, &negative, &zero};
    for (FormatFloatDefine* s : sections)
        *s = FormatFloatDefine{};
    std::string texts[3];
    int current = 0;
    const char* p = pattern.c_str();
    const int len = pattern.Length();
    for (int i = 0; i < len; ++i) {
        FormatFloatDefine& s = *sections[current];
        std::string& text = texts[current];
        const char c = p[i];
        if (c == '"' || c == '\'') {
            text += c;
            for (++i; i < len; ++i) {
                text += p[i];
                if (p[i] == c)
                    break;
            }
        } else if (c == '#' || c == '0') {
            if (s.pointIndex < 0) {
                ++s.integerCount;
            } else {
                ++s.decimalCount;
                if (c == '0')
                    s.requiredDecimals = s.decimalCount;
            }
            text += c;
        } else if (c == ',') {
            s.thousands = true;
        } else if (c == '.') {
            if (s.pointIndex < 0) {
                text += c;
                s.pointIndex = static_cast<int>(text.size());
            }
        } else if (c == ';') {
            if (current == 2)
                break;
            ++current;
        } else if ((c == 'E' || c == 'e') && i + 1 < len && (p[i + 1] == '+' || p[i + 1] == '-')) {
            text += c;
            s.expIndex = static_cast<int>(text.size());
        } else {
            text += c;
        }
    }
    for (int k = 0; k < 3; ++k)
        sections[k]->sectionText = toLong(texts[k]);
}

bool isScaled(const char* digits, int from, int length)
{
    for (int i = from; i < length; ++i)
        if (digits[i] != '0')
            return true;
    return false;
}

namespace {

// A piece of a section text: a placeholder ('#' or '0'), the point, or
// literal bytes (quoted text without its quotes, or one character).
struct PatternToken {
    char kind; // '#', '0', '.', or 'L'
    std::string literal;
};

std::vector<PatternToken> tokenize(const char* text, int from, int to)
{
    std::vector<PatternToken> tokens;
    for (int i = from; i < to;) {
        const char c = text[i];
        if (c == '"' || c == '\'') {
            std::string lit;
            int j = i + 1;
            while (j < to && text[j] != c)
                lit += text[j++];
            tokens.push_back({'L', lit});
            i = j < to ? j + 1 : j;
        } else if (c == '#' || c == '0' || c == '.') {
            tokens.push_back({c, ""});
            ++i;
        } else {
            const int n = std::min(utf8CharLen(static_cast<unsigned char>(c)), to - i);
            tokens.push_back({'L', std::string(text + i, static_cast<size_t>(n))});
            i += n;
        }
    }
    return tokens;
}

// Writes digits right to left into the reversed output, with a space
// between every three digits when grouping.
struct IntegerWriter {
    std::string reversed;
    int written = 0;
    bool thousands = false;
    void digit(char d)
    {
        if (thousands && written > 0 && written % 3 == 0)
            reversed += ' ';
        reversed += d;
        ++written;
    }
    void literal(const std::string& s) { reversed.append(s.rbegin(), s.rend()); }
};

} // namespace

adt::LongString formatFloatAsFloat(double value, const FormatFloatDefine& section)
{
    Digits d = fcvtDigits(value, section.decimalCount);
    if (d.decpt < 0) {
        d.text.insert(0, static_cast<size_t>(-d.decpt), '0');
        d.decpt = 0;
    }
    const size_t split = std::min(static_cast<size_t>(d.decpt), d.text.size());
    const std::string integer = d.text.substr(0, split);
    const std::string fraction = d.text.substr(split);
    const bool scaled = isScaled(fraction.c_str(), 0, static_cast<int>(fraction.size()));
    const bool pointShown = section.requiredDecimals > 0 || (section.decimalCount > 0 && scaled);

    const char* text = section.sectionText.c_str();
    const int textLen = section.sectionText.Length();
    const int intEnd = section.pointIndex >= 0 ? section.pointIndex : textLen;

    IntegerWriter w;
    w.thousands = section.thousands;
    int placeholders = section.integerCount;
    int remaining = static_cast<int>(integer.size());
    const auto takeDigit = [&] { w.digit(integer[static_cast<size_t>(--remaining)]); };
    const std::vector<PatternToken> intTokens = tokenize(text, 0, intEnd);
    for (auto t = intTokens.rbegin(); t != intTokens.rend(); ++t) {
        if (t->kind == '.') {
            if (pointShown)
                w.literal(".");
            if (section.integerCount == 0)
                while (remaining > 0)
                    takeDigit();
        } else if (t->kind == '#' || t->kind == '0') {
            --placeholders;
            if (remaining > 0) {
                takeDigit();
                if (placeholders == 0)
                    while (remaining > 0)
                        takeDigit();
            } else if (t->kind == '0') {
                w.digit('0');
            }
        } else {
            w.literal(t->literal);
        }
    }
    // A section without a place for the integer digits (literal text only,
    // such as a zero section 'нет') shows its text alone.

    std::string out;
    if (d.negative)
        out += '-';
    out.append(w.reversed.rbegin(), w.reversed.rend());

    if (section.pointIndex >= 0) {
        int placeholder = 0;
        size_t next = 0;
        for (const PatternToken& t : tokenize(text, section.pointIndex, textLen)) {
            if (t.kind == '#' || t.kind == '0') {
                ++placeholder;
                if (placeholder <= section.requiredDecimals) {
                    out += next < fraction.size() ? fraction[next] : '0';
                    ++next;
                } else if (isScaled(fraction.c_str(), static_cast<int>(next), static_cast<int>(fraction.size()))) {
                    // Optional places show digits while a significant one
                    // is still to come.
                    out += fraction[next++];
                }
            } else if (t.kind == '.') {
                out += '.';
            } else {
                out += t.literal;
            }
        }
    }
    return toLong(out);
}

adt::LongString formatFloatAsExponential(double value, const FormatFloatDefine& section)
{
    // The mantissa has one integer digit and the section's decimals; the
    // exponent as many digits as '0's follow its sign (at least one). The
    // part before the letter is laid out as a fixed section.
    const char* text = section.sectionText.c_str();
    const int textLen = section.sectionText.Length();
    const int letterPos = section.expIndex - 1;
    const char sign = text[section.expIndex];
    int expZeros = 0;
    int tail = section.expIndex + 1;
    while (tail < textLen && (text[tail] == '0' || text[tail] == '#')) {
        if (text[tail] == '0')
            ++expZeros;
        ++tail;
    }
    std::string special;
    if (specialText(value, special))
        return toLong(special);
    // The placeholders of the exponent are not the mantissa's: count the
    // mantissa's own from the text before the letter.
    FormatFloatDefine head;
    FormatFloatDefine unused;
    parseFormatFloat(adt::LongString(text, letterPos), head, unused, unused);
    head.thousands = section.thousands;
    int exponent = 0;
    double mantissa = 0;
    if (value != 0) {
        const Digits d = ecvtDigits(value, 1 + head.decimalCount);
        exponent = d.decpt - 1;
        std::string m = d.text.substr(0, 1) + "." + d.text.substr(1);
        mantissa = std::strtod(m.c_str(), nullptr);
        if (d.negative)
            mantissa = -mantissa;
    }
    std::string out = formatFloatAsFloat(mantissa, head).c_str();
    out += text[letterPos];
    if (exponent < 0)
        out += '-';
    else if (sign == '+')
        out += '+';
    char digits[32];
    snprintf(digits, sizeof digits, "%0*d", std::clamp(expZeros, 1, 9), std::abs(exponent));
    out += digits;
    for (const PatternToken& t : tokenize(text, tail, textLen))
        out += t.kind == 'L' ? t.literal : std::string(1, t.kind);
    return toLong(out);
}

adt::LongString formatFloat(const adt::LongString& pattern, double value)
{
    std::string special;
    if (specialText(value, special))
        return toLong(special);
    FormatFloatDefine sections[3];
    parseFormatFloat(pattern, sections[0], sections[1], sections[2]);
    const FormatFloatDefine* s = &sections[0];
    if (value < 0 && sections[1].sectionText.Length() > 0)
        s = &sections[1];
    else if (value == 0 && sections[2].sectionText.Length() > 0)
        s = &sections[2];
    return s->expIndex >= 0 ? formatFloatAsExponential(value, *s) : formatFloatAsFloat(value, *s);
}

void separateThousands(const adt::LongString& digits, int integerDigits, bool negative, const char* separator,
                       adt::StringBuffer& out)
{
    if (negative)
        out.Append("-");
    const int len = digits.Length();
    const int n = std::min(integerDigits, len);
    int group = n % 3 == 0 ? 3 : n % 3;
    for (int i = 0; i < n; ++i) {
        out.Append(digits.c_str() + i, 1);
        if (--group == 0 && i + 1 < n) {
            out.Append(separator);
            group = 3;
        }
    }
    if (isScaled(digits.c_str(), n, len)) {
        int last = len;
        while (last > n && digits[last - 1] == '0')
            --last;
        out.Append(".");
        out.Append(digits.c_str() + n, last - n);
    }
}

// ---- Script functions ----

bool parse_double(duk_context* ctx, int index, double& value, bool& invalid)
{
    value = 0;
    invalid = false;
    switch (duk_get_type(ctx, index)) {
    case DUK_TYPE_NUMBER: {
        const double v = duk_get_number(ctx, index);
        if (std::isnan(v)) {
            invalid = true;
            return false;
        }
        value = v;
        return true;
    }
    case DUK_TYPE_BOOLEAN:
        value = duk_get_boolean(ctx, index) ? 1 : 0;
        return true;
    case DUK_TYPE_STRING: {
        duk_size_t n = 0;
        const char* s = duk_get_lstring(ctx, index, &n);
        if (n == 0)
            return false;
        value = std::strtod(s, nullptr);
        bool point = false;
        bool ok = s[0] == '-' || std::isdigit(static_cast<unsigned char>(s[0]));
        for (duk_size_t i = 1; ok && i < n; ++i) {
            if (s[i] == '.' && !point)
                point = true;
            else if (!std::isdigit(static_cast<unsigned char>(s[i])))
                ok = false;
        }
        invalid = !ok;
        return ok && value != 0;
    }
    default:
        return false;
    }
}

namespace {

// The engine's own text of any value; undefined, null and a missing argument
// give an empty text.
std::string argText(duk_context* ctx, duk_idx_t i)
{
    if (i >= duk_get_top(ctx) || duk_is_null_or_undefined(ctx, i))
        return {};
    duk_dup(ctx, i);
    duk_size_t n = 0;
    const char* s = duk_safe_to_lstring(ctx, -1, &n);
    std::string out(s, n);
    duk_pop(ctx);
    return out;
}

duk_ret_t pushText(duk_context* ctx, const std::string& s)
{
    duk_push_lstring(ctx, s.data(), s.size());
    return 1;
}

duk_ret_t pushText(duk_context* ctx, const adt::LongString& s)
{
    duk_push_lstring(ctx, s.c_str(), static_cast<duk_size_t>(s.Length()));
    return 1;
}

bool isSpace(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

duk_ret_t scriptTrimLeft(duk_context* ctx)
{
    const std::string s = argText(ctx, 0);
    size_t b = 0;
    while (b < s.size() && isSpace(s[b]))
        ++b;
    return pushText(ctx, s.substr(b));
}

duk_ret_t scriptTrimRight(duk_context* ctx)
{
    const std::string s = argText(ctx, 0);
    size_t e = s.size();
    while (e > 0 && isSpace(s[e - 1]))
        --e;
    return pushText(ctx, s.substr(0, e));
}

duk_ret_t scriptTrimAll(duk_context* ctx)
{
    const std::string s = argText(ctx, 0);
    size_t b = 0;
    size_t e = s.size();
    while (b < e && isSpace(s[b]))
        ++b;
    while (e > b && isSpace(s[e - 1]))
        --e;
    return pushText(ctx, s.substr(b, e - b));
}

// left and right: a count of 0, a missing one or one of another type gives
// an empty text, an unreadable one the whole text.
duk_ret_t leftOrRight(duk_context* ctx, bool fromLeft)
{
    const std::string s = argText(ctx, 0);
    if (s.empty())
        return pushText(ctx, s);
    double n = 0;
    bool invalid = false;
    const bool given = parse_double(ctx, 1, n, invalid);
    if (invalid)
        return pushText(ctx, s);
    if (!given)
        return pushText(ctx, std::string());
    if (n < 0)
        return pushText(ctx, fromLeft ? s : std::string());
    const int len = static_cast<int>(s.size());
    const int count = utf8Count(s.c_str(), len);
    const int take = n >= count ? count : static_cast<int>(n);
    if (fromLeft)
        return pushText(ctx, s.substr(0, static_cast<size_t>(utf8Offset(s.c_str(), len, take))));
    return pushText(ctx, s.substr(static_cast<size_t>(utf8Offset(s.c_str(), len, count - take))));
}

duk_ret_t scriptLeft(duk_context* ctx)
{
    return leftOrRight(ctx, true);
}

duk_ret_t scriptRight(duk_context* ctx)
{
    return leftOrRight(ctx, false);
}

duk_ret_t scriptReplace(duk_context* ctx)
{
    const std::string s = argText(ctx, 0);
    if (duk_get_top(ctx) < 2 || duk_is_null_or_undefined(ctx, 1))
        return pushText(ctx, s);
    const std::string what = argText(ctx, 1);
    const std::string with = argText(ctx, 2);
    // An empty search text would match everywhere without moving on.
    if (what.empty())
        return pushText(ctx, s);
    std::string out;
    size_t from = 0;
    for (size_t at; (at = s.find(what, from)) != std::string::npos; from = at + what.size()) {
        out.append(s, from, at - from);
        out += with;
    }
    out.append(s, from, std::string::npos);
    return pushText(ctx, out);
}

duk_ret_t scriptUpper(duk_context* ctx)
{
    const std::string s = argText(ctx, 0);
    return pushText(ctx, core::utf8Upper(adt::StringView(s.data(), s.size())));
}

duk_ret_t scriptLower(duk_context* ctx)
{
    const std::string s = argText(ctx, 0);
    return pushText(ctx, core::utf8Lower(adt::StringView(s.data(), s.size())));
}

// One Windows-1251 byte as UTF-8.
std::string ansiChar(unsigned char code)
{
    adt::LongString utf8;
    const char ansi[2] = {static_cast<char>(code), 0};
    adt::AnsiCharsToUtf8LongString(ansi, utf8);
    return std::string(utf8.c_str(), static_cast<size_t>(utf8.Length()));
}

duk_ret_t scriptChr(duk_context* ctx)
{
    int64_t code = 0;
    switch (duk_get_type(ctx, 0)) {
    case DUK_TYPE_NUMBER: {
        const double v = duk_get_number(ctx, 0);
        if (!std::isfinite(v))
            return pushText(ctx, std::string());
        code = static_cast<int64_t>(std::fmod(std::trunc(v), 4294967296.0));
        break;
    }
    case DUK_TYPE_BOOLEAN:
        code = duk_get_boolean(ctx, 0) ? 1 : 0;
        break;
    case DUK_TYPE_STRING: {
        double v = 0;
        bool invalid = false;
        if (!parse_double(ctx, 0, v, invalid))
            return pushText(ctx, std::string());
        code = static_cast<int64_t>(std::fmod(std::trunc(v), 4294967296.0));
        break;
    }
    default:
        return pushText(ctx, std::string());
    }
    const unsigned char low = static_cast<unsigned char>(code & 0xFF);
    if (low == 0)
        return pushText(ctx, std::string());
    return pushText(ctx, ansiChar(low));
}

duk_ret_t scriptAsc(duk_context* ctx)
{
    duk_size_t n = 0;
    const char* s = duk_require_lstring(ctx, 0, &n);
    if (n == 0)
        return 0;
    adt::LongString ansi;
    adt::Utf8StringViewToAnsiLongString(adt::StringView(s, n), ansi);
    if (ansi.Length() == 0)
        return 0;
    duk_push_uint(ctx, static_cast<unsigned char>(ansi[0]));
    return 1;
}

duk_ret_t notImplemented(duk_context* ctx, const char* name)
{
    std::string line = " NOT IMPLEMENTED YET : Strings ";
    line += name;
    adt::WriteLog(adt::LogError, line.c_str());
    return pushText(ctx, std::string());
}

duk_ret_t scriptUchr(duk_context* ctx)
{
    return notImplemented(ctx, "uchr");
}

duk_ret_t scriptUasc(duk_context* ctx)
{
    return notImplemented(ctx, "uasc");
}

duk_ret_t scriptValueEngSpelledOut(duk_context* ctx)
{
    return notImplemented(ctx, "valueEngSpelledOut");
}

duk_ret_t pad(duk_context* ctx, bool onLeft)
{
    if (duk_is_null_or_undefined(ctx, 0))
        return pushText(ctx, std::string());
    const std::string s = argText(ctx, 0);
    double w = 0;
    bool invalid = false;
    parse_double(ctx, 1, w, invalid);
    const int width = std::isfinite(w) && std::fabs(w) < 1e9 ? static_cast<int>(w) : 0;
    std::string fill = argText(ctx, 2);
    if (fill.empty())
        fill = " ";
    else
        fill = fill.substr(0, static_cast<size_t>(utf8Offset(fill.c_str(), static_cast<int>(fill.size()), 1)));
    const int count = utf8Count(s.c_str(), static_cast<int>(s.size()));
    if (count >= width)
        return pushText(ctx, s);
    std::string padding;
    for (int i = count; i < width; ++i)
        padding += fill;
    return pushText(ctx, onLeft ? padding + s : s + padding);
}

duk_ret_t scriptPadL(duk_context* ctx)
{
    return pad(ctx, true);
}

duk_ret_t scriptPadR(duk_context* ctx)
{
    return pad(ctx, false);
}

duk_ret_t scriptDecodeUtf8(duk_context* ctx)
{
    const std::string s = argText(ctx, 0);
    adt::LongString ansi;
    adt::Utf8StringViewToAnsiLongString(adt::StringView(s.data(), s.size()), ansi);
    return pushText(ctx, ansi);
}

// The decimals of floatToFixed and separateThousands: enough for fifteen
// significant digits of small values.
int fixedDecimals(double magnitude)
{
    if (magnitude < 0.001)
        return 18;
    if (magnitude < 0.01)
        return 17;
    if (magnitude < 0.1)
        return 16;
    return 15;
}

duk_ret_t scriptFloatToFixed(duk_context* ctx)
{
    if (duk_is_null_or_undefined(ctx, 0))
        return pushText(ctx, std::string("0"));
    double v = 0;
    bool invalid = false;
    parse_double(ctx, 0, v, invalid);
    if (invalid) {
        duk_push_nan(ctx);
        return 1;
    }
    const double a = std::fabs(v);
    if (a < 1e-19)
        return pushText(ctx, std::string("0"));
    int pointPos = 0;
    int sign = 0;
    const adt::LongString digits = core::numToDigits(a, fixedDecimals(a), pointPos, sign);
    std::string out(digits.c_str(), static_cast<size_t>(std::min(pointPos, digits.Length())));
    if (digits.Length() > pointPos) {
        out += '.';
        out.append(digits.c_str() + pointPos, static_cast<size_t>(digits.Length() - pointPos));
    }
    return pushText(ctx, out);
}

duk_ret_t scriptSeparateThousands(duk_context* ctx)
{
    if (duk_get_top(ctx) == 0)
        return 0;
    double v = 0;
    bool invalid = false;
    parse_double(ctx, 0, v, invalid);
    if (invalid) {
        duk_push_nan(ctx);
        return 1;
    }
    if (std::fabs(v) < 1e-19)
        return pushText(ctx, std::string("0"));
    int pointPos = 0;
    int sign = 0;
    const adt::LongString digits = core::numToDigits(v, fixedDecimals(std::fabs(v)), pointPos, sign);
    adt::StringBuffer out;
    if (pointPos >= 16)
        out << v;
    else
        separateThousands(digits, pointPos, sign != 0, " ", out);
    return pushText(ctx, std::string(out.c_str(), static_cast<size_t>(out.Length())));
}

duk_ret_t scriptGetCurrencyValue(duk_context* ctx)
{
    if (duk_get_top(ctx) == 0)
        return 0;
    double v = 0;
    bool invalid = false;
    parse_double(ctx, 0, v, invalid);
    if (invalid)
        return pushText(ctx, std::string("NAN руб. -9223372036854775808 коп."));
    int pointPos = 0;
    int sign = 0;
    const adt::LongString digits = core::numToDigits(v, 2, pointPos, sign);
    adt::StringBuffer out;
    if (pointPos >= 16) {
        out << v;
        out.Append(" руб. 00 коп.");
        return pushText(ctx, std::string(out.c_str(), static_cast<size_t>(out.Length())));
    }
    const adt::LongString integer(digits.c_str(), pointPos);
    const bool negative = sign != 0;
    separateThousands(integer, pointPos, negative && std::strcmp(integer.c_str(), "0") != 0, " ", out);
    out.Append(" руб. ");
    std::string kopecks;
    for (int i = 0; i < 2; ++i)
        kopecks += pointPos + i < digits.Length() ? digits[pointPos + i] : '0';
    if (negative && kopecks != "00") {
        out.Append("-");
        if (kopecks[0] == '0')
            kopecks.erase(0, 1);
    }
    out.Append(kopecks.c_str());
    out.Append(" коп.");
    return pushText(ctx, std::string(out.c_str(), static_cast<size_t>(out.Length())));
}

duk_ret_t scriptFloatToStrF(duk_context* ctx)
{
    static const char zeros[] = "0.000000000000000000";
    double value = 0;
    double precision = 0;
    double digitsArg = 0;
    bool bad[3] = {false, false, false};
    parse_double(ctx, 0, value, bad[0]);
    parse_double(ctx, 1, precision, bad[1]);
    parse_double(ctx, 2, digitsArg, bad[2]);
    if (bad[0] || bad[1] || bad[2] || !std::isfinite(value))
        return pushText(ctx, std::string(zeros));
    const int D = std::fabs(digitsArg) < 1e9 ? static_cast<int>(digitsArg) : 0;
    const int n = std::max(0, std::min(D, 18));
    Digits d = fcvtDigits(sharedRoundTo(value, -n, false), n);
    if (D > 17 && d.text.empty())
        return pushText(ctx, std::string(d.negative ? "-" : "") + zeros);
    std::string out;
    double a = value;
    if (value < 0) {
        out += '-';
        a = -value;
    }
    const int P = std::max(std::fabs(precision) < 1e9 ? static_cast<int>(precision) : 0, 2);
    const auto reRound = [&] { d = fcvtDigits(sharedRoundTo(a, d.decpt - P, false), P - d.decpt); };
    if (d.decpt > P) {
        reRound();
        const int shown = std::min(P, static_cast<int>(d.text.size()));
        for (int i = 0; i < shown; ++i) {
            out += d.text[static_cast<size_t>(i)];
            if (i == 0)
                out += '.';
        }
        char exp[16];
        snprintf(exp, sizeof exp, "%0*d", D >= 1 && D <= 4 ? D : 1, d.decpt - 1);
        out += 'E';
        out += exp;
    } else if (d.decpt <= 0) {
        if (P < n)
            reRound();
        out += '0';
        if (D > 0)
            out += '.';
        std::string fraction(static_cast<size_t>(std::min(-d.decpt, n)), '0');
        fraction += d.text;
        fraction.resize(static_cast<size_t>(n), '0');
        out += fraction;
    } else {
        if (P < static_cast<int>(d.text.size()))
            reRound();
        const size_t split = std::min(static_cast<size_t>(d.decpt), d.text.size());
        out.append(d.text, 0, split);
        out.append(static_cast<size_t>(d.decpt) - split, '0');
        const int decimals = D < 0 ? 18 : n;
        if (decimals > 0) {
            std::string fraction = d.text.substr(split);
            fraction.resize(static_cast<size_t>(decimals), '0');
            out += '.';
            out += fraction;
        }
    }
    return pushText(ctx, out);
}

duk_ret_t scriptFormatFloat(duk_context* ctx)
{
    const adt::LongString pattern = dukArgString(ctx, 0);
    return pushText(ctx, formatFloat(pattern, dukArgDouble(ctx, 1)));
}

core::TypedValue argToTypedValue(duk_context* ctx, duk_idx_t i)
{
    core::TypedValue v;
    switch (dukArgType(ctx, i)) {
    case SV_UNDEFINED:
    case SV_NULL:
    case SV_NONE:
        break;
    case SV_BOOL:
        v.type = core::VT_BOOLEAN;
        v.isNull = false;
        v.number = duk_get_boolean(ctx, i) ? 1 : 0;
        break;
    case SV_NUMBER:
        v.type = core::VT_DOUBLE;
        v.isNull = false;
        v.number = duk_get_number(ctx, i);
        break;
    case SV_DATE:
        v.type = core::VT_DATETIME;
        v.isNull = false;
        v.number = dukArgDate(ctx, i);
        break;
    default:
        v.setString(dukArgString(ctx, i));
        break;
    }
    return v;
}

duk_ret_t scriptFormat(duk_context* ctx)
{
    const duk_idx_t n = duk_get_top(ctx);
    if (n == 0)
        throw adt::Exception("Недостаточно аргументов");
    const adt::LongString format = dukArgString(ctx, 0);
    adt::Array<core::TypedValue> args;
    for (duk_idx_t i = 1; i < n; ++i)
        args.pushBack(argToTypedValue(ctx, i));
    return pushText(ctx, executeFormat(format, args));
}

duk_ret_t scriptGetNounForNumber(duk_context* ctx)
{
    if (duk_get_top(ctx) == 0)
        return pushText(ctx, std::string());
    double v = 0;
    bool invalid = false;
    parse_double(ctx, 0, v, invalid);
    const std::string one = argText(ctx, 1);
    const std::string few = argText(ctx, 2);
    const std::string many = argText(ctx, 3);
    if (v != std::trunc(v) || !std::isfinite(v))
        return pushText(ctx, few);
    const double c = std::fabs(v);
    const int r = static_cast<int>(std::fmod(c, 10.0));
    if (r == 1 && c != 11)
        return pushText(ctx, one);
    if (r >= 2 && r <= 4 && c != 10 + r)
        return pushText(ctx, few);
    return pushText(ctx, many);
}

int intArg(duk_context* ctx, duk_idx_t i, int def)
{
    if (i >= duk_get_top(ctx))
        return def;
    double v = 0;
    bool invalid = false;
    parse_double(ctx, i, v, invalid);
    return std::fabs(v) < 1e9 ? static_cast<int>(v) : 0;
}

duk_ret_t scriptNumberToSpelledString(duk_context* ctx)
{
    if (duk_get_top(ctx) == 0)
        return pushText(ctx, std::string());
    double v = 0;
    bool invalid = false;
    parse_double(ctx, 0, v, invalid);
    const int decimals = intArg(ctx, 1, 8);
    int kind = intArg(ctx, 2, 0);
    if (kind != 1 && kind != 2)
        kind = 0;
    return pushText(ctx, core::numberToSpelledString(v, decimals, static_cast<core::SpellNumberKind>(kind), false));
}

// The flags of valueSpelledOut: absent means shown.
bool flagArg(duk_context* ctx, duk_idx_t i)
{
    if (i >= duk_get_top(ctx))
        return true;
    switch (duk_get_type(ctx, i)) {
    case DUK_TYPE_UNDEFINED:
    case DUK_TYPE_NULL: return false;
    case DUK_TYPE_NUMBER: return duk_get_number(ctx, i) != 0;
    case DUK_TYPE_BOOLEAN: return duk_get_boolean(ctx, i) != 0;
    default: {
        double v = 0;
        bool invalid = false;
        parse_double(ctx, i, v, invalid);
        return invalid || v != 0;
    }
    }
}

duk_ret_t scriptValueSpelledOut(duk_context* ctx)
{
    if (duk_get_top(ctx) == 0)
        return 0;
    double amount = 0;
    switch (duk_get_type(ctx, 0)) {
    case DUK_TYPE_UNDEFINED:
    case DUK_TYPE_NULL: break;
    case DUK_TYPE_NUMBER: amount = duk_get_number(ctx, 0); break;
    case DUK_TYPE_BOOLEAN: amount = duk_get_boolean(ctx, 0) ? 1 : 0; break;
    default: duk_push_nan(ctx); return 1;
    }
    if (std::isnan(amount)) {
        duk_push_nan(ctx);
        return 1;
    }
    const bool fractionShown = flagArg(ctx, 1);
    const bool unitWordsShown = flagArg(ctx, 2);
    int pointPos = 0;
    int sign = 0;
    const adt::LongString digits = core::numToDigits(amount, 2, pointPos, sign);
    if (pointPos > 15) {
        adt::StringBuffer out;
        out << amount;
        return pushText(ctx, std::string(out.c_str(), static_cast<size_t>(out.Length())));
    }
    const adt::StringView integer(digits.c_str(), static_cast<size_t>(pointPos));
    std::string fraction(digits.c_str() + pointPos, static_cast<size_t>(digits.Length() - pointPos));
    fraction.resize(2, '0');
    return pushText(ctx, core::strToMoney(integer, adt::StringView(fraction.data(), fraction.size()), sign,
                                          core::CSF_WORDS, false, core::CUR_ROUBLE, true, fractionShown,
                                          unitWordsShown, currentSpelledOutTemplate));
}

duk_ret_t scriptSetCurrentSpelledOutTemplate(duk_context* ctx)
{
    currentSpelledOutTemplate = dukArgString(ctx, 0);
    return 0;
}

duk_ret_t scriptGetCurrentSpelledOutTemplate(duk_context* ctx)
{
    return pushText(ctx, currentSpelledOutTemplate);
}

} // namespace

void initPkgStrings(duk_context* ctx)
{
    ADT_ASSERT_TEXT(ctx != nullptr, "ctx != nullptr");
    duk_push_object(ctx);
    dukDefineFunctions(ctx, -1,
                       {
                           {"trimLeft", scriptTrimLeft, 1},
                           {"trimRight", scriptTrimRight, 1},
                           {"trimAll", scriptTrimAll, 1},
                           {"left", scriptLeft, 2},
                           {"right", scriptRight, 2},
                           {"replace", scriptReplace, 3},
                           {"upper", scriptUpper, 1},
                           {"lower", scriptLower, 1},
                           {"chr", scriptChr, 1},
                           {"asc", scriptAsc, 1},
                           {"uchr", scriptUchr, 1},
                           {"uasc", scriptUasc, 1},
                           {"padR", scriptPadR, 3},
                           {"padL", scriptPadL, 3},
                           {"floatToFixed", scriptFloatToFixed, 1},
                           {"decodeUtf8", scriptDecodeUtf8, 1},
                           {"valueSpelledOut", scriptValueSpelledOut, -1},
                           {"valueEngSpelledOut", scriptValueEngSpelledOut, -1},
                           {"numberToSpelledString", scriptNumberToSpelledString, -1},
                           {"getNounForNumber", scriptGetNounForNumber, -1},
                           {"getCurrencyValue", scriptGetCurrencyValue, -1},
                           {"separateThousands", scriptSeparateThousands, -1},
                           {"floatToStrF", scriptFloatToStrF, 3},
                           {"format", scriptFormat, -1},
                           {"formatFloat", scriptFormatFloat, 2},
                           {"setCurrentSpelledOutTemplate", scriptSetCurrentSpelledOutTemplate, 1},
                           {"getCurrentSpelledOutTemplate", scriptGetCurrentSpelledOutTemplate, 0},
                       });
    duk_put_global_string(ctx, "Strings");
}

void resetPkgStringsForTests()
{
    currentSpelledOutTemplate = adt::LongString();
}
