#include "thinclient/tools/dbgmalloc.h"

#include <malloc.h>

#include <cstdio>

namespace tools {

void dbgmallocStatictic(DbgMallocStatistics& statistics)
{
    const struct mallinfo2 info = mallinfo2();
    statistics.allocatedBytes = info.uordblks + info.hblkhd;
    statistics.allocatedObjects = 0;
}

void dbgmallocDescription(adt::LongString& text)
{
    DbgMallocStatistics statistics;
    dbgmallocStatictic(statistics);
    constexpr uint64_t MB = 1024 * 1024;
    char buffer[32];
    if (statistics.allocatedBytes >= MB)
        std::snprintf(buffer, sizeof buffer, "%llu Mb", static_cast<unsigned long long>(statistics.allocatedBytes / MB));
    else
        std::snprintf(buffer, sizeof buffer, "%llu Kb", static_cast<unsigned long long>(statistics.allocatedBytes / 1024));
    text = buffer;
}

} // namespace tools
