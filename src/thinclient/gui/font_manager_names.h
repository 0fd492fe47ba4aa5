#pragma once

#include <cstring>

#include "adt/adt_string.h"

// Name helpers shared by the font registry's units.
namespace fontnames {

// Family names are compared after lower-casing their ASCII letters only:
// other bytes, Cyrillic included, stay as they are.
inline adt::LongString lowerAscii(const adt::LongString& text)
{
    adt::LongString lower(text.c_str(), text.Length());
    char* p = const_cast<char*>(lower.c_str());
    for (int i = 0; i < lower.Length(); ++i) {
        if (p[i] >= 'A' && p[i] <= 'Z')
            p[i] = static_cast<char>(p[i] - 'A' + 'a');
    }
    return lower;
}

inline bool sameText(const adt::LongString& a, const adt::LongString& b)
{
    return a.Length() == b.Length() && std::memcmp(a.c_str(), b.c_str(), static_cast<size_t>(a.Length())) == 0;
}

// A font description without a name names the empty family, which the
// registry serves with its fall-back face.
inline const char* familyName(const char* name)
{
    return name ? name : "";
}

} // namespace fontnames
