// Outline fonts over FreeType: one library, one face per font file, and one
// font per pixel size, width, style and font descriptor inside each file.
//
// Horizontally every glyph quantity is in hundredths of a pixel ("pen
// units"): the character width handed to FreeType is `AggFont::xScale` times
// the pixel width, and the glyph transforms divide it out again.
#pragma once

#include <cstdint>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <agg_trans_affine.h>

#include "adt/adt_buffer.h"
#include "adt/adt_hash_list.h"
#include "adt/adt_hash_table.h"
#include "adt/adt_rc.h"
#include "adt/adt_string.h"
#include "thinclient/gui/gui_glyph_cache.h"

namespace gui {

// Rendering options of one font descriptor. Member order and defaults are
// those of the configuration keys; `keyMask` tells the registry which
// members a configuration section set.
struct FontOptions {
    int32_t dpi = 96;
    double glyphVertScale = 1.0;
    double glyphHorzScale = 1.0;
    double gamma = 1.0;
    double approximationScale = 4.0;
    double weight = 0.0;
    double skewing = 0.0;
    double textXScale = 1.0;
    bool autoKerning = true;
    double textYScale = 1.0;
    double extraInterval = 0.0;
    bool topOrigin = true;
    int32_t hinting = 1;
    bool outline = true;
    double leadingA = 0.0;
    double leadingM = 1.0;
    uint16_t keyMask = 0xFFFF;
};

// Where the text functions start the pen.
enum DrawOffset : int {
    // At the given origin.
    drawOffsetOrigin = 0,
    // At the first glyph's ink (its left bearing is taken off), except on
    // fixed-width faces.
    drawOffsetInk = 1,
};

// The key of a font inside its file.
struct AggFontSize {
    double size = 0.0;
    // Pixel width of the character cell; 0 in a request means `size`.
    double width = 0.0;
    uint16_t style = 0;
    uint16_t descriptorId = 0;

    bool operator==(const AggFontSize& other) const
    {
        return size == other.size && width == other.width && style == other.style &&
               descriptorId == other.descriptorId;
    }
    // Over the members' bytes only, never the padding.
    unsigned hashCode() const;
};

// Style bits of fonts and glyph rendering.
enum FontStyle : uint32_t {
    fontStyleBold = 1,
    fontStyleItalic = 2,
    fontStyleUnderline = 4,
    fontStyleStrikeOut = 8,
};

// Kerning vectors and glyph decomposition pass through it; the identity.
extern const agg::trans_affine fontMatrix;

// The one FreeType library of the process, made when the first face is
// opened and released at exit by the destructor of `freetype`.
class AggFreetypeLibrary {
public:
    AggFreetypeLibrary() = default;
    AggFreetypeLibrary(const AggFreetypeLibrary&) = delete;
    AggFreetypeLibrary& operator=(const AggFreetypeLibrary&) = delete;
    ~AggFreetypeLibrary();

    // The handle, made on first use; null only when FreeType cannot start.
    static FT_Library library();

    static FT_Library freetypeLibrary;
};

extern AggFreetypeLibrary freetype;

// One FreeType face and, when it was read from disk, the bytes under it.
class AggFreetypeFace {
public:
    // From `content` when given (the caller keeps those bytes alive for the
    // face's lifetime), else from the file at `path`. `face` stays null when
    // the file does not open or FreeType rejects the bytes.
    AggFreetypeFace(const char* path, adt::MemoryBuffer* content);
    AggFreetypeFace(const AggFreetypeFace&) = delete;
    AggFreetypeFace& operator=(const AggFreetypeFace&) = delete;
    ~AggFreetypeFace();

    FT_Face face = nullptr;
    adt::MemoryBuffer buffer;
};

class AggFont : public adt::HashListItem {
public:
    using KeyType = AggFontSize;

    static constexpr double xScale = 100.0;

    AggFont(FT_Face face, const AggFontSize& key, FontOptions& options);
    ~AggFont() override;

    unsigned HashCode() const override { return key.hashCode(); }
    static unsigned KeyHashCode(const KeyType& k) { return k.hashCode(); }
    bool KeyEquals(const KeyType& k) const { return key == k; }

    // Sets the face's character size to this font's. Fonts of one file share
    // the face: call it before loading glyphs of this font.
    void select();

    // The glyph of a character at a scale; never null. Also moves the
    // kerning pair on: previousGlyph becomes the former currentGlyph.
    GlyphCache* glyph(wchar_t code, GlyphType type, double scale);
    // Kerning between previousGlyph and currentGlyph, added to the pen.
    void addKerning(double& x, double& y);
    // The extra letter spacing, added to the horizontal pen.
    void addInterval(double& x);
    // Drops the glyphs at scale 1; the other scales are kept.
    void clearGlyphCache();

    FontOptions options;
    FT_Face face;
    AggFontSize key;
    double charHeight = 0.0;
    double charWidth = 0.0;
    adt::AutoPtr<adt::HashList<GlyphCache>> glyphs;
    adt::HashTable<ScalableGlyphEntryTraits, 4> scaledGlyphs;
    GlyphCache* previousGlyph = nullptr;
    GlyphCache* currentGlyph = nullptr;
    double height = 0.0;
    double ascender = 0.0;
    double descender = 0.0;
    double lineSpacing = 0.0;
    double internalLeading = 0.0;
    double underlinePosition = 0.0;
    double underlineThickness = 0.0;
    double boldWidthFactor = 1.0;
    int32_t loadFlags = 0;
    uint32_t style = 0;

private:
    void fillGlyph(GlyphCache* glyph, GlyphType type, double scale);
    void computeMetrics();
};

class AggFontFile : public adt::HashListItem {
public:
    using KeyType = const char*;

    // Throws adt::Exception "Error loading font file:<path>" when the face
    // does not open.
    AggFontFile(const char* path, adt::MemoryBuffer* content);
    ~AggFontFile() override;

    unsigned HashCode() const override;
    static unsigned KeyHashCode(const KeyType& k);
    bool KeyEquals(const KeyType& k) const;

    // The font of this file with that key, made on first request; later
    // options do not change an existing font. `mode` is not read.
    AggFont* addFont(FontOptions& options, uint16_t descriptorId, uint16_t style, double size, double width,
                     bool mode);
    // Drops the unit-scale glyphs of every font of the file.
    void reset();
    // The same for one font of the file.
    static void resetItem(adt::HashListItem* font);

    AggFreetypeFace face;
    adt::LongString path;
    adt::HashList<AggFont> fonts;
};

class AggFontFileList : public adt::HashList<AggFontFile> {
public:
    // The file of `path`, opened on first request (from `content` when given).
    AggFontFile* add(const char* path, adt::MemoryBuffer* content);
    // Drops the unit-scale glyphs of every font of every file.
    void reset();
    // The same for one file of the list.
    static void resetItem(adt::HashListItem* file);
};

// Holds no state; the entry point of the font registry.
class AggFontFaceCache {
public:
    // Never null; throws when the file cannot be opened. `mode` is not read.
    AggFont* getFont(FontOptions& options, const char* path, adt::MemoryBuffer* content, uint16_t descriptorId,
                     uint16_t style, double size, double width, bool mode);
};

extern adt::AutoPtr<AggFontFileList> fontFileList;
extern adt::AutoPtr<AggFontFaceCache> fontFaceCache;

// Drops the unit-scale glyphs of every font; nothing when no font exists.
void clearAggFontCache();

// FreeType's outline orientation as the glyph's orientation code.
uint32_t getOutlineOrientation(FT_Orientation& orientation);

} // namespace gui
