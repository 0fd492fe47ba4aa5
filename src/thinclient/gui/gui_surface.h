// Image holders of the paint layer: gui::Surface decodes, scales, crops and
// draws one image; gui::CachedImage adds the GL texture it is drawn from on
// screen; gui::standardImageCache keeps the icon images by key and the list
// of live textures that the frame loop ages after every painted frame.
#pragma once

#include <cstdint>

#include "adt/adt_buffer.h"
#include "adt/adt_hash_list.h"
#include "adt/adt_list.h"
#include "adt/adt_rc.h"
#include "common/svg_renderer.h"
#include "thinclient/gui/fltk/gui_sdl_surface.h"
#include "thinclient/gui/gui_image_size.h"

class Fl_Texture;
struct SDL_Rect;

namespace gui {

class Surface {
public:
    Surface() = default;
    Surface(Surface&& other) noexcept;
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    virtual ~Surface();

    // Decodes an image file held in memory; a failed decode leaves an empty
    // image. TIFF data is rewritten in place to its PNG encoding.
    void setImage(adt::MemoryBuffer& data, bool colorKey);
    // Packed rows of width x bytesPerPixel bytes; throws on null pixels or a
    // surface SDL cannot make, keeping the old image.
    void setImageEx(unsigned char* pixels, int width, int height, int bytesPerPixel, const unsigned int* rMask,
                    const unsigned int* gMask, const unsigned int* bMask, const unsigned int* aMask, bool bottomUp);
    void setImage(unsigned char* pixels, int width, int height, int bytesPerPixel, bool bottomUp);
    // An empty pointer changes nothing.
    void setSurface(adt::SharedPtr<SdlSurface> surface);
    void clear();

    int w() const;
    int h() const;
    const adt::SharedPtr<SdlSurface>& surface() const { return _surface; }

    void draw(int x, int y) const;
    void draw(int x, int y, int w, int h) const;
    // The rectangle (srcX, srcY, w, h) of the image at (x, y).
    void draw(int x, int y, int srcX, int srcY, int w, int h) const;

    // 0 when the image became a w x h scaled copy, 1 without an image,
    // otherwise SDL's error code with the image unchanged.
    int scaled(int x, int y, int w, int h);
    // Scales into a w x h box centred on (cx, cy) and drops what falls
    // outside the viewport; cutX, cutY tell how far the kept part moved.
    int scaledWithCut(int cx, int cy, int w, int h, int& cutX, int& cutY);

private:
    void take(adt::SharedPtr<SdlSurface> surface);
    int blitScaled(const SDL_Rect* source, int w, int h, const SDL_Rect* target);

    adt::MemoryBuffer _pixels;
    adt::SharedPtr<SdlSurface> _surface;
};

class CachedImage {
public:
    CachedImage(int width, int height, int offset);
    CachedImage(adt::SharedPtr<SdlSurface> surface, int width, int height, int offset);
    CachedImage(const CachedImage&) = delete;
    CachedImage& operator=(const CachedImage&) = delete;
    ~CachedImage();

    void createTexture();
    void paint(int x, int y);
    // One aging step: a used texture is kept (its count reset), an unused one dropped.
    void updateTexture();
    void deleteTexture();

    int offset = 0;
    int useCount = 0;
    int width = 0;
    int height = 0;
    Surface image;
    Fl_Texture* texture = nullptr;
};

struct StandardImageKey {
    int id = 0;
    ImageDimension dimension = 0;
    bool enabled = true;
    SvgParameters params;

    bool operator==(const StandardImageKey& other) const;
    unsigned hashCode() const;
};

class StandardImageCacheItem : public adt::HashListItem, public CachedImage {
public:
    typedef StandardImageKey KeyType;

    StandardImageCacheItem(const StandardImageKey& key, adt::SharedPtr<SdlSurface> surface, int width, int height,
                           int offset);
    unsigned HashCode() const override;
    static unsigned KeyHashCode(const StandardImageKey& key) { return key.hashCode(); }
    bool KeyEquals(const StandardImageKey& key) const { return key == _key; }
    const StandardImageKey& key() const { return _key; }

private:
    StandardImageKey _key;
};

class StandardImageCache {
public:
    class CacheItem : public adt::ListItem {
    public:
        explicit CacheItem(CachedImage* image) : image(image) {}
        CachedImage* image;
    };

    StandardImageCache() = default;
    StandardImageCache(const StandardImageCache&) = delete;
    StandardImageCache& operator=(const StandardImageCache&) = delete;
    ~StandardImageCache();

    void update();
    void clear();
    // Lists an image whose texture was just made.
    void addTexture(CachedImage* image);
    // Unlists an image (its texture is gone or it is being destroyed).
    void removeTexture(CachedImage* image);

    StandardImageCacheItem* find(const StandardImageKey& key) { return items.FindKey(key); }
    void insert(StandardImageCacheItem* item) { items.Insert(item); }

    adt::HashList<StandardImageCacheItem> items;
    adt::LinkedList<CacheItem> textures;
    int textureCount = 0;
    // The images of the drawn control glyphs (gui::CachedDrawItem), kept
    // until exit: clear() drops only their textures.
    adt::GenericList drawnImages;
};

extern StandardImageCache standardImageCache;

} // namespace gui
