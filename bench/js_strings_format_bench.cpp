// Strings.format("%.2f") over 1,000,000 numbers against snprintf("%.2f") of
// the same numbers; items_per_second counts numbers in both.
#include "thinclient/js/pkg_strings.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <vector>

namespace {

constexpr size_t Count = 1000000;

std::vector<double> numbers()
{
    std::mt19937 random(11);
    std::uniform_real_distribution<double> range(-1e6, 1e6);
    std::vector<double> out(Count);
    for (double& v : out)
        v = range(random);
    return out;
}

void StringsFormat(benchmark::State& state)
{
    const std::vector<double> values = numbers();
    const adt::LongString format("%.2f");
    adt::Array<core::TypedValue> args;
    core::TypedValue v;
    v.type = core::VT_DOUBLE;
    v.isNull = false;
    args.pushBack(v);
    for (auto _ : state) {
        for (double x : values) {
            args[0].number = x;
            adt::LongString out = executeFormat(format, args);
            benchmark::DoNotOptimize(out);
        }
    }
    state.SetItemsProcessed(state.iterations() * Count);
}

void Snprintf(benchmark::State& state)
{
    const std::vector<double> values = numbers();
    char buf[64];
    for (auto _ : state) {
        for (double x : values) {
            snprintf(buf, sizeof buf, "%.2f", x);
            benchmark::DoNotOptimize(buf);
        }
    }
    state.SetItemsProcessed(state.iterations() * Count);
}

BENCHMARK(StringsFormat)->Unit(benchmark::kMillisecond);
BENCHMARK(Snprintf)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
