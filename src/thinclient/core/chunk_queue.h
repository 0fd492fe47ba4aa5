// Upload data of the requests, waiting to be sent in pieces after the
// request itself.
#pragma once

#include <cstdint>

#include "adt/adt_buffer.h"
#include "adt/adt_list.h"

namespace core {

// One queued piece; an empty one marks the end of its request's upload.
class ChunkedRequestParam : public adt::ListItem {
public:
    ChunkedRequestParam() = default;
    ChunkedRequestParam(uint32_t requestId, const void* bytes, size_t size);

    uint32_t requestId = 0; // the wire id of the request it belongs to
    adt::MemoryBuffer data;
};

// Owns its chunks.
class ChunkQueue {
public:
    ChunkQueue() = default;
    ChunkQueue(const ChunkQueue&) = delete;
    ChunkQueue& operator=(const ChunkQueue&) = delete;
    ~ChunkQueue() { freeAll(); }

    void add(ChunkedRequestParam* chunk);
    // Deletes every chunk of the request; true when there was one.
    bool remove(uint32_t requestId);
    bool isValid() const { return !list.IsEmpty(); }
    explicit operator bool() const { return isValid(); }
    void freeAll();

    int32_t count = 0;
    adt::LinkedList<ChunkedRequestParam> list;
};

} // namespace core
