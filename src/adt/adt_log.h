// The program log: every component reports through WriteLog. Lines are
// stamped with the local time, the process and the thread, and appended to the
// main file; error, DDL and danger lines also go to side files, security lines
// to the system log once that has been opened.
#pragma once

#include <cstdint>

#include "adt/adt_string.h"

namespace adt {

class FilePath;
class StringBuffer;

// The line end of every log line.
inline constexpr char NEW_LINE[] = "\n";

enum LogLevel {
    LogDebug = 0,     // "DBG"
    LogInfo = 1,      // "INFO "
    LogWarning = 2,   // "WARN"; the ".warn" side file in the asynchronous mode
    LogError = 3,     // "ERR" and the error-level text; the ".err" side file
    LogDdl = 4,       // "DDL"; the ".ddl.log" side file
    LogDanger = 5,    // "DANGER"; the ".danger.log" side file
    LogSecurity = 6,  // "SEC"; the system log
};

// The syslog priorities.
enum SysLogLevel {
    SysLogEmergency = 0,
    SysLogAlert = 1,
    SysLogCritical = 2,
    SysLogError = 3,
    SysLogWarning = 4,
    SysLogNotice = 5,
    SysLogInfo = 6,
    SysLogDebug = 7,
};

// Size limit of one file: when it has reached maxSize (0 = no limit) it is cut
// to its last keepSize bytes, behind the cut message.
struct LogSettings {
    uint64_t maxSize = 0;
    uint32_t keepSize = 0;
};

using LogWriterProc = void (*)(LogLevel level, const char* text);

// Never throws; a file that can't be written loses the line.
void WriteLog(LogLevel level, const char* text) noexcept;
// Replaces the whole writer (null puts the system writer back); returns the previous one.
LogWriterProc SetLogWriter(LogWriterProc writer);
// The text written after "ERR"; null clears it.
void SetErrorLogLevelText(const char* text);

// The base path of the log files, without extension: x/app.log gives x/app.
void SetSystemLogFileName(const char* path);
// Takes the path after the first "--log" among the arguments; a relative one is
// taken from the executable's folder. Makes the log's folder (one level, throws
// when it can't). True when a path was taken.
bool TrySetSystemLogFileNameFromArguments(int argc, const char* const* argv);
// Days of daily files kept; 0 = one main file.
void SetSystemLogTail(int days);
// Ignored with daily files. A maxSize below 128 removes the limit; a keepSize
// above maxSize becomes a quarter of it; a non-null cutMessage replaces the text
// written at the top of a cut file.
void SetSystemLogMaxSize(uint64_t maxSize, uint32_t keepSize, const char* cutMessage);
// The base path; the executable's path without extension when none was set.
void GetSystemLogFileName(FilePath& path);
// Appends the base with today's date suffix when daily files are on (no ".log").
void GetSystemLogFullFileName(StringBuffer& out);

// Collects lines in memory and writes them in batches; switching off writes what was collected.
void SetAsyncLogMode(bool on);
void SystemAsyncPushLog(LogLevel level, const char* text);
// True when main-file text was written.
bool FlushSystemAsyncLog();

// Appends the end of today's main file, at most count bytes, beginning at a
// whole line; returns the number of bytes appended. Throws adt::LastError when
// the file does not exist.
int AppendSysLogLastLines(int count, StringBuffer& out);

// For the mutexes themselves: a WARN line to the ".err" side file only.
void LogMutexWarning(const char* text);

void initSysLog(const char* ident, SysLogLevel level);
void writeSysLog(SysLogLevel level, const char* text);

// Puts every setting and state of the log back to how a process starts.
void ResetLogForTests();

// Reports a scope that took longer than thresholdMs to the log at WARN:
// text, " [value]" when value is not 0, then the elapsed and the allowed milliseconds.
class ExecutionTimeChecker {
public:
    ExecutionTimeChecker(const char* text, double value, int64_t thresholdMs);
    ~ExecutionTimeChecker();
    ExecutionTimeChecker(const ExecutionTimeChecker&) = delete;
    ExecutionTimeChecker& operator=(const ExecutionTimeChecker&) = delete;

private:
    LongString _text;
    double _value;
    int64_t _thresholdMs;
    int64_t _startMs;
};

} // namespace adt
