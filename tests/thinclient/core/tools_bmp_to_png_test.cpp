// BMP files written out by hand, their PNG read back with zlib.
#include "thinclient/core/tools_bmp_to_png.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <zlib.h>

#include "adt/adt_buffer.h"

namespace {

adt::MemoryBuffer bytes(const std::vector<unsigned char>& v)
{
    adt::MemoryBuffer b;
    b.Assign(v.data(), v.size());
    return b;
}

uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

struct Png {
    std::string ihdr;
    std::string pixels;  // inflated IDAT
    bool crcOk = true;
};

Png readPng(const adt::MemoryBuffer& png)
{
    Png out;
    const uint8_t* p = png.Data();
    size_t at = 8;
    std::string idat;
    while (at + 12 <= png.Size()) {
        const uint32_t len = be32(p + at);
        const std::string type(reinterpret_cast<const char*>(p + at + 4), 4);
        const std::string data(reinterpret_cast<const char*>(p + at + 8), len);
        if (crc32(0, p + at + 4, 4 + len) != be32(p + at + 8 + len))
            out.crcOk = false;
        if (type == "IHDR")
            out.ihdr = data;
        else if (type == "IDAT")
            idat += data;
        at += 12 + len;
    }
    std::vector<unsigned char> raw(1 << 16);
    uLongf rawSize = raw.size();
    if (uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(idat.data()), idat.size()) == Z_OK)
        out.pixels.assign(reinterpret_cast<const char*>(raw.data()), rawSize);
    return out;
}

// The file and information headers of a 2 x 2 picture: 54 + colour table.
std::vector<unsigned char> header(unsigned char bits, int height, unsigned imageBytes, unsigned colours = 0)
{
    const unsigned offset = 54 + 4 * colours;
    const unsigned size = offset + imageBytes;
    const unsigned h = unsigned(height);
    return {
        'B', 'M', (unsigned char)size, (unsigned char)(size >> 8), 0, 0,  // file size
        0, 0, 0, 0,                                                        // reserved
        (unsigned char)offset, (unsigned char)(offset >> 8), 0, 0,         // pixel offset
        40, 0, 0, 0,                                                       // header size
        2, 0, 0, 0,                                                        // width
        (unsigned char)h, (unsigned char)(h >> 8), (unsigned char)(h >> 16), (unsigned char)(h >> 24),
        1, 0, bits, 0,                                                     // planes, bits
        0, 0, 0, 0,                                                        // no compression
        (unsigned char)imageBytes, 0, 0, 0,                                // image size
        0, 0, 0, 0, 0, 0, 0, 0,                                            // resolutions
        (unsigned char)colours, 0, 0, 0,                                   // colours used
        0, 0, 0, 0,
    };
}

std::vector<unsigned char> operator+(std::vector<unsigned char> a, const std::vector<unsigned char>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::string ihdr2x2(unsigned char colourType)
{
    return std::string("\0\0\0\2\0\0\0\2\x08", 9) + char(colourType) + std::string("\0\0\0", 3);
}

TEST(BmpToPng, RowsComeOutTopFirstInRgbOrder)
{
    struct Case {
        const char* name;
        std::vector<unsigned char> bmp;
        std::string ihdr;
        std::string pixels;  // filter byte 0, then the row
    };
    const Case cases[] = {
        {"24 bits bottom-up, rows padded to 4 bytes",
         header(24, 2, 16) + std::vector<unsigned char>{
                                 // bottom row: blue, green, red per pixel, 2 bytes padding
                                 10, 20, 30, 40, 50, 60, 0, 0,
                                 // top row
                                 1, 2, 3, 4, 5, 6, 0, 0},
         ihdr2x2(2), std::string("\0\3\2\1\6\5\4\0\x1e\x14\x0a\x3c\x32\x28", 14)},
        {"24 bits top-down", header(24, -2, 16) + std::vector<unsigned char>{1, 2, 3, 4, 5, 6, 0, 0, 10, 20, 30, 40,
                                                                             50, 60, 0, 0},
         ihdr2x2(2), std::string("\0\3\2\1\6\5\4\0\x1e\x14\x0a\x3c\x32\x28", 14)},
        {"32 bits with alpha",
         header(32, 1, 8) + std::vector<unsigned char>{1, 2, 3, 0x80, 4, 5, 6, 0xFF},
         std::string("\0\0\0\2\0\0\0\1\x08\x06\0\0\0", 13), std::string("\0\3\2\1\x80\6\5\4\xff", 9)},
        {"32 bits with the fourth byte unused", header(32, 1, 8) + std::vector<unsigned char>{1, 2, 3, 0, 4, 5, 6, 0},
         std::string("\0\0\0\2\0\0\0\1\x08\x02\0\0\0", 13), std::string("\0\3\2\1\6\5\4", 7)},
        {"8 bits through the colour table",
         header(8, 1, 4, 2) + std::vector<unsigned char>{9, 8, 7, 0, 1, 2, 3, 0} +
             std::vector<unsigned char>{1, 0, 0, 0},
         std::string("\0\0\0\2\0\0\0\1\x08\x02\0\0\0", 13), std::string("\0\3\2\1\7\x8\x9", 7)},
    };
    for (const Case& c : cases) {
        adt::MemoryBuffer png;
        ASSERT_TRUE(tools::bmpToPng(bytes(c.bmp), png)) << c.name;
        ASSERT_GT(png.Size(), 8u);
        EXPECT_EQ(std::memcmp(png.Data(), "\x89PNG\r\n\x1a\n", 8), 0) << c.name;
        const Png read = readPng(png);
        EXPECT_TRUE(read.crcOk) << c.name;
        EXPECT_EQ(read.ihdr, c.ihdr) << c.name;
        EXPECT_EQ(read.pixels, c.pixels) << c.name;
    }
}

TEST(BmpToPng, OtherBitmapsAndShortFilesAreRefused)
{
    const std::vector<unsigned char> good = header(24, 2, 16) + std::vector<unsigned char>(16, 7);
    struct Case {
        const char* name;
        std::vector<unsigned char> bmp;
    };
    std::vector<Case> cases = {
        {"empty", {}},
        {"no signature", std::vector<unsigned char>(good.begin(), good.end())},
        {"a pixel row short", std::vector<unsigned char>(good.begin(), good.end() - 8)},
        {"compressed", good},
        {"16 bits", good},
        {"height claims more rows", good},
        {"colour index beyond the table", header(8, 1, 4, 1) + std::vector<unsigned char>{1, 2, 3, 0, 1, 0, 0, 0}},
    };
    cases[1].bmp[0] = 'X';
    cases[3].bmp[30] = 1;
    cases[4].bmp[28] = 16;
    cases[5].bmp[22] = 200;
    for (const Case& c : cases) {
        adt::MemoryBuffer png;
        EXPECT_FALSE(tools::bmpToPng(bytes(c.bmp), png)) << c.name;
    }
}

} // namespace
