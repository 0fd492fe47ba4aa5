#include "adt/adt_hash_tab.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "adt/adt_container_test_util.h"

using container_test::assertFails;
using container_test::Tracked;
using container_test::TrackedTest;

namespace {

// Exposes the table's inner state. Unsigned keys hash to themselves, so
// tests choose buckets by arithmetic.
template <typename Traits>
struct Probe : adt::HashTab<Traits> {
    size_t rehashSize() const { return this->_rehashSize; }
    size_t dynBuckets() const { return this->_dynBucketCount; }
    size_t slotSize() const { return this->_bucketSize; }
    const char* slotAddress(size_t i) const { return this->slot(i); }
    const adt::GenericHashTable::Bucket* dynamicBucket(size_t i) const { return this->slotBucket(i); }
    uint64_t flagWord(size_t w) const { return this->_bucketFlags[w]; }

    template <typename K = typename Traits::Key>
    std::vector<K> keysAt(size_t index) const
    {
        std::vector<K> out;
        const auto span = this->bucketItems(index);
        for (size_t i = 0; i < span.count; ++i)
            out.push_back(static_cast<K>(Traits::key(static_cast<const typename Traits::Value*>(span.items)[i])));
        return out;
    }
};

using U64Set = Probe<adt::HashSetTraits<uint64_t>>;
using U32Set = Probe<adt::HashSetTraits<uint32_t>>;
using Keys = std::vector<uint64_t>;

template <typename V>
struct KeyedTraits {
    using Key = uint32_t;
    using Value = V;
    static size_t hash(const Key& key) { return key; }
    static const Key& key(const Value& value) { return value.key; }
    static bool equal(const Key& a, const Key& b) { return a == b; }
};

struct Big {
    uint32_t key;
    char rest[96];
};
static_assert(sizeof(Big) == 100);

struct Triple {
    uint32_t key;
    int a, b;
};
static_assert(sizeof(Triple) == 12);

struct MapEntry {
    uint32_t key;
    int value;
};

struct MoveOnly {
    uint32_t key;
    std::unique_ptr<int> p;
};

struct Owned {
    uint32_t key;
    Tracked payload;
};

using BigTable = Probe<KeyedTraits<Big>>;
using MapTable = Probe<KeyedTraits<MapEntry>>;
using OwnedTable = Probe<KeyedTraits<Owned>>;

} // namespace

TEST(HashTab, SlotSizeForItemSize)
{
    const struct { size_t item, slot; } rows[] = {
        {1, 8}, {4, 8},                 // two items share the 8 bytes
        {5, 16}, {8, 16}, {12, 32}, {24, 48}, {40, 80}, {64, 128},
        {65, 8}, {100, 8},              // only the pointer to a dynamic bucket
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.slot, adt::GenericHashTable::calcBucketSize(row.item)) << "item size " << row.item;
}

TEST(HashTab, EmptyTableHasNoBuckets)
{
    MapTable table;
    EXPECT_EQ(0u, table.bucketCount());
    EXPECT_EQ(0u, table.rehashSize());
    EXPECT_EQ(nullptr, table.find(1));
    EXPECT_EQ(5, table.get(1, MapEntry{1, 5}).value);
    EXPECT_FALSE(table.deleteKey(1));
    MapEntry out{0, 0};
    EXPECT_FALSE(table.extract(1, out));
    EXPECT_TRUE(table.begin() == table.end());

    EXPECT_TRUE(table.insert(MapEntry{1, 10}));
    EXPECT_EQ(31u, table.bucketCount());
    EXPECT_EQ(21u, table.rehashSize());
}

TEST(HashTab, GrowsAtTwoThirds)
{
    // The growth limit is size - size / 3: 31 gives 21, 61 gives 41, 127
    // gives 85, 241 gives 161, 487 gives 325.
    const struct { size_t itemsBefore, bucketsBefore, bucketsAfter, rehashAfter; } rows[] = {
        {21, 31, 61, 41}, {41, 61, 127, 85}, {85, 127, 241, 161}, {161, 241, 487, 325},
    };
    U64Set set;
    uint64_t next = 0;
    for (const auto& row : rows) {
        while (set.count() < row.itemsBefore)
            ASSERT_TRUE(set.insert(next++));
        EXPECT_EQ(row.bucketsBefore, set.bucketCount()) << "with " << row.itemsBefore << " items";
        ASSERT_TRUE(set.insert(next++));
        EXPECT_EQ(row.bucketsAfter, set.bucketCount());
        EXPECT_EQ(row.rehashAfter, set.rehashSize());
    }
    for (uint64_t k = 0; k < next; ++k)
        ASSERT_NE(nullptr, set.find(k)) << k;
    EXPECT_EQ(nullptr, set.find(next));
}

TEST(HashTab, EightByteItemsSpillAfterTwoInPlace)
{
    U64Set set;
    set.insert(0);
    set.insert(31);
    EXPECT_EQ(16u, set.slotSize());
    EXPECT_EQ(2, set.bucketFlags(0));
    EXPECT_EQ(static_cast<const void*>(set.slotAddress(0)), set.bucketItems(0).items) << "in the slot itself";
    EXPECT_EQ((Keys{0, 31}), set.keysAt(0));
    EXPECT_EQ(0u, set.dynBuckets());

    set.insert(62);
    EXPECT_EQ(adt::GenericHashTable::INPLACE_COUNT_OVERFLOW, set.bucketFlags(0));
    EXPECT_EQ(1u, set.dynBuckets());
    EXPECT_EQ(8u, set.dynamicBucket(0)->allocCount);
    EXPECT_EQ(3u, set.dynamicBucket(0)->count);
    EXPECT_EQ((Keys{0, 31, 62}), set.keysAt(0));

    for (uint64_t i = 3; i < 8; ++i)
        set.insert(i * 31);
    EXPECT_EQ(8u, set.dynamicBucket(0)->allocCount);
    set.insert(8 * 31);
    EXPECT_EQ(16u, set.dynamicBucket(0)->allocCount) << "the ninth item doubles it";
    EXPECT_EQ((Keys{0, 31, 62, 93, 124, 155, 186, 217, 248}), set.keysAt(0));
    EXPECT_EQ(9u, set.count());
}

TEST(HashTab, FourAndTwelveByteItemsKeepTwoInPlace)
{
    U32Set small;
    small.insert(5);
    small.insert(36);
    EXPECT_EQ(8u, small.slotSize());
    EXPECT_EQ(2, small.bucketFlags(5));
    small.insert(67);
    EXPECT_EQ(3, small.bucketFlags(5));
    EXPECT_EQ((std::vector<uint32_t>{5, 36, 67}), small.keysAt<uint32_t>(5));

    Probe<KeyedTraits<Triple>> triples;
    EXPECT_EQ(32u, triples.slotSize());
    triples.insert(Triple{1, 10, 11});
    triples.insert(Triple{32, 20, 21});
    EXPECT_EQ(2, triples.bucketFlags(1));
    EXPECT_EQ(21, triples.find(32)->b);
}

TEST(HashTab, HundredByteItemsAlwaysUseDynamicBuckets)
{
    BigTable table;
    EXPECT_EQ(8u, table.slotSize());
    table.insert(Big{3, {'x'}});
    EXPECT_EQ(3, table.bucketFlags(3));
    EXPECT_EQ(1u, table.dynBuckets());
    for (uint32_t k = 0; k < 20; ++k)
        table.insert(Big{k, {static_cast<char>('a' + k)}});
    size_t nonEmpty = 0;
    for (size_t i = 0; i < table.bucketCount(); ++i) {
        if (table.bucketItems(i).count == 0)
            continue;
        ++nonEmpty;
        EXPECT_EQ(3, table.bucketFlags(i)) << "bucket " << i;
    }
    EXPECT_EQ(nonEmpty, table.dynBuckets());
    EXPECT_EQ('x', table.find(3)->rest[0]) << "the first insertion stayed";
    EXPECT_EQ('a' + 19, table.find(19)->rest[0]);
}

TEST(HashTab, DuplicateKeyKeepsTheStoredValueAndTheCallersValue)
{
    MapTable table;
    EXPECT_TRUE(table.insert(MapEntry{4, 1}));
    MapEntry again{4, 2};
    EXPECT_FALSE(table.insert(again));
    EXPECT_EQ(1, table.find(4)->value);
    EXPECT_EQ(1u, table.count());

    Probe<KeyedTraits<MoveOnly>> owners;
    EXPECT_TRUE(owners.insert(MoveOnly{1, std::make_unique<int>(1)}));
    MoveOnly duplicate{1, std::make_unique<int>(2)};
    EXPECT_FALSE(owners.insert(std::move(duplicate)));
    ASSERT_NE(nullptr, duplicate.p) << "a rejected value stays with the caller";
    EXPECT_EQ(1, *owners.find(1)->p);

    auto p = std::make_unique<int>(3);
    EXPECT_EQ(nullptr, owners.emplace(1, 1u, std::move(p)));
    EXPECT_NE(nullptr, p) << "emplace builds nothing for a present key";
    MoveOnly* made = owners.emplace(2, 2u, std::move(p));
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(3, *made->p);
    EXPECT_EQ(made, owners.find(2));
}

TEST(HashTab, FindGetExtract)
{
    MapTable table;
    table.insert(MapEntry{7, 70});
    MapEntry out{0, 0};
    EXPECT_TRUE(table.find(7, out));
    EXPECT_EQ(70, out.value);
    EXPECT_FALSE(table.find(38, out));
    EXPECT_EQ(70, table.get(7, MapEntry{7, -1}).value);
    EXPECT_EQ(-1, table.get(38, MapEntry{38, -1}).value);

    MapEntry taken{0, 0};
    EXPECT_TRUE(table.extract(7, taken));
    EXPECT_EQ(70, taken.value);
    EXPECT_EQ(nullptr, table.find(7));
    EXPECT_EQ(0u, table.count());
    EXPECT_FALSE(table.extract(7, taken));
}

TEST(HashTab, DeleteKeepsTheOrderOfTheRest)
{
    U64Set set;
    set.insert(0);
    set.insert(31);
    EXPECT_TRUE(set.deleteKey(0));
    EXPECT_EQ(1, set.bucketFlags(0));
    EXPECT_EQ((Keys{31}), set.keysAt(0)) << "moved down to the slot's start";
    EXPECT_FALSE(set.deleteKey(0));

    for (uint64_t k : {62, 93, 124})
        set.insert(k);
    EXPECT_EQ((Keys{31, 62, 93, 124}), set.keysAt(0));
    EXPECT_TRUE(set.deleteKey(62));
    EXPECT_EQ((Keys{31, 93, 124}), set.keysAt(0));
    for (uint64_t k : {31, 93, 124})
        set.deleteKey(k);
    EXPECT_EQ(0u, set.count());
    EXPECT_EQ(3, set.bucketFlags(0)) << "an emptied dynamic bucket stays";
    EXPECT_EQ(1u, set.dynBuckets());
    set.insert(155);
    EXPECT_EQ(1u, set.dynamicBucket(0)->count);
    EXPECT_EQ((Keys{155}), set.keysAt(0));
}

TEST(HashTab, ClearLeavesAnEmptyTable)
{
    U64Set set;
    for (uint64_t k = 0; k < 100; ++k)
        set.insert(k * 31);
    set.clear();
    EXPECT_EQ(0u, set.count());
    EXPECT_EQ(0u, set.bucketCount());
    EXPECT_EQ(0u, set.rehashSize());
    EXPECT_EQ(0u, set.dynBuckets());
    EXPECT_EQ(nullptr, set.find(31));
    EXPECT_TRUE(set.insert(31));
    EXPECT_EQ(31u, set.bucketCount());
}

TEST(HashTab, RehashKeepsBucketAndItemOrder)
{
    U64Set set;
    // 0 and 31 * 61 share bucket 0 in both sizes; 61 joins them after growth.
    for (uint64_t k : {1891, 0, 61})
        set.insert(k);
    EXPECT_EQ((Keys{1891, 0}), set.keysAt(0));
    set.rehash();
    EXPECT_EQ(61u, set.bucketCount());
    EXPECT_EQ(41u, set.rehashSize());
    EXPECT_EQ((Keys{1891, 0, 61}), set.keysAt(0));

    EXPECT_TRUE(assertFails([&] { set.rehash(61); }, "newSize > _bucketCount"));
    set.rehash(100);
    EXPECT_EQ(100u, set.bucketCount());
    EXPECT_EQ(67u, set.rehashSize());
    EXPECT_EQ((Keys{0}), set.keysAt(0));
    EXPECT_EQ((Keys{1891}), set.keysAt(91));
    EXPECT_EQ((Keys{61}), set.keysAt(61));
}

TEST(HashTab, IterationVisitsEveryValueInBucketOrder)
{
    U64Set set;
    for (uint64_t k : {33, 2, 1, 64, 32, 95})
        set.insert(k);
    std::vector<uint64_t> seen;
    for (uint64_t v : set)
        seen.push_back(v);
    EXPECT_EQ((Keys{1, 32, 33, 2, 64, 95}), seen);
}

TEST(HashTab, SetTraitsUseTheLibraryHash)
{
    Probe<adt::HashSetTraits<double>> doubles;
    EXPECT_TRUE(doubles.insert(0.0));
    EXPECT_FALSE(doubles.insert(-0.0)) << "equal values, equal hash";
    EXPECT_TRUE(doubles.insert(1.5));
    EXPECT_NE(nullptr, doubles.find(-0.0));

    U32Set ints;
    ints.insert(40);
    EXPECT_EQ((std::vector<uint32_t>{40}), ints.keysAt<uint32_t>(9)) << "an unsigned hashes to itself";
}

class HashTabOfClass : public TrackedTest {};

TEST_F(HashTabOfClass, ValuesLiveExactlyAsLongAsTheyAreStored)
{
    {
        OwnedTable table;
        for (uint32_t k = 0; k < 300; ++k)
            table.insert(Owned{k, Tracked(static_cast<int>(k))});
        EXPECT_EQ(300, Tracked::live);
        for (uint32_t k = 0; k < 300; k += 2)
            EXPECT_TRUE(table.deleteKey(k));
        EXPECT_EQ(150, Tracked::live);
        for (uint32_t k = 1; k < 300; k += 2)
            ASSERT_EQ(static_cast<int>(k), table.find(k)->payload.value());

        Owned out{0, Tracked(0)};
        EXPECT_TRUE(table.extract(1, out));
        EXPECT_EQ(1, out.payload.value());
        EXPECT_EQ(150, Tracked::live) << "149 stored and the extracted one";

        EXPECT_FALSE(table.insert(*table.find(3))) << "an own item is always a duplicate";
        table.clear();
        EXPECT_EQ(1, Tracked::live);
        table.insert(Owned{3, Tracked(3)});
    }
    EXPECT_EQ(0, Tracked::live);
}

TEST_F(HashTabOfClass, EmplaceArgumentsFromTheTableWhileItGrows)
{
    OwnedTable table;
    for (uint32_t k = 0; k < 21; ++k)
        table.insert(Owned{k, Tracked(static_cast<int>(k) * 10)});
    ASSERT_EQ(31u, table.bucketCount());
    // At the threshold: the payload is copied before the items move.
    Owned* made = table.emplace(100, 100u, table.find(7)->payload);
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(61u, table.bucketCount());
    EXPECT_EQ(70, made->payload.value());
    EXPECT_EQ(made, table.find(100));
    EXPECT_EQ(22, Tracked::live);
}

// --- the untyped table --------------------------------------------------------

TEST(GenericHashTable, FlagBitsTwoPerBucket)
{
    Probe<adt::HashSetTraits<uint64_t>> table;
    table.rehash(100);
    table.setBucketFlags(33, 2);
    table.setBucketFlags(0, 3);
    table.setBucketFlags(31, 1);
    EXPECT_EQ(uint64_t(2) << 2, table.flagWord(1)) << "bucket 33: bits 2 and 3 of word 1";
    EXPECT_EQ(3u | (uint64_t(1) << 62), table.flagWord(0));
    EXPECT_EQ(2, table.bucketFlags(33));
    table.setBucketFlags(33, 0);
    table.setBucketFlags(0, 0);
    table.setBucketFlags(31, 0);
    EXPECT_EQ(0u, table.flagWord(0));
    EXPECT_EQ(0u, table.flagWord(1));
}

TEST(GenericHashTable, ChecksOfTheInternalOperations)
{
    adt::GenericHashTable table(8);
    EXPECT_TRUE(assertFails([&] { table.bucketItems(0); }, "_bucketFlags"));
    table.allocateBuckets(31);
    EXPECT_TRUE(assertFails([&] { table.allocateBuckets(31); }, "_buckets == nullptr"));
    EXPECT_TRUE(assertFails([&] { table.internalInsert(31); }, "index <= _bucketCount"));
    EXPECT_TRUE(assertFails([&] { table.internalDelete(31, 0); }, "bucketIndex <= _bucketCount"));
    EXPECT_TRUE(assertFails([&] { table.internalDeleteBucket(31); }, "index <= _bucketCount"));
    EXPECT_TRUE(assertFails([&] { table.internalDelete(4, 0); }, "cnt > 0"));
    *static_cast<uint64_t*>(table.internalInsert(4)) = 44;
    EXPECT_TRUE(assertFails([&] { table.internalDelete(4, 1); }, "itemIndex < cnt"));

    adt::GenericHashTable other(16);
    EXPECT_TRUE(assertFails([&] { table.internalSwap(other); }, "_itemSize == other._itemSize"));
    EXPECT_EQ(1u, table.count());
}

TEST(GenericHashTable, DeleteBucketFreesItsDynamicBucket)
{
    adt::GenericHashTable table(8);
    table.allocateBuckets(31);
    for (uint64_t v = 0; v < 5; ++v)
        *static_cast<uint64_t*>(table.internalInsert(2)) = v;
    *static_cast<uint64_t*>(table.internalInsert(3)) = 9;
    EXPECT_EQ(6u, table.count());
    EXPECT_EQ(3, table.bucketFlags(2));
    table.internalDeleteBucket(2);
    EXPECT_EQ(0, table.bucketFlags(2));
    EXPECT_EQ(1u, table.count());
    EXPECT_EQ(0u, table.bucketItems(2).count);
    table.internalDeleteBucket(3);
    EXPECT_EQ(0u, table.count());
}

TEST(GenericHashTable, DynamicBucketHelpers)
{
    adt::GenericHashTable table(8);
    const uint64_t items[] = {1, 2, 3};
    adt::GenericHashTable::Bucket* b = table.bucketCreate({const_cast<uint64_t*>(items), 3});
    EXPECT_EQ(3u, b->count);
    EXPECT_EQ(8u, b->allocCount);
    EXPECT_EQ(3u, *static_cast<uint64_t*>(table.bucketBack(b)));
    for (uint64_t v = 4; v <= 9; ++v)
        *static_cast<uint64_t*>(table.bucketPush(b)) = v;
    EXPECT_EQ(16u, b->allocCount);
    EXPECT_EQ(9u, *static_cast<uint64_t*>(table.bucketBack(b)));
    adt::GenericHashTable::bucketDelete(b);

    std::vector<uint64_t> many(20, 7);
    b = table.bucketCreate({many.data(), many.size()});
    EXPECT_EQ(20u, b->allocCount) << "room for max(8, count)";
    adt::GenericHashTable::bucketDelete(b);

    // Only the header is read before the overflow is seen.
    adt::GenericHashTable::Bucket full{0x80000000u, 0x80000000u};
    adt::GenericHashTable::Bucket* fullPtr = &full;
    try {
        table.bucketPush(fullPtr);
        FAIL() << "no overflow";
    } catch (const adt::Exception& e) {
        EXPECT_STREQ("HashTable overflow", e.what());
    }
    EXPECT_EQ(&full, fullPtr);

    adt::GenericHashTable::Bucket empty{0, 8};
    EXPECT_TRUE(assertFails([&] { table.bucketBack(&empty); }, "bucket->count > 0"));
}
