#include "thinclient/core/chunk_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chunk_fakes.h"
#include "request_fixture.h"
#include "thinclient/core/request_task.h"

namespace {

using core::ChunkedRequestParam;
using core::Request;
using core_test::textOf;
using core_test::container;
using core_test::failure;
using core_test::noMore;
using core_test::piece;
using core_test::RequestTest;
using core_test::ScriptedContainer;
using core_test::sendAllChunks;
using core_test::sendAndWrite;
using core_test::sendOneChunk;
using Strings = std::vector<std::string>;

// A chunk whose container has already given its first piece.
ChunkedRequestParam* containerChunk(uint32_t requestId, std::vector<core_test::Step> steps)
{
    adt::OwnedPtr<core::IError> error;
    return ChunkedRequestParam::create(requestId, container(std::move(steps)), error);
}

class Chunks : public RequestTest {
protected:
    void SetUp() override
    {
        RequestTest::SetUp();
        ScriptedContainer::live = 0;
    }
    void TearDown() override
    {
        RequestTest::TearDown();
        // Every chunk is gone now, and with it every reference to a container.
        EXPECT_EQ(ScriptedContainer::live, 0);
    }

    // A request that has been written under the wire id and awaits its reply.
    static void written(Request& request, uint32_t wireId)
    {
        request.asyncSend();
        sendAndWrite(request, wireId);
    }
};

TEST_F(Chunks, CreateTakesTheFirstPieceOrMakesTheEndMarker)
{
    struct Row {
        const char* name;
        core_test::Step first;
        std::string bytes;
        bool keepsContainer;
        bool error;
    };
    const Row rows[] = {
        {"a piece", piece("abc"), "abc", true, false},
        {"false at once", noMore(), "", false, false},
        {"false with bytes", core_test::Step{false, "xyz", false, {}, {}, {}}, "", false, false},
        {"true without bytes", piece(""), "", false, false},
        {"an error", failure("bad"), "", false, true},
        {"true with bytes and an error", core_test::Step{true, "xyz", true, "bad", {}, {}}, "", false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto source = container({row.first});
        adt::OwnedPtr<core::IError> error;
        ChunkedRequestParam* chunk = ChunkedRequestParam::create(17, source, error);
        ASSERT_NE(chunk, nullptr);
        EXPECT_EQ(chunk->requestId, 17u);
        EXPECT_EQ(textOf(chunk->data), row.bytes);
        EXPECT_EQ(chunk->container.get(), row.keepsContainer ? source.get() : nullptr);
        EXPECT_EQ(static_cast<bool>(error), row.error);
        EXPECT_EQ(source->asked, 1);
        delete chunk;
    }

    adt::OwnedPtr<core::IError> error;
    EXPECT_EQ(ChunkedRequestParam::create(17, nullptr, error), nullptr);
    EXPECT_FALSE(error);
}

TEST_F(Chunks, NextAsksTheContainerForOnePieceAndTheLastPieceHasNoSuccessor)
{
    auto source = container({piece("one"), piece("two")});
    adt::OwnedPtr<core::IError> error;
    ChunkedRequestParam* first = ChunkedRequestParam::create(5, source, error);
    ChunkedRequestParam* second = first->next(error);
    EXPECT_EQ(source->asked, 2);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->requestId, 5u);
    EXPECT_EQ(textOf(second->data), "two");
    // Each chunk with bytes holds its own reference: the successor keeps the
    // container when the first chunk goes.
    delete first;
    source = nullptr;
    EXPECT_EQ(ScriptedContainer::live, 1);
    ChunkedRequestParam* end = second->next(error);
    ASSERT_NE(end, nullptr);
    EXPECT_TRUE(end->data.IsEmpty());
    EXPECT_EQ(end->container.get(), nullptr);
    EXPECT_EQ(end->next(error), nullptr);
    delete second;
    EXPECT_EQ(ScriptedContainer::live, 0);
    // A chunk given as bytes never has a successor.
    ChunkedRequestParam bytes(5, "b", 1);
    EXPECT_EQ(bytes.next(error), nullptr);
    EXPECT_FALSE(error);
    delete end;
}

TEST_F(Chunks, ThreePiecesGoOutAsThreeChunksAndAnEndMarker)
{
    Request request;
    written(request, 7);
    auto source = container({piece("a"), piece("bb"), piece("ccc"), noMore(), piece("never asked")});
    ASSERT_TRUE(request.sendChunk(source));
    EXPECT_EQ(core::chunks_to_send.count, 1);
    EXPECT_EQ(source->asked, 1);
    // The queue reads one piece ahead of what it hands out.
    EXPECT_EQ(sendOneChunk(), "7:a");
    EXPECT_EQ(source->asked, 2);
    EXPECT_EQ(core::chunks_to_send.count, 1);
    EXPECT_EQ(sendAllChunks(), (Strings{"7:bb", "7:ccc", "7:END"}));
    EXPECT_EQ(source->asked, 4);
    EXPECT_EQ(core::chunks_to_send.count, 0);
    EXPECT_EQ(core::chunks_to_send.getTop(), nullptr);
    EXPECT_FALSE(core::chunks_to_send.remove(7));
    // The upload is over; the request still awaits its reply.
    EXPECT_EQ(request.state, Request::SENT);
}

TEST_F(Chunks, AContainerWithNothingToGiveQueuesOnlyTheEnd)
{
    for (const core_test::Step& first : {noMore(), piece("")}) {
        Request request;
        written(request, 8);
        auto source = container({first});
        EXPECT_TRUE(request.sendChunk(source));
        EXPECT_EQ(core::chunks_to_send.count, 1);
        EXPECT_EQ(sendAllChunks(), Strings{"8:END"});
        EXPECT_EQ(source->asked, 1);
        EXPECT_EQ(request.state, Request::SENT);
    }
}

TEST_F(Chunks, UploadsOfTwoRequestsTakeTurns)
{
    Request a, b;
    written(a, 31);
    written(b, 32);
    ASSERT_TRUE(a.sendChunk(container({piece("a1"), piece("a2"), piece("a3")})));
    ASSERT_TRUE(b.sendChunk(container({piece("b1"), piece("b2")})));
    EXPECT_EQ(core::chunks_to_send.count, 2);
    EXPECT_EQ(sendAllChunks(), (Strings{"31:a1", "32:b1", "31:a2", "32:b2", "31:a3", "32:END", "31:END"}));
    EXPECT_EQ(core::chunks_to_send.count, 0);
}

TEST_F(Chunks, GetTopHandsOutByteChunksInOrder)
{
    EXPECT_EQ(core::chunks_to_send.getTop(), nullptr);
    core::chunks_to_send.add(new ChunkedRequestParam(3, "x", 1));
    core::chunks_to_send.add(new ChunkedRequestParam(4, "y", 1));
    core::chunks_to_send.add(new ChunkedRequestParam(3, "", 0));
    EXPECT_EQ(sendOneChunk(), "3:x");
    EXPECT_EQ(core::chunks_to_send.count, 2);
    EXPECT_EQ(sendAllChunks(), (Strings{"4:y", "3:END"}));
    EXPECT_EQ(core::chunks_to_send.count, 0);
    EXPECT_TRUE(isAssertion(vuro_test::thrownText([] { core::chunks_to_send.add(nullptr); }), "item != 0"));
    EXPECT_EQ(core::chunks_to_send.count, 0);
}

TEST_F(Chunks, AFailingLaterPieceCancelsTheRequestMidUpload)
{
    Request failing, other;
    written(failing, 41);
    written(other, 42);
    ASSERT_TRUE(failing.sendChunk(container({piece("f1"), failure("Файл не читается", "extra", "detail")})));
    ASSERT_TRUE(other.sendChunk(container({piece("o1"), piece("o2")})));
    // A piece given as bytes for the failing request goes with its upload.
    ASSERT_TRUE(failing.sendChunk(const_cast<char*>("bytes"), 5));
    EXPECT_EQ(core::chunks_to_send.count, 3);

    EXPECT_EQ(sendOneChunk(), "-");
    EXPECT_EQ(failing.state, Request::ERROR_RESULT);
    EXPECT_EQ(str(failing.errorText), "Запрос прерван: Файл не читается");
    EXPECT_EQ(str(failing.errorExtraText), "extra");
    EXPECT_EQ(str(failing.errorDetailing), "detail");
    EXPECT_TRUE(failing.canceled);
    EXPECT_EQ(core::canceled_requests.get(), 41u);
    EXPECT_FALSE(core::canceled_requests.isValid());
    EXPECT_EQ(core::chunks_to_send.count, 1);
    // The other upload goes on untouched.
    EXPECT_EQ(other.state, Request::SENT);
    EXPECT_EQ(sendAllChunks(), (Strings{"42:o1", "42:o2", "42:END"}));
}

TEST_F(Chunks, TheCancelTextHasNoColonWithoutAnErrorText)
{
    for (const std::optional<std::string>& text : {std::optional<std::string>(), std::optional<std::string>("")}) {
        Request request;
        written(request, 43);
        ASSERT_TRUE(request.sendChunk(container({piece("1"), failure(text, std::nullopt, "d")})));
        EXPECT_EQ(sendOneChunk(), "-");
        EXPECT_EQ(str(request.errorText), "Запрос прерван");
        EXPECT_EQ(str(request.errorExtraText), "");
        EXPECT_EQ(str(request.errorDetailing), "d");
        EXPECT_EQ(core::chunks_to_send.count, 0);
        core::canceled_requests.clear();
    }
}

TEST_F(Chunks, AFailureAfterTheRequestLeftTheReplyQueueOnlyDropsTheChunk)
{
    // The request's own chunks went when it finished; these stand for
    // chunks whose request is gone.
    core::chunks_to_send.add(containerChunk(44, {piece("1"), failure("late")}));
    core::chunks_to_send.add(new ChunkedRequestParam(45, "z", 1));
    EXPECT_EQ(sendOneChunk(), "-");
    EXPECT_EQ(core::chunks_to_send.count, 1);
    EXPECT_FALSE(core::canceled_requests.isValid());
    EXPECT_EQ(sendAllChunks(), Strings{"45:z"});
}

TEST_F(Chunks, AFailingChunkWithoutARequestIdIsABrokenInvariant)
{
    core::chunks_to_send.add(containerChunk(0, {piece("1"), failure("x")}));
    core::chunks_to_send.add(new ChunkedRequestParam(46, "z", 1));
    EXPECT_TRUE(isAssertion(vuro_test::thrownText([] { core::chunks_to_send.getTop(); }), "request_id!=0"));
    // The popped chunk is freed and the count still matches the queue.
    EXPECT_EQ(core::chunks_to_send.count, 1);
    EXPECT_EQ(sendAllChunks(), Strings{"46:z"});
}

using SendChunk = Chunks;

TEST_F(SendChunk, BytesAreQueuedOnlyWhileTheRequestIsInTheHandsOfTheSendingStep)
{
    struct Row {
        int state;
        bool accepted;
    };
    // A queued request is refused too: its chunk would go out ahead of it.
    const Row rows[] = {
        {Request::INACTIVE, false}, {Request::QUEUED, false},          {Request::SENDING, true},
        {Request::SENT, true},      {Request::PARTIAL_RESULT, true},   {Request::COMPLETE_RESULT, false},
        {Request::ERROR_RESULT, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.state);
        Request request;
        request.query.requestId = 60;
        request.state = row.state;
        char bytes[] = "payload";
        EXPECT_EQ(request.sendChunk(bytes, 7), row.accepted);
        EXPECT_EQ(core::chunks_to_send.count, row.accepted ? 1 : 0);
        if (row.accepted) {
            // A copy: the caller's bytes may change at once.
            bytes[0] = 'X';
            EXPECT_EQ(sendOneChunk(), "60:payload");
        }
        core::chunks_to_send.freeAll();
    }
}

TEST_F(SendChunk, NoBytesMakeTheEndOfTheUpload)
{
    Request request;
    written(request, 61);
    char byte = 'q';
    EXPECT_TRUE(request.sendChunk(&byte, 1));
    EXPECT_TRUE(request.sendChunk(nullptr, 5));
    EXPECT_TRUE(request.sendChunk(&byte, 0));
    EXPECT_TRUE(request.sendChunk(&byte, -3));
    EXPECT_EQ(core::chunks_to_send.count, 4);
    EXPECT_EQ(sendAllChunks(), (Strings{"61:q", "61:END", "61:END", "61:END"}));
}

TEST_F(SendChunk, BytesGoUnderTheCurrentWireId)
{
    Request request;
    written(request, 62);
    char byte = 'a';
    request.sendChunk(&byte, 1);
    // A re-send under a new id: later pieces follow the new id.
    request.state = Request::SENDING;
    request.query.requestId = 63;
    byte = 'b';
    request.sendChunk(&byte, 1);
    EXPECT_EQ(sendAllChunks(), (Strings{"62:a", "63:b"}));
}

TEST_F(SendChunk, AContainerIsTakenOnlyOnceTheRequestIsWritten)
{
    for (int state : {Request::INACTIVE, Request::QUEUED, Request::SENDING, Request::PARTIAL_RESULT,
                      Request::COMPLETE_RESULT, Request::ERROR_RESULT}) {
        SCOPED_TRACE(state);
        Request request;
        request.query.requestId = 64;
        request.state = state;
        auto source = container({piece("p")});
        EXPECT_FALSE(request.sendChunk(std::move(source)));
        // The refused container is released, never asked.
        EXPECT_EQ(ScriptedContainer::live, 0);
        EXPECT_FALSE(core::chunks_to_send.isValid());
        EXPECT_EQ(request.state, state);
    }
    Request request;
    written(request, 65);
    EXPECT_TRUE(request.sendChunk(adt::SharedPtr<core::IChunkContainer>()));
    EXPECT_FALSE(core::chunks_to_send.isValid());
}

TEST_F(SendChunk, AFailingFirstPieceBreaksTheRequestOff)
{
    struct Row {
        std::optional<std::string> text;
        const char* errorText;
    };
    const Row rows[] = {
        {"Нет доступа к файлу", "Запрос прерван: Нет доступа к файлу"},
        {std::nullopt, "Запрос прерван"},
        {"", "Запрос прерван"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.errorText);
        Request request;
        written(request, 66);
        EXPECT_FALSE(request.sendChunk(container({failure(row.text, "extra", "detail")})));
        EXPECT_EQ(request.state, Request::ERROR_RESULT);
        EXPECT_EQ(str(request.errorText), row.errorText);
        EXPECT_EQ(str(request.errorExtraText), "extra");
        EXPECT_EQ(str(request.errorDetailing), "detail");
        EXPECT_TRUE(request.canceled);
        EXPECT_FALSE(core::chunks_to_send.isValid());
        EXPECT_EQ(core::canceled_requests.get(), 66u);
        EXPECT_FALSE(core::canceled_requests.isValid());
        EXPECT_EQ(core::GetRequestLocation(&request), 0);
    }
}

using MidUpload = Chunks;

// Whatever ends a request while its upload runs takes its chunks, and with
// them the container, out of the queue; the other upload is not touched.
TEST_F(MidUpload, TheEndOfTheRequestEndsItsUpload)
{
    struct Row {
        const char* name;
        void (*end)(Request*&);
        bool told; // the server hears of the cancellation
    };
    const Row rows[] = {
        {"cancel", [](Request*& r) { r->cancel("user", nullptr, nullptr); }, true},
        {"break", [](Request*& r) { r->breakRequest("broken", nullptr, nullptr); }, true},
        {"reply", [](Request*& r) { r->changeState(Request::COMPLETE_RESULT); }, false},
        {"error reply", [](Request*& r) { r->changeState(Request::ERROR_RESULT); }, false},
        {"deleted", [](Request*& r) { delete r; r = nullptr; }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto* uploading = new Request;
        Request other;
        written(*uploading, 70);
        written(other, 71);
        ASSERT_TRUE(uploading->sendChunk(container({piece("u1"), piece("u2"), piece("u3")})));
        ASSERT_TRUE(other.sendChunk(container({piece("o1"), piece("o2")})));
        EXPECT_EQ(sendOneChunk(), "70:u1");
        EXPECT_EQ(sendOneChunk(), "71:o1");
        EXPECT_EQ(ScriptedContainer::live, 2);
        row.end(uploading);
        EXPECT_EQ(ScriptedContainer::live, 1);
        EXPECT_EQ(core::chunks_to_send.count, 1);
        EXPECT_EQ(core::canceled_requests.isValid(), row.told);
        if (row.told) {
            EXPECT_EQ(core::canceled_requests.get(), 70u);
        }
        EXPECT_EQ(sendAllChunks(), (Strings{"71:o2", "71:END"}));
        delete uploading;
        core::canceled_requests.clear();
    }
}

TEST_F(MidUpload, ABrokenLinkCancelsTheRequestsStillUploading)
{
    Request uploading, waiting;
    written(uploading, 72);
    written(waiting, 73);
    ASSERT_TRUE(uploading.sendChunk(container({piece("1"), piece("2")})));
    EXPECT_EQ(sendOneChunk(), "72:1");
    core::requests_to_recive.cancelIncompleteRequests("link");
    EXPECT_EQ(uploading.state, Request::ERROR_RESULT);
    EXPECT_EQ(str(uploading.errorText), "Запрос прерван: link");
    EXPECT_EQ(waiting.state, Request::SENT);
    EXPECT_FALSE(core::chunks_to_send.isValid());
    EXPECT_EQ(core::chunks_to_send.count, 0);
}

// A receiver that starts its upload when its task has been written, as the
// data model's and the exchange's upload processes do.
class UploadingReceiver : public core::RequestCallback {
public:
    void requestCheckChunkSending(core::RequestCallbackTask* task) override
    {
        accepted = task->sendChunk(std::move(source));
    }
    void requestComplete(core::RequestCallbackTask* task) override
    {
        outcome = "complete";
        RequestCallback::requestComplete(task);
    }
    void requestError(core::RequestCallbackTask* task) override
    {
        outcome = std::string("error ") + task->failureText.c_str();
        RequestCallback::requestError(task);
    }

    adt::SharedPtr<core::IChunkContainer> source;
    bool accepted = false;
    std::string outcome;
};

using TaskUpload = Chunks;

TEST_F(TaskUpload, TheReceiverUploadsOnceItsTaskIsWritten)
{
    UploadingReceiver receiver;
    receiver.source = container({piece("first"), piece("second")});
    auto* task = new core::RequestCallbackTask(67, 12, &receiver);
    EXPECT_FALSE(task->isComplete());
    EXPECT_EQ(task->state, Request::QUEUED);
    EXPECT_FALSE(core::chunks_to_send.isValid());
    sendAndWrite(*task, 80);
    EXPECT_TRUE(receiver.accepted);
    EXPECT_EQ(sendAllChunks(), (Strings{"80:first", "80:second", "80:END"}));
    task->changeState(Request::COMPLETE_RESULT);
    EXPECT_TRUE(task->isComplete());
    EXPECT_EQ(receiver.outcome, "complete");
    delete task;
}

TEST_F(TaskUpload, AFailingPieceReachesTheReceiverAsTheTasksError)
{
    UploadingReceiver receiver;
    receiver.source = container({piece("first"), failure("Ошибка чтения файла")});
    auto* task = new core::RequestCallbackTask(67, 12, &receiver);
    task->isComplete();
    sendAndWrite(*task, 81);
    // The queue reads one piece ahead: the failure shows when the first
    // piece is taken, which then does not go out at all.
    EXPECT_EQ(sendOneChunk(), "-");
    EXPECT_FALSE(core::chunks_to_send.isValid());
    EXPECT_EQ(core::canceled_requests.get(), 81u);
    EXPECT_TRUE(task->isComplete());
    EXPECT_EQ(receiver.outcome, "error Запрос прерван: Ошибка чтения файла");
    delete task;
}

} // namespace
