#include "adt/adt_unicode_string.h"

#include "adt/adt_codepage.h"
#include "adt/adt_encoding.h"
#include "adt/adt_exception.h"
#include "adt/adt_string.h"
#include "adt/adt_vector.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>

namespace adt {

namespace {

struct EmptyBlock {
    UnicodeString::Header header;
    wchar_t chars[1];
};

// Every empty string points here; its count starts at 10000 so it never
// reaches zero and the block is never freed.
constinit EmptyBlock emptyBlock = {{10000, 0}, {0}};

static_assert(offsetof(EmptyBlock, chars) == sizeof(UnicodeString::Header));

wchar_t* newBlockWith(const wchar_t* str, int len)
{
    wchar_t* p = UnicodeString::AllocString(len);
    std::memcpy(p, str, size_t(len) * sizeof(wchar_t));
    return p;
}

wchar_t asciiLower(wchar_t c)
{
    return c >= L'A' && c <= L'Z' ? wchar_t(c + (L'a' - L'A')) : c;
}

wchar_t asciiUpper(wchar_t c)
{
    return c >= L'a' && c <= L'z' ? wchar_t(c - (L'a' - L'A')) : c;
}

// Written through when a failed index check returns instead of throwing.
wchar_t& strayChar()
{
    thread_local wchar_t c;
    c = 0;
    return c;
}

// Counted blocks of 16-bit units behind Utf16String.
using Utf16Header = Utf16String::Header;

Utf16Header* utf16Header(unsigned short* units)
{
    return reinterpret_cast<Utf16Header*>(reinterpret_cast<char*>(units) - sizeof(Utf16Header));
}

unsigned short* utf16Units(Utf16Header* h)
{
    return reinterpret_cast<unsigned short*>(h + 1);
}

Utf16Header* utf16Resize(Utf16Header* h, size_t len)
{
    if (len > UINT32_MAX)
        ThrowStorageError();
    void* p = std::realloc(h, sizeof(Utf16Header) + (len + 1) * sizeof(unsigned short));
    if (!p)
        ThrowStorageError();
    auto* grown = static_cast<Utf16Header*>(p);
    if (!h)
        new (&grown->count) std::atomic<int32_t>(1);
    else
        grown->count.store(1);
    grown->length = uint32_t(len);
    utf16Units(grown)[len] = 0;
    return grown;
}

void utf16Release(Utf16Header* h)
{
    if (h->count.fetch_sub(1) == 1) {
        h->count.~atomic();
        std::free(h);
    }
}

} // namespace

wchar_t* UnicodeString::AllocString(int len)
{
    if (len < 0)
        ThrowStorageError();
    auto* h = static_cast<Header*>(std::malloc(sizeof(Header) + (size_t(len) + 1) * sizeof(wchar_t)));
    if (!h)
        ThrowStorageError();
    new (&h->count) std::atomic<int32_t>(1);
    h->length = len;
    wchar_t* p = reinterpret_cast<wchar_t*>(h + 1);
    p[len] = 0;
    return p;
}

wchar_t* UnicodeString::ReallocString(wchar_t* p, int len)
{
    if (len <= 0) {
        FreeString(p);
        return getEmptyString();
    }
    Header* h = header(p);
    if (h->count.load() == 1) {
        auto* grown = static_cast<Header*>(std::realloc(h, sizeof(Header) + (size_t(len) + 1) * sizeof(wchar_t)));
        if (!grown)
            ThrowStorageError();
        grown->length = len;
        wchar_t* q = reinterpret_cast<wchar_t*>(grown + 1);
        q[len] = 0;
        return q;
    }
    // Shared: copy before dropping the reference, so the old text stays valid meanwhile.
    wchar_t* q = AllocString(len);
    const int keep = h->length < len ? h->length : len;
    std::memcpy(q, p, size_t(keep) * sizeof(wchar_t));
    FreeString(p);
    return q;
}

void UnicodeString::FreeString(wchar_t* p)
{
    Header* h = header(p);
    if (h->count.fetch_sub(1) == 1) {
        h->count.~atomic();
        std::free(h);
    }
}

wchar_t* UnicodeString::getEmptyString()
{
    emptyBlock.header.count.fetch_add(1);
    return emptyBlock.chars;
}

UnicodeString::UnicodeString(const wchar_t* s)
{
    _str = s && *s ? newBlockWith(s, int(std::wcslen(s))) : getEmptyString();
}

void UnicodeString::replaceWith(wchar_t* block)
{
    wchar_t* old = _str;
    _str = block;
    FreeString(old);
}

UnicodeString& UnicodeString::operator=(const UnicodeString& other)
{
    addRef(other._str);
    FreeString(_str);
    _str = other._str;
    return *this;
}

wchar_t& UnicodeString::operator[](int index)
{
    if (!ValidIndex(index)) {
        ADT_ASSERT_TEXT(false, "ValidIndex(index)");
        return strayChar();
    }
    return _str[index];
}

wchar_t UnicodeString::operator[](int index) const
{
    if (!ValidIndex(index)) {
        ADT_ASSERT_TEXT(false, "ValidIndex(index)");
        return 0;
    }
    return _str[index];
}

void UnicodeString::Assign(const wchar_t* s)
{
    replaceWith(s && *s ? newBlockWith(s, int(std::wcslen(s))) : getEmptyString());
}

void UnicodeString::Assign(const wchar_t* str, int len)
{
    if (len < 1) {
        Clear();
        return;
    }
    ADT_ASSERT(str);
    replaceWith(str ? newBlockWith(str, len) : getEmptyString());
}

void UnicodeString::Add(const wchar_t* s)
{
    if (s && *s)
        Add(s, int(std::wcslen(s)));
}

void UnicodeString::Add(const wchar_t* s, int len)
{
    if (!s || len <= 0)
        return;
    const int oldLen = Length();
    // Text taken from this string itself may move when the block grows.
    const bool own = s >= _str && s < _str + oldLen;
    const ptrdiff_t offset = s - _str;
    _str = ReallocString(_str, oldLen + len);
    std::memcpy(_str + oldLen, own ? _str + offset : s, size_t(len) * sizeof(wchar_t));
}

void UnicodeString::Clear()
{
    replaceWith(getEmptyString());
}

void UnicodeString::SetLength(int n)
{
    _str = ReallocString(_str, n);
}

void UnicodeString::Unique()
{
    if (header(_str)->count.load() < 2 || Length() == 0)
        return;
    replaceWith(newBlockWith(_str, Length()));
}

void UnicodeString::LowerCase()
{
    const int len = Length();
    if (len == 0)
        return;
    Unique();
    for (int i = 0; i < len; ++i)
        _str[i] = asciiLower(_str[i]);
}

void UnicodeString::UpperCase()
{
    const int len = Length();
    if (len == 0)
        return;
    Unique();
    for (int i = 0; i < len; ++i)
        _str[i] = asciiUpper(_str[i]);
}

void UnicodeString::AssignUtf8(const char* utf8)
{
    if (!utf8 || !*utf8) {
        Clear();
        return;
    }
    const size_t bytes = std::strlen(utf8);
    const size_t count = utf8CodePointCount(utf8, bytes);
    if (count > size_t(INT32_MAX))
        ThrowStorageError();
    wchar_t* block = AllocString(int(count));
    const char* p = utf8;
    const char* end = utf8 + bytes;
    int written = 0;
    while (p < end) {
        const unsigned char lead = static_cast<unsigned char>(*p);
        const size_t len = utf8SeqLen(lead);
        if (size_t(end - p) < len)
            break;
        // utf8SeqRead refuses the bytes 0xF8..0xFF; as text they stand for themselves.
        char32_t cp = lead >= 0xF8 ? lead : utf8SeqRead(p, len);
        // A surrogate is half of a UTF-16 pair, never a character of its own.
        if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
            cp = 0xFFFD;
        block[written++] = wchar_t(cp);
        p += len;
    }
    if (size_t(written) < count)
        block = ReallocString(block, written);
    replaceWith(block);
}

void UnicodeString::ToUtf8(LongString& out) const
{
    const int len = Length();
    size_t size = 0;
    for (int i = 0; i < len; ++i)
        size += utf8CodePointSize(char32_t(_str[i]));
    if (size > size_t(INT32_MAX))
        ThrowStorageError();
    LongString result;
    if (size > 0) {
        result.SetLength(int(size));
        char* p = result.Data();
        for (int i = 0; i < len; ++i)
            p = utf8CatCodePoint(p, char32_t(_str[i]));
    }
    out = result;
}

void UnicodeString::ToAnsi(LongString& out) const
{
    const int len = Length();
    LongString result;
    if (len > 0) {
        result.SetLength(len);
        char* p = result.Data();
        for (int i = 0; i < len; ++i)
            p[i] = char(codePointToCp1251(char32_t(_str[i])));
    }
    out = result;
}

unsigned short* Utf16String::allocString(size_t len)
{
    ADT_ASSERT(len > 0);
    return utf16Units(utf16Resize(nullptr, len));
}

unsigned short* Utf16String::reallocString(unsigned short* units, size_t len)
{
    if (!units)
        return utf16Units(utf16Resize(nullptr, len));
    Utf16Header* h = utf16Header(units);
    if (h->count.load() == 1)
        return utf16Units(utf16Resize(h, len));
    // Shared: copy before dropping the reference, so the old text stays valid meanwhile.
    unsigned short* copy = utf16Units(utf16Resize(nullptr, len));
    const size_t keep = h->length < len ? h->length : len;
    std::memcpy(copy, units, keep * sizeof(unsigned short));
    utf16Release(h);
    return copy;
}

void Utf16ToUnicodeString(const unsigned short* src, int n, UnicodeString& dst)
{
    if (!src || n < 1) {
        dst.Clear();
        return;
    }
    dst.Clear();
    dst.SetLength(n);
    wchar_t* out = dst.Data();
    int written = 0;
    for (int i = 0; i < n; ++i) {
        const unsigned unit = src[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < n && src[i + 1] >= 0xDC00 && src[i + 1] <= 0xDFFF) {
            out[written++] = wchar_t(0x10000 + ((unit - 0xD800) << 10) + (src[i + 1] - 0xDC00u));
            ++i;
        } else {
            out[written++] = (unit >= 0xD800 && unit <= 0xDFFF) ? wchar_t(0xFFFD) : wchar_t(unit);
        }
    }
    if (written < n)
        dst.SetLength(written);
}

void UnicodeStringToUtf16(const wchar_t* src, int n, Vector<unsigned short>& dst)
{
    ADT_ASSERT(src != nullptr || n <= 0);
    if (!src && n > 0)
        n = 0;
    if (n < 0) {
        dst.SetCount(n);  // fails its assertion, as any negative count does
        return;
    }
    int units = 0;
    for (int i = 0; i < n; ++i)
        units += (src[i] > 0xFFFF && src[i] <= 0x10FFFF) ? 2 : 1;
    dst.SetCount(units);
    unsigned short* out = dst.Data();
    for (int i = 0, at = 0; i < n; ++i) {
        const char32_t c = char32_t(src[i]);
        if (c > 0xFFFF && c <= 0x10FFFF) {
            out[at++] = static_cast<unsigned short>(0xD800 + ((c - 0x10000) >> 10));
            out[at++] = static_cast<unsigned short>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else if (c > 0xFFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out[at++] = 0xFFFD;
        } else {
            out[at++] = static_cast<unsigned short>(c);
        }
    }
}

} // namespace adt
