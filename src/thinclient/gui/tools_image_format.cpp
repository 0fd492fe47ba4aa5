#include "thinclient/gui/tools_image_format.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <tiffio.h>
#include <webp/decode.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <vector>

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

uint32_t le16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t be16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }
uint32_t le32(const uint8_t* p) { return le16(p) | le16(p + 2) << 16; }
uint32_t be32(const uint8_t* p) { return be16(p) << 16 | be16(p + 2); }

// The size a picture's header claims; for an uncompressed BMP also where its
// rows start and the bits of a pixel, for the bytes they must take.
struct Claim {
    uint64_t width = 0;
    uint64_t height = 0;
    bool plainRows = false;
    uint64_t rowsStart = 0;
    uint64_t pixelBits = 0;
};

bool bmpClaim(const uint8_t* p, size_t n, Claim& claim)
{
    if (n < 18)
        return false;
    const uint32_t header = le32(p + 14);
    uint32_t compression = 0;
    if (header == 12 && n >= 26) {
        claim.width = le16(p + 18);
        claim.height = le16(p + 20);
        claim.pixelBits = le16(p + 24);
    } else if (header >= 40 && n >= 34) {
        const int64_t w = int32_t(le32(p + 18));
        const int64_t h = int32_t(le32(p + 22));
        claim.width = uint64_t(w < 0 ? -w : w);
        // Negative for rows stored top-down.
        claim.height = uint64_t(h < 0 ? -h : h);
        claim.pixelBits = le16(p + 28);
        compression = le32(p + 30);
    } else {
        return false;
    }
    // Plain rows and rows with bit fields hold every pixel; run-length
    // coded ones may stand for any number of them.
    claim.plainRows = compression == 0 || compression == 3 || compression == 6;
    claim.rowsStart = le32(p + 10);
    return true;
}

// Whether the LZW codes starting at `at` (the code size byte) stand for at
// least `pixels` pixels before they or the data end. The decoder runs on past
// the end of codes that fall short, into memory not its own; its strings are
// only counted here, never built.
bool gifCodesFill(const uint8_t* p, size_t n, size_t at, uint64_t pixels)
{
    const unsigned minSize = p[at];
    size_t pos = at + 1;
    size_t blockLeft = 0;
    auto nextByte = [&](uint32_t& byte) {
        while (blockLeft == 0) {
            if (pos >= n || p[pos] == 0)
                return false;
            blockLeft = p[pos++];
        }
        if (pos >= n)
            return false;
        byte = p[pos++];
        --blockLeft;
        return true;
    };
    const unsigned clear = 1u << minSize;
    unsigned size = minSize + 1;
    unsigned next = clear + 2;
    std::vector<uint32_t> length(4096, 1);
    int prev = -1;
    uint32_t bits = 0;
    unsigned count = 0;
    uint64_t filled = 0;
    while (filled < pixels) {
        while (count < size) {
            uint32_t byte;
            if (!nextByte(byte))
                return false;
            bits |= byte << count;
            count += 8;
        }
        const unsigned code = bits & ((1u << size) - 1);
        bits >>= size;
        count -= size;
        if (code == clear) {
            size = minSize + 1;
            next = clear + 2;
            prev = -1;
            continue;
        }
        if (code == clear + 1)
            return false;
        uint32_t len;
        if (code < clear)
            len = 1;
        else if (prev >= 0 && code < next)
            len = length[code];
        else if (prev >= 0 && code == next)
            len = length[prev] + 1;
        else
            return false;
        filled += len;
        if (prev >= 0 && next < 4096) {
            length[next] = length[prev] + 1;
            if (++next == (1u << size) && size < 12)
                ++size;
        }
        prev = int(code);
    }
    return true;
}

// The logical screen of a GIF read block by block as the format lays it
// out: the header and global colour table, then extensions (introducer,
// label and a chain of sub-blocks closed by an empty one), pictures
// (descriptor, local colour table, LZW code size and a chain of sub-blocks)
// and the trailer. SDL2_image's reader walks such a file the way the format
// does, so the pictures seen here are the ones it allocates. Where it walks
// otherwise the answer is false, and the bytes go to a decoder that keeps
// the pixel limit itself: a byte that starts no block, a file that ends
// before the trailer, a graphic control extension whose first sub-block is
// not its 4 bytes (the reader takes that first sub-block whatever it is and
// then reads on as a chain, so an empty one makes it read the next blocks
// as the extension's), a picture without pixels (the reader looks for the
// next block right after its code size, inside its codes), a code size
// outside 2 to 8 (the reader overruns its tables below that), codes that
// do not fill their picture (it reads on past their end) and a picture
// beyond the limit.
bool gifClaim(const uint8_t* p, size_t n, Claim& claim)
{
    if (n < 13)
        return false;
    claim.width = le16(p + 6);
    claim.height = le16(p + 8);
    size_t at = 13;
    if (p[10] & 0x80)
        at += 3u << ((p[10] & 7) + 1);
    // Passes the chain of sub-blocks at `at` and its empty closing block.
    auto passChain = [&] {
        while (at < n && p[at] != 0)
            at += size_t(p[at]) + 1;
        if (at >= n)
            return false;
        ++at;
        return true;
    };
    while (at < n) {
        const uint8_t introducer = p[at];
        if (introducer == 0x3B)
            return true;
        if (introducer == 0x21) {
            if (at + 2 >= n)
                return false;
            const uint8_t label = p[at + 1];
            at += 2;
            if (label == 0xF9 && p[at] != 4)
                return false;
            if (!passChain())
                return false;
            continue;
        }
        if (introducer != 0x2C || at + 10 > n)
            return false;
        const uint64_t width = le16(p + at + 5);
        const uint64_t height = le16(p + at + 7);
        size_t codeSize = at + 10;
        if (p[at + 9] & 0x80)
            codeSize += 3u << ((p[at + 9] & 7) + 1);
        if (codeSize >= n || p[codeSize] < 2 || p[codeSize] > 8)
            return false;
        if (width == 0 || height == 0 || width * height > maxImagePixels)
            return false;
        if (!gifCodesFill(p, n, codeSize, width * height))
            return false;
        at = codeSize + 1;
        if (!passChain())
            return false;
    }
    return false;
}

bool jpegClaim(const uint8_t* p, size_t n, Claim& claim)
{
    size_t at = 2;
    while (at + 4 <= n && p[at] == 0xFF) {
        const uint8_t marker = p[at + 1];
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (at + 9 > n)
                return false;
            claim.height = be16(p + at + 5);
            claim.width = be16(p + at + 7);
            return true;
        }
        at += 2 + be16(p + at + 2);
    }
    return false;
}

bool tiffClaim(const uint8_t* p, size_t n, Claim& claim)
{
    const bool intel = p[0] == 'I';
    auto u16 = [&](size_t at) { return intel ? le16(p + at) : be16(p + at); };
    auto u32 = [&](size_t at) { return intel ? le32(p + at) : be32(p + at); };
    if (n < 8)
        return false;
    const size_t ifd = u32(4);
    if (ifd > n || n - ifd < 2)
        return false;
    const size_t count = u16(ifd);
    for (size_t i = 0; i < count && ifd + 2 + (i + 1) * 12 <= n; ++i) {
        const size_t entry = ifd + 2 + i * 12;
        const uint32_t tag = u16(entry);
        if (tag != 256 && tag != 257)
            continue;
        // A size given twice, or in a type of its own, is taken at its
        // largest: which one the decoder believes is its business.
        const uint32_t type = u16(entry + 2);
        const uint64_t value = type == 1 ? p[entry + 8] : (type == 3 || type == 8) ? u16(entry + 8) : u32(entry + 8);
        uint64_t& edge = tag == 256 ? claim.width : claim.height;
        edge = std::max(edge, value);
    }
    return true;
}

bool pngClaim(const uint8_t* p, size_t n, Claim& claim)
{
    if (n < 24)
        return false;
    claim.width = be32(p + 16);
    claim.height = be32(p + 20);
    return true;
}

// "P1" to "P6", then the width and the height in decimal, each after blanks
// and "#" comments running to the end of their line.
bool pnmClaim(const uint8_t* p, size_t n, Claim& claim)
{
    size_t at = 2;
    auto number = [&](uint64_t& value) {
        for (;;) {
            while (at < n && (p[at] == ' ' || (p[at] >= '\t' && p[at] <= '\r')))
                ++at;
            if (at >= n || p[at] != '#')
                break;
            while (at < n && p[at] != '\n' && p[at] != '\r')
                ++at;
        }
        if (at >= n || p[at] < '0' || p[at] > '9')
            return false;
        value = 0;
        for (; at < n && p[at] >= '0' && p[at] <= '9'; ++at)
            value = std::min<uint64_t>(value * 10 + uint64_t(p[at] - '0'), uint64_t(1) << 32);
        return true;
    };
    return n >= 2 && number(claim.width) && number(claim.height);
}

// The size is the difference of the window's edges, each 16 bits.
bool pcxClaim(const uint8_t* p, size_t n, Claim& claim)
{
    if (n < 12)
        return false;
    const int64_t width = int64_t(le16(p + 8)) - int64_t(le16(p + 4)) + 1;
    const int64_t height = int64_t(le16(p + 10)) - int64_t(le16(p + 6)) + 1;
    claim.width = uint64_t(std::max<int64_t>(width, 0));
    claim.height = uint64_t(std::max<int64_t>(height, 0));
    return true;
}

bool qoiClaim(const uint8_t* p, size_t n, Claim& claim)
{
    if (n < 14)
        return false;
    claim.width = be32(p + 4);
    claim.height = be32(p + 8);
    return true;
}

bool webpClaim(const uint8_t* p, size_t n, Claim& claim)
{
    int width = 0;
    int height = 0;
    if (!WebPGetInfo(p, n, &width, &height))
        return false;
    claim.width = uint64_t(width);
    claim.height = uint64_t(height);
    return true;
}

// No picture can be decoded from a header cut short (the claim functions
// answer false), and some decoders read on past the end and take what they
// find for the size.
bool claimAcceptable(const Claim& claim, size_t n)
{
    if (claim.width > maxImagePixels || claim.height > maxImagePixels ||
        claim.width * claim.height > maxImagePixels)
        return false;
    if (!claim.plainRows)
        return true;
    const uint64_t row = (claim.width * claim.pixelBits + 31) / 32 * 4;
    return claim.rowsStart + row * claim.height <= n;
}

} // namespace

int determineImageFormat(const adt::MemoryBuffer& data, adt::StringBuffer* extension)
{
    const int format = classify(data);
    static const char* const extensions[] = {"", "bmp", "ico", "wmf", "emf", "gif", "jpg", "png", "tif"};
    if (extension)
        extension->Append(extensions[format]);
    return format;
}

bool imageHeaderAcceptable(const adt::MemoryBuffer& data, int format)
{
    return imageHeaderAcceptable(data.Data(), data.Size(), format);
}

bool imageHeaderAcceptable(const uint8_t* p, size_t n, int format)
{
    Claim claim;
    bool known = false;
    switch (format) {
    case BMP: known = bmpClaim(p, n, claim); break;
    case GIF: known = gifClaim(p, n, claim); break;
    case JPEG: known = jpegClaim(p, n, claim); break;
    case PNG: known = pngClaim(p, n, claim); break;
    case TIFF: known = tiffClaim(p, n, claim); break;
    default: return true;
    }
    return known && claimAcceptable(claim, n);
}

bool detectedImageAcceptable(const uint8_t* p, size_t n)
{
    // SDL2_image 2.6 tries its readers in this order and takes the first
    // whose signature test answers; the claim of that reader's format
    // decides. Formats whose size no header check here can read (SVG takes
    // it from the document, XPM from its first string, LBM, XV, AVIF and
    // JPEG XL from their own headers, CUR and ICO from the bitmap inside)
    // are not decoded: a few bytes of them could ask for gigabytes.
    using ClaimOf = bool (*)(const uint8_t*, size_t, Claim&);
    static const struct {
        int (*is)(SDL_RWops*);
        ClaimOf claimOf;
    } readers[] = {
        {IMG_isAVIF, nullptr}, {IMG_isCUR, nullptr},   {IMG_isICO, nullptr},  {IMG_isBMP, bmpClaim},
        {IMG_isGIF, gifClaim}, {IMG_isJPG, jpegClaim}, {IMG_isJXL, nullptr},  {IMG_isLBM, nullptr},
        {IMG_isPCX, pcxClaim}, {IMG_isPNG, pngClaim},  {IMG_isPNM, pnmClaim}, {IMG_isSVG, nullptr},
        {IMG_isTIF, tiffClaim}, {IMG_isXCF, nullptr},  {IMG_isXPM, nullptr},  {IMG_isXV, nullptr},
        {IMG_isWEBP, webpClaim}, {IMG_isQOI, qoiClaim},
    };
    SDL_RWops* stream = SDL_RWFromConstMem(p, int(n));
    if (!stream)
        return false;
    ClaimOf claimOf = nullptr;
    for (const auto& reader : readers) {
        if (reader.is(stream)) {
            claimOf = reader.claimOf;
            break;
        }
    }
    SDL_RWclose(stream);
    Claim claim;
    return claimOf && claimOf(p, n, claim) && claimAcceptable(claim, n);
}

bool replaceTiffWithPngAndCreateSurface(adt::MemoryBuffer& data, adt::SharedPtr<gui::SdlSurface>& surface)
{
    if (!imageHeaderAcceptable(data, TIFF))
        return false;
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
