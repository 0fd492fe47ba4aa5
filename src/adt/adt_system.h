// The process and machine as the operating system shows them: the
// executable's path, processors, memory and processor statistics, inherited
// descriptors, the monotonic 64-bit clock, detached child processes, and the
// one way system-call failures become exceptions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/select.h>
#include <sys/types.h>

#include "adt/adt_date.h"

namespace adt {

class LongString;

// Formats like printf (at most 1023 characters) and throws adt::LastError with
// that text and the error number that was current when it was called.
[[noreturn]] void ThrowLastErrorFmt(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The executable's path, zero-terminated, at most size - 1 bytes.
void GetExeFileName(char* buffer, size_t size);
void getExeFileName(LongString& out);

int GetNumberOfProcessors();

// Bytes: total = MemTotal, available = MemFree + Cached.
void GetGlobalPhysicalMemoryStatus(uint64_t& total, uint64_t& available);

// Processor time of the whole machine since boot, in days: the idle part and
// the sum of user, nice, system and idle. Either pointer may be null.
void GetSystemTimes(double* idle, double* total);

// For a child about to run another program: no descriptor of ours leaks into it.
void CloseFrom(int fd);
void CloseAllBut(const fd_set& keep);

struct ProcessState {
    DateTime startTime;
    uint64_t residentBytes = 0;
    uint64_t swapBytes = 0;
};

bool GetProcessState(pid_t pid, ProcessState& state);

// Milliseconds of a monotonic clock; replaceable so that code measuring with it
// can be tested without waiting.
using Clock64Proc = uint64_t (*)();
extern Clock64Proc Clock64;
uint64_t MonotonicClock64();

// Starts the program argv[0] (an absolute path) with the null-terminated
// argument vector argv, detached: it keeps running on its own with standard
// input, output and error on /dev/null and no inherited descriptor above 2.
// The caller waits only for a short-lived intermediate process. No shell is
// involved, so no argument is interpreted.
void StartDetachedProcess(const char* const* argv);

// Every desktop handler the library starts goes through this function, so that
// tests can see the command without launching anything.
using DetachedStarter = void (*)(const char* const* argv);
// Installs a starter (null puts StartDetachedProcess back); returns the previous one.
DetachedStarter SetDetachedStarter(DetachedStarter starter);
void StartDetached(const char* const* argv);

namespace detail {
// The statistics readers over files given by path, so that their parsing can be
// checked on prepared files.
void ReadMemInfo(const char* path, uint64_t& total, uint64_t& available);
void ReadSystemTimes(const char* path, double* idle, double* total);
bool ReadProcessState(const char* procRoot, pid_t pid, ProcessState& state);
} // namespace detail

} // namespace adt
