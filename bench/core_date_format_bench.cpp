// Formatting 1,000,000 date-times as "DD.MM.YYYY hh:mm:ss" (format 410) and
// as "DD.MM.YYYY" (format 401) against strftime with the same patterns on the
// same values; the strftime lines include taking the value apart into a
// struct tm, as the format does. Read each figure as a ratio to its strftime
// line.
#include <benchmark/benchmark.h>

#include <ctime>
#include <random>
#include <vector>

#include "adt/adt_date.h"
#include "adt/adt_string.h"
#include "thinclient/core/date_time_format.h"

namespace {

constexpr size_t kDates = 1000000;

// Date-times between 1990 and 2040 to the second.
const std::vector<double>& dates()
{
    static const std::vector<double> values = [] {
        std::vector<double> v;
        v.reserve(kDates);
        std::mt19937_64 random(7);
        std::uniform_int_distribution<int> day(32874, 51136);
        std::uniform_int_distribution<int> second(0, 86399);
        for (size_t i = 0; i < kDates; ++i)
            v.push_back(day(random) + second(random) / 86400.0);
        return v;
    }();
    return values;
}

void formatDates(benchmark::State& state, core::FormatID id)
{
    core::DateTimeFormat format(id);
    const std::vector<double>& values = dates();
    for (auto _ : state) {
        size_t bytes = 0;
        for (double value : values)
            bytes += size_t(format.toString(value).Length());
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kDates));
}

void strftimeDates(benchmark::State& state, const char* pattern)
{
    const std::vector<double>& values = dates();
    for (auto _ : state) {
        size_t bytes = 0;
        for (double value : values) {
            tm parts;
            adt::DateTime(value).Decode(&parts);
            char text[64];
            const size_t n = strftime(text, sizeof text, pattern, &parts);
            // The formats hand out a string; so does this line.
            bytes += size_t(adt::LongString(text, int(n)).Length());
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kDates));
}

void BM_DateTimeFormat410(benchmark::State& state) { formatDates(state, 410); }
void BM_Strftime410(benchmark::State& state) { strftimeDates(state, "%d.%m.%Y %H:%M:%S"); }
void BM_DateTimeFormat401(benchmark::State& state) { formatDates(state, 401); }
void BM_Strftime401(benchmark::State& state) { strftimeDates(state, "%d.%m.%Y"); }

} // namespace

BENCHMARK(BM_DateTimeFormat410)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Strftime410)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DateTimeFormat401)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Strftime401)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
