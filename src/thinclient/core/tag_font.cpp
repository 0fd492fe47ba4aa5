#include "thinclient/core/tag_font.h"

#include <cstring>

#include "adt/adt_tagged_reader.h"
#include "adt/adt_tagged_writer.h"
#include "thinclient/core/paint_services.h"

namespace core {

const char* const stableFontNames[stableFontNamesCount] = {
    "MS Sans Serif",   "Times New Roman", "Arial",   "Courier New",       "System",
    "Tahoma",          "Symbol",          "Verdana", "Lucida Sans Unicode", "Georgia",
    "Lucida Console",  "Consolas",        "Arial Black", "Comic Sans MS", "Impact",
    "Palatino Linotype", "Calibri",       "Cambria", "Corbel",            "Constantia",
    "Segoe UI",
};

namespace {

constexpr unsigned kLongSize = sizeof(TagFont);
constexpr unsigned kShortSize = 8;
constexpr char kDefaultName[] = "MS Sans Serif";

void setName(char (&name)[TagFont::NameSize], const char* text)
{
    memset(name, 0, sizeof name);
    const size_t n = strlen(text);
    memcpy(name, text, n < sizeof name ? n : sizeof name);
}

// The index of the first standard name equal to the stored name, or -1.
int stableIndex(const char (&name)[TagFont::NameSize])
{
    for (int i = 0; i < stableFontNamesCount; ++i) {
        const size_t n = strlen(stableFontNames[i]);
        if (memcmp(name, stableFontNames[i], n) == 0 && (n == TagFont::NameSize || name[n] == 0))
            return i;
    }
    return -1;
}

} // namespace

void TagFont::read(adt::TaggedReader& reader)
{
    const unsigned size = reader.CurrentTagSize();
    if (size == kLongSize) {
        reader.GetRaw(this, kLongSize);
        return;
    }
    if (size == kShortSize) {
        uint8_t item[kShortSize];
        reader.GetRaw(item, kShortSize);
        memcpy(&color, item, 4);
        style = item[4];
        this->size = item[5];
        charset = item[6];
        if (item[7] < stableFontNamesCount)
            setName(name, stableFontNames[item[7]]);
    }
    // An item of any other size is not a font; the record stays as it was.
}

void TagFont::load(adt::TaggedReader& reader)
{
    read(reader);
    color = gui::delphi2fltk_color(color);
    if (color == gui::UNSET_COLOR)
        color = 0;
}

void TagFont::loadFont(adt::TaggedReader& reader) { read(reader); }

void TagFont::loadByDelphiColors(adt::TaggedReader& reader, bool clearUnset)
{
    read(reader);
    if (clearUnset && color == gui::DELPHI_UNSET_COLOR)
        color = 0;
}

void TagFont::store(adt::Tag tag, adt::TaggedWriter& writer) const
{
    const int index = stableIndex(name);
    if (index < 0) {
        writer.PutRaw(tag, this, kLongSize);
        return;
    }
    uint8_t item[kShortSize];
    memcpy(item, &color, 4);
    item[4] = style;
    item[5] = size;
    item[6] = charset;
    item[7] = uint8_t(index);
    writer.PutRaw(tag, item, kShortSize);
}

void TagFont::assign(const TagFont& other)
{
    color = other.color;
    style = other.style;
    size = other.size;
    charset = other.charset;
    memcpy(name, other.name, NameSize);
}

bool TagFont::krvDefault() const
{
    return size == 8 && color == 0 && style == 0 && (charset == 0 || charset == 204) &&
           strncmp(name, kDefaultName, NameSize) == 0;
}

void TagFont::setKrvDefault()
{
    color = 0;
    style = 0;
    size = 8;
    charset = 204;
    setName(name, kDefaultName);
}

void storeTagFont(const TagFont* font, adt::TaggedWriter& writer, adt::Tag tag, bool toServerColors)
{
    if (!toServerColors) {
        font->store(tag, writer);
        return;
    }
    TagFont copy;
    copy.assign(*font);
    copy.color = gui::fltk2delphi_color(font->color);
    copy.store(tag, writer);
}

} // namespace core
