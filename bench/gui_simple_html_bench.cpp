// Laying out 10,000 short formatted cells as a grid does when it is shown
// for the first time: parse each HTML text and measure it for its column,
// with the real font table measuring through the toolkit. Compared with
// measuring the same cells' plain text once each, which is the least a cell
// of that text costs, and with laying the parsed cells out again for a new
// column width.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "adt/adt_system.h"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/paint_services.h"
#include "thinclient/gui/font_manager.h"
#include "thinclient/gui/gui_simple_html.h"

namespace {

constexpr int cellCount = 10000;

struct Cell {
    std::string html;
    std::string plain;
};

// A few words each, with bold, italic, coloured and sized runs, and now
// and then a line break or an icon, from a fixed seed.
const std::vector<Cell>& cells()
{
    static const std::vector<Cell> result = [] {
        static const char* const words[] = {"Счёт", "оплачен", "Order", "№", "1024", "от", "12.03", "клиент",
                                            "итого", "руб.", "status", "ok"};
        static const char* const opens[] = {"<b>", "<i>", "<u>", "<font color='red'>", "<font size=2>",
                                            "<font color=#008000 bgcolor='#ffffe0'>"};
        static const char* const closes[] = {"</b>", "</i>", "</u>", "</font>", "</font>", "</font>"};
        std::vector<Cell> list;
        list.reserve(cellCount);
        uint32_t seed = 2024;
        auto next = [&seed](uint32_t n) {
            seed = seed * 1664525u + 1013904223u;
            return (seed >> 8) % n;
        };
        for (int i = 0; i < cellCount; ++i) {
            Cell cell;
            const uint32_t count = 2 + next(4);
            for (uint32_t k = 0; k < count; ++k) {
                const char* word = words[next(12)];
                if (k) {
                    cell.html += next(10) == 0 ? "<br>" : " ";
                    cell.plain += ' ';
                }
                if (next(3) == 0) {
                    const uint32_t tag = next(6);
                    cell.html += opens[tag];
                    cell.html += word;
                    cell.html += closes[tag];
                } else {
                    cell.html += word;
                }
                cell.plain += word;
            }
            if (next(8) == 0)
                cell.html += "<img src='icon3501'>";
            list.push_back(std::move(cell));
        }
        return list;
    }();
    return result;
}

void startFonts()
{
    static const bool started = [] {
        char exe[4096] = {};
        adt::GetExeFileName(exe, sizeof exe);
        std::string folder = exe;
        folder.erase(folder.rfind('/'));
        gui::installFontServices();
        paint::toolkitPaintServices().loadFontFiles(folder.c_str());
        return true;
    }();
    benchmark::DoNotOptimize(started);
}

void BM_HtmlParseAndLayout(benchmark::State& state)
{
    startFonts();
    const std::vector<Cell>& list = cells();
    std::vector<gui::SimpleHTMLRender> renders(list.size());
    int64_t rows = 0;
    for (auto _ : state) {
        rows = 0;
        for (size_t i = 0; i < list.size(); ++i) {
            gui::SimpleHTMLRender& html = renders[i];
            html.clear();
            html.source = adt::LongString(list[i].html.data(), static_cast<int>(list[i].html.size()));
            html.parse(true);
            int w = 120, h = 20;
            html.measure(w, h, 0x15);
            rows += html.rowCount;
        }
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(list.size()));
}
BENCHMARK(BM_HtmlParseAndLayout)->Unit(benchmark::kMillisecond);

// A column made narrower: the parsed runs laid out again with wrapping.
void BM_HtmlLayoutAgain(benchmark::State& state)
{
    startFonts();
    const std::vector<Cell>& list = cells();
    std::vector<gui::SimpleHTMLRender> renders(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        renders[i].source = adt::LongString(list[i].html.data(), static_cast<int>(list[i].html.size()));
        renders[i].parse(true);
    }
    int width = 100;
    for (auto _ : state) {
        width = width == 100 ? 101 : 100;
        for (gui::SimpleHTMLRender& html : renders) {
            int w = width, h = 40;
            html.measure(w, h, 0x95);
            benchmark::DoNotOptimize(w);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(list.size()));
}
BENCHMARK(BM_HtmlLayoutAgain)->Unit(benchmark::kMillisecond);

// The reference: each cell's plain text measured once in the base font.
void BM_PlainTextWidth(benchmark::State& state)
{
    startFonts();
    const std::vector<Cell>& list = cells();
    for (auto _ : state) {
        double total = 0;
        gui::set_font(0);
        for (const Cell& cell : list)
            total += fl_width(cell.plain.c_str());
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(list.size()));
}
BENCHMARK(BM_PlainTextWidth)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
