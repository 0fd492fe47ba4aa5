// HashTab and HashTable against std::unordered_map: the same random 64-bit
// keys, each mapped to a 64-bit value, inserted into a fresh container and
// then looked up (all hits, then all misses). Read each figure as a ratio to
// the unordered_map line of the same size.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

#include "adt/adt_hash_tab.h"
#include "adt/adt_hash_table.h"

namespace {

struct Entry {
    uint64_t key;
    uint64_t value;
};

// Identity, as std::hash<uint64_t> is in libstdc++.
struct TabTraits {
    using Key = uint64_t;
    using Value = Entry;
    static size_t hash(const Key& key) { return key; }
    static const Key& key(const Value& value) { return value.key; }
    static bool equal(const Key& a, const Key& b) { return a == b; }
};

struct TableTraits {
    using ItemType = Entry;
    using KeyType = uint64_t;
    static unsigned HashCode(const KeyType& key) { return static_cast<unsigned>(key ^ (key >> 32)); }
    static const KeyType& GetKey(const ItemType& item) { return item.key; }
    static bool EqualKeys(const KeyType& a, const KeyType& b) { return a == b; }
};

std::vector<uint64_t> randomKeys(size_t n, uint64_t seed)
{
    std::mt19937_64 random(seed);
    std::vector<uint64_t> keys(n);
    for (auto& k : keys)
        k = random();
    return keys;
}

const std::vector<uint64_t>& hits(size_t n)
{
    static std::unordered_map<size_t, std::vector<uint64_t>> cache;
    auto& keys = cache[n];
    if (keys.empty())
        keys = randomKeys(n, 42);
    return keys;
}

const std::vector<uint64_t>& misses(size_t n)
{
    static std::unordered_map<size_t, std::vector<uint64_t>> cache;
    auto& keys = cache[n];
    if (keys.empty())
        keys = randomKeys(n, 4242);
    return keys;
}

struct StdMap {
    std::unordered_map<uint64_t, uint64_t> map;
    void insert(uint64_t k) { map.emplace(k, k); }
    bool find(uint64_t k) const { return map.find(k) != map.end(); }
};

struct Tab {
    adt::HashTab<TabTraits> tab;
    void insert(uint64_t k) { tab.insert(Entry{k, k}); }
    bool find(uint64_t k) const { return tab.find(k) != nullptr; }
};

struct Table {
    adt::HashTable<TableTraits, 4> table;
    void insert(uint64_t k) { table.Insert(Entry{k, k}); }
    bool find(uint64_t k) const { return table.FindKey(k) != nullptr; }
};

template <typename Map>
void BM_Insert(benchmark::State& state)
{
    const auto& keys = hits(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        Map map;
        for (uint64_t k : keys)
            map.insert(k);
        benchmark::DoNotOptimize(map);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys.size()));
}

template <typename Map>
void findAll(benchmark::State& state, const std::vector<uint64_t>& probes)
{
    const auto& keys = hits(static_cast<size_t>(state.range(0)));
    Map map;
    for (uint64_t k : keys)
        map.insert(k);
    for (auto _ : state) {
        size_t found = 0;
        for (uint64_t k : probes)
            found += map.find(k);
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(probes.size()));
}

template <typename Map>
void BM_FindHit(benchmark::State& state)
{
    findAll<Map>(state, hits(static_cast<size_t>(state.range(0))));
}

template <typename Map>
void BM_FindMiss(benchmark::State& state)
{
    findAll<Map>(state, misses(static_cast<size_t>(state.range(0))));
}

#define HASH_BENCH(fn) \
    BENCHMARK_TEMPLATE(fn, StdMap)->RangeMultiplier(32)->Range(1 << 10, 1 << 20); \
    BENCHMARK_TEMPLATE(fn, Tab)->RangeMultiplier(32)->Range(1 << 10, 1 << 20);    \
    BENCHMARK_TEMPLATE(fn, Table)->RangeMultiplier(32)->Range(1 << 10, 1 << 20)

HASH_BENCH(BM_Insert);
HASH_BENCH(BM_FindHit);
HASH_BENCH(BM_FindMiss);

} // namespace

BENCHMARK_MAIN();
