#include "adt/adt_stream.h"

#include "adt/adt_buffer.h"
#include "adt/adt_exception.h"
#include "support/assert_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using adt::MemoryBuffer;

std::string contents(const MemoryBuffer& b)
{
    return std::string(reinterpret_cast<const char*>(b.Data()), b.Size());
}

MemoryBuffer bufferOf(const std::string& s)
{
    MemoryBuffer b;
    b.Assign(s.data(), s.size());
    return b;
}

MATCHER_P(IsAssertOf, text, "")
{
    return arg.rfind(std::string("ASSERT: ") + text + " ", 0) == 0;
}

// Serves the bytes 0, 1, 2, ... up to a total, at most maxPiece per call,
// and records the length of every request.
class CountingInput : public adt::InputStream {
public:
    CountingInput(unsigned total, unsigned maxPiece) : total(total), maxPiece(maxPiece) {}

    unsigned Read(void* buf, unsigned len) override
    {
        requests.push_back(len);
        unsigned n = std::min({len, maxPiece, total - served});
        for (unsigned i = 0; i < n; ++i)
            static_cast<uint8_t*>(buf)[i] = static_cast<uint8_t>(served + i);
        served += n;
        return n;
    }

    unsigned total;
    unsigned maxPiece;
    unsigned served = 0;
    std::vector<unsigned> requests;
};

class RecordingOutput : public adt::OutputStream {
public:
    void Write(const void* buf, unsigned len) override
    {
        writes.emplace_back(static_cast<const char*>(buf), len);
    }

    std::vector<std::string> writes;
};

TEST(InputStream, SkipReadsPiecesOfAtMost1024Bytes)
{
    struct Case {
        unsigned total, maxPiece, skip;
        std::vector<unsigned> requests;
        unsigned served;
    };
    const Case cases[] = {
        {2000, 4096, 1500, {1024, 476}, 1500},
        {1100, 4096, 1500, {1024, 476, 400}, 1100}, // stops at the end
        {1000, 100, 250, {250, 150, 50}, 250},      // short reads ask for the rest
        {1000, 4096, 0, {}, 0},
        {0, 4096, 10, {10}, 0},
        {5000, 4096, 2048, {1024, 1024}, 2048},
    };
    for (const Case& c : cases) {
        CountingInput in(c.total, c.maxPiece);
        in.Skip(c.skip);
        EXPECT_EQ(c.requests, in.requests) << "skip " << c.skip << " of " << c.total;
        EXPECT_EQ(c.served, in.served) << "skip " << c.skip << " of " << c.total;
    }
}

TEST(InputStream, SkipContinuesWhereReadingResumes)
{
    CountingInput in(2000, 4096);
    in.Skip(1500);
    uint8_t next = 0;
    ASSERT_EQ(1u, in.Read(&next, 1));
    EXPECT_EQ(static_cast<uint8_t>(1500), next);
    EXPECT_EQ(0u, in.Available());
}

TEST(OutputStream, WriteVectorWritesEachPieceInOrder)
{
    RecordingOutput out;
    const adt::IOVector pieces[] = {{3, "abc"}, {0, ""}, {2, "de"}};
    out.WriteVector(pieces, 3);
    EXPECT_EQ((std::vector<std::string>{"abc", "", "de"}), out.writes);

    out.writes.clear();
    out.WriteVector(pieces, 1);
    EXPECT_EQ((std::vector<std::string>{"abc"}), out.writes);
}

TEST(OutputStream, WriteVectorNeedsAPiece)
{
    RecordingOutput out;
    const adt::IOVector piece{1, "x"};
    EXPECT_THAT(vuro_test::thrownText([&] { out.WriteVector(&piece, 0); }), IsAssertOf("vector_len>0"));
    EXPECT_THAT(vuro_test::thrownText([&] { out.WriteVector(&piece, -1); }), IsAssertOf("vector_len>0"));
    EXPECT_TRUE(out.writes.empty());
}

TEST(MemoryOutputStream, AppendsWithTheBufferGrowthRule)
{
    MemoryBuffer b;
    b.Assign("head:", 5);
    {
        adt::MemoryOutputStream stream(b);
        adt::OutputStream& out = stream;
        out.Write("a", 1);
        EXPECT_EQ(266u, b.AllocSize()); // 2 * 5 + 256
        const adt::IOVector pieces[] = {{2, "bc"}, {3, "def"}};
        out.WriteVector(pieces, 2);
        out.Flush();
    }
    EXPECT_EQ("head:abcdef", contents(b));
}

TEST(MemoryOutputStream, WriteOfTwoBillionBytesIsRejected)
{
    MemoryBuffer b;
    adt::MemoryOutputStream out(b);
    EXPECT_THAT(vuro_test::thrownText([&] { out.Write(nullptr, 2000000000u); }), IsAssertOf("buf_size<2000000000"));
    EXPECT_EQ(0u, b.Size());
}

TEST(SeekableMemoryOutputStream, OverwritesAndExtendsFromASeekPosition)
{
    MemoryBuffer b = bufferOf("abcdef");
    ASSERT_EQ(6u, b.AllocSize());
    adt::SeekableMemoryOutputStream out(b);
    EXPECT_EQ(6u, out.Position());

    out.Seek(2);
    out.Write("VWXYZ", 5);
    EXPECT_EQ("abVWXYZ", contents(b));
    EXPECT_EQ(7u, b.AllocSize()); // overwriting past the end grows exactly
    EXPECT_EQ(7u, out.Position());

    EXPECT_EQ("The memory pointer cannot be set after the end of the file.", vuro_test::thrownText([&] { out.Seek(8); }));
    EXPECT_EQ(7u, out.Position());
    out.Write("!", 1); // still at the end: appends
    EXPECT_EQ("abVWXYZ!", contents(b));
    EXPECT_EQ(270u, b.AllocSize()); // 2 * 7 + 256
}

TEST(SeekableMemoryOutputStream, OverwriteInsideKeepsTheSize)
{
    MemoryBuffer b = bufferOf("abcdef");
    adt::SeekableMemoryOutputStream out(b);
    out.Seek(0);
    out.Write("XY", 2);
    EXPECT_EQ(2u, out.Position());
    out.Write("", 0);
    EXPECT_EQ(2u, out.Position());
    out.Seek(4);
    out.Write("ef", 2);
    EXPECT_EQ("XYcdef", contents(b));
    EXPECT_EQ(6u, b.AllocSize());
    out.Seek(6); // the end itself is a valid position
    out.Write("g", 1);
    EXPECT_EQ("XYcdefg", contents(b));
}

TEST(SeekableMemoryOutputStream, StartsAtTheEndOfTheBuffer)
{
    MemoryBuffer b = bufferOf("abc");
    adt::SeekableMemoryOutputStream out(b);
    adt::OutputStream& base = out;
    base.Write("def", 3);
    EXPECT_EQ("abcdef", contents(b));

    MemoryBuffer empty;
    adt::SeekableMemoryOutputStream fromEmpty(empty);
    EXPECT_EQ(0u, fromEmpty.Position());
    fromEmpty.Write("x", 1);
    EXPECT_EQ(256u, empty.AllocSize());
}

TEST(SeekableMemoryOutputStream, PositionBeyondAShrunkBufferFails)
{
    MemoryBuffer b = bufferOf("abcdef");
    adt::SeekableMemoryOutputStream out(b);
    out.Seek(5);
    b.SetSize(3);
    EXPECT_THAT(vuro_test::thrownText([&] { out.Write("z", 1); }), IsAssertOf("_pos < Size()"));
    EXPECT_EQ("abc", contents(b));
}

TEST(MemoryStreams, FailedChecksThatDoNotThrowWriteNothing)
{
    MemoryBuffer b = bufferOf("abcdef");
    adt::SeekableMemoryOutputStream out(b);
    out.Seek(5);
    RecordingOutput recorder;
    ::testing::internal::CaptureStderr();
    {
        adt::NoThrowScope quiet;
        out.Seek(2);
        out.Write(nullptr, 2000000000u);
        out.Seek(5);
        b.SetSize(3);
        out.Write("zz", 2);
        recorder.WriteVector(nullptr, 0);
    }
    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ("abc", contents(b));
    EXPECT_TRUE(recorder.writes.empty());
    for (const char* text : {"buf_size<2000000000", "_pos < Size()", "vector_len>0"})
        EXPECT_NE(std::string::npos, log.find(std::string("ASSERT: ") + text + " ")) << text << "\n" << log;
}

TEST(SeekableMemoryInputStream, ReadsUntilTheEnd)
{
    MemoryBuffer b = bufferOf("0123456789");
    adt::SeekableMemoryInputStream in(b);
    adt::SeekableInputStream& s = in;
    EXPECT_EQ(10u, s.Size());
    EXPECT_EQ(10u, s.SizeS());

    char out[8] = {};
    ASSERT_EQ(4u, s.Read(out, 4));
    EXPECT_EQ("0123", std::string(out, 4));
    ASSERT_EQ(6u, s.Read(out, 8)); // what is left
    EXPECT_EQ("456789", std::string(out, 6));
    EXPECT_EQ(0u, s.Read(out, 8));
    EXPECT_EQ(0u, s.Available());
}

TEST(SeekableMemoryInputStream, SeekPositionsTheNextRead)
{
    MemoryBuffer b = bufferOf("0123456789");
    adt::SeekableMemoryInputStream in(b);
    char c = 0;

    in.Seek(7);
    ASSERT_EQ(1u, in.Read(&c, 1));
    EXPECT_EQ('7', c);

    in.Seek(100); // beyond the end: nothing to read
    EXPECT_EQ(100u, in.Position());
    EXPECT_EQ(0u, in.Read(&c, 1));

    in.Seek(0);
    in.Skip(3);
    ASSERT_EQ(1u, in.Read(&c, 1));
    EXPECT_EQ('3', c);

    in.SeekToEnd();
    EXPECT_EQ(10u, in.Position());
    EXPECT_EQ(0u, in.Read(&c, 1));
}

TEST(SeekableMemoryInputStream, FollowsTheBufferItReads)
{
    MemoryBuffer b;
    adt::SeekableMemoryInputStream in(b);
    char c = 0;
    EXPECT_EQ(0u, in.Size());
    EXPECT_EQ(0u, in.Read(&c, 1));
    b.Append("xy", 2);
    EXPECT_EQ(2u, in.Size());
    ASSERT_EQ(1u, in.Read(&c, 1));
    EXPECT_EQ('x', c);
}

TEST(MemoryStreams, RoundTripThroughTheInterfaces)
{
    MemoryBuffer b;
    std::string expected;
    {
        adt::SeekableMemoryOutputStream out(b);
        for (int i = 0; i < 3000; ++i) {
            char c = static_cast<char>(i * 7);
            out.Write(&c, 1);
            expected += c;
        }
    }
    adt::SeekableMemoryInputStream in(b);
    std::string got;
    char piece[333];
    while (unsigned n = in.Read(piece, sizeof piece))
        got.append(piece, n);
    EXPECT_EQ(expected, got);
}

} // namespace
