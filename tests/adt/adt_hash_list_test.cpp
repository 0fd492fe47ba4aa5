#include "adt/adt_hash_list.h"

#include <gtest/gtest.h>

#include <vector>

#include "adt/adt_container_test_util.h"

using container_test::assertFails;

namespace {

int live = 0;

// The key is its own hash code, so tests choose chains by arithmetic.
struct Entry : adt::HashListItem {
    using KeyType = int;
    explicit Entry(int k) : key(k) { ++live; }
    Entry(const Entry& other) : HashListItem(other), key(other.key) { ++live; }
    ~Entry() override { --live; }
    unsigned HashCode() const override { return KeyHashCode(key); }
    static unsigned KeyHashCode(const KeyType& k) { return static_cast<unsigned>(k); }
    bool KeyEquals(const KeyType& k) const { return key == k; }
    int key;
};

struct Probe : adt::HashList<Entry> {
    int buckets() const { return bucket_count; }
    int threshold() const { return grow_count; }
    std::vector<int> chain(int index) const
    {
        std::vector<int> keys;
        for (adt::HashListItem* p = adt::GenericHashList::buckets[index]; p; p = p->next)
            keys.push_back(static_cast<Entry*>(p)->key);
        return keys;
    }
    adt::HashListItem*& head(int index) { return adt::GenericHashList::buckets[index]; }
    void setItemCount(int n) { item_count = n; }
};

struct HashList : ::testing::Test {
    void SetUp() override { live = 0; }
    void TearDown() override { EXPECT_EQ(0, live) << "items leaked or deleted twice"; }
};

} // namespace

TEST_F(HashList, GrowsAtTwiceTheChainCount)
{
    Probe list;
    EXPECT_EQ(0, list.buckets());
    EXPECT_EQ(nullptr, list.FindKey(1)) << "no chains yet";
    list.Insert(new Entry(0));
    EXPECT_EQ(29, list.buckets());
    EXPECT_EQ(58, list.threshold());
    for (int k = 1; k < 58; ++k)
        list.Insert(new Entry(k));
    EXPECT_EQ(29, list.buckets()) << "58 items still fit";
    list.Insert(new Entry(58));
    EXPECT_EQ(59, list.buckets()) << "the 59th insertion grows";
    EXPECT_EQ(118, list.threshold());
    EXPECT_EQ(59, list.Count());
    EXPECT_TRUE(list.CheckInvariant());
    for (int k = 0; k < 59; ++k)
        ASSERT_NE(nullptr, list.FindKey(k)) << k;
}

TEST_F(HashList, InsertPutsItemsFirstAndRehashReversesChains)
{
    Probe list;
    // 0 and 29 * 59 share chain 0 both with 29 and with 59 chains.
    list.Insert(new Entry(0));
    list.Insert(new Entry(1711));
    list.Insert(new Entry(29));
    EXPECT_EQ((std::vector<int>{29, 1711, 0}), list.chain(0));
    list.Rehash();
    EXPECT_EQ(59, list.buckets());
    EXPECT_EQ((std::vector<int>{0, 1711}), list.chain(0));
    EXPECT_EQ((std::vector<int>{29}), list.chain(29));
}

TEST_F(HashList, FindKeyMovesTheFoundItemToTheFront)
{
    Probe list;
    for (int k : {5, 34, 63, 92})
        list.Insert(new Entry(k)); // all in chain 5
    EXPECT_EQ((std::vector<int>{92, 63, 34, 5}), list.chain(5));
    Entry* found = list.FindKey(34);
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(34, found->key);
    EXPECT_EQ((std::vector<int>{34, 92, 63, 5}), list.chain(5));
    list.FindKey(34);
    EXPECT_EQ((std::vector<int>{34, 92, 63, 5}), list.chain(5));
    EXPECT_EQ(nullptr, list.FindKey(121));
    EXPECT_EQ((std::vector<int>{34, 92, 63, 5}), list.chain(5));
}

TEST_F(HashList, UnlinkKeyHandsTheItemBack)
{
    Probe list;
    for (int k : {1, 30, 59, 2})
        list.Insert(new Entry(k));
    Entry* middle = list.UnlinkKey(30);
    ASSERT_NE(nullptr, middle);
    EXPECT_EQ(nullptr, middle->next);
    EXPECT_EQ(3, list.Count());
    EXPECT_EQ((std::vector<int>{59, 1}), list.chain(1));
    EXPECT_EQ(nullptr, list.UnlinkKey(30));
    list.Insert(middle);
    EXPECT_EQ(4, list.Count());

    list.DeleteKey(59);
    EXPECT_EQ(3, list.Count());
    EXPECT_EQ(3, live);
    list.DeleteKey(59);
    EXPECT_EQ(3, list.Count());

    adt::HashList<Entry> empty;
    EXPECT_EQ(nullptr, empty.UnlinkKey(1));
    empty.DeleteKey(1);
}

TEST_F(HashList, UnlinkItem)
{
    Probe list;
    Entry loose(3);
    list.UnlinkItem(&loose); // no chains: nothing
    list.Insert(new Entry(3));
    list.Insert(new Entry(32));
    list.UnlinkItem(&loose); // not in its chain: ignored
    EXPECT_EQ(2, list.Count());
    Entry* item = list.FindKey(3);
    list.UnlinkItem(item);
    EXPECT_EQ(1, list.Count());
    EXPECT_EQ(nullptr, item->next);
    EXPECT_EQ((std::vector<int>{32}), list.chain(3));
    delete item;
}

TEST_F(HashList, InsertRejectsLinkedItems)
{
    Probe list;
    Entry* last = new Entry(4);
    Entry* first = new Entry(33);
    list.Insert(last);
    list.Insert(first);
    EXPECT_TRUE(assertFails([&] { list.Insert(nullptr); }, "item"));
    EXPECT_TRUE(assertFails([&] { list.Insert(first); }, "item->next==0"));
    // The chain's last item has no next either; inserting it again would
    // close the chain into a loop.
    EXPECT_TRUE(assertFails([&] { list.Insert(last); }, "buckets[index] != item"));
    Entry* alone = new Entry(5);
    list.Insert(alone);
    EXPECT_TRUE(assertFails([&] { list.Insert(alone); }, "buckets[index] != item"));
    EXPECT_EQ(3, list.Count());
    EXPECT_TRUE(list.CheckInvariant());
}

TEST_F(HashList, ClearDeletesItemsAndKeepsChains)
{
    {
        Probe list;
        for (int k = 0; k < 100; ++k)
            list.Insert(new Entry(k));
        const int chains = list.buckets();
        list.Clear();
        EXPECT_EQ(0, live);
        EXPECT_EQ(0, list.Count());
        EXPECT_EQ(chains, list.buckets());
        EXPECT_EQ(nullptr, list.FindKey(5));
        list.Insert(new Entry(5));
        list.Insert(new Entry(6));
    }
    EXPECT_EQ(0, live) << "the destructor deletes the rest";
}

TEST_F(HashList, ForEachVisitsInBucketAndChainOrder)
{
    Probe list;
    for (int k : {30, 1, 2, 31, 60})
        list.Insert(new Entry(k));
    std::vector<int> seen;
    list.forEach([&](Entry* e) { seen.push_back(e->key); });
    EXPECT_EQ((std::vector<int>{1, 30, 60, 31, 2}), seen);

    static std::vector<int> generic;
    generic.clear();
    list.adt::GenericHashList::forEach([](adt::HashListItem* item) {
        generic.push_back(static_cast<Entry*>(item)->key);
    });
    EXPECT_EQ(seen, generic);

    // The procedure may delete the item it is given.
    list.forEach([&](Entry* e) {
        if (e->key % 2)
            list.DeleteKey(e->key);
    });
    EXPECT_EQ(3, list.Count());
    EXPECT_EQ((std::vector<int>{30}), list.chain(1));
    EXPECT_EQ((std::vector<int>{60, 2}), list.chain(2));
}

TEST_F(HashList, InitBuckets)
{
    Probe list;
    EXPECT_TRUE(assertFails([&] { list.InitBuckets(0); }, "hash_size > 0"));
    list.InitBuckets(7);
    EXPECT_EQ(7, list.buckets());
    for (int k = 0; k < 14; ++k)
        list.Insert(new Entry(k));
    EXPECT_EQ(7, list.buckets());
    list.Insert(new Entry(14));
    EXPECT_EQ(29, list.buckets()) << "growth continues from the series";

    list.InitBuckets(3);
    EXPECT_EQ(3, list.buckets());
    EXPECT_TRUE(list.CheckInvariant()) << "present items move into the new chains";
    EXPECT_EQ((std::vector<int>{12, 9, 6, 3, 0}), list.chain(0));
}

TEST_F(HashList, CheckBucketReportsBrokenChains)
{
    Probe list;
    EXPECT_TRUE(assertFails([&] { list.CheckBucket(0); }, "index<bucket_count"));
    Entry* a = new Entry(1);
    Entry* b = new Entry(30);
    list.Insert(a);
    list.Insert(b); // chain 1: b, a
    EXPECT_TRUE(list.CheckBucket(1));
    EXPECT_TRUE(assertFails([&] { list.CheckBucket(-1); }, "index>=0"));
    EXPECT_TRUE(assertFails([&] { list.CheckBucket(29); }, "index<bucket_count"));

    a->next = b; // b -> a -> b
    EXPECT_TRUE(assertFails([&] { list.CheckBucket(1); }, "item->next != firstItem"));
    EXPECT_TRUE(assertFails([&] { list.CheckInvariant(); }, "item->next != firstItem"));
    a->next = nullptr;

    a->key = 2; // now hashes to chain 2
    EXPECT_TRUE(assertFails([&] { list.CheckBucket(1); }, "(unsigned)index == i"));
    EXPECT_TRUE(assertFails([&] { list.CheckInvariant(); }, "index == (unsigned)i"));
    a->key = 1;

    list.setItemCount(1);
    EXPECT_TRUE(assertFails([&] { list.CheckBucket(1); }, "count<item_count"));
    EXPECT_TRUE(assertFails([&] { list.CheckInvariant(); }, "calcItemCount<item_count"));
    list.setItemCount(3);
    EXPECT_FALSE(list.CheckInvariant()) << "fewer items than counted";
    list.setItemCount(2);
    EXPECT_TRUE(list.CheckInvariant());
}

TEST_F(HashList, SwapExchangesEverything)
{
    Probe a, b;
    a.Insert(new Entry(1));
    a.Swap(b);
    EXPECT_EQ(0, a.Count());
    EXPECT_EQ(0, a.buckets());
    EXPECT_EQ(1, b.Count());
    EXPECT_NE(nullptr, b.FindKey(1));
}

TEST_F(HashList, CopiedItemIsInNoList)
{
    Probe list;
    Entry* a = new Entry(1);
    list.Insert(a);
    list.Insert(new Entry(30)); // first in its chain, linked to a
    Entry copy(*list.FindKey(30));
    EXPECT_EQ(nullptr, copy.next);
}
