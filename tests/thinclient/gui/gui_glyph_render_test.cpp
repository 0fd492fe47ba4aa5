#include "thinclient/gui/gui_glyph_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <agg_alpha_mask_u8.h>
#include <agg_pixfmt_gray.h>
#include <agg_renderer_base.h>
#include <agg_rendering_buffer.h>

#include "thinclient/gui/gui_ft_outline.h"
#include "gui_test_fonts.h"

namespace {

using gui_test::Coverage;
using gui_test::ReferenceFace;

std::vector<uint8_t> serialize(const gui::ScanlineStorage& target)
{
    std::vector<uint8_t> bytes(target.storage.byte_size());
    target.storage.serialize(bytes.data());
    return bytes;
}

class GlyphRenderTest : public gui_test::FontListTest {
protected:
    gui::AggFont* unhinted(const char* path, double size, gui::FontOptions options = {}, uint16_t style = 0,
                           uint16_t descriptorId = 0)
    {
        gui::AggFont* f = font(path, size, options, style, descriptorId);
        f->loadFlags = FT_LOAD_NO_HINTING;
        f->select();
        return f;
    }

    static gui::GlyphCache* glyph(gui::AggFont* f, unsigned code)
    {
        return f->glyph(static_cast<wchar_t>(code), gui::glyphTypeDefault, 1.0);
    }

    // The coverage one glyph leaves in a fresh storage.
    static Coverage draw(gui::AggFont* f, double x, double y, const gui::GlyphCache* g, double angle = 0.0)
    {
        gui::ScanlineStorage target;
        gui::renderGlyph(f, x, y, g, angle, target);
        return Coverage::fromSerialized(serialize(target));
    }

    // Ink width of one row in pixels.
    static double rowInk(const Coverage& c, int y)
    {
        double sum = 0;
        for (const auto& [yx, cover] : c.covers())
            if (yx.first == y)
                sum += cover;
        return sum / 255.0;
    }
};

// ---------------------------------------------------------------------------
// Outline glyphs

TEST_F(GlyphRenderTest, OutlineGlyphsDrawLikeFreeTypesOwnRendering)
{
    ReferenceFace ref(gui_test::dejaVuSans);
    for (double size : {13.0, 30.0}) {
        gui::AggFont* f = unhinted(gui_test::dejaVuSans, size, {}, 0, static_cast<uint16_t>(size));
        // H O g Ж
        for (unsigned code : {72u, 79u, 103u, 0x416u}) {
            SCOPED_TRACE(std::to_string(code) + " at " + std::to_string(size));
            const Coverage c = draw(f, 10, 40, glyph(f, code));
            const ReferenceFace::Bitmap bitmap = ref.render(code, size);
            EXPECT_EQ(c.minX(), 10 + bitmap.left);
            EXPECT_EQ(c.maxX(), 10 + bitmap.left + bitmap.width - 1);
            EXPECT_EQ(c.minY(), 40 - bitmap.top);
            EXPECT_EQ(c.maxY(), 40 - bitmap.top + bitmap.rows - 1);
            EXPECT_NEAR(static_cast<double>(c.sum()) / bitmap.coverageSum(), 1.0, 0.03);
        }
    }
}

TEST_F(GlyphRenderTest, SymmetricGlyphsDrawSymmetricCoverage)
{
    gui::AggFont* f = unhinted(gui_test::dejaVuSans, 27);
    // H O
    for (unsigned code : {72u, 79u}) {
        SCOPED_TRACE(code);
        const gui::GlyphCache* g = glyph(f, code);
        const gui_test::Bounds b = gui_test::pathBounds(g->data.data(), g->data.count());
        // Put the ink's centre on the boundary between columns 19 and 20.
        const double centre = (b.minX + b.maxX) / 2 / gui::AggFont::xScale;
        const Coverage c = draw(f, 20.0 - centre, 35.0, g);
        ASSERT_FALSE(c.empty());
        EXPECT_EQ(c.minX() + c.maxX(), 39);
        int compared = 0;
        for (const auto& [yx, cover] : c.covers()) {
            EXPECT_NEAR(c.at(39 - yx.second, yx.first), cover, 3) << yx.second << "," << yx.first;
            ++compared;
        }
        EXPECT_GT(compared, 100);
    }
}

TEST_F(GlyphRenderTest, OutlineGlyphsArePlacedAtFractionsOfAPixel)
{
    gui::AggFont* f = unhinted(gui_test::dejaVuSans, 16);
    const gui::GlyphCache* g = glyph(f, 'H');
    const Coverage a = draw(f, 10.5, 20, g);
    const Coverage b = draw(f, 10.6, 20, g);
    EXPECT_FALSE(a == b);
    // A whole pixel later is the same picture one column to the right.
    const Coverage c = draw(f, 11.5, 20, g);
    for (const auto& [yx, cover] : a.covers())
        EXPECT_EQ(c.at(yx.second + 1, yx.first), cover);
}

TEST_F(GlyphRenderTest, RotationTurnsAboutTheOrigin)
{
    gui::AggFont* f = unhinted(gui_test::dejaVuSans, 30);
    const gui::GlyphCache* g = glyph(f, 'l');
    const Coverage upright = draw(f, 50, 50, g);
    // y grows downwards: +90 degrees takes "up" (negative y) to the right.
    const Coverage turned = draw(f, 50, 50, g, 90);
    EXPECT_NEAR(turned.maxX() - turned.minX(), upright.maxY() - upright.minY(), 1);
    EXPECT_NEAR(turned.maxY() - turned.minY(), upright.maxX() - upright.minX(), 1);
    EXPECT_NEAR(turned.minX(), 50 + (50 - upright.maxY() - 1), 1);
    EXPECT_NEAR(turned.minY(), upright.minX(), 1);
    EXPECT_NEAR(static_cast<double>(turned.sum()) / upright.sum(), 1.0, 0.02);

    const Coverage halfTurn = draw(f, 50, 50, g, 180);
    EXPECT_NEAR(halfTurn.minY(), 50, 1);
    EXPECT_NEAR(halfTurn.maxX(), 50 - (upright.minX() - 50), 1);
}

TEST_F(GlyphRenderTest, GlyphScalesOfTheOptions)
{
    gui::FontOptions wide;
    wide.glyphHorzScale = 2.0;
    gui::FontOptions tall;
    tall.glyphVertScale = 2.0;
    gui::AggFont* plain = unhinted(gui_test::dejaVuSans, 20, {}, 0, 1);
    gui::AggFont* wideFont = unhinted(gui_test::dejaVuSans, 20, wide, 0, 2);
    gui::AggFont* tallFont = unhinted(gui_test::dejaVuSans, 20, tall, 0, 3);
    const Coverage a = draw(plain, 0, 40, glyph(plain, 'H'));
    const Coverage w = draw(wideFont, 0, 40, glyph(wideFont, 'H'));
    const Coverage t = draw(tallFont, 0, 40, glyph(tallFont, 'H'));
    EXPECT_NEAR(w.maxX() + 1, 2 * (a.maxX() + 1), 1);
    EXPECT_EQ(w.maxY() - w.minY(), a.maxY() - a.minY());
    EXPECT_NEAR(40 - t.minY(), 2 * (40 - a.minY()), 1);
    EXPECT_EQ(t.maxX() - t.minX(), a.maxX() - a.minX());
}

TEST_F(GlyphRenderTest, SlantLeansTheTopsRight)
{
    gui::FontOptions slanted;
    slanted.skewing = 0.6;
    gui::AggFont* plain = unhinted(gui_test::dejaVuSans, 40, {}, 0, 1);
    gui::AggFont* italic = unhinted(gui_test::dejaVuSans, 40, slanted, 0, 2);
    const Coverage a = draw(plain, 10, 50, glyph(plain, 'l'));
    const Coverage b = draw(italic, 10, 50, glyph(italic, 'l'));
    const int top = a.minY(), bottom = a.maxY();
    EXPECT_NEAR(a.meanX(top, top + 3), a.meanX(bottom - 3, bottom), 0.2);
    const double factor = std::tan(0.6 / 3);
    EXPECT_NEAR(b.meanX(top, top + 3) - b.meanX(bottom - 3, bottom), factor * (bottom - top - 3), 0.5);
    // The baseline stays where it was.
    EXPECT_NEAR(b.meanX(bottom - 1, bottom), a.meanX(bottom - 1, bottom) + factor, 0.3);
}

TEST_F(GlyphRenderTest, WeightWidensStrokesHorizontallyOnly)
{
    const double size = 40;
    gui::AggFont* plain = unhinted(gui_test::dejaVuSans, size, {}, 0, 1);
    const Coverage base = draw(plain, 20, 50, glyph(plain, 'l'));
    const int middle = (base.minY() + base.maxY()) / 2;
    const double stem = rowInk(base, middle);

    const struct {
        double weight;
    } cases[] = {{1.0}, {2.0}, {-0.5}};
    uint16_t descriptor = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.weight);
        gui::FontOptions options;
        options.weight = c.weight;
        gui::AggFont* f = unhinted(gui_test::dejaVuSans, size, options, 0, ++descriptor);
        const Coverage drawn = draw(f, 20, 50, glyph(f, 'l'));
        // weight x height / 15 in all, half on each side.
        const double w = c.weight * f->height / 15;
        EXPECT_NEAR(rowInk(drawn, middle) - stem, w, 0.1);
        // Heights move by a hundredth of that: the stem, standing on the
        // baseline, reaches w / 200 into the row below it.
        EXPECT_NEAR(drawn.minY(), base.minY(), 1);
        EXPECT_NEAR(drawn.maxY(), base.maxY(), 1);
        EXPECT_NEAR(rowInk(drawn, base.maxY() + 1), std::max(0.0, (stem + w) * w / 200), 0.03);
    }

    gui::FontOptions almost;
    almost.weight = 0.04;
    gui::AggFont* f = unhinted(gui_test::dejaVuSans, size, almost, 0, 100);
    EXPECT_TRUE(draw(f, 20, 50, glyph(f, 'l')) == base);
}

// A 2 x 10 pixel bar (x in pen units) on the baseline. TrueType outlines,
// with y pointing down, run clockwise as seen on screen.
gui::GlyphCache barGlyph(bool clockwise, uint32_t orientation)
{
    gui::GlyphPath path;
    const int32_t l = 0, r = 200 * 64, t = -10 * 64, b = 0;
    if (clockwise) {
        path.move_to(l, b);
        path.line_to(l, t);
        path.line_to(r, t);
        path.line_to(r, b);
    } else {
        path.move_to(l, b);
        path.line_to(r, b);
        path.line_to(r, t);
        path.line_to(l, t);
    }
    gui::GlyphCache g('|', 1);
    g.data.setCount(path.byte_size());
    path.serialize(g.data.data());
    g.advance = 300;
    g.orientation = orientation;
    return g;
}

TEST_F(GlyphRenderTest, PostScriptOrientationTurnsTheWeightRound)
{
    gui::FontOptions options;
    options.weight = 0.6;
    gui::AggFont* f = unhinted(gui_test::dejaVuSans, 20, options);
    const double w = 0.6 * f->height / 15;

    const gui::GlyphCache trueType = barGlyph(true, 1);
    const gui::GlyphCache postScript = barGlyph(false, 2);
    const gui::GlyphCache unmarked = barGlyph(false, 0);
    const Coverage a = draw(f, 10, 20, &trueType);
    const Coverage b = draw(f, 10, 20, &postScript);
    const Coverage c = draw(f, 10, 20, &unmarked);
    EXPECT_NEAR(rowInk(a, 15), 2 + w, 0.05);
    EXPECT_NEAR(rowInk(b, 15), 2 + w, 0.05);
    // Without the mark a counter-clockwise outline is thinned instead.
    EXPECT_NEAR(rowInk(c, 15), 2 - w, 0.05);
}

TEST_F(GlyphRenderTest, UnderlineAndStrikeOutBarsSpanTheAdvance)
{
    const double size = 20;
    ReferenceFace ref(gui_test::dejaVuSans);
    gui::AggFont* plain = unhinted(gui_test::dejaVuSans, size, {}, 0);
    gui::AggFont* underlined = unhinted(gui_test::dejaVuSans, size, {}, gui::fontStyleUnderline);
    gui::AggFont* struck = unhinted(gui_test::dejaVuSans, size, {}, gui::fontStyleStrikeOut);

    const int x = 10, y = 30;
    const int underlineRow = y + static_cast<int>(0.5 - underlined->underlinePosition);
    const int strikeRow = y - static_cast<int>(2 * struck->ascender / 5);
    // DejaVu's underline sits 0.83 pixels down at 20 pixels: row y + 1.
    EXPECT_EQ(underlineRow, y + 1);

    const gui::GlyphCache* a = glyph(underlined, 'a');
    const Coverage withBar = draw(underlined, x, y, a);
    const Coverage without = draw(plain, x, y, glyph(plain, 'a'));
    EXPECT_EQ(rowInk(without, underlineRow), 0.0);
    const int end = x + static_cast<int>(a->advance / 100);
    for (int column = x; column < end; ++column)
        EXPECT_NEAR(withBar.at(column, underlineRow), 255 * underlined->underlineThickness, 2) << column;
    EXPECT_EQ(withBar.at(x - 1, underlineRow), 0);
    EXPECT_NEAR(rowInk(withBar, underlineRow), a->advance / 100 * underlined->underlineThickness, 0.05);

    // A space shows the strike-out bar alone.
    const gui::GlyphCache* space = glyph(struck, ' ');
    const Coverage bar = draw(struck, x, y, space);
    EXPECT_EQ(bar.minY(), strikeRow);
    EXPECT_EQ(bar.maxY(), strikeRow);
    EXPECT_NEAR(rowInk(bar, strikeRow), space->advance / 100 * struck->underlineThickness, 0.05);

    // Both bars, each in its own pass.
    gui::AggFont* both = unhinted(gui_test::dejaVuSans, size, {}, gui::fontStyleUnderline | gui::fontStyleStrikeOut);
    const Coverage two = draw(both, x, y, glyph(both, ' '));
    EXPECT_EQ(two.minY(), strikeRow);
    EXPECT_EQ(two.maxY(), underlineRow);
}

TEST_F(GlyphRenderTest, AnEmptyGlyphDrawsNothingNotEvenABar)
{
    gui::AggFont* f = unhinted(gui_test::dejaVuSans, 20, {}, gui::fontStyleUnderline | gui::fontStyleStrikeOut);
    gui::GlyphCache empty('A', 36);
    EXPECT_TRUE(draw(f, 10, 10, &empty).empty());
}

// ---------------------------------------------------------------------------
// Solid glyphs

TEST_F(GlyphRenderTest, SolidGlyphsReplayAtWholePixels)
{
    gui::FontOptions options;
    options.outline = false;
    gui::AggFont* f = unhinted(gui_test::dejaVuSans, 16, options);
    const gui::GlyphCache* g = glyph(f, 'H');
    const Coverage stored = Coverage::fromSerialized(g->data.data(), g->data.count());

    const struct {
        double x, y;
        int dx, dy;
    } cases[] = {
        {10.5, 20.0, 11, 20}, {10.6, 20.4, 11, 20}, {10.49, 19.5, 10, 20},
        {-0.5, -0.5, -1, -1}, {-0.49, 0.5, 0, 1},   {-10.5, 7.0, -11, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        const Coverage drawn = draw(f, c.x, c.y, g);
        ASSERT_EQ(drawn.covers().size(), stored.covers().size());
        for (const auto& [yx, cover] : stored.covers())
            EXPECT_EQ(drawn.at(yx.second + c.dx, yx.first + c.dy), cover);
    }
}

TEST_F(GlyphRenderTest, SolidGlyphsIgnoreAngleAndBars)
{
    gui::FontOptions options;
    options.outline = false;
    gui::AggFont* f =
        unhinted(gui_test::dejaVuSans, 16, options, gui::fontStyleUnderline | gui::fontStyleStrikeOut);
    const gui::GlyphCache* g = glyph(f, 'a');
    const Coverage plain = Coverage::fromSerialized(g->data.data(), g->data.count());
    const Coverage drawn = draw(f, 0, 0, g, 45);
    EXPECT_TRUE(drawn == plain);
    EXPECT_LE(drawn.maxY(), 0);  // no underline below the baseline
}

TEST_F(GlyphRenderTest, SolidGlyphWithoutDataDrawsNothing)
{
    gui::FontOptions options;
    options.outline = false;
    gui::AggFont* f = unhinted(gui_test::dejaVuSans, 16, options);
    gui::GlyphCache empty('x', 5);
    EXPECT_TRUE(draw(f, 3, 3, &empty).empty());
}

// ---------------------------------------------------------------------------
// Targets, scanlines and gamma

TEST_F(GlyphRenderTest, AStorageAccumulatesGlyphAfterGlyph)
{
    for (bool outline : {true, false}) {
        SCOPED_TRACE(outline ? "outline" : "solid");
        gui::FontOptions options;
        options.outline = outline;
        gui::AggFont* f = unhinted(gui_test::dejaVuSans, 16, options, 0, outline ? 1 : 2);
        const gui::GlyphCache* h = glyph(f, 'H');
        const gui::GlyphCache* i = glyph(f, 'i');
        gui::ScanlineStorage target;
        gui::renderGlyph(f, 2, 20, h, 0.0, target);
        gui::renderGlyph(f, 30, 20, i, 0.0, target);
        const Coverage both = Coverage::fromSerialized(serialize(target));
        const Coverage first = draw(f, 2, 20, h);
        const Coverage second = draw(f, 30, 20, i);
        EXPECT_EQ(both.sum(), first.sum() + second.sum());
        for (const auto& [yx, cover] : first.covers())
            EXPECT_EQ(both.at(yx.second, yx.first), cover);
        for (const auto& [yx, cover] : second.covers())
            EXPECT_EQ(both.at(yx.second, yx.first), cover);
    }
}

TEST_F(GlyphRenderTest, PixelRendererTargetBlendsTheCoverage)
{
    std::vector<uint8_t> pixels(64 * 48, 0);
    agg::rendering_buffer buffer(pixels.data(), 64, 48, 64);
    agg::pixfmt_gray8 format(buffer);
    agg::renderer_base<agg::pixfmt_gray8> base(format);
    agg::renderer_scanline_aa_solid<agg::renderer_base<agg::pixfmt_gray8>> solid(base);
    solid.color(agg::gray8(255, 255));

    for (bool outline : {true, false}) {
        SCOPED_TRACE(outline ? "outline" : "solid");
        std::fill(pixels.begin(), pixels.end(), 0);
        gui::FontOptions options;
        options.outline = outline;
        gui::AggFont* f = unhinted(gui_test::dejaVuSans, 20, options, 0, outline ? 1 : 2);
        const gui::GlyphCache* g = glyph(f, 0x416);  // Ж
        gui::renderGlyph(f, 5, 30, g, 0.0, solid);
        const Coverage expected = draw(f, 5, 30, g);
        ASSERT_FALSE(expected.empty());
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                EXPECT_NEAR(pixels[y * 64 + x], expected.at(x, y), 1) << x << "," << y;
    }
}

TEST_F(GlyphRenderTest, AlphaMaskedScanlineScalesTheCoverage)
{
    std::vector<uint8_t> mask(80 * 60, 128);
    agg::rendering_buffer maskBuffer(mask.data(), 80, 60, 80);
    agg::alpha_mask_gray8 alphaMask(maskBuffer);
    agg::scanline_u8_am<agg::alpha_mask_gray8> masked(alphaMask);

    for (bool outline : {true, false}) {
        SCOPED_TRACE(outline ? "outline" : "solid");
        gui::FontOptions options;
        options.outline = outline;
        gui::AggFont* f = unhinted(gui_test::dejaVuSans, 20, options, 0, outline ? 1 : 2);
        const gui::GlyphCache* g = glyph(f, 'W');
        gui::ScanlineStorage target;
        gui::renderGlyph(f, 10, 30, g, 0.0, target, masked);
        const Coverage drawn = Coverage::fromSerialized(serialize(target));
        const Coverage plain = draw(f, 10, 30, g);
        ASSERT_FALSE(plain.empty());
        for (const auto& [yx, cover] : plain.covers())
            EXPECT_EQ(drawn.at(yx.second, yx.first), (255 + cover * 128) >> 8);
    }
}

TEST(CoverageGamma, TableEntries)
{
    gui::GlyphRasterizer rasterizer;
    gui::setCoverageGamma(rasterizer, 1.0);
    for (unsigned i = 0; i < 256; ++i)
        ASSERT_EQ(rasterizer.apply_gamma(i), i);

    const struct {
        double gamma;
        unsigned cover, entry;
    } cases[] = {
        {2.2, 0, 0},   {2.2, 1, 0},   {2.2, 64, 12},  {2.2, 128, 56},  {2.2, 200, 149},
        {2.2, 254, 253}, {2.2, 255, 255}, {0.5, 1, 16}, {0.5, 64, 128}, {0.5, 128, 181},
        {0.5, 200, 226}, {0.5, 254, 254},
    };
    for (const auto& c : cases) {
        gui::setCoverageGamma(rasterizer, c.gamma);
        EXPECT_EQ(rasterizer.apply_gamma(c.cover), c.entry) << c.gamma << " " << c.cover;
    }
}

TEST_F(GlyphRenderTest, OutlineGlyphsFollowTheirFontsGamma)
{
    gui::FontOptions squared;
    squared.gamma = 2.0;
    gui::AggFont* linear = unhinted(gui_test::dejaVuSans, 20, {}, 0, 1);
    gui::AggFont* dark = unhinted(gui_test::dejaVuSans, 20, squared, 0, 2);
    // Alternating fonts: the shared painter must switch its table every time.
    for (int round = 0; round < 2; ++round) {
        const Coverage base = draw(linear, 5, 25, glyph(linear, 'O'));
        const Coverage mapped = draw(dark, 5, 25, glyph(dark, 'O'));
        int partial = 0;
        for (const auto& [yx, cover] : base.covers()) {
            EXPECT_EQ(mapped.at(yx.second, yx.first), static_cast<int>(std::pow(cover / 255.0, 2.0) * 255 + 0.5));
            partial += cover < 255;
        }
        EXPECT_GT(partial, 20);
    }
}

} // namespace
