// Line breaks of texts that dialogs show.
#pragma once

#include "adt/adt_string.h"

namespace core {

// Makes every line break a single line feed: CR LF and a lone CR become LF.
// The text is walked a UTF-8 character at a time (the length its lead byte
// announces, 2 to 6 bytes, cut at the end of the text; a byte that cannot
// lead counts alone), so a CR inside such a sequence stays; a zero byte ends
// the walk and what follows it is kept as it is.
void removeIncorrectChars(adt::LongString& text);

} // namespace core
