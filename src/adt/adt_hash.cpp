#include "adt/adt_hash.h"

#include <climits>
#include <cstdint>
#include <cstring>

namespace adt {

namespace {

inline unsigned mixByte(unsigned h, unsigned char b)
{
    return ((h << 3) | (h >> 29)) ^ b;
}

const int kHashSizes[] = {
    29, 59, 127, 257, 521, 1049, 2099, 4201, 8419, 16843, 33703, 67409, 134837, 269683,
    539389, 1078787, 2157587, 4315183, 8630387, 17260781,
};

const size_t kTabSizes[] = {
    31, 61, 127, 241, 487, 967, 1931, 3847, 7681, 15361, 30727, 61441, 122887, 245771,
    491527, 983063, 1966123, 3932167, 7864331, 15728681, 31457287, 62914619,
};

} // namespace

unsigned StringHashCode(const char* text)
{
    unsigned h = 0;
    if (text)
        for (const auto* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
            h = mixByte(h, *p);
    return h;
}

unsigned MemoryHashCode(const void* data, int len)
{
    unsigned h = 0;
    const auto* p = static_cast<const unsigned char*>(data);
    for (int i = 0; i < len; ++i)
        h = mixByte(h, p[i]);
    return h;
}

// -0.0 == +0.0, so both must land in the same bucket.
unsigned DoubleHashCode(double value)
{
    if (value == 0.0)
        return 0;
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return static_cast<unsigned>(bits) ^ static_cast<unsigned>(bits >> 32);
}

int FindNextHashSize(int n)
{
    for (int size : kHashSizes)
        if (size > n)
            return size;
    // Beyond the series; a count that cannot grow any more stays put, and
    // the callers' growth checks report it.
    return n >= (INT_MAX - 1) / 2 ? INT_MAX : 2 * n + 1;
}

size_t findNextHashSize(size_t n)
{
    for (size_t size : kTabSizes)
        if (size > n)
            return size;
    return n >= (SIZE_MAX - 1) / 2 ? SIZE_MAX : 2 * n + 1;
}

} // namespace adt
