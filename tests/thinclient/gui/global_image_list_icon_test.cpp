#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "adt/adt_buffer.h"
#include "adt/adt_string.h"
#include "adt/adt_string_buffer.h"
#include "common/svg_renderer.h"
#include "thinclient/gui/global_image_list.h"

namespace {

using Bytes = std::vector<uint8_t>;

void le16(Bytes& b, unsigned v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

void le32(Bytes& b, uint32_t v)
{
    le16(b, v & 0xFFFF);
    le16(b, v >> 16);
}

struct Entry {
    uint8_t w, h;
    uint16_t bits;
    Bytes image; // header + palette + rows + mask
    int64_t sizeOverride = -1;
    int64_t offsetOverride = -1;
};

// ICONDIR (reserved 0, type 1, count), ICONDIRENTRYs, then the images.
Bytes ico(const std::vector<Entry>& entries)
{
    Bytes b;
    le16(b, 0);
    le16(b, 1);
    le16(b, unsigned(entries.size()));
    uint32_t offset = uint32_t(6 + 16 * entries.size());
    for (const Entry& e : entries) {
        b.insert(b.end(), {e.w, e.h, 0, 0});
        le16(b, 1);
        le16(b, e.bits);
        le32(b, e.sizeOverride >= 0 ? uint32_t(e.sizeOverride) : uint32_t(e.image.size()));
        le32(b, e.offsetOverride >= 0 ? uint32_t(e.offsetOverride) : offset);
        offset += uint32_t(e.image.size());
    }
    for (const Entry& e : entries)
        b.insert(b.end(), e.image.begin(), e.image.end());
    return b;
}

Bytes bmpHeader(int w, int h, unsigned bits)
{
    Bytes b;
    le32(b, 40);
    le32(b, uint32_t(w));
    le32(b, uint32_t(h * 2));
    le16(b, 1);
    le16(b, bits);
    for (int i = 0; i < 6; ++i)
        le32(b, 0);
    return b;
}

// 16 x 16, 32 bits: every pixel (1, 2, 3, 0x80) except the stored first row
// (the image's bottom row), which is (9, 9, 9, 0x10); the AND mask is all ones.
Entry entry32()
{
    Entry e{16, 16, 32, bmpHeader(16, 16, 32)};
    for (int i = 0; i < 256; ++i) {
        if (i < 16)
            e.image.insert(e.image.end(), {9, 9, 9, 0x10});
        else
            e.image.insert(e.image.end(), {1, 2, 3, 0x80});
    }
    e.image.insert(e.image.end(), 64, 0xFF);
    return e;
}

IconDef def(const Bytes& data, const char* svg = nullptr)
{
    IconDef d;
    d.icoData = data.data();
    d.icoSize = data.size();
    if (svg) {
        d.svgData = reinterpret_cast<const unsigned char*>(svg);
        d.svgSize = std::strlen(svg);
    }
    return d;
}

adt::MemoryBuffer buffer(const Bytes& b)
{
    adt::MemoryBuffer m;
    m.Assign(b.data(), b.size());
    return m;
}

const char* const svgText = "<svg width=\"24\" height=\"24\"><rect width=\"24\" height=\"24\" fill=\"#ff0000\"/></svg>";

TEST(IcoFormat, ExactLengthIsWellFormedAndOneByteShortIsNot)
{
    const Bytes data = ico({entry32()});
    ASSERT_EQ(data.size(), 1150u);
    EXPECT_TRUE(isIcoIconFormat(def(data), nullptr));
    EXPECT_TRUE(checkIconSizeAndFormat(def(data), 16));
    EXPECT_FALSE(checkIconSizeAndFormat(def(data), 24));

    const Bytes cut(data.begin(), data.end() - 1);
    EXPECT_FALSE(isIcoIconFormat(def(cut), nullptr));
    EXPECT_FALSE(checkIconSizeAndFormat(def(cut), 16));
    // Then only the SVG part decides, at any size.
    EXPECT_TRUE(checkIconSizeAndFormat(def(cut, svgText), 16));
    EXPECT_TRUE(checkIconSizeAndFormat(def(cut, svgText), 77));
}

TEST(IcoFormat, MalformedDataIsRejectedOrItsEntriesAreAbsent)
{
    const Bytes good = ico({entry32()});
    struct Case {
        const char* name;
        Bytes data;
        bool wellFormed;
        bool has16;
    };
    Entry farOffset = entry32();
    farOffset.offsetOverride = 0xFFFFFFF0; // offset + size wraps a 32-bit sum
    Entry hugeSize = entry32();
    hugeSize.sizeOverride = 0xFFFFFFFF;
    Entry shortBody = entry32();
    shortBody.image.resize(40 + 1024 - 1);
    Entry pastEnd = entry32();
    pastEnd.offsetOverride = 7;
    Bytes manyEntries = good;
    manyEntries[4] = 0xFF; // 255 entries claimed, far more than the data holds
    Bytes reserved = good;
    reserved[0] = 1;
    Bytes cursor = good;
    cursor[2] = 2;
    Bytes none = good;
    none[4] = 0;
    const Case cases[] = {
        {"offset far outside", ico({farOffset}), true, false},
        {"size beyond the data", ico({hugeSize}), false, false},
        {"bitmap shorter than its rows", ico({shortBody}), true, false},
        {"image overlapping the directory", ico({pastEnd}), true, true},
        {"more entries than data", manyEntries, false, false},
        {"reserved not zero", reserved, false, false},
        {"cursor type", cursor, false, false},
        {"no entries (passes the format test, nothing to draw)", none, true, false},
        {"21 bytes", Bytes(good.begin(), good.begin() + 21), false, false},
        {"empty", Bytes(), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const IconDef d = def(c.data);
        EXPECT_EQ(checkIconSizeAndFormat(d, 16), c.has16);
        adt::MemoryBuffer pixels;
        adt::MemoryBuffer data = buffer(c.data);
        const bool decoded = bool(gui::decodeIconSurface(data, pixels, 16));
        EXPECT_EQ(decoded, c.has16);
        adt::MemoryBuffer out;
        EXPECT_EQ(iconDefToPixelsUnchecked(d, nullptr, 16, out, DefaultParameters, false), c.has16);
        EXPECT_EQ(checkIconFormatFromMemory(data, nullptr), c.wellFormed);
    }
}

TEST(IcoFormat, ReportNamesNonStandardSizes)
{
    Entry e{20, 20, 32, bmpHeader(20, 20, 32)};
    e.image.resize(40 + 20 * 20 * 4 + 20 * 4);
    Entry odd{16, 32, 32, bmpHeader(16, 32, 32)};
    odd.image.resize(40 + 16 * 32 * 4 + 32 * 4);
    const Bytes data = ico({e, entry32(), odd});
    adt::StringBuffer report;
    EXPECT_TRUE(isIcoIconFormat(def(data), &report));
    EXPECT_STREQ(report.c_str(), "Нестандартный размер (20x20) иконки, Нестандартный размер (16x32) иконки");
}

TEST(IcoDecode, ThirtyTwoBitsKeepStoredAlphaAndRowsAreFlipped)
{
    const Bytes data = ico({entry32()});
    ICONDIRENTRY entry;
    ASSERT_TRUE(entryFromIconDefUnchecked(def(data), 16, entry));
    adt::MemoryBuffer out;
    ASSERT_TRUE(getIconRawPixels(def(data), entry, out, false));
    ASSERT_EQ(out.Size(), 1024u);
    // The stored first row is the image's bottom row.
    EXPECT_EQ(Bytes(out.Data(), out.Data() + 4), (Bytes{1, 2, 3, 0x80}));
    EXPECT_EQ(Bytes(out.Data() + 15 * 64, out.Data() + 15 * 64 + 4), (Bytes{9, 9, 9, 0x10}));

    // A buffer that already holds bytes is left alone.
    adt::MemoryBuffer held;
    held.Assign("abcd", 4);
    EXPECT_TRUE(getIconRawPixels(def(data), entry, held, false));
    EXPECT_EQ(std::memcmp(held.Data(), "abcd", 4), 0);
}

TEST(IcoDecode, IndexedAndTwentyFourBitEntries)
{
    // 8 bits, 2 x 2 (rows padded to 4 bytes): palette 0 white, 1 red, 2 blue.
    Entry e8{2, 2, 8, bmpHeader(2, 2, 8)};
    Bytes palette(1024, 0);
    const uint8_t colours[][4] = {{255, 255, 255, 0}, {0, 0, 255, 0}, {255, 0, 0, 0}};
    std::memcpy(palette.data(), colours, sizeof colours);
    e8.image.insert(e8.image.end(), palette.begin(), palette.end());
    e8.image.insert(e8.image.end(), {0, 1, 0, 0, 2, 0, 0, 0}); // bottom row: white, red; top: blue, white
    e8.image.insert(e8.image.end(), 8, 0);                     // AND mask

    // 1 bit, 2 x 2: palette black, white; every pixel stays opaque.
    Entry e1{2, 2, 1, bmpHeader(2, 2, 1)};
    e1.image.insert(e1.image.end(), {0, 0, 0, 0, 255, 255, 255, 0});
    e1.image.insert(e1.image.end(), {0x40, 0, 0, 0, 0x80, 0, 0, 0}); // bottom: 0 1; top: 1 0
    e1.image.insert(e1.image.end(), 8, 0xFF);

    // 24 bits, 3 x 1: each row 9 bytes + 3 padding; first pixel green is keyed.
    Entry e24{3, 1, 24, bmpHeader(3, 1, 24)};
    e24.image.insert(e24.image.end(), {0, 255, 0, 10, 20, 30, 0, 255, 0, 0, 0, 0});
    e24.image.insert(e24.image.end(), 4, 0);

    struct Case {
        const char* name;
        Entry entry;
        Bytes expected;
    } cases[] = {
        {"8 bits, white keyed", e8, {255, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255}},
        {"1 bit, all opaque", e1, {255, 255, 255, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 255}},
        {"24 bits, first pixel keyed", e24, {0, 0, 0, 0, 10, 20, 30, 255, 0, 0, 0, 0}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes data = ico({c.entry});
        ICONDIRENTRY entry{};
        entry.bWidth = c.entry.w;
        entry.bHeight = c.entry.h;
        entry.wBitCount = c.entry.bits;
        entry.dwBytesInRes = uint32_t(c.entry.image.size());
        entry.dwImageOffset = 22;
        EXPECT_TRUE(isIcoIconFormat(def(data), nullptr));
        adt::MemoryBuffer out;
        ASSERT_TRUE(getIconRawPixels(def(data), entry, out, false));
        EXPECT_EQ(Bytes(out.Data(), out.Data() + out.Size()), c.expected);
    }
}

TEST(IcoDecode, DisabledGreysEveryPixelKeepingAlpha)
{
    Entry e{2, 1, 32, bmpHeader(2, 1, 32)};
    e.image.insert(e.image.end(), {0, 0, 0, 200, 255, 255, 255, 7, 0, 0, 0, 0});
    e.image.insert(e.image.end(), 4, 0);
    const Bytes data = ico({e});
    ICONDIRENTRY entry{};
    entry.bWidth = 2;
    entry.bHeight = 1;
    entry.wBitCount = 32;
    entry.dwBytesInRes = uint32_t(e.image.size());
    entry.dwImageOffset = 22;
    adt::MemoryBuffer out;
    ASSERT_TRUE(getIconRawPixels(def(data), entry, out, true));
    EXPECT_EQ(Bytes(out.Data(), out.Data() + 8), (Bytes{127, 127, 127, 200, 255, 255, 255, 7}));
}

TEST(IcoDecode, ZeroEdgeMeans256)
{
    Entry big{0, 0, 32, bmpHeader(256, 256, 32)};
    big.image.resize(40 + 256 * 256 * 4 + 256 * 32);
    const Bytes data = ico({big});
    EXPECT_TRUE(checkIconSizeAndFormat(def(data), 256));
    EXPECT_FALSE(checkIconSizeAndFormat(def(data), 0));
}

TEST(BuiltinIcons, TableOrderKindsAndSizes)
{
    ASSERT_EQ(icons_count, 185);
    ASSERT_EQ(globalImage::getIconsCount(), 185);
    EXPECT_EQ(globalImage::getIconId(0), 3501);
    EXPECT_EQ(globalImage::getIconId(92), 10);
    EXPECT_EQ(globalImage::getIconId(146), 4271);
    EXPECT_EQ(globalImage::getIconId(184), 3625);
    EXPECT_EQ(findIconDefById(4308), &icons[183]);
    EXPECT_EQ(findIconDefById(5), nullptr);

    // Every record: a well-formed ICO (if any) whose entries are the listed
    // sizes, and SVG text (if any) that is SVG content.
    std::map<std::string, int> kinds;
    const int dims[] = {16, 24, 32, 48};
    for (int i = 0; i < icons_count; ++i) {
        const IconDef& d = icons[i];
        std::string kind;
        if (d.icoData) {
            EXPECT_TRUE(isIcoIconFormat(d, nullptr)) << d.id;
            IconDef icoOnly = d;
            icoOnly.svgData = nullptr;
            icoOnly.svgSize = 0;
            for (int dim : dims)
                if (checkIconSizeAndFormat(icoOnly, dim))
                    kind += std::to_string(dim) + " ";
        }
        if (d.svgData) {
            EXPECT_TRUE(isSvgIconFormat(d)) << d.id;
            kind += "svg";
        }
        ++kinds[kind];
    }
    const std::map<std::string, int> expected{{"16 svg", 89}, {"16 24 svg", 28}, {"16 24 32 svg", 2},
                                              {"24 32 svg", 1}, {"24 svg", 1},     {"svg", 42},
                                              {"16 24 ", 19},   {"16 24 32 ", 1},  {"24 32 ", 1},
                                              {"16 ", 1}};
    EXPECT_EQ(kinds, expected);

    const IconDef* i3501 = findIconDefById(3501);
    for (int d : {16, 24, 96, 512})
        EXPECT_TRUE(checkIconSizeAndFormat(*i3501, d)) << d;
    const IconDef* i3511 = findIconDefById(3511);
    EXPECT_TRUE(checkIconSizeAndFormat(*i3511, 16));
    EXPECT_TRUE(checkIconSizeAndFormat(*i3511, 24));
    EXPECT_FALSE(checkIconSizeAndFormat(*i3511, 32));
    EXPECT_EQ(findIconDefById(10)->icoSize, 1150u);
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(BuiltinIcons, IcoEntriesHoldTheArtworkRenderedFromTheSources)
{
    const IconDef* d = findIconDefById(3511);
    const std::string svg = readFile(std::string(VURO_ICON_FOLDER) + "/svg/img3511.svg");
    ASSERT_FALSE(svg.empty());
    for (int size : {16, 24}) {
        Bytes rgba(size * size * 4);
        ASSERT_TRUE(renderSVG(adt::LongString(svg.c_str(), int(svg.size())), rgba.data(), size, size, size * 4));
        adt::MemoryBuffer out;
        ASSERT_TRUE(iconDefToPixelsUnchecked(*d, nullptr, size, out, DefaultParameters, false));
        ASSERT_EQ(out.Size(), rgba.size());
        for (size_t i = 0; i < rgba.size(); i += 4) {
            ASSERT_EQ(out.Data()[i], rgba[i + 2]) << size << " " << i;
            ASSERT_EQ(out.Data()[i + 2], rgba[i]) << size << " " << i;
            ASSERT_EQ(out.Data()[i + 3], rgba[i + 3]) << size << " " << i;
        }
    }
}

// The connection tile's menu button shows icon 2153 on the start screen,
// before any server could supply one: three grey dots in a row on a clear
// ground: the ICO entry, and the SVG text drawn larger.
TEST(BuiltinIcons, TheTileMenuIconIsThreeGreyDotsInARow)
{
    const IconDef* d = findIconDefById(2153);
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->svgData, nullptr);
    for (int size : {16, 24, 48}) {
        Bytes pixels(size_t(size * size * 4));
        if (size == 16) {
            adt::MemoryBuffer out;
            ASSERT_TRUE(iconDefToPixelsUnchecked(*d, nullptr, size, out, DefaultParameters, false));
            ASSERT_EQ(out.Size(), pixels.size());
            std::memcpy(pixels.data(), out.Data(), pixels.size());
        } else {
            ASSERT_TRUE(renderSVG(adt::LongString(reinterpret_cast<const char*>(d->svgData), int(d->svgSize)),
                                  pixels.data(), size, size, size * 4))
                << size;
        }
        const uint8_t* px = pixels.data();
        // Columns with a visible pixel, as runs from left to right; every
        // visible pixel grey (blue, green and red alike) and in the middle band.
        std::vector<std::pair<int, int>> runs;
        int grey = 0, coloured = 0, outsideBand = 0;
        for (int x = 0; x < size; ++x) {
            bool column = false;
            for (int y = 0; y < size; ++y) {
                const uint8_t* p = px + (size_t(y) * size_t(size) + size_t(x)) * 4;
                if (p[3] < 128)
                    continue;
                column = true;
                const bool isGrey = std::abs(p[0] - p[1]) < 12 && std::abs(p[1] - p[2]) < 12 && p[0] > 60 && p[0] < 200;
                (isGrey ? grey : coloured) += 1;
                outsideBand += y < size / 4 || y >= size - size / 4;
            }
            if (column && (runs.empty() || runs.back().second != x - 1))
                runs.push_back({x, x});
            else if (column)
                runs.back().second = x;
        }
        EXPECT_EQ(runs.size(), 3u) << size;
        EXPECT_GT(grey, 3 * 3) << size;
        EXPECT_EQ(coloured, 0) << size;
        EXPECT_EQ(outsideBand, 0) << size;
        // The corners are clear: no square behind the dots.
        for (size_t corner : {size_t(0), size_t(size - 1), size_t(size * (size - 1)), size_t(size * size - 1)})
            EXPECT_EQ(px[corner * 4 + 3], 0) << size << " corner " << corner;
    }
}

TEST(BuiltinIcons, DialogIconsAndSurfaceEntryChoice)
{
    ASSERT_EQ(dialog_icons_count, 5);
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(dialog_icons[k].id, k + 1);
        EXPECT_TRUE(checkIconSizeAndFormat(dialog_icons[k], 24));
        EXPECT_TRUE(checkIconSizeAndFormat(dialog_icons[k], 48));
        EXPECT_EQ(dialog_icons[k].svgData, nullptr);
    }
    adt::MemoryBuffer data;
    data.Assign(dialog_icons[2].icoData, dialog_icons[2].icoSize);
    adt::MemoryBuffer pixels;
    adt::SharedPtr<gui::SdlSurface> largest = gui::decodeIconSurface(data, pixels, -1);
    ASSERT_TRUE(largest && largest->surface());
    EXPECT_EQ(largest->surface()->w, 48);
    adt::MemoryBuffer pixels24;
    adt::SharedPtr<gui::SdlSurface> small = gui::decodeIconSurface(data, pixels24, 24);
    ASSERT_TRUE(small && small->surface());
    EXPECT_EQ(small->surface()->h, 24);
    // The surface owns its pixels: they outlive the caller's buffer.
    pixels24.Clear();
    EXPECT_EQ(static_cast<uint8_t*>(small->surface()->pixels)[3], 0); // top-left corner of the circle is clear
}

TEST(BuiltinIcons, IconToPngAndSeasonalImages)
{
    adt::MemoryBuffer data;
    data.Assign(dialog_icons[0].icoData, dialog_icons[0].icoSize);
    adt::MemoryBuffer png;
    ASSERT_TRUE(tools::iconToPng(data, png, 24));
    ASSERT_GT(png.Size(), 8u);
    SDL_RWops* stream = SDL_RWFromConstMem(png.Data(), png.SizeI());
    SDL_Surface* back = IMG_LoadPNG_RW(stream);
    SDL_RWclose(stream);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->w, 24);
    SDL_FreeSurface(back);

    EXPECT_EQ(getNYSurface(0), nullptr);
    EXPECT_EQ(getNYSurface(6), nullptr);
    SDL_Surface* s = getNYSurface(3);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, 32);
    EXPECT_EQ(getNYSurface(3), s);
}

} // namespace
