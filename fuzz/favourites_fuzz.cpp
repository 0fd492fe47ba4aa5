// Reads arbitrary bytes as the stored favourites record (the topic that comes
// from the server's configuration storage after every login) into the
// quick-access tree, then opens and closes every folder. Reader errors are
// the expected answer to bad bytes; anything else (a failed check, a
// sanitizer report, a stack overflow from nesting) is a finding.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "adt/adt_exception.h"
#include "adt/adt_log.h"
#include "adt/adt_tagged_reader.h"
#include "thinclient/syswin/smart_tree.h"

namespace {

void quietLog(adt::LogLevel, const char*) {}

// Failed internal checks are adt::Exceptions too: those reached from input
// are findings, not refusals.
bool internalCheck(const adt::Exception& e)
{
    return std::strncmp(e.what(), "ASSERT", 6) == 0 || std::strncmp(e.what(), "Expression ", 11) == 0;
}

void toggleFolders(gui::SmartTreeGrid& grid, bool expanded)
{
    for (size_t i = 1; i < grid.lines().count(); ++i)
        if (grid.lines()[i].level == 1)
            grid.line(int(i)).expanded = expanded;
    grid.changeExpand(true, true);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    adt::SetLogWriter(quietLog);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    gui::SmartTreeGrid grid;
    grid.reload();
    adt::TaggedBufferReader reader(data, size);
    try {
        grid.loadFolder(1, reader, true);
    } catch (const adt::Exception& e) {
        if (internalCheck(e))
            std::abort();
        return 0;
    }
    toggleFolders(grid, true);
    toggleFolders(grid, false);
    return 0;
}
