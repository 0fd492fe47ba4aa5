#include "thinclient/syswin/process_login.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ParseRow {
    const char* text;
    const char* address;
    const char* host;
    const char* agent;
};

// Outputs start as "A", "H" and "G", so that untouched ones show.
const ParseRow ParseRows[] = {
    {"host", "host", "Hhost", "G"},
    {"host:5001", "host:5001", "Hhost", "G"},
    {"host:5001/base", "host:5001", "Hhost", "base"},
    {"host/base", "host", "Hhost", "base"},
    {"host / base", "host", "Hhost", " base"},
    {"host:5001 / my base", "host:5001", "Hhost", " my base"},
    {"  \thost", "host", "Hhost", "G"},
    {"-h.x_1:80", "-h.x_1:80", "H-h.x_1", "G"},
    {"", "A", "H", "G"},
    {" :/ ", "A", "H", "G"},
    {"host:", "host", "Hhost", "G"},
    {"host other:12", "host", "Hhost", "G"},
    {"host: http", "host:http", "Hhost", "G"},
    {"host:12 other", "host:12", "Hhost", "G"},
    // Non-ASCII bytes separate: the first run of name characters is the host.
    {"сервер:5001", "5001", "H5001", "G"},
};

TEST(ParseServerName, SplitsHostPortAndAgent)
{
    for (const ParseRow& row : ParseRows) {
        adt::LongString address("A"), host("H"), agent("G");
        parseServerName(row.text, address, host, agent);
        EXPECT_STREQ(address.c_str(), row.address) << '"' << row.text << '"';
        EXPECT_STREQ(host.c_str(), row.host) << '"' << row.text << '"';
        EXPECT_STREQ(agent.c_str(), row.agent) << '"' << row.text << '"';
    }
}

} // namespace
