#include "thinclient/gui/tools_image_format.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <tiffio.h>

#include <cstdarg>
#include <cstring>

#include "adt/adt_buffer.h"
#include "adt/adt_string_buffer.h"
#include "thinclient/gui/global_image_list.h"

namespace tools {

namespace {

bool startsWith(const adt::MemoryBuffer& data, size_t at, const void* bytes, size_t n)
{
    return data.Size() >= at + n && std::memcmp(data.Data() + at, bytes, n) == 0;
}

int classify(const adt::MemoryBuffer& data)
{
    const uint8_t* p = data.Data();
    if (startsWith(data, 0, "BM", 2))
        return BMP;
    if (checkIconFormatFromMemory(data, nullptr))
        return ICO;
    static const uint8_t placeable[] = {0xD7, 0xCD, 0xC6, 0x9A};
    static const uint8_t memoryWmf[] = {0x01, 0x00, 0x09, 0x00};
    static const uint8_t diskWmf[] = {0x02, 0x00, 0x09, 0x00};
    if (startsWith(data, 0, placeable, 4) || startsWith(data, 0, memoryWmf, 4) || startsWith(data, 0, diskWmf, 4))
        return WMF;
    static const uint8_t emfType[] = {0x01, 0x00, 0x00, 0x00};
    if (startsWith(data, 0, emfType, 4) && startsWith(data, 40, " EMF", 4))
        return EMF;
    if (startsWith(data, 0, "GIF87a", 6) || startsWith(data, 0, "GIF89a", 6))
        return GIF;
    if (data.Size() >= 4 && p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF &&
        (p[3] == 0xDB || p[3] == 0xE0 || p[3] == 0xEE || startsWith(data, 6, "JFIF", 4) ||
         startsWith(data, 6, "Exif", 4)))
        return JPEG;
    if (data.Size() >= 4 && checkPngSignature(p))
        return PNG;
    static const uint8_t intel[] = {'I', 'I', 42, 0};
    static const uint8_t motorola[] = {'M', 'M', 0, 42};
    if (startsWith(data, 0, intel, 4) || startsWith(data, 0, motorola, 4))
        return TIFF;
    return None;
}

void quiet(const char*, const char*, va_list) {}

} // namespace

int determineImageFormat(const adt::MemoryBuffer& data, adt::StringBuffer* extension)
{
    const int format = classify(data);
    static const char* const extensions[] = {"", "bmp", "ico", "wmf", "emf", "gif", "jpg", "png", "tif"};
    if (extension)
        extension->Append(extensions[format]);
    return format;
}

bool replaceTiffWithPngAndCreateSurface(adt::MemoryBuffer& data, adt::SharedPtr<gui::SdlSurface>& surface)
{
    SDL_Surface* tiff = IMG_LoadTyped_RW(SDL_RWFromConstMem(data.Data(), data.SizeI()), 1, "TIF");
    if (!tiff)
        return false;
    gui::SdlSurface decoded(tiff);
    // Room for the image uncompressed, a filter byte per row and the chunks.
    const size_t capacity = size_t(tiff->h) * (size_t(tiff->w) * 4 + 1) * 2 + 65536;
    adt::MemoryBuffer png;
    png.SetSize(capacity);
    SDL_RWops* stream = SDL_RWFromMem(png.Data(), int(png.Size()));
    if (!stream)
        return false;
    const bool saved = IMG_SavePNG_RW(tiff, stream, 0) == 0;
    const Sint64 written = SDL_RWtell(stream);
    SDL_RWclose(stream);
    if (!saved || written <= 0)
        return false;
    png.SetSize(size_t(written));
    SDL_Surface* result = IMG_LoadTyped_RW(SDL_RWFromConstMem(png.Data(), png.SizeI()), 1, "PNG");
    if (!result)
        return false;
    surface = adt::SharedPtr<gui::SdlSurface>(new gui::SdlSurface(result));
    data.MoveFrom(png);
    return true;
}

void silenceTiffErrors()
{
    TIFFSetWarningHandler(quiet);
    TIFFSetErrorHandler(quiet);
}

} // namespace tools
