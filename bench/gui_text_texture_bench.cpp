// Drawing 2,000 text items into a 1280x1024 frame through the on-screen
// painter and the text texture cache, cold (every text rendered and uploaded
// again) and warm (every text found in the cache), against a frame that only
// clears and presents. Needs a display with GLES2: run it under
//   SDL_VIDEODRIVER=x11 xvfb-run -a -s '-screen 0 1280x1024x24' bench/gui_text_texture_bench
// (Mesa's llvmpipe renders there).
#include <benchmark/benchmark.h>

#include "bench_window.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <GLES2/gl2.h>
#include <SDL.h>

#include "adt/adt_encoding.h"
#include "adt/adt_system.h"
#include "thinclient/core/main_window_startup.h"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_font.h"
#include "thinclient/gui/fltk/fltk_sdl2_gl.h"
#include "thinclient/gui/fltk/fltk_sdl2_text_cache.h"
#include "thinclient/gui/fltk/paint_painter.h"
#include "thinclient/gui/font_manager.h"

namespace {

constexpr int itemCount = 2000;
constexpr int frameW = 1280;
constexpr int frameH = 1024;

// Labels of one to three Cyrillic words, from a fixed seed.
const std::vector<std::string>& labels()
{
    static const std::vector<std::string> strings = [] {
        std::vector<std::string> result;
        uint32_t seed = 4242;
        auto next = [&seed](uint32_t n) {
            seed = seed * 1664525u + 1013904223u;
            return (seed >> 8) % n;
        };
        for (int i = 0; i < itemCount; ++i) {
            std::string text;
            const uint32_t words = 1 + next(3);
            for (uint32_t w = 0; w < words; ++w) {
                if (w)
                    text += ' ';
                const uint32_t letters = 3 + next(9);
                for (uint32_t l = 0; l < letters; ++l) {
                    const char32_t code = (l == 0 && w == 0 ? 0x410 : 0x430) + next(32);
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

bool openWindow()
{
    return vuro_bench::openScreenWindow("gui_text_texture_bench", frameW, frameH);
}

void frame(bool withText)
{
    rendererBackEnd_BeginPaint(255, 255, 255, 255);
    if (withText) {
        const std::vector<std::string>& texts = labels();
        gui::set_full_color(0, 0, 0, 255);
        for (int i = 0; i < itemCount; ++i) {
            const int x = (i % 8) * 160;
            const int y = 14 + ((i / 8) % 64) * 16;
            paint::draw->text(texts[size_t(i)].data(), int(texts[size_t(i)].size()), x, y);
        }
    }
    rendererBackEnd_EndPaint();
    // llvmpipe may still be rasterising when the swap returns.
    glFinish();
}

bool setUp(benchmark::State& state)
{
    if (!openWindow()) {
        state.SkipWithError("no GLES2 window");
        return false;
    }
    if (!sdl_currentFont) {
        state.SkipWithError("no font");
        return false;
    }
    state.counters["viewport_w"] = fl_viewport_w;
    state.counters["viewport_h"] = fl_viewport_h;
    return true;
}

void BM_ClearAndPresent(benchmark::State& state)
{
    if (!setUp(state))
        return;
    for (auto _ : state)
        frame(false);
}

// Every text found in the cache with its texture; no aging between frames.
void BM_TextsWarm(benchmark::State& state)
{
    if (!setUp(state))
        return;
    textureCache.clear();
    frame(true);
    for (auto _ : state)
        frame(true);
    state.counters["textures"] = FontTextureCache::_textureCount;
}

// As the frame step runs it: the cache is aged after every frame, so only
// 800 texts keep their textures and the other 1,200 upload their kept
// surfaces again on every frame.
void BM_TextsWarmAged(benchmark::State& state)
{
    if (!setUp(state))
        return;
    textureCache.clear();
    frame(true);
    textureCache.update();
    for (auto _ : state) {
        frame(true);
        textureCache.update();
    }
    state.counters["textures"] = FontTextureCache::_textureCount;
}

// Every text rendered into a surface and uploaded anew (glyphs stay cached).
void BM_TextsCold(benchmark::State& state)
{
    if (!setUp(state))
        return;
    for (auto _ : state) {
        state.PauseTiming();
        textureCache.clear();
        state.ResumeTiming();
        frame(true);
    }
}

BENCHMARK(BM_ClearAndPresent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextsWarm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextsWarmAged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextsCold)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
