#include "adt/adt_compress.h"

#include "adt/adt_exception.h"

// zlib only reads next_in.
#define ZLIB_CONST
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace adt {

namespace {

const char* zlibErrorText(int r)
{
    switch (r) {
    case Z_VERSION_ERROR:
        return "zlib wrong version";
    case Z_BUF_ERROR:
        return "zlib buffer error";
    case Z_MEM_ERROR:
        return "zlib out of memory";
    case Z_DATA_ERROR:
        return "zlib data error";
    case Z_STREAM_ERROR:
        return "zlib invalid stream state";
    case Z_ERRNO:
        return "zlib errno";
    default:
        return "Unknown zlib error";
    }
}

[[noreturn]] void throwZlibError(int r)
{
    throw IOException(zlibErrorText(r));
}

// None of our formats uses a preset dictionary, so a stream asking for one
// cannot be ours: it is damaged data. Left alone, inflate would keep
// answering Z_NEED_DICT without making progress.
int checkInflate(int r)
{
    if (r == Z_NEED_DICT)
        r = Z_DATA_ERROR;
    if (r < 0)
        throwZlibError(r);
    return r;
}

z_stream* newStream()
{
    // Zeroed: default allocators, no input yet.
    return new z_stream{};
}

void initInflate(z_stream* zs, int windowBits)
{
    int r = inflateInit2(zs, windowBits);
    if (r != Z_OK) {
        delete zs;
        throwZlibError(r);
    }
}

// Inflates with the sync-flush mode into room bytes at dst, calling zlib again
// while output room and input are left; returns the bytes produced. ended is
// set at the end of the compressed stream.
unsigned inflateAvailable(z_stream* zs, uint8_t* dst, unsigned room, bool& ended)
{
    zs->next_out = dst;
    zs->avail_out = room;
    do {
        if (checkInflate(inflate(zs, Z_SYNC_FLUSH)) == Z_STREAM_END) {
            ended = true;
            break;
        }
    } while (zs->avail_out != 0 && zs->avail_in != 0);
    unsigned produced = room - zs->avail_out;
    // Returning nothing would read as the end: the input ran out before the
    // stream's end (in its last bytes, or on the call after the last output).
    if (produced == 0 && !ended)
        throwZlibError(Z_BUF_ERROR);
    return produced;
}

} // namespace

int zlibLevel(CompressionLevel level)
{
    switch (level) {
    case NoCompression:
        return Z_NO_COMPRESSION;
    case FastCompression:
        return Z_BEST_SPEED;
    case BestCompression:
        return Z_BEST_COMPRESSION;
    default:
        return Z_DEFAULT_COMPRESSION;
    }
}

int zlibWindowBits(CompressionMethod method)
{
    switch (method) {
    case RawDeflate:
        return -MAX_WBITS;
    case GzipFormat:
        return MAX_WBITS + 16;
    default:
        return MAX_WBITS;
    }
}

bool isMemoryLikeGZipCompression(const void* data, size_t size)
{
    const auto* p = static_cast<const uint8_t*>(data);
    return size >= 2 && p[0] == 0x1F && p[1] == 0x8B;
}

// ---------------------------------------------------------------------------

CompressionStream::CompressionStream(OutputStream& out, CompressionMethod method)
    : CompressionStream(out, DefaultCompression, method)
{
}

CompressionStream::CompressionStream(OutputStream& out, CompressionLevel level, CompressionMethod method)
    : output(&out), zlibStream(newStream())
{
    if (deflateInit2(zlibStream, zlibLevel(level), Z_DEFLATED, zlibWindowBits(method), 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        delete zlibStream;
        throw Exception("Couldn't initialize deflation");
    }
    chunk.SetSize(ChunkSize);
}

CompressionStream::~CompressionStream()
{
    deflateEnd(zlibStream);
    delete zlibStream;
}

void CompressionStream::Write(const void* data, unsigned n)
{
    if (n == 0)
        return;
    zlibStream->next_in = static_cast<const Bytef*>(data);
    zlibStream->avail_in = n;
    deflateStep(Z_NO_FLUSH);
}

void CompressionStream::Flush()
{
    zlibStream->next_in = nullptr;
    zlibStream->avail_in = 0;
    deflateStep(Z_FINISH);
    output->Flush();
}

void CompressionStream::deflateStep(int mode)
{
    for (;;) {
        zlibStream->next_out = chunk.Data();
        zlibStream->avail_out = ChunkSize;
        int r = deflate(zlibStream, mode);
        if (r == Z_MEM_ERROR)
            ThrowStorageError();
        ADT_ASSERT_TEXT(r != Z_STREAM_ERROR, "r != Z_STREAM_ERROR");
        // Z_BUF_ERROR only says that a call had nothing to do: it follows a
        // call that filled the chunk exactly with nothing left inside zlib.
        ADT_ASSERT_TEXT(r == Z_OK || r == Z_STREAM_END || r == Z_BUF_ERROR, "r == Z_OK || r == Z_STREAM_END");
        unsigned produced = ChunkSize - zlibStream->avail_out;
        if (produced != 0)
            output->Write(chunk.Data(), produced);
        // A full chunk may mean zlib holds more; finishing goes on to the trailer.
        bool more = mode == Z_FINISH ? r != Z_STREAM_END : zlibStream->avail_out == 0;
        if (!more || r == Z_BUF_ERROR)
            break;
    }
}

// ---------------------------------------------------------------------------

CompressionMemoryStream::CompressionMemoryStream(MemoryBuffer& b)
    : CompressionMemoryStream(b, MAX_WBITS)
{
}

CompressionMemoryStream::CompressionMemoryStream(MemoryBuffer& b, bool raw)
    : CompressionMemoryStream(b, raw ? -MAX_WBITS : MAX_WBITS)
{
}

CompressionMemoryStream::CompressionMemoryStream(MemoryBuffer& b, int windowBits)
    : input(&b), zlibStream(nullptr)
{
    // zlib counts its input in 32 bits.
    if (b.Size() > std::numeric_limits<uInt>::max())
        throw Exception("CompressionMemoryStream: too big memory buffer");
    zlibStream = newStream();
    initInflate(zlibStream, windowBits);
    zlibStream->next_in = input->Data();
    zlibStream->avail_in = static_cast<uInt>(input->Size());
    ended = input->Size() == 0;
}

CompressionMemoryStream::~CompressionMemoryStream()
{
    inflateEnd(zlibStream);
    delete zlibStream;
}

unsigned CompressionMemoryStream::Read(void* buf, unsigned len)
{
    if (ended || len == 0)
        return 0;
    return inflateAvailable(zlibStream, static_cast<uint8_t*>(buf), len, ended);
}

// ---------------------------------------------------------------------------

CompressionInputStream::CompressionInputStream(InputStream& src, CompressionMethod method)
    : source(&src), zlibStream(newStream()), lastResult(Z_OK)
{
    initInflate(zlibStream, zlibWindowBits(method));
}

CompressionInputStream::~CompressionInputStream()
{
    inflateEnd(zlibStream);
    delete zlibStream;
}

unsigned CompressionInputStream::Read(void* buf, unsigned n)
{
    if (n == 0)
        return 0;
    auto* dst = static_cast<uint8_t*>(buf);
    unsigned copied = takePending(dst, n);
    while (copied < n && lastResult != Z_STREAM_END) {
        if (zlibStream->avail_in == 0 && !refill())
            break;
        unsigned want = n - copied;
        if (want >= ChunkSize) {
            // Large reads are inflated straight into the caller's memory.
            inflateInto(dst + copied, want);
            copied += want - zlibStream->avail_out;
        } else {
            if (outChunk.Size() < ChunkSize)
                outChunk.SetSize(ChunkSize);
            inflateInto(outChunk.Data(), ChunkSize);
            pendingPos = 0;
            pendingEnd = ChunkSize - zlibStream->avail_out;
            copied += takePending(dst + copied, want);
        }
    }
    return copied;
}

unsigned CompressionInputStream::takePending(uint8_t* dst, unsigned n)
{
    unsigned k = std::min(n, pendingEnd - pendingPos);
    if (k != 0) {
        std::memcpy(dst, outChunk.Data() + pendingPos, k);
        pendingPos += k;
    }
    return k;
}

// Reads the next input chunk; false when the source has ended before a single
// compressed byte (an empty stream). A source that ends inside the compressed
// stream has lost data.
bool CompressionInputStream::refill()
{
    if (inChunk.Size() < ChunkSize)
        inChunk.SetSize(ChunkSize);
    unsigned got = source->Read(inChunk.Data(), ChunkSize);
    if (got == 0) {
        if (zlibStream->total_in == 0)
            return false;
        throwZlibError(Z_BUF_ERROR);
    }
    zlibStream->next_in = inChunk.Data();
    zlibStream->avail_in = got;
    return true;
}

void CompressionInputStream::inflateInto(uint8_t* dst, unsigned room)
{
    zlibStream->next_out = dst;
    zlibStream->avail_out = room;
    // Stops when the output is full, the input chunk is used up or the
    // compressed stream ends; what is left of the input waits for the next Read.
    do {
        lastResult = checkInflate(inflate(zlibStream, Z_NO_FLUSH));
    } while (lastResult != Z_STREAM_END && zlibStream->avail_out != 0 && zlibStream->avail_in != 0);
}

// ---------------------------------------------------------------------------

CompressedMemoryTaggedWriter::CompressedMemoryTaggedWriter()
{
    allocBuffer(StageSize);
}

CompressedMemoryTaggedWriter::~CompressedMemoryTaggedWriter()
{
    if (active)
        deflateEnd(zlibStream);
    delete zlibStream;
    std::free(compressedBuffer);
}

void CompressedMemoryTaggedWriter::activate()
{
    if (zlibStream == nullptr)
        zlibStream = newStream();
    int r = deflateInit2(zlibStream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    if (r != Z_OK)
        throwZlibError(r);
    active = true;
    if (compressedBufferCapacity < MinOutput)
        ReallocBuffer(MinOutput);
    zlibStream->next_out = compressedBuffer;
    zlibStream->avail_out = compressedBufferCapacity;
}

void CompressedMemoryTaggedWriter::growOutput()
{
    uint64_t produced = compressedBufferCapacity - zlibStream->avail_out;
    uint64_t capacity = 2 * uint64_t(compressedBufferCapacity) + MinOutput;
    // Nothing larger could be written as an item anyway.
    if (capacity > TaggedMaxItemSize) {
        if (compressedBufferCapacity >= TaggedMaxItemSize)
            throw TaggedWriterException("Tag size too long");
        capacity = TaggedMaxItemSize;
    }
    ReallocBuffer(static_cast<unsigned>(capacity));
    zlibStream->next_out = compressedBuffer + produced;
    zlibStream->avail_out = static_cast<uInt>(compressedBufferCapacity - produced);
}

int CompressedMemoryTaggedWriter::deflateStep(int mode)
{
    if (zlibStream->avail_out == 0)
        growOutput();
    int r = deflate(zlibStream, mode);
    if (r < 0)
        throwZlibError(r);
    return r;
}

void CompressedMemoryTaggedWriter::Write(const void* data, unsigned n)
{
    if (n == 0)
        return;
    if (!active)
        activate();
    ADT_ASSERT_TEXT(zlibStream->avail_in == 0, "zlibStream.avail_in == 0");
    zlibStream->next_in = static_cast<const Bytef*>(data);
    zlibStream->avail_in = n;
    while (zlibStream->avail_in != 0)
        deflateStep(Z_NO_FLUSH);
}

void CompressedMemoryTaggedWriter::Finish()
{
    Flush();
    if (!active)
        return;
    while (deflateStep(Z_FINISH) != Z_STREAM_END) {
    }
    ADT_ASSERT_TEXT(compressedBufferCapacity >= zlibStream->avail_out, "compressedBufferSize>=zlibStream.avail_out");
    compressedBufferSize = compressedBufferCapacity - zlibStream->avail_out;
    deflateEnd(zlibStream);
    active = false;
}

void CompressedMemoryTaggedWriter::WriteAsTag(Tag t, TaggedWriter& w)
{
    Finish();
    w.PutRaw(t, compressedBuffer, compressedBufferSize);
}

void CompressedMemoryTaggedWriter::FreeBuffer()
{
    ADT_ASSERT(!active);
    std::free(compressedBuffer);
    compressedBuffer = nullptr;
    compressedBufferSize = 0;
    compressedBufferCapacity = 0;
}

void CompressedMemoryTaggedWriter::Allocate(unsigned n)
{
    if (active || compressedBufferCapacity >= n)
        return;
    void* p = std::malloc(n);
    if (p == nullptr)
        ThrowStorageError();
    std::free(compressedBuffer);
    compressedBuffer = static_cast<uint8_t*>(p);
    compressedBufferCapacity = n;
    compressedBufferSize = 0;
}

void CompressedMemoryTaggedWriter::ReallocBuffer(unsigned n)
{
    if (compressedBufferCapacity >= n)
        return;
    void* p = std::realloc(compressedBuffer, n);
    if (p == nullptr)
        ThrowStorageError();
    compressedBuffer = static_cast<uint8_t*>(p);
    compressedBufferCapacity = n;
}

// ---------------------------------------------------------------------------

CompressedMemoryTaggedReader::CompressedMemoryTaggedReader()
    : zlibStream(newStream())
{
    initInflate(zlibStream, MAX_WBITS);
}

CompressedMemoryTaggedReader::~CompressedMemoryTaggedReader()
{
    inflateEnd(zlibStream);
    delete zlibStream;
    std::free(compressedBuffer);
}

void CompressedMemoryTaggedReader::ReadAsTag(Tag t, TaggedReader& r)
{
    // The item is read whole before the buffer is sized: its header only
    // claims a size.
    MemoryBuffer bytes;
    r.Get(t, bytes);
    uint8_t* dst = AllocBuffer(static_cast<unsigned>(bytes.Size()));
    if (!bytes.IsEmpty())
        std::memcpy(dst, bytes.Data(), bytes.Size());
}

void CompressedMemoryTaggedReader::FreeBuffer()
{
    std::free(compressedBuffer);
    compressedBuffer = nullptr;
    compressedBufferSize = 0;
    zlibStream->next_in = nullptr;
    zlibStream->avail_in = 0;
    ended = true;
}

uint8_t* CompressedMemoryTaggedReader::AllocBuffer(unsigned n)
{
    ADT_ASSERT_TEXT(compressedBuffer == nullptr, "compressedBuffer==0");
    if (compressedBuffer != nullptr)
        FreeBuffer();
    // One byte at least, so that an empty item still has storage to point at.
    void* p = std::malloc(std::max(n, 1u));
    if (p == nullptr)
        ThrowStorageError();
    compressedBuffer = static_cast<uint8_t*>(p);
    compressedBufferSize = n;
    // The caller fills the buffer before anything is read from it.
    Reset();
    if (used) {
        inflateReset(zlibStream);
        used = false;
    }
    zlibStream->next_in = compressedBuffer;
    zlibStream->avail_in = n;
    ended = n == 0;
    return compressedBuffer;
}

unsigned CompressedMemoryTaggedReader::inflateInto(uint8_t* dst, unsigned room)
{
    if (ended || room == 0)
        return 0;
    used = true;
    return inflateAvailable(zlibStream, dst, room, ended);
}

unsigned CompressedMemoryTaggedReader::Read(void* buf, unsigned len)
{
    return inflateInto(static_cast<uint8_t*>(buf), len);
}

void CompressedMemoryTaggedReader::NextInput()
{
    next_input = block;
    input_size = inflateInto(block, BlockSize);
}

} // namespace adt
