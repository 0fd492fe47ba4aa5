// The property- and call-heavy script on the program's patched engine. The
// same script on Debian's stock engine is js_engine_stock_bench: read this
// figure as a ratio to that one (the changes may cost at most 10%).
#include <benchmark/benchmark.h>

#include "js_engine_bench_script.h"
#include "thinclient/js/script_utils.h"

namespace {

void BM_PatchedEngineScript(benchmark::State& state)
{
    duk_context* ctx = dukCreateHeap();
    duk_eval_string(ctx, jsEngineBenchScript);
    for (auto _ : state) {
        duk_dup_top(ctx);
        duk_call(ctx, 0);
        benchmark::DoNotOptimize(duk_get_number(ctx, -1));
        duk_pop(ctx);
    }
    duk_destroy_heap(ctx);
}
BENCHMARK(BM_PatchedEngineScript)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
