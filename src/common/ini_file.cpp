#include "common/ini_file.h"

#include <string>

#include "adt/adt_assert.h"
#include "adt/adt_file.h"
#include "adt/adt_log.h"
#include "adt/adt_string_buffer.h"

namespace common {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Optional sign and leading digits; false without digits or beyond 32 bits.
bool parseInt(adt::StringView text, int32_t& out)
{
    const char* p = text.begin();
    const char* e = text.end();
    bool negative = false;
    if (p != e && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    if (p == e || !isDigit(*p))
        return false;
    int64_t n = 0;
    for (; p != e && isDigit(*p); ++p) {
        n = n * 10 + (*p - '0');
        if (n > int64_t(INT32_MAX) + 1)
            return false;
    }
    if (negative)
        n = -n;
    if (n > INT32_MAX)
        return false;
    out = int32_t(n);
    return true;
}

bool parseBool(adt::StringView text, int32_t& out)
{
    if (text.equalsIgnoreCase("false")) {
        out = 0;
        return true;
    }
    if (text.equalsIgnoreCase("true")) {
        out = 1;
        return true;
    }
    if (text.empty() || !isDigit(*text.begin()))
        return false;
    return parseInt(text, out);
}

// Past the spaces and the "#" that may lead a colour.
const char* colorDigits(const char* p, const char* e)
{
    while (p != e && *p == ' ')
        ++p;
    if (p != e && *p == '#')
        ++p;
    return p;
}

// RRGGBB after optional spaces and "#", in the toolkit's 0xRRGGBB00 form.
bool parseColor(adt::StringView text, uint32_t& out)
{
    const char* e = text.end();
    const char* p = colorDigits(text.begin(), e);
    uint32_t rgb = 0;
    int digits = 0;
    for (; p != e && hexValue(*p) >= 0; ++p) {
        if (++digits > 6)
            return false;
        rgb = rgb << 4 | uint32_t(hexValue(*p));
    }
    if (digits == 0)
        return false;
    out = rgb << 8;
    return true;
}

// The theme's reading of a colour: after optional spaces and "#", the hex
// digits as far as they go, as a number whose low 24 bits are RRGGBB; no
// digit at all reads as 0.
uint32_t themeColor(adt::StringView text)
{
    const char* e = text.end();
    const char* p = colorDigits(text.begin(), e);
    uint32_t rgb = 0;
    for (; p != e && hexValue(*p) >= 0; ++p)
        rgb = rgb << 4 | uint32_t(hexValue(*p));
    return (rgb & 0xFFFFFFu) << 8;
}

const IniSection* findSection(const std::vector<IniSection>& sections, adt::StringView name)
{
    for (const IniSection& s : sections)
        if (name.equalsIgnoreCase(s.name))
            return &s;
    return nullptr;
}

const IniParam* findParam(const IniSection* section, adt::StringView name)
{
    if (!section)
        return nullptr;
    for (const IniParam& p : section->params)
        if (name.equalsIgnoreCase(p.name))
            return &p;
    return nullptr;
}

void warn(const char* what, const adt::LongString& name)
{
    adt::StringBuffer text;
    text.Append(what);
    text.Append(name.c_str(), size_t(name.Length()));
    text.Append(" not found");
    adt::WriteLog(adt::LogWarning, adt::LongString(text).c_str());
}

} // namespace

IniFile::IniFile(adt::StringView text, IniOptions options) : _content(text), options(options)
{
    position = lineStart = _content.c_str();
}

void IniFile::loadFromFile(const char* path)
{
    ADT_ASSERT_TEXT(_content.Length() == 0, "_content.IsEmpty()");
    adt::File file(path, adt::AccessRead);
    std::string bytes;
    char chunk[65536];
    for (;;) {
        unsigned n = file.Read(chunk, sizeof chunk);
        if (n == 0)
            break;
        bytes.append(chunk, n);
    }
    _content.Assign(bytes.data(), int(bytes.size()));
    position = lineStart = _content.c_str();
    line = 0;
}

size_t IniFile::loadLine()
{
    const char* p = position;
    const char* e = end();
    lineStart = p;
    if (p == e) {
        lineText = adt::StringView();
        comment = adt::StringView();
        return 0;
    }
    const char* commentStart = nullptr;
    if (*p == '#')
        commentStart = p;
    for (; p != e && *p != '\r' && *p != '\n'; ++p) {
        if (commentStart)
            continue;
        // "#" followed by a letter or digit is text, as in a colour #FF0000;
        // the end of the text counts as the end of the line.
        if (*p == '#' && (p + 1 == e || p[1] == ' ' || p[1] == '\r' || p[1] == '\n'))
            commentStart = p;
        else if (options.allowSlashComments && *p == '/' && p + 1 != e && p[1] == '/')
            commentStart = p;
    }
    const char* textEnd = commentStart ? commentStart : p;
    lineText = adt::StringView(lineStart, size_t(textEnd - lineStart));
    comment = commentStart ? adt::StringView(commentStart, size_t(p - commentStart)) : adt::StringView();
    if (p != e && *p == '\r')
        ++p;
    if (p != e && *p == '\n') {
        ++p;
        ++line;
    }
    position = p;
    return size_t(p - lineStart);
}

int IniFile::readNext()
{
    adt::StringView text;
    for (;;) {
        if (loadLine() == 0)
            return EndOfText;
        text = lineText;
        text.trimLeft();
        if (!text.empty())
            break;
    }
    lineText = text;
    if (text.startsWith('[')) {
        text.removePrefix(size_t(1));
        if (text.empty())
            return BrokenSection;
        const char* close = text.find(']');
        if (!close)
            return BrokenSection;
        setValue(section, adt::StringView(text.begin(), size_t(close - text.begin())));
        return Section;
    }
    const char* separator = text.find(options.separator);
    if (!separator) {
        setValue(key, text);
        setParamValue(adt::StringView());
        return Pair;
    }
    setValue(key, adt::StringView(text.begin(), size_t(separator - text.begin())));
    setParamValue(adt::StringView(separator + 1, size_t(text.end() - separator - 1)));
    return Pair;
}

void IniFile::setValue(adt::LongString& target, adt::StringView view)
{
    view.trim();
    if (view.empty())
        target.Clear();
    else
        target = adt::LongString(view);
}

void IniFile::setParamValue(adt::StringView view)
{
    if (view.empty()) {
        value.Clear();
        rawValue = adt::StringView();
        return;
    }
    setValue(value, view);
    // The comment follows the value directly in the line.
    const char* rawEnd = comment.empty() ? view.end() : comment.end();
    rawValue = adt::StringView(view.begin(), size_t(rawEnd - view.begin()));
    rawValue.trim();
}

void IniFile::store(const IniParam& param)
{
    adt::StringView text(value);
    if (text.empty() || text.equalsIgnoreCase("default"))
        return;
    switch (param.kind) {
    case IniInt:
        if (param.intTarget)
            parseInt(text, *param.intTarget);
        break;
    case IniBool:
        if (param.intTarget)
            parseBool(text, *param.intTarget);
        break;
    case IniColor:
        if (param.colorTarget && options.themeColors)
            *param.colorTarget = themeColor(text);
        else if (param.colorTarget)
            parseColor(text, *param.colorTarget);
        break;
    case IniString:
        if (param.stringTarget)
            *param.stringTarget = value;
        break;
    case IniRawString:
        if (param.stringTarget)
            *param.stringTarget = adt::LongString(rawValue);
        break;
    default:
        ADT_UNHANDLED_SWITCH(param.kind);
    }
}

void IniFile::parse(const std::vector<IniSection>& sections)
{
    const IniSection* current = nullptr;
    for (;;) {
        int result = readNext();
        if (result == EndOfText || result == BrokenSection)
            return;
        if (result == Section) {
            current = findSection(sections, section);
            if (!current)
                warn("int section ", section);
            continue;
        }
        const IniParam* param = findParam(current, key);
        if (param)
            store(*param);
        else
            warn("int param ", key);
    }
}

} // namespace common
