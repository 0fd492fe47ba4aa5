#include "thinclient/core/chunk_queue.h"

#include <utility>

#include "adt/adt_rc.h"
#include "thinclient/core/error.h"
#include "thinclient/core/request_queue.h"

namespace core {

namespace {

// Deletes the chunk unless it is handed on, also when an exception passes.
class ChunkHolder {
public:
    explicit ChunkHolder(ChunkedRequestParam* chunk) : _chunk(chunk) {}
    ~ChunkHolder() { delete _chunk; }
    ChunkHolder(const ChunkHolder&) = delete;
    ChunkHolder& operator=(const ChunkHolder&) = delete;

    ChunkedRequestParam* get() const { return _chunk; }
    ChunkedRequestParam* release()
    {
        ChunkedRequestParam* chunk = _chunk;
        _chunk = nullptr;
        return chunk;
    }

private:
    ChunkedRequestParam* _chunk;
};

} // namespace

ChunkedRequestParam::ChunkedRequestParam(uint32_t requestId, const void* bytes, size_t size)
    : requestId(requestId)
{
    data.Assign(bytes, size);
}

ChunkedRequestParam* ChunkedRequestParam::create(uint32_t requestId, adt::SharedPtr<IChunkContainer> container,
                                                 adt::OwnedPtr<IError>& error)
{
    if (!container)
        return nullptr;
    ChunkHolder chunk(new ChunkedRequestParam);
    chunk.get()->requestId = requestId;
    const bool given = container->nextChunk(chunk.get()->data, error);
    if (given && !error && !chunk.get()->data.IsEmpty())
        chunk.get()->container = std::move(container);
    else
        chunk.get()->data.Clear(); // whatever came with a refusal is not sent
    return chunk.release();
}

ChunkedRequestParam* ChunkedRequestParam::next(adt::OwnedPtr<IError>& error)
{
    if (!container)
        return nullptr;
    return create(requestId, container, error);
}

void ChunkQueue::add(ChunkedRequestParam* chunk)
{
    ADT_ASSERT_TEXT(chunk != nullptr, "item != 0");
    if (!chunk)
        return;
    list.PushBack(chunk);
    ++count;
}

ChunkedRequestParam* ChunkQueue::getTop()
{
    ChunkHolder top(list.PopFront());
    if (!top.get())
        return nullptr;
    --count;
    adt::OwnedPtr<IError> error;
    ChunkHolder successor(top.get()->next(error));
    if (error) {
        if (Request* request = requests_to_recive.get(top.get()->requestId)) {
            const char* text = error->getText();
            request->cancel(text && *text ? text : nullptr, error->getExtraText(), error->getDetailing());
        }
        return nullptr;
    }
    if (successor.get())
        add(successor.release());
    return top.release();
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
