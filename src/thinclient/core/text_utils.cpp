#include "thinclient/core/text_utils.h"

#include <cstring>

#include "adt/adt_encoding.h"
#include "adt/adt_string_buffer.h"
#include "common/md5.h"
#include "common/security.h"
#include "thinclient/core/toolkit_text.h"

namespace core {

namespace {

bool isBlank(unsigned char c) { return c >= 1 && c <= 32; }

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Bytes of the valid character at p, 0 when p begins none.
int validCharLength(const char* p, size_t left)
{
    const int len = fl_utf8len(*p);
    if (len < 1 || len > 4 || size_t(len) > left)
        return 0;
    for (int i = 1; i < len; ++i)
        if (!isContinuation(static_cast<unsigned char>(p[i])))
            return 0;
    return len;
}

adt::LongString mapEachCharacter(adt::StringView text, int (*map)(const char*, int, char*))
{
    adt::StringBuffer out(int(text.size()));
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        const int len = validCharLength(p, left);
        if (len == 0) {
            ++p;
            --left;
            continue;
        }
        // Room for whatever a case mapping makes of one character.
        char mapped[32];
        const int written = map(p, len, mapped);
        out.Append(mapped, size_t(written));
        p += len;
        left -= size_t(len);
    }
    return adt::LongString(out);
}

// A byte listed in set; the terminator of set is not part of it.
bool inSet(unsigned char c, adt::StringView set) { return set.size() > 0 && memchr(set.data(), c, set.size()) != nullptr; }

void appendPieces(adt::StringView text, adt::StringView delimiters, adt::Array<adt::LongString>& out)
{
    const char* p = text.data();
    const char* end = p + text.size();
    const char* piece = p;
    for (; p < end; ++p) {
        if (!inSet(static_cast<unsigned char>(*p), delimiters))
            continue;
        if (p > piece)
            out.pushBack(adt::LongString(piece, int(p - piece)));
        piece = p + 1;
    }
    if (end > piece)
        out.pushBack(adt::LongString(piece, int(end - piece)));
}

int hexDigit(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

adt::LongString utf8Upper(adt::StringView text) { return mapEachCharacter(text, fl_utf_toupper); }

adt::LongString utf8Lower(adt::StringView text) { return mapEachCharacter(text, fl_utf_tolower); }

adt::LongString utf8Max(const adt::LongString& text, size_t n)
{
    if (n == 0)
        return text;
    const auto* p = reinterpret_cast<const unsigned char*>(text.c_str());
    const size_t size = size_t(text.Length());
    size_t at = 0;
    for (size_t count = 0; count < n; ++count) {
        if (at >= size)
            return text;
        at += adt::utf8SeqLen(p[at]);
    }
    if (at >= size)
        return text;
    return adt::LongString(text.c_str(), int(at));
}

void trimString(adt::LongString& text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.c_str());
    int begin = 0;
    int end = text.Length();
    while (begin < end && isBlank(p[begin]))
        ++begin;
    while (end > begin && isBlank(p[end - 1]))
        --end;
    if (begin > 0 || end < text.Length())
        text = adt::LongString(text.c_str() + begin, end - begin);
}

void trimString(adt::LongString& text, const char* chars)
{
    if (!chars || text.Length() == 0)
        return;
    const adt::StringView set(chars);
    const auto* p = reinterpret_cast<const unsigned char*>(text.c_str());
    int begin = 0;
    int end = text.Length();
    while (begin < end && inSet(p[begin], set))
        ++begin;
    while (end > begin && inSet(p[end - 1], set))
        --end;
    if (begin > 0 || end < text.Length())
        text = adt::LongString(text.c_str() + begin, end - begin);
}

bool splitStringAnsiDelimiters(const char* text, const char* delimiters, adt::Array<adt::LongString>& out)
{
    if (!text || !*text)
        return false;
    appendPieces(adt::StringView(text), adt::StringView(delimiters), out);
    return out.count() > 0;
}

adt::Array<adt::LongString> splitStringEx(adt::StringView text, adt::StringView delimiters)
{
    adt::Array<adt::LongString> pieces;
    appendPieces(text, delimiters, pieces);
    return pieces;
}

adt::LongString replaceString(adt::StringView text, adt::StringView what, adt::StringView with, bool ignoreCase)
{
    if (what.empty() || text.size() < what.size())
        return adt::LongString(text);
    adt::StringBuffer out;
    adt::StringView rest = text;
    bool replaced = false;
    for (;;) {
        const char* found = ignoreCase ? rest.findIgnoreCase(what) : rest.find(what);
        if (!found)
            break;
        out.Append(rest.data(), size_t(found - rest.data()));
        out.Append(with.data(), with.size());
        rest.removePrefix(found + what.size());
        replaced = true;
    }
    if (!replaced)
        return adt::LongString(text);
    out.Append(rest.data(), rest.size());
    return adt::LongString(out);
}

void toEscapedString(char escape, const char* specials, adt::StringView text, adt::StringBuffer& out)
{
    const adt::StringView set(specials);
    const char* p = text.data();
    const char* end = p + text.size();
    const char* run = p;
    for (; p < end; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c >= 0x80 || !inSet(c, set))
            continue;
        out.Append(run, size_t(p - run));
        out << escape << *p;
        run = p + 1;
    }
    out.Append(run, size_t(end - run));
}

adt::LongString fromEscapedString(char escape, const char* begin, const char* end)
{
    if (!begin || !end || end <= begin)
        return adt::LongString();
    if (static_cast<unsigned char>(escape) >= 0x80)
        return adt::LongString(begin, int(end - begin));
    adt::StringBuffer out(int(end - begin));
    for (const char* p = begin; p < end; ++p) {
        if (*p == escape) {
            if (++p == end)
                break;
        }
        out << *p;
    }
    return adt::LongString(out);
}

uint32_t HexToInt(adt::StringView text)
{
    uint32_t value = 0;
    for (const char c : text) {
        const int digit = hexDigit(static_cast<unsigned char>(c));
        if (digit >= 0)
            value = value * 16 + uint32_t(digit);
    }
    return value;
}

adt::LongString MD5HashStringOf(adt::StringView text)
{
    MD5Context context;
    MD5Init(&context);
    MD5Update(&context, text.data(), text.size());
    unsigned char digest[security::MD5_HASH_LEN];
    MD5Final(digest, &context);
    char hex[security::MD5_HASH_LEN * 2];
    security::MD5HashToHex(digest, hex, sizeof hex);
    return adt::LongString(hex, int(sizeof hex));
}

adt::LongString trim(const adt::LongString& text, int mode)
{
    const char* p = text.c_str();
    int begin = 0;
    int end = text.Length();
    if (mode == 0 || mode == 1)
        while (begin < end && p[begin] == ' ')
            ++begin;
    if (mode == 0 || mode == 2)
        while (end > begin && p[end - 1] == ' ')
            --end;
    if (begin == 0 && end == text.Length())
        return text;
    return adt::LongString(p + begin, end - begin);
}

adt::Array<adt::LongString> splitString(const adt::LongString& text, char separator)
{
    adt::Array<adt::LongString> pieces;
    const char* p = text.c_str();
    const char* end = p + text.Length();
    const char* piece = p;
    while (p < end) {
        const int length = fl_utf8len1(*p);
        if (*p == separator) {
            if (p > piece)
                pieces.pushBack(adt::LongString(piece, int(p - piece)));
            piece = p + length;
        }
        p += length < end - p ? length : end - p;
    }
    if (end > piece)
        pieces.pushBack(adt::LongString(piece, int(end - piece)));
    return pieces;
}

namespace {

// The text without the single-byte characters that drop says so; the text
// itself when there are none.
template <class Drop>
adt::LongString withoutCharacters(const adt::LongString& text, Drop drop)
{
    const char* p = text.c_str();
    const char* end = p + text.Length();
    const char* q = p;
    while (q < end && !drop(*q))
        ++q;
    if (q == end)
        return text;
    adt::StringBuffer out(text.Length());
    while (p < end) {
        const int length = fl_utf8len1(*p);
        const int n = length < end - p ? length : int(end - p);
        if (!(n == 1 && drop(*p)))
            out.Append(p, size_t(n));
        p += n;
    }
    return adt::LongString(out);
}

} // namespace

adt::LongString delSpaces(adt::LongString text)
{
    return withoutCharacters(text, [](char c) { return c == ' '; });
}

void upperFirst(adt::LongString& text)
{
    if (text.Length() == 0)
        return;
    const int length = validCharLength(text.c_str(), size_t(text.Length()));
    if (length == 0)
        return;
    char mapped[32];
    const int written = fl_utf_toupper(text.c_str(), length, mapped);
    adt::StringBuffer out(text.Length() + written);
    out.Append(mapped, size_t(written));
    out.Append(text.c_str() + length, size_t(text.Length() - length));
    text = adt::LongString(out);
}

adt::LongString optimizeLineEnds(const adt::LongString& text)
{
    return withoutCharacters(text, [](char c) { return c == '\r'; });
}

adt::LongString removeLineEnds(const adt::LongString& text)
{
    return withoutCharacters(text, [](char c) { return c == '\r' || c == '\n'; });
}

} // namespace core
