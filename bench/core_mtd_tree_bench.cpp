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

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "adt/adt_date.h"
#include "adt/adt_log.h"
#include "testserver/server.h"
#include "thinclient/core/connection_params.h"
#include "thinclient/core/connection_services.h"
#include "thinclient/core/core_node.h"
#include "thinclient/core/mtd_node.h"
#include "thinclient/core/mtd_node_cache.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/net/server_connection.h"

namespace {

constexpr int kNodes = 10000;
constexpr double kFolderId = 1;
constexpr double kFirstId = 10001;

void quietLog(adt::LogLevel, const char*) {}

std::string item(uint8_t tag, const std::string& payload)
{
    return std::string(1, char(tag)) + char(payload.size()) + payload;
}

std::string f64(double v)
{
    std::string out(8, '\0');
    std::memcpy(out.data(), &v, 8);
    return out;
}

std::string i32(int32_t v)
{
    std::string out(4, '\0');
    std::memcpy(out.data(), &v, 4);
    return out;
}

// A record as the demo's: id, type, parent, name, description, a date.
std::string record(double id, int32_t type, double parent, const std::string& name)
{
    return item(1, f64(id)) + item(2, i32(type)) + item(3, f64(parent)) + item(4, name) +
           item(12, "Description of " + name) + item(47, f64(45658.5));
}

// A fixture folder with one folder of 10,000 forms under the root.
class Fixtures {
public:
    Fixtures()
    {
        char pattern[] = "/tmp/vuro-tree-bench-XXXXXX";
        if (!mkdtemp(pattern))
            throw std::runtime_error("mkdtemp failed");
        dir = pattern;
        std::filesystem::create_directories(dir + "/nodes");
        write("users.txt", "[admin]\nid = 1001\nhash = sha256\npassword = admin\nsalt = 0123456789ABCDEF\n");
        write("nodes/0.info", item(1, f64(0)) + item(2, i32(0)) + item(4, "Root"));
        write("nodes/1.info", record(kFolderId, 0, 0, "Forms"));
        for (int i = 0; i < kNodes; ++i) {
            const double id = kFirstId + i;
            write("nodes/" + std::to_string(int(id)) + ".info", record(id, 11, kFolderId, "Form " + std::to_string(i)));
        }
    }
    ~Fixtures() { std::filesystem::remove_all(dir); }

    std::string dir;

private:
    void write(const std::string& name, const std::string& bytes)
    {
        std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
    }
};

class InProcessServer {
public:
    InProcessServer()
    {
        testserver::ServerOptions options;
        options.fixturesDir = _fixtures.dir;
        _server = std::make_unique<testserver::Server>(options);
        _server->listen();
        _thread = std::thread([this] { _server->run(); });
    }
    ~InProcessServer()
    {
        _server->stop();
        _thread.join();
    }
    uint16_t port() const { return _server->port(); }

private:
    Fixtures _fixtures;
    std::unique_ptr<testserver::Server> _server;
    std::thread _thread;
};

InProcessServer& server()
{
    static InProcessServer instance;
    return instance;
}

void frame()
{
    core::frameTick = static_cast<uint32_t>(adt::Clock());
    ++core::globalFrameNo;
    serverConnection->iterate();
}

template <class Done>
bool pump(Done done)
{
    for (int i = 0; i < 10000000; ++i) {
        if (done())
            return true;
        frame();
        if (done())
            return true;
        if (serverConnection->getConnectionState() == CS_CONNECTED)
            serverConnection->_stream.WaitForRead(1);
    }
    return false;
}

bool loggedIn()
{
    adt::SetLogWriter(quietLog);
    serverConnectionHolder.free();
    resetServerConnectionGlobals();
    core::resetServerConnectionServices();
    core::nagleOffCmdOption = true;
    serverConnectionHolder = new ServerConnection;
    serverConnection->start();
    const std::string address = "127.0.0.1:" + std::to_string(server().port());
    core::ConnectionParams params;
    params.server = address.c_str();
    params.database = "demo";
    params.user = "admin";
    params.password = "admin";
    serverConnection->connect(&params);
    return pump([] { return serverConnection->getConnectionState() == CS_CONNECTED ||
                            serverConnection->getConnectionState() == CS_ERROR; }) &&
           serverConnection->getConnectionState() == CS_CONNECTED;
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
