// Readers of tagged streams: the abstract reader with its getters, and its
// sources (an own copy of a nested payload, bytes in memory, an input stream).
//
// Records are read in a loop over NextTag that dispatches on the tag; an item
// left unread is skipped by the next NextTag, so a reader passes over tags it
// does not know and records can gain fields. Fixed-order records may also be
// read by getters alone: every getter reads the next header when none is ready.
#pragma once

#include "adt/adt_tagged.h"

#include <cstddef>
#include <cstdint>

namespace adt {

class LongString;
class UnicodeString;
class MemoryBuffer;
class InputStream;
class TaggedWriter;
class MemoryTaggedReader;

class TaggedReader {
public:
    TaggedReader(const TaggedReader&) = delete;
    TaggedReader& operator=(const TaggedReader&) = delete;
    virtual ~TaggedReader();

    // Bytes beyond the current block, straight from the source; 0 when none are left.
    virtual unsigned Read(void* buf, unsigned len) = 0;
    // Makes the source's next block current; an empty block when nothing is left.
    virtual void NextInput() = 0;

    // The next item's tag (0 at the end), skipping what is left of the current one.
    Tag NextTag();
    // The current item's tag and size; read the next header when none is ready.
    Tag CurrentTag();
    unsigned CurrentTagSize();
    // Makes the next NextTag return the current item again, payload unread.
    void TagBack();

    // Exact getters: the payload must be exactly size bytes.
    void GetRaw(void* data, unsigned size);
    void GetRaw(Tag expected, void* data, unsigned size);
    // Tolerant getters: a shorter payload is zero-filled, a longer one cut.
    void GetEx(void* data, unsigned max);
    void GetEx(Tag expected, void* data, unsigned max);
    // An empty payload gives dflt.
    void GetBool(bool& out, bool dflt);
    void GetBool(Tag expected, bool& out, bool dflt);

    // Typed values; each form with a tag checks it first.
    int8_t GetInt8() { return GetValue<int8_t>(); }
    uint8_t GetUint8() { return GetValue<uint8_t>(); }
    int16_t GetInt16() { return GetValue<int16_t>(); }
    uint16_t GetUint16() { return GetValue<uint16_t>(); }
    int32_t GetInt32() { return GetValue<int32_t>(); }
    uint32_t GetUint32() { return GetValue<uint32_t>(); }
    int64_t GetInt64() { return GetValue<int64_t>(); }
    uint64_t GetUint64() { return GetValue<uint64_t>(); }
    double GetDouble() { return GetValue<double>(); }
    void GetInt8(Tag expected, int8_t& out) { GetRaw(expected, &out, sizeof out); }
    void GetUint8(Tag expected, uint8_t& out) { GetRaw(expected, &out, sizeof out); }
    void GetInt16(Tag expected, int16_t& out) { GetRaw(expected, &out, sizeof out); }
    void GetUint16(Tag expected, uint16_t& out) { GetRaw(expected, &out, sizeof out); }
    void GetInt32(Tag expected, int32_t& out) { GetRaw(expected, &out, sizeof out); }
    void GetUint32(Tag expected, uint32_t& out) { GetRaw(expected, &out, sizeof out); }
    void GetInt64(Tag expected, int64_t& out) { GetRaw(expected, &out, sizeof out); }
    void GetUint64(Tag expected, uint64_t& out) { GetRaw(expected, &out, sizeof out); }
    void GetDouble(Tag expected, double& out) { GetRaw(expected, &out, sizeof out); }

    // The payload bytes unchanged.
    void GetAnsi(LongString& out);
    LongString GetAnsi();
    void GetAnsi(Tag expected, LongString& out);
    // At most max_size - 1 bytes and a zero byte; the rest is skipped.
    void GetAnsiChars(char* str, unsigned max_size);
    void GetAnsiChars(Tag expected, char* str, unsigned max_size);
    // Wire text to UTF-8.
    void GetUtf8(LongString& out);
    void GetUtf8(Tag expected, LongString& out);
    // UTF-16 payloads; an odd size is refused before the tag is checked.
    void GetUnicodeAsUtf8(LongString& out);
    void GetUnicodeAsUtf8(Tag expected, LongString& out);
    void GetUnicode(UnicodeString& out);

    void Get(MemoryBuffer& out);
    void Get(Tag expected, MemoryBuffer& out);
    // Loads the payload as a nested stream.
    void Get(MemoryTaggedReader& nested);
    void Get(Tag expected, MemoryTaggedReader& nested);
    // Hands the current item (the next header read if none is ready) to the object.
    void Get(TaggedReadable& object);
    // Hands over with the given tag, reading nothing first.
    void Get(Tag tag, TaggedReadable& object);

    // Copies the current item to the writer, which writes the header by its own rule.
    void TransferTag(TaggedWriter& writer);
    void GetSignature();

    // Forgets the current block and the item state.
    void Reset();
    // Skips n bytes of the source, below the item level: the item state is not changed.
    void SkipBytes(unsigned n);

    static bool ContainsSignature(const void* data, unsigned size);
    static bool ContainsTag(Tag tag, const void* data, unsigned size);
    static bool ContainsEmptyTag(Tag tag, const void* data, unsigned size);

protected:
    TaggedReader() = default;

    const uint8_t* next_input = nullptr;
    uint64_t input_size = 0;
    Tag tag = 0;
    uint32_t tag_size = 0;
    bool tag_ready = false;
    bool tag_back = false;

private:
    template <class T>
    T GetValue()
    {
        T value;
        GetRaw(&value, sizeof value);
        return value;
    }

    void EnsureHeader()
    {
        if (!tag_ready)
            ReadHeader();
    }
    void ReadHeader();
    void ReadBytes(void* buffer, size_t buffer_size);
    void Consumed() { tag_ready = tag_back = false; }
    void CheckTag(Tag expected);
    void CheckSize(uint32_t expected);
    void CheckStringSize();
    // Reads the payload into storage that grow(n) makes n bytes long and returns.
    template <class Grow>
    void ReadPayloadGrowing(Grow grow);
    void ReadPayload(LongString& out);
    void ReadUtf16AsUtf8(LongString& out);
};

// Reads its own copy of one payload, normally a nested stream loaded by an
// outer reader's Get. Up to 4096 bytes live inline; a heap buffer is kept and
// reused while it is large enough.
class MemoryTaggedReader : public TaggedReader {
public:
    static constexpr unsigned InlineSize = 4096;

    MemoryTaggedReader() = default;
    ~MemoryTaggedReader() override;

    unsigned Read(void* buf, unsigned len) override;
    void NextInput() override;

    // Frees the heap buffer and forgets the contents.
    void Clear();
    // Storage for n bytes of new contents, for the caller to fill; the reader
    // then starts at their first item.
    uint8_t* AllocBuffer(unsigned n);
    // Reads again from the first item.
    void Rewind();

protected:
    uint8_t inline_buffer[InlineSize];
    uint32_t content_size = 0;
    uint8_t* heap_buffer = nullptr;
    uint32_t heap_size = 0;
    uint32_t read_pos = 0;
    uint32_t loaded_size = 0;

private:
    friend class TaggedReader;
    uint8_t* Storage();
    // Prepares for n bytes of new contents, freeing a heap buffer too small for them.
    void BeginLoad(uint32_t n);
    // Storage for the first n bytes of the contents being loaded; a new heap
    // buffer grows towards the full size, keeping the bytes already loaded.
    uint8_t* LoadStorage(uint32_t n);
    void Forget();
};

// Reads bytes in memory that it does not own; they must outlive the reading.
class TaggedBufferReader : public TaggedReader {
public:
    TaggedBufferReader() = default;
    TaggedBufferReader(const void* data, size_t size) : input(static_cast<const uint8_t*>(data)), input_left(size) {}
    explicit TaggedBufferReader(const MemoryBuffer& b);

    unsigned Read(void* buf, unsigned len) override;
    void NextInput() override;

    void SetBuffer(const MemoryBuffer& b);
    void SetBuffer(const void* data, size_t size);

protected:
    const uint8_t* input = nullptr;
    size_t input_left = 0;
};

// Reads an input stream it does not own, block by block; large payloads are
// read from the stream straight into the caller's memory.
class StreamTaggedReader : public TaggedReader {
public:
    static constexpr unsigned BlockSize = 4096;

    explicit StreamTaggedReader(InputStream* s) : stream(s) {}

    unsigned Read(void* buf, unsigned len) override;
    void NextInput() override;

    void SetStream(InputStream* s);
    bool HasNextData();

protected:
    InputStream* stream;
    uint8_t block[BlockSize];
};

} // namespace adt
