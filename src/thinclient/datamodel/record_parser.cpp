#include "thinclient/datamodel/record_parser.h"

#include <string>

#include "adt/adt_encoding.h"
#include "adt/adt_exception.h"

namespace dm {

RecordBufferParser::RecordBufferParser(const adt::MemoryBuffer& buffer, const adt::Array<RecordField>& fields)
    : fields(fields), buffer(buffer)
{
    reset();
}

RecordBufferParser::~RecordBufferParser() = default;

void RecordBufferParser::reset()
{
    bitmap = pos = nullptr;
    if (!buffer.IsEmpty()) {
        bitmap = buffer.Data();
        // A bit map longer than the row is caught by the first next.
        pos = buffer.Size() >= size_t(bitmapSize()) ? bitmap + bitmapSize() : end();
    }
    index = -1;
    isNull = true;
    dataType = 0;
    fieldId = 0;
    blobData = nullptr;
    isUtf16 = false;
    blobSize = -1;
}

void RecordBufferParser::need(size_t n) const
{
    if (size_t(end() - pos) < n)
        throw adt::Exception(("Ошибка протокола: строка данных обрывается в поле " + std::to_string(fieldId) +
                              " (тип " + std::to_string(dataType) + ")")
                                 .c_str());
}

bool RecordBufferParser::next()
{
    if (!bitmap)
        return false;
    if (index + 1 >= int32_t(fields.count()))
        return false;
    ++index;
    dataType = fields[index].dataType;
    fieldId = fields[index].id;
    blobData = nullptr;
    std::memset(value, 0, sizeof value);
    isUtf16 = false;
    blobSize = -1;
    _marked = nullptr;
    _markedLength = 0;
    if (buffer.Size() < size_t(bitmapSize()))
        need(size_t(bitmapSize()));
    isNull = (bitmap[index / 8] & (1u << (index % 8))) == 0;
    if (isNull)
        return true;

    switch (dataType) {
    case INTEGER:
    case BOOLEAN:
        need(4);
        std::memcpy(value, pos, 4);
        pos += 4;
        break;
    case FLOAT:
    case DATETIME:
    case INTERVAL:
    case DIRECTORY:
    case METATREENODE:
        need(8);
        std::memcpy(value, pos, 8);
        pos += 8;
        break;
    case STRING:
    case BIGNUMBER: {
        const void* nul = std::memchr(pos, 0, size_t(end() - pos));
        if (!nul)
            need(size_t(end() - pos) + 1);
        const size_t length = size_t(static_cast<const uint8_t*>(nul) - pos);
        if (dataType == STRING && length >= 2 && pos[0] == 0x07 && pos[1] == 0x0B) {
            readMarkedUtf8();
            break;
        }
        text.Assign(reinterpret_cast<const char*>(pos), int(length));
        pos += length + 1;
        break;
    }
    case UNICODE:
        readUtf16();
        break;
    case BLOB:
    case FILE:
    case GEOMETRY:
        readBlob();
        break;
    default:
        break;
    }
    return true;
}

void RecordBufferParser::readMarkedUtf8()
{
    const char* start = reinterpret_cast<const char*>(pos) + 2;
    const size_t length = std::strlen(start);
    // The NUL counts as a code point of its own.
    const size_t points = adt::utf8CodePointCount(start, length) + 1;
    // After the text the server leaves room for its UTF-16 form: one byte
    // for each code point, the NUL's included.
    need(2 + length + 1 + points);
    _marked = start;
    _markedLength = length;
    // A character above U+FFFF takes two units: the array is sized by the
    // units, so that nothing is cut and the last unit is the zero.
    const size_t units = adt::utf8ToUtf16Units(start, length) + 1;
    utf16Text.setCount(units);
    adt::utf8ToUtf16Buffer(start, length, reinterpret_cast<unsigned short*>(utf16Text.data()), units - 1);
    utf16Text[units - 1] = 0;
    isUtf16 = true;
    dataType = UNICODE;
    pos += 2 + length + 1 + points;
}

void RecordBufferParser::readUtf16()
{
    size_t units = 0;
    for (;;) {
        need(2 * (units + 1));
        uint16_t unit;
        std::memcpy(&unit, pos + 2 * units, 2);
        ++units;
        if (unit == 0)
            break;
    }
    utf16Text.setCount(units);
    std::memcpy(utf16Text.data(), pos, 2 * units);
    pos += 2 * units;
}

void RecordBufferParser::readBlob()
{
    need(sizeof(BlobHeader));
    std::memcpy(value, pos, 16);
    std::memcpy(blobHeaderTail, pos + 16, 8);
    BlobHeader header;
    std::memcpy(&header, pos, sizeof header);
    pos += sizeof header;
    switch (header.kind) {
    case BLOB_INLINE:
        if (header.length < 0)
            need(size_t(end() - pos) + 1);
        need(size_t(header.length));
        blobSize = header.length;
        blobData = pos;
        pos += header.length;
        break;
    case BLOB_SIZE_ONLY:
        need(8);
        std::memcpy(&blobSize, pos, 8);
        pos += 8;
        break;
    case BLOB_LONG: {
        need(8);
        int64_t length;
        std::memcpy(&length, pos, 8);
        pos += 8;
        if (length < 0 || uint64_t(length) > uint64_t(end() - pos))
            need(size_t(end() - pos) + 1);
        blobSize = length;
        blobData = pos;
        pos += length;
        break;
    }
    default:
        break;
    }
}

int64_t RecordBufferParser::recordDataSize() const
{
    if (buffer.IsEmpty())
        return 0;
    int64_t size = int64_t(buffer.Size()) - bitmapSize();
    const int64_t available = int64_t(buffer.Size());
    for (size_t i = 0; i < fields.count(); ++i) {
        if (fields[i].dataType != BOOLEAN || int64_t(i / 8) >= available)
            continue;
        if (buffer.Data()[i / 8] & (1u << (i % 8)))
            size -= 4;
    }
    return size < 0 ? 0 : size;
}

const adt::LongString& RecordBufferParser::getUtf8()
{
    if (_marked) {
        utf8Text.Assign(_marked, int(_markedLength));
    } else if (dataType == UNICODE) {
        const size_t units = utf16Text.count() ? utf16Text.count() - 1 : 0;
        const auto* src = reinterpret_cast<const unsigned short*>(utf16Text.data());
        const size_t bytes = adt::utf16ToUtf8BufferSize(src, units);
        std::string out(bytes, '\0');
        const size_t written = adt::utf16ToUtf8Buffer(src, units, out.data(), bytes);
        utf8Text.Assign(out.data(), int(written));
    } else {
        adt::AnsiLongStringToUtf8LongString(text, utf8Text);
    }
    return utf8Text;
}

} // namespace dm
