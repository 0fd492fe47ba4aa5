// Arbitrary bytes as one reply chunk of the content batch. The chunk is
// outside input: whatever comes, the caches may only fail by an exception of
// the reader or a broken invariant (which the request pipeline turns into a
// cancelled request), never crash, and every entry the chunk touched must be
// left in one of the three states.

#include <cstdint>
#include <cstdlib>

#include "adt/adt_log.h"
#include "common/session_data.h"
#include "thinclient/core/mtd_node_content_cache.h"
#include "thinclient/core/mtd_node_tasks.h"

namespace {

void quiet(adt::LogLevel, const char*) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = [] {
        adt::SetLogWriter(quiet);
        agentServerVersionNumber = agentVersionNumber(5, 2, 3034);
        return true;
    }();
    (void)ready;
    core::NodeContentCache::resetForTests();
    // Disk copies would write the fuzzer's inputs into the user's cache folder.
    for (core::NodeContentCache* cache : core::NodeContentCache::_caches)
        cache->diskCache = false;

    core::GetMultipleNodeContentsCallbackTask batch(nullptr);
    try {
        core::globalRuntimeContentCache.requestChunk(&batch, data, int(size));
    } catch (const std::exception&) {
    }
    for (core::NodeContentCache* cache : {&core::globalRuntimeContentCache, &core::globalTranslatedContentCache}) {
        for (double id : {0.0, 1.0, 42.0}) {
            const core::NodeContentCache::Item* item = cache->findItem(id);
            if (item && (item->state < 0 || item->state > 2))
                std::abort();
        }
    }
    return 0;
}
