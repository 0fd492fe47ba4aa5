#include "thinclient/gui/gui_agg_freetype.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "adt/adt_buffer.h"
#include "adt/adt_exception.h"
#include "gui_test_fonts.h"
#include "support/assert_text.h"

namespace {

using gui_test::FontListTest;
using gui_test::ReferenceFace;

class AggFontTest : public FontListTest {};

// ---------------------------------------------------------------------------
// Line metrics

TEST_F(AggFontTest, LineMetricsFollowTheFaceDesignValues)
{
    const struct {
        const char* path;
        double size;
    } cases[] = {
        {gui_test::dejaVuSans, 16}, {gui_test::dejaVuSans, 13}, {gui_test::dejaVuSans, 40},
        {gui_test::ptSans, 16},     {gui_test::ptSans, 9},       {gui_test::liberationSans, 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " at " + std::to_string(c.size));
        ReferenceFace ref(c.path);
        FT_Face rf = ref.face();
        ASSERT_GT(rf->ascender - rf->descender, rf->units_per_EM);
        gui::AggFont* f = font(c.path, c.size);

        // Scaling by FreeType's 16.16 factor stays within a 64th of the exact value.
        const double tolerance = 1.0 / 32;
        const double height = ref.toPixels(rf->ascender, c.size) - ref.toPixels(rf->descender, c.size);
        EXPECT_NEAR(f->height, height, tolerance);
        EXPECT_NEAR(f->underlinePosition, ref.toPixels(rf->underline_position, c.size), tolerance);
        EXPECT_NEAR(f->underlineThickness, ref.toPixels(rf->underline_thickness, c.size), tolerance);
        EXPECT_NEAR(f->internalLeading, height - c.size, tolerance);
        EXPECT_GT(f->internalLeading, 0.0);

        // These faces are taller than their em: the line is the face's
        // height, ascender and descender stay as designed.
        EXPECT_NEAR(f->lineSpacing, height, tolerance);
        EXPECT_NEAR(f->ascender, ref.toPixels(rf->ascender, c.size), tolerance);
        EXPECT_NEAR(f->descender, ref.toPixels(rf->descender, c.size), tolerance);
        EXPECT_LT(f->descender, 0.0);

        // FreeType's own size metrics round the same values to whole pixels.
        FT_Set_Char_Size(rf, 0, static_cast<FT_F26Dot6>(c.size * 64), 0, 0);
        EXPECT_NEAR(f->ascender, rf->size->metrics.ascender / 64.0, 1.0);
        EXPECT_NEAR(f->descender, rf->size->metrics.descender / 64.0, 1.0);
    }
}

TEST_F(AggFontTest, FaceExactlyAsTallAsItsEm)
{
    ReferenceFace ref(gui_test::latoRegular);
    ASSERT_EQ(ref.face()->ascender - ref.face()->descender, ref.face()->units_per_EM);
    gui::AggFont* f = font(gui_test::latoRegular, 21);
    EXPECT_EQ(f->internalLeading, 0.0);
    EXPECT_NEAR(f->height, 21.0, 1.0 / 32);
    EXPECT_NEAR(f->lineSpacing, 21.0, 1.0 / 32);
    EXPECT_DOUBLE_EQ(f->ascender - f->descender, f->lineSpacing);
}

TEST_F(AggFontTest, LineSpacingFromLeading)
{
    ReferenceFace ref(gui_test::dejaVuSans);
    const double size = 20;
    const double ascender = ref.toPixels(ref.face()->ascender, size);
    const double descender = ref.toPixels(ref.face()->descender, size);
    const double height = ascender - descender;  // about 23.28

    const struct {
        const char* name;
        double leadingM, leadingA;
        double lineSpacing, ascender;
    } cases[] = {
        {"the face's own height", 1.0, 0.0, height, ascender},
        {"shorter than the size: the size, the glyphs a half pixel lower", 0.5, 0.0, size,
         (size + 0.5) / height * ascender},
        {"a negative additive term below the size", 1.0, -4.0, size, (size + 0.5) / height * ascender},
        {"taller: the ascender grows in proportion", 1.5, 0.0, 1.5 * height, 1.5 * ascender},
        {"taller by an additive term", 1.0, 3.0, height + 3.0, (height + 3.0) / height * ascender},
    };
    uint16_t descriptor = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gui::FontOptions options;
        options.leadingM = c.leadingM;
        options.leadingA = c.leadingA;
        gui::AggFont* f = font(gui_test::dejaVuSans, size, options, 0, ++descriptor);
        EXPECT_NEAR(f->lineSpacing, c.lineSpacing, 0.05);
        EXPECT_NEAR(f->ascender, c.ascender, 0.05);
        // The line holds exactly ascender and descender; `height` stays the face's.
        EXPECT_DOUBLE_EQ(f->ascender - f->descender, f->lineSpacing);
        EXPECT_NEAR(f->height, height, 0.05);
    }
}

TEST_F(AggFontTest, CharacterSizeIsHundredTimesWiderAndSelectRestoresIt)
{
    gui::FontOptions options;
    options.textXScale = 1.25;
    gui::AggFont* wide = font(gui_test::dejaVuSans, 16, options, 0, 1, 10);
    EXPECT_DOUBLE_EQ(wide->charHeight, 16 * 64.0);
    EXPECT_DOUBLE_EQ(wide->charWidth, 100 * 10 * 1.25 * 64.0);
    EXPECT_DOUBLE_EQ(wide->key.width, 10.0);

    gui::AggFont* other = font(gui_test::dejaVuSans, 30);
    ASSERT_EQ(other->face, wide->face);  // one face per file
    EXPECT_EQ(other->face->size->metrics.y_ppem, 30);

    wide->select();
    EXPECT_EQ(wide->face->size->metrics.y_ppem, 16);
    EXPECT_EQ(wide->face->size->metrics.x_ppem, 1250);
}

// ---------------------------------------------------------------------------
// Files and fonts in the face cache

TEST_F(AggFontTest, WidthZeroMeansTheSize)
{
    gui::AggFont* byZero = font(gui_test::dejaVuSans, 16, {}, 0, 0, 0.0);
    gui::AggFont* bySize = font(gui_test::dejaVuSans, 16, {}, 0, 0, 16.0);
    EXPECT_EQ(byZero, bySize);
    EXPECT_DOUBLE_EQ(byZero->key.width, 16.0);
}

TEST_F(AggFontTest, FontsAreKeyedBySizeWidthStyleAndDescriptor)
{
    gui::AggFont* base = font(gui_test::dejaVuSans, 16);
    EXPECT_EQ(font(gui_test::dejaVuSans, 16), base);
    EXPECT_NE(font(gui_test::dejaVuSans, 17), base);
    EXPECT_NE(font(gui_test::dejaVuSans, 16, {}, 0, 0, 12.0), base);
    EXPECT_NE(font(gui_test::dejaVuSans, 16, {}, gui::fontStyleItalic), base);
    EXPECT_NE(font(gui_test::dejaVuSans, 16, {}, 0, 7), base);
    EXPECT_NE(font(gui_test::ptSans, 16), base);

    ASSERT_EQ(gui::fontFileList->Count(), 2);
    gui::AggFontFile* file = gui::fontFileList->FindKey(gui_test::dejaVuSans);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->fonts.Count(), 5);
    EXPECT_STREQ(file->path.c_str(), gui_test::dejaVuSans);
    EXPECT_EQ(file->face.face->num_faces, 1);
}

TEST_F(AggFontTest, AnExistingFontKeepsItsFirstOptions)
{
    gui::FontOptions first;
    first.extraInterval = 12;
    gui::AggFont* f = font(gui_test::dejaVuSans, 16, first);
    gui::FontOptions later;
    later.extraInterval = 99;
    later.outline = false;
    EXPECT_EQ(font(gui_test::dejaVuSans, 16, later), f);
    EXPECT_EQ(f->options.extraInterval, 12);
    EXPECT_TRUE(f->options.outline);
}

TEST_F(AggFontTest, FontFromMemoryBorrowsTheBytes)
{
    adt::MemoryBuffer& content = *fontBytes(gui_test::readFile(gui_test::ptSans));
    gui::FontOptions options;
    gui::AggFont* f = gui::fontFaceCache->getFont(options, "PTS55F.ttf", &content, 3, 0, 16, 0, false);
    gui::AggFontFile* file = gui::fontFileList->FindKey("PTS55F.ttf");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->face.buffer.IsEmpty());
    EXPECT_STREQ(f->face->family_name, "PT Sans");

    gui::AggFont* fromDisk = font(gui_test::ptSans, 16);
    gui::AggFontFile* diskFile = gui::fontFileList->FindKey(gui_test::ptSans);
    ASSERT_NE(diskFile, nullptr);
    EXPECT_EQ(diskFile->face.buffer.Size(), content.Size());
    EXPECT_NE(fromDisk, f);
    EXPECT_DOUBLE_EQ(fromDisk->ascender, f->ascender);
}

TEST_F(AggFontTest, ThePathFirstOpenedKeepsItsFace)
{
    gui::AggFont* first = font(gui_test::dejaVuSans, 16);
    // Bytes of another face under the same path are never looked at.
    adt::MemoryBuffer* other = fontBytes(gui_test::readFile(gui_test::ptSans));
    gui::FontOptions options;
    gui::AggFont* second = gui::fontFaceCache->getFont(options, gui_test::dejaVuSans, other, 0, 0, 20, 0, false);
    EXPECT_EQ(second->face, first->face);
    EXPECT_STREQ(second->face->family_name, "DejaVu Sans");

    EXPECT_EQ(gui::fontFileList->add(gui_test::dejaVuSans, fontBytes("not a font")),
              gui::fontFileList->FindKey(gui_test::dejaVuSans));
    EXPECT_EQ(gui::fontFileList->Count(), 1);
}

TEST_F(AggFontTest, FilesThatDoNotOpenThrowAndLeaveNothingBehind)
{
    const std::string missing = "/nonexistent/folder/NoSuchFont.ttf";
    adt::MemoryBuffer* badBytes = fontBytes(std::string(300, '\x5A'));
    adt::MemoryBuffer* empty = fontBytes("");
    const struct {
        const char* name;
        const char* path;
        adt::MemoryBuffer* content;
    } cases[] = {
        {"missing file", missing.c_str(), nullptr},
        {"bytes that are no font", "bad.ttf", badBytes},
        {"no bytes", "empty.ttf", empty},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gui::FontOptions options;
        EXPECT_EQ(vuro_test::thrownText<adt::Exception>(
                      [&] { gui::fontFaceCache->getFont(options, c.path, c.content, 0, 0, 16, 0, false); }),
                  std::string("Error loading font file:") + c.path);
        EXPECT_EQ(gui::fontFileList->Count(), 0);
        EXPECT_EQ(gui::fontFileList->FindKey(c.path), nullptr);
    }
    // A good file still opens afterwards.
    EXPECT_NE(font(gui_test::dejaVuSans, 16), nullptr);
}

TEST_F(AggFontTest, ReadErrorsPropagate)
{
    gui::FontOptions options;
    // A folder opens for reading but cannot be read.
    const std::string text = vuro_test::thrownText<adt::LastError>(
        [&] { gui::fontFaceCache->getFont(options, "/usr/share/fonts", nullptr, 0, 0, 16, 0, false); });
    EXPECT_EQ(text.rfind("read(handle, buffer, len)", 0), 0u) << text;
    EXPECT_EQ(gui::fontFileList->Count(), 0);
}

TEST_F(AggFontTest, WithoutTheFileListGetFontFailsAnAssertion)
{
    gui::fontFileList.Free();
    gui::FontOptions options;
    const std::string text = vuro_test::assertText(
        [&] { gui::fontFaceCache->getFont(options, gui_test::dejaVuSans, nullptr, 0, 0, 16, 0, false); });
    EXPECT_EQ(text.rfind("ASSERT: ", 0), 0u) << text;
    // Clearing the caches is harmless then.
    gui::clearAggFontCache();
    gui::fontFileList = new gui::AggFontFileList;
}

// ---------------------------------------------------------------------------
// Synthetic bold

TEST_F(AggFontTest, SyntheticBold)
{
    const struct {
        const char* name;
        const char* path;
        uint16_t style;
        double textXScale, weight;
        double boldWidthFactor, fontWeight;
    } cases[] = {
        {"regular face, bold asked", gui_test::dejaVuSans, gui::fontStyleBold, 1.0, 0.0, 1.111, 0.5},
        {"regular face, bold and italic asked", gui_test::dejaVuSans, gui::fontStyleBold | gui::fontStyleItalic, 1.0,
         0.0, 1.111, 0.5},
        {"regular face, widened: no extra width", gui_test::dejaVuSans, gui::fontStyleBold, 1.5, 0.0, 1.0, 0.5},
        {"regular face, configured weight kept", gui_test::dejaVuSans, gui::fontStyleBold, 1.0, 0.3, 1.111, 0.3},
        {"bold face", gui_test::dejaVuSansBold, gui::fontStyleBold, 1.0, 0.0, 1.0, 0.0},
        {"bold face, configured weight", gui_test::ptSansBold, gui::fontStyleBold, 1.0, 0.2, 1.0, 0.2},
        {"regular face, regular asked", gui_test::dejaVuSans, 0, 1.0, 0.0, 1.0, 0.0},
    };
    uint16_t descriptor = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gui::FontOptions options;
        options.textXScale = c.textXScale;
        options.weight = c.weight;
        gui::AggFont* f = gui::fontFaceCache->getFont(options, c.path, nullptr, ++descriptor, c.style, 16, 0, false);
        EXPECT_DOUBLE_EQ(f->boldWidthFactor, c.boldWidthFactor);
        EXPECT_DOUBLE_EQ(f->options.weight, c.fontWeight);
        // The caller's options take the weight too, for the fonts made after.
        EXPECT_DOUBLE_EQ(options.weight, c.fontWeight);
        EXPECT_DOUBLE_EQ(f->charWidth, 100 * c.boldWidthFactor * 16 * c.textXScale * 64);
        EXPECT_EQ(f->style, c.style);
    }
}

// ---------------------------------------------------------------------------
// Kerning and spacing

TEST_F(AggFontTest, KerningFromTheFontTable)
{
    const struct {
        const char* path;
        unsigned left, right;
    } pairs[] = {
        {gui_test::dejaVuSans, 'A', 'V'},
        {gui_test::dejaVuSans, 'T', 'o'},
        {gui_test::liberationSans, 0x413, 0x434},  // Гд
        {gui_test::latoRegular, 'V', 'A'},
    };
    for (const auto& p : pairs) {
        SCOPED_TRACE(std::string(p.path) + " " + std::to_string(p.left) + "," + std::to_string(p.right));
        ReferenceFace ref(p.path);
        const long design = ref.designKerning(p.left, p.right);
        ASSERT_NE(design, 0) << "the pair should be kerned";
        gui::FontOptions options;
        options.autoKerning = false;
        gui::AggFont* f = font(p.path, 16, options);
        f->select();
        f->previousGlyph = f->currentGlyph = nullptr;
        f->glyph(p.left, gui::glyphTypeDefault, 1.0);
        f->glyph(p.right, gui::glyphTypeDefault, 1.0);
        double x = 1000, y = 7;
        f->addKerning(x, y);
        // Pen units: hundredths of a pixel, whole units after FreeType's rounding.
        EXPECT_NEAR(x - 1000, design * 16.0 * 100 / ref.face()->units_per_EM, 1.0);
        EXPECT_EQ(x, std::floor(x));
        EXPECT_EQ(y, 7);
    }
}

TEST_F(AggFontTest, KerningNeedsAPair)
{
    gui::AggFont* f = font(gui_test::dejaVuSans, 16);
    f->select();
    double x = 0, y = 0;
    f->addKerning(x, y);
    f->glyph('A', gui::glyphTypeDefault, 1.0);
    f->previousGlyph = nullptr;
    f->addKerning(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

// Expected automatic kerning from the glyphs' own metrics.
double autoKerning(const gui::GlyphCache* previous, const gui::GlyphCache* current)
{
    const double gap = previous->advance - previous->right;
    return gap > 0 && current->left > gap ? -(current->left - gap) * 0.5 : 0.0;
}

TEST_F(AggFontTest, AutomaticKerningWhereTheFontGivesNone)
{
    const char* pairs[] = {"ij", "i.", "l.", "r,", "fi", "mm", "Ti", ".i"};
    for (bool autoKerningOn : {true, false}) {
        gui::FontOptions options;
        options.autoKerning = autoKerningOn;
        gui::AggFont* mono = font(gui_test::dejaVuSansMono, 16, options, 0, autoKerningOn ? 1 : 2);
        ASSERT_FALSE(FT_HAS_KERNING(mono->face));
        mono->select();
        int adjusted = 0;
        for (const char* pair : pairs) {
            SCOPED_TRACE(pair);
            mono->previousGlyph = mono->currentGlyph = nullptr;
            const gui::GlyphCache* a = mono->glyph(pair[0], gui::glyphTypeDefault, 1.0);
            const gui::GlyphCache* b = mono->glyph(pair[1], gui::glyphTypeDefault, 1.0);
            double x = 500, y = 0;
            mono->addKerning(x, y);
            const double expected = autoKerningOn ? autoKerning(a, b) : 0.0;
            EXPECT_DOUBLE_EQ(x - 500, expected);
            EXPECT_EQ(y, 0);
            adjusted += expected != 0;
        }
        if (autoKerningOn) {
            EXPECT_GE(adjusted, 3) << "the pairs should exercise the rule";
        }
    }
}

TEST_F(AggFontTest, AutomaticKerningAfterAZeroKerningPair)
{
    ReferenceFace ref(gui_test::dejaVuSans);
    ASSERT_EQ(ref.designKerning('r', 'j'), 0);
    for (bool autoKerningOn : {true, false}) {
        gui::FontOptions options;
        options.autoKerning = autoKerningOn;
        gui::AggFont* f = font(gui_test::dejaVuSans, 16, options, 0, autoKerningOn ? 1 : 2);
        f->select();
        f->previousGlyph = f->currentGlyph = nullptr;
        const gui::GlyphCache* a = f->glyph('r', gui::glyphTypeDefault, 1.0);
        const gui::GlyphCache* b = f->glyph(0x458, gui::glyphTypeDefault, 1.0);  // ј, with its wide left bearing
        double x = 0, y = 0;
        f->addKerning(x, y);
        EXPECT_DOUBLE_EQ(x, autoKerningOn ? autoKerning(a, b) : 0.0);
    }
}

TEST_F(AggFontTest, ExtraInterval)
{
    for (double interval : {0.0, 25.0, -10.0}) {
        gui::FontOptions options;
        options.extraInterval = interval;
        gui::AggFont* f = font(gui_test::dejaVuSans, 16, options, 0, static_cast<uint16_t>(interval + 100));
        double x = 1234.5;
        f->addInterval(x);
        EXPECT_DOUBLE_EQ(x, 1234.5 + interval);
    }
}

// ---------------------------------------------------------------------------
// Clearing

TEST_F(AggFontTest, ClearingBeforeAnyFontDoesNothing)
{
    gui::clearAggFontCache();
    EXPECT_EQ(gui::fontFileList->Count(), 0);
}

TEST_F(AggFontTest, ClearingDropsUnitScaleGlyphsOfEveryFont)
{
    gui::AggFont* a = font(gui_test::dejaVuSans, 16);
    gui::AggFont* b = font(gui_test::ptSans, 20);
    for (gui::AggFont* f : {a, b}) {
        f->select();
        f->glyph('x', gui::glyphTypeDefault, 1.0);
        f->glyph('y', gui::glyphTypeDefault, 1.0);
        f->glyph('x', gui::glyphTypeDefault, 2.0);
        ASSERT_EQ(f->glyphs->Count(), 2);
    }
    gui::clearAggFontCache();
    for (gui::AggFont* f : {a, b}) {
        EXPECT_EQ(f->glyphs->Count(), 0);
        EXPECT_EQ(f->scaledGlyphs.Count(), 1);
        // The kerning pair pointed into the dropped list.
        EXPECT_EQ(f->previousGlyph, nullptr);
        EXPECT_EQ(f->currentGlyph, nullptr);
    }
    // Fonts and files stay.
    EXPECT_EQ(font(gui_test::dejaVuSans, 16), a);
    EXPECT_EQ(gui::fontFileList->Count(), 2);
}

TEST_F(AggFontTest, ResetOfOneFileOrOneFont)
{
    gui::AggFont* a = font(gui_test::dejaVuSans, 16);
    gui::AggFont* a2 = font(gui_test::dejaVuSans, 18);
    gui::AggFont* b = font(gui_test::ptSans, 16);
    for (gui::AggFont* f : {a, a2, b}) {
        f->select();
        f->glyph('q', gui::glyphTypeDefault, 1.0);
    }
    gui::AggFontFile::resetItem(a2);
    EXPECT_EQ(a2->glyphs->Count(), 0);
    EXPECT_EQ(a->glyphs->Count(), 1);

    gui::AggFontFileList::resetItem(gui::fontFileList->FindKey(gui_test::dejaVuSans));
    EXPECT_EQ(a->glyphs->Count(), 0);
    EXPECT_EQ(b->glyphs->Count(), 1);

    gui::fontFileList->reset();
    EXPECT_EQ(b->glyphs->Count(), 0);
}

// ---------------------------------------------------------------------------

TEST(OutlineOrientation, MapsFreeTypeOrientationToGlyphCodes)
{
    const struct {
        FT_Orientation orientation;
        uint32_t code;
    } cases[] = {
        {FT_ORIENTATION_TRUETYPE, 1},
        {FT_ORIENTATION_FILL_RIGHT, 1},
        {FT_ORIENTATION_POSTSCRIPT, 2},
        {FT_ORIENTATION_FILL_LEFT, 2},
        {FT_ORIENTATION_NONE, 0},
    };
    for (auto c : cases)
        EXPECT_EQ(gui::getOutlineOrientation(c.orientation), c.code) << c.orientation;
}

TEST(AggFontSize, HashCoversTheMembersOnly)
{
    gui::AggFontSize a;
    a.size = 16;
    a.width = 16;
    a.style = 1;
    a.descriptorId = 2;
    gui::AggFontSize b = a;
    EXPECT_EQ(a.hashCode(), b.hashCode());
    EXPECT_TRUE(a == b);
    b.descriptorId = 3;
    EXPECT_FALSE(a == b);
    EXPECT_NE(a.hashCode(), b.hashCode());

    // The documented hash: rotate left by 3, XOR each byte, over the members' bytes.
    unsigned char bytes[20];
    std::memcpy(bytes, &a.size, 8);
    std::memcpy(bytes + 8, &a.width, 8);
    std::memcpy(bytes + 16, &a.style, 2);
    std::memcpy(bytes + 18, &a.descriptorId, 2);
    unsigned h = 0;
    for (unsigned char byte : bytes)
        h = ((h << 3) | (h >> 29)) ^ byte;
    EXPECT_EQ(a.hashCode(), h);
}

} // namespace
