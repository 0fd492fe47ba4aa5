// Growable contiguous arrays: an untyped core that does all memory work given
// the item size, a typed template over it, and a non-owning view.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "adt/adt_assert.h"

namespace adt {

// The storage is one heap block resized with realloc, so items move bitwise
// when the array grows or items are inserted and deleted: every item type kept
// here must survive being relocated by memmove.
class GenericArray {
public:
    GenericArray() noexcept = default;
    // n uninitialised items.
    GenericArray(size_t n, size_t itemSize);
    GenericArray(const void* src, size_t n, size_t itemSize);
    GenericArray(GenericArray&& other) noexcept;
    GenericArray(const GenericArray&) = delete;
    GenericArray& operator=(const GenericArray&) = delete;
    ~GenericArray();

    size_t count() const noexcept { return _count; }
    uint32_t countS() const;
    bool validIndex(size_t index) const noexcept { return index < _count; }

    // Frees the storage; the items are not destroyed.
    void clear() noexcept;
    void internalSwap(GenericArray& other) noexcept;

    void internalAllocate(size_t n, size_t itemSize);
    void internalSetCountNz(size_t n, size_t itemSize);
    void internalSetCountZ(size_t n, size_t itemSize);
    void internalRecreate(size_t n, size_t itemSize);
    void internalAssign(const void* src, size_t n, size_t itemSize);
    void* internalPushBack(size_t itemSize);
    void internalAppendArray(const void* src, size_t n, size_t itemSize);
    void* internalInsert(size_t index, size_t itemSize);
    void internalDelete(size_t index, size_t n, size_t itemSize);
    void internalMoveItem(size_t newIndex, size_t oldIndex, void* temp, size_t itemSize);
    void internalSwapItem(size_t indexA, size_t indexB, void* temp, size_t itemSize);

protected:
    void* _data = nullptr;
    size_t _allocCount = 0;
    size_t _count = 0;

private:
    void growFor(size_t required, size_t itemSize);
    void reallocExact(size_t n, size_t itemSize);
};

static_assert(sizeof(size_t) == 8, "array counts are 64-bit");

// isTrivial: items are copied, moved and dropped as raw bytes; otherwise each
// item is constructed, copied and destroyed through its own members.
template <typename ItemType, bool isTrivial = std::is_trivially_copyable_v<ItemType>>
class Array : public GenericArray {
public:
    Array() noexcept = default;

    Array(const ItemType* src, size_t n)
    {
        if constexpr (isTrivial) {
            GenericArray tmp(src, n, sizeof(ItemType));
            internalSwap(tmp);
        } else {
            copyConstructFrom(src, n);
        }
    }

    Array(const Array& other) : Array(other.data(), other.count()) {}
    Array(Array&& other) noexcept : GenericArray(std::move(other)) {}

    Array& operator=(const Array& other)
    {
        if (this == &other)
            return *this;
        clear();
        if constexpr (isTrivial) {
            GenericArray tmp(other._data, other._count, sizeof(ItemType));
            internalSwap(tmp);
        } else {
            copyConstructFrom(other.data(), other.count());
        }
        return *this;
    }

    Array& operator=(Array&& other) noexcept
    {
        if (this != &other) {
            clear();
            internalSwap(other);
        }
        return *this;
    }

    ~Array() { clear(); }

    ItemType* data() noexcept { return static_cast<ItemType*>(_data); }
    const ItemType* data() const noexcept { return static_cast<const ItemType*>(_data); }
    ItemType* begin() noexcept { return data(); }
    ItemType* end() noexcept { return data() + _count; }
    const ItemType* begin() const noexcept { return data(); }
    const ItemType* end() const noexcept { return data() + _count; }

    ItemType& operator[](size_t index)
    {
        ADT_ASSERT(validIndex(index));
        return data()[index];
    }

    const ItemType& operator[](size_t index) const
    {
        ADT_ASSERT(validIndex(index));
        return data()[index];
    }

    ItemType& pushBack(const ItemType& item)
    {
        // Growing may move the storage the argument lives in.
        if (holds(&item)) {
            ItemType copy(item);
            return pushBack(std::move(copy));
        }
        void* slot = internalPushBack(sizeof(ItemType));
        return constructOrUndo(slot, _count - 1, item);
    }

    ItemType& pushBack(ItemType&& item)
    {
        if (holds(&item)) {
            ItemType moved(std::move(item));
            return pushBack(std::move(moved));
        }
        void* slot = internalPushBack(sizeof(ItemType));
        return constructOrUndo(slot, _count - 1, std::move(item));
    }

    ItemType& insert(size_t index, const ItemType& item)
    {
        if (holds(&item)) {
            ItemType copy(item);
            return insert(index, std::move(copy));
        }
        void* slot = internalInsert(index, sizeof(ItemType));
        return constructOrUndo(slot, index, item);
    }

    ItemType& insert(size_t index, ItemType&& item)
    {
        if (holds(&item)) {
            ItemType moved(std::move(item));
            return insert(index, std::move(moved));
        }
        void* slot = internalInsert(index, sizeof(ItemType));
        return constructOrUndo(slot, index, std::move(item));
    }

    void deleteAt(size_t index)
    {
        ADT_ASSERT(validIndex(index));
        if constexpr (!isTrivial)
            data()[index].~ItemType();
        internalDelete(index, 1, sizeof(ItemType));
    }

    void setCount(size_t n)
    {
        const size_t old = _count;
        if (n > old) {
            internalSetCountZ(n, sizeof(ItemType));
            if constexpr (!isTrivial) {
                size_t i = old;
                try {
                    for (; i < n; ++i)
                        ::new (static_cast<void*>(data() + i)) ItemType();
                } catch (...) {
                    destroyRange(old, i);
                    _count = old;
                    throw;
                }
            }
        } else if (n < old) {
            if constexpr (!isTrivial)
                destroyRange(n, old);
            internalSetCountNz(n, sizeof(ItemType));
        }
    }

    void clear() noexcept
    {
        if constexpr (!isTrivial)
            destroyRange(0, _count);
        GenericArray::clear();
    }

private:
    bool holds(const ItemType* p) const noexcept
    {
        const auto at = reinterpret_cast<uintptr_t>(p);
        return _count > 0 && at >= reinterpret_cast<uintptr_t>(data())
               && at < reinterpret_cast<uintptr_t>(data() + _count);
    }

    void destroyRange(size_t from, size_t to) noexcept
    {
        for (size_t i = from; i < to; ++i)
            data()[i].~ItemType();
    }

    // The slot was opened already; when the item's constructor throws the
    // slot is closed again so that the array holds only live items.
    template <typename Arg>
    ItemType& constructOrUndo(void* slot, size_t index, Arg&& arg)
    {
        if constexpr (isTrivial) {
            return *::new (slot) ItemType(std::forward<Arg>(arg));
        } else {
            try {
                return *::new (slot) ItemType(std::forward<Arg>(arg));
            } catch (...) {
                internalDelete(index, 1, sizeof(ItemType));
                throw;
            }
        }
    }

    void copyConstructFrom(const ItemType* src, size_t n)
    {
        if (n == 0)
            return;
        ADT_ASSERT_TEXT(src != nullptr, "source != nullptr");
        internalAllocate(n, sizeof(ItemType));
        try {
            for (; _count < n; ++_count)
                ::new (static_cast<void*>(data() + _count)) ItemType(src[_count]);
        } catch (...) {
            clear();
            throw;
        }
    }
};

// A view of items owned elsewhere.
template <typename ItemType>
class Span {
public:
    Span() noexcept = default;
    Span(ItemType* items, size_t count) noexcept : _items(items), _count(count) {}

    size_t count() const noexcept { return _count; }
    bool validIndex(size_t index) const noexcept { return index < _count; }
    ItemType* data() const noexcept { return _items; }
    ItemType* begin() const noexcept { return _items; }
    ItemType* end() const noexcept { return _items + _count; }

    ItemType& operator[](size_t index) const
    {
        ADT_ASSERT(validIndex(index));
        return _items[index];
    }

private:
    ItemType* _items = nullptr;
    size_t _count = 0;
};

} // namespace adt
