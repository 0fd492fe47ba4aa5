// 10,000 progress updates of a running task shown in the wait window,
// spread over one second of frames (the window's 50 ms redraw: 20 frames),
// against the same frames with 10,000 plain label text changes. The ratio
// tells what a task setter's refresh of the window costs over changing a
// label. Needs a display with GLES2: run it under
//   SDL_VIDEODRIVER=x11 xvfb-run -a -s '-screen 0 1280x1024x24' bench/syswin_wait_bench
#include <benchmark/benchmark.h>

#include "bench_window.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <GLES2/gl2.h>
#include <SDL.h>

#include "adt/adt_system.h"
#include "thinclient/core/main_window_startup.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_gl.h"
#include "thinclient/gui/font_manager.h"
#include "thinclient/gui/widgets/gui_group.h"
#include "thinclient/gui/widgets/gui_label.h"
#include "thinclient/syswin/wait_window.h"

namespace {

constexpr int updates = 10000;
constexpr int frames = 20;
constexpr int frameW = 1280;
constexpr int frameH = 1024;

bool openWindow()
{
    return vuro_bench::openScreenWindow("syswin_wait_bench", frameW, frameH);
}

void frame(Fl_Widget* widget)
{
    rendererBackEnd_BeginPaint(255, 255, 255, 255);
    for (int i = 0; i < 4 && widget->layoutFlags; ++i)
        widget->layout();
    widget->draw();
    rendererBackEnd_EndPaint();
    // llvmpipe may still be rasterising when the swap returns.
    glFinish();
}

void BM_ProgressUpdatesOfAShownTask(benchmark::State& state)
{
    if (!openWindow()) {
        state.SkipWithError("no GLES2 window");
        return;
    }
    for (auto _ : state) {
        gui::WaitWindowDependencies context;
        context.tasks().checkRootTask(1);
        adt::SharedPtr<core::Task> task = context.tasks().current();
        task->activate(0);
        task->progressMax(updates);
        gui::WaitWindow* window = context.listener().window();
        for (int i = 1; i <= updates; ++i) {
            task->progressPos(i);
            if (i % (updates / frames) == 0)
                frame(window);
        }
        benchmark::DoNotOptimize(task->progress());
        context.leaveImpl();
        context.listener().freeWindow();
        Fl::check();
        gui::modal_window(nullptr);
    }
    state.counters["updates"] = updates;
}

void BM_PlainLabelChanges(benchmark::State& state)
{
    if (!openWindow()) {
        state.SkipWithError("no GLES2 window");
        return;
    }
    gui::Group group(nullptr, gui::ws0x0);
    group.resize(0, 0, 700, 200);
    auto* label = new gui::Label("", gui::ws120x20);
    group << label;
    char text[32];
    for (auto _ : state) {
        for (int i = 1; i <= updates; ++i) {
            std::snprintf(text, sizeof text, "%d", i);
            label->copy_label(text);
            if (i % (updates / frames) == 0)
                frame(&group);
        }
    }
    state.counters["updates"] = updates;
}

BENCHMARK(BM_ProgressUpdatesOfAShownTask)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLabelChanges)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
