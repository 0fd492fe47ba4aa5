#include "adt/adt_compress.h"

#include "adt/adt_buffer.h"
#include "adt/adt_exception.h"
#include "adt/adt_stream.h"
#include "adt/adt_tagged_reader.h"
#include "adt/adt_tagged_writer.h"

#include <gtest/gtest.h>

#include "support/hex_bytes.h"
#include "support/assert_text.h"
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes hex(const char* text) { return vuro_test::hexBytes(text); }

Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes bytesOf(const adt::MemoryBuffer& b) { return Bytes(b.Data(), b.Data() + b.Size()); }

void fill(adt::MemoryBuffer& b, const Bytes& bytes) { b.Assign(bytes.data(), bytes.size()); }

// Text with repeats and some noise: compresses roughly 3:1, like real records.
Bytes semiCompressible(size_t n, uint32_t seed = 1)
{
    static const char* words[] = {"заказ", "order", "client", "сумма", "12.50", "status", "ok", "дата", "2024-05-01", "id"};
    std::mt19937 gen(seed);
    Bytes out;
    out.reserve(n + 32);
    while (out.size() < n) {
        const char* w = words[gen() % 10];
        out.insert(out.end(), w, w + std::strlen(w));
        out.push_back(gen() % 7 == 0 ? '\n' : ' ');
        if (gen() % 5 == 0)
            out.push_back(static_cast<uint8_t>('0' + gen() % 10));
    }
    out.resize(n);
    return out;
}

Bytes randomBytes(size_t n, uint32_t seed)
{
    std::mt19937 gen(seed);
    Bytes out(n);
    for (auto& c : out)
        c = static_cast<uint8_t>(gen());
    return out;
}

// zlib itself, as the reference inflater.
Bytes zlibInflate(const Bytes& in, int windowBits)
{
    z_stream zs{};
    EXPECT_EQ(inflateInit2(&zs, windowBits), Z_OK);
    Bytes out;
    uint8_t chunk[65536];
    zs.next_in = const_cast<uint8_t*>(in.data());
    zs.avail_in = static_cast<uInt>(in.size());
    int r;
    do {
        zs.next_out = chunk;
        zs.avail_out = sizeof chunk;
        r = inflate(&zs, Z_NO_FLUSH);
        EXPECT_TRUE(r == Z_OK || r == Z_STREAM_END) << r;
        out.insert(out.end(), chunk, chunk + (sizeof chunk - zs.avail_out));
    } while (r == Z_OK);
    inflateEnd(&zs);
    return out;
}

// zlib itself, as the reference deflater (one call for all input).
Bytes zlibDeflate(const Bytes& in, int level, int windowBits)
{
    z_stream zs{};
    EXPECT_EQ(deflateInit2(&zs, level, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    Bytes out(deflateBound(&zs, static_cast<uLong>(in.size())) + 64);
    zs.next_in = const_cast<uint8_t*>(in.data());
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

Bytes compress(const Bytes& data, adt::CompressionLevel level, adt::CompressionMethod method)
{
    adt::MemoryBuffer out;
    adt::MemoryOutputStream os(out);
    adt::CompressionStream cs(os, level, method);
    cs.Write(data.data(), static_cast<unsigned>(data.size()));
    cs.Flush();
    return bytesOf(out);
}

Bytes readAll(adt::InputStream& in, unsigned piece)
{
    Bytes out;
    std::vector<uint8_t> buf(piece);
    for (;;) {
        unsigned got = in.Read(buf.data(), piece);
        EXPECT_LE(got, piece);
        if (got == 0)
            return out;
        out.insert(out.end(), buf.begin(), buf.begin() + got);
    }
}

// Hands its bytes out a few at a time, like a socket.
class TrickleInput : public adt::InputStream {
public:
    TrickleInput(Bytes bytes, unsigned maxPiece) : _bytes(std::move(bytes)), _maxPiece(maxPiece) {}

    unsigned Read(void* buf, unsigned len) override
    {
        ++reads;
        size_t k = std::min<size_t>({len, _bytes.size() - _pos, size_t(_maxPiece)});
        if (k != 0)
            std::memcpy(buf, _bytes.data() + _pos, k);
        _pos += k;
        return static_cast<unsigned>(k);
    }

    int reads = 0;

private:
    Bytes _bytes;
    size_t _pos = 0;
    unsigned _maxPiece;
};

// Records the size of every Write and the Flush calls.
class RecordingOutput : public adt::OutputStream {
public:
    void Write(const void* buf, unsigned len) override
    {
        const auto* p = static_cast<const uint8_t*>(buf);
        bytes.insert(bytes.end(), p, p + len);
        writes.push_back(len);
    }
    void Flush() override { ++flushes; }

    Bytes bytes;
    std::vector<unsigned> writes;
    int flushes = 0;
};

const Bytes hello = bytesOf("hello hello hello hello");

// ---------------------------------------------------------------------------

TEST(CompressionSettings, LevelsAndMethodsSelectZlibParameters)
{
    struct { int level; int zlib; } levels[] = {
        {0, 0}, {1, 1}, {2, -1}, {3, 9}, {4, -1}, {-1, -1}, {100, -1},
    };
    for (auto c : levels)
        EXPECT_EQ(adt::zlibLevel(static_cast<adt::CompressionLevel>(c.level)), c.zlib) << c.level;

    struct { int method; int bits; } methods[] = {
        {0, -15}, {1, 15}, {2, 31}, {3, 15}, {-1, 15},
    };
    for (auto c : methods)
        EXPECT_EQ(adt::zlibWindowBits(static_cast<adt::CompressionMethod>(c.method)), c.bits) << c.method;
}

TEST(CompressionSettings, GzipMagicIsRecognised)
{
    struct { Bytes data; bool gzip; } cases[] = {
        {{}, false},
        {{0x1F}, false},
        {{0x1F, 0x8B}, true},
        {hex("1F 8B 08 00"), true},
        {hex("78 9C 03 00"), false},
        {{0x8B, 0x1F}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(adt::isMemoryLikeGZipCompression(c.data.data(), c.data.size()), c.gzip) << c.data.size();
}

// ---------------------------------------------------------------------------

// The exact bytes that python3's zlib.compressobj(level, DEFLATED, wbits, 8)
// gives for the same text: our stream adds nothing of its own.
TEST(CompressionStream, ProducesExactlyWhatZlibProducesForEachFormat)
{
    struct {
        adt::CompressionLevel level;
        adt::CompressionMethod method;
        const char* bytes;
    } cases[] = {
        {adt::NoCompression, adt::RawDeflate, "01 17 00 E8 FF 68 65 6C 6C 6F 20 68 65 6C 6C 6F 20 68 65 6C 6C 6F 20 68 65 6C 6C 6F"},
        {adt::NoCompression, adt::ZlibFormat, "78 01 01 17 00 E8 FF 68 65 6C 6C 6F 20 68 65 6C 6C 6F 20 68 65 6C 6C 6F 20 68 65 6C 6C 6F 68 03 08 B1"},
        {adt::FastCompression, adt::ZlibFormat, "78 01 CB 48 CD C9 C9 57 C8 40 27 01 68 03 08 B1"},
        {adt::FastCompression, adt::GzipFormat, "1F 8B 08 00 00 00 00 00 04 03 CB 48 CD C9 C9 57 C8 40 27 01 E3 51 3D 8D 17 00 00 00"},
        {adt::DefaultCompression, adt::RawDeflate, "CB 48 CD C9 C9 57 C8 40 27 01"},
        {adt::DefaultCompression, adt::ZlibFormat, "78 9C CB 48 CD C9 C9 57 C8 40 27 01 68 03 08 B1"},
        {adt::DefaultCompression, adt::GzipFormat, "1F 8B 08 00 00 00 00 00 00 03 CB 48 CD C9 C9 57 C8 40 27 01 E3 51 3D 8D 17 00 00 00"},
        {adt::BestCompression, adt::ZlibFormat, "78 DA CB 48 CD C9 C9 57 C8 40 27 01 68 03 08 B1"},
        {adt::BestCompression, adt::GzipFormat, "1F 8B 08 00 00 00 00 00 02 03 CB 48 CD C9 C9 57 C8 40 27 01 E3 51 3D 8D 17 00 00 00"},
        // Unknown values: zlib's default level, the zlib format.
        {static_cast<adt::CompressionLevel>(7), static_cast<adt::CompressionMethod>(9), "78 9C CB 48 CD C9 C9 57 C8 40 27 01 68 03 08 B1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(compress(hello, c.level, c.method), hex(c.bytes)) << c.level << "/" << c.method;
}

TEST(CompressionStream, TwoArgumentConstructorUsesTheDefaultLevel)
{
    adt::MemoryBuffer out;
    adt::MemoryOutputStream os(out);
    adt::CompressionStream cs(os, adt::ZlibFormat);
    cs.Write(hello.data(), static_cast<unsigned>(hello.size()));
    cs.Flush();
    EXPECT_EQ(bytesOf(out), hex("78 9C CB 48 CD C9 C9 57 C8 40 27 01 68 03 08 B1"));
}

// Empty streams, derived from the formats: an empty final fixed block (03 00),
// wrapped in the zlib header and the Adler-32 of nothing (1), or in the gzip
// header (OS byte 3, Unix) and a zero CRC-32 and length.
TEST(CompressionStream, FlushWithoutDataGivesACompleteEmptyStream)
{
    struct { adt::CompressionMethod method; const char* bytes; } cases[] = {
        {adt::RawDeflate, "03 00"},
        {adt::ZlibFormat, "78 9C 03 00 00 00 00 01"},
        {adt::GzipFormat, "1F 8B 08 00 00 00 00 00 00 03 03 00 00 00 00 00 00 00 00 00"},
    };
    for (const auto& c : cases) {
        RecordingOutput out;
        adt::CompressionStream cs(out, c.method);
        cs.Flush();
        EXPECT_EQ(out.bytes, hex(c.bytes)) << c.method;
        EXPECT_EQ(out.flushes, 1) << "the target is flushed after the trailer";
    }
}

TEST(CompressionStream, LargeInputRoundTripsThroughZlibInChunksOfAtMost16384)
{
    Bytes data = semiCompressible(700000, 7);
    Bytes noise = randomBytes(100000, 3);
    data.insert(data.end(), noise.begin(), noise.end());
    struct { adt::CompressionMethod method; int bits; } formats[] = {
        {adt::RawDeflate, -15}, {adt::ZlibFormat, 15}, {adt::GzipFormat, 31},
    };
    for (auto level : {adt::NoCompression, adt::FastCompression, adt::DefaultCompression, adt::BestCompression}) {
        for (auto f : formats) {
            RecordingOutput out;
            adt::CompressionStream cs(out, level, f.method);
            // Uneven pieces, some larger than a chunk.
            std::mt19937 gen(level * 10 + f.method);
            size_t pos = 0;
            while (pos < data.size()) {
                size_t piece = std::min<size_t>(data.size() - pos, gen() % 70000 + 1);
                cs.Write(data.data() + pos, static_cast<unsigned>(piece));
                pos += piece;
            }
            cs.Flush();
            ASSERT_FALSE(out.writes.empty());
            for (unsigned w : out.writes) {
                EXPECT_GT(w, 0u);
                EXPECT_LE(w, adt::CompressionStream::ChunkSize);
            }
            EXPECT_EQ(zlibInflate(out.bytes, f.bits), data) << level << "/" << f.method;
            if (level != adt::NoCompression) {
                // Deflate output does not depend on how the input was cut.
                EXPECT_EQ(out.bytes, zlibDeflate(data, adt::zlibLevel(level), f.bits)) << level << "/" << f.method;
            }
        }
    }
}

TEST(CompressionStream, ZeroByteWriteChangesNothing)
{
    auto run = [](bool withEmpty) {
        adt::MemoryBuffer out;
        adt::MemoryOutputStream os(out);
        adt::CompressionStream cs(os, adt::ZlibFormat);
        cs.Write("hello ", 6);
        if (withEmpty)
            cs.Write(nullptr, 0);
        cs.Write("world", 5);
        cs.Flush();
        return bytesOf(out);
    };
    Bytes plain = run(false);
    EXPECT_EQ(run(true), plain);
    EXPECT_EQ(zlibInflate(plain, 15), bytesOf("hello world"));
}

TEST(CompressionStream, GzipOutputInflatesBackThroughTheMemoryStream)
{
    Bytes data = semiCompressible(50000);
    adt::MemoryBuffer out;
    adt::MemoryOutputStream os(out);
    adt::CompressionStream cs(os, adt::GzipFormat);
    cs.Write(data.data(), static_cast<unsigned>(data.size()));
    cs.Flush();
    ASSERT_TRUE(adt::isMemoryLikeGZipCompression(out.Data(), out.Size()));
    adt::CompressionMemoryStream in(out, 31);
    EXPECT_EQ(readAll(in, 4096), data);
}

TEST(CompressionStream, WritingAfterFlushIsRefused)
{
    RecordingOutput out;
    adt::CompressionStream cs(out, adt::ZlibFormat);
    cs.Write("abc", 3);
    cs.Flush();
    Bytes finished = out.bytes;
    EXPECT_EQ(vuro_test::thrownText([&] { cs.Write("x", 1); }).rfind("ASSERT: r != Z_STREAM_ERROR", 0), 0u);
    EXPECT_EQ(out.bytes, finished);
}

TEST(CompressionStream, SecondFlushAddsNothing)
{
    RecordingOutput out;
    adt::CompressionStream cs(out, adt::RawDeflate);
    cs.Write("abc", 3);
    cs.Flush();
    Bytes finished = out.bytes;
    cs.Flush();
    EXPECT_EQ(out.bytes, finished);
    EXPECT_EQ(out.flushes, 2);
}

// ---------------------------------------------------------------------------

TEST(CompressionMemoryStream, InflatesEachFormatWrittenByPython)
{
    struct { const char* bytes; int ctor; } cases[] = {
        // ctor 0: the zlib-format constructor, 1: raw = true, 2: window bits 31.
        {"78 9C CB 48 CD C9 C9 57 C8 40 27 01 68 03 08 B1", 0},
        {"CB 48 CD C9 C9 57 C8 40 27 01", 1},
        {"01 17 00 E8 FF 68 65 6C 6C 6F 20 68 65 6C 6C 6F 20 68 65 6C 6C 6F 20 68 65 6C 6C 6F", 1},
        {"1F 8B 08 00 00 00 00 00 02 03 CB 48 CD C9 C9 57 C8 40 27 01 E3 51 3D 8D 17 00 00 00", 2},
    };
    for (const auto& c : cases) {
        adt::MemoryBuffer b;
        fill(b, hex(c.bytes));
        Bytes got;
        if (c.ctor == 0) {
            adt::CompressionMemoryStream in(b);
            got = readAll(in, 7);
        } else if (c.ctor == 1) {
            adt::CompressionMemoryStream in(b, true);
            got = readAll(in, 7);
        } else {
            adt::CompressionMemoryStream in(b, 31);
            got = readAll(in, 7);
        }
        EXPECT_EQ(got, hello) << c.bytes;
    }
}

TEST(CompressionMemoryStream, RawFalseMeansTheZlibFormat)
{
    adt::MemoryBuffer b;
    fill(b, hex("78 9C CB 48 CD C9 C9 57 C8 40 27 01 68 03 08 B1"));
    adt::CompressionMemoryStream in(b, false);
    EXPECT_EQ(readAll(in, 100), hello);
}

TEST(CompressionMemoryStream, EmptyBufferIsAnEndedStream)
{
    adt::MemoryBuffer b;
    adt::CompressionMemoryStream in(b);
    uint8_t buf[16];
    EXPECT_EQ(in.Read(buf, sizeof buf), 0u);
    EXPECT_EQ(in.Read(buf, sizeof buf), 0u);
}

TEST(CompressionMemoryStream, ReadingIn1024BytePiecesYieldsExactlyTheData)
{
    for (size_t n : {size_t(0), size_t(1), size_t(1023), size_t(1024), size_t(1025), size_t(300000)}) {
        Bytes data = semiCompressible(n, static_cast<uint32_t>(n));
        adt::MemoryBuffer b;
        fill(b, zlibDeflate(data, 6, 15));
        adt::CompressionMemoryStream in(b);
        Bytes got;
        uint8_t buf[1024];
        int reads = 0;
        while (unsigned k = in.Read(buf, sizeof buf)) {
            got.insert(got.end(), buf, buf + k);
            ++reads;
            ASSERT_LT(reads, 100000);
        }
        EXPECT_EQ(got, data) << n;
        EXPECT_EQ(in.Read(buf, sizeof buf), 0u) << "stays ended";
    }
}

TEST(CompressionMemoryStream, ZeroLengthReadReturnsZeroAndKeepsTheStream)
{
    adt::MemoryBuffer b;
    fill(b, hex("78 9C CB 48 CD C9 C9 57 C8 40 27 01 68 03 08 B1"));
    adt::CompressionMemoryStream in(b);
    uint8_t dummy;
    EXPECT_EQ(in.Read(&dummy, 0), 0u);
    EXPECT_EQ(readAll(in, 5), hello);
}

TEST(CompressionMemoryStream, BytesAfterTheEndOfTheStreamAreNotRead)
{
    Bytes data = hex("78 9C CB 48 CD C9 C9 57 C8 40 27 01 68 03 08 B1 DE AD BE EF");
    adt::MemoryBuffer b;
    fill(b, data);
    adt::CompressionMemoryStream in(b);
    EXPECT_EQ(readAll(in, 64), hello);
}

TEST(CompressionMemoryStream, DamagedDataThrowsTheZlibTexts)
{
    struct { const char* bytes; int bits; const char* text; } cases[] = {
        // Header check bits wrong.
        {"78 9D CB 48 CD C9 C9 57 C8 40 27 01 68 03 08 B1", 15, "zlib data error"},
        // Block type 3 does not exist.
        {"07 00 00 00", -15, "zlib data error"},
        // Adler-32 wrong.
        {"78 9C CB 48 CD C9 C9 57 C8 40 27 01 68 03 08 B2", 15, "zlib data error"},
        // gzip CRC-32 wrong.
        {"1F 8B 08 00 00 00 00 00 00 03 CB 48 CD C9 C9 57 C8 40 27 01 E3 51 3D 8E 17 00 00 00", 31, "zlib data error"},
        // A preset dictionary (python3: compressobj(zdict=b"hello")), which we never use.
        {"78 BB 06 2C 02 15 CB 00 11 0A 18 24 00 68 03 08 B1", 15, "zlib data error"},
    };
    for (const auto& c : cases) {
        adt::MemoryBuffer b;
        fill(b, hex(c.bytes));
        EXPECT_EQ(vuro_test::thrownText([&] {
            adt::CompressionMemoryStream in(b, c.bits);
            readAll(in, 64);
        }),
                  c.text)
            << c.bytes;
    }
}

TEST(CompressionMemoryStream, DamagedDataIsAnIOException)
{
    adt::MemoryBuffer b;
    fill(b, hex("07 00 00 00"));
    adt::CompressionMemoryStream in(b, true);
    uint8_t buf[16];
    EXPECT_THROW(in.Read(buf, sizeof buf), adt::IOException);
}

TEST(CompressionMemoryStream, TruncatedDataGivesWhatItCanThenABufferError)
{
    Bytes data = randomBytes(100000, 5);
    Bytes z = zlibDeflate(data, 6, 15);
    z.resize(z.size() / 2);
    adt::MemoryBuffer b;
    fill(b, z);
    adt::CompressionMemoryStream in(b);
    Bytes got;
    std::vector<uint8_t> buf(4096);
    std::string error;
    try {
        while (unsigned k = in.Read(buf.data(), 4096))
            got.insert(got.end(), buf.begin(), buf.begin() + k);
    } catch (const adt::IOException& e) {
        error = e.what();
    }
    EXPECT_EQ(error, "zlib buffer error");
    ASSERT_GT(got.size(), 40000u);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), data.begin()));
}

// Cut anywhere before its last byte, even inside the trailer, a stream never
// reads as complete.
TEST(CompressionMemoryStream, StreamCutAnywhereNeverEndsCleanly)
{
    struct { const char* bytes; int bits; } streams[] = {
        {"78 9C CB 48 CD C9 C9 57 C8 40 27 01 68 03 08 B1", 15},
        {"78 9C 03 00 00 00 00 01", 15},
        {"CB 48 CD C9 C9 57 C8 40 27 01", -15},
        {"1F 8B 08 00 00 00 00 00 02 03 CB 48 CD C9 C9 57 C8 40 27 01 E3 51 3D 8D 17 00 00 00", 31},
    };
    for (const auto& s : streams) {
        Bytes whole = hex(s.bytes);
        for (size_t cut = 1; cut < whole.size(); ++cut) {
            for (unsigned piece : {1u, 64u}) {
                adt::MemoryBuffer b;
                fill(b, Bytes(whole.begin(), whole.begin() + cut));
                EXPECT_EQ(vuro_test::thrownText([&] {
                    adt::CompressionMemoryStream in(b, s.bits);
                    readAll(in, piece);
                }),
                          "zlib buffer error")
                    << s.bytes << " cut at " << cut << " read by " << piece;
            }
        }
    }
}

TEST(CompressionMemoryStream, InvalidWindowBitsAreRefused)
{
    adt::MemoryBuffer b;
    fill(b, hex("03 00"));
    EXPECT_EQ(vuro_test::thrownText([&] { adt::CompressionMemoryStream in(b, 99); }), "zlib invalid stream state");
}

TEST(CompressionMemoryStream, BufferBeyond32BitsIsRefused)
{
    // The size is only claimed: nothing of it is ever read.
    uint8_t byte = 0;
    adt::ExternalBuffer b(&byte, (size_t(1) << 32) + 1);
    b.SetSize((size_t(1) << 32) + 1);
    EXPECT_EQ(vuro_test::thrownText([&] { adt::CompressionMemoryStream in(b); }), "CompressionMemoryStream: too big memory buffer");
}

// ---------------------------------------------------------------------------

Bytes readInputStream(const Bytes& compressed, adt::CompressionMethod method, unsigned sourcePiece, unsigned readPiece)
{
    TrickleInput src(compressed, sourcePiece);
    adt::CompressionInputStream in(src, method);
    return readAll(in, readPiece);
}

TEST(CompressionInputStream, InflatesEachFormatWhateverThePieceSizes)
{
    Bytes data = semiCompressible(1200000, 9);
    Bytes noise = randomBytes(300000, 2);
    data.insert(data.begin() + 500000, noise.begin(), noise.end());
    struct { adt::CompressionMethod method; int bits; } formats[] = {
        {adt::RawDeflate, -15}, {adt::ZlibFormat, 15}, {adt::GzipFormat, 31},
    };
    struct { unsigned source; unsigned read; } pieces[] = {
        {1u << 30, 1}, {7, 1000}, {1u << 30, 4096}, {100000, 262144}, {1u << 30, 3000000}, {300, 262143},
    };
    for (auto f : formats) {
        Bytes z = zlibDeflate(data, 6, f.bits);
        for (auto p : pieces) {
            if (p.read == 1 && f.method != adt::ZlibFormat)
                continue; // byte by byte once is enough
            EXPECT_EQ(readInputStream(z, f.method, p.source, p.read), data) << f.method << " " << p.source << "/" << p.read;
        }
    }
}

TEST(CompressionInputStream, UnknownMethodMeansTheZlibFormat)
{
    EXPECT_EQ(readInputStream(hex("78 9C CB 48 CD C9 C9 57 C8 40 27 01 68 03 08 B1"), static_cast<adt::CompressionMethod>(5), 3, 10), hello);
}

TEST(CompressionInputStream, EmptySourceAndEmptyStreamReadAsEnded)
{
    EXPECT_TRUE(readInputStream({}, adt::ZlibFormat, 10, 10).empty());
    EXPECT_TRUE(readInputStream(hex("78 9C 03 00 00 00 00 01"), adt::ZlibFormat, 10, 10).empty());
    EXPECT_TRUE(readInputStream(hex("03 00"), adt::RawDeflate, 1, 10).empty());
}

TEST(CompressionInputStream, ZeroLengthReadReturnsZero)
{
    TrickleInput src(hex("78 9C CB 48 CD C9 C9 57 C8 40 27 01 68 03 08 B1"), 100);
    adt::CompressionInputStream in(src, adt::ZlibFormat);
    uint8_t dummy;
    EXPECT_EQ(in.Read(&dummy, 0), 0u);
    EXPECT_EQ(src.reads, 0);
    EXPECT_EQ(readAll(in, 4), hello);
}

TEST(CompressionInputStream, StopsAtTheEndOfTheCompressedStream)
{
    Bytes z = hex("78 9C CB 48 CD C9 C9 57 C8 40 27 01 68 03 08 B1 01 02 03");
    TrickleInput src(z, 100);
    adt::CompressionInputStream in(src, adt::ZlibFormat);
    EXPECT_EQ(readAll(in, 100), hello);
    int readsAtEnd = src.reads;
    uint8_t buf[8];
    EXPECT_EQ(in.Read(buf, sizeof buf), 0u);
    EXPECT_EQ(src.reads, readsAtEnd) << "an ended stream does not read its source";
}

TEST(CompressionInputStream, DamagedDataThrowsInsteadOfEnding)
{
    struct { const char* bytes; adt::CompressionMethod method; } cases[] = {
        {"78 9D CB 48 CD C9 C9 57 C8 40 27 01 68 03 08 B1", adt::ZlibFormat},
        {"07 00 00 00", adt::RawDeflate},
        {"78 9C CB 48 CD C9 C9 57 C8 40 27 01 68 03 08 B2", adt::ZlibFormat},
        {"1F 8B 08 00 00 00 00 00 00 03 CB 48 CD C9 C9 57 C8 40 27 01 E3 51 3D 8E 17 00 00 00", adt::GzipFormat},
        {"78 BB 06 2C 02 15 CB 00 11 0A 18 24 00 68 03 08 B1", adt::ZlibFormat},
        {"78 9C CB 48 CD C9 C9 57 C8 40 27 01 68 03 08 B1", adt::GzipFormat},
    };
    for (const auto& c : cases) {
        for (unsigned piece : {1u, 1000u})
            EXPECT_EQ(vuro_test::thrownText([&] { readInputStream(hex(c.bytes), c.method, piece, 64); }), "zlib data error") << c.bytes;
    }
}

TEST(CompressionInputStream, TruncatedSourceGivesWhatItCanThenABufferError)
{
    Bytes data = randomBytes(600000, 8);
    Bytes z = zlibDeflate(data, 6, 15);
    z.resize(z.size() * 2 / 3);
    TrickleInput src(z, 50000);
    adt::CompressionInputStream in(src, adt::ZlibFormat);
    Bytes got;
    std::vector<uint8_t> buf(10000);
    std::string error;
    try {
        while (unsigned k = in.Read(buf.data(), 10000))
            got.insert(got.end(), buf.begin(), buf.begin() + k);
    } catch (const adt::IOException& e) {
        error = e.what();
    }
    EXPECT_EQ(error, "zlib buffer error");
    ASSERT_GT(got.size(), 300000u);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), data.begin()));
}

TEST(CompressionInputStream, StreamCutAnywhereNeverEndsCleanly)
{
    struct { const char* bytes; adt::CompressionMethod method; } streams[] = {
        {"78 9C CB 48 CD C9 C9 57 C8 40 27 01 68 03 08 B1", adt::ZlibFormat},
        {"78 9C 03 00 00 00 00 01", adt::ZlibFormat},
        {"CB 48 CD C9 C9 57 C8 40 27 01", adt::RawDeflate},
        {"1F 8B 08 00 00 00 00 00 02 03 CB 48 CD C9 C9 57 C8 40 27 01 E3 51 3D 8D 17 00 00 00", adt::GzipFormat},
    };
    for (const auto& s : streams) {
        Bytes whole = hex(s.bytes);
        for (size_t cut = 1; cut < whole.size(); ++cut) {
            for (unsigned piece : {1u, 64u}) {
                EXPECT_EQ(vuro_test::thrownText([&] { readInputStream(Bytes(whole.begin(), whole.begin() + cut), s.method, piece, piece); }),
                          "zlib buffer error")
                    << s.bytes << " cut at " << cut << " read by " << piece;
            }
        }
    }
}

TEST(CompressionInputStream, TruncatedAfterTheHeaderIsAnError)
{
    EXPECT_EQ(vuro_test::thrownText([&] { readInputStream(hex("78 9C"), adt::ZlibFormat, 10, 10); }), "zlib buffer error");
    EXPECT_EQ(vuro_test::thrownText([&] { readInputStream(hex("1F 8B 08 00 00"), adt::GzipFormat, 10, 10); }), "zlib buffer error");
}

// ---------------------------------------------------------------------------

// Writes a few items of known layout into w.
void putSample(adt::TaggedWriter& w)
{
    int32_t one = 1;
    w.PutRaw(5, &one, 4);
    w.PutRaw(9, "abc", 3);
    w.PutRaw(12, nullptr, 0);
}
const char* sampleBytes = "05 04 01 00 00 00 09 03 61 62 63 0C 00";

TEST(CompressedMemoryTaggedWriter, WritesTheItemsAsOneZlibItem)
{
    adt::CompressedMemoryTaggedWriter cw;
    putSample(cw);
    adt::MemoryBuffer out;
    {
        adt::TaggedBufferWriter outer(out);
        cw.WriteAsTag(7, outer);
    }
    Bytes o = bytesOf(out);
    ASSERT_GE(o.size(), 4u);
    EXPECT_EQ(o[0], 7);
    EXPECT_EQ(size_t(o[1]) + 2, o.size());
    EXPECT_EQ(o[2], 0x78);
    EXPECT_EQ(o[3], 0x9C) << "zlib format, default level";
    Bytes payload(o.begin() + 2, o.end());
    EXPECT_EQ(zlibInflate(payload, 15), hex(sampleBytes));
    EXPECT_EQ(cw.CompressedSize(), payload.size());
    EXPECT_EQ(Bytes(cw.CompressedData(), cw.CompressedData() + cw.CompressedSize()), payload);
}

TEST(CompressedMemoryTaggedWriter, LargeStreamsGrowTheOutputAndRoundTrip)
{
    // Items larger than the stage, and incompressible data well beyond the
    // first 16384 bytes of output.
    Bytes noise = randomBytes(200000, 4);
    Bytes text = semiCompressible(5000, 2);
    adt::CompressedMemoryTaggedWriter cw;
    adt::MemoryTaggedWriter plain;
    for (adt::TaggedWriter* w : {static_cast<adt::TaggedWriter*>(&cw), static_cast<adt::TaggedWriter*>(&plain)}) {
        for (int i = 0; i < 50; ++i)
            w->PutRaw(static_cast<adt::Tag>(1 + i % 200), text.data(), 10 + i * 37 % 200);
        w->PutRaw(200, noise.data(), noise.size());
        w->PutRaw(201, text.data(), text.size());
    }
    cw.Finish();
    adt::MemoryBuffer expected;
    plain.AssignTo(expected);
    EXPECT_GT(cw.CompressedSize(), 200000u);
    EXPECT_EQ(zlibInflate(Bytes(cw.CompressedData(), cw.CompressedData() + cw.CompressedSize()), 15), bytesOf(expected));
}

TEST(CompressedMemoryTaggedWriter, NothingWrittenGivesAnEmptyItem)
{
    adt::CompressedMemoryTaggedWriter cw;
    adt::MemoryBuffer out;
    {
        adt::TaggedBufferWriter outer(out);
        cw.WriteAsTag(3, outer);
    }
    EXPECT_EQ(bytesOf(out), hex("03 00"));
    EXPECT_EQ(cw.CompressedSize(), 0u);
}

TEST(CompressedMemoryTaggedWriter, AllocateAndFreeBuffer)
{
    adt::CompressedMemoryTaggedWriter cw;
    cw.Allocate(100000);
    putSample(cw);
    cw.Finish();
    EXPECT_EQ(zlibInflate(Bytes(cw.CompressedData(), cw.CompressedData() + cw.CompressedSize()), 15), hex(sampleBytes));
    cw.FreeBuffer();
    EXPECT_EQ(cw.CompressedData(), nullptr);
    EXPECT_EQ(cw.CompressedSize(), 0u);
}

// python3: zlib.compress(bytes.fromhex("05040100000009036162630C00"))
const char* pythonSample = "78 9C 63 65 61 64 60 60 E0 64 4E 4C 4A E6 61 00 00 05 88 01 49";

TEST(CompressedMemoryTaggedReader, ReadsAnItemCompressedByPython)
{
    Bytes z = hex(pythonSample);
    ASSERT_EQ(zlibInflate(z, 15), hex(sampleBytes));
    adt::MemoryBuffer outer;
    outer.Append("\x04\x00", 2); // a leading empty item of another tag
    uint8_t header[2] = {7, static_cast<uint8_t>(z.size())};
    outer.Append(header, 2);
    outer.Append(z.data(), z.size());
    outer.Append("\x08\x01\x2A", 3);

    adt::TaggedBufferReader r(outer);
    ASSERT_EQ(r.NextTag(), 4);
    ASSERT_EQ(r.NextTag(), 7);
    adt::CompressedMemoryTaggedReader cr;
    r.Get(cr);
    int32_t v = 0;
    cr.GetRaw(5, &v, 4);
    EXPECT_EQ(v, 1);
    char abc[3];
    cr.GetRaw(9, abc, 3);
    EXPECT_EQ(std::string(abc, 3), "abc");
    EXPECT_EQ(cr.NextTag(), 12);
    EXPECT_EQ(cr.NextTag(), 0);
    EXPECT_EQ(cr.NextTag(), 0);
    // The outer stream goes on after the item.
    uint8_t after = 0;
    r.GetRaw(8, &after, 1);
    EXPECT_EQ(after, 0x2A);
}

TEST(CompressedMemoryTaggedReader, RoundTripsLargeItemsThroughTheWriter)
{
    Bytes big = randomBytes(100000, 11);
    Bytes text = semiCompressible(30000, 3);
    adt::CompressedMemoryTaggedWriter cw;
    for (int i = 0; i < 300; ++i)
        cw.PutRaw(static_cast<adt::Tag>(1 + i % 100), text.data() + i, static_cast<size_t>(i * 7 % 500));
    cw.PutRaw(150, big.data(), big.size());
    cw.PutRaw(151, text.data(), text.size());
    adt::MemoryBuffer out;
    {
        adt::TaggedBufferWriter outer(out);
        cw.WriteAsTag(9, outer);
        outer.PutRaw(10, "z", 1);
    }

    adt::TaggedBufferReader r(out);
    adt::CompressedMemoryTaggedReader cr;
    r.Get(9, cr);
    for (int i = 0; i < 300; ++i) {
        size_t n = static_cast<size_t>(i * 7 % 500);
        ASSERT_EQ(cr.NextTag(), 1 + i % 100) << i;
        ASSERT_EQ(cr.CurrentTagSize(), n) << i;
        Bytes got(n);
        cr.GetRaw(got.data(), static_cast<unsigned>(n));
        ASSERT_TRUE(std::equal(got.begin(), got.end(), text.begin() + i)) << i;
    }
    Bytes got(big.size());
    cr.GetRaw(150, got.data(), static_cast<unsigned>(got.size()));
    EXPECT_EQ(got, big);
    got.resize(text.size());
    cr.GetRaw(151, got.data(), static_cast<unsigned>(got.size()));
    EXPECT_EQ(got, text);
    EXPECT_EQ(cr.NextTag(), 0);
    char z = 0;
    r.GetRaw(10, &z, 1);
    EXPECT_EQ(z, 'z');
}

TEST(CompressedMemoryTaggedReader, EmptyItemIsAnEmptyStream)
{
    adt::MemoryBuffer outer;
    outer.Append("\x03\x00", 2);
    adt::TaggedBufferReader r(outer);
    adt::CompressedMemoryTaggedReader cr;
    r.Get(3, cr);
    EXPECT_EQ(cr.NextTag(), 0);
}

TEST(CompressedMemoryTaggedReader, IsReusedAfterFreeBufferAndRefusesOtherwise)
{
    Bytes z = hex(pythonSample);
    adt::MemoryBuffer outer;
    for (int i = 0; i < 3; ++i) {
        uint8_t header[2] = {7, static_cast<uint8_t>(z.size())};
        outer.Append(header, 2);
        outer.Append(z.data(), z.size());
    }
    adt::TaggedBufferReader r(outer);
    adt::CompressedMemoryTaggedReader cr;
    r.Get(7, cr);
    int32_t v = 0;
    cr.GetRaw(5, &v, 4); // half read: the inflate state is in use
    EXPECT_EQ(v, 1);

    EXPECT_EQ(vuro_test::thrownText([&] { r.Get(7, cr); }).rfind("ASSERT: compressedBuffer==0", 0), 0u);

    cr.FreeBuffer();
    r.Get(7, cr);
    v = 0;
    cr.GetRaw(5, &v, 4);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(cr.NextTag(), 9);
    EXPECT_EQ(cr.NextTag(), 12);
    EXPECT_EQ(cr.NextTag(), 0);
}

TEST(CompressedMemoryTaggedReader, WrongTagIsRefusedAndLeavesNoBuffer)
{
    Bytes z = hex(pythonSample);
    adt::MemoryBuffer outer;
    uint8_t header[2] = {7, static_cast<uint8_t>(z.size())};
    outer.Append(header, 2);
    outer.Append(z.data(), z.size());
    adt::TaggedBufferReader r(outer);
    adt::CompressedMemoryTaggedReader cr;
    EXPECT_EQ(vuro_test::thrownText([&] { r.Get(6, cr); }), "Invalid tag [need:6, but:7]");
    r.Get(7, cr); // the item stayed current
    EXPECT_EQ(cr.NextTag(), 5);
}

TEST(CompressedMemoryTaggedReader, DamagedOrTruncatedItemsThrow)
{
    struct { const char* payload; const char* text; } cases[] = {
        {"78 9D 63 65 61 64 60 60 E0 64 4E 4C 4A E6 61 00 00 05 88 01 49", "zlib data error"},
        {"78 9C 63 65 61 64 60 60 E0 64 4E 4C 4A E6 61 00 00 05 88 01 4A", "zlib data error"},
        // Cut inside the deflate data or the trailer: no silent end of the record.
        {"78 9C 63 65 61 64 60 60 E0 64", "zlib buffer error"},
        {"78 9C 63 65 61 64 60 60 E0 64 4E 4C 4A E6 61 00 00 05 88 01", "zlib buffer error"},
    };
    for (const auto& c : cases) {
        Bytes z = hex(c.payload);
        adt::MemoryBuffer outer;
        uint8_t header[2] = {7, static_cast<uint8_t>(z.size())};
        outer.Append(header, 2);
        outer.Append(z.data(), z.size());
        adt::TaggedBufferReader r(outer);
        adt::CompressedMemoryTaggedReader cr;
        EXPECT_EQ(vuro_test::thrownText([&] {
            r.Get(7, cr);
            while (cr.NextTag() != 0) {
            }
        }),
                  c.text)
            << c.payload;
    }
}

} // namespace
