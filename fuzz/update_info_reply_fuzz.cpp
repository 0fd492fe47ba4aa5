// Arbitrary bytes as the reply to the server information request (78): the
// product version and the files of an update. The reply comes from the
// server: it may be refused with adt::Exception, never crash.
#include <cstdint>
#include <cstdlib>
#include <new>

#include "adt/adt_exception.h"
#include "adt/adt_tagged_reader.h"
#include "thinclient/core/core_intf.h"

// A text item that claims more than a string can hold is refused with
// std::bad_alloc before anything is allocated; a real allocation that large
// would stop the fuzzer at its malloc limit first.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    core::ProductUpdateInfo info;
    adt::TaggedBufferReader reader(data, size);
    try {
        info.load(reader);
    } catch (const adt::Exception&) {
    } catch (const std::bad_alloc&) {
    }
    // Every file takes an item of its own.
    if (info.files.count() > size)
        std::abort();
    return 0;
}
