// Arbitrary bytes as a piece of the reply to a record-content request (code
// 30): the row layout, record ids and rows, stored into the records cache of
// a table with a field of every kind. The reply is the server's: a damaged
// one is refused with adt::Exception, never with a failed internal check,
// and the cache holds no more records than the reply carried ids.
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

#include "adt/adt_tagged_reader.h"
#include "fuzz_refusal.h"
#include "thinclient/datamodel/dm_records.h"
#include "thinclient/datamodel/table_metadata.h"

namespace {

std::string item4(uint8_t tag, int32_t v)
{
    std::string out{char(tag), char(4)};
    out.append(reinterpret_cast<const char*>(&v), 4);
    return out;
}

adt::SharedPtr<dm::TableDescriptor> everyKind()
{
    std::string stream;
    for (int32_t type = -1; type <= 15; ++type)
        stream += item4(10, type + 2) + item4(12, type);
    adt::SharedPtr<dm::TableDescriptor> t(new dm::TableDescriptor(805));
    adt::TaggedBufferReader reader(stream.data(), stream.size());
    t->explicitLoad(reader);
    return t;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = (adt::SetLogWriter(vuro_fuzz::quietLog), true);
    (void)quiet;
    static const adt::SharedPtr<dm::TableDescriptor> table = everyKind();
    adt::SharedPtr<dm::RecordsCache> cache(new dm::RecordsCache);
    dm::RecordsCacheParam param;
    param.tableId = 805;
    cache->init(param, table);
    dm::GetRecordContentTask::Arg arg;
    arg.tableId = 805;
    dm::GetRecordContentTask task(arg, dm::DataActionHint(), nullptr);
    try {
        cache->requestChunk(&task, data, int(size));
    } catch (const adt::Exception& e) {
        vuro_fuzz::refused(e);
    } catch (const std::bad_alloc&) {
    }
    // An id item takes 10 bytes at least.
    if (size_t(cache->count()) * 10 > size)
        std::abort();
    cache->dispose();
    return 0;
}
