// Single-byte code pages (Windows-1251, KOI8-R, Latin-1) and the letter case
// of the text the system compares without regard to case: the ASCII letters
// and the Russian alphabet, nothing else.
#pragma once

namespace adt {

// Windows-1251. Byte 0x98 has no character in the code page; it maps to
// U+0098 and back so that every byte survives a trip through Unicode.
unsigned char codePointToCp1251(char32_t codePoint);
char32_t cp1251ToCodePoint(unsigned char c);

// KOI8-R (RFC 1489); a code point outside the table becomes 0x80.
unsigned char codePointToKoi8r(unsigned short codePoint);
char32_t koi8rToCodePoint(unsigned char c);

// Latin-1: the byte is the code point; encoding keeps the low 8 bits.
unsigned char codePointToLatin1(char32_t codePoint);
char32_t latin1ToCodePoint(unsigned char c);

unsigned char cp1251Upper(unsigned char c);
unsigned char cp1251Lower(unsigned char c);

char32_t codePointUpper(char32_t codePoint);
char32_t codePointLower(char32_t codePoint);

// For C callers: the same as cp1251ToCodePoint.
extern "C" unsigned int Cp1251ToUnicode(unsigned char c);

} // namespace adt
