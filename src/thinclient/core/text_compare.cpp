#include "thinclient/core/text_compare.h"

#include <cstring>

#include "adt/adt_assert.h"
#include "adt/adt_encoding.h"
#include "adt/adt_string.h"
#include "thinclient/core/toolkit_text.h"

namespace core {

const uint32_t charWeight[256] = {
    0x0000, 0x0001, 0x0002, 0x0003, 0x0004, 0x0005, 0x0006, 0x0007,  // 0x00
    0x0008, 0x0009, 0x000A, 0x000B, 0x000C, 0x000D, 0x000E, 0x000F,  // 0x08
    0x0010, 0x0011, 0x0012, 0x0013, 0x0014, 0x0015, 0x0016, 0x0017,  // 0x10
    0x0018, 0x0019, 0x001A, 0x001B, 0x001C, 0x001D, 0x001E, 0x001F,  // 0x18
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 0x20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 0x28
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 0x30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 0x38
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 0x40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 0x48
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 0x50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 0x58
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 0x60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 0x68
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 0x70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x007F,  // 0x78
    0x0452, 0x0453, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x20AC, 0x2030, 0x0459, 0x2039, 0x045A, 0x045C, 0x045B, 0x045F,  // 0x88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 0x98
    0x00A0, 0x045E, 0x045E, 0x0458, 0x00A4, 0x0491, 0x00A6, 0x00A7,  // 0xA0
    0x0451, 0x00A9, 0x0454, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0457,  // 0xA8
    0x00B0, 0x00B1, 0x0456, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // 0xB0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0455, 0x0455, 0x0457,  // 0xB8
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,  // 0xC0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,  // 0xC8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,  // 0xD0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,  // 0xD8
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,  // 0xE0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,  // 0xE8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,  // 0xF0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,  // 0xF8
};

namespace {

int compareBytes(adt::StringView a, adt::StringView b)
{
    const size_t common = a.size() < b.size() ? a.size() : b.size();
    if (common > 0) {
        const int diff = memcmp(a.data(), b.data(), common);
        if (diff != 0)
            return diff;
    }
    // The shorter text ends first: its terminator sorts before any byte.
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

// а..я lie at U+0430..U+044F: lead byte 0xD0 with 0xB0..0xBF, or 0xD1 with
// 0x80..0x8F. Ё is D0 81, ё is D1 91, Е is D0 95.
void foldTwoByte(unsigned char b0, unsigned char b1, char* out)
{
    const char32_t cp = (char32_t(b0 & 0x1F) << 6) | (b1 & 0x3F);
    if (cp >= 0x430 && cp <= 0x44F) {
        adt::utf8CatCodePoint(out, cp - 32);
        return;
    }
    if (cp == 0x401 || cp == 0x451) {
        adt::utf8CatCodePoint(out, 0x415);
        return;
    }
    out[0] = char(b0);
    out[1] = char(b1);
}

} // namespace

int compareString(adt::StringView a, adt::StringView b) { return compareBytes(a, b); }

int compareText(adt::StringView a, adt::StringView b)
{
    const adt::LongString keyA = utf8Comparer(a);
    const adt::LongString keyB = utf8Comparer(b);
    return compareBytes(keyA, keyB);
}

adt::LongString utf8Comparer(adt::StringView text)
{
    adt::LongString key(text);
    if (key.Length() == 0)
        return key;
    key.Unique();
    char* out = key.Data();
    const auto* p = reinterpret_cast<const unsigned char*>(key.c_str());
    const size_t size = size_t(key.Length());
    size_t i = 0;
    while (i < size) {
        const size_t len = adt::utf8SeqLen(p[i]);
        if (len > size - i)
            break;
        if (len == 1) {
            if (p[i] >= 'a' && p[i] <= 'z')
                out[i] = char(p[i] - 'a' + 'A');
        } else if (len == 2) {
            foldTwoByte(p[i], p[i + 1], out + i);
        }
        i += len;
    }
    if (i < size)
        key.SetLength(int(i));
    return key;
}

bool containsString(adt::StringView sub, adt::StringView text)
{
    if (sub.size() > text.size())
        return false;
    if (sub.empty())
        return true;
    return text.find(sub) != nullptr;
}

bool startsString(adt::StringView sub, adt::StringView text)
{
    if (sub.size() > text.size())
        return false;
    return sub.empty() || memcmp(sub.data(), text.data(), sub.size()) == 0;
}

bool startsString(const char* sub, adt::StringView text)
{
    ADT_ASSERT(sub);
    if (!sub)
        return false;
    return startsString(adt::StringView(sub), text);
}

bool endsString(adt::StringView sub, adt::StringView text)
{
    if (sub.size() > text.size())
        return false;
    return sub.empty() || memcmp(sub.data(), text.data() + (text.size() - sub.size()), sub.size()) == 0;
}

bool endsChars(const char* sub, const char* text)
{
    if (!sub || !text)
        return false;
    return endsString(adt::StringView(sub), adt::StringView(text));
}

bool containsText(adt::StringView sub, adt::StringView text)
{
    if (sub.size() > text.size())
        return false;
    return containsString(utf8Comparer(sub), utf8Comparer(text));
}

bool startsText(adt::StringView sub, adt::StringView text)
{
    if (sub.size() > text.size())
        return false;
    return startsString(utf8Comparer(sub), utf8Comparer(text));
}

bool endsText(adt::StringView sub, adt::StringView text)
{
    if (sub.size() > text.size())
        return false;
    return endsString(utf8Comparer(sub), utf8Comparer(text));
}

int str1251casecmp(const char* a, const char* b)
{
    const auto* pa = reinterpret_cast<const unsigned char*>(a ? a : "");
    const auto* pb = reinterpret_cast<const unsigned char*>(b ? b : "");
    for (;; ++pa, ++pb) {
        const uint32_t wa = charWeight[*pa];
        const uint32_t wb = charWeight[*pb];
        if (wa != wb)
            return int(wa) - int(wb);
        if (*pa == 0)
            return 0;
    }
}

int strUTF16casecmp(const char16_t* a, const char16_t* b)
{
    static const char16_t empty = 0;
    const char16_t* pa = a ? a : &empty;
    const char16_t* pb = b ? b : &empty;
    for (;; ++pa, ++pb) {
        const int ca = XUtf8Tolower(*pa);
        const int cb = XUtf8Tolower(*pb);
        if (ca != cb)
            return ca - cb;
        if (*pa == 0)
            return 0;
    }
}

} // namespace core
