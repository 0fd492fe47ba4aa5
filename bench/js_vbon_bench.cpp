// VBON writing and reading of a 10,000-node graph of objects and arrays
// (with shared references) against the engine's own JSON.stringify and
// JSON.parse of the same graph without the shared references: read the VBON
// figures as ratios to the JSON ones.
#include <benchmark/benchmark.h>

#include "adt/adt_buffer.h"
#include "thinclient/js/dukvbon.h"
#include "thinclient/js/script_utils.h"

namespace {

// 10,000 nodes: 2,500 objects, each with a number, a string, an array of two
// numbers and (for VBON) a link back to an earlier object.
const char* const graphScript =
    "(function(shared) {"
    "  var root = [];"
    "  for (var i = 0; i < 2500; i++) {"
    "    var o = { n: i * 1.5, s: 'item ' + i, a: [i, i + 1] };"
    "    if (shared && i > 0) o.prev = root[i - 1];"
    "    root.push(o);"
    "  }"
    "  return root;"
    "})";

duk_context* makeGraph(bool shared)
{
    duk_context* ctx = dukCreateHeap();
    duk_eval_string(ctx, graphScript);
    duk_push_boolean(ctx, shared);
    duk_call(ctx, 1);
    return ctx;
}

void BM_VbonWrite(benchmark::State& state)
{
    duk_context* ctx = makeGraph(true);
    adt::MemoryBuffer out;
    for (auto _ : state) {
        dukSerializeObject(ctx, out, -1);
        benchmark::DoNotOptimize(out.Data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.Size()));
    duk_destroy_heap(ctx);
}
BENCHMARK(BM_VbonWrite)->Unit(benchmark::kMicrosecond);

void BM_VbonRead(benchmark::State& state)
{
    duk_context* ctx = makeGraph(true);
    adt::MemoryBuffer bytes;
    dukSerializeObject(ctx, bytes, -1);
    for (auto _ : state) {
        dukDeserializeObject(ctx, bytes);
        duk_pop(ctx);
    }
    duk_destroy_heap(ctx);
}
BENCHMARK(BM_VbonRead)->Unit(benchmark::kMicrosecond);

void BM_JsonStringify(benchmark::State& state)
{
    duk_context* ctx = makeGraph(false);
    for (auto _ : state) {
        duk_dup_top(ctx);
        benchmark::DoNotOptimize(duk_json_encode(ctx, -1));
        duk_pop(ctx);
    }
    duk_destroy_heap(ctx);
}
BENCHMARK(BM_JsonStringify)->Unit(benchmark::kMicrosecond);

void BM_JsonParse(benchmark::State& state)
{
    duk_context* ctx = makeGraph(false);
    duk_json_encode(ctx, -1);
    for (auto _ : state) {
        duk_dup_top(ctx);
        duk_json_decode(ctx, -1);
        duk_pop(ctx);
    }
    duk_destroy_heap(ctx);
}
BENCHMARK(BM_JsonParse)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
