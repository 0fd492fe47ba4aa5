// Tagged items read without blocking from a non-blocking channel: an item is
// handed out only once its header and its whole payload have arrived, so a
// reader never waits inside an item.
#pragma once

#include <cstdint>

#include "adt/adt_tagged.h"

namespace adt {

class LongString;
class MemoryTaggedReader;
class NioReader;

// One complete item: its tag, the payload bytes not yet read, and the
// source they are read from. Every payload byte is already in the source.
class TagReader {
public:
    explicit TagReader(NioReader& source) : _source(source) {}

    Tag tag() const { return _tag; }
    uint32_t size() const { return _size; }

    // Throws the tag-mismatch text unless the item has the tag.
    void checkTag(Tag expected) const;
    // The payload must be exactly size bytes, else the size-mismatch text.
    void get(void* data, unsigned size);
    // The rest of the payload as a nested stream.
    void get(MemoryTaggedReader& nested);
    // The rest of the payload as wire text.
    void getUtf8(LongString& out);
    // The item must be the stream signature.
    void checkSignature();

private:
    friend class NioTaggedReader;

    NioReader& _source;
    Tag _tag = 0;
    // Payload bytes not read yet.
    uint32_t _size = 0;
};

class NioTaggedReader {
public:
    explicit NioTaggedReader(NioReader& source) : _item(source) {}

    // The current item once its header and whole payload have arrived, else
    // null: call again when more bytes came. The rest of the previous item's
    // payload is skipped first.
    TagReader* next();

private:
    enum State : int { AtBoundary = 0, LongHeader = 1, Payload = 2 };

    TagReader _item;
    State _state = AtBoundary;
};

} // namespace adt
