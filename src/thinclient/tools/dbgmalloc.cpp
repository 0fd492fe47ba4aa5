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
    const auto bytes = static_cast<unsigned long long>(statistics.allocatedBytes);
    char buffer[32];
    if (bytes >= MB)
        std::snprintf(buffer, sizeof buffer, "%llu Mb", bytes / MB);
    else
        std::snprintf(buffer, sizeof buffer, "%llu Kb", bytes / 1024);
    text = buffer;
}

} // namespace tools
