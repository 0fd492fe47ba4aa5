// Base64 against OpenSSL's EVP_EncodeBlock / EVP_DecodeBlock on the same
// bytes; bytes_per_second counts the binary side in both directions.
#include "common/base64.h"

#include "adt/adt_buffer.h"
#include "adt/adt_string.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <random>
#include <vector>

namespace {

std::vector<unsigned char> randomBytes(size_t n)
{
    std::mt19937 random(7);
    std::vector<unsigned char> bytes(n);
    for (auto& b : bytes)
        b = static_cast<unsigned char>(random());
    return bytes;
}

void Base64Encode(benchmark::State& state)
{
    auto bytes = randomBytes(state.range(0));
    adt::MemoryBuffer in;
    in.Assign(bytes.data(), bytes.size());
    adt::LongString out;
    for (auto _ : state) {
        EncodeBase64(in, out);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void OpenSslEncode(benchmark::State& state)
{
    auto bytes = randomBytes(state.range(0));
    std::vector<unsigned char> out(4 * ((bytes.size() + 2) / 3) + 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(EVP_EncodeBlock(out.data(), bytes.data(), static_cast<int>(bytes.size())));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void Base64Decode(benchmark::State& state)
{
    auto bytes = randomBytes(state.range(0));
    std::vector<unsigned char> text(4 * ((bytes.size() + 2) / 3) + 1);
    int length = EVP_EncodeBlock(text.data(), bytes.data(), static_cast<int>(bytes.size()));
    adt::MemoryBuffer out;
    for (auto _ : state) {
        DecodeBase64(reinterpret_cast<const char*>(text.data()), length, out);
        benchmark::DoNotOptimize(out.Data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void OpenSslDecode(benchmark::State& state)
{
    auto bytes = randomBytes(state.range(0));
    std::vector<unsigned char> text(4 * ((bytes.size() + 2) / 3) + 1);
    int length = EVP_EncodeBlock(text.data(), bytes.data(), static_cast<int>(bytes.size()));
    std::vector<unsigned char> out(bytes.size() + 3);
    for (auto _ : state) {
        benchmark::DoNotOptimize(EVP_DecodeBlock(out.data(), text.data(), length));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

} // namespace

BENCHMARK(Base64Encode)->Arg(1 << 10)->Arg(1 << 20);
BENCHMARK(OpenSslEncode)->Arg(1 << 10)->Arg(1 << 20);
BENCHMARK(Base64Decode)->Arg(1 << 10)->Arg(1 << 20);
BENCHMARK(OpenSslDecode)->Arg(1 << 10)->Arg(1 << 20);

BENCHMARK_MAIN();
