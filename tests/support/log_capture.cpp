#include "support/log_capture.h"

#include <cstdio>


namespace vuro_test {

namespace {
// Guards the active capture, so that a line written on another thread never
// reaches a capture that is going away.
std::mutex activeMutex;
LogCapture* active = nullptr;
}

LogCapture::LogCapture()
{
    std::lock_guard<std::mutex> lock(activeMutex);
    _outer = active;
    active = this;
    _previousWriter = adt::SetLogWriter(&LogCapture::write);
}

LogCapture::~LogCapture()
{
    std::lock_guard<std::mutex> lock(activeMutex);
    adt::SetLogWriter(_previousWriter);
    active = _outer;
}

void LogCapture::write(adt::LogLevel level, const char* text)
{
    std::lock_guard<std::mutex> outer(activeMutex);
    if (!active)
        return;
    std::lock_guard<std::mutex> lock(active->_mutex);
    active->_lines.push_back({level, text ? text : ""});
}

std::vector<LogCapture::Line> LogCapture::lines() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _lines;
}

size_t LogCapture::count() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _lines.size();
}

bool LogCapture::contains(const std::string& fragment) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    for (const Line& line : _lines)
        if (line.text.find(fragment) != std::string::npos)
            return true;
    return false;
}

bool LogCapture::contains(adt::LogLevel level, const std::string& fragment) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    for (const Line& line : _lines)
        if (line.level == level && line.text.find(fragment) != std::string::npos)
            return true;
    return false;
}

std::string LogCapture::text() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    std::string all;
    for (const Line& line : _lines)
        all += line.text + "\n";
    return all;
}

void LogCapture::clear()
{
    std::lock_guard<std::mutex> lock(_mutex);
    _lines.clear();
}

void writeLogToStderr(adt::LogLevel level, const char* text)
{
    static const char* const words[] = {"DBG", "INFO ", "WARN", "ERR", "DDL", "DANGER", "SEC"};
    const int index = static_cast<int>(level);
    fprintf(stderr, "%s %s\n", index >= 0 && index < 7 ? words[index] : "", text ? text : "");
}

} // namespace vuro_test
