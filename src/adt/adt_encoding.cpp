#include "adt/adt_encoding.h"

#include "adt/adt_codepage.h"
#include "adt/adt_exception.h"
#include "adt/adt_string.h"

#include <climits>
#include <cstring>

namespace adt {

namespace {

using Byte = unsigned char;

inline size_t seqLen(Byte lead)
{
    if (lead < 0xC0)
        return 1;
    if (lead < 0xE0)
        return 2;
    if (lead < 0xF0)
        return 3;
    if (lead < 0xF8)
        return 4;
    return 1;
}

// Decodes the sequence at p and moves p past it. A sequence cut off by end
// leaves p where it was and gives false.
inline bool decodeNext(const Byte*& p, const Byte* end, char32_t& cp)
{
    const Byte lead = *p;
    if (lead < 0xC0 || lead >= 0xF8) {
        cp = lead;
        ++p;
        return true;
    }
    if (lead < 0xE0) {
        if (end - p < 2)
            return false;
        cp = (char32_t(lead & 0x1F) << 6) | (p[1] & 0x3F);
        p += 2;
        return true;
    }
    if (lead < 0xF0) {
        if (end - p < 3)
            return false;
        cp = (char32_t(lead & 0x0F) << 12) | (char32_t(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
        p += 3;
        return true;
    }
    if (end - p < 4)
        return false;
    cp = (char32_t(lead & 0x07) << 18) | (char32_t(p[1] & 0x3F) << 12) | (char32_t(p[2] & 0x3F) << 6)
         | (p[3] & 0x3F);
    p += 4;
    return true;
}

inline Byte* encode(Byte* out, char32_t cp)
{
    if (cp < 0x80) {
        *out++ = Byte(cp);
    } else if (cp < 0x800) {
        *out++ = Byte(0xC0 | (cp >> 6));
        *out++ = Byte(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *out++ = Byte(0xE0 | (cp >> 12));
        *out++ = Byte(0x80 | ((cp >> 6) & 0x3F));
        *out++ = Byte(0x80 | (cp & 0x3F));
    } else {
        *out++ = Byte(0xF0 | ((cp >> 18) & 0x07));
        *out++ = Byte(0x80 | ((cp >> 12) & 0x3F));
        *out++ = Byte(0x80 | ((cp >> 6) & 0x3F));
        *out++ = Byte(0x80 | (cp & 0x3F));
    }
    return out;
}

constexpr char32_t kReplacementCharacter = 0xFFFD;

// What a decoded code point becomes in UTF-16: a surrogate standing alone in
// the UTF-8 text, or a value beyond U+10FFFF, has no UTF-16 form of its own.
inline char32_t utf16Representable(char32_t cp)
{
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
        return kReplacementCharacter;
    return cp;
}

// The code point at src[i]: a high surrogate followed by a low one is one
// character of two units; a surrogate without its partner is U+FFFD.
inline char32_t utf16CodePointAt(const unsigned short* src, size_t srcUnits, size_t i, size_t& used)
{
    const char32_t u = src[i];
    used = 1;
    if (u < 0xD800 || u > 0xDFFF)
        return u;
    if (u <= 0xDBFF && i + 1 < srcUnits && src[i + 1] >= 0xDC00 && src[i + 1] <= 0xDFFF) {
        used = 2;
        return 0x10000 + ((u - 0xD800) << 10) + (char32_t(src[i + 1]) - 0xDC00);
    }
    return kReplacementCharacter;
}

// The UTF-8 form of each byte 0x80..0xFF of Windows-1251, ready to copy.
struct AnsiUtf8Table {
    struct Entry {
        Byte len;
        Byte bytes[3];
    };
    Entry high[128];
};

const AnsiUtf8Table& ansiUtf8Table()
{
    static const AnsiUtf8Table table = [] {
        AnsiUtf8Table t{};
        for (int i = 0; i < 128; ++i) {
            Byte* end = encode(t.high[i].bytes, cp1251ToCodePoint(Byte(0x80 + i)));
            t.high[i].len = Byte(end - t.high[i].bytes);
        }
        return t;
    }();
    return table;
}

inline const Byte* bytes(const char* p)
{
    return reinterpret_cast<const Byte*>(p);
}

} // namespace

size_t utf8CodePointSize(char32_t cp)
{
    return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
}

char* utf8CatCodePoint(char* out, char32_t cp)
{
    return reinterpret_cast<char*>(encode(reinterpret_cast<Byte*>(out), cp));
}

size_t utf8SeqLen(unsigned char lead)
{
    return seqLen(lead);
}

int utf8LeadLength(char lead)
{
    const auto b = static_cast<unsigned char>(lead);
    if (b < 0x80)
        return 1;
    if (b < 0xC0)
        return -1;
    if (b < 0xE0)
        return 2;
    if (b < 0xF0)
        return 3;
    if (b < 0xF8)
        return 4;
    if (b < 0xFC)
        return 5;
    return 6;
}

int utf8LeadLengthOrOne(char lead)
{
    const int length = utf8LeadLength(lead);
    return length < 0 ? 1 : length;
}

char32_t utf8SeqRead(const char* p, size_t byteLen)
{
    ADT_ASSERT(byteLen > 0);
    if (byteLen == 0)
        return 0;
    const Byte lead = Byte(*p);
    if (lead >= 0xF8 || byteLen != seqLen(lead))
        return 0;
    const Byte* s = bytes(p);
    char32_t cp = 0;
    decodeNext(s, s + byteLen, cp);
    return cp;
}

size_t utf8CodePointCount(const char* p, size_t byteLen)
{
    if (!p)
        return 0;
    const Byte* s = bytes(p);
    const Byte* end = s + byteLen;
    size_t count = 0;
    while (s < end) {
        const size_t len = seqLen(*s);
        ++count;
        if (size_t(end - s) <= len)
            break;
        s += len;
    }
    return count;
}

size_t utf8ToUtf16Buffer(const char* src, size_t srcLen, unsigned short* dst, size_t dstUnits)
{
    if (!src || !dst)
        return 0;
    const Byte* p = bytes(src);
    const Byte* end = p + srcLen;
    size_t n = 0;
    while (p < end && n < dstUnits) {
        const Byte* const start = p;
        char32_t cp;
        if (!decodeNext(p, end, cp))
            break;
        const char32_t unit = utf16Representable(cp);
        if (unit < 0x10000) {
            dst[n++] = static_cast<unsigned short>(unit);
            continue;
        }
        // A pair that does not fit whole is not begun.
        if (dstUnits - n < 2) {
            p = start;
            break;
        }
        dst[n++] = static_cast<unsigned short>(0xD800 + ((unit - 0x10000) >> 10));
        dst[n++] = static_cast<unsigned short>(0xDC00 + ((unit - 0x10000) & 0x3FF));
    }
    return n;
}

size_t utf8ToUtf16Units(const char* src, size_t srcLen)
{
    if (!src)
        return 0;
    const Byte* p = bytes(src);
    const Byte* end = p + srcLen;
    size_t units = 0;
    while (p < end) {
        char32_t cp;
        if (!decodeNext(p, end, cp))
            break;
        units += utf16Representable(cp) < 0x10000 ? 1 : 2;
    }
    return units;
}

size_t utf16ToUtf8Buffer(const unsigned short* src, size_t srcUnits, char* dst, size_t dstLen)
{
    if (!src || !dst)
        return 0;
    Byte* out = reinterpret_cast<Byte*>(dst);
    Byte* const outEnd = out + dstLen;
    for (size_t i = 0; i < srcUnits;) {
        size_t used = 0;
        const char32_t cp = utf16CodePointAt(src, srcUnits, i, used);
        if (size_t(outEnd - out) < utf8CodePointSize(cp))
            break;
        out = encode(out, cp);
        i += used;
    }
    return out - reinterpret_cast<Byte*>(dst);
}

size_t utf16ToUtf8BufferSize(const unsigned short* src, size_t srcUnits)
{
    if (!src)
        return 0;
    size_t size = 0;
    for (size_t i = 0; i < srcUnits;) {
        size_t used = 0;
        size += utf8CodePointSize(utf16CodePointAt(src, srcUnits, i, used));
        i += used;
    }
    return size;
}

size_t utf8ToAnsiBuffer(const char* src, size_t srcLen, char* dst, size_t dstLen)
{
    if (!src || !dst)
        return 0;
    const Byte* p = bytes(src);
    const Byte* end = p + srcLen;
    size_t n = 0;
    while (p < end && n < dstLen) {
        const Byte c = *p;
        if (c < 0x80) {
            dst[n++] = char(c);
            ++p;
            continue;
        }
        // Russian letters other than Ё and ё are by far the most common
        // non-ASCII text; they are 0xD0 0x90..0xBF and 0xD1 0x80..0x8F.
        if ((c == 0xD0 || c == 0xD1) && end - p >= 2) {
            const char32_t cp = (char32_t(c & 0x1F) << 6) | (p[1] & 0x3F);
            if (cp >= 0x0410 && cp <= 0x044F) {
                dst[n++] = char(cp - 0x350);
                p += 2;
                continue;
            }
        }
        char32_t cp;
        if (!decodeNext(p, end, cp))
            break;
        dst[n++] = char(codePointToCp1251(cp));
    }
    return n;
}

size_t ansiToUtf8Buffer(const char* src, size_t srcLen, char* dst, size_t dstLen)
{
    if (!src || !dst)
        return 0;
    const AnsiUtf8Table& table = ansiUtf8Table();
    const Byte* p = bytes(src);
    const Byte* end = p + srcLen;
    Byte* out = reinterpret_cast<Byte*>(dst);
    Byte* const outEnd = out + dstLen;
    // While three bytes of room are certain, every entry is copied whole and
    // only the checks at the end of the destination are left for the tail.
    while (p < end && outEnd - out >= 3) {
        const Byte c = *p++;
        if (c < 0x80) {
            *out++ = c;
        } else {
            const AnsiUtf8Table::Entry& e = table.high[c - 0x80];
            std::memcpy(out, e.bytes, 3);
            out += e.len;
        }
    }
    while (p < end && out < outEnd) {
        const Byte c = *p;
        if (c < 0x80) {
            *out++ = c;
        } else {
            const AnsiUtf8Table::Entry& e = table.high[c - 0x80];
            if (size_t(outEnd - out) < e.len)
                break;
            std::memcpy(out, e.bytes, e.len);
            out += e.len;
        }
        ++p;
    }
    return out - reinterpret_cast<Byte*>(dst);
}

size_t ansiToUtf8Buffer(const char* src, char* dst, size_t dstLen)
{
    if (!dst || dstLen == 0)
        return 0;
    const size_t n = src ? ansiToUtf8Buffer(src, std::strlen(src), dst, dstLen) : 0;
    if (n == dstLen)
        return n;
    dst[n] = 0;
    return n + 1;
}

size_t ansiToUtf8BufferSize(const char* src, size_t srcLen)
{
    if (!src)
        return 0;
    const AnsiUtf8Table& table = ansiUtf8Table();
    size_t size = 0;
    for (const Byte* p = bytes(src), *end = p + srcLen; p < end; ++p)
        size += *p < 0x80 ? 1 : table.high[*p - 0x80].len;
    return size;
}

size_t ansiToUtf8BufferSize(const char* src)
{
    return src ? ansiToUtf8BufferSize(src, std::strlen(src)) + 1 : 0;
}

namespace {

// One code unit in, one code unit out, cut at the shorter of the two sides.
template <class Dst, class Src, class Map>
size_t mapUnits(const Src* src, size_t srcLen, Dst* dst, size_t dstLen, Map map)
{
    if (!src || !dst)
        return 0;
    const size_t n = srcLen < dstLen ? srcLen : dstLen;
    for (size_t i = 0; i < n; ++i)
        dst[i] = map(src[i]);
    return n;
}

} // namespace

size_t utf16ToAnsiBuffer(const unsigned short* src, size_t srcUnits, char* dst, size_t dstLen)
{
    return mapUnits(src, srcUnits, dst, dstLen, [](unsigned short u) { return char(codePointToCp1251(u)); });
}

size_t ansiToUtf16Buffer(const char* src, size_t srcLen, unsigned short* dst, size_t dstUnits)
{
    return mapUnits(src, srcLen, dst, dstUnits, [](char c) { return static_cast<unsigned short>(cp1251ToCodePoint(Byte(c))); });
}

size_t utf16ToKoi8rBuffer(const unsigned short* src, size_t srcUnits, char* dst, size_t dstLen)
{
    return mapUnits(src, srcUnits, dst, dstLen, [](unsigned short u) { return char(codePointToKoi8r(u)); });
}

size_t koi8rToUtf16Buffer(const char* src, size_t srcLen, unsigned short* dst, size_t dstUnits)
{
    return mapUnits(src, srcLen, dst, dstUnits, [](char c) { return static_cast<unsigned short>(koi8rToCodePoint(Byte(c))); });
}

size_t utf16ToLatin1Buffer(const unsigned short* src, size_t srcUnits, char* dst, size_t dstLen)
{
    return mapUnits(src, srcUnits, dst, dstLen, [](unsigned short u) { return char(codePointToLatin1(u)); });
}

size_t latin1ToUtf16Buffer(const char* src, size_t srcLen, unsigned short* dst, size_t dstUnits)
{
    return mapUnits(src, srcLen, dst, dstUnits, [](char c) { return static_cast<unsigned short>(latin1ToCodePoint(Byte(c))); });
}

namespace {

// Compares the needle's byte length of text at a candidate with the needle.
bool matchesIgnoreCase(const Byte* cand, const Byte* needle, size_t len)
{
    const Byte* p = cand;
    const Byte* const pe = cand + len;
    const Byte* q = needle;
    const Byte* const qe = needle + len;
    while (p < pe && q < qe) {
        char32_t a, b;
        const bool wholeA = decodeNext(p, pe, a);
        const bool wholeB = decodeNext(q, qe, b);
        // A sequence cut by the end on either side matches only the same bytes.
        if (!wholeA || !wholeB)
            return !wholeA && !wholeB && pe - p == qe - q && std::memcmp(p, q, size_t(pe - p)) == 0;
        if (a != b && codePointLower(a) != codePointLower(b))
            return false;
    }
    return p == pe && q == qe;
}

int compareLengths(size_t a, size_t b)
{
    return a == b ? 0 : a < b ? -1 : 1;
}

int checkedLength(size_t n)
{
    if (n > size_t(INT_MAX))
        ThrowStorageError();
    return int(n);
}

constexpr char kBomUtf8[2] = {'\x07', '\x0B'};

} // namespace

int utf8CompareIgnoreCase(StringView a, StringView b)
{
    const Byte* pa = bytes(a.data());
    const Byte* const ea = pa + a.size();
    const Byte* pb = bytes(b.data());
    const Byte* const eb = pb + b.size();
    while (pa < ea && pb < eb) {
        char32_t ca, cb;
        if (!decodeNext(pa, ea, ca) || !decodeNext(pb, eb, cb))
            break;
        if (ca != cb) {
            ca = codePointUpper(ca);
            cb = codePointUpper(cb);
            if (ca != cb)
                return int(ca) - int(cb);
        }
    }
    return compareLengths(a.size(), b.size());
}

const char* utf8FindIgnoreCase(StringView haystack, StringView needle)
{
    const size_t len = needle.size();
    if (haystack.empty() || len == 0 || len > haystack.size())
        return nullptr;
    const Byte* cand = bytes(haystack.data());
    const Byte* const end = cand + haystack.size();
    const Byte* const n = bytes(needle.data());
    while (size_t(end - cand) >= len) {
        const size_t step = seqLen(*cand);
        if (size_t(end - cand) < step)
            return nullptr;
        if (matchesIgnoreCase(cand, n, len))
            return reinterpret_cast<const char*>(cand);
        cand += step;
    }
    return nullptr;
}

int cp1251CompareIgnoreCase(StringView a, StringView b)
{
    const Byte* pa = bytes(a.data());
    const Byte* pb = bytes(b.data());
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        const Byte ca = cp1251Upper(pa[i]);
        const Byte cb = cp1251Upper(pb[i]);
        if (ca != cb)
            return int(ca) - int(cb);
    }
    return compareLengths(a.size(), b.size());
}

const char* cp1251FindIgnoreCase(StringView haystack, StringView needle)
{
    const size_t len = needle.size();
    if (len == 0 || len > haystack.size())
        return nullptr;
    const Byte* h = bytes(haystack.data());
    const Byte* n = bytes(needle.data());
    const Byte first = cp1251Lower(n[0]);
    for (size_t pos = 0, last = haystack.size() - len; pos <= last; ++pos) {
        if (cp1251Lower(h[pos]) != first)
            continue;
        size_t i = 1;
        while (i < len && cp1251Lower(h[pos + i]) == cp1251Lower(n[i]))
            ++i;
        if (i == len)
            return reinterpret_cast<const char*>(h + pos);
    }
    return nullptr;
}

bool StringView::equalsIgnoreCase(StringView other) const
{
    return size() == other.size() && utf8CompareIgnoreCase(*this, other) == 0;
}

const char* StringView::findIgnoreCase(StringView needle) const
{
    return utf8FindIgnoreCase(*this, needle);
}

// The whole-string conversions fill a block of their own and only then hand
// it to the destination, so a source inside the destination stays readable.

void Utf8StringViewToAnsiLongString(StringView utf8, LongString& ansi)
{
    LongString result;
    const int count = checkedLength(utf8CodePointCount(utf8.data(), utf8.size()));
    if (count > 0) {
        result.SetLength(count);
        const size_t written = utf8ToAnsiBuffer(utf8.data(), utf8.size(), result.Data(), size_t(count));
        // A sequence cut off by the end was counted but gives no character.
        if (written < size_t(count))
            result.SetLength(int(written));
    }
    ansi = result;
}

void Utf8LongStringToAnsiLongString(const LongString& utf8, LongString& ansi)
{
    Utf8StringViewToAnsiLongString(StringView(utf8), ansi);
}

void Utf8CharsToAnsiLongString(const char* utf8, LongString& ansi)
{
    Utf8StringViewToAnsiLongString(StringView(utf8), ansi);
}

void AnsiStringViewToUtf8LongString(StringView ansi, LongString& utf8)
{
    LongString result;
    const int size = checkedLength(ansiToUtf8BufferSize(ansi.data(), ansi.size()));
    if (size > 0) {
        result.SetLength(size);
        ansiToUtf8Buffer(ansi.data(), ansi.size(), result.Data(), size_t(size));
    }
    utf8 = result;
}

void AnsiLongStringToUtf8LongString(const LongString& ansi, LongString& utf8)
{
    AnsiStringViewToUtf8LongString(StringView(ansi), utf8);
}

void AnsiCharsToUtf8LongString(const char* ansi, LongString& utf8)
{
    ADT_ASSERT(ansi);
    ADT_ASSERT(ansi != utf8.c_str());
    if (!ansi) {
        utf8.Clear();
        return;
    }
    AnsiStringViewToUtf8LongString(StringView(ansi), utf8);
}

bool IsBomUtf8(const char* text)
{
    return text && text[0] == kBomUtf8[0] && text[1] == kBomUtf8[1];
}

namespace {

// Windows-1251 bytes that a reader would take for the UTF-8 marker.
bool readsAsMarked(const LongString& ansi)
{
    return ansi.Length() >= int(sizeof kBomUtf8) && IsBomUtf8(ansi.c_str());
}

void putMarked(const LongString& utf8, LongString& out)
{
    LongString marked;
    marked.SetLength(checkedLength(sizeof kBomUtf8 + size_t(utf8.Length())));
    std::memcpy(marked.Data(), kBomUtf8, sizeof kBomUtf8);
    std::memcpy(marked.Data() + sizeof kBomUtf8, utf8.c_str(), size_t(utf8.Length()));
    out = marked;
}

} // namespace

void ConvertToBomUtf8(const LongString& utf8, LongString& out)
{
    if (utf8.Length() == 0) {
        out.Clear();
        return;
    }
    LongString ansi;
    Utf8LongStringToAnsiLongString(utf8, ansi);
    LongString back;
    AnsiLongStringToUtf8LongString(ansi, back);
    // The whole texts are compared, zero bytes included, so that nothing
    // after a zero byte can be lost to the code page unnoticed.
    if (back.Length() == utf8.Length() && std::memcmp(back.c_str(), utf8.c_str(), size_t(utf8.Length())) == 0 &&
        !readsAsMarked(ansi)) {
        out = ansi;
        return;
    }
    putMarked(utf8, out);
}

void ConvertToAnsiOrBomUtf8(const LongString& utf8, LongString& out)
{
    LongString ansi;
    Utf8LongStringToAnsiLongString(utf8, ansi);
    if (!readsAsMarked(ansi)) {
        out = ansi;
        return;
    }
    putMarked(utf8, out);
}

void GetBomUtf8(StringView in, LongString& utf8)
{
    if (in.size() >= sizeof kBomUtf8 && std::memcmp(in.data(), kBomUtf8, sizeof kBomUtf8) == 0) {
        utf8 = LongString(StringView(in.data() + sizeof kBomUtf8, in.size() - sizeof kBomUtf8));
        return;
    }
    AnsiStringViewToUtf8LongString(in, utf8);
}

void LongString::Assign(const wchar_t* str, int str_len)
{
    ADT_ASSERT(str != 0 || str_len == 0);
    ADT_ASSERT(str_len >= 0);
    LongString result;
    if (str && str_len > 0) {
        result.SetLength(str_len);
        char* out = result.Data();
        for (int i = 0; i < str_len; ++i)
            out[i] = char(codePointToCp1251(char32_t(str[i])));
    }
    *this = result;
}

} // namespace adt
