// zlib behind the byte streams and the tagged streams: a deflating output
// stream, inflating input streams over a memory buffer or another stream, and
// a tagged writer and reader whose whole stream is one compressed item.
//
// The compressed bytes are exactly what zlib produces for the chosen format;
// any framing of a compressed payload belongs to the caller.
#pragma once

#include "adt/adt_buffer.h"
#include "adt/adt_stream.h"
#include "adt/adt_tagged_reader.h"
#include "adt/adt_tagged_writer.h"

#include <cstddef>
#include <cstdint>

// zlib's stream state; only the implementation needs its layout.
struct z_stream_s;

namespace adt {

// Values stored by callers as plain ints; anything unknown means zlib's default.
enum CompressionLevel : int {
    NoCompression = 0,
    FastCompression = 1,
    DefaultCompression = 2,
    BestCompression = 3,
};

// Anything unknown means the zlib format.
enum CompressionMethod : int {
    RawDeflate = 0,
    ZlibFormat = 1,
    GzipFormat = 2,
};

// The level and window bits handed to zlib.
int zlibLevel(CompressionLevel level);
int zlibWindowBits(CompressionMethod method);

// True for data that starts with the gzip magic 1F 8B.
bool isMemoryLikeGZipCompression(const void* data, size_t size);

// Deflates everything written into another stream, a 16384-byte chunk at a
// time. Flush finishes the compressed stream; nothing may be written after it.
// The destructor does not finish it.
class CompressionStream : public OutputStream {
public:
    static constexpr unsigned ChunkSize = 16384;

    CompressionStream(OutputStream& out, CompressionMethod method);
    CompressionStream(OutputStream& out, CompressionLevel level, CompressionMethod method);
    CompressionStream(const CompressionStream&) = delete;
    CompressionStream& operator=(const CompressionStream&) = delete;
    ~CompressionStream() override;

    void Write(const void* data, unsigned n) override;
    // Writes the rest of the compressed stream and its trailer, then flushes the target.
    void Flush() override;

private:
    void deflateStep(int mode);

    OutputStream* output;
    MemoryBuffer chunk;
    z_stream_s* zlibStream;
};

// Inflates compressed bytes held in a buffer straight into the reader's memory.
// The buffer must stay alive and unchanged while it is read. Damaged data
// throws IOException; data cut short throws "zlib buffer error" once the
// bytes that could be inflated have been read.
class CompressionMemoryStream : public InputStream {
public:
    // zlib format.
    explicit CompressionMemoryStream(MemoryBuffer& b);
    CompressionMemoryStream(MemoryBuffer& b, bool raw);
    // Passed to zlib as given: 31 reads gzip.
    CompressionMemoryStream(MemoryBuffer& b, int windowBits);
    CompressionMemoryStream(const CompressionMemoryStream&) = delete;
    CompressionMemoryStream& operator=(const CompressionMemoryStream&) = delete;
    ~CompressionMemoryStream() override;

    // 0 once the end of the compressed stream has been reached.
    unsigned Read(void* buf, unsigned len) override;

private:
    MemoryBuffer* input;
    z_stream_s* zlibStream;
    bool ended = false;
};

// Inflates another input stream. The end of the compressed stream ends the
// data; damaged data, a source that ends inside the compressed stream and
// zlib's own failures throw IOException.
class CompressionInputStream : public InputStream {
public:
    static constexpr unsigned ChunkSize = 262144;

    CompressionInputStream(InputStream& src, CompressionMethod method);
    CompressionInputStream(const CompressionInputStream&) = delete;
    CompressionInputStream& operator=(const CompressionInputStream&) = delete;
    ~CompressionInputStream() override;

    unsigned Read(void* buf, unsigned n) override;

private:
    unsigned takePending(uint8_t* dst, unsigned n);
    bool refill();
    void inflateInto(uint8_t* dst, unsigned room);

    InputStream* source;
    MemoryBuffer inChunk;
    // Inflated bytes not yet returned are outChunk[pendingPos, pendingEnd).
    MemoryBuffer outChunk;
    unsigned pendingPos = 0;
    unsigned pendingEnd = 0;
    z_stream_s* zlibStream;
    int lastResult;
};

// A tagged writer whose items are deflated (zlib format, default level) into
// its own growing memory. Finish completes the compressed stream; WriteAsTag
// then writes it as one item of another writer.
class CompressedMemoryTaggedWriter : public TaggedWriter, public TaggedWritable {
public:
    static constexpr unsigned StageSize = 4096;
    static constexpr unsigned MinOutput = 16384;

    CompressedMemoryTaggedWriter();
    ~CompressedMemoryTaggedWriter() override;

    // The sink: deflates the staged bytes.
    void Write(const void* data, unsigned n) override;
    // Finish, then the compressed bytes as one item of w.
    void WriteAsTag(Tag t, TaggedWriter& w) override;

    // Writes the stage and completes the compressed stream. Without any item
    // written nothing is compressed and the compressed size stays as it was.
    void Finish();
    void FreeBuffer();
    // Replaces the output memory by n bytes when idle and it is smaller.
    void Allocate(unsigned n);
    // Grows the output memory to n bytes, keeping what it holds.
    void ReallocBuffer(unsigned n);

    const uint8_t* CompressedData() const { return compressedBuffer; }
    uint32_t CompressedSize() const { return compressedBufferSize; }

private:
    void activate();
    void growOutput();
    int deflateStep(int mode);

    uint8_t* compressedBuffer = nullptr;
    // The compressed size once finished.
    uint32_t compressedBufferSize = 0;
    uint32_t compressedBufferCapacity = 0;
    z_stream_s* zlibStream = nullptr;
    bool active = false;
};

// Reads the tagged stream held compressed in one item of another reader.
// Used once per item: FreeBuffer before it takes the next one.
class CompressedMemoryTaggedReader : public TaggedReader, public TaggedReadable {
public:
    static constexpr unsigned BlockSize = 8192;

    CompressedMemoryTaggedReader();
    ~CompressedMemoryTaggedReader() override;

    unsigned Read(void* buf, unsigned len) override;
    void NextInput() override;
    // Takes the current item of r, which must carry the tag t, as the compressed input.
    void ReadAsTag(Tag t, TaggedReader& r) override;

    void FreeBuffer();
    // Storage for n compressed bytes, which the caller fills before reading;
    // the previous ones must have been freed.
    uint8_t* AllocBuffer(unsigned n);

private:
    unsigned inflateInto(uint8_t* dst, unsigned room);

    uint8_t block[BlockSize];
    z_stream_s* zlibStream;
    uint8_t* compressedBuffer = nullptr;
    uint32_t compressedBufferSize = 0;
    bool used = false;
    bool ended = true;
};

} // namespace adt
