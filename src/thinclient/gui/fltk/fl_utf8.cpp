#include "thinclient/gui/fltk/FL/fl_utf8.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>

#include "adt/adt_encoding.h"
#include "thinclient/gui/fltk/xutf8.h"

namespace {

// Windows-1252 for the bytes 0x80..0x9F; its unassigned bytes stand for
// themselves.
constexpr uint16_t cp1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Byte i after p is readable and a continuation byte; end null is unbounded.
bool continuationAt(const unsigned char* p, const unsigned char* end, int i)
{
    if (end && end - p <= i)
        return false;
    return isContinuation(p[i]);
}

// A well-formed sequence of 2 to 4 bytes at p (lead C2..F4, no overlong
// forms, nothing above U+10FFFF; surrogates and U+FFFE/U+FFFF pass).
bool decodeSequence(const unsigned char* p, const unsigned char* end, unsigned& ucs, int& len)
{
    const unsigned c = p[0];
    if (c >= 0xC2 && c <= 0xDF) {
        if (!continuationAt(p, end, 1))
            return false;
        ucs = ((c & 0x1F) << 6) | (p[1] & 0x3F);
        len = 2;
        return true;
    }
    if (c >= 0xE0 && c <= 0xEF) {
        if (!continuationAt(p, end, 1) || (c == 0xE0 && p[1] < 0xA0) || !continuationAt(p, end, 2))
            return false;
        ucs = ((c & 0x0F) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3F);
        len = 3;
        return true;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (!continuationAt(p, end, 1) || (c == 0xF0 && p[1] < 0x90) || (c == 0xF4 && p[1] > 0x8F) ||
            !continuationAt(p, end, 2) || !continuationAt(p, end, 3))
            return false;
        ucs = ((c & 0x07) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3F);
        len = 4;
        return true;
    }
    return false;
}

unsigned decode(const char* p, const char* end, int& len)
{
    const auto* q = reinterpret_cast<const unsigned char*>(p);
    const unsigned c = *q;
    len = 1;
    if (c < 0x80)
        return c;
    if (c < 0xA0)
        return cp1252[c - 0x80];
    unsigned ucs = 0;
    if (decodeSequence(q, reinterpret_cast<const unsigned char*>(end), ucs, len))
        return ucs;
    len = 1;
    return c;
}

int encode(unsigned ucs, char* buf)
{
    if (ucs < 0x80) {
        buf[0] = char(ucs);
        return 1;
    }
    if (ucs < 0x800) {
        buf[0] = char(0xC0 | (ucs >> 6));
        buf[1] = char(0x80 | (ucs & 0x3F));
        return 2;
    }
    if (ucs < 0x10000) {
        buf[0] = char(0xE0 | (ucs >> 12));
        buf[1] = char(0x80 | ((ucs >> 6) & 0x3F));
        buf[2] = char(0x80 | (ucs & 0x3F));
        return 3;
    }
    if (ucs <= 0x10FFFF) {
        buf[0] = char(0xF0 | (ucs >> 18));
        buf[1] = char(0x80 | ((ucs >> 12) & 0x3F));
        buf[2] = char(0x80 | ((ucs >> 6) & 0x3F));
        buf[3] = char(0x80 | (ucs & 0x3F));
        return 4;
    }
    buf[0] = char(0xEF);
    buf[1] = char(0xBF);
    buf[2] = char(0xBD);
    return 3;
}

int bytesOf(unsigned ucs)
{
    if (ucs < 0x80)
        return 1;
    if (ucs < 0x800)
        return 2;
    if (ucs < 0x10000)
        return 3;
    if (ucs <= 0x10FFFF)
        return 4;
    return 3;
}

int toupperOf(int ucs) { return XUtf8Toupper(ucs); }

int strncasecmpImpl(const char* s1, const char* s2, int n)
{
    for (int i = 0; i < n; ++i) {
        if (*s1 == 0 && *s2 == 0)
            return 0;
        int len1 = 0;
        int len2 = 0;
        const int c1 = xutf8_tolower(int(decode(s1, nullptr, len1)));
        const int c2 = xutf8_tolower(int(decode(s2, nullptr, len2)));
        if (c1 != c2)
            return c1 - c2;
        s1 += len1;
        s2 += len2;
    }
    return 0;
}

// Both case conversions: each character is decoded and its mapped form
// encoded, so malformed bytes come out as the characters they decode to.
int convertCase(const char* str, int len, char* buf, int (*map)(int))
{
    const char* end = str + len;
    int64_t out = 0;
    for (int i = 0; i < len;) {
        int inLen = 0;
        const unsigned ucs = decode(str + i, end, inLen);
        const auto mapped = unsigned(map(int(ucs)));
        if (out + bytesOf(mapped) > INT_MAX)
            break;
        out += encode(mapped, buf + out);
        i += inLen;
    }
    return int(out);
}

int tolowerImpl(const char* str, int len, char* buf) { return convertCase(str, len, buf, xutf8_tolower); }

int toupperImpl(const char* str, int len, char* buf) { return convertCase(str, len, buf, toupperOf); }

const core::ToolkitUtf8Services toolkitUtf8Services{
    .utf_strncasecmp = strncasecmpImpl,
    .utf_tolower = tolowerImpl,
    .utf_toupper = toupperImpl,
    .xutf8Tolower = xutf8_tolower,
};

// 2 until the environment has been read.
int utf8LocaleFlag = 2;

// Validity over at most maxChars characters.
int utf8TestImpl(const char* src, unsigned srclen, uint64_t maxChars)
{
    const auto* p = reinterpret_cast<const unsigned char*>(src);
    const auto* e = p + srclen;
    int result = 1;
    for (uint64_t chars = 0; p < e && chars < maxChars; ++chars) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        unsigned ucs = 0;
        int len = 0;
        if (!decodeSequence(p, e, ucs, len))
            return 0;
        if (len > result)
            result = len;
        p += len;
    }
    return result;
}

// The copy that stands for a conversion when the locale is UTF-8 or the C
// library cannot convert.
unsigned copyUnconverted(const char* src, unsigned srclen, char* dst, unsigned dstlen)
{
    if (srclen < dstlen) {
        std::memcpy(dst, src, srclen);
        dst[srclen] = 0;
    }
    return srclen;
}

constexpr unsigned kLocalWideBuffer = 1024;

// The combining characters of the Unicode 5.0 edition of the public wcwidth
// algorithm (marks, format characters, Hangul medial vowels and final
// consonants), sorted for binary search.
struct Interval {
    uint32_t first;
    uint32_t last;
};

constexpr Interval kCombining[] = {
    {0x0300, 0x036F},   {0x0483, 0x0486},   {0x0488, 0x0489},   {0x0591, 0x05BD},   {0x05BF, 0x05BF},
    {0x05C1, 0x05C2},   {0x05C4, 0x05C5},   {0x05C7, 0x05C7},   {0x0600, 0x0603},   {0x0610, 0x0615},
    {0x064B, 0x065E},   {0x0670, 0x0670},   {0x06D6, 0x06E4},   {0x06E7, 0x06E8},   {0x06EA, 0x06ED},
    {0x070F, 0x070F},   {0x0711, 0x0711},   {0x0730, 0x074A},   {0x07A6, 0x07B0},   {0x07EB, 0x07F3},
    {0x0901, 0x0902},   {0x093C, 0x093C},   {0x0941, 0x0948},   {0x094D, 0x094D},   {0x0951, 0x0954},
    {0x0962, 0x0963},   {0x0981, 0x0981},   {0x09BC, 0x09BC},   {0x09C1, 0x09C4},   {0x09CD, 0x09CD},
    {0x09E2, 0x09E3},   {0x0A01, 0x0A02},   {0x0A3C, 0x0A3C},   {0x0A41, 0x0A42},   {0x0A47, 0x0A48},
    {0x0A4B, 0x0A4D},   {0x0A70, 0x0A71},   {0x0A81, 0x0A82},   {0x0ABC, 0x0ABC},   {0x0AC1, 0x0AC5},
    {0x0AC7, 0x0AC8},   {0x0ACD, 0x0ACD},   {0x0AE2, 0x0AE3},   {0x0B01, 0x0B01},   {0x0B3C, 0x0B3C},
    {0x0B3F, 0x0B3F},   {0x0B41, 0x0B43},   {0x0B4D, 0x0B4D},   {0x0B56, 0x0B56},   {0x0B82, 0x0B82},
    {0x0BC0, 0x0BC0},   {0x0BCD, 0x0BCD},   {0x0C3E, 0x0C40},   {0x0C46, 0x0C48},   {0x0C4A, 0x0C4D},
    {0x0C55, 0x0C56},   {0x0CBC, 0x0CBC},   {0x0CBF, 0x0CBF},   {0x0CC6, 0x0CC6},   {0x0CCC, 0x0CCD},
    {0x0CE2, 0x0CE3},   {0x0D41, 0x0D43},   {0x0D4D, 0x0D4D},   {0x0DCA, 0x0DCA},   {0x0DD2, 0x0DD4},
    {0x0DD6, 0x0DD6},   {0x0E31, 0x0E31},   {0x0E34, 0x0E3A},   {0x0E47, 0x0E4E},   {0x0EB1, 0x0EB1},
    {0x0EB4, 0x0EB9},   {0x0EBB, 0x0EBC},   {0x0EC8, 0x0ECD},   {0x0F18, 0x0F19},   {0x0F35, 0x0F35},
    {0x0F37, 0x0F37},   {0x0F39, 0x0F39},   {0x0F71, 0x0F7E},   {0x0F80, 0x0F84},   {0x0F86, 0x0F87},
    {0x0F90, 0x0F97},   {0x0F99, 0x0FBC},   {0x0FC6, 0x0FC6},   {0x102D, 0x1030},   {0x1032, 0x1032},
    {0x1036, 0x1037},   {0x1039, 0x1039},   {0x1058, 0x1059},   {0x1160, 0x11FF},   {0x135F, 0x135F},
    {0x1712, 0x1714},   {0x1732, 0x1734},   {0x1752, 0x1753},   {0x1772, 0x1773},   {0x17B4, 0x17B5},
    {0x17B7, 0x17BD},   {0x17C6, 0x17C6},   {0x17C9, 0x17D3},   {0x17DD, 0x17DD},   {0x180B, 0x180D},
    {0x18A9, 0x18A9},   {0x1920, 0x1922},   {0x1927, 0x1928},   {0x1932, 0x1932},   {0x1939, 0x193B},
    {0x1A17, 0x1A18},   {0x1B00, 0x1B03},   {0x1B34, 0x1B34},   {0x1B36, 0x1B3A},   {0x1B3C, 0x1B3C},
    {0x1B42, 0x1B42},   {0x1B6B, 0x1B73},   {0x1DC0, 0x1DCA},   {0x1DFE, 0x1DFF},   {0x200B, 0x200F},
    {0x202A, 0x202E},   {0x2060, 0x2063},   {0x206A, 0x206F},   {0x20D0, 0x20EF},   {0x302A, 0x302F},
    {0x3099, 0x309A},   {0xA806, 0xA806},   {0xA80B, 0xA80B},   {0xA825, 0xA826},   {0xFB1E, 0xFB1E},
    {0xFE00, 0xFE0F},   {0xFE20, 0xFE23},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x10A01, 0x10A03},
    {0x10A05, 0x10A06}, {0x10A0C, 0x10A0F}, {0x10A38, 0x10A3A}, {0x10A3F, 0x10A3F}, {0x1D167, 0x1D169},
    {0x1D173, 0x1D182}, {0x1D185, 0x1D18B}, {0x1D1AA, 0x1D1AD}, {0x1D242, 0x1D244}, {0xE0001, 0xE0001},
    {0xE0020, 0xE007F}, {0xE0100, 0xE01EF},
};
static_assert(std::size(kCombining) == 142);

bool isCombining(unsigned ucs)
{
    if (ucs < kCombining[0].first || ucs > kCombining[std::size(kCombining) - 1].last)
        return false;
    std::size_t low = 0;
    std::size_t high = std::size(kCombining);
    while (low < high) {
        const std::size_t mid = (low + high) / 2;
        if (ucs < kCombining[mid].first)
            high = mid;
        else if (ucs > kCombining[mid].last)
            low = mid + 1;
        else
            return true;
    }
    return false;
}

bool isWide(unsigned ucs)
{
    return ucs >= 0x1100 &&
           (ucs <= 0x115F || ucs == 0x2329 || ucs == 0x232A || (ucs >= 0x2E80 && ucs <= 0xA4CF && ucs != 0x303F) ||
            (ucs >= 0xAC00 && ucs <= 0xD7A3) || (ucs >= 0xF900 && ucs <= 0xFAFF) ||
            (ucs >= 0xFE10 && ucs <= 0xFE19) || (ucs >= 0xFE30 && ucs <= 0xFE6F) ||
            (ucs >= 0xFF00 && ucs <= 0xFF60) || (ucs >= 0xFFE0 && ucs <= 0xFFE6) ||
            (ucs >= 0x20000 && ucs <= 0x2FFFD) || (ucs >= 0x30000 && ucs <= 0x3FFFD));
}

// The lead byte of the character that p is inside of, or null when p is at
// the start of a character or no lead byte is found at or after start.
const char* leadOf(const char* p, const char* start)
{
    if (!isContinuation(static_cast<unsigned char>(*p)))
        return nullptr;
    for (const char* a = p; a != start;) {
        --a;
        const auto b = static_cast<unsigned char>(*a);
        if (!(b & 0x80))
            return nullptr;
        if (b & 0x40)
            return a;
    }
    return nullptr;
}

} // namespace

void fl_install_text_functions() { core::installToolkitUtf8Services(&toolkitUtf8Services); }

void fl_utf8locale_reset() { utf8LocaleFlag = 2; }

extern "C" {

int fl_utf_nb_char(const unsigned char* buf, int len)
{
    int64_t i = 0;
    int count = 0;
    while (i < len) {
        i += adt::utf8LeadLengthOrOne(char(buf[i]));
        ++count;
    }
    return count;
}

unsigned fl_utf8decode(const char* p, const char* end, int* len)
{
    int n = 1;
    const unsigned ucs = decode(p, end, n);
    if (len)
        *len = n;
    return ucs;
}

int fl_utf8encode(unsigned ucs, char* buf) { return encode(ucs, buf); }

int fl_utf8bytes(unsigned ucs) { return bytesOf(ucs); }

const char* fl_utf8fwd(const char* p, const char* start, const char* end)
{
    const char* lead = leadOf(p, start);
    if (!lead)
        return p;
    int len = 1;
    decode(lead, end, len);
    return lead + len > p ? lead + len : p;
}

const char* fl_utf8back(const char* p, const char* start, const char* end)
{
    const char* lead = leadOf(p, start);
    if (!lead)
        return p;
    int len = 1;
    decode(lead, end, len);
    return lead + len > p ? lead : p;
}

int fl_tolower(unsigned ucs) { return xutf8_tolower(int(ucs)); }

int fl_toupper(unsigned ucs) { return XUtf8Toupper(int(ucs)); }

unsigned fl_nonspacing(unsigned ucs) { return XUtf8IsNonSpacing(ucs); }

int fl_wcwidth_(unsigned ucs)
{
    if (ucs == 0)
        return 0;
    if (ucs < 0x20 || (ucs >= 0x7F && ucs < 0xA0))
        return -1;
    if (isCombining(ucs))
        return 0;
    return isWide(ucs) ? 2 : 1;
}

int fl_wcwidth(const char* src)
{
    // Only as far as the lead byte announces: the text need not be
    // terminated after a whole character.
    int len = 1;
    const unsigned ucs = decode(src, src + adt::utf8LeadLengthOrOne(*src), len);
    return fl_wcwidth_(ucs);
}

int fl_utf_strcasecmp(const char* s1, const char* s2) { return strncasecmpImpl(s1, s2, INT_MAX); }

unsigned fl_utf8toUtf16(const char* src, unsigned srclen, unsigned short* dst, unsigned dstlen)
{
    const char* p = src;
    const char* e = src + srclen;
    unsigned count = 0;
    if (dstlen) {
        for (;;) {
            if (p >= e) {
                dst[count] = 0;
                return count;
            }
            if (!(*p & 0x80)) {
                dst[count] = static_cast<unsigned char>(*p++);
            } else {
                int len = 1;
                const unsigned ucs = decode(p, e, len);
                p += len;
                if (ucs < 0x10000) {
                    dst[count] = static_cast<unsigned short>(ucs);
                } else {
                    if (count + 2 >= dstlen) {
                        dst[count] = 0;
                        count += 2;
                        break;
                    }
                    dst[count] = static_cast<unsigned short>(0xD800 | (((ucs - 0x10000) >> 10) & 0x3FF));
                    dst[++count] = static_cast<unsigned short>(0xDC00 | (ucs & 0x3FF));
                }
            }
            if (++count == dstlen) {
                dst[count - 1] = 0;
                break;
            }
        }
    }
    while (p < e) {
        if (!(*p & 0x80)) {
            ++p;
        } else {
            int len = 1;
            const unsigned ucs = decode(p, e, len);
            p += len;
            if (ucs >= 0x10000)
                ++count;
        }
        ++count;
    }
    return count;
}

unsigned fl_ucs_to_Utf16(unsigned ucs, unsigned short* dst, unsigned dstlen)
{
    unsigned short scratch[3];
    if (!dst || dstlen == 0) {
        dst = scratch;
        dstlen = 3;
    }
    unsigned count;
    if (ucs > 0x10FFFF || (ucs >= 0xD800 && ucs <= 0xDFFF)) {
        dst[0] = 0xFFFD;
        count = 1;
    } else if (ucs < 0x10000) {
        dst[0] = static_cast<unsigned short>(ucs);
        count = 1;
    } else if (dstlen < 2) {
        dst[0] = 0xFFFD;
        count = 2;
    } else {
        dst[0] = static_cast<unsigned short>(0xD800 | (((ucs - 0x10000) >> 10) & 0x3FF));
        dst[1] = static_cast<unsigned short>(0xDC00 | (ucs & 0x3FF));
        count = 2;
    }
    if (count < dstlen)
        dst[count] = 0;
    return count;
}

unsigned fl_utf8towc(const char* src, unsigned srclen, wchar_t* dst, unsigned dstlen)
{
    const char* p = src;
    const char* e = src + srclen;
    unsigned count = 0;
    if (dstlen) {
        for (;;) {
            if (p >= e) {
                dst[count] = 0;
                return count;
            }
            if (!(*p & 0x80)) {
                dst[count] = static_cast<unsigned char>(*p++);
            } else {
                int len = 1;
                dst[count] = static_cast<wchar_t>(decode(p, e, len));
                p += len;
            }
            if (++count == dstlen) {
                dst[count - 1] = 0;
                break;
            }
        }
    }
    while (p < e) {
        if (!(*p & 0x80)) {
            ++p;
        } else {
            int len = 1;
            decode(p, e, len);
            p += len;
        }
        ++count;
    }
    return count;
}

unsigned fl_utf8toa(const char* src, unsigned srclen, char* dst, unsigned dstlen)
{
    const char* p = src;
    const char* e = src + srclen;
    unsigned count = 0;
    // Bytes below 0xC2 start no sequence and stay as they are.
    auto next = [&](unsigned& value) {
        const auto c = static_cast<unsigned char>(*p);
        if (c < 0xC2) {
            value = c;
            ++p;
            return;
        }
        int len = 1;
        value = decode(p, e, len);
        p += len;
    };
    if (dstlen) {
        for (;;) {
            if (p >= e) {
                dst[count] = 0;
                return count;
            }
            unsigned ucs = 0;
            next(ucs);
            dst[count] = ucs < 0x100 ? char(ucs) : '?';
            if (++count == dstlen) {
                dst[count - 1] = 0;
                break;
            }
        }
    }
    while (p < e) {
        unsigned ucs = 0;
        next(ucs);
        ++count;
    }
    return count;
}

unsigned fl_utf8fromwc(char* dst, unsigned dstlen, const wchar_t* src, unsigned srclen)
{
    unsigned i = 0;
    unsigned count = 0;
    if (dstlen) {
        for (;;) {
            if (i >= srclen) {
                dst[count] = 0;
                return count;
            }
            const auto ucs = static_cast<unsigned>(src[i++]);
            const unsigned k = unsigned(bytesOf(ucs));
            if (k == 1) {
                dst[count++] = char(ucs);
                if (count >= dstlen) {
                    dst[count - 1] = 0;
                    break;
                }
                continue;
            }
            // Never part of a character: k bytes and the terminator must fit.
            if (count + k >= dstlen) {
                dst[count] = 0;
                count += k;
                break;
            }
            count += unsigned(encode(ucs, dst + count));
        }
    }
    while (i < srclen)
        count += unsigned(bytesOf(static_cast<unsigned>(src[i++])));
    return count;
}

unsigned fl_utf8froma(char* dst, unsigned dstlen, const char* src, unsigned srclen)
{
    const char* p = src;
    const char* e = src + srclen;
    unsigned count = 0;
    if (dstlen) {
        for (;;) {
            if (p >= e) {
                dst[count] = 0;
                return count;
            }
            const auto c = static_cast<unsigned char>(*p++);
            if (c < 0x80) {
                dst[count++] = char(c);
                if (count >= dstlen) {
                    dst[count - 1] = 0;
                    break;
                }
                continue;
            }
            if (count + 2 >= dstlen) {
                dst[count] = 0;
                count += 2;
                break;
            }
            dst[count++] = char(0xC0 | (c >> 6));
            dst[count++] = char(0x80 | (c & 0x3F));
        }
    }
    while (p < e)
        count += (static_cast<unsigned char>(*p++) < 0x80) ? 1 : 2;
    return count;
}

int fl_utf8locale()
{
    if (utf8LocaleFlag == 2) {
        const char* value = nullptr;
        for (const char* name : {"LC_CTYPE", "LC_ALL", "LANG"}) {
            value = std::getenv(name);
            if (value && *value)
                break;
            value = nullptr;
        }
        utf8LocaleFlag = (!value || std::strstr(value, "utf") || std::strstr(value, "UTF")) ? 1 : 0;
    }
    return utf8LocaleFlag;
}

unsigned fl_utf8to_mb(const char* src, unsigned srclen, char* dst, unsigned dstlen)
{
    if (!fl_utf8locale()) {
        wchar_t local[kLocalWideBuffer];
        wchar_t* wide = local;
        std::unique_ptr<wchar_t[]> heap;
        const unsigned length = fl_utf8towc(src, srclen, local, kLocalWideBuffer);
        if (length >= kLocalWideBuffer) {
            heap = std::make_unique<wchar_t[]>(length + 1);
            wide = heap.get();
            fl_utf8towc(src, srclen, wide, length + 1);
        }
        const std::size_t needed = std::wcstombs(nullptr, wide, 0);
        if (needed != static_cast<std::size_t>(-1)) {
            if (dstlen) {
                // Whole characters only, with room kept for the terminator.
                dst[std::wcstombs(dst, wide, dstlen - 1)] = 0;
            }
            return unsigned(needed);
        }
    }
    return copyUnconverted(src, srclen, dst, dstlen);
}

unsigned fl_utf8from_mb(char* dst, unsigned dstlen, const char* src, unsigned srclen)
{
    if (!fl_utf8locale()) {
        // mbsnrtowcs rather than mbstowcs: the source need not be terminated
        // and nothing beyond srclen is read.
        wchar_t local[kLocalWideBuffer];
        wchar_t* wide = local;
        std::unique_ptr<wchar_t[]> heap;
        std::mbstate_t state{};
        const char* s = src;
        std::size_t length = mbsnrtowcs(local, &s, srclen, kLocalWideBuffer, &state);
        if (length != static_cast<std::size_t>(-1) && length >= kLocalWideBuffer) {
            state = std::mbstate_t{};
            s = src;
            length = mbsnrtowcs(nullptr, &s, srclen, 0, &state);
            if (length != static_cast<std::size_t>(-1)) {
                heap = std::make_unique<wchar_t[]>(length + 1);
                wide = heap.get();
                state = std::mbstate_t{};
                s = src;
                length = mbsnrtowcs(wide, &s, srclen, length + 1, &state);
            }
        }
        if (length != static_cast<std::size_t>(-1))
            return fl_utf8fromwc(dst, dstlen, wide, unsigned(length));
    }
    return copyUnconverted(src, srclen, dst, dstlen);
}

int fl_utf8test(const char* src, unsigned srclen) { return utf8TestImpl(src, srclen, UINT64_MAX); }

int fl_utf8test_limit(const char* src, unsigned srclen, unsigned n)
{
    return utf8TestImpl(src, srclen, uint64_t(n) + 1);
}

const char* fl_utf2mbcs(const char* s) { return s; }

char* fl_getenv(const char* name) { return std::getenv(name); }

int fl_open(const char* fname, int oflags, ...)
{
    // The mode argument exists only when the flags ask for a new file.
    mode_t mode = 0;
    if (oflags & (O_CREAT | O_TMPFILE)) {
        va_list ap;
        va_start(ap, oflags);
        mode = mode_t(va_arg(ap, int));
        va_end(ap);
    }
    return open(fname, oflags, mode);
}

FILE* fl_fopen(const char* f, const char* mode) { return std::fopen(f, mode); }

int fl_system(const char* cmd) { return std::system(cmd); }

int fl_execvp(const char* file, char* const* argv) { return execvp(file, argv); }

int fl_chmod(const char* f, int mode) { return chmod(f, mode_t(mode)); }

int fl_access(const char* f, int mode) { return access(f, mode); }

int fl_stat(const char* path, struct stat* buffer) { return stat(path, buffer); }

int fl_unlink(const char* fname) { return unlink(fname); }

int fl_mkdir(const char* f, int mode) { return mkdir(f, mode_t(mode)); }

int fl_rmdir(const char* f) { return rmdir(f); }

int fl_rename(const char* f, const char* t) { return std::rename(f, t); }

char fl_make_path(const char* path)
{
    if (access(path, F_OK) == 0)
        return 1;
    const char* slash = std::strrchr(path, '/');
    if (!slash)
        return 0;
    const std::string parent(path, std::size_t(slash - path));
    fl_make_path(parent.c_str());
    if (mkdir(path, 0700) == 0)
        return 1;
    // A trailing slash names the parent just made; another process may also
    // have made it in the meantime.
    struct stat info {};
    return (errno == EEXIST && stat(path, &info) == 0 && S_ISDIR(info.st_mode)) ? 1 : 0;
}

void fl_make_path_for_file(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    if (!slash)
        return;
    const std::string parent(path, std::size_t(slash - path));
    fl_make_path(parent.c_str());
}

} // extern "C"
