// Arbitrary bytes as the reply to the conditional content request (88),
// handed to the node content cache the way the request queue does. The
// reply comes from the server: the entry ends ready with no more content
// than the reply held, or the reader's exception reaches the caller; never
// a crash.
#include <cstdint>
#include <cstdlib>
#include <new>

#include "adt/adt_exception.h"
#include "adt/adt_log.h"
#include "thinclient/core/mtd_node_content_cache.h"
#include "thinclient/core/request_task.h"

namespace {

void quiet(adt::LogLevel, const char*) {}

} // namespace

// A text item that claims more than a string can hold is refused with
// std::bad_alloc before anything is allocated; a real allocation that large
// would stop the fuzzer at its malloc limit first.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quietLog = (adt::SetLogWriter(quiet), true);
    (void)quietLog;
    core::NodeContentCache::resetForTests();
    // Disk copies would write the fuzzer's inputs into the user's cache folder.
    for (core::NodeContentCache* cache : core::NodeContentCache::_caches)
        cache->diskCache = false;
    core::NodeContentCache& cache = core::globalRuntimeContentCache;
    {
        core::RequestCallbackTask task(88, 42, &cache);
        task.resultContent.Assign(data, size);
        try {
            task.execute();
        } catch (const adt::Exception&) {
        } catch (const std::bad_alloc&) {
        }
    }
    if (const core::NodeContentCache::Item* item = cache.findItem(42)) {
        if (item->state < 0 || item->state > 2 || item->content.Size() > size)
            std::abort();
    }
    core::NodeContentCache::resetForTests();
    return 0;
}
