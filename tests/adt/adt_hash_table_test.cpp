#include "adt/adt_hash_table.h"

#include <gtest/gtest.h>

#include <vector>

#include "adt/adt_container_test_util.h"

using container_test::assertFails;
using container_test::Tracked;
using container_test::TrackedTest;

namespace {

// A map entry; the key is its own hash, so tests choose buckets by arithmetic.
struct Entry {
    int key;
    int value;
};

struct EntryTraits {
    using ItemType = Entry;
    using KeyType = int;
    static unsigned HashCode(const KeyType& key) { return static_cast<unsigned>(key); }
    static const KeyType& GetKey(const ItemType& item) { return item.key; }
    static bool EqualKeys(const KeyType& a, const KeyType& b) { return a == b; }
};

// An entry whose payload owns heap memory.
struct Owned {
    int key;
    Tracked payload;
};

struct OwnedTraits {
    using ItemType = Owned;
    using KeyType = int;
    static unsigned HashCode(const KeyType& key) { return static_cast<unsigned>(key); }
    static KeyType GetKey(const ItemType& item) { return item.key; }
    static bool EqualKeys(const KeyType& a, const KeyType& b) { return a == b; }
};

template <typename Traits>
struct Probe : adt::HashTable<Traits, 4> {
    using Base = adt::HashTable<Traits, 4>;
    int buckets() const { return this->bucket_count; }
    int threshold() const { return this->grow_count; }
    const typename Base::HashBucket& bucket(int i) const { return this->Base::buckets[i]; }
    std::vector<int> keys(int i) const
    {
        std::vector<int> out;
        const auto& b = bucket(i);
        for (int j = 0; j < b.count; ++j)
            out.push_back(b.items[j].key);
        return out;
    }
};

using EntryTable = Probe<EntryTraits>;

} // namespace

TEST(HashTable, StartsWith31BucketsAndGrowsAfter83Items)
{
    EntryTable table;
    EXPECT_EQ(31, table.buckets());
    EXPECT_EQ(83, table.threshold());
    for (int k = 0; k < 83; ++k)
        ASSERT_TRUE(table.Insert(Entry{k, k}));
    EXPECT_EQ(31, table.buckets());
    EXPECT_TRUE(table.Insert(Entry{83, 83}));
    EXPECT_EQ(59, table.buckets()) << "the 84th item grows the table";
    EXPECT_EQ(118, table.threshold());
    for (int k = 84; k < 118; ++k)
        table.Insert(Entry{k, k});
    EXPECT_EQ(59, table.buckets());
    table.Insert(Entry{118, 118});
    EXPECT_EQ(127, table.buckets());
    EXPECT_EQ(119, table.Count());
    for (int k = 0; k < 119; ++k) {
        const Entry* e = table.FindKey(k);
        ASSERT_NE(nullptr, e) << k;
        EXPECT_EQ(k, e->value);
    }
}

TEST(HashTable, DuplicateKeyKeepsTheStoredItem)
{
    EntryTable table;
    EXPECT_TRUE(table.Insert(Entry{5, 1}));
    Entry again{5, 2};
    EXPECT_FALSE(table.Insert(again));
    EXPECT_FALSE(table.Insert(Entry{5, 3}));
    EXPECT_EQ(1, table.FindKey(5)->value);
    EXPECT_EQ(1, table.Count());

    table.InsertNew(Entry{5, 4});
    EXPECT_EQ(2, table.Count()) << "InsertNew does not look";
    EXPECT_EQ((std::vector<int>{5, 5}), table.keys(5));
    EXPECT_EQ(1, table.FindKey(5)->value) << "the first one is found";
}

TEST(HashTable, DeletingMovesTheLastItemIntoTheGap)
{
    EntryTable table;
    for (int k : {0, 31, 62})
        table.Insert(Entry{k, k});
    EXPECT_EQ((std::vector<int>{0, 31, 62}), table.keys(0));
    table.DeleteKey(0);
    EXPECT_EQ((std::vector<int>{62, 31}), table.keys(0)) << "the former third item is first";
    EXPECT_EQ(2, table.bucket(0).free);
    table.DeleteItem(Entry{31, 0});
    EXPECT_EQ((std::vector<int>{62}), table.keys(0));
    table.DeleteKey(93);
    EXPECT_EQ(1, table.Count()) << "absent key: nothing";
}

TEST(HashTable, BucketOutgrowsItsInlineBuffer)
{
    EntryTable table;
    for (int i = 0; i < 4; ++i)
        table.Insert(Entry{i * 31, i});
    EXPECT_TRUE(table.bucket(0).isInline());
    EXPECT_EQ(0, table.bucket(0).free);

    table.Insert(Entry{4 * 31, 4});
    EXPECT_FALSE(table.bucket(0).isInline());
    EXPECT_EQ(5, table.bucket(0).count);
    EXPECT_EQ(3, table.bucket(0).free) << "room for 8: free places are the old count";

    for (int i = 5; i < 9; ++i)
        table.Insert(Entry{i * 31, i});
    EXPECT_EQ(9, table.bucket(0).count);
    EXPECT_EQ(7, table.bucket(0).free) << "room for 16";
    EXPECT_EQ((std::vector<int>{0, 31, 62, 93, 124, 155, 186, 217, 248}), table.keys(0));

    table.DeleteKey(0);
    table.DeleteKey(31);
    EXPECT_EQ(9, table.bucket(0).free);
    EXPECT_FALSE(table.bucket(0).isInline()) << "buckets never shrink";
}

TEST(HashTable, FindForms)
{
    EntryTable table;
    table.Insert(Entry{7, 70});
    Entry out{0, 0};
    EXPECT_TRUE(table.FindKey(7, out));
    EXPECT_EQ(70, out.value);
    EXPECT_FALSE(table.FindKey(8, out));
    EXPECT_EQ(70, out.value);
    EXPECT_TRUE(table.ContainsItem(Entry{7, 0}));
    EXPECT_FALSE(table.ContainsItem(Entry{38, 70}));
    table.FindKey(7)->value = 71;
    EXPECT_EQ(71, table.FindKey(7)->value);
}

TEST(HashTable, IteratorVisitsBucketsInOrder)
{
    EntryTable table;
    for (int k : {33, 2, 1, 64, 32})
        table.Insert(Entry{k, 0});
    std::vector<int> seen;
    for (EntryTable::Iterator it(table); it; ++it)
        seen.push_back(it->key);
    EXPECT_EQ((std::vector<int>{1, 32, 33, 2, 64}), seen);

    EntryTable::Iterator it(table);
    for (int i = 0; i < 5; ++i)
        ++it;
    EXPECT_FALSE(it);
    EXPECT_TRUE(assertFails([&] { (void)*it; }, "next"));
    EXPECT_TRUE(assertFails([&] { (void)it->key; }, "next"));
    EXPECT_TRUE(assertFails([&] { (void)it.Value(); }, "next"));
    EXPECT_TRUE(assertFails([&] { ++it; }, "false"));

    EntryTable empty;
    EXPECT_FALSE(EntryTable::Iterator(empty));
}

TEST(HashTable, RehashKeepsBucketAndItemOrder)
{
    EntryTable table;
    // 0 and 31 * 59 share bucket 0 in both sizes; 59 joins them after growth.
    for (int k : {1829, 0, 59})
        table.Insert(Entry{k, k});
    EXPECT_EQ((std::vector<int>{1829, 0}), table.keys(0));
    EXPECT_EQ((std::vector<int>{59}), table.keys(28));
    table.Rehash();
    EXPECT_EQ(59, table.buckets());
    EXPECT_EQ((std::vector<int>{1829, 0, 59}), table.keys(0));
    EXPECT_EQ(118, table.threshold());
}

TEST(HashTable, ClearEmptiesTheTable)
{
    EntryTable table;
    for (int k = 0; k < 100; ++k)
        table.Insert(Entry{k, k});
    table.Clear();
    EXPECT_EQ(0, table.Count());
    EXPECT_EQ(59, table.buckets());
    EXPECT_EQ(nullptr, table.FindKey(5));
    EXPECT_TRUE(table.Insert(Entry{5, 5}));
}

class HashTableOfClass : public TrackedTest {};

TEST_F(HashTableOfClass, ItemsLiveExactlyAsLongAsTheyAreStored)
{
    {
        Probe<OwnedTraits> table;
        for (int k = 0; k < 300; ++k)
            table.Insert(Owned{k, Tracked(k)});
        EXPECT_EQ(300, Tracked::live);
        EXPECT_EQ(257, table.buckets());
        for (int k = 0; k < 300; k += 2)
            table.DeleteKey(k);
        EXPECT_EQ(150, Tracked::live);
        for (int k = 1; k < 300; k += 2)
            ASSERT_EQ(k, table.FindKey(k)->payload.value());
        EXPECT_FALSE(table.Insert(Owned{1, Tracked(-5)}));
        EXPECT_EQ(150, Tracked::live);
        table.Clear();
        EXPECT_EQ(0, Tracked::live);
        table.Insert(Owned{3, Tracked(3)});
    }
    EXPECT_EQ(0, Tracked::live);
}

TEST_F(HashTableOfClass, ItemsOfTheTableItselfAsArguments)
{
    Probe<OwnedTraits> table;
    for (int i = 0; i < 4; ++i)
        table.Insert(Owned{i * 31, Tracked(i)});
    // The bucket is full: growing it must not pull the argument away.
    table.InsertNew(*table.FindKey(62));
    EXPECT_EQ(5, table.bucket(0).count);
    EXPECT_EQ(2, table.bucket(0).items[4].payload.value());
    // Full again, now in a heap array that growing frees.
    for (int i = 5; i < 8; ++i)
        table.Insert(Owned{i * 31, Tracked(i)});
    ASSERT_EQ(0, table.bucket(0).free);
    table.InsertNew(*table.FindKey(93));
    EXPECT_EQ(9, table.bucket(0).count);
    EXPECT_EQ(3, table.bucket(0).items[8].payload.value());

    for (int k = 1; table.Count() < 83; ++k)
        table.Insert(Owned{k, Tracked(k)});
    // At the growth threshold: a rehash moves every item.
    table.InsertNew(*table.FindKey(1));
    EXPECT_EQ(59, table.buckets());
    EXPECT_EQ(84, table.Count());
    EXPECT_EQ(84, Tracked::live);
}
