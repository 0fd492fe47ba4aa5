#include "adt/adt_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "adt/adt_array.h"
#include "adt/adt_container_test_util.h"

using container_test::assertFails;
using container_test::Tracked;
using container_test::TrackedTest;

namespace {

std::vector<int> sortedCopy(std::vector<int> v)
{
    if (!v.empty())
        adt::QuickSort(v.data(), v.data() + v.size(), adt::Comparator<int>());
    return v;
}

std::vector<int> ramp(int n, int step, int mod)
{
    std::vector<int> v;
    for (int i = 0; i < n; ++i)
        v.push_back((i * step) % mod);
    return v;
}

struct CountingProgress {
    int calls = 0;
    void operator()() { ++calls; }
};

} // namespace

TEST(QuickSort, AgreesWithTheStandardSort)
{
    std::mt19937 random(12345);
    std::vector<std::vector<int>> inputs = {
        {},
        {1},
        {2, 1},
        {3, 1, 2, 7, 5, 6, 4},
        {8, 7, 6, 5, 4, 3, 2, 1},
        {5, 5, 5, 5, 5, 5, 5, 5},
        ramp(1000, 1, 1000),   // sorted
        ramp(1000, 999, 1000), // reversed
        ramp(1000, 37, 11),    // many equal keys
        ramp(4097, 1, 2),      // two values alternating
    };
    std::vector<int> organ;
    for (int i = 0; i < 500; ++i)
        organ.push_back(i);
    for (int i = 500; i > 0; --i)
        organ.push_back(i);
    inputs.push_back(organ);
    for (int n : {9, 50, 1000, 20000}) {
        std::vector<int> v(n);
        for (int& x : v)
            x = static_cast<int>(random() % 1000) - 500;
        inputs.push_back(v);
    }
    for (const auto& input : inputs) {
        std::vector<int> expected = input;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, sortedCopy(input)) << "input of " << input.size() << " items";
    }
}

TEST(QuickSort, EmptyRangeAndBadRange)
{
    int one[2] = {2, 1};
    adt::QuickSort(one, one, adt::Comparator<int>());
    EXPECT_EQ(2, one[0]);
    EXPECT_TRUE(assertFails([&] { adt::QuickSort(one + 1, one, adt::Comparator<int>()); }, "iter_f <= iter_e"));
}

TEST(QuickSort, ProgressIsCalledForEachPartitionedRange)
{
    CountingProgress progress;
    std::vector<int> small = {7, 6, 5, 4, 3, 2, 1};
    adt::_QuickSort(small.data(), small.data() + small.size(), adt::Comparator<int>(), progress);
    EXPECT_EQ(0, progress.calls) << "seven items go straight to insertion sort";
    EXPECT_TRUE(std::is_sorted(small.begin(), small.end()));

    std::vector<int> big = ramp(64, 13, 64);
    adt::_QuickSort(big.data(), big.data() + big.size(), adt::Comparator<int>(), progress);
    EXPECT_GT(progress.calls, 0);
    EXPECT_TRUE(std::is_sorted(big.begin(), big.end()));
}

TEST(QuickSort, CharacterStringsCompareByContent)
{
    // Distinct buffers, so that an address comparison would give another order.
    std::string storage[] = {"pear", "apple", "fig", "banana", "cherry", "date", "kiwi", "lime", "grape"};
    std::vector<const char*> words;
    for (auto it = std::rbegin(storage); it != std::rend(storage); ++it)
        words.push_back(it->c_str());
    adt::QuickSort(words.data(), words.data() + words.size(), adt::Comparator<const char*>());
    std::vector<std::string> got(words.begin(), words.end());
    EXPECT_EQ((std::vector<std::string>{"apple", "banana", "cherry", "date", "fig", "grape", "kiwi", "lime", "pear"}),
              got);
}

class SortClassItems : public TrackedTest {};

TEST_F(SortClassItems, SortsArrayItemsWithoutLeaks)
{
    adt::Array<Tracked> a;
    for (int v : ramp(100, 71, 100))
        a.pushBack(Tracked(v));
    adt::QuickSort(a.begin(), a.end(), adt::Comparator<Tracked>());
    for (size_t i = 0; i < a.count(); ++i)
        ASSERT_EQ(static_cast<int>(i), a[i].value());
}

TEST(InsertionSort, SortsAndRejectsEmptyRange)
{
    std::vector<int> v = {3, 1, 2, 3, 0};
    adt::InsertionSort(v.data(), v.data() + v.size(), adt::Comparator<int>());
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 3}), v);
    EXPECT_TRUE(assertFails([&] { adt::InsertionSort(v.data(), v.data(), adt::Comparator<int>()); },
                            "iter_f < iter_e"));
}

TEST(LowerBound, FindsTheFirstItemNotLess)
{
    const int items[] = {1, 3, 3, 3, 7, 9};
    const struct { int value; long index; } rows[] = {
        {0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 4}, {7, 4}, {8, 5}, {9, 5}, {10, 6},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.index, adt::LowerBound(items, items + 6, row.value, adt::Comparator<int>()) - items)
            << "value " << row.value;
    EXPECT_EQ(items, adt::LowerBound(items, items, 5, adt::Comparator<int>()));
    EXPECT_TRUE(assertFails([&] { adt::LowerBound(items + 1, items, 5, adt::Comparator<int>()); },
                            "begin <= end"));
}
