// The version record that client and server exchange at login. The four
// numbers are also the 16-byte wire form of the version items.
#pragma once

#include <cstdint>

#include "adt/adt_string.h"

namespace core {

// The release channel a version carries when nothing else was said.
inline constexpr char DEFAULT_CHANNEL[] = "r";

struct VersionInfo {
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t build = 0;
    uint32_t channelNumber = 0;
    adt::LongString channel;
};

} // namespace core
