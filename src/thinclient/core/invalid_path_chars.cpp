#include "thinclient/core/invalid_path_chars.h"

#include <cstring>

namespace core {

void modifyInvalidPathChars(adt::LongString& name)
{
    name.Unique();
    char* p = name.Data();
    for (int i = 0; i < name.Length(); ++i) {
        const unsigned char c = static_cast<unsigned char>(p[i]);
        if (c < 0x20 || c == 0x7F)
            p[i] = 'x';
        else if (std::strchr("\"%&*/:<>?\\|", c))
            p[i] = '_';
    }
}

} // namespace core
