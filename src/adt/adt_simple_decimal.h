// Small decimal (64-bit coefficient, 16-bit exponent) through which doubles
// are written as text.
#pragma once

#include <cstdint>

namespace adt {

class StringBuffer;

class SimpleDecimal {
public:
    static constexpr int16_t InfinityExponent = 32767;
    static constexpr int16_t NaNExponent = -32768;

    SimpleDecimal() = default;
    SimpleDecimal(double value) { assign(value); }
    SimpleDecimal(int64_t coefficient, int16_t exponent) : _coefficient(coefficient), _exponent(exponent) {}
    SimpleDecimal(const SimpleDecimal&) = default;
    SimpleDecimal& operator=(const SimpleDecimal&) = default;
    SimpleDecimal& operator=(double value)
    {
        assign(value);
        return *this;
    }

    int64_t coefficient() const { return _coefficient; }
    int16_t exponent() const { return _exponent; }

    bool isFinite() const { return _exponent != InfinityExponent && _exponent != NaNExponent; }
    bool isNaN() const { return _exponent == NaNExponent; }
    double toDouble() const;

    // Strips trailing decimal zeros of the coefficient into the exponent.
    void normalize();

    void toString(StringBuffer& out) const;
    void finiteToString(StringBuffer& out) const;

private:
    void assign(double value);

    int64_t _coefficient = 0;
    int16_t _exponent = 0;
};

} // namespace adt
