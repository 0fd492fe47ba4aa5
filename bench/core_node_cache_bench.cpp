// Looking up 100,000 ready node records in the node information cache against
// std::unordered_map<double, NodeInfo> holding the same records: the full
// getter (copying the record) and the presence check. Read each figure as a
// ratio to the unordered_map line.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "adt/adt_tagged_reader.h"
#include "thinclient/core/core_node.h"
#include "thinclient/core/mtd_node_cache.h"

namespace {

constexpr size_t kNodes = 100000;

// Node ids as the server hands them out: whole numbers, not dense.
std::vector<double> nodeIds()
{
    std::vector<double> ids;
    ids.reserve(kNodes);
    for (size_t i = 0; i < kNodes; ++i)
        ids.push_back(double(1000 + i * 7));
    std::shuffle(ids.begin(), ids.end(), std::mt19937_64(42));
    return ids;
}

// Item 1 id, item 2 type, item 4 name.
std::string recordOf(double id)
{
    std::string r;
    r += '\x01';
    r += '\x08';
    r.append(reinterpret_cast<const char*>(&id), 8);
    r += std::string("\x02\x04\x0B\x00\x00\x00", 6);
    r += "\x04\x06" "Record";
    return r;
}

struct Filled {
    std::vector<double> ids = nodeIds();
    core::NodeInfoCache cache;
    std::unordered_map<double, core::NodeInfo> map;

    Filled()
    {
        for (double id : ids) {
            const std::string bytes = recordOf(id);
            adt::TaggedBufferReader reader(bytes.data(), bytes.size());
            cache.setNodeInfo(id, reader);
            core::NodeInfo info;
            cache.findNodeInfo(id, info);
            map.emplace(id, info);
        }
    }
};

Filled& filled()
{
    static Filled f;
    return f;
}

void BM_Cache_GetNodeInfo(benchmark::State& state)
{
    Filled& f = filled();
    core::NodeInfo info;
    for (auto _ : state) {
        for (double id : f.ids)
            benchmark::DoNotOptimize(f.cache.getNodeInfo(id, info));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kNodes));
}

void BM_UnorderedMap_FindAndCopy(benchmark::State& state)
{
    Filled& f = filled();
    core::NodeInfo info;
    for (auto _ : state) {
        for (double id : f.ids) {
            auto it = f.map.find(id);
            if (it != f.map.end())
                info.assign(it->second);
            benchmark::DoNotOptimize(info);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kNodes));
}

void BM_Cache_IsNodeInfoLoaded(benchmark::State& state)
{
    Filled& f = filled();
    for (auto _ : state) {
        for (double id : f.ids)
            benchmark::DoNotOptimize(f.cache.isNodeInfoLoaded(id));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kNodes));
}

void BM_UnorderedMap_Contains(benchmark::State& state)
{
    Filled& f = filled();
    for (auto _ : state) {
        for (double id : f.ids)
            benchmark::DoNotOptimize(f.map.find(id) != f.map.end());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kNodes));
}

BENCHMARK(BM_Cache_GetNodeInfo);
BENCHMARK(BM_UnorderedMap_FindAndCopy);
BENCHMARK(BM_Cache_IsNodeInfoLoaded);
BENCHMARK(BM_UnorderedMap_Contains);

} // namespace

BENCHMARK_MAIN();
