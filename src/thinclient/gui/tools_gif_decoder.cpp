#include "thinclient/gui/tools_gif_decoder.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "thinclient/gui/tools_image_format.h"

namespace tools {

namespace {

struct Source {
    const uint8_t* data;
    size_t size;
    size_t at;
};

int readSource(GifFileType* gif, GifByteType* into, int wanted)
{
    auto* source = static_cast<Source*>(gif->UserData);
    const size_t count = std::min(size_t(std::max(wanted, 0)), source->size - source->at);
    std::memcpy(into, source->data + source->at, count);
    source->at += count;
    return int(count);
}

struct CloseGif {
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

struct FreeSurface {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};

bool skipCodes(GifFileType* gif)
{
    int codeSize = 0;
    GifByteType* block = nullptr;
    if (DGifGetCode(gif, &codeSize, &block) == GIF_ERROR)
        return false;
    while (block)
        if (DGifGetCodeNext(gif, &block) == GIF_ERROR)
            return false;
    return true;
}

// The picture whose descriptor giflib has just read.
SDL_Surface* readPicture(GifFileType* gif, int transparent)
{
    const GifImageDesc& desc = gif->Image;
    std::unique_ptr<SDL_Surface, FreeSurface> s(SDL_CreateRGBSurface(0, desc.Width, desc.Height, 8, 0, 0, 0, 0));
    if (!s || !s->format->palette)
        return nullptr;
    // Entries the picture's table does not give stay black.
    SDL_Color colours[256];
    for (SDL_Color& c : colours)
        c = SDL_Color{0, 0, 0, 255};
    if (const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap)
        for (int i = 0; i < std::min(map->ColorCount, 256); ++i)
            colours[i] = SDL_Color{map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue, 255};
    SDL_SetPaletteColors(s->format->palette, colours, 0, 256);
    // Interlaced rows come in four passes: every 8th from 0, every 8th
    // from 4, every 4th from 2, every 2nd from 1.
    static const int firstRow[] = {0, 4, 2, 1};
    static const int rowStep[] = {8, 8, 4, 2};
    const int passes = desc.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const int first = desc.Interlace ? firstRow[pass] : 0;
        const int step = desc.Interlace ? rowStep[pass] : 1;
        for (int y = first; y < desc.Height; y += step) {
            auto* row = static_cast<GifPixelType*>(s->pixels) + size_t(y) * size_t(s->pitch);
            if (DGifGetLine(gif, row, desc.Width) == GIF_ERROR)
                return nullptr;
        }
    }
    if (transparent >= 0)
        SDL_SetColorKey(s.get(), SDL_TRUE, Uint32(transparent));
    return s.release();
}

} // namespace

SDL_Surface* decodeGif(const uint8_t* data, size_t size)
{
    if (!imageHeaderAcceptable(data, size, GIF))
        return decodeGifWithinLimit(data, size);
    SDL_RWops* stream = SDL_RWFromConstMem(data, int(size));
    return stream ? IMG_LoadTyped_RW(stream, 1, "GIF") : nullptr;
}

SDL_Surface* decodeGifWithinLimit(const uint8_t* data, size_t size)
{
    Source source{data, size, 0};
    int error = 0;
    std::unique_ptr<GifFileType, CloseGif> gif(DGifOpen(&source, readSource, &error));
    if (!gif)
        return nullptr;
    // Like SDL2_image, a transparent index once given holds for the
    // pictures after it.
    int transparent = -1;
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR)
            return nullptr;
        if (record == EXTENSION_RECORD_TYPE) {
            int label = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif.get(), &label, &block) == GIF_ERROR)
                return nullptr;
            // giflib hands a sub-block with its length in front.
            if (label == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4 && (block[1] & 1))
                transparent = block[4];
            while (block)
                if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR)
                    return nullptr;
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE)
            return nullptr;
        if (DGifGetImageDesc(gif.get()) == GIF_ERROR)
            return nullptr;
        const uint64_t width = uint64_t(std::max(gif->Image.Width, 0));
        const uint64_t height = uint64_t(std::max(gif->Image.Height, 0));
        if (width * height > maxImagePixels)
            return nullptr;
        if (width != 0 && height != 0)
            return readPicture(gif.get(), transparent);
        if (!skipCodes(gif.get()))
            return nullptr;
    }
}

} // namespace tools
