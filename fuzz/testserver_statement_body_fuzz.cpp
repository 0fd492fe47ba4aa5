// Arbitrary bytes as the body of a form script's SQL statement to the test
// server: an even first byte makes the rest a select's statement filter
// (request 83), an odd one an update or delete (request 80), read as the
// server reads them. Refusals (ProtocolError) are expected; a crash or a
// sanitizer report is a finding.
#include "testserver/data_statement_body.h"
#include "testserver/tag_codec.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20))
        return 0;
    const std::string_view body(reinterpret_cast<const char*>(data + 1), size - 1);
    try {
        if (data[0] % 2 == 0)
            testserver::readStatementFilter(body);
        else
            testserver::readStatementChangeBody(body);
    } catch (const testserver::ProtocolError&) {
    }
    return 0;
}
