// Figures of the C library's allocator for diagnostics.
#pragma once

#include <cstdint>

#include "adt/adt_string.h"

namespace tools {

struct DbgMallocStatistics {
    uint64_t allocatedBytes = 0;
    // The allocator does not count its objects: 0.
    uint64_t allocatedObjects = 0;
};

void dbgmallocStatictic(DbgMallocStatistics& statistics);
// The allocated bytes as a short text: whole megabytes with " Mb" from one
// megabyte on, else whole kilobytes with " Kb".
void dbgmallocDescription(adt::LongString& text);

} // namespace tools
