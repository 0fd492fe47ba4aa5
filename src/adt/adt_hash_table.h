// Hash table storing its items by value, each bucket with a small inline
// buffer, so that sets and maps of a few items per bucket never allocate.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "adt/adt_exception.h"
#include "adt/adt_hash.h"

namespace adt {

// Traits give:
//   typedef ... ItemType;   // stored by value, moved bitwise when buckets grow
//   typedef ... KeyType;
//   static unsigned HashCode(const KeyType&);
//   static const KeyType& GetKey(const ItemType&);   // or KeyType by value
//   static bool EqualKeys(const KeyType&, const KeyType&);
template <typename Traits, int STATIC_BUFFER_SIZE = 4>
class HashTable {
    static_assert(STATIC_BUFFER_SIZE > 0, "a bucket keeps at least one item inline");

public:
    using ItemType = typename Traits::ItemType;
    using KeyType = typename Traits::KeyType;

    struct HashBucket {
        ItemType* items;
        int count = 0;
        int free = STATIC_BUFFER_SIZE;
        alignas(ItemType) unsigned char buffer[STATIC_BUFFER_SIZE * sizeof(ItemType)];

        HashBucket() noexcept : items(reinterpret_cast<ItemType*>(buffer)) {}
        HashBucket(const HashBucket&) = delete;
        HashBucket& operator=(const HashBucket&) = delete;
        // Frees the item array only; the table destroys the items.
        ~HashBucket()
        {
            if (!isInline())
                std::free(items);
        }

        bool isInline() const noexcept { return items == reinterpret_cast<const ItemType*>(buffer); }

        bool holds(const ItemType* p) const noexcept
        {
            const auto at = reinterpret_cast<uintptr_t>(p);
            return at >= reinterpret_cast<uintptr_t>(items) && at < reinterpret_cast<uintptr_t>(items + count);
        }

        // Twice the count, items moved bitwise.
        void Grow()
        {
            const size_t capacity = 2 * static_cast<size_t>(count);
            auto* grown = static_cast<ItemType*>(std::malloc(capacity * sizeof(ItemType)));
            if (!grown)
                throw std::bad_alloc();
            std::memcpy(static_cast<void*>(grown), static_cast<const void*>(items), count * sizeof(ItemType));
            if (!isInline())
                std::free(items);
            items = grown;
            free = count;
        }

        // Places an item whose bytes are already valid (relocated or built).
        void appendRaw(const ItemType& item)
        {
            if (free == 0)
                Grow();
            std::memcpy(static_cast<void*>(items + count), static_cast<const void*>(&item), sizeof(ItemType));
            ++count;
            --free;
        }
    };

    class Iterator {
    public:
        explicit Iterator(HashTable& table) : _table(&table) { settle(); }

        explicit operator bool() const noexcept { return next != nullptr; }

        ItemType& operator*() const { return Value(); }
        ItemType* operator->() const { return &Value(); }
        ItemType& Value() const
        {
            ADT_ASSERT(next);
            return *next;
        }

        Iterator& operator++()
        {
            if (!next)
                ADT_ASSERT_TEXT(false, "false");
            ++_item;
            settle();
            return *this;
        }

    private:
        void settle() noexcept
        {
            for (; _bucket < _table->bucket_count; ++_bucket, _item = 0) {
                const HashBucket& b = _table->buckets[_bucket];
                if (_item < b.count) {
                    next = b.items + _item;
                    return;
                }
            }
            next = nullptr;
        }

        HashTable* _table;
        int _bucket = 0;
        int _item = 0;
        ItemType* next = nullptr;
    };

    HashTable() : buckets(new HashBucket[kInitialBuckets]), bucket_count(kInitialBuckets), grow_count(83) {}
    HashTable(const HashTable&) = delete;
    HashTable& operator=(const HashTable&) = delete;

    ~HashTable()
    {
        destroyItems();
        delete[] buckets;
    }

    int Count() const noexcept { return item_count; }

    bool Insert(const ItemType& item) { return insertItem(item, true); }
    bool Insert(ItemType&& item) { return insertItem(std::move(item), true); }
    void InsertNew(const ItemType& item) { insertItem(item, false); }
    void InsertNew(ItemType&& item) { insertItem(std::move(item), false); }

    ItemType* FindKey(const KeyType& key) const
    {
        ADT_ASSERT(bucket_count > 0);
        const HashBucket& b = buckets[indexOf(key)];
        for (int i = 0; i < b.count; ++i)
            if (Traits::EqualKeys(Traits::GetKey(b.items[i]), key))
                return b.items + i;
        return nullptr;
    }

    bool FindKey(const KeyType& key, ItemType& out) const
    {
        const ItemType* found = FindKey(key);
        if (!found)
            return false;
        out = *found;
        return true;
    }

    bool ContainsItem(const ItemType& item) const { return FindKey(Traits::GetKey(item)) != nullptr; }

    // The bucket's last item takes the place of the deleted one.
    void DeleteKey(const KeyType& key)
    {
        ADT_ASSERT(bucket_count > 0);
        HashBucket& b = buckets[indexOf(key)];
        for (int i = 0; i < b.count; ++i) {
            if (!Traits::EqualKeys(Traits::GetKey(b.items[i]), key))
                continue;
            b.items[i].~ItemType();
            if (i != b.count - 1)
                std::memcpy(static_cast<void*>(b.items + i), static_cast<const void*>(b.items + b.count - 1),
                            sizeof(ItemType));
            --b.count;
            ++b.free;
            --item_count;
            return;
        }
    }

    void DeleteItem(const ItemType& item) { DeleteKey(Traits::GetKey(item)); }

    // Destroys every item; buckets keep their storage.
    void Clear()
    {
        ADT_ASSERT(bucket_count > 0);
        destroyItems();
        for (int i = 0; i < bucket_count; ++i) {
            buckets[i].free += buckets[i].count;
            buckets[i].count = 0;
        }
        item_count = 0;
    }

    void Rehash()
    {
        ADT_ASSERT(bucket_count > 0);
        const int old_count = bucket_count;
        const int new_count = FindNextHashSize(old_count);
        ADT_ASSERT_TEXT(new_count > old_count, "new_count>old_count");
        auto* fresh = new HashBucket[new_count];
        try {
            for (int i = 0; i < old_count; ++i) {
                const HashBucket& b = buckets[i];
                for (int j = 0; j < b.count; ++j)
                    fresh[indexOf(Traits::GetKey(b.items[j]), new_count)].appendRaw(b.items[j]);
            }
        } catch (...) {
            // The items were only copied bitwise: they stay where they were.
            delete[] fresh;
            throw;
        }
        delete[] buckets;
        buckets = fresh;
        bucket_count = new_count;
        grow_count = 2 * new_count;
    }

private:
    static constexpr int kInitialBuckets = 31;

    unsigned indexOf(const KeyType& key) const { return indexOf(key, bucket_count); }
    static unsigned indexOf(const KeyType& key, int count)
    {
        return static_cast<unsigned>(Traits::HashCode(key)) % static_cast<unsigned>(count);
    }

    // Only at growth time, when every item is touched anyway.
    bool holdsItem(const ItemType* p) const noexcept
    {
        for (int i = 0; i < bucket_count; ++i)
            if (buckets[i].holds(p))
                return true;
        return false;
    }

    template <typename Arg>
    bool insertItem(Arg&& item, bool unique)
    {
        ADT_ASSERT(bucket_count > 0);
        if (item_count >= grow_count) {
            // Growing moves every item: an argument taken from this table is
            // copied out first.
            if (holdsItem(&item)) {
                ItemType copy(std::forward<Arg>(item));
                return insertItem(std::move(copy), unique);
            }
            Rehash();
        }
        HashBucket& b = buckets[indexOf(Traits::GetKey(item))];
        if (unique) {
            const auto& key = Traits::GetKey(item);
            for (int i = 0; i < b.count; ++i)
                if (Traits::EqualKeys(Traits::GetKey(b.items[i]), key))
                    return false;
        }
        if (b.free == 0) {
            if (b.holds(&item)) {
                ItemType copy(std::forward<Arg>(item));
                return insertItem(std::move(copy), unique);
            }
            b.Grow();
        }
        ::new (static_cast<void*>(b.items + b.count)) ItemType(std::forward<Arg>(item));
        ++b.count;
        --b.free;
        ++item_count;
        return true;
    }

    void destroyItems() noexcept
    {
        for (int i = 0; i < bucket_count; ++i)
            for (int j = 0; j < buckets[i].count; ++j)
                buckets[i].items[j].~ItemType();
    }

protected:
    HashBucket* buckets;
    int bucket_count;
    int item_count = 0;
    int grow_count;
};

} // namespace adt
