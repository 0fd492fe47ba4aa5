// Reads arbitrary bytes as a serialized script value (VBON or the older
// layout). What reads back is written again, and once written the value must
// read back and write to the same bytes. Reader errors are the expected answer to bad
// bytes; anything else (an assertion, a sanitizer report) is a finding.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "adt/adt_buffer.h"
#include "adt/adt_exception.h"
#include "adt/adt_log.h"
#include "thinclient/js/dukcpp.h"
#include "thinclient/js/dukvbon.h"
#include "thinclient/js/script_utils.h"

namespace {

struct Input {
    const uint8_t* data;
    size_t size;
};

duk_ret_t readAndRewrite(duk_context* ctx, void* udata)
{
    auto* in = static_cast<Input*>(udata);
    adt::MemoryBuffer bytes;
    bytes.Assign(in->data, in->size);
    // Refusals are caught here, before the engine would turn them into
    // script errors with a symbolised native stack each.
    try {
        if (!dukDeserializeObject(ctx, bytes))
            return 0;
    } catch (const adt::Exception&) {
        return 0;
    }
    // The first writing normalises texts that are not valid UTF-8 (older
    // layout names are taken as raw bytes); from then on writing and reading
    // must reproduce the same bytes.
    adt::MemoryBuffer first;
    dukSerializeObject(ctx, first, -1);
    if (!dukDeserializeObject(ctx, first))
        abort();
    adt::MemoryBuffer second;
    dukSerializeObject(ctx, second, -1);
    if (!dukDeserializeObject(ctx, second))
        abort();
    adt::MemoryBuffer third;
    dukSerializeObject(ctx, third, -1);
    if (!adt::MemoryBuffer::IsEquals(second, third))
        abort();
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Every refused input logs its error with the script stack: not wanted here.
    static bool quiet = (adt::SetLogWriter([](adt::LogLevel, const char*) {}), true);
    (void) quiet;
    static duk_context* ctx = dukCreateHeap();
    Input in{data, size};
    duk_safe_call(ctx, readAndRewrite, &in, 0, 1);
    duk_set_top(ctx, 0);
    return 0;
}
