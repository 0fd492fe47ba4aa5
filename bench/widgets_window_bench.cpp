// Opening, laying out and drawing a window of 1,000 widgets (push buttons,
// check boxes and radio buttons in a grid) into a 1280x1024 frame, and
// drawing it again once built, against a frame that only clears and
// presents. Needs a display with GLES2: run it under
//   SDL_VIDEODRIVER=x11 xvfb-run -a -s '-screen 0 1280x1024x24' bench/widgets_window_bench
#include <benchmark/benchmark.h>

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
#include "thinclient/gui/widgets/gui_button.h"
#include "thinclient/gui/widgets/gui_window.h"

namespace {

constexpr int widgetCount = 1000;
constexpr int frameW = 1280;
constexpr int frameH = 1024;
constexpr int columns = 25;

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
    gui::installFontServices();
    char exe[4096] = {};
    adt::GetExeFileName(exe, sizeof exe);
    std::string folder = exe;
    folder.erase(folder.rfind('/'));
    if (!InitGuiSystem("widgets_window_bench", folder.c_str())) {
        std::fprintf(stderr, "no window: %s\n", SDL_GetError());
        return false;
    }
    return true;
}

const std::vector<std::string>& captions()
{
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> result;
        for (int i = 0; i < widgetCount; ++i)
            result.push_back("Поле " + std::to_string(i));
        return result;
    }();
    return texts;
}

// A captioned, resizable window with close and maximise buttons, filled
// with a grid of 48 x 22 cells.
std::unique_ptr<gui::Window> buildWindow()
{
    auto window = std::make_unique<gui::Window>(adt::LongString("Окно"), gui::Window::Resizable |
                                                                            gui::Window::CloseButton |
                                                                            gui::Window::MaximizeButton);
    window->resize(0, 0, frameW, frameH);
    const std::vector<std::string>& texts = captions();
    for (int i = 0; i < widgetCount; ++i) {
        Fl_Widget* w;
        switch (i % 3) {
        case 0:
            w = new gui::Button(texts[size_t(i)].c_str(), 0);
            break;
        case 1:
            w = new gui::CheckButton(texts[size_t(i)].c_str());
            break;
        default:
            w = new gui::RadioButton(texts[size_t(i)].c_str());
            break;
        }
        w->resize(20 + (i % columns) * 48, 50 + (i / columns) * 22, 46, 20);
        *window << w;
    }
    window->show();
    return window;
}

void frame(gui::Window* window)
{
    rendererBackEnd_BeginPaint(255, 255, 255, 255);
    if (window) {
        window->layout();
        window->draw();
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
    return true;
}

void BM_ClearAndPresent(benchmark::State& state)
{
    if (!setUp(state))
        return;
    for (auto _ : state)
        frame(nullptr);
}

// Built, laid out, drawn and destroyed in every iteration.
void BM_OpenLayoutDraw(benchmark::State& state)
{
    if (!setUp(state))
        return;
    for (auto _ : state) {
        std::unique_ptr<gui::Window> window = buildWindow();
        window->layoutFlags = Fl_Widget::LAYOUT_SELF;
        frame(window.get());
    }
    state.counters["widgets"] = widgetCount;
}

// The window built once; every frame draws it again.
void BM_Redraw(benchmark::State& state)
{
    if (!setUp(state))
        return;
    std::unique_ptr<gui::Window> window = buildWindow();
    window->layoutFlags = Fl_Widget::LAYOUT_SELF;
    frame(window.get());
    for (auto _ : state)
        frame(window.get());
    state.counters["widgets"] = widgetCount;
}

BENCHMARK(BM_ClearAndPresent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenLayoutDraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Redraw)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
