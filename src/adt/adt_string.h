// The stored string (one pointer into a shared, counted, copy-on-write block),
// the fixed-capacity character array and the bounded C-string functions.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "adt/adt_assert.h"
#include "adt/adt_string_view.h"

namespace adt {

class StringBuffer;

class LongString {
public:
    // Block layout: the header sits right in front of the characters, so the
    // length and the count are read at fixed distances before the pointer.
    struct Header {
        std::atomic<int32_t> count;
        int32_t length;
    };

    LongString() : _str(getEmptyString()) {}
    LongString(const LongString& other) : _str(other._str) { addRef(_str); }
    LongString(const char* s);
    LongString(const char* s, int len);
    LongString(StringView s);
    LongString(const StringBuffer& s);
    ~LongString() { FreeString(_str); }

    LongString& operator=(const LongString& other);
    LongString& operator=(const StringBuffer& other);

    const char* c_str() const { return _str; }
    // Writable characters; the caller makes the string unique first.
    char* Data() { return _str; }
    int Length() const { return header(_str)->length; }
    bool ValidIndex(int index) const { return index >= 0 && index < Length(); }

    char& operator[](int index);
    char operator[](int index) const;

    void Assign(const char* s);
    void Assign(const char* s, int len);
    // Each wide character through the Windows-1251 table.
    void Assign(const wchar_t* str, int str_len);

    LongString& operator+=(const StringBuffer& s);
    void Add(const char* s);
    void Add(const char* s, int len);

    void Clear();
    // n < 1 empties; otherwise exactly n characters, the first min(old, n) kept.
    void SetLength(int n);
    void Unique();
    bool Equals(const LongString& other) const;

    // ASCII letters only, as the C library does in the "C" locale.
    void LowerCase();
    void UpperCase();

    // Block functions: pointers are to the characters of a block.
    static char* AllocString(int len);
    static char* ReallocString(char* p, int len);
    static void FreeString(char* p)
    {
        Header* h = header(p);
        if (h->count.fetch_sub(1) == 1)
            freeBlock(h);
    }
    static char* getEmptyString()
    {
        emptyString.header.count.fetch_add(1);
        return emptyString.chars;
    }

private:
    struct EmptyBlock {
        Header header;
        char chars[1];
    };

    static Header* header(const char* p) { return reinterpret_cast<Header*>(const_cast<char*>(p) - sizeof(Header)); }
    static void addRef(const char* p) { header(p)->count.fetch_add(1); }
    static void freeBlock(Header* h);
    void replaceWith(char* block);

    // Every empty string points here; its count starts at 10000 so it never reaches zero.
    static EmptyBlock emptyString;

    char* _str;
};

// Fixed-capacity character array held by value: size characters and a terminator.
template <int size>
class String {
public:
    String() { _chars[0] = 0; }

    const char* c_str() const { return _chars; }
    char* data() { return _chars; }
    static constexpr int capacity() { return size; }

    char& operator[](size_t index)
    {
        if (index >= size_t(size)) {
            ADT_ASSERT_TEXT(false, "index<size");
            return _chars[size];
        }
        return _chars[index];
    }
    char operator[](size_t index) const
    {
        if (index >= size_t(size)) {
            ADT_ASSERT_TEXT(false, "index<size");
            return 0;
        }
        return _chars[index];
    }

private:
    char _chars[size + 1];
};

// Small character array for Hexify: up to 8 digits and a terminator.
struct HexText {
    char chars[9];
    const char* c_str() const { return chars; }
    operator const char*() const { return chars; }
};

// Lower-case hexadecimal without leading zeros.
HexText Hexify(unsigned value);

// Bounded C-string functions on caller-owned arrays.
void AssignString(char* dest, const char* src, unsigned len);
void cstrAssign(char* dest, size_t destSize, const char* src);
void AddToString(char* dest, const char* src, unsigned size);
void AddToString(char* dest, char c, unsigned size);
void cstrAppend(char* dest, size_t destSize, const char* src);
void cstrAppend(char* dest, size_t destSize, char c);
void cstrAppend(char* dest, size_t destSize, StringView src);
void cstrAppend(char* dest, size_t destSize, const LongString& src);
// 0 for the same pointer (two nulls included), 1 when exactly one is null, else strcmp.
int StringCompare(const char* a, const char* b);
void StringToLower(char* s);

} // namespace adt
