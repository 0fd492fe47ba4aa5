// Loading 10,000 node records from the test server over loopback TCP:
// - batched: one children request of the metadata tree, whose reply holds
//   all 10,000 records, read into the tree's nodes and the global node
//   information cache;
// - against 10,000 node information requests, each sent when the previous
//   reply has come (single round trips), through a node information cache;
// - and, for reference, the same 10,000 requests queued at once, which the
//   connection sends in its own batches.
// The test server runs in this process on a thread of its own, over a
// fixture folder written at start; the client steps its connection on the
// benchmark's thread, as the frame loop would.

#include <benchmark/benchmark.h>

#include <string>

#include "bench_connection.h"
#include "thinclient/core/core_node.h"
#include "thinclient/core/mtd_node.h"
#include "thinclient/core/mtd_node_cache.h"

namespace {

constexpr int kNodes = 10000;
constexpr double kFolderId = 1;
constexpr double kFirstId = 10001;

using bench::f64;
using bench::i32;
using bench::item;
using bench::pump;

// A record as the demo's: id, type, parent, name, description, a date.
std::string record(double id, int32_t type, double parent, const std::string& name)
{
    return item(1, f64(id)) + item(2, i32(type)) + item(3, f64(parent)) + item(4, name) +
           item(12, "Description of " + name) + item(47, f64(45658.5));
}

// A fixture folder with one folder of 10,000 forms under the root.
const bench::FixtureDir& fixtures()
{
    static const bench::FixtureDir d("vuro-tree-bench");
    static const bool written = [] {
        d.write("users.txt", "[admin]\nid = 1001\nhash = sha256\npassword = admin\nsalt = 0123456789ABCDEF\n");
        d.write("nodes/0.info", item(1, f64(0)) + item(2, i32(0)) + item(4, "Root"));
        d.write("nodes/1.info", record(kFolderId, 0, 0, "Forms"));
        for (int i = 0; i < kNodes; ++i) {
            const double id = kFirstId + i;
            d.write("nodes/" + std::to_string(int(id)) + ".info", record(id, 11, kFolderId, "Form " + std::to_string(i)));
        }
        return true;
    }();
    (void)written;
    return d;
}

bench::InProcessServer& server()
{
    static bench::InProcessServer instance(fixtures().path());
    return instance;
}

bool loggedIn()
{
    bench::freshConnection();
    return bench::logIn(server().port());
}

void BM_TreeChildren10000Batched(benchmark::State& state)
{
    if (!loggedIn()) {
        state.SkipWithError("login failed");
        return;
    }
    for (auto _ : state) {
        core::MetadataNode folder(serverConnection);
        folder.id = kFolderId;
        folder.reloadChildren();
        pump([&] { return (folder.state & core::MetadataNode::childrenKnown) != 0; });
        if (folder.children.count() != size_t(kNodes)) {
            state.SkipWithError("children missing");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kNodes);
    serverConnectionHolder.free();
}
BENCHMARK(BM_TreeChildren10000Batched)->Unit(benchmark::kMillisecond);

void BM_NodeInfo10000SingleRoundTrips(benchmark::State& state)
{
    if (!loggedIn()) {
        state.SkipWithError("login failed");
        return;
    }
    for (auto _ : state) {
        core::NodeInfoCache cache;
        core::NodeInfo info;
        for (int i = 0; i < kNodes; ++i) {
            const double id = kFirstId + i;
            cache.getNodeInfo(serverConnection, id, info);
            pump([&] { return cache.isNodeInfoLoaded(id); });
        }
        if (cache.getNodeInfo(kFirstId + kNodes - 1, info) != core::NodeCacheReady) {
            state.SkipWithError("record missing");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kNodes);
    serverConnectionHolder.free();
}
BENCHMARK(BM_NodeInfo10000SingleRoundTrips)->Unit(benchmark::kMillisecond);

void BM_NodeInfo10000QueuedAtOnce(benchmark::State& state)
{
    if (!loggedIn()) {
        state.SkipWithError("login failed");
        return;
    }
    for (auto _ : state) {
        core::NodeInfoCache cache;
        core::NodeInfo info;
        for (int i = 0; i < kNodes; ++i)
            cache.getNodeInfo(serverConnection, kFirstId + i, info);
        pump([&] { return cache.requestTasks().count() == 0; });
        if (cache.getNodeInfo(kFirstId + kNodes - 1, info) != core::NodeCacheReady) {
            state.SkipWithError("record missing");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kNodes);
    serverConnectionHolder.free();
}
BENCHMARK(BM_NodeInfo10000QueuedAtOnce)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
