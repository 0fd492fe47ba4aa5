// The start screen with 500 saved connections: reading the launch file,
// building the tiles, laying them out in rows and drawing one frame, against
// one frame that draws 500 labelled boxes of the tiles' size in a plain
// group. The ratio tells what the tiles' pictures (each tile decodes its
// own), flow layout, styles and text lines cost over drawing the same number
// of boxes. Needs a display with GLES2:
//   SDL_VIDEODRIVER=x11 xvfb-run -a -s '-screen 0 1280x1024x24' bench/launch_panel_bench
#include <benchmark/benchmark.h>

#include "bench_window.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <GLES2/gl2.h>
#include <sys/stat.h>
#include <unistd.h>

#include "thinclient/core/startup_vars.h"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_gl.h"
#include "thinclient/gui/widgets/gui_group.h"
#include "thinclient/gui/widgets/gui_label.h"
#include "thinclient/syswin/launch_panel.h"

namespace {

constexpr int tileCount = 500;
constexpr int frameW = 1280;
constexpr int frameH = 1024;

bool openWindow()
{
    return vuro_bench::openScreenWindow("launch_panel_bench", frameW, frameH);
}

// A new configuration folder holding a launch file of tileCount connections.
std::string makeConfigFolder()
{
    char name[] = "/tmp/launch_panel_bench.XXXXXX";
    std::string path = ::mkdtemp(name) ? name : "/tmp";
    std::string bytes;
    for (int i = 0; i < tileCount; ++i) {
        const std::string agent = "База " + std::to_string(i);
        const std::string user = "user" + std::to_string(i);
        std::string record = "\x02" + std::string(1, char(agent.size())) + agent;
        record += "\x03" + std::string(1, char(user.size())) + user;
        bytes += "\x01" + std::string(1, char(record.size())) + record;
    }
    ::mkdir((path + "/launch").c_str(), 0755);
    if (FILE* f = std::fopen((path + "/launch/default").c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    return path;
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

void BM_LayOutAndDrawTiles(benchmark::State& state)
{
    if (!openWindow()) {
        state.SkipWithError("no GLES2 window");
        return;
    }
    const std::string folder = makeConfigFolder();
    core::commonConfigFolderPath = folder.c_str();
    for (auto _ : state) {
        gui::LaunchPanel panel;
        panel.resize(0, 0, frameW, frameH);
        panel.rebuild();
        frame(&panel);
        benchmark::DoNotOptimize(panel.itemsPanel().h());
    }
    state.counters["tiles"] = tileCount;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

void BM_DrawLabelledBoxes(benchmark::State& state)
{
    if (!openWindow()) {
        state.SkipWithError("no GLES2 window");
        return;
    }
    std::vector<std::string> texts;
    for (int i = 0; i < tileCount; ++i)
        texts.push_back("База " + std::to_string(i));
    for (auto _ : state) {
        gui::Group group(nullptr, gui::ws0x0);
        group.resize(0, 0, frameW, frameH);
        for (int i = 0; i < tileCount; ++i) {
            auto* label = new gui::Label(texts[size_t(i)].c_str(), gui::ws0x0);
            label->box(FL_FLAT_BOX);
            label->resize(128 + (i % 3) * 269, 80 + (i / 3) * 291, 204, 276);
            group << label;
        }
        frame(&group);
    }
    state.counters["boxes"] = tileCount;
}

BENCHMARK(BM_LayOutAndDrawTiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawLabelledBoxes)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
