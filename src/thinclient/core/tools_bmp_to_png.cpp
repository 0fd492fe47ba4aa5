#include "thinclient/core/tools_bmp_to_png.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include <zlib.h>

#include "adt/adt_buffer.h"

namespace tools {

namespace {

uint32_t le(const uint8_t* p, int bytes)
{
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= uint32_t(p[i]) << (8 * i);
    return v;
}

void putBe32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

void appendChunk(adt::MemoryBuffer& png, const char type[4], const uint8_t* data, size_t size)
{
    uint8_t head[8];
    putBe32(head, uint32_t(size));
    std::memcpy(head + 4, type, 4);
    png.Append(head, 8);
    if (size)
        png.Append(data, size);
    uLong crc = crc32(0, head + 4, 4);
    if (size)
        crc = crc32_z(crc, data, size);
    uint8_t tail[4];
    putBe32(tail, uint32_t(crc));
    png.Append(tail, 4);
}

} // namespace

bool bmpToPng(const adt::MemoryBuffer& bmp, adt::MemoryBuffer& png)
{
    png.Clear();
    const uint8_t* d = bmp.Data();
    const uint64_t size = bmp.Size();
    if (size < 14 + 40 || d[0] != 'B' || d[1] != 'M')
        return false;
    const uint64_t offset = le(d + 10, 4);
    const uint32_t headerSize = le(d + 14, 4);
    const int32_t width = int32_t(le(d + 18, 4));
    const int32_t rawHeight = int32_t(le(d + 22, 4));
    const uint32_t bits = le(d + 28, 2);
    const uint32_t compression = le(d + 30, 4);
    uint32_t colours = le(d + 46, 4);
    if (headerSize < 40 || compression != 0 || width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN)
        return false;
    if (bits != 8 && bits != 24 && bits != 32)
        return false;
    const bool topDown = rawHeight < 0;
    const uint64_t w = uint64_t(width);
    const uint64_t h = uint64_t(topDown ? -int64_t(rawHeight) : rawHeight);
    // Beyond 8192 x 8192 nobody copies a picture; a claim that large is
    // refused before anything is allocated for it.
    if (w * h > (uint64_t(1) << 26))
        return false;
    const uint64_t stride = (w * bits / 8 + 3) & ~uint64_t(3);
    if (offset > size || size - offset < stride * h)
        return false;
    if (bits == 8) {
        if (colours == 0)
            colours = 256;
        if (colours > 256 || 14 + uint64_t(headerSize) + 4 * uint64_t(colours) > offset)
            return false;
    }
    const uint8_t* palette = d + 14 + headerSize;
    const uint8_t* pixels = d + offset;

    bool alpha = false;
    if (bits == 32)
        for (uint64_t y = 0; y < h && !alpha; ++y)
            for (uint64_t x = 0; x < w; ++x)
                if (pixels[y * stride + 4 * x + 3] != 0) {
                    alpha = true;
                    break;
                }
    const uint64_t channels = alpha ? 4 : 3;
    const uint64_t rowBytes = 1 + w * channels;
    std::vector<uint8_t> raw(size_t(rowBytes * h));
    for (uint64_t y = 0; y < h; ++y) {
        const uint8_t* src = pixels + (topDown ? y : h - 1 - y) * stride;
        uint8_t* dst = raw.data() + y * rowBytes;
        *dst++ = 0;
        for (uint64_t x = 0; x < w; ++x) {
            const uint8_t* p;
            if (bits == 8) {
                const uint32_t index = src[x];
                if (index >= colours)
                    return false;
                p = palette + 4 * index;
            } else {
                p = src + x * (bits / 8);
            }
            *dst++ = p[2];
            *dst++ = p[1];
            *dst++ = p[0];
            if (alpha)
                *dst++ = p[3];
        }
    }
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
        return false;

    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    png.Append(signature, 8);
    uint8_t ihdr[13];
    putBe32(ihdr, uint32_t(w));
    putBe32(ihdr + 4, uint32_t(h));
    ihdr[8] = 8;
    ihdr[9] = alpha ? 6 : 2;
    ihdr[10] = ihdr[11] = ihdr[12] = 0;
    appendChunk(png, "IHDR", ihdr, sizeof ihdr);
    appendChunk(png, "IDAT", packed.data(), packedSize);
    appendChunk(png, "IEND", nullptr, 0);
    return true;
}

} // namespace tools
