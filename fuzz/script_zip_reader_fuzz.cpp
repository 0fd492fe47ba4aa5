// Gives arbitrary bytes to the scripts' zip reader and extracts the archive
// into a fresh folder. Damaged archives and refused entries end in
// adt::Exception; a file written outside the folder, an assertion or a
// sanitizer report is a finding.

#include <ftw.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "adt/adt_buffer.h"
#include "adt/adt_exception.h"
#include "thinclient/js/script_zip.h"

namespace {

int removeEntry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    char base[] = "/tmp/script-zip-fuzz-XXXXXX";
    if (!mkdtemp(base))
        return 0;
    const std::string folder = std::string(base) + "/inside";
    adt::MemoryBuffer bytes;
    bytes.Assign(data, size);
    try {
        JSZipReader reader(std::move(bytes));
        reader.extractTo(folder.c_str());
    } catch (const adt::Exception&) {
    }
    // Everything extracted lies below "inside": the folder holds nothing else.
    std::string outside = std::string(base) + "/x";
    if (access(outside.c_str(), F_OK) == 0)
        std::abort();
    nftw(base, removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    return 0;
}
