#include "thinclient/core/chunk_request.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chunk_fakes.h"
#include "request_fixture.h"
#include "support/log_capture.h"

namespace {

using core::ChunkBuffer;
using core::ChunkRequest;
using core::Request;
using core_test::RequestTest;
using core_test::sendAndWrite;

// Everything left in the stream, read size bytes at a time; each read's
// count goes into counts.
std::string readAll(core::IInputStream& stream, int size, std::vector<int>* counts = nullptr)
{
    std::string out;
    char buf[64];
    for (int turn = 0; turn < 100; ++turn) {
        const int got = stream.read(buf, size);
        if (counts)
            counts->push_back(got);
        if (got <= 0)
            break;
        out.append(buf, static_cast<size_t>(got));
    }
    return out;
}

using Pieces = RequestTest;

TEST_F(Pieces, EachNonEmptyPieceIsKeptApartInOrder)
{
    ChunkRequest request;
    request.asyncSend();
    sendAndWrite(request, 3);
    char ten[] = "0123456789", five[] = "abcde";
    request.processChunck(ten, 10);
    request.processChunck(ten, 0);
    request.processChunck(five, 5);
    EXPECT_EQ(request.pieceCount, 2);
    EXPECT_TRUE(request.hasChunk());
    EXPECT_TRUE(request.resultContent.IsEmpty());
    // Copies: the receiving step reuses its buffer.
    ten[0] = 'X';

    core::IInputStream* first = request.getChunk();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(request.pieceCount, 1);
    EXPECT_EQ(readAll(*first, 64), "0123456789");
    core::IInputStream* second = request.getChunk();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(readAll(*second, 64), "abcde");
    EXPECT_EQ(request.pieceCount, 0);
    EXPECT_FALSE(request.hasChunk());
    EXPECT_EQ(request.getChunk(), nullptr);
    EXPECT_EQ(first->Release(), 0u);
    EXPECT_EQ(second->Release(), 0u);
}

TEST_F(Pieces, AReceiverDoesNotTakeThePiecesOfAChunkRequest)
{
    struct Refusing : core::IChunkReceiver {
        void requestChunk(const void*, unsigned, adt::OwnedPtr<core::IError>&) override { ++calls; }
        int calls = 0;
    };
    adt::SharedPtr<Refusing> receiver(new Refusing);
    ChunkRequest request;
    request.chunkReceiver = receiver;
    char data[] = "ab";
    request.processChunck(data, 2);
    EXPECT_EQ(receiver->calls, 0);
    EXPECT_EQ(request.pieceCount, 1);
}

TEST_F(Pieces, APieceOutlivesItsRequest)
{
    auto* request = new ChunkRequest;
    char data[] = "kept", other[] = "left";
    request->processChunck(data, 4);
    request->processChunck(other, 4);
    core::IInputStream* piece = request->getChunk();
    // The piece still queued goes with the request; the one handed out stays.
    delete request;
    EXPECT_EQ(readAll(*piece, 3), "kept");
    piece->Release();
}

TEST_F(Pieces, ReadCopiesWhatIsLeftAndThenAnswersZero)
{
    auto* piece = new ChunkBuffer("0123456789", 10);
    piece->AddRef();
    std::vector<int> counts;
    EXPECT_EQ(readAll(*piece, 4, &counts), "0123456789");
    EXPECT_EQ(counts, (std::vector<int>{4, 4, 2, 0}));
    EXPECT_EQ(piece->readPos, 10u);
    char buf[4];
    EXPECT_EQ(piece->read(buf, 4), 0);
    // close leaves the position alone: the piece is not read again.
    piece->close();
    EXPECT_EQ(piece->read(buf, 4), 0);
    EXPECT_EQ(piece->Release(), 0u);

    auto* other = new ChunkBuffer("xy", 2);
    other->AddRef();
    EXPECT_EQ(other->read(buf, 0), 0);
    EXPECT_EQ(other->read(buf, -1), 0);
    EXPECT_EQ(other->readPos, 0u);
    EXPECT_EQ(readAll(*other, 1), "xy");
    other->Release();
}

TEST_F(Pieces, ReferencesCountUpAndTheLastReleaseDeletes)
{
    auto* piece = new ChunkBuffer("a", 1);
    EXPECT_EQ(piece->AddRef(), 1u);
    EXPECT_EQ(piece->AddRef(), 2u);
    EXPECT_EQ(piece->Release(), 1u);
    EXPECT_EQ(piece->_refCount, 1);
    EXPECT_EQ(piece->Release(), 0u); // deleted: the sanitizer build checks
}

TEST_F(Pieces, ReferenceMistakesAreBrokenInvariants)
{
    auto* piece = new ChunkBuffer("a", 1);
    EXPECT_TRUE(isAssertion(vuro_test::thrownText([&] { piece->Release(); }), "_refCount > 0"));
    EXPECT_EQ(piece->_refCount, 0);
    delete piece;

    // A destructor does not throw: the failed check is only logged.
    vuro_test::LogCapture log;
    auto* held = new ChunkBuffer("b", 1);
    held->AddRef();
    delete held;
    EXPECT_TRUE(log.contains(adt::LogError, "ASSERT: _refCount == 0")) << log.text();
}

} // namespace
