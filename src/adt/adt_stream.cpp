#include "adt/adt_stream.h"

#include "adt/adt_buffer.h"
#include "adt/adt_exception.h"

#include <cstring>

namespace adt {

unsigned InputStream::Available()
{
    return 0;
}

void InputStream::Skip(unsigned len)
{
    uint8_t scratch[1024];
    while (len > 0) {
        unsigned piece = len < sizeof scratch ? len : sizeof scratch;
        unsigned got = Read(scratch, piece);
        if (got == 0)
            break;
        len -= got < len ? got : len;
    }
}

void OutputStream::WriteVector(const IOVector* v, int count)
{
    if (count <= 0) {
        ADT_ASSERT_TEXT(false, "vector_len>0");
        return;
    }
    for (int i = 0; i < count; ++i)
        Write(v[i].data, v[i].size);
}

void OutputStream::Flush()
{
}

MemoryOutputStream::~MemoryOutputStream()
{
    OutputStream::Flush();
}

void MemoryOutputStream::Write(const void* buf, unsigned len)
{
    buffer->Append(buf, len);
}

SeekableMemoryOutputStream::SeekableMemoryOutputStream(MemoryBuffer& b)
    : MemoryOutputStream(b), _pos(b.Size())
{
}

void SeekableMemoryOutputStream::Seek(size_t pos)
{
    if (pos > buffer->Size())
        throw Exception("The memory pointer cannot be set after the end of the file.");
    _pos = pos;
}

void SeekableMemoryOutputStream::Write(const void* buf, unsigned len)
{
    if (_pos == buffer->Size()) {
        buffer->Append(buf, len);
        _pos += len;
        return;
    }
    // The buffer may have been shrunk behind the stream's back.
    if (_pos > buffer->Size()) {
        ADT_ASSERT_TEXT(false, "_pos < Size()");
        return;
    }
    if (len >= 2000000000u) {
        ADT_ASSERT_TEXT(false, "buf_size<2000000000");
        return;
    }
    if (_pos + len > buffer->Size())
        buffer->SetSize(_pos + len);
    if (len)
        std::memcpy(buffer->Data() + _pos, buf, len);
    _pos += len;
}

unsigned SeekableMemoryInputStream::Read(void* buf, unsigned len)
{
    size_t size = buffer->Size();
    if (pos >= size)
        return 0;
    size_t rest = size - pos;
    unsigned count = rest < len ? static_cast<unsigned>(rest) : len;
    if (count)
        std::memcpy(buf, buffer->Data() + pos, count);
    pos += count;
    return count;
}

size_t SeekableMemoryInputStream::Size()
{
    return buffer->Size();
}

void SeekableMemoryInputStream::SeekToEnd()
{
    pos = buffer->Size();
}

} // namespace adt
