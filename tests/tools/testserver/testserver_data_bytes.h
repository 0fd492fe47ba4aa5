// Hand-written bytes of the data requests' bodies and replies, shared by
// the record and commit tests.
#pragma once

#include "tools/testserver/testserver_harness.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>

namespace testserver_test {

// One item, in the short form up to 240 bytes, else tag 255, the tag and
// a 4-byte size.
inline std::string item(uint8_t tag, const std::string& payload = {})
{
    if (payload.size() <= 240)
        return std::string(1, static_cast<char>(tag)) + static_cast<char>(payload.size()) + payload;
    return std::string(1, '\xFF') + static_cast<char>(tag) + u32le(static_cast<uint32_t>(payload.size())) + payload;
}
inline std::string i32(int32_t v)
{
    return u32le(static_cast<uint32_t>(v));
}
inline std::string u64le(uint64_t v)
{
    return u32le(static_cast<uint32_t>(v)) + u32le(static_cast<uint32_t>(v >> 32));
}
// A Windows-1251 text item.
inline std::string ansi(uint8_t tag, const std::string& utf8)
{
    return item(tag, cp1251(utf8));
}
// The 24-byte blob header of a row value.
inline std::string blobHeader(uint32_t kind, uint32_t length)
{
    return u32le(kind) + u32le(length) + std::string(16, '\0');
}

// The last error item's text and the detail before it (Windows-1251 bytes).
inline std::string errorText(const Reply& r)
{
    return r.errorItems.empty() ? std::string() : r.errorItems.back().payload;
}
inline std::string errorDetail(const Reply& r)
{
    return r.errorItems.size() < 3 ? std::string() : r.errorItems[1].payload;
}

inline Reply ask(WireClient& c, uint32_t id, uint32_t code, double node, const std::string& body)
{
    c.send(requestFrame(id, code, node, body));
    return readReply(c);
}

// One value of the data file, read with SQLite itself.
inline std::string query(const std::string& path, const std::string& sql)
{
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    std::string out = "<no row>";
    if (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        out = p ? p : "<null>";
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return out;
}

// Today as the server stamps dates: days since 30 December 1899, UTC.
inline double today()
{
    const double seconds = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    return std::floor(seconds / 86400.0) + 25569.0;
}

} // namespace testserver_test
