// The font record of forms and documents, the same in memory and in storage,
// with its long and short tagged forms.
#pragma once

#include <cstdint>

#include "adt/adt_tagged.h"

namespace core {

inline constexpr int stableFontNamesCount = 21;
// The standard font names; the short stored form names a font by its index here.
extern const char* const stableFontNames[stableFontNamesCount];

#pragma pack(push, 1)
struct TagFont {
    static constexpr int NameSize = 32;

    // The server's numbering in storage, the toolkit's in memory after load.
    uint32_t color = 0;
    // 1 bold, 2 italic, 4 underline, 8 strike-out.
    uint8_t style = 0;
    uint8_t size = 0;
    // 0 Western, 204 Cyrillic.
    uint8_t charset = 0;
    char name[NameSize] = {};

    // Read the current item, in the long (39 bytes) or short (8 bytes) form.
    void load(adt::TaggedReader& reader);
    void loadFont(adt::TaggedReader& reader);
    void loadByDelphiColors(adt::TaggedReader& reader, bool clearUnset);
    // The short form when the name is a standard one, else the long form.
    void store(adt::Tag tag, adt::TaggedWriter& writer) const;

    void assign(const TagFont& other);
    bool krvDefault() const;
    void setKrvDefault();

private:
    void read(adt::TaggedReader& reader);
};
#pragma pack(pop)

static_assert(sizeof(TagFont) == 39, "the stored record");

void storeTagFont(const TagFont* font, adt::TaggedWriter& writer, adt::Tag tag, bool toServerColors);

} // namespace core
