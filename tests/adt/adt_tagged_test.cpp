#include "adt/adt_array.h"
#include "adt/adt_tagged_array.h"
#include "adt/adt_tagged_reader.h"
#include "adt/adt_tagged_writer.h"

#include "adt/adt_buffer.h"
#include "adt/adt_stream.h"
#include "adt/adt_string.h"
#include "adt/adt_string_buffer.h"
#include "adt/adt_unicode_string.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using adt::Tag;
using Bytes = std::vector<uint8_t>;

Bytes B(std::initializer_list<int> values)
{
    Bytes out;
    for (int v : values)
        out.push_back(static_cast<uint8_t>(v));
    return out;
}

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes Text(const char* s)
{
    return Bytes(s, s + std::strlen(s));
}

Bytes Pattern(size_t n, uint8_t seed = 0)
{
    Bytes out(n);
    for (size_t i = 0; i < n; i++)
        out[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 8));
    return out;
}

Bytes Contents(adt::MemoryTaggedWriter& w)
{
    adt::MemoryBlock block;
    w.GetMemory(block);
    return Bytes(block.data, block.data + block.size);
}

Bytes Contents(const adt::MemoryBuffer& b)
{
    return Bytes(b.Data(), b.Data() + b.Size());
}

std::string Str(const adt::LongString& s)
{
    return std::string(s.c_str(), static_cast<size_t>(s.Length()));
}

template <class E, class F>
void ExpectThrowText(F&& f, const std::string& text)
{
    try {
        f();
        ADD_FAILURE() << "no exception, expected: " << text;
    } catch (const E& e) {
        EXPECT_EQ(text, e.what());
    }
}

// Assertion texts carry the position after the expression.
template <class F>
void ExpectAssert(F&& f, const std::string& expr)
{
    try {
        f();
        ADD_FAILURE() << "no assertion, expected: " << expr;
    } catch (const adt::TaggedReaderException& e) {
        ADD_FAILURE() << "reader exception instead of assertion: " << e.what();
    } catch (const adt::Exception& e) {
        const std::string what = e.what();
        const std::string head = "ASSERT: " + expr + " ";
        EXPECT_EQ(head, what.substr(0, head.size())) << what;
    }
}

// A reader over bytes in memory that hands them over in blocks of a fixed
// size, to drive the header and payload paths across block ends.
class ChunkedReader : public adt::TaggedReader {
public:
    ChunkedReader(Bytes bytes, size_t block) : _bytes(std::move(bytes)), _block(block) {}

    unsigned Read(void* buf, unsigned len) override
    {
        reads++;
        const size_t n = std::min<size_t>(len, _bytes.size() - _pos);
        std::memcpy(buf, _bytes.data() + _pos, n);
        _pos += n;
        return static_cast<unsigned>(n);
    }

    void NextInput() override
    {
        nextInputs++;
        next_input = _bytes.data() + _pos;
        input_size = std::min(_block, _bytes.size() - _pos);
        _pos += input_size;
    }

    int reads = 0;
    int nextInputs = 0;

private:
    Bytes _bytes;
    size_t _block;
    size_t _pos = 0;
};

// A sink that records how the writer hands bytes over.
class RecordingWriter : public adt::TaggedWriter {
public:
    struct Call {
        bool gather;
        std::vector<Bytes> pieces;
    };

    void Write(const void* data, unsigned size) override
    {
        const auto* p = static_cast<const uint8_t*>(data);
        calls.push_back(Call{false, {Bytes(p, p + size)}});
    }

    void WriteVector(const adt::IOVector* vector, int vector_len) override
    {
        Call call{true, {}};
        for (int i = 0; i < vector_len; i++) {
            const auto* p = static_cast<const uint8_t*>(vector[i].data);
            call.pieces.push_back(Bytes(p, p + vector[i].size));
        }
        calls.push_back(call);
    }

    Bytes All() const
    {
        Bytes out;
        for (const Call& c : calls)
            for (const Bytes& p : c.pieces)
                out = out + p;
        return out;
    }

    size_t Staged() const { return _buffer_size; }

    std::vector<Call> calls;
};

class ProbeMemoryReader : public adt::MemoryTaggedReader {
public:
    using adt::MemoryTaggedReader::heap_buffer;
    using adt::MemoryTaggedReader::heap_size;
    using adt::MemoryTaggedReader::inline_buffer;
};

class ProbeMemoryWriter : public adt::MemoryTaggedWriter {
public:
    using adt::MemoryTaggedWriter::_buffer_size;
    using adt::MemoryTaggedWriter::memory_alloc;
    using adt::MemoryTaggedWriter::memory_size;
};

// An input stream that returns at most `piece` bytes per Read, as a socket may.
class TricklingStream : public adt::InputStream {
public:
    TricklingStream(Bytes bytes, unsigned piece) : _bytes(std::move(bytes)), _piece(piece) {}

    unsigned Read(void* buf, unsigned len) override
    {
        const size_t n = std::min<size_t>({len, _piece, _bytes.size() - _pos});
        std::memcpy(buf, _bytes.data() + _pos, n);
        _pos += n;
        return static_cast<unsigned>(n);
    }
    unsigned Available() override { return static_cast<unsigned>(_bytes.size() - _pos); }

private:
    Bytes _bytes;
    unsigned _piece;
    size_t _pos = 0;
};

// ---------------------------------------------------------------------------
// Byte format of the writers

TEST(TaggedWriterFormat, ItemHeaders)
{
    const Bytes p240 = Pattern(240);
    const Bytes p241 = Pattern(241, 3);
    const Bytes p70000 = Pattern(70000, 5);
    const int32_t one = 1;
    struct Row {
        const char* name;
        Tag tag;
        const void* data;
        size_t size;
        Bytes expected;
    } rows[] = {
        {"int32 one", 5, &one, 4, B({0x05, 0x04, 0x01, 0x00, 0x00, 0x00})},
        {"empty", 7, nullptr, 0, B({0x07, 0x00})},
        {"end marker", 0, nullptr, 0, B({0x00, 0x00})},
        {"tag 254", 254, "z", 1, B({0xFE, 0x01, 0x7A})},
        {"240 bytes short", 9, p240.data(), 240, B({0x09, 0xF0}) + p240},
        {"241 bytes long", 9, p241.data(), 241, B({0xFF, 0x09, 0xF1, 0x00, 0x00, 0x00}) + p241},
        {"70000 bytes long", 200, p70000.data(), 70000, B({0xFF, 0xC8, 0x70, 0x11, 0x01, 0x00}) + p70000},
    };
    for (const Row& row : rows) {
        adt::MemoryTaggedWriter w;
        w.PutRaw(row.tag, row.data, row.size);
        EXPECT_EQ(row.expected, Contents(w)) << row.name;
    }
}

TEST(TaggedWriterFormat, SignatureAndConcatenation)
{
    adt::MemoryTaggedWriter w;
    w.PutSignature();
    w.PutUint8(1, 0xAB);
    w.PutFlag(2);
    EXPECT_EQ(B({0xC9, 0x06, 0x74, 0x69, 0x6F, 0x00, 0x01, 0x00, 0x01, 0x01, 0xAB, 0x02, 0x00}), Contents(w));
}

TEST(TaggedWriterFormat, ContractViolations)
{
    adt::MemoryTaggedWriter w;
    const char payload[] = "x";
    ExpectAssert([&] { w.PutRaw(0, payload, 1); }, "tag!=0 || dataSize==0");
    ExpectAssert([&] { w.PutRaw(adt::TAG_LONG, payload, 1); }, "tag!=TAG_LONG");
    ExpectAssert([&] { w.PutRaw(adt::TAG_LONG, nullptr, 0); }, "tag!=TAG_LONG");
    ExpectAssert([&] { w.PutUnicodeChars(1, L"x"); }, "sizeof(wchar_t) == 2");
    EXPECT_TRUE(w.IsEmpty());
}

TEST(TaggedWriterFormat, OversizedPayloadWritesNothing)
{
    RecordingWriter w;
    const char payload[] = "x";
    // The size is refused before the payload is touched.
    ExpectThrowText<adt::TaggedWriterException>([&] { w.PutRaw(1, payload, 2147483648u); }, "Tag size too long");
    EXPECT_TRUE(w.calls.empty());
    w.PutRaw(1, payload, 1);
    EXPECT_EQ(B({0x01, 0x01, 'x'}), w.All());
}

TEST(TaggedWriterFormat, ExceptionFamily)
{
    try {
        throw adt::TaggedWriterException("w");
    } catch (const adt::IOException& e) {
        EXPECT_STREQ("w", e.what());
    }
    try {
        throw adt::TaggedReaderException("r");
    } catch (const adt::IOException& e) {
        EXPECT_STREQ("r", e.what());
    }
}

// ---------------------------------------------------------------------------
// Typed values: each helper's bytes, read back through its getter

TEST(TaggedTypedValues, RoundTripTable)
{
    using adt::TaggedReader;
    using adt::TaggedWriter;
    struct Row {
        const char* name;
        std::function<void(TaggedWriter&)> put;
        Bytes expected;
        std::function<void(TaggedReader&)> check;
    } rows[] = {
        {"flag", [](TaggedWriter& w) { w.PutFlag(9); }, B({0x09, 0x00}),
         [](TaggedReader& r) { EXPECT_EQ(9, r.NextTag()); EXPECT_EQ(0u, r.CurrentTagSize()); }},
        {"bool", [](TaggedWriter& w) { w.PutBool(1, true); }, B({0x01, 0x01, 0x01}),
         [](TaggedReader& r) { bool v = false; r.GetBool(1, v, false); EXPECT_TRUE(v); }},
        {"int8", [](TaggedWriter& w) { w.PutInt8(2, -2); }, B({0x02, 0x01, 0xFE}),
         [](TaggedReader& r) { int8_t v = 0; r.GetInt8(2, v); EXPECT_EQ(-2, v); }},
        {"uint8", [](TaggedWriter& w) { w.PutUint8(3, 0xC8); }, B({0x03, 0x01, 0xC8}),
         [](TaggedReader& r) { EXPECT_EQ(0xC8, r.GetUint8()); }},
        {"int16", [](TaggedWriter& w) { w.PutInt16(4, -300); }, B({0x04, 0x02, 0xD4, 0xFE}),
         [](TaggedReader& r) { int16_t v = 0; r.GetInt16(4, v); EXPECT_EQ(-300, v); }},
        {"uint16", [](TaggedWriter& w) { w.PutUint16(5, 0x1234); }, B({0x05, 0x02, 0x34, 0x12}),
         [](TaggedReader& r) { EXPECT_EQ(0x1234, r.GetUint16()); }},
        {"int32", [](TaggedWriter& w) { w.PutInt32(6, -2); }, B({0x06, 0x04, 0xFE, 0xFF, 0xFF, 0xFF}),
         [](TaggedReader& r) { int32_t v = 0; r.GetInt32(6, v); EXPECT_EQ(-2, v); }},
        {"uint32", [](TaggedWriter& w) { w.PutUint32(7, 0xA1B2C3D4u); }, B({0x07, 0x04, 0xD4, 0xC3, 0xB2, 0xA1}),
         [](TaggedReader& r) { EXPECT_EQ(0xA1B2C3D4u, r.GetUint32()); }},
        {"int64", [](TaggedWriter& w) { w.PutInt64(8, -3); },
         B({0x08, 0x08, 0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}),
         [](TaggedReader& r) { int64_t v = 0; r.GetInt64(8, v); EXPECT_EQ(-3, v); }},
        {"uint64", [](TaggedWriter& w) { w.PutUint64(10, 0x0102030405060708ull); },
         B({0x0A, 0x08, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}),
         [](TaggedReader& r) { EXPECT_EQ(0x0102030405060708ull, r.GetUint64()); }},
        {"double", [](TaggedWriter& w) { w.PutDouble(11, -2.25); },
         B({0x0B, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0xC0}),
         [](TaggedReader& r) { double v = 0; r.GetDouble(11, v); EXPECT_EQ(-2.25, v); }},
        {"untagged int32", [](TaggedWriter& w) { w.PutInt32(12, 0x7FFFFFFF); }, B({0x0C, 0x04, 0xFF, 0xFF, 0xFF, 0x7F}),
         [](TaggedReader& r) { EXPECT_EQ(0x7FFFFFFF, r.GetInt32()); }},
        {"untagged int64", [](TaggedWriter& w) { w.PutInt64(13, 1); }, B({0x0D, 0x08, 1, 0, 0, 0, 0, 0, 0, 0}),
         [](TaggedReader& r) { EXPECT_EQ(1, r.GetInt64()); }},
        {"untagged double", [](TaggedWriter& w) { w.PutDouble(14, 1.5); }, B({0x0E, 0x08, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F}),
         [](TaggedReader& r) { EXPECT_EQ(1.5, r.GetDouble()); }},
        {"untagged int8", [](TaggedWriter& w) { w.PutInt8(15, 127); }, B({0x0F, 0x01, 0x7F}),
         [](TaggedReader& r) { EXPECT_EQ(127, r.GetInt8()); }},
        {"untagged int16", [](TaggedWriter& w) { w.PutInt16(16, -1); }, B({0x10, 0x02, 0xFF, 0xFF}),
         [](TaggedReader& r) { EXPECT_EQ(-1, r.GetInt16()); }},
        {"tagged uint8", [](TaggedWriter& w) { w.PutUint8(17, 1); }, B({0x11, 0x01, 0x01}),
         [](TaggedReader& r) { uint8_t v = 0; r.GetUint8(17, v); EXPECT_EQ(1, v); }},
        {"tagged uint16", [](TaggedWriter& w) { w.PutUint16(18, 2); }, B({0x12, 0x02, 0x02, 0x00}),
         [](TaggedReader& r) { uint16_t v = 0; r.GetUint16(18, v); EXPECT_EQ(2, v); }},
        {"tagged uint32", [](TaggedWriter& w) { w.PutUint32(19, 3); }, B({0x13, 0x04, 0x03, 0x00, 0x00, 0x00}),
         [](TaggedReader& r) { uint32_t v = 0; r.GetUint32(19, v); EXPECT_EQ(3u, v); }},
        {"tagged uint64", [](TaggedWriter& w) { w.PutUint64(20, 4); }, B({0x14, 0x08, 4, 0, 0, 0, 0, 0, 0, 0}),
         [](TaggedReader& r) { uint64_t v = 0; r.GetUint64(20, v); EXPECT_EQ(4u, v); }},
    };
    for (const Row& row : rows) {
        adt::MemoryTaggedWriter w;
        row.put(w);
        w.PutFlag(99);
        const Bytes bytes = Contents(w);
        EXPECT_EQ(row.expected + B({99, 0}), bytes) << row.name;
        adt::TaggedBufferReader r(bytes.data(), bytes.size());
        row.check(r);
        EXPECT_EQ(99, r.NextTag()) << row.name;
        EXPECT_EQ(0, r.NextTag()) << row.name;
    }
}

TEST(TaggedTypedValues, WidthIsCheckedOnRead)
{
    const Bytes bytes = B({0x06, 0x04, 0x01, 0x00, 0x00, 0x00});
    adt::TaggedBufferReader r(bytes.data(), bytes.size());
    ExpectThrowText<adt::TaggedReaderException>([&] { r.GetInt64(); }, "Invalid tag size(6) [need:8, but:4]");
    int16_t small = 0;
    ExpectThrowText<adt::TaggedReaderException>([&] { r.GetInt16(7, small); }, "Invalid tag [need:7, but:6]");
    EXPECT_EQ(1, r.GetInt32());
}

// ---------------------------------------------------------------------------
// Reading headers and skipping

TEST(TaggedReaderItems, LongFormWhateverTheSize)
{
    const Bytes bytes = B({0xFF, 0x05, 0x02, 0x00, 0x00, 0x00, 0x61, 0x62});
    adt::TaggedBufferReader r(bytes.data(), bytes.size());
    EXPECT_EQ(5, r.NextTag());
    EXPECT_EQ(2u, r.CurrentTagSize());
    char text[3];
    r.GetRaw(text, 2);
    EXPECT_EQ(0, std::memcmp(text, "ab", 2));
    EXPECT_EQ(0, r.NextTag());
}

TEST(TaggedReaderItems, ShortFormTakesTheWholeSizeByte)
{
    // Writers never produce 241..255 in the short form; readers still take it.
    const Bytes payload = Pattern(255);
    const Bytes bytes = B({0x04, 0xFF}) + payload + B({0x05, 0x00});
    adt::TaggedBufferReader r(bytes.data(), bytes.size());
    adt::MemoryBuffer out;
    r.Get(4, out);
    EXPECT_EQ(payload, Contents(out));
    EXPECT_EQ(5, r.NextTag());
}

TEST(TaggedReaderItems, EndOfSource)
{
    adt::TaggedBufferReader r(nullptr, 0);
    EXPECT_EQ(0, r.NextTag());
    EXPECT_EQ(0, r.NextTag());
    EXPECT_EQ(0, r.CurrentTag());
    int32_t v = 0;
    ExpectThrowText<adt::TaggedReaderException>([&] { r.GetRaw(1, &v, 4); }, "Invalid tag [need:1, but:0]");
    EXPECT_EQ(0, r.NextTag());
}

TEST(TaggedReaderItems, ExplicitEndItemThenMore)
{
    const Bytes bytes = B({0x00, 0x00, 0x03, 0x01, 0x2A});
    adt::TaggedBufferReader r(bytes.data(), bytes.size());
    EXPECT_EQ(0, r.NextTag());
    EXPECT_EQ(3, r.NextTag());
    EXPECT_EQ(0x2A, r.GetUint8());
    EXPECT_EQ(0, r.NextTag());
}

TEST(TaggedReaderItems, TruncatedSources)
{
    struct Row {
        const char* name;
        Bytes bytes;
    } inHeader[] = {
        {"tag byte only", B({0x05})},
        {"long marker only", B({0xFF})},
        {"long header cut", B({0xFF, 0x05, 0x02, 0x00})},
    };
    for (const Row& row : inHeader) {
        adt::TaggedBufferReader r(row.bytes.data(), row.bytes.size());
        ExpectThrowText<adt::TaggedReaderException>([&] { r.NextTag(); }, "Tag stream unexpected eof");
        // The source is used up afterwards.
        EXPECT_EQ(0, r.NextTag()) << row.name;
    }

    const Bytes cutPayload = B({0x05, 0x04, 0x01, 0x02});
    {
        adt::TaggedBufferReader r(cutPayload.data(), cutPayload.size());
        EXPECT_EQ(5, r.NextTag());
        int32_t v;
        ExpectThrowText<adt::TaggedReaderException>([&] { r.GetRaw(&v, 4); }, "Tag stream unexpected eof");
    }
    {
        adt::TaggedBufferReader r(cutPayload.data(), cutPayload.size());
        EXPECT_EQ(5, r.NextTag());
        ExpectThrowText<adt::TaggedReaderException>([&] { r.NextTag(); }, "Tag stream unexpected eof");
    }
    {
        // A size far beyond the bytes present must fail without taking that much memory.
        const Bytes huge = B({0xFF, 0x05, 0xFF, 0xFF, 0xFF, 0x7F, 0x01, 0x02});
        adt::TaggedBufferReader r(huge.data(), huge.size());
        adt::MemoryBuffer out;
        ExpectThrowText<adt::TaggedReaderException>([&] { r.Get(5, out); }, "Tag stream unexpected eof");
        EXPECT_LE(out.AllocSize(), size_t(4) << 20);
    }
}

TEST(TaggedReaderItems, ArrayOfValuesIsSizedFromTheBytesThatArrived)
{
    const char* const assertText = "values.count() * 4 == size";
    auto withOld = [] {
        adt::Array<int32_t> values;
        values.pushBack(42);
        return values;
    };
    {
        const Bytes item = B({0x07, 0x08, 0x01, 0x00, 0x00, 0x00, 0xFE, 0xFF, 0xFF, 0xFF, 0x09, 0x00});
        adt::TaggedBufferReader r(item.data(), item.size());
        adt::Array<int32_t> values = withOld();
        adt::GetTaggedArray(r, values, assertText);
        ASSERT_EQ(2u, values.count());
        EXPECT_EQ(1, values[0]);
        EXPECT_EQ(-2, values[1]);
        EXPECT_EQ(9, r.NextTag()) << "the item is consumed";
        adt::GetTaggedArray(r, values, assertText);
        EXPECT_EQ(0u, values.count()) << "an empty item empties the array";
    }
    {
        // A 4-byte payload under a header that claims about 4 GB.
        const Bytes claim = B({0xFF, 0x07, 0x60, 0xFF, 0xCE, 0xFB, 0x01, 0x00, 0x00, 0x00});
        for (size_t block : {size_t(1), size_t(3), size_t(4096)}) {
            ChunkedReader r(claim, block);
            adt::Array<int32_t> values = withOld();
            ExpectThrowText<adt::TaggedReaderException>([&] { adt::GetTaggedArray(r, values, assertText); },
                                                        "Tag stream unexpected eof");
            ASSERT_EQ(1u, values.count()) << block;
            EXPECT_EQ(42, values[0]);
        }
    }
    {
        const Bytes odd = B({0x07, 0x06, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00});
        adt::TaggedBufferReader r(odd.data(), odd.size());
        adt::Array<int32_t> values = withOld();
        ExpectAssert([&] { adt::GetTaggedArray(r, values, assertText); }, assertText);
        ASSERT_EQ(1u, values.count());
        EXPECT_EQ(42, values[0]);
    }
}

TEST(TaggedReaderItems, UnreadItemsAreSkipped)
{
    const Bytes bytes = B({0x07, 0x03, 'a', 'b', 'c', 0x08, 0x01, 'z', 0xFF, 0x09, 0x02, 0x00, 0x00, 0x00, 'q', 'r',
                           0x0A, 0x00});
    adt::TaggedBufferReader r(bytes.data(), bytes.size());
    EXPECT_EQ(7, r.NextTag());
    EXPECT_EQ(3u, r.CurrentTagSize());
    EXPECT_EQ(8, r.NextTag());
    EXPECT_EQ(9, r.NextTag());
    EXPECT_EQ(10, r.NextTag());
    EXPECT_EQ(0, r.NextTag());
}

TEST(TaggedReaderItems, CurrentTagReadsWithoutSkipping)
{
    const Bytes bytes = B({0x07, 0x01, 'a', 0x08, 0x01, 'b'});
    adt::TaggedBufferReader r(bytes.data(), bytes.size());
    EXPECT_EQ(7, r.CurrentTag());
    EXPECT_EQ(7, r.CurrentTag());
    EXPECT_EQ(1u, r.CurrentTagSize());
    char c = 0;
    r.GetRaw(7, &c, 1);
    EXPECT_EQ('a', c);
    // Nothing is ready now: the next header is read, nothing skipped.
    EXPECT_EQ(8, r.CurrentTag());
    r.GetRaw(&c, 1);
    EXPECT_EQ('b', c);
}

TEST(TaggedReaderItems, TagBack)
{
    const Bytes bytes = B({0x09, 0x02, 0x34, 0x12, 0x0A, 0x00});
    adt::TaggedBufferReader r(bytes.data(), bytes.size());
    ExpectAssert([&] { r.TagBack(); }, "tag_ready");
    EXPECT_EQ(9, r.NextTag());
    r.TagBack();
    EXPECT_EQ(9, r.NextTag());
    EXPECT_EQ(0x1234, r.GetUint16());
    ExpectAssert([&] { r.TagBack(); }, "tag_ready");
    EXPECT_EQ(10, r.NextTag());
    r.TagBack();
    // A getter consumes a handed-back item too.
    bool flag = false;
    r.GetBool(10, flag, true);
    EXPECT_TRUE(flag);
    EXPECT_EQ(0, r.NextTag());
}

TEST(TaggedReaderItems, MismatchLeavesTheItemCurrent)
{
    const Bytes bytes = B({0x05, 0x02, 0x34, 0x12});
    adt::TaggedBufferReader r(bytes.data(), bytes.size());
    int32_t wide = 0;
    ExpectThrowText<adt::TaggedReaderException>([&] { r.GetRaw(5, &wide, 4); }, "Invalid tag size(5) [need:4, but:2]");
    ExpectThrowText<adt::TaggedReaderException>([&] { r.GetRaw(6, &wide, 2); }, "Invalid tag [need:6, but:5]");
    // The tag is compared before the size.
    ExpectThrowText<adt::TaggedReaderException>([&] { r.GetRaw(6, &wide, 4); }, "Invalid tag [need:6, but:5]");
    uint16_t v = 0;
    r.GetRaw(5, &v, 2);
    EXPECT_EQ(0x1234, v);
}

TEST(TaggedReaderItems, TolerantGetter)
{
    struct Row {
        const char* name;
        Bytes bytes;
        Bytes expected;
    } rows[] = {
        {"equal", B({0x01, 0x08, 1, 2, 3, 4, 5, 6, 7, 8}), B({1, 2, 3, 4, 5, 6, 7, 8})},
        {"shorter, zero-filled", B({0x01, 0x04, 1, 2, 3, 4}), B({1, 2, 3, 4, 0, 0, 0, 0})},
        {"longer, excess skipped", B({0x01, 0x0C, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}), B({1, 2, 3, 4, 5, 6, 7, 8})},
        {"empty", B({0x01, 0x00}), B({0, 0, 0, 0, 0, 0, 0, 0})},
    };
    for (const Row& row : rows) {
        const Bytes bytes = row.bytes + B({0x02, 0x00});
        adt::TaggedBufferReader r(bytes.data(), bytes.size());
        Bytes out(8, 0xEE);
        r.GetEx(1, out.data(), 8);
        EXPECT_EQ(row.expected, out) << row.name;
        EXPECT_EQ(2, r.NextTag()) << row.name;
    }
    const Bytes bytes = B({0x03, 0x01, 0x05});
    adt::TaggedBufferReader r(bytes.data(), bytes.size());
    uint32_t v = 0xFFFFFFFF;
    ExpectThrowText<adt::TaggedReaderException>([&] { r.GetEx(4, &v, 4); }, "Invalid tag [need:4, but:3]");
    r.GetEx(&v, 4);
    EXPECT_EQ(5u, v);
}

TEST(TaggedReaderItems, Bool)
{
    struct Row {
        const char* name;
        Bytes bytes;
        bool dflt;
        bool expected;
    } rows[] = {
        {"empty gives default true", B({0x03, 0x00}), true, true},
        {"empty gives default false", B({0x03, 0x00}), false, false},
        {"zero", B({0x03, 0x01, 0x00}), true, false},
        {"one", B({0x03, 0x01, 0x01}), false, true},
        {"any other byte", B({0x03, 0x01, 0x80}), false, true},
    };
    for (const Row& row : rows) {
        const Bytes bytes = row.bytes + B({0x04, 0x00});
        adt::TaggedBufferReader r(bytes.data(), bytes.size());
        bool out = !row.expected;
        r.GetBool(out, row.dflt);
        EXPECT_EQ(row.expected, out) << row.name;
        EXPECT_EQ(4, r.NextTag()) << row.name;
    }
    const Bytes twoBytes = B({0x03, 0x02, 0x01, 0x00});
    adt::TaggedBufferReader r(twoBytes.data(), twoBytes.size());
    bool out = false;
    ExpectThrowText<adt::TaggedReaderException>([&] { r.GetBool(out, false); }, "Invalid tag size(3) [need:1, but:2]");
}

TEST(TaggedReaderItems, SkipBytesAndReset)
{
    const Bytes payload = Pattern(3000);
    const Bytes bytes = B({0xFF, 0x01, 0xB8, 0x0B, 0x00, 0x00}) + payload + B({0x02, 0x01, 0x63});
    // Blocks of 100 bytes: skipping crosses into reads of the source.
    ChunkedReader r(bytes, 100);
    EXPECT_EQ(1, r.NextTag());
    EXPECT_EQ(2, r.NextTag());
    EXPECT_GE(r.reads, 3);
    EXPECT_EQ(0x63, r.GetUint8());

    ChunkedReader cut(B({0x01, 0x05, 1, 2}), 2);
    EXPECT_EQ(1, cut.NextTag());
    ExpectThrowText<adt::TaggedReaderException>([&] { cut.NextTag(); }, "Tag stream unexpected eof");

    const Bytes two = B({0x01, 0x01, 0x0A, 0x02, 0x01, 0x0B});
    adt::TaggedBufferReader b(two.data(), two.size());
    EXPECT_EQ(1, b.NextTag());
    b.SkipBytes(1);
    b.Reset();
    b.SetBuffer(two.data(), two.size());
    EXPECT_EQ(1, b.NextTag());
    b.TagBack();
    b.SetBuffer(two.data() + 3, 3);
    // The handed-back item was forgotten with the old bytes.
    EXPECT_EQ(2, b.NextTag());
    EXPECT_EQ(0x0B, b.GetUint8());
}

TEST(TaggedReaderItems, NullDestination)
{
    const Bytes bytes = B({0x01, 0x02, 0x01, 0x02});
    adt::TaggedBufferReader r(bytes.data(), bytes.size());
    ExpectAssert([&] { r.GetRaw(nullptr, 2); }, "buffer_size==0 || buffer!=0");
}

TEST(TaggedReaderItems, StaticTestsOnRawBytes)
{
    const Bytes sig = B({0xC9, 0x06, 0x74, 0x69, 0x6F, 0x00, 0x01, 0x00, 0x05});
    const Bytes badSig = B({0xC9, 0x06, 0x74, 0x69, 0x6F, 0x00, 0x02, 0x00});
    EXPECT_TRUE(adt::TaggedReader::ContainsSignature(sig.data(), 9));
    EXPECT_TRUE(adt::TaggedReader::ContainsSignature(sig.data(), 8));
    EXPECT_FALSE(adt::TaggedReader::ContainsSignature(sig.data(), 7));
    EXPECT_FALSE(adt::TaggedReader::ContainsSignature(badSig.data(), 8));

    struct Row {
        const char* name;
        Bytes bytes;
        bool tag5;
        bool empty5;
    } rows[] = {
        {"short item", B({0x05, 0x01, 0x00}), true, false},
        {"empty item", B({0x05, 0x00}), true, true},
        {"one byte", B({0x05}), false, false},
        {"other tag", B({0x06, 0x00}), false, false},
        {"long item", B({0xFF, 0x05, 0x00, 0x00, 0x00, 0x00}), true, false},
        {"long header cut", B({0xFF, 0x05, 0x00, 0x00, 0x00}), false, false},
        {"long other tag", B({0xFF, 0x06, 0x00, 0x00, 0x00, 0x00}), false, false},
    };
    for (const Row& row : rows) {
        const auto n = static_cast<unsigned>(row.bytes.size());
        EXPECT_EQ(row.tag5, adt::TaggedReader::ContainsTag(5, row.bytes.data(), n)) << row.name;
        EXPECT_EQ(row.empty5, adt::TaggedReader::ContainsEmptyTag(5, row.bytes.data(), n)) << row.name;
    }
}

// ---------------------------------------------------------------------------
// Block boundaries: every block size must give the same items

TEST(TaggedReaderBlocks, EveryBlockSizeReadsTheSameItems)
{
    const Bytes big = Pattern(300, 9);
    const Bytes bytes = B({0x01, 0x04, 0x78, 0x56, 0x34, 0x12})        // int32
                        + B({0x02, 0x00})                             // flag
                        + B({0xFF, 0x03, 0x2C, 0x01, 0x00, 0x00}) + big // long item
                        + B({0xFF, 0x04, 0x01, 0x00, 0x00, 0x00, 0x2A}) // long form, tiny
                        + B({0x05, 0x03, 'a', 'b', 'c'})               // skipped
                        + B({0x06, 0x02, 0xCD, 0xAB});
    for (size_t block = 1; block <= 12; block++) {
        ChunkedReader r(bytes, block);
        EXPECT_EQ(0x12345678, r.GetInt32()) << block;
        EXPECT_EQ(2, r.NextTag()) << block;
        EXPECT_EQ(3, r.NextTag()) << block;
        adt::MemoryBuffer out;
        r.Get(3, out);
        EXPECT_EQ(big, Contents(out)) << block;
        EXPECT_EQ(4, r.CurrentTag()) << block;
        EXPECT_EQ(0x2A, r.GetUint8()) << block;
        EXPECT_EQ(5, r.NextTag()) << block;
        EXPECT_EQ(6, r.NextTag()) << block;
        EXPECT_EQ(0xABCD, r.GetUint16()) << block;
        EXPECT_EQ(0, r.NextTag()) << block;
    }
}

TEST(TaggedReaderBlocks, HeadersAreParsedInPlaceInLargeBlocks)
{
    Bytes bytes;
    for (int i = 0; i < 50; i++)
        bytes = bytes + B({0x01, 0x01, i});
    ChunkedReader r(bytes, bytes.size());
    for (int i = 0; i < 50; i++)
        ASSERT_EQ(i, r.GetUint8());
    EXPECT_EQ(0, r.NextTag());
    // Only the end of the bytes needed a read of the source.
    EXPECT_EQ(1, r.reads);
}

// ---------------------------------------------------------------------------
// Text

TEST(TaggedText, AnsiWriters)
{
    struct Row {
        const char* name;
        std::function<void(adt::TaggedWriter&)> put;
        Bytes expected;
    } rows[] = {
        {"chars unchanged", [](adt::TaggedWriter& w) { w.PutAnsiChars(1, "ab\xC0\xFF"); },
         B({0x01, 0x04, 0x61, 0x62, 0xC0, 0xFF})},
        {"chars null", [](adt::TaggedWriter& w) { w.PutAnsiChars(1, nullptr); }, B({0x01, 0x00})},
        {"chars empty", [](adt::TaggedWriter& w) { w.PutAnsiChars(1, ""); }, B({0x01, 0x00})},
        {"charsIf null", [](adt::TaggedWriter& w) { w.PutAnsiCharsIf(1, nullptr); }, B({})},
        {"charsIf empty", [](adt::TaggedWriter& w) { w.PutAnsiCharsIf(1, ""); }, B({})},
        {"charsIf text", [](adt::TaggedWriter& w) { w.PutAnsiCharsIf(1, "x"); }, B({0x01, 0x01, 0x78})},
        {"charsUtf8 Cyrillic", [](adt::TaggedWriter& w) { w.PutAnsiCharsUtf8(2, "Привет"); },
         B({0x02, 0x06, 0xCF, 0xF0, 0xE8, 0xE2, 0xE5, 0xF2})},
        {"charsUtf8 lossy", [](adt::TaggedWriter& w) { w.PutAnsiCharsUtf8(2, "a中"); }, B({0x02, 0x02, 0x61, 0x3F})},
        {"charsUtf8 null", [](adt::TaggedWriter& w) { w.PutAnsiCharsUtf8(2, nullptr); }, B({0x02, 0x00})},
        {"charsUtf8If null", [](adt::TaggedWriter& w) { w.PutAnsiCharsUtf8If(2, nullptr); }, B({})},
        {"charsUtf8If empty", [](adt::TaggedWriter& w) { w.PutAnsiCharsUtf8If(2, ""); }, B({})},
        {"charsUtf8If text", [](adt::TaggedWriter& w) { w.PutAnsiCharsUtf8If(2, "Ёё"); }, B({0x02, 0x02, 0xA8, 0xB8})},
        {"ansiUtf8 LongString", [](adt::TaggedWriter& w) { w.PutAnsiUtf8(3, adt::LongString("€Ї")); },
         B({0x03, 0x02, 0x88, 0xAF})},
        {"ansiUtf8 StringBuffer",
         [](adt::TaggedWriter& w) {
             adt::StringBuffer sb;
             sb.Append("Ёлка ё");
             w.PutAnsiUtf8(3, sb);
         },
         B({0x03, 0x06, 0xA8, 0xEB, 0xEA, 0xE0, 0x20, 0xB8})},
    };
    for (const Row& row : rows) {
        adt::MemoryTaggedWriter w;
        row.put(w);
        EXPECT_EQ(row.expected, Contents(w)) << row.name;
    }
}

TEST(TaggedText, AnsiReaders)
{
    const Bytes bytes = B({0x01, 0x06, 'a', 'b', 'c', 'd', 'e', 'f'}) + B({0x02, 0x03, 0xCF, 0x00, 0xF0})
                        + B({0x03, 0x00}) + B({0x04, 0x02, 'x', 'y'}) + B({0x05, 0x02, 'p', 'q'})
                        + B({0x06, 0x01, 'k'});
    adt::TaggedBufferReader r(bytes.data(), bytes.size());
    char dst[8];
    std::memset(dst, 0x55, sizeof dst);
    r.GetAnsiChars(dst, 4);
    EXPECT_EQ(0, std::memcmp(dst, "abc\0", 4));
    EXPECT_EQ(0x55, dst[4]);
    // Bytes are returned as stored, zero bytes included.
    adt::LongString s = r.GetAnsi();
    EXPECT_EQ(std::string("\xCF\0\xF0", 3), Str(s));
    r.GetAnsi(3, s);
    EXPECT_EQ(0, s.Length());
    r.GetAnsi(s);
    EXPECT_EQ("xy", Str(s));
    ExpectThrowText<adt::TaggedReaderException>([&] { r.GetAnsiChars(6, dst, 8); }, "Invalid tag [need:6, but:5]");
    r.GetAnsiChars(5, dst, 8);
    EXPECT_STREQ("pq", dst);
    ExpectAssert([&] { r.GetAnsiChars(nullptr, 4); }, "str");
    ExpectAssert([&] { r.GetAnsiChars(dst, 0); }, "max_size>0");
    // One byte of room: only the terminator.
    r.GetAnsiChars(dst, 1);
    EXPECT_STREQ("", dst);
    EXPECT_EQ(0, r.NextTag());
}

TEST(TaggedText, WireText)
{
    struct Row {
        const char* name;
        const char* utf8;
        Bytes expected;
    } rows[] = {
        {"ASCII", "Hello", B({0x01, 0x05, 'H', 'e', 'l', 'l', 'o'})},
        {"Cyrillic", "Привет", B({0x01, 0x06, 0xCF, 0xF0, 0xE8, 0xE2, 0xE5, 0xF2})},
        {"euro and Yi", "€Ї", B({0x01, 0x02, 0x88, 0xAF})},
        {"Chinese", "a中", B({0x01, 0x06, 0x07, 0x0B, 0x61, 0xE4, 0xB8, 0xAD})},
        {"Cyrillic with emoji", "Пa😀",
         B({0x01, 0x09, 0x07, 0x0B, 0xD0, 0x9F, 0x61, 0xF0, 0x9F, 0x98, 0x80})},
        {"empty", "", B({0x01, 0x00})},
    };
    for (const Row& row : rows) {
        adt::MemoryTaggedWriter w;
        w.PutUtf8(1, adt::LongString(row.utf8));
        const Bytes bytes = Contents(w);
        EXPECT_EQ(row.expected, bytes) << row.name;
        adt::TaggedBufferReader r(bytes.data(), bytes.size());
        adt::LongString back("stale");
        r.GetUtf8(1, back);
        EXPECT_EQ(row.utf8, Str(back)) << row.name;
    }
}

TEST(TaggedText, WireTextConditionalWriters)
{
    adt::MemoryTaggedWriter w;
    w.PutUtf8If(1, adt::LongString(""));
    w.PutUtf8If(2, adt::LongString("d"));
    w.PutUtf8If(3, adt::LongString("same"), adt::LongString("same"));
    w.PutUtf8If(4, adt::LongString("new"), adt::LongString("old"));
    w.PutUtf8If(5, adt::LongString(""), adt::LongString("old"));
    EXPECT_EQ(B({0x02, 0x01, 'd', 0x04, 0x03, 'n', 'e', 'w', 0x05, 0x00}), Contents(w));
}

TEST(TaggedText, WireTextStoredForms)
{
    struct Row {
        const char* name;
        Bytes bytes;
        std::string expected;
    } rows[] = {
        {"marker only is empty", B({0x01, 0x02, 0x07, 0x0B}), ""},
        {"marker and UTF-8", B({0x01, 0x04, 0x07, 0x0B, 0xD0, 0x9F}), "П"},
        {"lone 07 is Windows-1251", B({0x01, 0x01, 0x07}), "\x07"},
        {"07 then other byte", B({0x01, 0x02, 0x07, 0x41}), "\x07" "A"},
        {"Windows-1251 upper half", B({0x01, 0x03, 0xC0, 0xFF, 0x98}), "Ая\xC2\x98"},
        {"empty payload", B({0x01, 0x00}), ""},
    };
    for (const Row& row : rows) {
        adt::TaggedBufferReader r(row.bytes.data(), row.bytes.size());
        adt::LongString out;
        r.GetUtf8(out);
        EXPECT_EQ(row.expected, Str(out)) << row.name;
        EXPECT_EQ(0, r.NextTag()) << row.name;
    }
}

TEST(TaggedText, Utf16)
{
    adt::MemoryTaggedWriter w;
    w.PutUnicode(1, adt::UnicodeString(L"Пa"));
    w.PutUnicodeUtf8(2, adt::LongString("Пa😀"));
    w.PutUnicode(3, adt::UnicodeString());
    w.PutUnicode(4, adt::UnicodeString(L"\x1F600"));
    const Bytes bytes = Contents(w);
    // U+1F600 is the surrogate pair D83D DE00.
    EXPECT_EQ(B({0x01, 0x04, 0x1F, 0x04, 0x61, 0x00}) + B({0x02, 0x08, 0x1F, 0x04, 0x61, 0x00, 0x3D, 0xD8, 0x00, 0xDE})
                  + B({0x03, 0x00}) + B({0x04, 0x04, 0x3D, 0xD8, 0x00, 0xDE}),
              bytes);

    adt::TaggedBufferReader r(bytes.data(), bytes.size());
    adt::LongString utf8;
    r.GetUnicodeAsUtf8(1, utf8);
    EXPECT_EQ("Пa", Str(utf8));
    adt::UnicodeString wide;
    r.GetUnicode(wide);
    ASSERT_EQ(3, wide.Length());
    EXPECT_EQ(wchar_t(0x041F), wide[0]);
    EXPECT_EQ(wchar_t(0x61), wide[1]);
    EXPECT_EQ(wchar_t(0x1F600), wide[2]);
    r.GetUnicodeAsUtf8(utf8);
    EXPECT_EQ("", Str(utf8));
    r.GetUnicode(wide);
    ASSERT_EQ(1, wide.Length());
    EXPECT_EQ(wchar_t(0x1F600), wide[0]);
    EXPECT_EQ(0, r.NextTag());
}

TEST(TaggedText, CyrillicWithEmojiRoundTripsInBothTextForms)
{
    const adt::LongString text("Привет, мир 😀!");
    adt::MemoryTaggedWriter w;
    w.PutUtf8(1, text);
    w.PutUnicodeUtf8(2, text);
    // UTF-16 units written by hand: П р и в е т , space м и р space, the
    // pair D83D DE00, !
    const Bytes utf16 = B({0x1F, 0x04, 0x40, 0x04, 0x38, 0x04, 0x32, 0x04, 0x35, 0x04, 0x42, 0x04, 0x2C, 0x00,
                           0x20, 0x00, 0x3C, 0x04, 0x38, 0x04, 0x40, 0x04, 0x20, 0x00, 0x3D, 0xD8, 0x00, 0xDE,
                           0x21, 0x00});
    const Bytes bytes = Contents(w);
    const Bytes expected = B({0x01, 0x1C, 0x07, 0x0B}) + Bytes(text.c_str(), text.c_str() + text.Length())
                           + B({0x02, 0x1E}) + utf16;
    EXPECT_EQ(expected, bytes);

    adt::TaggedBufferReader r(bytes.data(), bytes.size());
    adt::LongString wire, units;
    r.GetUtf8(1, wire);
    r.GetUnicodeAsUtf8(2, units);
    EXPECT_EQ(Str(text), Str(wire));
    EXPECT_EQ(Str(text), Str(units));
}

TEST(TaggedText, WireTextStartingWithTheMarkerCharacters)
{
    adt::MemoryTaggedWriter w;
    w.PutUtf8(1, adt::LongString("\x07\x0B" "AB"));
    const Bytes bytes = Contents(w);
    EXPECT_EQ(B({0x01, 0x06, 0x07, 0x0B, 0x07, 0x0B, 'A', 'B'}), bytes);
    adt::TaggedBufferReader r(bytes.data(), bytes.size());
    adt::LongString back;
    r.GetUtf8(1, back);
    EXPECT_EQ("\x07\x0B" "AB", Str(back));
}

TEST(TaggedText, Utf16OddSize)
{
    const Bytes bytes = B({0x04, 0x03, 0x41, 0x00, 0x42});
    adt::TaggedBufferReader r(bytes.data(), bytes.size());
    adt::LongString utf8;
    // The size is refused before the tag is compared.
    ExpectThrowText<adt::TaggedReaderException>([&] { r.GetUnicodeAsUtf8(9, utf8); },
                                                "Invalid tag size(4) [need:4, but:3]");
    ExpectThrowText<adt::TaggedReaderException>([&] { r.GetUnicodeAsUtf8(utf8); },
                                                "Invalid tag size(4) [need:4, but:3]");
    adt::UnicodeString wide;
    ExpectThrowText<adt::TaggedReaderException>([&] { r.GetUnicode(wide); }, "Invalid tag size(4) [need:4, but:3]");
    EXPECT_EQ(4, r.CurrentTag());
    EXPECT_EQ(3u, r.CurrentTagSize());
    EXPECT_EQ(0, r.NextTag());
}

// ---------------------------------------------------------------------------
// Signature

TEST(TaggedSignature, Checks)
{
    struct Row {
        const char* name;
        Bytes bytes;
        bool ok;
    } rows[] = {
        {"valid", B({0xC9, 0x06, 0x74, 0x69, 0x6F, 0x00, 0x01, 0x00}), true},
        {"wrong version", B({0xC9, 0x06, 0x74, 0x69, 0x6F, 0x00, 0x02, 0x00}), false},
        {"wrong name", B({0xC9, 0x06, 0x74, 0x69, 0x70, 0x00, 0x01, 0x00}), false},
        {"wrong sixth byte", B({0xC9, 0x06, 0x74, 0x69, 0x6F, 0x00, 0x01, 0x01}), false},
        {"wrong tag", B({0xC8, 0x06, 0x74, 0x69, 0x6F, 0x00, 0x01, 0x00}), false},
        {"wrong size", B({0xC9, 0x07, 0x74, 0x69, 0x6F, 0x00, 0x01, 0x00, 0x00}), false},
        {"empty source", B({}), false},
    };
    for (const Row& row : rows) {
        adt::TaggedBufferReader r(row.bytes.data(), row.bytes.size());
        if (row.ok) {
            r.GetSignature();
            EXPECT_EQ(0, r.NextTag()) << row.name;
        } else {
            ExpectThrowText<adt::TaggedReaderException>([&] { r.GetSignature(); }, "Invalid tag stream format");
        }
    }
}

// ---------------------------------------------------------------------------
// Nested streams

TEST(TaggedNested, WriterAsItemAndBack)
{
    adt::MemoryTaggedWriter inner;
    inner.PutUint8(1, 0x11);
    inner.PutAnsiChars(2, "ab");
    adt::MemoryTaggedWriter outer;
    outer.Put(3, inner);
    outer.PutFlag(4);
    const Bytes bytes = Contents(outer);
    EXPECT_EQ(B({0x03, 0x07, 0x01, 0x01, 0x11, 0x02, 0x02, 'a', 'b', 0x04, 0x00}), bytes);

    adt::TaggedBufferReader r(bytes.data(), bytes.size());
    adt::MemoryTaggedReader nested;
    r.Get(3, nested);
    EXPECT_EQ(4, r.NextTag());
    EXPECT_EQ(1, nested.NextTag());
    EXPECT_EQ(0x11, nested.GetUint8());
    EXPECT_EQ(2, nested.NextTag());
    EXPECT_EQ("ab", Str(nested.GetAnsi()));
    EXPECT_EQ(0, nested.NextTag());
    EXPECT_EQ(0, nested.NextTag());

    nested.Rewind();
    EXPECT_EQ(1, nested.NextTag());
    EXPECT_EQ(2, nested.NextTag());

    adt::MemoryTaggedReader other;
    r.SetBuffer(bytes.data(), bytes.size());
    ExpectThrowText<adt::TaggedReaderException>([&] { r.Get(9, other); }, "Invalid tag [need:9, but:3]");
    r.Get(other);
    EXPECT_EQ(1, other.CurrentTag());
}

TEST(TaggedNested, NestedStreamCutShortEndsWithEof)
{
    // The inner item claims 4 bytes but the nested payload ends after 2.
    const Bytes bytes = B({0x03, 0x04, 0x01, 0x04, 0x0A, 0x0B});
    adt::TaggedBufferReader r(bytes.data(), bytes.size());
    adt::MemoryTaggedReader nested;
    r.Get(nested);
    EXPECT_EQ(1, nested.NextTag());
    int32_t v;
    ExpectThrowText<adt::TaggedReaderException>([&] { nested.GetRaw(&v, 4); }, "Tag stream unexpected eof");
}

TEST(TaggedNested, StorageIsReused)
{
    const Bytes big = Pattern(5000, 1);
    const Bytes small = B({0x01, 0x01, 0x33});
    const Bytes exact = Pattern(4096, 2);
    const Bytes bytes = B({0xFF, 0x05, 0x88, 0x13, 0x00, 0x00}) + big + B({0x06, 0x03}) + small
                        + B({0xFF, 0x07, 0x00, 0x10, 0x00, 0x00}) + exact;

    ProbeMemoryReader nested;
    ChunkedReader r(bytes, 7);
    r.Get(5, nested);
    ASSERT_NE(nullptr, nested.heap_buffer);
    EXPECT_EQ(5000u, nested.heap_size);
    uint8_t* heap = nested.heap_buffer;
    EXPECT_EQ(0, std::memcmp(heap, big.data(), big.size()));

    r.Get(6, nested);
    EXPECT_EQ(heap, nested.heap_buffer);
    EXPECT_EQ(0x33, nested.GetUint8());

    nested.Clear();
    EXPECT_EQ(nullptr, nested.heap_buffer);
    EXPECT_EQ(0, nested.NextTag());
    r.Get(7, nested);
    // Up to 4096 bytes fit inline.
    EXPECT_EQ(nullptr, nested.heap_buffer);
    EXPECT_EQ(0, std::memcmp(nested.inline_buffer, exact.data(), exact.size()));
}

TEST(TaggedNested, AllocBufferForCallerFilledContents)
{
    ProbeMemoryReader r;
    const Bytes items = B({0x01, 0x01, 0x05, 0x02, 0x00});
    std::memcpy(r.AllocBuffer(static_cast<unsigned>(items.size())), items.data(), items.size());
    EXPECT_EQ(5, r.GetUint8());
    ExpectAssert([&] { r.TagBack(); }, "tag_ready");
    EXPECT_EQ(2, r.NextTag());
    EXPECT_EQ(0, r.NextTag());
    // New contents start over at their first item.
    uint8_t* fresh = r.AllocBuffer(2);
    fresh[0] = 0x07;
    fresh[1] = 0x00;
    EXPECT_EQ(7, r.NextTag());
    EXPECT_EQ(0, r.NextTag());
}

TEST(TaggedNested, Transfer)
{
    adt::MemoryTaggedWriter items;
    items.PutUint8(1, 0x11);
    items.PutFlag(2);
    adt::MemoryTaggedWriter w;
    w.PutFlag(9);
    w.Transfer(items);
    w.PutFlag(10);
    EXPECT_EQ(B({0x09, 0x00, 0x01, 0x01, 0x11, 0x02, 0x00, 0x0A, 0x00}), Contents(w));
}

// ---------------------------------------------------------------------------
// TransferTag and readable objects

TEST(TaggedTransfer, CopiesItemsRewritingHeaders)
{
    const Bytes big = Pattern(9000, 4);
    const Bytes mid = Pattern(5000, 6);
    const Bytes bytes = B({0xFF, 0x05, 0x02, 0x00, 0x00, 0x00, 0x61, 0x62})  // long form of a short item
                        + B({0x06, 0x00}) + B({0xFF, 0x07, 0x28, 0x23, 0x00, 0x00}) + big
                        + B({0xFF, 0x08, 0x88, 0x13, 0x00, 0x00}) + mid;
    const Bytes expected = B({0x05, 0x02, 0x61, 0x62}) + B({0x06, 0x00})
                           + B({0xFF, 0x07, 0x28, 0x23, 0x00, 0x00}) + big
                           + B({0xFF, 0x08, 0x88, 0x13, 0x00, 0x00}) + mid;
    for (size_t block : {size_t(3), size_t(64), bytes.size()}) {
        ChunkedReader r(bytes, block);
        adt::MemoryTaggedWriter w;
        for (int i = 0; i < 4; i++) {
            ASSERT_NE(0, r.NextTag()) << block;
            r.TransferTag(w);
        }
        EXPECT_EQ(0, r.NextTag()) << block;
        EXPECT_EQ(expected, Contents(w)) << block;
    }
    // Without NextTag first the header is read by TransferTag itself.
    adt::TaggedBufferReader r(bytes.data(), bytes.size());
    adt::MemoryTaggedWriter w;
    r.TransferTag(w);
    EXPECT_EQ(B({0x05, 0x02, 0x61, 0x62}), Contents(w));
}

struct Point : adt::TaggedReadable {
    void ReadAsTag(Tag t, adt::TaggedReader& r) override
    {
        seenTag = t;
        r.GetRaw(&x, 4);
    }
    Tag seenTag = 0;
    int32_t x = 0;
};

TEST(TaggedTransfer, ReadableObjects)
{
    const Bytes bytes = B({0x04, 0x04, 0x07, 0x00, 0x00, 0x00, 0x05, 0x04, 0x08, 0x00, 0x00, 0x00});
    adt::TaggedBufferReader r(bytes.data(), bytes.size());
    Point p;
    r.Get(p);
    EXPECT_EQ(4, p.seenTag);
    EXPECT_EQ(7, p.x);
    EXPECT_EQ(5, r.NextTag());
    Point q;
    r.Get(42, q);
    EXPECT_EQ(42, q.seenTag);
    EXPECT_EQ(8, q.x);
}

// ---------------------------------------------------------------------------
// Writers: staging and sinks

TEST(TaggedStaging, WithoutStageEveryItemIsOneGatherWrite)
{
    RecordingWriter w;
    w.PutUint16(1, 0x0102);
    w.PutFlag(2);
    ASSERT_EQ(2u, w.calls.size());
    EXPECT_TRUE(w.calls[0].gather);
    ASSERT_EQ(2u, w.calls[0].pieces.size());
    EXPECT_EQ(B({0x01, 0x02}), w.calls[0].pieces[0]);
    EXPECT_EQ(B({0x02, 0x01}), w.calls[0].pieces[1]);
    EXPECT_TRUE(w.calls[1].gather);
    EXPECT_EQ(B({0x02, 0x00}), w.calls[1].pieces[0]);
    EXPECT_EQ(B({0x01, 0x02, 0x02, 0x01, 0x02, 0x00}), w.All());
}

TEST(TaggedStaging, SmallItemsAreStagedLargeOnesBypass)
{
    RecordingWriter w;
    w.allocBuffer(16);
    w.PutUint32(1, 0x04030201);  // 6 bytes
    w.PutUint32(2, 0x08070605);  // 12
    EXPECT_TRUE(w.calls.empty());
    EXPECT_EQ(12u, w.Staged());

    const Bytes big = Pattern(300);
    w.PutRaw(3, big.data(), big.size());
    ASSERT_EQ(1u, w.calls.size());
    const RecordingWriter::Call& gather = w.calls[0];
    EXPECT_TRUE(gather.gather);
    ASSERT_EQ(3u, gather.pieces.size());
    EXPECT_EQ(B({0x01, 0x04, 0x01, 0x02, 0x03, 0x04, 0x02, 0x04, 0x05, 0x06, 0x07, 0x08}), gather.pieces[0]);
    EXPECT_EQ(B({0xFF, 0x03, 0x2C, 0x01, 0x00, 0x00}), gather.pieces[1]);
    EXPECT_EQ(big, gather.pieces[2]);
    EXPECT_EQ(0u, w.Staged());

    // With an empty stage the overflowing item goes alone.
    w.PutRaw(4, big.data(), 20);
    ASSERT_EQ(2u, w.calls.size());
    EXPECT_EQ(2u, w.calls[1].pieces.size());

    w.PutFlag(5);
    w.Flush();
    ASSERT_EQ(3u, w.calls.size());
    EXPECT_FALSE(w.calls[2].gather);
    EXPECT_EQ(B({0x05, 0x00}), w.calls[2].pieces[0]);
    w.Flush();
    EXPECT_EQ(3u, w.calls.size());

    w.PutFlag(6);
    w.Reset();
    w.Flush();
    EXPECT_EQ(3u, w.calls.size());
}

TEST(TaggedStaging, ExactFitAndResizing)
{
    RecordingWriter w;
    w.allocBuffer(8);
    w.PutUint16(1, 0x0A0B);
    w.PutUint16(2, 0x0C0D);
    EXPECT_EQ(8u, w.Staged());
    EXPECT_TRUE(w.calls.empty());
    // Same capacity: nothing happens.
    w.allocBuffer(8);
    EXPECT_TRUE(w.calls.empty());
    // A new capacity writes the staged bytes first.
    w.allocBuffer(32);
    ASSERT_EQ(1u, w.calls.size());
    EXPECT_EQ(B({0x01, 0x02, 0x0B, 0x0A, 0x02, 0x02, 0x0D, 0x0C}), w.calls[0].pieces[0]);
    w.PutFlag(3);
    w.allocBuffer(0);
    ASSERT_EQ(2u, w.calls.size());
    w.PutFlag(4);
    ASSERT_EQ(3u, w.calls.size());
    EXPECT_TRUE(w.calls[2].gather);
}

TEST(TaggedStaging, BaseWriteVectorWritesEachPiece)
{
    struct PlainWriter : adt::TaggedWriter {
        void Write(const void* data, unsigned size) override
        {
            const auto* p = static_cast<const uint8_t*>(data);
            writes.push_back(Bytes(p, p + size));
        }
        std::vector<Bytes> writes;
    } w;
    w.PutUint8(1, 0x7F);
    ASSERT_EQ(2u, w.writes.size());
    EXPECT_EQ(B({0x01, 0x01}), w.writes[0]);
    EXPECT_EQ(B({0x7F}), w.writes[1]);
    ExpectAssert([&] { w.WriteVector(nullptr, 0); }, "vector_len>0");
}

TEST(TaggedMemoryWriter, ContentsAndLifecycle)
{
    ProbeMemoryWriter w;
    EXPECT_TRUE(w.IsEmpty());
    w.PutAnsiChars(1, "0123456789");
    // The header comes first and sets the growth: 0 * 2 + 2 + 256.
    EXPECT_EQ(258u, w.memory_alloc);
    EXPECT_EQ(12u, w.Size());

    // A stage on a memory writer: while memory is empty the contents are the stage.
    ProbeMemoryWriter staged;
    staged.allocBuffer(64);
    staged.PutFlag(1);
    EXPECT_EQ(B({0x01, 0x00}), Contents(staged));
    EXPECT_EQ(0u, staged.memory_size);
    staged.Flush();
    staged.PutFlag(2);
    EXPECT_EQ(4u, staged.Size());
    EXPECT_EQ(B({0x01, 0x00, 0x02, 0x00}), Contents(staged));
    EXPECT_EQ(0u, staged._buffer_size);

    adt::MemoryBuffer out;
    w.AssignTo(out);
    EXPECT_EQ(Text("\x01\x0a" "0123456789"), Contents(out));
    uint8_t raw[12];
    EXPECT_EQ(12u, w.AssignTo(raw, sizeof raw));
    EXPECT_EQ(0, std::memcmp(raw, "\x01\x0a" "0123456789", 12));
    ExpectAssert([&] { w.AssignTo(raw, 11); }, "block.size <= max_size");

    w.Reset();
    EXPECT_TRUE(w.IsEmpty());
    EXPECT_EQ(258u, w.memory_alloc);
    w.PutFlag(3);
    EXPECT_EQ(B({0x03, 0x00}), Contents(w));
    w.Clear();
    EXPECT_TRUE(w.IsEmpty());
    EXPECT_EQ(0u, w.memory_alloc);

    w.Allocate(1000);
    EXPECT_EQ(1000u, w.memory_alloc);
    w.ReallocDynamicBuffer(10);
    EXPECT_EQ(1000u, w.memory_alloc);
    const Bytes big = Pattern(1200);
    w.PutRaw(1, big.data(), big.size());
    // The 6-byte header fits; the payload grows to 6 * 2 + 1200 + 256.
    EXPECT_EQ(1468u, w.memory_alloc);
    EXPECT_EQ(B({0xFF, 0x01, 0xB0, 0x04, 0x00, 0x00}) + big, Contents(w));
}

TEST(TaggedBufferWriterTest, AppendsToTheBuffer)
{
    adt::MemoryBuffer target;
    target.Append("pre", 3);
    {
        adt::TaggedBufferWriter w(target);
        w.PutFlag(1);
        EXPECT_EQ(Text("pre") + B({0x01, 0x00}), Contents(target));
        w.allocBuffer(64);
        w.PutFlag(2);
        EXPECT_EQ(5u, target.Size());
    }
    // The destructor flushed the stage.
    EXPECT_EQ(Text("pre") + B({0x01, 0x00, 0x02, 0x00}), Contents(target));

    adt::MemoryBuffer blob;
    blob.Append("\x00\x01\x02", 3);
    adt::TaggedBufferWriter w(target);
    w.Put(3, blob);
    EXPECT_EQ(Text("pre") + B({0x01, 0x00, 0x02, 0x00, 0x03, 0x03, 0x00, 0x01, 0x02}), Contents(target));
}

TEST(TaggedStreamWriter, StagesAndSwitchesStreams)
{
    adt::MemoryBuffer first;
    adt::MemoryBuffer second;
    adt::MemoryOutputStream s1(first);
    adt::MemoryOutputStream s2(second);
    {
        adt::StreamTaggedWriter w(&s1);
        w.PutUint8(1, 0x41);
        EXPECT_EQ(0u, first.Size());
        w.SetStream(&s2);
        EXPECT_EQ(B({0x01, 0x01, 0x41}), Contents(first));
        w.PutUint8(2, 0x42);
        const Bytes big = Pattern(5000);
        w.PutRaw(3, big.data(), big.size());
        EXPECT_EQ(B({0x02, 0x01, 0x42, 0xFF, 0x03, 0x88, 0x13, 0x00, 0x00}) + big, Contents(second));
        w.PutFlag(4);
    }
    // The destructor wrote the last staged item.
    EXPECT_EQ(5011u, second.Size());
    EXPECT_EQ(B({0x04, 0x00}), Bytes(second.Data() + 5009, second.Data() + 5011));

    adt::StreamTaggedWriter orphan(nullptr);
    orphan.PutFlag(1);
    ExpectAssert([&] { orphan.Flush(); }, "stream");
    orphan.Reset();
}

TEST(TaggedChecks, FailedChecksThatReturnLeaveThingsSafe)
{
    // Where checks may not throw they return; nothing may be corrupted then.
    adt::NoThrowScope quiet;

    adt::MemoryTaggedWriter w;
    w.PutRaw(0, "x", 1);
    w.PutRaw(adt::TAG_LONG, "x", 1);
    w.PutUnicodeChars(1, L"x");
    EXPECT_TRUE(w.IsEmpty());
    w.PutFlag(1);
    uint8_t small[1] = {0x55};
    EXPECT_EQ(0u, w.AssignTo(small, sizeof small));
    EXPECT_EQ(0x55, small[0]);

    adt::StreamTaggedWriter orphan(nullptr);
    orphan.PutFlag(1);
    orphan.Flush();

    const Bytes bytes = B({0x01, 0x02, 0x0A, 0x0B, 0x02, 0x01, 0x0C, 0x03, 0x01, 0x0D});
    adt::TaggedBufferReader r(bytes.data(), bytes.size());
    r.TagBack();
    EXPECT_EQ(1, r.NextTag());
    // A null destination passes the payload over.
    r.GetRaw(nullptr, 2);
    EXPECT_EQ(2, r.NextTag());
    r.GetAnsiChars(nullptr, 4);
    char dst[4] = "zz";
    r.GetAnsiChars(dst, 0);
    EXPECT_STREQ("zz", dst);
    // The item is still current after the refused calls.
    EXPECT_EQ(2, r.CurrentTag());
    EXPECT_EQ(3, r.NextTag());
    EXPECT_EQ(0x0D, r.GetUint8());

    adt::StreamTaggedReader noStream(nullptr);
    EXPECT_EQ(0, noStream.NextTag());
    EXPECT_FALSE(noStream.HasNextData());
}

// ---------------------------------------------------------------------------
// Stream reader

TEST(TaggedStreamReader, ReadsAcrossBlocksAndTrickles)
{
    adt::MemoryTaggedWriter w;
    const Bytes big = Pattern(10000, 8);
    for (int i = 0; i < 2000; i++)
        w.PutUint8(1, static_cast<uint8_t>(i));
    w.PutRaw(2, big.data(), big.size());
    w.PutUtf8(3, adt::LongString("Привет"));
    const Bytes bytes = Contents(w);
    adt::MemoryBuffer source;
    source.Append(bytes.data(), bytes.size());

    for (unsigned piece : {1u, 5u, 4096u, 100000u}) {
        TricklingStream stream(bytes, piece);
        adt::StreamTaggedReader r(&stream);
        EXPECT_TRUE(r.HasNextData());
        for (int i = 0; i < 2000; i++)
            ASSERT_EQ(static_cast<uint8_t>(i), r.GetUint8()) << piece;
        adt::MemoryBuffer out;
        r.Get(2, out);
        EXPECT_EQ(big, Contents(out)) << piece;
        adt::LongString text;
        r.GetUtf8(3, text);
        EXPECT_EQ("Привет", Str(text));
        EXPECT_EQ(0, r.NextTag());
        EXPECT_FALSE(r.HasNextData());
    }

    adt::SeekableMemoryInputStream in(source);
    adt::StreamTaggedReader r(nullptr);
    ExpectAssert([&] { r.NextTag(); }, "stream");
    ExpectAssert([&] { r.HasNextData(); }, "stream");
    r.SetStream(&in);
    EXPECT_EQ(1, r.NextTag());
}

} // namespace
