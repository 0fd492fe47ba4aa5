// Measuring short Cyrillic strings with the outline fonts' glyph cache, and
// through the font table as the toolkit measures them, against FreeType's
// own advance look-up for the same strings.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include "adt/adt_encoding.h"
#include "adt/adt_system.h"
#include "thinclient/gui/font_manager.h"
#include "thinclient/gui/gui_agg_freetype.h"

namespace {

const char* const fontPath = "/usr/share/fonts/truetype/paratype/PTS55F.ttf";
constexpr double fontSize = 13.0;
constexpr int stringCount = 100000;

// Words of 3 to 12 letters, one to three of them, from a fixed seed.
const std::vector<std::string>& cyrillicStrings()
{
    static const std::vector<std::string> strings = [] {
        std::vector<std::string> result;
        result.reserve(stringCount);
        uint32_t seed = 12345;
        auto next = [&seed](uint32_t n) {
            seed = seed * 1664525u + 1013904223u;
            return (seed >> 8) % n;
        };
        for (int i = 0; i < stringCount; ++i) {
            std::string text;
            const uint32_t words = 1 + next(3);
            for (uint32_t w = 0; w < words; ++w) {
                if (w)
                    text += ' ';
                const uint32_t letters = 3 + next(10);
                for (uint32_t l = 0; l < letters; ++l) {
                    // а..я, with the first letter of some words in capitals
                    const char32_t code = (l == 0 && next(4) == 0 ? 0x410 : 0x430) + next(32);
                    char buffer[4];
                    text.append(buffer, adt::utf8CatCodePoint(buffer, code) - buffer);
                }
            }
            result.push_back(std::move(text));
        }
        return result;
    }();
    return strings;
}

template <class Visit>
void forEachCode(const std::string& text, Visit visit)
{
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        size_t length = adt::utf8SeqLen(static_cast<unsigned char>(*p));
        if (length > static_cast<size_t>(end - p))
            length = 1;
        visit(adt::utf8SeqRead(p, length));
        p += length;
    }
}

// The measuring walk of the text functions: kerning, advance and extra
// spacing per glyph, in pen units.
void BM_MeasureWithGlyphCache(benchmark::State& state)
{
    const std::vector<std::string>& strings = cyrillicStrings();
    gui::FontOptions options;
    gui::AggFont* font = gui::fontFaceCache->getFont(options, fontPath, nullptr, 0, 0, fontSize, 0, false);
    font->loadFlags = FT_LOAD_TARGET_LIGHT;
    for (auto _ : state) {
        double total = 0;
        for (const std::string& text : strings) {
            font->previousGlyph = font->currentGlyph = nullptr;
            font->select();
            double pen = 100, penY = 0;
            forEachCode(text, [&](char32_t code) {
                const gui::GlyphCache* glyph = font->glyph(static_cast<wchar_t>(code), gui::glyphTypeDefault, 1.0);
                font->addKerning(pen, penY);
                pen += glyph->advance * font->options.glyphHorzScale;
                font->addInterval(pen);
            });
            total += pen / 100;
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(strings.size()));
}
BENCHMARK(BM_MeasureWithGlyphCache)->Unit(benchmark::kMillisecond);

// What the toolkit's text width costs: a font of the table (the built-in
// regular face beside the program, 13 pixels) measuring each string.
void BM_MeasureThroughFontTable(benchmark::State& state)
{
    const std::vector<std::string>& strings = cyrillicStrings();
    static const bool loaded = [] {
        char exe[4096] = {};
        adt::GetExeFileName(exe, sizeof exe);
        std::string folder = exe;
        folder.erase(folder.rfind('/'));
        fontFileCache._rootPath = folder.c_str();
        fontFileCache.loadSystemConf();
        return true;
    }();
    benchmark::DoNotOptimize(loaded);
    Font* font = fontCache.getFont(gui::FontDesc{"system", 10, 0});
    for (auto _ : state) {
        int64_t total = 0;
        for (const std::string& text : strings)
            total += font->textWidth(text.data(), static_cast<unsigned>(text.size()), gui::drawOffsetInk, 1.0);
        benchmark::DoNotOptimize(total);
    }
    state.counters["height"] = font->handle.height;
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(strings.size()));
}
BENCHMARK(BM_MeasureThroughFontTable)->Unit(benchmark::kMillisecond);

class ReferenceFace {
public:
    ReferenceFace()
    {
        FT_Init_FreeType(&library);
        FT_New_Face(library, fontPath, 0, &face);
        FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(fontSize * 64), 0, 0);
    }
    ~ReferenceFace()
    {
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }

    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

// FreeType's fastest advance path: unhinted advances from the metrics table,
// with or without its kerning table.
void measureWithFreeType(benchmark::State& state, bool kerning)
{
    const std::vector<std::string>& strings = cyrillicStrings();
    ReferenceFace reference;
    FT_Face face = reference.face;
    for (auto _ : state) {
        FT_Fixed total = 0;
        for (const std::string& text : strings) {
            FT_Fixed pen = 0;
            FT_UInt previous = 0;
            forEachCode(text, [&](char32_t code) {
                const FT_UInt index = FT_Get_Char_Index(face, code);
                if (kerning && previous) {
                    FT_Vector delta;
                    FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &delta);
                    pen += delta.x << 10;
                }
                FT_Fixed advance = 0;
                FT_Get_Advance(face, index, FT_LOAD_NO_HINTING, &advance);
                pen += advance;
                previous = index;
            });
            total += pen;
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(strings.size()));
}

void BM_MeasureWithFreeTypeAdvances(benchmark::State& state)
{
    measureWithFreeType(state, false);
}
BENCHMARK(BM_MeasureWithFreeTypeAdvances)->Unit(benchmark::kMillisecond);

void BM_MeasureWithFreeTypeAdvancesAndKerning(benchmark::State& state)
{
    measureWithFreeType(state, true);
}
BENCHMARK(BM_MeasureWithFreeTypeAdvancesAndKerning)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
