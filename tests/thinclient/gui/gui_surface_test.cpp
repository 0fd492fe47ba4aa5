#include "thinclient/gui/gui_surface.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <tiffio.h>
#include <webp/encode.h>

#include <cstring>
#include <string>
#include <vector>

#include "adt/adt_exception.h"
#include "adt/adt_string_buffer.h"
#include "support/hex_bytes.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "thinclient/gui/fltk/Gl_Texture.h"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/global_image_list.h"
#include "thinclient/gui/tools_gif_decoder.h"
#include "thinclient/gui/tools_image_format.h"
#include "support/assert_text.h"

namespace {

using vuro_test::TempDirTest;

// A 3 x 2 picture: top row red, green, blue; bottom row white, black, grey.
const uint8_t picture[2][3][3] = {{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}, {{255, 255, 255}, {0, 0, 0}, {128, 128, 128}}};

SDL_Surface* pictureSurface()
{
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 24, SDL_PIXELFORMAT_RGB24);
    for (int y = 0; y < 2; ++y)
        std::memcpy(static_cast<uint8_t*>(s->pixels) + y * s->pitch, picture[y], 9);
    return s;
}

std::vector<uint8_t> rgbaPicture()
{
    std::vector<uint8_t> rgba;
    for (auto& row : picture)
        for (auto& px : row)
            rgba.insert(rgba.end(), {px[0], px[1], px[2], 255});
    return rgba;
}

// R, G, B of pixel (x, y) of a decoded surface, whatever its format.
std::vector<int> rgbAt(SDL_Surface* s, int x, int y)
{
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    const uint8_t* p = static_cast<const uint8_t*>(c->pixels) + y * c->pitch + x * 4;
    std::vector<int> v{p[0], p[1], p[2], p[3]};
    SDL_FreeSurface(c);
    return v;
}

class ImageFiles : public TempDirTest {
protected:
    std::string writePng()
    {
        SDL_Surface* s = pictureSurface();
        const std::string path = dir() + "/picture.png";
        EXPECT_EQ(IMG_SavePNG(s, path.c_str()), 0);
        SDL_FreeSurface(s);
        return path;
    }
    std::string writeJpeg()
    {
        SDL_Surface* s = pictureSurface();
        const std::string path = dir() + "/picture.jpg";
        EXPECT_EQ(IMG_SaveJPG(s, path.c_str(), 95), 0);
        SDL_FreeSurface(s);
        return path;
    }
    std::string writeBmp()
    {
        SDL_Surface* s = pictureSurface();
        const std::string path = dir() + "/picture.bmp";
        EXPECT_EQ(SDL_SaveBMP(s, path.c_str()), 0);
        SDL_FreeSurface(s);
        return path;
    }
    std::string writeTiff()
    {
        const std::string path = dir() + "/picture.tif";
        TIFF* t = TIFFOpen(path.c_str(), "w");
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 3);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, 2);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 2);
        for (uint32_t row = 0; row < 2; ++row)
            TIFFWriteScanline(t, const_cast<uint8_t*>(&picture[row][0][0]), row, 0);
        TIFFClose(t);
        return path;
    }
    std::string writeWebp()
    {
        const std::vector<uint8_t> rgba = rgbaPicture();
        uint8_t* out = nullptr;
        const size_t n = WebPEncodeLosslessRGBA(rgba.data(), 3, 2, 12, &out);
        const std::string path = dir() + "/picture.webp";
        _dir.write("picture.webp", std::string(reinterpret_cast<char*>(out), n));
        WebPFree(out);
        return path;
    }
    std::string writeGif()
    {
        // GIF89a, 2 x 1, global table of two colours (red, blue), LZW minimum
        // code size 2 and the codes clear, 0, 1, end in one data block.
        static const uint8_t gif[] = {'G', 'I', 'F', '8', '9', 'a', 2, 0, 1, 0, 0x80, 0, 0,
                                      255, 0, 0, 0, 0, 255,
                                      ',', 0, 0, 0, 0, 2, 0, 1, 0, 0,
                                      2, 2, 0x44, 0x0A, 0,
                                      ';'};
        return _dir.write("picture.gif", std::string(reinterpret_cast<const char*>(gif), sizeof gif));
    }

    static adt::MemoryBuffer read(const std::string& path)
    {
        const std::string bytes = vuro_test::TempDir::read(path);
        adt::MemoryBuffer m;
        m.Assign(bytes.data(), bytes.size());
        return m;
    }
};

TEST_F(ImageFiles, EveryFormatDecodesFromItsFile)
{
    struct Case {
        const char* name;
        std::string path;
        int format;
        const char* extension;
        int w, h;
        bool exact;
    };
    const Case cases[] = {
        {"PNG", writePng(), tools::PNG, "png", 3, 2, true},
        {"JPEG", writeJpeg(), tools::JPEG, "jpg", 3, 2, false},
        {"BMP", writeBmp(), tools::BMP, "bmp", 3, 2, true},
        {"TIFF", writeTiff(), tools::TIFF, "tif", 3, 2, true},
        {"WebP, recognised by SDL2_image", writeWebp(), tools::None, "", 3, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        adt::MemoryBuffer data = read(c.path);
        adt::StringBuffer extension;
        EXPECT_EQ(tools::determineImageFormat(data, &extension), c.format);
        EXPECT_STREQ(extension.c_str(), c.extension);
        gui::Surface image;
        image.setImage(data, false);
        ASSERT_EQ(image.w(), c.w);
        ASSERT_EQ(image.h(), c.h);
        SDL_Surface* s = image.surface()->surface();
        if (c.exact) {
            EXPECT_EQ(rgbAt(s, 0, 0), (std::vector<int>{255, 0, 0, 255}));
            EXPECT_EQ(rgbAt(s, 2, 0), (std::vector<int>{0, 0, 255, 255}));
            EXPECT_EQ(rgbAt(s, 2, 1), (std::vector<int>{128, 128, 128, 255}));
        }
    }

    adt::MemoryBuffer gif = read(writeGif());
    EXPECT_EQ(tools::determineImageFormat(gif, nullptr), tools::GIF);
    gui::Surface image;
    image.setImage(gif, false);
    ASSERT_EQ(image.w(), 2);
    EXPECT_EQ(rgbAt(image.surface()->surface(), 0, 0), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(rgbAt(image.surface()->surface(), 1, 0), (std::vector<int>{0, 0, 255, 255}));
}

TEST_F(ImageFiles, TiffIsRewrittenToPngInTheCallersBuffer)
{
    adt::MemoryBuffer data = read(writeTiff());
    gui::Surface image;
    image.setImage(data, false);
    EXPECT_EQ(image.w(), 3);
    ASSERT_GE(data.Size(), 4u);
    EXPECT_TRUE(checkPngSignature(data.Data()));
    EXPECT_EQ(tools::determineImageFormat(data, nullptr), tools::PNG);

    // A TIFF that does not decode is logged once and leaves no image.
    vuro_test::LogCapture log;
    static const uint8_t broken[] = {'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0};
    adt::MemoryBuffer bad;
    bad.Assign(broken, sizeof broken);
    gui::Surface none;
    none.setImage(bad, false);
    EXPECT_EQ(none.w(), 0);
    bool logged = false;
    for (const auto& line : log.lines())
        logged |= line.text.find("Ошибка загрузки Tiff") != std::string::npos && line.level == adt::LogError;
    EXPECT_TRUE(logged);
}

TEST(ImageFormat, SignaturesAndUndecodableData)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int format;
    };
    std::vector<uint8_t> emf(44, 0);
    emf[0] = 1;
    std::memcpy(&emf[40], " EMF", 4);
    const Case cases[] = {
        {"placeable WMF", {0xD7, 0xCD, 0xC6, 0x9A, 0, 0}, tools::WMF},
        {"EMF", emf, tools::EMF},
        {"JPEG with JFIF", {0xFF, 0xD8, 0xFF, 0xE1, 0, 0, 'J', 'F', 'I', 'F'}, tools::JPEG},
        {"JPEG marker DB", {0xFF, 0xD8, 0xFF, 0xDB}, tools::JPEG},
        {"big-endian TIFF", {'M', 'M', 0, 42, 0, 0, 0, 8}, tools::TIFF},
        {"garbage", {1, 2, 3, 4, 5, 6, 7, 8}, tools::None},
        {"empty", {}, tools::None},
        {"lone BM", {'B', 'M'}, tools::BMP},
        // A 3 x 2 GIMP picture without layers, which SDL2_image would decode.
        {"GIMP XCF",
         vuro_test::hexBytes("67696d7020786366 2066696c6500 00000003 00000002 00000000 00000000 00000000 00000000"
                             " 00000000"),
         tools::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        adt::MemoryBuffer data;
        data.Assign(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(tools::determineImageFormat(data, nullptr), c.format);
        gui::Surface image;
        image.setImage(data, false);
        EXPECT_EQ(image.w(), 0);
        EXPECT_EQ(image.h(), 0);
    }
}

TEST(ImageFormat, ClaimedSizesBeyondTheLimitOrTheBytesAreRefused)
{
    // Headers as the formats lay them out; the pixel limit is 8192 x 8192.
    struct Case {
        const char* name;
        const char* hex;
        int format;
        bool acceptable;
    };
    const Case cases[] = {
        {"PNG at the limit", "89504E470D0A1A0A 0000000D 49484452 00002000 00002000", tools::PNG, true},
        {"PNG one column more", "89504E470D0A1A0A 0000000D 49484452 00002001 00002000", tools::PNG, false},
        {"PNG of 2^32 - 1 square", "89504E470D0A1A0A 0000000D 49484452 FFFFFFFF FFFFFFFF", tools::PNG, false},
        {"PNG cut before its size", "89504E470D0A1A0A 0000000D 49484452 0000", tools::PNG, false},
        {"BMP header cut short", "424D 46000000 0000 0000 424D4600 8A000000 00000000 4200 0002 0000 0002 0000 00",
         tools::BMP, false},
        {"JPEG without a frame", "FFD8 FFE0 0004 0000 FFD9 0000", tools::JPEG, false},
        {"GIF screen at the limit", "474946383961 0020 0020 00 00 00 3B", tools::GIF, true},
        {"GIF ended before its trailer", "474946383961 0020 0020 00 00 00", tools::GIF, false},
        {"GIF picture beyond its screen", "474946383961 0100 0100 00 00 00 2C 0000 0000 FFFF FFFF 00", tools::GIF,
         false},
        {"GIF picture after a colour table and an extension",
         "474946383961 0100 0100 80 00 00 000000 FFFFFF 21 F9 04 01000000 00 2C 0000 0000 0120 0020 00",
         tools::GIF, false},
        {"GIF picture after a stray byte", "474946383961 0200 B401 00 00 00 02 2C 1800 009A BEBA BABA 00", tools::GIF,
         false},
        {"GIF picture coded with 2 bits", "474946383961 0200 0200 00 00 00 2C 0000 0000 0200 0200 00 02 02 8C51 00 3B",
         tools::GIF, true},
        {"GIF picture whose codes fall short of its rows",
         "474946383961 0200 0200 00 00 00 2C 0000 0000 0200 8202 00 02 02 8C51 00 3B", tools::GIF, false},
        {"GIF code beyond the table", "474946383961 0200 0200 00 00 00 2C 0000 0000 0200 0200 00 02 01 34 00 3B",
         tools::GIF, false},
        {"GIF picture coded with no bits", "474946383961 0200 0200 00 00 00 2C 0000 0000 0200 0200 00 00 02 8C51 00 3B",
         tools::GIF, false},
        {"GIF picture with a local table coded with 9 bits",
         "474946383961 0200 0200 00 00 00 2C 0000 0000 0200 0200 80 000000 FFFFFF 09 02 8C51 00 3B", tools::GIF, false},
        {"GIF second picture beyond the limit after an empty one",
         "474946383961 0200 0200 00 00 00 2C 0000 0000 0000 0200 00 02 00"
         " 2C 0000 0000 CBCB 00CB 00 02 02 8C51 00 3B",
         tools::GIF, false},
        {"GIF picture beyond the limit inside the codes of an empty one",
         "474946383961 0200 0200 00 00 00 2C 0000 0000 0000 0200 00 02 0A 2C 0000 0000 CBCB 00CB 00"
         " 02 02 8C51 00 3B",
         tools::GIF, false},
        {"GIF second picture whose codes fall short",
         "474946383961 0200 0200 00 00 00 2C 0000 0000 0200 0200 00 02 02 8C51 00"
         " 2C 0000 0000 0200 0300 00 02 02 8C51 00 3B",
         tools::GIF, false},
        {"GIF of two full pictures",
         "474946383961 0200 0200 00 00 00 2C 0000 0000 0200 0200 00 02 02 8C51 00"
         " 21 F9 04 01000000 00 2C 0000 0000 0200 0200 00 02 02 8C51 00 3B",
         tools::GIF, true},
        {"GIF ended before a picture", "474946383961 0020 0020 00 00 00 3B 2C 0000 0000 FFFF FFFF 00", tools::GIF,
         true},
        {"GIF comment of two sub-blocks before a picture",
         "474946383961 0200 0200 00 00 00 21 FE 02 4142 01 43 00"
         " 2C 0000 0000 0200 0200 00 02 02 8C51 00 3B",
         tools::GIF, true},
        {"GIF graphic control extension with an empty chain",
         "474946383961 0200 0200 00 00 00 21 F9 00 2C 0000 0000 0200 0200 00 02 02 8C51 00 3B", tools::GIF, false},
        {"GIF graphic control extension of 3 bytes",
         "474946383961 0200 0200 00 00 00 21 F9 03 010000 00 2C 0000 0000 0200 0200 00 02 02 8C51 00 3B", tools::GIF,
         false},
        {"GIF picture chain without its end", "474946383961 0200 0200 00 00 00 2C 0000 0000 0200 0200 00 02 02 8C51",
         tools::GIF, false},
        {"GIF extension cut in its chain", "474946383961 0200 0200 00 00 00 21 FF 0B 4E45545343415045", tools::GIF,
         false},
        {"JPEG frame after another segment", "FFD8 FFE0 0004 0000 FFC0 0011 08 2000 2000 03", tools::JPEG, true},
        {"JPEG frame one row more", "FFD8 FFE0 0004 0000 FFC2 0011 08 2001 2000 03", tools::JPEG, false},
        {"TIFF at the limit", "49492A00 08000000 0200 0001 0400 01000000 00000100 0101 0300 01000000 0004 0000",
         tools::TIFF, true},
        {"TIFF one row more", "49492A00 08000000 0200 0001 0400 01000000 00000100 0101 0300 01000000 0104 0000",
         tools::TIFF, false},
        {"TIFF width given twice", "49492A00 08000000 0300 0001 0300 01000000 00F90000 0101 0300 01000000 02770000"
         " 0001 0000 000C0000 FF000000",
         tools::TIFF, false},
        {"big-endian TIFF", "4D4D002A 00000008 0002 0100 0004 00000001 00010000 0101 0004 00000001 00010000",
         tools::TIFF, false},
        {"BMP rows all there",
         "424D 00000000 0000 0000 36000000 28000000 02000000 02000000 0100 1800 00000000"
         " 00000000 00000000 00000000 00000000 00000000"
         " 0000FFFFFFFF0000 0000FFFFFFFF0000",
         tools::BMP, true},
        {"BMP a byte short",
         "424D 00000000 0000 0000 36000000 28000000 02000000 FEFFFFFF 0100 1800 00000000"
         " 00000000 00000000 00000000 00000000 00000000"
         " 0000FFFFFFFF0000 0000FFFFFFFF00",
         tools::BMP, false},
        {"run-length BMP at the limit", "424D 00000000 0000 0000 36000000 28000000 00200000 00200000 0100 0800 01000000",
         tools::BMP, true},
        {"run-length BMP of 64K square", "424D 00000000 0000 0000 36000000 28000000 00000100 00000100 0100 0800 01000000",
         tools::BMP, false},
        {"OS/2 BMP rows missing", "424D 00000000 0000 0000 1A000000 0C000000 0400 0400 0100 1800", tools::BMP, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = vuro_test::hexBytes(c.hex);
        adt::MemoryBuffer data;
        data.Assign(bytes.data(), bytes.size());
        ASSERT_EQ(tools::determineImageFormat(data, nullptr), c.format);
        EXPECT_EQ(tools::imageHeaderAcceptable(data, c.format), c.acceptable);
    }
}

// GIF pictures decoded whole. Two colours, red and blue; the 2 x 2 picture
// "02 02 8C51 00" codes, with 3 bits each, clear, 1, the new code 6 (1 1), 0
// and end: blue, blue / blue, red. The 1 x 5 picture "03 041051 00" codes
// clear, 0, 0, 0 (3 bits), 1, 1 and end (4 bits): red, red, red, blue, blue
// as stored; interlaced, the stored rows are 0, 4, 2, 1, 3.
#define GIF_RED_BLUE "474946383961 0200 0500 80 00 00 FF0000 0000FF "
#define GIF_2X2 "2C 0000 0000 0200 0200 00 02 02 8C51 00 "

struct GifCase {
    const char* name;
    const char* hex;
    bool vouched;     // the header check lets SDL2_image decode it
    int w, h;         // 0 x 0: no picture
    const char* rows; // "r"/"b" per pixel, row by row
    int colourKey;    // -1: none
};

const GifCase gifCases[] = {
    {"plain", GIF_RED_BLUE GIF_2X2 "3B", true, 2, 2, "bbbr", -1},
    {"transparent blue", GIF_RED_BLUE "21 F9 04 01 0000 01 00 " GIF_2X2 "3B", true, 2, 2, "bbbr", 1},
    {"interlaced", GIF_RED_BLUE "2C 0000 0000 0100 0500 40 02 03 041051 00 3B", true, 1, 5, "rbrbr", -1},
    {"rows in order", GIF_RED_BLUE "2C 0000 0000 0100 0500 00 02 03 041051 00 3B", true, 1, 5, "rrrbb", -1},
    // Bytes the header check cannot vouch for decode all the same.
    {"after a stray byte", GIF_RED_BLUE "00 " GIF_2X2 "3B", false, 0, 0, "", -1},
    {"graphic control with an empty chain", GIF_RED_BLUE "21 F9 00 " GIF_2X2 "3B", false, 2, 2, "bbbr", -1},
    {"after a picture without pixels", GIF_RED_BLUE "2C 0000 0000 0000 0200 00 02 02 8C51 00 " GIF_2X2 "3B", false,
     2, 2, "bbbr", -1},
    {"without its trailer", GIF_RED_BLUE GIF_2X2, false, 2, 2, "bbbr", -1},
    {"interlaced without a trailer", GIF_RED_BLUE "2C 0000 0000 0100 0500 40 02 03 041051 00", false, 1, 5, "rbrbr",
     -1},
    {"second picture beyond the limit",
     GIF_RED_BLUE GIF_2X2 "2C 0000 0000 0120 0020 00 02 02 8C51 00 3B", false, 2, 2, "bbbr", -1},
    {"picture beyond the limit", GIF_RED_BLUE "2C 0000 0000 0120 0020 00 02 02 8C51 00 3B", false, 0, 0, "", -1},
    {"codes short of the rows", GIF_RED_BLUE "2C 0000 0000 0200 0300 00 02 02 8C51 00 3B", false, 0, 0, "", -1},
    {"interlaced codes short of the rows", GIF_RED_BLUE "2C 0000 0000 0100 0600 40 02 03 041051 00 3B", false, 0, 0, "",
     -1},
    {"code size of 9 bits", GIF_RED_BLUE "2C 0000 0000 0200 0200 00 09 02 8C51 00 3B", false, 0, 0, "", -1},
    // The server's agent picture that took all memory: SDL2_image reads the
    // empty chain of the graphic control extension as the first of several
    // sub-blocks, takes "02 2CFF" for the next and skips the stray "02 02",
    // so it meets a picture of 65282 x 65535 that the format never has.
    {"agent picture of 65282 x 65535",
     "474946383961 0200 FEFF 00 73 00"
     " 21 F9 00"
     " 02 2CFF 00"
     " 02 02"
     " 2C 0000 0000 02FF FFFF 00 02",
     false, 0, 0, "", -1},
};

void expectGifPicture(SDL_Surface* s, const GifCase& c)
{
    if (c.w == 0) {
        EXPECT_EQ(s, nullptr);
        SDL_FreeSurface(s);
        return;
    }
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, c.w);
    EXPECT_EQ(s->h, c.h);
    EXPECT_EQ(s->format->BitsPerPixel, 8);
    std::string rows;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            const std::vector<int> rgb = rgbAt(s, x, y);
            rows += rgb[0] == 255 && rgb[2] == 0 ? 'r' : rgb[0] == 0 && rgb[2] == 255 ? 'b' : '?';
        }
    EXPECT_EQ(rows, c.rows);
    Uint32 key = 0;
    if (c.colourKey < 0) {
        EXPECT_NE(SDL_GetColorKey(s, &key), 0);
    } else {
        ASSERT_EQ(SDL_GetColorKey(s, &key), 0);
        EXPECT_EQ(int(key), c.colourKey);
    }
    SDL_FreeSurface(s);
}

TEST(GifDecoding, PicturesDecodeAndNoneExceedsTheLimit)
{
    for (const GifCase& c : gifCases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = vuro_test::hexBytes(c.hex);
        EXPECT_EQ(tools::imageHeaderAcceptable(bytes.data(), bytes.size(), tools::GIF), c.vouched);
        expectGifPicture(tools::decodeGif(bytes.data(), bytes.size()), c);
        // The reader that keeps the limit itself agrees with SDL2_image on
        // every file the check vouches for.
        expectGifPicture(tools::decodeGifWithinLimit(bytes.data(), bytes.size()), c);

        adt::MemoryBuffer data;
        data.Assign(bytes.data(), bytes.size());
        gui::Surface image;
        image.setImage(data, false);
        EXPECT_EQ(image.w(), c.w);
        EXPECT_EQ(image.h(), c.h);
    }
}

// Bytes of none of the known signatures go to SDL2_image's own detection;
// a 19-byte PNM claiming 60000 x 60000 grew the client by 10 GB there, an
// SVG of 30000 x 30000 by 3.4 GB. Only formats whose header gives the size
// pass, within the limit.
TEST(ImageFormat, DetectedFormatsPassOnlyWithASizeWithinTheLimit)
{
    struct Case {
        const char* name;
        std::string bytes;
        bool acceptable;
        int w, h; // the decoded picture; 0 x 0 for none
    };
    using namespace std::string_literals;
    const Case cases[] = {
        {"PNM of 60000 square", "P6\n60000 60000\n255\n", false, 0, 0},
        {"PNM one row beyond the limit", "P5 8192 8193 255\n", false, 0, 0},
        {"PNM with a comment, 2 x 1", "P6\n# two\n2 1\n255\n\xFF\x00\x00\x00\x00\xFF"s, true, 2, 1},
        {"PNM without its height", "P6\n2", false, 0, 0},
        {"QOI of 2 x 1",
         "qoif\x00\x00\x00\x02\x00\x00\x00\x01\x03\x00"s  // header, RGB
         "\xFE\xFF\x00\x00\xFE\x00\x00\xFF"s              // two RGB pixels
         "\x00\x00\x00\x00\x00\x00\x00\x01"s,             // end
         true, 2, 1},
        {"QOI of 30000 square", "qoif\x00\x00\x75\x30\x00\x00\x75\x30\x03\x00"s, false, 0, 0},
        {"PCX of 65536 square", "\x0A\x05\x01\x08\x00\x00\x00\x00\xFF\xFF\xFF\xFF"s + std::string(116, '\0'), false, 0, 0},
        {"JPEG frame of 65535 square as the first segment",
         "\xFF\xD8\xFF\xC0\x00\x11\x08\xFF\xFF\xFF\xFF\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01"s
         "\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00\xFF\xD9"s,
         false, 0, 0},
        {"WebP of 16383 square",
         "RIFF\x12\x00\x00\x00WEBPVP8L\x05\x00\x00\x00\x2F\xFE\xBF\xFF\x0F\x00"s, false, 0, 0},
        {"SVG", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"30000\" height=\"30000\"></svg>", false, 0, 0},
        {"XPM", "/* XPM */ static char* x[] = {\"30000 30000 1 1\", \"a c #000000\", \"a\"};", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto* p = reinterpret_cast<const uint8_t*>(c.bytes.data());
        adt::MemoryBuffer data;
        data.Assign(p, c.bytes.size());
        ASSERT_EQ(tools::determineImageFormat(data, nullptr), tools::None);
        EXPECT_EQ(tools::detectedImageAcceptable(p, c.bytes.size()), c.acceptable);
        gui::Surface image;
        image.setImage(data, false);
        EXPECT_EQ(image.w(), c.w);
        EXPECT_EQ(image.h(), c.h);
    }
}

TEST(ImageFormat, IcoDataDecodesItsLargestEntry)
{
    adt::MemoryBuffer data;
    data.Assign(dialog_icons[3].icoData, dialog_icons[3].icoSize);
    EXPECT_EQ(tools::determineImageFormat(data, nullptr), tools::ICO);
    gui::Surface image;
    image.setImage(data, false);
    EXPECT_EQ(image.w(), 48);
    EXPECT_EQ(image.h(), 48);
    // The decoded pixels stay with the surface when the holder goes.
    adt::SharedPtr<gui::SdlSurface> shared = image.surface();
    image.clear();
    EXPECT_EQ(shared->surface()->w, 48);
    EXPECT_EQ(static_cast<uint8_t*>(shared->surface()->pixels)[48 * 4 * 24 + 24 * 4 + 3], 255);
}

TEST_F(ImageFiles, EightBitBmpTakesItsTopLeftColourAsKey)
{
    SDL_Surface* indexed = SDL_CreateRGBSurfaceWithFormat(0, 2, 2, 8, SDL_PIXELFORMAT_INDEX8);
    SDL_Color colours[2] = {{255, 255, 255, 255}, {0, 0, 0, 255}};
    SDL_SetPaletteColors(indexed->format->palette, colours, 0, 2);
    static_cast<uint8_t*>(indexed->pixels)[0] = 1; // top-left black
    const std::string path = dir() + "/indexed.bmp";
    ASSERT_EQ(SDL_SaveBMP(indexed, path.c_str()), 0);
    SDL_FreeSurface(indexed);

    adt::MemoryBuffer data = read(path);
    gui::Surface keyed;
    keyed.setImage(data, true);
    Uint32 key = 0;
    ASSERT_EQ(SDL_GetColorKey(keyed.surface()->surface(), &key), 0);
    EXPECT_EQ(key, 1u);
    gui::Surface plain;
    plain.setImage(data, false);
    EXPECT_NE(SDL_GetColorKey(plain.surface()->surface(), &key), 0);

    adt::MemoryBuffer truecolour = read(writeBmp());
    gui::Surface deep;
    deep.setImage(truecolour, true);
    EXPECT_NE(SDL_GetColorKey(deep.surface()->surface(), &key), 0);
}

TEST(SurfaceFromPixels, RowsArePaddedAndOptionallyFlipped)
{
    uint8_t rows[2][9] = {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {11, 12, 13, 14, 15, 16, 17, 18, 19}};
    gui::Surface image;
    image.setImage(&rows[0][0], 3, 2, 3, false);
    SDL_Surface* s = image.surface()->surface();
    ASSERT_EQ(s->pitch, 12);
    const uint8_t* p = static_cast<const uint8_t*>(s->pixels);
    EXPECT_EQ(std::vector<uint8_t>(p, p + 24),
              (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 11, 12, 13, 14, 15, 16, 17, 18, 19, 0, 0, 0}));
    // Bytes are red, green, blue.
    EXPECT_EQ(rgbAt(s, 0, 0), (std::vector<int>{1, 2, 3, 255}));

    image.setImage(&rows[0][0], 3, 2, 3, true);
    p = static_cast<const uint8_t*>(image.surface()->surface()->pixels);
    EXPECT_EQ(p[0], 11);
    EXPECT_EQ(p[12], 1);

    uint8_t argb[4] = {0x80, 10, 20, 30}; // alpha, red, green, blue in memory
    image.setImage(argb, 1, 1, 4, false);
    EXPECT_EQ(rgbAt(image.surface()->surface(), 0, 0), (std::vector<int>{10, 20, 30, 0x80}));
}

TEST(SurfaceFromPixels, NullPixelsThrowAndKeepTheImage)
{
    uint8_t px[3] = {1, 2, 3};
    gui::Surface image;
    image.setImage(px, 1, 1, 3, false);
    EXPECT_EQ(vuro_test::thrownText<adt::Exception>([&] { image.setImage(nullptr, 1, 1, 3, false); }),
              "The pixel data is empty! ");
    EXPECT_EQ(image.w(), 1);
    image.setSurface({});
    EXPECT_EQ(image.w(), 1);
}

TEST(SurfaceScaling, ScaledAndCutToTheViewport)
{
    gui::Surface empty;
    EXPECT_EQ(empty.scaled(0, 0, 4, 4), 1);
    int cx = 7, cy = 7;
    EXPECT_EQ(empty.scaledWithCut(0, 0, 4, 4, cx, cy), 1);
    EXPECT_EQ(cx, 0);

    uint8_t px[2 * 2 * 3] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9};
    gui::Surface image;
    image.setImage(px, 2, 2, 3, false);
    ASSERT_EQ(image.scaled(0, 0, 4, 4), 0);
    EXPECT_EQ(image.w(), 4);
    EXPECT_EQ(rgbAt(image.surface()->surface(), 1, 1), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(rgbAt(image.surface()->surface(), 3, 3), (std::vector<int>{9, 9, 9, 255}));

    const int32_t savedW = fl_viewport_w, savedH = fl_viewport_h, savedPw = fl_pixel_width;
    fl_viewport_w = 901;
    fl_viewport_h = 600;
    fl_pixel_width = 1;
    gui::Surface wide;
    std::vector<uint8_t> big(100 * 10 * 3, 100);
    wide.setImage(big.data(), 100, 10, 3, false);
    ASSERT_EQ(wide.scaledWithCut(501, 5, 1000, 10, cx, cy), 0);
    EXPECT_EQ(wide.w(), 899);
    EXPECT_EQ(wide.h(), 10);
    EXPECT_EQ(cx, -50);
    EXPECT_EQ(cy, 0);
    fl_viewport_w = savedW;
    fl_viewport_h = savedH;
    fl_pixel_width = savedPw;
}

// Counts live textures without a GL context.
class CountingTexture : public Fl_Texture {
public:
    static int live;
    CountingTexture() { ++live; }
    ~CountingTexture() override { --live; }
    int createFrom(adt::SharedPtr<gui::SdlSurface>) override { return 1; }
    void draw(int, int, int) override {}
    void draw(int, int, int, int) override {}
    void draw(int, int, int, int, int, int, int, int) override {}
};
int CountingTexture::live = 0;

void giveTexture(gui::CachedImage& image)
{
    image.texture = new CountingTexture;
    gui::standardImageCache.addTexture(&image);
}

TEST(StandardImageCache, AgingKeepsPaintedTexturesAndDestroyedImagesUnlist)
{
    gui::CachedImage painted(4, 4, 0), idle(4, 4, 0);
    giveTexture(painted);
    giveTexture(idle);
    {
        gui::CachedImage gone(4, 4, 0);
        giveTexture(gone);
    }
    EXPECT_EQ(CountingTexture::live, 2);
    painted.useCount = 1;
    gui::standardImageCache.update();
    EXPECT_EQ(gui::standardImageCache.textureCount, 1);
    EXPECT_NE(painted.texture, nullptr);
    EXPECT_EQ(painted.useCount, 0);
    EXPECT_EQ(idle.texture, nullptr);
    // Not painted in the next frame: released too.
    gui::standardImageCache.update();
    EXPECT_EQ(painted.texture, nullptr);
    EXPECT_EQ(CountingTexture::live, 0);
    EXPECT_TRUE(gui::standardImageCache.textures.IsEmpty());
}

TEST(StandardImageCache, KeysAndClear)
{
    gui::StandardImageKey a{3501, 24, true, SvgParameters()};
    gui::StandardImageKey disabled = a;
    disabled.enabled = false;
    gui::StandardImageKey hover = a;
    hover.params.state = SvgParameters::Hover;
    EXPECT_FALSE(a == disabled);
    EXPECT_FALSE(a == hover);
    gui::StandardImageKey same = a;
    EXPECT_TRUE(a == same);
    EXPECT_EQ(a.hashCode(), same.hashCode());

    gui::standardImageCache.insert(new gui::StandardImageCacheItem(a, {}, 24, 24, 0));
    gui::standardImageCache.insert(new gui::StandardImageCacheItem(disabled, {}, 24, 24, 0));
    gui::StandardImageCacheItem* found = gui::standardImageCache.find(a);
    ASSERT_NE(found, nullptr);
    giveTexture(*found);
    EXPECT_EQ(gui::standardImageCache.find(hover), nullptr);
    gui::standardImageCache.clear();
    EXPECT_EQ(gui::standardImageCache.find(a), nullptr);
    EXPECT_EQ(gui::standardImageCache.items.Count(), 0);
    EXPECT_EQ(CountingTexture::live, 0);
}

} // namespace
