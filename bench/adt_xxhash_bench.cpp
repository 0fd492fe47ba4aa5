// adt::XXHash against libxxhash's XXH64 on the same buffers: read the
// figures as a ratio of the two.
#include "adt/adt_xxhash.h"

#include <benchmark/benchmark.h>
#include <xxhash.h>

#include <cstdint>
#include <vector>

namespace {

std::vector<uint8_t> buffer(size_t n)
{
    std::vector<uint8_t> b(n);
    uint32_t x = 12345;
    for (auto& c : b) {
        x = x * 1103515245u + 12345u;
        c = static_cast<uint8_t>(x >> 24);
    }
    return b;
}

void Ours(benchmark::State& state)
{
    auto data = buffer(size_t(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(data.data());
        benchmark::DoNotOptimize(adt::XXHash::digest(data.data(), data.size()));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void OursStreamed(benchmark::State& state)
{
    auto data = buffer(size_t(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(data.data());
        adt::XXHash h;
        h.add(data.data(), data.size());
        benchmark::DoNotOptimize(h.digest());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void LibXXHash(benchmark::State& state)
{
    auto data = buffer(size_t(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(data.data());
        benchmark::DoNotOptimize(XXH64(data.data(), data.size(), 0));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void LibXXHashStreamed(benchmark::State& state)
{
    auto data = buffer(size_t(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(data.data());
        XXH64_state_t* s = XXH64_createState();
        XXH64_reset(s, 0);
        XXH64_update(s, data.data(), data.size());
        benchmark::DoNotOptimize(XXH64_digest(s));
        XXH64_freeState(s);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

} // namespace

BENCHMARK(Ours)->Arg(64)->Arg(1024)->Arg(1 << 20);
BENCHMARK(LibXXHash)->Arg(64)->Arg(1024)->Arg(1 << 20);
BENCHMARK(OursStreamed)->Arg(64)->Arg(1024)->Arg(1 << 20);
BENCHMARK(LibXXHashStreamed)->Arg(64)->Arg(1024)->Arg(1 << 20);

BENCHMARK_MAIN();
