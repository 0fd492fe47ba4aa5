#include "adt/adt_nio_tagged_reader.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "adt/adt_assert.h"
#include "adt/adt_channel.h"
#include "adt/adt_encoding.h"
#include "adt/adt_string.h"
#include "adt/adt_string_view.h"
#include "adt/adt_tagged_reader.h"

namespace adt {

namespace {

constexpr Tag SIGNATURE_TAG = 201;
constexpr uint8_t SIGNATURE[6] = {'t', 'i', 'o', 0, 1, 0};

[[noreturn]] void throwTagMismatch(Tag expected, Tag found)
{
    char text[64];
    std::snprintf(text, sizeof text, "Invalid tag [need:%u, but:%u]", unsigned(expected), unsigned(found));
    throw TaggedReaderException(text);
}

} // namespace

void TagReader::checkTag(Tag expected) const
{
    if (_tag != expected)
        throwTagMismatch(expected, _tag);
}

void TagReader::get(void* data, unsigned size)
{
    if (_size != size) {
        char text[96];
        std::snprintf(text, sizeof text, "Invalid tag size(%u) [need:%u, but:%u]", unsigned(_tag), size,
                      unsigned(_size));
        throw TaggedReaderException(text);
    }
    _source.read(data, size);
    _size = 0;
}

void TagReader::get(MemoryTaggedReader& nested)
{
    const uint32_t n = _size;
    uint8_t* to = nested.AllocBuffer(n);
    _source.read(to, n);
    _size = 0;
}

void TagReader::getUtf8(LongString& out)
{
    std::string bytes(_size, '\0');
    _source.read(bytes.data(), _size);
    _size = 0;
    GetBomUtf8(StringView(bytes.data(), bytes.size()), out);
}

void TagReader::checkSignature()
{
    checkTag(SIGNATURE_TAG);
    if (_size != sizeof SIGNATURE)
        throw TaggedReaderException("Invalid tag stream format");
    uint8_t payload[sizeof SIGNATURE];
    _source.read(payload, sizeof payload);
    _size = 0;
    if (std::memcmp(payload, SIGNATURE, sizeof SIGNATURE) != 0)
        throw TaggedReaderException("Invalid tag stream format");
}

TagReader* NioTaggedReader::next()
{
    NioReader& source = _item._source;
    switch (_state) {
    case AtBoundary: {
        if (_item._size != 0) {
            source.read(nullptr, _item._size);
            _item._size = 0;
        }
        if (!source.has(2))
            return nullptr;
        uint8_t first = 0;
        source.read(&first, 1);
        if (first == TAG_LONG) {
            source.read(&_item._tag, 1);
            _state = LongHeader;
            return next();
        }
        _item._tag = first;
        uint8_t size = 0;
        source.read(&size, 1);
        _item._size = size;
        _state = Payload;
        return next();
    }
    case LongHeader: {
        if (!source.has(4))
            return nullptr;
        uint8_t size[4];
        source.read(size, 4);
        _item._size = uint32_t(size[0]) | uint32_t(size[1]) << 8 | uint32_t(size[2]) << 16 | uint32_t(size[3]) << 24;
        _state = Payload;
        return next();
    }
    case Payload:
        if (!source.has(_item._size))
            return nullptr;
        _state = AtBoundary;
        return &_item;
    }
    ADT_ASSERT_TEXT(false, "false");
    return nullptr;
}

} // namespace adt
