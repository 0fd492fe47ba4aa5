#include "thinclient/core/assync_request.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "chunk_fakes.h"
#include "request_fixture.h"

namespace {

using core::AssyncRequest;
using core::Request;
using core_test::container;
using core_test::failure;
using core_test::noMore;
using core_test::piece;
using core_test::RequestTest;
using core_test::ScriptedContainer;
using core_test::sendAllChunks;
using core_test::sendAndWrite;
using Strings = std::vector<std::string>;

// Keeps the pieces it takes; fails the piece whose number is failAt.
class RecordingReceiver : public core::IChunkReceiver {
public:
    inline static int live = 0;
    inline static std::vector<std::string>* trail = nullptr;

    RecordingReceiver() { ++live; }
    ~RecordingReceiver() override
    {
        --live;
        if (trail)
            trail->push_back("receiver");
    }

    void requestChunk(const void* data, unsigned size, adt::OwnedPtr<core::IError>& error) override
    {
        pieces.emplace_back(static_cast<const char*>(data), size);
        if (static_cast<int>(pieces.size()) == failAt)
            error = adt::OwnedPtr<core::IError>(new core_test::FakeError(failText, "extra", "detail"));
    }

    Strings pieces;
    int failAt = 0;
    std::optional<std::string> failText;
};

class Assync : public RequestTest {
protected:
    void SetUp() override
    {
        RequestTest::SetUp();
        ScriptedContainer::live = 0;
        RecordingReceiver::live = 0;
    }
    void TearDown() override
    {
        RequestTest::TearDown();
        EXPECT_EQ(ScriptedContainer::live, 0);
        EXPECT_EQ(RecordingReceiver::live, 0);
        ScriptedContainer::trail = nullptr;
        RecordingReceiver::trail = nullptr;
    }
};

TEST_F(Assync, WithoutAReceiverPiecesMakeTheReply)
{
    AssyncRequest request;
    request.asyncSend();
    sendAndWrite(request, 3);
    char first[] = "abc", second[] = "de";
    request.processChunck(first, 3);
    request.processChunck(second, 2);
    EXPECT_EQ(core_test::textOf(request.resultContent), "abcde");
    EXPECT_EQ(request.receivedBytes, 5);
    EXPECT_FALSE(request.hasChunk());
    EXPECT_EQ(request.getChunk(), nullptr);
}

TEST_F(Assync, AReceiverTakesEveryPieceAndTheReplyStaysEmpty)
{
    adt::SharedPtr<RecordingReceiver> receiver(new RecordingReceiver);
    {
        AssyncRequest request;
        request.chunkReceiver = receiver;
        request.asyncSend();
        sendAndWrite(request, 4);
        char first[] = "abc", second[] = "xy";
        request.processChunck(first, 3);
        request.processChunck(second, 2);
        request.processChunck(nullptr, 0);
        EXPECT_EQ(receiver->pieces, (Strings{"abc", "xy", ""}));
        EXPECT_TRUE(request.resultContent.IsEmpty());
        EXPECT_EQ(request.state, Request::SENT);
        request.changeState(Request::COMPLETE_RESULT);
    }
    // The request gave its reference back.
    receiver = nullptr;
    EXPECT_EQ(RecordingReceiver::live, 0);
}

TEST_F(Assync, AReceiverErrorBreaksTheRequestOff)
{
    struct Row {
        std::optional<std::string> text;
        const char* errorText;
    };
    const Row rows[] = {
        {"Диск заполнен", "Запрос прерван: Диск заполнен"},
        {std::nullopt, "Запрос прерван"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.errorText);
        auto* receiver = new RecordingReceiver;
        receiver->failAt = 2;
        receiver->failText = row.text;
        AssyncRequest request;
        request.chunkReceiver = receiver;
        request.asyncSend();
        sendAndWrite(request, 5);
        char data[] = "12";
        request.processChunck(data, 1);
        EXPECT_EQ(request.state, Request::SENT);
        request.processChunck(data, 2);
        EXPECT_EQ(request.state, Request::ERROR_RESULT);
        EXPECT_EQ(str(request.errorText), row.errorText);
        EXPECT_EQ(str(request.errorExtraText), "extra");
        EXPECT_EQ(str(request.errorDetailing), "detail");
        EXPECT_TRUE(request.canceled);
        EXPECT_EQ(core::canceled_requests.get(), 5u);
        EXPECT_EQ(core::GetRequestLocation(&request), 0);
    }
}

TEST_F(Assync, APendingUploadStartsWhenTheRequestIsWritten)
{
    AssyncRequest request;
    auto source = container({piece("p1"), piece("p2")});
    request.pendingContainer = source;
    source = nullptr;
    request.asyncSend();
    EXPECT_FALSE(core::chunks_to_send.isValid());
    sendAndWrite(request, 6);
    EXPECT_FALSE(request.pendingContainer);
    EXPECT_EQ(core::chunks_to_send.count, 1);
    EXPECT_EQ(sendAllChunks(), (Strings{"6:p1", "6:p2", "6:END"}));
    EXPECT_EQ(ScriptedContainer::live, 0);
}

TEST_F(Assync, APendingUploadThatFailsAtOnceBreaksTheRequestOff)
{
    AssyncRequest request;
    request.pendingContainer = container({failure("Файл не найден", std::nullopt, "path")});
    request.asyncSend();
    sendAndWrite(request, 7);
    EXPECT_FALSE(request.pendingContainer);
    EXPECT_EQ(request.state, Request::ERROR_RESULT);
    EXPECT_EQ(str(request.errorText), "Запрос прерван: Файл не найден");
    EXPECT_EQ(str(request.errorDetailing), "path");
    EXPECT_FALSE(core::chunks_to_send.isValid());
    EXPECT_EQ(core::canceled_requests.get(), 7u);
}

TEST_F(Assync, OutsideTheWrittenStateThePendingUploadIsDropped)
{
    for (int state : {Request::QUEUED, Request::PARTIAL_RESULT, Request::COMPLETE_RESULT}) {
        SCOPED_TRACE(state);
        AssyncRequest request;
        request.query.requestId = 8;
        request.state = state;
        request.pendingContainer = container({piece("never")});
        request.checkChunkSendings();
        EXPECT_FALSE(request.pendingContainer);
        EXPECT_EQ(ScriptedContainer::live, 0);
        EXPECT_FALSE(core::chunks_to_send.isValid());
        EXPECT_EQ(request.state, state);
    }
    // Without a pending upload there is nothing to do.
    AssyncRequest request;
    request.asyncSend();
    sendAndWrite(request, 9);
    EXPECT_FALSE(core::chunks_to_send.isValid());
}

TEST_F(Assync, DestroyingDropsThePendingUploadBeforeTheReceiver)
{
    Strings trail;
    ScriptedContainer::trail = &trail;
    RecordingReceiver::trail = &trail;
    auto* request = new AssyncRequest;
    request->chunkReceiver = new RecordingReceiver;
    request->pendingContainer = container({noMore()});
    request->state = Request::COMPLETE_RESULT;
    request->AddRef();
    // The last reference deletes a finished request.
    EXPECT_EQ(request->Release(), 0u);
    EXPECT_EQ(trail, (Strings{"container", "receiver"}));
}

} // namespace
