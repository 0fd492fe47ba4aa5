// Arbitrary bytes as the reply to the user interface settings request (115).
// The reply comes from the server: it may be refused with adt::Exception,
// never crash, and the node type list may not hold more types than the
// bytes could carry, whatever size its item claims.
#include <cstdint>
#include <cstdlib>
#include <new>

#include "adt/adt_exception.h"
#include "adt/adt_tagged_reader.h"
#include "thinclient/core/core_intf.h"
#include "thinclient/core/mtd_node_user_tasks.h"

// A text item that claims more than a string can hold is refused with
// std::bad_alloc before anything is allocated; a real allocation that large
// would stop the fuzzer at its malloc limit first.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    core::UserUiSettings settings;
    adt::TaggedBufferReader reader(data, size);
    try {
        core::GetUserUiSettingsRequest::readReply(reader, settings);
    } catch (const adt::Exception&) {
    } catch (const std::bad_alloc&) {
    }
    if (settings.restrictedNodeTypes.count() * sizeof(int32_t) > size)
        std::abort();
    return 0;
}
