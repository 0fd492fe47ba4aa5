// Script file packages against their references, to be read as ratios:
// MD5 of 100 MB through Net.createMD5 against OpenSSL's MD5 of the same
// bytes; reading a 100 MB text file line by line through
// FileSystem.openTextFile against `wc -l`; extracting a zip archive through
// the scripts' zip reader against zlib's inflate of the same deflated data.
#include <benchmark/benchmark.h>
#include <ftw.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "adt/adt_buffer.h"
#include "common/zip.h"
#include "thinclient/js/binary_object.h"
#include "thinclient/js/pkg_filesystem.h"
#include "thinclient/js/pkg_net.h"
#include "thinclient/js/script_utils.h"
#include "thinclient/js/script_zip.h"

namespace {

constexpr size_t HundredMB = 100u << 20;

std::string tempFolder()
{
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/vuro-bench-XXXXXX";
    if (!mkdtemp(pattern.data()))
        std::abort();
    return pattern;
}

int removeEntry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }
void removeTree(const std::string& path) { nftw(path.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS); }

// Text of about 60 characters per line.
std::string textBytes(size_t size)
{
    std::string s;
    s.reserve(size);
    for (unsigned i = 0; s.size() < size; ++i)
        s += "строка " + std::to_string(i) + " of a log file with some words in it\r\n";
    s.resize(size);
    return s;
}

void BM_NetMD5(benchmark::State& state)
{
    duk_context* ctx = dukCreateHeap();
    initPkgNet(ctx);
    auto* bin = new ScriptableBinaryObject;
    bin->bytes.SetSize(HundredMB);
    memset(bin->bytes.Data(), 'x', HundredMB);
    dukDefineNativeObject(ctx, bin, "bin");
    for (auto _ : state) {
        duk_eval_string(ctx, "var m = Net.createMD5(); m.update(bin); m.finish(); m.value");
        duk_pop(ctx);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(HundredMB));
    duk_destroy_heap(ctx);
}
BENCHMARK(BM_NetMD5)->Unit(benchmark::kMillisecond);

void BM_OpenSslMD5(benchmark::State& state)
{
    std::string bytes(HundredMB, 'x');
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned len = 0;
    for (auto _ : state) {
        EVP_Digest(bytes.data(), bytes.size(), digest, &len, EVP_md5(), nullptr);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(HundredMB));
}
BENCHMARK(BM_OpenSslMD5)->Unit(benchmark::kMillisecond);

struct TextFile {
    TextFile()
    {
        const std::string text = textBytes(HundredMB);
        FILE* f = fopen(path.c_str(), "wb");
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
    }
    ~TextFile() { removeTree(folder); }
    std::string folder = tempFolder();
    std::string path = folder + "/lines.txt";
};

void BM_ReadLines(benchmark::State& state)
{
    TextFile file;
    duk_context* ctx = dukCreateHeap();
    initPkgFileSystem(ctx);
    duk_push_string(ctx, file.path.c_str());
    duk_put_global_string(ctx, "P");
    for (auto _ : state) {
        duk_eval_string(ctx, "var r = FileSystem.openTextFile(P), n = 0; while (r.readLine() !== undefined) n++;"
                             "r.close(); n");
        benchmark::DoNotOptimize(duk_get_int(ctx, -1));
        duk_pop(ctx);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(HundredMB));
    duk_destroy_heap(ctx);
}
BENCHMARK(BM_ReadLines)->Unit(benchmark::kMillisecond);

void BM_WcLines(benchmark::State& state)
{
    TextFile file;
    const std::string command = "wc -l < '" + file.path + "' > /dev/null";
    for (auto _ : state)
        benchmark::DoNotOptimize(std::system(command.c_str()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(HundredMB));
}
// The work is done by a child process: wall time is the figure.
BENCHMARK(BM_WcLines)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr size_t ZipContent = 32u << 20;

void BM_ZipExtract(benchmark::State& state)
{
    const std::string content = textBytes(ZipContent);
    adt::MemoryBuffer archive;
    {
        zip::ZipWriter w(archive, true);
        w.nextEntry(adt::LongString("log.txt"), adt::DefaultCompression, adt::DateTime(45000.0));
        w.Write(content.data(), static_cast<unsigned>(content.size()));
        w.finish();
    }
    const std::string folder = tempFolder();
    for (auto _ : state) {
        adt::MemoryBuffer copy;
        copy.Assign(archive.Data(), archive.Size());
        JSZipReader reader(std::move(copy));
        const std::string target = folder + "/out";
        reader.extractTo(target.c_str());
        state.PauseTiming();
        removeTree(target);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(ZipContent));
    removeTree(folder);
}
BENCHMARK(BM_ZipExtract)->Unit(benchmark::kMillisecond);

void BM_ZlibInflate(benchmark::State& state)
{
    const std::string content = textBytes(ZipContent);
    // Raw deflate at the default level, as in the archive.
    std::string deflated(compressBound(static_cast<uLong>(content.size())), '\0');
    z_stream z{};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
    z.avail_in = static_cast<uInt>(content.size());
    z.next_out = reinterpret_cast<Bytef*>(deflated.data());
    z.avail_out = static_cast<uInt>(deflated.size());
    deflate(&z, Z_FINISH);
    deflated.resize(z.total_out);
    deflateEnd(&z);
    std::string out(content.size(), '\0');
    for (auto _ : state) {
        z_stream in{};
        inflateInit2(&in, -15);
        in.next_in = reinterpret_cast<Bytef*>(deflated.data());
        in.avail_in = static_cast<uInt>(deflated.size());
        in.next_out = reinterpret_cast<Bytef*>(out.data());
        in.avail_out = static_cast<uInt>(out.size());
        inflate(&in, Z_FINISH);
        inflateEnd(&in);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(ZipContent));
}
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
