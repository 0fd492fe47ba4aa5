// Exact decimal numbers of up to 30 significant digits, computed under the
// General Decimal Arithmetic rules so that money and quantities add up
// without binary rounding.
#pragma once

#include <cstdint>

namespace adt {

class LongString;
class StringBuffer;
class StringView;

enum class DecimalRounding : uint8_t {
    Ceiling,
    Up,
    HalfUp,
    HalfEven,
    HalfDown,
    Down,
    Floor,
    ZeroFiveUp,
};

// Status bits gathered in DecimalContext::status; nothing ever traps.
enum DecimalStatus : uint32_t {
    DecConversionSyntax = 0x0001,
    DecDivisionByZero = 0x0002,
    DecDivisionUndefined = 0x0004,
    DecInexact = 0x0020,
    DecInvalidOperation = 0x0080,
    DecOverflow = 0x0200,
    DecClamped = 0x0400,
    DecRounded = 0x0800,
    DecSubnormal = 0x1000,
    DecUnderflow = 0x2000,
};

struct DecimalContext {
    static constexpr int32_t MaxDigits = 30;

    int32_t digits = MaxDigits;
    int32_t emax = 999999999;
    int32_t emin = -999999999;
    DecimalRounding round = DecimalRounding::HalfUp;
    uint32_t status = 0;
};

// A finite value is (-1)^sign * coefficient * 10^exponent; the coefficient
// never has more than DecimalContext::MaxDigits digits.
struct DecimalNumber {
    static constexpr uint8_t Negative = 0x80;
    static constexpr uint8_t Infinity = 0x40;
    static constexpr uint8_t NaN = 0x20;
    static constexpr uint8_t SignalingNaN = 0x10;
    static constexpr uint8_t Special = Infinity | NaN | SignalingNaN;

    unsigned __int128 coefficient = 0;
    int32_t exponent = 0;
    uint8_t bits = 0;

    bool isNegative() const { return bits & Negative; }
    bool isSpecial() const { return bits & Special; }
    bool isNaN() const { return bits & (NaN | SignalingNaN); }
    bool isInfinite() const { return bits & Infinity; }
};

// The arithmetic underneath Decimal; each result is rounded to the context.
namespace decimal {

void fromString(DecimalNumber& result, StringView text, DecimalContext& context);
// The standard scientific text ("1.23E+5", "-0.001", "Infinity", "NaN").
void toSciString(const DecimalNumber& number, StringBuffer& out);
void reduce(DecimalNumber& result, const DecimalNumber& a, DecimalContext& context);
void add(DecimalNumber& result, const DecimalNumber& a, const DecimalNumber& b, DecimalContext& context);
void subtract(DecimalNumber& result, const DecimalNumber& a, const DecimalNumber& b, DecimalContext& context);
void multiply(DecimalNumber& result, const DecimalNumber& a, const DecimalNumber& b, DecimalContext& context);
void divide(DecimalNumber& result, const DecimalNumber& a, const DecimalNumber& b, DecimalContext& context);
// a brought to the exponent that is the integral value of b.
void rescale(DecimalNumber& result, const DecimalNumber& a, const DecimalNumber& b, DecimalContext& context);
// -1, 0 or 1 in result; NaN when either operand is a NaN.
void compare(DecimalNumber& result, const DecimalNumber& a, const DecimalNumber& b, DecimalContext& context);

} // namespace decimal

class Decimal {
public:
    using DoubleToString = void (*)(double value, LongString& out);
    // Every conversion from a double goes through the decimal text this writes.
    static DoubleToString doubleToDecimalString;

    DecimalNumber number;
    DecimalContext context;

    Decimal() = default;
    // Text that is not a number gives NaN.
    Decimal(StringView text);
    // The source's context is not taken over: only its number.
    Decimal(const Decimal& other) : number(other.number) {}
    Decimal(double x);
    Decimal(double x, const DecimalContext& context);

    // The number only; this object keeps its context.
    Decimal& operator=(const Decimal& other)
    {
        number = other.number;
        return *this;
    }

    Decimal& fromString(StringView text);
    Decimal& fromDouble(double x);

    // Plain text: no exponent, no trailing zeros after the point, "NaN" for
    // every special value.
    void toString(LongString& out) const;
    double toDouble() const;
    static void DecToStr(const DecimalNumber& number, DecimalContext& context, StringBuffer& buffer);

    Decimal& add(const Decimal& other);
    Decimal& sub(const Decimal& other);
    Decimal& mul(const Decimal& other);
    Decimal& div(const Decimal& other);
    // Brings the exponent to the value of `exponent` (-2 keeps two places).
    Decimal& round(const Decimal& exponent);

    // Infinities count as NaN here: "not a finite number".
    bool isNaN() const { return number.isSpecial(); }
    bool isFinite() const { return !number.isSpecial(); }
    bool testNaN() const { return number.isNaN(); }
    bool testPlusInfinity() const { return number.isInfinite() && !number.isNegative(); }
    bool testMinusInfinity() const { return number.isInfinite() && number.isNegative(); }
    bool isZero() const { return !number.isSpecial() && number.coefficient == 0; }

    bool equals(const Decimal& other) const;
    bool equals(double x) const;
};

// Writes a double with StringBuffer's double appender.
void defaultDoubleToDecimalString(double value, LongString& out);

} // namespace adt
