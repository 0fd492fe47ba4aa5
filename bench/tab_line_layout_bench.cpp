// Laying out a scrolling tab line of 5,000 tabs scrolled to its last tab (the
// case where finding the first tab shown looks back over the whole line),
// against one pass summing the 5,000 widths: the layout should stay a small
// multiple of that pass, not grow with the square of the tab count.
#include <benchmark/benchmark.h>

#include <vector>

#include "thinclient/gui/single_tabs/gui_tab_line_layout.h"

namespace {

constexpr int tabCount = 5000;

std::vector<gui::TabSlot> line()
{
    std::vector<gui::TabSlot> slots(2);
    for (gui::TabSlot& s : slots) {
        s.tab = false;
        s.w = s.h = gui::tabNaviButtonSize;
    }
    for (int i = 0; i < tabCount; ++i) {
        gui::TabSlot s;
        s.w = 40 + i % 37;
        s.h = 22;
        slots.push_back(s);
    }
    return slots;
}

void BM_ScrollableLayout(benchmark::State& state)
{
    const std::vector<gui::TabSlot> start = line();
    std::vector<gui::TabSlot> slots;
    gui::ScrollLineInput in;
    in.cw = 1200;
    in.lineHeight = 22;
    in.first = 2;
    in.forwardIndex = 0;
    in.backIndex = 1;
    in.anchor = int(start.size()) - 1;
    for (auto _ : state) {
        slots = start;
        const gui::ScrollLineResult r = gui::scrollableArrange(slots, in, gui::tabsLineRules());
        benchmark::DoNotOptimize(r.lastShown);
        benchmark::DoNotOptimize(slots.data());
    }
    state.SetItemsProcessed(state.iterations() * tabCount);
}
BENCHMARK(BM_ScrollableLayout);

void BM_SumOfWidths(benchmark::State& state)
{
    const std::vector<gui::TabSlot> start = line();
    std::vector<gui::TabSlot> slots;
    for (auto _ : state) {
        slots = start;
        int sum = 0;
        for (const gui::TabSlot& s : slots)
            sum += s.w;
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(slots.data());
    }
    state.SetItemsProcessed(state.iterations() * tabCount);
}
BENCHMARK(BM_SumOfWidths);

} // namespace

BENCHMARK_MAIN();
