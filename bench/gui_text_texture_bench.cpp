// Drawing 2,000 text items into a 1280x1024 frame through the on-screen
// painter and the text texture cache, cold (every text rendered and uploaded
// again) and warm (every text found in the cache), against a frame that only
// clears and presents. Needs a display with GLES2: run it under
//   SDL_VIDEODRIVER=x11 xvfb-run -a -s '-screen 0 1280x1024x24' bench/gui_text_texture_bench
// (Mesa's llvmpipe renders there).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <GLES2/gl2.h>
#include <SDL.h>

#include "adt/adt_encoding.h"
#include "thinclient/core/main_window_startup.h"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_font.h"
#include "thinclient/gui/fltk/fltk_sdl2_gl.h"
#include "thinclient/gui/fltk/fltk_sdl2_text_cache.h"
#include "thinclient/gui/fltk/paint_painter.h"
#include "thinclient/gui/fltk/paint_services.h"
#include "thinclient/gui/gui_agg_draw.h"
#include "thinclient/gui/gui_agg_freetype.h"
#include "thinclient/gui/gui_paint_info.h"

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

const char* const fontPath = "/usr/share/fonts/truetype/paratype/PTS55F.ttf";
constexpr double fontSize = 13.0;

// The text of an outline font into a new surface, as the font table renders
// the toolkit's texts: measured, transparent white, drawn by the canvas.
SDL_Surface* renderText(Font* font, const adt::LongString& text, const SDL_Color& c, int offset, double scale, bool,
                        int factor, unsigned flags)
{
    gui::AggFont* agg = reinterpret_cast<gui::AggFont*>(font);
    int w = 0, h = 0;
    gui::PaintInfo::calcTextSize(agg, text.c_str(), text.Length(), gui::DrawOffset(offset), w, h, scale);
    const int limit = gui::maxFontSurfaceSize(factor);
    w = std::min(w, limit);
    h = std::min(h, limit);
    SDL_Surface* s = SDL_CreateRGBSurface(0, w, h + 1, 32, 0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u);
    if (!s)
        return nullptr;
    gui::Painter painter(s->pixels, s->w, s->h, s->pitch);
    painter.clear(255, 255, 255, 0);
    painter.textOut(agg, text.c_str(), text.Length(), 0, 0, gui::DrawOffset(offset), scale, c.r, c.g, c.b, c.a,
                    flags);
    return s;
}

void fontInfo(Font* font, paint::ToolkitFontInfo& info)
{
    info = paint::ToolkitFontInfo();
    info.ascent = int(reinterpret_cast<gui::AggFont*>(font)->ascender);
}

const paint::ToolkitTextServices textServices{renderText, nullptr, nullptr};
const paint::ToolkitFontServices fontServices = [] {
    paint::ToolkitFontServices s = paint::builtinToolkitFontServices();
    s.info = fontInfo;
    return s;
}();

void selectFont()
{
    static gui::AggFont* font = [] {
        gui::FontOptions options;
        gui::AggFont* f = gui::fontFaceCache->getFont(options, fontPath, nullptr, 0, 0, fontSize, 0, false);
        f->loadFlags = FT_LOAD_TARGET_LIGHT;
        return f;
    }();
    paint::setToolkitTextServices(&textServices);
    paint::setToolkitFontServices(&fontServices);
    sdl_currentFont = reinterpret_cast<Font*>(font);
}

bool openWindow()
{
    static bool opened = false;
    if (opened)
        return fl_window != nullptr;
    opened = true;
    if (!getenv("SDL_VIDEODRIVER"))
        setenv("SDL_VIDEODRIVER", "x11", 1);
    tools::MainWindowStartup& geometry = tools::mainWindowStartup;
    geometry.width = frameW;
    geometry.height = frameH;
    geometry.state = 0;
    fl_pixel_width_assigned = true;
    fl_pixel_width = 1;
    if (!InitGuiSystem("gui_text_texture_bench", nullptr)) {
        std::fprintf(stderr, "no window: %s\n", SDL_GetError());
        return false;
    }
    return true;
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
    selectFont();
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
