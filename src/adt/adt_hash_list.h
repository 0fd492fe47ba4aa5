// Intrusive chained hash of items that compute their own hash code.
#pragma once

#include "adt/adt_exception.h"

namespace adt {

class HashListItem {
public:
    HashListItem() noexcept = default;
    // A copy is a new object that is in no hash list.
    HashListItem(const HashListItem&) noexcept {}
    HashListItem& operator=(const HashListItem&) noexcept { return *this; }
    virtual ~HashListItem();
    virtual unsigned HashCode() const = 0;

    HashListItem* next = nullptr;
};

// Owns its items: Clear(), DeleteKey and the destructor delete them.
class GenericHashList {
public:
    GenericHashList() noexcept = default;
    GenericHashList(const GenericHashList&) = delete;
    GenericHashList& operator=(const GenericHashList&) = delete;
    ~GenericHashList();

    int Count() const noexcept { return item_count; }

    void InitBuckets(int n);
    void Insert(HashListItem* item);
    void Rehash();
    void UnlinkItem(HashListItem* item);
    void Clear();
    void forEach(void (*fn)(HashListItem*));
    static void DeleteItems(HashListItem** chains, int n);
    bool CheckBucket(int index) const;
    bool CheckInvariant() const;
    void Swap(GenericHashList& other) noexcept;

protected:
    unsigned indexOf(unsigned hash) const noexcept { return hash % static_cast<unsigned>(bucket_count); }
    // Moves every item into n new chains.
    void redistribute(int n);

    HashListItem** buckets = nullptr;
    int bucket_count = 0;
    int item_count = 0;
    int grow_count = 0;
};

// T derives from HashListItem and gives:
//   typedef ... KeyType;
//   static unsigned KeyHashCode(const KeyType&);  // equals HashCode() of an item with that key
//   bool KeyEquals(const KeyType&) const;
template <typename T>
class HashList : public GenericHashList {
public:
    using KeyType = typename T::KeyType;

    void Insert(T* item) { GenericHashList::Insert(item); }

    // Moves the found item to the front of its chain, so that the keys asked
    // for again and again are found at once.
    T* FindKey(const KeyType& key)
    {
        if (bucket_count == 0)
            return nullptr;
        const unsigned index = indexOf(T::KeyHashCode(key));
        HashListItem* before = nullptr;
        for (HashListItem* item = buckets[index]; item; before = item, item = item->next) {
            if (!static_cast<T*>(item)->KeyEquals(key))
                continue;
            if (before) {
                before->next = item->next;
                item->next = buckets[index];
                buckets[index] = item;
                ADT_ASSERT_TEXT(CheckBucket(static_cast<int>(index)), "CheckBucket(index)");
            }
            return static_cast<T*>(item);
        }
        return nullptr;
    }

    // Hands the item back to the caller.
    T* UnlinkKey(const KeyType& key)
    {
        if (bucket_count == 0)
            return nullptr;
        const unsigned index = indexOf(T::KeyHashCode(key));
        for (HashListItem** link = &buckets[index]; *link; link = &(*link)->next) {
            HashListItem* item = *link;
            if (static_cast<T*>(item)->KeyEquals(key)) {
                *link = item->next;
                item->next = nullptr;
                --item_count;
                return static_cast<T*>(item);
            }
        }
        return nullptr;
    }

    void DeleteKey(const KeyType& key) { delete UnlinkKey(key); }

    template <typename Proc>
    void forEach(Proc proc)
    {
        ADT_ASSERT(bucket_count == 0 || buckets != nullptr);
        for (int i = 0; i < bucket_count; ++i) {
            HashListItem* item = buckets[i];
            while (item) {
                // Read first: the procedure may unlink or delete the item.
                HashListItem* following = item->next;
                proc(static_cast<T*>(item));
                item = following;
            }
        }
    }
};

} // namespace adt
