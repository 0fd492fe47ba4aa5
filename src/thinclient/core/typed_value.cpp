#include "thinclient/core/typed_value.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "adt/adt_encoding.h"
#include "adt/adt_string_buffer.h"
#include "thinclient/core/date_time_text.h"
#include "thinclient/core/interface_strings.h"
#include "thinclient/core/text_parsing.h"

namespace core {

const char* const trueStrings[] = {"Да", "да", "ДА", "True", "true", "TRUE", "T", "1"};
const char* const falseStrings[] = {"Нет", "нет", "НЕТ", "False", "false", "FALSE", "F", "0"};

namespace {

constexpr String kYes = String(2);
constexpr String kNo = String(3);

// NaN is not zero here: a boolean NaN is true everywhere.
bool isNonZero(double value) { return !(value == 0); }

adt::LongString integerText(double value)
{
    adt::StringBuffer out;
    out << int(truncateToInt32(value));
    return adt::LongString(out);
}

adt::LongString doubleText(double value)
{
    adt::StringBuffer out;
    out << value;
    return adt::LongString(out);
}

adt::LongString binaryText(const adt::MemoryBuffer& bytes)
{
    adt::LongString out;
    adt::AnsiStringViewToUtf8LongString(
        adt::StringView(reinterpret_cast<const char*>(bytes.Data()), bytes.Size()), out);
    return out;
}

double parseDateTime(const adt::LongString& text, bool& ok)
{
    double value = 0;
    ok = tryStringToDateTime(text.c_str(), value);
    return ok ? value : 0;
}

} // namespace

int32_t truncateToInt32(double value)
{
    if (!(value > -2147483649.0 && value < 2147483648.0))
        return INT32_MIN;
    return int32_t(value);
}

bool isStringOf(adt::StringView text, const char* const* table, int count)
{
    for (int i = 0; i < count; ++i)
        if (text.equals(adt::StringView(table[i])))
            return true;
    return false;
}

bool stringToTrue(adt::StringView text) { return isStringOf(text, trueStrings, trueStringsCount); }

bool tryStringToBool(adt::StringView text, double& out)
{
    out = 0;
    if (isStringOf(text, trueStrings, trueStringsCount)) {
        out = 1;
        return true;
    }
    return isStringOf(text, falseStrings, falseStringsCount);
}

TypedValue::TypedValue(const TypedValue& other) { assign(other); }

TypedValue& TypedValue::operator=(const TypedValue& other)
{
    if (this != &other)
        assign(other);
    return *this;
}

void TypedValue::clear()
{
    isNull = true;
    number = 0;
    text.Clear();
    bytes.Clear();
}

void TypedValue::setString(const adt::LongString& value)
{
    clear();
    isNull = false;
    type = VT_STRING;
    text = value;
}

void TypedValue::assign(const TypedValue& other)
{
    if (this == &other)
        return;
    type = other.type;
    isNull = other.isNull;
    number = other.number;
    text = other.text;
    bytes.Assign(other.bytes.Data(), other.bytes.Size());
}

void TypedValue::setNullAs(ValueType target)
{
    clear();
    type = target;
}

void TypedValue::castTo(ValueType target)
{
    if (target == type || target == VT_NONE || target > VT_BINARY || target < VT_NONE)
        return;
    if (isNull) {
        type = target;
        return;
    }
    switch (type) {
    case VT_NONE:
        setNullAs(target);
        return;
    case VT_BOOLEAN:
        switch (target) {
        case VT_INTEGER:
        case VT_DOUBLE:
            number = isNonZero(number) ? 1 : 0;
            break;
        case VT_STRING:
            text = getString(isNonZero(number) ? kYes : kNo);
            break;
        default:
            setNullAs(target);
            return;
        }
        break;
    case VT_INTEGER:
        if (target == VT_STRING)
            text = integerText(number);
        else if (target == VT_BINARY) {
            setNullAs(target);
            return;
        }
        break;
    case VT_DOUBLE:
        if (target == VT_STRING)
            text = doubleText(number);
        else if (target == VT_BINARY) {
            setNullAs(target);
            return;
        }
        break;
    case VT_DATETIME:
        switch (target) {
        case VT_BOOLEAN:
            number = 0;
            break;
        case VT_INTEGER:
            number = truncateToInt32(number);
            break;
        case VT_STRING:
            text = dateTimeToString(number);
            break;
        case VT_BINARY:
            setNullAs(target);
            return;
        default:
            break;
        }
        break;
    case VT_STRING:
        switch (target) {
        case VT_BOOLEAN: {
            double value = 0;
            if (!tryStringToBool(text, value)) {
                setNullAs(target);
                return;
            }
            number = value;
            break;
        }
        case VT_INTEGER:
            number = double(strtol(text.c_str(), nullptr, 10));
            text.Clear();
            break;
        case VT_DOUBLE:
            number = strtod(text.c_str(), nullptr);
            text.Clear();
            break;
        case VT_DATETIME: {
            bool ok = false;
            const double value = parseDateTime(text, ok);
            if (!ok) {
                setNullAs(target);
                return;
            }
            number = value;
            text.Clear();
            break;
        }
        case VT_BINARY:
            if (text.Length() == 0) {
                bytes.Clear();
            } else {
                adt::LongString ansi;
                adt::Utf8LongStringToAnsiLongString(text, ansi);
                bytes.Assign(ansi.c_str(), size_t(ansi.Length()));
                text.Clear();
            }
            break;
        default:
            break;
        }
        break;
    case VT_BINARY:
        if (target != VT_STRING) {
            setNullAs(target);
            return;
        }
        text = binaryText(bytes);
        break;
    default:
        // A type this client does not know is left alone.
        return;
    }
    type = target;
}

bool TypedValue::castToBool() const
{
    if (isNull)
        return isNonZero(number);
    switch (type) {
    case VT_BOOLEAN:
    case VT_INTEGER:
    case VT_DOUBLE:
        return isNonZero(number);
    case VT_STRING:
        return stringToTrue(text);
    default:
        return false;
    }
}

int TypedValue::castToInt() const
{
    if (isNull)
        return truncateToInt32(number);
    switch (type) {
    case VT_BOOLEAN:
        return isNonZero(number) ? 1 : 0;
    case VT_INTEGER:
    case VT_DOUBLE:
    case VT_DATETIME:
        return truncateToInt32(number);
    case VT_STRING:
        return int(strtol(text.c_str(), nullptr, 10));
    default:
        return 0;
    }
}

double TypedValue::castToDouble() const
{
    if (isNull)
        return number;
    switch (type) {
    case VT_BOOLEAN:
        return isNonZero(number) ? 1 : 0;
    case VT_INTEGER:
    case VT_DOUBLE:
    case VT_DATETIME:
        return number;
    case VT_STRING:
        return strtod(text.c_str(), nullptr);
    default:
        return 0;
    }
}

double TypedValue::castToDateTime() const
{
    if (isNull)
        return number;
    switch (type) {
    case VT_INTEGER:
    case VT_DOUBLE:
    case VT_DATETIME:
        return number;
    case VT_STRING: {
        bool ok = false;
        return parseDateTime(text, ok);
    }
    default:
        return 0;
    }
}

adt::LongString TypedValue::castToString() const
{
    if (isNull)
        return text;
    switch (type) {
    case VT_BOOLEAN:
        return getString(isNonZero(number) ? kYes : kNo);
    case VT_INTEGER:
        return integerText(number);
    case VT_DOUBLE:
        return doubleText(number);
    case VT_DATETIME:
        return dateTimeToString(number);
    case VT_STRING:
        return text;
    case VT_BINARY:
        return binaryText(bytes);
    default:
        return adt::LongString();
    }
}

bool TypedValue::equals(const TypedValue& other) const
{
    if (isNull || other.isNull)
        return isNull && other.isNull;
    if (type != other.type)
        return false;
    switch (type) {
    case VT_STRING:
        return strcmp(text.c_str(), other.text.c_str()) == 0;
    case VT_BINARY:
        return adt::MemoryBuffer::IsEquals(bytes, other.bytes);
    default:
        return number == other.number;
    }
}

} // namespace core
