#include "testserver/receive_log.h"

namespace testserver {

ReceiveLog::~ReceiveLog()
{
    if (_file)
        std::fclose(_file);
}

bool ReceiveLog::open(const std::string& path)
{
    _file = std::fopen(path.c_str(), "w");
    return _file != nullptr;
}

void ReceiveLog::item(int connection, unsigned tag, std::string_view text)
{
    write(std::to_string(connection) + " " + std::to_string(tag) + " " + std::string(text));
}

void ReceiveLog::event(int connection, std::string_view text)
{
    write(std::to_string(connection) + " event " + std::string(text));
}

void ReceiveLog::write(const std::string& line)
{
    if (!_file)
        return;
    std::fputs(line.c_str(), _file);
    std::fputc('\n', _file);
    std::fflush(_file);
}

std::string quoted(std::string_view utf8)
{
    static const char digits[] = "0123456789abcdef";
    std::string out = "\"";
    for (char c : utf8) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (b < 0x20 || b == 0x7F) {
            out += "\\x";
            out += digits[b >> 4];
            out += digits[b & 15];
        } else {
            out += c;
        }
    }
    out += '"';
    return out;
}

} // namespace testserver
