// The server connection against the test server on loopback, each figure
// beside the raw loopback figure it should be read against:
// - one small request's round trip, against a raw TCP ping-pong;
// - 10,000 small requests (window 8, batches of 16), against 10,000 raw
//   ping-pongs in a row;
// - the client's own CPU time for one full login (connect to logged in).
// The test server runs in this process on a thread of its own; the client
// steps its connection on the benchmark's thread, as the frame loop would.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

#include "adt/adt_log.h"
#include "bench_connection.h"
#include "thinclient/core/request.h"
#include "thinclient/core/request_queue.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/net/server_connection.h"

namespace {

const int PAYLOAD = 40;
const int MANY = 10000;

using bench::pump;
using bench::freshConnection;

// The test server with the demo fixtures, for the whole run.
bench::InProcessServer& server()
{
    static bench::InProcessServer instance(VURO_TESTSERVER_DEMO);
    return instance;
}

// A raw loopback peer that sends back whatever it gets.
class EchoPeer {
public:
    EchoPeer()
    {
        int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener, 1);
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        _thread = std::thread([listener] {
            int fd = ::accept(listener, nullptr, nullptr);
            ::close(listener);
            int one = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            char buf[4096];
            for (;;) {
                ssize_t n = ::recv(fd, buf, sizeof buf, 0);
                if (n <= 0 || ::send(fd, buf, size_t(n), MSG_NOSIGNAL) != n)
                    break;
            }
            ::close(fd);
        });
        _fd = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        setsockopt(_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        ::connect(_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    ~EchoPeer()
    {
        ::close(_fd);
        _thread.join();
    }
    void pingPong()
    {
        char buf[PAYLOAD] = {};
        ::send(_fd, buf, sizeof buf, MSG_NOSIGNAL);
        size_t got = 0;
        while (got < sizeof buf) {
            ssize_t n = ::recv(_fd, buf + got, sizeof buf - got, 0);
            if (n <= 0)
                return;
            got += size_t(n);
        }
    }

private:
    int _fd = -1;
    std::thread _thread;
};

bool login()
{
    return bench::logIn(server().port());
}

void BM_RawTcpPingPong(benchmark::State& state)
{
    EchoPeer peer;
    for (auto _ : state)
        peer.pingPong();
}
BENCHMARK(BM_RawTcpPingPong);

void BM_RequestRoundTrip(benchmark::State& state)
{
    freshConnection();
    if (!login()) {
        state.SkipWithError("login failed");
        return;
    }
    core::netActivityCmdOption = 2;
    for (auto _ : state) {
        core::AutoRequest request;
        request.query.requestCode = 1;
        request.query.nodeId = 100;
        request.send(nullptr, 0);
        pump([&] { return request.isComplete(); });
    }
    serverConnectionHolder.free();
}
BENCHMARK(BM_RequestRoundTrip);

void BM_RawTcp10000PingPongs(benchmark::State& state)
{
    EchoPeer peer;
    for (auto _ : state)
        for (int i = 0; i < MANY; ++i)
            peer.pingPong();
    state.SetItemsProcessed(state.iterations() * MANY);
}
BENCHMARK(BM_RawTcp10000PingPongs)->Unit(benchmark::kMillisecond);

void BM_Requests10000(benchmark::State& state)
{
    freshConnection();
    if (!login()) {
        state.SkipWithError("login failed");
        return;
    }
    // Queued, then sent by the connection's steps: batches of up to 16
    // while fewer than 8 replies are outstanding.
    core::netActivityCmdOption = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<core::AutoRequest>> requests(MANY);
        for (auto& request : requests) {
            request = std::make_unique<core::AutoRequest>();
            request->query.requestCode = 1;
            request->query.nodeId = 100;
            request->send(nullptr, 0);
        }
        pump([&] { return !core::requests_to_send.isValid() && !core::requests_to_recive.isValid(); });
    }
    state.SetItemsProcessed(state.iterations() * MANY);
    serverConnectionHolder.free();
}
BENCHMARK(BM_Requests10000)->Unit(benchmark::kMillisecond);

double threadCpuSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// All of the client's work runs on this thread: its CPU time is the
// client's, the server thread's is left out.
void BM_LoginClientCpu(benchmark::State& state)
{
    for (auto _ : state) {
        freshConnection();
        double start = threadCpuSeconds();
        bool ok = login();
        state.SetIterationTime(threadCpuSeconds() - start);
        if (!ok) {
            state.SkipWithError("login failed");
            break;
        }
    }
    serverConnectionHolder.free();
}
BENCHMARK(BM_LoginClientCpu)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
