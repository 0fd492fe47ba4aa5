// Formatting 1,000,000 money amounts with the money format 602 ("1 234.50")
// and with the money-in-words format 650, against snprintf "%.2f" on the same
// values. The snprintf line also hands out a string, as the formats do; it
// neither groups thousands nor rounds the way the format does, so it is the
// floor for writing two decimals, not an equal. Read each figure as a ratio
// to the snprintf line.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <vector>

#include "adt/adt_string.h"
#include "thinclient/core/number_format.h"
#include "thinclient/core/spelled_format.h"

namespace {

constexpr size_t kAmounts = 1000000;

// Amounts in kopecks up to ten million roubles, one in ten negative.
const std::vector<double>& amounts()
{
    static const std::vector<double> values = [] {
        std::vector<double> v;
        v.reserve(kAmounts);
        std::mt19937_64 random(11);
        std::uniform_int_distribution<long long> kopecks(0, 1000000000LL);
        std::uniform_int_distribution<int> sign(0, 9);
        for (size_t i = 0; i < kAmounts; ++i)
            v.push_back((sign(random) == 0 ? -1 : 1) * double(kopecks(random)) / 100);
        return v;
    }();
    return values;
}

template <class Format>
void formatAmounts(benchmark::State& state, core::FormatID id)
{
    Format format(id);
    const std::vector<double>& values = amounts();
    for (auto _ : state) {
        size_t bytes = 0;
        for (double value : values)
            bytes += size_t(format.toString(value).Length());
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kAmounts));
}

void BM_MoneyFormat602(benchmark::State& state) { formatAmounts<core::FloatFormat>(state, 602); }
void BM_MoneyInWords650(benchmark::State& state) { formatAmounts<core::SpelledFormat>(state, 650); }

void BM_Snprintf2Decimals(benchmark::State& state)
{
    const std::vector<double>& values = amounts();
    for (auto _ : state) {
        size_t bytes = 0;
        for (double value : values) {
            char text[64];
            const int n = snprintf(text, sizeof text, "%.2f", value);
            bytes += size_t(adt::LongString(text, n).Length());
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kAmounts));
}

} // namespace

BENCHMARK(BM_MoneyFormat602)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoneyInWords650)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Snprintf2Decimals)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
