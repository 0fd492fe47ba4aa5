// Base64 of RFC 4648: standard alphabet, "=" padding, no line breaks.
#pragma once

namespace adt {
class LongString;
class MemoryBuffer;
} // namespace adt

// Checked access to the alphabet (64 entries) and to the reverse table
// (256 entries: the index of an alphabet character, 255 for any other byte).
char Base64Map(unsigned index);
unsigned char Base64RevMap(unsigned index);

// out becomes the text of all bytes of in.
void EncodeBase64(const adt::MemoryBuffer& in, adt::LongString& out);

// out's contents become the bytes of the len characters at data. Never fails:
// characters outside the alphabet (padding, line breaks, spaces, stray bytes)
// are skipped, and bits left over at the end are dropped.
void DecodeBase64(const char* data, int len, adt::MemoryBuffer& out);
