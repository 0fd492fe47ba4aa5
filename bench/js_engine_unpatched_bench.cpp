// The script of js_engine_bench on the packaged engine source without our
// patch, compiled the same way (as C++ with C++ exceptions, our flags): the
// figure that isolates what the patch costs. Debian's own C library, in
// js_engine_stock_bench, is the second reference.
#include <benchmark/benchmark.h>

#include "duktape.c"

#include "js_engine_bench_script.h"

namespace {

void BM_UnpatchedEngineScript(benchmark::State& state)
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
BENCHMARK(BM_UnpatchedEngineScript)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
