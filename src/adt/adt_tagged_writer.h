// Writers of tagged streams: the abstract writer with its item writers and
// optional staging buffer, and its sinks (own memory, a memory buffer, an
// output stream).
#pragma once

#include "adt/adt_tagged.h"

#include <cstddef>
#include <cstdint>

namespace adt {

class LongString;
class StringBuffer;
class UnicodeString;
class MemoryBuffer;
class OutputStream;
struct MemoryBlock;
struct IOVector;
class MemoryTaggedWriter;

// Every item goes through PutRaw. Small items are gathered in the staging
// buffer when there is one; an item that does not fit is sent together with
// the staged bytes in one gather write, without being copied into the stage,
// so a socket sink sends large payloads straight from the caller's memory.
class TaggedWriter {
public:
    TaggedWriter() = default;
    TaggedWriter(const TaggedWriter&) = delete;
    TaggedWriter& operator=(const TaggedWriter&) = delete;
    // Frees the stage without writing it: sinks that must not lose bytes
    // write them in their own destructors.
    virtual ~TaggedWriter();

    // The sink.
    virtual void Write(const void* data, unsigned size) = 0;
    virtual void WriteVector(const IOVector* vector, int vector_len);

    void PutRaw(Tag tag, const void* data, size_t size);
    void PutSignature();
    void Put(Tag tag, const MemoryBuffer& buffer);
    // The writer's contents as one nested stream.
    void Put(Tag tag, MemoryTaggedWriter& nested);
    // Splices the writer's items into this sink without a header. Staged bytes
    // of this writer are not written first: call Flush before.
    void Transfer(MemoryTaggedWriter& items);

    // Windows-1251 text: the bytes as given, or converted from UTF-8. The "If"
    // forms write nothing for a null or empty text.
    void PutAnsiChars(Tag tag, const char* text);
    void PutAnsiCharsIf(Tag tag, const char* text);
    void PutAnsiCharsUtf8(Tag tag, const char* utf8);
    void PutAnsiCharsUtf8If(Tag tag, const char* utf8);
    void PutAnsiUtf8(Tag tag, const LongString& utf8);
    void PutAnsiUtf8(Tag tag, const StringBuffer& utf8);

    // Wire text: Windows-1251 when the text survives the round trip through
    // it, else the marker 07 0B and the UTF-8 bytes.
    void PutUtf8(Tag tag, const LongString& utf8);
    void PutUtf8If(Tag tag, const LongString& utf8);
    void PutUtf8If(Tag tag, const LongString& value, const LongString& dflt);

    // UTF-16, one 16-bit unit per character.
    void PutUnicode(Tag tag, const UnicodeString& text);
    void PutUnicodeUtf8(Tag tag, const LongString& utf8);
    // Only for platforms with a 2-byte wchar_t; here it always fails.
    void PutUnicodeChars(Tag tag, const wchar_t* text);

    // Typed values as their little-endian memory image.
    void PutFlag(Tag tag) { PutRaw(tag, nullptr, 0); }
    void PutBool(Tag tag, bool value) { PutValue<uint8_t>(tag, value ? 1 : 0); }
    void PutInt8(Tag tag, int8_t value) { PutValue(tag, value); }
    void PutUint8(Tag tag, uint8_t value) { PutValue(tag, value); }
    void PutInt16(Tag tag, int16_t value) { PutValue(tag, value); }
    void PutUint16(Tag tag, uint16_t value) { PutValue(tag, value); }
    void PutInt32(Tag tag, int32_t value) { PutValue(tag, value); }
    void PutUint32(Tag tag, uint32_t value) { PutValue(tag, value); }
    void PutInt64(Tag tag, int64_t value) { PutValue(tag, value); }
    void PutUint64(Tag tag, uint64_t value) { PutValue(tag, value); }
    void PutDouble(Tag tag, double value) { PutValue(tag, value); }

    // Writes the staged bytes with one Write; the sink itself is not flushed.
    void Flush();
    // Drops the staged bytes.
    void Reset() { _buffer_size = 0; }
    // Changes the staging capacity (0: no stage); staged bytes are written first.
    void allocBuffer(size_t n);

protected:
    uint8_t* _buffer = nullptr;
    size_t _buffer_size = 0;
    size_t _buffer_alloc_size = 0;

private:
    template <class T>
    void PutValue(Tag tag, T value) { PutRaw(tag, &value, sizeof value); }
    void Stage(const IOVector* pieces, int count);
};

// Keeps the whole stream in its own growable memory until it is read out.
class MemoryTaggedWriter : public TaggedWriter {
public:
    MemoryTaggedWriter() = default;
    ~MemoryTaggedWriter() override;

    void Write(const void* data, unsigned size) override;
    void WriteVector(const IOVector* vector, int vector_len) override;

    size_t Size() const { return _buffer_size + memory_size; }
    bool IsEmpty() const { return Size() == 0; }
    // Drops everything written and keeps the memory for reuse.
    void Reset();
    // Drops everything written and frees the memory.
    void Clear();
    void Allocate(unsigned n) { ReallocDynamicBuffer(n); }
    void ReallocDynamicBuffer(unsigned n);

    // A view of the contents, valid until the next write.
    void GetMemory(MemoryBlock& block);
    void AssignTo(MemoryBuffer& buffer);
    size_t AssignTo(void* dst, size_t max_size);

protected:
    void Append(const void* data, unsigned size)
    {
        if (size > memory_alloc - memory_size)
            Grow(size);
        __builtin_memcpy(memory + memory_size, data, size);
        memory_size += size;
    }
    void Grow(unsigned size);

    uint8_t* memory = nullptr;
    uint32_t memory_size = 0;
    uint32_t memory_alloc = 0;
};

// Appends to a memory buffer it does not own.
class TaggedBufferWriter : public TaggedWriter {
public:
    explicit TaggedBufferWriter(MemoryBuffer& b) : buffer(&b) {}
    ~TaggedBufferWriter() override;

    void Write(const void* data, unsigned size) override;

protected:
    MemoryBuffer* buffer;
};

// Writes to an output stream it does not own, through a 4096-byte stage.
class StreamTaggedWriter : public TaggedWriter {
public:
    explicit StreamTaggedWriter(OutputStream* s);
    ~StreamTaggedWriter() override;

    void Write(const void* data, unsigned size) override;
    void WriteVector(const IOVector* vector, int vector_len) override;
    // Staged bytes go to the old stream before the switch.
    void SetStream(OutputStream* s);

protected:
    OutputStream* stream;
};

} // namespace adt
