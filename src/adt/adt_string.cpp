#include "adt/adt_string.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "adt/adt_exception.h"
#include "adt/adt_string_buffer.h"

namespace adt {

constinit LongString::EmptyBlock LongString::emptyString = {{10000, 0}, {0}};

namespace {

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}

char asciiUpper(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - ('a' - 'A')) : c;
}

char* newBlockWith(const char* s, int len)
{
    char* p = LongString::AllocString(len);
    memcpy(p, s, size_t(len));
    return p;
}

char& strayChar()
{
    thread_local char c;
    c = 0;
    return c;
}

} // namespace

char* LongString::AllocString(int len)
{
    if (len < 0)
        ThrowStorageError();
    auto* h = static_cast<Header*>(malloc(sizeof(Header) + size_t(len) + 1));
    if (!h)
        ThrowStorageError();
    new (&h->count) std::atomic<int32_t>(1);
    h->length = len;
    char* p = reinterpret_cast<char*>(h + 1);
    p[len] = 0;
    return p;
}

char* LongString::ReallocString(char* p, int len)
{
    if (len <= 0) {
        FreeString(p);
        return getEmptyString();
    }
    Header* h = header(p);
    if (h->count.load() == 1) {
        auto* grown = static_cast<Header*>(realloc(h, sizeof(Header) + size_t(len) + 1));
        if (!grown)
            ThrowStorageError();
        grown->count.store(1);
        grown->length = len;
        char* q = reinterpret_cast<char*>(grown + 1);
        q[len] = 0;
        return q;
    }
    // Shared: copy before dropping the reference, so the old text stays valid meanwhile.
    char* q = AllocString(len);
    int keep = h->length < len ? h->length : len;
    memcpy(q, p, size_t(keep));
    FreeString(p);
    return q;
}

void LongString::freeBlock(Header* h)
{
    h->count.~atomic();
    free(h);
}

LongString::LongString(const char* s)
{
    _str = s && *s ? newBlockWith(s, int(strlen(s))) : getEmptyString();
}

LongString::LongString(const char* s, int len)
{
    _str = s && len > 0 ? newBlockWith(s, len) : getEmptyString();
}

LongString::LongString(StringView s)
{
    if (s.size() > size_t(INT32_MAX))
        ThrowStorageError();
    _str = s.size() > 0 ? newBlockWith(s.data(), int(s.size())) : getEmptyString();
}

LongString::LongString(const StringBuffer& s)
{
    _str = s.Length() >= 1 ? newBlockWith(s.c_str(), s.Length()) : getEmptyString();
}

void LongString::replaceWith(char* block)
{
    char* old = _str;
    _str = block;
    FreeString(old);
}

LongString& LongString::operator=(const LongString& other)
{
    addRef(other._str);
    FreeString(_str);
    _str = other._str;
    return *this;
}

LongString& LongString::operator=(const StringBuffer& other)
{
    replaceWith(other.Length() >= 1 ? newBlockWith(other.c_str(), other.Length()) : getEmptyString());
    return *this;
}

char& LongString::operator[](int index)
{
    if (!ValidIndex(index)) {
        ADT_ASSERT_TEXT(false, "ValidIndex(index)");
        return strayChar();
    }
    return _str[index];
}

char LongString::operator[](int index) const
{
    if (!ValidIndex(index)) {
        ADT_ASSERT_TEXT(false, "ValidIndex(index)");
        return 0;
    }
    return _str[index];
}

void LongString::Assign(const char* s)
{
    // The new block is made before the old one is dropped: s may point into it.
    replaceWith(s && *s ? newBlockWith(s, int(strlen(s))) : getEmptyString());
}

void LongString::Assign(const char* s, int len)
{
    if (len <= 0) {
        replaceWith(getEmptyString());
        return;
    }
    if (!s) {
        ADT_ASSERT_TEXT(false, "str");
        replaceWith(getEmptyString());
        return;
    }
    replaceWith(newBlockWith(s, len));
}

LongString& LongString::operator+=(const StringBuffer& s)
{
    Add(s.c_str(), s.Length());
    return *this;
}

void LongString::Add(const char* s)
{
    if (s && *s)
        Add(s, int(strlen(s)));
}

void LongString::Add(const char* s, int len)
{
    if (!s || len <= 0)
        return;
    int oldLength = Length();
    if (len > INT32_MAX - oldLength)
        ThrowStorageError();
    // A resize in place moves the block: text taken from the string itself follows it.
    bool own = s >= _str && s <= _str + oldLength;
    size_t offset = own ? size_t(s - _str) : 0;
    bool inPlace = header(_str)->count.load() == 1;
    _str = ReallocString(_str, oldLength + len);
    if (own && inPlace)
        s = _str + offset;
    memcpy(_str + oldLength, s, size_t(len));
}

void LongString::Clear()
{
    replaceWith(getEmptyString());
}

void LongString::SetLength(int n)
{
    if (n < 1) {
        Clear();
        return;
    }
    _str = ReallocString(_str, n);
}

void LongString::Unique()
{
    Header* h = header(_str);
    if (h->count.load() < 2 || h->length == 0)
        return;
    replaceWith(newBlockWith(_str, h->length));
}

bool LongString::Equals(const LongString& other) const
{
    if (_str == other._str)
        return true;
    if (Length() != other.Length())
        return false;
    return strcmp(_str, other._str) == 0;
}

void LongString::LowerCase()
{
    if (Length() == 0)
        return;
    Unique();
    for (char* p = _str; *p; ++p)
        *p = asciiLower(*p);
}

void LongString::UpperCase()
{
    if (Length() == 0)
        return;
    Unique();
    for (char* p = _str; *p; ++p)
        *p = asciiUpper(*p);
}

HexText Hexify(unsigned value)
{
    HexText text;
    snprintf(text.chars, sizeof text.chars, "%x", value);
    return text;
}

void AssignString(char* dest, const char* src, unsigned len)
{
    if (!dest) {
        ADT_ASSERT_TEXT(false, "dest");
        return;
    }
    size_t n = src ? strnlen(src, len) : 0;
    memcpy(dest, src ? src : "", n);
    dest[n] = 0;
}

void cstrAssign(char* dest, size_t destSize, const char* src)
{
    if (!dest) {
        ADT_ASSERT_TEXT(false, "dest");
        return;
    }
    if (!(destSize > 0)) {
        ADT_ASSERT_TEXT(false, "destSize > 0");
        return;
    }
    size_t n = src ? strnlen(src, destSize - 1) : 0;
    memcpy(dest, src ? src : "", n);
    dest[n] = 0;
}

void AddToString(char* dest, const char* src, unsigned size)
{
    if (!dest) {
        ADT_ASSERT_TEXT(false, "dest!=0");
        return;
    }
    size_t destLen = strlen(dest);
    if (!(size >= destLen)) {
        ADT_ASSERT_TEXT(false, "size>=dest_len");
        return;
    }
    if (!src)
        return;
    size_t n = strnlen(src, size - destLen);
    memcpy(dest + destLen, src, n);
    dest[destLen + n] = 0;
}

void AddToString(char* dest, char c, unsigned size)
{
    if (!dest) {
        ADT_ASSERT_TEXT(false, "dest!=0");
        return;
    }
    size_t destLen = strlen(dest);
    if (destLen < size) {
        dest[destLen] = c;
        dest[destLen + 1] = 0;
    }
}

void cstrAppend(char* dest, size_t destSize, const char* src)
{
    if (!dest) {
        ADT_ASSERT_TEXT(false, "dest != nullptr");
        return;
    }
    size_t destLen = strnlen(dest, destSize);
    if (!(destSize > destLen)) {
        ADT_ASSERT_TEXT(false, "destSize > destLen");
        return;
    }
    if (!src)
        return;
    size_t n = strnlen(src, destSize - destLen - 1);
    memcpy(dest + destLen, src, n);
    dest[destLen + n] = 0;
}

void cstrAppend(char* dest, size_t destSize, char c)
{
    if (!dest) {
        ADT_ASSERT_TEXT(false, "dest != nullptr");
        return;
    }
    size_t destLen = strnlen(dest, destSize);
    if (destLen + 1 < destSize) {
        dest[destLen] = c;
        dest[destLen + 1] = 0;
    }
}

void cstrAppend(char* dest, size_t destSize, StringView src)
{
    if (!dest) {
        ADT_ASSERT_TEXT(false, "dest != nullptr");
        return;
    }
    if (!(destSize > 1)) {
        ADT_ASSERT_TEXT(false, "destSize > 1");
        return;
    }
    if (src.empty())
        return;
    size_t destLen = strnlen(dest, destSize);
    if (destLen >= destSize - 1)
        return;
    size_t room = destSize - 1 - destLen;
    size_t n = src.size() < room ? src.size() : room;
    memcpy(dest + destLen, src.data(), n);
    dest[destLen + n] = 0;
}

void cstrAppend(char* dest, size_t destSize, const LongString& src)
{
    cstrAppend(dest, destSize, StringView(src));
}

int StringCompare(const char* a, const char* b)
{
    if (a == b)
        return 0;
    if (!a || !b)
        return 1;
    return strcmp(a, b);
}

void StringToLower(char* s)
{
    if (!s)
        return;
    for (; *s; ++s)
        *s = asciiLower(*s);
}

} // namespace adt
