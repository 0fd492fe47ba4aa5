#include "adt/adt_array.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace adt {

namespace {

char* itemAt(void* data, size_t index, size_t itemSize)
{
    return static_cast<char*>(data) + index * itemSize;
}

size_t byteCount(size_t n, size_t itemSize)
{
    if (itemSize != 0 && n > SIZE_MAX / itemSize)
        throw std::bad_alloc();
    return n * itemSize;
}

// realloc that throws; on failure the old block is untouched.
void* reallocOrThrow(void* block, size_t n, size_t itemSize)
{
    void* p = std::realloc(block, byteCount(n, itemSize));
    if (!p)
        throw std::bad_alloc();
    return p;
}

void* callocOrThrow(size_t n, size_t itemSize)
{
    byteCount(n, itemSize);
    void* p = std::calloc(n, itemSize);
    if (!p)
        throw std::bad_alloc();
    return p;
}

bool blockHolds(const void* block, size_t bytes, const void* p)
{
    const auto* b = static_cast<const char*>(block);
    const auto* q = static_cast<const char*>(p);
    return block && q >= b && q < b + bytes;
}

} // namespace

GenericArray::GenericArray(size_t n, size_t itemSize)
{
    ADT_ASSERT_TEXT(itemSize > 0, "item_size>0");
    if (n > 0) {
        _data = reallocOrThrow(nullptr, n, itemSize);
        _allocCount = _count = n;
    }
}

GenericArray::GenericArray(const void* src, size_t n, size_t itemSize) : GenericArray(n, itemSize)
{
    if (n > 0) {
        ADT_ASSERT_TEXT(src != nullptr, "source != nullptr");
        std::memcpy(_data, src, n * itemSize);
    }
}

GenericArray::GenericArray(GenericArray&& other) noexcept
    : _data(other._data), _allocCount(other._allocCount), _count(other._count)
{
    other._data = nullptr;
    other._allocCount = other._count = 0;
}

GenericArray::~GenericArray()
{
    std::free(_data);
}

uint32_t GenericArray::countS() const
{
    ADT_ASSERT_TEXT(_count <= UINT32_MAX, "_count <= UINT32_MAX");
    return static_cast<uint32_t>(_count);
}

void GenericArray::clear() noexcept
{
    std::free(_data);
    _data = nullptr;
    _allocCount = _count = 0;
}

void GenericArray::internalSwap(GenericArray& other) noexcept
{
    std::swap(_data, other._data);
    std::swap(_allocCount, other._allocCount);
    std::swap(_count, other._count);
}

void GenericArray::reallocExact(size_t n, size_t itemSize)
{
    _data = reallocOrThrow(_data, n, itemSize);
    _allocCount = n;
}

// Half again plus 8 keeps appends amortised constant without doubling the
// memory of large arrays.
void GenericArray::growFor(size_t required, size_t itemSize)
{
    if (required <= _allocCount)
        return;
    reallocExact(std::max(required, _count + _count / 2 + 8), itemSize);
}

void GenericArray::internalAllocate(size_t n, size_t itemSize)
{
    ADT_ASSERT_TEXT(itemSize > 0, "item_size>0");
    if (n > _allocCount)
        reallocExact(n, itemSize);
    ADT_ASSERT_TEXT(_count <= _allocCount, "_count <= _allocCount");
}

void GenericArray::internalSetCountNz(size_t n, size_t itemSize)
{
    ADT_ASSERT_TEXT(itemSize > 0, "item_size>0");
    growFor(n, itemSize);
    _count = n;
}

void GenericArray::internalSetCountZ(size_t n, size_t itemSize)
{
    ADT_ASSERT_TEXT(itemSize > 0, "item_size>0");
    growFor(n, itemSize);
    if (n > _count)
        std::memset(itemAt(_data, _count, itemSize), 0, (n - _count) * itemSize);
    _count = n;
}

void GenericArray::internalRecreate(size_t n, size_t itemSize)
{
    ADT_ASSERT_TEXT(itemSize > 0, "item_size>0");
    if (n <= _allocCount) {
        _count = n;
        return;
    }
    void* fresh = callocOrThrow(n, itemSize);
    std::free(_data);
    _data = fresh;
    _allocCount = _count = n;
}

void GenericArray::internalAssign(const void* src, size_t n, size_t itemSize)
{
    ADT_ASSERT_TEXT(itemSize > 0, "item_size > 0");
    if (n > 0)
        ADT_ASSERT_TEXT(src != nullptr, "source != nullptr");
    if (n > _allocCount) {
        // The new block is taken before the old one goes, so that a source
        // inside the old block stays readable.
        void* fresh = callocOrThrow(n, itemSize);
        if (n > 0)
            std::memcpy(fresh, src, n * itemSize);
        std::free(_data);
        _data = fresh;
        _allocCount = _count = n;
        return;
    }
    if (n > 0) {
        ADT_ASSERT_TEXT(_data != nullptr, "_data != nullptr");
        std::memmove(_data, src, n * itemSize);
    }
    _count = n;
}

void* GenericArray::internalPushBack(size_t itemSize)
{
    ADT_ASSERT_TEXT(itemSize > 0, "item_size>0");
    growFor(_count + 1, itemSize);
    return itemAt(_data, _count++, itemSize);
}

void GenericArray::internalAppendArray(const void* src, size_t n, size_t itemSize)
{
    if (n == 0)
        return;
    ADT_ASSERT_TEXT(itemSize > 0, "item_size>0");
    ADT_ASSERT_TEXT(src != nullptr, "source != nullptr");
    // Appending part of the array to itself: growing may move the source.
    const bool inside = blockHolds(_data, _count * itemSize, src);
    const size_t offset = inside ? static_cast<const char*>(src) - static_cast<char*>(_data) : 0;
    growFor(_count + n, itemSize);
    if (inside)
        src = static_cast<char*>(_data) + offset;
    std::memcpy(itemAt(_data, _count, itemSize), src, n * itemSize);
    _count += n;
}

void* GenericArray::internalInsert(size_t index, size_t itemSize)
{
    ADT_ASSERT_TEXT(itemSize > 0, "item_size>0");
    ADT_ASSERT_TEXT(index <= _count, "index <= count()");
    growFor(_count + 1, itemSize);
    char* slot = itemAt(_data, index, itemSize);
    std::memmove(slot + itemSize, slot, (_count - index) * itemSize);
    ++_count;
    return slot;
}

void GenericArray::internalDelete(size_t index, size_t n, size_t itemSize)
{
    ADT_ASSERT_TEXT(itemSize > 0, "item_size>0");
    if (n == 0 || index >= _count)
        return;
    if (n > _count - index) {
        _count = index;
        return;
    }
    if (index + n < _count) {
        ADT_ASSERT_TEXT(_data != nullptr, "_data != 0");
        std::memmove(itemAt(_data, index, itemSize), itemAt(_data, index + n, itemSize),
                     (_count - index - n) * itemSize);
    }
    _count -= n;
}

void GenericArray::internalMoveItem(size_t newIndex, size_t oldIndex, void* temp, size_t itemSize)
{
    ADT_ASSERT_TEXT(itemSize > 0, "item_size>0");
    ADT_ASSERT_TEXT(newIndex < _count, "new_index<count()");
    ADT_ASSERT_TEXT(oldIndex < _count, "old_index<count()");
    if (newIndex == oldIndex)
        return;
    ADT_ASSERT_TEXT(temp != nullptr, "temp_buffer != nullptr");
    std::memcpy(temp, itemAt(_data, oldIndex, itemSize), itemSize);
    if (newIndex < oldIndex)
        std::memmove(itemAt(_data, newIndex + 1, itemSize), itemAt(_data, newIndex, itemSize),
                     (oldIndex - newIndex) * itemSize);
    else
        std::memmove(itemAt(_data, oldIndex, itemSize), itemAt(_data, oldIndex + 1, itemSize),
                     (newIndex - oldIndex) * itemSize);
    std::memcpy(itemAt(_data, newIndex, itemSize), temp, itemSize);
}

void GenericArray::internalSwapItem(size_t indexA, size_t indexB, void* temp, size_t itemSize)
{
    ADT_ASSERT_TEXT(itemSize > 0, "item_size>0");
    ADT_ASSERT_TEXT(indexA < _count, "indexA<count()");
    ADT_ASSERT_TEXT(indexB < _count, "indexB<count()");
    ADT_ASSERT_TEXT(temp != nullptr, "temp_buffer != nullptr");
    if (indexA == indexB)
        return;
    char* a = itemAt(_data, indexA, itemSize);
    char* b = itemAt(_data, indexB, itemSize);
    std::memcpy(temp, a, itemSize);
    std::memcpy(a, b, itemSize);
    std::memcpy(b, temp, itemSize);
}

} // namespace adt
