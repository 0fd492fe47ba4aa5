#include "adt/adt_array.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "adt/adt_container_test_util.h"

using container_test::assertFails;
using container_test::Tracked;
using container_test::TrackedTest;

namespace {

constexpr size_t kInt = sizeof(int);

// Exposes the fields that the interface keeps to itself.
struct Probe : adt::GenericArray {
    using GenericArray::GenericArray;
    size_t allocCount() const { return _allocCount; }
    void* block() const { return _data; }
    void forceCount(size_t n) { _count = n; }
    int* ints() const { return static_cast<int*>(_data); }
};

template <typename T, bool isTrivial = std::is_trivially_copyable_v<T>>
struct ArrayProbe : adt::Array<T, isTrivial> {
    using adt::Array<T, isTrivial>::Array;
    using adt::Array<T, isTrivial>::operator=;
    size_t allocCount() const { return this->_allocCount; }
};

Probe intsOf(const std::vector<int>& values)
{
    return Probe(values.data(), values.size(), kInt);
}

std::vector<int> contents(const Probe& a)
{
    return std::vector<int>(a.ints(), a.ints() + a.count());
}

template <typename A>
std::vector<int> values(const A& a)
{
    std::vector<int> out;
    for (size_t i = 0; i < a.count(); ++i) {
        if constexpr (std::is_same_v<std::decay_t<decltype(a[i])>, Tracked>)
            out.push_back(a[i].value());
        else
            out.push_back(a[i]);
    }
    return out;
}

} // namespace

// --- GenericArray ---------------------------------------------------------

TEST(GenericArray, ConstructionSetsBothCounts)
{
    Probe empty;
    EXPECT_EQ(0u, empty.count());
    EXPECT_EQ(0u, empty.allocCount());
    EXPECT_EQ(nullptr, empty.block());

    Probe unset(5, kInt);
    EXPECT_EQ(5u, unset.count());
    EXPECT_EQ(5u, unset.allocCount());

    Probe copied = intsOf({7, 8, 9});
    EXPECT_EQ(3u, copied.allocCount());
    EXPECT_EQ((std::vector<int>{7, 8, 9}), contents(copied));

    Probe none(size_t(0), kInt);
    EXPECT_EQ(nullptr, none.block());
}

TEST(GenericArray, PushBackGrowsByHalfPlusEight)
{
    // After pushing the given number of items the storage holds this many.
    const struct { size_t pushed, alloc; } rows[] = {
        {1, 8}, {8, 8}, {9, 20}, {20, 20}, {21, 38}, {38, 38}, {39, 65},
    };
    Probe a;
    size_t pushed = 0;
    for (const auto& row : rows) {
        for (; pushed < row.pushed; ++pushed)
            *static_cast<int*>(a.internalPushBack(kInt)) = static_cast<int>(pushed);
        EXPECT_EQ(row.alloc, a.allocCount()) << "after " << row.pushed << " items";
    }
    for (size_t i = 0; i < a.count(); ++i)
        ASSERT_EQ(static_cast<int>(i), a.ints()[i]) << "items survive the moves";
}

TEST(GenericArray, GrowthTakesTheRequiredCountWhenLarger)
{
    Probe a = intsOf({1, 2, 3, 4});
    a.internalSetCountNz(100, kInt);
    EXPECT_EQ(100u, a.allocCount());
    a.internalSetCountNz(101, kInt);
    EXPECT_EQ(100u + 50 + 8, a.allocCount()) << "old count 100 gives 100 + 50 + 8";

    Probe b = intsOf({1, 2});
    const int more[20] = {};
    b.internalAppendArray(more, 20, kInt);
    EXPECT_EQ(22u, b.allocCount());
}

TEST(GenericArray, SetCountZeroFillsOnlyTheNewItems)
{
    Probe a = intsOf({11, 12, 13});
    a.internalAllocate(10, kInt);
    // Dirty the spare room so that the zero fill is observable.
    std::memset(a.ints() + 3, 0xAB, 7 * kInt);
    a.internalSetCountZ(5, kInt);
    EXPECT_EQ((std::vector<int>{11, 12, 13, 0, 0}), contents(a));
    EXPECT_EQ(0xABABABAB, static_cast<unsigned>(a.ints()[5])) << "items past the count are left alone";

    a.internalSetCountZ(2, kInt);
    EXPECT_EQ((std::vector<int>{11, 12}), contents(a));
    EXPECT_EQ(10u, a.allocCount()) << "shrinking keeps the storage";

    a.internalSetCountNz(4, kInt);
    EXPECT_EQ(4u, a.count());
    EXPECT_EQ(13, a.ints()[2]) << "the non-filling form leaves old bytes";
}

TEST(GenericArray, AllocateIsExactAndNeverShrinks)
{
    Probe a = intsOf({1, 2, 3});
    a.internalAllocate(50, kInt);
    EXPECT_EQ(50u, a.allocCount());
    EXPECT_EQ(3u, a.count());
    a.internalAllocate(10, kInt);
    EXPECT_EQ(50u, a.allocCount());
    EXPECT_EQ((std::vector<int>{1, 2, 3}), contents(a));
}

TEST(GenericArray, RecreateKeepsContentsWhenTheyFit)
{
    Probe a = intsOf({1, 2, 3, 4});
    a.internalRecreate(2, kInt);
    EXPECT_EQ((std::vector<int>{1, 2}), contents(a));
    a.internalRecreate(4, kInt);
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), contents(a)) << "the contents stay";

    a.internalRecreate(6, kInt);
    EXPECT_EQ(6u, a.allocCount());
    EXPECT_EQ((std::vector<int>(6, 0)), contents(a)) << "a new block is zero-filled";
}

TEST(GenericArray, AssignReusesOrReplacesTheStorage)
{
    Probe a = intsOf({1, 2, 3, 4, 5});
    void* block = a.block();
    const int two[] = {8, 9};
    a.internalAssign(two, 2, kInt);
    EXPECT_EQ(block, a.block());
    EXPECT_EQ(5u, a.allocCount());
    EXPECT_EQ((std::vector<int>{8, 9}), contents(a));

    const int seven[] = {1, 2, 3, 4, 5, 6, 7};
    a.internalAssign(seven, 7, kInt);
    EXPECT_EQ(7u, a.allocCount()) << "exactly n, not the growth rule";
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5, 6, 7}), contents(a));

    a.internalAssign(nullptr, 0, kInt);
    EXPECT_EQ(0u, a.count());
}

TEST(GenericArray, AssignFromItsOwnItems)
{
    Probe a = intsOf({1, 2, 3, 4, 5});
    a.internalAssign(a.ints() + 2, 3, kInt);
    EXPECT_EQ((std::vector<int>{3, 4, 5}), contents(a));
}

TEST(GenericArray, AppendArray)
{
    Probe a = intsOf({1, 2});
    const int more[] = {3, 4, 5};
    a.internalAppendArray(more, 3, kInt);
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5}), contents(a));

    a.internalAppendArray(nullptr, 0, 0);
    EXPECT_EQ(5u, a.count()) << "nothing to append: no checks at all";

    // At full storage, so the source moves with the growth.
    Probe full = intsOf({1, 2, 3});
    ASSERT_EQ(3u, full.allocCount());
    full.internalAppendArray(full.ints(), 3, kInt);
    EXPECT_EQ((std::vector<int>{1, 2, 3, 1, 2, 3}), contents(full));
}

TEST(GenericArray, InsertOpensOneSlot)
{
    const struct { size_t index; std::vector<int> expected; } rows[] = {
        {0, {0, 1, 2, 3}},
        {1, {1, 0, 2, 3}},
        {3, {1, 2, 3, 0}},
    };
    for (const auto& row : rows) {
        Probe a = intsOf({1, 2, 3});
        *static_cast<int*>(a.internalInsert(row.index, kInt)) = 0;
        EXPECT_EQ(row.expected, contents(a)) << "insert at " << row.index;
    }
    Probe a = intsOf({1, 2, 3});
    EXPECT_TRUE(assertFails([&] { a.internalInsert(4, kInt); }, "index <= count()"));
    EXPECT_EQ((std::vector<int>{1, 2, 3}), contents(a));
}

TEST(GenericArray, DeleteRanges)
{
    const struct { size_t index, n; std::vector<int> expected; } rows[] = {
        {2, 10, {1, 2}},          // runs past the end: the tail is cut
        {2, 3, {1, 2}},           // ends at the count
        {1, 2, {1, 4, 5}},        // in the middle
        {0, 5, {}},
        {0, 1, {2, 3, 4, 5}},
        {1, 0, {1, 2, 3, 4, 5}},  // nothing to delete
        {5, 1, {1, 2, 3, 4, 5}},  // index at the count
        {9, 1, {1, 2, 3, 4, 5}},
        {1, SIZE_MAX, {1}},       // no overflow in index + n
    };
    for (const auto& row : rows) {
        Probe a = intsOf({1, 2, 3, 4, 5});
        a.internalDelete(row.index, row.n, kInt);
        EXPECT_EQ(row.expected, contents(a)) << "delete " << row.n << " at " << row.index;
        EXPECT_EQ(5u, a.allocCount()) << "deleting keeps the storage";
    }
}

TEST(GenericArray, MoveItemShiftsTheItemsBetween)
{
    const struct { size_t to, from; std::vector<int> expected; } rows[] = {
        {0, 4, {5, 1, 2, 3, 4}},
        {4, 0, {2, 3, 4, 5, 1}},
        {1, 3, {1, 4, 2, 3, 5}},
        {3, 1, {1, 3, 4, 2, 5}},
        {2, 2, {1, 2, 3, 4, 5}},
    };
    for (const auto& row : rows) {
        Probe a = intsOf({1, 2, 3, 4, 5});
        int temp;
        a.internalMoveItem(row.to, row.from, &temp, kInt);
        EXPECT_EQ(row.expected, contents(a)) << row.from << " to " << row.to;
    }
    Probe a = intsOf({1, 2, 3, 4, 5});
    int temp;
    EXPECT_TRUE(assertFails([&] { a.internalMoveItem(5, 0, &temp, kInt); }, "new_index<count()"));
    EXPECT_TRUE(assertFails([&] { a.internalMoveItem(0, 5, &temp, kInt); }, "old_index<count()"));
    EXPECT_TRUE(assertFails([&] { a.internalMoveItem(0, 1, nullptr, kInt); }, "temp_buffer != nullptr"));
}

TEST(GenericArray, SwapItem)
{
    Probe a = intsOf({1, 2, 3});
    int temp;
    a.internalSwapItem(0, 2, &temp, kInt);
    EXPECT_EQ((std::vector<int>{3, 2, 1}), contents(a));
    a.internalSwapItem(1, 1, &temp, kInt);
    EXPECT_EQ((std::vector<int>{3, 2, 1}), contents(a));

    EXPECT_TRUE(assertFails([&] { a.internalSwapItem(3, 0, &temp, kInt); }, "indexA<count()"));
    EXPECT_TRUE(assertFails([&] { a.internalSwapItem(0, 3, &temp, kInt); }, "indexB<count()"));
    EXPECT_TRUE(assertFails([&] { a.internalSwapItem(0, 1, nullptr, kInt); }, "temp_buffer != nullptr"));
}

TEST(GenericArray, ZeroItemSizeFails)
{
    Probe a = intsOf({1, 2, 3});
    int temp;
    const int src[1] = {};
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"construct", [] { Probe p(3, 0); }},
        {"construct from items", [&] { Probe p(src, 1, 0); }},
        {"allocate", [&] { a.internalAllocate(10, 0); }},
        {"set count", [&] { a.internalSetCountNz(10, 0); }},
        {"set count zero", [&] { a.internalSetCountZ(10, 0); }},
        {"recreate", [&] { a.internalRecreate(10, 0); }},
        {"push back", [&] { a.internalPushBack(0); }},
        {"append", [&] { a.internalAppendArray(src, 1, 0); }},
        {"insert", [&] { a.internalInsert(0, 0); }},
        {"delete", [&] { a.internalDelete(0, 1, 0); }},
        {"move item", [&] { a.internalMoveItem(0, 1, &temp, 0); }},
        {"swap item", [&] { a.internalSwapItem(0, 1, &temp, 0); }},
    };
    for (const auto& [name, call] : calls)
        EXPECT_TRUE(assertFails(call, "item_size>0")) << name;
    EXPECT_TRUE(assertFails([&] { a.internalAssign(src, 1, 0); }, "item_size > 0"));
    EXPECT_EQ((std::vector<int>{1, 2, 3}), contents(a));
}

TEST(GenericArray, MissingSourceFails)
{
    Probe a = intsOf({1, 2, 3});
    EXPECT_TRUE(assertFails([&] { a.internalAssign(nullptr, 2, kInt); }, "source != nullptr"));
    EXPECT_EQ((std::vector<int>{1, 2, 3}), contents(a));
}

TEST(GenericArray, CountS)
{
    Probe a = intsOf({1, 2, 3});
    EXPECT_EQ(3u, a.countS());
    a.forceCount(uint64_t(UINT32_MAX) + 1);
    EXPECT_TRUE(assertFails([&] { (void)a.countS(); }, "_count <= UINT32_MAX"));
    a.forceCount(3);
}

TEST(GenericArray, ImpossibleSizeThrowsBadAllocAndKeepsTheArray)
{
    Probe a = intsOf({1, 2, 3});
    void* block = a.block();
    EXPECT_THROW(a.internalSetCountNz(SIZE_MAX / 2, 16), std::bad_alloc);
    EXPECT_THROW(a.internalAllocate(SIZE_MAX / 4 + 1, kInt), std::bad_alloc);
    EXPECT_THROW(a.internalRecreate(SIZE_MAX / 2, 16), std::bad_alloc);
    EXPECT_EQ(block, a.block());
    EXPECT_EQ(3u, a.allocCount());
    EXPECT_EQ((std::vector<int>{1, 2, 3}), contents(a));
}

TEST(GenericArray, MoveSwapAndClear)
{
    Probe a = intsOf({1, 2, 3});
    Probe b(std::move(a));
    EXPECT_EQ(0u, a.count());
    EXPECT_EQ(0u, a.allocCount());
    EXPECT_EQ(nullptr, a.block());
    EXPECT_EQ((std::vector<int>{1, 2, 3}), contents(b));

    Probe c = intsOf({9});
    b.internalSwap(c);
    EXPECT_EQ((std::vector<int>{9}), contents(b));
    EXPECT_EQ((std::vector<int>{1, 2, 3}), contents(c));

    c.clear();
    EXPECT_EQ(0u, c.count());
    EXPECT_EQ(0u, c.allocCount());
    EXPECT_EQ(nullptr, c.block());
}

// --- Array of trivial items ----------------------------------------------

static_assert(!std::is_trivially_copyable_v<Tracked>);
static_assert(std::is_base_of_v<adt::GenericArray, adt::Array<int>>);

TEST(Array, TrivialItems)
{
    ArrayProbe<int> a;
    for (int i = 0; i < 10; ++i)
        a.pushBack(i * i);
    EXPECT_EQ(10u, a.count());
    EXPECT_EQ(81, a[9]);
    a.insert(0, -1);
    a.insert(11, 100);
    a.deleteAt(5);
    EXPECT_EQ((std::vector<int>{-1, 0, 1, 4, 9, 25, 36, 49, 64, 81, 100}), values(a));

    int sum = 0;
    for (int v : a)
        sum += v;
    EXPECT_EQ(368, sum);
}

TEST(Array, IndexOutsideTheCountFails)
{
    adt::Array<int> a;
    EXPECT_TRUE(assertFails([&] { (void)a[0]; }, "validIndex(index)"));
    a.pushBack(1);
    const adt::Array<int>& c = a;
    EXPECT_EQ(1, c[0]);
    EXPECT_TRUE(assertFails([&] { (void)c[1]; }, "validIndex(index)"));
    EXPECT_TRUE(assertFails([&] { a.deleteAt(1); }, "validIndex(index)"));
    EXPECT_TRUE(assertFails([&] { a.insert(2, 5); }, "index <= count()"));
    EXPECT_EQ((std::vector<int>{1}), values(a));
}

TEST(Array, SetCountZeroFillsTrivialItems)
{
    ArrayProbe<int> a;
    a.setCount(4);
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0}), values(a));
    a[3] = 7;
    a.setCount(2);
    a.setCount(4);
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0}), values(a)) << "regrown items are zero again";
    EXPECT_EQ(8u, a.allocCount());
}

TEST(Array, CopyAllocatesExactlyTheCount)
{
    ArrayProbe<int> a;
    for (int i = 0; i < 9; ++i)
        a.pushBack(i);
    ASSERT_EQ(20u, a.allocCount());

    ArrayProbe<int> copy(a);
    EXPECT_EQ(9u, copy.allocCount());
    EXPECT_EQ(values(a), values(copy));

    ArrayProbe<int> assigned;
    assigned.pushBack(42);
    assigned = a;
    EXPECT_EQ(9u, assigned.allocCount());
    EXPECT_EQ(values(a), values(assigned));

    const int raw[] = {5, 6};
    ArrayProbe<int> fromRaw(raw, 2);
    EXPECT_EQ((std::vector<int>{5, 6}), values(fromRaw));
}

TEST(Array, SelfAssignmentKeepsTheItems)
{
    adt::Array<int> a;
    a.pushBack(1);
    a.pushBack(2);
    adt::Array<int>& alias = a;
    a = alias;
    EXPECT_EQ((std::vector<int>{1, 2}), values(a));
}

TEST(Array, MoveHandsOverTheStorage)
{
    adt::Array<int> a;
    a.pushBack(1);
    const int* block = a.data();
    adt::Array<int> b(std::move(a));
    EXPECT_EQ(block, b.data());
    EXPECT_EQ(0u, a.count());
    adt::Array<int> c;
    c = std::move(b);
    EXPECT_EQ(block, c.data());
    EXPECT_EQ(0u, b.count());
}

// --- Array of class items --------------------------------------------------

class ArrayOfClass : public TrackedTest {};

TEST_F(ArrayOfClass, ItemsAreConstructedAndDestroyed)
{
    {
        adt::Array<Tracked> a;
        for (int i = 0; i < 30; ++i)
            a.pushBack(Tracked(i));
        EXPECT_EQ(30, Tracked::live);
        a.deleteAt(0);
        EXPECT_EQ(29, Tracked::live);
        EXPECT_EQ(1, a[0].value());
        Tracked t(100);
        a.insert(5, t);
        EXPECT_EQ(100, a[5].value());
        EXPECT_EQ(6, a[6].value());
        EXPECT_EQ(31, Tracked::live);

        a.setCount(10);
        EXPECT_EQ(11, Tracked::live);
        a.setCount(12);
        EXPECT_EQ(13, Tracked::live);
        EXPECT_EQ(0, a[11].value()) << "new items are default-constructed";
    }
    EXPECT_EQ(0, Tracked::live);
}

TEST_F(ArrayOfClass, CopyAndAssignCopyEachItem)
{
    adt::Array<Tracked> a;
    for (int i = 0; i < 5; ++i)
        a.pushBack(Tracked(i));
    adt::Array<Tracked> b(a);
    EXPECT_EQ(10, Tracked::live);
    b[0] = Tracked(50);
    EXPECT_EQ(0, a[0].value()) << "the copy owns its own items";

    adt::Array<Tracked> c;
    c.pushBack(Tracked(7));
    c = b;
    EXPECT_EQ((std::vector<int>{50, 1, 2, 3, 4}), values(c));
    c.clear();
    EXPECT_EQ(0u, c.count());
    EXPECT_EQ(10, Tracked::live);
}

TEST_F(ArrayOfClass, PushingAnOwnItemWhileGrowing)
{
    adt::Array<Tracked> a;
    for (int i = 0; i < 8; ++i)
        a.pushBack(Tracked(i));
    // The storage is full: the argument's block is given up while pushing.
    a.pushBack(a[3]);
    a.insert(0, a[8]);
    for (int i = 0; i < 12; ++i)
        a.pushBack(a[1]);
    a.pushBack(std::move(a[2]));
    ASSERT_EQ(23u, a.count());
    EXPECT_EQ(3, a[0].value());
    EXPECT_EQ(-1, a[2].value()) << "moved from";
    EXPECT_EQ(3, a[9].value());
    for (size_t i = 10; i < 22; ++i)
        EXPECT_EQ(0, a[i].value());
    EXPECT_EQ(1, a[22].value());
}

TEST_F(ArrayOfClass, ThrowingCopyLeavesOnlyLiveItems)
{
    adt::Array<Tracked> a;
    for (int i = 0; i < 5; ++i)
        a.pushBack(Tracked(i));

    Tracked::copiesUntilThrow = 3;
    EXPECT_THROW(adt::Array<Tracked> copy(a), std::runtime_error);
    EXPECT_EQ(5, Tracked::live);

    Tracked::copiesUntilThrow = 0;
    Tracked extra(9);
    EXPECT_THROW(a.pushBack(extra), std::runtime_error);
    EXPECT_THROW(a.insert(2, extra), std::runtime_error);
    Tracked::copiesUntilThrow = -1;
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4}), values(a));
}

TEST_F(ArrayOfClass, TrivialFlagCopiesRawBytes)
{
    struct Pod { int a; double b; };
    adt::Array<Pod, true> a;
    a.pushBack(Pod{1, 2.5});
    a.setCount(3);
    EXPECT_EQ(0, a[2].a);
    adt::Array<Pod, true> b = a;
    EXPECT_EQ(2.5, b[0].b);
}

// --- Span -------------------------------------------------------------------

TEST(Span, ViewsItemsOwnedElsewhere)
{
    int items[] = {4, 5, 6};
    adt::Span<int> s(items, 3);
    EXPECT_EQ(3u, s.count());
    s[1] = 50;
    EXPECT_EQ(50, items[1]);
    EXPECT_TRUE(assertFails([&] { (void)s[3]; }, "validIndex(index)"));
    adt::Span<int> empty;
    EXPECT_TRUE(assertFails([&] { (void)empty[0]; }, "validIndex(index)"));
}
