#include "adt/adt_log.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <syslog.h>
#include <unistd.h>

#include "adt/adt_buffer.h"
#include "adt/adt_date.h"
#include "adt/adt_exception.h"
#include "adt/adt_file.h"
#include "adt/adt_folder.h"
#include "adt/adt_mutex.h"
#include "adt/adt_path.h"
#include "adt/adt_string.h"
#include "adt/adt_string_buffer.h"
#include "adt/adt_system.h"

namespace adt {

namespace {

constexpr const char* kDefaultCutMessage = "Log above is cutted\n";
constexpr uint64_t kSideFileMaxSize = 0xA00000;
constexpr uint32_t kSideFileKeepSize = 0x100000;
constexpr int kQueueDropSize = 65536;
constexpr int kAsyncFlushSize = 0x100000;
constexpr int kAsyncReserve = 65536;
constexpr uint64_t kFirstWriteEmptySize = 0x40000000;

const LogSettings kSideFileSettings{kSideFileMaxSize, kSideFileKeepSize};

// All of the log's process-wide state. Reached through state() so that a line
// written by another unit's static initialisation finds it constructed.
struct LogState {
    FilePath sysLogFileName;
    int sysLogTail = 0;
    LogSettings sysLogSettings;
    LongString sysLogCutLogMessage{kDefaultCutMessage};
    LongString errorLogLevelText;
    std::atomic<LogWriterProc> logWriterProc{nullptr};
    // Main and side files are written under different locks.
    std::atomic<bool> log_used{false};
    std::atomic<int> checkedTailDate{0};
    bool sysLogWriting = false;
    StringBuffer sysLogTextQueue;
    bool isAsyncLog = false;
    StringBuffer cachedSystemLog;
    StringBuffer cachedErrorLog;
    StringBuffer cachedWarnLog;
    StringBuffer cachedDDLLog;
    StringBuffer cachedDANGERLog;
    Mutex sysLogMutex{"SysLog"};
    Mutex errLogMutex{"ErrLog"};
    Mutex stdWriterLogMutex{"StdWriter"};
    bool sysLogInitialized = false;
    char sysLogIdent[256] = "";
};

LogState& state()
{
    static LogState s;
    return s;
}

// The mutexes are made on the main thread before any worker thread can log.
const bool stateMadeAtStart = (state(), true);

class Lock {
public:
    Lock(Mutex& m, const char* label) : _m(m) { _m.Lock(label); }
    ~Lock() { _m.Unlock(); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    Mutex& _m;
};

const char* levelWord(LogLevel level)
{
    switch (level) {
    case LogDebug: return "DBG";
    case LogInfo: return "INFO ";
    case LogWarning: return "WARN";
    case LogError: return "ERR";
    case LogDdl: return "DDL";
    case LogDanger: return "DANGER";
    case LogSecurity: return "SEC";
    }
    return "";
}

// "2024/03/10 14:05:09:123 [pid,thread] "
void appendStamp(StringBuffer& out)
{
    TimeInfo t;
    CurrentTimeInfo(&t);
    char stamp[96];
    snprintf(stamp, sizeof stamp, "%04d/%02d/%02d %02d:%02d:%02d:%03d [%d,%u] ", t.year, t.month, t.day, t.hour,
             t.minute, t.second, t.millisecond, static_cast<int>(getpid()),
             static_cast<unsigned>(CurrentThreadId() & 0xffffffffu));
    out.Append(stamp);
}

void formatLine(StringBuffer& out, LogLevel level, const char* text)
{
    appendStamp(out);
    out.Append(levelWord(level));
    if (level == LogError && state().errorLogLevelText.Length() > 0) {
        out.Append(" ");
        out.Append(state().errorLogLevelText.c_str());
    }
    out.Append(" ");
    out.Append(text);
    out.Append(NEW_LINE);
}

void appendDateSuffix(StringBuffer& out, const TimeInfo& day)
{
    char suffix[32];
    snprintf(suffix, sizeof suffix, "-%04d-%02d-%02d", day.year, day.month, day.day);
    out.Append(suffix);
}

// Callers hold stdWriterLogMutex.
void ensureBaseName()
{
    LogState& s = state();
    if (!s.sysLogFileName.IsEmpty())
        return;
    try {
        char exe[FilePath::Capacity + 1];
        GetExeFileName(exe, sizeof exe);
        s.sysLogFileName.Assign(exe);
        s.sysLogFileName.ReplaceExtension(nullptr);
    } catch (...) {
        s.sysLogFileName.Assign("vuro");
    }
}

void appendBase(StringBuffer& out)
{
    LogState& s = state();
    Lock lock(s.stdWriterLogMutex, "appendBase");
    ensureBaseName();
    out.Append(s.sysLogFileName.c_str());
}

// The main file of a given day: base + "-YYYY-MM-DD" + ".log" with daily files, base + ".log" without.
void mainFileName(StringBuffer& out, const TimeInfo* day)
{
    appendBase(out);
    if (day)
        appendDateSuffix(out, *day);
    out.Append(".log");
}

void todayMainFileName(StringBuffer& out)
{
    if (state().sysLogTail > 0) {
        TimeInfo today;
        CurrentTimeInfo(&today);
        mainFileName(out, &today);
    } else {
        mainFileName(out, nullptr);
    }
}

void sideFileName(StringBuffer& out, const char* suffix)
{
    appendBase(out);
    out.Append(suffix);
}

void writeStartLine(File& file)
{
    StringBuffer line;
    appendStamp(line);
    line.Append("Program start: ");
    char exe[FilePath::Capacity + 1] = "";
    try {
        GetExeFileName(exe, sizeof exe);
    } catch (...) {
    }
    line.Append(exe);
    line.Append(" logtail: ");
    line << state().sysLogTail;
    line.Append(NEW_LINE);
    file.Write(line.c_str(), static_cast<unsigned>(line.Length()));
}

// Appends text to one file, cutting the file first when it has reached its limit.
// Failures lose the text: the log must never take its caller down. Logs name
// users and servers, so a new one is the user's alone.
void appendToFile(const char* path, const char* text, size_t length, const LogSettings& limits)
{
    try {
        File file;
        if (!file.TryOpen(path, AccessReadWrite | OpenOrCreate | OwnerOnly))
            return;
        const size_t size = file.Size();
        if (limits.maxSize != 0 && size >= limits.maxSize) {
            if (limits.keepSize != 0 && limits.keepSize < size) {
                MemoryBuffer kept;
                kept.SetSize(limits.keepSize);
                file.Seek(size - limits.keepSize);
                size_t got = 0;
                while (got < limits.keepSize) {
                    unsigned n = file.Read(kept.Data() + got, static_cast<unsigned>(limits.keepSize - got));
                    if (n == 0)
                        break;
                    got += n;
                }
                file.Seek(0);
                const LongString& cut = state().sysLogCutLogMessage;
                file.Write(cut.c_str(), static_cast<unsigned>(cut.Length()));
                file.Write(kept.Data(), static_cast<unsigned>(got));
            }
            file.TruncateToPosition();
        }
        file.SeekToEnd();
        LogState& s = state();
        if (!s.log_used.exchange(true)) {
            if (s.sysLogTail == 0 && file.Size() > kFirstWriteEmptySize) {
                file.SetSize(0);
                file.Seek(0);
            }
            writeStartLine(file);
        }
        while (length > 0) {
            unsigned piece = length > 0x40000000 ? 0x40000000u : static_cast<unsigned>(length);
            file.Write(text, piece);
            text += piece;
            length -= piece;
        }
    } catch (...) {
    }
}

void appendToSideFile(const char* suffix, const char* text, size_t length)
{
    StringBuffer path;
    sideFileName(path, suffix);
    Lock lock(state().errLogMutex, "appendToSideFile");
    appendToFile(path.c_str(), text, length, kSideFileSettings);
}

// Deletes the daily files that have just fallen out of the kept days; files
// older than that were deleted on earlier days.
void removeOldDailyFiles()
{
    LogState& s = state();
    if (s.sysLogTail <= 0)
        return;
    const int today = CurrentDate();
    if (today == s.checkedTailDate.load())
        return;
    for (int i = 1; i <= 9; ++i) {
        TimeInfo day;
        Date(today - s.sysLogTail - i).Decode(&day);
        StringBuffer name;
        mainFileName(name, &day);
        File::TryDelete(name.c_str());
    }
    s.checkedTailDate = today;
}

void writeMainFile(const char* text, size_t length)
{
    if (length == 0)
        return;
    removeOldDailyFiles();
    LogState& s = state();
    Lock lock(s.stdWriterLogMutex, "writeMainFile");
    StringBuffer path;
    todayMainFileName(path);
    appendToFile(path.c_str(), text, length, s.sysLogSettings);
}

void writeSideFiles(LogLevel level, const StringBuffer& line, const char* text)
{
    switch (level) {
    case LogError: appendToSideFile(".err", line.c_str(), line.Length()); break;
    case LogDdl: appendToSideFile(".ddl.log", line.c_str(), line.Length()); break;
    case LogDanger: appendToSideFile(".danger.log", line.c_str(), line.Length()); break;
    case LogSecurity: writeSysLog(SysLogNotice, text); break;
    default: break;
    }
}

// One thread writes the main file at a time; lines that arrive meanwhile wait
// in the queue and are written by that thread, so no one waits for the disk
// but the writer.
void systemWriter(LogLevel level, const char* text)
{
    LogState& s = state();
    StringBuffer line;
    formatLine(line, level, text ? text : "");
    writeSideFiles(level, line, text ? text : "");

    StringBuffer pending;
    {
        Lock lock(s.sysLogMutex, "systemWriter");
        if (s.sysLogWriting) {
            if (s.sysLogTextQueue.Length() > kQueueDropSize)
                s.sysLogTextQueue.Clear();
            s.sysLogTextQueue.Append(line.c_str(), line.Length());
            return;
        }
        pending.Swap(s.sysLogTextQueue);
        s.sysLogWriting = true;
    }
    pending.Append(line.c_str(), line.Length());
    for (;;) {
        writeMainFile(pending.c_str(), pending.Length());
        pending.Clear();
        Lock lock(s.sysLogMutex, "systemWriter");
        if (s.sysLogTextQueue.Length() == 0) {
            s.sysLogWriting = false;
            return;
        }
        pending.Swap(s.sysLogTextQueue);
    }
}

// Hands the collected text over and leaves the cache empty with room reserved.
void takeCache(StringBuffer& from, StringBuffer& to)
{
    to.Swap(from);
    StringBuffer fresh(kAsyncReserve / 2 - 1);
    from.Swap(fresh);
}

} // namespace

void WriteLog(LogLevel level, const char* text) noexcept
{
    try {
        if (LogWriterProc writer = state().logWriterProc.load())
            writer(level, text);
        else
            systemWriter(level, text);
    } catch (...) {
    }
}

LogWriterProc SetLogWriter(LogWriterProc writer) { return state().logWriterProc.exchange(writer); }

void SetErrorLogLevelText(const char* text)
{
    LogState& s = state();
    Lock lock(s.sysLogMutex, "SetErrorLogLevelText");
    s.errorLogLevelText.Assign(text);
}

void SetSystemLogFileName(const char* path)
{
    LogState& s = state();
    Lock lock(s.stdWriterLogMutex, "SetSystemLogFileName");
    s.sysLogFileName.Assign(path);
    int n = s.sysLogFileName.Length();
    if (n > 4 && s.sysLogFileName.c_str()[n - 4] == '.')
        s.sysLogFileName.data()[n - 4] = '\0';
}

bool TrySetSystemLogFileNameFromArguments(int argc, const char* const* argv)
{
    if (argc < 3 || !argv)
        return false;
    for (int i = 1; i < argc - 1; ++i) {
        if (!argv[i] || strcmp(argv[i], "--log") != 0 || !argv[i + 1])
            continue;
        FilePath path;
        if (FilePath::IsRelative(argv[i + 1]) && argv[0]) {
            path.Assign(argv[0]);
            path.ExtractPath();
            path.AppendName(argv[i + 1]);
            path.FullPath();
        } else {
            path.Assign(argv[i + 1]);
        }
        int n = path.Length();
        if (n >= 4 && strcmp(path.c_str() + n - 4, ".log") == 0)
            path.data()[n - 4] = '\0';
        FilePath folder = path;
        folder.ExtractPath();
        if (!folder.IsEmpty())
            MakeDirectory(folder);
        SetSystemLogFileName(path);
        return true;
    }
    return false;
}

void SetSystemLogTail(int days) { state().sysLogTail = days; }

void SetSystemLogMaxSize(uint64_t maxSize, uint32_t keepSize, const char* cutMessage)
{
    LogState& s = state();
    if (s.sysLogTail >= 1)
        return;
    Lock lock(s.stdWriterLogMutex, "SetSystemLogMaxSize");
    if (maxSize <= 127) {
        s.sysLogSettings = LogSettings{};
        return;
    }
    s.sysLogSettings.maxSize = maxSize;
    s.sysLogSettings.keepSize = keepSize <= maxSize ? keepSize : static_cast<uint32_t>(maxSize / 4);
    if (cutMessage)
        s.sysLogCutLogMessage.Assign(cutMessage);
}

void GetSystemLogFileName(FilePath& path)
{
    Lock lock(state().stdWriterLogMutex, "GetSystemLogFileName");
    ensureBaseName();
    path = state().sysLogFileName;
}

void GetSystemLogFullFileName(StringBuffer& out)
{
    appendBase(out);
    if (state().sysLogTail > 0) {
        TimeInfo today;
        CurrentTimeInfo(&today);
        appendDateSuffix(out, today);
    }
}

void SetAsyncLogMode(bool on)
{
    LogState& s = state();
    bool wasOn;
    {
        Lock lock(s.sysLogMutex, "SetAsyncLogMode");
        wasOn = s.isAsyncLog;
        s.isAsyncLog = on;
    }
    if (wasOn && !on)
        FlushSystemAsyncLog();
}

void SystemAsyncPushLog(LogLevel level, const char* text)
{
    LogState& s = state();
    bool collected = false;
    bool overflow = false;
    {
        Lock lock(s.sysLogMutex, "SystemAsyncPushLog");
        if (s.isAsyncLog) {
            StringBuffer line;
            formatLine(line, level, text ? text : "");
            s.cachedSystemLog.Append(line.c_str(), line.Length());
            switch (level) {
            case LogWarning: s.cachedWarnLog.Append(line.c_str(), line.Length()); break;
            case LogError: s.cachedErrorLog.Append(line.c_str(), line.Length()); break;
            case LogDdl: s.cachedDDLLog.Append(line.c_str(), line.Length()); break;
            case LogDanger: s.cachedDANGERLog.Append(line.c_str(), line.Length()); break;
            case LogSecurity: writeSysLog(SysLogNotice, text ? text : ""); break;
            default: break;
            }
            collected = true;
            overflow = s.cachedSystemLog.Length() > kAsyncFlushSize;
        }
    }
    if (!collected) {
        systemWriter(level, text);
        return;
    }
    if (overflow) {
        FlushSystemAsyncLog();
        static const char kOverflow[] = "async log overflow\n";
        writeMainFile(kOverflow, sizeof kOverflow - 1);
    }
}

bool FlushSystemAsyncLog()
{
    LogState& s = state();
    StringBuffer main, error, warn, ddl, danger;
    {
        Lock lock(s.sysLogMutex, "FlushSystemAsyncLog");
        takeCache(s.cachedSystemLog, main);
        takeCache(s.cachedErrorLog, error);
        takeCache(s.cachedWarnLog, warn);
        takeCache(s.cachedDDLLog, ddl);
        takeCache(s.cachedDANGERLog, danger);
    }
    if (error.Length())
        appendToSideFile(".err", error.c_str(), error.Length());
    if (warn.Length())
        appendToSideFile(".warn", warn.c_str(), warn.Length());
    if (ddl.Length())
        appendToSideFile(".ddl.log", ddl.c_str(), ddl.Length());
    if (danger.Length())
        appendToSideFile(".danger.log", danger.c_str(), danger.Length());
    if (main.Length() == 0)
        return false;
    writeMainFile(main.c_str(), main.Length());
    return true;
}

int AppendSysLogLastLines(int count, StringBuffer& out)
{
    if (count < 1)
        return 0;
    LogState& s = state();
    StringBuffer path;
    todayMainFileName(path);
    MemoryBuffer bytes;
    bool fromStart = true;
    bool atLineStart = true;
    {
        Lock lock(s.sysLogMutex, "AppendSysLogLastLines");
        if (s.isAsyncLog)
            FlushSystemAsyncLog();
        File file(path.c_str(), AccessRead);
        const size_t size = file.Size();
        size_t start = size > static_cast<size_t>(count) ? size - static_cast<size_t>(count) : 0;
        fromStart = start == 0;
        if (!fromStart) {
            // The byte before the start tells whether the first line read is whole.
            char before = 0;
            file.Seek(start - 1);
            atLineStart = file.Read(&before, 1) == 1 && before == '\n';
        }
        file.Seek(start);
        bytes.SetSize(size - start);
        size_t got = 0;
        while (got < bytes.Size()) {
            unsigned n = file.Read(bytes.Data() + got, static_cast<unsigned>(bytes.Size() - got));
            if (n == 0)
                break;
            got += n;
        }
        bytes.SetSize(got);
    }
    const char* data = reinterpret_cast<const char*>(bytes.Data());
    size_t n = bytes.Size();
    size_t skip = 0;
    // A line cut by the start of the read is dropped, a whole one is kept.
    if (!fromStart && !atLineStart && n > 1) {
        const void* eol = memchr(data, '\n', n - 1);
        if (eol)
            skip = static_cast<size_t>(static_cast<const char*>(eol) - data) + 1;
    }
    out.Append(data + skip, n - skip);
    return static_cast<int>(n - skip);
}

void LogMutexWarning(const char* text)
{
    StringBuffer line;
    formatLine(line, LogWarning, text ? text : "");
    appendToSideFile(".err", line.c_str(), line.Length());
}

void initSysLog(const char* ident, SysLogLevel level)
{
    LogState& s = state();
    Lock lock(s.sysLogMutex, "initSysLog");
    // openlog keeps the pointer it is given.
    snprintf(s.sysLogIdent, sizeof s.sysLogIdent, "%s", ident ? ident : "");
    openlog(s.sysLogIdent, LOG_PID | LOG_NDELAY, LOG_USER);
    setlogmask(LOG_UPTO(level));
    s.sysLogInitialized = true;
}

void writeSysLog(SysLogLevel level, const char* text)
{
    if (state().sysLogInitialized)
        syslog(level, "%s", text ? text : "");
}

void ResetLogForTests()
{
    LogState& s = state();
    Lock outer(s.sysLogMutex, "ResetLogForTests");
    Lock inner(s.stdWriterLogMutex, "ResetLogForTests");
    s.sysLogFileName.Clear();
    s.sysLogTail = 0;
    s.sysLogSettings = LogSettings{};
    s.sysLogCutLogMessage.Assign(kDefaultCutMessage);
    s.errorLogLevelText.Clear();
    s.logWriterProc = nullptr;
    s.log_used = false;
    s.checkedTailDate = 0;
    s.sysLogTextQueue.Clear();
    s.isAsyncLog = false;
    s.cachedSystemLog.Clear();
    s.cachedErrorLog.Clear();
    s.cachedWarnLog.Clear();
    s.cachedDDLLog.Clear();
    s.cachedDANGERLog.Clear();
    if (s.sysLogInitialized)
        closelog();
    s.sysLogInitialized = false;
}

ExecutionTimeChecker::ExecutionTimeChecker(const char* text, double value, int64_t thresholdMs)
    : _text(text), _value(value), _thresholdMs(thresholdMs), _startMs(Clock())
{
}

ExecutionTimeChecker::~ExecutionTimeChecker()
{
    try {
        const int64_t elapsed = Clock() - _startMs;
        if (elapsed <= _thresholdMs)
            return;
        StringBuffer message;
        message.Append(_text.c_str());
        if (_value != 0) {
            message.Append(" [");
            message << _value;
            message.Append("]");
        }
        message.Append(" ");
        message << static_cast<long long>(elapsed);
        message.Append(" (");
        message << static_cast<long long>(_thresholdMs);
        message.Append(") msec");
        WriteLog(LogWarning, message.c_str());
    } catch (...) {
    }
}

} // namespace adt
