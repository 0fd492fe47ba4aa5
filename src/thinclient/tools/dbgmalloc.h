// Figures of the C library's allocator for diagnostics.
#pragma once

#include <cstdint>

namespace tools {

struct DbgMallocStatistics {
    uint64_t allocatedBytes = 0;
    // The allocator does not count its objects: 0.
    uint64_t allocatedObjects = 0;
};

void dbgmallocStatictic(DbgMallocStatistics& statistics);

} // namespace tools
