// StringBuffer appends against std::string, and the double appender against
// printf's shortest exact form, so the figures read as ratios.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "adt/adt_string.h"
#include "adt/adt_string_buffer.h"

namespace {

const char word[] = "appended text ";

void StringBufferAppend(benchmark::State& state)
{
    for (auto _ : state) {
        adt::StringBuffer b;
        for (int i = 0; i < state.range(0); ++i)
            b.Append(word, sizeof word - 1);
        benchmark::DoNotOptimize(b.c_str());
    }
}
BENCHMARK(StringBufferAppend)->Arg(16)->Arg(1024);

void StdStringAppend(benchmark::State& state)
{
    for (auto _ : state) {
        std::string s;
        for (int i = 0; i < state.range(0); ++i)
            s.append(word, sizeof word - 1);
        benchmark::DoNotOptimize(s.data());
    }
}
BENCHMARK(StdStringAppend)->Arg(16)->Arg(1024);

void LongStringCopy(benchmark::State& state)
{
    adt::LongString original("a stored string of some length");
    for (auto _ : state) {
        adt::LongString copy(original);
        benchmark::DoNotOptimize(copy.c_str());
    }
}
BENCHMARK(LongStringCopy);

void StdStringCopy(benchmark::State& state)
{
    std::string original("a stored string of some length");
    for (auto _ : state) {
        std::string copy(original);
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(StdStringCopy);

const double values[] = {0.1, 2.5, 1.0 / 3, 123.456, 1e19, 1e-20, 1000000000000000.5, -1234567.25};

void DoubleAppender(benchmark::State& state)
{
    adt::StringBuffer b(64);
    for (auto _ : state) {
        for (double v : values) {
            b.Clear();
            b << v;
            benchmark::DoNotOptimize(b.c_str());
        }
    }
}
BENCHMARK(DoubleAppender);

void SnprintfG17(benchmark::State& state)
{
    char text[64];
    for (auto _ : state) {
        for (double v : values) {
            snprintf(text, sizeof text, "%.17g", v);
            benchmark::DoNotOptimize(text);
        }
    }
}
BENCHMARK(SnprintfG17);

} // namespace

BENCHMARK_MAIN();
