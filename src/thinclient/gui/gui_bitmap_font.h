// Bitmap fonts: fixed-size faces of ".fon" files, drawn glyph by glyph as
// two-level pixels into SDL surfaces. They map Windows-1251 codes through
// the face's first character map, and serve only at pixel width 1; the
// registry falls back to outline fonts otherwise.
#pragma once

#include <cstdint>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "adt/adt_hash_list.h"
#include "adt/adt_rc.h"
#include "adt/adt_string.h"

struct SDL_Surface;

namespace adt {
class MemoryBuffer;
}

namespace gui {

// A face opened from memory; null when no bytes were given or FreeType
// rejected them. The caller keeps the bytes alive for the face's lifetime.
class RasterFreetypeFace {
public:
    RasterFreetypeFace(const char* path, adt::MemoryBuffer* content, uint32_t faceIndex);
    RasterFreetypeFace(const RasterFreetypeFace&) = delete;
    RasterFreetypeFace& operator=(const RasterFreetypeFace&) = delete;
    ~RasterFreetypeFace();

    FT_Face face = nullptr;
};

// The metrics of a bitmap section of the font configuration, in pixels.
struct RasterFontOptions {
    double ascender = 0.0;
    // Below the baseline, negative.
    double descender = 0.0;
    // The line height; the underline and strike-out bars are placed by it.
    double leading = 0.0;
};

// Key of a bitmap font inside its file, hashed as its two raw bytes.
struct RasterFontSize {
    uint8_t style = 0;
    uint8_t size = 0;

    bool operator==(const RasterFontSize& other) const { return style == other.style && size == other.size; }
    unsigned hashCode() const;
};

class RasterFont : public adt::HashListItem {
public:
    using KeyType = RasterFontSize;

    RasterFont(FT_Face face, uint32_t style, uint32_t size, const RasterFontOptions& options);

    unsigned HashCode() const override { return key.hashCode(); }
    static unsigned KeyHashCode(const KeyType& k) { return k.hashCode(); }
    bool KeyEquals(const KeyType& k) const { return key == k; }

    void setParams(const RasterFontOptions& options);
    FT_Face face() const { return _face; }
    bool isBold() const { return (style & 1) != 0; }

    uint32_t style;
    uint32_t size;
    RasterFontSize key;
    double ascender;
    double descender;
    double leading;

private:
    // Owned by the font's file.
    FT_Face _face;
};

// The bitmap font file of one path made for one point size: the same path
// asked for at another size is another object.
struct RasterFontFileKey {
    const char* path;
    uint32_t size;
};

class RasterFontFile : public adt::HashListItem {
public:
    using KeyType = RasterFontFileKey;

    // Throws adt::Exception "Error loading raster font file:<path>" without
    // content or when FreeType rejects it. The bytes are never read from
    // disk here: the registry supplies them and keeps them alive.
    RasterFontFile(const char* path, adt::MemoryBuffer* content, uint32_t size, uint32_t faceIndex);
    ~RasterFontFile() override;

    unsigned HashCode() const override;
    static unsigned KeyHashCode(const KeyType& k);
    bool KeyEquals(const KeyType& k) const;

    // The font of that style at the file's size; an existing font keeps its
    // first options.
    RasterFont* addFont(uint32_t style, const RasterFontOptions& options);
    // Bitmap fonts keep no glyph caches: nothing to drop.
    void reset() {}
    static void resetItem(adt::HashListItem*) {}

    RasterFreetypeFace face;
    adt::LongString path;
    uint32_t size;
    adt::HashList<RasterFont> fonts;
};

class RasterFontFileList : public adt::HashList<RasterFontFile> {
public:
    // The file object of that path and size, made on first request.
    RasterFontFile* add(const char* path, adt::MemoryBuffer* content, uint32_t size, uint32_t faceIndex);
    void reset() {}
    static void resetItem(adt::HashListItem*) {}
};

// Holds no state; the entry point of the registry.
class RasterFontFaceCache {
public:
    // Null unless fl_pixel_width is 1. Throws when the file does not open.
    RasterFont* getFont(const char* path, adt::MemoryBuffer* content, uint32_t size, uint32_t style,
                        uint32_t faceIndex, const RasterFontOptions& options);
};

extern adt::AutoPtr<RasterFontFileList> rFontFileList;
extern adt::AutoPtr<RasterFontFaceCache> rFontFaceCache;

// Called with clearAggFontCache; bitmap fonts have nothing to clear.
void clearRasterFontCache();

class RasterPaintInfo {
public:
    // Adds the text's width to `width` and the row count of its first drawn
    // glyph bitmap to `height`.
    static void calcTextSize(RasterFont* font, const adt::LongString& text, int& width, int& height);
    // position += the text's width, then result = position.
    static void calcTextWitdh(RasterFont* font, const adt::LongString& text, double& result, double& position,
                              bool);
    // Cuts `text` in place so that it fits `maxWidth` with `ellipsis` after
    // it; false leaves the text unchanged.
    static bool updateForEllipsis(RasterFont* font, char* text, int& length, int capacity, double maxWidth,
                                  const char* ellipsis, int ellipsisLength);
    // True when the face has no character map to select. The text is not
    // examined.
    static bool existUnknownGlyph(RasterFont* font, const char* text, unsigned length);
};

class RasterPainter {
public:
    // Draws `text` with its top-left corner at (x, y), blending onto `surface`.
    static void textOut(SDL_Surface* surface, RasterFont* font, double x, double y, const adt::LongString& text,
                        uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);
};

} // namespace gui
