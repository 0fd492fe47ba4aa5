// The tagged stream: the binary record format of everything the system stores
// or sends. A stream is a flat run of items, each a one-byte tag, a size and a
// payload; a payload may itself be a whole tagged stream (a nested record).
//
//   short item: tag, size (one byte), payload            (writers: size <= 240)
//   long item:  0xFF, tag, size (uint32 LE), payload     (writers: size > 240)
//
// Tag 0 marks the end and never carries a payload; 255 is the long-form
// marker and is never a tag. Values are written as their little-endian memory
// image and the reader chooses the width, so both sides must agree per tag.
//
// This header holds what writers and readers share; the classes themselves
// are in adt_tagged_writer.h and adt_tagged_reader.h.
#pragma once

#include "adt/adt_exception.h"

#include <cstdint>

namespace adt {

using Tag = uint8_t;
inline constexpr Tag TAG_LONG = 255;

// Payloads above this are refused by writers: older readers keep sizes signed.
inline constexpr uint32_t TaggedMaxItemSize = 2147483647u;
// Writers switch to the long header above this payload size.
inline constexpr uint32_t TaggedMaxShortSize = 240;

// The signature item: tag 201, size 6, "tio\0", 1, 0.
inline constexpr Tag TaggedSignatureTag = 201;
inline constexpr uint8_t TaggedSignatureItem[8] = {0xC9, 0x06, 0x74, 0x69, 0x6F, 0x00, 0x01, 0x00};

class TaggedWriterException : public IOException {
public:
    explicit TaggedWriterException(const char* message) : IOException(message) {}
};

class TaggedReaderException : public IOException {
public:
    explicit TaggedReaderException(const char* message) : IOException(message) {}
};

class TaggedWriter;
class TaggedReader;

// Objects that write themselves as one item under a tag chosen by the caller.
class TaggedWritable {
public:
    virtual void WriteAsTag(Tag tag, TaggedWriter& writer) = 0;

protected:
    ~TaggedWritable() = default;
};

// Objects that read themselves from the current item.
class TaggedReadable {
public:
    virtual void ReadAsTag(Tag tag, TaggedReader& reader) = 0;

protected:
    ~TaggedReadable() = default;
};

} // namespace adt
