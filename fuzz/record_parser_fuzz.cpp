// Arbitrary bytes as one row buffer of a load-data reply. The first byte
// gives the number of columns (up to 31), the next bytes their data types
// (-1 to 15), the rest is the row. The row is the server's: a row that runs
// past its end is refused with adt::Exception, and nothing the parser points
// at ever lies outside the row.
#include <cstdint>
#include <cstdlib>
#include <new>

#include "adt/adt_buffer.h"
#include "fuzz_refusal.h"
#include "thinclient/datamodel/record_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = (adt::SetLogWriter(vuro_fuzz::quietLog), true);
    (void)quiet;
    if (size < 1)
        return 0;
    const size_t count = data[0] % 32;
    if (size < 1 + count)
        return 0;
    adt::Array<dm::RecordField> fields;
    for (size_t i = 0; i < count; ++i)
        fields.pushBack(dm::RecordField{int32_t(i + 1), int32_t(data[1 + i] % 17) - 1});
    // An exact-size copy, so that the sanitizer sees any read past the row.
    adt::MemoryBuffer row;
    row.Assign(data + 1 + count, size - 1 - count);
    dm::RecordBufferParser parser(row, fields);
    const uint8_t* end = row.Data() + row.Size();
    try {
        while (parser.next()) {
            if (parser.pos > end)
                std::abort();
            if (parser.blobData && (parser.blobData < row.Data() || parser.blobData + parser.blobSize > end))
                std::abort();
            if (parser.dataType == 3 || parser.dataType == 12 || parser.dataType == 13)
                parser.getUtf8();
        }
    } catch (const adt::Exception& e) {
        vuro_fuzz::refused(e);
    } catch (const std::bad_alloc&) {
    }
    if (parser.recordDataSize() > int64_t(row.Size()))
        std::abort();
    return 0;
}
