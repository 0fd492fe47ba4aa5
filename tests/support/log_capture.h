// Collects what is written to the program log, so that tests can check it.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "adt/adt_log.h"

namespace vuro_test {

// While it lives, every adt::WriteLog line lands here (from any thread)
// instead of in the log files; the writer that was installed before comes
// back when it goes. Captures nest: the innermost one collects.
class LogCapture {
public:
    struct Line {
        adt::LogLevel level;
        std::string text;
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Line> lines() const;
    size_t count() const;
    // True when some line holds the fragment (at the given level).
    bool contains(const std::string& fragment) const;
    bool contains(adt::LogLevel level, const std::string& fragment) const;
    // Every text, each followed by "\n": for failure messages.
    std::string text() const;
    void clear();

private:
    static void write(adt::LogLevel level, const char* text);

    mutable std::mutex _mutex;
    std::vector<Line> _lines;
    LogCapture* _outer = nullptr;
    adt::LogWriterProc _previousWriter = nullptr;
};

// The writer the test programs start with: each line on standard error as
// the level word and the text, so that test runs leave no log files beside
// the test programs and a failing test shows what was logged.
void writeLogToStderr(adt::LogLevel level, const char* text);

} // namespace vuro_test
