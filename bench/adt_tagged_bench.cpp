// Tagged stream writing and reading against memcpy of the same payload bytes,
// for small items (per-item overhead, items/s) and 64 KiB items (bandwidth).

#include "adt/adt_buffer.h"
#include "adt/adt_stream.h"
#include "adt/adt_tagged_reader.h"
#include "adt/adt_tagged_writer.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int SmallItems = 4096;
constexpr size_t LargeSize = 64 * 1024;
constexpr int LargeItems = 16;

std::vector<uint8_t> smallStream()
{
    adt::MemoryTaggedWriter w;
    for (int i = 0; i < SmallItems; i++)
        w.PutInt32(1, i);
    adt::MemoryBlock block;
    w.GetMemory(block);
    return std::vector<uint8_t>(block.data, block.data + block.size);
}

std::vector<uint8_t> largeStream(const std::vector<uint8_t>& payload)
{
    adt::MemoryTaggedWriter w;
    for (int i = 0; i < LargeItems; i++)
        w.PutRaw(2, payload.data(), payload.size());
    adt::MemoryBlock block;
    w.GetMemory(block);
    return std::vector<uint8_t>(block.data, block.data + block.size);
}

void BM_Write4ByteItems(benchmark::State& state)
{
    adt::MemoryTaggedWriter w;
    w.Allocate(SmallItems * 6);
    for (auto _ : state) {
        w.Reset();
        for (int i = 0; i < SmallItems; i++)
            w.PutInt32(1, i);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * SmallItems);
}
BENCHMARK(BM_Write4ByteItems);

void BM_Memcpy4ByteItems(benchmark::State& state)
{
    std::vector<uint8_t> out(SmallItems * 4);
    for (auto _ : state) {
        uint8_t* p = out.data();
        for (int i = 0; i < SmallItems; i++) {
            int32_t v = i;
            benchmark::DoNotOptimize(v);
            std::memcpy(p, &v, 4);
            p += 4;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * SmallItems);
}
BENCHMARK(BM_Memcpy4ByteItems);

void BM_Read4ByteItems(benchmark::State& state)
{
    const std::vector<uint8_t> stream = smallStream();
    for (auto _ : state) {
        adt::TaggedBufferReader r(stream.data(), stream.size());
        int64_t sum = 0;
        while (r.NextTag() == 1)
            sum += r.GetInt32();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * SmallItems);
}
BENCHMARK(BM_Read4ByteItems);

void BM_Memcpy4ByteItemsOut(benchmark::State& state)
{
    std::vector<uint8_t> in(SmallItems * 4);
    for (auto _ : state) {
        const uint8_t* p = in.data();
        int64_t sum = 0;
        for (int i = 0; i < SmallItems; i++) {
            benchmark::DoNotOptimize(p);
            int32_t v;
            std::memcpy(&v, p, 4);
            sum += v;
            p += 4;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * SmallItems);
}
BENCHMARK(BM_Memcpy4ByteItemsOut);

void BM_Write64KiBItems(benchmark::State& state)
{
    const std::vector<uint8_t> payload(LargeSize, 0x5A);
    adt::MemoryTaggedWriter w;
    w.Allocate(LargeItems * (LargeSize + 6));
    for (auto _ : state) {
        w.Reset();
        for (int i = 0; i < LargeItems; i++)
            w.PutRaw(2, payload.data(), payload.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * LargeItems * int64_t(LargeSize));
}
BENCHMARK(BM_Write64KiBItems);

void BM_Memcpy64KiB(benchmark::State& state)
{
    const std::vector<uint8_t> payload(LargeSize, 0x5A);
    std::vector<uint8_t> out(LargeItems * LargeSize);
    for (auto _ : state) {
        for (int i = 0; i < LargeItems; i++)
            std::memcpy(out.data() + i * LargeSize, payload.data(), LargeSize);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * LargeItems * int64_t(LargeSize));
}
BENCHMARK(BM_Memcpy64KiB);

void BM_Read64KiBItems(benchmark::State& state)
{
    const std::vector<uint8_t> payload(LargeSize, 0x5A);
    const std::vector<uint8_t> stream = largeStream(payload);
    std::vector<uint8_t> out(LargeSize);
    for (auto _ : state) {
        adt::TaggedBufferReader r(stream.data(), stream.size());
        for (int i = 0; i < LargeItems; i++)
            r.GetRaw(2, out.data(), LargeSize);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * LargeItems * int64_t(LargeSize));
}
BENCHMARK(BM_Read64KiBItems);

// Through an input stream: the first bytes come from the 4096-byte block, the
// rest straight from the stream into the destination.
void BM_Read64KiBItemsFromStream(benchmark::State& state)
{
    const std::vector<uint8_t> payload(LargeSize, 0x5A);
    const std::vector<uint8_t> stream = largeStream(payload);
    adt::MemoryBuffer source;
    source.Append(stream.data(), stream.size());
    std::vector<uint8_t> out(LargeSize);
    for (auto _ : state) {
        adt::SeekableMemoryInputStream in(source);
        adt::StreamTaggedReader r(&in);
        for (int i = 0; i < LargeItems; i++)
            r.GetRaw(2, out.data(), LargeSize);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * LargeItems * int64_t(LargeSize));
}
BENCHMARK(BM_Read64KiBItemsFromStream);

void BM_Memcpy64KiBOut(benchmark::State& state)
{
    const std::vector<uint8_t> in(LargeItems * LargeSize, 0x5A);
    std::vector<uint8_t> out(LargeSize);
    for (auto _ : state) {
        for (int i = 0; i < LargeItems; i++)
            std::memcpy(out.data(), in.data() + i * LargeSize, LargeSize);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * LargeItems * int64_t(LargeSize));
}
BENCHMARK(BM_Memcpy64KiBOut);

} // namespace

BENCHMARK_MAIN();
