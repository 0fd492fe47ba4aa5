#include "adt/adt_tagged_reader.h"

#include "adt/adt_assert.h"
#include "adt/adt_buffer.h"
#include "adt/adt_encoding.h"
#include "adt/adt_stream.h"
#include "adt/adt_string.h"
#include "adt/adt_string_view.h"
#include "adt/adt_tagged_writer.h"
#include "adt/adt_unicode_string.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace adt {

namespace {

// Payloads up to this size are allocated at once. Above it, and when the
// bytes are not already at hand, the destination grows while they arrive, so
// that a corrupt size field costs at most about twice the bytes really there.
constexpr size_t TrustedPayloadSize = 1u << 20;

// Items up to this size are copied through the stack by TransferTag.
constexpr size_t TransferStackSize = 8192;

uint32_t loadLe32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Owns a malloc'd area that grows by realloc.
struct HeapBytes {
    uint8_t* data = nullptr;
    ~HeapBytes() { std::free(data); }
    uint8_t* grow(size_t n)
    {
        auto* p = static_cast<uint8_t*>(std::realloc(data, n ? n : 1));
        if (!p)
            ThrowStorageError();
        data = p;
        return p;
    }
};

} // namespace

TaggedReader::~TaggedReader() = default;

void TaggedReader::ReadHeader()
{
    if (input_size == 0)
        NextInput();
    if (input_size >= 6) {
        const uint8_t* p = next_input;
        if (p[0] == TAG_LONG) {
            tag = p[1];
            tag_size = loadLe32(p + 2);
            next_input += 6;
            input_size -= 6;
        } else {
            tag = p[0];
            tag_size = p[1];
            next_input += 2;
            input_size -= 2;
        }
    } else {
        uint8_t first;
        if (input_size > 0) {
            first = *next_input++;
            input_size--;
        } else if (Read(&first, 1) == 0) {
            tag = 0;
            tag_size = 0;
            tag_ready = true;
            return;
        }
        if (first == TAG_LONG) {
            uint8_t rest[5];
            ReadBytes(rest, sizeof rest);
            tag = rest[0];
            tag_size = loadLe32(rest + 1);
        } else {
            uint8_t size;
            ReadBytes(&size, 1);
            tag = first;
            tag_size = size;
        }
    }
    tag_ready = true;
}

void TaggedReader::ReadBytes(void* buffer, size_t buffer_size)
{
    if (buffer_size != 0 && buffer == nullptr) {
        ADT_ASSERT_TEXT(false, "buffer_size==0 || buffer!=0");
        // Where the check returns, the bytes are passed over so the stream stays in step.
        while (buffer_size > 0) {
            const unsigned piece = static_cast<unsigned>(std::min<size_t>(buffer_size, UINT_MAX));
            SkipBytes(piece);
            buffer_size -= piece;
        }
        return;
    }
    auto* dst = static_cast<uint8_t*>(buffer);
    const size_t fromBlock = static_cast<size_t>(std::min<uint64_t>(buffer_size, input_size));
    if (fromBlock > 0) {
        std::memcpy(dst, next_input, fromBlock);
        next_input += fromBlock;
        input_size -= fromBlock;
        dst += fromBlock;
        buffer_size -= fromBlock;
    }
    while (buffer_size > 0) {
        const unsigned got = Read(dst, static_cast<unsigned>(std::min<size_t>(buffer_size, UINT_MAX)));
        if (got == 0)
            throw TaggedReaderException("Tag stream unexpected eof");
        dst += got;
        buffer_size -= got;
    }
}

void TaggedReader::SkipBytes(unsigned n)
{
    const unsigned inBlock = static_cast<unsigned>(std::min<uint64_t>(n, input_size));
    next_input += inBlock;
    input_size -= inBlock;
    n -= inBlock;
    uint8_t scratch[1024];
    while (n > 0) {
        const unsigned piece = std::min<unsigned>(n, sizeof scratch);
        ReadBytes(scratch, piece);
        n -= piece;
    }
}

void TaggedReader::CheckTag(Tag expected)
{
    if (tag == expected)
        return;
    char text[64];
    std::snprintf(text, sizeof text, "Invalid tag [need:%u, but:%u]", unsigned(expected), unsigned(tag));
    throw TaggedReaderException(text);
}

void TaggedReader::CheckSize(uint32_t expected)
{
    if (tag_size == expected)
        return;
    char text[96];
    std::snprintf(text, sizeof text, "Invalid tag size(%u) [need:%u, but:%u]", unsigned(tag), unsigned(expected),
                  unsigned(tag_size));
    throw TaggedReaderException(text);
}

template <class Grow>
void TaggedReader::ReadPayloadGrowing(Grow grow)
{
    const size_t n = tag_size;
    if (n <= input_size || n <= TrustedPayloadSize) {
        ReadBytes(grow(n), n);
    } else {
        size_t have = 0;
        size_t next = std::max<size_t>(static_cast<size_t>(input_size), TrustedPayloadSize);
        while (have < n) {
            next = std::min(next, n);
            uint8_t* storage = grow(next);
            ReadBytes(storage + have, next - have);
            have = next;
            next *= 2;
        }
    }
    Consumed();
}

Tag TaggedReader::NextTag()
{
    if (tag_back) {
        ADT_ASSERT(tag_ready);
        tag_back = false;
        return tag;
    }
    if (tag_ready) {
        tag_ready = false;
        SkipBytes(tag_size);
    }
    ReadHeader();
    return tag;
}

Tag TaggedReader::CurrentTag()
{
    EnsureHeader();
    return tag;
}

unsigned TaggedReader::CurrentTagSize()
{
    EnsureHeader();
    return tag_size;
}

void TaggedReader::TagBack()
{
    ADT_ASSERT(tag_ready);
    if (tag_ready)
        tag_back = true;
}

void TaggedReader::GetRaw(void* data, unsigned size)
{
    EnsureHeader();
    CheckSize(size);
    ReadBytes(data, size);
    Consumed();
}

void TaggedReader::GetRaw(Tag expected, void* data, unsigned size)
{
    EnsureHeader();
    CheckTag(expected);
    GetRaw(data, size);
}

void TaggedReader::GetEx(void* data, unsigned max)
{
    EnsureHeader();
    if (tag_size >= max) {
        ReadBytes(data, max);
        SkipBytes(tag_size - max);
    } else {
        ReadBytes(data, tag_size);
        std::memset(static_cast<uint8_t*>(data) + tag_size, 0, max - tag_size);
    }
    Consumed();
}

void TaggedReader::GetEx(Tag expected, void* data, unsigned max)
{
    EnsureHeader();
    CheckTag(expected);
    GetEx(data, max);
}

void TaggedReader::GetBool(bool& out, bool dflt)
{
    EnsureHeader();
    if (tag_size == 0) {
        out = dflt;
        Consumed();
        return;
    }
    uint8_t byte;
    GetRaw(&byte, 1);
    out = byte != 0;
}

void TaggedReader::GetBool(Tag expected, bool& out, bool dflt)
{
    EnsureHeader();
    CheckTag(expected);
    GetBool(out, dflt);
}

void TaggedReader::CheckStringSize()
{
    // Strings count their length in an int.
    if (tag_size > static_cast<uint32_t>(INT_MAX))
        ThrowStorageError();
}

void TaggedReader::ReadPayload(LongString& out)
{
    CheckStringSize();
    out.Clear();
    if (tag_size == 0) {
        Consumed();
        return;
    }
    ReadPayloadGrowing([&out](size_t n) {
        out.SetLength(static_cast<int>(n));
        return reinterpret_cast<uint8_t*>(out.Data());
    });
}

void TaggedReader::GetAnsi(LongString& out)
{
    EnsureHeader();
    ReadPayload(out);
}

LongString TaggedReader::GetAnsi()
{
    LongString out;
    GetAnsi(out);
    return out;
}

void TaggedReader::GetAnsi(Tag expected, LongString& out)
{
    EnsureHeader();
    CheckTag(expected);
    ReadPayload(out);
}

void TaggedReader::GetAnsiChars(char* str, unsigned max_size)
{
    ADT_ASSERT(str);
    ADT_ASSERT(max_size>0);
    if (!str || max_size == 0)
        return;
    EnsureHeader();
    const unsigned n = std::min(tag_size, max_size - 1);
    ReadBytes(str, n);
    str[n] = 0;
    SkipBytes(tag_size - n);
    Consumed();
}

void TaggedReader::GetAnsiChars(Tag expected, char* str, unsigned max_size)
{
    ADT_ASSERT(str);
    ADT_ASSERT(max_size>0);
    if (!str || max_size == 0)
        return;
    EnsureHeader();
    CheckTag(expected);
    GetAnsiChars(str, max_size);
}

void TaggedReader::GetUtf8(LongString& out)
{
    EnsureHeader();
    TempBuffer wire;
    ReadPayloadGrowing([&wire](size_t n) {
        wire.SetSize(n);
        return wire.Data();
    });
    GetBomUtf8(StringView(reinterpret_cast<const char*>(wire.Data()), wire.Size()), out);
}

void TaggedReader::GetUtf8(Tag expected, LongString& out)
{
    EnsureHeader();
    CheckTag(expected);
    GetUtf8(out);
}

void TaggedReader::ReadUtf16AsUtf8(LongString& out)
{
    if (tag_size % 2 != 0)
        CheckSize(tag_size + 1);
    TempBuffer units;
    ReadPayloadGrowing([&units](size_t n) {
        units.SetSize(n);
        return units.Data();
    });
    const auto* utf16 = reinterpret_cast<const unsigned short*>(units.Data());
    const size_t count = units.Size() / 2;
    const size_t bytes = utf16ToUtf8BufferSize(utf16, count);
    if (bytes > static_cast<size_t>(INT_MAX))
        ThrowStorageError();
    out.SetLength(static_cast<int>(bytes));
    if (bytes > 0)
        utf16ToUtf8Buffer(utf16, count, out.Data(), bytes);
}

void TaggedReader::GetUnicodeAsUtf8(LongString& out)
{
    EnsureHeader();
    ReadUtf16AsUtf8(out);
}

void TaggedReader::GetUnicodeAsUtf8(Tag expected, LongString& out)
{
    EnsureHeader();
    if (tag_size % 2 != 0)
        CheckSize(tag_size + 1);
    CheckTag(expected);
    ReadUtf16AsUtf8(out);
}

void TaggedReader::GetUnicode(UnicodeString& out)
{
    EnsureHeader();
    if (tag_size % 2 != 0)
        CheckSize(tag_size + 1);
    TempBuffer units;
    ReadPayloadGrowing([&units](size_t n) {
        units.SetSize(n);
        return units.Data();
    });
    Utf16ToUnicodeString(reinterpret_cast<const unsigned short*>(units.Data()), static_cast<int>(units.Size() / 2),
                         out);
}

void TaggedReader::Get(MemoryBuffer& out)
{
    EnsureHeader();
    ReadPayloadGrowing([&out](size_t n) {
        out.SetSize(n);
        return out.Data();
    });
}

void TaggedReader::Get(Tag expected, MemoryBuffer& out)
{
    EnsureHeader();
    CheckTag(expected);
    Get(out);
}

void TaggedReader::Get(MemoryTaggedReader& nested)
{
    EnsureHeader();
    nested.BeginLoad(tag_size);
    try {
        ReadPayloadGrowing([&nested](size_t n) { return nested.LoadStorage(static_cast<uint32_t>(n)); });
    } catch (...) {
        // Half-loaded contents must not be read as a stream.
        nested.Forget();
        throw;
    }
}

void TaggedReader::Get(Tag expected, MemoryTaggedReader& nested)
{
    EnsureHeader();
    CheckTag(expected);
    Get(nested);
}

void TaggedReader::Get(TaggedReadable& object)
{
    EnsureHeader();
    object.ReadAsTag(tag, *this);
}

void TaggedReader::Get(Tag tag_to_pass, TaggedReadable& object)
{
    object.ReadAsTag(tag_to_pass, *this);
}

void TaggedReader::TransferTag(TaggedWriter& writer)
{
    EnsureHeader();
    const uint32_t n = tag_size;
    if (n <= input_size) {
        const uint8_t* payload = next_input;
        next_input += n;
        input_size -= n;
        Consumed();
        writer.PutRaw(tag, payload, n);
        return;
    }
    const Tag itemTag = tag;
    if (n <= TransferStackSize) {
        uint8_t scratch[TransferStackSize];
        ReadBytes(scratch, n);
        Consumed();
        writer.PutRaw(itemTag, scratch, n);
        return;
    }
    HeapBytes scratch;
    ReadPayloadGrowing([&scratch](size_t k) { return scratch.grow(k); });
    writer.PutRaw(itemTag, scratch.data, n);
}

void TaggedReader::GetSignature()
{
    EnsureHeader();
    if (tag != TaggedSignatureTag || tag_size != 6)
        throw TaggedReaderException("Invalid tag stream format");
    uint8_t payload[6];
    ReadBytes(payload, sizeof payload);
    Consumed();
    if (std::memcmp(payload, TaggedSignatureItem + 2, sizeof payload) != 0)
        throw TaggedReaderException("Invalid tag stream format");
}

void TaggedReader::Reset()
{
    next_input = nullptr;
    input_size = 0;
    tag_ready = false;
    tag_back = false;
}

bool TaggedReader::ContainsSignature(const void* data, unsigned size)
{
    return size >= sizeof TaggedSignatureItem && std::memcmp(data, TaggedSignatureItem, sizeof TaggedSignatureItem) == 0;
}

bool TaggedReader::ContainsTag(Tag tag, const void* data, unsigned size)
{
    const auto* p = static_cast<const uint8_t*>(data);
    if (size >= 2 && p[0] == tag)
        return true;
    return size > 5 && p[0] == TAG_LONG && p[1] == tag;
}

bool TaggedReader::ContainsEmptyTag(Tag tag, const void* data, unsigned size)
{
    const auto* p = static_cast<const uint8_t*>(data);
    return size >= 2 && p[0] == tag && p[1] == 0;
}

// ---------------------------------------------------------------------------

MemoryTaggedReader::~MemoryTaggedReader()
{
    std::free(heap_buffer);
}

uint8_t* MemoryTaggedReader::Storage()
{
    return heap_buffer && heap_size >= loaded_size ? heap_buffer : inline_buffer;
}

void MemoryTaggedReader::BeginLoad(uint32_t n)
{
    read_pos = 0;
    content_size = n;
    loaded_size = n;
    if (n > InlineSize && !(heap_buffer && heap_size >= n)) {
        std::free(heap_buffer);
        heap_buffer = nullptr;
        heap_size = 0;
    }
    Reset();
}

uint8_t* MemoryTaggedReader::LoadStorage(uint32_t n)
{
    if ((heap_buffer && heap_size >= loaded_size) || loaded_size <= InlineSize)
        return Storage();
    if (heap_size < n) {
        auto* grown = static_cast<uint8_t*>(std::realloc(heap_buffer, n));
        if (!grown)
            ThrowStorageError();
        heap_buffer = grown;
        heap_size = n;
    }
    return heap_buffer;
}

void MemoryTaggedReader::Forget()
{
    read_pos = 0;
    content_size = 0;
    loaded_size = 0;
    Reset();
}

uint8_t* MemoryTaggedReader::AllocBuffer(unsigned n)
{
    BeginLoad(n);
    return LoadStorage(n);
}

unsigned MemoryTaggedReader::Read(void* buf, unsigned len)
{
    const unsigned n = std::min(len, content_size - read_pos);
    if (n > 0) {
        std::memcpy(buf, Storage() + read_pos, n);
        read_pos += n;
    }
    return n;
}

void MemoryTaggedReader::NextInput()
{
    next_input = Storage() + read_pos;
    input_size = content_size - read_pos;
    read_pos = 0;
    content_size = 0;
}

void MemoryTaggedReader::Clear()
{
    std::free(heap_buffer);
    heap_buffer = nullptr;
    heap_size = 0;
    Forget();
}

void MemoryTaggedReader::Rewind()
{
    read_pos = 0;
    content_size = loaded_size;
    Reset();
}

// ---------------------------------------------------------------------------

TaggedBufferReader::TaggedBufferReader(const MemoryBuffer& b) : input(b.Data()), input_left(b.Size()) {}

unsigned TaggedBufferReader::Read(void* buf, unsigned len)
{
    const unsigned n = static_cast<unsigned>(std::min<size_t>(len, input_left));
    if (n > 0) {
        std::memcpy(buf, input, n);
        input += n;
        input_left -= n;
    }
    return n;
}

void TaggedBufferReader::NextInput()
{
    next_input = input;
    input_size = input_left;
    input += input_left;
    input_left = 0;
}

void TaggedBufferReader::SetBuffer(const MemoryBuffer& b)
{
    SetBuffer(b.Data(), b.Size());
}

void TaggedBufferReader::SetBuffer(const void* data, size_t size)
{
    input = static_cast<const uint8_t*>(data);
    input_left = size;
    Reset();
}

// ---------------------------------------------------------------------------

unsigned StreamTaggedReader::Read(void* buf, unsigned len)
{
    ADT_ASSERT(stream);
    return stream ? stream->Read(buf, len) : 0;
}

void StreamTaggedReader::NextInput()
{
    ADT_ASSERT(stream);
    next_input = block;
    input_size = stream ? stream->Read(block, BlockSize) : 0;
}

void StreamTaggedReader::SetStream(InputStream* s)
{
    Reset();
    stream = s;
}

bool StreamTaggedReader::HasNextData()
{
    if (input_size > 0)
        return true;
    ADT_ASSERT(stream);
    return stream && stream->Available() != 0;
}

} // namespace adt
