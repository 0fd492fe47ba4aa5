#include "thinclient/gui/fltk/fltk_sdl2_font.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "adt/adt_string.h"
#include "recording_painter.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_gl.h"
#include "thinclient/gui/fltk/paint_services.h"

// The registry's font, reduced to what the driver reads: each text measures
// perByte device pixels per byte, so a width tells exactly which bytes were
// measured.
class Font {
public:
    paint::ToolkitFontInfo info;
    std::string face;
    double perByte = 10;
    bool outline = true;
    double leading = 0;
    double internalHeight = 0;
};

namespace {

// A registry of fake fonts keyed by (face, size, flags) or (face, charSize,
// flags), recording every lookup.
struct FakeRegistry {
    std::vector<std::unique_ptr<Font>> fonts;
    std::map<int, Font*> byNumber;
    std::vector<std::string> lookups;
    std::vector<std::string> measured;
    int nextIndex = 100;

    Font* add(int index, const std::string& face, int size, uint8_t flags = 0, double charSize = 0)
    {
        fonts.push_back(std::make_unique<Font>());
        Font* f = fonts.back().get();
        f->info.index = index;
        f->info.size = size;
        f->info.flags = flags;
        f->info.charSize = charSize;
        f->info.ascent = 12;
        f->info.descent = 5;
        f->info.lineHeight = 19;
        f->face = face;
        return f;
    }

    Font* find(const std::string& face, int size, uint8_t flags, double charSize)
    {
        for (auto& f : fonts)
            if (f->face == face && f->info.size == size && f->info.flags == flags && f->info.charSize == charSize)
                return f.get();
        Font* made = add(nextIndex++, face, size, flags, charSize);
        byNumber[made->info.index] = made;
        return made;
    }
};

FakeRegistry* registry = nullptr;

Font* getFont(int number)
{
    registry->lookups.push_back("number " + std::to_string(number));
    auto it = registry->byNumber.find(number);
    return it == registry->byNumber.end() ? nullptr : it->second;
}

Font* getFontOfSize(Font* font, bool system, int size)
{
    const std::string face = system ? "system" : font->face;
    registry->lookups.push_back("desc " + face + " " + std::to_string(size));
    return registry->find(face, size, font->info.flags, 0);
}

Font* getFontAtCharSize(Font* font, bool system, uint8_t flags, double charSize)
{
    const std::string face = system ? "system" : font->face;
    registry->lookups.push_back("char " + face + " " + std::to_string(flags) + " " + std::to_string(charSize));
    return registry->find(face, 0, flags, charSize);
}

void info(Font* font, paint::ToolkitFontInfo& out)
{
    out = font->info;
}

int textWidth(Font* font, const char* str, unsigned len, int offset, double scale)
{
    registry->measured.push_back(std::string(str, len) + "|" + std::to_string(offset));
    return int(len * font->perByte * scale);
}

double textDoubleWidth(Font* font, const char*, unsigned len, int, double scale)
{
    return len * font->perByte * scale;
}

// Advances pos by the text's width; extent grows to the furthest position.
double textWidthInLine(Font* font, const char*, unsigned len, double& pos, double& extent, bool)
{
    const double w = len * font->perByte;
    registry->measured.push_back("inline pos " + std::to_string(pos));
    pos += w;
    extent = std::max(extent, pos);
    return w;
}

double textWidthInLineLong(Font* font, const adt::LongString& text, double& pos, double& extent, bool reset)
{
    return textWidthInLine(font, text.c_str(), unsigned(text.Length()), pos, extent, reset);
}

// Cuts at whole bytes of perByte pixels, leaving room for the ellipsis.
bool updateForEllipsis(Font* font, char* buf, int& len, int capacity, int maxWidth, const char* ellipsis,
                       int ellipsisLen)
{
    registry->measured.push_back("ellipsis max " + std::to_string(maxWidth));
    if (len * font->perByte <= maxWidth)
        return false;
    int keep = int((maxWidth - ellipsisLen * font->perByte) / font->perByte);
    keep = std::max(keep, 0);
    if (keep + ellipsisLen > capacity)
        return false;
    memcpy(buf + keep, ellipsis, size_t(ellipsisLen));
    len = keep + ellipsisLen;
    return true;
}

bool existUnknownGlyph(Font*, const char* str, unsigned len)
{
    return memchr(str, '?', len) != nullptr;
}

bool outlineMetrics(Font* font, double& leading, double& height)
{
    if (!font->outline)
        return false;
    leading = font->leading;
    height = font->internalHeight;
    return true;
}

const paint::ToolkitFontServices fakeServices{getFont,           getFontOfSize,     getFontAtCharSize,
                                              info,              textWidth,         textDoubleWidth,
                                              textWidthInLine,   textWidthInLineLong, updateForEllipsis,
                                              existUnknownGlyph, outlineMetrics};

class SdlFontTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registry = &fonts;
        previous = paint::installToolkitFontServices(&fakeServices);
        savedPixelWidth = fl_pixel_width;
        fl_pixel_width = 1;
        sdl_currentFont = nullptr;
        sdl_currentFont_atCharSize = false;
        Fl_Display_Device::display_device()->set_current();
        driver = static_cast<Fl_SDL_Graphics_Driver*>(fl_graphics_driver);
        arial14 = fonts.add(3, "arial", 14);
        fonts.byNumber[3] = arial14;
    }

    void TearDown() override
    {
        sdl_currentFont = nullptr;
        sdl_currentFont_atCharSize = false;
        fl_pixel_width = savedPixelWidth;
        paint::installToolkitFontServices(previous);
        registry = nullptr;
    }

    FakeRegistry fonts;
    const paint::ToolkitFontServices* previous = nullptr;
    int savedPixelWidth = 1;
    Fl_SDL_Graphics_Driver* driver = nullptr;
    Font* arial14 = nullptr;
};

TEST_F(SdlFontTest, TheDisplayDeviceIsMadeOnceOverTheSdlDriver)
{
    Fl_Display_Device* first = Fl_Display_Device::display_device();
    Fl_Graphics_Driver* firstDriver = first->driver();
    EXPECT_EQ(first, Fl_Display_Device::display_device());
    EXPECT_EQ(first, Fl_Surface_Device::default_surface());
    EXPECT_EQ(firstDriver, Fl_Display_Device::display_device()->driver());
    EXPECT_STREQ("Fl_Display_Device", first->class_name());
    EXPECT_STREQ("Fl_SDL_Graphics_Driver", firstDriver->class_name());
    EXPECT_EQ(first, Fl_Surface_Device::surface());
    EXPECT_EQ(firstDriver, fl_graphics_driver);
}

TEST_F(SdlFontTest, SetCurrentMovesTheDrawingToTheSurfacesDriver)
{
    fltk_test::TestDriver other;
    Fl_Display_Device second(&other);
    EXPECT_EQ(&second, Fl_Surface_Device::surface());
    EXPECT_EQ(&other, fl_graphics_driver);
    Fl_Display_Device::display_device()->set_current();
    EXPECT_EQ(Fl_Display_Device::display_device(), Fl_Surface_Device::surface());
    EXPECT_EQ(Fl_Display_Device::display_device()->driver(), fl_graphics_driver);
}

TEST_F(SdlFontTest, FontSelectsTheRegistryFontAndSkipsTheLookupWhenUnchanged)
{
    driver->font(3, 14);
    EXPECT_EQ(arial14, sdl_currentFont);
    EXPECT_EQ(3, driver->font());
    EXPECT_EQ(14, driver->size());
    EXPECT_EQ(std::vector<std::string>{"number 3"}, fonts.lookups);

    driver->font(3, 14);
    EXPECT_EQ(std::vector<std::string>{"number 3"}, fonts.lookups);
    EXPECT_EQ(arial14, sdl_currentFont);
}

TEST_F(SdlFontTest, FontOfAnotherSizeLooksUpTheDescriptionAtThatSize)
{
    driver->font(3, 20);
    ASSERT_NE(nullptr, sdl_currentFont);
    EXPECT_EQ("arial", sdl_currentFont->face);
    EXPECT_EQ(20, sdl_currentFont->info.size);
    EXPECT_EQ(sdl_currentFont->info.index, driver->font());
    EXPECT_EQ(20, driver->size());
    EXPECT_EQ((std::vector<std::string>{"number 3", "desc arial 20"}), fonts.lookups);
}

TEST_F(SdlFontTest, AFontStillBeingFetchedIsReplacedByTheSystemFont)
{
    arial14->info.inProcess = true;
    Font* system14 = fonts.add(0, "system", 14);
    driver->font(3, 14);
    EXPECT_EQ(system14, sdl_currentFont);
    EXPECT_EQ(0, driver->font());
    EXPECT_EQ(14, driver->size());
    EXPECT_EQ((std::vector<std::string>{"number 3", "desc system 14"}), fonts.lookups);
}

TEST_F(SdlFontTest, SizesBeyondOneByteAreClamped)
{
    // Without clamping 300 would wrap to size 44 in the font description.
    driver->font(3, 300);
    ASSERT_NE(nullptr, sdl_currentFont);
    EXPECT_EQ(255, sdl_currentFont->info.size);
    EXPECT_EQ(255, driver->size());
    EXPECT_EQ("desc arial 255", fonts.lookups.back());

    driver->font(3, -4);
    EXPECT_EQ(0, driver->size());
    EXPECT_EQ("desc arial 0", fonts.lookups.back());
}

TEST_F(SdlFontTest, WithoutAFontNothingMeasures)
{
    driver->font(42, 12);
    EXPECT_EQ(nullptr, sdl_currentFont);
    EXPECT_EQ(42, driver->font());
    EXPECT_EQ(12, driver->size());
    EXPECT_EQ(0, driver->width("abc", 3));
    EXPECT_EQ(0, driver->height());
    EXPECT_EQ(0, driver->descent());
    EXPECT_EQ(0, gui::textWidthEx("abc", 3, 1.0));
    EXPECT_EQ(0, gui::internalLeading());
}

TEST_F(SdlFontTest, MeasurementsAreDividedByThePixelWidth)
{
    fl_pixel_width = 2;
    arial14->perByte = 5; // "abc" is 15 device pixels
    driver->font(3, 14);
    EXPECT_EQ(7.0, driver->width("abc", 3));
    EXPECT_EQ(7.5, gui::textDoubleWidth("abc", 3, 1.0));
    EXPECT_EQ(15, gui::textWidthEx("abc", 3, 2.0));
    EXPECT_EQ(9, driver->height());  // 19 / 2
    EXPECT_EQ(2, driver->descent()); // 5 / 2
    EXPECT_EQ("abc|1", fonts.measured.front());
}

TEST_F(SdlFontTest, WidthOfACharacterMeasuresItsUtf8Encoding)
{
    driver->font(3, 14);
    const std::vector<std::tuple<unsigned, std::string>> cases{
        {0x41, "A"},
        {0xE9, "\xC3\xA9"},
        {0x0416, "\xD0\x96"},
        {0x20AC, "\xE2\x82\xAC"},
        {0x1F600, "\xF0\x9F\x98\x80"},
    };
    for (const auto& [c, utf8] : cases) {
        fonts.measured.clear();
        EXPECT_EQ(10.0 * utf8.size(), driver->width(c)) << std::hex << c;
        ASSERT_EQ(1u, fonts.measured.size());
        EXPECT_EQ(utf8 + "|1", fonts.measured[0]) << std::hex << c;
        EXPECT_EQ(driver->width(utf8.data(), int(utf8.size())), driver->width(c));
    }
}

TEST_F(SdlFontTest, FlWidthAndFlDraw)
{
    driver->font(3, 14);
    EXPECT_EQ(0, fl_width(nullptr));
    EXPECT_EQ(40, fl_width("abcd"));
    EXPECT_EQ(0, fl_width(""));

    fltk_test::RecordingPainter painter;
    fltk_test::PainterScope scope(&painter);
    fl_draw("x", 1, 10.9f, 5.2f);
    fl_draw("x", 1, -0.5f, 0.0f);
    fl_draw("yz", 2, -3.7f, 2.99f);
    driver->draw(90, "ab", 2, 4, 6);
    driver->rtl_draw("ab", 2, 4, 6);
    EXPECT_EQ((std::vector<std::string>{"text x 10 5", "text x 0 0", "text yz -3 2", "text@90 ab 4 6"}),
              painter.calls);
}

TEST_F(SdlFontTest, TheToolkitTextFunctionsGoThroughTheDriver)
{
    fl_font(3, 20);
    EXPECT_EQ("desc arial 20", fonts.lookups.back());
    EXPECT_EQ(20, fl_size());
    EXPECT_EQ(sdl_currentFont->info.index, fl_font());
    EXPECT_EQ(19, fl_height());
    EXPECT_EQ(5, fl_descent());
    EXPECT_EQ(20, fl_width("abc", 2));
    EXPECT_EQ(20, fl_width(0x416u));

    fltk_test::RecordingPainter painter;
    fltk_test::PainterScope scope(&painter);
    fl_draw("ab", 1, 7, 8);
    fl_draw(45, "ab", 2, -1, 3);
    fl_rtl_draw("ab", 2, 4, 6);
    EXPECT_EQ((std::vector<std::string>{"text a 7 8", "text@45 ab -1 3"}), painter.calls);
}

TEST_F(SdlFontTest, TextExtentsLeavesItsOutputsAlone)
{
    driver->font(3, 14);
    int dx = 1, dy = 2, w = 3, h = 4;
    fl_text_extents("abc", 3, dx, dy, w, h);
    EXPECT_EQ(1, dx);
    EXPECT_EQ(2, dy);
    EXPECT_EQ(3, w);
    EXPECT_EQ(4, h);
}

TEST_F(SdlFontTest, CharacterSizeSelectionAndItsEffectOnFont)
{
    fl_pixel_width = 2;
    double charSize = -1;
    driver->font(3, 14);
    EXPECT_FALSE(gui::get_font_charSize(charSize));
    EXPECT_EQ(-1, charSize);

    fonts.lookups.clear();
    gui::set_font_charSize(3, 7.5);
    ASSERT_NE(nullptr, sdl_currentFont);
    EXPECT_TRUE(sdl_currentFont_atCharSize);
    EXPECT_EQ("arial", sdl_currentFont->face);
    EXPECT_EQ(15.0, sdl_currentFont->info.charSize);
    EXPECT_EQ((std::vector<std::string>{"number 3", "char arial 0 15.000000"}), fonts.lookups);
    EXPECT_EQ(sdl_currentFont->info.index, driver->font());
    EXPECT_EQ(0, driver->size());
    ASSERT_TRUE(gui::get_font_charSize(charSize));
    EXPECT_EQ(7.5, charSize);

    // The same character size again needs no lookup.
    Font* chosen = sdl_currentFont;
    fonts.lookups.clear();
    gui::set_font_charSize(chosen->info.index, 7.5);
    EXPECT_TRUE(fonts.lookups.empty());
    EXPECT_EQ(chosen, sdl_currentFont);

    // font() resolves afresh after a character-size selection, even for the
    // numbers it reports.
    driver->font(3, 14);
    EXPECT_EQ(arial14, sdl_currentFont);
    EXPECT_FALSE(sdl_currentFont_atCharSize);
    EXPECT_EQ(std::vector<std::string>{"number 3"}, fonts.lookups);
    EXPECT_FALSE(gui::get_font_charSize(charSize));
}

TEST_F(SdlFontTest, CharacterSizeWithStyleFlags)
{
    gui::set_font_charSize(3, 11.0, 1);
    ASSERT_NE(nullptr, sdl_currentFont);
    EXPECT_EQ(1, sdl_currentFont->info.flags);
    EXPECT_EQ(11.0, sdl_currentFont->info.charSize);
    EXPECT_EQ("char arial 1 11.000000", fonts.lookups.back());

    // Other flags at the same size resolve again.
    fonts.lookups.clear();
    gui::set_font_charSize(sdl_currentFont->info.index, 11.0, 2);
    EXPECT_EQ("char arial 2 11.000000", fonts.lookups.back());
    EXPECT_EQ(2, sdl_currentFont->info.flags);
}

TEST_F(SdlFontTest, CharacterSizeOfAFontBeingFetchedUsesTheSystemFace)
{
    arial14->info.inProcess = true;
    arial14->info.flags = 2;
    gui::set_font_charSize(3, 9.0);
    ASSERT_NE(nullptr, sdl_currentFont);
    EXPECT_EQ("system", sdl_currentFont->face);
    EXPECT_EQ(2, sdl_currentFont->info.flags);
    EXPECT_EQ((std::vector<std::string>{"number 3", "char system 2 9.000000"}), fonts.lookups);
}

TEST_F(SdlFontTest, WidthInLineConvertsThePositionToDevicePixels)
{
    driver->font(3, 14);
    double pos = 3;
    double extent = 99;
    EXPECT_EQ(20, gui::textWidthInLine("ab", 2, pos, extent, true));
    EXPECT_EQ(23, pos);
    EXPECT_EQ(23, extent);
    EXPECT_EQ("inline pos 3.000000", fonts.measured.back());

    fl_pixel_width = 2;
    pos = 3;
    extent = 0;
    adt::LongString text("abc");
    EXPECT_EQ(15, gui::textWidthInLine(text, pos, extent, false));
    EXPECT_EQ("inline pos 6.000000", fonts.measured.back());
    EXPECT_EQ(18, pos); // (6 + 30) / 2
    // The extent stays as the font computes it, in device pixels.
    EXPECT_EQ(36, extent);

    extent = 50;
    pos = 0;
    gui::textWidthInLine("a", 1, pos, extent, false);
    EXPECT_EQ(50, extent);
}

TEST_F(SdlFontTest, EllipsisGetsTheWidthInDevicePixels)
{
    fl_pixel_width = 2;
    driver->font(3, 14);
    char buf[4096] = "abcdef";
    int len = 6;
    EXPECT_FALSE(gui::updateForEllipsis(buf, len, sizeof buf, 30, "\xE2\x80\xA6", 3));
    EXPECT_EQ("ellipsis max 60", fonts.measured.back());
    EXPECT_EQ(6, len);
    EXPECT_EQ("abcdef", std::string(buf, size_t(len)));

    EXPECT_TRUE(gui::updateForEllipsis(buf, len, sizeof buf, 0, "\xE2\x80\xA6", 3));
    EXPECT_EQ("\xE2\x80\xA6", std::string(buf, size_t(len)));
}

TEST_F(SdlFontTest, UnknownGlyphsAndOutlineMetrics)
{
    fl_pixel_width = 2;
    driver->font(3, 14);
    EXPECT_TRUE(gui::existUnknownGlyph("a?c", 3));
    EXPECT_FALSE(gui::existUnknownGlyph("a?c", 1));

    arial14->leading = 3;
    arial14->internalHeight = 9;
    EXPECT_EQ(1.5, gui::internalLeading());
    EXPECT_EQ(4.5, gui::internalHeight());
    EXPECT_EQ(1.5, gui::internalLeading(arial14));

    arial14->outline = false;
    EXPECT_EQ(0, gui::internalLeading());
    EXPECT_EQ(0, gui::internalHeight());
    EXPECT_EQ(0, gui::internalLeading(nullptr));
}

TEST_F(SdlFontTest, ColourIndexReadsBackAsRgb)
{
    const unsigned saved = Fl::get_color(17);
    Fl::set_color(17, 0x12345600u);
    driver->color(Fl_Color(17));
    EXPECT_EQ(0x12345600u, driver->color());
    EXPECT_EQ(0x12, fl_color_r);
    EXPECT_EQ(0x34, fl_color_g);
    EXPECT_EQ(0x56, fl_color_b);

    {
        TempGlobalAlpha half(128);
        driver->color(uchar(1), uchar(2), uchar(3));
        EXPECT_EQ(0x01020300u, driver->color());
        EXPECT_EQ(128, fl_color_a);
    }
    driver->color(Fl_Color(0xAABBCC00u));
    EXPECT_EQ(0xAABBCC00u, driver->color());
    EXPECT_EQ(255, fl_color_a);
    Fl::set_color(17, saved);
}

} // namespace
