// Byte buffers: the owned, growable MemoryBuffer and its variants over
// storage it does not own (inline bytes, caller memory).
#pragma once

#include <cstddef>
#include <cstdint>

namespace adt {

// A view of bytes owned elsewhere.
struct MemoryBlock {
    const uint8_t* data = nullptr;
    size_t size = 0;
};

// Contiguous bytes on the heap (malloc/realloc), or on storage lent by a
// derived class or the caller until the first growth beyond it.
//
// Growth: appends grow to max(needed, 2 * capacity + 256); SetSize and
// Allocate grow to exactly the size asked for.
//
// Deliberately not polymorphic: TempBuffer and ExternalBuffer only choose the
// initial storage and must not be destroyed through a MemoryBuffer pointer.
class MemoryBuffer {
public:
    MemoryBuffer() = default;
    MemoryBuffer(MemoryBuffer&& src);
    MemoryBuffer& operator=(MemoryBuffer&& src);
    MemoryBuffer(const MemoryBuffer&) = delete;
    MemoryBuffer& operator=(const MemoryBuffer&) = delete;
    ~MemoryBuffer();

    uint8_t* Data() { return data; }
    const uint8_t* Data() const { return data; }
    size_t Size() const { return size; }
    size_t AllocSize() const { return alloc_size; }
    bool IsOwned() const { return owned; }
    bool IsEmpty() const { return size == 0; }

    void Clear();
    void MoveFrom(MemoryBuffer& m);

    bool InRange(const void* p, size_t len) const;
    unsigned SizeS() const;
    int SizeI() const;

    void SetSize(size_t n);
    void Shift(size_t n);
    void Allocate(size_t n);
    void ReallocMemory(size_t n);

    void Assign(const void* src, size_t n);
    void Append(const void* src, size_t n);
    void Copy(void* dst, size_t n) const;

    static bool IsEquals(const MemoryBuffer& a, const MemoryBuffer& b);

protected:
    // Lends storage that the buffer uses, without owning it, until it grows.
    MemoryBuffer(void* storage, size_t capacity);

private:
    void takeStorage(MemoryBuffer& src);
    void freeOwned();

    uint8_t* data = nullptr;
    uint64_t size = 0;
    uint64_t alloc_size = 0;
    bool owned = false;
};

// Short-lived data of up to 1024 bytes stays off the heap.
class TempBuffer : public MemoryBuffer {
public:
    static constexpr size_t InlineSize = 1024;

    TempBuffer();
    // A moved-to TempBuffer would start without its own inline bytes; move
    // into a MemoryBuffer instead.
    TempBuffer(TempBuffer&&) = delete;
    TempBuffer& operator=(TempBuffer&&) = delete;

private:
    alignas(std::max_align_t) uint8_t _inline[InlineSize];
};

// Works in caller memory of n bytes, which must outlive the buffer's use of it.
class ExternalBuffer : public MemoryBuffer {
public:
    ExternalBuffer(void* p, size_t n);
};

inline size_t convertSize(size_t n) { return n; }

} // namespace adt
