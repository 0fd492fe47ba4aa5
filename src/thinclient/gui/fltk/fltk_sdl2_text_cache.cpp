#include "thinclient/gui/fltk/fltk_sdl2_text_cache.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <SDL_surface.h>

#include "adt/adt_assert.h"
#include "adt/adt_buffer.h"
#include "adt/adt_hash.h"
#include "adt/adt_services.h"
#include "thinclient/gui/fltk/Gl_Texture.h"
#include "thinclient/gui/fltk/fltk_sdl2.h"

FontTextureCache textureCache;
SchemeFontCache schemeFontCache;
ScanlineFontCache scanlineFontCache;
adt::HashTable<ScalableFontTextureTraits> scalableTextureCache;

int FontTextureCache::_textureCount = 0;

namespace {

constexpr int MaxTextureEntries = 8000;
constexpr int MaxSchemeEntries = 8000;
constexpr int MaxScanlineEntries = 4000;
constexpr int MaxTextTextures = 800;
// The registry's draw offset of every cached text.
constexpr int DrawOffset = 1;
// Text surfaces may be up to this many times the largest screen edge.
constexpr int SurfaceSizeFactor = 4;

unsigned rotl3(unsigned h)
{
    return (h << 3) | (h >> 29);
}

adt::SharedPtr<gui::SdlSurface> holdSurface(SDL_Surface* surface)
{
    if (!surface)
        return {};
    return adt::SharedPtr<gui::SdlSurface>(new gui::SdlSurface(surface));
}

SDL_Surface* surfaceOf(const adt::SharedPtr<gui::SdlSurface>& holder)
{
    return holder ? holder->surface() : nullptr;
}

// The four bounds that open AGG's serialised scanline storage.
struct CoverageBounds {
    int32_t minX, minY, maxX, maxY;
};

CoverageBounds readBounds(const uint8_t* data)
{
    int32_t v[4];
    for (int i = 0; i < 4; ++i) {
        const uint8_t* p = data + 4 * i;
        v[i] = int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
    }
    return {v[0], v[1], v[2], v[3]};
}

// Looks the key up, or builds, inserts and returns a new entry; either way
// the entry becomes the most recently used.
template <class Entry, class Node, class Key, class Make>
Entry* lookUp(adt::HashList<Entry>& items, adt::LinkedList<Node>& lru, const Key& key, Make make)
{
    if (Entry* found = items.FindKey(key)) {
        lru.MoveToBack(found->lruNode);
        return found;
    }
    Entry* entry = make();
    Node* node = new Node(entry);
    entry->lruNode = node;
    items.Insert(entry);
    lru.PushBack(node);
    return entry;
}

// Destroys the least recently used entries beyond limit.
template <class Entry, class Node>
void evictBeyond(adt::HashList<Entry>& items, adt::LinkedList<Node>& lru, int limit)
{
    while (items.Count() > limit) {
        Node* node = lru.PopFront();
        ADT_ASSERT(node);
        delete items.UnlinkKey(*node->item);
        delete node;
    }
}

} // namespace

FontCacheItem::FontCacheItem(const adt::LongString& text_, Font* font_, uint32_t color_)
    : text(text_), font(font_), color(color_)
{
}

SDL_Color FontCacheItem::sdlColor() const
{
    return SDL_Color{uint8_t(color), uint8_t(color >> 8), uint8_t(color >> 16), uint8_t(color >> 24)};
}

unsigned FontCacheItem::HashCode() const
{
    unsigned h = adt::StringHashCode(text.c_str());
    h = rotl3(h) ^ color;
    h = rotl3(h) ^ unsigned(reinterpret_cast<uintptr_t>(font));
    return h;
}

bool FontCacheItem::keyEquals(const FontCacheItem& other) const
{
    return font == other.font && color == other.color && text.Length() == other.text.Length() &&
           std::memcmp(text.c_str(), other.text.c_str(), size_t(text.Length())) == 0;
}

FontTexture::FontTexture(const FontCacheItem& key, double scale_) : FontCacheItem(key), scale(scale_)
{
    SDL_Surface* rendered = paint::toolkitTextServices().createSurface(font, text, sdlColor(), DrawOffset, scale,
                                                                      false, SurfaceSizeFactor, 0);
    surface = holdSurface(rendered);
    width = rendered ? rendered->w : 0;
    height = rendered ? rendered->h : 0;
}

FontTexture::~FontTexture()
{
    releaseTexture();
}

void FontTexture::createTexture()
{
    if (texture || !surfaceOf(surface))
        return;
    texture = adt::UniquePtr<Fl_Texture>(Fl_Texture::create());
    texture->createFrom(surface);
    ++FontTextureCache::_textureCount;
}

void FontTexture::releaseTexture()
{
    if (!texture)
        return;
    texture.free();
    --FontTextureCache::_textureCount;
}

void FontTexture::draw(int x, int y, int angle)
{
    if (!surfaceOf(surface))
        return;
    createTexture();
    texture->draw(x, y, angle);
}

FontTexture* FontTextureCache::getTexture(const FontCacheItem& key, double scale)
{
    if (!items)
        items = adt::makeUnique<adt::HashList<FontTexture>>();
    if (!lru)
        lru = adt::makeUnique<adt::LinkedList<TextureItem>>();
    return lookUp(*items, *lru, key, [&] { return new FontTexture(key, scale); });
}

void FontTextureCache::update()
{
    if (!items || !lru)
        return;
    evictBeyond(*items, *lru, MaxTextureEntries);
    if (_textureCount <= MaxTextTextures)
        return;
    // The most recently drawn 800 keep their textures; behind them textures
    // go until the count is back at the bound. Textures of the per-scale
    // caches count too but are not released here, so one walk is all there
    // is to do.
    int position = 0;
    for (TextureItem* node = lru->Head(); node && _textureCount > MaxTextTextures;
         node = adt::LinkedList<TextureItem>::Next(node)) {
        if (position++ < MaxTextTextures)
            continue;
        node->item->releaseTexture();
    }
}

void FontTextureCache::clear()
{
    if (lru)
        lru->Clear();
    if (items)
        items->Clear();
}

SchemeFontItem::SchemeFontItem(const adt::LongString& text_, Font* font_, uint32_t color_, double horizontalScale_,
                               double scale_, uint32_t extraFlags_)
    : FontCacheItem(text_, font_, color_), horizontalScale(horizontalScale_), scale(scale_), extraFlags(extraFlags_)
{
}

void SchemeFontItem::render()
{
    // The outline font is preferred so that a scaled diagram text keeps its
    // shape; a bitmap font only draws at its own size.
    SDL_Surface* rendered = paint::toolkitTextServices().createSurface(font, text, sdlColor(), DrawOffset, scale,
                                                                      true, SurfaceSizeFactor, extraFlags);
    surface = holdSurface(rendered);
    width = rendered ? rendered->w : 0;
    height = rendered ? rendered->h : 0;
}

unsigned SchemeFontItem::HashCode() const
{
    unsigned h = FontCacheItem::HashCode();
    h = rotl3(h) ^ adt::DoubleHashCode(horizontalScale);
    h = rotl3(h) ^ extraFlags;
    return h;
}

bool SchemeFontItem::KeyEquals(const SchemeFontItem& key) const
{
    return keyEquals(key) && horizontalScale == key.horizontalScale && scale == key.scale &&
           extraFlags == key.extraFlags;
}

SchemeFontItem* SchemeFontCache::getTexture(const SchemeFontItem& key)
{
    return lookUp(items, lru, key, [&] {
        auto* entry = new SchemeFontItem(key);
        entry->render();
        return entry;
    });
}

void SchemeFontCache::update()
{
    evictBeyond(items, lru, MaxSchemeEntries);
}

void SchemeFontCache::clear()
{
    lru.Clear();
    items.Clear();
}

ScanlineFontItem::ScanlineFontItem(const adt::LongString& text_, Font* font_, uint32_t color_,
                                   double horizontalScale_, int angle_)
    : FontCacheItem(text_, font_, color_), horizontalScale(horizontalScale_), angle(angle_)
{
}

void ScanlineFontItem::render()
{
    // One buffer serves every text: it only grows to the largest coverage.
    static adt::MemoryBuffer _covers;
    width = height = -1;
    surface = nullptr;
    const paint::ToolkitTextServices& services = paint::toolkitTextServices();
    if (!services.rasterizeText(font, text.c_str(), text.Length(), double(angle), _covers) || _covers.Size() < 16)
        return;
    const CoverageBounds bounds = readBounds(_covers.Data());
    if (bounds.maxX < bounds.minX || bounds.maxY < bounds.minY)
        return;
    const int limit = gui::maxFontSurfaceSize(SurfaceSizeFactor);
    left = bounds.minX;
    top = bounds.minY;
    width = std::min(int(int64_t(bounds.maxX) - bounds.minX + 2), limit);
    height = std::min(int(int64_t(bounds.maxY) - bounds.minY + 2), limit);
    SDL_Surface* pixels =
        SDL_CreateRGBSurface(0, width, height + 1, 32, 0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u);
    if (!pixels)
        return;
    SDL_FillRect(pixels, nullptr, SDL_MapRGBA(pixels->format, 255, 255, 255, 0));
    const SDL_Color c = sdlColor();
    services.paintCoverage(pixels, _covers.Data(), unsigned(_covers.Size()), -left, -top, c.r, c.g, c.b, c.a);
    surface = holdSurface(pixels);
}

unsigned ScanlineFontItem::HashCode() const
{
    unsigned h = FontCacheItem::HashCode();
    h = rotl3(h) ^ adt::DoubleHashCode(horizontalScale);
    h = rotl3(h) ^ unsigned(angle);
    return h;
}

bool ScanlineFontItem::KeyEquals(const ScanlineFontItem& key) const
{
    return keyEquals(key) && horizontalScale == key.horizontalScale && angle == key.angle;
}

void ScanlineFontItem::paint(gui::SdlSurface& target, int x, int y)
{
    SDL_Surface* source = surfaceOf(surface);
    if (width < 0 || !source || !target.surface())
        return;
    SDL_Rect from{0, 0, width, height};
    SDL_Rect to{x + left, y + top, width, height};
    SDL_BlitSurface(source, &from, target.surface(), &to);
}

ScanlineFontItem* ScanlineFontCache::item(const ScanlineFontItem& key)
{
    return lookUp(items, lru, key, [&] {
        auto* entry = new ScanlineFontItem(key);
        entry->render();
        return entry;
    });
}

void ScanlineFontCache::update()
{
    evictBeyond(items, lru, MaxScanlineEntries);
}

void ScanlineFontCache::clear()
{
    lru.Clear();
    items.Clear();
}

unsigned ScalableFontTextureTraits::HashCode(const double& scale)
{
    return adt::DoubleHashCode(scale);
}

namespace {

ScalableFontTextureEntry& scaleEntry(double scale)
{
    if (adt::OwnedPtr<ScalableFontTextureEntry>* found = scalableTextureCache.FindKey(scale))
        return **found;
    scalableTextureCache.Insert(adt::OwnedPtr<ScalableFontTextureEntry>(new ScalableFontTextureEntry(scale)));
    return **scalableTextureCache.FindKey(scale);
}

} // namespace

namespace gui {

FontTexture* getScalableTexture(const FontCacheItem& key, const double& scale)
{
    ScalableFontTextureEntry& entry = scaleEntry(scale);
    if (!entry.textureCache)
        entry.textureCache = adt::makeUnique<FontTextureCache>();
    return entry.textureCache->getTexture(key, scale);
}

SchemeFontItem* getScalableSchemeTexture(const SchemeFontItem& key, const double& scale)
{
    ADT_ASSERT_TEXT(std::abs(key.scale - scale) < 1e-12, "abs(key.scale() - scale) < 1e-12");
    ScalableFontTextureEntry& entry = scaleEntry(scale);
    if (!entry.schemeCache)
        entry.schemeCache = adt::makeUnique<SchemeFontCache>();
    return entry.schemeCache->getTexture(key);
}

} // namespace gui

namespace paint {

namespace {

adt::ServiceSlot<ToolkitTextServices> textRendering;

} // namespace

SDL_Surface* ToolkitTextServices::noSurface(Font*, const adt::LongString&, const SDL_Color&, int, double, bool, int,
                                            unsigned)
{
    return nullptr;
}

bool ToolkitTextServices::noCoverage(Font*, const char*, int, double, adt::MemoryBuffer&)
{
    return false;
}

void ToolkitTextServices::noPainting(SDL_Surface*, const uint8_t*, unsigned, int, int, uint8_t, uint8_t, uint8_t,
                                     uint8_t)
{
}

const ToolkitTextServices* installToolkitTextServices(const ToolkitTextServices* services)
{
    return textRendering.install(services);
}

const ToolkitTextServices& toolkitTextServices()
{
    return textRendering.get();
}

} // namespace paint
