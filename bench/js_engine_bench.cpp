// The property- and call-heavy script on the program's patched engine. The
// same script on Debian's stock engine is js_engine_stock_bench: read this
// figure as a ratio to that one (the changes may cost at most 10%).
// Parking: a script 50 calls deep parks in a native and is resumed, against
// the same script answered at once through a plain protected call.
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

const char* const deepScript = "function deep(d) { if (d == 0) return answer(); return deep(d - 1) + 1; }"
                               "function ev() { return deep(50); }";

bool parkNext = false;

duk_ret_t answer(duk_context* ctx)
{
    if (parkNext) {
        parkNext = false;
        duk_async_wait(ctx);
        return 0;
    }
    duk_push_int(ctx, 1);
    return 1;
}

duk_context* deepHeap()
{
    duk_context* ctx = dukCreateHeap();
    duk_push_c_function(ctx, answer, 0);
    duk_put_global_string(ctx, "answer");
    duk_eval_string_noresult(ctx, deepScript);
    return ctx;
}

void BM_DeepStackPlainCall(benchmark::State& state)
{
    duk_context* ctx = deepHeap();
    for (auto _ : state) {
        duk_get_global_string(ctx, "ev");
        duk_pcall(ctx, 0);
        benchmark::DoNotOptimize(duk_get_int(ctx, -1));
        duk_pop(ctx);
    }
    duk_destroy_heap(ctx);
}
BENCHMARK(BM_DeepStackPlainCall);

void BM_DeepStackParkAndResume(benchmark::State& state)
{
    duk_context* ctx = deepHeap();
    for (auto _ : state) {
        DukThreadStateInternal saved;
        duk_save_state(ctx, &saved);
        parkNext = true;
        duk_get_global_string(ctx, "ev");
        duk_pcall(ctx, 0);
        while (duk_has_async_job(ctx))
            duk_resume_async_job(ctx, &saved);
        benchmark::DoNotOptimize(duk_get_int(ctx, -1));
        duk_pop(ctx);
    }
    duk_destroy_heap(ctx);
}
BENCHMARK(BM_DeepStackParkAndResume);

} // namespace

BENCHMARK_MAIN();
