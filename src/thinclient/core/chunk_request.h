// A request that keeps its reply as separate pieces, each readable on its own.
#pragma once

#include <cstdint>

#include "adt/adt_buffer.h"
#include "adt/adt_list.h"
#include "thinclient/core/assync_request.h"
#include "thinclient/core/input_stream.h"

namespace core {

// One reply piece. Its readers run on the main thread, so the count needs
// no atomics; the last Release deletes it.
class ChunkBuffer : public adt::ListItem, public adt::MemoryBuffer, public IInputStream {
public:
    ChunkBuffer(const void* data, unsigned size);
    ~ChunkBuffer() override;

    uint32_t AddRef() override;
    uint32_t Release() override;
    // Up to size bytes from the read position; 0 at the end.
    int read(char* buf, int size) override;
    void close() override;

    int32_t _refCount = 0;
    uint32_t readPos = 0;
};

class ChunkRequest : public AssyncRequest {
public:
    ChunkRequest();
    ~ChunkRequest() override;

    // Keeps each non-empty piece apart; the reply buffer stays empty.
    void processChunck(char* data, unsigned size) override;
    bool hasChunk() override;
    // Takes the oldest piece out with a reference for the caller.
    IInputStream* getChunk() override;

    adt::LinkedList<ChunkBuffer> pieces;
    int32_t pieceCount = 0;
};

} // namespace core
