// Arbitrary bytes as a number pattern for Strings.formatFloat: the first
// eight bytes are the value (any double, NaN and infinities included), the
// rest the pattern. A pattern never fails and never reads outside itself.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "thinclient/js/pkg_strings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    double value = 1234.5678;
    if (size >= sizeof value) {
        std::memcpy(&value, data, sizeof value);
        data += sizeof value;
        size -= sizeof value;
    }
    const adt::LongString pattern(reinterpret_cast<const char*>(data), static_cast<int>(size));
    formatFloat(pattern, value);
    return 0;
}
