#include "adt/adt_system.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "adt/adt_exception.h"
#include "adt/adt_string.h"

namespace adt {

void ThrowLastErrorFmt(const char* format, ...)
{
    // Formatting may itself touch errno.
    const int err = errno;
    char text[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    throw LastError(static_cast<uint32_t>(err), text);
}

void GetExeFileName(char* buffer, size_t size)
{
    ADT_ASSERT(buffer && size > 0);
    if (!buffer || size == 0)
        return;
    ssize_t n = readlink("/proc/self/exe", buffer, size - 1);
    if (n < 0)
        ThrowLastErrorFmt("readlink(\"/proc/self/exe\", buff, size - 1)");
    buffer[n] = '\0';
}

void getExeFileName(LongString& out)
{
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n < 0)
        ThrowLastErrorFmt("readlink(\"/proc/self/exe\", path, buf.SizeS())");
    out.Assign(path, static_cast<int>(n));
}

int GetNumberOfProcessors()
{
    long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n < 1 ? 1 : static_cast<int>(n);
}

namespace {

// Kilobytes as bytes, saturating where the product would no longer fit.
uint64_t kilobytesToBytes(unsigned long long kb)
{
    if (kb >= (1ULL << 54) - 1)
        return UINT64_MAX;
    return static_cast<uint64_t>(kb) * 1024;
}

bool startsWith(const char* line, const char* prefix)
{
    return strncmp(line, prefix, strlen(prefix)) == 0;
}

// Reads at most capacity - 1 bytes of a small system file; -1 when it cannot be opened.
ssize_t readSmallFile(const char* path, char* buffer, size_t capacity)
{
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    size_t used = 0;
    while (used < capacity - 1) {
        ssize_t n = read(fd, buffer + used, capacity - 1 - used);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        used += static_cast<size_t>(n);
    }
    close(fd);
    buffer[used] = '\0';
    return static_cast<ssize_t>(used);
}

long clockTicksPerSecond()
{
    static const long ticks = [] {
        long t = sysconf(_SC_CLK_TCK);
        return t > 0 ? t : 100L;
    }();
    return ticks;
}

// Boot time in Unix seconds from the "btime" line of the machine's stat file.
bool readBootTime(const char* procRoot, long long& bootSeconds)
{
    char path[4096];
    snprintf(path, sizeof path, "%s/stat", procRoot);
    FILE* f = fopen(path, "re");
    if (!f)
        return false;
    char line[1024];
    bool found = false;
    while (!found && fgets(line, sizeof line, f))
        found = sscanf(line, "btime %lld", &bootSeconds) == 1;
    fclose(f);
    return found;
}

int descriptorLimit()
{
    struct rlimit rl;
    if (getrlimit(RLIMIT_NOFILE, &rl) != 0 || rl.rlim_cur == RLIM_INFINITY || rl.rlim_cur > INT_MAX)
        return 1 << 20;
    return static_cast<int>(rl.rlim_cur);
}

constexpr unsigned kAllAbove = ~0U;

// Closes the descriptors first .. last; kAllAbove closes every higher one.
void closeRange(unsigned first, unsigned last)
{
    if (last < first)
        return;
    if (close_range(first, last, 0) == 0)
        return;
    // Kernels before 5.9: one descriptor at a time up to the limit.
    unsigned end = last == kAllAbove ? static_cast<unsigned>(descriptorLimit() - 1) : last;
    for (unsigned fd = first; fd <= end; ++fd)
        close(static_cast<int>(fd));
}

} // namespace

namespace detail {

void ReadMemInfo(const char* path, uint64_t& total, uint64_t& available)
{
    FILE* f = fopen(path, "re");
    if (!f)
        ThrowLastErrorFmt("open");
    unsigned long long memTotal = 0, memFree = 0, cached = 0, value = 0;
    char line[256];
    while (fgets(line, sizeof line, f)) {
        const char* colon = strchr(line, ':');
        if (!colon || sscanf(colon + 1, "%llu", &value) != 1)
            continue;
        if (startsWith(line, "MemTotal:"))
            memTotal = value;
        else if (startsWith(line, "MemFree:"))
            memFree = value;
        else if (startsWith(line, "Cached:"))
            cached = value;
    }
    fclose(f);
    total = kilobytesToBytes(memTotal);
    unsigned long long sum = memFree + cached;
    available = sum < memFree ? UINT64_MAX : kilobytesToBytes(sum);
}

void ReadSystemTimes(const char* path, double* idle, double* total)
{
    FILE* f = fopen(path, "re");
    if (!f)
        ThrowLastErrorFmt("open");
    unsigned long long user = 0, nice = 0, system = 0, idleTicks = 0;
    char line[512];
    if (fgets(line, sizeof line, f) && sscanf(line, "cpu %llu %llu %llu %llu", &user, &nice, &system, &idleTicks) != 4)
        user = nice = system = idleTicks = 0;
    fclose(f);
    const double ticksPerDay = static_cast<double>(clockTicksPerSecond()) * 86400.0;
    if (idle)
        *idle = static_cast<double>(idleTicks) / ticksPerDay;
    if (total)
        *total = static_cast<double>(user + nice + system + idleTicks) / ticksPerDay;
}

bool ReadProcessState(const char* procRoot, pid_t pid, ProcessState& state)
{
    char path[4096];
    char text[4096];
    snprintf(path, sizeof path, "%s/%d/stat", procRoot, static_cast<int>(pid));
    if (readSmallFile(path, text, sizeof text) < 0)
        return false;

    // The command name may itself hold ")" and spaces: the fields follow the last one.
    const char* p = strrchr(text, ')');
    if (!p)
        return false;
    ++p;
    // Fields after the name, counted from 0: 19 start time (ticks after boot), 21 resident pages.
    unsigned long long fields[22];
    int count = 0;
    while (count < 22) {
        while (*p == ' ')
            ++p;
        if (!*p || *p == '\n')
            break;
        if (count == 0)
            fields[0] = static_cast<unsigned char>(*p);  // the one-letter state
        else
            fields[count] = strtoull(p, nullptr, 10);
        while (*p && *p != ' ' && *p != '\n')
            ++p;
        ++count;
    }
    if (count < 22)
        return false;

    long pageSize = sysconf(_SC_PAGESIZE);
    state.residentBytes = fields[21] * static_cast<uint64_t>(pageSize > 0 ? pageSize : 4096);
    long long boot = 0;
    if (readBootTime(procRoot, boot)) {
        time_t started = static_cast<time_t>(boot + static_cast<long long>(fields[19] / clockTicksPerSecond()));
        struct tm local;
        if (timeSource().localTime(static_cast<int64_t>(started), local))
            state.startTime = DateTime(local);
    }

    snprintf(path, sizeof path, "%s/%d/status", procRoot, static_cast<int>(pid));
    FILE* f = fopen(path, "re");
    if (!f)
        return true;
    bool found = false;
    char line[512];
    while (!found && fgets(line, sizeof line, f)) {
        unsigned long long kb = 0;
        if (startsWith(line, "VmSwap:") && sscanf(line + 7, "%llu", &kb) == 1) {
            state.swapBytes = kb >= (1ULL << 53) ? static_cast<uint64_t>(INT64_MAX) : kb * 1024;
            found = true;
        }
    }
    fclose(f);
    return found;
}

} // namespace detail

void GetGlobalPhysicalMemoryStatus(uint64_t& total, uint64_t& available)
{
    detail::ReadMemInfo("/proc/meminfo", total, available);
}

void GetSystemTimes(double* idle, double* total)
{
    detail::ReadSystemTimes("/proc/stat", idle, total);
}

bool GetProcessState(pid_t pid, ProcessState& state)
{
    return detail::ReadProcessState("/proc", pid, state);
}

void CloseFrom(int fd)
{
    ADT_ASSERT(fd >= 0);
    if (fd >= 0)
        closeRange(static_cast<unsigned>(fd), kAllAbove);
}

void CloseAllBut(const fd_set& keep)
{
    unsigned next = 0;
    for (int fd = 0; fd < FD_SETSIZE; ++fd) {
        if (FD_ISSET(fd, &keep)) {
            if (static_cast<unsigned>(fd) > next)
                closeRange(next, static_cast<unsigned>(fd) - 1);
            next = static_cast<unsigned>(fd) + 1;
        }
    }
    closeRange(next, kAllAbove);
}

uint64_t MonotonicClock64()
{
    struct timespec ts = {};
    timeSource().monotonicTime(ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1000000;
}

Clock64Proc Clock64 = MonotonicClock64;

void StartDetachedProcess(const char* const* argv)
{
    ADT_ASSERT(argv && argv[0]);
    if (!argv || !argv[0])
        return;
    // Between fork and exec only async-signal-safe calls: another thread of
    // ours may hold the allocator's lock at the moment of the fork.
    pid_t child = fork();
    if (child < 0)
        return;
    if (child == 0) {
        setsid();
        pid_t grandchild = fork();
        if (grandchild == 0) {
            sigset_t all;
            sigemptyset(&all);
            sigprocmask(SIG_SETMASK, &all, nullptr);
            signal(SIGPIPE, SIG_DFL);
            int devNull = open("/dev/null", O_RDWR);
            if (devNull >= 0) {
                dup2(devNull, 0);
                dup2(devNull, 1);
                dup2(devNull, 2);
            }
            closeRange(3, kAllAbove);
            execv(argv[0], const_cast<char* const*>(argv));
            _exit(127);
        }
        _exit(grandchild < 0 ? 1 : 0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

namespace {
std::atomic<DetachedStarter> detachedStarter{StartDetachedProcess};
}

DetachedStarter SetDetachedStarter(DetachedStarter starter)
{
    return detachedStarter.exchange(starter ? starter : StartDetachedProcess);
}

void StartDetached(const char* const* argv)
{
    detachedStarter.load()(argv);
}

} // namespace adt
