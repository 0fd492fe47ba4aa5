// Arbitrary bytes as the body of a directory chain request (553) read by
// the test server: read or refused with a ProtocolError, never a crash.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "testserver/data_record_bodies.h"
#include "testserver/tag_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    try {
        const testserver::DirectoryChainBody b = testserver::readDirectoryChainBody(body);
        // Every level after the first names the field it is reached through.
        if (b.levels.empty() || b.levels.front().viaField != 0)
            std::abort();
        if (b.ids.size() * 10 > size)
            std::abort();
    } catch (const testserver::ProtocolError&) {
    }
    return 0;
}
