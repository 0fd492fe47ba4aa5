#include "adt/adt_tagged_writer.h"

#include "adt/adt_assert.h"
#include "adt/adt_buffer.h"
#include "adt/adt_encoding.h"
#include "adt/adt_stream.h"
#include "adt/adt_string.h"
#include "adt/adt_string_buffer.h"
#include "adt/adt_string_view.h"
#include "adt/adt_unicode_string.h"
#include "adt/adt_vector.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace adt {

TaggedWriter::~TaggedWriter()
{
    std::free(_buffer);
}

void TaggedWriter::WriteVector(const IOVector* vector, int vector_len)
{
    ADT_ASSERT(vector_len>0);
    for (int i = 0; i < vector_len; i++)
        Write(vector[i].data, vector[i].size);
}

void TaggedWriter::PutRaw(Tag tag, const void* data, size_t size)
{
    const size_t dataSize = size;
    ADT_ASSERT(tag!=0 || dataSize==0);
    ADT_ASSERT(tag!=TAG_LONG);
    // Failed checks return where throwing is not allowed; the stream stays readable.
    if ((tag == 0 && dataSize != 0) || tag == TAG_LONG)
        return;
    if (size > TaggedMaxItemSize)
        throw TaggedWriterException("Tag size too long");

    uint8_t header[6];
    IOVector pieces[2];
    if (size <= TaggedMaxShortSize) {
        header[0] = tag;
        header[1] = static_cast<uint8_t>(size);
        pieces[0] = IOVector{2, header};
    } else {
        header[0] = TAG_LONG;
        header[1] = tag;
        const uint32_t n = static_cast<uint32_t>(size);
        header[2] = static_cast<uint8_t>(n);
        header[3] = static_cast<uint8_t>(n >> 8);
        header[4] = static_cast<uint8_t>(n >> 16);
        header[5] = static_cast<uint8_t>(n >> 24);
        pieces[0] = IOVector{6, header};
    }
    pieces[1] = IOVector{static_cast<uint32_t>(size), data};
    Stage(pieces, size > 0 ? 2 : 1);
}

void TaggedWriter::Stage(const IOVector* pieces, int count)
{
    if (_buffer_alloc_size == 0) {
        WriteVector(pieces, count);
        return;
    }
    size_t total = 0;
    for (int i = 0; i < count; i++)
        total += pieces[i].size;
    if (total <= _buffer_alloc_size - _buffer_size) {
        for (int i = 0; i < count; i++) {
            std::memcpy(_buffer + _buffer_size, pieces[i].data, pieces[i].size);
            _buffer_size += pieces[i].size;
        }
        return;
    }
    // Topping up the stage first would copy a large payload for nothing.
    IOVector gather[3];
    int n = 0;
    if (_buffer_size > 0)
        gather[n++] = IOVector{static_cast<uint32_t>(_buffer_size), _buffer};
    for (int i = 0; i < count; i++)
        gather[n++] = pieces[i];
    WriteVector(gather, n);
    _buffer_size = 0;
}

void TaggedWriter::PutSignature()
{
    IOVector piece{sizeof TaggedSignatureItem, TaggedSignatureItem};
    Stage(&piece, 1);
}

void TaggedWriter::Put(Tag tag, const MemoryBuffer& buffer)
{
    PutRaw(tag, buffer.Data(), buffer.Size());
}

void TaggedWriter::Put(Tag tag, MemoryTaggedWriter& nested)
{
    nested.Flush();
    MemoryBlock block;
    nested.GetMemory(block);
    PutRaw(tag, block.data, block.size);
}

void TaggedWriter::Transfer(MemoryTaggedWriter& items)
{
    MemoryBlock block;
    items.GetMemory(block);
    if (block.size > 0)
        Write(block.data, static_cast<unsigned>(block.size));
}

void TaggedWriter::PutAnsiChars(Tag tag, const char* text)
{
    PutRaw(tag, text, text ? std::strlen(text) : 0);
}

void TaggedWriter::PutAnsiCharsIf(Tag tag, const char* text)
{
    if (text && *text)
        PutAnsiChars(tag, text);
}

void TaggedWriter::PutAnsiCharsUtf8(Tag tag, const char* utf8)
{
    LongString ansi;
    Utf8CharsToAnsiLongString(utf8, ansi);
    PutRaw(tag, ansi.c_str(), ansi.Length());
}

void TaggedWriter::PutAnsiCharsUtf8If(Tag tag, const char* utf8)
{
    if (utf8 && *utf8)
        PutAnsiCharsUtf8(tag, utf8);
}

void TaggedWriter::PutAnsiUtf8(Tag tag, const LongString& utf8)
{
    LongString ansi;
    Utf8LongStringToAnsiLongString(utf8, ansi);
    PutRaw(tag, ansi.c_str(), ansi.Length());
}

void TaggedWriter::PutAnsiUtf8(Tag tag, const StringBuffer& utf8)
{
    LongString ansi;
    Utf8StringViewToAnsiLongString(StringView(utf8), ansi);
    PutRaw(tag, ansi.c_str(), ansi.Length());
}

void TaggedWriter::PutUtf8(Tag tag, const LongString& utf8)
{
    LongString wire;
    ConvertToBomUtf8(utf8, wire);
    PutRaw(tag, wire.c_str(), wire.Length());
}

void TaggedWriter::PutUtf8If(Tag tag, const LongString& utf8)
{
    if (utf8.Length() > 0)
        PutUtf8(tag, utf8);
}

void TaggedWriter::PutUtf8If(Tag tag, const LongString& value, const LongString& dflt)
{
    if (!value.Equals(dflt))
        PutUtf8(tag, value);
}

void TaggedWriter::PutUnicode(Tag tag, const UnicodeString& text)
{
    const size_t units = static_cast<size_t>(text.Length());
    if (units >= (size_t(1) << 30))
        throw TaggedWriterException("Tag size too long");
    Vector<unsigned short> utf16;
    UnicodeStringToUtf16(text.c_str(), static_cast<int>(units), utf16);
    PutRaw(tag, utf16.Data(), static_cast<size_t>(utf16.Count()) * 2);
}

void TaggedWriter::PutUnicodeUtf8(Tag tag, const LongString& utf8)
{
    const size_t len = static_cast<size_t>(utf8.Length());
    const size_t units = utf8ToUtf16Units(utf8.c_str(), len);
    TempBuffer utf16;
    utf16.SetSize(units * 2);
    auto* dst = reinterpret_cast<unsigned short*>(utf16.Data());
    const size_t written = utf8ToUtf16Buffer(utf8.c_str(), len, dst, units);
    PutRaw(tag, dst, written * 2);
}

void TaggedWriter::PutUnicodeChars(Tag tag, const wchar_t* text)
{
    // Wide text is 4 bytes per character on this platform: callers convert to
    // UnicodeString and use PutUnicode.
    if constexpr (sizeof(wchar_t) != 2) {
        ADT_ASSERT_TEXT(false, "sizeof(wchar_t) == 2");
        return;
    }
    PutRaw(tag, text, text ? std::wcslen(text) * sizeof(wchar_t) : 0);
}

void TaggedWriter::Flush()
{
    if (_buffer_size == 0)
        return;
    Write(_buffer, static_cast<unsigned>(_buffer_size));
    _buffer_size = 0;
}

void TaggedWriter::allocBuffer(size_t n)
{
    if (n == _buffer_alloc_size)
        return;
    Flush();
    std::free(_buffer);
    _buffer = nullptr;
    _buffer_alloc_size = 0;
    if (n > 0) {
        _buffer = static_cast<uint8_t*>(std::malloc(n));
        if (!_buffer)
            ThrowStorageError();
        _buffer_alloc_size = n;
    }
}

// ---------------------------------------------------------------------------

MemoryTaggedWriter::~MemoryTaggedWriter()
{
    std::free(memory);
}

void MemoryTaggedWriter::Write(const void* data, unsigned size)
{
    if (size > 0)
        Append(data, size);
}

// Each piece is appended as if written alone, without a virtual call per piece.
void MemoryTaggedWriter::WriteVector(const IOVector* vector, int vector_len)
{
    ADT_ASSERT(vector_len>0);
    for (int i = 0; i < vector_len; i++)
        if (vector[i].size > 0)
            Append(vector[i].data, vector[i].size);
}

void MemoryTaggedWriter::Grow(unsigned size)
{
    const uint64_t needed = uint64_t(memory_size) + size;
    if (needed > UINT32_MAX)
        ThrowStorageError();
    const uint64_t grown = uint64_t(memory_size) * 2 + size + 256;
    ReallocDynamicBuffer(static_cast<unsigned>(grown > UINT32_MAX ? UINT32_MAX : grown));
}

void MemoryTaggedWriter::Reset()
{
    TaggedWriter::Reset();
    memory_size = 0;
}

void MemoryTaggedWriter::Clear()
{
    TaggedWriter::Reset();
    std::free(memory);
    memory = nullptr;
    memory_size = 0;
    memory_alloc = 0;
}

void MemoryTaggedWriter::ReallocDynamicBuffer(unsigned n)
{
    if (n <= memory_alloc)
        return;
    auto* grown = static_cast<uint8_t*>(std::realloc(memory, n));
    if (!grown)
        ThrowStorageError();
    memory = grown;
    memory_alloc = n;
}

void MemoryTaggedWriter::GetMemory(MemoryBlock& block)
{
    if (memory_size == 0) {
        block.data = _buffer;
        block.size = _buffer_size;
        return;
    }
    Flush();
    block.data = memory;
    block.size = memory_size;
}

void MemoryTaggedWriter::AssignTo(MemoryBuffer& buffer)
{
    MemoryBlock block;
    GetMemory(block);
    buffer.Assign(block.data, block.size);
}

size_t MemoryTaggedWriter::AssignTo(void* dst, size_t max_size)
{
    MemoryBlock block;
    GetMemory(block);
    ADT_ASSERT(block.size <= max_size);
    if (block.size > max_size)
        return 0;
    if (block.size > 0)
        std::memcpy(dst, block.data, block.size);
    return block.size;
}

// ---------------------------------------------------------------------------

TaggedBufferWriter::~TaggedBufferWriter()
{
    try {
        Flush();
    } catch (const std::exception& e) {
        Exception::writeLog(e);
    }
}

void TaggedBufferWriter::Write(const void* data, unsigned size)
{
    buffer->Append(data, size);
}

// ---------------------------------------------------------------------------

StreamTaggedWriter::StreamTaggedWriter(OutputStream* s) : stream(s)
{
    allocBuffer(4096);
}

StreamTaggedWriter::~StreamTaggedWriter()
{
    if (!stream)
        return;
    // A failing stream cannot be reported from a destructor: callers that
    // must know call Flush themselves.
    try {
        Flush();
    } catch (const std::exception& e) {
        Exception::writeLog(e);
    }
}

void StreamTaggedWriter::Write(const void* data, unsigned size)
{
    ADT_ASSERT(stream);
    if (stream)
        stream->Write(data, size);
}

void StreamTaggedWriter::WriteVector(const IOVector* vector, int vector_len)
{
    ADT_ASSERT(stream);
    if (stream)
        stream->WriteVector(vector, vector_len);
}

void StreamTaggedWriter::SetStream(OutputStream* s)
{
    if (stream)
        Flush();
    stream = s;
}

} // namespace adt
