// Hand-written bytes of the data requests' bodies and replies, shared by
// the record and commit tests.
#pragma once

#include "tools/testserver/testserver_harness.h"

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

} // namespace testserver_test
