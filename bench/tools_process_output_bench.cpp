// Reading 100 MB that a child writes to its standard output: through
// RunnableProcess::consoleOutput, as a script polls it (at most 1,024 bytes
// per read, each preceded by a FIONREAD), against a plain blocking read loop
// of 64 KiB on the same kind of pipe of the same child. The ratio is what
// the script-facing reading costs over the cheapest reading of the pipe.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include "thinclient/tools/client_process_unix.h"
#include "thinclient/tools/runnable_process.h"

namespace {

constexpr int64_t totalBytes = 100 * 1024 * 1024;

adt::Array<adt::LongString> childArguments()
{
    adt::Array<adt::LongString> arguments;
    arguments.pushBack(adt::LongString("-c"));
    arguments.pushBack(adt::LongString("head -c 104857600 /dev/zero"));
    return arguments;
}

void BM_ConsoleOutput(benchmark::State& state)
{
    for (auto _ : state) {
        tools::RunnableProcess process;
        process.application = "/bin/sh";
        process.arguments = childArguments();
        process.run();
        int64_t got = 0;
        for (;;) {
            const bool running = process.isRunning();
            const adt::LongString piece = process.consoleOutput();
            got += piece.Length();
            if (!running && piece.Length() == 0)
                break;
        }
        if (got != totalBytes)
            state.SkipWithError("short output");
    }
    state.SetBytesProcessed(state.iterations() * totalBytes);
}
BENCHMARK(BM_ConsoleOutput)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainReadLoop(benchmark::State& state)
{
    static char buffer[65536];
    for (auto _ : state) {
        adt::UniquePtr<tools::ClientProcess> process = tools::ClientProcess::createProcess(
            "/bin/sh", childArguments(), adt::Array<adt::LongString>(), tools::ClientProcess::NormalWindow);
        int64_t got = 0;
        for (ssize_t n; (n = read(process->stdOutputHandle(), buffer, sizeof buffer)) > 0;)
            got += n;
        process->resultCode();
        if (got != totalBytes)
            state.SkipWithError("short output");
    }
    state.SetBytesProcessed(state.iterations() * totalBytes);
}
BENCHMARK(BM_PlainReadLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
