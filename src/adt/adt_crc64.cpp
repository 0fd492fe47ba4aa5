#include "adt/adt_crc64.h"

#include <array>

namespace adt {

namespace {

constexpr std::array<uint64_t, 256> makeTable()
{
    std::array<uint64_t, 256> t{};
    for (uint64_t i = 0; i < 256; ++i) {
        uint64_t r = i << 56;
        for (int bit = 0; bit < 8; ++bit)
            r = (r & 0x8000000000000000ull) ? (r << 1) ^ 0x42F0E1EBA9EA3693ull : r << 1;
        t[i] = r;
    }
    return t;
}

constexpr std::array<uint64_t, 256> table = makeTable();
static_assert(table[1] == 0x42F0E1EBA9EA3693ull);
static_assert(table[255] == 0x9AFCE626CE85B507ull);

} // namespace

const uint64_t crc64_table[256] = {
#define ROW(i) table[i], table[i + 1], table[i + 2], table[i + 3], table[i + 4], table[i + 5], table[i + 6], table[i + 7]
    ROW(0),   ROW(8),   ROW(16),  ROW(24),  ROW(32),  ROW(40),  ROW(48),  ROW(56),  ROW(64),  ROW(72),  ROW(80),
    ROW(88),  ROW(96),  ROW(104), ROW(112), ROW(120), ROW(128), ROW(136), ROW(144), ROW(152), ROW(160), ROW(168),
    ROW(176), ROW(184), ROW(192), ROW(200), ROW(208), ROW(216), ROW(224), ROW(232), ROW(240), ROW(248),
#undef ROW
};

} // namespace adt
