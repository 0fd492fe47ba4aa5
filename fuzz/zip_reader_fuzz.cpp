// Reads arbitrary bytes as a zip archive and extracts every entry. Damaged
// archives must be refused with adt::Exception; anything else (an assertion,
// a sanitizer report, an allocation the bytes cannot justify) is a finding.

#include "common/zip.h"

#include "adt/adt_buffer.h"
#include "adt/adt_exception.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint64_t dirOffset = zip::ZipReader::getCentralDirOffset(data, size);
    adt::MemoryBuffer archive;
    archive.Assign(data, size);
    try {
        zip::ZipReader reader(std::move(archive));
        if (dirOffset == 0)
            std::abort();
        for (size_t i = 0; i < reader.entryCount(); ++i) {
            zip::ZipEntry* entry = reader.getEntry(static_cast<int>(i));
            if (reader.indexOfEntry(entry->name) < 0)
                std::abort();
            adt::MemoryBuffer out;
            try {
                reader.getContentEntry(static_cast<int>(i), out);
                if (out.Size() != entry->uncompressedSize)
                    std::abort();
            } catch (const adt::Exception&) {
            }
        }
    } catch (const adt::Exception&) {
    }
    return 0;
}
