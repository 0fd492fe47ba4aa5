#include "thinclient/core/ordinal_names.h"

#include "adt/adt_string.h"
#include "adt/adt_string_buffer.h"
#include "adt/adt_string_view.h"
#include "thinclient/core/interface_strings.h"
#include "thinclient/core/text_compare.h"
#include "thinclient/core/toolkit_text.h"

namespace {

constexpr int kMaxEntries = 255;
constexpr int kSetSize = 32;

bool isWordSeparator(char c) { return c == ' ' || c == ',' || c == ';' || c == '[' || c == ']'; }

int characterCount(const char* p, const char* end)
{
    int count = 0;
    while (p < end) {
        p += fl_utf8len1(*p);
        ++count;
    }
    return count;
}

// Calls found(index) for each word of the text that matches an entry.
template <class Found>
void forEachMatchingWord(const adt::LongString& text, const char** names, Found found)
{
    const char* p = text.c_str();
    const char* end = p + text.Length();
    while (p < end) {
        while (p < end && isWordSeparator(*p))
            ++p;
        const char* word = p;
        while (p < end && !isWordSeparator(*p))
            ++p;
        if (p == word)
            break;
        const int n = characterCount(word, p);
        for (int i = 0; i < kMaxEntries && names[i]; ++i) {
            if (fl_utf_strncasecmp(word, names[i], n) == 0) {
                found(i);
                break;
            }
        }
    }
}

} // namespace

bool string2ordinal(const char* text, int n, const char** names, int& index)
{
    if (!text || !*text || n <= 0)
        return false;
    for (int i = 0; i < kMaxEntries && names[i]; ++i) {
        if (fl_utf_strncasecmp(text, names[i], n) == 0) {
            index = i;
            return true;
        }
    }
    return false;
}

bool string2ordinal(const adt::LongString& text, const char** names, int& index)
{
    return string2ordinal(text.c_str(), text.Length(), names, index);
}

bool stringStart2ordinal(const adt::LongString& text, const char** names, int& index)
{
    if (text.Length() == 0)
        return false;
    for (int i = 0; i < kMaxEntries && names[i]; ++i) {
        if (core::startsString(names[i], text)) {
            index = i;
            return true;
        }
    }
    return false;
}

uint32_t string2ordinalset(const adt::LongString& text, const char** names)
{
    uint32_t set = 0;
    forEachMatchingWord(text, names, [&set](int index) {
        if (index < kSetSize)
            set |= uint32_t(1) << index;
    });
    return set;
}

adt::Array<int> string2ordinalarray(const adt::LongString& text, const char** names)
{
    adt::Array<int> indices;
    forEachMatchingWord(text, names, [&indices](int index) { indices.pushBack(index); });
    return indices;
}

const char* ordinal2chars(int index, const char** names, const char* fallback)
{
    if (index >= 0 && index < kMaxEntries) {
        for (int i = 0; names[i]; ++i)
            if (i == index)
                return names[i];
    }
    return fallback ? fallback : "";
}

adt::LongString ordinal2string(int index, const char** names, const char* fallback)
{
    const char* entry = ordinal2chars(index, names, fallback);
    if (!fallback && !*entry)
        return core::getString(core::String(0));
    return adt::LongString(entry);
}

adt::LongString ordinalset2string(uint32_t set, const char** names)
{
    adt::StringBuffer out;
    bool first = true;
    for (int i = 0; i < kSetSize && names[i]; ++i) {
        if (!(set & (uint32_t(1) << i)))
            continue;
        if (!first)
            out << ',';
        out.Append(names[i]);
        first = false;
    }
    return adt::LongString(out);
}
