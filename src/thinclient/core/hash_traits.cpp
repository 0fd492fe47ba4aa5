#include "thinclient/core/hash_traits.h"

#include <cstdint>
#include <cstring>

namespace core {

unsigned DoubleTraits::HashCode(double key)
{
    if (key == 0)
        key = 0; // folds -0.0 onto 0.0
    uint64_t bits = 0;
    std::memcpy(&bits, &key, sizeof bits);
    return unsigned(bits ^ (bits >> 32));
}

} // namespace core
