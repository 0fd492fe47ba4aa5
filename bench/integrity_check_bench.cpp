// The installed-files check over 10,000 small files: the checksum list's
// load and checkAll against the same files checked by `sha256sum -c` (the
// usual tool, SHA-256, its own process) and against a plain loop that reads
// each file and hashes it with libxxhash's XXH64 (the list's own digest, in
// process). Read the figures as ratios: the plain loop is the floor.
#include "common/vuro_crc_file.h"

#include <benchmark/benchmark.h>
#include <xxhash.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int FILE_COUNT = 10000;
constexpr size_t FILE_SIZE = 2048;

// One installed client in a temporary folder, made once for all runs.
struct Install {
    Install()
    {
        char pattern[] = "/tmp/vuro-integrity-bench-XXXXXX";
        folder = mkdtemp(pattern);
        std::filesystem::create_directories(folder + "/lib");
        std::string bytes(FILE_SIZE, '\0');
        std::ofstream list(folder + "/installed.txt");
        std::ofstream sums(folder + "/sha256.txt");
        for (int i = 0; i < FILE_COUNT; ++i) {
            for (size_t k = 0; k < bytes.size(); ++k)
                bytes[k] = char((i * 31 + k * 7) & 0xFF);
            const std::string name = "lib/f" + std::to_string(i) + ".bin";
            std::ofstream(folder + "/" + name, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
            list << name << "\n";
            names.push_back(name);
        }
        std::ofstream(folder + "/prog", std::ios::binary) << "program";
        list.close();
        VuroCrcFile crc((folder + "/prog").c_str(), "x64");
        crc.addFiles((folder + "/installed.txt").c_str());
        crc.store();
        const std::string make = "cd " + folder + " && sha256sum lib/*.bin > sha256.txt";
        if (std::system(make.c_str()) != 0)
            std::fprintf(stderr, "sha256sum failed\n");
    }
    ~Install() { std::filesystem::remove_all(folder); }

    std::string folder;
    std::vector<std::string> names;
};

Install& install()
{
    static Install in;
    return in;
}

void ChecksumList(benchmark::State& state)
{
    Install& in = install();
    const std::string exe = in.folder + "/prog";
    for (auto _ : state) {
        VuroCrcFile list(exe.c_str(), "x64");
        list.load();
        list.checkAll();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * FILE_COUNT);
}

void Sha256sumCheck(benchmark::State& state)
{
    Install& in = install();
    const std::string command = "cd " + in.folder + " && sha256sum --quiet -c sha256.txt";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("sha256sum -c failed");
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * FILE_COUNT);
}

void ReadAndXXH64(benchmark::State& state)
{
    Install& in = install();
    std::vector<char> block(1 << 20);
    for (auto _ : state) {
        for (const std::string& name : in.names) {
            const int fd = ::open((in.folder + "/" + name).c_str(), O_RDONLY);
            XXH64_state_t* h = XXH64_createState();
            XXH64_reset(h, 0);
            ssize_t n;
            while ((n = ::read(fd, block.data(), block.size())) > 0)
                XXH64_update(h, block.data(), size_t(n));
            benchmark::DoNotOptimize(XXH64_digest(h));
            XXH64_freeState(h);
            ::close(fd);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * FILE_COUNT);
}

} // namespace

// Wall time: sha256sum works in a child process.
BENCHMARK(ChecksumList)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Sha256sumCheck)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ReadAndXXH64)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
