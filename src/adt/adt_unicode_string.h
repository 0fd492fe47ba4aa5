// Wide-character strings: the shared, counted UnicodeString (the scheme of
// LongString with 32-bit characters) and the block functions of the counted
// UTF-16 string.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace adt {

class LongString;
template <typename ItemType>
class Vector;

using WideChar = wchar_t;
static_assert(sizeof(WideChar) == 4, "wide characters are 32-bit on this platform");

class UnicodeString {
public:
    // Block layout: the header sits right in front of the characters, so the
    // length and the count are read at fixed distances before the pointer.
    struct Header {
        std::atomic<int32_t> count;
        int32_t length;
    };

    UnicodeString() : _str(getEmptyString()) {}
    UnicodeString(const wchar_t* s);
    UnicodeString(const UnicodeString& other) : _str(other._str) { addRef(_str); }
    ~UnicodeString() { FreeString(_str); }

    UnicodeString& operator=(const UnicodeString& other);

    const wchar_t* c_str() const { return _str; }
    // Writable characters; the caller makes the string unique first.
    wchar_t* Data() { return _str; }
    int Length() const { return header(_str)->length; }
    bool ValidIndex(int index) const { return index >= 0 && index < Length(); }

    wchar_t& operator[](int index);
    wchar_t operator[](int index) const;

    void Assign(const wchar_t* s);
    // len < 1 empties.
    void Assign(const wchar_t* s, int len);
    void Add(const wchar_t* s);
    void Add(const wchar_t* s, int len);
    void Clear();
    // n < 1 empties; otherwise exactly n characters, the first min(old, n) kept.
    void SetLength(int n);
    void Unique();

    // ASCII letters only, as the C library does in the "C" locale.
    void LowerCase();
    void UpperCase();

    // One character per UTF-8 sequence; a surrogate or a value past U+10FFFF
    // reads as U+FFFD; a sequence cut off by the end of the text is dropped.
    void AssignUtf8(const char* utf8);
    void ToUtf8(LongString& out) const;
    // One Windows-1251 byte per character.
    void ToAnsi(LongString& out) const;

    // Block functions: pointers are to the characters of a block.
    static wchar_t* AllocString(int len);
    static wchar_t* ReallocString(wchar_t* p, int len);
    static void FreeString(wchar_t* p);
    static wchar_t* getEmptyString();

private:
    static Header* header(const wchar_t* p)
    {
        return reinterpret_cast<Header*>(reinterpret_cast<char*>(const_cast<wchar_t*>(p)) - sizeof(Header));
    }
    static void addRef(const wchar_t* p) { header(p)->count.fetch_add(1); }
    void replaceWith(wchar_t* block);

    wchar_t* _str;
};

// Block functions of a counted UTF-16 string; pointers are to the units.
struct Utf16String {
    struct Header {
        std::atomic<int32_t> count;
        uint32_t length;
    };

    static unsigned short* allocString(size_t len);
    static unsigned short* reallocString(unsigned short* units, size_t len);
};

// n units; a surrogate pair becomes one character, a lone surrogate U+FFFD.
void Utf16ToUnicodeString(const unsigned short* src, int n, UnicodeString& dst);
// n characters; one beyond U+FFFF becomes a surrogate pair, a lone surrogate
// or a value past U+10FFFF the unit U+FFFD. The vector's count becomes the
// number of units.
void UnicodeStringToUtf16(const wchar_t* src, int n, Vector<unsigned short>& dst);

} // namespace adt
