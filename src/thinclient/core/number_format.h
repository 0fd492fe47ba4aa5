// The formats of numbers and money amounts in figures, the format of integer
// fields without a chosen format, and the digit work they share with the
// money-in-words formats.
#pragma once

#include <cstddef>
#include <cstdint>

#include "thinclient/core/base_format.h"

namespace adt {
class MemoryBuffer;
class StringBuffer;
} // namespace adt

namespace core {

// 1 writes a comma; 0 and every other value a dot.
enum DecimalPoint : int32_t {
    DP_DOT = 0,
    DP_COMMA = 1,
};

inline constexpr const char ZERO_NOT_ALLOWED[] = "Нулевое значение не допустимо";
inline constexpr const char BELOW_LIMIT[] = "Значение меньше установленного ограничения ";
inline constexpr const char ABOVE_LIMIT[] = "Значение превышает установленное ограничение ";

// 601 a number, 602 a money amount.
class FloatFormat : public BaseFormat {
public:
    explicit FloatFormat(FormatID id);
    FloatFormat(FormatID id, const adt::MemoryBuffer& settings);
    FloatFormat(int digits, bool keepTailZero, bool thousandSeparator);

    adt::LongString title() const override;
    int alignment() const override;
    using BaseFormat::toString;
    adt::LongString toString(double value) override;
    void fromString(const adt::LongString& text, dm::DefaultValue& value) const override;
    void fromString(const adt::LongString& text, int field, adt::SharedPtr<dm::Row> row) override;
    void formatString(adt::LongString& text) override;
    void initScriptClass(duk_hthread* ctx) override;

    bool showIntegerPart = true;
    bool showFractionPart = true;
    int32_t digitsConstantId = 0;
    // Digits after the point; negative means automatic.
    int32_t scale = -1;
    bool keepTailZero = false;
    bool thousandSeparator = false;
    // Typed text is read leniently and without the checks.
    bool lenientParse = false;
    adt::LongString minText;
    adt::LongString maxText;
    bool zeroNotAllowed = false;
    DecimalPoint decimalPoint = DP_DOT;

private:
    void applyDigitsConstant();
};

class DefaultIntFormat : public BaseFormat {
public:
    DefaultIntFormat() : BaseFormat(0, dm::INTEGER) {}

    int alignment() const override;
    using BaseFormat::toString;
    adt::LongString toString(double value) override;
    // Base-10 with leading blanks and a sign; what follows the digits is
    // ignored. Empty or no digits: Null; beyond 32 bits: Invalid.
    void fromString(const adt::LongString& text, dm::DefaultValue& value) const override;
    // The same reading stored in the row; out of range throws.
    void fromString(const adt::LongString& text, int field, adt::SharedPtr<dm::Row> row) override;
    void formatString(adt::LongString& text) override;
};

// Turns decimal digits, of which the first n are the integer part, into the
// shown number in place.
void formatNumber(adt::StringBuffer& digits, int n, bool negative, bool keepTailZero, bool thousandSeparator,
                  bool showIntegerPart, bool showFractionPart, DecimalPoint point);

// x rounded to a multiple of ten raised to place (-2 to hundredths). A
// fraction of 0.4999999 already rounds up, which absorbs the binary error of
// values such as 2.345.
double simpleRoundTo(double x, int place);

// Reads a number out of text with anything but signs, digits, exponents and
// points dropped; an empty text gives 0 and true.
bool parseStringToDouble(const adt::LongString& text, double& out);

// True when the text has at most limit UTF-8 characters; bytes is what the
// characters walked occupy.
bool checkCharsLimit(const adt::LongString& text, size_t limit, int& bytes);

// The digits of |x| written with `decimals` digits after the point, without
// leading zeros, as fcvt writes them: pointPos of them are the integer part.
// Zero gives "0" and the fraction zeros, with pointPos 1.
void fixedDigits(double x, int decimals, adt::StringBuffer& digits, int& pointPos);
// The same for a value already rounded to `decimals` digits (simpleRoundTo).
void fixedDigitsOfRounded(double r, int decimals, adt::StringBuffer& digits, int& pointPos);
// The first 15 significant digits of |x| and the point position of the first.
void significantDigits(double x, adt::StringBuffer& digits, int& pointPos);

} // namespace core
