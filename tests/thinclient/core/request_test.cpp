#include "thinclient/core/request.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "adt/adt_exception.h"
#include "adt/adt_string_buffer.h"
#include "request_fixture.h"

namespace {

using core::Request;
using core_test::RequestTest;
using core_test::sendAndWrite;

std::string bytesOf(const adt::MemoryBuffer& buffer)
{
    return std::string(reinterpret_cast<const char*>(buffer.Data()), buffer.Size());
}

// Counts the hook the sending step relies on for uploads.
class CountingRequest : public Request {
public:
    void checkChunkSendings() override
    {
        ++chunkChecks;
        stateAtCheck = state;
        locationAtCheck = core::GetRequestLocation(this);
    }
    int chunkChecks = 0;
    int stateAtCheck = -1;
    int locationAtCheck = -1;
};

using RequestLife = RequestTest;

TEST_F(RequestLife, NewRequestTakesTheNextSerialNumberTheClockAndTheFrame)
{
    clock.setMillis(5'000'123);
    core::globalFrameNo = 42;
    Request first;
    Request second;
    EXPECT_EQ(first.serialNo, 1u);
    EXPECT_EQ(second.serialNo, 2u);
    EXPECT_EQ(first.createdAt, 5'000'123u);
    EXPECT_EQ(first.createdFrame, 42);
    EXPECT_EQ(first.state, Request::INACTIVE);
    EXPECT_FALSE(first.completed);
    EXPECT_EQ(first.query.requestId, 0u);
    EXPECT_EQ(first.queuedAt, 0u);
    EXPECT_EQ(first.sendCount, 0);
    EXPECT_EQ(first.syncMode, 0);
    EXPECT_EQ(core::RequestTestPeer::waiter(first), nullptr);
    EXPECT_EQ(core::RequestTestPeer::refCount(first), 0);
    EXPECT_EQ(core::GetRequestLocation(&first), 0);
}

TEST_F(RequestLife, StateTexts)
{
    const std::vector<std::pair<int, const char*>> rows = {
        {0, "запрос не активирован"}, {1, "отправка запроса"},    {2, "посылка запроса"},
        {3, "ожидание результата"},   {4, "получение результата"}, {5, "готово"},
        {6, "ошибка"},                {7, ""},                     {-1, ""},
    };
    for (const auto& [state, text] : rows)
        EXPECT_STREQ(Request::stateText(state), text) << state;
}

TEST_F(RequestLife, ReferenceCountDoesNotDeleteAPlainRequest)
{
    Request request;
    EXPECT_EQ(request.AddRef(), 1u);
    EXPECT_EQ(request.AddRef(), 2u);
    EXPECT_EQ(request.Release(), 1u);
    EXPECT_EQ(request.Release(), 0u);
    EXPECT_EQ(core::RequestTestPeer::refCount(request), 0);
    // Releasing below zero is reported, and the count stays usable.
    EXPECT_TRUE(isAssertion(vuro_test::thrownText([&] { request.Release(); }), "r >= 0"));
    EXPECT_EQ(core::RequestTestPeer::refCount(request), 0);
}

TEST_F(RequestLife, DestroyingAReferencedRequestIsReportedAndLoggedWithTheStack)
{
    vuro_test::LogCapture log;
    {
        Request request;
        request.AddRef();
        // The count is left over on purpose: the destructor must only report.
    }
    EXPECT_TRUE(log.contains(adt::LogError, "ASSERT: _ref_count == 0")) << log.text();
    EXPECT_TRUE(log.contains(adt::LogInfo, "ref_count")) << log.text();
}

TEST_F(RequestLife, DestroyingAnUnfinishedRequestUnlinksItAndDropsItsChunks)
{
    Request before;
    before.asyncSend();
    Request after;
    after.asyncSend();
    vuro_test::LogCapture log;
    {
        Request doomed;
        doomed.query.requestCode = 17;
        doomed.asyncSend();
        sendAndWrite(doomed, 9);
        core::chunks_to_send.add(new core::ChunkedRequestParam(9, "abc", 3));
        core::chunks_to_send.add(new core::ChunkedRequestParam(4, "x", 1));
        ASSERT_EQ(core::requests_to_recive.length, 1);
    }
    EXPECT_TRUE(core::requests_to_recive.isEmpty());
    EXPECT_EQ(core::requests_to_recive.length, 0);
    EXPECT_EQ(core::chunks_to_send.count, 1);
    EXPECT_EQ(core::chunks_to_send.list.Head()->requestId, 4u);
    EXPECT_TRUE(log.contains(adt::LogDebug, "Request::~Request() state=3 no=3 id=9 request=17")) << log.text();
    // The neighbours in the send queue are untouched.
    EXPECT_EQ(core::requests_to_send.getTop(), &before);
    EXPECT_EQ(core::requests_to_send.list.Next(&before), &after);
    EXPECT_EQ(core::requests_to_send.length, 2);
}

TEST_F(RequestLife, DestroyingAFinishedRequestLogsNothing)
{
    vuro_test::LogCapture log;
    {
        Request request;
        request.asyncSend();
        request.changeState(Request::COMPLETE_RESULT);
    }
    EXPECT_FALSE(log.contains("Request::~Request()")) << log.text();
}

TEST_F(RequestLife, CaptionsAreSearchedByCode)
{
    const std::vector<std::pair<uint32_t, const char*>> rows = {
        {1, "rqGetNodeInfo"},        {8, "rqRestoreNode"},        {9, ""},
        {10, "rqGetNodeContent"},    {19, ""},                    {20, "rqTestDatabaseConnection"},
        {22, ""},                    {28, "rqExecuteStoredProcedure"}, {29, ""},
        {35, "rqCheckDeleteRow"},    {45, "rqLinksLookupRight"},  {47, "rqMultiLinksLookupLeft"},
        {50, "rqStartTransaction"},  {52, "rqRollbackTransaction"}, {66, "rqDownloadNode"},
        {69, "rqDownloadClient"},    {0, ""},                     {70, ""},
        {501, ""},
    };
    for (const auto& [code, caption] : rows)
        EXPECT_STREQ(core::GetRequestCaption(code), caption) << code;

    // 41 rows with distinct codes.
    std::vector<uint32_t> codes;
    for (const core::RequestCaption& row : core::RequesCaptions) {
        ASSERT_NE(row.caption, nullptr);
        EXPECT_EQ(std::string(row.caption).rfind("rq", 0), 0u) << row.caption;
        codes.push_back(row.code);
    }
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(std::unique(codes.begin(), codes.end()), codes.end());
    EXPECT_EQ(codes.size(), 41u);
}

TEST_F(RequestLife, ResendableAndFilterParameterCodes)
{
    struct Row {
        uint32_t code;
        bool resendable;
        bool filterParams;
    };
    const Row rows[] = {
        {1, true, false},    {28, true, true},   {31, true, true},    {30, true, false},
        {500, true, false},  {501, false, true}, {502, true, false},  {504, false, false},
        {506, true, true},   {511, false, false}, {512, false, false}, {513, true, false},
    };
    for (const Row& row : rows) {
        Request request;
        request.query.requestCode = row.code;
        EXPECT_EQ(request.isResendable(), row.resendable) << row.code;
        EXPECT_EQ(core::requestHasFilterParams(static_cast<int>(row.code)), row.filterParams) << row.code;
    }
}

TEST_F(RequestLife, ResultFlagsByState)
{
    struct Row {
        int state;
        bool complete;
        bool partialOrBetter;
        bool finishedOnly;
    };
    const Row rows[] = {
        {0, false, false, false}, {1, false, false, false}, {2, false, false, false},
        {3, false, false, false}, {4, false, true, false},  {5, true, true, true},
        {6, true, true, true},
    };
    for (const Row& row : rows) {
        Request request;
        request.state = row.state;
        EXPECT_EQ(request.isComplete(), row.complete) << row.state;
        EXPECT_EQ(request.hasResult(false), row.partialOrBetter) << row.state;
        EXPECT_EQ(request.hasResult(true), row.finishedOnly) << row.state;
    }
    EXPECT_EQ(core::processed_requests.lockCount, 0);
}

using RequestStates = RequestTest;

TEST_F(RequestStates, AWholeLifeThroughTheQueues)
{
    CountingRequest request;
    request.query.requestCode = 1;
    // Each step: the clock and the frame move, then the state changes.
    struct Step {
        int state;
        int location; // GetRequestLocation afterwards
        int sendLength;
        int reciveLength;
    };
    const Step steps[] = {
        {Request::QUEUED, 1, 1, 0},          {Request::SENDING, 1, 1, 0},
        {Request::SENT, 2, 0, 1},            {Request::PARTIAL_RESULT, 2, 0, 1},
        {Request::COMPLETE_RESULT, 0, 0, 0},
    };
    uint32_t at[6] = {};
    int frame[6] = {};
    for (const Step& step : steps) {
        clock.advance(100);
        ++core::globalFrameNo;
        at[step.state] = static_cast<uint32_t>(clock.millis());
        frame[step.state] = core::globalFrameNo;
        if (step.state == Request::SENT)
            request.query.requestId = request.serialNo;
        request.changeState(step.state);
        EXPECT_EQ(request.state, step.state);
        EXPECT_EQ(core::GetRequestLocation(&request), step.location) << step.state;
        EXPECT_EQ(core::requests_to_send.length, step.sendLength) << step.state;
        EXPECT_EQ(core::requests_to_recive.length, step.reciveLength) << step.state;
    }
    EXPECT_EQ(request.queuedAt, at[1]);
    EXPECT_EQ(request.sendingAt, at[2]);
    EXPECT_EQ(request.sentAt, at[3]);
    EXPECT_EQ(request.spareAt, at[3]);
    EXPECT_EQ(request.firstDataAt, at[4]);
    EXPECT_EQ(request.lastChangeAt, at[5]);
    EXPECT_EQ(request.queuedFrame, frame[1]);
    EXPECT_EQ(request.completedFrame, frame[5]);
    EXPECT_EQ(request.sendCount, 1);
    EXPECT_TRUE(request.completed);
    // The upload hook runs once, after the request reached the reply queue.
    EXPECT_EQ(request.chunkChecks, 1);
    EXPECT_EQ(request.stateAtCheck, Request::SENT);
    EXPECT_EQ(request.locationAtCheck, 2);
    // Not kept: only counted by the processed queue.
    EXPECT_TRUE(core::processed_requests.isEmpty());
    EXPECT_EQ(core::processed_requests.total, 1);
    EXPECT_EQ(core::requests_to_send.total, 1);
    EXPECT_EQ(core::requests_to_recive.total, 1);
}

// Which global queue holds the request.
std::string where(Request* request)
{
    if (core::requests_to_send.contains(request))
        return "send";
    if (core::heavy_requests.contains(request))
        return "heavy";
    if (core::requests_to_recive.contains(request))
        return "recive";
    if (core::processed_requests.contains(request))
        return "processed";
    return "none";
}

TEST_F(RequestStates, LifecycleTable)
{
    enum Event { Queue, Take, Write, FirstPart, Complete, Fail, Reconnect, LocalReply };
    struct Row {
        int from;
        Event event;
        bool keep;
        bool connectionPossible;
        bool heavyRebalanced;
        int to;
        const char* queue;
    };
    const Row rows[] = {
        {0, Queue, false, true, false, 1, "send"},
        {0, Queue, false, true, true, 1, "heavy"},
        {0, Queue, true, false, false, 6, "none"},
        {1, Take, false, true, false, 2, "send"},
        {2, Write, false, true, false, 3, "recive"},
        {3, FirstPart, false, true, false, 4, "recive"},
        {3, Complete, false, true, false, 5, "none"},
        {3, Complete, true, true, false, 5, "processed"},
        {4, Complete, true, true, false, 5, "processed"},
        {1, Fail, false, true, false, 6, "none"},
        {1, Fail, true, true, true, 6, "processed"},
        {2, Fail, true, true, false, 6, "processed"},
        {3, Fail, false, true, false, 6, "none"},
        {4, Fail, true, true, false, 6, "processed"},
        {3, Reconnect, false, true, false, 1, "send"},
        {4, Reconnect, false, true, false, 1, "send"},
        {0, LocalReply, false, true, false, 5, "none"},
        {0, LocalReply, true, true, false, 5, "processed"},
    };
    for (const Row& row : rows) {
        core::resetRequestQueues();
        core::is_connection_possible = true;
        core::canRebalancingHeavyRequests = row.heavyRebalanced;
        auto* request = new Request;
        request->heavy = true;
        request->keepInProcessed = row.keep;
        // Bring it to the starting state the way the pipeline does.
        const int path[] = {Request::QUEUED, Request::SENDING, Request::SENT, Request::PARTIAL_RESULT};
        for (int i = 0; i < row.from; ++i) {
            if (path[i] == Request::SENT)
                request->query.requestId = 40;
            request->changeState(path[i]);
        }
        ASSERT_EQ(request->state, row.from);
        core::is_connection_possible = row.connectionPossible;
        switch (row.event) {
        case Queue:
            request->asyncSend();
            break;
        case Take:
            request->changeState(Request::SENDING);
            break;
        case Write:
            request->changeState(Request::SENT);
            break;
        case FirstPart:
            request->changeState(Request::PARTIAL_RESULT);
            break;
        case Complete:
            request->changeState(Request::COMPLETE_RESULT);
            break;
        case Fail:
            request->cancel(nullptr, nullptr, nullptr);
            break;
        case Reconnect:
            core::requests_to_send.reSend(core::requests_to_recive, 600000);
            break;
        case LocalReply:
            request->receivedSend(nullptr, 0);
            break;
        }
        SCOPED_TRACE(testing::Message() << "from " << row.from << " event " << row.event << " keep " << row.keep);
        EXPECT_EQ(request->state, row.to);
        EXPECT_EQ(where(request), row.queue);
        for (core::RequestQueue* queue : {&core::requests_to_send, &core::heavy_requests, &core::requests_to_recive,
                                          &core::processed_requests})
            EXPECT_EQ(queue->length, queue->getCount());
        if (where(request) != "processed")
            delete request;
    }
}

TEST_F(RequestStates, QueuingSetsEveryLaterTimestamp)
{
    clock.setMillis(777);
    Request request;
    clock.setMillis(1234);
    request.asyncSend();
    EXPECT_EQ(request.createdAt, 777u);
    for (uint32_t t : {request.queuedAt, request.sendingAt, request.sentAt, request.spareAt, request.firstDataAt,
                       request.lastChangeAt})
        EXPECT_EQ(t, 1234u);
}

TEST_F(RequestStates, EverySendingCountsAndStampsTheLaterTimes)
{
    Request request;
    request.asyncSend();
    request.changeState(Request::SENDING);
    clock.setMillis(2000);
    request.changeState(Request::SENDING);
    EXPECT_EQ(request.sendCount, 2);
    for (uint32_t t : {request.sendingAt, request.sentAt, request.spareAt, request.firstDataAt, request.lastChangeAt})
        EXPECT_EQ(t, 2000u);
    EXPECT_NE(request.queuedAt, 2000u);
}

TEST_F(RequestStates, NoConnectionPossibleFailsAtOnce)
{
    core::is_connection_possible = false;
    Request request;
    request.query.requestCode = 17;
    request.errorText = "earlier ";
    request.asyncSend();
    EXPECT_EQ(request.state, Request::ERROR_RESULT);
    EXPECT_EQ(str(request.errorText), "earlier Подключение к серверу невозможно");
    EXPECT_EQ(str(request.errorDetailing), "rqNo: 0 rq: 17");
    EXPECT_EQ(core::GetRequestLocation(&request), 0);
    EXPECT_TRUE(core::requests_to_send.isEmpty());
    EXPECT_TRUE(core::heavy_requests.isEmpty());
    EXPECT_EQ(request.queuedAt, 0u);
    EXPECT_EQ(core::processed_requests.total, 0);
}

TEST_F(RequestStates, HeavyRequestsWaitApartOnlyWhenTheServerRebalances)
{
    struct Row {
        bool heavy;
        bool rebalancing;
        bool inHeavyQueue;
    };
    const Row rows[] = {{false, false, false}, {false, true, false}, {true, false, false}, {true, true, true}};
    for (const Row& row : rows) {
        core::canRebalancingHeavyRequests = row.rebalancing;
        Request request;
        request.heavy = row.heavy;
        request.asyncSend();
        EXPECT_EQ(core::heavy_requests.contains(&request), row.inHeavyQueue);
        EXPECT_EQ(core::requests_to_send.contains(&request), !row.inHeavyQueue);
        EXPECT_EQ(request.state, Request::QUEUED);
    }
}

TEST_F(RequestStates, AFinishedHeavyRequestLeavesTheHeavyQueue)
{
    core::canRebalancingHeavyRequests = true;
    Request request;
    request.heavy = true;
    request.asyncSend();
    ASSERT_TRUE(core::heavy_requests.contains(&request));
    request.cancel("stop", nullptr, nullptr);
    EXPECT_TRUE(core::heavy_requests.isEmpty());
    EXPECT_EQ(core::heavy_requests.length, 0);
}

TEST_F(RequestStates, QueuingFlushesTheConnectionAtNetActivity2)
{
    static Request* seen;
    static int flushes;
    static int stateAtFlush;
    seen = nullptr;
    flushes = 0;
    stateAtFlush = -1;
    static core::ConnectionServices hooks;
    // The flush runs the sending step, which writes the request right away.
    hooks.flush = [] {
        ++flushes;
        Request* top = core::requests_to_send.getTop();
        seen = top;
        stateAtFlush = top ? top->state : -1;
        if (top)
            sendAndWrite(*top, top->serialNo);
    };
    core::installConnectionServices(&hooks);

    Request request;
    request.asyncSend();
    EXPECT_EQ(flushes, 1);
    EXPECT_EQ(seen, &request);
    EXPECT_EQ(stateAtFlush, Request::QUEUED);
    // The flush moved it on; queuing must not set it back to 1 afterwards.
    EXPECT_EQ(request.state, Request::SENT);
    EXPECT_TRUE(core::requests_to_recive.contains(&request));

    for (int option : {0, 1, 3}) {
        core::netActivityCmdOption = option;
        Request other;
        other.asyncSend();
        EXPECT_EQ(other.state, Request::QUEUED) << option;
    }
    EXPECT_EQ(flushes, 1);
}

TEST_F(RequestStates, QueuingWithoutAConnectionOnlyQueues)
{
    Request request;
    request.asyncSend();
    EXPECT_EQ(request.state, Request::QUEUED);
    EXPECT_FALSE(core::flushServerConnection());
}

TEST_F(RequestStates, StatesOutsideOneToSixAreRefused)
{
    for (int bad : {0, 7, -1, 100}) {
        Request request;
        request.asyncSend();
        EXPECT_TRUE(isAssertion(vuro_test::thrownText([&] { request.changeState(bad); }),
                                "new_state>INACTIVE && new_state<=ERROR_RESULT"))
            << bad;
        EXPECT_EQ(request.state, Request::QUEUED);
        EXPECT_TRUE(core::requests_to_send.contains(&request));
    }
}

TEST_F(RequestStates, KeptRequestsGoToTheProcessedQueueWhenFinished)
{
    for (int last : {Request::COMPLETE_RESULT, Request::ERROR_RESULT}) {
        auto* request = new Request;
        request->keepInProcessed = true;
        request->asyncSend();
        sendAndWrite(*request, request->serialNo);
        request->changeState(last);
        EXPECT_EQ(core::GetRequestLocation(request), 3);
        EXPECT_EQ(request->state, last);
        EXPECT_TRUE(request->completed);
    }
    EXPECT_EQ(core::processed_requests.length, 2);
    EXPECT_EQ(core::processed_requests.total, 2);
    core::Request::checkFinalizeQueue();
    EXPECT_TRUE(core::processed_requests.isEmpty());
    EXPECT_EQ(core::processed_requests.length, 0);
}

TEST_F(RequestStates, FinishingTwiceKeepsTheProcessedQueueWhole)
{
    auto* request = new Request;
    request->keepInProcessed = true;
    auto* other = new Request;
    other->keepInProcessed = true;
    request->asyncSend();
    other->asyncSend();
    request->changeState(Request::COMPLETE_RESULT);
    other->changeState(Request::COMPLETE_RESULT);
    request->changeState(Request::ERROR_RESULT);
    EXPECT_EQ(core::processed_requests.getCount(), 2);
    EXPECT_EQ(core::processed_requests.length, 2);
}

TEST_F(RequestStates, FinishingDropsTheUploadChunks)
{
    Request request;
    request.asyncSend();
    sendAndWrite(request, 31);
    core::chunks_to_send.add(new core::ChunkedRequestParam(31, "ab", 2));
    core::chunks_to_send.add(new core::ChunkedRequestParam(32, "cd", 2));
    core::chunks_to_send.add(new core::ChunkedRequestParam(31, "", 0));
    request.changeState(Request::COMPLETE_RESULT);
    EXPECT_EQ(core::chunks_to_send.count, 1);
    EXPECT_EQ(core::chunks_to_send.list.Head()->requestId, 32u);
}

using RequestReply = RequestTest;

TEST_F(RequestReply, ChunksAppendAndTheFirstOneStampsFirstData)
{
    Request request;
    request.asyncSend();
    sendAndWrite(request, 5);
    clock.setMillis(3000);
    core::globalFrameNo = 7;
    request.chunkRecived();
    request.processChunck(const_cast<char*>("hello "), 6);
    clock.setMillis(4000);
    core::globalFrameNo = 8;
    request.chunkRecived();
    request.processChunck(const_cast<char*>("world"), 5);
    request.processChunck(nullptr, 0);
    EXPECT_EQ(request.chunkCount, 2);
    EXPECT_EQ(request.firstDataAt, 3000u);
    EXPECT_EQ(request.firstDataFrame, 7);
    EXPECT_EQ(request.receivedBytes, 11);
    EXPECT_EQ(bytesOf(request.resultContent), "hello world");
    EXPECT_EQ(request.state, Request::SENT);
}

TEST_F(RequestReply, ResultInfoIsReplacedAndTheOwnerGetsCopiesOrTheBuffer)
{
    Request request;
    request.processResultInfo(const_cast<char*>("first"), 5);
    request.processResultInfo(const_cast<char*>("info"), 4);
    request.processChunck(const_cast<char*>("content"), 7);
    adt::MemoryBuffer info, content, moved;
    request.getResultInfo(info);
    request.getResultContent(content);
    EXPECT_EQ(bytesOf(info), "info");
    EXPECT_EQ(bytesOf(content), "content");
    EXPECT_EQ(bytesOf(request.resultContent), "content");
    moved.Assign("old", 3);
    request.swapResultContent(moved);
    EXPECT_EQ(bytesOf(moved), "content");
    EXPECT_TRUE(request.resultContent.IsEmpty());
}

TEST_F(RequestReply, CloseDropsTheReplyAndRewinds)
{
    Request request;
    request.processChunck(const_cast<char*>("abcdef"), 6);
    request.processResultInfo(const_cast<char*>("i"), 1);
    request.state = Request::COMPLETE_RESULT;
    char buf[3];
    ASSERT_EQ(request.read(buf, 3), 3);
    request.close();
    EXPECT_TRUE(request.resultContent.IsEmpty());
    EXPECT_TRUE(request.resultInfo.IsEmpty());
    EXPECT_EQ(request.readPos, 0u);
    EXPECT_EQ(request.read(buf, 3), 0);
}

TEST_F(RequestReply, ReplyBytesThatCannotBeStoredBreakTheRequestOff)
{
    Request request;
    request.query.requestCode = 33;
    request.asyncSend();
    sendAndWrite(request, 12);
    request.processChunck(const_cast<char*>("ab"), 2);
    // The buffer refuses a transfer this big before it touches the bytes.
    request.processChunck(const_cast<char*>("x"), 2000000000u);
    EXPECT_EQ(request.state, Request::ERROR_RESULT);
    EXPECT_TRUE(request.canceled);
    EXPECT_EQ(str(request.errorText).rfind("Ошибка выполнения запроса: ASSERT: buf_size<2000000000 ", 0), 0u)
        << str(request.errorText);
    EXPECT_EQ(core::canceled_requests.get(), 12u);
    EXPECT_TRUE(core::requests_to_recive.isEmpty());
}

TEST_F(RequestReply, StoreFailuresByKind)
{
    struct Row {
        std::exception_ptr failure;
        const char* text;
        const char* extra;
        const char* detailing;
        bool contentKept;
    };
    const Row rows[] = {
        {std::make_exception_ptr(adt::DetailedException("disk", "more", "why")),
         "Ошибка выполнения запроса: disk", "more", "why", true},
        {std::make_exception_ptr(std::bad_alloc()),
         "Ошибка выполнения запроса: недостаточно памяти для получения ответа с сервера", "",
         "Номер запроса: 33", false},
        {std::make_exception_ptr(std::runtime_error("odd")), "Ошибка выполнения запроса: odd", "", "", true},
    };
    for (const Row& row : rows) {
        Request request;
        request.query.requestCode = 33;
        request.errorText = "replaced";
        request.asyncSend();
        sendAndWrite(request, 40);
        request.processChunck(const_cast<char*>("ab"), 2);
        core::RequestTestPeer::storeFailed(request, row.failure);
        EXPECT_EQ(request.state, Request::ERROR_RESULT) << row.text;
        EXPECT_TRUE(request.canceled);
        EXPECT_EQ(str(request.errorText), row.text);
        EXPECT_EQ(str(request.errorExtraText), row.extra);
        EXPECT_EQ(str(request.errorDetailing), row.detailing);
        EXPECT_EQ(request.resultContent.IsEmpty(), !row.contentKept) << row.text;
        EXPECT_EQ(core::canceled_requests.get(), 40u);
    }
}

TEST_F(RequestReply, BigRepliesAreLogged)
{
    struct Row {
        int32_t records;
        int64_t bytes;
        bool logged;
    };
    const Row rows[] = {
        {40000, 1000, true},     {100, 20000000, true},    {0, 20000000, false},
        {40000, 0, false},       {32768, 16777216, false}, {32769, 1, true},
        {1, 16777217, true},     {100, 1000, false},
    };
    for (const Row& row : rows) {
        vuro_test::LogCapture log;
        Request request;
        request.recordCount = row.records;
        request.receivedBytes = row.bytes;
        request.processResult(false);
        EXPECT_EQ(log.contains(adt::LogWarning, "Получение большого количества данных"), row.logged)
            << row.records << " " << row.bytes << "\n"
            << log.text();
    }
}

TEST_F(RequestReply, BigReplyLineNamesWhatIsSet)
{
    Request request;
    request.query.requestCode = 31;
    request.query.requestId = 77;
    request.recordCount = 40000;
    request.receivedBytes = 1000;
    {
        vuro_test::LogCapture log;
        request.processResult(false);
        ASSERT_EQ(log.count(), 1u);
        EXPECT_EQ(log.lines()[0].text, "[rq: 31, rqID: 77] Получение большого количества данных: 40000 записей, 1000 байт");
    }
    request.query.s = 2;
    request.query.nodeId = 12;
    request.formId = 3;
    request.filterId = 4;
    request.tableId = 5;
    request.dmId = 6;
    request.dsId = 7;
    request.uid = 8;
    {
        vuro_test::LogCapture log;
        request.processResult(true);
        ASSERT_EQ(log.count(), 1u);
        EXPECT_EQ(log.lines()[0].text,
                  "[error, rq: 31, rqID: 77, s: 2, n: 12, o: 3, f: 4, t: 5, dmID: 6, dsID: 7, uid: 8] "
                  "Получение большого количества данных: 40000 записей, 1000 байт");
    }
    // A negative fourth header word is not shown.
    request.query.s = -1;
    {
        vuro_test::LogCapture log;
        request.processResult(false);
        ASSERT_EQ(log.count(), 1u);
        EXPECT_EQ(log.lines()[0].text.find(", s: "), std::string::npos) << log.text();
    }
}

TEST_F(RequestReply, ServerTimeTraceIsCompleted)
{
    struct Row {
        core::TimeTrace given;
        uint32_t earlierWord4;
        core::TimeTrace stored;
    };
    const Row rows[] = {
        // Words 5 and 6 filled from the moments.
        {{{10, 0, 25, 0, 60, 0, 0, 9}}, 0, {{10, 0, 25, 0, 60, 15, 35, 9}}},
        // Given spans are kept.
        {{{10, 0, 25, 0, 60, 3, 4, 9}}, 0, {{10, 0, 25, 0, 60, 3, 4, 9}}},
        // Moments out of order leave the spans at 0.
        {{{30, 0, 25, 0, 20, 0, 0, 0}}, 0, {{30, 0, 25, 0, 20, 0, 0, 0}}},
        {{{25, 0, 25, 0, 25, 0, 0, 0}}, 0, {{25, 0, 25, 0, 25, 0, 0, 0}}},
        // An earlier, smaller word 4 stays.
        {{{10, 0, 25, 0, 60, 0, 0, 0}}, 40, {{10, 0, 25, 0, 40, 15, 35, 0}}},
        // An earlier, larger one does not.
        {{{10, 0, 25, 0, 60, 0, 0, 0}}, 70, {{10, 0, 25, 0, 60, 15, 35, 0}}},
    };
    for (const Row& row : rows) {
        Request request;
        request.serverTimeTrace[4] = row.earlierWord4;
        core::TimeTrace trace = row.given;
        request.setServerTimeTrace(trace);
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(request.serverTimeTrace[i], row.stored.words[i]) << "word " << i;
            // The caller's trace is completed too, word 4 aside.
            if (i != 4) {
                EXPECT_EQ(trace.words[i], row.stored.words[i]) << "word " << i;
            }
        }
        EXPECT_EQ(trace.words[4], row.given.words[4]);
    }
}

TEST_F(RequestReply, ReceivedSendCompletesWithoutTheServer)
{
    clock.setMillis(6000);
    auto* request = new Request;
    request->keepInProcessed = true;
    clock.setMillis(6500);
    request->receivedSend(const_cast<char*>("local"), 5);
    EXPECT_EQ(request->state, Request::COMPLETE_RESULT);
    EXPECT_TRUE(request->completed);
    EXPECT_EQ(request->syncMode, 1);
    EXPECT_EQ(bytesOf(request->resultContent), "local");
    for (uint32_t t : {request->queuedAt, request->spareAt, request->firstDataAt, request->lastChangeAt})
        EXPECT_EQ(t, 6500u);
    EXPECT_EQ(request->sendingAt, 0u);
    EXPECT_EQ(request->sentAt, 0u);
    EXPECT_EQ(core::GetRequestLocation(request), 3);

    Request unkept;
    unkept.receivedSend(const_cast<char*>("x"), 1);
    EXPECT_EQ(unkept.state, Request::COMPLETE_RESULT);
    EXPECT_EQ(core::GetRequestLocation(&unkept), 0);
}

using RequestErrors = RequestTest;

TEST_F(RequestErrors, ErrorAndDetail)
{
    struct Row {
        const char* text;
        const char* extra;
        const char* detailing;
        const char* detail;
        const char* full;
    };
    const Row rows[] = {
        {"", "", "", "", ""},
        {"t", "", "", "", "t"},
        {"t", "e", "", "e", "t\ne"},
        {"t", "", "d", "d", "t\nd"},
        {"t", "e", "d", "e\nd", "t\ne\nd"},
        {"", "e", "d", "e\nd", ""},
        {"", "", "d", "d", ""},
    };
    for (const Row& row : rows) {
        Request request;
        request.errorText = row.text;
        request.errorExtraText = row.extra;
        request.errorDetailing = row.detailing;
        adt::LongString text("old"), detail("old");
        request.getError(text, detail);
        EXPECT_EQ(str(text), row.text);
        EXPECT_EQ(str(detail), row.detail) << row.text << "|" << row.extra << "|" << row.detailing;
        adt::StringBuffer full;
        full.Append("<");
        request.getFullErrorText(full);
        EXPECT_EQ(std::string(full.c_str()), std::string("<") + row.full);
    }
}

TEST_F(RequestErrors, StatisticsRecord)
{
    Request request;
    request.query.requestCode = 30;
    request.query.bodySize = 123;
    request.tableId = 1.5;
    request.filterId = 2.5;
    request.formId = 3.5;
    request.crc = -4;
    request.paramCrc = 5;
    request.dmId = 6;
    request.dsId = 7;
    request.uid = 8;
    request.receivedBytes = 9000;
    request.recordCount = 10;
    request.traceValue = 11;
    request.traceFlag = true;
    request.sendCount = 2;
    request.serverTimeTrace[5] = 51;
    request.serverTimeTrace[6] = 61;
    request.serverTimeTrace[7] = 71;
    request.createdAt = 100;
    request.queuedAt = 101;
    request.sendingAt = 102;
    request.sentAt = 103;
    request.spareAt = 999;
    request.firstDataAt = 104;
    request.lastChangeAt = 105;
    request.createdFrame = 1;
    request.queuedFrame = 2;
    request.firstDataFrame = 3;
    request.completedFrame = 4;
    request.searchStamp = 1700000000000ull;
    request.formStamp = 1700000000001ull;
    request.prefetch = true;
    request.prefetchCount = 12;
    request.state = Request::ERROR_RESULT;

    core::PerformanceRequestStat stat;
    stat.id = 555;
    request.getPerformanceRequestStat(stat);
    EXPECT_EQ(stat.id, 1); // no wire id yet: the serial number
    EXPECT_EQ(stat.serialNo, 1);
    EXPECT_EQ(stat.requestCode, 30);
    EXPECT_EQ(stat.tableId, 1.5);
    EXPECT_EQ(stat.filterId, 2.5);
    EXPECT_EQ(stat.formId, 3.5);
    EXPECT_EQ(stat.crc, -4);
    EXPECT_EQ(stat.paramCrc, 5);
    EXPECT_EQ(stat.dmId, 6);
    EXPECT_EQ(stat.dsId, 7);
    EXPECT_EQ(stat.uid, 8);
    EXPECT_EQ(stat.createdAt, 100u);
    EXPECT_EQ(stat.queuedAt, 101u);
    EXPECT_EQ(stat.sendingAt, 102u);
    EXPECT_EQ(stat.sentAt, 103u);
    EXPECT_EQ(stat.firstDataAt, 104u);
    EXPECT_EQ(stat.lastChangeAt, 105u);
    EXPECT_EQ(stat.sentBytes, 123u);
    EXPECT_EQ(stat.receivedBytes, 9000u);
    EXPECT_EQ(stat.recordCount, 10);
    EXPECT_TRUE(stat.failed);
    EXPECT_EQ(stat.traceValue, 11);
    EXPECT_TRUE(stat.traceFlag);
    EXPECT_EQ(stat.sendCount, 2);
    EXPECT_EQ(stat.serverWaiting, 51u);
    EXPECT_EQ(stat.serverRunning, 61u);
    EXPECT_EQ(stat.serverStanding, 71u);
    EXPECT_EQ(stat.createdFrame, 1);
    EXPECT_EQ(stat.queuedFrame, 2);
    EXPECT_EQ(stat.firstDataFrame, 3);
    EXPECT_EQ(stat.completedFrame, 4);
    EXPECT_EQ(stat.searchStamp, 1700000000000ull);
    EXPECT_EQ(stat.formStamp, 1700000000001ull);
    EXPECT_TRUE(stat.prefetch);
    EXPECT_EQ(stat.prefetchCount, 12);

    request.query.requestId = 4000;
    request.state = Request::COMPLETE_RESULT;
    request.getPerformanceRequestStat(stat);
    EXPECT_EQ(stat.id, 4000);
    EXPECT_FALSE(stat.failed);
}

TEST_F(RequestErrors, DebugInfo)
{
    Request request;
    request.query.requestCode = 10;
    {
        adt::StringBuffer out;
        out.Append(">");
        request.getDebugInfo(out);
        EXPECT_STREQ(out.c_str(), ">id: 1 rq: 10 state:0 canceled:0 error:(,,)");
    }
    request.query.requestId = 21;
    request.formId = 3;
    request.dmId = 4;
    request.tableId = 5;
    request.filterId = 6;
    request.dsId = 7;
    request.uid = 8;
    request.recordCount = 9;
    request.query.bodySize = 10;
    request.receivedBytes = 11;
    request.state = Request::ERROR_RESULT;
    request.canceled = true;
    request.errorText = "a";
    request.errorExtraText = "b";
    request.errorDetailing = "c";
    adt::StringBuffer out;
    request.getDebugInfo(out);
    EXPECT_STREQ(out.c_str(),
                 "id: 21 rq: 10 formId: 3 datamodel: 4 tableId: 5 filterId: 6 uid: (7,8) recordCount: 9 "
                 "sended bytes: 10 received bytes: 11 state:6 canceled:1 error:(a,b,c)");
}

TEST_F(RequestErrors, WarningNamesTheRequest)
{
    Request request;
    request.query.requestId = 15;
    request.query.requestCode = 66;
    vuro_test::LogCapture log;
    request.logWarning("slow");
    request.query.requestCode = 9;
    request.logWarning("odd");
    ASSERT_EQ(log.count(), 2u);
    EXPECT_EQ(log.lines()[0].level, adt::LogWarning);
    EXPECT_EQ(log.lines()[0].text, "slow request: 15 66 rqDownloadNode");
    EXPECT_EQ(log.lines()[1].text, "odd request: 15 9 ");
}

TEST_F(RequestErrors, SilentAndCollectedErrorFlags)
{
    Request request;
    EXPECT_FALSE(request.silentErrorLog());
    EXPECT_FALSE(request.asynErrorListWrite());
    request.setSilentErrorLog();
    EXPECT_TRUE(request.silentErrorLog());
}

using AutoRequestTest = RequestTest;

TEST_F(AutoRequestTest, KeepsItsOwnCopyOfTheParameters)
{
    core::AutoRequest request;
    char params[] = "params";
    request.setContent(params, 6);
    std::strcpy(params, "XXXXX");
    ASSERT_EQ(request.query.bodySize, 6u);
    EXPECT_EQ(std::string(static_cast<const char*>(request.query.body), 6), "params");
    EXPECT_EQ(request.state, Request::INACTIVE);

    request.send("body", 4);
    EXPECT_EQ(request.query.bodySize, 4u);
    EXPECT_EQ(std::string(static_cast<const char*>(request.query.body), 4), "body");
    EXPECT_EQ(request.state, Request::QUEUED);
    EXPECT_TRUE(core::requests_to_send.contains(&request));
}

// A class that overrides changeState gets its own version called by asyncSend.
TEST_F(AutoRequestTest, AsyncSendGoesThroughTheOverride)
{
    struct Recording : Request {
        void changeState(int s) override
        {
            calls.push_back(s);
            Request::changeState(s);
        }
        std::vector<int> calls;
    } request;
    request.asyncSend();
    EXPECT_EQ(request.calls, std::vector<int>{1});
}

} // namespace
