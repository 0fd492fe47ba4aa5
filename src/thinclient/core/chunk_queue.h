// Upload data of the requests, waiting to be sent in pieces after the
// request itself.
#pragma once

#include <cstddef>
#include <cstdint>

#include "adt/adt_buffer.h"
#include "adt/adt_list.h"
#include "adt/adt_rc.h"
#include "thinclient/core/chunk_container.h"

namespace core {

class IError;

// One queued piece; an empty one marks the end of its request's upload.
class ChunkedRequestParam : public adt::ListItem {
public:
    ChunkedRequestParam() = default;
    ChunkedRequestParam(uint32_t requestId, const void* bytes, size_t size);

    // The first piece of the container's data: null without a container;
    // an empty chunk without container when the container has nothing to
    // give or fails (then error is set and the caller drops the chunk).
    static ChunkedRequestParam* create(uint32_t requestId, adt::SharedPtr<IChunkContainer> container,
                                       adt::OwnedPtr<IError>& error);
    // The piece that follows this one, made the same way from this chunk's
    // container; null when this was the last.
    ChunkedRequestParam* next(adt::OwnedPtr<IError>& error);

    uint32_t requestId = 0; // the wire id of the request it belongs to
    adt::MemoryBuffer data;
    adt::SharedPtr<IChunkContainer> container; // null for the last piece
};

// Owns its chunks.
class ChunkQueue {
public:
    ChunkQueue() = default;
    ChunkQueue(const ChunkQueue&) = delete;
    ChunkQueue& operator=(const ChunkQueue&) = delete;
    ~ChunkQueue() { freeAll(); }

    void add(ChunkedRequestParam* chunk);
    // The chunk to send now, handed to the caller, or null. Its successor
    // is made at once and queued at the back, so that the uploads of
    // several requests take turns; a container that fails cancels its
    // request, and the answer is then null.
    ChunkedRequestParam* getTop();
    // Deletes every chunk of the request; true when there was one.
    bool remove(uint32_t requestId);
    bool isValid() const { return !list.IsEmpty(); }
    explicit operator bool() const { return isValid(); }
    void freeAll();

    int32_t count = 0;
    adt::LinkedList<ChunkedRequestParam> list;
};

} // namespace core
