#include "thinclient/gui/font_manager.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "adt/adt_buffer.h"
#include "adt/adt_exception.h"
#include "adt/adt_system.h"
#include "adt/adt_tagged_writer.h"
#include "font_registry_support.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "thinclient/core/dialog_services.h"
#include "thinclient/core/request_task_catalogue.h"
#include "thinclient/core/task.h"
#include "thinclient/gui/fltk/fltk_sdl2.h"

namespace {

using FontFileType::Desc;

std::string str(const adt::LongString& text)
{
    return std::string(text.c_str(), static_cast<size_t>(text.Length()));
}

using gui_test::PinnedFontconfig;

class FontRegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        _savedPixelWidth = fl_pixel_width;
        fl_pixel_width = 1;
        fontFileCache._rootPath = _dir.path().c_str();
    }
    void TearDown() override
    {
        fl_pixel_width = _savedPixelWidth;
        core::installDialogServices(nullptr);
    }

    // Built-in faces and this "font.ini".
    void loadWith(const std::string& fontIni)
    {
        _dir.write("settings/font.ini", fontIni);
        fontFileCache.loadSystemConf();
    }

    static Desc* find(const char* name, unsigned char style) { return FontFileType::fontFileType(name, style); }

    vuro_test::TempDir _dir;

private:
    int32_t _savedPixelWidth = 1;
};

TEST(FontSizeTest, PixelHeightOfPointSize)
{
    const int32_t saved = fl_pixel_width;
    struct Case {
        int size;
        int32_t dpi;
        double textYScale;
        int32_t pixelWidth;
        double height;
    };
    const Case cases[] = {
        {0, 96, 1.0, 1, 0},
        {10, 96, 1.0, 1, 13},
        {12, 96, 1.0, 1, 16},
        {10, 96, 1.0, 2, 26},
        {10, 96, 1.05, 1, 13},
        {20, 96, 1.05, 1, 28},
        {10, 72, 1.0, 1, 10},
        // Truncated toward zero.
        {-10, 96, 1.0, 1, -12},
        // 255 x 2147483647 x 1000 does not fit in 64 bits.
        {255, INT32_MAX, 1.0, 1, 7605671250.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        SCOPED_TRACE(c.dpi);
        gui::FontOptions options;
        options.dpi = c.dpi;
        options.textYScale = c.textYScale;
        fl_pixel_width = c.pixelWidth;
        EXPECT_EQ(gui::fontSizeToHeight(c.size, options), c.height);
    }
    fl_pixel_width = 1;
    gui::FontOptions options;
    EXPECT_EQ(gui::heightToFontSize(13, options), 9);
    EXPECT_EQ(gui::heightToFontSize(16, options), 12);
    EXPECT_EQ(gui::heightToFontSize(1e300, options), INT_MAX);
    EXPECT_EQ(gui::heightToFontSize(-1e300, options), INT_MIN);
    fl_pixel_width = 2;
    EXPECT_EQ(gui::heightToFontSize(26, options), 9);
    fl_pixel_width = saved;
}

TEST_F(FontRegistryTest, BuiltinFacesAreRegisteredInOrder)
{
    loadWith("");
    struct Row {
        const char* name;
        const char* file;
        uint8_t style;
    };
    const Row rows[] = {
        {"system", "PTS55E.ttf", 0}, {"system", "PTS75F.ttf", 1},   {"system", "PTS76F.ttf", 3},
        {"system", "PTS56F.ttf", 2}, {"lato", "lato-regular.ttf", 0}, {"lato", "lato-bold.ttf", 1},
        {"lato", "lato-italic.ttf", 2},
    };
    ASSERT_EQ(FontFileType::descFonts.count(), 7);
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        const Desc* d = FontFileType::descFonts.at(i);
        EXPECT_EQ(d->id, i);
        EXPECT_EQ(str(d->name), rows[i].name);
        EXPECT_EQ(str(d->file), rows[i].file);
        EXPECT_EQ(d->style, rows[i].style);
        EXPECT_EQ(str(d->displayName), "");
        EXPECT_FALSE(d->external);
        EXPECT_FALSE(d->listed);
        EXPECT_FALSE(d->substitute);
        if (i > 0) {
            EXPECT_EQ(d->options.gamma, 1.0);
            EXPECT_EQ(d->options.keyMask, 0xFFFF);
        }
    }
    EXPECT_EQ(FontFileType::defaultFondDesc, FontFileType::descFonts.at(0));
    // The regular system face's own tuning.
    const gui::FontOptions& o = FontFileType::descFonts.at(0)->options;
    EXPECT_FALSE(o.autoKerning);
    EXPECT_EQ(o.keyMask, 0xFFFF & ~gui::fontOptionAutoKerning);
    EXPECT_EQ(o.textYScale, 1.05);
    EXPECT_EQ(o.gamma, 1.2);
    EXPECT_EQ(o.weight, -0.1);
    EXPECT_EQ(FontFileType::monoDescFonts.count(), 0);
}

// The build puts the built-in faces and the local configuration beside the
// program, as an installation must.
TEST_F(FontRegistryTest, ShippedBuiltinFacesOpenFromTheProgramFolder)
{
    char exe[4096] = {};
    adt::GetExeFileName(exe, sizeof exe);
    std::string folder = exe;
    folder.erase(folder.rfind('/'));
    fontFileCache._rootPath = folder.c_str();
    fontFileCache.loadSystemConf();
    ASSERT_EQ(FontFileType::descFonts.count(), 7);
    // The shipped configuration has no default section: the regular system
    // face keeps its own tuning.
    EXPECT_EQ(FontFileType::descFonts.at(0)->options.gamma, 1.2);

    struct Expected {
        const char* family;
        const char* style;
    };
    const Expected expected[] = {
        {"PT Sans", "Regular"}, {"PT Sans", "Bold"}, {"PT Sans", "Bold Italic"}, {"PT Sans", "Italic"},
        {"Lato", "Regular"},    {"Lato", "Bold"},    {"Lato", "Italic"},
    };
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    for (int i = 0; i < 7; ++i) {
        const std::string path = folder + "/settings/fonts/" + str(FontFileType::descFonts.at(i)->file);
        SCOPED_TRACE(path);
        FT_Face face = nullptr;
        ASSERT_EQ(FT_New_Face(library, path.c_str(), 0, &face), 0);
        EXPECT_STREQ(face->family_name, expected[i].family);
        EXPECT_STREQ(face->style_name, expected[i].style);
        // Russian text is what the client draws most.
        EXPECT_NE(FT_Get_Char_Index(face, 0x0416), 0u);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
}

TEST_F(FontRegistryTest, LoadingTwiceFailsAndAMissingFontIniThrowsAfterTheBuiltins)
{
    vuro_test::LogCapture log;
    EXPECT_ANY_THROW(fontFileCache.loadSystemConf());
    EXPECT_EQ(FontFileType::descFonts.count(), 7);
    try {
        fontFileCache.loadSystemConf();
        FAIL() << "a second load must fail";
    } catch (const adt::Exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind("ASSERT: FontFileType::defaultFondDesc == nullptr", 0), 0u)
            << e.what();
    }
}

TEST_F(FontRegistryTest, DefaultSectionKeys)
{
    struct Case {
        const char* ini;
        gui::FontOptions expected;
    };
    auto with = [](auto change) {
        gui::FontOptions o;
        change(o);
        return o;
    };
    const Case cases[] = {
        {"[DEFAULT]\ngamma = 2.5\n", with([](gui::FontOptions& o) { o.gamma = 2.5; })},
        {"[default]\ngamma = 3\n", with([](gui::FontOptions&) {})},
        {"[Default]\ngamma = 0.2\n", with([](gui::FontOptions&) {})},
        {"[default]\nnormalWeight = 0.2\nboldWeight = -0.5\n", with([](gui::FontOptions& o) { o.weight = -0.5; })},
        {"[default]\nweight = 1.5\n", with([](gui::FontOptions&) {})},
        {"[default]\ndpi = 100.7\n", with([](gui::FontOptions& o) { o.dpi = 100; })},
        {"[default]\ndpi = 71\n", with([](gui::FontOptions&) {})},
        {"[default]\ndpi = 99999999999999999999\n", with([](gui::FontOptions& o) { o.dpi = INT32_MAX; })},
        {"[default]\ndpi = abc\n", with([](gui::FontOptions&) {})},
        {"[default]\ngamma = 1.5x\ntextXScale = nan\ntextYScale = 0x1p0\n",
         with([](gui::FontOptions& o) { o.gamma = 1.5; })},
        {"[default]\nskewing = -1\nglyphVertScale = 0.25\nglyphHorzScale = 2\n",
         with([](gui::FontOptions& o) {
             o.skewing = -1;
             o.glyphVertScale = 0.25;
             o.glyphHorzScale = 2;
         })},
        {"[default]\nhinting = 2\nhinting = 5\n", with([](gui::FontOptions&) {})},
        {"[default]\nhinting = 0\n", with([](gui::FontOptions& o) { o.hinting = 0; })},
        {"[default]\nautoKerning = Да\noutline = yes\n", with([](gui::FontOptions& o) { o.outline = false; })},
        {"[default]\nautoKerning = no\noutline = T\n", with([](gui::FontOptions& o) { o.autoKerning = false; })},
        {"[default]\nextraInterval = -3.5\nleadingA = 2e1\nleadingM = 0.5\n",
         with([](gui::FontOptions& o) {
             o.extraInterval = -3.5;
             o.leadingA = 20;
             o.leadingM = 0.5;
         })},
        // Comments, keys before any section and unknown or differently
        // cased keys.
        {"gamma = 2\n[default]\n# gamma = 2\nGamma = 2\ngamma = 1.5 // or 2\nfoo = 1\n",
         with([](gui::FontOptions& o) { o.gamma = 1.5; })},
        // A broken header ends the reading; what came before stays.
        {"[default]\ngamma = 1.5\n[broken\ngamma = 2\n", with([](gui::FontOptions& o) { o.gamma = 1.5; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        resetFontRegistryForTests();
        loadWith(c.ini);
        const gui::FontOptions& g = gui::globalFontOptions;
        const gui::FontOptions& e = c.expected;
        EXPECT_EQ(g.dpi, e.dpi);
        EXPECT_EQ(g.glyphVertScale, e.glyphVertScale);
        EXPECT_EQ(g.glyphHorzScale, e.glyphHorzScale);
        EXPECT_EQ(g.gamma, e.gamma);
        EXPECT_EQ(g.weight, e.weight);
        EXPECT_EQ(g.skewing, e.skewing);
        EXPECT_EQ(g.textXScale, e.textXScale);
        EXPECT_EQ(g.textYScale, e.textYScale);
        EXPECT_EQ(g.autoKerning, e.autoKerning);
        EXPECT_EQ(g.extraInterval, e.extraInterval);
        EXPECT_EQ(g.hinting, e.hinting);
        EXPECT_EQ(g.outline, e.outline);
        EXPECT_EQ(g.leadingA, e.leadingA);
        EXPECT_EQ(g.leadingM, e.leadingM);
        // The default section replaces the options of every local face,
        // the system face's own tuning included.
        EXPECT_EQ(FontFileType::descFonts.at(0)->options.gamma, e.gamma);
        EXPECT_EQ(FontFileType::descFonts.at(0)->options.textYScale, e.textYScale);
        EXPECT_EQ(FontFileType::descFonts.at(5)->options.gamma, e.gamma);
    }
}

TEST_F(FontRegistryTest, FaceSections)
{
    loadWith("[default]\n"
             "gamma = 1.5\n"
             "[MyFont.ttf]\n"
             "name = My Font\n"
             "style = Bold, Italic\n"
             "skewing = 0.5\n"
             "[Other.ttf]\n"
             "name = my font\n"
             "style = b;it\n"
             "gamma = 2\n"
             "[Plain.ttf]\n"
             "name = Plain\n"
             "style = bolder\n"
             "[NoName.ttf]\n"
             "gamma = 2\n"
             "[]\n"
             "name = empty\n"
             "[systemfont]\n"
             "name = system\n"
             "style = bold\n"
             "gamma = 2.25\n");
    ASSERT_EQ(FontFileType::descFonts.count(), 9);
    const Desc* mine = find("My Font", 3);
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->id, 7);
    EXPECT_EQ(str(mine->name), "my font");
    // The second section for the family and style keeps the first file and
    // gives its own options, on top of the default section's.
    EXPECT_EQ(str(mine->file), "MyFont.ttf");
    EXPECT_EQ(mine->options.gamma, 2.0);
    EXPECT_EQ(mine->options.skewing, 0.0);
    EXPECT_FALSE(mine->external);
    EXPECT_EQ(str(mine->displayName), "");
    // "bolder" is not a prefix of "bold".
    const Desc* plain = find("PLAIN", 0);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(str(plain->file), "Plain.ttf");
    EXPECT_EQ(plain->options.gamma, 1.5);
    EXPECT_EQ(find("empty", 0), nullptr);
    // The built-in bold face takes the section's options; its file stays.
    const Desc* bold = FontFileType::descFonts.at(1);
    EXPECT_EQ(str(bold->file), "PTS75F.ttf");
    EXPECT_EQ(bold->options.gamma, 2.25);
    EXPECT_EQ(FontFileType::descFonts.at(2)->options.gamma, 1.5);
}

TEST_F(FontRegistryTest, BitmapSections)
{
    loadWith("[x.FON]\nname = Outline\n"
             "[Small.fon]\nname = Small Font\nstyle = bold\nsize = 10\nindex = 2\nascender = 9\n"
             "descender = -3\nleading = 12\ntextYScale = 2\n"
             "[NoName.fon]\nsize = 8\n"
             "[.fon]\nname = short\n");
    const Desc* outline = find("outline", 0);
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(str(outline->file), "x.FON");
    EXPECT_EQ(find("small font", 1), nullptr);
    ASSERT_EQ(FontFileType::rasterFiles.size(), 1u);
    const FontFileType::RasterDesc& r = FontFileType::rasterFiles[0];
    EXPECT_EQ(str(r.name), "Small Font");
    EXPECT_EQ(str(r.file), "Small.fon");
    EXPECT_EQ(r.style, 1);
    EXPECT_EQ(r.size, 10);
    EXPECT_EQ(r.index, 2);
    EXPECT_EQ(r.ascender, 9);
    EXPECT_EQ(r.descender, -3);
    EXPECT_EQ(r.leading, 12);
    // 10 points at 96 dpi are 13 pixels, doubled by the section's scale.
    EXPECT_EQ(r.height, 26);
    // ".fon" alone is no bitmap section: an outline face of that file.
    const Desc* shortName = find("short", 0);
    ASSERT_NE(shortName, nullptr);
    EXPECT_EQ(str(shortName->file), ".fon");
}

TEST_F(FontRegistryTest, LookupIgnoresCaseAndTheLineBits)
{
    loadWith("");
    EXPECT_EQ(find("SYSTEM", 1), FontFileType::descFonts.at(1));
    EXPECT_EQ(find("System", 1 | 4 | 8), FontFileType::descFonts.at(1));
    EXPECT_EQ(find("lato", 3), nullptr);
    EXPECT_EQ(FontFileType::fontInternFileType(3), FontFileType::descFonts.at(2));
    EXPECT_EQ(FontFileType::fontInternFileType(2 | 8), FontFileType::descFonts.at(3));
    // No local face has the style: descriptor 0.
    EXPECT_EQ(FontFileType::fontInternFileType(16), FontFileType::descFonts.at(0));
}

TEST_F(FontRegistryTest, MissingStylesAreSynthesisedAndRecorded)
{
    loadWith("[foo.ttf]\nname = foo\n");
    const Desc* regular = find("foo", 0);
    ASSERT_NE(regular, nullptr);
    for (int i = 0; i < 3; ++i) {
        Desc* italic = FontFileType::findFontFileType("Foo", 2);
        ASSERT_NE(italic, nullptr);
        EXPECT_TRUE(italic->substitute);
        EXPECT_EQ(italic->id, regular->id);
        EXPECT_EQ(str(italic->file), "foo.ttf");
        EXPECT_EQ(italic->style, 2);
        EXPECT_EQ(italic->options.skewing, 1.0);
        EXPECT_EQ(italic->options.weight, regular->options.weight);
    }
    Desc* boldUnderlined = FontFileType::findFontFileType("foo", 1 | 4);
    EXPECT_TRUE(boldUnderlined->substitute);
    EXPECT_EQ(boldUnderlined->style, 5);
    EXPECT_EQ(boldUnderlined->options.weight, 0.7);
    EXPECT_EQ(FontFileType::findFontFileType("foo", 0), regular);
    ASSERT_EQ(FontFileType::absentFonts.size(), 2u);
    EXPECT_EQ(str(FontFileType::absentFonts[0].name), "foo");
    EXPECT_EQ(FontFileType::absentFonts[0].style, 2);
    EXPECT_EQ(FontFileType::absentFonts[1].style, 1);
    clearAbsentFontList();
    EXPECT_TRUE(FontFileType::absentFonts.empty());
}

TEST_F(FontRegistryTest, UnknownFamiliesFallBackToTheBuiltinFace)
{
    loadWith("");
    EXPECT_EQ(FontFileType::findFontFileType("Unknown Family", 1), FontFileType::descFonts.at(1));
    EXPECT_EQ(FontFileType::findFontFileType("unknown family", 0), FontFileType::descFonts.at(0));
    ASSERT_EQ(FontFileType::absentFonts.size(), 2u);
    EXPECT_EQ(str(FontFileType::absentFonts[0].name), "unknown family");
    EXPECT_EQ(FontFileType::absentFonts[0].style, 1);
    EXPECT_EQ(FontFileType::absentFonts[1].style, 0);
    EXPECT_EQ(FontFileType::descFonts.count(), 7);
}

TEST_F(FontRegistryTest, InsertKeepsTheFirstDescriptorOfANameAndStyle)
{
    Desc a;
    a.name = "a";
    a.file = "first";
    ASSERT_NE(FontFileType::descFonts.insert(std::move(a)), nullptr);
    Desc again;
    again.id = 1;
    again.name = "a";
    again.file = "second";
    EXPECT_EQ(FontFileType::descFonts.insert(std::move(again)), nullptr);
    EXPECT_EQ(FontFileType::descFonts.count(), 1);
    EXPECT_EQ(str(FontFileType::descFonts.find("a", 0)->file), "first");
}

TEST_F(FontRegistryTest, ATableHoldsAtMost65536Descriptors)
{
    for (int i = 0; i < 0x10000; ++i) {
        Desc d;
        d.id = static_cast<uint16_t>(i);
        d.name = std::to_string(i).c_str();
        ASSERT_NE(FontFileType::descFonts.insert(std::move(d)), nullptr);
    }
    Desc one = Desc();
    one.name = "one too many";
    vuro_test::LogCapture log;
    try {
        FontFileType::descFonts.insert(std::move(one));
        FAIL() << "the table is full";
    } catch (const adt::Exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind("ASSERT: fontId == count()", 0), 0u) << e.what();
    }
    EXPECT_EQ(FontFileType::descFonts.count(), 0x10000);
    EXPECT_EQ(FontFileType::descFonts.find("65535", 0)->id, 0xFFFF);
}

// The server's configuration arrives as the raw bytes of tag 3 of the reply.
adt::MemoryBuffer fontsIniReply(const std::string& text)
{
    adt::MemoryBuffer reply;
    adt::TaggedBufferWriter writer(reply);
    adt::MemoryBuffer bytes;
    bytes.Append(text.data(), text.size());
    adt::MemoryBuffer other;
    other.Append("x", 1);
    writer.Put(1, other);
    writer.Put(3, bytes);
    writer.Flush();
    return reply;
}

TEST_F(FontRegistryTest, ServerConfigurationThenSystemFaces)
{
    PinnedFontconfig fontconfig;
    loadWith("[local.ttf]\nname = Local\n");
    const std::string fontsIni = "[default]\ngamma = 0.5\n"
                                 "[server.ttf]\nname = Server Face\nstyle = italic\n"
                                 "[local2.ttf]\nname = local\n";
    auto* task = new core::GetFontsTask(&fontFileCache, adt::MemoryBuffer());
    task->resultContent = fontsIniReply(fontsIni);
    EXPECT_FALSE(fontFileCache.serverConfAnswered());
    task->execute();
    delete task;
    EXPECT_TRUE(fontFileCache.serverConfAnswered());
    EXPECT_TRUE(fontFileCache.systemFontsLoaded());

    const Desc* server = find("server face", 2);
    ASSERT_NE(server, nullptr);
    EXPECT_TRUE(server->external);
    EXPECT_FALSE(server->listed);
    EXPECT_EQ(str(server->file), "server.ttf");
    EXPECT_EQ(server->options.gamma, 0.5);
    // The server's default section leaves the local faces alone, and a
    // local family keeps its file.
    EXPECT_EQ(FontFileType::descFonts.at(1)->options.gamma, 1.0);
    const Desc* local = find("local", 0);
    EXPECT_EQ(str(local->file), "local.ttf");
    EXPECT_FALSE(local->external);
    // Before the system faces, the built-in and local faces serve a style.
    EXPECT_EQ(FontFileType::fontInternFileType(2), FontFileType::descFonts.at(3));

    // System faces: full paths, listed, external.
    const Desc* sans = find("liberation sans", 0);
    ASSERT_NE(sans, nullptr);
    EXPECT_EQ(str(sans->displayName), "Liberation Sans");
    EXPECT_EQ(str(sans->file), fontconfig.font("LiberationSans-Regular.ttf"));
    EXPECT_TRUE(sans->external);
    EXPECT_TRUE(sans->listed);
    EXPECT_EQ(sans->options.gamma, 1.0);
    const Desc* sansBoldItalic = find("Liberation Sans", 3);
    ASSERT_NE(sansBoldItalic, nullptr);
    EXPECT_EQ(str(sansBoldItalic->file), fontconfig.font("LiberationSans-BoldItalic.ttf"));
    EXPECT_EQ(find("liberation sans", 1), nullptr);
    // "Book" is no style the registry knows.
    EXPECT_EQ(find("dejavu sans", 0), nullptr);
    // The monospaced face again in its own table.
    const Desc* mono = find("liberation mono", 0);
    ASSERT_NE(mono, nullptr);
    const Desc* monoAgain = FontFileType::monoDescFonts.find("liberation mono", 0);
    ASSERT_NE(monoAgain, nullptr);
    EXPECT_EQ(str(monoAgain->file), str(mono->file));
    EXPECT_LT(monoAgain->id, FontFileType::monoDescFonts.count());
    EXPECT_EQ(FontFileType::monoDescFonts.find("liberation sans", 0), nullptr);
    // Each standard family resolves to the machine's substitute in each style.
    for (const char* standard : FontFileType::standardFontNames) {
        for (unsigned char style = 0; style < 4; ++style) {
            SCOPED_TRACE(standard);
            SCOPED_TRACE(static_cast<int>(style));
            const Desc* d = find(standard, style);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(str(d->displayName), standard);
            EXPECT_EQ(str(d->file).rfind(fontconfig.font(""), 0), 0u);
        }
    }
    // Ids follow the table's count.
    for (int i = 0; i < FontFileType::descFonts.count(); ++i)
        EXPECT_EQ(FontFileType::descFonts.at(i)->id, i);
    for (int i = 0; i < FontFileType::monoDescFonts.count(); ++i)
        EXPECT_EQ(FontFileType::monoDescFonts.at(i)->id, i);

    // Once per process.
    const int count = FontFileType::descFonts.count();
    fontFileCache.loadLocalConf();
    EXPECT_EQ(FontFileType::descFonts.count(), count);
}

TEST_F(FontRegistryTest, EmptyServerConfigurationStillLoadsSystemFaces)
{
    PinnedFontconfig fontconfig;
    loadWith("");
    auto* task = new core::GetFontsTask(&fontFileCache, adt::MemoryBuffer());
    task->resultContent = fontsIniReply("");
    task->execute();
    delete task;
    EXPECT_TRUE(fontFileCache.serverConfAnswered());
    EXPECT_NE(find("liberation sans", 0), nullptr);
}

TEST_F(FontRegistryTest, FailedServerConfigurationKeepsLocalAndSystemFaces)
{
    PinnedFontconfig fontconfig;
    loadWith("[local.ttf]\nname = Local\n");
    auto* task = new core::GetFontsTask(&fontFileCache, adt::MemoryBuffer());
    task->error("The request is completed with an error", "");
    delete task;
    EXPECT_TRUE(fontFileCache.serverConfAnswered());
    EXPECT_NE(find("local", 0), nullptr);
    EXPECT_NE(find("liberation sans", 0), nullptr);
    // No further request is sent once the server has answered.
    fontFileCache.loadConf();
}

class RecordingTask : public core::Task {
public:
    void appendLogLine(const char* line) override { lines.emplace_back(line); }
    std::vector<std::string> lines;
};

RecordingTask* currentTask = nullptr;

gui::WaitWindowState windowWithTask()
{
    return gui::WaitWindowState{true, currentTask};
}

gui::WaitWindowState windowWithoutTask()
{
    return gui::WaitWindowState{true, nullptr};
}

TEST_F(FontRegistryTest, AbsentFontsAreReportedInTheWaitWindow)
{
    loadWith("");
    FontFileType::findFontFileType("Gone", 3);
    FontFileType::findFontFileType("Other", 2);
    FontFileType::absentFonts.push_back(FontFileType::DescKey{"odd", 5});
    FontFileType::useAbsentFontsLog = true;

    // No wait window: nothing happens.
    showAbsentFontsLog();
    EXPECT_TRUE(FontFileType::useAbsentFontsLog);

    static const core::DialogServices withoutTask{.currentWaitWindow = windowWithoutTask};
    core::installDialogServices(&withoutTask);
    showAbsentFontsLog();
    EXPECT_FALSE(FontFileType::useAbsentFontsLog);

    RecordingTask task;
    currentTask = &task;
    static const core::DialogServices withTask{.currentWaitWindow = windowWithTask};
    core::installDialogServices(&withTask);
    showAbsentFontsLog();
    EXPECT_TRUE(task.lines.empty());
    FontFileType::useAbsentFontsLog = true;
    showAbsentFontsLog();
    const std::vector<std::string> expected = {
        "Не удалось экспортировать ряд шрифтов. Необходимо установить их в систему.",
        "Шрифт: gone (жирный курсив)",
        "Шрифт: gone",
        "Шрифт: other (курсив)",
        "Шрифт: other",
    };
    EXPECT_EQ(task.lines, expected);
    EXPECT_FALSE(FontFileType::useAbsentFontsLog);
    EXPECT_EQ(FontFileType::absentFonts.size(), 5u);
    currentTask = nullptr;
}

} // namespace
