// Rasterising 10,000 anti-aliased glyphs into a 32-bit pixel buffer: through
// the canvas with the program's own pixel format, against AGG's stock BGRA
// pixel formats over the same buffer, the same glyphs and the same pipeline.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include <agg_pixfmt_rgba.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>

#include "thinclient/gui/gui_agg_draw.h"

namespace {

const char* const fontPath = "/usr/share/fonts/truetype/paratype/PTS55F.ttf";
constexpr double fontSize = 14.0;
constexpr int glyphCount = 10000;
constexpr int bufferWidth = 1024;
constexpr int bufferHeight = 768;

struct Placed {
    const gui::GlyphCache* glyph;
    double x, y;
};

gui::AggFont* benchFont()
{
    static gui::AggFont* font = [] {
        gui::FontOptions options;
        return gui::fontFaceCache->getFont(options, fontPath, nullptr, 0, 0, fontSize, 0, false);
    }();
    return font;
}

// Lines of mixed Latin and Cyrillic letters at fractional pen positions,
// laid out once so that only the rasterisation is timed.
const std::vector<Placed>& placedGlyphs()
{
    static const std::vector<Placed> placed = [] {
        gui::AggFont* font = benchFont();
        font->select();
        std::vector<Placed> result;
        result.reserve(glyphCount);
        const wchar_t letters[] = L"The quick brown fox jumps; Съешь же ещё этих мягких булок 0123456789";
        const int letterCount = static_cast<int>(sizeof(letters) / sizeof(letters[0])) - 1;
        double pen = 0.0;
        double baseline = fontSize;
        for (int i = 0; i < glyphCount; ++i) {
            const gui::GlyphCache* glyph = font->glyph(letters[i % letterCount], gui::glyphTypeDefault, 1.0);
            if (pen / 100 + 20 > bufferWidth) {
                pen = 0.0;
                baseline += fontSize + 2;
                if (baseline > bufferHeight)
                    baseline = fontSize;
            }
            result.push_back({glyph, pen / 100 + 1.3, baseline});
            pen += glyph->advance;
        }
        return result;
    }();
    return placed;
}

void BM_GlyphsWithOwnPixelFormat(benchmark::State& state)
{
    const std::vector<Placed>& placed = placedGlyphs();
    gui::AggFont* font = benchFont();
    std::vector<uint8_t> pixels(bufferWidth * bufferHeight * 4);
    gui::Painter painter(pixels.data(), bufferWidth, bufferHeight, bufferWidth * 4);
    const agg::rgba8 colour(20, 40, 60, 255);
    for (auto _ : state) {
        painter.clear(255, 255, 255, 0);
        for (const Placed& p : placed)
            painter.paintGlyph(font, p.x, p.y, p.glyph, colour, 0.0);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * glyphCount);
}
BENCHMARK(BM_GlyphsWithOwnPixelFormat)->Unit(benchmark::kMillisecond);

template <class PixelFormat>
void glyphsWithStockPixelFormat(benchmark::State& state)
{
    const std::vector<Placed>& placed = placedGlyphs();
    gui::AggFont* font = benchFont();
    std::vector<uint8_t> pixels(bufferWidth * bufferHeight * 4);
    agg::rendering_buffer buffer(pixels.data(), bufferWidth, bufferHeight, bufferWidth * 4);
    PixelFormat format(buffer);
    agg::renderer_base<PixelFormat> base(format);
    agg::renderer_scanline_aa_solid<agg::renderer_base<PixelFormat>> solid(base);
    agg::scanline32_u8 scanline;
    solid.color(agg::rgba8(20, 40, 60, 255));
    for (auto _ : state) {
        base.clear(agg::rgba8(255, 255, 255, 0));
        for (const Placed& p : placed)
            gui::renderGlyph(font, p.x, p.y, p.glyph, 0.0, solid, scanline);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * glyphCount);
}

void BM_GlyphsWithStockBgra32(benchmark::State& state)
{
    glyphsWithStockPixelFormat<agg::pixfmt_bgra32>(state);
}
BENCHMARK(BM_GlyphsWithStockBgra32)->Unit(benchmark::kMillisecond);

void BM_GlyphsWithStockBgra32Plain(benchmark::State& state)
{
    glyphsWithStockPixelFormat<agg::pixfmt_bgra32_plain>(state);
}
BENCHMARK(BM_GlyphsWithStockBgra32Plain)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
