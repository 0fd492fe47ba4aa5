#include "adt/adt_hash_list.h"

#include <utility>

#include "adt/adt_hash.h"

namespace adt {

HashListItem::~HashListItem() = default;

GenericHashList::~GenericHashList()
{
    if (buckets)
        DeleteItems(buckets, bucket_count);
    delete[] buckets;
}

void GenericHashList::redistribute(int n)
{
    HashListItem** prev_buckets = buckets;
    const int prev_count = bucket_count;
    buckets = new HashListItem*[n]();
    bucket_count = n;
    grow_count = 2 * n;
    if (!prev_buckets)
        return;
    ADT_ASSERT_TEXT(buckets != prev_buckets, "buckets!=prev_buckets");
    ADT_ASSERT(prev_buckets);
    for (int i = 0; i < prev_count; ++i) {
        HashListItem* item = prev_buckets[i];
        while (item) {
            HashListItem* following = item->next;
            const unsigned index = indexOf(item->HashCode());
            item->next = buckets[index];
            buckets[index] = item;
            item = following;
        }
    }
    delete[] prev_buckets;
}

// Items already present move into the new chains.
void GenericHashList::InitBuckets(int n)
{
    ADT_ASSERT_TEXT(n > 0, "hash_size > 0");
    redistribute(n);
}

void GenericHashList::Insert(HashListItem* item)
{
    ADT_ASSERT(item);
    ADT_ASSERT_TEXT(item->next == nullptr, "item->next==0");
    if (item_count >= grow_count)
        Rehash();
    ADT_ASSERT(buckets);
    ADT_ASSERT(bucket_count);
    const unsigned index = indexOf(item->HashCode());
    // The last item of a chain has no next either: look through the whole
    // (short) chain, so that inserting an item twice cannot make a loop.
    for (const HashListItem* p = buckets[index]; p; p = p->next)
        ADT_ASSERT_TEXT(p != item, "buckets[index] != item");
    item->next = buckets[index];
    buckets[index] = item;
    ++item_count;
}

void GenericHashList::Rehash()
{
    const int new_size = FindNextHashSize(bucket_count);
    ADT_ASSERT_TEXT(new_size > bucket_count, "new_size>bucket_count");
    redistribute(new_size);
    ADT_ASSERT(CheckInvariant());
}

void GenericHashList::UnlinkItem(HashListItem* item)
{
    if (!buckets || !item)
        return;
    const unsigned index = indexOf(item->HashCode());
    for (HashListItem** link = &buckets[index]; *link; link = &(*link)->next) {
        if (*link == item) {
            *link = item->next;
            item->next = nullptr;
            --item_count;
            return;
        }
    }
}

void GenericHashList::Clear()
{
    if (!buckets)
        return;
    // Detach the chains first: a destructor may call back into the list.
    const int n = bucket_count;
    HashListItem** chains = new HashListItem*[n];
    for (int i = 0; i < n; ++i) {
        chains[i] = buckets[i];
        buckets[i] = nullptr;
    }
    item_count = 0;
    DeleteItems(chains, n);
    delete[] chains;
}

void GenericHashList::forEach(void (*fn)(HashListItem*))
{
    for (int i = 0; i < bucket_count; ++i) {
        HashListItem* item = buckets[i];
        while (item) {
            HashListItem* following = item->next;
            fn(item);
            item = following;
        }
    }
}

void GenericHashList::DeleteItems(HashListItem** chains, int n)
{
    for (int i = 0; i < n; ++i) {
        HashListItem* item = chains[i];
        chains[i] = nullptr;
        while (item) {
            HashListItem* following = item->next;
            item->next = nullptr;
            delete item;
            item = following;
        }
    }
}

bool GenericHashList::CheckBucket(int index) const
{
    ADT_ASSERT_TEXT(index >= 0, "index>=0");
    ADT_ASSERT_TEXT(index < bucket_count, "index<bucket_count");
    ADT_ASSERT(buckets);
    const HashListItem* firstItem = buckets[index];
    int count = 0;
    for (const HashListItem* item = firstItem; item; item = item->next) {
        ADT_ASSERT_TEXT(count < item_count, "count<item_count");
        ++count;
        ADT_ASSERT(item->next != firstItem);
        const unsigned i = indexOf(item->HashCode());
        ADT_ASSERT((unsigned)index == i);
    }
    return true;
}

bool GenericHashList::CheckInvariant() const
{
    ADT_ASSERT(buckets);
    int calcItemCount = 0;
    for (int i = 0; i < bucket_count; ++i) {
        const HashListItem* firstItem = buckets[i];
        for (const HashListItem* item = firstItem; item; item = item->next) {
            ADT_ASSERT_TEXT(calcItemCount < item_count, "calcItemCount<item_count");
            ++calcItemCount;
            ADT_ASSERT(item->next != firstItem);
            const unsigned index = indexOf(item->HashCode());
            ADT_ASSERT(index == (unsigned)i);
        }
    }
    return calcItemCount == item_count;
}

void GenericHashList::Swap(GenericHashList& other) noexcept
{
    std::swap(buckets, other.buckets);
    std::swap(bucket_count, other.bucket_count);
    std::swap(item_count, other.item_count);
    std::swap(grow_count, other.grow_count);
}

} // namespace adt
