#include "thinclient/core/chunk_request.h"

#include <cstring>
#include <exception>

#include "adt/adt_assert.h"

namespace core {

ChunkBuffer::ChunkBuffer(const void* data, unsigned size)
{
    Assign(data, size);
}

ChunkBuffer::~ChunkBuffer()
{
    adt::NoThrowScope noThrow;
    ADT_ASSERT_TEXT(_refCount == 0, "_refCount == 0");
}

uint32_t ChunkBuffer::AddRef()
{
    return static_cast<uint32_t>(++_refCount);
}

uint32_t ChunkBuffer::Release()
{
    if (_refCount < 1) {
        ADT_ASSERT_TEXT(false, "_refCount > 0");
        return 0;
    }
    if (--_refCount == 0) {
        delete this;
        return 0;
    }
    return static_cast<uint32_t>(_refCount);
}

int ChunkBuffer::read(char* buf, int size)
{
    const size_t left = Size() > readPos ? Size() - readPos : 0;
    if (size <= 0 || left == 0)
        return 0;
    const size_t count = left < static_cast<size_t>(size) ? left : static_cast<size_t>(size);
    std::memcpy(buf, Data() + readPos, count);
    readPos += static_cast<uint32_t>(count);
    return static_cast<int>(count);
}

void ChunkBuffer::close() {}

ChunkRequest::ChunkRequest() = default;

ChunkRequest::~ChunkRequest()
{
    pieces.Clear();
    pieceCount = 0;
}

void ChunkRequest::processChunck(char* data, unsigned size)
{
    if (size == 0)
        return;
    try {
        pieces.PushBack(new ChunkBuffer(data, size));
        ++pieceCount;
    } catch (...) {
        storeFailed(std::current_exception());
    }
}

bool ChunkRequest::hasChunk()
{
    return !pieces.IsEmpty();
}

IInputStream* ChunkRequest::getChunk()
{
    ChunkBuffer* piece = pieces.PopFront();
    if (!piece)
        return nullptr;
    --pieceCount;
    piece->AddRef();
    return piece;
}

} // namespace core
