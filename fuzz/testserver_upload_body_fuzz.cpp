// Arbitrary bytes as an upload (520): the first byte splits the input into
// the body and the chunk messages that follow it. Read or refused with a
// ProtocolError, never a crash; a chunk's bytes lie inside the input.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "testserver/data_record_bodies.h"
#include "testserver/tag_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view all(reinterpret_cast<const char*>(data) + 1, size - 1);
    const size_t split = data[0] < all.size() ? data[0] : all.size();
    try {
        const testserver::UploadBody b = testserver::readUploadBody(all.substr(0, split));
        if (b.sha1.size() != 20 || b.chunkSize == 0)
            std::abort();
    } catch (const testserver::ProtocolError&) {
    }
    try {
        const std::string_view chunks = all.substr(split);
        for (const testserver::UploadChunk& c : testserver::readUploadChunks(chunks))
            if (c.bytes.data() < chunks.data() || c.bytes.data() + c.bytes.size() > chunks.data() + chunks.size())
                std::abort();
    } catch (const testserver::ProtocolError&) {
    }
    return 0;
}
