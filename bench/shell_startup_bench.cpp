// The client program's start: from exec to the first frame on the screen
// and to a logged-in connection against the test server, each against a
// minimal SDL2 + GLES2 program that opens a window and presents one frame;
// and the CPU the idle frame loop uses. Run under an X server
// (xvfb-run -a -s '-screen 0 1280x1024x24').
#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "bench_connection.h"

namespace {

using Clock = std::chrono::steady_clock;

pid_t spawn(const std::string& home, const std::vector<std::string>& args)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("SDL_VIDEODRIVER", "x11", 1);
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

void stop(pid_t pid)
{
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
}

// Whether the screen's centre shows the light background both programs paint.
bool centreIsLight(Display* display)
{
    const Window root = DefaultRootWindow(display);
    XWindowAttributes a;
    XGetWindowAttributes(display, root, &a);
    XImage* image = XGetImage(display, root, a.width / 2, a.height / 2, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return false;
    const unsigned long p = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return (p & 0xFFFFFF) == 0xFEFEFE;
}

std::string readAll(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

struct Home {
    Home()
    {
        char pattern[] = "/tmp/vuro-startup-bench-XXXXXX";
        path = ::mkdtemp(pattern);
    }
    ~Home() { std::system(("rm -rf '" + path + "'").c_str()); }
    std::string log() const { return readAll(path + "/.cache/vuro-client/vuro-client.log"); }
    std::string path;
};

std::vector<std::string> clientArgs(uint16_t port)
{
    return {VURO_CLIENT_EXE, "-s127.0.0.1:" + std::to_string(port), "-ndemo", "-uadmin", "-xadmin"};
}

// Seconds from exec until the check passes; negative when it never did.
template <class Check>
double timeUntil(const std::vector<std::string>& args, const Home& home, Check check)
{
    const auto start = Clock::now();
    const pid_t pid = spawn(home.path, args);
    double seconds = -1;
    while (Clock::now() - start < std::chrono::seconds(30)) {
        if (check()) {
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    stop(pid);
    return seconds;
}

void runStartup(benchmark::State& state, const std::vector<std::string>& args, bool untilLogin)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        state.SkipWithError("no X display: run under xvfb-run");
        return;
    }
    for (auto _ : state) {
        Home home;
        const double s = untilLogin
                             ? timeUntil(args, home, [&] { return home.log().find("connectToServer: client v") != std::string::npos; })
                             : timeUntil(args, home, [&] { return centreIsLight(display); });
        if (s < 0) {
            state.SkipWithError("the program did not get there");
            break;
        }
        state.SetIterationTime(s);
        // The screen goes dark again before the next start.
        while (centreIsLight(display))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    XCloseDisplay(display);
}

void BM_MinimalWindowFirstFrame(benchmark::State& state)
{
    runStartup(state, {VURO_MINIMAL_WINDOW_EXE}, false);
}
BENCHMARK(BM_MinimalWindowFirstFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_ClientFirstFrame(benchmark::State& state)
{
    bench::InProcessServer server(VURO_TESTSERVER_DEMO);
    runStartup(state, clientArgs(server.port()), false);
}
BENCHMARK(BM_ClientFirstFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_ClientLoggedIn(benchmark::State& state)
{
    bench::InProcessServer server(VURO_TESTSERVER_DEMO);
    runStartup(state, clientArgs(server.port()), true);
}
BENCHMARK(BM_ClientLoggedIn)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// The CPU time of a process, in seconds: the nanoseconds on a CPU of all its
// threads from the scheduler's statistics, since an idle program's time is
// far below the clock ticks of the process's own statistics.
double cpuSeconds(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    uint64_t ns = 0;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::istringstream fields(readAll(task.path().string() + "/schedstat"));
        uint64_t onCpu = 0;
        if (fields >> onCpu)
            ns += onCpu;
    }
    return double(ns) / 1e9;
}

// The logged-in client left alone for 10 s: its CPU time as a share of one
// core, beside the minimal SDL2 + GLES2 program waiting for events over the
// same 10 s, which is what resting costs at the least.
void BM_IdleFrameLoopCpu(benchmark::State& state)
{
    bench::InProcessServer server(VURO_TESTSERVER_DEMO);
    for (auto _ : state) {
        Home home;
        Home minimalHome;
        const pid_t pid = spawn(home.path, clientArgs(server.port()));
        const pid_t minimal = spawn(minimalHome.path, {VURO_MINIMAL_WINDOW_EXE});
        const auto start = Clock::now();
        while (home.log().find("connectToServer: client v") == std::string::npos &&
               Clock::now() - start < std::chrono::seconds(30))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const double before = cpuSeconds(pid);
        const double minimalBefore = cpuSeconds(minimal);
        const auto t0 = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(10));
        const double used = cpuSeconds(pid) - before;
        const double minimalUsed = cpuSeconds(minimal) - minimalBefore;
        const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        stop(pid);
        stop(minimal);
        state.SetIterationTime(wall);
        state.counters["core_share_percent"] = 100.0 * used / wall;
        state.counters["minimal_core_share_percent"] = 100.0 * minimalUsed / wall;
        // A program that never wakes has no ratio.
        if (minimalUsed > 0)
            state.counters["ratio_to_minimal"] = used / minimalUsed;
    }
}
BENCHMARK(BM_IdleFrameLoopCpu)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
