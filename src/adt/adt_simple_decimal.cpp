#include "adt/adt_simple_decimal.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "adt/adt_string_buffer.h"

namespace adt {

namespace {

// floor(log10 |x|) estimated from the binary exponent; exact or one too small.
int32_t decimalExponentBelow(int32_t binaryExponent)
{
    return (binaryExponent * 19728) >> 16;
}

int64_t roundHalfAway(double product)
{
    return int64_t(product >= 0 ? product + 0.5 : product - 0.5);
}

} // namespace

void SimpleDecimal::assign(double x)
{
    if (x == 0) {
        _coefficient = 0;
        _exponent = 0;
        return;
    }
    if (std::isinf(x)) {
        _coefficient = 0;
        _exponent = InfinityExponent;
        return;
    }
    if (std::isnan(x)) {
        _coefficient = 0;
        _exponent = NaNExponent;
        return;
    }
    if (x >= -9223372036854775808.0 && x < 9223372036854775808.0 && x == std::trunc(x)) {
        _coefficient = int64_t(x);
        _exponent = 0;
        return;
    }
    uint64_t bits;
    memcpy(&bits, &x, sizeof bits);
    int32_t biased = int32_t((bits >> 52) & 0x7FF);
    int32_t binaryExponent = biased - 1023;
    if (biased == 0) {
        // Subnormal: the exponent field is 0, the true exponent comes from frexp.
        int binary;
        std::frexp(x, &binary);
        binaryExponent = binary - 1;
    }
    int32_t h = decimalExponentBelow(binaryExponent);
    _exponent = int16_t(h - 14);
    int32_t scale = 14 - h;
    // Below about 1e-286 the power of ten alone would overflow to infinity:
    // the value is first brought up by 10^30 and the rest applied after.
    double product = scale <= 300 ? x * std::pow(10.0, scale) : (x * 1e30) * std::pow(10.0, scale - 30);
    _coefficient = roundHalfAway(product);
    normalize();
}

void SimpleDecimal::normalize()
{
    if (_coefficient == 0) {
        _exponent = 0;
        return;
    }
    while (_coefficient % 100000000 == 0) {
        _coefficient /= 100000000;
        _exponent = int16_t(_exponent + 8);
    }
    while (_coefficient % 10 == 0) {
        _coefficient /= 10;
        _exponent = int16_t(_exponent + 1);
    }
}

double SimpleDecimal::toDouble() const
{
    if (_exponent < 0)
        return double(_coefficient) / std::pow(10.0, -_exponent);
    return std::pow(10.0, _exponent) * double(_coefficient);
}

void SimpleDecimal::toString(StringBuffer& out) const
{
    if (isNaN())
        out.Append("NaN");
    else if (!isFinite())
        out.Append("Inf");
    else
        finiteToString(out);
}

void SimpleDecimal::finiteToString(StringBuffer& out) const
{
    if (_coefficient == 0) {
        out << '0';
        return;
    }
    if (_coefficient < 0)
        out << '-';
    // The magnitude as unsigned, so that the most negative coefficient has one too.
    uint64_t magnitude = _coefficient < 0 ? 0 - uint64_t(_coefficient) : uint64_t(_coefficient);
    char digits[24];
    int n = snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(magnitude));
    int e = _exponent;
    if (e >= 0) {
        out.Append(digits, size_t(n));
        for (int i = 0; i < e; ++i)
            out << '0';
    } else if (n > -e) {
        out.Append(digits, size_t(n + e));
        out << '.';
        out.Append(digits + n + e, size_t(-e));
    } else {
        out.Append("0.", 2);
        for (int i = 0; i < -e - n; ++i)
            out << '0';
        out.Append(digits, size_t(n));
    }
}

} // namespace adt
