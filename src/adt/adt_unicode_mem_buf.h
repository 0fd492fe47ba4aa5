// Wide-character text kept in a memory buffer: the characters and a zero
// character after them, so the length is Size() / 4 - 1.
#pragma once

#include <cstddef>

#include "adt/adt_buffer.h"

namespace adt {

class UnicodeMemBuf : public MemoryBuffer {
public:
    UnicodeMemBuf() = default;
    // Windows-1251 text, each byte through the code page table.
    explicit UnicodeMemBuf(const char* ansi);
    explicit UnicodeMemBuf(const wchar_t* s);
    // len characters; those after a zero character in s are zero as well.
    UnicodeMemBuf(const wchar_t* s, int len);
    UnicodeMemBuf(const UnicodeMemBuf& other);

    void Assign(const char* ansi);
    void Assign(const wchar_t* s);
    void Assign(const wchar_t* s, int len);

    // n characters: the first min(old, n) kept, the rest unset, a zero after them.
    void SetLength(int n);
    void Append(const wchar_t* s, int n);
    int Length() const;

    // Never null: a buffer without storage reads as "".
    const wchar_t* Begin() const;
    // Writable characters; a buffer without storage first gets its zero character.
    wchar_t* Begin();
    operator const wchar_t*() const { return Begin(); }

    bool operator==(const wchar_t* s) const;
    bool operator==(const UnicodeMemBuf& other) const;

    // wcstol with base 0: decimal, 0x for hexadecimal, a leading 0 for octal.
    static long AsInteger(const wchar_t* s);
    static double AsDouble(const wchar_t* s);

private:
    wchar_t* chars() { return reinterpret_cast<wchar_t*>(Data()); }
};

} // namespace adt
