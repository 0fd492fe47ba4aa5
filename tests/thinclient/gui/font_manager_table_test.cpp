// The font table: numbers for descriptions, the operations on numbers, the
// toolkit's text driver over the table, measuring and text surfaces, the
// retry while a server font is fetched, the rebuild on a new pixel width and
// the family name lists.
#include "thinclient/gui/font_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <SDL.h>

#include "adt/adt_exception.h"
#include "adt/adt_path.h"
#include "font_registry_support.h"
#include "gui_test_fonts.h"
#include "support/log_capture.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/gui/fltk/FL/Enumerations.H"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_font.h"
#include "thinclient/gui/fltk/fltk_sdl2_timeout.h"
#include "thinclient/gui/fltk/paint_services.h"
#include "thinclient/gui/fltk/test_services.h"
#include "thinclient/gui/gui_agg_draw.h"
#include "thinclient/gui/gui_bitmap_font.h"

namespace {

std::string str(const adt::LongString& text)
{
    return std::string(text.c_str(), static_cast<size_t>(text.Length()));
}

// What the toolkit's driver is asked to make current.
class RecordingDriver : public Fl_SDL_Graphics_Driver {
public:
    void font(Fl_Font face, Fl_Fontsize size) override { calls.emplace_back(face, size); }
    using Fl_SDL_Graphics_Driver::font;
    std::vector<std::pair<int, int>> calls;
};

// A table started as the toolkit starts it: the registry loaded from the
// program folder, font 0 made and current.
class FontTableTest : public gui_test::FontRegistryFixture {
protected:
    void SetUp() override
    {
        FontRegistryFixture::SetUp();
        // Text surfaces are limited by the viewport's size.
        fl_viewport_w = 1280;
        fl_viewport_h = 1024;
        _previousFonts = paint::installToolkitFontServices(nullptr);
        _previousPaint = paint::installToolkitPaintServices(nullptr);
        gui::installFontServices();
    }
    void TearDown() override
    {
        FontRegistryFixture::TearDown();
        paint::installToolkitFontServices(_previousFonts);
        paint::installToolkitPaintServices(_previousPaint);
        test::needRunTest = false;
    }

    void start(const std::string& fontIni = "")
    {
        _program = std::make_unique<gui_test::ProgramFolder>(fontIni);
        paint::toolkitPaintServices().loadFontFiles(_program->path().c_str());
    }

    // One frame of the toolkit's timeouts, ms later.
    void stepTimeouts(int ms)
    {
        clock.advance(ms);
        core::frameTick = static_cast<uint32_t>(adt::Clock());
        GuiMainLoopProcessTimers();
    }

    static int pendingRetries()
    {
        int count = 0;
        for (const adt::Array<SDLTimer, true>* list : {&timers, &newTimers}) {
            for (const SDLTimer& t : *list)
                count += t.callback == Font::checkInProcessTimeout;
        }
        return count;
    }

    static bool retryPendingFor(const Font* font)
    {
        for (const adt::Array<SDLTimer, true>* list : {&timers, &newTimers}) {
            for (const SDLTimer& t : *list) {
                if (t.callback == Font::checkInProcessTimeout && t.argument == font)
                    return true;
            }
        }
        return false;
    }

private:
    const paint::ToolkitFontServices* _previousFonts = nullptr;
    const paint::ToolkitPaintServices* _previousPaint = nullptr;
};

TEST_F(FontTableTest, StartMakesFontZeroCurrentAndNumbersFollowCreation)
{
    start();
    ASSERT_EQ(fontCache.count(), 1);
    Font* zero = fontCache.getFont(0);
    EXPECT_EQ(str(zero->name), "system");
    EXPECT_EQ(zero->handle.desc.size, FL_NORMAL_SIZE);
    EXPECT_EQ(zero->handle.desc.style, 0);
    EXPECT_EQ(sdl_currentFont, zero);
    EXPECT_FALSE(sdl_currentFont_atCharSize);
    EXPECT_EQ(fl_graphics_driver->font(), 0);
    EXPECT_EQ(fl_graphics_driver->size(), 14);
    // 14 points at 96 dpi, scaled by the regular system face's 1.05.
    EXPECT_EQ(zero->handle.height, 19);

    EXPECT_EQ(gui::get_font("Lato", 12, 1), 1);
    EXPECT_EQ(gui::get_font("LATO", 12, 1), 1);
    EXPECT_EQ(gui::get_font("lato", static_cast<unsigned char>(12), 1), 1);
    EXPECT_EQ(gui::get_font(gui::FontDesc{"lato", 12, 0}), 2);
    EXPECT_EQ(gui::get_font("System", 14, 0), 0);
    EXPECT_EQ(fontCache.count(), 3);

    // The font keeps the name as first asked for.
    gui::FontDesc out;
    EXPECT_EQ(gui::get_font(1, out), 1);
    EXPECT_STREQ(out.name, "Lato");
    EXPECT_EQ(out.size, 12);
    EXPECT_EQ(out.style, 1);
    EXPECT_EQ(gui::get_font_style(1), 1);
    EXPECT_EQ(gui::get_font_charSize(1), 16);

    // An unknown family gets a font of its own, served by the fall-back face.
    const int unknown = gui::get_font("No Such Family", 12, 0);
    EXPECT_EQ(unknown, 3);
    EXPECT_EQ(fontCache.getFont(unknown)->desc.id, 0);
}

TEST_F(FontTableTest, OperationsOnNumbers)
{
    start();
    const int lato = gui::get_font("lato", 12, 0);
    const int count = fontCache.count();
    // Its own size and style: the same number, nothing made.
    EXPECT_EQ(gui::get_font(lato, static_cast<unsigned char>(12), 0), lato);
    EXPECT_EQ(fontCache.count(), count);
    // Another size and style of the same family.
    const int larger = gui::get_font(lato, static_cast<unsigned char>(20), 1);
    EXPECT_EQ(larger, gui::get_font("lato", 20, 1));
    // Beyond the table, and negative: font 0.
    for (int number : {99, -1}) {
        SCOPED_TRACE(number);
        EXPECT_EQ(gui::get_font(number, static_cast<unsigned char>(14), 0), 0);
        EXPECT_EQ(gui::get_font(number, static_cast<unsigned char>(20), 1), gui::get_font("system", 20, 1));
        gui::FontDesc out;
        EXPECT_EQ(gui::get_font(number, out), 0);
        EXPECT_EQ(fontCache.getFont(number), fontCache.getFont(0));
    }
    // Sizes beyond a byte wrap around.
    EXPECT_EQ(gui::get_font("lato", 300, 0), gui::get_font("lato", 44, 0));
    EXPECT_EQ(gui::get_font(lato, 300, 0), gui::get_font("lato", 44, 0));
    bool inProcess = true;
    EXPECT_EQ(gui::get_font("lato", 12 + 256, 0, inProcess), lato);
    EXPECT_FALSE(inProcess);
}

TEST_F(FontTableTest, SetFontHandsTheToolkitNumberAndSize)
{
    start();
    const int lato = gui::get_font("lato", 12, 0);
    const int lato44 = gui::get_font("lato", 44, 2);
    const int lato20 = gui::get_font("lato", 20, 2);
    RecordingDriver recorder;
    Fl_Graphics_Driver* const saved = fl_graphics_driver;
    fl_graphics_driver = &recorder;
    bool inProcess = true;
    gui::set_font(lato);
    gui::set_font(lato, static_cast<unsigned char>(20), 2);
    gui::set_font(lato, static_cast<unsigned char>(20), 2, inProcess);
    gui::set_font(lato, 300, 2);
    gui::set_font(lato, static_cast<unsigned char>(7));
    gui::set_font(lato, 300);
    fl_graphics_driver = saved;
    const std::vector<std::pair<int, int>> expected = {
        {lato, 12}, {lato20, 20}, {lato20, 20}, {lato44, 300}, {lato, 7}, {lato, 300},
    };
    EXPECT_EQ(recorder.calls, expected);
    EXPECT_FALSE(inProcess);
}

TEST_F(FontTableTest, MetricsComeFromTheOutlineFont)
{
    struct Case {
        const char* ini;
        bool lineHeightIsAscentPlusDescent;
    };
    const Case cases[] = {{"", false}, {"[default]\nleadingM = 0.5\n", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        resetFontRegistryForTests();
        start(c.ini);
        Font* font = fontCache.getFont(gui::FontDesc{"lato", 24, 0});
        const gui::AggFont* outline = font->aggFont();
        ASSERT_NE(outline, nullptr);
        EXPECT_EQ(font->ascent, static_cast<int>(outline->ascender));
        EXPECT_EQ(font->descent, static_cast<int>(std::lround(-outline->descender)));
        if (c.lineHeightIsAscentPlusDescent)
            EXPECT_EQ(font->lineHeight, font->ascent + font->descent);
        else
            EXPECT_EQ(font->lineHeight, static_cast<int>(outline->lineSpacing));
        // Lato's own proportions at 32 pixels: FreeType's unscaled metrics.
        gui_test::ReferenceFace lato(gui_test::latoRegular);
        EXPECT_NEAR(font->ascent, lato.toPixels(lato.face()->ascender, 32), 1);
        EXPECT_NEAR(font->descent, -lato.toPixels(lato.face()->descender, 32), 1);
    }
}

TEST_F(FontTableTest, TheToolkitMeasuresThroughTheTable)
{
    start();
    gui::set_font(gui::get_font("lato", 12, 0));
    Font* lato = fontCache.getFont(gui::FontDesc{"lato", 12, 0});
    ASSERT_EQ(sdl_currentFont, lato);
    const char* text = "Привет, мир";
    const int n = static_cast<int>(std::strlen(text));
    int width = 0;
    int height = 0;
    gui::PaintInfo::calcTextSize(lato->aggFont(), text, n, gui::drawOffsetInk, width, height, 1.0);
    EXPECT_GT(width, 40);
    EXPECT_EQ(lato->textWidth(text, static_cast<unsigned>(n), gui::drawOffsetInk, 1.0), width);
    EXPECT_EQ(fl_width(text), width);
    EXPECT_EQ(fl_height(), lato->lineHeight);
    EXPECT_EQ(fl_descent(), lato->descent);

    // The width tracks FreeType's own advances (kerning and the leading
    // pixel aside).
    gui_test::ReferenceFace reference(gui_test::latoRegular);
    double advances = 0;
    for (const char32_t c : std::u32string(U"Привет, мир"))
        advances += reference.toPixels(static_cast<FT_Short>(reference.designAdvance(c)), 16);
    EXPECT_NEAR(width, advances, 3);

    // Pieces of a line add up to the whole.
    double lineWidth = 0;
    double position = 0;
    const double first = lato->textWidthInLine(text, 6, lineWidth, position, true);
    const double rest = lato->textWidthInLine(adt::LongString(text + 6), lineWidth, position, false);
    EXPECT_GT(first, 0);
    EXPECT_NEAR(first + rest, lineWidth, 1e-9);
    EXPECT_NEAR(lineWidth, lato->textDoubleWidth(text, static_cast<unsigned>(n), gui::drawOffsetOrigin, 1.0), 1);

    // Cut with an ellipsis: what is left fits.
    char buffer[64];
    std::strcpy(buffer, text);
    int length = n;
    EXPECT_TRUE(lato->updateForEllipsis(buffer, length, sizeof buffer, 30, "...", 3));
    EXPECT_LT(length, n);
    EXPECT_LE(lato->textWidth(buffer, static_cast<unsigned>(length), gui::drawOffsetInk, 1.0), 31);
    EXPECT_FALSE(lato->existUnknownGlyph(text, static_cast<unsigned>(n)));
    EXPECT_TRUE(lato->existUnknownGlyph("\xE4\xB8\x80", 3));

    // A fractional pixel height: a font of size 0 over an entry of its own.
    gui::set_font_charSize(lato->number, 10.5);
    ASSERT_TRUE(sdl_currentFont_atCharSize);
    Font* byPixels = sdl_currentFont;
    EXPECT_EQ(str(byPixels->name), "lato");
    EXPECT_EQ(byPixels->handle.desc.size, 0);
    EXPECT_EQ(byPixels->handle.height, 10.5);
    EXPECT_EQ(byPixels->file->style, FontFile::charSizeFlag);
    EXPECT_EQ(byPixels->aggFont()->key.size, 10.5);
    double charSize = 0;
    EXPECT_TRUE(gui::get_font_charSize(charSize));
    EXPECT_EQ(charSize, 10.5);
    EXPECT_LT(fl_width(text), width);
}

TEST_F(FontTableTest, TextSurfaceHoldsTheTextOneRowTaller)
{
    start();
    gui::resetGuiSystemState();
    fl_viewport_w = 40;
    fl_viewport_h = 10;
    Font* lato = fontCache.getFont(gui::FontDesc{"lato", 12, 0});
    struct Case {
        const char* text;
        int factor;
    };
    const Case cases[] = {{"Hi", 4}, {"A rather long line of text", 4}, {"A rather long line of text", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SCOPED_TRACE(c.factor);
        int width = 0;
        int height = 0;
        gui::PaintInfo::calcTextSize(lato->aggFont(), c.text, static_cast<int>(std::strlen(c.text)),
                                     gui::drawOffsetInk, width, height, 1.0);
        const int limit = 40 * c.factor;
        SDL_Surface* s = lato->createSurface(c.text, SDL_Color{200, 10, 20, 255}, gui::drawOffsetInk, 1.0, false,
                                             c.factor, 0);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->w, std::min(width, limit));
        EXPECT_EQ(s->h, std::min(height, limit) + 1);
        EXPECT_EQ(s->format->BitsPerPixel, 32);
        EXPECT_EQ(s->format->Amask, 0xFF000000u);
        EXPECT_EQ(s->format->Rmask, 0x00FF0000u);
        // Transparent white around the ink, the colour where it is solid.
        const auto* px = static_cast<const uint32_t*>(s->pixels);
        EXPECT_EQ(px[(s->h - 1) * s->pitch / 4 + s->w - 1], 0x00FFFFFFu);
        int solid = 0;
        for (int i = 0; i < s->h * s->pitch / 4; ++i)
            solid += px[i] == 0xFFC80A14u;
        EXPECT_GT(solid, 3);
        SDL_FreeSurface(s);
    }
    Font1251 quiet(99, FontHandle(gui::FontDesc{"lato", 12, 0}, 16), *FontFileType::descFonts.at(4));
    EXPECT_EQ(quiet.createSurface("x", SDL_Color{0, 0, 0, 255}, gui::drawOffsetInk, 1.0, false, 4, 0), nullptr);
}

TEST_F(FontTableTest, BitmapFacesMeasureAndDrawWhenTheyServe)
{
    // A local outline face and a bitmap face of the same family, the bitmap
    // file already loaded.
    start("[tface.ttf]\nname = t\n"
          "[narrow.ttf]\nname = narrow\nglyphHorzScale = 1.5\n"
          "[t.fon]\nname = t\nsize = 3\nascender = 3\ndescender = -1\nleading = 4\n"
          "[t.fon]\nname = narrow\nsize = 3\nascender = 3\ndescender = -1\nleading = 4\n");
    const std::string dejaVu = gui_test::readFile(gui_test::dejaVuSans);
    vuro_test::TempDir bytes;
    bytes.write("tface.ttf", dejaVu);
    bytes.write("narrow.ttf", dejaVu);
    std::filesystem::copy_file(bytes.file("tface.ttf"), _program->builtinFace("tface.ttf"));
    std::filesystem::copy_file(bytes.file("narrow.ttf"), _program->builtinFace("narrow.ttf"));
    adt::FilePath fon;
    fon.Append(bytes.write("t.fon", std::string(gui_test::fntBytes.begin(), gui_test::fntBytes.end())).c_str());
    auto* loader = new FontFileType::FileContentLoader(fon);
    loader->key = "t.fon";
    FontFileType::_fLoaderHash.Insert(loader);
    {
        gui_test::PinnedFontconfig none(std::vector<std::string>{});
        answerWithoutServer();
    }

    Font* t = fontCache.getFont(gui::FontDesc{"t", 3, 0});
    ASSERT_EQ(t->handle.height, 4);
    ASSERT_NE(t->rasterFont(), nullptr);
    ASSERT_NE(t->aggFont(), nullptr);
    // "АБ" in Windows-1251 glyphs 3 and 2 pixels wide.
    EXPECT_EQ(t->textWidth("АБ", 4, gui::drawOffsetInk, 1.0), 5);
    EXPECT_EQ(t->textDoubleWidth("АБ", 4, gui::drawOffsetInk, 1.0), 5);
    // Metrics still come from the outline font.
    EXPECT_EQ(t->ascent, static_cast<int>(t->aggFont()->ascender));

    // Asked for by pixel height, the bitmap's height first gets an entry of
    // its own; once that has both fonts, the entry of the point size serves.
    FontFileType::Desc* tDesc = FontFileType::fontFileType("t", 0);
    bool inProcess = false;
    FontFile* byPixels = fontFileCache.getFile(*tDesc, 4, true, 0, inProcess);
    EXPECT_EQ(byPixels->style, FontFile::charSizeFlag);
    EXPECT_NE(byPixels->rasterFont, nullptr);
    EXPECT_NE(byPixels->aggFont, nullptr);
    EXPECT_EQ(fontFileCache.getFile(*tDesc, 4, true, 0, inProcess), t->file);
    EXPECT_FALSE(inProcess);

    // The bitmap face draws unless an outline is preferred and the face is
    // scaled horizontally.
    struct Case {
        const char* family;
        bool preferOutline;
        bool bitmap;
    };
    const Case cases[] = {{"t", false, true}, {"t", true, true}, {"narrow", false, true}, {"narrow", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.family);
        SCOPED_TRACE(c.preferOutline);
        Font* font = fontCache.getFont(gui::FontDesc{c.family, 3, 0});
        SDL_Surface* s =
            font->createSurface("АБ", SDL_Color{0, 0, 255, 255}, gui::drawOffsetInk, 1.0, c.preferOutline, 4, 0);
        ASSERT_NE(s, nullptr);
        const auto* px = static_cast<const uint32_t*>(s->pixels);
        if (c.bitmap) {
            // The bitmap's rows of "А" and "Б" on transparent black.
            ASSERT_EQ(s->w, 5);
            ASSERT_EQ(s->h, 5);
            const char* const picture[] = {".#.##", "#.##.", "#####", "#.###", "....."};
            for (int y = 0; y < 5; ++y)
                for (int x = 0; x < 5; ++x)
                    EXPECT_EQ(px[y * s->pitch / 4 + x], picture[y][x] == '#' ? 0xFF0000FFu : 0u) << x << "," << y;
        } else {
            EXPECT_EQ(px[0], 0x00FFFFFFu);
        }
        SDL_FreeSurface(s);
    }
}

TEST_F(FontTableTest, AFontBeingFetchedRetriesUntilTheServerFaceHasCome)
{
    start();
    connectWithFonts({{"fonts.ini", "[server.ttf]\nname = Server Face\n"},
                      {"server.ttf", gui_test::readFile(gui_test::dejaVuSans)}});
    bool inProcess = false;
    const int number = gui::get_font("Server Face", 12, 0, inProcess);
    EXPECT_TRUE(inProcess);
    Font* font = fontCache.getFont(number);
    EXPECT_TRUE(font->inProcess);
    EXPECT_STREQ(font->aggFont()->face->family_name, "PT Sans");
    EXPECT_TRUE(retryPendingFor(font));
    // The toolkit serves a font in process with the system family meanwhile.
    gui::set_font(number);
    EXPECT_EQ(sdl_currentFont->handle.desc.name, std::string("system"));

    ASSERT_TRUE(pumpUntilLoaded({"server.ttf"})) << log.text();
    // Nothing has looked at the font since: the retry brings the face.
    EXPECT_TRUE(font->inProcess);
    stepTimeouts(250);
    stepTimeouts(250);
    EXPECT_FALSE(font->inProcess);
    EXPECT_FALSE(retryPendingFor(font));
    EXPECT_EQ(fontCache.getFont(number), font);
    EXPECT_STREQ(font->aggFont()->face->family_name, "DejaVu Sans");
    bool again = true;
    EXPECT_EQ(gui::get_font("server face", 12, 0, again), number);
    EXPECT_FALSE(again);
}

TEST_F(FontTableTest, RebuildKeepsEveryNumber)
{
    start();
    const int lato = gui::get_font("lato", 12, 1);
    const int big = gui::get_font("system", 30, 2);
    Font* byPixels = fontCache.getFont(FontHandle(gui::FontDesc{"lato", 0, 0}, 17));
    EXPECT_EQ(byPixels->number, 3);
    // The same description under other options: a second font of it.
    FontFileType::descFonts.at(4)->options.dpi = 120;
    const int lato120 = gui::get_font("lato", 12, 0);
    FontFileType::descFonts.at(4)->options.dpi = 96;
    const int lato96 = gui::get_font("lato", 12, 0);
    EXPECT_NE(lato120, lato96);
    const int count = fontCache.count();
    std::vector<double> heights;
    for (int i = 0; i < count; ++i)
        heights.push_back(fontCache.getFont(i)->handle.height);

    fl_pixel_width = 2;
    gui::clearFontCaches(true);
    ASSERT_EQ(fontCache.count(), count);
    struct Row {
        int number;
        const char* name;
        int size;
        int style;
        double height;
    };
    // Point sizes give twice the pixels (the regular system face's 1.05
    // scale is applied before truncating); the pixel-sized font keeps its
    // height; both fonts of one description are kept.
    EXPECT_EQ(heights[0], 19);
    EXPECT_EQ(heights[big], 40);
    const Row rows[] = {
        {0, "system", 14, 0, 39},   {lato, "lato", 12, 1, 32},    {big, "system", 30, 2, 80},
        {3, "lato", 0, 0, 17},      {lato120, "lato", 12, 0, 32}, {lato96, "lato", 12, 0, 32},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.number);
        Font* font = fontCache.getFont(r.number);
        EXPECT_EQ(font->number, r.number);
        EXPECT_EQ(str(font->name), r.name);
        EXPECT_EQ(font->handle.desc.size, r.size);
        EXPECT_EQ(font->handle.desc.style, r.style);
        EXPECT_EQ(font->handle.height, r.height);
        ASSERT_NE(font->aggFont(), nullptr);
    }
    // The description finds the first of the two.
    EXPECT_EQ(gui::get_font("lato", 12, 0), lato120);
    // New fonts go on after the last number.
    EXPECT_EQ(gui::get_font("lato", 13, 0), count);
}

TEST_F(FontTableTest, ARetryNeverFiresOnADestroyedFont)
{
    start();
    FontFileType::Desc server;
    server.id = static_cast<uint16_t>(FontFileType::descFonts.count());
    server.name = "server face";
    server.file = "server.ttf";
    server.external = true;
    FontFileType::descFonts.insert(std::move(server));
    answerWithoutServer();
    // A fetch that has not answered yet.
    adt::SharedPtr<FontFileType::FileContentLoader> fetch(
        new FontFileType::FileContentLoader(adt::LongString("server.ttf")));
    fetch->done = false;
    FontFileType::_fLoaderHash.Insert(fetch);

    const int number = gui::get_font("server face", 12, 0);
    Font* before = fontCache.getFont(number);
    EXPECT_TRUE(before->inProcess);
    ASSERT_TRUE(retryPendingFor(before));

    ASSERT_EQ(pendingRetries(), 1);
    gui::clearFontCaches(true);
    // The rebuilt font may live at the destroyed one's address, so the
    // destroyed font's retry is shown gone by the count: one retry, the new
    // font's.
    Font* after = fontCache.getFont(number);
    EXPECT_TRUE(after->inProcess);
    EXPECT_EQ(pendingRetries(), 1);
    EXPECT_TRUE(retryPendingFor(after));

    // The fetch fails for good: the retry ends the wait on the live font.
    fetch->done = true;
    stepTimeouts(250);
    stepTimeouts(250);
    EXPECT_FALSE(after->inProcess);
    EXPECT_FALSE(retryPendingFor(after));
    EXPECT_STREQ(after->aggFont()->face->family_name, "PT Sans");
}

TEST_F(FontTableTest, ResetWithoutRebuildResolvesTheSameFontsAgain)
{
    start();
    const int lato = gui::get_font("lato", 12, 0);
    Font* font = fontCache.getFont(lato);
    FontFile* entry = font->file;
    gui::clearFontCaches(false);
    EXPECT_EQ(font->file, nullptr);
    EXPECT_EQ(entry->aggFont, nullptr);
    EXPECT_GT(font->textWidth("abc", 3, gui::drawOffsetInk, 1.0), 0);
    EXPECT_EQ(font->file, entry);
    EXPECT_NE(entry->aggFont, nullptr);
    EXPECT_EQ(fontCache.getFont(lato), font);
    EXPECT_EQ(fontCache.count(), 2);
}

TEST_F(FontTableTest, DroppingTheViewportCachesReselectsTheCurrentFont)
{
    start();
    gui::set_font(gui::get_font("lato", 12, 1));
    const int number = sdl_currentFont->number;
    const double height = sdl_currentFont->handle.height;
    fl_pixel_width = 2;
    gui::drop_viewport_caches();
    ASSERT_NE(sdl_currentFont, nullptr);
    EXPECT_EQ(sdl_currentFont, fontCache.getFont(number));
    EXPECT_EQ(sdl_currentFont->handle.height, 2 * height);
    EXPECT_GT(fl_width("abc"), 0);
}

TEST_F(FontTableTest, DefaultSectionSetsTheNormalSize)
{
    struct Case {
        const char* ini;
        int size;
    };
    const Case cases[] = {{"", 14}, {"[default]\nsize = 11\n", 11}, {"[Default]\nsize = -16\n", 16},
                          {"[other.ttf]\nname = other\nsize = 9\n", 14}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        resetFontRegistryForTests();
        start(c.ini);
        EXPECT_EQ(FL_NORMAL_SIZE, c.size);
        EXPECT_EQ(fontCache.getFont(0)->handle.desc.size, c.size);
    }
}

TEST_F(FontTableTest, FamilyListsOfferTheStandardFamiliesFirst)
{
    start();
    // Asked for before the system faces: only the fixed entries...
    EXPECT_EQ(core::globalFontListCount(), 3u);
    EXPECT_EQ(core::globalMonoFontListCount(), 1u);
    answerWithoutServer();
    // ...and made again once the registry has grown.
    std::vector<std::string> names;
    for (unsigned long i = 0; i < core::globalFontListCount(); ++i)
        names.push_back(str(core::globalFontListAt(i)));
    const std::vector<std::string> expected = {"Times New Roman", "Courier New", "Arial", "Liberation Mono",
                                               "Liberation Sans"};
    EXPECT_EQ(names, expected);
    std::vector<std::string> mono;
    for (unsigned long i = 0; i < core::globalMonoFontListCount(); ++i)
        mono.push_back(str(core::globalMonoFontListAt(i)));
    EXPECT_EQ(mono, (std::vector<std::string>{"Courier New", "Liberation Mono"}));

    vuro_test::LogCapture capture;
    try {
        core::globalFontListAt(5);
        FAIL() << "index 5 is beyond the list";
    } catch (const adt::Exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind("ASSERT: validIndex(index)", 0), 0u) << e.what();
    }

    // The scripted test mode offers one more family, sorted with the others.
    test::needRunTest = true;
    core::initDynFontNames();
    names.clear();
    for (const adt::LongString& name : core::dynFontNames)
        names.push_back(str(name));
    EXPECT_EQ(names, (std::vector<std::string>{"Times New Roman", "Courier New", "Arial", "Liberation Mono",
                                               "Liberation Sans", "MS Sans Serif"}));
}

} // namespace
