// Text functions of the core: letter case, cutting, trimming, splitting,
// replacing, escaping, hexadecimal digits and MD5 digests. Text is UTF-8 unless a
// function says otherwise.
#pragma once

#include <cstddef>
#include <cstdint>

#include "adt/adt_array.h"
#include "adt/adt_string.h"
#include "adt/adt_string_view.h"

namespace adt {
class StringBuffer;
}

namespace core {

// Every character mapped by the toolkit's case functions; bytes that begin no
// valid character (stray continuation bytes, broken or cut sequences) are
// dropped.
adt::LongString utf8Upper(adt::StringView text);
adt::LongString utf8Lower(adt::StringView text);

// The first n UTF-8 characters; the whole text when it has no more than n
// characters or when n is 0.
adt::LongString utf8Max(const adt::LongString& text, size_t n);

// Removes leading and trailing bytes 1 to 32 (blanks and control characters).
void trimString(adt::LongString& text);
// Removes leading and trailing bytes that occur in chars; a null chars does
// nothing.
void trimString(adt::LongString& text, const char* chars);

// Appends to out the non-empty pieces between bytes that occur in delimiters
// and tells whether out holds any item (also from before the call).
bool splitStringAnsiDelimiters(const char* text, const char* delimiters, adt::Array<adt::LongString>& out);
// The non-empty pieces between bytes that occur in delimiters.
adt::Array<adt::LongString> splitStringEx(adt::StringView text, adt::StringView delimiters);

// Every occurrence of what, left to right and without overlap, replaced by
// with; ignoreCase finds them as StringView::findIgnoreCase does. An empty
// what finds nothing.
adt::LongString replaceString(adt::StringView text, adt::StringView what, adt::StringView with, bool ignoreCase);

// Appends the text with escape put before every single-byte character that
// occurs in specials.
void toEscapedString(char escape, const char* specials, adt::StringView text, adt::StringBuffer& out);
// Undoes toEscapedString: an escape is dropped and the byte after it taken
// as it is, so an escaped escape character survives as one.
adt::LongString fromEscapedString(char escape, const char* begin, const char* end);

// The value of the hexadecimal digits of the text, in either case; every
// other character is skipped. Digits beyond 32 bits shift the high ones out.
uint32_t HexToInt(adt::StringView text);

// Blanks (code 32 only) removed: mode 0 at both ends, 1 at the start, 2 at
// the end.
adt::LongString trim(const adt::LongString& text, int mode);
// The non-empty pieces between characters whose first byte is the separator.
adt::Array<adt::LongString> splitString(const adt::LongString& text, char separator);
// The text without blanks.
adt::LongString delSpaces(adt::LongString text);
// The first character upper-cased in place.
void upperFirst(adt::LongString& text);
// The text without carriage returns; the text itself when it has none.
adt::LongString optimizeLineEnds(const adt::LongString& text);
// The text without carriage returns and line feeds; the text itself when it
// has none.
adt::LongString removeLineEnds(const adt::LongString& text);

// The MD5 digest of the bytes as 32 lower-case hexadecimal digits.
adt::LongString MD5HashStringOf(adt::StringView text);

} // namespace core
