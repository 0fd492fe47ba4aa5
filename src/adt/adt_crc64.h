// The table of the 64-bit CRC of ECMA-182 (polynomial 0x42F0E1EBA9EA3693),
// bytes taken most significant bit first:
//     crc = (crc << 8) ^ crc64_table[(crc >> 56) ^ byte]
#pragma once

#include <cstdint>

namespace adt {

extern const uint64_t crc64_table[256];

} // namespace adt
