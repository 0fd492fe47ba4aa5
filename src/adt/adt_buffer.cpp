#include "adt/adt_buffer.h"

#include "adt/adt_exception.h"

#include <cstdlib>
#include <cstring>

namespace adt {

namespace {

// Single transfers above this are taken for a caller's arithmetic error
// rather than real data.
constexpr size_t MaxTransfer = 2000000000;

bool pointsInto(const void* p, const uint8_t* base, size_t len)
{
    auto a = reinterpret_cast<uintptr_t>(p);
    auto b = reinterpret_cast<uintptr_t>(base);
    return base != nullptr && a >= b && a - b < len;
}

} // namespace

MemoryBuffer::MemoryBuffer(void* storage, size_t capacity)
    : data(static_cast<uint8_t*>(storage)), alloc_size(capacity)
{
}

MemoryBuffer::MemoryBuffer(MemoryBuffer&& src)
{
    if (src.owned) {
        takeStorage(src);
    } else if (src.size != 0) {
        // Inline or caller storage cannot travel with the object.
        ADT_ASSERT_TEXT(false, "src.size == 0");
    }
}

MemoryBuffer& MemoryBuffer::operator=(MemoryBuffer&& src)
{
    MoveFrom(src);
    return *this;
}

MemoryBuffer::~MemoryBuffer()
{
    freeOwned();
}

void MemoryBuffer::freeOwned()
{
    if (owned) {
        std::free(data);
        data = nullptr;
        alloc_size = 0;
        owned = false;
    }
}

void MemoryBuffer::takeStorage(MemoryBuffer& src)
{
    data = src.data;
    size = src.size;
    alloc_size = src.alloc_size;
    owned = true;
    src.data = nullptr;
    src.size = 0;
    src.alloc_size = 0;
    src.owned = false;
}

void MemoryBuffer::Clear()
{
    freeOwned();
    size = 0;
}

void MemoryBuffer::MoveFrom(MemoryBuffer& m)
{
    if (&m == this)
        return;
    if (m.owned) {
        freeOwned();
        takeStorage(m);
    } else {
        if (m.size != 0)
            ADT_ASSERT_TEXT(false, "m.size == 0");
        Clear();
    }
}

bool MemoryBuffer::InRange(const void* p, size_t len) const
{
    auto a = reinterpret_cast<uintptr_t>(p);
    auto b = reinterpret_cast<uintptr_t>(data);
    // Written without p + len, which could wrap around.
    return a >= b && len <= size && a - b <= size - len;
}

unsigned MemoryBuffer::SizeS() const
{
    if (size > UINT32_MAX)
        throw Exception("MemoryBuffer is too big");
    return static_cast<unsigned>(size);
}

int MemoryBuffer::SizeI() const
{
    if (size > INT32_MAX)
        throw Exception("MemoryBuffer is too big");
    return static_cast<int>(size);
}

void MemoryBuffer::SetSize(size_t n)
{
    if (alloc_size < n)
        ReallocMemory(n);
    if (n > alloc_size) {
        ADT_ASSERT_TEXT(false, "size<=alloc_size");
        return;
    }
    size = n;
}

void MemoryBuffer::Shift(size_t n)
{
    if (n < size) {
        std::memmove(data, data + n, size - n);
        size -= n;
    } else {
        size = 0;
    }
}

void MemoryBuffer::Allocate(size_t n)
{
    if (alloc_size < n)
        ReallocMemory(n);
}

void MemoryBuffer::ReallocMemory(size_t n)
{
    if (n <= size) {
        ADT_ASSERT_TEXT(false, "size<new_alloc_size");
        return;
    }
    uint8_t* fresh;
    if (owned) {
        fresh = static_cast<uint8_t*>(std::realloc(data, n));
        if (!fresh)
            ThrowStorageError();
    } else {
        fresh = static_cast<uint8_t*>(std::malloc(n));
        if (!fresh)
            ThrowStorageError();
        if (size)
            std::memcpy(fresh, data, size);
    }
    data = fresh;
    alloc_size = n;
    owned = true;
}

void MemoryBuffer::Assign(const void* src, size_t n)
{
    if (n >= MaxTransfer) {
        ADT_ASSERT_TEXT(false, "buf_size<2000000000");
        return;
    }
    if (alloc_size < n) {
        Clear();
        // The old contents are dropped, so there is nothing to copy over.
        auto fresh = static_cast<uint8_t*>(std::malloc(n));
        if (!fresh)
            ThrowStorageError();
        data = fresh;
        alloc_size = n;
        owned = true;
    }
    // The source may be a part of this very buffer.
    if (n)
        std::memmove(data, src, n);
    size = n;
}

void MemoryBuffer::Append(const void* src, size_t n)
{
    if (n >= MaxTransfer) {
        ADT_ASSERT_TEXT(false, "buf_size<2000000000");
        return;
    }
    if (n == 0)
        return;
    if (size + n > alloc_size) {
        // Appending a part of this buffer to itself: the storage is about to
        // move, so find the source again by its offset afterwards.
        bool inside = pointsInto(src, data, alloc_size);
        size_t offset = inside ? static_cast<const uint8_t*>(src) - data : 0;
        size_t grown = 2 * alloc_size + 256;
        ReallocMemory(size + n > grown ? size + n : grown);
        if (inside)
            src = data + offset;
    }
    std::memmove(data + size, src, n);
    size += n;
}

void MemoryBuffer::Copy(void* dst, size_t n) const
{
    if (n >= MaxTransfer) {
        ADT_ASSERT_TEXT(false, "buf_size<2000000000");
        return;
    }
    size_t count = n < size ? n : size;
    if (count)
        std::memcpy(dst, data, count);
}

bool MemoryBuffer::IsEquals(const MemoryBuffer& a, const MemoryBuffer& b)
{
    return a.size == b.size && (a.size == 0 || std::memcmp(a.data, b.data, a.size) == 0);
}

TempBuffer::TempBuffer() : MemoryBuffer(_inline, InlineSize) {}

// Without memory there is no capacity, whatever length comes with it.
ExternalBuffer::ExternalBuffer(void* p, size_t n) : MemoryBuffer(p, p ? n : 0) {}

} // namespace adt
