// Text is never drawn glyph by glyph on screen: each distinct text in a font
// and colour is rendered once by the paint layer's font into an SDL surface,
// kept here, turned into a GL texture on its first draw and then drawn as one
// quad. The caches hold the toolkit's texts (textureCache and one cache per
// other font scale), the diagram engine's text surfaces (schemeFontCache) and
// its turned or stretched texts as coloured coverage (scanlineFontCache).
// Every cache is bounded: the frame step ages it after each painted frame.
// GUI thread only.
#pragma once

#include <cstdint>

#include <SDL_pixels.h>

#include "adt/adt_hash_list.h"
#include "adt/adt_hash_table.h"
#include "adt/adt_list.h"
#include "adt/adt_rc.h"
#include "adt/adt_string.h"
#include "thinclient/gui/fltk/gui_sdl_surface.h"

class Font;
class Fl_Texture;
struct SDL_Surface;

namespace adt {
class MemoryBuffer;
}

// The key of a text: the text, the font object (by identity: two fonts of
// the same description are different keys) and the colour with its alpha.
class FontCacheItem : public adt::HashListItem {
public:
    using KeyType = FontCacheItem;

    FontCacheItem() = default;
    FontCacheItem(const adt::LongString& text, Font* font, uint32_t color);

    // The colour word of an SDL_Color's bytes in memory order.
    static uint32_t packColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
    {
        return uint32_t(red) | uint32_t(green) << 8 | uint32_t(blue) << 16 | uint32_t(alpha) << 24;
    }
    SDL_Color sdlColor() const;

    unsigned HashCode() const override;
    bool keyEquals(const FontCacheItem& other) const;

    static unsigned KeyHashCode(const FontCacheItem& key) { return key.HashCode(); }
    bool KeyEquals(const FontCacheItem& key) const { return keyEquals(key); }

    adt::LongString text;
    Font* font = nullptr;
    uint32_t color = 0;
};

// A text of the toolkit: its surface lives as long as the entry (the
// off-screen painter copies texts from it), its GL texture only while aging
// leaves it.
class FontTexture : public FontCacheItem {
public:
    // Renders the key's text at scale.
    FontTexture(const FontCacheItem& key, double scale);
    ~FontTexture() override;
    FontTexture(const FontTexture&) = delete;
    FontTexture& operator=(const FontTexture&) = delete;

    // The text with its top-left corner at (x, y) in device pixels, turned
    // as Gl_Texture::draw(x, y, angle) turns; makes the texture first when
    // there is none. Nothing for a text that rendered to no surface.
    void draw(int x, int y, int angle);
    void createTexture();
    // Frees the GL texture; the surface stays for the next draw.
    void releaseTexture();

    adt::ListItem* lruNode = nullptr;
    adt::SharedPtr<gui::SdlSurface> surface;
    adt::UniquePtr<Fl_Texture> texture;
    double scale = 1.0;
    int width = 0;
    int height = 0;
};

class FontTextureCache {
public:
    struct TextureItem : adt::ListItem {
        explicit TextureItem(FontTexture* texture) : item(texture) {}
        FontTexture* item;
    };

    FontTextureCache() = default;
    FontTextureCache(const FontTextureCache&) = delete;
    FontTextureCache& operator=(const FontTextureCache&) = delete;

    // Never null; valid until aging evicts the entry or the cache is cleared.
    FontTexture* getTexture(const FontCacheItem& key, double scale);
    // Evicts the least recently drawn texts beyond 8,000, then frees the GL
    // textures of entries behind the 800 most recently drawn while more than
    // 800 text textures exist.
    void update();
    void clear();
    int count() const { return items ? items->Count() : 0; }

    // Made on first use.
    adt::UniquePtr<adt::HashList<FontTexture>> items;
    // Front: least recently drawn; back: most recently drawn. Its nodes
    // point at the entries the hash list owns.
    adt::UniquePtr<adt::LinkedList<TextureItem>> lru;

    // GL text textures alive in all text texture caches.
    static int _textureCount;
};

// A text surface of the diagram engine; the horizontal scale and the font's
// extra flags belong to the key.
class SchemeFontItem : public FontCacheItem {
public:
    using KeyType = SchemeFontItem;

    // A key: nothing is rendered until render().
    SchemeFontItem(const adt::LongString& text, Font* font, uint32_t color, double horizontalScale, double scale,
                   uint32_t extraFlags);
    SchemeFontItem(const SchemeFontItem&) = default;
    SchemeFontItem& operator=(const SchemeFontItem&) = delete;

    void render();

    unsigned HashCode() const override;
    static unsigned KeyHashCode(const SchemeFontItem& key) { return key.HashCode(); }
    bool KeyEquals(const SchemeFontItem& key) const;

    adt::ListItem* lruNode = nullptr;
    adt::SharedPtr<gui::SdlSurface> surface;
    int width = 0;
    int height = 0;
    double horizontalScale = 1.0;
    double scale = 1.0;
    uint32_t extraFlags = 0;
};

class SchemeFontCache {
public:
    struct TextureItem : adt::ListItem {
        explicit TextureItem(SchemeFontItem* texture) : item(texture) {}
        SchemeFontItem* item;
    };

    SchemeFontCache() = default;
    SchemeFontCache(const SchemeFontCache&) = delete;
    SchemeFontCache& operator=(const SchemeFontCache&) = delete;

    SchemeFontItem* getTexture(const SchemeFontItem& key);
    // Evicts the least recently used beyond 8,000.
    void update();
    void clear();
    int count() const { return items.Count(); }

    adt::HashList<SchemeFontItem> items;
    adt::LinkedList<TextureItem> lru;
};

// A turned or stretched diagram text as coverage coloured into a surface.
class ScanlineFontItem : public FontCacheItem {
public:
    using KeyType = ScanlineFontItem;

    // A key: nothing is rasterised until render().
    ScanlineFontItem(const adt::LongString& text, Font* font, uint32_t color, double horizontalScale, int angle);
    ScanlineFontItem(const ScanlineFontItem&) = default;
    ScanlineFontItem& operator=(const ScanlineFontItem&) = delete;

    void render();

    unsigned HashCode() const override;
    static unsigned KeyHashCode(const ScanlineFontItem& key) { return key.HashCode(); }
    bool KeyEquals(const ScanlineFontItem& key) const;

    // Blits the coverage with its top-left at (x + left, y + top); nothing
    // when the text had no coverage.
    void paint(gui::SdlSurface& target, int x, int y);

    adt::ListItem* lruNode = nullptr;
    // -1 when the text produced no coverage.
    int width = -1;
    int height = -1;
    // The coverage's top-left corner relative to the pen position.
    int left = 0;
    int top = 0;
    double horizontalScale = 1.0;
    int angle = 0;
    adt::SharedPtr<gui::SdlSurface> surface;
};

class ScanlineFontCache {
public:
    struct ScanlineItem : adt::ListItem {
        explicit ScanlineItem(ScanlineFontItem* scanline) : item(scanline) {}
        ScanlineFontItem* item;
    };

    ScanlineFontCache() = default;
    ScanlineFontCache(const ScanlineFontCache&) = delete;
    ScanlineFontCache& operator=(const ScanlineFontCache&) = delete;

    ScanlineFontItem* item(const ScanlineFontItem& key);
    // Evicts the least recently used beyond 4,000.
    void update();
    void clear();
    int count() const { return items.Count(); }

    adt::HashList<ScanlineFontItem> items;
    adt::LinkedList<ScanlineItem> lru;
};

// The caches of one font scale other than 1; made on first use, never aged.
class ScalableFontTextureEntry : public adt::RcObject {
public:
    explicit ScalableFontTextureEntry(double s) : scale(s) {}

    double scale;
    adt::UniquePtr<FontTextureCache> textureCache;
    adt::UniquePtr<SchemeFontCache> schemeCache;
};

struct ScalableFontTextureTraits {
    using ItemType = adt::OwnedPtr<ScalableFontTextureEntry>;
    using KeyType = double;
    static unsigned HashCode(const double& scale);
    static double GetKey(const ItemType& entry) { return entry->scale; }
    static bool EqualKeys(double a, double b) { return a == b; }
};

extern FontTextureCache textureCache;
extern SchemeFontCache schemeFontCache;
extern ScanlineFontCache scanlineFontCache;
extern adt::HashTable<ScalableFontTextureTraits> scalableTextureCache;

namespace gui {

// The text of the toolkit's cache for that font scale.
FontTexture* getScalableTexture(const FontCacheItem& key, const double& scale);
// The diagram text of the cache for that font scale; the key must carry the
// same scale.
SchemeFontItem* getScalableSchemeTexture(const SchemeFontItem& key, const double& scale);

} // namespace gui

namespace paint {

// What the text caches use of the paint layer's fonts and canvas. Until the
// paint layer installs its operations no text renders: every text is cached
// without a surface and draws nothing.
struct ToolkitTextServices {
    // Font::createSurface: a new 32-bit ARGB surface, one row taller than the
    // text, holding the text in the colour on a transparent background, or
    // null. The caller owns it.
    SDL_Surface* (*createSurface)(Font* font, const adt::LongString& text, const SDL_Color& color, int drawOffset,
                                  double scale, bool preferOutline, int factor, unsigned flags) = noSurface;
    // The coverage of the text in the outline font behind font, turned by
    // angle degrees, serialised into covers in the layout of AGG's 8-bit
    // scanline storage. False, covers untouched, when the font has no
    // outline font or the text covers no pixel.
    bool (*rasterizeText)(Font* font, const char* text, int length, double angle,
                          adt::MemoryBuffer& covers) = noCoverage;
    // Blends serialised coverage into the 32-bit surface's pixels, moved by
    // (dx, dy), in one colour.
    void (*paintCoverage)(SDL_Surface* target, const uint8_t* covers, unsigned size, int dx, int dy, uint8_t red,
                          uint8_t green, uint8_t blue, uint8_t alpha) = noPainting;

    static SDL_Surface* noSurface(Font* font, const adt::LongString& text, const SDL_Color& color, int drawOffset,
                                  double scale, bool preferOutline, int factor, unsigned flags);
    static bool noCoverage(Font* font, const char* text, int length, double angle, adt::MemoryBuffer& covers);
    static void noPainting(SDL_Surface* target, const uint8_t* covers, unsigned size, int dx, int dy, uint8_t red,
                           uint8_t green, uint8_t blue, uint8_t alpha);
};

// Installs the paint layer's table, which must stay alive while installed;
// null puts the defaults back. Answers the table installed before (null for
// the defaults).
const ToolkitTextServices* installToolkitTextServices(const ToolkitTextServices* services);
// The table in force.
const ToolkitTextServices& toolkitTextServices();

} // namespace paint
