// The record of everything the server received: one line per item, in a
// fixed text form that tests compare against, written at once so that a
// test may read it while the server runs.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace testserver {

class ReceiveLog {
public:
    ReceiveLog() = default;
    ~ReceiveLog();
    ReceiveLog(const ReceiveLog&) = delete;
    ReceiveLog& operator=(const ReceiveLog&) = delete;

    // Truncates or creates the file; false when it cannot be opened.
    bool open(const std::string& path);
    // "<connection> <tag> <text>" for an item.
    void item(int connection, unsigned tag, std::string_view text);
    // "<connection> event <text>" for what happened to a connection.
    void event(int connection, std::string_view text);

private:
    void write(const std::string& line);
    std::FILE* _file = nullptr;
};

// A text as the log quotes it: double quotes around, and a backslash escape
// for quotes, backslashes and control characters.
std::string quoted(std::string_view utf8);

} // namespace testserver
