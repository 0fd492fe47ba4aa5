// The one variant value of the client: a value tagged with its type and a
// null flag, converted between its types by fixed rules.
#pragma once

#include <cstdint>

#include "adt/adt_buffer.h"
#include "adt/adt_string.h"
#include "adt/adt_string_view.h"

namespace core {

// Codes are stored and compared as numbers.
enum ValueType : int32_t {
    VT_NONE = 0,
    VT_BOOLEAN = 1,
    VT_INTEGER = 2,
    VT_DOUBLE = 3,
    VT_DATETIME = 4,
    VT_STRING = 5,
    VT_BINARY = 6,
};

class TypedValue {
public:
    ValueType type = VT_NONE;
    // A null value is null whatever its type and parts.
    bool isNull = true;
    // The value of the boolean, integer, double and date-time types; an
    // integer is kept as a double too.
    double number = 0;
    // The value of the string type, UTF-8.
    adt::LongString text;
    // The value of the binary type.
    adt::MemoryBuffer bytes;

    TypedValue() = default;
    TypedValue(const TypedValue& other);
    TypedValue& operator=(const TypedValue& other);

    // Null, with empty parts; the type is kept.
    void clear();
    void setString(const adt::LongString& value);
    void assign(const TypedValue& other);

    // Converts in place; casting to the current type or to none does nothing.
    void castTo(ValueType target);

    // The converted value; the value itself stays as it is.
    bool castToBool() const;
    int castToInt() const;
    double castToDouble() const;
    double castToDateTime() const;
    adt::LongString castToString() const;

    // Nulls are equal to each other whatever their types; a NaN equals nothing.
    bool equals(const TypedValue& other) const;

private:
    void setNullAs(ValueType target);
};

// The words that read as true and as false; a text matches only when it is
// byte for byte one of them.
extern const char* const trueStrings[];
extern const char* const falseStrings[];
inline constexpr int trueStringsCount = 8;
inline constexpr int falseStringsCount = 8;

bool isStringOf(adt::StringView text, const char* const* table, int count);
bool stringToTrue(adt::StringView text);
// A true word gives 1, a false word 0, and both answer true; anything else
// gives 0 and false.
bool tryStringToBool(adt::StringView text, double& out);

// Truncates toward zero as the processor's conversion does: a value outside
// the 32-bit range, or not a number, gives INT32_MIN.
int32_t truncateToInt32(double value);

} // namespace core
