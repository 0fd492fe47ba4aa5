// A full repaint, through the frame step, of a 1280x1024 window holding 500
// labelled boxes in the client's own scheme, against a frame that only
// clears and presents. Needs a display with GLES2: run it under
//   SDL_VIDEODRIVER=x11 xvfb-run -a -s '-screen 0 1280x1024x24' bench/fltk_theme_repaint_bench
// (Mesa's llvmpipe renders there).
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
#include "thinclient/gui/fltk/FL/Fl_Window.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_font.h"
#include "thinclient/gui/fltk/fltk_sdl2_gl.h"
#include "thinclient/gui/font_manager.h"

namespace {

constexpr int boxCount = 500;
constexpr int frameW = 1280;
constexpr int frameH = 1024;
constexpr int columns = 20;
constexpr int boxW = frameW / columns;
constexpr int boxH = 40;

// The types a form shows most: buttons, inputs and their hover looks.
const Fl_Boxtype boxTypes[] = {FL_UP_BOX, FL_DOWN_BOX, FL_THIN_UP_BOX, FL_HOVER_FRAME, FL_HOVER_BOX,
                               _FL_VURO_BORDER_BOX, _FL_VURO_HOVER_BORDER_BOX, FL_THIN_DOWN_BOX};

class LabelledBox : public Fl_Widget {
public:
    LabelledBox(int x, int y, Fl_Boxtype t, const std::string& text) : Fl_Widget(x, y, boxW - 4, boxH - 4)
    {
        box(t);
        copy_label(text.c_str());
    }
    void draw() override
    {
        draw_box();
        draw_label();
    }
};

bool openWindow()
{
    static bool styled = false;
    if (!vuro_bench::openScreenWindow("fltk_theme_repaint_bench", frameW, frameH))
        return false;
    if (styled)
        return true;
    styled = true;
    // As the client starts: the start-up colours and the own scheme.
    Fl::set_color(FL_BACKGROUND_COLOR, 0xFEFEFE00);
    Fl::set_color(FL_SELECTION_COLOR, 66, 165, 245);
    Fl::scheme("vuro_theme");
    return true;
}

// The root window with its boxes, made once.
Fl_Window* root()
{
    static std::unique_ptr<Fl_Window> window;
    if (!window) {
        window = std::make_unique<Fl_Window>(0, 0, frameW, frameH);
        for (int i = 0; i < boxCount; ++i) {
            const int x = (i % columns) * boxW + 2;
            const int y = (i / columns) * boxH + 2;
            new LabelledBox(x, y, boxTypes[i % 8], "Поле " + std::to_string(i + 1));
        }
        window->end();
        window->show();
    }
    return window.get();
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
    for (auto _ : state) {
        rendererBackEnd_BeginPaint(255, 255, 255, 255);
        rendererBackEnd_EndPaint();
        // llvmpipe may still be rasterising when the swap returns.
        glFinish();
    }
}

// What a repaint asked for by any change costs: the frame step lays out and
// draws the whole tree, the label textures warm in the text cache.
void BM_OwnThemeFullRepaint(benchmark::State& state)
{
    if (!setUp(state))
        return;
    root();
    bool painted = false;
    bool handled = false;
    for (auto _ : state) {
        paintCount = 1;
        GuiMainLoop(painted, handled);
        glFinish();
        if (!painted) {
            state.SkipWithError("the frame step did not paint");
            return;
        }
    }
    state.counters["boxes"] = boxCount;
}

BENCHMARK(BM_ClearAndPresent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OwnThemeFullRepaint)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
