// The compressed streams against zlib called directly on the same 1 MiB of
// text (zlib format, default level): read each figure as a ratio of its
// Zlib* twin with the same argument (the bytes asked for per call). Both
// sides set up and release their zlib state every iteration.
#include "adt/adt_compress.h"

#include "adt/adt_buffer.h"
#include "adt/adt_stream.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr size_t DataSize = 1 << 20;

// Words, numbers and line breaks: deflates to about a third.
const std::vector<uint8_t>& text()
{
    static const std::vector<uint8_t> data = [] {
        static const char* words[] = {"заказ", "order", "client", "сумма", "12.50", "status", "ok", "дата", "2024-05-01", "id"};
        std::mt19937 gen(1);
        std::vector<uint8_t> out;
        while (out.size() < DataSize) {
            const char* w = words[gen() % 10];
            out.insert(out.end(), w, w + std::strlen(w));
            out.push_back(gen() % 7 == 0 ? '\n' : ' ');
            if (gen() % 5 == 0)
                out.push_back(static_cast<uint8_t>('0' + gen() % 10));
        }
        out.resize(DataSize);
        return out;
    }();
    return data;
}

const std::vector<uint8_t>& compressed()
{
    static const std::vector<uint8_t> data = [] {
        const auto& in = text();
        uLongf n = compressBound(static_cast<uLong>(in.size()));
        std::vector<uint8_t> out(n);
        compress2(out.data(), &n, in.data(), static_cast<uLong>(in.size()), Z_DEFAULT_COMPRESSION);
        out.resize(n);
        return out;
    }();
    return data;
}

void ZlibDeflate(benchmark::State& state)
{
    const auto& in = text();
    std::vector<uint8_t> out(compressBound(static_cast<uLong>(in.size())));
    for (auto _ : state) {
        z_stream zs{};
        deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY);
        zs.next_in = const_cast<uint8_t*>(in.data());
        zs.avail_in = static_cast<uInt>(in.size());
        zs.next_out = out.data();
        zs.avail_out = static_cast<uInt>(out.size());
        deflate(&zs, Z_FINISH);
        benchmark::DoNotOptimize(zs.total_out);
        deflateEnd(&zs);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
}

void CompressionStream(benchmark::State& state)
{
    const auto& in = text();
    adt::MemoryBuffer out;
    for (auto _ : state) {
        out.SetSize(0);
        adt::MemoryOutputStream os(out);
        adt::CompressionStream cs(os, adt::DefaultCompression, adt::ZlibFormat);
        cs.Write(in.data(), static_cast<unsigned>(in.size()));
        cs.Flush();
        benchmark::DoNotOptimize(out.Size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
}

// The argument is the output room of each inflate call, as the size of each
// Read below: zlib copies every call's output into its window, so small
// pieces cost zlib itself more.
void ZlibInflate(benchmark::State& state)
{
    const auto& in = compressed();
    std::vector<uint8_t> out(DataSize);
    const auto piece = static_cast<uInt>(state.range(0));
    for (auto _ : state) {
        z_stream zs{};
        inflateInit2(&zs, 15);
        zs.next_in = const_cast<uint8_t*>(in.data());
        zs.avail_in = static_cast<uInt>(in.size());
        zs.next_out = out.data();
        int r = Z_OK;
        while (r == Z_OK && zs.total_out < DataSize) {
            zs.avail_out = std::min<uInt>(piece, static_cast<uInt>(DataSize - zs.total_out));
            r = inflate(&zs, Z_SYNC_FLUSH);
        }
        benchmark::DoNotOptimize(zs.total_out);
        inflateEnd(&zs);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(DataSize));
}

void CompressionMemoryStream(benchmark::State& state)
{
    const auto& z = compressed();
    adt::MemoryBuffer in;
    in.Assign(z.data(), z.size());
    std::vector<uint8_t> out(DataSize);
    const auto piece = static_cast<unsigned>(state.range(0));
    for (auto _ : state) {
        adt::CompressionMemoryStream cs(in);
        size_t done = 0;
        while (unsigned got = cs.Read(out.data() + done, static_cast<unsigned>(std::min<size_t>(piece, DataSize - done))))
            done += got;
        benchmark::DoNotOptimize(done);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(DataSize));
}

void CompressionInputStream(benchmark::State& state)
{
    const auto& z = compressed();
    adt::MemoryBuffer in;
    in.Assign(z.data(), z.size());
    std::vector<uint8_t> out(DataSize);
    const auto piece = static_cast<unsigned>(state.range(0));
    for (auto _ : state) {
        adt::SeekableMemoryInputStream src(in);
        adt::CompressionInputStream cs(src, adt::ZlibFormat);
        size_t done = 0;
        while (unsigned got = cs.Read(out.data() + done, static_cast<unsigned>(std::min<size_t>(piece, DataSize - done))))
            done += got;
        benchmark::DoNotOptimize(done);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(DataSize));
}

} // namespace

BENCHMARK(ZlibDeflate)->Unit(benchmark::kMicrosecond);
BENCHMARK(CompressionStream)->Unit(benchmark::kMicrosecond);
BENCHMARK(ZlibInflate)->Arg(DataSize)->Arg(16384)->Arg(4096)->Unit(benchmark::kMicrosecond);
BENCHMARK(CompressionMemoryStream)->Arg(DataSize)->Arg(16384)->Arg(4096)->Unit(benchmark::kMicrosecond);
BENCHMARK(CompressionInputStream)->Arg(DataSize)->Arg(16384)->Arg(4096)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
