#include "thinclient/tools/dbgmalloc.h"

#include <malloc.h>

namespace tools {

void dbgmallocStatictic(DbgMallocStatistics& statistics)
{
    const struct mallinfo2 info = mallinfo2();
    statistics.allocatedBytes = info.uordblks + info.hblkhd;
    statistics.allocatedObjects = 0;
}

} // namespace tools
