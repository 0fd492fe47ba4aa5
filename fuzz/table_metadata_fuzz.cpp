// Arbitrary bytes as a table node's metadata content, read into a table
// descriptor, whose link list is then read too. The metadata comes from the
// server: a damaged stream is refused with adt::Exception, never with a
// failed internal check, and the fields made can be no more than the items
// that carried them.
#include <cstdint>
#include <cstdlib>
#include <new>

#include "adt/adt_tagged_reader.h"
#include "fuzz_refusal.h"
#include "thinclient/datamodel/table_metadata.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = (adt::SetLogWriter(vuro_fuzz::quietLog), true);
    (void)quiet;
    adt::TaggedBufferReader reader(data, size);
    dm::TableDescriptor descriptor(1);
    try {
        descriptor.load(reader);
        descriptor.getLinkInfoList();
    } catch (const adt::Exception& e) {
        vuro_fuzz::refused(e);
    } catch (const std::bad_alloc&) {
    }
    // A field starts with a 6-byte item at least.
    if (descriptor.fields.count() * 6 > size)
        std::abort();
    for (const dm::FieldDescriptor& f : descriptor.fields)
        if (f.companionLabel && f.companionLabel != descriptor.recordIdField.get() &&
            (f.companionLabel < descriptor.fields.begin() || f.companionLabel >= descriptor.fields.end()))
            std::abort();
    return 0;
}
