// Sorting and binary search over item pointers of arrays and vectors.
#pragma once

#include <cstddef>
#include <cstring>
#include <utility>

#include "adt/adt_exception.h"

namespace adt {

// Tells whether a is less than b with the type's own less-than.
template <typename T>
struct Comparator {
    bool operator()(const T& a, const T& b) const { return a < b; }
};

// Character strings compare by their bytes, not by address.
template <>
struct Comparator<const char*> {
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

template <>
struct Comparator<char*> {
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

// Progress of a long sort: called once for every range that is partitioned.
struct NoProgress {
    void operator()() const {}
};

template <typename Iter, typename Comp>
void InsertionSort(Iter begin, Iter end, Comp comp)
{
    ADT_ASSERT_TEXT(begin < end, "iter_f < iter_e");
    using std::swap;
    for (Iter i = begin + 1; i < end; ++i)
        for (Iter j = i; j > begin && comp(*j, *(j - 1)); --j)
            swap(*j, *(j - 1));
}

// Not stable. The smaller side of each partition is sorted by recursion and
// the larger one by the loop, so the stack stays logarithmic whatever the
// input; the parts are disjoint, so the order of sorting them does not change
// the result.
template <typename Iter, typename Comp, typename Progress>
void _QuickSort(Iter begin, Iter end, Comp comp, Progress& progress)
{
    ADT_ASSERT_TEXT(begin <= end, "iter_f <= iter_e");
    using std::swap;
    while (end - begin > 7) {
        progress();
        const auto pivot = begin[(end - begin - 1) / 2];
        // Cursors are offsets from begin, so that none ever points before it.
        decltype(end - begin) lo = 0;
        auto hi = end - begin - 1;
        while (lo <= hi) {
            while (comp(begin[lo], pivot))
                ++lo;
            while (comp(pivot, begin[hi]))
                --hi;
            if (lo <= hi) {
                if (lo != hi)
                    swap(begin[lo], begin[hi]);
                ++lo;
                --hi;
            }
        }
        // [0, hi] and [lo, count) remain; items between them equal the pivot.
        if (hi + 1 < (end - begin) - lo) {
            _QuickSort(begin, begin + (hi + 1), comp, progress);
            begin += lo;
        } else {
            _QuickSort(begin + lo, end, comp, progress);
            end = begin + (hi + 1);
        }
    }
    if (end - begin > 1)
        InsertionSort(begin, end, comp);
}

template <typename Iter, typename Comp>
void QuickSort(Iter begin, Iter end, Comp comp)
{
    ADT_ASSERT_TEXT(begin <= end, "iter_f <= iter_e");
    NoProgress progress;
    _QuickSort(begin, end, comp, progress);
}

// The first position whose item is not less than value.
template <typename Iter, typename T, typename Comp>
Iter LowerBound(Iter begin, Iter end, const T& value, Comp comp)
{
    ADT_ASSERT(begin <= end);
    auto n = end - begin;
    while (n > 0) {
        const auto half = n / 2;
        Iter mid = begin + half;
        if (comp(*mid, value)) {
            begin = mid + 1;
            n -= half + 1;
        } else {
            n = half;
        }
    }
    return begin;
}

} // namespace adt
