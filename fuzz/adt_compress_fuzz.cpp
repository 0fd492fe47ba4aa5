// Inflates arbitrary bytes three ways: from a memory buffer, from a stream
// that trickles a few bytes per read, and as the compressed item of a tagged
// stream. The first byte chooses the format and the piece sizes. zlib errors
// (IOException) are the expected answer to bad bytes; the memory and stream
// inflaters must agree on what good bytes hold. Anything else (an assertion,
// a sanitizer report, a hang) is a finding.

#include "adt/adt_buffer.h"
#include "adt/adt_compress.h"
#include "adt/adt_exception.h"
#include "adt/adt_stream.h"
#include "adt/adt_tagged_reader.h"
#include "adt/adt_tagged_writer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Output beyond this is not looked at: a few KiB of input may inflate 1000-fold.
constexpr size_t MaxOutput = 8 << 20;

class TricklingStream : public adt::InputStream {
public:
    TricklingStream(const uint8_t* data, size_t size, unsigned piece) : _data(data), _left(size), _piece(piece) {}

    unsigned Read(void* buf, unsigned len) override
    {
        const size_t n = std::min<size_t>(std::min<size_t>(len, _piece), _left);
        if (n > 0)
            std::memcpy(buf, _data, n);
        _data += n;
        _left -= n;
        return static_cast<unsigned>(n);
    }

private:
    const uint8_t* _data;
    size_t _left;
    unsigned _piece;
};

// The inflated bytes, and whether the stream ended without an error.
struct Result {
    std::vector<uint8_t> bytes;
    bool ok = false;
};

Result drain(adt::InputStream& in, unsigned piece)
{
    Result r;
    std::vector<uint8_t> buf(piece);
    try {
        while (r.bytes.size() < MaxOutput) {
            unsigned got = in.Read(buf.data(), piece);
            if (got > piece)
                std::abort();
            if (got == 0) {
                r.ok = true;
                break;
            }
            r.bytes.insert(r.bytes.end(), buf.begin(), buf.begin() + got);
        }
    } catch (const adt::IOException&) {
    }
    return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t control = data[0];
    const auto method = static_cast<adt::CompressionMethod>(control % 3);
    const unsigned readPiece = 1u + (control >> 2) % 5 * 997u;
    const unsigned sourcePiece = 1u + (control >> 5);
    const uint8_t* z = data + 1;
    const size_t zSize = size - 1;

    adt::MemoryBuffer buffer;
    buffer.Assign(z, zSize);
    Result fromMemory;
    {
        adt::CompressionMemoryStream in(buffer, adt::zlibWindowBits(method));
        fromMemory = drain(in, readPiece);
    }
    Result fromStream;
    {
        TricklingStream source(z, zSize, sourcePiece);
        adt::CompressionInputStream in(source, method);
        fromStream = drain(in, readPiece);
    }
    if (fromMemory.bytes.size() < MaxOutput && fromStream.bytes.size() < MaxOutput) {
        if (fromMemory.ok != fromStream.ok)
            std::abort();
        if (fromMemory.ok && fromMemory.bytes != fromStream.bytes)
            std::abort();
    }

    if (method == adt::ZlibFormat) {
        adt::MemoryBuffer outer;
        {
            adt::TaggedBufferWriter w(outer);
            w.PutRaw(7, z, zSize);
        }
        adt::TaggedBufferReader r(outer);
        adt::CompressedMemoryTaggedReader compressed;
        try {
            r.Get(7, compressed);
            for (int items = 0; items < 4096 && compressed.NextTag() != 0; ++items) {
            }
        } catch (const adt::IOException&) {
        }
    }
    return 0;
}
