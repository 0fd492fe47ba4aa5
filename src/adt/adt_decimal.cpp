#include "adt/adt_decimal.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "adt/adt_assert.h"
#include "adt/adt_string.h"
#include "adt/adt_string_buffer.h"
#include "adt/adt_string_view.h"

namespace adt {

namespace {

using u128 = unsigned __int128;

// 10^38 is the largest power of ten below 2^128.
constexpr int MaxPow = 38;

struct Pow10Table {
    u128 value[MaxPow + 1];
    constexpr Pow10Table() : value()
    {
        u128 p = 1;
        for (int i = 0; i <= MaxPow; ++i) {
            value[i] = p;
            p *= 10;
        }
    }
};

constexpr Pow10Table pow10Table;

inline u128 pow10(int k)
{
    return pow10Table.value[k];
}

inline int bitLength(u128 c)
{
    uint64_t hi = uint64_t(c >> 64);
    if (hi)
        return 128 - __builtin_clzll(hi);
    uint64_t lo = uint64_t(c);
    return lo ? 64 - __builtin_clzll(lo) : 0;
}

// q = c / d; returns the remainder. The 128-by-64 step is one hardware
// division where the platform has it, instead of a library call.
inline u128 divSmall(u128 c, uint64_t d, u128& q)
{
    uint64_t hi = uint64_t(c >> 64);
    uint64_t lo = uint64_t(c);
    if (hi == 0) {
        q = lo / d;
        return lo % d;
    }
#if defined(__x86_64__)
    uint64_t qhi = hi / d;
    uint64_t r = hi % d;
    uint64_t qlo;
    // r < d, so the quotient fits 64 bits.
    __asm__("divq %[d]" : "=a"(qlo), "=d"(r) : [d] "rm"(d), "a"(lo), "d"(r));
    q = (u128(qhi) << 64) | qlo;
    return r;
#else
    q = c / d;
    return c - q * d;
#endif
}

inline u128 divide128(u128 c, u128 d, u128& q)
{
    if ((d >> 64) == 0)
        return divSmall(c, uint64_t(d), q);
    q = c / d;
    return c - q * d;
}

// Decimal digits of c; zero has one.
inline int countDigits(u128 c)
{
    // 1233 / 4096 approximates log10(2): t is the digit count or one more.
    int t = (bitLength(c | 1) * 1233) >> 12;
    return t - (c < pow10(t)) + 1;
}

// Where the dropped part of a coefficient lies against half a unit of the
// last kept digit.
enum Residue { Exact, BelowHalf, Half, AboveHalf };

Residue residueOf(u128 dropped, int k, bool sticky)
{
    if (k > MaxPow)
        return dropped || sticky ? BelowHalf : Exact;
    u128 half = pow10(k) / 2;
    if (dropped < half)
        return dropped || sticky ? BelowHalf : Exact;
    if (dropped == half)
        return sticky ? AboveHalf : Half;
    return AboveHalf;
}

bool roundsUp(DecimalRounding mode, bool negative, u128 kept, Residue residue)
{
    if (residue == Exact)
        return false;
    switch (mode) {
    case DecimalRounding::Ceiling:
        return !negative;
    case DecimalRounding::Up:
        return true;
    case DecimalRounding::HalfUp:
        return residue >= Half;
    case DecimalRounding::HalfEven:
        return residue == AboveHalf || (residue == Half && (kept & 1));
    case DecimalRounding::HalfDown:
        return residue == AboveHalf;
    case DecimalRounding::Down:
        return false;
    case DecimalRounding::Floor:
        return negative;
    case DecimalRounding::ZeroFiveUp: {
        unsigned last = unsigned(kept % 10);
        return last == 0 || last == 5;
    }
    }
    ADT_UNHANDLED_SWITCH(int(mode));
    return false;
}

void setNaN(DecimalNumber& r, bool negative = false)
{
    r.coefficient = 0;
    r.exponent = 0;
    r.bits = uint8_t(DecimalNumber::NaN | (negative ? DecimalNumber::Negative : 0));
}

void setInvalid(DecimalNumber& r, DecimalContext& context)
{
    context.status |= DecInvalidOperation;
    setNaN(r);
}

void setInfinity(DecimalNumber& r, bool negative)
{
    r.coefficient = 0;
    r.exponent = 0;
    r.bits = uint8_t(DecimalNumber::Infinity | (negative ? DecimalNumber::Negative : 0));
}

// A NaN operand decides the result: a signalling one first, quieted.
bool propagateNaN(DecimalNumber& r, const DecimalNumber& a, const DecimalNumber* b, DecimalContext& context)
{
    const DecimalNumber* source = nullptr;
    if (a.bits & DecimalNumber::SignalingNaN)
        source = &a;
    else if (b && (b->bits & DecimalNumber::SignalingNaN))
        source = b;
    if (source) {
        context.status |= DecInvalidOperation;
        setNaN(r, source->isNegative());
        return true;
    }
    if (a.isNaN())
        source = &a;
    else if (b && b->isNaN())
        source = b;
    if (!source)
        return false;
    setNaN(r, source->isNegative());
    return true;
}

void setOverflow(DecimalNumber& r, bool negative, DecimalContext& context)
{
    context.status |= DecOverflow | DecInexact | DecRounded;
    bool infinite = false;
    switch (context.round) {
    case DecimalRounding::HalfUp:
    case DecimalRounding::HalfEven:
    case DecimalRounding::HalfDown:
    case DecimalRounding::Up:
        infinite = true;
        break;
    case DecimalRounding::Ceiling:
        infinite = !negative;
        break;
    case DecimalRounding::Floor:
        infinite = negative;
        break;
    case DecimalRounding::Down:
    case DecimalRounding::ZeroFiveUp:
        break;
    }
    if (infinite) {
        setInfinity(r, negative);
        return;
    }
    r.coefficient = pow10(context.digits) - 1;
    r.exponent = context.emax - context.digits + 1;
    r.bits = negative ? DecimalNumber::Negative : 0;
}

// Stores the exact value (-1)^negative * (c + f) * 10^exp, where f is 0 when
// sticky is clear and lies strictly between 0 and 1 when it is set, rounded
// to the context. A sticky value must bring at least digits + 1 digits.
void finish(DecimalNumber& r, bool negative, u128 c, int64_t exp, bool sticky, DecimalContext& context)
{
    const int64_t digits = context.digits;
    const int64_t etiny = int64_t(context.emin) - (digits - 1);
    r.bits = negative ? DecimalNumber::Negative : 0;
    if (c == 0 && !sticky) {
        if (exp > context.emax) {
            exp = context.emax;
            context.status |= DecClamped;
        } else if (exp < etiny) {
            exp = etiny;
            context.status |= DecClamped;
        }
        r.coefficient = 0;
        r.exponent = int32_t(exp);
        return;
    }
    int64_t n = c ? countDigits(c) : 0;
    bool subnormal = exp + n - 1 < context.emin;
    int64_t lowest = exp + n - digits;
    if (lowest < etiny)
        lowest = etiny;
    Residue residue = Exact;
    if (exp < lowest) {
        int64_t k = lowest - exp;
        u128 kept = 0;
        u128 dropped = c;
        if (k <= MaxPow)
            dropped = divide128(c, pow10(int(k)), kept);
        residue = residueOf(dropped, int(k > MaxPow ? MaxPow + 1 : k), sticky);
        if (roundsUp(context.round, negative, kept, residue)) {
            ++kept;
            if (kept == pow10(int(digits))) {
                kept /= 10;
                ++lowest;
            }
        }
        c = kept;
        exp = lowest;
        context.status |= DecRounded;
        if (residue != Exact)
            context.status |= DecInexact;
    } else {
        ADT_ASSERT(!sticky);
    }
    if (c != 0 && exp + countDigits(c) - 1 > context.emax) {
        setOverflow(r, negative, context);
        return;
    }
    if (subnormal) {
        context.status |= DecSubnormal;
        if (residue != Exact) {
            context.status |= DecUnderflow;
            if (c == 0)
                context.status |= DecClamped;
        }
    }
    r.coefficient = c;
    r.exponent = int32_t(exp);
}

int digitValue(char ch)
{
    return ch >= '0' && ch <= '9' ? ch - '0' : -1;
}

bool equalsNoCase(const char* p, const char* end, const char* word)
{
    for (; *word; ++p, ++word) {
        if (p == end)
            return false;
        char ch = *p;
        if (ch >= 'A' && ch <= 'Z')
            ch = char(ch - 'A' + 'a');
        if (ch != *word)
            return false;
    }
    return p == end;
}

bool startsNoCase(const char* p, const char* end, const char* word, const char** rest)
{
    for (; *word; ++p, ++word) {
        if (p == end)
            return false;
        char ch = *p;
        if (ch >= 'A' && ch <= 'Z')
            ch = char(ch - 'A' + 'a');
        if (ch != *word)
            return false;
    }
    *rest = p;
    return true;
}

bool allDigits(const char* p, const char* end)
{
    for (; p != end; ++p)
        if (digitValue(*p) < 0)
            return false;
    return true;
}

void syntaxError(DecimalNumber& r, DecimalContext& context)
{
    context.status |= DecConversionSyntax;
    setNaN(r);
}

// Exponents beyond this only ever overflow or underflow.
constexpr int64_t ExponentCap = 100000000000000LL;

void addExact(DecimalNumber& r, const DecimalNumber& a, const DecimalNumber& b, bool negateB, DecimalContext& context)
{
    bool signB = b.isNegative() != negateB;
    if (a.isSpecial() || b.isSpecial()) {
        if (propagateNaN(r, a, &b, context))
            return;
        if (a.isInfinite() && b.isInfinite()) {
            if (a.isNegative() != signB)
                setInvalid(r, context);
            else
                setInfinity(r, signB);
        } else if (a.isInfinite()) {
            setInfinity(r, a.isNegative());
        } else {
            setInfinity(r, signB);
        }
        return;
    }
    // x is the operand with the larger exponent.
    u128 cx = a.coefficient, cy = b.coefficient;
    int64_t ex = a.exponent, ey = b.exponent;
    bool sx = a.isNegative(), sy = signB;
    if (ex < ey) {
        std::swap(cx, cy);
        std::swap(ex, ey);
        std::swap(sx, sy);
    }
    const bool subtract = sx != sy;
    const int64_t shift = ex - ey;
    if (cx == 0 || cy == 0) {
        if (cx == 0 && cy == 0) {
            bool negative = context.round == DecimalRounding::Floor ? (sx || sy) : (sx && sy);
            finish(r, negative, 0, ey, false, context);
            return;
        }
        if (cx == 0) {
            finish(r, sy, cy, ey, false, context);
            return;
        }
        // The zero only lowers the exponent: append zeros while they fit.
        int64_t room = context.digits - countDigits(cx);
        if (room < 0)
            room = 0;
        int64_t k = shift < room ? shift : room;
        if (k < shift)
            context.status |= DecRounded;
        finish(r, sx, cx * pow10(int(k)), ex - k, false, context);
        return;
    }
    const int nx = countDigits(cx);
    if (nx + shift <= MaxPow) {
        u128 big = cx * pow10(int(shift));
        if (!subtract) {
            finish(r, sx, big + cy, ey, false, context);
            return;
        }
        if (big == cy) {
            finish(r, context.round == DecimalRounding::Floor, 0, ey, false, context);
            return;
        }
        if (big > cy)
            finish(r, sx, big - cy, ey, false, context);
        else
            finish(r, sy, cy - big, ey, false, context);
        return;
    }
    // y falls partly or wholly below 38 digits of x: keep x scaled to 38
    // digits and fold what y has below that into the sticky bit.
    const int k = MaxPow - nx;
    const int64_t down = shift - k;
    u128 q = 0, rem = cy;
    if (down <= MaxPow)
        rem = divide128(cy, pow10(int(down)), q);
    const bool sticky = rem != 0;
    u128 big = cx * pow10(k);
    if (!subtract)
        finish(r, sx, big + q, ex - k, sticky, context);
    else
        finish(r, sx, big - q - (sticky ? 1 : 0), ex - k, sticky, context);
}

constexpr uint64_t Limb = 1000000000000000ULL; // 10^15

} // namespace

namespace decimal {

void fromString(DecimalNumber& r, StringView text, DecimalContext& context)
{
    const char* p = text.data();
    const char* end = p + text.size();
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    if (p == end) {
        syntaxError(r, context);
        return;
    }
    if (digitValue(*p) < 0 && *p != '.') {
        const char* rest = nullptr;
        if (equalsNoCase(p, end, "inf") || equalsNoCase(p, end, "infinity")) {
            setInfinity(r, negative);
        } else if (startsNoCase(p, end, "nan", &rest) && allDigits(rest, end)) {
            setNaN(r, negative);
        } else if (startsNoCase(p, end, "snan", &rest) && allDigits(rest, end)) {
            setNaN(r, negative);
            r.bits = uint8_t(DecimalNumber::SignalingNaN | (negative ? DecimalNumber::Negative : 0));
        } else {
            syntaxError(r, context);
        }
        return;
    }
    // Significant digits beyond digits + 1 only matter as the sticky bit.
    const int keep = context.digits + 1;
    u128 c = 0;
    int taken = 0;
    int64_t exp = 0;
    bool sticky = false;
    bool anyDigit = false;
    bool point = false;
    for (; p != end; ++p) {
        if (*p == '.') {
            if (point)
                break;
            point = true;
            continue;
        }
        int d = digitValue(*p);
        if (d < 0)
            break;
        anyDigit = true;
        if (point)
            --exp;
        if (taken == 0 && d == 0)
            continue;
        if (taken < keep) {
            c = c * 10 + unsigned(d);
            ++taken;
        } else {
            ++exp;
            sticky |= d != 0;
        }
    }
    if (!anyDigit) {
        syntaxError(r, context);
        return;
    }
    if (p != end) {
        if (*p != 'e' && *p != 'E') {
            syntaxError(r, context);
            return;
        }
        ++p;
        bool negativeExponent = false;
        if (p != end && (*p == '+' || *p == '-')) {
            negativeExponent = *p == '-';
            ++p;
        }
        if (p == end) {
            syntaxError(r, context);
            return;
        }
        int64_t e = 0;
        for (; p != end; ++p) {
            int d = digitValue(*p);
            if (d < 0) {
                syntaxError(r, context);
                return;
            }
            if (e < ExponentCap)
                e = e * 10 + d;
        }
        exp += negativeExponent ? -e : e;
    }
    finish(r, negative, c, exp, sticky, context);
}

void toSciString(const DecimalNumber& number, StringBuffer& out)
{
    if (number.isNegative())
        out << '-';
    if (number.isNaN()) {
        out.Append(number.bits & DecimalNumber::SignalingNaN ? "sNaN" : "NaN");
        return;
    }
    if (number.isInfinite()) {
        out.Append("Infinity");
        return;
    }
    char digits[48];
    int n = 0;
    u128 c = number.coefficient;
    do {
        digits[n++] = char('0' + unsigned(c % 10));
        c /= 10;
    } while (c);
    for (int i = 0, j = n - 1; i < j; ++i, --j)
        std::swap(digits[i], digits[j]);
    const int64_t e = number.exponent;
    const int64_t adjusted = e + n - 1;
    if (e <= 0 && adjusted >= -6) {
        if (e == 0) {
            out.Append(digits, size_t(n));
        } else if (n > -e) {
            out.Append(digits, size_t(n + e));
            out << '.';
            out.Append(digits + n + e, size_t(-e));
        } else {
            out.Append("0.", 2);
            for (int64_t i = 0; i < -e - n; ++i)
                out << '0';
            out.Append(digits, size_t(n));
        }
        return;
    }
    out << digits[0];
    if (n > 1) {
        out << '.';
        out.Append(digits + 1, size_t(n - 1));
    }
    out << 'E' << (adjusted >= 0 ? '+' : '-');
    out << static_cast<long long>(adjusted >= 0 ? adjusted : -adjusted);
}

void reduce(DecimalNumber& r, const DecimalNumber& a, DecimalContext& context)
{
    if (a.isSpecial()) {
        if (!propagateNaN(r, a, nullptr, context))
            r = a;
        return;
    }
    finish(r, a.isNegative(), a.coefficient, a.exponent, false, context);
    if (r.isSpecial())
        return;
    if (r.coefficient == 0) {
        r.exponent = 0;
        return;
    }
    while (r.coefficient % 10 == 0 && r.exponent < context.emax) {
        r.coefficient /= 10;
        ++r.exponent;
    }
}

void add(DecimalNumber& r, const DecimalNumber& a, const DecimalNumber& b, DecimalContext& context)
{
    addExact(r, a, b, false, context);
}

void subtract(DecimalNumber& r, const DecimalNumber& a, const DecimalNumber& b, DecimalContext& context)
{
    addExact(r, a, b, true, context);
}

void multiply(DecimalNumber& r, const DecimalNumber& a, const DecimalNumber& b, DecimalContext& context)
{
    const bool negative = a.isNegative() != b.isNegative();
    if (a.isSpecial() || b.isSpecial()) {
        if (propagateNaN(r, a, &b, context))
            return;
        // Infinity times zero has no value.
        if ((!a.isSpecial() && a.coefficient == 0) || (!b.isSpecial() && b.coefficient == 0))
            setInvalid(r, context);
        else
            setInfinity(r, negative);
        return;
    }
    const int64_t exp = int64_t(a.exponent) + b.exponent;
    // Both coefficients split at 10^15: the partial products fit 128 bits,
    // and the product comes out as high * 10^30 + low.
    u128 a1, b1, carry;
    const u128 a0 = divSmall(a.coefficient, Limb, a1);
    const u128 b0 = divSmall(b.coefficient, Limb, b1);
    const u128 l0 = divSmall(a0 * b0, Limb, carry);
    const u128 l1 = divSmall(a1 * b0 + a0 * b1 + carry, Limb, carry);
    const u128 high = a1 * b1 + carry;
    const u128 low = l1 * Limb + l0;
    if (high == 0) {
        finish(r, negative, low, exp, false, context);
        return;
    }
    const int h = countDigits(high);
    if (h + 30 <= MaxPow) {
        finish(r, negative, high * pow10(30) + low, exp, false, context);
        return;
    }
    // Keep 32 digits and fold the rest into the sticky bit.
    const int drop = h - 2;
    u128 lowKept;
    const bool sticky = divide128(low, pow10(drop), lowKept) != 0;
    const u128 kept = high * pow10(30 - drop) + lowKept;
    finish(r, negative, kept, exp + drop, sticky, context);
}

void divide(DecimalNumber& r, const DecimalNumber& a, const DecimalNumber& b, DecimalContext& context)
{
    const bool negative = a.isNegative() != b.isNegative();
    if (a.isSpecial() || b.isSpecial()) {
        if (propagateNaN(r, a, &b, context))
            return;
        if (a.isInfinite() && b.isInfinite()) {
            setInvalid(r, context);
        } else if (a.isInfinite()) {
            setInfinity(r, negative);
        } else {
            // A finite number over infinity: zero at the smallest exponent.
            context.status |= DecClamped;
            r.coefficient = 0;
            r.exponent = context.emin - (context.digits - 1);
            r.bits = negative ? DecimalNumber::Negative : 0;
        }
        return;
    }
    if (b.coefficient == 0) {
        if (a.coefficient == 0) {
            context.status |= DecDivisionUndefined;
            setInvalid(r, context);
        } else {
            context.status |= DecDivisionByZero;
            setInfinity(r, negative);
        }
        return;
    }
    const int64_t ideal = int64_t(a.exponent) - b.exponent;
    if (a.coefficient == 0) {
        finish(r, negative, 0, ideal, false, context);
        return;
    }
    const u128 divisor = b.coefficient;
    u128 q;
    u128 rem = divide128(a.coefficient, divisor, q);
    int64_t exp = ideal;
    // Long division in steps of up to eight digits: rem < divisor < 10^30,
    // so rem * 10^8 stays below 2^128.
    const int wanted = context.digits + 1;
    while (rem != 0) {
        int have = q ? countDigits(q) : 0;
        if (have >= wanted)
            break;
        int step = wanted - have;
        if (step > 8)
            step = 8;
        u128 digits;
        rem = divide128(rem * pow10(step), divisor, digits);
        q = q * pow10(step) + digits;
        exp -= step;
    }
    if (rem != 0) {
        finish(r, negative, q, exp, true, context);
        return;
    }
    // Exact: give back trailing zeros down to the ideal exponent.
    while (exp < ideal && q % 10 == 0) {
        q /= 10;
        ++exp;
    }
    finish(r, negative, q, exp, false, context);
}

void rescale(DecimalNumber& r, const DecimalNumber& a, const DecimalNumber& b, DecimalContext& context)
{
    if (a.isSpecial() || b.isSpecial()) {
        if (!propagateNaN(r, a, &b, context))
            setInvalid(r, context);
        return;
    }
    // The target exponent is b's integral value.
    int64_t target = 0;
    if (b.coefficient != 0) {
        u128 value = b.coefficient;
        int64_t e = b.exponent;
        for (; e < 0; ++e) {
            if (value % 10 != 0) {
                setInvalid(r, context);
                return;
            }
            value /= 10;
        }
        if (e > 10 || value > u128(4000000000u) / pow10(int(e))) {
            setInvalid(r, context);
            return;
        }
        target = int64_t(value * pow10(int(e)));
        if (b.isNegative())
            target = -target;
    }
    const int64_t etiny = int64_t(context.emin) - (context.digits - 1);
    if (target > context.emax || target < etiny) {
        setInvalid(r, context);
        return;
    }
    const bool negative = a.isNegative();
    if (a.coefficient == 0) {
        finish(r, negative, 0, target, false, context);
        return;
    }
    const int n = countDigits(a.coefficient);
    if (int64_t(a.exponent) + n - 1 > context.emax || int64_t(a.exponent) + n - target > context.digits) {
        setInvalid(r, context);
        return;
    }
    u128 c = a.coefficient;
    if (target <= a.exponent) {
        c *= pow10(int(a.exponent - target));
    } else {
        const int64_t k = target - a.exponent;
        u128 kept = 0, dropped = c;
        if (k <= MaxPow) {
            kept = c / pow10(int(k));
            dropped = c % pow10(int(k));
        }
        const Residue residue = residueOf(dropped, int(k > MaxPow ? MaxPow + 1 : k), false);
        if (roundsUp(context.round, negative, kept, residue))
            ++kept;
        context.status |= DecRounded;
        if (residue != Exact)
            context.status |= DecInexact;
        c = kept;
    }
    if (c != 0 && (countDigits(c) > context.digits || target + countDigits(c) - 1 > context.emax)) {
        setInvalid(r, context);
        return;
    }
    r.coefficient = c;
    r.exponent = int32_t(target);
    r.bits = negative ? DecimalNumber::Negative : 0;
    if (c != 0 && target + countDigits(c) - 1 < context.emin)
        context.status |= DecSubnormal;
}

void compare(DecimalNumber& r, const DecimalNumber& a, const DecimalNumber& b, DecimalContext& context)
{
    if (propagateNaN(r, a, &b, context))
        return;
    auto sign = [](const DecimalNumber& x) {
        if (!x.isInfinite() && x.coefficient == 0)
            return 0;
        return x.isNegative() ? -1 : 1;
    };
    const int sa = sign(a), sb = sign(b);
    int result;
    if (sa != sb) {
        result = sa < sb ? -1 : 1;
    } else if (sa == 0) {
        result = 0;
    } else {
        // Same sign: order the magnitudes, then turn for negatives.
        int magnitude;
        if (a.isInfinite() || b.isInfinite()) {
            magnitude = a.isInfinite() == b.isInfinite() ? 0 : (a.isInfinite() ? 1 : -1);
        } else {
            const int64_t adjA = a.exponent + countDigits(a.coefficient) - 1;
            const int64_t adjB = b.exponent + countDigits(b.coefficient) - 1;
            if (adjA != adjB) {
                magnitude = adjA < adjB ? -1 : 1;
            } else {
                // Equal adjusted exponents: the exponents differ by less than 30.
                u128 ca = a.coefficient, cb = b.coefficient;
                if (a.exponent > b.exponent)
                    ca *= pow10(a.exponent - b.exponent);
                else
                    cb *= pow10(b.exponent - a.exponent);
                magnitude = ca == cb ? 0 : (ca < cb ? -1 : 1);
            }
        }
        result = sa < 0 ? -magnitude : magnitude;
    }
    r.coefficient = result ? 1 : 0;
    r.exponent = 0;
    r.bits = result < 0 ? DecimalNumber::Negative : 0;
}

} // namespace decimal

void defaultDoubleToDecimalString(double value, LongString& out)
{
    StringBuffer buffer;
    buffer << value;
    out = LongString(buffer);
}

Decimal::DoubleToString Decimal::doubleToDecimalString = defaultDoubleToDecimalString;

Decimal::Decimal(StringView text)
{
    decimal::fromString(number, text, context);
}

Decimal::Decimal(double x)
{
    fromDouble(x);
}

Decimal::Decimal(double x, const DecimalContext& context) : context(context)
{
    fromDouble(x);
}

Decimal& Decimal::fromString(StringView text)
{
    decimal::fromString(number, text, context);
    return *this;
}

Decimal& Decimal::fromDouble(double x)
{
    if (std::fabs(x) <= std::numeric_limits<double>::max()) {
        LongString text;
        doubleToDecimalString(x, text);
        decimal::fromString(number, StringView(text), context);
        return *this;
    }
    // Infinity or NaN: special for every test.
    number.coefficient = 0;
    number.exponent = 0;
    number.bits = DecimalNumber::Special | (x < 0 ? DecimalNumber::Negative : 0);
    return *this;
}

namespace {
constexpr int64_t kMaxPlainZeros = 1000;
}

void Decimal::DecToStr(const DecimalNumber& source, DecimalContext& context, StringBuffer& buffer)
{
    if (source.isSpecial()) {
        buffer.Append("NaN");
        return;
    }
    DecimalNumber number;
    decimal::reduce(number, source, context);
    if (number.isSpecial()) {
        buffer.Append("NaN");
        return;
    }
    if (number.coefficient == 0) {
        buffer << '0';
        return;
    }
    // Plain text of an exponent near the limits would be a gigabyte of
    // zeros; such a number (only ever typed or received, no double reaches
    // it) is written in exponent form instead.
    if (number.exponent > kMaxPlainZeros || number.exponent < -kMaxPlainZeros) {
        decimal::toSciString(number, buffer);
        return;
    }
    if (number.isNegative())
        buffer << '-';
    char digits[48];
    int n = 0;
    u128 c = number.coefficient;
    do {
        digits[n++] = char('0' + unsigned(c % 10));
        c /= 10;
    } while (c);
    for (int i = 0, j = n - 1; i < j; ++i, --j)
        std::swap(digits[i], digits[j]);
    const int64_t e = number.exponent;
    if (e >= 0) {
        buffer.Append(digits, size_t(n));
        for (int64_t i = 0; i < e; ++i)
            buffer << '0';
    } else if (n + e > 0) {
        buffer.Append(digits, size_t(n + e));
        buffer << '.';
        buffer.Append(digits + n + e, size_t(-e));
    } else {
        buffer.Append("0.", 2);
        for (int64_t i = 0; i < -(n + e); ++i)
            buffer << '0';
        buffer.Append(digits, size_t(n));
    }
}

void Decimal::toString(LongString& out) const
{
    DecimalContext scratch = context;
    StringBuffer buffer;
    DecToStr(number, scratch, buffer);
    out = LongString(buffer);
}

double Decimal::toDouble() const
{
    if (number.isSpecial())
        return std::numeric_limits<double>::quiet_NaN();
    StringBuffer buffer;
    decimal::toSciString(number, buffer);
    return std::strtod(LongString(buffer).c_str(), nullptr);
}

Decimal& Decimal::add(const Decimal& other)
{
    decimal::add(number, number, other.number, context);
    return *this;
}

Decimal& Decimal::sub(const Decimal& other)
{
    decimal::subtract(number, number, other.number, context);
    return *this;
}

Decimal& Decimal::mul(const Decimal& other)
{
    decimal::multiply(number, number, other.number, context);
    return *this;
}

Decimal& Decimal::div(const Decimal& other)
{
    decimal::divide(number, number, other.number, context);
    return *this;
}

Decimal& Decimal::round(const Decimal& exponent)
{
    decimal::rescale(number, number, exponent.number, context);
    return *this;
}

bool Decimal::equals(const Decimal& other) const
{
    DecimalContext scratch = context;
    DecimalNumber result;
    decimal::compare(result, number, other.number, scratch);
    return !result.isSpecial() && result.coefficient == 0;
}

bool Decimal::equals(double x) const
{
    Decimal converted(x, context);
    return equals(converted);
}

} // namespace adt
