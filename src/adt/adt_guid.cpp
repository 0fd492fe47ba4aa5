#include "adt/adt_guid.h"

#include <random>

namespace adt {

LongString GenerateGuid()
{
    static const char digits[] = "0123456789ABCDEF";
    // The system's entropy source on every call: no generator state to
    // share between threads or to repeat after a fork.
    std::random_device source;
    char text[37];
    int pos = 0;
    for (int group : {8, 4, 4, 4, 12}) {
        if (pos > 0)
            text[pos++] = '-';
        for (int i = 0; i < group; i += 8) {
            unsigned bits = source();
            for (int k = i; k < group && k < i + 8; ++k) {
                text[pos++] = digits[bits & 15];
                bits >>= 4;
            }
        }
    }
    text[pos] = 0;
    return LongString(text, pos);
}

} // namespace adt
