// Opening a form tab in the main window's tab line and closing it again
// (close question, commit, deletion in the next frame), against drawing an
// empty frame in the same window; and 100 form tabs opened and closed in a
// row, with the heap in use after them against before (nothing may grow:
// the counter heap_growth_bytes), and the same row of forms made and deleted
// without the tab line, which tells the forms' share from the tab line's.
// Needs a display with GLES2: run it under
//   SDL_VIDEODRIVER=x11 xvfb-run -a -s '-screen 0 1280x1024x24' bench/form_tabs_bench
#include <benchmark/benchmark.h>

#include "bench_window.h"

#include <malloc.h>

#include <memory>

#include <GLES2/gl2.h>
#include <SDL.h>

#include "adt/adt_tagged_reader.h"
#include "thinclient/core/request_inspector.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/forms/create_form_params.h"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_gl.h"
#include "thinclient/gui/fltk/fltk_sdl2_timeout.h"
#include "thinclient/gui/tabs/gui_chrome_tabs.h"
#include "thinclient/main_window.h"

namespace {

constexpr int frameW = 1280;
constexpr int frameH = 1024;
constexpr int rowLength = 100;

// A form description: item 1, the title "Form".
const unsigned char description[] = {0x01, 0x04, 'F', 'o', 'r', 'm'};

bool setUp(benchmark::State& state)
{
    if (!vuro_bench::openScreenWindow("form_tabs_bench", frameW, frameH)) {
        state.SkipWithError("no GLES2 window");
        return false;
    }
    if (!mainWindow) {
        // Every form traces "Open form" into the request journal, which keeps
        // its last entries up to a limit: a small limit puts it at its size
        // within the first row, so that the figure shows the tabs alone.
        core::requestInspector.requestLimit(rowLength);
        installMainWindowTables(true);
        mainWindow = std::make_unique<MainWindow>();
        mainWindow->tabs()->show();
    }
    return true;
}

void emptyFrame()
{
    rendererBackEnd_BeginPaint(255, 255, 255, 255);
    rendererBackEnd_EndPaint();
    // llvmpipe may still be rasterising when the swap returns.
    glFinish();
}

// The zero-delay steps of the close protocol run in the next frames. Each
// frame also takes the window system's events, as the frame loop does: the
// title changes of activated tabs bring events that would pile up otherwise.
void runFrames(int n)
{
    for (int i = 0; i < n; ++i) {
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        core::frameTick += 1;
        GuiMainLoopProcessTimers();
    }
}

TopForm* openForm()
{
    forms::CreateFormParams params;
    params.node.id = 101;
    params.node.type = 11;
    adt::TaggedBufferReader reader(description, sizeof description);
    return mainWindow->createTopForm(params, reader, 0);
}

void closeForm(TopForm* form)
{
    MainWindow::callbackCloseForm(nullptr, form);
    runFrames(3);
}

void BM_EmptyFrame(benchmark::State& state)
{
    if (!setUp(state))
        return;
    for (auto _ : state)
        emptyFrame();
}

void BM_OpenAndCloseFormTab(benchmark::State& state)
{
    if (!setUp(state))
        return;
    for (auto _ : state) {
        TopForm* form = openForm();
        benchmark::DoNotOptimize(form);
        closeForm(form);
    }
    if (mainWindow->formCache().count() != 0)
        state.SkipWithError("a form stayed open");
}

void BM_HundredFormTabsInARow(benchmark::State& state)
{
    if (!setUp(state))
        return;
    TopForm* forms[rowLength];
    // One row first, so that what grows once (arrays, caches) is in place.
    for (TopForm*& f : forms)
        f = openForm();
    for (TopForm* f : forms)
        closeForm(f);
    const size_t before = mallinfo2().uordblks;
    for (auto _ : state) {
        for (TopForm*& f : forms)
            f = openForm();
        for (TopForm* f : forms)
            closeForm(f);
    }
    const size_t after = mallinfo2().uordblks;
    state.counters["heap_growth_bytes"] = double(after) - double(before);
    state.counters["tabs_left"] = mainWindow->tabs()->page_count();
}

void BM_HundredFormsWithoutTabLine(benchmark::State& state)
{
    if (!setUp(state))
        return;
    const auto row = [] {
        for (int i = 0; i < rowLength; ++i) {
            auto* form = new TopForm(101, 0, &mainWindow->formCache());
            forms::CreateFormParams params;
            params.node.id = 101;
            adt::TaggedBufferReader reader(description, sizeof description);
            form->createForm(params, reader, 0);
            delete form;
        }
    };
    row();
    const size_t before = mallinfo2().uordblks;
    for (auto _ : state)
        row();
    state.counters["heap_growth_bytes"] = double(mallinfo2().uordblks) - double(before);
}

} // namespace

BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenAndCloseFormTab)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HundredFormTabsInARow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HundredFormsWithoutTabLine)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
