// Opening a popup menu of 1,000 items, drawing it, stepping down to its last
// item by keys (the list scrolls as the current row passes the last row
// shown) and drawing it again, against one frame that lays out and draws
// 1,000 labels in a plain group. The ratio tells what the menu's measuring,
// row fitting and key steps cost over drawing the same texts. Needs a
// display with GLES2: run it under
//   SDL_VIDEODRIVER=x11 xvfb-run -a -s '-screen 0 1280x1024x24' bench/menus_bench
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
#include "thinclient/gui/fltk/FL/Fl.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_gl.h"
#include "thinclient/gui/font_manager.h"
#include "thinclient/gui/menus/gui_popup_menu.h"
#include "thinclient/gui/widgets/gui_group.h"
#include "thinclient/gui/widgets/gui_label.h"

namespace {

constexpr int itemCount = 1000;
constexpr int frameW = 1280;
constexpr int frameH = 1024;

bool openWindow()
{
    return vuro_bench::openScreenWindow("menus_bench", frameW, frameH);
}

const std::vector<std::string>& captions()
{
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> result;
        for (int i = 0; i < itemCount; ++i)
            result.push_back("Пункт меню " + std::to_string(i));
        return result;
    }();
    return texts;
}

std::vector<gui::MenuItem> menuItems()
{
    std::vector<gui::MenuItem> items(size_t(itemCount) + 1);
    for (int i = 0; i < itemCount; ++i) {
        items[size_t(i)].id = i;
        items[size_t(i)].caption = captions()[size_t(i)].c_str();
    }
    return items;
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

void BM_OpenMenuAndKeyToTheEnd(benchmark::State& state)
{
    if (!openWindow()) {
        state.SkipWithError("no GLES2 window");
        return;
    }
    std::vector<gui::MenuItem> items = menuItems();
    for (auto _ : state) {
        gui::PopupMenu popup;
        popup.popupAt(0, 0, items.data());
        gui::MenuWindow* window = popup.window();
        frame(window);
        Fl::e_keysym = FL_Down;
        Fl::e_state = 0;
        for (int i = 0; i < itemCount; ++i)
            window->group().handle(FL_KEYBOARD);
        frame(window);
        benchmark::DoNotOptimize(window->group().topItem());
        window->hide();
        gui::modal_window(nullptr);
    }
    state.counters["items"] = itemCount;
}

void BM_DrawLabelsInAGroup(benchmark::State& state)
{
    if (!openWindow()) {
        state.SkipWithError("no GLES2 window");
        return;
    }
    for (auto _ : state) {
        gui::Group group(nullptr, gui::ws0x0);
        group.resize(0, 0, frameW, frameH);
        for (int i = 0; i < itemCount; ++i) {
            auto* label = new gui::Label(captions()[size_t(i)].c_str(), gui::ws0x0);
            label->resize(4 + (i / 40) * 50, (i % 40) * 25, 48, 23);
            group << label;
        }
        frame(&group);
    }
    state.counters["items"] = itemCount;
}

BENCHMARK(BM_OpenMenuAndKeyToTheEnd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawLabelsInAGroup)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
