// Capturing a call stack is what every exception pays; symbolising it is paid
// only when the stack is printed. Throwing a std::runtime_error is the baseline.
// A failed check logs its stack at once: the first one in a process opens the
// symbol-lookup session (what every printed stack paid before the session was
// kept), later ones reuse it; the two figures read as a ratio.
#include <benchmark/benchmark.h>

#include <stdexcept>

#include "adt/adt_exception.h"
#include "adt/adt_log.h"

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

void discardLog(adt::LogLevel, const char* text)
{
    benchmark::DoNotOptimize(text);
}

[[gnu::noinline]] void failCheck(int value)
{
    ADT_ASSERT(value == 0);
}

void logFailedCheck()
{
    try {
        failCheck(1);
    } catch (const adt::Exception& e) {
        benchmark::DoNotOptimize(e.what());
    }
}

void LogFailedCheckFirst(benchmark::State& state)
{
    adt::LogWriterProc previous = adt::SetLogWriter(discardLog);
    for (auto _ : state) {
        state.PauseTiming();
        adt::closeCallStackSymbols();
        state.ResumeTiming();
        logFailedCheck();
    }
    adt::SetLogWriter(previous);
}
BENCHMARK(LogFailedCheckFirst)->Unit(benchmark::kMillisecond)->Iterations(5);

void LogFailedCheckLater(benchmark::State& state)
{
    adt::LogWriterProc previous = adt::SetLogWriter(discardLog);
    logFailedCheck();
    for (auto _ : state)
        logFailedCheck();
    adt::SetLogWriter(previous);
}
BENCHMARK(LogFailedCheckLater)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
