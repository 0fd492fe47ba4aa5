// Open hash table whose bucket slots keep up to two items in place and spill
// into heap blocks; 2 flag bits per bucket tell which.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

#include "adt/adt_exception.h"
#include "adt/adt_hash.h"

namespace adt {

// Items are raw-copyable: they move bitwise between slots and buckets.
class GenericHashTable {
public:
    enum : unsigned char { INPLACE_COUNT_OVERFLOW = 3 };

    // Dynamic bucket: one heap block, the header and then allocCount items.
    struct Bucket {
        uint32_t count;
        uint32_t allocCount;
    };

    struct ItemSpan {
        void* items;
        size_t count;
    };

    explicit GenericHashTable(size_t itemSize);
    GenericHashTable(const GenericHashTable&) = delete;
    GenericHashTable& operator=(const GenericHashTable&) = delete;
    ~GenericHashTable();

    size_t count() const noexcept { return _counter; }
    size_t bucketCount() const noexcept { return _bucketCount; }

    static size_t calcBucketSize(size_t itemSize) noexcept;

    void allocateBuckets(size_t n);
    unsigned char bucketFlags(size_t index) const noexcept;
    void setBucketFlags(size_t index, unsigned char flags) noexcept;
    ItemSpan bucketItems(size_t index) const;
    void* internalInsert(size_t index);
    void internalDelete(size_t bucketIndex, unsigned itemIndex);
    void internalDeleteBucket(size_t index);
    void internalSwap(GenericHashTable& other);
    // Frees all storage without touching the items; the table is empty
    // afterwards, with no buckets.
    void internalFree();

    Bucket* bucketCreate(ItemSpan items) const;
    void* bucketPush(Bucket*& bucket) const;
    Bucket* bucketRealloc(Bucket* bucket, uint32_t allocCount) const;
    void* bucketBack(Bucket* bucket) const;
    static void bucketDelete(Bucket* bucket) noexcept;

protected:
    // Items start at a 16-byte boundary after the header, so that every
    // item type keeps its alignment.
    static constexpr size_t kBucketHeader = alignof(std::max_align_t);
    static char* bucketData(Bucket* b) noexcept { return reinterpret_cast<char*>(b) + kBucketHeader; }

    char* slot(size_t index) const noexcept { return _buckets + index * _bucketSize; }
    Bucket* slotBucket(size_t index) const noexcept;

    size_t _itemSize;
    size_t _bucketSize;
    size_t _counter = 0;
    size_t _rehashSize = 0;
    char* _buckets = nullptr;
    size_t _bucketCount = 0;
    size_t _dynBucketCount = 0;
    uint64_t* _bucketFlags = nullptr;
};

// Traits give:
//   using Key = ...; using Value = ...;     // Value is the stored item
//   static size_t hash(const Key&);
//   static const Key& key(const Value&);    // or Key by value
//   static bool equal(const Key&, const Key&);
// Values are constructed in place, destroyed when deleted or when the table
// goes, and moved bitwise in between.
template <typename Traits>
class HashTab : public GenericHashTable {
public:
    using Key = typename Traits::Key;
    using Value = typename Traits::Value;

    class Iterator {
    public:
        Iterator(const HashTab* table, size_t bucket) : _table(table), _bucket(bucket) { settle(); }

        Value& operator*() const { return static_cast<Value*>(_span.items)[_item]; }
        Value* operator->() const { return &**this; }
        bool operator==(const Iterator& other) const noexcept
        {
            return _bucket == other._bucket && _item == other._item;
        }
        bool operator!=(const Iterator& other) const noexcept { return !(*this == other); }

        Iterator& operator++()
        {
            ++_item;
            settle();
            return *this;
        }

    private:
        void settle()
        {
            const size_t n = _table->_bucketCount;
            for (; _bucket < n; ++_bucket, _item = 0) {
                _span = _table->bucketItems(_bucket);
                if (_item < _span.count)
                    return;
            }
            _item = 0;
        }

        const HashTab* _table;
        size_t _bucket;
        size_t _item = 0;
        ItemSpan _span{nullptr, 0};
    };

    HashTab() : GenericHashTable(sizeof(Value)) {}
    ~HashTab() { destroyAll(); }

    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, _bucketCount); }

    bool insert(const Value& value) { return insertValue(value); }
    bool insert(Value&& value) { return insertValue(std::move(value)); }

    // Builds the value from args when key is absent; the value must carry
    // that key. Null when the key is present already.
    template <typename... Args>
    Value* emplace(const Key& key, Args&&... args)
    {
        if (findIn(key, nullptr)) {
            growIfDue();
            return nullptr;
        }
        // Built aside first: args may refer to items that growing moves.
        alignas(Value) unsigned char built[sizeof(Value)];
        Value* value = ::new (static_cast<void*>(built)) Value(std::forward<Args>(args)...);
        try {
            growIfDue();
            ADT_ASSERT(_bucketCount > 0);
            void* place = internalInsert(indexOf(Traits::key(*value)));
            std::memcpy(place, static_cast<const void*>(built), sizeof(Value));
            return static_cast<Value*>(place);
        } catch (...) {
            value->~Value();
            throw;
        }
    }

    Value* find(const Key& key) const { return findIn(key, nullptr); }

    bool find(const Key& key, Value& out) const
    {
        const Value* found = find(key);
        if (!found)
            return false;
        out = *found;
        return true;
    }

    Value get(const Key& key, const Value& fallback) const
    {
        const Value* found = find(key);
        return found ? *found : fallback;
    }

    bool deleteKey(const Key& key)
    {
        unsigned at;
        Value* found = findIn(key, &at);
        if (!found)
            return false;
        const size_t index = indexOf(key);
        found->~Value();
        internalDelete(index, at);
        return true;
    }

    bool extract(const Key& key, Value& out)
    {
        unsigned at;
        Value* found = findIn(key, &at);
        if (!found)
            return false;
        const size_t index = indexOf(key);
        out = std::move(*found);
        found->~Value();
        internalDelete(index, at);
        return true;
    }

    void clear()
    {
        destroyAll();
        internalFree();
    }

    void rehash()
    {
        const size_t newSize = findNextHashSize(_bucketCount);
        ADT_ASSERT(newSize > 0);
        rehash(newSize);
    }

    void rehash(size_t newSize)
    {
        ADT_ASSERT(newSize > _bucketCount);
        const size_t newRehashSize = newSize - newSize / 3;
        ADT_ASSERT_TEXT(newRehashSize > _counter, "_rehashSize > counter");
        GenericHashTable old(_itemSize);
        old.allocateBuckets(newSize);
        internalSwap(old);
        _rehashSize = newRehashSize;
        try {
            for (size_t b = 0; b < old.bucketCount(); ++b) {
                const ItemSpan span = old.bucketItems(b);
                for (size_t i = 0; i < span.count; ++i) {
                    const auto* item = static_cast<const Value*>(span.items) + i;
                    std::memcpy(internalInsert(indexOf(Traits::key(*item))), static_cast<const void*>(item),
                                sizeof(Value));
                }
            }
        } catch (...) {
            // Items were copied bitwise only: the old table still holds them.
            internalSwap(old);
            throw;
        }
    }

private:
    size_t indexOf(const Key& key) const { return static_cast<size_t>(Traits::hash(key)) % _bucketCount; }

    Value* findIn(const Key& key, unsigned* at) const
    {
        if (_bucketCount == 0)
            return nullptr;
        const ItemSpan span = bucketItems(indexOf(key));
        auto* items = static_cast<Value*>(span.items);
        for (size_t i = 0; i < span.count; ++i) {
            if (Traits::equal(Traits::key(items[i]), key)) {
                if (at)
                    *at = static_cast<unsigned>(i);
                return items + i;
            }
        }
        return nullptr;
    }

    void growIfDue()
    {
        if (_counter >= _rehashSize)
            rehash();
    }

    // The duplicate check comes before growing: an argument that is an item
    // of this table always finds its own key, so growth never moves it.
    template <typename Arg>
    bool insertValue(Arg&& value)
    {
        const bool present = findIn(Traits::key(value), nullptr) != nullptr;
        growIfDue();
        if (present)
            return false;
        ADT_ASSERT(_bucketCount > 0);
        const size_t index = indexOf(Traits::key(value));
        void* place = internalInsert(index);
        try {
            ::new (place) Value(std::forward<Arg>(value));
        } catch (...) {
            internalDelete(index, static_cast<unsigned>(bucketItems(index).count - 1));
            throw;
        }
        return true;
    }

    void destroyAll() noexcept
    {
        if constexpr (!std::is_trivially_destructible_v<Value>) {
            for (size_t b = 0; b < _bucketCount; ++b) {
                const ItemSpan span = bucketItems(b);
                for (size_t i = 0; i < span.count; ++i)
                    static_cast<Value*>(span.items)[i].~Value();
            }
        }
    }
};

// A set of plain values: the value is its own key.
template <typename T>
struct HashSetTraits {
    using Key = T;
    using Value = T;
    static size_t hash(const Key& key) { return std::hash<T>()(key); }
    static const Key& key(const Value& value) { return value; }
    static bool equal(const Key& a, const Key& b) { return a == b; }
};

} // namespace adt
