// One script event whose handler calls a native function 100 times, run the
// way components run events (slot, lock, event thread, completion report),
// against a plain protected call of the same script function: the figure to
// read is the ratio, the cost the event machinery adds to a typical handler.
#include <benchmark/benchmark.h>

#include "thinclient/js/script_events.h"

namespace {

const char* const handlerScript = "function onChange(x) { var s = 0; for (var i = 0; i < 100; i++) s += value(i); "
                                  "return s + x; }";

duk_ret_t value(duk_context* ctx)
{
    duk_push_int(ctx, duk_get_int(ctx, 0) & 7);
    return 1;
}

class Sink : public ScriptCallback {
public:
    void scriptComplete(duk_context*, int32_t, const ScriptVar& result) override { last = result.number; }
    double last = 0;
};

duk_context* contextWithHandler()
{
    duk_context* ctx = dukCreateContext(nullptr);
    duk_push_c_function(ctx, value, 1);
    duk_put_global_string(ctx, "value");
    duk_eval_string_noresult(ctx, handlerScript);
    return ctx;
}

void BM_ScriptEventHundredNativeCalls(benchmark::State& state)
{
    duk_context* ctx = contextWithHandler();
    Sink sink;
    ScriptVar arg(1);
    ScriptEvent event;
    event.name = "change";
    event.handler = "onChange";
    event.callback = &sink;
    event.args = &arg;
    event.argCount = 1;
    for (auto _ : state)
        benchmark::DoNotOptimize(dukInvokeEvent(ctx, event));
    if (sink.last != 343)
        state.SkipWithError("wrong handler result");
    dukDestroyContext(ctx);
}
BENCHMARK(BM_ScriptEventHundredNativeCalls);

void BM_PlainProtectedCallHundredNativeCalls(benchmark::State& state)
{
    duk_context* ctx = contextWithHandler();
    double last = 0;
    for (auto _ : state) {
        duk_get_global_string(ctx, "onChange");
        duk_push_int(ctx, 1);
        duk_pcall(ctx, 1);
        last = duk_get_number(ctx, -1);
        duk_pop(ctx);
    }
    if (last != 343)
        state.SkipWithError("wrong handler result");
    dukDestroyContext(ctx);
}
BENCHMARK(BM_PlainProtectedCallHundredNativeCalls);

} // namespace

BENCHMARK_MAIN();
