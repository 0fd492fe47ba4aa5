// Drawing a toolbar of 200 buttons for 1,000 unchanged frames, against
// drawing the same toolbar uncached (its group and every button each frame).
// The ratio tells what keeping the toolbar's image saves on a frame where
// something else of the window changed; the empty frames give the cost of
// the frame itself, to take off both. Needs a display with GLES2: run it
// under
//   SDL_VIDEODRIVER=x11 xvfb-run -a -s '-screen 0 1280x1024x24' bench/toolbar_bench
#include <benchmark/benchmark.h>

#include "bench_window.h"

#include <string>
#include <vector>

#include <GLES2/gl2.h>

#include "thinclient/gui/fltk/fltk_sdl2_gl.h"
#include "thinclient/gui/fltk/paint_painter.h"
#include "thinclient/gui/menus/gui_toolbar.h"

namespace {

constexpr int groupCount = 10;
constexpr int buttonsPerGroup = 20;
constexpr int frameCount = 1000;
constexpr int frameW = 1280;
constexpr int frameH = 1024;

struct Scene {
    Scene()
    {
        for (int i = 0; i < groupCount * buttonsPerGroup; ++i) {
            captions.push_back("Кнопка " + std::to_string(i));
            gui::MenuItem m{};
            m.id = i + 1;
            m.caption = captions.back().c_str();
            m.image = 0;
            items.push_back(m);
        }
        bar.resize(0, 0, frameW, bar.h());
        bar.showCaptions = true;
        for (int g = 0; g < groupCount; ++g) {
            gui::ToolbarItem* group = bar.newItem(("Группа " + std::to_string(g)).c_str());
            for (int b = 0; b < buttonsPerGroup; ++b)
                group->newButton(&items[size_t(g * buttonsPerGroup + b)], 0);
        }
        bar.update();
        bar.relayout();
        for (int i = 0; i < 4 && bar.layoutFlags; ++i)
            bar.layout();
    }

    std::vector<std::string> captions = [] {
        std::vector<std::string> v;
        v.reserve(groupCount * buttonsPerGroup);
        return v;
    }();
    std::vector<gui::MenuItem> items;
    gui::Toolbar bar;
};

template <class Draw>
void frames(Draw draw)
{
    for (int i = 0; i < frameCount; ++i) {
        rendererBackEnd_BeginPaint(255, 255, 255, 255);
        draw();
        rendererBackEnd_EndPaint();
    }
    // llvmpipe may still be rasterising when the swap returns.
    glFinish();
}

void BM_CachedToolbarUnchangedFrames(benchmark::State& state)
{
    if (!vuro_bench::openScreenWindow("toolbar_bench", frameW, frameH)) {
        state.SkipWithError("no GLES2 window");
        return;
    }
    Scene scene;
    for (auto _ : state)
        frames([&] { scene.bar.draw(); });
    state.counters["frames"] = frameCount;
}

void BM_UncachedToolbarFrames(benchmark::State& state)
{
    if (!vuro_bench::openScreenWindow("toolbar_bench", frameW, frameH)) {
        state.SkipWithError("no GLES2 window");
        return;
    }
    Scene scene;
    for (auto _ : state)
        frames([&] { scene.bar.gui::Group::draw(); });
    state.counters["frames"] = frameCount;
}

// The frames alone: what both figures above include besides the toolbar.
void BM_EmptyFrames(benchmark::State& state)
{
    if (!vuro_bench::openScreenWindow("toolbar_bench", frameW, frameH)) {
        state.SkipWithError("no GLES2 window");
        return;
    }
    for (auto _ : state)
        frames([] {});
    state.counters["frames"] = frameCount;
}

BENCHMARK(BM_EmptyFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CachedToolbarUnchangedFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UncachedToolbarFrames)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
