// The script of js_engine_bench on Debian's stock engine (its C library, as
// packaged): the reference that the patched engine's figure is read against.
#include <benchmark/benchmark.h>

#include <duktape.h>

#include "js_engine_bench_script.h"

namespace {

void BM_StockEngineScript(benchmark::State& state)
{
    duk_context* ctx = duk_create_heap_default();
    duk_eval_string(ctx, jsEngineBenchScript);
    for (auto _ : state) {
        duk_dup_top(ctx);
        duk_call(ctx, 0);
        benchmark::DoNotOptimize(duk_get_number(ctx, -1));
        duk_pop(ctx);
    }
    duk_destroy_heap(ctx);
}
BENCHMARK(BM_StockEngineScript)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
