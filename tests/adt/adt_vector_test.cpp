#include "adt/adt_vector.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <vector>

#include "adt/adt_container_test_util.h"

using container_test::assertFails;
using container_test::Tracked;
using container_test::TrackedTest;

namespace {

constexpr size_t kInt = sizeof(int);

struct VProbe : adt::Vector<int> {
    using Vector::Vector;
    int allocCount() const { return _allocCount; }
    const void* block() const { return _data; }
};

VProbe vec(const std::vector<int>& v)
{
    VProbe out;
    out.Assign(v.data(), static_cast<unsigned>(v.size()));
    return out;
}

std::vector<int> items(const adt::Vector<int>& v)
{
    return std::vector<int>(v.begin(), v.end());
}

} // namespace

TEST(GenericVector, PushBackDoublesPlusEight)
{
    const struct { int pushed, alloc; } rows[] = {
        {1, 8}, {8, 8}, {9, 24}, {24, 24}, {25, 56},
    };
    VProbe v;
    int pushed = 0;
    for (const auto& row : rows) {
        for (; pushed < row.pushed; ++pushed)
            v.PushBack(pushed);
        EXPECT_EQ(row.alloc, v.allocCount()) << "after " << row.pushed << " items";
    }
    for (int i = 0; i < v.Count(); ++i)
        ASSERT_EQ(i, v[i]);
}

TEST(GenericVector, SetCountAllocateRecreate)
{
    VProbe v;
    v.SetCount(3);
    EXPECT_EQ(8, v.allocCount()) << "max(3, 2 * 0 + 8)";
    v.SetCount(40);
    EXPECT_EQ(40, v.allocCount()) << "max(40, 2 * 3 + 8)";
    v.SetCount(41);
    EXPECT_EQ(88, v.allocCount()) << "2 * 40 + 8";
    v.SetCount(0);
    EXPECT_EQ(88, v.allocCount()) << "shrinking keeps the storage";

    VProbe a = vec({1, 2, 3});
    a.Allocate(10);
    EXPECT_EQ(10, a.allocCount());
    a.Allocate(5);
    EXPECT_EQ(10, a.allocCount());
    EXPECT_EQ((std::vector<int>{1, 2, 3}), items(a));

    a.Recreate(2);
    EXPECT_EQ((std::vector<int>{1, 2}), items(a));
    a.Recreate(3);
    EXPECT_EQ((std::vector<int>{1, 2, 3}), items(a)) << "contents stay when they fit";
    a.Recreate(12);
    EXPECT_EQ(12, a.Count());
    EXPECT_EQ(12, a.allocCount());

    EXPECT_TRUE(assertFails([&] { a.SetCount(-1); }, "newCount>=0"));
    EXPECT_TRUE(assertFails([&] { a.Recreate(-1); }, "newCount>=0"));
    EXPECT_EQ(12, a.Count());
}

TEST(GenericVector, DeleteAt)
{
    const struct { int index; unsigned n; std::vector<int> expected; } rows[] = {
        {2, 10, {1, 2, 3, 4, 5}}, // past the end: nothing happens
        {2, 4, {1, 2, 3, 4, 5}},
        {2, 3, {1, 2}},
        {1, 2, {1, 4, 5}},
        {0, 5, {}},
        {4, 1, {1, 2, 3, 4}},
        {1, UINT_MAX, {1, 2, 3, 4, 5}},
    };
    for (const auto& row : rows) {
        VProbe v = vec({1, 2, 3, 4, 5});
        v.DeleteAt(row.index, row.n);
        EXPECT_EQ(row.expected, items(v)) << "delete " << row.n << " at " << row.index;
    }
    VProbe v = vec({1, 2, 3});
    EXPECT_TRUE(assertFails([&] { v.DeleteAt(3, 1); }, "ValidIndex(index)"));
    EXPECT_TRUE(assertFails([&] { v.DeleteAt(-1, 1); }, "ValidIndex(index)"));
    EXPECT_TRUE(assertFails([&] { v.DeleteAt(0, 0); }, "delete_count>0"));
    EXPECT_EQ((std::vector<int>{1, 2, 3}), items(v));
}

TEST(GenericVector, InsertAtOpensItems)
{
    const struct { int index; unsigned n; std::vector<int> expected; } rows[] = {
        {0, 1, {0, 1, 2, 3}},
        {1, 2, {1, 0, 0, 2, 3}},
        {3, 3, {1, 2, 3, 0, 0, 0}},
    };
    for (const auto& row : rows) {
        VProbe v = vec({1, 2, 3});
        int* first = v.InsertAt(row.index, row.n);
        for (unsigned i = 0; i < row.n; ++i)
            first[i] = 0;
        EXPECT_EQ(row.expected, items(v)) << row.n << " at " << row.index;
    }
    VProbe v = vec({1, 2, 3});
    EXPECT_TRUE(assertFails([&] { v.InsertAt(-1, 1); }, "index>=0"));
    EXPECT_TRUE(assertFails([&] { v.InsertAt(4, 1); }, "index<=Count()"));
    EXPECT_TRUE(assertFails([&] { v.InsertAt(0, 0); }, "insert_count>0"));
    EXPECT_EQ((std::vector<int>{1, 2, 3}), items(v));
}

TEST(GenericVector, MoveItem)
{
    const struct { int to, from; std::vector<int> expected; } rows[] = {
        {0, 4, {5, 1, 2, 3, 4}},
        {4, 0, {2, 3, 4, 5, 1}},
        {3, 1, {1, 3, 4, 2, 5}},
        {2, 2, {1, 2, 3, 4, 5}},
    };
    for (const auto& row : rows) {
        VProbe v = vec({1, 2, 3, 4, 5});
        v.MoveItem(row.to, row.from);
        EXPECT_EQ(row.expected, items(v)) << row.from << " to " << row.to;
    }
    VProbe v = vec({1, 2});
    EXPECT_TRUE(assertFails([&] { v.MoveItem(-1, 0); }, "new_index>=0"));
    EXPECT_TRUE(assertFails([&] { v.MoveItem(2, 0); }, "new_index<Count()"));
    EXPECT_TRUE(assertFails([&] { v.MoveItem(0, -1); }, "old_index>=0"));
    EXPECT_TRUE(assertFails([&] { v.MoveItem(0, 2); }, "old_index<Count()"));

    struct Big { char bytes[4097]; };
    adt::Vector<Big> big;
    big.SetCount(2);
    EXPECT_TRUE(assertFails([&] { big.MoveItem(0, 1); }, "BUFFER_SIZE>=item_size"));

    struct Largest { char bytes[4096]; };
    adt::Vector<Largest> largest;
    largest.SetCount(2);
    largest[0].bytes[4095] = 'a';
    largest[1].bytes[4095] = 'b';
    largest.MoveItem(0, 1);
    EXPECT_EQ('b', largest[0].bytes[4095]);
    EXPECT_EQ('a', largest[1].bytes[4095]);
}

TEST(GenericVector, AssignForms)
{
    VProbe target = vec({9, 9, 9, 9, 9, 9});
    const void* block = target.block();
    VProbe source = vec({1, 2, 3, 4});

    target.Assign(source);
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), items(target));
    EXPECT_EQ(block, target.block()) << "storage reused when it fits";

    target.Assign(source, 1, 2);
    EXPECT_EQ((std::vector<int>{2, 3}), items(target));
    target.Assign(source, 2, 100);
    EXPECT_EQ((std::vector<int>{3, 4}), items(target)) << "not past the source's end";

    const int seven[] = {1, 2, 3, 4, 5, 6, 7};
    target.Assign(seven, 7);
    EXPECT_EQ(7, target.allocCount()) << "exactly the count";
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5, 6, 7}), items(target));

    target.Assign(target, 3, 2);
    EXPECT_EQ((std::vector<int>{4, 5}), items(target)) << "from its own items";

    EXPECT_TRUE(assertFails([&] { target.Assign(source, 4, 1); }, "source.ValidIndex(index)"));
    EXPECT_TRUE(assertFails([&] { target.Assign(nullptr, 1u); }, "source != nullptr"));
    VProbe empty;
    target.Assign(empty);
    EXPECT_EQ(0, target.Count());
}

TEST(GenericVector, AssignItemsOverwritesAndExtends)
{
    const int src[] = {7, 8, 9};
    const struct { int index; unsigned n; std::vector<int> expected; } rows[] = {
        {0, 2, {7, 8, 3, 4}},
        {3, 3, {1, 2, 3, 7, 8, 9}},
        {4, 2, {1, 2, 3, 4, 7, 8}},
        {1, 0, {1, 2, 3, 4}},
    };
    for (const auto& row : rows) {
        VProbe v = vec({1, 2, 3, 4});
        v.AssignItems(row.index, src, row.n);
        EXPECT_EQ(row.expected, items(v)) << row.n << " at " << row.index;
    }

    VProbe source = vec({7, 8, 9});
    VProbe v = vec({1, 2, 3, 4});
    v.AssignItems(3, source, 1, 10);
    EXPECT_EQ((std::vector<int>{1, 2, 3, 8, 9}), items(v)) << "at most up to the source's end";

    EXPECT_TRUE(assertFails([&] { v.AssignItems(6, src, 1); }, "ValidIndex(index) || index==_count"));
    EXPECT_TRUE(assertFails([&] { v.AssignItems(0, source, 3, 1); }, "vector.ValidIndex(vector_index)"));
    EXPECT_EQ((std::vector<int>{1, 2, 3, 8, 9}), items(v));
}

TEST(GenericVector, OwnItemsAsSourceWhileGrowing)
{
    VProbe v = vec({1, 2, 3});
    ASSERT_EQ(3, v.allocCount());
    v.AssignItems(2, v.Data(), 3);
    EXPECT_EQ((std::vector<int>{1, 2, 1, 2, 3}), items(v));

    VProbe w = vec({1, 2, 3});
    w.AssignItems(3, w, 0, 3);
    EXPECT_EQ((std::vector<int>{1, 2, 3, 1, 2, 3}), items(w));

    VProbe x = vec({4, 5});
    x.AppendVector(x);
    EXPECT_EQ((std::vector<int>{4, 5, 4, 5}), items(x));

    VProbe y = vec({6});
    y.PushBack(y[0]);
    EXPECT_EQ((std::vector<int>{6, 6}), items(y));
}

TEST(GenericVector, ZeroItemSizeFails)
{
    adt::GenericVector v(3, kInt);
    adt::GenericVector other(2, kInt);
    const int src[1] = {};
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"construct", [] { adt::GenericVector g(1, 0); }},
        {"allocate", [&] { v.Allocate(10, 0); }},
        {"recreate", [&] { v.Recreate(10, 0); }},
        {"set count", [&] { v.SetCount(10, 0); }},
        {"push back", [&] { v.PushBack(0); }},
        {"append", [&] { v.AppendVector(other, 0); }},
        {"delete", [&] { v.DeleteAt(0, 1, 0); }},
        {"insert", [&] { v.InsertAt(0, 1, 0); }},
        {"move item", [&] { v.MoveItem(0, 1, 0); }},
        {"assign", [&] { v.Assign(other, 0); }},
        {"assign range", [&] { v.Assign(other, 0, 1, 0); }},
        {"assign raw", [&] { v.Assign(src, 1, 0); }},
        {"assign items", [&] { v.AssignItems(0, other, 0, 1, 0); }},
        {"assign raw items", [&] { v.AssignItems(0, src, 1, 0); }},
    };
    for (const auto& [name, call] : calls)
        EXPECT_TRUE(assertFails(call, "item_size>0")) << name;
    EXPECT_EQ(3, v.Count());
}

TEST(GenericVector, CountsBeyondIntThrowBadAlloc)
{
    VProbe v = vec({1, 2});
    EXPECT_THROW(v.InsertAt(0, UINT_MAX), std::bad_alloc);
    EXPECT_THROW(v.Assign(v.Data(), UINT_MAX), std::bad_alloc);
    EXPECT_EQ((std::vector<int>{1, 2}), items(v));
}

TEST(Vector, TypedAccessCopyAndMove)
{
    VProbe v;
    for (int i = 0; i < 9; ++i)
        v.PushBack(i);
    EXPECT_TRUE(assertFails([&] { (void)v[9]; }, "ValidIndex(index)"));
    EXPECT_TRUE(assertFails([&] { (void)v[-1]; }, "ValidIndex(index)"));
    const VProbe& c = v;
    EXPECT_TRUE(assertFails([&] { (void)c[9]; }, "ValidIndex(index)"));

    VProbe copy(v);
    EXPECT_EQ(9, copy.allocCount()) << "copies size the storage exactly";
    EXPECT_EQ(items(v), items(copy));

    adt::Vector<int> moved(std::move(copy));
    EXPECT_EQ(0, copy.Count());
    EXPECT_EQ(items(v), items(moved));

    adt::Vector<int> assigned;
    assigned = moved;
    EXPECT_EQ(items(v), items(assigned));
    assigned = assigned;
    EXPECT_EQ(items(v), items(assigned));

    adt::Vector<unsigned short> utf16;
    utf16.SetCount(3);
    utf16[2] = 0xFFFF;
    EXPECT_EQ(0xFFFF, utf16[2]);
}

class VectorOfClassTest : public TrackedTest {};

TEST_F(VectorOfClassTest, DestroysDeletedAndRemainingItems)
{
    {
        adt::VectorOfClass<Tracked> v;
        for (int i = 0; i < 20; ++i)
            v.PushBack(Tracked(i));
        EXPECT_EQ(20, Tracked::live);
        v.DeleteAt(2, 3);
        EXPECT_EQ(17, Tracked::live);
        EXPECT_EQ(5, v[2].value());

        v.DeleteAt(15, 5);
        EXPECT_EQ(17, v.Count()) << "a range past the end deletes nothing";
        EXPECT_EQ(17, Tracked::live);

        EXPECT_TRUE(assertFails([&] { v.DeleteAt(17); }, "ValidIndex(index)"));
        EXPECT_TRUE(assertFails([&] { (void)v[17]; }, "ValidIndex(index)"));

        v.PushBack(v[0]);
        EXPECT_EQ(0, v[17].value());

        v.SetCount(4);
        EXPECT_EQ(4, Tracked::live);
        v.SetCount(6);
        EXPECT_EQ(0, v[5].value());
        EXPECT_EQ(6, Tracked::live);
    }
    EXPECT_EQ(0, Tracked::live);
}

TEST_F(VectorOfClassTest, ClearDestroysEveryItem)
{
    adt::VectorOfClass<Tracked> v;
    Tracked t(3);
    v.PushBack(t);
    v.PushBack(t);
    EXPECT_EQ(3, Tracked::live);
    v.Clear();
    EXPECT_EQ(0, v.Count());
    EXPECT_EQ(1, Tracked::live);
}
