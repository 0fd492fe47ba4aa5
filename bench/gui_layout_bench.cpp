// One layout pass over a group of 100 and of 1,000 children, for the three
// ways a group places its children: docking by alignment and anchors, the
// flow layout and the grid. The first pass arranges freshly made children;
// the settled pass lays out an arranged group again (the frame after a
// relayout request), which must move nothing. Each is set against the
// 16.7 ms of a 60 Hz frame ("passes_per_frame": how many such passes one
// frame would hold), and the fitted complexity shows how the cost grows with
// the count.
// Headless: no window is opened.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/widgets/gui_grid_layout.h"
#include "thinclient/gui/widgets/gui_group.h"
#include "thinclient/gui/widgets/gui_horz_layout.h"

namespace {

constexpr double frameSeconds = 1.0 / 60;

class Child : public gui::Widget<Fl_Widget> {
public:
    Child(int w, int h) : gui::Widget<Fl_Widget>(nullptr, gui::ws0x0) { resize(0, 0, w, h); }
    void draw() override {}
};

enum Kind { docking, flow, grid };

// A form-like group: docked bars and anchored controls, a flow of buttons,
// or a ten-column grid of fields whose second column stretches.
std::unique_ptr<gui::Group> makeGroup(Kind kind, int n)
{
    auto g = std::make_unique<gui::Group>(nullptr, gui::ws640x480);
    g->resize(0, 0, 1200, 900);
    if (kind == flow) {
        auto* layout = new gui::HorzLayout;
        layout->_horzGap = 4;
        layout->_vertGap = 4;
        g->setLayout(layout);
    } else if (kind == grid) {
        auto* layout = new gui::GridLayout;
        layout->newLayout(10, 0, 1, 1);
        layout->columnRanging(1, gui::lrStretch);
        layout->_horzGap = 5;
        layout->_vertGap = 5;
        g->setLayout(layout);
    }
    for (int i = 0; i < n; ++i) {
        auto* c = new Child(40 + i % 7 * 10, 20 + i % 3 * 2);
        if (kind == docking) {
            static const unsigned aligns[] = {gui::waTop, gui::waLeft, gui::waNone, gui::waBottom, gui::waRight};
            c->widgetAlign(aligns[i % 5]);
            c->layoutTop = c->layoutLeft = int16_t(i);
            c->layoutBottom = c->layoutRight = int16_t(n - i);
            if (i % 5 == 2) {
                c->resize(i % 50, i % 40, 30, 20);
                c->widgetAnchors(gui::anLeft | gui::anRight);
                c->layoutRight = 10;
            }
        } else if (kind == grid && i % 10 == 1) {
            c->rank()->horzRanging = gui::lrStretch;
        }
        *g << c;
    }
    return g;
}

// The group's passes until its manager moves nothing more, as the toolkit's
// repeated passes would run them.
void settle(gui::Group& g)
{
    g.layout();
    for (int i = 0; i < 10 && g.getLayout() && g.getLayout()->layout(&g); ++i) {
    }
}

std::vector<int> geometry(gui::Group& g)
{
    std::vector<int> out{g.x(), g.y(), g.w(), g.h()};
    for (int i = 0; i < g.children(); ++i) {
        Fl_Widget* c = g.child(i);
        out.insert(out.end(), {c->x(), c->y(), c->w(), c->h()});
    }
    return out;
}

void report(benchmark::State& state)
{
    state.SetComplexityN(state.range(0));
    state.counters["passes_per_frame"] = benchmark::Counter(frameSeconds, benchmark::Counter::kIsIterationInvariantRate);
}

template <Kind kind>
void BM_FirstPass(benchmark::State& state)
{
    fl_viewport_damage = false;
    const int n = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto g = makeGroup(kind, n);
        state.ResumeTiming();
        g->layout();
        state.PauseTiming();
        g.reset();
        state.ResumeTiming();
    }
    report(state);
}

template <Kind kind>
void BM_SettledPass(benchmark::State& state)
{
    fl_viewport_damage = false;
    auto g = makeGroup(kind, int(state.range(0)));
    settle(*g);
    const std::vector<int> before = geometry(*g);
    for (auto _ : state) {
        g->relayout();
        g->layout();
    }
    if (geometry(*g) != before)
        state.SkipWithError("a settled pass moved a child");
    report(state);
}

BENCHMARK(BM_FirstPass<docking>)->Arg(100)->Arg(1000)->Complexity(benchmark::oN);
BENCHMARK(BM_SettledPass<docking>)->Arg(100)->Arg(1000)->Complexity(benchmark::oN);
BENCHMARK(BM_FirstPass<flow>)->Arg(100)->Arg(1000)->Complexity(benchmark::oN);
BENCHMARK(BM_SettledPass<flow>)->Arg(100)->Arg(1000)->Complexity(benchmark::oN);
BENCHMARK(BM_FirstPass<grid>)->Arg(100)->Arg(1000)->Complexity(benchmark::oN);
BENCHMARK(BM_SettledPass<grid>)->Arg(100)->Arg(1000)->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
