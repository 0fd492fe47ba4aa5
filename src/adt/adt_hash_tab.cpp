#include "adt/adt_hash_tab.h"

#include <cstdlib>
#include <cstring>

namespace adt {

namespace {

constexpr uint64_t kLowBits = 0x5555555555555555ull;

void* mallocOrThrow(size_t bytes)
{
    void* p = std::malloc(bytes);
    if (!p)
        throw std::bad_alloc();
    return p;
}

} // namespace

GenericHashTable::GenericHashTable(size_t itemSize) : _itemSize(itemSize), _bucketSize(calcBucketSize(itemSize))
{
}

GenericHashTable::~GenericHashTable()
{
    internalFree();
}

// Two items fit in place when that costs at most 128 bytes a slot; tiny items
// share the 8 bytes of a pointer, and large ones leave the slot to a pointer.
size_t GenericHashTable::calcBucketSize(size_t itemSize) noexcept
{
    const long long twice = 2 * static_cast<long long>(itemSize) - 9;
    if (twice < 0 || twice > 119)
        return 8;
    return (2 * itemSize + 15) / 16 * 16;
}

void GenericHashTable::allocateBuckets(size_t n)
{
    ADT_ASSERT(_buckets == nullptr);
    ADT_ASSERT_TEXT(_bucketCount == 0, "_bucketCount==0");
    const size_t words = (n + 31) / 32;
    if (n > (SIZE_MAX / 2 - words * 8) / _bucketSize)
        throw std::bad_alloc();
    const size_t slotBytes = n * _bucketSize;
    _buckets = static_cast<char*>(mallocOrThrow(slotBytes + words * sizeof(uint64_t)));
    _bucketFlags = reinterpret_cast<uint64_t*>(_buckets + slotBytes);
    std::memset(_bucketFlags, 0, words * sizeof(uint64_t));
    _bucketCount = n;
}

unsigned char GenericHashTable::bucketFlags(size_t index) const noexcept
{
    return static_cast<unsigned char>((_bucketFlags[index / 32] >> (2 * (index % 32))) & 3);
}

void GenericHashTable::setBucketFlags(size_t index, unsigned char flags) noexcept
{
    const unsigned shift = 2 * (index % 32);
    uint64_t& word = _bucketFlags[index / 32];
    word = (word & ~(uint64_t(3) << shift)) | (uint64_t(flags & 3) << shift);
}

GenericHashTable::Bucket* GenericHashTable::slotBucket(size_t index) const noexcept
{
    Bucket* b;
    std::memcpy(&b, slot(index), sizeof b);
    return b;
}

GenericHashTable::ItemSpan GenericHashTable::bucketItems(size_t index) const
{
    ADT_ASSERT(_bucketFlags);
    const unsigned char f = bucketFlags(index);
    if (f == INPLACE_COUNT_OVERFLOW) {
        Bucket* b = slotBucket(index);
        return ItemSpan{bucketData(b), b->count};
    }
    return ItemSpan{slot(index), f};
}

void* GenericHashTable::internalInsert(size_t index)
{
    // A bucket index equal to the count would be past the slots.
    ADT_ASSERT_TEXT(index < _bucketCount, "index <= _bucketCount");
    ADT_ASSERT(_bucketFlags);
    const unsigned char f = bucketFlags(index);
    char* s = slot(index);
    if (f < 2 && _bucketSize >= _itemSize * (f + 1)) {
        setBucketFlags(index, f + 1);
        ++_counter;
        return s + f * _itemSize;
    }
    if (f == INPLACE_COUNT_OVERFLOW) {
        Bucket* b = slotBucket(index);
        void* item = bucketPush(b);
        std::memcpy(s, &b, sizeof b);
        ++_counter;
        return item;
    }
    Bucket* b = bucketCreate(ItemSpan{s, f});
    void* item = bucketPush(b);
    std::memcpy(s, &b, sizeof b);
    setBucketFlags(index, INPLACE_COUNT_OVERFLOW);
    ++_dynBucketCount;
    ++_counter;
    return item;
}

void GenericHashTable::internalDelete(size_t bucketIndex, unsigned itemIndex)
{
    ADT_ASSERT_TEXT(bucketIndex < _bucketCount, "bucketIndex <= _bucketCount");
    ADT_ASSERT(_bucketFlags);
    const ItemSpan span = bucketItems(bucketIndex);
    const size_t cnt = span.count;
    ADT_ASSERT(cnt > 0);
    ADT_ASSERT(itemIndex < cnt);
    char* items = static_cast<char*>(span.items);
    const unsigned char f = bucketFlags(bucketIndex);
    if (f == INPLACE_COUNT_OVERFLOW) {
        Bucket* bucket = slotBucket(bucketIndex);
        ADT_ASSERT(bucket);
        ADT_ASSERT_TEXT(bucket->count > itemIndex, "count > index");
        std::memmove(items + itemIndex * _itemSize, items + (itemIndex + 1) * _itemSize,
                     (bucket->count - itemIndex - 1) * _itemSize);
        --bucket->count;
    } else {
        if (itemIndex + 1 < cnt)
            std::memmove(items + itemIndex * _itemSize, items + (itemIndex + 1) * _itemSize,
                         (cnt - itemIndex - 1) * _itemSize);
        setBucketFlags(bucketIndex, f - 1);
    }
    --_counter;
}

void GenericHashTable::internalDeleteBucket(size_t index)
{
    ADT_ASSERT_TEXT(index < _bucketCount, "index <= _bucketCount");
    ADT_ASSERT(_bucketFlags);
    const size_t cnt = bucketItems(index).count;
    if (bucketFlags(index) == INPLACE_COUNT_OVERFLOW) {
        bucketDelete(slotBucket(index));
        --_dynBucketCount;
    }
    setBucketFlags(index, 0);
    _counter -= cnt;
}

void GenericHashTable::internalSwap(GenericHashTable& other)
{
    ADT_ASSERT(_itemSize == other._itemSize);
    ADT_ASSERT(_bucketSize == other._bucketSize);
    std::swap(_counter, other._counter);
    std::swap(_rehashSize, other._rehashSize);
    std::swap(_buckets, other._buckets);
    std::swap(_bucketCount, other._bucketCount);
    std::swap(_dynBucketCount, other._dynBucketCount);
    std::swap(_bucketFlags, other._bucketFlags);
}

void GenericHashTable::internalFree()
{
    if (_buckets) {
        const size_t words = (_bucketCount + 31) / 32;
        for (size_t w = 0; w < words && _dynBucketCount > 0; ++w) {
            // Buckets whose two flag bits are both set.
            uint64_t dynamic = _bucketFlags[w] & (_bucketFlags[w] >> 1) & kLowBits;
            while (dynamic) {
                const unsigned bit = static_cast<unsigned>(__builtin_ctzll(dynamic));
                dynamic &= dynamic - 1;
                bucketDelete(slotBucket(w * 32 + bit / 2));
                --_dynBucketCount;
            }
        }
        ADT_ASSERT_TEXT(_dynBucketCount == 0, "_dynBucketCount == 0");
        std::free(_buckets);
    }
    _buckets = nullptr;
    _bucketFlags = nullptr;
    _bucketCount = 0;
    _dynBucketCount = 0;
    _counter = 0;
    _rehashSize = 0;
}

GenericHashTable::Bucket* GenericHashTable::bucketCreate(ItemSpan items) const
{
    const uint32_t allocCount = items.count > 8 ? static_cast<uint32_t>(items.count) : 8;
    Bucket* b = bucketRealloc(nullptr, allocCount);
    b->count = static_cast<uint32_t>(items.count);
    if (items.count > 0)
        std::memcpy(bucketData(b), items.items, items.count * _itemSize);
    return b;
}

void* GenericHashTable::bucketPush(Bucket*& bucket) const
{
    if (bucket->count == bucket->allocCount) {
        if (bucket->allocCount > UINT32_MAX / 2)
            throw Exception("HashTable overflow");
        bucket = bucketRealloc(bucket, bucket->allocCount * 2);
    }
    ADT_ASSERT_TEXT(bucket->count < bucket->allocCount, "bucket->count < allocCount");
    return bucketData(bucket) + static_cast<size_t>(bucket->count++) * _itemSize;
}

GenericHashTable::Bucket* GenericHashTable::bucketRealloc(Bucket* bucket, uint32_t allocCount) const
{
    if (allocCount > (SIZE_MAX - kBucketHeader) / _itemSize)
        throw std::bad_alloc();
    void* p = std::realloc(bucket, kBucketHeader + static_cast<size_t>(allocCount) * _itemSize);
    if (!p)
        throw std::bad_alloc();
    auto* b = static_cast<Bucket*>(p);
    if (!bucket)
        b->count = 0;
    b->allocCount = allocCount;
    return b;
}

void* GenericHashTable::bucketBack(Bucket* bucket) const
{
    ADT_ASSERT(bucket->count > 0);
    return bucketData(bucket) + static_cast<size_t>(bucket->count - 1) * _itemSize;
}

void GenericHashTable::bucketDelete(Bucket* bucket) noexcept
{
    std::free(bucket);
}

} // namespace adt
