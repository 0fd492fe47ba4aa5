#include "thinclient/core/toolkit_text.h"

#include <cstring>

#include "adt/adt_codepage.h"
#include "adt/adt_encoding.h"
#include "adt/adt_services.h"

namespace core {

namespace {

int lowerCodePoint(int ucs) { return ucs < 0 ? ucs : static_cast<int>(adt::codePointLower(char32_t(ucs))); }

// One character of a zero-terminated text: its code point and its length.
// A sequence that the terminator cuts, or one longer than four bytes, is
// taken as a single byte of its own value.
int decodeTerminated(const char* p, int& length)
{
    const auto lead = static_cast<unsigned char>(*p);
    const int len = adt::utf8LeadLength(*p);
    if (len >= 2 && len <= 4) {
        int i = 1;
        while (i < len && p[i] != 0)
            ++i;
        if (i == len) {
            length = len;
            return static_cast<int>(adt::utf8SeqRead(p, size_t(len)));
        }
    }
    length = 1;
    return lead;
}

// Maps each whole sequence; a byte that starts none, or a sequence cut by
// the end, is copied as it is. The mapped letters keep their byte length,
// so out never needs more than len bytes.
int mapCase(const char* s, int len, char* out, char32_t (*map)(char32_t))
{
    int written = 0;
    int i = 0;
    while (i < len) {
        const int seq = adt::utf8LeadLength(s[i]);
        if (seq < 1 || seq > 4 || seq > len - i) {
            out[written++] = s[i++];
            continue;
        }
        const char32_t cp = adt::utf8SeqRead(s + i, size_t(seq));
        const char32_t mapped = map(cp);
        if (mapped == cp) {
            memcpy(out + written, s + i, size_t(seq));
            written += seq;
        } else {
            written += int(adt::utf8CatCodePoint(out + written, mapped) - (out + written));
        }
        i += seq;
    }
    return written;
}

} // namespace

int ToolkitUtf8Services::builtinStrncasecmp(const char* a, const char* b, int n)
{
    for (int i = 0; i < n; ++i) {
        int lenA = 0;
        int lenB = 0;
        const int ca = lowerCodePoint(decodeTerminated(a, lenA));
        const int cb = lowerCodePoint(decodeTerminated(b, lenB));
        if (ca != cb)
            return ca - cb;
        if (ca == 0)
            return 0;
        a += lenA;
        b += lenB;
    }
    return 0;
}

int ToolkitUtf8Services::builtinTolower(const char* s, int len, char* out)
{
    return mapCase(s, len, out, adt::codePointLower);
}

int ToolkitUtf8Services::builtinToupper(const char* s, int len, char* out)
{
    return mapCase(s, len, out, adt::codePointUpper);
}

int ToolkitUtf8Services::builtinXUtf8Tolower(int ucs) { return lowerCodePoint(ucs); }

namespace {

adt::ServiceSlot<ToolkitUtf8Services> toolkitSlot;

const ToolkitUtf8Services& toolkit() { return toolkitSlot.get(); }

} // namespace

const ToolkitUtf8Services* installToolkitUtf8Services(const ToolkitUtf8Services* services)
{
    return toolkitSlot.install(services);
}

} // namespace core

int fl_utf8len(char c) { return core::toolkit().utf8len(c); }

int fl_utf8len1(char c) { return core::toolkit().utf8len1(c); }

int fl_utf_strncasecmp(const char* a, const char* b, int n) { return core::toolkit().utf_strncasecmp(a, b, n); }

int fl_utf_tolower(const char* s, int len, char* out) { return core::toolkit().utf_tolower(s, len, out); }

int fl_utf_toupper(const char* s, int len, char* out) { return core::toolkit().utf_toupper(s, len, out); }

int XUtf8Tolower(int ucs) { return core::toolkit().xutf8Tolower(ucs); }
