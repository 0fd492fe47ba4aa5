// Loading 10,000 node records from the test server on loopback: asked in
// advance through the content caches' per-frame batch (one request, answered
// a chunk per record), against 10,000 node information requests of their own
// (pipelined by the connection as it always does). The batch must win by a
// wide margin. The test server runs in this process on a thread of its own,
// over a fixture folder of 10,000 nodes made for the run.

#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "adt/adt_date.h"
#include "adt/adt_log.h"
#include "common/session_data.h"
#include "testserver/server.h"
#include "thinclient/core/connection_params.h"
#include "thinclient/core/connection_services.h"
#include "thinclient/core/core_node.h"
#include "thinclient/core/mtd_node_cache.h"
#include "thinclient/core/mtd_node_content_cache.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/net/server_connection.h"

namespace {

const int MANY = 10000;
const double FIRST_ID = 100000;

void quietLog(adt::LogLevel, const char*) {}

std::string item(uint8_t tag, const std::string& payload)
{
    return std::string(1, char(tag)) + char(payload.size()) + payload;
}

template <class T>
std::string raw(T value)
{
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// The demo's users and settings, a root and MANY nodes under it.
class Fixtures {
public:
    Fixtures()
    {
        namespace fs = std::filesystem;
        char pattern[] = "/tmp/vuro-batch-bench-XXXXXX";
        _dir = mkdtemp(pattern);
        fs::copy_file(std::string(VURO_TESTSERVER_DEMO) + "/users.txt", _dir + "/users.txt");
        fs::copy_file(std::string(VURO_TESTSERVER_DEMO) + "/server.txt", _dir + "/server.txt");
        fs::create_directory(_dir + "/nodes");
        writeFile(_dir + "/nodes/0.info", item(1, raw(0.0)) + item(2, raw(int32_t(0))) + item(4, "Root"));
        for (int i = 0; i < MANY; ++i) {
            const double id = FIRST_ID + i;
            const std::string record = item(1, raw(id)) + item(2, raw(int32_t(11))) + item(3, raw(0.0)) +
                                       item(4, "Node " + std::to_string(i));
            writeFile(_dir + "/nodes/" + std::to_string(int(id)) + ".info", record);
        }
    }
    ~Fixtures() { std::filesystem::remove_all(_dir); }
    const std::string& dir() const { return _dir; }

private:
    std::string _dir;
};

class InProcessServer {
public:
    InProcessServer()
    {
        testserver::ServerOptions options;
        options.fixturesDir = _fixtures.dir();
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

// One frame of the shell's loop as far as these caches are concerned: the
// connection's step and the three flushes of the batch.
void frame()
{
    core::frameTick = static_cast<uint32_t>(adt::Clock());
    ++core::globalFrameNo;
    serverConnection->iterate();
    for (int i = 0; i < 3; ++i)
        core::NodeContentCache::flush(0);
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
    core::netActivityCmdOption = 0;
    serverConnectionHolder = new ServerConnection;
    serverConnection->start();
    std::string serverText = "127.0.0.1:" + std::to_string(server().port());
    core::ConnectionParams params;
    params.server = serverText.c_str();
    params.database = "demo";
    params.user = "admin";
    params.password = "admin";
    serverConnection->connect(&params);
    return pump([] { return serverConnection->getConnectionState() == CS_CONNECTED ||
                            serverConnection->getConnectionState() == CS_ERROR; }) &&
           serverConnection->getConnectionState() == CS_CONNECTED;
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
