// Capturing a call stack is what every exception pays; symbolising it is paid
// only when the stack is printed. Throwing a std::runtime_error is the baseline.
#include <benchmark/benchmark.h>

#include <stdexcept>

#include "adt/adt_exception.h"

namespace {

[[gnu::noinline]] void throwOwn()
{
    throw adt::Exception("failure");
}

[[gnu::noinline]] void throwStandard()
{
    throw std::runtime_error("failure");
}

void ThrowAndCatchException(benchmark::State& state)
{
    for (auto _ : state) {
        try {
            throwOwn();
        } catch (const adt::Exception& e) {
            benchmark::DoNotOptimize(e.what());
        }
    }
}
BENCHMARK(ThrowAndCatchException);

void ThrowAndCatchRuntimeError(benchmark::State& state)
{
    for (auto _ : state) {
        try {
            throwStandard();
        } catch (const std::exception& e) {
            benchmark::DoNotOptimize(e.what());
        }
    }
}
BENCHMARK(ThrowAndCatchRuntimeError);

void CaptureCallStack(benchmark::State& state)
{
    for (auto _ : state) {
        adt::CallStack stack;
        benchmark::DoNotOptimize(&stack);
    }
}
BENCHMARK(CaptureCallStack);

void DumpCallStack(benchmark::State& state)
{
    adt::CallStack stack;
    for (auto _ : state) {
        adt::StringBuffer out;
        stack.dump(0, out, "\tat ");
        benchmark::DoNotOptimize(out.c_str());
    }
}
BENCHMARK(DumpCallStack)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
