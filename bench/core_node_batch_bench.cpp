// Loading 10,000 node records from the test server on loopback: asked in
// advance through the content caches' per-frame batch (one request, answered
// a chunk per record), against 10,000 node information requests of their own
// (pipelined by the connection as it always does). The batch must win by a
// wide margin. The test server runs in this process on a thread of its own,
// over a fixture folder of 10,000 nodes made for the run.

#include <benchmark/benchmark.h>

#include <string>

#include "bench_connection.h"
#include "thinclient/core/core_node.h"
#include "thinclient/core/mtd_node_cache.h"
#include "thinclient/core/mtd_node_content_cache.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/net/server_connection.h"

namespace {

const int MANY = 10000;
const double FIRST_ID = 100000;

using bench::f64;
using bench::i32;
using bench::item;
using bench::pump;

// The demo's users and settings, a root and MANY nodes under it.
const bench::FixtureDir& fixtures()
{
    static const bench::FixtureDir d("vuro-batch-bench");
    static const bool written = [] {
        d.copy(std::string(VURO_TESTSERVER_DEMO) + "/users.txt", "users.txt");
        d.copy(std::string(VURO_TESTSERVER_DEMO) + "/server.txt", "server.txt");
        d.write("nodes/0.info", item(1, f64(0)) + item(2, i32(0)) + item(4, "Root"));
        for (int i = 0; i < MANY; ++i) {
            const double id = FIRST_ID + i;
            d.write("nodes/" + std::to_string(int(id)) + ".info",
                    item(1, f64(id)) + item(2, i32(11)) + item(3, f64(0)) + item(4, "Node " + std::to_string(i)));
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

// Frames of the shell's loop also flush the content caches' batch, three
// times as the loop does.
bool loggedIn()
{
    bench::afterFrame = [] {
        for (int i = 0; i < 3; ++i)
            core::NodeContentCache::flush(0);
    };
    bench::freshConnection();
    core::netActivityCmdOption = 0;
    return bench::logIn(server().port());
}

void BM_NodeInfos10000Batched(benchmark::State& state)
{
    if (!loggedIn()) {
        state.SkipWithError("login failed");
        return;
    }
    for (auto _ : state) {
        // Asked in advance as a frame's readers do; the records land in the
        // global node information cache.
        for (int i = 0; i < MANY; ++i)
            core::globalRuntimeContentCache.cacheNodeInfo(FIRST_ID + i);
        if (!pump([] { return !core::NodeContentCache::loading() && !core::NodeContentCache::_batchRequest; })) {
            state.SkipWithError("the batch was not answered");
            break;
        }
    }
    if (!core::globalNodeInfoCache.isNodeInfoLoaded(FIRST_ID + MANY - 1))
        state.SkipWithError("the records did not arrive");
    state.SetItemsProcessed(state.iterations() * MANY);
    serverConnectionHolder.free();
}
BENCHMARK(BM_NodeInfos10000Batched)->Unit(benchmark::kMillisecond);

void BM_NodeInfos10000SingleRequests(benchmark::State& state)
{
    if (!loggedIn()) {
        state.SkipWithError("login failed");
        return;
    }
    for (auto _ : state) {
        core::NodeInfoCache cache;
        core::NodeInfo info;
        for (int i = 0; i < MANY; ++i)
            cache.getNodeInfo(FIRST_ID + i, info);
        if (!pump([&] { return cache.requestTasks().count() == 0; })) {
            state.SkipWithError("the requests were not answered");
            break;
        }
        if (!cache.isNodeInfoLoaded(FIRST_ID + MANY - 1))
            state.SkipWithError("the records did not arrive");
    }
    state.SetItemsProcessed(state.iterations() * MANY);
    serverConnectionHolder.free();
}
BENCHMARK(BM_NodeInfos10000SingleRequests)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
