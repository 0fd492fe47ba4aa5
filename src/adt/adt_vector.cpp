#include "adt/adt_vector.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace adt {

namespace {

char* itemAt(void* data, long long index, size_t itemSize)
{
    return static_cast<char*>(data) + static_cast<size_t>(index) * itemSize;
}

void* reallocOrThrow(void* block, int n, size_t itemSize)
{
    if (n < 0 || (itemSize != 0 && static_cast<size_t>(n) > SIZE_MAX / itemSize))
        throw std::bad_alloc();
    void* p = std::realloc(block, static_cast<size_t>(n) * itemSize);
    if (!p && n > 0)
        throw std::bad_alloc();
    return p;
}

bool blockHolds(const void* block, size_t bytes, const void* p)
{
    const auto* b = static_cast<const char*>(block);
    const auto* q = static_cast<const char*>(p);
    return block && q >= b && q < b + bytes;
}

// Counts beyond int cannot be represented: treat them as memory that cannot
// be had.
int checkedCount(long long n)
{
    if (n > INT_MAX)
        throw std::bad_alloc();
    return static_cast<int>(n);
}

} // namespace

GenericVector::GenericVector(int n, size_t itemSize)
{
    ADT_ASSERT_TEXT(itemSize > 0, "item_size>0");
    ADT_ASSERT_TEXT(n >= 0, "newCount>=0");
    if (n > 0) {
        _data = reallocOrThrow(nullptr, n, itemSize);
        _allocCount = _count = n;
    }
}

GenericVector::GenericVector(const GenericVector& other, size_t itemSize) : GenericVector(other._count, itemSize)
{
    if (_count > 0)
        std::memcpy(_data, other._data, static_cast<size_t>(_count) * itemSize);
}

GenericVector::~GenericVector()
{
    std::free(_data);
}

void GenericVector::Clear() noexcept
{
    std::free(_data);
    _data = nullptr;
    _allocCount = _count = 0;
}

void GenericVector::Swap(GenericVector& other) noexcept
{
    std::swap(_data, other._data);
    std::swap(_allocCount, other._allocCount);
    std::swap(_count, other._count);
}

void GenericVector::reallocExact(int n, size_t itemSize)
{
    _data = reallocOrThrow(_data, n, itemSize);
    _allocCount = n;
}

// Doubling plus 8: the vectors mostly collect items one by one.
void GenericVector::growFor(long long required, size_t itemSize)
{
    if (required <= _allocCount)
        return;
    checkedCount(required);
    const long long doubled = 2LL * _count + 8;
    reallocExact(static_cast<int>(std::min<long long>(std::max(required, doubled), INT_MAX)), itemSize);
}

void GenericVector::Allocate(int n, size_t itemSize)
{
    ADT_ASSERT_TEXT(itemSize > 0, "item_size>0");
    if (n > _allocCount)
        reallocExact(n, itemSize);
    ADT_ASSERT_TEXT(_count <= _allocCount, "_count<=_allocCount");
}

void GenericVector::Recreate(int n, size_t itemSize)
{
    ADT_ASSERT_TEXT(itemSize > 0, "item_size>0");
    ADT_ASSERT_TEXT(n >= 0, "newCount>=0");
    if (n <= _allocCount) {
        _count = n;
        return;
    }
    void* fresh = reallocOrThrow(nullptr, n, itemSize);
    std::free(_data);
    _data = fresh;
    _allocCount = _count = n;
}

void GenericVector::SetCount(int n, size_t itemSize)
{
    ADT_ASSERT_TEXT(itemSize > 0, "item_size>0");
    ADT_ASSERT_TEXT(n >= 0, "newCount>=0");
    growFor(n, itemSize);
    _count = n;
}

void* GenericVector::PushBack(size_t itemSize)
{
    ADT_ASSERT_TEXT(itemSize > 0, "item_size>0");
    growFor(static_cast<long long>(_count) + 1, itemSize);
    return itemAt(_data, _count++, itemSize);
}

void GenericVector::AppendVector(const GenericVector& other, size_t itemSize)
{
    ADT_ASSERT_TEXT(itemSize > 0, "item_size>0");
    const int n = other._count;
    if (n == 0)
        return;
    // Read other's block only after growing: it may be this vector.
    growFor(static_cast<long long>(_count) + n, itemSize);
    std::memcpy(itemAt(_data, _count, itemSize), other._data, static_cast<size_t>(n) * itemSize);
    _count += n;
}

void GenericVector::DeleteAt(int index, unsigned n, size_t itemSize)
{
    ADT_ASSERT_TEXT(itemSize > 0, "item_size>0");
    ADT_ASSERT(ValidIndex(index));
    ADT_ASSERT_TEXT(_data != nullptr, "_data!=0");
    ADT_ASSERT_TEXT(n > 0, "delete_count>0");
    ADT_ASSERT_TEXT(index >= 0, "index>=0");
    const long long end = static_cast<long long>(index) + n;
    if (end > _count)
        return;
    std::memmove(itemAt(_data, index, itemSize), itemAt(_data, end, itemSize),
                 static_cast<size_t>(_count - end) * itemSize);
    _count -= static_cast<int>(n);
}

void* GenericVector::InsertAt(int index, unsigned n, size_t itemSize)
{
    ADT_ASSERT_TEXT(itemSize > 0, "item_size>0");
    ADT_ASSERT_TEXT(index >= 0, "index>=0");
    ADT_ASSERT_TEXT(index <= _count, "index<=Count()");
    ADT_ASSERT_TEXT(n > 0, "insert_count>0");
    const int newCount = checkedCount(static_cast<long long>(_count) + n);
    growFor(newCount, itemSize);
    char* slot = itemAt(_data, index, itemSize);
    std::memmove(slot + static_cast<size_t>(n) * itemSize, slot, static_cast<size_t>(_count - index) * itemSize);
    _count = newCount;
    return slot;
}

void GenericVector::MoveItem(int newIndex, int oldIndex, size_t itemSize)
{
    enum { BUFFER_SIZE = 4096 };
    ADT_ASSERT_TEXT(itemSize > 0, "item_size>0");
    ADT_ASSERT_TEXT(BUFFER_SIZE >= itemSize, "BUFFER_SIZE>=item_size");
    ADT_ASSERT_TEXT(newIndex >= 0, "new_index>=0");
    ADT_ASSERT_TEXT(newIndex < _count, "new_index<Count()");
    ADT_ASSERT_TEXT(oldIndex >= 0, "old_index>=0");
    ADT_ASSERT_TEXT(oldIndex < _count, "old_index<Count()");
    if (newIndex == oldIndex)
        return;
    alignas(std::max_align_t) char buffer[BUFFER_SIZE];
    std::memcpy(buffer, itemAt(_data, oldIndex, itemSize), itemSize);
    if (newIndex < oldIndex)
        std::memmove(itemAt(_data, newIndex + 1, itemSize), itemAt(_data, newIndex, itemSize),
                     static_cast<size_t>(oldIndex - newIndex) * itemSize);
    else
        std::memmove(itemAt(_data, oldIndex, itemSize), itemAt(_data, oldIndex + 1, itemSize),
                     static_cast<size_t>(newIndex - oldIndex) * itemSize);
    std::memcpy(itemAt(_data, newIndex, itemSize), buffer, itemSize);
}

// A source inside this vector's own block stays readable: a larger block is
// taken before the old one is freed.
void GenericVector::assignRaw(const void* src, int n, size_t itemSize)
{
    if (n > _allocCount) {
        void* fresh = reallocOrThrow(nullptr, n, itemSize);
        std::memcpy(fresh, src, static_cast<size_t>(n) * itemSize);
        std::free(_data);
        _data = fresh;
        _allocCount = _count = n;
        return;
    }
    if (n > 0) {
        ADT_ASSERT_TEXT(_data != nullptr, "_data != nullptr");
        std::memmove(_data, src, static_cast<size_t>(n) * itemSize);
    }
    _count = n;
}

void GenericVector::Assign(const GenericVector& source, size_t itemSize)
{
    ADT_ASSERT_TEXT(itemSize > 0, "item_size>0");
    if (source._count > 0)
        ADT_ASSERT_TEXT(source._data != nullptr, "source._data != nullptr");
    assignRaw(source._data, source._count, itemSize);
}

void GenericVector::Assign(const GenericVector& source, int index, unsigned n, size_t itemSize)
{
    ADT_ASSERT_TEXT(itemSize > 0, "item_size>0");
    ADT_ASSERT(source.ValidIndex(index));
    ADT_ASSERT_TEXT(source._data != nullptr, "source._data != nullptr");
    const int taken = static_cast<int>(std::min<long long>(n, source._count - index));
    assignRaw(itemAt(source._data, index, itemSize), taken, itemSize);
}

void GenericVector::Assign(const void* src, unsigned n, size_t itemSize)
{
    ADT_ASSERT_TEXT(itemSize > 0, "item_size>0");
    const int count = checkedCount(n);
    if (count > 0)
        ADT_ASSERT_TEXT(src != nullptr, "source != nullptr");
    assignRaw(src, count, itemSize);
}

void GenericVector::AssignItems(int index, const GenericVector& source, int sourceIndex, unsigned n,
                                size_t itemSize)
{
    ADT_ASSERT_TEXT(itemSize > 0, "item_size>0");
    if (n == 0)
        return;
    ADT_ASSERT_TEXT(ValidIndex(index) || index == _count, "ValidIndex(index) || index==_count");
    ADT_ASSERT_TEXT(source.ValidIndex(sourceIndex), "vector.ValidIndex(vector_index)");
    const int taken = static_cast<int>(std::min<long long>(n, source._count - sourceIndex));
    const long long end = static_cast<long long>(index) + taken;
    if (end > _count) {
        // Read the source's block only after growing: it may be this vector.
        growFor(end, itemSize);
        _count = static_cast<int>(end);
    }
    std::memmove(itemAt(_data, index, itemSize), itemAt(source._data, sourceIndex, itemSize),
                 static_cast<size_t>(taken) * itemSize);
}

void GenericVector::AssignItems(int index, const void* src, unsigned n, size_t itemSize)
{
    ADT_ASSERT_TEXT(itemSize > 0, "item_size>0");
    if (n == 0)
        return;
    ADT_ASSERT_TEXT(ValidIndex(index) || index == _count, "ValidIndex(index) || index==_count");
    ADT_ASSERT_TEXT(src != nullptr, "source != nullptr");
    const long long end = checkedCount(static_cast<long long>(index) + n);
    const bool inside = blockHolds(_data, static_cast<size_t>(_count) * itemSize, src);
    const size_t offset = inside ? static_cast<const char*>(src) - static_cast<char*>(_data) : 0;
    if (end > _count) {
        growFor(end, itemSize);
        _count = static_cast<int>(end);
    }
    if (inside)
        src = static_cast<char*>(_data) + offset;
    std::memmove(itemAt(_data, index, itemSize), src, static_cast<size_t>(n) * itemSize);
}

} // namespace adt
