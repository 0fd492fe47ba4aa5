#include "adt/adt_buffer.h"

#include "adt/adt_exception.h"
#include "support/assert_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

using adt::ExternalBuffer;
using adt::MemoryBuffer;
using adt::TempBuffer;

std::string contents(const MemoryBuffer& b)
{
    return std::string(reinterpret_cast<const char*>(b.Data()), b.Size());
}

void expectEmptyWithoutStorage(const MemoryBuffer& b)
{
    EXPECT_EQ(nullptr, b.Data());
    EXPECT_EQ(0u, b.Size());
    EXPECT_EQ(0u, b.AllocSize());
    EXPECT_FALSE(b.IsOwned());
}

MATCHER_P(IsAssertOf, text, "")
{
    return arg.rfind(std::string("ASSERT: ") + text + " ", 0) == 0;
}

bool dataIsInside(const void* object, size_t objectSize, const void* p)
{
    auto o = reinterpret_cast<uintptr_t>(object);
    auto q = reinterpret_cast<uintptr_t>(p);
    return q >= o && q < o + objectSize;
}

TEST(MemoryBuffer, StartsEmptyWithoutStorage)
{
    MemoryBuffer b;
    expectEmptyWithoutStorage(b);
    EXPECT_TRUE(b.IsEmpty());
}

TEST(MemoryBuffer, OneByteAppendsGrowByDoublingPlus256)
{
    MemoryBuffer b;
    std::vector<size_t> capacities;
    std::string expected;
    for (int i = 0; i < 300; ++i) {
        char c = static_cast<char>('a' + i % 26);
        b.Append(&c, 1);
        expected += c;
        if (capacities.empty() || capacities.back() != b.AllocSize())
            capacities.push_back(b.AllocSize());
    }
    EXPECT_EQ((std::vector<size_t>{256, 768}), capacities);
    EXPECT_EQ(expected, contents(b));
    EXPECT_TRUE(b.IsOwned());
}

TEST(MemoryBuffer, AppendGrowsToTheNeededSizeWhenDoublingIsNotEnough)
{
    MemoryBuffer b;
    std::string big(1000, 'x');
    b.Append(big.data(), big.size());
    EXPECT_EQ(1000u, b.AllocSize());
    b.Append("y", 1);
    EXPECT_EQ(2256u, b.AllocSize());
    std::string huge(5000, 'z');
    b.Append(huge.data(), huge.size());
    EXPECT_EQ(6001u, b.AllocSize());
    EXPECT_EQ(big + "y" + huge, contents(b));
}

TEST(MemoryBuffer, AppendWithinCapacityKeepsStorage)
{
    MemoryBuffer b;
    b.Allocate(16);
    const uint8_t* storage = b.Data();
    b.Append("hello", 5);
    b.Append(" world", 6);
    EXPECT_EQ(storage, b.Data());
    EXPECT_EQ(16u, b.AllocSize());
    EXPECT_EQ("hello world", contents(b));
}

TEST(MemoryBuffer, AppendOfNothingChangesNothing)
{
    MemoryBuffer b;
    b.Append(nullptr, 0);
    expectEmptyWithoutStorage(b);
}

TEST(MemoryBuffer, AppendOfItsOwnBytesSurvivesGrowth)
{
    MemoryBuffer b;
    b.Assign("abcdef", 6);
    ASSERT_EQ(6u, b.AllocSize());
    b.Append(b.Data() + 1, 4); // storage moves while the source is read
    EXPECT_EQ("abcdefbcde", contents(b));
    b.Append(b.Data(), b.Size());
    EXPECT_EQ("abcdefbcdeabcdefbcde", contents(b));
}

TEST(MemoryBuffer, SetSizeGrowsToExactlyTheSizeAndNeverShrinks)
{
    MemoryBuffer b;
    b.SetSize(10);
    EXPECT_EQ(10u, b.Size());
    EXPECT_EQ(10u, b.AllocSize());
    std::memcpy(b.Data(), "0123456789", 10);

    b.SetSize(5);
    EXPECT_EQ(5u, b.Size());
    EXPECT_EQ(10u, b.AllocSize());

    b.SetSize(12);
    EXPECT_EQ(12u, b.Size());
    EXPECT_EQ(12u, b.AllocSize());
    EXPECT_EQ(0, std::memcmp(b.Data(), "01234", 5));
}

TEST(MemoryBuffer, AllocateReservesExactlyWithoutChangingSize)
{
    MemoryBuffer b;
    b.Assign("abc", 3);
    b.Allocate(100);
    EXPECT_EQ(100u, b.AllocSize());
    EXPECT_EQ("abc", contents(b));
    b.Allocate(50);
    EXPECT_EQ(100u, b.AllocSize());
}

TEST(MemoryBuffer, ReallocMemoryOnlyGrows)
{
    MemoryBuffer b;
    b.Assign("abcd", 4);
    b.ReallocMemory(5);
    EXPECT_EQ(5u, b.AllocSize());
    EXPECT_EQ("abcd", contents(b));
    EXPECT_THAT(vuro_test::thrownText([&] { b.ReallocMemory(4); }), IsAssertOf("size<new_alloc_size"));
    EXPECT_EQ(5u, b.AllocSize());
    EXPECT_EQ("abcd", contents(b));
}

TEST(MemoryBuffer, AssignBeyondCapacityDropsOldContentsAndAllocatesExactly)
{
    MemoryBuffer b;
    b.Allocate(1000);
    b.Assign("old data", 8);
    std::string fresh(2000, 'n');
    fresh[0] = 'N';
    b.Assign(fresh.data(), fresh.size());
    EXPECT_EQ(2000u, b.AllocSize());
    EXPECT_EQ(fresh, contents(b));
}

TEST(MemoryBuffer, AssignWithinCapacityKeepsStorage)
{
    MemoryBuffer b;
    b.Assign("a longer text", 13);
    const uint8_t* storage = b.Data();
    b.Assign("short", 5);
    EXPECT_EQ(storage, b.Data());
    EXPECT_EQ(13u, b.AllocSize());
    EXPECT_EQ("short", contents(b));
    b.Assign(b.Data() + 1, 3);
    EXPECT_EQ("hor", contents(b));
    b.Assign(nullptr, 0);
    EXPECT_EQ(0u, b.Size());
}

TEST(MemoryBuffer, TransfersOfTwoBillionBytesOrMoreAreRejected)
{
    // The check comes before any memory is touched.
    const size_t tooBig = 2000000000;
    MemoryBuffer b;
    b.Assign("keep", 4);
    char out[4];
    EXPECT_THAT(vuro_test::thrownText([&] { b.Assign(nullptr, tooBig); }), IsAssertOf("buf_size<2000000000"));
    EXPECT_THAT(vuro_test::thrownText([&] { b.Append(nullptr, tooBig); }), IsAssertOf("buf_size<2000000000"));
    EXPECT_THAT(vuro_test::thrownText([&] { b.Copy(out, tooBig); }), IsAssertOf("buf_size<2000000000"));
    EXPECT_EQ("keep", contents(b));
}

TEST(MemoryBuffer, CopyGivesAtMostTheBytesInUse)
{
    MemoryBuffer b;
    b.Assign("abcdef", 6);
    struct Case {
        size_t n;
        std::string expected;
    };
    for (const Case& c : {Case{0, "------"}, Case{3, "abc---"}, Case{6, "abcdef"}, Case{100, "abcdef"}}) {
        char out[8] = "-------";
        b.Copy(out, c.n);
        EXPECT_EQ(c.expected, std::string(out, 6)) << "n=" << c.n;
    }
}

TEST(MemoryBuffer, ShiftDropsAPrefix)
{
    MemoryBuffer b;
    b.Assign("abcdef", 6);
    const uint8_t* storage = b.Data();
    b.Shift(0);
    EXPECT_EQ("abcdef", contents(b));
    b.Shift(2);
    EXPECT_EQ("cdef", contents(b));
    EXPECT_EQ(storage, b.Data());
    EXPECT_EQ(6u, b.AllocSize());
}

TEST(MemoryBuffer, ShiftOfAllOrMoreEmptiesWithoutMovingBytes)
{
    for (size_t n : {6u, 7u, 1000u}) {
        MemoryBuffer b;
        b.Assign("abcdef", 6);
        b.Shift(n);
        EXPECT_EQ(0u, b.Size()) << n;
        EXPECT_EQ(6u, b.AllocSize()) << n;
        EXPECT_EQ(0, std::memcmp(b.Data(), "abcdef", 6)) << n;
    }
}

TEST(MemoryBuffer, InRangeCoversOnlyTheBytesInUse)
{
    // Caller memory around the buffer's storage keeps every probe in bounds.
    uint8_t memory[24] = {};
    ExternalBuffer b(memory + 1, 20);
    b.Assign("0123456789", 10);
    const uint8_t* d = b.Data();
    ASSERT_EQ(memory + 1, d);
    struct Case {
        const void* p;
        size_t len;
        bool expected;
    };
    const Case cases[] = {
        {d, 0, true},
        {d, 10, true},
        {d + 3, 7, true},
        {d + 10, 0, true},
        {d, 11, false},       // reaches into the unused capacity
        {d + 9, 2, false},
        {d + 11, 0, false},
        {d - 1, 1, false},
        {d + 5, SIZE_MAX, false}, // p + len would wrap around
        {nullptr, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, b.InRange(c.p, c.len))
            << "offset " << (static_cast<const uint8_t*>(c.p) - d) << " len " << c.len;
}

TEST(MemoryBuffer, SizeLimitsOfTheNarrowAccessors)
{
    // Caller memory that claims a huge capacity lets the size grow without
    // allocating; nothing reads the bytes.
    uint8_t byte = 0;
    ExternalBuffer b(&byte, size_t(1) << 33);
    struct Case {
        size_t size;
        bool sizeSFits;
        bool sizeIFits;
    };
    const Case cases[] = {
        {0, true, true},
        {2147483647u, true, true},
        {2147483648u, true, false},
        {4294967295u, true, false},
        {4294967296u, false, false},
    };
    for (const Case& c : cases) {
        b.SetSize(c.size);
        ASSERT_FALSE(b.IsOwned());
        if (c.sizeSFits)
            EXPECT_EQ(static_cast<unsigned>(c.size), b.SizeS());
        else
            EXPECT_EQ("MemoryBuffer is too big", vuro_test::thrownText([&] { b.SizeS(); }));
        if (c.sizeIFits)
            EXPECT_EQ(static_cast<int>(c.size), b.SizeI());
        else
            EXPECT_EQ("MemoryBuffer is too big", vuro_test::thrownText([&] { b.SizeI(); }));
    }
    b.SetSize(0);
}

TEST(MemoryBuffer, IsEqualsComparesSizeAndBytes)
{
    struct Case {
        std::string a, b;
        bool expected;
    };
    const Case cases[] = {
        {"", "", true},
        {"abc", "abc", true},
        {"abc", "abd", false},
        {"abc", "ab", false},
        {"", "a", false},
        {std::string("a\0b", 3), std::string("a\0c", 3), false},
    };
    for (const Case& c : cases) {
        MemoryBuffer x, y;
        x.Assign(c.a.data(), c.a.size());
        y.Assign(c.b.data(), c.b.size());
        EXPECT_EQ(c.expected, MemoryBuffer::IsEquals(x, y)) << c.a << " / " << c.b;
        EXPECT_EQ(c.expected, MemoryBuffer::IsEquals(y, x)) << c.a << " / " << c.b;
    }
    // Same contents, different capacity.
    MemoryBuffer x, y;
    x.Assign("abc", 3);
    y.Allocate(100);
    y.Append("abc", 3);
    EXPECT_TRUE(MemoryBuffer::IsEquals(x, y));
}

TEST(MemoryBuffer, ClearFreesOwnedStorage)
{
    MemoryBuffer b;
    b.Assign("abc", 3);
    b.Clear();
    expectEmptyWithoutStorage(b);
    b.Append("x", 1);
    EXPECT_EQ("x", contents(b));
}

TEST(MemoryBuffer, MoveConstructionTakesOwnedStorage)
{
    MemoryBuffer src;
    src.Assign("payload", 7);
    const uint8_t* storage = src.Data();
    MemoryBuffer dst(std::move(src));
    EXPECT_EQ(storage, dst.Data());
    EXPECT_EQ("payload", contents(dst));
    EXPECT_EQ(7u, dst.AllocSize());
    EXPECT_TRUE(dst.IsOwned());
    expectEmptyWithoutStorage(src);
}

TEST(MemoryBuffer, MoveConstructionFromBorrowedStorage)
{
    TempBuffer empty;
    MemoryBuffer fromEmpty(std::move(empty));
    expectEmptyWithoutStorage(fromEmpty);

    TempBuffer used;
    used.Append("inline", 6);
    EXPECT_THAT(vuro_test::thrownText([&] { MemoryBuffer m(std::move(used)); }), IsAssertOf("src.size == 0"));
    EXPECT_EQ("inline", contents(used));
}

TEST(MemoryBuffer, MoveFromOwnedReplacesOwnStorage)
{
    MemoryBuffer src, dst;
    src.Assign("new", 3);
    dst.Assign("old contents", 12);
    const uint8_t* storage = src.Data();
    dst.MoveFrom(src);
    EXPECT_EQ(storage, dst.Data());
    EXPECT_EQ("new", contents(dst));
    EXPECT_EQ(3u, dst.AllocSize());
    expectEmptyWithoutStorage(src);

    dst.MoveFrom(dst);
    EXPECT_EQ("new", contents(dst));

    MemoryBuffer assigned;
    assigned = std::move(dst);
    EXPECT_EQ("new", contents(assigned));
    expectEmptyWithoutStorage(dst);
}

TEST(MemoryBuffer, MoveFromBorrowedStorage)
{
    MemoryBuffer dst;
    dst.Assign("old", 3);
    TempBuffer empty;
    dst.MoveFrom(empty);
    expectEmptyWithoutStorage(dst);

    dst.Assign("old", 3);
    TempBuffer used;
    used.Append("x", 1);
    EXPECT_THAT(vuro_test::thrownText([&] { dst.MoveFrom(used); }), IsAssertOf("m.size == 0"));
    EXPECT_EQ("old", contents(dst));
    EXPECT_EQ("x", contents(used));
}

TEST(MemoryBuffer, MoveFromIntoATempBufferTakesHeapStorage)
{
    TempBuffer t;
    t.Append("inline", 6);
    MemoryBuffer src;
    src.Assign("heap", 4);
    t.MoveFrom(src);
    EXPECT_TRUE(t.IsOwned());
    EXPECT_FALSE(dataIsInside(&t, sizeof t, t.Data()));
    EXPECT_EQ("heap", contents(t));
}

TEST(MemoryBuffer, FailedChecksThatDoNotThrowLeaveTheBufferIntact)
{
    MemoryBuffer b;
    b.Assign("abcd", 4);
    const uint8_t* storage = b.Data();
    TempBuffer used;
    used.Append("x", 1);
    char out[4] = {'-', '-', '-', '-'};
    ::testing::internal::CaptureStderr();
    {
        adt::NoThrowScope quiet;
        b.Assign(nullptr, 2000000000);
        b.Append(nullptr, 3000000000u);
        b.Copy(out, 2000000000);
        b.ReallocMemory(2);
        EXPECT_EQ("abcd", contents(b));
        EXPECT_EQ(storage, b.Data());
        EXPECT_EQ(4u, b.AllocSize());
        b.MoveFrom(used);
        MemoryBuffer moved(std::move(used));
        EXPECT_EQ(0u, moved.Size());
    }
    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(0u, b.Size()); // MoveFrom still empties the target
    EXPECT_EQ("x", contents(used));
    EXPECT_EQ(0, std::memcmp(out, "----", 4));
    for (const char* text : {"buf_size<2000000000", "size<new_alloc_size", "m.size == 0", "src.size == 0"})
        EXPECT_NE(std::string::npos, log.find(std::string("ASSERT: ") + text + " ")) << text << "\n" << log;
}

TEST(MemoryBuffer, FailedAllocationIsTheStandardAllocationFailure)
{
    const size_t impossible = SIZE_MAX / 2;
    MemoryBuffer owned;
    owned.Assign("abc", 3);
    EXPECT_THROW(owned.SetSize(impossible), std::bad_alloc);
    EXPECT_EQ("abc", contents(owned));
    EXPECT_EQ(3u, owned.AllocSize());

    TempBuffer borrowed;
    borrowed.Append("abc", 3);
    EXPECT_THROW(borrowed.Allocate(impossible), std::bad_alloc);
    EXPECT_EQ("abc", contents(borrowed));
    EXPECT_FALSE(borrowed.IsOwned());
}

TEST(TempBuffer, StartsOnItsInlineBytes)
{
    TempBuffer t;
    EXPECT_TRUE(dataIsInside(&t, sizeof t, t.Data()));
    EXPECT_EQ(0u, t.Size());
    EXPECT_EQ(1024u, t.AllocSize());
    EXPECT_FALSE(t.IsOwned());

    std::string full(1024, 'f');
    t.Append(full.data(), full.size());
    EXPECT_TRUE(dataIsInside(&t, sizeof t, t.Data()));
    EXPECT_FALSE(t.IsOwned());
    EXPECT_EQ(full, contents(t));
}

TEST(TempBuffer, OutgrowingTheInlineBytesMovesToTheHeap)
{
    TempBuffer t;
    std::string first(1000, 'a');
    std::string second(500, 'b');
    t.Append(first.data(), first.size());
    t.Append(second.data(), second.size());
    EXPECT_TRUE(t.IsOwned());
    EXPECT_FALSE(dataIsInside(&t, sizeof t, t.Data()));
    EXPECT_EQ(2304u, t.AllocSize());
    EXPECT_EQ(first + second, contents(t));

    t.Clear();
    expectEmptyWithoutStorage(t);
}

TEST(TempBuffer, ClearBeforeGrowthKeepsTheInlineBytes)
{
    TempBuffer t;
    t.Append("abc", 3);
    const uint8_t* inlineBytes = t.Data();
    t.Clear();
    EXPECT_EQ(inlineBytes, t.Data());
    EXPECT_EQ(0u, t.Size());
    EXPECT_EQ(1024u, t.AllocSize());
    EXPECT_FALSE(t.IsOwned());
}

TEST(TempBuffer, SizingAndAssigningPastTheInlineBytes)
{
    TempBuffer sized;
    sized.Append("keep", 4);
    sized.SetSize(1025);
    EXPECT_TRUE(sized.IsOwned());
    EXPECT_EQ(1025u, sized.AllocSize());
    EXPECT_EQ(0, std::memcmp(sized.Data(), "keep", 4));

    TempBuffer assigned;
    assigned.Append("drop", 4);
    std::string big(3000, 'q');
    assigned.Assign(big.data(), big.size());
    EXPECT_TRUE(assigned.IsOwned());
    EXPECT_EQ(3000u, assigned.AllocSize());
    EXPECT_EQ(big, contents(assigned));
}

TEST(ExternalBuffer, WorksInCallerMemoryUntilOutgrown)
{
    char memory[8] = {};
    ExternalBuffer b(memory, sizeof memory);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(memory), b.Data());
    EXPECT_EQ(0u, b.Size());
    EXPECT_EQ(8u, b.AllocSize());
    EXPECT_FALSE(b.IsOwned());

    b.Append("abcdef", 6);
    EXPECT_EQ(0, std::memcmp(memory, "abcdef", 6));
    EXPECT_FALSE(b.IsOwned());

    b.Append("ghijk", 5);
    EXPECT_TRUE(b.IsOwned());
    EXPECT_EQ(272u, b.AllocSize());
    EXPECT_EQ("abcdefghijk", contents(b));
    EXPECT_EQ(0, std::memcmp(memory, "abcdef\0\0", 8)); // caller memory left alone
}

TEST(ExternalBuffer, NullMemoryHasNoCapacity)
{
    ExternalBuffer b(nullptr, 64);
    expectEmptyWithoutStorage(b);
    b.Append("abc", 3);
    EXPECT_TRUE(b.IsOwned());
    EXPECT_EQ("abc", contents(b));
}

TEST(MemoryBuffer, ConvertSizeIsIdentity)
{
    for (size_t n : {size_t(0), size_t(1), size_t(1) << 40, SIZE_MAX})
        EXPECT_EQ(n, adt::convertSize(n));
}

} // namespace
