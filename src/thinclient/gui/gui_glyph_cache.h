// Cached glyphs of the outline fonts: one record per character and scale.
#pragma once

#include <cstdint>

#include "adt/adt_array.h"
#include "adt/adt_hash.h"
#include "adt/adt_hash_list.h"
#include "adt/adt_rc.h"

namespace gui {

// The form a glyph is asked for in. Every caller asks for the default; the
// form actually stored follows the font's `outline` option.
enum GlyphType : int {
    glyphTypeDefault = 1,
};

// One glyph of one font at one scale. `data` holds either AGG's serialised
// integer path (outline glyphs) or AGG's serialised 8-bit scanlines (solid
// glyphs); the horizontal metrics are in hundredths of a pixel at scale 1.
class GlyphCache : public adt::HashListItem {
public:
    using KeyType = uint32_t;

    GlyphCache(uint32_t code, uint32_t glyphIndex) : code(code), glyphIndex(glyphIndex) {}
    ~GlyphCache() override;

    unsigned HashCode() const override { return code; }
    static unsigned KeyHashCode(const KeyType& key) { return key; }
    bool KeyEquals(const KeyType& key) const { return code == key; }

    uint32_t code;
    // 0: the face has no glyph for the character and draws its glyph 0.
    uint32_t glyphIndex;
    adt::Array<uint8_t> data;
    double left = 0.0;
    double right = 0.0;
    double advance = 0.0;
    // 1 TrueType (fill right), 2 PostScript (fill left), 0 none or solid glyph.
    uint32_t orientation = 0;
};

// The glyphs of one scale other than 1.
class ScalableGlyphEntry : public adt::RcObject {
public:
    explicit ScalableGlyphEntry(double scale) : scale(scale) {}

    double scale;
    adt::HashList<GlyphCache> glyphs;
};

struct ScalableGlyphEntryTraits {
    using ItemType = adt::SharedPtr<ScalableGlyphEntry>;
    using KeyType = double;

    static unsigned HashCode(const KeyType& scale) { return adt::DoubleHashCode(scale); }
    static KeyType GetKey(const ItemType& item) { return item->scale; }
    // Scales are compared exactly: a text drawn at one scale always hits the same list.
    static bool EqualKeys(const KeyType& a, const KeyType& b) { return a == b; }
};

} // namespace gui
