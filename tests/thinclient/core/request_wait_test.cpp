#include "thinclient/core/request_wait_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "adt/adt_buffer.h"
#include "adt/adt_string_buffer.h"
#include "request_fixture.h"
#include "thinclient/core/notify_window.h"

namespace {

using core::Request;
using core::RequestWaitState;
using core_test::RequestTest;
using core_test::sendAndWrite;

// Shows nothing; runs the test's action in place of the user.
class FakeNotifyWindow : public core::INotifyWindow {
public:
    void showWait(core::IWaitState* state, const char* shownCaption) override
    {
        ++shown;
        caption = shownCaption;
        stepsBefore = core_test::RequestTest::stepCount;
        if (action)
            action(state);
    }
    std::function<void(core::IWaitState*)> action;
    int shown = 0;
    std::string caption;
    int stepsBefore = -1;
};

using Cancels = RequestTest;

TEST_F(Cancels, CancelAQueuedRequestWithAReason)
{
    Request request;
    request.asyncSend();
    sendAndWrite(request, 14);
    core::chunks_to_send.add(new core::ChunkedRequestParam(14, "a", 1));
    request.cancel("пользователь", "extra", "detail");
    EXPECT_EQ(request.state, Request::ERROR_RESULT);
    EXPECT_EQ(str(request.errorText), "Запрос прерван: пользователь");
    EXPECT_EQ(str(request.errorExtraText), "extra");
    EXPECT_EQ(str(request.errorDetailing), "detail");
    EXPECT_TRUE(request.canceled);
    EXPECT_TRUE(request.completed);
    EXPECT_EQ(core::canceled_requests.get(), 14u);
    EXPECT_FALSE(core::canceled_requests.isValid());
    EXPECT_FALSE(core::chunks_to_send.isValid());
    EXPECT_EQ(core::GetRequestLocation(&request), 0);
}

TEST_F(Cancels, CancelWithoutTextsAndBeforeTheRequestWasSent)
{
    Request request;
    request.asyncSend();
    request.cancel(nullptr, nullptr, nullptr);
    EXPECT_EQ(str(request.errorText), "Запрос прерван");
    EXPECT_EQ(str(request.errorExtraText), "");
    EXPECT_EQ(str(request.errorDetailing), "");
    EXPECT_EQ(request.state, Request::ERROR_RESULT);
    EXPECT_TRUE(core::requests_to_send.isEmpty());
    // Never sent: its id is 0, which the sending step will not pass on.
    EXPECT_TRUE(core::canceled_requests.isValid());
    EXPECT_EQ(core::canceled_requests.get(), 0u);
}

TEST_F(Cancels, CancelAndBreakLeaveAFinishedRequestAlone)
{
    for (int finished : {Request::COMPLETE_RESULT, Request::ERROR_RESULT}) {
        auto* request = new Request;
        request->keepInProcessed = true;
        request->asyncSend();
        sendAndWrite(*request, 20);
        request->errorText = finished == Request::ERROR_RESULT ? "server" : "";
        request->changeState(finished);
        const int processedTotal = core::processed_requests.total;
        request->cancel("late", "x", "y");
        request->breakRequest("late", "x", "y");
        EXPECT_EQ(request->state, finished);
        EXPECT_EQ(str(request->errorText), finished == Request::ERROR_RESULT ? "server" : "");
        EXPECT_EQ(str(request->errorExtraText), "");
        EXPECT_FALSE(request->canceled);
        EXPECT_FALSE(core::canceled_requests.isValid());
        EXPECT_EQ(core::GetRequestLocation(request), 3);
        EXPECT_EQ(core::processed_requests.total, processedTotal);
    }
}

TEST_F(Cancels, BreakAppendsTheCallersTexts)
{
    Request request;
    request.asyncSend();
    sendAndWrite(request, 22);
    core::chunks_to_send.add(new core::ChunkedRequestParam(22, "a", 1));
    request.errorText = "Prefix: ";
    request.breakRequest("text", nullptr, "detailing");
    EXPECT_EQ(str(request.errorText), "Prefix: text");
    EXPECT_EQ(str(request.errorExtraText), "");
    EXPECT_EQ(str(request.errorDetailing), "detailing");
    EXPECT_TRUE(request.canceled);
    EXPECT_EQ(request.state, Request::ERROR_RESULT);
    EXPECT_EQ(core::canceled_requests.get(), 22u);
    EXPECT_FALSE(core::chunks_to_send.isValid());
}

TEST_F(Cancels, CancelGoesThroughTheBigReplyLog)
{
    Request request;
    request.recordCount = 50000;
    request.receivedBytes = 10;
    request.asyncSend();
    vuro_test::LogCapture log;
    request.cancel(nullptr, nullptr, nullptr);
    EXPECT_TRUE(log.contains(adt::LogWarning, "[error, rq: 0")) << log.text();
}

using WaitResult = RequestTest;

TEST_F(WaitResult, PartialReplyEndsAWaitForPartOnly)
{
    Request request;
    request.asyncSend();
    sendAndWrite(request, 3);
    request.changeState(Request::PARTIAL_RESULT);
    installStep([&] {
        if (stepCount == 5)
            request.changeState(Request::COMPLETE_RESULT);
    });
    EXPECT_TRUE(request.waitResult(false));
    EXPECT_EQ(stepCount, 0);
    EXPECT_TRUE(request.waitResult(true));
    EXPECT_EQ(stepCount, 5);
    EXPECT_EQ(request.state, Request::COMPLETE_RESULT);
}

TEST_F(WaitResult, TheStepCompletesASynchronousWait)
{
    Request request;
    request.syncMode = 1;
    request.asyncSend();
    // The fake connection sends on its first step and answers on its third.
    installStep([&] {
        if (stepCount == 1)
            sendAndWrite(request, request.serialNo);
        if (stepCount == 3) {
            request.processChunck(const_cast<char*>("ok"), 2);
            request.changeState(Request::COMPLETE_RESULT);
        }
    });
    EXPECT_TRUE(request.waitResult(true));
    EXPECT_EQ(stepCount, 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(request.resultContent.Data()), 2), "ok");
}

TEST_F(WaitResult, AFailureEndsTheWaitWithFalse)
{
    Request failed;
    failed.asyncSend();
    failed.cancel("before", nullptr, nullptr);
    installStep(nullptr);
    EXPECT_FALSE(failed.waitResult(true));
    EXPECT_FALSE(failed.waitResult(false));
    EXPECT_EQ(stepCount, 0);
    EXPECT_EQ(str(failed.errorText), "Запрос прерван: before");

    Request failing;
    failing.asyncSend();
    installStep([&] {
        if (stepCount == 2) {
            failing.errorText = "server error";
            failing.changeState(Request::ERROR_RESULT);
        }
    });
    EXPECT_FALSE(failing.waitResult(false));
    EXPECT_EQ(str(failing.errorText), "server error");
}

TEST_F(WaitResult, TheWaitFreesProcessedRequestsFirstAndLocksTheQueueMeanwhile)
{
    auto* leftover = new Request;
    leftover->keepInProcessed = true;
    leftover->receivedSend(nullptr, 0);
    ASSERT_EQ(core::processed_requests.length, 1);

    Request request;
    request.asyncSend();
    int lockSeen = -1;
    installStep([&] {
        lockSeen = core::processed_requests.lockCount;
        request.changeState(Request::COMPLETE_RESULT);
    });
    EXPECT_TRUE(request.waitResult(true));
    EXPECT_TRUE(core::processed_requests.isEmpty());
    EXPECT_EQ(lockSeen, 1);
    EXPECT_EQ(core::processed_requests.lockCount, 0);
}

TEST_F(WaitResult, AKeptRequestInTheProcessedQueueSparesIt)
{
    auto* other = new Request;
    other->keepInProcessed = true;
    other->receivedSend(nullptr, 0);
    auto* request = new Request;
    request->keepInProcessed = true;
    request->receivedSend(const_cast<char*>("r"), 1);
    EXPECT_TRUE(request->waitResult(true));
    EXPECT_EQ(core::processed_requests.length, 2);
    core::Request::checkFinalizeQueue();
    EXPECT_TRUE(core::processed_requests.isEmpty());
}

TEST_F(WaitResult, LongWaitsWithoutAWindowAreLoggedOnce)
{
    Request awaited, other;
    awaited.asyncSend();
    sendAndWrite(awaited, 70);
    other.query.requestCode = 5;
    other.asyncSend();
    sendAndWrite(other, 71);
    installStep([&] {
        if (stepCount == 2000)
            awaited.changeState(Request::COMPLETE_RESULT);
    });
    vuro_test::LogCapture log;
    EXPECT_TRUE(awaited.waitResult(true));
    std::vector<std::string> danger;
    for (const auto& line : log.lines())
        if (line.text.rfind("danger wait time ", 0) == 0) {
            EXPECT_EQ(line.level, adt::LogWarning);
            danger.push_back(line.text);
        }
    ASSERT_EQ(danger.size(), 1u) << log.text();
    EXPECT_EQ(danger[0],
              "danger wait time 15000 \r\n"
              "id: 70 rq: 0 state:3 canceled:0 error:(,,)\n"
              "id: 71 rq: 5 state:3 canceled:0 error:(,,)");
}

TEST_F(WaitResult, WithoutAConnectionTheDefaultStepDoesNothing)
{
    // No connection installs a step: a wait on an answered request still ends.
    Request request;
    request.receivedSend(const_cast<char*>("x"), 1);
    EXPECT_TRUE(request.waitResult(true));
    core::stepServerConnection();
}

using NotifyWindow = RequestTest;

TEST_F(NotifyWindow, ShownAfterTwoSecondsAndTheRequestCompletesMeanwhile)
{
    FakeNotifyWindow window;
    core::Request::setMessageWindow(&window);
    Request request;
    request.query.requestCode = 1;
    request.description = "узлы";
    request.asyncSend();
    sendAndWrite(request, 12);
    installStep(nullptr);
    RequestWaitState* seenWaiter = nullptr;
    int lockSeen = -1;
    window.action = [&](core::IWaitState* state) {
        seenWaiter = core::RequestTestPeer::waiter(request);
        lockSeen = core::processed_requests.lockCount;
        EXPECT_EQ(state->getRequestType(), 1u);
        request.changeState(Request::COMPLETE_RESULT);
    };
    vuro_test::LogCapture log;
    EXPECT_TRUE(request.waitResult(true));
    EXPECT_EQ(window.shown, 1);
    // 200 passes of 10 ms make the 2 s.
    EXPECT_EQ(window.stepsBefore, 200);
    EXPECT_EQ(stepCount, 200);
    EXPECT_EQ(window.caption, "no=12 request=rqGetNodeInfo узлы");
    EXPECT_NE(seenWaiter, nullptr);
    EXPECT_EQ(lockSeen, 1);
    EXPECT_EQ(core::RequestTestPeer::waiter(request), nullptr);
    EXPECT_TRUE(log.contains(adt::LogInfo, "!RequestWaitState id: 12 rq: 1")) << log.text();
    EXPECT_TRUE(log.contains(adt::LogInfo, "!RequestWaitComplete")) << log.text();
    EXPECT_FALSE(log.contains("!Request canceled"));
    EXPECT_FALSE(log.contains("danger wait time"));
}

TEST_F(NotifyWindow, CaptionWithoutACaptionRowShowsTheCode)
{
    FakeNotifyWindow window;
    core::Request::setMessageWindow(&window);
    Request request;
    request.query.requestCode = 9;
    request.asyncSend();
    sendAndWrite(request, 13);
    installStep(nullptr);
    window.action = [&](core::IWaitState*) { request.changeState(Request::PARTIAL_RESULT); };
    EXPECT_TRUE(request.waitResult(false));
    EXPECT_EQ(window.caption, "no=13 request=9");
}

TEST_F(NotifyWindow, TheUserCancels)
{
    struct Row {
        const char* message;
        const char* errorText;
    };
    const Row rows[] = {
        {"долго", "Запрос прерван: долго"},
        {nullptr, "Выполнение запроса прервано"},
    };
    for (const Row& row : rows) {
        core::resetRequestQueues();
        FakeNotifyWindow window;
        core::Request::setMessageWindow(&window);
        Request request;
        request.asyncSend();
        sendAndWrite(request, 44);
        request.processChunck(const_cast<char*>("part"), 4);
        request.changeState(Request::PARTIAL_RESULT);
        core::chunks_to_send.add(new core::ChunkedRequestParam(44, "a", 1));
        installStep(nullptr);
        window.action = [&](core::IWaitState* state) {
            if (row.message)
                state->setCancelMessage(row.message);
        };
        vuro_test::LogCapture log;
        EXPECT_FALSE(request.waitResult(true));
        EXPECT_EQ(request.state, Request::ERROR_RESULT);
        EXPECT_EQ(str(request.errorText), row.errorText);
        EXPECT_EQ(core::canceled_requests.get(), 44u);
        EXPECT_FALSE(core::chunks_to_send.isValid());
        EXPECT_EQ(core::GetRequestLocation(&request), 0);
        // What came before the cancel stays readable.
        EXPECT_EQ(request.resultContent.Size(), 4u);
        EXPECT_TRUE(log.contains(adt::LogInfo, "!Request canceled")) << log.text();
        EXPECT_EQ(core::RequestTestPeer::waiter(request), nullptr);
    }
}

TEST_F(NotifyWindow, NotUsedWhenSwitchedOffOrAlreadyWaitedOn)
{
    FakeNotifyWindow window;
    core::Request::setMessageWindow(&window);
    core::showWaitWindowMode = false;
    Request request;
    request.asyncSend();
    installStep([&] {
        if (stepCount == 300)
            request.changeState(Request::COMPLETE_RESULT);
    });
    EXPECT_TRUE(request.waitResult(true));
    EXPECT_EQ(window.shown, 0);

    // A wait inside the window's own wait does not open a second window.
    core::showWaitWindowMode = true;
    Request outer;
    outer.asyncSend();
    stepCount = 0;
    int innerShown = -1;
    window.action = [&](core::IWaitState*) {
        const int before = window.shown;
        const int stepsAtStart = stepCount;
        installStep([&, stepsAtStart] {
            if (stepCount == stepsAtStart + 250)
                outer.changeState(Request::COMPLETE_RESULT);
        });
        EXPECT_TRUE(outer.waitResult(true));
        innerShown = window.shown - before;
    };
    installStep(nullptr);
    EXPECT_TRUE(outer.waitResult(true));
    EXPECT_EQ(innerShown, 0);
    EXPECT_EQ(window.shown, 1);
}

using WaitState = RequestTest;

TEST_F(WaitState, StateForTheWindow)
{
    Request request;
    RequestWaitState state(request);
    vuro_test::LogCapture log;
    core::connection_active = false;
    EXPECT_EQ(state.getState(), 2);
    core::connection_active = true;
    const int expected[] = {0, 1, 1, 1, 1, 0, 0};
    for (int s = 0; s <= 6; ++s) {
        request.state = s;
        EXPECT_EQ(state.getState(), expected[s]) << s;
    }
    EXPECT_EQ(log.count(), 1u);
    EXPECT_TRUE(log.contains(adt::LogInfo, "Request::INACTIVE"));
}

TEST_F(WaitState, InfoMessageIsCutToTheBuffer)
{
    Request request;
    RequestWaitState state(request);
    request.state = Request::SENT;
    char buf[8];
    std::memset(buf, 'X', sizeof buf);
    state.getInfoMessage(buf, 8);
    // "ожидание результата" in UTF-8, cut in the middle of its fourth letter.
    const char expected[8] = {'\xD0', '\xBE', '\xD0', '\xB6', '\xD0', '\xB8', '\xD0', '\0'};
    EXPECT_EQ(std::memcmp(buf, expected, 8), 0);

    for (int s = 0; s <= 6; ++s) {
        request.state = s;
        char whole[64];
        state.getInfoMessage(whole, sizeof whole);
        EXPECT_STREQ(whole, Request::stateText(s));
    }
    char one[1] = {'X'};
    state.getInfoMessage(one, 1);
    EXPECT_EQ(one[0], '\0');

    EXPECT_TRUE(isAssertion(vuro_test::thrownText([&] { state.getInfoMessage(nullptr, 8); }), "buf"));
    EXPECT_TRUE(isAssertion(vuro_test::thrownText([&] { state.getInfoMessage(buf, 0); }), "buf_len"));
}

TEST_F(WaitState, OneWaiterPerRequest)
{
    Request request;
    {
        RequestWaitState first(request);
        EXPECT_EQ(core::RequestTestPeer::waiter(request), &first);
        EXPECT_TRUE(isAssertion(vuro_test::thrownText([&] { RequestWaitState second(request); }), "r._waiter==0"));
        EXPECT_EQ(core::RequestTestPeer::waiter(request), &first);
    }
    EXPECT_EQ(core::RequestTestPeer::waiter(request), nullptr);
    RequestWaitState again(request);
    EXPECT_EQ(core::RequestTestPeer::waiter(request), &again);
}

TEST_F(WaitState, ReferencesAreCountedButNeverDelete)
{
    Request request;
    vuro_test::LogCapture log;
    {
        RequestWaitState state(request);
        EXPECT_EQ(state.AddRef(), 1u);
        EXPECT_EQ(state.AddRef(), 2u);
        EXPECT_EQ(state.Release(), 1u);
        EXPECT_EQ(state.Release(), 0u);
        state.AddRef();
    }
    EXPECT_TRUE(log.contains(adt::LogError, "ASSERT: _refCount==0")) << log.text();
    EXPECT_EQ(core::RequestTestPeer::waiter(request), nullptr);
}

TEST_F(WaitState, DebugLineAndLog)
{
    core::connectionThreadOperation = 104;
    static core::ConnectionServices hooks;
    hooks.resultRequestId = [] { return 55u; };
    core::installConnectionServices(&hooks);
    Request request, sent1, sent2;
    request.query.requestCode = 4;
    request.asyncSend();
    RequestWaitState state(request);
    adt::LongString line;
    state.getDebugMessage(line);
    EXPECT_EQ(str(line), "id: 1 rq: 4 state:1 canceled:0 error:(,,) loc:1 snd cnt:1 rcv cnt:0 conn op:104 rrq:55");
    EXPECT_EQ(state.getRequestType(), 4u);
    {
        vuro_test::LogCapture log;
        state.writeToLog("!Mark");
        ASSERT_EQ(log.count(), 1u);
        EXPECT_EQ(log.lines()[0].level, adt::LogInfo);
        EXPECT_EQ(log.lines()[0].text, "!Mark " + str(line));
    }
    sent1.asyncSend();
    sendAndWrite(sent1, 61);
    sent2.asyncSend();
    sendAndWrite(sent2, 62);
    vuro_test::LogCapture log;
    state.writeToLog("!Mark");
    ASSERT_EQ(log.count(), 1u);
    EXPECT_EQ(log.lines()[0].text,
              "!Mark id: 1 rq: 4 state:1 canceled:0 error:(,,) loc:1 snd cnt:1 rcv cnt:2 conn op:104 rrq:55"
              "\n recive queue 2 items\n"
              "id: 61 rq: 0 state:3 canceled:0 error:(,,)\n"
              "id: 62 rq: 0 state:3 canceled:0 error:(,,)");
}

TEST_F(WaitState, TheServersProgressRecordsAndTheCancelMessage)
{
    Request request;
    RequestWaitState state(request);
    adt::MemoryBuffer out;
    out.Assign("stale", 5);
    state.getRequestState(out, -1);
    EXPECT_TRUE(out.IsEmpty()) << "no progress record yet";

    // One record of the server: position (tag 6) 40.
    const uint8_t record[] = {0x06, 0x04, 0x28, 0x00, 0x00, 0x00};
    adt::MemoryBuffer in;
    in.Assign(reinterpret_cast<const char*>(record), sizeof record);
    request.processServerRequestState(in);
    state.getRequestState(out, 0);
    // The level's range: minimum 0 (tag 4), maximum 100 (tag 5), position 40
    // (tag 6), after its extra word (tag 7).
    const std::vector<uint8_t> range = {0x07, 0x04, 0x00, 0x00, 0x00, 0x00, 0x04, 0x04, 0x00, 0x00, 0x00, 0x00,
                                        0x05, 0x04, 0x64, 0x00, 0x00, 0x00, 0x06, 0x04, 0x28, 0x00, 0x00, 0x00};
    EXPECT_EQ(std::vector<uint8_t>(out.Data(), out.Data() + out.Size()), range);
    state.getRequestState(out, 1);
    EXPECT_TRUE(out.IsEmpty()) << "nothing changed since the last call";

    state.setCancelMessage("причина");
    EXPECT_EQ(str(state.cancelMessage), "причина");
    state.setCancelMessage(nullptr);
    EXPECT_EQ(str(state.cancelMessage), "");
    state.wait(100);
}

using StreamReading = RequestTest;

TEST_F(StreamReading, ACompleteReplyReadInPieces)
{
    Request request;
    request.processChunck(const_cast<char*>("0123456789"), 10);
    request.state = Request::COMPLETE_RESULT;
    char buf[4];
    std::string got;
    std::vector<int> counts;
    for (int i = 0; i < 4; ++i) {
        int n = request.read(buf, 4);
        counts.push_back(n);
        if (n > 0)
            got.append(buf, n);
    }
    EXPECT_EQ(counts, (std::vector<int>{4, 4, 2, 0}));
    EXPECT_EQ(got, "0123456789");

    request.readPos = 0;
    char big[32];
    EXPECT_EQ(request.Read(big, sizeof big), 10u);
    EXPECT_EQ(request.Read(big, sizeof big), 0u);
    request.readPos = 8;
    EXPECT_EQ(request.internalRead(big, 1), 1);
    EXPECT_EQ(big[0], '8');
}

TEST_F(StreamReading, AFailedRequestReadsAsAFailure)
{
    Request request;
    request.processChunck(const_cast<char*>("abc"), 3);
    request.asyncSend();
    request.cancel(nullptr, nullptr, nullptr);
    char buf[4];
    EXPECT_EQ(request.read(buf, 4), -1);
    EXPECT_EQ(request.internalRead(buf, 4), -1);
    EXPECT_EQ(request.Read(buf, 4), 0u);
}

TEST_F(StreamReading, AZeroSizedReadIsRefused)
{
    Request request;
    request.state = Request::COMPLETE_RESULT;
    char buf[1];
    EXPECT_TRUE(isAssertion(vuro_test::thrownText([&] { request.read(buf, 0); }), "buf_size>0"));
    EXPECT_TRUE(isAssertion(vuro_test::thrownText([&] { request.read(buf, -3); }), "buf_size>0"));
    EXPECT_TRUE(isAssertion(vuro_test::thrownText([&] { request.Read(buf, 0); }), "buf_size>0"));
}

TEST_F(StreamReading, ReadingWaitsForTheBytesStillToCome)
{
    Request request;
    request.asyncSend();
    sendAndWrite(request, 81);
    installStep([&] {
        if (stepCount == 2) {
            request.processChunck(const_cast<char*>("abc"), 3);
            request.changeState(Request::PARTIAL_RESULT);
        }
        if (stepCount == 4) {
            request.processChunck(const_cast<char*>("de"), 2);
            request.changeState(Request::COMPLETE_RESULT);
        }
    });
    char buf[10];
    EXPECT_EQ(request.read(buf, 10), 3);
    EXPECT_EQ(std::string(buf, 3), "abc");
    // The partial reply is read to its end: the read waits for the rest.
    EXPECT_EQ(request.read(buf, 10), 2);
    EXPECT_EQ(std::string(buf, 2), "de");
    EXPECT_EQ(request.read(buf, 10), 0);
    EXPECT_EQ(stepCount, 4);
}

TEST_F(StreamReading, AWaitThatFailsEndsTheRead)
{
    Request request;
    request.asyncSend();
    installStep([&] { request.cancel("gone", nullptr, nullptr); });
    char buf[4];
    EXPECT_EQ(request.read(buf, 4), -1);
    EXPECT_EQ(request.Read(buf, 4), 0u);
}

using RefCounted = RequestTest;

class TrackedRefCountedRequest : public core::RefCountedRequest {
public:
    explicit TrackedRefCountedRequest(bool* deleted) : _deleted(deleted) {}
    ~TrackedRefCountedRequest() override { *_deleted = true; }

private:
    bool* _deleted;
};

TEST_F(RefCounted, ReleasedInFlightItWaitsInTheProcessedQueue)
{
    bool deleted = false;
    auto* request = new TrackedRefCountedRequest(&deleted);
    request->AddRef();
    request->asyncSend();
    sendAndWrite(*request, 90);
    EXPECT_EQ(request->Release(), 0u);
    EXPECT_FALSE(deleted);
    EXPECT_TRUE(request->keepInProcessed);
    EXPECT_EQ(core::GetRequestLocation(request), 2);

    request->changeState(Request::COMPLETE_RESULT);
    EXPECT_EQ(core::GetRequestLocation(request), 3);
    EXPECT_FALSE(deleted);
    core::Request::checkFinalizeQueue();
    EXPECT_TRUE(deleted);
    EXPECT_TRUE(core::processed_requests.isEmpty());
}

TEST_F(RefCounted, ReleasedWhenFinishedItDeletesItself)
{
    bool deleted = false;
    auto* request = new TrackedRefCountedRequest(&deleted);
    request->AddRef();
    request->AddRef();
    request->receivedSend(const_cast<char*>("x"), 1);
    EXPECT_EQ(request->Release(), 1u);
    EXPECT_FALSE(deleted);
    EXPECT_EQ(request->Release(), 0u);
    EXPECT_TRUE(deleted);
}

TEST_F(RefCounted, ReleasingBelowZeroIsReported)
{
    bool deleted = false;
    auto* request = new TrackedRefCountedRequest(&deleted);
    request->state = Request::COMPLETE_RESULT;
    EXPECT_TRUE(isAssertion(vuro_test::thrownText([&] { request->Release(); }), "r >= 0"));
    EXPECT_FALSE(deleted);
    delete request;
}

TEST_F(RefCounted, AReferencedOneIsNotFreed)
{
    bool deleted = false;
    auto* request = new TrackedRefCountedRequest(&deleted);
    request->AddRef();
    request->asyncSend();
    request->Release();
    request->changeState(Request::ERROR_RESULT);
    request->AddRef(); // someone looks at it again
    core::Request::checkFinalizeQueue();
    EXPECT_FALSE(deleted);
    request->Release(); // finished: it goes at once
    EXPECT_TRUE(deleted);
    EXPECT_TRUE(core::processed_requests.isEmpty());
}

} // namespace
