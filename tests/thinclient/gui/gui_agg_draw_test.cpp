#include "thinclient/gui/gui_agg_draw.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <agg_path_storage.h>

#include <SDL_surface.h>

#include "adt/adt_buffer.h"
#include "gui_test_fonts.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A top-down ARGB8888 image and a canvas over it.
struct Image {
    Image(int w, int h) : w(w), h(h), pixels(static_cast<size_t>(w * h * 4), 0), painter(pixels.data(), w, h, w * 4)
    {
    }
    const uint8_t* at(int x, int y) const { return &pixels[static_cast<size_t>((y * w + x) * 4)]; }
    Bytes px(int x, int y) const { return Bytes(at(x, y), at(x, y) + 4); }
    // Pixels whose alpha is not 0.
    int inked() const
    {
        int n = 0;
        for (int i = 3; i < static_cast<int>(pixels.size()); i += 4)
            n += pixels[static_cast<size_t>(i)] != 0;
        return n;
    }
    struct Box {
        int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
    };
    Box inkBox() const
    {
        Box b;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (at(x, y)[3]) {
                    b.minX = std::min(b.minX, x);
                    b.maxX = std::max(b.maxX, x);
                    b.minY = std::min(b.minY, y);
                    b.maxY = std::max(b.maxY, y);
                }
        return b;
    }

    int w, h;
    Bytes pixels;
    gui::Painter painter;
};

// ---------------------------------------------------------------------------
// Pixel format

struct BlendCase {
    const char* name;
    Bytes before;            // blue, green, red, alpha
    uint8_t r, g, b, a;      // colour
    unsigned cover;
    Bytes after;
};

TEST(PixelFormatRGB, BlendRuleByTheByte)
{
    const BlendCase cases[] = {
        {"colour alpha 0 writes nothing", {10, 20, 30, 40}, 255, 255, 255, 0, 255, {10, 20, 30, 40}},
        {"opaque colour at full cover replaces", {10, 20, 30, 40}, 200, 100, 50, 255, 255, {50, 100, 200, 255}},
        // alpha = (255 * 129) >> 8 = 128
        {"transparent pixel takes the colour", {1, 2, 3, 0}, 200, 100, 50, 255, 128, {50, 100, 200, 128}},
        // alpha 127: blue (100*256 - 127*100) >> 8 = 50, green 100, red (127*255) >> 8 = 126;
        // alpha 127 + 255 - ((127*255 + 255) >> 8) = 255
        {"half cover on opaque", {100, 200, 0, 255}, 255, 0, 0, 255, 127, {50, 100, 126, 255}},
        // alpha 128: every byte (128*255) >> 8 = 127; alpha 128 + 100 - ((12800 + 255) >> 8) = 178
        {"half alpha on translucent", {0, 0, 0, 100}, 255, 255, 255, 128, 255, {127, 127, 127, 178}},
        // alpha 1 pulls 201 towards 0 by a floored 0.78
        {"differences round down", {201, 0, 0, 255}, 0, 0, 0, 1, 255, {200, 0, 0, 255}},
        {"cover 0 keeps an opaque pixel", {10, 20, 30, 200}, 255, 255, 255, 255, 0, {10, 20, 30, 200}},
        // alpha (255 * 1) >> 8 = 0 on a transparent pixel: colour bytes with alpha 0
        {"cover 0 on a transparent pixel", {1, 2, 3, 0}, 9, 8, 7, 255, 0, {7, 8, 9, 0}},
        // alpha (200 * 256) >> 8 = 200; red (10*256 + 200*(250-10)) >> 8 = 197
        {"full cover uses the colour alpha", {10, 10, 10, 255}, 250, 10, 10, 200, 255, {10, 10, 197, 255}},
    };
    for (const BlendCase& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes p = c.before;
        gui::PixelFormatRGB::blendPix(p.data(), agg::rgba8(c.r, c.g, c.b, c.a), c.cover);
        EXPECT_EQ(p, c.after);
    }
}

TEST(PixelFormatRGB, SpansUseTheSameRulePerPixel)
{
    Image img(4, 2);
    img.painter.clear(0, 0, 0, 255);
    const uint8_t covers[] = {255, 127, 0, 64};
    img.painter.pixelFormat.blend_solid_hspan(0, 0, 4, agg::rgba8(255, 255, 255, 255), covers);
    EXPECT_EQ(img.px(0, 0), (Bytes{255, 255, 255, 255}));
    // alpha (255 * 128) >> 8 = 127: (127 * 255) >> 8 = 126
    EXPECT_EQ(img.px(1, 0), (Bytes{126, 126, 126, 255}));
    EXPECT_EQ(img.px(2, 0), (Bytes{0, 0, 0, 255}));
    // alpha (255 * 65) >> 8 = 64: (64 * 255) >> 8 = 63
    EXPECT_EQ(img.px(3, 0), (Bytes{63, 63, 63, 255}));

    // A colour per pixel, each with its own alpha.
    const agg::rgba8 colours[] = {{255, 0, 0, 255}, {0, 255, 0, 0}, {0, 0, 255, 128}, {10, 20, 30, 255}};
    img.painter.pixelFormat.blend_color_hspan(0, 1, 4, colours, nullptr, 255);
    EXPECT_EQ(img.px(0, 1), (Bytes{0, 0, 255, 255}));
    EXPECT_EQ(img.px(1, 1), (Bytes{0, 0, 0, 255}));
    // alpha 128: (128 * 255) >> 8 = 127
    EXPECT_EQ(img.px(2, 1), (Bytes{127, 0, 0, 255}));
    EXPECT_EQ(img.px(3, 1), (Bytes{30, 20, 10, 255}));
}

TEST(PixelFormatRGB, CopyAndReadKeepTheByteOrder)
{
    Image img(2, 1);
    img.painter.pixelFormat.copy_pixel(1, 0, agg::rgba8(0x11, 0x22, 0x33, 0x44));
    EXPECT_EQ(img.px(1, 0), (Bytes{0x33, 0x22, 0x11, 0x44}));
    uint32_t word;
    std::memcpy(&word, img.at(1, 0), 4);
    EXPECT_EQ(word, 0x44112233u);  // SDL's ARGB8888 on a little-endian machine
    const agg::rgba8 c = img.painter.pixelFormat.pixel(1, 0);
    EXPECT_EQ(c.r, 0x11);
    EXPECT_EQ(c.g, 0x22);
    EXPECT_EQ(c.b, 0x33);
    EXPECT_EQ(c.a, 0x44);
}

// ---------------------------------------------------------------------------
// Canvas

TEST(Painter, ClearFillsEveryRowWhateverTheClipBoxes)
{
    Image img(3, 2);
    img.painter.renderer.add_clip_box(0, 0, 0, 0);
    img.painter.clear(1, 2, 3, 4);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(img.px(x, y), (Bytes{3, 2, 1, 4}));
}

TEST(Painter, ClearOfAnEmptyCanvasDoesNothing)
{
    gui::Painter empty(nullptr, 0, 0, 0);
    empty.clear(1, 2, 3, 4);
    Bytes pixels(8, 7);
    gui::Painter noRows(pixels.data(), 2, 0, 8);
    noRows.clear(1, 2, 3, 4);
    EXPECT_EQ(pixels, Bytes(8, 7));
}

TEST(Painter, NegativeStrideIsBottomUp)
{
    const int w = 2, h = 3;
    Bytes pixels(w * h * 4, 0);
    // Row 0 is the last row in memory.
    gui::Painter painter(pixels.data(), w, h, -w * 4);
    painter.clear(0, 0, 0, 9);
    for (size_t i = 3; i < pixels.size(); i += 4)
        EXPECT_EQ(pixels[i], 9);
    painter.renderer.copy_pixel(0, 0, agg::rgba8(1, 2, 3, 255));
    EXPECT_EQ(Bytes(pixels.begin() + (h - 1) * w * 4, pixels.begin() + (h - 1) * w * 4 + 4), (Bytes{3, 2, 1, 255}));
    EXPECT_EQ(Bytes(pixels.begin(), pixels.begin() + 4), (Bytes{0, 0, 0, 9}));
}

void fillRect(gui::Painter& p, double x1, double y1, double x2, double y2, const agg::rgba8& c)
{
    agg::path_storage path;
    path.move_to(x1, y1);
    path.line_to(x2, y1);
    path.line_to(x2, y2);
    path.line_to(x1, y2);
    path.close_polygon();
    p.rasterizer.reset();
    p.rasterizer.add_path(path);
    p.solidRenderer.color(c);
    agg::render_scanlines(p.rasterizer, p.scanline, p.solidRenderer);
}

TEST(Painter, AntiAliasedEdgesCoverWhatTheShapeCovers)
{
    Image img(8, 4);
    img.painter.clear(255, 255, 255, 0);
    // Half pixels on the left and the bottom, whole ones elsewhere.
    fillRect(img.painter, 2.5, 1.0, 6.0, 2.5, agg::rgba8(255, 0, 0, 255));
    EXPECT_EQ(img.px(1, 1), (Bytes{255, 255, 255, 0}));
    // cover 128: alpha (255 * 129) >> 8 = 128 onto a transparent pixel
    EXPECT_EQ(img.px(2, 1), (Bytes{0, 0, 255, 128}));
    EXPECT_EQ(img.px(3, 1), (Bytes{0, 0, 255, 255}));
    EXPECT_EQ(img.px(5, 1), (Bytes{0, 0, 255, 255}));
    EXPECT_EQ(img.px(6, 1), (Bytes{255, 255, 255, 0}));
    EXPECT_EQ(img.px(4, 2), (Bytes{0, 0, 255, 128}));
    // A quarter pixel: cover 64, alpha (255 * 65) >> 8 = 64
    EXPECT_EQ(img.px(2, 2), (Bytes{0, 0, 255, 64}));
    EXPECT_EQ(img.px(4, 0), (Bytes{255, 255, 255, 0}));
    EXPECT_EQ(img.px(4, 3), (Bytes{255, 255, 255, 0}));
}

TEST(Painter, SpansAreDrawnOncePerClipBox)
{
    Image img(6, 1);
    img.painter.clear(0, 0, 0, 255);
    img.painter.renderer.add_clip_box(0, 0, 2, 0);
    img.painter.renderer.add_clip_box(2, 0, 3, 0);
    fillRect(img.painter, 0, 0, 6, 1, agg::rgba8(255, 255, 255, 128));
    // alpha 128: (128 * 255) >> 8 = 127; twice: 127 + (128 * 128) >> 8 = 191
    EXPECT_EQ(img.px(0, 0), (Bytes{127, 127, 127, 255}));
    EXPECT_EQ(img.px(2, 0), (Bytes{191, 191, 191, 255}));
    EXPECT_EQ(img.px(3, 0), (Bytes{127, 127, 127, 255}));
    EXPECT_EQ(img.px(4, 0), (Bytes{0, 0, 0, 255}));

    // Resetting the clipping draws once over the whole buffer.
    img.painter.renderer.reset_clipping(true);
    img.painter.clear(0, 0, 0, 255);
    fillRect(img.painter, 0, 0, 6, 1, agg::rgba8(255, 255, 255, 128));
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(img.px(x, 0), (Bytes{127, 127, 127, 255}));
}

TEST(Painter, CoverageTableFollowsPaintGamma)
{
    const double saved = gui::paintGamma;
    gui::paintGamma = 2.0;
    Image img(4, 1);
    gui::paintGamma = saved;
    img.painter.clear(255, 255, 255, 0);
    fillRect(img.painter, 0.5, 0, 4, 1, agg::rgba8(0, 0, 0, 255));
    // cover 128 through the table: (int)(255 * (128/255)^2 + 0.5) = 64
    EXPECT_EQ(img.px(0, 0), (Bytes{0, 0, 0, 64}));
    EXPECT_EQ(img.px(1, 0), (Bytes{0, 0, 0, 255}));
}

TEST(Painter, GlobalGammaIsTheIdentity)
{
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(gui::globalGamma.dir(static_cast<agg::int8u>(i)), i);
        EXPECT_EQ(gui::globalGamma.inv(static_cast<agg::int8u>(i)), i);
    }
}

// ---------------------------------------------------------------------------
// Stored scanlines

void put32(Bytes& out, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}

// One scanline at y = 0: x 1..2 with covers 255, 128 and x 4..5 with one cover 64.
Bytes storedSpans()
{
    Bytes b;
    put32(b, 1);
    put32(b, 0);
    put32(b, 5);
    put32(b, 0);
    put32(b, 4 + 4 + 4 + 4 + 4 + 2 + 4 + 4 + 1);
    put32(b, 0);
    put32(b, 2);
    put32(b, 1);
    put32(b, 2);
    b.push_back(255);
    b.push_back(128);
    put32(b, 4);
    put32(b, -2);
    b.push_back(64);
    return b;
}

TEST(Painter, FlushScanlinesBlendsStoredCoverage)
{
    Image img(8, 3);
    img.painter.clear(255, 255, 255, 0);
    Bytes data = storedSpans();
    img.painter.flushScanlines(data.data(), static_cast<unsigned>(data.size()), 0.0, 1.0, 10, 20, 30, 255);
    EXPECT_EQ(img.px(0, 1), (Bytes{255, 255, 255, 0}));
    EXPECT_EQ(img.px(1, 1), (Bytes{30, 20, 10, 255}));
    EXPECT_EQ(img.px(2, 1), (Bytes{30, 20, 10, 128}));
    EXPECT_EQ(img.px(3, 1), (Bytes{255, 255, 255, 0}));
    EXPECT_EQ(img.px(4, 1), (Bytes{30, 20, 10, 64}));
    EXPECT_EQ(img.px(5, 1), (Bytes{30, 20, 10, 64}));
    EXPECT_EQ(img.inked(), 4);
}

TEST(Painter, FlushScanlinesRoundsOffsetsHalfAwayFromZero)
{
    struct Case {
        double x, y;
        int firstX, row;
    };
    const Case cases[] = {{0.5, 0.5, 2, 1}, {-0.5, 1.5, 0, 2}, {0.49, -0.49, 1, 0}, {2.5, 2.4, 3 + 1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        Image img(8, 3);
        img.painter.clear(255, 255, 255, 0);
        Bytes data = storedSpans();
        img.painter.flushScanlines(data.data(), static_cast<unsigned>(data.size()), c.x, c.y, 0, 0, 0, 255);
        EXPECT_EQ(img.px(c.firstX, c.row)[3], 255);
        EXPECT_EQ(img.px(c.firstX - 1, c.row)[3], 0);
        EXPECT_EQ(img.inked(), 4 - (c.firstX + 4 >= 8 ? c.firstX + 5 - 8 : 0));
    }
}

TEST(Painter, FlushScanlinesOfAHeaderOnlyDrawsNothing)
{
    Image img(8, 3);
    img.painter.clear(255, 255, 255, 0);
    const Bytes before = img.pixels;
    Bytes data = storedSpans();
    img.painter.flushScanlines(data.data(), 16, 0, 0, 0, 0, 0, 255);
    img.painter.flushScanlines(data.data(), 0, 0, 0, 0, 0, 0, 255);
    EXPECT_EQ(img.pixels, before);
}

TEST(Painter, AlphaMaskScalesStoredCoverage)
{
    Image img(8, 3);
    img.painter.clear(0, 0, 0, 255);
    // One mask row 3 pixels wide: rows below it and pixels past it get nothing.
    Bytes mask = {128, 255, 0};
    img.painter.alphaMaskBuffer.attach(mask.data(), 3, 1, 3);
    img.painter.useAlphaMask = true;
    Bytes data = storedSpans();
    img.painter.flushScanlines(data.data(), static_cast<unsigned>(data.size()), 0, 0, 255, 255, 255, 255);
    EXPECT_EQ(img.px(0, 0), (Bytes{0, 0, 0, 255}));
    // x 1: (255 + 255 * 255) >> 8 = 255; x 2: (255 + 128 * 0) >> 8 = 0
    EXPECT_EQ(img.px(1, 0), (Bytes{255, 255, 255, 255}));
    EXPECT_EQ(img.px(2, 0), (Bytes{0, 0, 0, 255}));
    EXPECT_EQ(img.px(4, 0), (Bytes{0, 0, 0, 255}));
    img.painter.flushScanlines(data.data(), static_cast<unsigned>(data.size()), -1, 0, 255, 255, 255, 255);
    // x 0 from stored x 1 with mask 128: (255 + 255 * 128) >> 8 = 128, alpha (255 * 129) >> 8 = 128,
    // (128 * 255) >> 8 = 127
    EXPECT_EQ(img.px(0, 0), (Bytes{127, 127, 127, 255}));
    img.painter.flushScanlines(data.data(), static_cast<unsigned>(data.size()), 0, 1, 255, 255, 255, 255);
    EXPECT_EQ(img.px(1, 1), (Bytes{0, 0, 0, 255}));
}

// ---------------------------------------------------------------------------
// Text

class TextTest : public gui_test::FontListTest {
protected:
    // Kerning only from the face's table, which the texts below do not use.
    // Fonts of other options need their own descriptor id: the first
    // font made for a key keeps its options.
    gui::AggFont* sans(double size = 20.0, uint16_t style = 0, gui::FontOptions options = {}, uint16_t id = 0)
    {
        options.autoKerning = false;
        return font(gui_test::dejaVuSans, size, options, style, static_cast<uint16_t>(100 + 16 * id + style));
    }
    static const gui::GlyphCache* glyph(gui::AggFont* f, unsigned code, double scale = 1.0)
    {
        return f->glyph(static_cast<wchar_t>(code), gui::glyphTypeDefault, scale);
    }
    // Hundredths: the advances of the codes.
    static double advances(gui::AggFont* f, const std::vector<unsigned>& codes, double scale = 1.0)
    {
        double sum = 0;
        for (unsigned c : codes)
            sum += glyph(f, c, scale)->advance * scale;
        return sum;
    }
    static void expectNoKerning(const std::vector<unsigned>& codes)
    {
        gui_test::ReferenceFace ref(gui_test::dejaVuSans);
        for (size_t i = 1; i < codes.size(); ++i)
            ASSERT_EQ(ref.designKerning(codes[i - 1], codes[i]), 0);
    }
};

const std::vector<unsigned> hello = {'H', 'e', 'l', 'l', 'o'};

TEST_F(TextTest, WidthIsTheLeadingPixelAndTheAdvances)
{
    expectNoKerning(hello);
    gui::AggFont* f = sans();
    double w = -1, h = -1;
    gui::PaintInfo::calcTextDoubleSize(f, "Hello", 5, gui::drawOffsetOrigin, w, h, 1.0);
    EXPECT_DOUBLE_EQ(w, (100 + advances(f, hello)) / 100);
    EXPECT_DOUBLE_EQ(h, f->lineSpacing);

    // Offset 1 starts at the ink of the first glyph.
    gui::PaintInfo::calcTextDoubleSize(f, "Hello", 5, gui::drawOffsetInk, w, h, 1.0);
    EXPECT_GT(glyph(f, 'H')->left, 0);
    EXPECT_DOUBLE_EQ(w, (100 + advances(f, hello) - glyph(f, 'H')->left) / 100);

    // At scale 2 the glyphs of that scale, doubled.
    gui::PaintInfo::calcTextDoubleSize(f, "Hello", 5, gui::drawOffsetOrigin, w, h, 2.0);
    EXPECT_DOUBLE_EQ(w, (100 + advances(f, hello, 2.0)) / 100);
    EXPECT_DOUBLE_EQ(h, 2 * f->lineSpacing);

    int iw = 0, ih = 0;
    gui::PaintInfo::calcTextSize(f, "Hello", 5, gui::drawOffsetOrigin, iw, ih, 1.0);
    EXPECT_EQ(iw, static_cast<int>((100 + advances(f, hello)) / 100 + 0.5));
    EXPECT_EQ(ih, static_cast<int>(f->lineSpacing + 0.5));
}

TEST_F(TextTest, FixedWidthFacesKeepTheFirstBearing)
{
    gui::FontOptions options;
    options.autoKerning = false;
    gui::AggFont* mono = font(gui_test::dejaVuSansMono, 20.0, options);
    double origin = 0, ink = 0, h = 0;
    gui::PaintInfo::calcTextDoubleSize(mono, "Hi", 2, gui::drawOffsetOrigin, origin, h, 1.0);
    gui::PaintInfo::calcTextDoubleSize(mono, "Hi", 2, gui::drawOffsetInk, ink, h, 1.0);
    EXPECT_NE(glyph(mono, 'H')->left, 0);
    EXPECT_DOUBLE_EQ(origin, ink);
}

TEST_F(TextTest, LengthAndNulBoundTheText)
{
    gui::AggFont* f = sans();
    double w = -1, h = -1;
    gui::PaintInfo::calcTextDoubleSize(f, "Hello", 0, gui::drawOffsetOrigin, w, h, 1.0);
    EXPECT_EQ(w, 0.0);
    EXPECT_DOUBLE_EQ(h, f->lineSpacing);
    gui::PaintInfo::calcTextDoubleSize(f, "Hello", -1, gui::drawOffsetOrigin, w, h, 1.0);
    EXPECT_DOUBLE_EQ(w, 1.0);
    gui::PaintInfo::calcTextDoubleSize(f, "Hello", 3, gui::drawOffsetOrigin, w, h, 1.0);
    EXPECT_DOUBLE_EQ(w, (100 + advances(f, {'H', 'e', 'l'})) / 100);
    gui::PaintInfo::calcTextDoubleSize(f, "He\0llo", 6, gui::drawOffsetOrigin, w, h, 1.0);
    EXPECT_DOUBLE_EQ(w, (100 + advances(f, {'H', 'e'})) / 100);
    // Two-byte characters are one glyph each.
    gui::PaintInfo::calcTextDoubleSize(f, "\xD0\x96\xD0\xB6", 4, gui::drawOffsetOrigin, w, h, 1.0);
    EXPECT_DOUBLE_EQ(w, (100 + advances(f, {0x416, 0x436})) / 100);
}

TEST_F(TextTest, SlantAllowanceAndLetterSpacing)
{
    gui::AggFont* italic = sans(20.0, gui::fontStyleItalic);
    double w = 0, h = 0;
    gui::PaintInfo::calcTextDoubleSize(italic, "H", 1, gui::drawOffsetOrigin, w, h, 1.0);
    EXPECT_DOUBLE_EQ(w, (100 + advances(italic, {'H'}) + 0.03 * italic->height * 100) / 100);
    // Not multiplied by the scale.
    gui::PaintInfo::calcTextDoubleSize(italic, "H", 1, gui::drawOffsetOrigin, w, h, 2.0);
    EXPECT_DOUBLE_EQ(w, (100 + advances(italic, {'H'}, 2.0) + 0.03 * italic->height * 100) / 100);

    gui::FontOptions skewed;
    skewed.skewing = 0.3;
    gui::AggFont* s = sans(20.0, 0, skewed, 1);
    gui::PaintInfo::calcTextDoubleSize(s, "H", 1, gui::drawOffsetOrigin, w, h, 1.0);
    EXPECT_DOUBLE_EQ(w, (100 + advances(s, {'H'}) + 0.3 * s->height / 3 * 100) / 100);

    gui::FontOptions spaced;
    spaced.extraInterval = 150;
    gui::AggFont* sp = sans(20.0, 0, spaced, 2);
    gui::PaintInfo::calcTextDoubleSize(sp, "He", 2, gui::drawOffsetOrigin, w, h, 1.0);
    EXPECT_DOUBLE_EQ(w, (100 + advances(sp, {'H', 'e'}) + 2 * 150) / 100);
}

TEST_F(TextTest, PiecewiseWidthAddsUpToTheWholeLine)
{
    expectNoKerning(hello);
    gui::AggFont* f = sans();
    double width = 5, position = 0;
    const double first = gui::PaintInfo::calcTextWitdh(f, "Hel", 3, width, position, true);
    EXPECT_DOUBLE_EQ(first, (100 + advances(f, {'H', 'e', 'l'})) / 100);
    EXPECT_DOUBLE_EQ(width, first);
    EXPECT_DOUBLE_EQ(position, 100 + advances(f, {'H', 'e', 'l'}));
    const double second = gui::PaintInfo::calcTextWitdh(f, "lo", 2, width, position, false);
    EXPECT_DOUBLE_EQ(second, advances(f, {'l', 'o'}) / 100);
    double whole = 0, h = 0;
    gui::PaintInfo::calcTextDoubleSize(f, "Hello", 5, gui::drawOffsetOrigin, whole, h, 1.0);
    EXPECT_DOUBLE_EQ(width, whole);
    EXPECT_DOUBLE_EQ(first + second, whole);
    // An empty piece changes nothing.
    EXPECT_EQ(gui::PaintInfo::calcTextWitdh(f, "", 0, width, position, false), 0.0);
    EXPECT_DOUBLE_EQ(width, whole);

    // The allowance is in the width and the result, not in the position.
    gui::AggFont* italic = sans(20.0, gui::fontStyleItalic);
    position = 0;
    const double r = gui::PaintInfo::calcTextWitdh(italic, "H", 1, width, position, true);
    const double extra = 0.03 * italic->height;
    EXPECT_DOUBLE_EQ(r, (100 + advances(italic, {'H'})) / 100 + extra);
    EXPECT_DOUBLE_EQ(position, 100 + advances(italic, {'H'}));
}

TEST_F(TextTest, EllipsisCutting)
{
    expectNoKerning(hello);
    gui::AggFont* f = sans();
    // The pen after k characters of "Hello world", in pixels.
    const std::string text = "Hello world";
    std::vector<double> pen = {1.0};
    for (char c : text)
        pen.push_back(pen.back() + glyph(f, static_cast<unsigned char>(c))->advance / 100);
    auto between = [&](size_t k) { return (pen[k] + pen[k + 1]) / 2; };

    struct Case {
        const char* name;
        double maxWidth;
        int capacity;
        bool cut;
        std::string result;
    };
    const Case cases[] = {
        {"fits", pen[11] + 1, 64, false, text},
        {"fits exactly", pen[11], 64, false, text},
        {"five fit: the fifth becomes the ellipsis", between(5), 64, true, "Hell..."},
        {"two fit", between(2), 64, true, "H..."},
        {"the second already passes", between(1), 64, false, text},
        {"the first already passes", 0.5, 64, false, text},
        {"result exceeds the capacity", between(5), 6, false, text},
        {"result just fits the capacity", between(5), 7, true, "Hell..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char buffer[64] = {};
        std::memcpy(buffer, text.data(), text.size());
        int length = static_cast<int>(text.size());
        EXPECT_EQ(gui::PaintInfo::updateForEllipsis(f, buffer, length, c.capacity, c.maxWidth, "...", 3), c.cut);
        EXPECT_EQ(std::string(buffer, static_cast<size_t>(length)), c.result);
        if (!c.cut) {
            EXPECT_EQ(std::string(buffer), text);
        }
    }
}

TEST_F(TextTest, EllipsisCuttingOfCyrillicText)
{
    gui::AggFont* f = sans();
    // "Привет" with the one-character ellipsis U+2026.
    const std::string text = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";
    const double three = 1.0 + (glyph(f, 0x41F)->advance + glyph(f, 0x440)->advance + glyph(f, 0x438)->advance) / 100;
    char buffer[32] = {};
    std::memcpy(buffer, text.data(), text.size());
    int length = static_cast<int>(text.size());
    ASSERT_TRUE(gui::PaintInfo::updateForEllipsis(f, buffer, length, 32, three + 0.01, "\xE2\x80\xA6", 3));
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(length)), "\xD0\x9F\xD1\x80\xE2\x80\xA6");

    int zero = 0;
    EXPECT_FALSE(gui::PaintInfo::updateForEllipsis(f, buffer, zero, 32, 1.0, "...", 3));
    int some = 4;
    EXPECT_FALSE(gui::PaintInfo::updateForEllipsis(nullptr, buffer, some, 32, 1.0, "...", 3));
    EXPECT_EQ(some, 4);
}

TEST_F(TextTest, UnknownGlyphs)
{
    gui_test::ReferenceFace ref(gui_test::dejaVuSans);
    ASSERT_EQ(ref.glyphIndex(0x4E2D), 0u);
    gui::AggFont* f = sans();
    EXPECT_TRUE(gui::PaintInfo::existUnknownGlyph(f, "ab\xE4\xB8\xAD", 5));
    EXPECT_FALSE(gui::PaintInfo::existUnknownGlyph(f, "ab\xE4\xB8\xAD", 2));
    EXPECT_FALSE(gui::PaintInfo::existUnknownGlyph(f, "ab\xD0\x96", 4));
    EXPECT_FALSE(gui::PaintInfo::existUnknownGlyph(f, "", 0));
    EXPECT_FALSE(gui::PaintInfo::existUnknownGlyph(nullptr, "ab", 2));
}

// The two textOut forms differ only in their argument types.
void drawText(gui::Painter& p, gui::AggFont* f, const char* text, int length, double x, double y,
              gui::DrawOffset offset, double scale, uint8_t r, uint8_t g, uint8_t b, uint8_t a, unsigned flags)
{
    p.textOut(f, text, length, x, y, offset, scale, r, g, b, a, flags);
}

void drawRotated(gui::Painter& p, gui::AggFont* f, const char* text, int length, double x, double y,
                 gui::DrawOffset offset, double angle, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    p.textOut(f, text, length, x, y, offset, 0.0, angle, r, g, b, a);
}

// The glyphs of the text painted one by one where the pen puts them.
void paintByHand(gui::Painter& p, gui::AggFont* f, const std::vector<unsigned>& codes, double x, double y,
                 bool firstBearing, const agg::rgba8& colour)
{
    f->select();
    double pen = 0;
    const double baseline = y + static_cast<int>(0.5 + f->ascender);
    for (unsigned c : codes) {
        const gui::GlyphCache* g = f->glyph(static_cast<wchar_t>(c), gui::glyphTypeDefault, 1.0);
        if (firstBearing)
            pen -= g->left;
        firstBearing = false;
        p.paintGlyph(f, pen / 100 + x + 1, baseline, g, colour, 0.0);
        pen += g->advance;
    }
}

TEST_F(TextTest, TextOutPutsGlyphsWhereThePenIs)
{
    expectNoKerning(hello);
    gui::AggFont* f = sans();
    const agg::rgba8 colour(10, 20, 30, 255);
    for (gui::DrawOffset offset : {gui::drawOffsetOrigin, gui::drawOffsetInk}) {
        SCOPED_TRACE(offset);
        Image drawn(80, 30), byHand(80, 30);
        drawn.painter.clear(255, 255, 255, 0);
        byHand.painter.clear(255, 255, 255, 0);
        drawText(drawn.painter, f, "Hello", 5, 2.0, 3.0, offset, 1.0, 10, 20, 30, 255, 0);
        paintByHand(byHand.painter, f, hello, 2.0, 3.0, offset == gui::drawOffsetInk, colour);
        EXPECT_GT(drawn.inked(), 50);
        EXPECT_EQ(drawn.pixels, byHand.pixels);
    }
}

TEST_F(TextTest, MeasuredSizeHoldsTheDrawnText)
{
    for (uint16_t style : {uint16_t(0), uint16_t(gui::fontStyleItalic)}) {
        gui::AggFont* f = font(gui_test::dejaVuSans, 18.0, {}, style, static_cast<uint16_t>(200 + style));
        const char* text = "Wolf gjy \xD0\x96";
        const int length = static_cast<int>(std::strlen(text));
        int w = 0, h = 0;
        gui::PaintInfo::calcTextSize(f, text, length, gui::drawOffsetInk, w, h, 1.0);
        Image img(w + 20, h + 20);
        img.painter.clear(255, 255, 255, 0);
        drawText(img.painter, f, text, length, 0, 0, gui::drawOffsetInk, 1.0, 0, 0, 0, 255, 0);
        const Image::Box box = img.inkBox();
        EXPECT_GE(box.minX, 0);
        EXPECT_LT(box.maxX, w);
        EXPECT_GE(box.minY, 0);
        EXPECT_LT(box.maxY, h);
        // The leading pixel and the ink start together.
        EXPECT_LE(box.minX, 1);
    }
}

TEST_F(TextTest, TrailingSpaceLosesItsUnderlineOnlyWithFlagZero)
{
    for (uint32_t line : {uint32_t(gui::fontStyleUnderline), uint32_t(gui::fontStyleStrikeOut)}) {
        SCOPED_TRACE(line);
        gui::AggFont* f = sans(20.0, static_cast<uint16_t>(line));
        auto draw = [&](const char* text, unsigned flags) {
            Image img(60, 30);
            img.painter.clear(255, 255, 255, 0);
            drawText(img.painter, f, text, static_cast<int>(std::strlen(text)), 0, 0, gui::drawOffsetOrigin, 1.0, 0,
                                0, 0, 255, flags);
            return img.pixels;
        };
        EXPECT_EQ(draw("ab ", 1), draw("ab", 1));
        EXPECT_EQ(f->style, line);
        EXPECT_NE(draw("ab ", 0), draw("ab", 0));
        // A space in the middle keeps its line, and a lone space is the first character.
        EXPECT_EQ(draw("a b", 1), draw("a b", 0));
        EXPECT_EQ(draw(" ", 1), draw(" ", 0));
    }
}

TEST_F(TextTest, TextOutStopsAtLengthOrNul)
{
    gui::AggFont* f = sans();
    auto draw = [&](const char* text, int length) {
        Image img(60, 30);
        img.painter.clear(255, 255, 255, 0);
        drawText(img.painter, f, text, length, 0, 0, gui::drawOffsetInk, 1.0, 0, 0, 0, 255, 0);
        return img.pixels;
    };
    EXPECT_EQ(draw("abcd", 2), draw("ab", 2));
    EXPECT_EQ(draw("ab\0cd", 5), draw("ab", 2));
    Image blank(60, 30);
    blank.painter.clear(255, 255, 255, 0);
    EXPECT_EQ(draw("abcd", 0), blank.pixels);
}

TEST_F(TextTest, RotatedTextOut)
{
    gui::AggFont* f = sans();
    const char* text = "Hello world";
    const int length = static_cast<int>(std::strlen(text));
    Image straight(140, 140), rotated(140, 140);
    straight.painter.clear(255, 255, 255, 0);
    rotated.painter.clear(255, 255, 255, 0);
    drawText(straight.painter, f, text, length, 20, 30, gui::drawOffsetInk, 1.0, 0, 0, 0, 255, 0);
    drawRotated(rotated.painter, f, text, length, 20, 30, gui::drawOffsetInk, 0.0, 0, 0, 0, 255);
    EXPECT_EQ(rotated.pixels, straight.pixels);

    // A quarter turn runs the text down from (21, 30), the top of the line to its left.
    Image down(140, 140);
    down.painter.clear(255, 255, 255, 0);
    drawRotated(down.painter, f, text, length, 20, 30, gui::drawOffsetInk, 90.0, 0, 0, 0, 255);
    const Image::Box s = straight.inkBox();
    const Image::Box d = down.inkBox();
    EXPECT_NEAR(d.maxY - d.minY, s.maxX - s.minX, 2);
    EXPECT_NEAR(d.maxX - d.minX, s.maxY - s.minY, 2);
    EXPECT_LE(d.maxX, 21);
    EXPECT_GE(d.minY, 29);
}

Bytes serialize(const gui::ScanlineStorage& storage)
{
    Bytes bytes(storage.storage.byte_size());
    storage.storage.serialize(bytes.data());
    return bytes;
}

TEST_F(TextTest, StoredTextBlendedLaterEqualsDirectDrawing)
{
    gui::Painter rasterizer(nullptr, 0, 0, 0);
    for (uint16_t style : {uint16_t(0), uint16_t(gui::fontStyleUnderline)}) {
        gui::AggFont* f = font(gui_test::dejaVuSans, 17.0, {}, style, static_cast<uint16_t>(300 + style));
        for (double angle : {0.0, 30.0}) {
            SCOPED_TRACE(std::to_string(style) + " at " + std::to_string(angle));
            const char* text = "Ab \xD0\x96g, fi";
            const int length = static_cast<int>(std::strlen(text));
            gui::ScanlineStorage storage;
            rasterizer.rasterizeText(f, text, length, angle, storage);
            Bytes data = serialize(storage);
            ASSERT_GT(data.size(), 16u);

            for (int dx : {0, 7}) {
                Image later(120, 90), direct(120, 90);
                later.painter.clear(255, 255, 255, 0);
                direct.painter.clear(255, 255, 255, 0);
                later.painter.flushScanlines(data.data(), static_cast<unsigned>(data.size()), dx, 20, 200, 10, 0,
                                             255);
                if (angle == 0.0)
                    drawText(direct.painter, f, text, length, dx, 20, gui::drawOffsetInk, 1.0, 200, 10, 0, 255, 0);
                else
                    drawRotated(direct.painter, f, text, length, dx, 20, gui::drawOffsetInk, angle, 200, 10, 0,
                                           255);
                EXPECT_GT(direct.inked(), 100);
                EXPECT_EQ(later.pixels, direct.pixels);
            }
        }
    }
}

TEST_F(TextTest, RasterizedTextStartsAtOneZero)
{
    gui::AggFont* f = sans();
    gui::Painter rasterizer(nullptr, 0, 0, 0);
    gui::ScanlineStorage storage;
    rasterizer.rasterizeText(f, "H", 1, 0.0, storage);
    const gui_test::Coverage c = gui_test::Coverage::fromSerialized(serialize(storage));
    // The bar of H has straight edges: the ink starts at pixel 1, the top at
    // the ascender below 0.
    EXPECT_EQ(c.minX(), 1);
    EXPECT_GE(c.minY(), 0);
    EXPECT_LE(c.maxY(), static_cast<int>(0.5 + f->ascender));
    gui::ScanlineStorage empty;
    rasterizer.rasterizeText(f, "H", 0, 0.0, empty);
    EXPECT_EQ(serialize(empty).size(), 16u);
}

TEST_F(TextTest, TextCoverageIsSerialisedForTheToolkit)
{
    gui::AggFont* f = sans(17.0);
    adt::MemoryBuffer covers;
    covers.Assign("keep", 4);
    EXPECT_FALSE(gui::serializeTextCoverage(f, "   ", 3, 0.0, covers));
    EXPECT_FALSE(gui::serializeTextCoverage(f, "H", 0, 0.0, covers));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(covers.Data()), covers.Size()), "keep");

    for (double angle : {0.0, 30.0}) {
        SCOPED_TRACE(angle);
        ASSERT_TRUE(gui::serializeTextCoverage(f, "Ab\xD0\x96", 4, angle, covers));
        const gui_test::Coverage c = gui_test::Coverage::fromSerialized(covers.Data(), covers.Size());
        ASSERT_FALSE(c.empty());
        EXPECT_EQ(c.storedMinX, c.minX());
        EXPECT_EQ(c.storedMaxX, c.maxX());
        EXPECT_EQ(c.storedMinY, c.minY());
        EXPECT_EQ(c.storedMaxY, c.maxY());

        // The same coverage as the canvas keeps for it.
        gui::Painter rasterizer(nullptr, 0, 0, 0);
        gui::ScanlineStorage storage;
        rasterizer.rasterizeText(f, "Ab\xD0\x96", 4, angle, storage);
        EXPECT_TRUE(gui_test::Coverage::fromSerialized(serialize(storage)) == c);
    }
}

TEST_F(TextTest, TextCoverageBlendsIntoASurfaceByTheBlendRule)
{
    gui::AggFont* f = sans(17.0);
    adt::MemoryBuffer covers;
    ASSERT_TRUE(gui::serializeTextCoverage(f, "W\xD0\xAF", 3, 20.0, covers));
    const gui_test::Coverage c = gui_test::Coverage::fromSerialized(covers.Data(), covers.Size());
    const int w = c.maxX() - c.minX() + 2;
    const int h = c.maxY() - c.minY() + 2;
    SDL_Surface* s = SDL_CreateRGBSurface(0, w, h + 1, 32, 0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u);
    ASSERT_NE(s, nullptr);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 255, 255, 0));
    gui::paintTextCoverage(s, covers.Data(), static_cast<unsigned>(covers.Size()), -c.minX(), -c.minY(), 10, 20,
                           30, 255);
    int inked = 0;
    for (int y = 0; y < s->h; ++y) {
        for (int x = 0; x < s->w; ++x) {
            const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
            const int cover = c.at(x + c.minX(), y + c.minY());
            // On transparent pixels the colour is taken whole, its alpha
            // scaled by the cover.
            const Bytes expected =
                cover == 0 ? Bytes{255, 255, 255, 0} : Bytes{30, 20, 10, static_cast<uint8_t>((255 * (cover + 1)) >> 8)};
            ASSERT_EQ(Bytes(p, p + 4), expected) << x << ", " << y;
            inked += cover != 0;
        }
    }
    EXPECT_GT(inked, 50);
    SDL_FreeSurface(s);
}

} // namespace
