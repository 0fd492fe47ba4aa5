#include "thinclient/core/chunk_queue.h"

namespace core {

ChunkedRequestParam::ChunkedRequestParam(uint32_t requestId, const void* bytes, size_t size)
    : requestId(requestId)
{
    data.Assign(bytes, size);
}

void ChunkQueue::add(ChunkedRequestParam* chunk)
{
    ADT_ASSERT_TEXT(chunk != nullptr, "item != 0");
    list.PushBack(chunk);
    ++count;
}

bool ChunkQueue::remove(uint32_t requestId)
{
    bool found = false;
    ChunkedRequestParam* chunk = list.Head();
    while (chunk) {
        ChunkedRequestParam* following = list.Next(chunk);
        if (chunk->requestId == requestId) {
            list.DeleteItem(chunk);
            --count;
            found = true;
        }
        chunk = following;
    }
    return found;
}

void ChunkQueue::freeAll()
{
    list.Clear();
    count = 0;
}

} // namespace core
