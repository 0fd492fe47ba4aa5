// Arbitrary bytes as the body of a commit (request 32) read by the test
// server: read or refused with a ProtocolError, never a crash, and what it
// reads holds together.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "testserver/data_record_bodies.h"
#include "testserver/tag_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    try {
        const testserver::CommitBody b = testserver::readCommitBody(body);
        if (b.items.empty())
            std::abort();
        for (const testserver::CommitItem& item : b.items)
            for (const testserver::CommitModification& m : item.modifications) {
                // An operation always has its table.
                if (m.kind != testserver::CommitKind::None && m.tableId == 0)
                    std::abort();
                for (const testserver::CommitValue& v : m.values)
                    if (v.payload.size() > size)
                        std::abort();
            }
    } catch (const testserver::ProtocolError&) {
    }
    return 0;
}
