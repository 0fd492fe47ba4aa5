#include "thinclient/core/request_task.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "adt/adt_exception.h"
#include "adt/adt_tagged_reader.h"
#include "request_task_fixture.h"

namespace {

using core::NetTaskQueue;
using core::Request;
using core::RequestCallbackTask;
using core::RequestCallbackTaskWaiter;
using core::RequestTask;
using core_test::Dialog;
using core_test::RecordingReceiver;
using core_test::TrackedTask;
using core_test::B;
using Journal = std::vector<std::string>;

constexpr char Cancelled[] = "Запрос прерван";
constexpr char NoConnection[] = "Подключение к серверу невозможно";
constexpr char OutOfMemory[] = "Недостаточно памяти для выполнения операции";

// A plain task that writes its outcome calls into a journal.
class JournalTask : public RequestTask {
public:
    JournalTask(Journal& journal, bool* deleted) : RequestTask(10, 7.5), _journal(journal), _deleted(deleted) {}
    ~JournalTask() override { *_deleted = true; }
    void execute() override { _journal.push_back("execute " + core_test::bytesOf(resultContent)); }
    void error(const adt::LongString& text, const adt::LongString& detail) override
    {
        _journal.push_back(std::string("error ") + text.c_str() + "|" + detail.c_str());
    }
    bool start() override
    {
        _journal.push_back("start");
        return RequestTask::start();
    }

private:
    Journal& _journal;
    bool* _deleted;
};

// --- the plain task and its poll ---

using RequestTaskPoll = core_test::RequestTaskTest;

TEST_F(RequestTaskPoll, ConstructorSetsCodeAndNodeAndLeavesTheRequestInactive)
{
    bool deleted = false;
    Journal journal;
    JournalTask task(journal, &deleted);
    EXPECT_EQ(task.query.requestCode, 10u);
    EXPECT_EQ(task.query.nodeId, 7.5);
    EXPECT_EQ(task.query.s, 0);
    EXPECT_EQ(task.query.bodySize, 0u);
    EXPECT_EQ(task.state, Request::INACTIVE);
    EXPECT_EQ(task.taskKind, 0);
    EXPECT_EQ(task.serialNo, 1u) << "the request took its serial number when made";
    EXPECT_TRUE(journal.empty());
}

TEST_F(RequestTaskPoll, PollAnswersByRequestState)
{
    struct Row {
        int state;
        bool complete;
        const char* call; // what the poll calls, "" for nothing
    };
    const Row rows[] = {
        {Request::QUEUED, false, ""},
        {Request::SENDING, false, ""},
        {Request::SENT, false, ""},
        {Request::PARTIAL_RESULT, false, ""},
        {Request::COMPLETE_RESULT, true, "execute reply"},
        {Request::ERROR_RESULT, true, "error bad|extra\ndetailing"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.state);
        bool deleted = false;
        Journal journal;
        {
            JournalTask task(journal, &deleted);
            task.state = row.state;
            task.resultContent.Assign("reply", 5);
            task.errorText = "bad";
            task.errorExtraText = "extra";
            task.errorDetailing = "detailing";
            EXPECT_EQ(task.isComplete(), row.complete);
            task.state = Request::COMPLETE_RESULT; // nothing to unlink or log when it goes
        }
        EXPECT_EQ(journal, row.call[0] ? Journal{row.call} : Journal{});
    }
}

TEST_F(RequestTaskPoll, FirstPollStartsTheRequestIntoTheSendQueue)
{
    bool deleted = false;
    Journal journal;
    JournalTask task(journal, &deleted);
    EXPECT_FALSE(task.isComplete());
    EXPECT_EQ(journal, Journal{"start"});
    EXPECT_EQ(task.state, Request::QUEUED);
    EXPECT_EQ(core::GetRequestLocation(&task), 1);
}

TEST_F(RequestTaskPoll, WholeLifeThroughTheNetTaskQueue)
{
    bool deleted = false;
    Journal journal;
    NetTaskQueue queue;
    auto* task = new JournalTask(journal, &deleted);
    queue.add(task);
    EXPECT_EQ(journal, Journal{"start"});
    EXPECT_EQ(task->state, Request::QUEUED);

    queue.idle();
    sendAndWrite(*task);
    queue.idle();
    EXPECT_FALSE(deleted);
    EXPECT_EQ(core::GetRequestLocation(task), 2);

    answer(*task, "the reply");
    EXPECT_FALSE(deleted) << "the outcome is delivered by the next poll";
    queue.idle();
    EXPECT_TRUE(deleted);
    EXPECT_EQ(journal, (Journal{"start", "execute the reply"}));
    EXPECT_FALSE(queue.isEmpty()) << "inverted: false when the queue holds nothing";
}

TEST_F(RequestTaskPoll, NoConnectionPossibleFailsOnThePollAfterTheTaskWasAdded)
{
    core::is_connection_possible = false;
    bool deleted = false;
    Journal journal;
    NetTaskQueue queue;
    auto* task = new JournalTask(journal, &deleted);
    queue.add(task);
    EXPECT_FALSE(deleted) << "not inside add";
    EXPECT_EQ(task->state, Request::ERROR_RESULT);
    EXPECT_EQ(journal, Journal{"start"});

    queue.idle();
    EXPECT_TRUE(deleted);
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[1], std::string("error ") + NoConnection + "|rqNo: 0 rq: 10");
}

TEST_F(RequestTaskPoll, ResultReaderReadsTheReplyInPlace)
{
    bool deleted = false;
    Journal journal;
    JournalTask task(journal, &deleted);
    task.isComplete();
    // item 1: int32 7; item 2: "ab".
    answer(task, B("\x01\x04\x07\x00\x00\x00\x02\x02" "ab"));
    adt::TaggedBufferReader reader;
    task.getResultReader(reader);
    ASSERT_EQ(reader.NextTag(), 1);
    EXPECT_EQ(reader.GetInt32(), 7);
    ASSERT_EQ(reader.NextTag(), 2);
    EXPECT_STREQ(reader.GetAnsi().c_str(), "ab");
    EXPECT_EQ(reader.NextTag(), 0);
}

// --- callback tasks through the queue ---

using CallbackTaskLife = core_test::RequestTaskTest;

TEST_F(CallbackTaskLife, ConstructionRegistersWithTheReceiver)
{
    RecordingReceiver receiver;
    RequestCallbackTask withCode(130, 4.0, &receiver);
    RequestCallbackTask withoutCode(&receiver);
    RequestCallbackTask alone(nullptr);
    EXPECT_EQ(withCode.query.requestCode, 130u);
    EXPECT_EQ(withCode.query.nodeId, 4.0);
    EXPECT_EQ(withoutCode.query.requestCode, 0u);
    EXPECT_EQ(withoutCode.query.nodeId, 0.0);
    EXPECT_EQ(withCode.callback(), &receiver);
    EXPECT_EQ(alone.callback(), nullptr);
    ASSERT_EQ(receiver.registered(), 2u);
    EXPECT_EQ(receiver.requestTasks()[0], &withCode) << "registration order";
    EXPECT_EQ(receiver.requestTasks()[1], &withoutCode);
    EXPECT_EQ(withCode.failureText.Length(), 0);
    EXPECT_EQ(withCode.failureDetail.Length(), 0);
}

TEST_F(CallbackTaskLife, CompletionReachesTheReceiverWhichReadsTheReplyAndIsUnlinked)
{
    RecordingReceiver receiver;
    bool deleted = false;
    NetTaskQueue queue;
    auto* task = new TrackedTask(&receiver, &deleted);
    task->taskKind = 3;
    std::string readInside;
    receiver.onOutcome = [&](RequestCallbackTask* t) {
        adt::TaggedBufferReader reader;
        t->getResultReader(reader);
        if (reader.NextTag() == 5)
            readInside = reader.GetAnsi().c_str();
    };
    queue.add(task);
    queue.idle();
    answer(*task, B("\x05\x03xyz"));
    queue.idle();

    EXPECT_TRUE(deleted);
    EXPECT_EQ(receiver.journal, Journal{"complete 3"});
    EXPECT_EQ(readInside, "xyz");
    EXPECT_EQ(receiver.registered(), 0u);
    EXPECT_TRUE(shownByIdle().empty());
}

TEST_F(CallbackTaskLife, FailureFillsTheTextsBeforeTheReceiverRuns)
{
    RecordingReceiver receiver;
    bool deleted = false;
    NetTaskQueue queue;
    auto* task = new TrackedTask(&receiver, &deleted);
    queue.add(task);
    sendAndWrite(*task);
    fail(*task, "Узел не найден", "node 12", "at the server");
    queue.idle();

    EXPECT_TRUE(deleted);
    EXPECT_EQ(receiver.journal, Journal{"error 0"});
    EXPECT_EQ(receiver.failureText, "Узел не найден");
    EXPECT_EQ(receiver.failureDetail, "node 12\nat the server");
    EXPECT_EQ(receiver.registered(), 0u);
    EXPECT_TRUE(shownByIdle().empty()) << "a failure is shown only when the receiver posts it";
}

TEST_F(CallbackTaskLife, NoConnectionPossibleReachesRequestErrorOnTheNextPoll)
{
    core::is_connection_possible = false;
    RecordingReceiver receiver;
    bool deleted = false;
    NetTaskQueue queue;
    queue.add(new TrackedTask(&receiver, &deleted, 555));
    EXPECT_FALSE(deleted);
    EXPECT_TRUE(receiver.journal.empty());
    queue.idle();
    EXPECT_TRUE(deleted);
    EXPECT_EQ(receiver.journal, Journal{"error 0"});
    EXPECT_EQ(receiver.failureText, NoConnection);
    EXPECT_EQ(receiver.failureDetail, "rqNo: 0 rq: 555");
}

TEST_F(CallbackTaskLife, TaskWithoutReceiverDropsItsOutcomeSilently)
{
    for (bool failing : {false, true}) {
        SCOPED_TRACE(failing);
        bool deleted = false;
        NetTaskQueue queue;
        auto* task = new TrackedTask(nullptr, &deleted);
        queue.add(task);
        if (failing)
            fail(*task, "bad", "", "");
        else
            answer(*task, "ok");
        log.clear();
        queue.idle();
        EXPECT_TRUE(deleted);
        EXPECT_EQ(log.count(), 0u) << log.text();
        EXPECT_TRUE(shownByIdle().empty());
    }
}

TEST_F(CallbackTaskLife, ReceiverDestroyedWhileQueuedCancelsAndNothingIsShown)
{
    bool deleted = false;
    NetTaskQueue queue;
    TrackedTask* task;
    {
        RecordingReceiver receiver;
        task = new TrackedTask(&receiver, &deleted);
        queue.add(task);
        EXPECT_EQ(task->state, Request::QUEUED);
    }
    EXPECT_EQ(task->callback(), nullptr);
    EXPECT_EQ(task->state, Request::ERROR_RESULT);
    EXPECT_EQ(std::string(task->errorText.c_str()), Cancelled);
    EXPECT_TRUE(task->canceled);
    EXPECT_EQ(core::GetRequestLocation(task), 0) << "out of the send queue";
    EXPECT_FALSE(deleted);

    queue.idle();
    EXPECT_TRUE(deleted);
    EXPECT_TRUE(shownByIdle().empty());
}

TEST_F(CallbackTaskLife, ReceiverDestroyedBeforeTheTaskRunsOnlyUnlinksIt)
{
    bool deleted = false;
    TrackedTask* task;
    {
        RecordingReceiver receiver;
        task = new TrackedTask(&receiver, &deleted);
    }
    EXPECT_EQ(task->callback(), nullptr);
    EXPECT_EQ(task->state, Request::INACTIVE) << "nothing to cancel yet";

    NetTaskQueue queue;
    queue.add(task);
    EXPECT_EQ(task->state, Request::QUEUED);
    answer(*task, "late");
    queue.idle();
    EXPECT_TRUE(deleted);
    EXPECT_TRUE(shownByIdle().empty());
}

TEST_F(CallbackTaskLife, ReceiverCleanupUnlinksEveryTaskAndCancelsThoseInFlight)
{
    RecordingReceiver receiver;
    RequestCallbackTask idle(1, 0, &receiver);
    RequestCallbackTask queued(1, 0, &receiver);
    RequestCallbackTask sent(1, 0, &receiver);
    RequestCallbackTask done(1, 0, &receiver);
    queued.asyncSend();
    sent.asyncSend();
    sendAndWrite(sent);
    done.asyncSend();
    answer(done, "r");

    receiver.cleanup();
    EXPECT_EQ(receiver.registered(), 0u);
    for (RequestCallbackTask* task : {&idle, &queued, &sent, &done})
        EXPECT_EQ(task->callback(), nullptr);
    EXPECT_EQ(idle.state, Request::INACTIVE);
    EXPECT_EQ(queued.state, Request::ERROR_RESULT);
    EXPECT_EQ(sent.state, Request::ERROR_RESULT);
    EXPECT_EQ(done.state, Request::COMPLETE_RESULT) << "a finished request is not cancelled";
    EXPECT_EQ(std::string(sent.errorText.c_str()), Cancelled);
    EXPECT_TRUE(receiver.journal.empty());
}

TEST_F(CallbackTaskLife, TaskDestroyedFirstLeavesTheReceiversList)
{
    RecordingReceiver receiver;
    auto* first = new RequestCallbackTask(1, 0, &receiver);
    RequestCallbackTask second(1, 0, &receiver);
    first->asyncSend();
    delete first;
    ASSERT_EQ(receiver.registered(), 1u);
    EXPECT_EQ(receiver.requestTasks()[0], &second);
    EXPECT_EQ(core::GetRequestLocation(&second), 0);
    EXPECT_EQ(core::canceled_requests.isValid(), true) << "the server is told to stop on the cancelled one";
}

TEST_F(CallbackTaskLife, ReceiverThatKeepsTheTaskRegisteredIsUnlinkedByTheDestructor)
{
    RecordingReceiver receiver;
    receiver.callBase = false;
    bool deleted = false;
    NetTaskQueue queue;
    auto* task = new TrackedTask(&receiver, &deleted);
    queue.add(task);
    answer(*task, "x");
    queue.idle();
    EXPECT_EQ(receiver.journal, Journal{"complete 0"});
    EXPECT_TRUE(deleted);
    EXPECT_EQ(receiver.registered(), 0u);
}

TEST_F(CallbackTaskLife, ExceptionFromTheReceiverLeavesThePollAndTheTaskIsStillDeleted)
{
    RecordingReceiver receiver;
    receiver.callBase = false;
    receiver.onOutcome = [](RequestCallbackTask*) { throw std::runtime_error("receiver broke"); };
    bool deleted = false;
    NetTaskQueue queue;
    auto* task = new TrackedTask(&receiver, &deleted);
    queue.add(task);
    answer(*task, "x");
    queue.idle();
    EXPECT_TRUE(deleted);
    EXPECT_EQ(receiver.registered(), 0u);
    auto shown = shownByIdle();
    ASSERT_EQ(shown.size(), 1u) << "the network step reports it";
    EXPECT_EQ(shown[0].text, "receiver broke");
}

TEST_F(CallbackTaskLife, CancelRequestsFailsEveryTaskWithTheReason)
{
    RecordingReceiver receiver;
    bool deletedA = false;
    bool deletedB = false;
    NetTaskQueue queue;
    auto* a = new TrackedTask(&receiver, &deletedA);
    auto* b = new TrackedTask(&receiver, &deletedB);
    a->taskKind = 1;
    b->taskKind = 2;
    queue.add(a);
    queue.add(b);
    sendAndWrite(*b);

    receiver.cancelRequests("x");
    EXPECT_EQ(receiver.registered(), 2u) << "the tasks stay registered";
    EXPECT_EQ(std::string(a->errorText.c_str()), "Запрос прерван: x");
    EXPECT_EQ(std::string(b->errorText.c_str()), "Запрос прерван: x");
    EXPECT_TRUE(receiver.journal.empty());

    std::vector<std::string> texts;
    receiver.onOutcome = [&](RequestCallbackTask* t) { texts.push_back(t->failureText.c_str()); };
    queue.idle();
    EXPECT_TRUE(deletedA);
    EXPECT_TRUE(deletedB);
    EXPECT_EQ(receiver.journal, (Journal{"error 1", "error 2"}));
    EXPECT_EQ(texts, (std::vector<std::string>{"Запрос прерван: x", "Запрос прерван: x"}));
    EXPECT_EQ(receiver.registered(), 0u);
}

TEST_F(CallbackTaskLife, CancelRequestsLeavesFinishedTasksAlone)
{
    RecordingReceiver receiver;
    RequestCallbackTask done(1, 0, &receiver);
    done.asyncSend();
    answer(done, "r");
    receiver.cancelRequests("late");
    EXPECT_EQ(done.state, Request::COMPLETE_RESULT);
    EXPECT_EQ(done.errorText.Length(), 0);
}

// --- attaching and detaching ---

using CallbackTaskLinks = core_test::RequestTaskTest;

TEST_F(CallbackTaskLinks, AttachingTheSameReceiverChangesNothing)
{
    RecordingReceiver receiver;
    RequestCallbackTask task(1, 0, &receiver);
    task.asyncSend();
    task.attachCallback(&receiver);
    EXPECT_EQ(receiver.registered(), 1u);
    EXPECT_EQ(task.callback(), &receiver);
    EXPECT_EQ(task.state, Request::QUEUED) << "not cancelled";
}

TEST_F(CallbackTaskLinks, AttachingMovesTheTaskAndCancelsItWhenInFlight)
{
    struct Row {
        bool inFlight;
        int stateAfter;
    };
    for (Row row : {Row{false, Request::INACTIVE}, Row{true, Request::ERROR_RESULT}}) {
        SCOPED_TRACE(row.inFlight);
        RecordingReceiver first;
        RecordingReceiver second;
        RequestCallbackTask task(1, 0, &first);
        if (row.inFlight)
            task.asyncSend();
        task.attachCallback(&second);
        EXPECT_EQ(first.registered(), 0u);
        EXPECT_TRUE(second.holds(&task));
        EXPECT_EQ(task.callback(), &second);
        EXPECT_EQ(task.state, row.stateAfter);
    }
}

TEST_F(CallbackTaskLinks, AttachingNullOnlyUnlinks)
{
    RecordingReceiver receiver;
    RequestCallbackTask task(1, 0, &receiver);
    task.attachCallback(nullptr);
    EXPECT_EQ(task.callback(), nullptr);
    EXPECT_EQ(receiver.registered(), 0u);
    task.attachCallback(&receiver);
    EXPECT_TRUE(receiver.holds(&task));
}

TEST_F(CallbackTaskLinks, TaskCleanupUnlinksFromTheReceiverAndCancels)
{
    RecordingReceiver receiver;
    RequestCallbackTask task(1, 0, &receiver);
    task.asyncSend();
    task.cleanup();
    EXPECT_EQ(task.callback(), nullptr);
    EXPECT_EQ(receiver.registered(), 0u);
    EXPECT_EQ(task.state, Request::ERROR_RESULT);
    EXPECT_EQ(std::string(task.errorText.c_str()), Cancelled);
}

TEST_F(CallbackTaskLinks, DetachRequestSearchesFromTheEndAndUnlinksThatTask)
{
    RecordingReceiver receiver;
    RequestCallbackTask a(1, 0, &receiver);
    RequestCallbackTask b(1, 0, &receiver);
    RequestCallbackTask c(1, 0, &receiver);
    b.asyncSend();
    receiver.detachRequest(&b);
    ASSERT_EQ(receiver.registered(), 2u);
    EXPECT_EQ(receiver.requestTasks()[0], &a);
    EXPECT_EQ(receiver.requestTasks()[1], &c);
    EXPECT_EQ(b.callback(), nullptr);
    EXPECT_EQ(b.state, Request::ERROR_RESULT);
    EXPECT_EQ(a.callback(), &receiver);
}

TEST_F(CallbackTaskLinks, DetachCallbackLeavesTheReceiversListAlone)
{
    RecordingReceiver receiver;
    RequestCallbackTask task(1, 0, &receiver);
    task.asyncSend();
    task.detachCallback(&receiver);
    EXPECT_EQ(task.callback(), nullptr);
    EXPECT_TRUE(receiver.holds(&task));
    EXPECT_EQ(task.state, Request::ERROR_RESULT) << "cancelled in flight";
    receiver.forget(&task);
}

TEST_F(CallbackTaskLinks, FailedRegistrationLeavesTheTaskWithoutReceiver)
{
    RecordingReceiver receiver;
    RequestCallbackTask task(1, 0, &receiver);
    task.detachCallback(&receiver);
    std::string what = vuro_test::thrownText([&] { task.attachCallback(&receiver); });
    EXPECT_TRUE(isAssertion(what, "!_requestTasks.find(request)")) << what;
    EXPECT_EQ(task.callback(), nullptr);
    receiver.forget(&task);
}

TEST_F(CallbackTaskLinks, BrokenLinksAreAssertions)
{
    RecordingReceiver receiver;
    RecordingReceiver other;
    RequestCallbackTask task(1, 0, &receiver);
    RequestCallbackTask stranger(1, 0, nullptr);
    struct Row {
        const char* name;
        std::function<void()> call;
        const char* expr;
    };
    const Row rows[] = {
        {"register null", [&] { receiver.registerRequest(nullptr); }, "request != nullptr"},
        {"register twice", [&] { receiver.registerRequest(&task); }, "!_requestTasks.find(request)"},
        {"detach null", [&] { receiver.detachRequest(nullptr); }, "request != nullptr"},
        {"detach unknown", [&] { receiver.detachRequest(&stranger); }, "false"},
        {"unlink by another receiver", [&] { task.detachCallback(&other); }, "_callback == callback"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string what = vuro_test::thrownText(row.call);
        EXPECT_TRUE(isAssertion(what, row.expr)) << what;
        EXPECT_EQ(receiver.registered(), 1u);
        EXPECT_EQ(task.callback(), &receiver);
    }
}

// --- the waiter ---

using CallbackTaskWaiter = core_test::RequestTaskTest;

TEST_F(CallbackTaskWaiter, CompletionCopiesTheReply)
{
    RequestCallbackTaskWaiter waiter;
    waiter.status = 2;
    NetTaskQueue queue;
    auto* task = new RequestCallbackTask(1, 0, nullptr);
    task->attachCallback(&waiter);
    queue.add(task);
    answer(*task, B("\x01\x00"));
    queue.idle();
    EXPECT_EQ(waiter.status, 1);
    EXPECT_EQ(core_test::bytesOf(waiter.result), B("\x01\x00"));
    EXPECT_EQ(waiter.errorText.Length(), 0);
    EXPECT_EQ(waiter.requestTasks().count(), 0u);
}

TEST_F(CallbackTaskWaiter, FailureCopiesTheTexts)
{
    RequestCallbackTaskWaiter waiter;
    waiter.status = 2;
    NetTaskQueue queue;
    auto* task = new RequestCallbackTask(1, 0, nullptr);
    task->attachCallback(&waiter);
    queue.add(task);
    fail(*task, "Нет прав", "", "rights");
    queue.idle();
    EXPECT_EQ(waiter.status, 0);
    EXPECT_EQ(std::string(waiter.errorText.c_str()), "Нет прав");
    EXPECT_EQ(std::string(waiter.errorDetail.c_str()), "rights");
    EXPECT_EQ(waiter.result.Size(), 0u);
}

TEST_F(CallbackTaskWaiter, UnlinkWithoutAnOutcomeCountsAsCancelled)
{
    struct Row {
        const char* name;
        std::function<void(RequestCallbackTask*&)> unlink;
    };
    RecordingReceiver other;
    const Row rows[] = {
        {"task deleted", [](RequestCallbackTask*& t) { delete t; t = nullptr; }},
        {"task moved", [&](RequestCallbackTask*& t) { t->attachCallback(&other); }},
        {"task cleaned up", [](RequestCallbackTask*& t) { t->cleanup(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RequestCallbackTaskWaiter waiter;
        waiter.status = 2;
        auto* task = new RequestCallbackTask(1, 0, &waiter);
        row.unlink(task);
        EXPECT_EQ(waiter.status, 0);
        EXPECT_EQ(std::string(waiter.errorText.c_str()), "Запрос отменен");
        EXPECT_EQ(waiter.requestTasks().count(), 0u);
        delete task;
    }
}

TEST_F(CallbackTaskWaiter, UnlinkAfterTheOutcomeKeepsIt)
{
    RequestCallbackTaskWaiter waiter;
    waiter.status = 1;
    auto* task = new RequestCallbackTask(1, 0, &waiter);
    delete task;
    EXPECT_EQ(waiter.status, 1);
    EXPECT_EQ(waiter.errorText.Length(), 0);
}

// --- posting failures ---

using CallbackTaskPost = core_test::RequestTaskTest;

TEST_F(CallbackTaskPost, PostErrorQueuesTheTextsUnlessBothAreEmpty)
{
    struct Row {
        const char* text;
        const char* detail;
        bool shown;
    };
    const Row rows[] = {
        {"", "", false},
        {"Ошибка", "", true},
        {"", "detail only", true},
        {"Ошибка", "detail", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.text) + "|" + row.detail);
        RequestCallbackTask task(nullptr);
        task.failureText = row.text;
        task.failureDetail = row.detail;
        task.postError();
        auto shown = shownByIdle();
        if (row.shown)
            EXPECT_EQ(shown, (std::vector<Dialog>{{row.text, row.detail}}));
        else
            EXPECT_TRUE(shown.empty());
    }
}

TEST_F(CallbackTaskPost, ReceiverPostsTheFailureFromRequestError)
{
    RecordingReceiver receiver;
    receiver.onOutcome = [](RequestCallbackTask* t) { t->postError(); };
    NetTaskQueue queue;
    auto* task = new RequestCallbackTask(1, 0, &receiver);
    queue.add(task);
    fail(*task, "Сбой", "", "где");
    queue.idle();
    EXPECT_EQ(shownByIdle(), (std::vector<Dialog>{{"Сбой", "где"}}));
}

// --- streamed pieces and upload checks ---

using CallbackTaskPieces = core_test::RequestTaskTest;

TEST_F(CallbackTaskPieces, PiecesGoToTheReplyUnlessTheReceiverConsumesThem)
{
    struct Row {
        const char* name;
        bool withReceiver;
        bool consume;
        const char* stored;
    };
    const Row rows[] = {
        {"receiver consumes", true, true, ""},
        {"receiver declines", true, false, "abcdefg"},
        {"no receiver", false, false, "abcdefg"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RecordingReceiver receiver;
        receiver.consumeChunks = row.consume;
        RequestCallbackTask task(1, 0, row.withReceiver ? &receiver : nullptr);
        task.asyncSend();
        sendAndWrite(task);
        char first[] = "abc";
        char second[] = "defg";
        task.processChunck(first, 3);
        task.processChunck(second, 4);
        EXPECT_EQ(core_test::bytesOf(task.resultContent), row.stored);
        EXPECT_EQ(task.receivedBytes, 7);
        EXPECT_EQ(task.state, Request::SENT);
        if (row.withReceiver) {
            EXPECT_EQ(receiver.chunks, "abcdefg");
            EXPECT_EQ(receiver.journal, (Journal{"chunk 3", "chunk 4"}));
        }
    }
}

TEST_F(CallbackTaskPieces, ReceiverFailingOnAPieceCancelsTheRequestAndShowsWhy)
{
    struct Row {
        const char* name;
        std::function<void()> thrower;
        std::string text;
        std::string detailStart; // the detail begins with it
        bool withStack;
    };
    const Row rows[] = {
        {"out of memory", [] { throw std::bad_alloc(); }, OutOfMemory, "", false},
        {"standard exception", [] { throw std::runtime_error("разбор не удался"); }, "разбор не удался", "", false},
        {"detailed exception", [] { throw adt::DetailedException("Плохой кусок", "extra", "detailing"); },
         "Плохой кусок", "extra\nCallstack:", true},
        {"detailed without extra", [] { throw adt::DetailedException("Плохой кусок", nullptr, "detailing"); },
         "Плохой кусок", "Callstack:", true},
        {"own exception", [] { throw adt::Exception("своё"); }, "своё", "Callstack:", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RecordingReceiver receiver;
        receiver.onChunk = row.thrower;
        NetTaskQueue queue;
        auto* task = new RequestCallbackTask(1, 0, &receiver);
        queue.add(task);
        sendAndWrite(*task);
        log.clear();
        char piece[] = "data";
        task->processChunck(piece, 4);

        EXPECT_EQ(task->receivedBytes, 0) << "the piece was not taken";
        EXPECT_EQ(task->resultContent.Size(), 0u);
        EXPECT_EQ(task->state, Request::ERROR_RESULT);
        EXPECT_EQ(std::string(task->errorText.c_str()), "Запрос прерван: " + row.text);
        std::string detailing = task->errorDetailing.c_str();
        EXPECT_EQ(detailing.rfind(row.detailStart, 0), 0u) << detailing;
        EXPECT_EQ(detailing.find("\tat ") != std::string::npos, row.withStack) << detailing;
        EXPECT_TRUE(log.contains(adt::LogError, row.text)) << log.text();
        EXPECT_TRUE(row.detailStart.empty() || log.contains(adt::LogError, row.detailStart)) << log.text();

        receiver.onOutcome = nullptr;
        queue.idle();
        EXPECT_EQ(receiver.journal.back(), "error 0");
        EXPECT_EQ(receiver.failureText, "Запрос прерван: " + row.text);

        auto shown = shownByIdle();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, row.text);
        EXPECT_EQ(shown[0].details, detailing);
    }
}

TEST_F(CallbackTaskPieces, WrittenRequestAsksTheReceiverForItsNextUploads)
{
    RecordingReceiver receiver;
    RequestCallbackTask task(1, 0, &receiver);
    RequestCallbackTask alone(1, 0, nullptr);
    task.asyncSend();
    alone.asyncSend();
    sendAndWrite(task);
    sendAndWrite(alone);
    EXPECT_EQ(receiver.checkedStates, std::vector<int>{Request::SENT});
    EXPECT_TRUE(receiver.journal.empty());
    EXPECT_EQ(alone.state, Request::SENT);
}

// --- server progress records ---

using CallbackTaskProgress = core_test::RequestTaskTest;

TEST_F(CallbackTaskProgress, RecordsGoToTheRequestUnlessTheReceiverConsumesThem)
{
    struct Row {
        const char* name;
        bool withReceiver;
        bool consume;
        int appliedRecords;
    };
    const Row rows[] = {
        {"receiver consumes", true, true, 0},
        {"receiver declines", true, false, 1},
        {"no receiver", false, false, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RecordingReceiver receiver;
        receiver.consumeStates = row.consume;
        RequestCallbackTask task(1, 0, row.withReceiver ? &receiver : nullptr);
        task.asyncSend();
        sendAndWrite(task);
        // item 1: the caption "Load".
        adt::MemoryBuffer record;
        const std::string bytes = B("\x01\x04" "Load");
        record.Assign(bytes.data(), bytes.size());
        task.processServerRequestState(record);

        EXPECT_EQ(task.serverStateNo, row.appliedRecords);
        if (row.appliedRecords) {
            ASSERT_EQ(task.serverStates.Count(), 1);
            EXPECT_STREQ(task.serverStates[0].caption.c_str(), "Load");
        } else {
            EXPECT_EQ(task.serverStates.Count(), 0);
        }
        if (row.withReceiver) {
            EXPECT_EQ(receiver.journal, Journal{"state 6"});
        }
        EXPECT_EQ(task.state, Request::SENT);
    }
}

TEST_F(CallbackTaskProgress, FailuresAreOnlyLoggedAndTheRequestGoesOn)
{
    struct Row {
        const char* name;
        std::function<void()> thrower; // null: the request's own handling fails
        std::string record;
        std::string text;
        std::string detailStart; // "": no detail line
    };
    const Row rows[] = {
        {"out of memory keeps its own text", [] { throw std::bad_alloc(); }, B("\x01\x01" "a"),
         std::bad_alloc().what(), ""},
        {"standard exception", [] { throw std::runtime_error("сбой прогресса"); }, B("\x01\x01" "a"),
         "сбой прогресса", ""},
        {"detailed exception", [] { throw adt::DetailedException("Плохая запись", "extra", "detailing"); },
         B("\x01\x01" "a"), "Плохая запись", "extra\nCallstack:"},
        {"record the request cannot read", nullptr, B("\x04\x02\x01\x00"), "", "Callstack:"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RecordingReceiver receiver;
        receiver.onState = row.thrower;
        NetTaskQueue queue;
        auto* task = new RequestCallbackTask(1, 0, &receiver);
        queue.add(task);
        sendAndWrite(*task);
        log.clear();
        adt::MemoryBuffer record;
        record.Assign(row.record.data(), row.record.size());
        task->processServerRequestState(record);

        EXPECT_EQ(task->state, Request::SENT);
        EXPECT_EQ(task->errorText.Length(), 0);
        size_t errorLines = 0;
        for (const auto& line : log.lines())
            errorLines += line.level == adt::LogError;
        EXPECT_EQ(errorLines, row.detailStart.empty() ? 1u : 2u) << log.text();
        if (!row.text.empty()) {
            EXPECT_TRUE(log.contains(adt::LogError, row.text)) << log.text();
        }
        if (!row.detailStart.empty()) {
            EXPECT_TRUE(log.contains(adt::LogError, row.detailStart)) << log.text();
        }
        EXPECT_TRUE(shownByIdle().empty()) << "nothing is queued for display";

        answer(*task, "done");
        queue.idle();
        EXPECT_EQ(receiver.journal.back(), "complete 0");
    }
}

// --- trace labels ---

TEST(TraceLabel, FirstItemTwoOfANestedStream)
{
    struct Row {
        const char* name;
        std::string stream;
        bool found;
        std::string label;
    };
    const Row rows[] = {
        {"windows-1251 text after other items",
         B("\x01\x03" "abc" "\x02\x05\xcc\xe5\xf2\xea\xe0" "\x02\x01" "z"), true, "Метка"},
        {"utf-8 behind the marker", B("\x02\x05\x07\x0b\xe2\x82\xac"), true, "€"},
        {"empty item", B("\x02\x00"), true, ""},
        {"long form", B("\xff\x02\x02\x00\x00\x00" "ok"), true, "ok"},
        {"no item 2", B("\x01\x01" "a" "\x03\x00"), false, "unchanged"},
        {"empty stream", std::string(), false, "unchanged"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        adt::MemoryTaggedReader reader;
        uint8_t* storage = reader.AllocBuffer(unsigned(row.stream.size()));
        if (!row.stream.empty())
            memcpy(storage, row.stream.data(), row.stream.size());
        adt::LongString label("unchanged");
        EXPECT_EQ(core::getTraceLabel(reader, label), row.found);
        EXPECT_EQ(std::string(label.c_str()), row.label);
    }
}

} // namespace
