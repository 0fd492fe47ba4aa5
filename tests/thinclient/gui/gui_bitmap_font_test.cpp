#include "thinclient/gui/gui_bitmap_font.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include <SDL.h>

#include "adt/adt_buffer.h"
#include "adt/adt_exception.h"
#include "gui_test_fonts.h"
#include "thinclient/gui/fltk/fltk_sdl2.h"

namespace {

class BitmapFontTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        _savedPixelWidth = fl_pixel_width;
        fl_pixel_width = 1;
        _filesBefore = gui::rFontFileList->Count();
    }
    void TearDown() override { fl_pixel_width = _savedPixelWidth; }

    // Each test uses paths of its own, so the process-wide list never hands
    // one test another's file.
    std::string path(const char* name) const
    {
        return std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "/" + name;
    }

    adt::MemoryBuffer* bytes()
    {
        _bytes.emplace_back();
        _bytes.back().Append(gui_test::fntBytes.data(), gui_test::fntBytes.size());
        return &_bytes.back();
    }

    gui::RasterFont* font(uint32_t style, gui::RasterFontOptions options = {0, 0, 4})
    {
        return gui::rFontFaceCache->getFont(path("t.fon").c_str(), bytes(), 3, style, 0, options);
    }

    int _filesBefore = 0;

private:
    int32_t _savedPixelWidth = 1;
    // Faces live until exit, so their bytes must too.
    static std::deque<adt::MemoryBuffer> _bytes;
};

std::deque<adt::MemoryBuffer> BitmapFontTest::_bytes;

// A white 32-bit canvas with a known pixel format.
class Canvas {
public:
    Canvas(int w, int h) : _surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888))
    {
        SDL_FillRect(_surface, nullptr, 0xFFFFFFFF);
    }
    ~Canvas() { SDL_FreeSurface(_surface); }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    SDL_Surface* surface() const { return _surface; }
    uint32_t at(int x, int y) const
    {
        return static_cast<const uint32_t*>(_surface->pixels)[y * (_surface->pitch / 4) + x];
    }
    // '#' for pixels that differ from white, '.' for white, row by row.
    std::string picture(int x0, int y0, int w, int h) const
    {
        std::string out;
        for (int y = y0; y < y0 + h; ++y) {
            for (int x = x0; x < x0 + w; ++x)
                out += at(x, y) == 0xFFFFFFFF ? '.' : '#';
            out += '\n';
        }
        return out;
    }
    int changed() const
    {
        int n = 0;
        for (int y = 0; y < _surface->h; ++y)
            for (int x = 0; x < _surface->w; ++x)
                n += at(x, y) != 0xFFFFFFFF;
        return n;
    }

private:
    SDL_Surface* _surface;
};

std::string rows(const std::vector<std::string>& lines)
{
    std::string out;
    for (const auto& line : lines)
        out += line + "\n";
    return out;
}

TEST_F(BitmapFontTest, FontsAreMadeOnlyAtPixelWidthOne)
{
    fl_pixel_width = 2;
    EXPECT_EQ(font(0), nullptr);
    EXPECT_EQ(gui::rFontFileList->Count(), _filesBefore);
    fl_pixel_width = 1;
    gui::RasterFont* regular = font(0);
    ASSERT_NE(regular, nullptr);
    EXPECT_EQ(gui::rFontFileList->Count(), _filesBefore + 1);
    EXPECT_FALSE(regular->isBold());
    EXPECT_EQ(regular->size, 3u);
}

TEST_F(BitmapFontTest, FilesAreKeptPerPathAndSize)
{
    const std::string p = path("f.fon");
    gui::RasterFontFile* eight = gui::rFontFileList->add(p.c_str(), bytes(), 8, 0);
    gui::RasterFontFile* ten = gui::rFontFileList->add(p.c_str(), bytes(), 10, 0);
    EXPECT_NE(eight, ten);
    EXPECT_EQ(gui::rFontFileList->Count(), _filesBefore + 2);
    // Asking again for either size finds its object, whatever was asked last.
    EXPECT_EQ(gui::rFontFileList->add(p.c_str(), nullptr, 8, 0), eight);
    EXPECT_EQ(gui::rFontFileList->add(p.c_str(), nullptr, 10, 0), ten);
    EXPECT_EQ(gui::rFontFileList->Count(), _filesBefore + 2);
}

TEST_F(BitmapFontTest, FontsOfAFileAreKeyedByStyleAndKeepTheirFirstOptions)
{
    gui::RasterFont* first = font(0, {3, -1, 4});
    gui::RasterFont* again = font(0, {9, -9, 9});
    gui::RasterFont* bold = font(1, {3, -1, 4});
    EXPECT_EQ(first, again);
    EXPECT_NE(first, bold);
    EXPECT_EQ(first->ascender, 3);
    EXPECT_EQ(first->descender, -1);
    EXPECT_EQ(first->leading, 4);
    EXPECT_TRUE(bold->isBold());
    first->setParams({5, -2, 7});
    EXPECT_EQ(first->ascender, 5);
    EXPECT_EQ(first->descender, -2);
    EXPECT_EQ(first->leading, 7);
}

TEST_F(BitmapFontTest, FilesWithoutUsableBytesThrow)
{
    const std::string p = path("bad.fon");
    try {
        gui::rFontFileList->add(p.c_str(), nullptr, 3, 0);
        FAIL() << "no exception without content";
    } catch (const adt::Exception& e) {
        EXPECT_STREQ(e.what(), ("Error loading raster font file:" + p).c_str());
    }
    adt::MemoryBuffer junk;
    junk.Append("not a font", 10);
    EXPECT_THROW(gui::rFontFaceCache->getFont(p.c_str(), &junk, 3, 0, 0, {}), adt::Exception);
    EXPECT_EQ(gui::rFontFileList->Count(), _filesBefore);
    // Clearing is allowed at any time and changes nothing.
    gui::clearRasterFontCache();
}

TEST_F(BitmapFontTest, MeasuresWindows1251Text)
{
    struct Case {
        const char* text;
        uint32_t style;
        int width;
        int height;
    };
    const Case cases[] = {
        {"", 0, 0, 0},
        {"А", 0, 3, 4},
        {"АБ", 0, 5, 4},
        // В has a glyph but takes no room, also in bold, and its empty
        // bitmap gives no height.
        {"АВБ", 0, 5, 4},
        {"АВБ", 1, 7, 4},
        {"ВВ", 1, 0, 0},
        {"ВБ", 0, 2, 4},
        // Latin letters and characters outside Windows-1251 have no glyph.
        {"AxА中", 0, 3, 4},
        {"Ax中", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SCOPED_TRACE(c.style);
        int width = 10;
        int height = 20;
        gui::RasterPaintInfo::calcTextSize(font(c.style), c.text, width, height);
        EXPECT_EQ(width, 10 + c.width);
        EXPECT_EQ(height, 20 + c.height);
        double result = 0;
        double position = 2.5;
        gui::RasterPaintInfo::calcTextWitdh(font(c.style), c.text, result, position, false);
        EXPECT_EQ(position, 2.5 + c.width);
        EXPECT_EQ(result, position);
    }
}

TEST_F(BitmapFontTest, NullFontsMeasureAndDrawNothing)
{
    int width = 1;
    int height = 2;
    gui::RasterPaintInfo::calcTextSize(nullptr, "АБ", width, height);
    EXPECT_EQ(width, 1);
    EXPECT_EQ(height, 2);
    char text[] = "АБ";
    int length = 4;
    EXPECT_FALSE(gui::RasterPaintInfo::updateForEllipsis(nullptr, text, length, 10, 0, "..", 2));
    EXPECT_FALSE(gui::RasterPaintInfo::existUnknownGlyph(nullptr, text, 4));
    Canvas canvas(8, 8);
    gui::RasterPainter::textOut(canvas.surface(), nullptr, 0, 0, "АБ", 0, 0, 0, 255);
    EXPECT_EQ(canvas.changed(), 0);
}

TEST_F(BitmapFontTest, FirstCharacterMapIsSelected)
{
    gui::RasterFont* f = font(0);
    FT_Face face = f->face();
    ASSERT_GE(face->num_charmaps, 1);
    EXPECT_FALSE(gui::RasterPaintInfo::existUnknownGlyph(f, "", 0));
    EXPECT_EQ(face->charmap, face->charmaps[0]);
}

TEST_F(BitmapFontTest, EllipsisReplacesTheCharactersThatDoNotFit)
{
    struct Case {
        const char* text;
        double maxWidth;
        int capacity;
        bool cut;
        const char* result;
    };
    // Widths: А 3, Б 2, В 0; "?" has no glyph.
    const Case cases[] = {
        // Fits: unchanged.
        {"АБА", 8, 64, false, "АБА"},
        // А (3) Б (5) А (8 > 7): cut before the last fitting character Б.
        {"АБА", 7, 64, true, "А.."},
        {"АБАБ", 9, 64, true, "АБ.."},
        // Only the first character fits.
        {"АБ", 4, 64, false, "АБ"},
        // Nothing fits.
        {"АБ", 2, 64, false, "АБ"},
        // The capacity does not hold the cut text and the ellipsis.
        {"АБАБ", 9, 5, false, "АБАБ"},
        {"АБАБ", 9, 6, true, "АБ.."},
        // Bytes that start no UTF-8 sequence are skipped.
        {"А\xFF\xFFБА", 7, 64, true, "А\xFF\xFF.."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SCOPED_TRACE(c.maxWidth);
        char text[64] = {};
        std::strcpy(text, c.text);
        int length = static_cast<int>(std::strlen(text));
        const int before = length;
        EXPECT_EQ(gui::RasterPaintInfo::updateForEllipsis(font(0), text, length, c.capacity, c.maxWidth, "..", 2),
                  c.cut);
        const std::string expected = c.result;
        if (c.cut)
            EXPECT_EQ(length, static_cast<int>(expected.size()));
        else
            EXPECT_EQ(length, before);
        EXPECT_EQ(std::string(text, static_cast<size_t>(length)), expected);
    }
}

TEST_F(BitmapFontTest, DrawsTwoLevelGlyphsAtTheTruncatedPen)
{
    Canvas canvas(12, 6);
    gui::RasterPainter::textOut(canvas.surface(), font(0), 1.9, 1.9, "АБ", 0x10, 0x20, 0x30, 0xFF);
    EXPECT_EQ(canvas.picture(0, 0, 12, 6), rows({"............",
                                                 "..#.##......",
                                                 ".#.##.......",
                                                 ".#####......",
                                                 ".#.###......",
                                                 "............"}));
    // Fully covered pixels take the colour as it is.
    EXPECT_EQ(canvas.at(2, 1), 0xFF102030u);
    EXPECT_EQ(canvas.at(1, 2), 0xFF102030u);
}

TEST_F(BitmapFontTest, BlendsTranslucentText)
{
    Canvas canvas(6, 6);
    gui::RasterPainter::textOut(canvas.surface(), font(0), 0, 0, "А", 0, 0, 0, 0x80);
    const uint32_t pixel = canvas.at(1, 0);
    // Half-way between white and black, whatever SDL's rounding.
    const uint32_t red = (pixel >> 16) & 0xFF;
    EXPECT_GE(red, 0x7Eu);
    EXPECT_LE(red, 0x80u);
    EXPECT_EQ(canvas.at(0, 0), 0xFFFFFFFFu);
}

TEST_F(BitmapFontTest, BoldGlyphsAreWidenedByOnePixel)
{
    Canvas canvas(10, 4);
    gui::RasterPainter::textOut(canvas.surface(), font(1), 0, 0, "АБ", 0, 0, 0, 0xFF);
    // The glyph shifted one pixel right, merged with the glyph without its
    // first column; the pen moves 4 then 3.
    EXPECT_EQ(canvas.picture(0, 0, 10, 4), rows({".##..##...",
                                                 ".###.#....",
                                                 ".###.##...",
                                                 ".###.##..."}));
}

TEST_F(BitmapFontTest, UnderlineAndStrikeOutBars)
{
    struct Case {
        uint32_t style;
        double x;
        std::vector<std::string> picture;
    };
    // leading 6: the underline at row y + 5, below the glyph; the
    // strike-out at row y + 3.
    const Case cases[] = {
        {4, 3.7, {"....#.....",
                  "...#.#....",
                  "...###....",
                  "...#.#....",
                  "..........",
                  "....##...."}},
        {8, 3.7, {"....#.....",
                  "...#.#....",
                  "...###....",
                  "...###....",
                  "..........",
                  ".........."}},
        {12, 0.0, {".#........",
                   "#.#.......",
                   "###.......",
                   "###.......",
                   "..........",
                   "###......."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        Canvas canvas(10, 6);
        gui::RasterPainter::textOut(canvas.surface(), font(c.style, {0, 0, 6}), c.x, 0, "А", 0, 0, 0, 0xFF);
        EXPECT_EQ(canvas.picture(0, 0, 10, 6), rows(c.picture));
    }
}

TEST_F(BitmapFontTest, TextWithoutGlyphsChangesNoPixel)
{
    Canvas canvas(10, 6);
    gui::RasterPainter::textOut(canvas.surface(), font(4 | 8), 2, 0, "Ab中", 0, 0, 0, 0xFF);
    EXPECT_EQ(canvas.changed(), 0);
}

} // namespace
