// UTF-8, UTF-16 and the single-byte code pages: sequence primitives, buffer
// converters, whole-string conversions, case-insensitive comparison and the
// marker that tells stored UTF-8 text from Windows-1251 text.
//
// The UTF-8 decoder is deliberately forgiving, because stored text predates
// any validation: a continuation byte or a byte 0xF8..0xFF standing alone is
// a character of its own value, the bytes after a lead byte are not checked,
// overlong forms are accepted, and a sequence cut off by the end of the input
// ends the text. UTF-16 is the standard form: a character above U+FFFF is a
// surrogate pair, and a surrogate without its partner (in either direction)
// becomes U+FFFD, so that no character is silently turned into another.
#pragma once

#include <cstddef>

#include "adt/adt_string_view.h"

namespace adt {

class LongString;

size_t utf8CodePointSize(char32_t codePoint);
// Writes the encoding at out and returns the position after it.
char* utf8CatCodePoint(char* out, char32_t codePoint);

size_t utf8SeqLen(unsigned char lead);
// The bytes (1 to 6) of the sequence that the byte begins, counted as the
// original UTF-8 with its five- and six-byte forms does; -1 for a
// continuation byte (0x80..0xBF). The toolkit's text functions and the
// core's stand-ins for them count with it.
int utf8LeadLength(char lead);
// As utf8LeadLength, but 1 for a continuation byte: a stray one is stepped
// over as a character of its own.
int utf8LeadLengthOrOne(char lead);
// Decodes one sequence whose length the caller took from utf8SeqLen; gives 0
// when byteLen is not that length or the lead byte is 0xF8..0xFF.
char32_t utf8SeqRead(const char* p, size_t byteLen);
// Sequences in the bytes; a sequence cut off by the end counts as one.
size_t utf8CodePointCount(const char* p, size_t byteLen);

// Buffer converters: convert until the source ends or the next character does
// not fit whole (a surrogate pair is never begun without room for both units),
// and return the bytes or units written.
size_t utf8ToUtf16Buffer(const char* src, size_t srcLen, unsigned short* dst, size_t dstUnits);
// The UTF-16 units utf8ToUtf16Buffer writes for the whole text: what a buffer
// for it is sized by, since a character above U+FFFF takes two.
size_t utf8ToUtf16Units(const char* src, size_t srcLen);
size_t utf16ToUtf8Buffer(const unsigned short* src, size_t srcUnits, char* dst, size_t dstLen);
size_t utf16ToUtf8BufferSize(const unsigned short* src, size_t srcUnits);

size_t utf8ToAnsiBuffer(const char* src, size_t srcLen, char* dst, size_t dstLen);
size_t ansiToUtf8Buffer(const char* src, size_t srcLen, char* dst, size_t dstLen);
// Converts up to the source's terminator and writes a terminator when there is
// room for it; the count returned includes it.
size_t ansiToUtf8Buffer(const char* src, char* dst, size_t dstLen);
size_t ansiToUtf8BufferSize(const char* src, size_t srcLen);
// Includes one byte for a terminator; 0 for null.
size_t ansiToUtf8BufferSize(const char* src);

size_t utf16ToAnsiBuffer(const unsigned short* src, size_t srcUnits, char* dst, size_t dstLen);
size_t ansiToUtf16Buffer(const char* src, size_t srcLen, unsigned short* dst, size_t dstUnits);
size_t utf16ToKoi8rBuffer(const unsigned short* src, size_t srcUnits, char* dst, size_t dstLen);
size_t koi8rToUtf16Buffer(const char* src, size_t srcLen, unsigned short* dst, size_t dstUnits);
size_t utf16ToLatin1Buffer(const unsigned short* src, size_t srcUnits, char* dst, size_t dstLen);
size_t latin1ToUtf16Buffer(const char* src, size_t srcLen, unsigned short* dst, size_t dstUnits);

// Case-insensitive comparison and search know the ASCII letters and the
// Russian letters only. The comparisons give the difference of the first
// differing upper-case code points (or bytes), else -1, 0 or 1 by byte length;
// the searches give the position in the haystack, or null.
int utf8CompareIgnoreCase(StringView a, StringView b);
const char* utf8FindIgnoreCase(StringView haystack, StringView needle);
int cp1251CompareIgnoreCase(StringView a, StringView b);
const char* cp1251FindIgnoreCase(StringView haystack, StringView needle);

// Whole-string conversions; the destination is replaced. A source may be the
// destination's own text, except for AnsiCharsToUtf8LongString.
void Utf8LongStringToAnsiLongString(const LongString& utf8, LongString& ansi);
void Utf8StringViewToAnsiLongString(StringView utf8, LongString& ansi);
void Utf8CharsToAnsiLongString(const char* utf8, LongString& ansi);
void AnsiLongStringToUtf8LongString(const LongString& ansi, LongString& utf8);
void AnsiStringViewToUtf8LongString(StringView ansi, LongString& utf8);
void AnsiCharsToUtf8LongString(const char* ansi, LongString& utf8);

// Stored and transmitted text is Windows-1251 when the text survives the trip
// through that code page, else the UTF-8 marker 0x07 0x0B and the UTF-8 text.
// A text that starts with U+0007 U+000B would read back as marked without
// those two characters, so it is always written in the marked form.
bool IsBomUtf8(const char* text);
void ConvertToBomUtf8(const LongString& utf8, LongString& out);
// The Windows-1251 form (characters outside the code page become "?"), or the
// marked form where the Windows-1251 bytes would begin with the marker.
void ConvertToAnsiOrBomUtf8(const LongString& utf8, LongString& out);
void GetBomUtf8(StringView in, LongString& utf8);

} // namespace adt
