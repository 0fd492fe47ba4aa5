// UTF-8 <-> Windows-1251 on ~64 KiB of Russian text, against glibc's iconv
// on the same text in the same run; read the figures as a ratio.
#include "adt/adt_encoding.h"

#include <benchmark/benchmark.h>

#include <iconv.h>

#include <cstdlib>
#include <string>

namespace {

const std::string& russianUtf8()
{
    static const std::string text = [] {
        const std::string paragraph =
            "Съешь же ещё этих мягких французских булок, да выпей чаю. "
            "В чащах юга жил бы цитрус? Да, но фальшивый экземпляр! "
            "Широкая электрификация южных губерний даст мощный толчок подъёму сельского хозяйства. "
            "Договор № 17 от 01.02.2024 — сумма 1 500 €, срок «до конца квартала»…\n";
        std::string s;
        while (s.size() < 64 * 1024)
            s += paragraph;
        return s;
    }();
    return text;
}

const std::string& russianCp1251()
{
    static const std::string text = [] {
        const std::string& utf8 = russianUtf8();
        std::string s(utf8.size(), '\0');
        s.resize(adt::utf8ToAnsiBuffer(utf8.data(), utf8.size(), s.data(), s.size()));
        return s;
    }();
    return text;
}

size_t iconvConvert(iconv_t cd, const std::string& src, std::string& dst)
{
    char* in = const_cast<char*>(src.data());
    size_t inLeft = src.size();
    char* out = dst.data();
    size_t outLeft = dst.size();
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &in, &inLeft, &out, &outLeft) == size_t(-1))
        std::abort();
    return dst.size() - outLeft;
}

void Utf8ToCp1251_Adt(benchmark::State& state)
{
    const std::string& src = russianUtf8();
    std::string dst(src.size(), '\0');
    for (auto _ : state) {
        size_t n = adt::utf8ToAnsiBuffer(src.data(), src.size(), dst.data(), dst.size());
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(src.size()));
}

void Utf8ToCp1251_Iconv(benchmark::State& state)
{
    const std::string& src = russianUtf8();
    std::string dst(src.size(), '\0');
    iconv_t cd = iconv_open("CP1251", "UTF-8");
    if (cd == iconv_t(-1)) {
        state.SkipWithError("iconv_open failed");
        return;
    }
    for (auto _ : state) {
        size_t n = iconvConvert(cd, src, dst);
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    iconv_close(cd);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(src.size()));
}

void Cp1251ToUtf8_Adt(benchmark::State& state)
{
    const std::string& src = russianCp1251();
    std::string dst(src.size() * 3, '\0');
    for (auto _ : state) {
        size_t n = adt::ansiToUtf8Buffer(src.data(), src.size(), dst.data(), dst.size());
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(src.size()));
}

void Cp1251ToUtf8_Iconv(benchmark::State& state)
{
    const std::string& src = russianCp1251();
    std::string dst(src.size() * 3, '\0');
    iconv_t cd = iconv_open("UTF-8", "CP1251");
    if (cd == iconv_t(-1)) {
        state.SkipWithError("iconv_open failed");
        return;
    }
    for (auto _ : state) {
        size_t n = iconvConvert(cd, src, dst);
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    iconv_close(cd);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(src.size()));
}

BENCHMARK(Utf8ToCp1251_Adt);
BENCHMARK(Utf8ToCp1251_Iconv);
BENCHMARK(Cp1251ToUtf8_Adt);
BENCHMARK(Cp1251ToUtf8_Iconv);

} // namespace

BENCHMARK_MAIN();
