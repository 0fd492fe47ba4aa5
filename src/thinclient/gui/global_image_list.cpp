#include "thinclient/gui/global_image_list.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "adt/adt_buffer.h"
#include "adt/adt_exception.h"
#include "adt/adt_log.h"
#include "adt/adt_tagged_reader.h"
#include "adt/adt_tagged_writer.h"
#include "thinclient/core/images_for_load.h"
#include "thinclient/core/request_task_catalogue.h"
#include "thinclient/core/tools_services.h"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/paint_painter.h"
#include "thinclient/net/server_connection.h"
#include "adt/adt_string_buffer.h"
#include "common/svg_renderer.h"
#include "thinclient/gui/fltk/paint_services.h"
#include "thinclient/gui/gui_surface.h"
#include "thinclient/gui/tools_image_format.h"

namespace {

// ICO data is outside data (icon files, server replies): every read below is
// bounded by the data's size, sums are 64-bit, and an entry whose image does
// not lie inside the data, or whose bitmap is shorter than its rows, counts
// as absent.
uint16_t read16(const unsigned char* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}

uint32_t read32(const unsigned char* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

constexpr size_t headerSize = 6;
constexpr size_t entrySize = 16;
constexpr size_t bmpHeaderSize = 40;

unsigned entryCount(const IconDef& def)
{
    return read16(def.icoData + 4);
}

ICONDIRENTRY readEntry(const IconDef& def, unsigned i)
{
    const unsigned char* p = def.icoData + headerSize + entrySize * i;
    ICONDIRENTRY e;
    e.bWidth = p[0];
    e.bHeight = p[1];
    e.bColorCount = p[2];
    e.bReserved = p[3];
    e.wPlanes = read16(p + 4);
    e.wBitCount = read16(p + 6);
    e.dwBytesInRes = read32(p + 8);
    e.dwImageOffset = read32(p + 12);
    return e;
}

int edgeOf(uint8_t b)
{
    return b == 0 ? 256 : b;
}

unsigned paletteSize(unsigned bits)
{
    switch (bits) {
    case 1:
        return 8;
    case 4:
        return 64;
    case 8:
        return 1024;
    default:
        return 0;
    }
}

unsigned bitsPerPixel(unsigned bits)
{
    return bits == 1 || bits == 4 || bits == 8 || bits == 24 ? bits : 32;
}

uint64_t stride(int w, unsigned bits)
{
    return ((uint64_t(w) * bitsPerPixel(bits) + 31) / 32) * 4;
}

bool imageInside(const IconDef& def, const ICONDIRENTRY& e)
{
    return uint64_t(e.dwImageOffset) + e.dwBytesInRes <= def.icoSize;
}

bool isPngEntry(const IconDef& def, const ICONDIRENTRY& e)
{
    return e.dwBytesInRes >= 4 && checkPngSignature(def.icoData + e.dwImageOffset);
}

bool bitmapFits(const ICONDIRENTRY& e)
{
    if (e.dwBytesInRes < bmpHeaderSize)
        return false;
    const uint64_t body = e.dwBytesInRes - bmpHeaderSize;
    return body >= paletteSize(e.wBitCount) + stride(edgeOf(e.bWidth), e.wBitCount) * edgeOf(e.bHeight);
}

bool entryUsable(const IconDef& def, const ICONDIRENTRY& e)
{
    return imageInside(def, e) && (isPngEntry(def, e) || bitmapFits(e));
}

bool headerValid(const IconDef& def)
{
    return def.icoData && def.icoSize >= 6 && read16(def.icoData) == 0 && read16(def.icoData + 2) == 1 &&
           headerSize + uint64_t(entrySize) * entryCount(def) <= def.icoSize;
}

bool wellFormedIco(const IconDef& def)
{
    if (def.icoSize < 22 || !headerValid(def))
        return false;
    const unsigned n = entryCount(def);
    if (n == 0)
        return false;
    uint64_t sum = 0;
    for (unsigned i = 0; i < n; ++i)
        sum += readEntry(def, i).dwBytesInRes;
    return def.icoSize >= headerSize + uint64_t(entrySize) * n + sum;
}

void grey(adt::MemoryBuffer& pixels)
{
    uint8_t* p = pixels.Data();
    for (size_t i = 0; i + 4 <= pixels.Size(); i += 4) {
        const int l = int(0.299 * p[i + 2] + 0.587 * p[i + 1] + 0.114 * p[i]);
        const uint8_t v = uint8_t(l + 127 - l / 2);
        p[i] = p[i + 1] = p[i + 2] = v;
    }
}

// Indexed rows: every pixel from the palette, alpha 255; with a transparent
// colour, every pixel matching the first stored pixel becomes 0.
void convertIndexed(adt::MemoryBuffer& src, adt::MemoryBuffer& dst, int w, int h, unsigned bits, bool keyed)
{
    dst.Clear();
    const unsigned palette = paletteSize(bits);
    const uint64_t rowBytes = stride(w, bits);
    if (src.Size() < palette + rowBytes * h)
        return;
    dst.SetSize(size_t(w) * h * 4);
    const uint8_t* pal = src.Data();
    const uint8_t* bitsStart = src.Data() + palette;
    uint8_t* out = dst.Data();
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = bitsStart + rowBytes * y;
        for (int x = 0; x < w; ++x, out += 4) {
            unsigned index;
            if (bits == 1)
                index = (row[x / 8] >> (7 - x % 8)) & 1;
            else if (bits == 4)
                index = (row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF;
            else
                index = row[x];
            std::memcpy(out, pal + index * 4, 3);
            out[3] = 255;
        }
    }
    if (!keyed || w == 0 || h == 0)
        return;
    uint8_t key[3];
    std::memcpy(key, dst.Data(), 3);
    for (uint8_t* p = dst.Data(); p < dst.Data() + dst.Size(); p += 4)
        if (std::memcmp(p, key, 3) == 0)
            std::memset(p, 0, 4);
}

bool decodeEntry(const IconDef& def, const ICONDIRENTRY& entry, adt::MemoryBuffer& out)
{
    if (!imageInside(def, entry) || isPngEntry(def, entry) || !bitmapFits(entry))
        return false;
    const int w = edgeOf(entry.bWidth);
    const int h = edgeOf(entry.bHeight);
    adt::MemoryBuffer body;
    body.Assign(def.icoData + entry.dwImageOffset + bmpHeaderSize, entry.dwBytesInRes - bmpHeaderSize);
    adt::MemoryBuffer stored;
    switch (entry.wBitCount) {
    case 1:
        convert1To32(body, stored, w, h);
        break;
    case 4:
        convert4To32(body, stored, w, h);
        break;
    case 8:
        convert8To32(body, stored, w, h);
        break;
    case 24:
        convert24To32(body, stored, w, h);
        break;
    default:
        stored.Assign(body.Data(), size_t(w) * h * 4);
        break;
    }
    if (stored.Size() != size_t(w) * h * 4)
        return false;
    out.SetSize(stored.Size());
    const size_t row = size_t(w) * 4;
    for (int r = 0; r < h; ++r)
        std::memcpy(out.Data() + row * r, stored.Data() + row * (h - 1 - r), row);
    return true;
}

} // namespace

bool isWellFormedIco(const IconDef& def)
{
    return wellFormedIco(def);
}

bool checkPngSignature(const unsigned char* p)
{
    return p[0] == 0x89 && p[1] == 'P' && p[2] == 'N' && p[3] == 'G';
}

bool isIcoIconFormat(const IconDef& def, adt::StringBuffer* report)
{
    if (def.icoSize < 22 || !headerValid(def))
        return false;
    const unsigned n = entryCount(def);
    if (n == 0)
        return true;
    uint64_t sum = 0;
    for (unsigned i = 0; i < n; ++i) {
        const ICONDIRENTRY e = readEntry(def, i);
        sum += e.dwBytesInRes;
        if (!report)
            continue;
        const bool standard = e.bWidth == 16 || e.bWidth == 24 || e.bWidth == 32 || e.bWidth == 48 ||
                              e.bWidth == 64 || e.bWidth == 128 || e.bWidth == 0;
        if (e.bWidth != e.bHeight || !standard) {
            if (report->Length() > 0)
                report->Append(", ");
            char text[96];
            std::snprintf(text, sizeof text, "Нестандартный размер (%u", unsigned(e.bWidth));
            report->Append(text);
            std::snprintf(text, sizeof text, "x%u) иконки", unsigned(e.bHeight));
            report->Append(text);
        }
    }
    return def.icoSize >= headerSize + uint64_t(entrySize) * n + sum;
}

bool isSvgIconFormat(const IconDef& def)
{
    return def.svgData && isSvgContent(def.svgData, def.svgSize);
}

bool entryFromIconDefUnchecked(const IconDef& def, gui::ImageDimension d, ICONDIRENTRY& entry)
{
    const unsigned n = entryCount(def);
    for (unsigned i = 0; i < n; ++i) {
        const ICONDIRENTRY e = readEntry(def, i);
        if (edgeOf(e.bWidth) == d && edgeOf(e.bHeight) == d && entryUsable(def, e)) {
            entry = e;
            return true;
        }
    }
    return false;
}

bool checkIconSizeAndFormat(const IconDef& def, gui::ImageDimension d)
{
    ICONDIRENTRY entry;
    if (wellFormedIco(def) && entryFromIconDefUnchecked(def, d, entry))
        return true;
    return isSvgIconFormat(def);
}

void convert1To32(adt::MemoryBuffer& src, adt::MemoryBuffer& dst, int w, int h)
{
    convertIndexed(src, dst, w, h, 1, false);
}

void convert4To32(adt::MemoryBuffer& src, adt::MemoryBuffer& dst, int w, int h)
{
    convertIndexed(src, dst, w, h, 4, true);
}

void convert8To32(adt::MemoryBuffer& src, adt::MemoryBuffer& dst, int w, int h)
{
    convertIndexed(src, dst, w, h, 8, true);
}

void convert24To32(adt::MemoryBuffer& src, adt::MemoryBuffer& dst, int w, int h)
{
    dst.Clear();
    const uint64_t rowBytes = stride(w, 24);
    if (src.Size() < rowBytes * h)
        return;
    dst.SetSize(size_t(w) * h * 4);
    uint8_t* out = dst.Data();
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = src.Data() + rowBytes * y;
        for (int x = 0; x < w; ++x, out += 4) {
            std::memcpy(out, row + x * 3, 3);
            out[3] = 255;
        }
    }
    if (w == 0 || h == 0)
        return;
    uint8_t key[3];
    std::memcpy(key, dst.Data(), 3);
    for (uint8_t* p = dst.Data(); p < dst.Data() + dst.Size(); p += 4)
        if (std::memcmp(p, key, 3) == 0)
            std::memset(p, 0, 4);
}

bool getIconRawPixels(const IconDef& def, const ICONDIRENTRY& entry, adt::MemoryBuffer& out, bool disabled)
{
    if (!out.IsEmpty())
        return true;
    if (!decodeEntry(def, entry, out))
        return false;
    if (disabled)
        grey(out);
    return true;
}

bool iconDefToPixelsUnchecked(const IconDef& def, SvgIcon* svg, gui::ImageDimension d, adt::MemoryBuffer& out,
                              const SvgParameters& params, bool disabled)
{
    if (!out.IsEmpty())
        return true;
    if (svg) {
        if (d <= 0 || d > 0x4000)
            return false;
        out.SetSize(size_t(d) * d * 4);
        std::memset(out.Data(), 0, out.Size());
        if (!svg->renderABGR(out.Data(), unsigned(d), unsigned(d), int(d * 4), params)) {
            out.Clear();
            return false;
        }
    } else {
        ICONDIRENTRY entry;
        if (!wellFormedIco(def) || !entryFromIconDefUnchecked(def, d, entry) || !decodeEntry(def, entry, out))
            return false;
    }
    if (disabled)
        grey(out);
    return true;
}

IconDef* findIconDefById(int id)
{
    for (int i = 0; i < icons_count; ++i)
        if (icons[i].id == id)
            return &icons[i];
    return nullptr;
}

bool checkIconFormatFromMemory(const adt::MemoryBuffer& data, adt::StringBuffer* report)
{
    IconDef def;
    def.icoData = data.Data();
    def.icoSize = data.Size();
    return isIcoIconFormat(def, report);
}

SDL_Surface* getNYSurface(unsigned long index)
{
    if (index > 5)
        return nullptr;
    NYImage& image = NY_IMAGES[index];
    if (image.surface)
        return image.surface;
    if (!image.data)
        return nullptr;
    SDL_RWops* stream = SDL_RWFromConstMem(image.data, int(image.size));
    image.surface = IMG_LoadPNG_RW(stream);
    SDL_RWclose(stream);
    return image.surface;
}

namespace globalImage {

int getIconsCount()
{
    return icons_count;
}

int getIconId(unsigned long i)
{
    return icons[i].id;
}

} // namespace globalImage

namespace gui {

adt::SharedPtr<SdlSurface> decodeIconSurface(const adt::MemoryBuffer& data, adt::MemoryBuffer& pixels, int size)
{
    IconDef def;
    def.icoData = data.Data();
    def.icoSize = data.Size();
    if (!wellFormedIco(def))
        return {};
    ICONDIRENTRY chosen;
    bool found = false;
    int candidateHeight = 0;
    const unsigned n = entryCount(def);
    for (unsigned i = 0; i < n; ++i) {
        const ICONDIRENTRY e = readEntry(def, i);
        if (!entryUsable(def, e))
            continue;
        const int height = edgeOf(e.bHeight);
        if (height == size) {
            chosen = e;
            found = true;
            break;
        }
        if (height >= candidateHeight) {
            candidateHeight = height;
            chosen = e;
            found = true;
        }
    }
    if (!found)
        return {};
    if (chosen.bWidth == 0 && chosen.bHeight == 0 && isPngEntry(def, chosen)) {
        // The entry says 256 x 256; the PNG inside says what it likes.
        if (!tools::imageHeaderAcceptable(def.icoData + chosen.dwImageOffset, chosen.dwBytesInRes, tools::PNG))
            return {};
        SDL_Surface* s = IMG_LoadTyped_RW(SDL_RWFromConstMem(def.icoData + chosen.dwImageOffset,
                                                             int(chosen.dwBytesInRes)),
                                          1, "PNG");
        return adt::SharedPtr<SdlSurface>(new SdlSurface(s));
    }
    pixels.Clear();
    if (!getIconRawPixels(def, chosen, pixels, false))
        return {};
    const int w = edgeOf(chosen.bWidth);
    const int h = edgeOf(chosen.bHeight);
    // The surface keeps its own copy, so it stays valid however long it is
    // shared, whatever happens to the caller's buffer.
    SDL_Surface* s = SDL_CreateRGBSurface(0, w, h, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
    if (!s)
        return {};
    for (int y = 0; y < h; ++y)
        std::memcpy(static_cast<uint8_t*>(s->pixels) + y * s->pitch, pixels.Data() + size_t(y) * w * 4,
                    size_t(w) * 4);
    return adt::SharedPtr<SdlSurface>(new SdlSurface(s));
}

} // namespace gui

namespace tools {

bool iconToPng(const adt::MemoryBuffer& ico, adt::MemoryBuffer& png, int size)
{
    adt::MemoryBuffer pixels;
    adt::SharedPtr<gui::SdlSurface> surface = gui::decodeIconSurface(ico, pixels, size);
    if (!surface || !surface->surface())
        return false;
    SDL_Surface* s = surface->surface();
    const size_t capacity = size_t(s->h) * s->pitch;
    if (capacity == 0)
        return false;
    adt::MemoryBuffer buffer;
    buffer.SetSize(capacity + 54);
    SDL_RWops* stream = SDL_RWFromMem(buffer.Data(), int(buffer.Size()));
    if (!stream)
        return false;
    const bool saved = IMG_SavePNG_RW(s, stream, 0) == 0;
    const Sint64 written = SDL_RWtell(stream);
    SDL_RWclose(stream);
    if (!saved)
        return false;
    if (written > 0)
        png.Append(buffer.Data(), size_t(written));
    return true;
}

} // namespace tools

namespace gui {

namespace {

void clearImages()
{
    standardImageCache.clear();
}

void ageImages()
{
    standardImageCache.update();
}

} // namespace

void installImageServices()
{
    // Keeps what other parts of the paint layer installed.
    static paint::ToolkitPaintServices paint;
    if (&paint::toolkitPaintServices() != &paint)
        paint = paint::toolkitPaintServices();
    paint.createSurfaceFromIcon = decodeIconSurface;
    paint.clearStandardImageCache = clearImages;
    paint.updateStandardImageCache = ageImages;
    paint::installToolkitPaintServices(&paint);
    // The frame loop asks the image list for the icons still missing.
    static const core::ImagesForLoadServices imagesForLoad{
        .checkImagesForLoad = [] { globalImageList.getIconsFromServer(); },
    };
    core::installImagesForLoadServices(&imagesForLoad);
}

} // namespace gui

// ---------------------------------------------------------------- icon list

ImageList globalImageList;
adt::LongString iconDiskFolder;
bool hasIconDisk = false;

namespace {

uint64_t changeNo = 0;

// No icon is this large: a bigger item in a reply is skipped before anything
// is allocated for the size it claims.
constexpr unsigned maxIconBytes = 16u << 20;

// The connection state in which requests are sent.
constexpr int workingConnectionState = 5;

theme::CollectionIcons& collection()
{
    return *theme::CollectionIcons::instance();
}

bool hasEntry(const IconDef& def, gui::ImageDimension d)
{
    ICONDIRENTRY entry;
    return wellFormedIco(def) && entryFromIconDefUnchecked(def, d, entry);
}

bool readWholeFile(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return bool(in) || in.eof();
}

// A surface owning a copy of w x h pixels; ICO pixels are B, G, R, A and SVG
// pixels R, G, B, A.
SDL_Surface* surfaceOf(const adt::MemoryBuffer& pixels, int w, int h, bool fromSvg)
{
    const Uint32 rMask = fromSvg ? 0x000000FF : 0x00FF0000;
    const Uint32 bMask = fromSvg ? 0x00FF0000 : 0x000000FF;
    SDL_Surface* view = SDL_CreateRGBSurfaceFrom(const_cast<uint8_t*>(pixels.Data()), w, h, 32, w * 4, rMask,
                                                 0x0000FF00, bMask, 0xFF000000);
    if (!view) {
        std::printf("Error: %s\n", SDL_GetError());
        return nullptr;
    }
    return view;
}

} // namespace

unsigned ImageListKey::KeyHashCode(const ImageListKey& key)
{
    const uint32_t id = uint32_t(key.id);
    return ((id << 3) | (id >> 29)) ^ uint32_t(uint64_t(key.dimension));
}

adt::LongString getIconErrDefStr(int id, gui::ImageDimension d)
{
    char text[160];
    std::snprintf(text, sizeof text, "Icon's definition reading error! { %d, %llux%llu }", id,
                  (unsigned long long)d, (unsigned long long)d);
    return adt::LongString(text);
}

ImageListItem::ImageListItem(int id, gui::ImageDimension d, const IconDef& icon)
    : ImageListKey(id, d), _icon(&icon)
{
    if (!checkIconSizeAndFormat(icon, d))
        throw adt::Exception(getIconErrDefStr(id, d).c_str());
}

ImageListItem::ImageListItem(const ImageListKey& key, const IconDef& icon) : ImageListItem(key.id, key.dimension, icon)
{
}

ImageListItem::~ImageListItem() = default;

void ImageListItem::getIcon(IconDef& out, SvgIcon*& svg)
{
    out = *_icon;
    if (_svgUntried) {
        _svgUntried = false;
        if (isSvgIconFormat(*_icon)) {
            adt::UniquePtr<SvgIcon> parsed(new SvgIcon);
            if (parsed->parse(adt::LongString(reinterpret_cast<const char*>(_icon->svgData), int(_icon->svgSize))))
                _svg = std::move(parsed);
        }
    }
    svg = _svg.get();
}

ImageList::ImageList() = default;
ImageList::~ImageList() = default;

bool ImageList::fillHash(const IconDef& icon, gui::ImageDimension d)
{
    fillIconFromDisk(icon.id);
    if (ImageListItem* item = items.FindKey(ImageListKey(icon.id, d))) {
        IconDef record;
        SvgIcon* svg = nullptr;
        item->getIcon(record, svg);
        if (hasEntry(record, d) || isSvgIconFormat(record))
            return true;
    }
    if (!hasEntry(icon, d) && !isSvgIconFormat(icon))
        return false;
    items.Insert(new ImageListItem(icon.id, d, icon));
    return true;
}

void ImageList::fillHash()
{
    for (int i = 0; i < icons_count; ++i) {
        for (gui::ImageDimension b : gui::standardImageDimensions)
            fillHash(icons[i], b);
        fillHash(icons[i], 96);
        fillHash(icons[i], 512);
    }
    filled = true;
}

void ImageList::fillIconFromDisk(int id)
{
    if (!hasIconDisk || checkedImages.count(id))
        return;
    checkedImages.insert(id);
    const std::string base = std::string(iconDiskFolder.c_str()) + "/img" + std::to_string(id);
    std::string ico, svg;
    const bool haveIco = readWholeFile(base + ".ico", ico);
    const bool haveSvg = readWholeFile(base + ".svg", svg);
    if (!haveIco && !haveSvg)
        return;
    IconDef probe;
    probe.icoData = reinterpret_cast<const unsigned char*>(ico.data());
    probe.icoSize = ico.size();
    if (!wellFormedIco(probe))
        ico.clear();
    if (!isSvgContent(reinterpret_cast<const unsigned char*>(svg.data()), svg.size()))
        svg.clear();
    if (ico.empty() && svg.empty())
        return;
    adt::MemoryBuffer icoBytes;
    icoBytes.Assign(ico.data(), ico.size());
    collection().addOwnedIcon(id, icoBytes, adt::LongString(svg.c_str(), int(svg.size())));
    pendingIds.erase(id);
}

bool ImageList::recordAt(int id, gui::ImageDimension g, IconDef& record)
{
    if (collection().isExist(id))
        return collection().getIcon(id, record);
    ImageListItem* item = items.FindKey(ImageListKey(id, g));
    if (!item)
        return false;
    SvgIcon* svg = nullptr;
    item->getIcon(record, svg);
    return true;
}

bool ImageList::itemExists(int id, gui::ImageDimension d, bool collectionFirst)
{
    IconDef record;
    if (collectionFirst && collection().isExist(id)) {
        collection().getIcon(id, record);
        return checkIconSizeAndFormat(record, d);
    }
    ImageListItem* item = items.FindKey(ImageListKey(id, d));
    if (!item)
        return false;
    SvgIcon* svg = nullptr;
    item->getIcon(record, svg);
    return checkIconSizeAndFormat(record, d);
}

bool ImageList::adjustSize(int id, gui::ImageDimension d, gui::ImageDimension& dim)
{
    if (itemExists(id, d, true))
        return true;
    for (gui::ImageDimension g : gui::standardImageDimensions) {
        if (g > d)
            break;
        IconDef record;
        if (recordAt(id, g, record) && checkIconSizeAndFormat(record, g))
            dim = g;
    }
    return dim != d;
}

gui::StandardImageCacheItem* ImageList::getDataImageFromCache(int id, gui::ImageDimension d, bool disabled,
                                                              const SvgParameters* params)
{
    const SvgParameters& parameters = params ? *params : DefaultParameters;
    gui::StandardImageKey key{id, d, !disabled, parameters};
    if (gui::StandardImageCacheItem* hit = gui::standardImageCache.find(key))
        return hit;

    fillIconFromDisk(id);
    gui::ImageDimension dim = d;
    if (!adjustSize(id, d, dim)) {
        if (!queuedIds.count(id)) {
            pendingIds.insert(id);
            queuedIds.insert(id);
        }
        return nullptr;
    }
    IconDef record;
    SvgIcon* svg = nullptr;
    if (collection().isExist(id)) {
        collection().getIcon(id, record, svg);
    } else {
        ImageListItem* item = items.FindKey(ImageListKey(id, dim));
        if (!item)
            return nullptr;
        item->getIcon(record, svg);
    }

    gui::ImageDimension size = 0;
    bool scale = false;
    bool useSvg = false;
    if (hasEntry(record, d)) {
        size = d;
    } else if (dim != d && hasEntry(record, dim)) {
        size = dim;
        scale = fl_pixel_width > 1;
    } else if (svg) {
        size = d;
        useSvg = true;
    } else {
        return nullptr;
    }
    if (size <= 0 || size > 0x4000)
        return nullptr;
    adt::MemoryBuffer pixels;
    if (!iconDefToPixelsUnchecked(record, useSvg ? svg : nullptr, size, pixels, parameters, disabled))
        return nullptr;
    SDL_Surface* source = surfaceOf(pixels, int(size), int(size), useSvg);
    if (!source)
        return nullptr;
    const int edge = int(scale ? d : size);
    SDL_Surface* copy = SDL_CreateRGBSurface(0, edge, edge, 32, source->format->Rmask, source->format->Gmask,
                                             source->format->Bmask, source->format->Amask);
    if (!copy) {
        SDL_FreeSurface(source);
        return nullptr;
    }
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
    SDL_Rect target{0, 0, edge, edge};
    if (scale)
        SDL_UpperBlitScaled(source, nullptr, copy, &target);
    else
        SDL_UpperBlit(source, nullptr, copy, &target);
    SDL_FreeSurface(source);
    const int offset = scale || useSvg ? 0 : int((d - size) / 2);
    auto* item = new gui::StandardImageCacheItem(key, adt::SharedPtr<gui::SdlSurface>(new gui::SdlSurface(copy)),
                                                 edge, edge, offset);
    gui::standardImageCache.insert(item);
    return item;
}

void ImageList::draw(int id, gui::ImageSize size, int x, int y, bool disabled, const SvgParameters* params)
{
    if (!filled)
        fillHash();
    const gui::ImageDimension d = gui::imageDimension(size);
    if (d <= 0)
        return;
    if (gui::StandardImageCacheItem* image = getDataImageFromCache(id, d, disabled, params))
        image->paint(x, y);
}

SDL_Cursor* ImageList::createCursor(int id, gui::ImageSize size, int hotX, int hotY, const SvgParameters* params)
{
    if (!filled)
        fillHash();
    const gui::ImageDimension d = gui::imageDimension(size);
    if (d <= 0)
        return nullptr;
    gui::StandardImageCacheItem* image = getDataImageFromCache(id, d, false, params);
    if (!image || !image->image.surface() || !image->image.surface()->surface())
        return nullptr;
    return SDL_CreateColorCursor(image->image.surface()->surface(), hotX, hotY);
}

void ImageList::getPixels(int id, gui::ImageSize size, adt::MemoryBuffer& out)
{
    if (!filled)
        fillHash();
    fillIconFromDisk(id);
    gui::ImageDimension d = gui::imageDimension(size);
    if (!itemExists(id, d, true)) {
        gui::ImageDimension best = 0;
        for (gui::ImageDimension g : gui::standardImageDimensions) {
            if (g > d)
                break;
            IconDef record;
            if (recordAt(id, g, record) && checkIconSizeAndFormat(record, g))
                best = g;
        }
        if (best == 0)
            return;
        d = best;
    }
    IconDef record;
    if (!recordAt(id, d, record))
        return;
    if (wellFormedIco(record)) {
        if (hasEntry(record, d))
            out.Assign(record.icoData, record.icoSize);
    } else if (isSvgIconFormat(record)) {
        out.Assign(record.svgData, record.svgSize);
    }
}

void ImageList::getIconsFromServer()
{
    if (requestRunning || pendingIds.empty())
        return;
    if (!serverConnection || serverConnection->getConnectionState() != workingConnectionState) {
        requestRunning = false;
        return;
    }
    adt::MemoryBuffer body;
    {
        adt::TaggedBufferWriter writer(body);
        for (int id : pendingIds) {
            const uint8_t bytes[4] = {uint8_t(id), uint8_t(id >> 8), uint8_t(id >> 16), uint8_t(id >> 24)};
            writer.PutRaw(1, bytes, 4);
            sentIds.insert(id);
        }
        writer.Flush();
    }
    serverConnection->addNetTask(new core::GetIconsCallbackTask(this, body));
    requestRunning = true;
}

bool ImageList::readIconsReply(adt::TaggedBufferReader& reader)
{
    int id = 0;
    // An id item of any other length names no icon: what follows it up to
    // the next good id item is skipped rather than filed under another id.
    bool haveId = true;
    bool gotIcons = false;
    try {
        for (adt::Tag tag = reader.NextTag(); tag != 0; tag = reader.NextTag()) {
            const unsigned size = reader.CurrentTagSize();
            if (tag == 1) {
                haveId = size == 4;
                if (haveId) {
                    uint8_t b[4];
                    reader.GetRaw(b, 4);
                    id = int32_t(uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) |
                                 (uint32_t(b[3]) << 24));
                }
            } else if ((tag == 2 || tag == 3) && haveId && size <= maxIconBytes) {
                adt::MemoryBuffer bytes;
                reader.Get(bytes);
                if (tag == 2) {
                    collection().addOwnedIcon(id, bytes, adt::LongString());
                } else {
                    collection().addOwnedIcon(id, adt::LongString(reinterpret_cast<const char*>(bytes.Data()),
                                                                  int(bytes.Size())));
                }
                pendingIds.erase(id);
                gotIcons = true;
            }
        }
    } catch (const std::exception& e) {
        // The icons before the break are whole and kept.
        adt::StringBuffer line;
        line.Append("ImageList: icons reply broken off: ");
        line.Append(e.what());
        adt::WriteLog(adt::LogError, line.c_str());
    }
    return gotIcons;
}

void ImageList::requestComplete(core::RequestCallbackTask* task)
{
    ++changeNo;
    adt::TaggedBufferReader reader;
    task->getResultReader(reader);
    // The icons that came are drawn where they were missing.
    if (readIconsReply(reader)) {
        gui::standardImageCache.clear();
        gui::damage_viewport();
    }
    for (int sent : sentIds)
        pendingIds.erase(sent);
    requestRunning = false;
    core::RequestCallback::requestComplete(task);
}

void ImageList::requestError(core::RequestCallbackTask* task)
{
    ++changeNo;
    requestRunning = false;
    pendingIds.clear();
    if (task) {
        adt::StringBuffer line;
        line.Append("ImageList: task - loading icons");
        line.Append(", error: ");
        line.Append(task->failureText.c_str());
        line.Append(", detail: ");
        line.Append(task->failureDetail.c_str());
        adt::WriteLog(adt::LogError, line.c_str());
    }
    core::RequestCallback::requestError(task);
}

void set_icon_disk_folder(const char* base)
{
    hasIconDisk = false;
    if (!base)
        return;
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::absolute(base, error) / "icons";
    if (error || !std::filesystem::exists(folder, error))
        return;
    iconDiskFolder = adt::LongString(folder.string().c_str());
    hasIconDisk = true;
}

void draw_icon(core::IconType type, int x, int y, int w, int h, bool small)
{
    if (type < 1 || type > dialog_icons_count)
        return;
    const IconDef& record = dialog_icons[type - 1];
    const gui::ImageDimension d = (small ? 24 : 48) * gui::ImageDimension(fl_pixel_width);
    if (!hasEntry(record, d))
        return;
    adt::MemoryBuffer pixels;
    if (!iconDefToPixelsUnchecked(record, nullptr, d, pixels, DefaultParameters, false))
        return;
    SDL_Surface* view = surfaceOf(pixels, int(d), int(d), false);
    if (!view)
        return;
    // The painter may keep the surface past this call: it gets its own pixels.
    SDL_Surface* owned = SDL_ConvertSurface(view, view->format, 0);
    SDL_FreeSurface(view);
    if (!owned)
        return;
    paint::draw->image(adt::SharedPtr<gui::SdlSurface>(new gui::SdlSurface(owned)), x, y, w < 1 ? int(d) : w,
                       h < 1 ? int(d) : h);
}

namespace gui {

void draw_image(int id, ImageSize size, int x, int y, bool disabled, const SvgParameters* params)
{
    globalImageList.draw(id, size, x, y, disabled, params);
}

void get_image_content(int id, ImageSize size, adt::MemoryBuffer& out)
{
    globalImageList.getPixels(id, size, out);
}

uint64_t imageListChangeNo()
{
    return changeNo;
}

} // namespace gui
