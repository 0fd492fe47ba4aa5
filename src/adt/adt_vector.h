// Growable vectors with 32-bit counts: an untyped core given the item size,
// a typed vector of raw-copyable items and one of class items.
#pragma once

#include <cstddef>
#include <new>
#include <utility>

#include "adt/adt_assert.h"

namespace adt {

// Items live in one realloc'ed block and move bitwise, like those of arrays.
class GenericVector {
public:
    GenericVector() noexcept = default;
    // n unset items.
    GenericVector(int n, size_t itemSize);
    GenericVector(const GenericVector& other, size_t itemSize);
    GenericVector(const GenericVector&) = delete;
    GenericVector& operator=(const GenericVector&) = delete;
    ~GenericVector();

    int Count() const noexcept { return _count; }
    bool ValidIndex(int index) const noexcept { return index >= 0 && index < _count; }

    void Clear() noexcept;
    void Swap(GenericVector& other) noexcept;

    void Allocate(int n, size_t itemSize);
    void Recreate(int n, size_t itemSize);
    void SetCount(int n, size_t itemSize);
    void* PushBack(size_t itemSize);
    void AppendVector(const GenericVector& other, size_t itemSize);
    void DeleteAt(int index, unsigned n, size_t itemSize);
    void* InsertAt(int index, unsigned n, size_t itemSize);
    void MoveItem(int newIndex, int oldIndex, size_t itemSize);

    void Assign(const GenericVector& source, size_t itemSize);
    void Assign(const GenericVector& source, int index, unsigned n, size_t itemSize);
    void Assign(const void* src, unsigned n, size_t itemSize);
    void AssignItems(int index, const GenericVector& source, int sourceIndex, unsigned n, size_t itemSize);
    void AssignItems(int index, const void* src, unsigned n, size_t itemSize);

protected:
    void* _data = nullptr;
    int _allocCount = 0;
    int _count = 0;

private:
    void growFor(long long required, size_t itemSize);
    void reallocExact(int n, size_t itemSize);
    void assignRaw(const void* src, int n, size_t itemSize);
};

// Raw-copyable items.
template <typename ItemType>
class Vector : public GenericVector {
public:
    Vector() noexcept = default;
    explicit Vector(int n) : GenericVector(n, sizeof(ItemType)) {}
    Vector(const Vector& other) : GenericVector(other, sizeof(ItemType)) {}
    Vector(Vector&& other) noexcept { Swap(other); }

    Vector& operator=(const Vector& other)
    {
        if (this != &other)
            GenericVector::Assign(other, sizeof(ItemType));
        return *this;
    }

    Vector& operator=(Vector&& other) noexcept
    {
        if (this != &other) {
            Clear();
            Swap(other);
        }
        return *this;
    }

    ItemType* Data() noexcept { return static_cast<ItemType*>(_data); }
    const ItemType* Data() const noexcept { return static_cast<const ItemType*>(_data); }
    ItemType* begin() noexcept { return Data(); }
    ItemType* end() noexcept { return Data() + _count; }
    const ItemType* begin() const noexcept { return Data(); }
    const ItemType* end() const noexcept { return Data() + _count; }

    ItemType& operator[](int index)
    {
        ADT_ASSERT(ValidIndex(index));
        return Data()[index];
    }

    const ItemType& operator[](int index) const
    {
        ADT_ASSERT(ValidIndex(index));
        return Data()[index];
    }

    void Allocate(int n) { GenericVector::Allocate(n, sizeof(ItemType)); }
    void Recreate(int n) { GenericVector::Recreate(n, sizeof(ItemType)); }
    void SetCount(int n) { GenericVector::SetCount(n, sizeof(ItemType)); }

    ItemType& PushBack(const ItemType& item)
    {
        // Copied first: growing may move the storage the argument lives in.
        const ItemType copy = item;
        return *::new (GenericVector::PushBack(sizeof(ItemType))) ItemType(copy);
    }

    void AppendVector(const Vector& other) { GenericVector::AppendVector(other, sizeof(ItemType)); }
    void DeleteAt(int index, unsigned n = 1) { GenericVector::DeleteAt(index, n, sizeof(ItemType)); }

    ItemType* InsertAt(int index, unsigned n = 1)
    {
        return static_cast<ItemType*>(GenericVector::InsertAt(index, n, sizeof(ItemType)));
    }

    void MoveItem(int newIndex, int oldIndex) { GenericVector::MoveItem(newIndex, oldIndex, sizeof(ItemType)); }

    void Assign(const Vector& source) { GenericVector::Assign(source, sizeof(ItemType)); }
    void Assign(const Vector& source, int index, unsigned n)
    {
        GenericVector::Assign(source, index, n, sizeof(ItemType));
    }
    void Assign(const ItemType* src, unsigned n) { GenericVector::Assign(src, n, sizeof(ItemType)); }

    void AssignItems(int index, const Vector& source, int sourceIndex, unsigned n)
    {
        GenericVector::AssignItems(index, source, sourceIndex, n, sizeof(ItemType));
    }
    void AssignItems(int index, const ItemType* src, unsigned n)
    {
        GenericVector::AssignItems(index, src, n, sizeof(ItemType));
    }
};

// Class items: constructed in place and destroyed when deleted or when the
// vector goes. They still move bitwise when the storage grows.
template <typename ItemType>
class VectorOfClass : public GenericVector {
public:
    VectorOfClass() noexcept = default;
    VectorOfClass(const VectorOfClass&) = delete;
    VectorOfClass& operator=(const VectorOfClass&) = delete;
    ~VectorOfClass() { Clear(); }

    ItemType* Data() noexcept { return static_cast<ItemType*>(_data); }
    const ItemType* Data() const noexcept { return static_cast<const ItemType*>(_data); }
    ItemType* begin() noexcept { return Data(); }
    ItemType* end() noexcept { return Data() + _count; }
    const ItemType* begin() const noexcept { return Data(); }
    const ItemType* end() const noexcept { return Data() + _count; }

    ItemType& operator[](int index)
    {
        ADT_ASSERT(ValidIndex(index));
        return Data()[index];
    }

    const ItemType& operator[](int index) const
    {
        ADT_ASSERT(ValidIndex(index));
        return Data()[index];
    }

    ItemType& PushBack(const ItemType& item) { return pushConstructed(item); }
    ItemType& PushBack(ItemType&& item) { return pushConstructed(std::move(item)); }

    void SetCount(int n)
    {
        const int old = _count;
        if (n < old) {
            destroyRange(n, old);
            GenericVector::SetCount(n, sizeof(ItemType));
            return;
        }
        GenericVector::SetCount(n, sizeof(ItemType));
        int i = old;
        try {
            for (; i < n; ++i)
                ::new (static_cast<void*>(Data() + i)) ItemType();
        } catch (...) {
            destroyRange(old, i);
            _count = old;
            throw;
        }
    }

    void DeleteAt(int index, unsigned n = 1)
    {
        ADT_ASSERT(ValidIndex(index));
        // A range past the end leaves the vector as it is, so nothing may be
        // destroyed for it either.
        if (static_cast<long long>(index) + n > _count)
            return;
        destroyRange(index, index + static_cast<int>(n));
        GenericVector::DeleteAt(index, n, sizeof(ItemType));
    }

    void Clear() noexcept
    {
        destroyRange(0, _count);
        GenericVector::Clear();
    }

private:
    // Taken by value: an argument that lives in this vector is copied out
    // before growth can move it.
    ItemType& pushConstructed(ItemType value)
    {
        void* slot = GenericVector::PushBack(sizeof(ItemType));
        try {
            return *::new (slot) ItemType(std::move(value));
        } catch (...) {
            --_count;
            throw;
        }
    }

    void destroyRange(int from, int to) noexcept
    {
        for (int i = from; i < to; ++i)
            Data()[i].~ItemType();
    }
};

} // namespace adt
