#include "adt/adt_system.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "adt/adt_exception.h"
#include "adt/adt_string.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"

namespace {

using ::testing::StartsWith;

const char kNoSuchFile[] = "Нет такого файла или каталога";

template <typename F>
std::string lastErrorText(F f, uint32_t* code = nullptr)
{
    try {
        f();
    } catch (const adt::LastError& e) {
        if (code)
            *code = e.ErrorCode();
        return e.what();
    }
    ADD_FAILURE() << "no LastError";
    return {};
}

TEST(ThrowLastErrorFmt, FormatsAndTakesTheCurrentErrorNumber)
{
    uint32_t code = 0;
    errno = EACCES;
    EXPECT_EQ(lastErrorText([] { adt::ThrowLastErrorFmt("open(%s) #%d", "x.txt", 5); }, &code),
              std::string("open(x.txt) #5 => ") + strerror(EACCES));
    EXPECT_EQ(code, static_cast<uint32_t>(EACCES));

    errno = ENOENT;
    EXPECT_EQ(lastErrorText([] { adt::ThrowLastErrorFmt("plain"); }, &code), std::string("plain => ") + kNoSuchFile);
    EXPECT_EQ(code, 2u);
}

TEST(ThrowLastErrorFmt, CutsTheTextAt1023Characters)
{
    const std::string longName(3000, 'n');
    errno = ENOENT;
    const std::string text = lastErrorText([&] { adt::ThrowLastErrorFmt("%s", longName.c_str()); });
    EXPECT_EQ(text, longName.substr(0, 1023) + " => " + kNoSuchFile);
}

TEST(ExeFileName, IsTheTargetOfProcSelfExe)
{
    const std::string expected = std::filesystem::read_symlink("/proc/self/exe").string();
    char buffer[4096];
    adt::GetExeFileName(buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer), expected);

    char small[6];
    adt::GetExeFileName(small, sizeof small);
    EXPECT_EQ(std::string(small), expected.substr(0, 5));

    adt::LongString s;
    adt::getExeFileName(s);
    EXPECT_EQ(std::string(s.c_str()), expected);
}

TEST(Processors, CountsTheOnlineProcessors)
{
    EXPECT_EQ(adt::GetNumberOfProcessors(), sysconf(_SC_NPROCESSORS_ONLN));
    EXPECT_GE(adt::GetNumberOfProcessors(), 1);
}

class StatisticsTest : public vuro_test::TempDirTest {};

TEST_F(StatisticsTest, MemInfoAddsFreeAndCachedInBytes)
{
    const std::string path = _dir.write("meminfo",
                                        "MemTotal:        1000 kB\n"
                                        "MemFree:          200 kB\n"
                                        "MemAvailable:     900 kB\n"
                                        "Buffers:           50 kB\n"
                                        "Cached:           300 kB\n"
                                        "SwapCached:         7 kB\n");
    uint64_t total = 0, available = 0;
    adt::detail::ReadMemInfo(path.c_str(), total, available);
    EXPECT_EQ(total, 1024000u);
    EXPECT_EQ(available, 512000u);
}

TEST_F(StatisticsTest, MemInfoSaturatesHugeValues)
{
    const std::string path = _dir.write("meminfo",
                                        "MemTotal: 18014398509481983 kB\n"
                                        "MemFree: 18014398509481982 kB\n"
                                        "Cached: 0 kB\n");
    uint64_t total = 0, available = 0;
    adt::detail::ReadMemInfo(path.c_str(), total, available);
    EXPECT_EQ(total, 18446744073709551615ull);
    EXPECT_EQ(available, 18446744073709549568ull);

    EXPECT_EQ(lastErrorText([&] { adt::detail::ReadMemInfo(file("missing").c_str(), total, available); }),
              std::string("open => ") + kNoSuchFile);
}

TEST(MemoryStatus, MatchesTheSystemsTotal)
{
    std::ifstream in("/proc/meminfo");
    std::string key;
    unsigned long long kb = 0;
    in >> key >> kb;
    ASSERT_EQ(key, "MemTotal:");
    uint64_t total = 0, available = 0;
    adt::GetGlobalPhysicalMemoryStatus(total, available);
    EXPECT_EQ(total, kb * 1024);
    EXPECT_GT(available, 0u);
    EXPECT_LE(available, total);
}

TEST_F(StatisticsTest, SystemTimesInDays)
{
    const std::string path = _dir.write("stat", "cpu  100 200 300 400 5 6 7 0 0 0\ncpu0 1 2 3 4\n");
    const double ticksPerDay = static_cast<double>(sysconf(_SC_CLK_TCK)) * 86400;
    double idle = -1, total = -1;
    adt::detail::ReadSystemTimes(path.c_str(), &idle, &total);
    EXPECT_DOUBLE_EQ(idle, 400 / ticksPerDay);
    EXPECT_DOUBLE_EQ(total, 1000 / ticksPerDay);

    adt::detail::ReadSystemTimes(path.c_str(), nullptr, &total);
    adt::detail::ReadSystemTimes(path.c_str(), &idle, nullptr);
    EXPECT_DOUBLE_EQ(idle, 400 / ticksPerDay);

    EXPECT_EQ(lastErrorText([&] { adt::detail::ReadSystemTimes(file("missing").c_str(), &idle, &total); }),
              std::string("open => ") + kNoSuchFile);

    adt::GetSystemTimes(&idle, &total);
    EXPECT_GT(total, 0.0);
    EXPECT_LE(idle, total);
}

class ProcessStateTest : public vuro_test::TempDirTest {
protected:
    // A /proc of our own: machine stat with the boot time and one process.
    void writeProcess(const std::string& statLine, const char* status)
    {
        _dir.write("stat", "cpu  1 2 3 4\nbtime 1700000000\nprocesses 5\n");
        _dir.write("4242/stat", statLine);
        if (status)
            _dir.write("4242/status", status);
    }
    // Fields after the name: state, then 2 .. 19 as given, start time at 22, resident pages at 24.
    static std::string statLine(const std::string& name, const std::string& tail)
    {
        return "4242 (" + name + ") S 1 4242 4242 0 -1 4194560 100 0 0 0 7 3 0 0 20 0 1 0 " + tail + "\n";
    }
};

TEST_F(ProcessStateTest, ReadsResidentSwapAndStart)
{
    vuro_test::FakeClock clock;
    // Started 3600 s (360000 ticks at 100 per second) after boot.
    const long hz = sysconf(_SC_CLK_TCK);
    writeProcess(statLine("my (odd) name", std::to_string(3600 * hz) + " 123456789 250 18446744073709551615 1 2"),
                 "Name:\tx\nVmRSS:\t  1000 kB\nVmSwap:\t      12 kB\nThreads: 1\n");
    adt::ProcessState state;
    ASSERT_TRUE(adt::detail::ReadProcessState(dir().c_str(), 4242, state));
    EXPECT_EQ(state.residentBytes, 250u * static_cast<uint64_t>(sysconf(_SC_PAGESIZE)));
    EXPECT_EQ(state.swapBytes, 12288u);
    // 1700003600 is 2023-11-14 23:13:20 UTC; day 45244.
    EXPECT_NEAR(static_cast<double>(state.startTime), 45244 + 83600.0 / 86400, 1e-9);
}

TEST_F(ProcessStateTest, HugeSwapIsCapped)
{
    writeProcess(statLine("x", "0 1 2"), "VmSwap:\t9007199254740992 kB\n");
    adt::ProcessState state;
    ASSERT_TRUE(adt::detail::ReadProcessState(dir().c_str(), 4242, state));
    EXPECT_EQ(state.swapBytes, 9223372036854775807ull);

    writeProcess(statLine("x", "0 1 2"), "VmSwap:\t9007199254740991 kB\n");
    ASSERT_TRUE(adt::detail::ReadProcessState(dir().c_str(), 4242, state));
    EXPECT_EQ(state.swapBytes, 9007199254740991ull * 1024);
}

TEST_F(ProcessStateTest, WhatIsMissing)
{
    adt::ProcessState state;
    EXPECT_FALSE(adt::detail::ReadProcessState(dir().c_str(), 4242, state));

    // Too few fields.
    writeProcess("4242 (x) S 1 2 3 4 5 6 7 8 9 10 11 12\n", "VmSwap: 1 kB\n");
    EXPECT_FALSE(adt::detail::ReadProcessState(dir().c_str(), 4242, state));

    // No VmSwap line (a kernel thread).
    writeProcess(statLine("x", "0 1 2"), "Name:\tkthreadd\n");
    EXPECT_FALSE(adt::detail::ReadProcessState(dir().c_str(), 4242, state));

    // No status file: the rest is still read.
    std::filesystem::remove(file("4242/status"));
    state.swapBytes = 77;
    ASSERT_TRUE(adt::detail::ReadProcessState(dir().c_str(), 4242, state));
    EXPECT_EQ(state.swapBytes, 77u);
    EXPECT_EQ(state.residentBytes, 2u * static_cast<uint64_t>(sysconf(_SC_PAGESIZE)));
}

TEST(ProcessState, OfThisProcess)
{
    adt::ProcessState state;
    ASSERT_TRUE(adt::GetProcessState(getpid(), state));
    EXPECT_GT(state.residentBytes, 0u);
    EXPECT_GT(static_cast<double>(state.startTime), 40000.0);
}

// Runs f in a child process, so that closing descriptors can't disturb the
// test runner; the child's exit code is f's result.
template <typename F>
int inChild(F f)
{
    pid_t pid = fork();
    if (pid == 0)
        _exit(f());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

bool isOpen(int fd) { return fcntl(fd, F_GETFD) != -1; }

TEST(Descriptors, CloseFromClosesEverythingFromTheGivenOne)
{
    EXPECT_EQ(inChild([] {
                  int a = open("/dev/null", O_RDONLY);
                  int b = dup2(a, 40);
                  int c = dup2(a, 700);
                  if (a < 3 || b != 40 || c != 700)
                      return 1;
                  adt::CloseFrom(40);
                  if (!isOpen(a) || isOpen(b) || isOpen(c))
                      return 2;
                  adt::CloseFrom(3);
                  if (isOpen(a) || !isOpen(0) || !isOpen(1) || !isOpen(2))
                      return 3;
                  return 0;
              }),
              0);
}

TEST(Descriptors, CloseAllButKeepsTheSet)
{
    EXPECT_EQ(inChild([] {
                  int a = open("/dev/null", O_RDONLY);
                  int b = dup2(a, 30);
                  int c = dup2(a, 31);
                  int d = dup2(a, 2000);
                  fd_set keep;
                  FD_ZERO(&keep);
                  FD_SET(0, &keep);
                  FD_SET(1, &keep);
                  FD_SET(2, &keep);
                  FD_SET(30, &keep);
                  adt::CloseAllBut(keep);
                  if (!isOpen(0) || !isOpen(1) || !isOpen(2) || !isOpen(b))
                      return 1;
                  if (isOpen(a) || isOpen(c) || isOpen(d))
                      return 2;
                  return 0;
              }),
              0);
}

TEST(Clock64, FollowsTheMonotonicClockAndCanBeReplaced)
{
    vuro_test::FakeClock clock;
    EXPECT_EQ(adt::Clock64(), 1000000u);
    clock.advance(250);
    EXPECT_EQ(adt::Clock64(), 1000250u);

    adt::Clock64Proc previous = adt::Clock64;
    adt::Clock64 = [] { return uint64_t{42}; };
    EXPECT_EQ(adt::Clock64(), 42u);
    adt::Clock64 = previous;
    EXPECT_EQ(adt::Clock64(), 1000250u);
}

class DetachedProcessTest : public vuro_test::TempDirTest {};

// Starts a real (harmless) program: the shell reports what it received
// through a FIFO, and the test reads it, without waiting on a timer.
TEST_F(DetachedProcessTest, ArgumentsArriveUntouchedWithNullStreamsAndNoLeakedDescriptors)
{
    const std::string fifo = file("report");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Not close-on-exec: it must be closed by the starter itself.
    int leaked = open("/dev/null", O_RDONLY);
    ASSERT_GE(leaked, 3);
    const std::string leakedText = std::to_string(leaked);

    const char* script =
        "in=$(readlink /proc/$$/fd/0); out=$(readlink /proc/$$/fd/1);"
        "if [ -e /proc/$$/fd/$2 ]; then l=leaked; else l=closed; fi;"
        "f=$1; shift 2; printf '%s\\n' \"$@\" \"$in\" \"$out\" \"$l\" > \"$f\"";
    const char* argv[] = {"/bin/sh", "-c", script, "sh", fifo.c_str(), leakedText.c_str(),
                          "two words", "it's \"$HOME\" `id`", nullptr};
    adt::StartDetachedProcess(argv);
    close(leaked);

    auto report = std::async(std::launch::async, [&] { return vuro_test::TempDir::read(fifo); });
    if (report.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        // Release the reader before failing.
        close(open(fifo.c_str(), O_WRONLY | O_NONBLOCK));
        FAIL() << "the started program did not report";
    }
    EXPECT_EQ(report.get(), "two words\nit's \"$HOME\" `id`\n/dev/null\n/dev/null\nclosed\n");
}

TEST(DetachedStarter, CanBeReplacedAndPutBack)
{
    static int calls;
    calls = 0;
    adt::DetachedStarter counting = [](const char* const*) { ++calls; };
    adt::DetachedStarter previous = adt::SetDetachedStarter(counting);
    EXPECT_EQ(previous, &adt::StartDetachedProcess);
    const char* argv[] = {"/bin/true", nullptr};
    adt::StartDetached(argv);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(adt::SetDetachedStarter(nullptr), counting);
    EXPECT_EQ(adt::SetDetachedStarter(nullptr), &adt::StartDetachedProcess);
}

} // namespace
