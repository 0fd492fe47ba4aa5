#include "thinclient/gui/gui_surface.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstring>

#include "adt/adt_assert.h"
#include "adt/adt_exception.h"
#include "adt/adt_log.h"
#include "thinclient/gui/fltk/Gl_Texture.h"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/paint_painter.h"
#include "thinclient/gui/global_image_list.h"
#include "thinclient/gui/tools_gif_decoder.h"
#include "thinclient/gui/tools_image_format.h"

namespace gui {

StandardImageCache standardImageCache;

namespace {

bool tiffSilenced = false;

adt::SharedPtr<SdlSurface> wrap(SDL_Surface* s)
{
    return adt::SharedPtr<SdlSurface>(new SdlSurface(s));
}

SDL_Surface* loadTyped(const adt::MemoryBuffer& data, const char* type)
{
    SdlRWOps stream(SDL_RWFromConstMem(data.Data(), data.SizeI()));
    if (!stream.rwops())
        return nullptr;
    return IMG_LoadTyped_RW(stream.rwops(), 0, type);
}

} // namespace

Surface::Surface(Surface&& other) noexcept : _surface(other._surface)
{
    _pixels.MoveFrom(other._pixels);
}

Surface::~Surface() = default;

void Surface::take(adt::SharedPtr<SdlSurface> surface)
{
    _surface = std::move(surface);
    _pixels.Clear();
}

void Surface::setImage(adt::MemoryBuffer& data, bool colorKey)
{
    clear();
    const int format = tools::determineImageFormat(data, nullptr);
    // A GIF the header check cannot vouch for still decodes, by a reader
    // that keeps the pixel limit itself.
    if (format == tools::GIF) {
        _surface = wrap(tools::decodeGif(data.Data(), data.Size()));
        return;
    }
    if (!tools::imageHeaderAcceptable(data, format))
        return;
    switch (format) {
    case tools::BMP: {
        SdlRWOps stream(SDL_RWFromConstMem(data.Data(), data.SizeI()));
        SDL_Surface* s = stream.rwops() ? SDL_LoadBMP_RW(stream.rwops(), 0) : nullptr;
        if (colorKey && s && s->w > 0 && s->h > 0 && s->format->BytesPerPixel <= 2) {
            const Uint32 key = s->format->BytesPerPixel == 1 ? *static_cast<const Uint8*>(s->pixels)
                                                             : *static_cast<const Uint16*>(s->pixels);
            SDL_SetColorKey(s, SDL_TRUE, key);
        }
        _surface = wrap(s);
        break;
    }
    case tools::ICO:
        _surface = decodeIconSurface(data, _pixels, -1);
        break;
    case tools::WMF:
    case tools::EMF:
        break;
    case tools::JPEG:
        _surface = wrap(loadTyped(data, "JPG"));
        break;
    case tools::PNG:
        _surface = wrap(loadTyped(data, "PNG"));
        break;
    case tools::TIFF: {
        if (!tiffSilenced) {
            tools::silenceTiffErrors();
            tiffSilenced = true;
        }
        adt::SharedPtr<SdlSurface> s;
        if (!tools::replaceTiffWithPngAndCreateSurface(data, s))
            adt::WriteLog(adt::LogError, "Ошибка загрузки Tiff");
        _surface = s;
        break;
    }
    default: {
        // SDL2_image's reader of GIMP's XCF working files takes its sizes
        // from the file unchecked and corrupts memory on broken ones; no
        // server sends pictures in that format.
        SdlRWOps stream(SDL_RWFromConstMem(data.Data(), data.SizeI()));
        if (!stream.rwops() || IMG_isXCF(stream.rwops()))
            break;
        if (!tools::detectedImageAcceptable(data.Data(), data.Size()))
            break;
        _surface = wrap(loadTyped(data, nullptr));
        break;
    }
    }
}

void Surface::setImageEx(unsigned char* pixels, int width, int height, int bytesPerPixel, const unsigned int* rMask,
                         const unsigned int* gMask, const unsigned int* bMask, const unsigned int* aMask,
                         bool bottomUp)
{
    if (!pixels)
        throw adt::Exception("The pixel data is empty! ");
    Uint32 r, g, b, a;
    if (rMask && gMask && bMask && aMask) {
        r = *rMask;
        g = *gMask;
        b = *bMask;
        a = *aMask;
    } else if (bytesPerPixel * 8 == 32) {
        r = 0x0000FF00;
        g = 0x00FF0000;
        b = 0xFF000000;
        a = 0x000000FF;
    } else {
        r = 0x000000FF;
        g = 0x0000FF00;
        b = 0x00FF0000;
        a = 0;
    }
    SDL_Surface* sdlSurface = SDL_CreateRGBSurface(0, width, height, bytesPerPixel * 8, r, g, b, a);
    if (!sdlSurface)
        throw adt::Exception((std::string("The surface isn't created: ") + SDL_GetError()).c_str());
    const int h = height;
    const size_t mPitch = size_t(width) * bytesPerPixel;
    size_t appBytes = 4 - mPitch % 4;
    if (appBytes == 4)
        appBytes = 0;
    adt::MemoryBuffer rows;
    rows.SetSize(h * (mPitch + appBytes));
    uint8_t* out = rows.Data();
    for (int row = 0; row < h; ++row) {
        const int from = bottomUp ? h - 1 - row : row;
        std::memcpy(out, pixels + mPitch * from, mPitch);
        std::memset(out + mPitch, 0, appBytes);
        out += mPitch + appBytes;
    }
    const size_t sizePixelBytes = size_t(out - rows.Data());
    ADT_ASSERT_TEXT(sizePixelBytes == h * (mPitch + appBytes), "sizePixelBytes == h * (mPitch + appBytes)");
    const bool pitchMatches = static_cast<Uint64>(sdlSurface->h) * sdlSurface->pitch == h * (mPitch + appBytes);
    ADT_ASSERT_TEXT(pitchMatches,
                    "static_cast<Uint64>(sdlSurface->h) * sdlSurface->pitch == h * (mPitch + appBytes)");
    if (pitchMatches)
        std::memcpy(sdlSurface->pixels, rows.Data(), sizePixelBytes);
    take(wrap(sdlSurface));
}

void Surface::setImage(unsigned char* pixels, int width, int height, int bytesPerPixel, bool bottomUp)
{
    setImageEx(pixels, width, height, bytesPerPixel, nullptr, nullptr, nullptr, nullptr, bottomUp);
}

void Surface::setSurface(adt::SharedPtr<SdlSurface> surface)
{
    if (!surface)
        return;
    take(std::move(surface));
}

void Surface::clear()
{
    take({});
}

int Surface::w() const
{
    return _surface && _surface->surface() ? _surface->surface()->w : 0;
}

int Surface::h() const
{
    return _surface && _surface->surface() ? _surface->surface()->h : 0;
}

void Surface::draw(int x, int y) const
{
    if (_surface && _surface->surface())
        paint::draw->image(_surface, x, y, 0);
}

void Surface::draw(int x, int y, int w, int h) const
{
    if (_surface && _surface->surface())
        paint::draw->image(_surface, x, y, w, h);
}

void Surface::draw(int x, int y, int srcX, int srcY, int w, int h) const
{
    if (!_surface || !_surface->surface())
        return;
    SDL_Surface* part = SDL_CreateRGBSurface(0, w, h, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
    if (!part)
        return;
    SDL_Rect source{srcX, srcY, w, h};
    SDL_UpperBlit(_surface->surface(), &source, part, nullptr);
    paint::draw->image(wrap(part), x, y, w, h);
}

int Surface::blitScaled(const SDL_Rect* source, int w, int h, const SDL_Rect* target)
{
    SDL_Surface* image = _surface->surface();
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    SDL_GetSurfaceBlendMode(image, &mode);
    SDL_Surface* from = image;
    SDL_Surface* converted = nullptr;
    if (image->format->BitsPerPixel <= 8) {
        SDL_PixelFormat* argb = SDL_AllocFormat(SDL_PIXELFORMAT_ARGB8888);
        converted = argb ? SDL_ConvertSurface(image, argb, 0) : nullptr;
        SDL_FreeFormat(argb);
        if (!converted)
            return -1;
        from = converted;
    }
    SDL_Surface* result = SDL_CreateRGBSurface(0, w, h, from->format->BitsPerPixel, from->format->Rmask,
                                               from->format->Gmask, from->format->Bmask, from->format->Amask);
    int status = -1;
    if (result) {
        SDL_SetSurfaceBlendMode(from, SDL_BLENDMODE_NONE);
        SDL_Rect dst = *target;
        status = SDL_UpperBlitScaled(from, source, result, &dst);
    }
    if (converted)
        SDL_FreeSurface(converted);
    SDL_SetSurfaceBlendMode(image, mode);
    if (status != 0) {
        if (result)
            SDL_FreeSurface(result);
        return status;
    }
    SDL_SetSurfaceBlendMode(result, mode);
    take(wrap(result));
    return 0;
}

int Surface::scaled(int x, int y, int w, int h)
{
    if (!_surface || !_surface->surface())
        return 1;
    const SDL_Rect target{x, y, w, h};
    return blitScaled(nullptr, w, h, &target);
}

int Surface::scaledWithCut(int cx, int cy, int w, int h, int& cutX, int& cutY)
{
    cutX = cutY = 0;
    if (!_surface || !_surface->surface() || w <= 0 || h <= 0)
        return 1;
    SDL_Rect d{0, 0, w, h};
    SDL_Rect s{0, 0, _surface->surface()->w, _surface->surface()->h};
    const int viewW = viewport_w();
    const int viewH = viewport_h();
    if (w > viewW) {
        const double half = w * 0.5 + 0.5;
        const double left = cx - half;
        const double right = cx + half;
        const double ratio = double(s.w) / d.w;
        if (left < 0) {
            d.x = int(d.x - left);
            s.x = int(s.x - left * ratio);
        }
        if (right > viewW) {
            const double over = right - viewW;
            d.w = int(d.w - over);
            s.w -= int(ratio * over + 0.5);
            cutX = -int(over * 0.5 + 0.5);
        }
    }
    if (h > viewH) {
        const double half = h * 0.5 + 0.5;
        const int top = int(cy - half);
        const int bottom = int(half + cy);
        const double ratio = double(s.h) / d.h;
        if (top < 0) {
            d.y -= top;
            s.y = int(s.y - top * ratio);
        }
        if (bottom > viewH) {
            const int over = bottom - viewH;
            d.h -= over;
            s.h -= int(ratio * over + 0.5);
            cutY = -int(over * 0.5 + 0.5);
        }
    }
    if (d.w < 0 || d.h < 0)
        return 1;
    return blitScaled(&s, d.w, d.h, &d);
}

CachedImage::CachedImage(int width, int height, int offset) : offset(offset), width(width), height(height) {}

CachedImage::CachedImage(adt::SharedPtr<SdlSurface> surface, int width, int height, int offset)
    : CachedImage(width, height, offset)
{
    image.setSurface(std::move(surface));
}

CachedImage::~CachedImage()
{
    // A listed image unlists itself, so the cache never ages a destroyed image.
    if (texture)
        standardImageCache.removeTexture(this);
    deleteTexture();
}

void CachedImage::deleteTexture()
{
    delete texture;
    texture = nullptr;
}

void CachedImage::createTexture()
{
    if (texture || !image.surface() || !image.surface()->surface())
        return;
    texture = Fl_Texture::create();
    texture->createFrom(image.surface());
    standardImageCache.addTexture(this);
}

void CachedImage::paint(int x, int y)
{
    x += offset;
    y += offset;
    if (paint::draw->onScreen) {
        createTexture();
        if (texture) {
            ++useCount;
            texture->draw(x * fl_pixel_width, y * fl_pixel_width, width, height);
        }
    } else if (image.surface() && image.surface()->surface()) {
        paint::draw->unscaled_image(image.surface(), x, y);
    }
}

void CachedImage::updateTexture()
{
    if (useCount != 0)
        useCount = 0;
    else
        deleteTexture();
}

bool StandardImageKey::operator==(const StandardImageKey& other) const
{
    return id == other.id && dimension == other.dimension && enabled == other.enabled &&
           params.color == other.params.color && params.hover_color == other.params.hover_color &&
           params.push_color == other.params.push_color && params.focus_color == other.params.focus_color &&
           params.state == other.params.state && params.set == other.params.set;
}

unsigned StandardImageKey::hashCode() const
{
    uint32_t h = uint32_t(id) * 2654435761u;
    const uint32_t parts[] = {uint32_t(dimension), uint32_t(enabled), params.color, params.hover_color,
                              params.push_color, params.focus_color,
                              uint32_t(params.state) | (uint32_t(params.set) << 8)};
    for (uint32_t p : parts)
        h = (h ^ p) * 16777619u + (h >> 15);
    return h;
}

StandardImageCacheItem::StandardImageCacheItem(const StandardImageKey& key, adt::SharedPtr<SdlSurface> surface,
                                               int width, int height, int offset)
    : CachedImage(std::move(surface), width, height, offset), _key(key)
{
}

unsigned StandardImageCacheItem::HashCode() const
{
    return _key.hashCode();
}

StandardImageCache::~StandardImageCache()
{
    // Listed glyph images unlist themselves while the texture list still stands.
    drawnImages.Clear();
    for (CacheItem* entry = textures.Head(); entry; entry = adt::LinkedList<CacheItem>::Next(entry))
        entry->image->deleteTexture();
    textures.Clear();
    items.Clear();
}

void StandardImageCache::addTexture(CachedImage* image)
{
    textures.PushBack(new CacheItem(image));
}

void StandardImageCache::removeTexture(CachedImage* image)
{
    for (CacheItem* entry = textures.Head(); entry; entry = adt::LinkedList<CacheItem>::Next(entry)) {
        if (entry->image == image) {
            textures.DeleteItem(entry);
            return;
        }
    }
}

void StandardImageCache::update()
{
    textureCount = 0;
    CacheItem* entry = textures.Head();
    while (entry) {
        CacheItem* next = adt::LinkedList<CacheItem>::Next(entry);
        entry->image->updateTexture();
        if (entry->image->texture)
            ++textureCount;
        else
            textures.DeleteItem(entry);
        entry = next;
    }
}

void StandardImageCache::clear()
{
    textureCount = 0;
    for (CacheItem* entry = textures.Head(); entry; entry = adt::LinkedList<CacheItem>::Next(entry))
        entry->image->deleteTexture();
    textures.Clear();
    items.Clear();
    damage_viewport();
}

} // namespace gui
