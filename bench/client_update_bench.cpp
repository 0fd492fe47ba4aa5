// The self-update's two long steps over a 100 MB package of 100 entries:
// - extraction, run as the frame loop runs it (one 50 ms slice a call, each
//   entry inflated and written to its own new file), against zlib's raw
//   inflate of the same entries into memory (the floor: no files, no slices);
// - the check of the staged files against the package's checksum list,
//   against libxxhash's XXH64 of the same files read in the same 1 MiB
//   blocks.
// Read the figures as ratios to the reference beside each.
#include <benchmark/benchmark.h>
#include <xxhash.h>
#include <zlib.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "adt/adt_buffer.h"
#include "adt/adt_compress.h"
#include "adt/adt_date.h"
#include "adt/adt_log.h"
#include "common/vuro_crc_file.h"
#include "common/zip.h"
#include "thinclient/tools/client_update_process.h"

namespace {

constexpr int ENTRY_COUNT = 100;
constexpr size_t ENTRY_SIZE = 1 << 20;

void quiet(adt::LogLevel, const char*) {}

// Text-like bytes that deflate to about a third, like libraries do.
std::string entryBytes(int index)
{
    std::string bytes(ENTRY_SIZE, '\0');
    uint32_t state = 2463534242u + uint32_t(index);
    for (size_t k = 0; k < bytes.size(); ++k) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        bytes[k] = char("abcdefghij klmnop\n0123"[state % 22]);
    }
    return bytes;
}

struct Package {
    Package()
    {
        adt::SetLogWriter(quiet);
        char pattern[] = "/tmp/vuro-update-bench-XXXXXX";
        folder = ::mkdtemp(pattern);
        std::ofstream(folder + "/vuro-client") << "old";
        std::string names;
        {
            zip::ZipWriter writer(archive, true);
            for (int i = 0; i < ENTRY_COUNT; ++i) {
                const std::string name = "lib/f" + std::to_string(i) + ".so";
                const std::string bytes = entryBytes(i);
                writer.nextEntry(adt::LongString(name.c_str()), adt::DefaultCompression, adt::DateTime(-1.0));
                writer.Write(bytes.data(), unsigned(bytes.size()));
                names += name + "\n";
            }
            writer.finish();
        }
        adt::MemoryBuffer copy;
        copy.Assign(archive.Data(), archive.Size());
        zip::ZipReader reader(std::move(copy));
        for (size_t i = 0; i < reader.entryCount(); ++i)
            entries.push_back(*reader.getEntry(int(i)));
        std::ofstream(folder + "/names.txt") << names;
    }
    ~Package() { std::filesystem::remove_all(folder); }

    std::string folder;
    adt::MemoryBuffer archive;
    std::vector<zip::ZipEntry> entries;
};

Package& package()
{
    static Package p;
    return p;
}

// Runs the process from its start up to the backup step; answers the
// number of calls the extraction took and, in seconds, the time they took
// (the folders' preparation, which empties the last run's files, is left out).
int extract(const Package& p, double* seconds = nullptr)
{
    core::ClientUpdateProcess process;
    process.customVersionFlag = true;
    process.customVersion.major = 5;
    process.customVersion.minor = 2;
    process.customVersion.build = 101;
    process.customVersion.channelNumber = 1;
    process.customVersion.channel.Assign("r");
    process.executablePath.Assign((p.folder + "/vuro-client").c_str());
    while (process.state() != core::ClientUpdateProcess::Download)
        process.process();
    process.byteCount = p.archive.Size();
    process.customUpdateChunk(p.archive.Data(), p.archive.Size());
    process.customUpdateChunk(nullptr, 0);
    int calls = 0;
    const auto start = std::chrono::steady_clock::now();
    while (process.state() == core::ClientUpdateProcess::Extract) {
        if (process.process() != core::ClientUpdateProcess::Running)
            std::abort();
        ++calls;
    }
    if (seconds)
        *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return calls;
}

void BM_ExtractInSlices(benchmark::State& state)
{
    const Package& p = package();
    int calls = 0;
    for (auto _ : state) {
        double seconds = 0;
        calls = extract(p, &seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["slices"] = calls;
    state.SetBytesProcessed(int64_t(state.iterations()) * ENTRY_COUNT * int64_t(ENTRY_SIZE));
}
BENCHMARK(BM_ExtractInSlices)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_ZlibInflateSameEntries(benchmark::State& state)
{
    const Package& p = package();
    std::vector<unsigned char> out(ENTRY_SIZE);
    for (auto _ : state) {
        for (const zip::ZipEntry& e : p.entries) {
            z_stream z{};
            inflateInit2(&z, -MAX_WBITS);
            z.next_in = const_cast<Bytef*>(p.archive.Data() + e.contentOffset);
            z.avail_in = uInt(e.compressedSize);
            z.next_out = out.data();
            z.avail_out = uInt(out.size());
            if (inflate(&z, Z_FINISH) != Z_STREAM_END)
                std::abort();
            inflateEnd(&z);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * ENTRY_COUNT * int64_t(ENTRY_SIZE));
}
BENCHMARK(BM_ZlibInflateSameEntries)->Unit(benchmark::kMillisecond)->UseRealTime();

// The staged package with its list, made once.
struct Staged {
    Staged()
    {
        const Package& p = package();
        extract(p);
        folder = p.folder + "/autoupdate/5.2.101r1";
        std::ofstream(folder + "/vuro-client") << "new";
        VuroCrcFile list((folder + "/vuro-client").c_str(), "x64");
        list.addFiles((p.folder + "/names.txt").c_str());
        list.store();
        for (int i = 0; i < ENTRY_COUNT; ++i)
            names.push_back(folder + "/lib/f" + std::to_string(i) + ".so");
    }
    std::string folder;
    std::vector<std::string> names;
};

Staged& staged()
{
    static Staged s;
    return s;
}

void BM_CheckStagedAgainstItsList(benchmark::State& state)
{
    const Staged& s = staged();
    for (auto _ : state) {
        VuroCrcFile list((s.folder + "/vuro-client").c_str(), "x64");
        list.load();
        list.checkAll();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * ENTRY_COUNT * int64_t(ENTRY_SIZE));
}
BENCHMARK(BM_CheckStagedAgainstItsList)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Xxh64SameFiles(benchmark::State& state)
{
    const Staged& s = staged();
    std::unique_ptr<char[]> block(new char[ENTRY_SIZE]);
    for (auto _ : state) {
        for (const std::string& name : s.names) {
            const int fd = ::open(name.c_str(), O_RDONLY);
            XXH64_state_t* h = XXH64_createState();
            XXH64_reset(h, 0);
            ssize_t n;
            while ((n = ::read(fd, block.get(), ENTRY_SIZE)) > 0)
                XXH64_update(h, block.get(), size_t(n));
            benchmark::DoNotOptimize(XXH64_digest(h));
            XXH64_freeState(h);
            ::close(fd);
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * ENTRY_COUNT * int64_t(ENTRY_SIZE));
}
BENCHMARK(BM_Xxh64SameFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
