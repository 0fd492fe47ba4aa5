// Byte stream interfaces, implemented by every producer and consumer of
// bytes, and the streams over memory buffers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace adt {

class MemoryBuffer;

// One piece of a gather write.
struct IOVector {
    uint32_t size;
    const void* data;
};

class InputStream {
public:
    virtual ~InputStream() = default;

    // The number of bytes placed in buf; 0 means no more data comes.
    virtual unsigned Read(void* buf, unsigned len) = 0;
    // Bytes readable without waiting.
    virtual unsigned Available();
    // Reads and discards up to len bytes; stops early at the end of the stream.
    virtual void Skip(unsigned len);
};

class OutputStream {
public:
    virtual ~OutputStream() = default;

    // Writes all len bytes or throws.
    virtual void Write(const void* buf, unsigned len) = 0;
    // Streams that can gather (sockets) send the pieces at once.
    virtual void WriteVector(const IOVector* v, int count);
    virtual void Flush();
};

class SeekableInputStream : public InputStream {
public:
    virtual size_t Size() = 0;
    virtual void Seek(size_t pos) = 0;
    virtual void SeekToEnd() = 0;

    size_t SizeS() { return Size(); }
};

class SeekableOutputStream : public OutputStream {
public:
    virtual size_t Size() = 0;
    virtual void Seek(size_t pos) = 0;
};

// Appends everything written to a buffer it does not own.
class MemoryOutputStream : public OutputStream {
public:
    explicit MemoryOutputStream(MemoryBuffer& b) : buffer(&b) {}
    ~MemoryOutputStream() override;

    void Write(const void* buf, unsigned len) override;

protected:
    MemoryBuffer* buffer;
};

// Writes at a position: appends at the end, overwrites before it.
class SeekableMemoryOutputStream : public MemoryOutputStream {
public:
    explicit SeekableMemoryOutputStream(MemoryBuffer& b);

    void Write(const void* buf, unsigned len) override;
    // A position past the end of the buffer throws and leaves the position as it was.
    void Seek(size_t pos);
    size_t Position() const { return _pos; }

private:
    size_t _pos;
};

// Reads a buffer it does not own, from position 0.
class SeekableMemoryInputStream : public SeekableInputStream {
public:
    explicit SeekableMemoryInputStream(const MemoryBuffer& b) : buffer(&b) {}

    unsigned Read(void* buf, unsigned len) override;
    size_t Size() override;
    // Not checked: a position beyond the end just reads nothing.
    void Seek(size_t p) override { pos = p; }
    void SeekToEnd() override;
    size_t Position() const { return pos; }

private:
    const MemoryBuffer* buffer;
    size_t pos = 0;
};

} // namespace adt
