// Name lists: turning names into ordinals, ordinal sets and back. A list is
// an array of UTF-8 C strings ended by a null pointer, of which at most 255
// entries are looked at; lists used as sets have at most 32 entries.
#pragma once

#include <cstdint>

#include "adt/adt_array.h"

namespace adt {
class LongString;
}

// The first entry that agrees with the text over its first n characters,
// ignoring case; an entry that ends before n characters does not agree.
bool string2ordinal(const char* text, int n, const char** names, int& index);
// n is the text's length in bytes, so an ASCII text finds the first entry
// that begins with it.
bool string2ordinal(const adt::LongString& text, const char** names, int& index);
// The first entry that is a byte-exact beginning of the text.
bool stringStart2ordinal(const adt::LongString& text, const char** names, int& index);

// Words of a list text are separated by blanks, commas, semicolons and
// square brackets; a word matches the first entry that begins with it,
// ignoring case. Bit i of the set stands for entry i.
uint32_t string2ordinalset(const adt::LongString& text, const char** names);
// The indices of the matching words in text order, repeats kept.
adt::Array<int> string2ordinalarray(const adt::LongString& text, const char** names);

// The entry at the index, else the fallback, or "" for a null fallback.
const char* ordinal2chars(int index, const char** names, const char* fallback);
adt::LongString ordinal2string(int index, const char** names, const char* fallback);
// The names of the set bits in index order, joined by commas.
adt::LongString ordinalset2string(uint32_t set, const char** names);
