// Comparison and search of texts, byte-exact or ignoring the case of the
// ASCII and Russian letters (Ё and ё count as Е).
#pragma once

#include <cstdint>

#include "adt/adt_string_view.h"

namespace adt {
class LongString;
}

namespace core {

// strcmp of the bytes: negative, 0 or positive.
int compareString(adt::StringView a, adt::StringView b);
// strcmp of the comparison keys: 0 when the texts are equal ignoring case.
int compareText(adt::StringView a, adt::StringView b);

// The comparison key of a UTF-8 text: a..z become A..Z, а..я become А..Я, Ё
// and ё become Е; every other character stays as it is. Folding keeps the
// byte length, so positions found in a key hold in the text. The key ends
// where a sequence is cut by the end of the text.
adt::LongString utf8Comparer(adt::StringView text);

// Byte-exact; false whenever sub is longer than text.
bool containsString(adt::StringView sub, adt::StringView text);
bool startsString(adt::StringView sub, adt::StringView text);
// A null sub is a broken invariant.
bool startsString(const char* sub, adt::StringView text);
bool endsString(adt::StringView sub, adt::StringView text);
// False when either is null.
bool endsChars(const char* sub, const char* text);

// The same on the comparison keys.
bool containsText(adt::StringView sub, adt::StringView text);
bool startsText(adt::StringView sub, adt::StringView text);
bool endsText(adt::StringView sub, adt::StringView text);

// Case-folding weights by Windows-1251 byte: the byte itself below 128,
// above it the code point of the character's lower-case form.
extern const uint32_t charWeight[256];

// Zero-terminated Windows-1251 texts compared by charWeight: the weight
// difference of the first differing pair, 0 when both end together. A null
// text counts as empty.
int str1251casecmp(const char* a, const char* b);
// Zero-terminated UTF-16 texts compared unit by unit after XUtf8Tolower: the
// difference of the first differing pair, 0 when both end together. A null
// text counts as empty.
int strUTF16casecmp(const char16_t* a, const char16_t* b);

} // namespace core
