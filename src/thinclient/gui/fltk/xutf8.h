// Letter case and non-spacing tables of the toolkit's UTF-8 text. The case
// tables are the toolkit's own, older than current Unicode, and text
// comparison and shortcut matching depend on exactly these mappings.
#pragma once

// XUtf8Tolower itself is a core forwarder (thinclient/core/toolkit_text.h)
// that reaches xutf8_tolower once the toolkit has installed its text
// functions.
#include "thinclient/core/toolkit_text.h"

// The lower-case form of ucs, or ucs when it has none (also for negative
// values and everything above U+FFFF).
int xutf8_tolower(int ucs);

extern "C" {

// The upper-case form of ucs: the highest code point whose lower-case form
// is ucs, or ucs itself; values outside 0..0xFFFF come back unchanged.
int XUtf8Toupper(int ucs);

// For a non-spacing (combining) code point its spacing counterpart where
// one exists, else the code point itself; 0 for a spacing character.
unsigned short XUtf8IsNonSpacing(unsigned ucs);

} // extern "C"
