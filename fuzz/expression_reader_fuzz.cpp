// Arbitrary bytes as a stored universal expression (first byte even) or data
// filter (odd). The stream comes from the server or a local file, so every
// answer but a refusal by adt::Exception (a reader error, an unknown element
// kind, a broken field path) or a clean load is a finding. What loads must
// show as text, and what it stores must read back; after one more round
// (values of a type that stores none drop out once) storing gives the same
// bytes again.

#include <cstdint>
#include <cstdlib>
#include <new>

#include "adt/adt_buffer.h"
#include "adt/adt_exception.h"
#include "adt/adt_rc.h"
#include "adt/adt_tagged_reader.h"
#include "thinclient/core/data_filter_expression.h"
#include "thinclient/core/universal_expression.h"

namespace {

adt::SharedPtr<core::UniversalExpression> make(bool filter)
{
    if (filter)
        return adt::makeShared<core::DataFilterExpression>();
    return adt::makeShared<core::UniversalExpression>();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 65536)
        return 0;
    const bool filter = data[0] & 1;
    adt::MemoryBuffer first;
    try {
        auto expression = make(filter);
        adt::TaggedBufferReader reader(data + 1, size - 1);
        expression->load(reader, core::UniversalExpression::LOAD_REPLACE);
        expression->textPresentation();
        expression->toBinary(first);
    } catch (const adt::Exception&) {
        return 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }

    auto round = [filter](const adt::MemoryBuffer& stored, adt::MemoryBuffer& out) {
        auto again = make(filter);
        again->loadFromBinary(stored);
        again->textPresentation();
        again->toBinary(out);
    };
    adt::MemoryBuffer second;
    round(first, second);
    adt::MemoryBuffer third;
    round(second, third);
    if (!adt::MemoryBuffer::IsEquals(second, third))
        abort();
    return 0;
}
