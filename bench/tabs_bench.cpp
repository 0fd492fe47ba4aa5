// Switching among 200 open tabs by keyboard and redrawing the tab set, against
// drawing 200 labelled push buttons in the same window. Needs a display with
// GLES2: run it under
//   SDL_VIDEODRIVER=x11 xvfb-run -a -s '-screen 0 1280x1024x24' bench/tabs_bench
#include <benchmark/benchmark.h>

#include "bench_window.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <GLES2/gl2.h>
#include <SDL.h>

#include "adt/adt_system.h"
#include "thinclient/core/main_window_startup.h"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_gl.h"
#include "thinclient/gui/fltk/fltk_sdl2_text_cache.h"
#include "thinclient/gui/font_manager.h"
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/tabs/gui_chrome_tabs.h"
#include "thinclient/gui/widgets/gui_button.h"
#include "thinclient/gui/widgets/gui_window.h"

namespace {

constexpr int tabCount = 200;
constexpr int frameW = 1280;
constexpr int frameH = 1024;

bool openWindow()
{
    return vuro_bench::openScreenWindow("tabs_bench", frameW, frameH);
}

std::string title(int i)
{
    return "Документ " + std::to_string(i);
}

std::unique_ptr<gui::Window> emptyWindow()
{
    auto window = std::make_unique<gui::Window>(adt::LongString(), gui::Window::NoCaption);
    window->resize(0, 0, frameW, frameH);
    return window;
}

void frame(gui::Window* window)
{
    rendererBackEnd_BeginPaint(255, 255, 255, 255);
    window->layout();
    window->draw();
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
    return true;
}

// The yardstick: 200 labelled push buttons in a row of the same window,
// drawn every frame.
void BM_LabelledButtons(benchmark::State& state)
{
    if (!setUp(state))
        return;
    std::unique_ptr<gui::Window> window = emptyWindow();
    for (int i = 0; i < tabCount; ++i) {
        const std::string caption = title(i);
        auto* b = new gui::Button(caption.c_str(), 0);
        b->resize(10 + (i % 10) * 120, 10 + (i / 10) * 30, 118, 26);
        *window << b;
    }
    window->show();
    window->layoutFlags = Fl_Widget::LAYOUT_SELF;
    for (auto _ : state)
        frame(window.get());
    state.counters["buttons"] = tabCount;
}

// 200 open tabs: every frame switches to the next tab with Ctrl+Tab, which
// scrolls the line to it, then lays the set out and draws it.
void BM_TabSwitchAndRedraw(benchmark::State& state)
{
    if (!setUp(state))
        return;
    std::unique_ptr<gui::Window> window = emptyWindow();
    auto* tabs = new gui::ChromeTabs(nullptr, gui::ws640x480);
    tabs->resize(0, 0, frameW, frameH);
    window->Fl_Group::add(*tabs);
    for (int i = 0; i < tabCount; ++i) {
        const std::string caption = title(i);
        auto* page = new gui::Group(nullptr, gui::ws320x240);
        tabs->add_tab(page, caption.c_str(), [](Fl_Widget*, void*) {}, 0);
        tabs->tab_index(tabs->page_count() - 1);
    }
    window->show();
    window->layoutFlags = Fl_Widget::LAYOUT_SELF;
    frame(window.get());
    for (auto _ : state) {
        Fl::focus(tabs->active_tab());
        Fl::e_keysym = FL_Tab;
        Fl::e_state = FL_CTRL;
        tabs->handle(FL_KEYDOWN);
        Fl::e_state = 0;
        frame(window.get());
    }
    Fl::focus(nullptr);
    state.counters["tabs"] = tabCount;
}

BENCHMARK(BM_LabelledButtons)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TabSwitchAndRedraw)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
