// File names made from outside texts (captions, stored names).
#pragma once

#include "adt/adt_string.h"

namespace core {

// Replaces what file names may not hold: control characters by the letter
// x; double quote, percent, ampersand, asterisk, slash, colon, less-than,
// greater-than, question mark, backslash and vertical bar by an underscore.
void modifyInvalidPathChars(adt::LongString& name);

} // namespace core
