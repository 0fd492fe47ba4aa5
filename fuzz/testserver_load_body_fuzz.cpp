// Arbitrary bytes as the body of a load-data request to the test server: the
// first byte picks the request code (31, 506, 504 or 562), the rest is the
// body, read as the server reads it, and its filter, when there is one,
// turned into SQL over a fixed set of fields of every comparable type.
// Refusals (ProtocolError) are expected; a crash or a sanitizer report is a
// finding.
#include "testserver/data_filter.h"
#include "testserver/data_load_body.h"
#include "testserver/tag_codec.h"

#include <cstdint>
#include <string_view>

namespace {

testserver::DataField makeField(int32_t id, int32_t type)
{
    testserver::DataField f;
    f.id = id;
    f.column = "c" + std::to_string(id);
    f.dataType = type;
    return f;
}

const testserver::DataField kFields[] = {
    makeField(1, 1), makeField(2, 2), makeField(3, 3), makeField(4, 4), makeField(5, 5), makeField(6, 6),
    makeField(7, 7), makeField(8, 8), makeField(10, 10), makeField(12, 12), makeField(13, 13),
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20))
        return 0;
    static const uint32_t codes[] = {31, 506, 504, 562};
    const uint32_t code = codes[data[0] % 4];
    const std::string_view body(reinterpret_cast<const char*>(data + 1), size - 1);
    try {
        const testserver::LoadBody b = testserver::readLoadBody(code, body);
        if (b.filter) {
            testserver::FieldSet fields;
            for (const auto& f : kFields)
                fields.fields.push_back(&f);
            testserver::SqlBuilder sql;
            testserver::compileDataFilter(*b.filter, fields, "t", sql);
        }
    } catch (const testserver::ProtocolError&) {
    }
    return 0;
}
