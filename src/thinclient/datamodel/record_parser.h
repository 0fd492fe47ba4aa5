// The row buffers of load-data replies: one byte block per record, a null bit
// map and then the present values back to back, typed by the reply's column
// list. The parser walks a row field by field; its users read the decoded
// field from its public members after each next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "adt/adt_array.h"
#include "adt/adt_buffer.h"
#include "adt/adt_string.h"
#include "thinclient/core/datamodel_services.h"

namespace dm {

// The 24-byte header in front of every blob value of a row.
struct BlobHeader {
    uint32_t kind;
    int32_t length;
    uint8_t opaque1[8];
    uint8_t opaque2[8];
};
static_assert(sizeof(BlobHeader) == 24, "the blob header of a row is 24 bytes");
static_assert(offsetof(BlobHeader, kind) == 0 && offsetof(BlobHeader, length) == 4 &&
                  offsetof(BlobHeader, opaque1) == 8 && offsetof(BlobHeader, opaque2) == 16,
              "kind, length of kind 2, then two blocks the client passes on");

// Blob kinds: the data inline, the size alone, the data behind a 64-bit length.
enum BlobKind : uint32_t {
    BLOB_INLINE = 2,
    BLOB_SIZE_ONLY = 3,
    BLOB_LONG = 4,
};

class RecordBufferParser {
public:
    // Both must outlive the parser.
    RecordBufferParser(const adt::MemoryBuffer& buffer, const adt::Array<RecordField>& fields);
    RecordBufferParser(const RecordBufferParser&) = delete;
    RecordBufferParser& operator=(const RecordBufferParser&) = delete;
    ~RecordBufferParser();

    // Decodes the next field; false when the row is empty or read. A value
    // that would run past the row's end is the server's protocol error: it
    // throws adt::Exception, and the reply is to fail.
    bool next();
    void reset();
    // The bytes a record content needs for this row's values: booleans
    // take none there.
    int64_t recordDataSize() const;
    // The current string field as UTF-8, valid until the next call.
    const adt::LongString& getUtf8();

    int32_t intValue() const
    {
        int32_t v;
        std::memcpy(&v, value, 4);
        return v;
    }
    double doubleValue() const
    {
        double v;
        std::memcpy(&v, value, 8);
        return v;
    }
    uint32_t blobKind() const
    {
        uint32_t v;
        std::memcpy(&v, value, 4);
        return v;
    }
    int bitmapSize() const { return int((fields.count() + 7) / 8); }

    double recordId = 0;
    const adt::Array<RecordField>& fields;
    const adt::MemoryBuffer& buffer;
    const uint8_t* bitmap = nullptr;
    const uint8_t* pos = nullptr;
    const uint8_t* blobData = nullptr;
    int32_t dataType = 0;
    bool isUtf16 = false;
    int32_t fieldId = 0;
    adt::LongString text;
    adt::LongString utf8Text;
    // Ends with the zero unit.
    adt::Array<uint16_t> utf16Text;
    int32_t index = -1;
    bool isNull = true;
    // The integer in its first four bytes, or the 8-byte value; for a blob
    // the first 16 bytes of its header, so that the first four give the kind.
    uint8_t value[16] = {};
    uint8_t blobHeaderTail[8] = {};
    int64_t blobSize = -1;

private:
    // Fails the row unless n more bytes are there.
    void need(size_t n) const;
    const uint8_t* end() const { return buffer.Data() + buffer.Size(); }
    void readMarkedUtf8();
    void readUtf16();
    void readBlob();

    // The marked UTF-8 text of the current field, in the row.
    const char* _marked = nullptr;
    size_t _markedLength = 0;
};

} // namespace dm
