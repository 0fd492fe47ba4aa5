// Arbitrary bytes as the reply to a lock request (70), handed to the lock
// the way the request queue does. The reply comes from the server: it is
// read or refused into the lock's error, never a crash, and the holder's
// name may not be longer than the reply.
#include <cstdint>
#include <cstdlib>

#include "adt/adt_log.h"
#include "adt/adt_rc.h"
#include "thinclient/core/core_locks.h"
#include "thinclient/core/request_task.h"

namespace {

void quiet(adt::LogLevel, const char*) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quietLog = (adt::SetLogWriter(quiet), true);
    (void)quietLog;
    adt::SharedPtr<core::LockedItem> item(new core::LockedItem(core::LockNode{0, 42}));
    {
        core::RequestCallbackTask task(70, 42, item.get());
        task.resultContent.Assign(data, size);
        task.execute();
    }
    if (size_t(item->holderName.Length()) > size)
        std::abort();
    return 0;
}
