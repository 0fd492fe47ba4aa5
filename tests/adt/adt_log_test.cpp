#include "adt/adt_log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "adt/adt_exception.h"
#include "adt/adt_file.h"
#include "adt/adt_mutex.h"
#include "adt/adt_path.h"
#include "adt/adt_string_buffer.h"
#include "support/fake_clock.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

std::string exePath() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

// "2024/01/15 12:00:00:000 [pid,thread] " of the calling thread.
std::string stamp(const char* time = "2024/01/15 12:00:00:000")
{
    return std::string(time) + " [" + std::to_string(getpid()) + ","
        + std::to_string(static_cast<unsigned>(adt::CurrentThreadId() & 0xffffffffu)) + "] ";
}

std::string startLine(int tail = 0, const char* time = "2024/01/15 12:00:00:000")
{
    return stamp(time) + "Program start: " + exePath() + " logtail: " + std::to_string(tail) + "\n";
}

// Each test logs into app.* files of its own folder, at 2024-01-15 12:00:00.000.
class LogTest : public vuro_test::TempDirTest {
protected:
    void SetUp() override
    {
        // The test programs log to standard error; these tests write the files.
        _previousWriter = adt::SetLogWriter(nullptr);
        adt::SetSystemLogFileName((dir() + "/app.log").c_str());
    }
    void TearDown() override
    {
        adt::SetLogWriter(_previousWriter);
    }

    std::string base() const { return dir() + "/app"; }
    std::string mainFile() const { return base() + ".log"; }
    std::string contents(const std::string& path) const { return vuro_test::TempDir::read(path); }
    bool exists(const std::string& path) const { return std::filesystem::exists(path); }

    vuro_test::FakeClock _clock;
    adt::LogWriterProc _previousWriter = nullptr;
};

TEST_F(LogTest, LineFormatOfEveryLevel)
{
    struct Case { int level; const char* text; const char* line; };
    const Case cases[] = {
        {0, "debug", "DBG debug"}, {1, "info", "INFO  info"}, {2, "warning", "WARN warning"},
        {3, "error", "ERR error"}, {4, "ddl", "DDL ddl"}, {5, "danger", "DANGER danger"},
        {6, "security", "SEC security"}, {7, "unknown", " unknown"}, {-1, "negative", " negative"},
        {1, "", "INFO  "},
    };
    std::string expected = startLine();
    for (const Case& c : cases) {
        adt::WriteLog(static_cast<adt::LogLevel>(c.level), c.text);
        expected += stamp() + c.line + "\n";
    }
    EXPECT_EQ(contents(mainFile()), expected);
}

TEST_F(LogTest, TimeStampShowsTheLocalTimeToTheMillisecond)
{
    _clock.setLocal(2025, 2, 3, 4, 5, 6, 78);
    adt::WriteLog(adt::LogInfo, "x");
    const std::string time = "2025/02/03 04:05:06:078";
    EXPECT_EQ(contents(mainFile()), startLine(0, time.c_str()) + stamp(time.c_str()) + "INFO  x\n");
}

TEST_F(LogTest, ErrorLevelText)
{
    adt::SetErrorLogLevelText("Srv 2");
    adt::WriteLog(adt::LogError, "failed");
    adt::WriteLog(adt::LogWarning, "not an error");
    adt::SetErrorLogLevelText(nullptr);
    adt::WriteLog(adt::LogError, "plain");
    const std::string lines = stamp() + "ERR Srv 2 failed\n" + stamp() + "WARN not an error\n" + stamp() + "ERR plain\n";
    EXPECT_EQ(contents(mainFile()), lines);
    EXPECT_EQ(contents(base() + ".err"), startLine() + stamp() + "ERR Srv 2 failed\n" + stamp() + "ERR plain\n");
}

TEST_F(LogTest, SideFilesAndTheStartLineInTheFirstFileWritten)
{
    adt::WriteLog(adt::LogError, "e1");
    adt::WriteLog(adt::LogDdl, "d1");
    adt::WriteLog(adt::LogDanger, "x1");
    adt::WriteLog(adt::LogWarning, "w1");
    adt::WriteLog(adt::LogSecurity, "s1");
    adt::WriteLog(adt::LogInfo, "i1");

    // The error line reached its side file before the main file.
    EXPECT_EQ(contents(base() + ".err"), startLine() + stamp() + "ERR e1\n");
    EXPECT_EQ(contents(base() + ".ddl.log"), stamp() + "DDL d1\n");
    EXPECT_EQ(contents(base() + ".danger.log"), stamp() + "DANGER x1\n");
    EXPECT_FALSE(exists(base() + ".warn"));
    EXPECT_EQ(contents(mainFile()), stamp() + "ERR e1\n" + stamp() + "DDL d1\n" + stamp() + "DANGER x1\n" + stamp()
                                        + "WARN w1\n" + stamp() + "SEC s1\n" + stamp() + "INFO  i1\n");
}

TEST_F(LogTest, MutexWarningsGoToTheErrorFileOnly)
{
    adt::LogMutexWarning("lock held too long");
    EXPECT_EQ(contents(base() + ".err"), startLine() + stamp() + "WARN lock held too long\n");
    EXPECT_FALSE(exists(mainFile()));
}

std::string pattern(size_t n)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>('a' + (i * 7 + i / 26) % 26);
    return s;
}

TEST_F(LogTest, MainFileAtItsLimitKeepsItsEndBehindTheCutMessage)
{
    adt::SetSystemLogMaxSize(1000, 100, "CUT\n");
    const std::string old = pattern(1000);
    _dir.write("app.log", old);
    adt::WriteLog(adt::LogInfo, "new");
    EXPECT_EQ(contents(mainFile()), "CUT\n" + old.substr(900) + startLine() + stamp() + "INFO  new\n");

    // Below the limit nothing is cut.
    adt::WriteLog(adt::LogInfo, "more");
    EXPECT_THAT(contents(mainFile()), StartsWith("CUT\n" + old.substr(900)));
}

TEST_F(LogTest, ShellSizesCutTo8MiB)
{
    adt::SetSystemLogMaxSize(0x2000000, 0x800000, nullptr);
    const std::string old = pattern(0x2000000);
    _dir.write("app.log", old);
    adt::WriteLog(adt::LogInfo, "new");
    const std::string now = contents(mainFile());
    const std::string tail = startLine() + stamp() + "INFO  new\n";
    ASSERT_EQ(now.size(), 20 + 0x800000 + tail.size());
    EXPECT_EQ(now.substr(0, 20), "Log above is cutted\n");
    EXPECT_TRUE(now.compare(20, 0x800000, old, 0x2000000 - 0x800000, 0x800000) == 0);
    EXPECT_EQ(now.substr(20 + 0x800000), tail);
}

TEST_F(LogTest, MaxSizeRules)
{
    // Too small a limit means none.
    adt::SetSystemLogMaxSize(100, 50, "text\n");
    const std::string old = pattern(2000);
    _dir.write("app.log", old);
    adt::WriteLog(adt::LogInfo, "a");
    EXPECT_EQ(contents(mainFile()), old + startLine() + stamp() + "INFO  a\n");

    // A kept part larger than the limit becomes a quarter of it.
    adt::SetSystemLogMaxSize(1000, 2000, nullptr);
    _dir.write("app.log", old.substr(0, 1000));
    adt::WriteLog(adt::LogInfo, "b");
    EXPECT_EQ(contents(mainFile()), "Log above is cutted\n" + old.substr(750, 250) + stamp() + "INFO  b\n");

    // With nothing to keep the file starts over.
    adt::SetSystemLogMaxSize(1000, 0, nullptr);
    _dir.write("app.log", old);
    adt::WriteLog(adt::LogInfo, "c");
    EXPECT_EQ(contents(mainFile()), stamp() + "INFO  c\n");
}

TEST_F(LogTest, MaxSizeIsIgnoredWithDailyFiles)
{
    adt::SetSystemLogTail(2);
    adt::SetSystemLogMaxSize(1000, 100, nullptr);
    const std::string old = pattern(1500);
    _dir.write("app-2024-01-15.log", old);
    adt::WriteLog(adt::LogInfo, "x");
    EXPECT_EQ(contents(base() + "-2024-01-15.log"), old + startLine(2) + stamp() + "INFO  x\n");
}

TEST_F(LogTest, SideFilesKeepTheirLastMiB)
{
    const std::string old = pattern(0xA00000);
    _dir.write("app.err", old);
    adt::WriteLog(adt::LogInfo, "first");
    adt::WriteLog(adt::LogError, "e");
    const std::string now = contents(base() + ".err");
    const std::string line = stamp() + "ERR e\n";
    ASSERT_EQ(now.size(), 20 + 0x100000 + line.size());
    EXPECT_EQ(now.substr(0, 20), "Log above is cutted\n");
    EXPECT_TRUE(now.compare(20, 0x100000, old, 0xA00000 - 0x100000, 0x100000) == 0);
    EXPECT_EQ(now.substr(20 + 0x100000), line);
}

TEST_F(LogTest, FirstWriteEmptiesAMainFileOver1GiB)
{
    {
        adt::File big((mainFile()).c_str(), adt::AccessWrite | adt::CreateNew);
        big.SetSize(0x40000001);  // sparse: costs no disk
    }
    adt::WriteLog(adt::LogInfo, "fresh");
    EXPECT_EQ(contents(mainFile()), startLine() + stamp() + "INFO  fresh\n");
}

TEST_F(LogTest, DailyFilesAndRetention)
{
    _clock.setLocal(2024, 3, 10, 9, 30);
    adt::SetSystemLogTail(3);
    const char* removed[] = {"03-06", "03-05", "03-04", "03-03", "03-02", "03-01", "02-29", "02-28", "02-27"};
    const char* kept[] = {"03-07", "03-08", "03-09", "02-26"};
    for (const char* day : removed)
        _dir.write(std::string("app-2024-") + day + ".log", "old");
    for (const char* day : kept)
        _dir.write(std::string("app-2024-") + day + ".log", "old");

    adt::WriteLog(adt::LogInfo, "today");
    for (const char* day : removed)
        EXPECT_FALSE(exists(base() + "-2024-" + day + ".log")) << day;
    for (const char* day : kept)
        EXPECT_TRUE(exists(base() + "-2024-" + day + ".log")) << day;
    const char* time = "2024/03/10 09:30:00:000";
    EXPECT_EQ(contents(base() + "-2024-03-10.log"), startLine(3, time) + stamp(time) + "INFO  today\n");
    EXPECT_FALSE(exists(mainFile()));

    // One pass a day.
    _dir.write("app-2024-03-06.log", "written back");
    adt::WriteLog(adt::LogInfo, "again");
    EXPECT_TRUE(exists(base() + "-2024-03-06.log"));

    // After midnight: a new file, and the day that fell out goes.
    _clock.setLocal(2024, 3, 11, 0, 0, 1);
    adt::WriteLog(adt::LogInfo, "tomorrow");
    EXPECT_FALSE(exists(base() + "-2024-03-07.log"));
    EXPECT_FALSE(exists(base() + "-2024-03-06.log"));
    EXPECT_TRUE(exists(base() + "-2024-03-08.log"));
    EXPECT_EQ(contents(base() + "-2024-03-11.log"), stamp("2024/03/11 00:00:01:000") + "INFO  tomorrow\n");
}

TEST_F(LogTest, FullFileName)
{
    _clock.setLocal(2024, 3, 10);
    adt::StringBuffer plain;
    plain.Append("log: ");
    adt::GetSystemLogFullFileName(plain);
    EXPECT_EQ(std::string(plain.c_str()), "log: " + base());

    adt::SetSystemLogTail(5);
    adt::StringBuffer daily;
    adt::GetSystemLogFullFileName(daily);
    EXPECT_EQ(std::string(daily.c_str()), base() + "-2024-03-10");
}

TEST_F(LogTest, FileNameLosesAThreeLetterExtension)
{
    struct Case { const char* path; const char* base; };
    const Case cases[] = {
        {"/x/y.log", "/x/y"}, {"/x/abc", "/x/abc"}, {"x.txt", "x"}, {"a.b", "a.b"}, {".log", ".log"},
        {"/x/y.logs", "/x/y.logs"},
    };
    for (const Case& c : cases) {
        adt::SetSystemLogFileName(c.path);
        adt::FilePath p;
        adt::GetSystemLogFileName(p);
        EXPECT_STREQ(p.c_str(), c.base) << c.path;
    }
    adt::SetSystemLogFileName(std::string(5000, 'z').c_str());
    adt::FilePath p;
    adt::GetSystemLogFileName(p);
    EXPECT_EQ(p.Length(), 4096);
}

TEST_F(LogTest, DefaultFileNameIsTheExecutableWithoutExtension)
{
    adt::ResetLogForTests();
    adt::FilePath p;
    adt::GetSystemLogFileName(p);
    adt::FilePath expected(exePath().c_str());
    expected.ReplaceExtension(nullptr);
    EXPECT_STREQ(p.c_str(), expected.c_str());
}

TEST_F(LogTest, FileNameFromArguments)
{
    auto baseAfter = [](std::vector<const char*> args) {
        adt::SetSystemLogFileName("/unchanged");
        bool taken = adt::TrySetSystemLogFileNameFromArguments(static_cast<int>(args.size()), args.data());
        adt::FilePath p;
        adt::GetSystemLogFileName(p);
        return std::make_pair(taken, std::string(p.c_str()));
    };
    const std::string prog = dir() + "/bin/prog";
    _dir.write("bin/prog", "");

    EXPECT_EQ(baseAfter({prog.c_str(), "--log"}), std::make_pair(false, std::string("/unchanged")));
    EXPECT_EQ(baseAfter({prog.c_str(), "-x", "--log"}), std::make_pair(false, std::string("/unchanged")));
    EXPECT_EQ(baseAfter({prog.c_str(), "--logs", "a.log"}), std::make_pair(false, std::string("/unchanged")));

    const std::string absolute = dir() + "/abs/client.log";
    EXPECT_EQ(baseAfter({prog.c_str(), "--log", absolute.c_str()}), std::make_pair(true, dir() + "/abs/client"));
    EXPECT_TRUE(std::filesystem::is_directory(dir() + "/abs"));

    EXPECT_EQ(baseAfter({prog.c_str(), "-v", "--log", "logs/run.log", "--log", "other.log"}),
              std::make_pair(true, dir() + "/bin/logs/run"));
    EXPECT_TRUE(std::filesystem::is_directory(dir() + "/bin/logs"));

    // A name without ".log" stays whole.
    EXPECT_EQ(baseAfter({prog.c_str(), "--log", "plain"}).second, dir() + "/bin/plain");

    const std::string deep = dir() + "/no/such/folder/x.log";
    std::vector<const char*> args = {prog.c_str(), "--log", deep.c_str()};
    EXPECT_THROW(adt::TrySetSystemLogFileNameFromArguments(3, args.data()), adt::LastError);
}

TEST_F(LogTest, ReplacementWriterTakesEverything)
{
    static std::vector<std::pair<int, std::string>> seen;
    seen.clear();
    adt::LogWriterProc mine = [](adt::LogLevel level, const char* text) { seen.emplace_back(level, text); };
    EXPECT_EQ(adt::SetLogWriter(mine), nullptr);
    adt::WriteLog(adt::LogDdl, "to the replacement");
    EXPECT_EQ(adt::SetLogWriter(nullptr), mine);
    adt::WriteLog(adt::LogInfo, "to the file");
    EXPECT_EQ(seen, (std::vector<std::pair<int, std::string>>{{4, "to the replacement"}}));
    EXPECT_EQ(contents(mainFile()), startLine() + stamp() + "INFO  to the file\n");
}

TEST_F(LogTest, ThrowingReplacementWriterDoesNotReachTheCaller)
{
    adt::SetLogWriter([](adt::LogLevel, const char*) { throw std::runtime_error("writer failed"); });
    EXPECT_NO_THROW(adt::WriteLog(adt::LogError, "x"));
}

TEST_F(LogTest, UnwritableLogLosesTheLineQuietly)
{
    adt::SetSystemLogFileName((dir() + "/missing/app.log").c_str());
    EXPECT_NO_THROW(adt::WriteLog(adt::LogError, "lost"));
    EXPECT_FALSE(exists(dir() + "/missing"));
    // The start line was not spent on the failed write.
    adt::SetSystemLogFileName(mainFile().c_str());
    adt::WriteLog(adt::LogInfo, "kept");
    EXPECT_EQ(contents(mainFile()), startLine() + stamp() + "INFO  kept\n");
}

TEST_F(LogTest, LinesFromManyThreadsArriveWholeAndInOrder)
{
    constexpr int kThreads = 4;
    constexpr int kLines = 150;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
                adt::WriteLog(adt::LogInfo, ("thread " + std::to_string(t) + " line " + std::to_string(i)).c_str());
        });
    for (std::thread& t : threads)
        t.join();

    std::vector<int> next(kThreads, 0);
    const std::string all = contents(mainFile());
    size_t pos = all.find('\n') + 1;  // after the start line
    int lines = 0;
    while (pos < all.size()) {
        size_t end = all.find('\n', pos);
        ASSERT_NE(end, std::string::npos);
        const std::string line = all.substr(pos, end - pos);
        int t = -1, i = -1;
        ASSERT_EQ(sscanf(line.c_str() + line.find("] INFO  "), "] INFO  thread %d line %d", &t, &i), 2) << line;
        ASSERT_GE(t, 0);
        ASSERT_LT(t, kThreads);
        EXPECT_EQ(i, next[t]) << line;
        next[t] = i + 1;
        ++lines;
        pos = end + 1;
    }
    EXPECT_EQ(lines, kThreads * kLines);
}

TEST_F(LogTest, AsynchronousModeCollectsUntilFlushed)
{
    adt::SetLogWriter(adt::SystemAsyncPushLog);
    adt::SetAsyncLogMode(true);
    adt::WriteLog(adt::LogInfo, "i");
    adt::WriteLog(adt::LogWarning, "w");
    adt::WriteLog(adt::LogError, "e");
    adt::WriteLog(adt::LogDdl, "d");
    adt::WriteLog(adt::LogDanger, "x");
    EXPECT_FALSE(exists(mainFile()));
    EXPECT_FALSE(exists(base() + ".err"));

    EXPECT_TRUE(adt::FlushSystemAsyncLog());
    EXPECT_EQ(contents(base() + ".err"), startLine() + stamp() + "ERR e\n");
    EXPECT_EQ(contents(base() + ".warn"), stamp() + "WARN w\n");
    EXPECT_EQ(contents(base() + ".ddl.log"), stamp() + "DDL d\n");
    EXPECT_EQ(contents(base() + ".danger.log"), stamp() + "DANGER x\n");
    const std::string all = stamp() + "INFO  i\n" + stamp() + "WARN w\n" + stamp() + "ERR e\n" + stamp() + "DDL d\n"
        + stamp() + "DANGER x\n";
    EXPECT_EQ(contents(mainFile()), all);
    EXPECT_FALSE(adt::FlushSystemAsyncLog());

    // Switching off writes what was collected; then lines go straight to the files.
    adt::WriteLog(adt::LogInfo, "late");
    adt::SetAsyncLogMode(false);
    EXPECT_EQ(contents(mainFile()), all + stamp() + "INFO  late\n");
    adt::WriteLog(adt::LogInfo, "direct");
    EXPECT_EQ(contents(mainFile()), all + stamp() + "INFO  late\n" + stamp() + "INFO  direct\n");
}

TEST_F(LogTest, AsynchronousOverflowIsFlushedAndMarked)
{
    adt::SetLogWriter(adt::SystemAsyncPushLog);
    adt::SetAsyncLogMode(true);
    const std::string text(1000, 'q');
    const std::string line = stamp() + "INFO  " + text + "\n";
    const size_t needed = 0x100000 / line.size() + 1;
    for (size_t i = 0; i + 1 < needed; ++i)
        adt::WriteLog(adt::LogInfo, text.c_str());
    EXPECT_FALSE(exists(mainFile()));
    adt::WriteLog(adt::LogInfo, text.c_str());
    const std::string now = contents(mainFile());
    std::string expected = startLine();
    for (size_t i = 0; i < needed; ++i)
        expected += line;
    EXPECT_TRUE(now == expected + "async log overflow\n") << now.size() << " vs " << expected.size() + 19;
    EXPECT_FALSE(adt::FlushSystemAsyncLog());
}

TEST_F(LogTest, LastLinesBeginAtAWholeLine)
{
    _dir.write("app.log", "a\nbcdefgh\n");
    struct Case { int count; const char* appended; };
    const Case cases[] = {
        {65536, "a\nbcdefgh\n"},  // read from the start: nothing is cut
        {10, "a\nbcdefgh\n"},
        {8, "bcdefgh\n"},         // starts right after a line end
        {9, "bcdefgh\n"},         // starts inside "a\n": that piece goes
        {6, "defgh\n"},           // no line end before the last byte: all of it
        {1, "\n"},
    };
    for (const Case& c : cases) {
        adt::StringBuffer out;
        out.Append(">");
        EXPECT_EQ(adt::AppendSysLogLastLines(c.count, out), static_cast<int>(strlen(c.appended))) << c.count;
        EXPECT_EQ(std::string(out.c_str()), std::string(">") + c.appended) << c.count;
    }

    _dir.write("app.log", "one\ntwo\nthree\n");
    adt::StringBuffer out;
    EXPECT_EQ(adt::AppendSysLogLastLines(9, out), 6);
    EXPECT_STREQ(out.c_str(), "three\n");

    // Starting on the line end of "one" drops just that end.
    adt::StringBuffer two;
    EXPECT_EQ(adt::AppendSysLogLastLines(11, two), 10);
    EXPECT_STREQ(two.c_str(), "two\nthree\n");

    adt::StringBuffer none;
    EXPECT_EQ(adt::AppendSysLogLastLines(0, none), 0);
    EXPECT_EQ(adt::AppendSysLogLastLines(-5, none), 0);
    EXPECT_EQ(none.Length(), 0);
}

TEST_F(LogTest, LastLinesOfAMissingFileThrow)
{
    adt::StringBuffer out;
    EXPECT_THROW(adt::AppendSysLogLastLines(100, out), adt::LastError);
}

TEST_F(LogTest, LastLinesOfTodaysDailyFileIncludeCollectedLines)
{
    _clock.setLocal(2024, 3, 10, 8);
    adt::SetSystemLogTail(1);
    _dir.write("app-2024-03-09.log", "yesterday\n");
    _dir.write("app-2024-03-10.log", "early\n");
    adt::SetLogWriter(adt::SystemAsyncPushLog);
    adt::SetAsyncLogMode(true);
    adt::WriteLog(adt::LogInfo, "collected");
    adt::StringBuffer out;
    adt::AppendSysLogLastLines(65536, out);
    EXPECT_EQ(std::string(out.c_str()),
              "early\n" + startLine(1, "2024/03/10 08:00:00:000") + stamp("2024/03/10 08:00:00:000") + "INFO  collected\n");
}

TEST_F(LogTest, ExecutionTimeChecker)
{
    vuro_test::LogCapture capture;
    {
        adt::ExecutionTimeChecker check("slow query", 2.5, 100);
        _clock.advance(150);
    }
    {
        adt::ExecutionTimeChecker check("no value", 0, 100);
        _clock.advance(101);
    }
    {
        adt::ExecutionTimeChecker check("in time", 1, 100);
        _clock.advance(100);
    }
    const std::vector<vuro_test::LogCapture::Line> lines = capture.lines();
    ASSERT_EQ(lines.size(), 2u) << capture.text();
    EXPECT_EQ(lines[0].level, adt::LogWarning);
    EXPECT_EQ(lines[0].text, "slow query [2.5] 150 (100) msec");
    EXPECT_EQ(lines[1].text, "no value 101 (100) msec");
}

TEST_F(LogTest, CaptureCollectsAndPutsTheWriterBack)
{
    {
        vuro_test::LogCapture outer;
        adt::WriteLog(adt::LogInfo, "one");
        {
            vuro_test::LogCapture inner;
            adt::WriteLog(adt::LogError, "two");
            EXPECT_TRUE(inner.contains(adt::LogError, "tw"));
            EXPECT_FALSE(inner.contains(adt::LogInfo, "two"));
            EXPECT_FALSE(inner.contains("one"));
        }
        adt::WriteLog(adt::LogWarning, "three");
        EXPECT_EQ(outer.count(), 2u);
        EXPECT_EQ(outer.text(), "one\nthree\n");
        outer.clear();
        EXPECT_EQ(outer.count(), 0u);
    }
    adt::WriteLog(adt::LogInfo, "file");
    EXPECT_EQ(contents(mainFile()), startLine() + stamp() + "INFO  file\n");
}

} // namespace
