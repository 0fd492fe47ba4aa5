#include "thinclient/gui/gui_glyph_cache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "adt/adt_buffer.h"
#include "thinclient/gui/gui_agg_freetype.h"
#include "gui_test_fonts.h"

namespace {

using gui_test::Coverage;
using gui_test::FontListTest;
using gui_test::ReferenceFace;

class GlyphCacheTest : public FontListTest {
protected:
    // Unhinted, so that shapes and metrics compare with FreeType's own
    // unhinted rendering.
    gui::AggFont* unhinted(const char* path, double size, gui::FontOptions options = {}, uint16_t style = 0,
                           uint16_t descriptorId = 0)
    {
        gui::AggFont* f = font(path, size, options, style, descriptorId);
        f->loadFlags = FT_LOAD_NO_HINTING;
        f->select();
        return f;
    }

    static gui::GlyphCache* glyph(gui::AggFont* f, unsigned code, double scale = 1.0)
    {
        return f->glyph(static_cast<wchar_t>(code), gui::glyphTypeDefault, scale);
    }

    static Coverage coverageOf(const gui::GlyphCache* g) { return Coverage::fromSerialized(g->data.data(), g->data.count()); }
};

// ---------------------------------------------------------------------------
// Look-up

TEST_F(GlyphCacheTest, UnitScaleGlyphsAreCachedByCode)
{
    gui::AggFont* f = font(gui_test::ptSans, 16);
    f->select();
    const std::u32string text = U"абвгабвaa";
    gui::GlyphCache* first[4] = {};
    for (size_t i = 0; i < text.size(); ++i) {
        gui::GlyphCache* g = glyph(f, text[i]);
        EXPECT_EQ(g->code, text[i]);
        EXPECT_EQ(g->HashCode(), text[i]);
        if (i < 4)
            first[i] = g;
    }
    // Misses made four glyphs for the four Cyrillic letters and one for 'a'.
    EXPECT_EQ(f->glyphs->Count(), 5);
    EXPECT_EQ(f->scaledGlyphs.Count(), 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(f->glyphs->FindKey(text[i]), first[i]);
    EXPECT_EQ(glyph(f, U'б'), first[1]);
    EXPECT_EQ(f->glyphs->Count(), 5);
}

TEST_F(GlyphCacheTest, ScalesNearOneShareTheUnitList)
{
    gui::AggFont* f = font(gui_test::dejaVuSans, 16);
    f->select();
    gui::GlyphCache* unit = glyph(f, 'W');
    EXPECT_EQ(glyph(f, 'W', 1.0 + 1e-13), unit);
    EXPECT_EQ(glyph(f, 'W', 1.0 - 1e-13), unit);
    EXPECT_NE(glyph(f, 'W', 1.0 + 1e-11), unit);
    EXPECT_EQ(f->glyphs->Count(), 1);
    EXPECT_EQ(f->scaledGlyphs.Count(), 1);
}

TEST_F(GlyphCacheTest, OtherScalesHaveTheirOwnListsWithScaledShapes)
{
    gui::AggFont* f = unhinted(gui_test::dejaVuSans, 16);
    gui::GlyphCache* unit = glyph(f, 'H');
    gui::GlyphCache* twice = glyph(f, 'H', 2.0);
    ASSERT_NE(twice, unit);
    EXPECT_EQ(glyph(f, 'H', 2.0), twice);
    glyph(f, 'E', 2.0);
    glyph(f, 'H', 2.0000001);

    ASSERT_EQ(f->scaledGlyphs.Count(), 2);
    adt::SharedPtr<gui::ScalableGlyphEntry>* entry = f->scaledGlyphs.FindKey(2.0);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ((*entry)->scale, 2.0);
    EXPECT_EQ((*entry)->glyphs.Count(), 2);
    EXPECT_EQ((*entry)->glyphs.FindKey('H'), twice);
    EXPECT_EQ(f->glyphs->Count(), 1);

    // Metrics stay at scale 1; only the shape grows.
    EXPECT_EQ(twice->advance, unit->advance);
    EXPECT_EQ(twice->left, unit->left);
    EXPECT_EQ(twice->right, unit->right);
    const gui_test::Bounds a = gui_test::pathBounds(unit->data.data(), unit->data.count());
    const gui_test::Bounds b = gui_test::pathBounds(twice->data.data(), twice->data.count());
    EXPECT_NEAR(b.width(), 2 * a.width(), 2.0 / 64);
    EXPECT_NEAR(b.height(), 2 * a.height(), 2.0 / 64);
    EXPECT_NEAR(b.minY, 2 * a.minY, 2.0 / 64);
}

TEST_F(GlyphCacheTest, ScaleEntriesAreKeyedByTheDoubleHash)
{
    // A double's two 32-bit halves combined: 2.0 is 40000000 00000000.
    EXPECT_EQ(gui::ScalableGlyphEntryTraits::HashCode(2.0), 0x40000000u);
    EXPECT_EQ(gui::ScalableGlyphEntryTraits::HashCode(0.0), 0u);
    EXPECT_TRUE(gui::ScalableGlyphEntryTraits::EqualKeys(1.5, 1.5));
    EXPECT_FALSE(gui::ScalableGlyphEntryTraits::EqualKeys(1.5, 1.5000000001));

    gui::AggFont* f = font(gui_test::dejaVuSans, 12);
    f->select();
    // Enough scales to make the table grow past its first buckets.
    for (int i = 0; i < 200; ++i)
        glyph(f, 'x', 1.5 + i * 0.25);
    EXPECT_EQ(f->scaledGlyphs.Count(), 200);
    for (int i = 0; i < 200; ++i) {
        adt::SharedPtr<gui::ScalableGlyphEntry>* entry = f->scaledGlyphs.FindKey(1.5 + i * 0.25);
        ASSERT_NE(entry, nullptr) << i;
        EXPECT_EQ((*entry)->glyphs.Count(), 1);
    }
}

TEST_F(GlyphCacheTest, EveryLookUpMovesTheKerningPairOn)
{
    gui::AggFont* f = font(gui_test::dejaVuSans, 16);
    f->select();
    gui::GlyphCache* a = glyph(f, 'a');
    EXPECT_EQ(f->previousGlyph, nullptr);
    EXPECT_EQ(f->currentGlyph, a);
    gui::GlyphCache* b = glyph(f, 'b');
    EXPECT_EQ(f->previousGlyph, a);
    EXPECT_EQ(f->currentGlyph, b);
    // Hits and other scales move it on too.
    EXPECT_EQ(glyph(f, 'a'), a);
    EXPECT_EQ(f->previousGlyph, b);
    EXPECT_EQ(f->currentGlyph, a);
    gui::GlyphCache* big = glyph(f, 'a', 3.0);
    EXPECT_EQ(f->previousGlyph, a);
    EXPECT_EQ(f->currentGlyph, big);
}

TEST_F(GlyphCacheTest, CharactersMissingFromTheFaceUseGlyphZero)
{
    gui::AggFont* f = font(gui_test::ptSans, 16);
    f->select();
    for (unsigned code : {0x4E00u, 0xE123u, 0x1F600u}) {
        gui::GlyphCache* g = glyph(f, code);
        EXPECT_EQ(g->glyphIndex, 0u) << code;
        EXPECT_EQ(glyph(f, code), g);
    }
    EXPECT_NE(glyph(f, 0x416)->glyphIndex, 0u);  // Ж
}

// ---------------------------------------------------------------------------
// Metrics

TEST_F(GlyphCacheTest, MetricsAreInHundredthsOfAPixel)
{
    ReferenceFace ref(gui_test::dejaVuSans);
    const double size = 16;
    gui::AggFont* f = unhinted(gui_test::dejaVuSans, size);
    // Pen units per design unit.
    const double scale = size * gui::AggFont::xScale / ref.face()->units_per_EM;
    // A g i space Ж щ 1 W
    for (unsigned code : {65u, 103u, 105u, 32u, 0x416u, 0x449u, 49u, 87u}) {
        SCOPED_TRACE(code);
        gui::GlyphCache* g = glyph(f, code);
        EXPECT_NEAR(g->advance, ref.designAdvance(code) * scale, 0.01);

        FT_Load_Glyph(ref.face(), ref.glyphIndex(code), FT_LOAD_NO_SCALE);
        const FT_Glyph_Metrics& m = ref.face()->glyph->metrics;
        EXPECT_NEAR(g->left, std::floor(m.horiBearingX * scale), 1.0);
        if (m.width > 0) {
            EXPECT_NEAR(g->right, std::ceil((m.horiBearingX + m.width) * scale), 1.0);
        }
        EXPECT_EQ(g->left, std::floor(g->left));
        EXPECT_EQ(g->right, std::floor(g->right));
    }
}

TEST_F(GlyphCacheTest, SyntheticBoldWidensTheAdvanceTwice)
{
    gui::AggFont* regular = unhinted(gui_test::dejaVuSans, 16);
    const double plain = glyph(regular, 'n')->advance;
    gui::AggFont* bold = unhinted(gui_test::dejaVuSans, 16, {}, gui::fontStyleBold, 1);
    // Once through the wider character size, once as a factor.
    EXPECT_NEAR(glyph(bold, 'n')->advance, plain * 1.111 * 1.111, 0.01);

    // A bold face is used as it is.
    ReferenceFace ref(gui_test::dejaVuSansBold);
    gui::AggFont* real = unhinted(gui_test::dejaVuSansBold, 16, {}, gui::fontStyleBold, 2);
    EXPECT_NEAR(glyph(real, 'n')->advance, ref.designAdvance('n') * 1600.0 / ref.face()->units_per_EM, 0.01);
}

// ---------------------------------------------------------------------------
// Outline glyphs

TEST_F(GlyphCacheTest, OutlineGlyphsHoldThePathInPenUnitsAcrossAndPixelsDown)
{
    ReferenceFace ref(gui_test::dejaVuSans);
    const double size = 24;
    gui::AggFont* f = unhinted(gui_test::dejaVuSans, size);
    // H E Ш T
    for (unsigned code : {72u, 69u, 0x428u, 84u}) {
        SCOPED_TRACE(code);
        gui::GlyphCache* g = glyph(f, code);
        EXPECT_EQ(g->orientation, 1u);
        ASSERT_GT(g->data.count(), 0u);
        const std::vector<gui_test::PathVertex> vertices = gui_test::decodePath(g->data.data(), g->data.count());
        EXPECT_EQ(vertices.front().command, 0);

        // FreeType's own rendering, at the normal width: x a hundred times
        // wider in the path, y pointing down.
        const ReferenceFace::Bitmap bitmap = ref.render(code, size);
        const gui_test::Bounds b = gui_test::pathBounds(g->data.data(), g->data.count());
        EXPECT_NEAR(b.minX / 100, bitmap.left, 1.0);
        EXPECT_NEAR(b.maxX / 100, bitmap.left + bitmap.width, 1.0);
        EXPECT_NEAR(b.minY, -bitmap.top, 1.0);
        EXPECT_NEAR(b.maxY, -bitmap.top + bitmap.rows, 1.0);
    }
}

TEST_F(GlyphCacheTest, WithoutTopOriginTheOutlineKeepsYUp)
{
    gui::FontOptions options;
    options.topOrigin = false;
    gui::AggFont* f = unhinted(gui_test::dejaVuSans, 24, options);
    gui::GlyphCache* g = glyph(f, 'H');
    const gui_test::Bounds b = gui_test::pathBounds(g->data.data(), g->data.count());
    EXPECT_NEAR(b.minY, 0.0, 0.05);
    EXPECT_GT(b.maxY, 15.0);
}

TEST_F(GlyphCacheTest, SpaceHasAnAdvanceButNoShape)
{
    for (bool outline : {true, false}) {
        gui::FontOptions options;
        options.outline = outline;
        gui::AggFont* f = unhinted(gui_test::dejaVuSans, 16, options, 0, outline ? 1 : 2);
        gui::GlyphCache* space = glyph(f, ' ');
        EXPECT_GT(space->advance, 400);
        EXPECT_TRUE(coverageOf(space).empty() || outline);
        if (outline) {
            EXPECT_EQ(space->data.count(), 0u);
        }
    }
}

// ---------------------------------------------------------------------------
// Solid glyphs

TEST_F(GlyphCacheTest, SolidGlyphsHoldCoverageLikeFreeTypesOwnRendering)
{
    ReferenceFace ref(gui_test::dejaVuSans);
    gui::FontOptions options;
    options.outline = false;
    for (double size : {14.0, 32.0}) {
        gui::AggFont* f = unhinted(gui_test::dejaVuSans, size, options, 0, static_cast<uint16_t>(size));
        // H O g Ж
        for (unsigned code : {72u, 79u, 103u, 0x416u}) {
            SCOPED_TRACE(std::to_string(code) + " at " + std::to_string(size));
            gui::GlyphCache* g = glyph(f, code);
            EXPECT_EQ(g->orientation, 0u);
            const Coverage c = coverageOf(g);
            ASSERT_FALSE(c.empty());
            const ReferenceFace::Bitmap bitmap = ref.render(code, size);
            // Pixel (x, y) covers [x, x + 1) right of the origin and [y, y + 1) below the baseline.
            EXPECT_EQ(c.minX(), bitmap.left);
            EXPECT_EQ(c.maxX(), bitmap.left + bitmap.width - 1);
            EXPECT_EQ(c.minY(), -bitmap.top);
            EXPECT_EQ(c.maxY(), -bitmap.top + bitmap.rows - 1);
            EXPECT_NEAR(static_cast<double>(c.sum()) / bitmap.coverageSum(), 1.0, 0.03);
            // The stored header bounds the stored spans.
            EXPECT_LE(c.storedMinX, c.minX());
            EXPECT_GE(c.storedMaxX, c.maxX());
            EXPECT_EQ(c.storedMinY, c.minY());
            EXPECT_EQ(c.storedMaxY, c.maxY());
        }
    }
}

TEST_F(GlyphCacheTest, SolidGlyphsAtAScaleAreScaledCoverage)
{
    gui::FontOptions options;
    options.outline = false;
    gui::AggFont* f = unhinted(gui_test::dejaVuSans, 16, options);
    const Coverage one = coverageOf(glyph(f, 'H'));
    const Coverage two = coverageOf(glyph(f, 'H', 2.0));
    EXPECT_NEAR(two.maxY() - two.minY(), 2 * (one.maxY() - one.minY()), 2);
    EXPECT_NEAR(two.maxX() - two.minX(), 2 * (one.maxX() - one.minX()), 2);
    EXPECT_NEAR(static_cast<double>(two.sum()) / one.sum(), 4.0, 0.2);
}

TEST_F(GlyphCacheTest, SolidGlyphGammaMapsEveryCover)
{
    gui::FontOptions linear;
    linear.outline = false;
    gui::FontOptions squared = linear;
    squared.gamma = 2.0;
    const Coverage base = coverageOf(glyph(unhinted(gui_test::dejaVuSans, 20, linear, 0, 1), 'O'));
    const Coverage mapped = coverageOf(glyph(unhinted(gui_test::dejaVuSans, 20, squared, 0, 2), 'O'));
    ASSERT_FALSE(base.empty());
    int partial = 0;
    for (const auto& [yx, cover] : base.covers()) {
        const int expected = static_cast<int>(std::pow(cover / 255.0, 2.0) * 255 + 0.5);
        EXPECT_EQ(mapped.at(yx.second, yx.first), expected) << cover;
        partial += cover < 255;
    }
    EXPECT_GT(partial, 20);
}

TEST_F(GlyphCacheTest, SolidGlyphSlantLeansTheTopsRight)
{
    gui::FontOptions upright;
    upright.outline = false;
    gui::FontOptions slanted = upright;
    slanted.skewing = 0.5;
    const Coverage a = coverageOf(glyph(unhinted(gui_test::dejaVuSans, 40, upright, 0, 1), 'l'));
    const Coverage b = coverageOf(glyph(unhinted(gui_test::dejaVuSans, 40, slanted, 0, 2), 'l'));
    const int top = a.minY(), bottom = a.maxY();
    // Upright: the stem is straight.
    EXPECT_NEAR(a.meanX(top, top + 3), a.meanX(bottom - 3, bottom), 0.2);
    // x' = x + tan(-skewing / 3) * y with y negative above the baseline.
    const double lean = std::tan(0.5 / 3) * (bottom - top);
    EXPECT_NEAR(b.meanX(top, top + 3) - b.meanX(bottom - 3, bottom), lean - 3 * std::tan(0.5 / 3), 1.0);
    EXPECT_NEAR(b.maxY() - b.minY(), bottom - top, 1);
}

TEST_F(GlyphCacheTest, SolidGlyphWeightMovesTheContourAHundredthOfTheOutlineWidth)
{
    gui::FontOptions plain;
    plain.outline = false;
    gui::FontOptions almost = plain;
    almost.weight = 0.04;
    gui::FontOptions heavy = plain;
    heavy.weight = 3.0;
    gui::GlyphCache* a = glyph(unhinted(gui_test::dejaVuSans, 30, plain, 0, 1), 'H');
    gui::GlyphCache* b = glyph(unhinted(gui_test::dejaVuSans, 30, almost, 0, 2), 'H');
    gui::GlyphCache* c = glyph(unhinted(gui_test::dejaVuSans, 30, heavy, 0, 3), 'H');
    // Below 0.05 the contour is not applied at all.
    ASSERT_EQ(a->data.count(), b->data.count());
    EXPECT_EQ(std::memcmp(a->data.data(), b->data.data(), a->data.count()), 0);
    // 3 x height / 15 = about 7 in the magnified space: 0.035 pixels on each side.
    const Coverage plainCover = coverageOf(a), heavyCover = coverageOf(c);
    EXPECT_GT(heavyCover.sum(), plainCover.sum());
    EXPECT_LT(heavyCover.sum(), plainCover.sum() * 1.08);
    EXPECT_NEAR(heavyCover.maxX() - heavyCover.minX(), plainCover.maxX() - plainCover.minX(), 1);
}

TEST_F(GlyphCacheTest, SolidGlyphFlatteningFollowsTheApproximationScale)
{
    gui::FontOptions fine;
    fine.outline = false;
    gui::FontOptions coarse = fine;
    coarse.approximationScale = 0.001;
    gui::GlyphCache* a = glyph(unhinted(gui_test::dejaVuSans, 60, fine, 0, 1), 'O');
    gui::GlyphCache* b = glyph(unhinted(gui_test::dejaVuSans, 60, coarse, 0, 2), 'O');
    EXPECT_FALSE(coverageOf(a) == coverageOf(b));
    // A coarser polygon inside the same curve: less ink, about the same bounds.
    EXPECT_LT(coverageOf(b).sum(), coverageOf(a).sum());
}

// ---------------------------------------------------------------------------
// Failures

// DejaVu Sans with the glyph of 'A' made unreadable: its contour count is
// raised past what its bytes hold.
std::string fontWithBrokenGlyph(unsigned code)
{
    std::string bytes = gui_test::readFile(gui_test::dejaVuSans);
    auto u16 = [&](size_t at) { return static_cast<unsigned>(uint8_t(bytes[at]) << 8 | uint8_t(bytes[at + 1])); };
    auto u32 = [&](size_t at) { return u16(at) << 16 | u16(at + 2); };
    size_t head = 0, loca = 0, glyf = 0;
    const unsigned tables = u16(4);
    for (unsigned i = 0; i < tables; ++i) {
        const size_t record = 12 + 16 * i;
        const std::string tag = bytes.substr(record, 4);
        const size_t offset = u32(record + 8);
        if (tag == "head")
            head = offset;
        else if (tag == "loca")
            loca = offset;
        else if (tag == "glyf")
            glyf = offset;
    }
    EXPECT_TRUE(head && loca && glyf);
    const unsigned index = ReferenceFace(gui_test::dejaVuSans).glyphIndex(code);
    const bool longOffsets = u16(head + 50) == 1;
    const size_t at = glyf + (longOffsets ? u32(loca + 4 * index) : 2 * u16(loca + 2 * index));
    bytes[at] = 0x7F;
    bytes[at + 1] = 0x00;
    return bytes;
}

TEST_F(GlyphCacheTest, AGlyphThatDoesNotLoadStaysEmptyInTheCache)
{
    adt::MemoryBuffer* content = fontBytes(fontWithBrokenGlyph('A'));
    for (bool outline : {true, false}) {
        SCOPED_TRACE(outline ? "outline" : "solid");
        gui::FontOptions options;
        options.outline = outline;
        gui::AggFont* f =
            gui::fontFaceCache->getFont(options, "broken.ttf", content, outline ? 1 : 2, 0, 16, 0, false);
        f->select();
        ASSERT_NE(FT_Load_Glyph(f->face, FT_Get_Char_Index(f->face, 'A'), 0), 0) << "the glyph should not load";

        gui::GlyphCache* broken = glyph(f, 'A');
        EXPECT_NE(broken->glyphIndex, 0u);
        EXPECT_EQ(broken->data.count(), 0u);
        EXPECT_EQ(broken->advance, 0);
        EXPECT_EQ(broken->left, 0);
        EXPECT_EQ(broken->right, 0);
        EXPECT_EQ(broken->orientation, 0u);
        EXPECT_EQ(glyph(f, 'A'), broken);
        EXPECT_EQ(f->glyphs->Count(), 1);

        // The rest of the face still works.
        gui::GlyphCache* good = glyph(f, 'B');
        EXPECT_GT(good->advance, 0);
        EXPECT_GT(good->data.count(), 0u);
    }
}

} // namespace
