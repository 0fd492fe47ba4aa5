#include "thinclient/core/request_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adt/adt_string_buffer.h"
#include "request_fixture.h"

namespace {

using core::Request;
using core::RequestQueue;
using core_test::RequestTest;
using core_test::sendAndWrite;

std::vector<Request*> members(const RequestQueue& queue)
{
    std::vector<Request*> out;
    for (Request* r = queue.list.Head(); r; r = queue.list.Next(r))
        out.push_back(r);
    return out;
}

// Knows when it is deleted.
class TrackedRequest : public Request {
public:
    explicit TrackedRequest(bool* deleted) : _deleted(deleted) {}
    ~TrackedRequest() override { *_deleted = true; }

private:
    bool* _deleted;
};

using Queue = RequestTest;

TEST_F(Queue, AddPutsSynchronousRequestsFirst)
{
    RequestQueue queue;
    Request a, b, sync, c;
    sync.syncMode = 1;
    queue.add(&a);
    queue.add(&b);
    queue.add(&sync);
    queue.add(&c);
    EXPECT_EQ(members(queue), (std::vector<Request*>{&sync, &a, &b, &c}));
    EXPECT_EQ(queue.length, 4);
    EXPECT_EQ(queue.total, 4);
    EXPECT_EQ(queue.getCount(), 4);
    EXPECT_TRUE(queue.hasSyncRequest());
    EXPECT_EQ(queue.getTop(), &sync);
    // Any other syncMode value is normal.
    Request two;
    two.syncMode = 2;
    queue.add(&two);
    EXPECT_EQ(members(queue).back(), &two);
    queue.list.UnlinkAll();
}

TEST_F(Queue, RemoveOnlyWhatIsThere)
{
    RequestQueue queue, other;
    Request a, b, stranger;
    queue.add(&a);
    queue.add(&b);
    other.add(&stranger);
    queue.remove(&stranger);
    EXPECT_EQ(queue.length, 2);
    EXPECT_TRUE(other.contains(&stranger));
    queue.remove(&a);
    queue.remove(&a);
    EXPECT_EQ(members(queue), std::vector<Request*>{&b});
    EXPECT_EQ(queue.length, 1);
    EXPECT_EQ(queue.total, 2);
    EXPECT_TRUE(isAssertion(vuro_test::thrownText([&] { queue.remove(nullptr); }), "item != 0"));
    EXPECT_EQ(queue.length, 1);
    queue.list.UnlinkAll();
    other.list.UnlinkAll();
}

TEST_F(Queue, MoveToKeepsASynchronousRequestFirst)
{
    RequestQueue from, to;
    Request waiting, plain, sync;
    sync.syncMode = 1;
    to.add(&waiting);
    from.add(&plain);
    from.add(&sync);
    from.moveTo(plain, to);
    from.moveTo(sync, to);
    EXPECT_EQ(members(to), (std::vector<Request*>{&sync, &waiting, &plain}));
    EXPECT_TRUE(from.isEmpty());
    EXPECT_EQ(from.length, 0);
    EXPECT_EQ(from.total, 2);
    EXPECT_EQ(to.length, 3);
    EXPECT_EQ(to.total, 3);
    to.list.UnlinkAll();
}

TEST_F(Queue, MoveToLinksARequestFoundElsewhereWithoutTyingTheQueuesTogether)
{
    Request stray, loose;
    core::requests_to_send.add(&stray);
    core::heavy_requests.moveTo(stray, core::requests_to_recive);
    core::heavy_requests.moveTo(loose, core::requests_to_recive);
    EXPECT_TRUE(core::requests_to_send.isEmpty());
    EXPECT_EQ(core::requests_to_send.length, 0);
    EXPECT_EQ(members(core::requests_to_recive), (std::vector<Request*>{&stray, &loose}));
    EXPECT_EQ(core::requests_to_recive.length, 2);
    EXPECT_EQ(core::requests_to_recive.total, 2);
    EXPECT_EQ(core::heavy_requests.length, 0);
}

TEST_F(Queue, MoveAllToAppendsInOrderAndCarriesTheLength)
{
    Request h1, h2, s1;
    core::requests_to_send.add(&s1);
    core::heavy_requests.add(&h1);
    core::heavy_requests.add(&h2);
    core::heavy_requests.moveAllTo(core::requests_to_send);
    EXPECT_EQ(members(core::requests_to_send), (std::vector<Request*>{&s1, &h1, &h2}));
    EXPECT_TRUE(core::heavy_requests.isEmpty());
    EXPECT_EQ(core::requests_to_send.length, 3);
    EXPECT_EQ(core::heavy_requests.length, 0);
    // Requests ever added are not counted again.
    EXPECT_EQ(core::requests_to_send.total, 1);
    EXPECT_EQ(core::heavy_requests.total, 2);
    core::heavy_requests.moveAllTo(core::requests_to_send);
    EXPECT_EQ(core::requests_to_send.length, 3);
}

TEST_F(Queue, SmallQueries)
{
    RequestQueue queue;
    EXPECT_TRUE(queue.isEmpty());
    EXPECT_FALSE(queue.isValid());
    EXPECT_FALSE(static_cast<bool>(queue));
    EXPECT_FALSE(queue.wait(100));
    EXPECT_EQ(queue.getTop(), nullptr);
    EXPECT_FALSE(queue.hasSyncRequest());
    EXPECT_EQ(queue.getCount(), 0);
    Request a, b;
    EXPECT_FALSE(queue.contains(&a));
    EXPECT_FALSE(queue.contains(nullptr));
    queue.add(&a);
    queue.add(&b);
    queue.wait();
    EXPECT_TRUE(queue.wait(0));
    EXPECT_TRUE(static_cast<bool>(queue));
    EXPECT_TRUE(queue.contains(&a));
    EXPECT_TRUE(queue.contains(&b));
    EXPECT_FALSE(queue.hasSyncRequest());
    queue.considerRequest();
    EXPECT_EQ(queue.total, 3);
    EXPECT_EQ(queue.length, 2);
    queue.list.UnlinkAll();
}

TEST_F(Queue, GetFindsTheCurrentWireId)
{
    Request a, b, c;
    for (Request* r : {&a, &b, &c}) {
        r->asyncSend();
        sendAndWrite(*r, r->serialNo + 100);
    }
    EXPECT_EQ(core::requests_to_recive.get(102), &b);
    EXPECT_EQ(core::requests_to_recive.get(999), nullptr);
    EXPECT_TRUE(isAssertion(vuro_test::thrownText([] { core::requests_to_recive.get(0); }), "request_id!=0"));

    // The link breaks: the requests go back to the send queue, and a is sent
    // again under a new id, after which its old id finds nothing.
    core::requests_to_send.reSend(core::requests_to_recive, 600000);
    ASSERT_EQ(core::requests_to_send.getTop(), &a);
    a.changeState(Request::SENDING);
    a.query.requestId = core::GenerateRequestID();
    a.changeState(Request::SENT);
    EXPECT_EQ(core::requests_to_recive.get(101), nullptr);
    EXPECT_EQ(core::requests_to_recive.get(a.query.requestId), &a);
    EXPECT_EQ(core::requests_to_send.get(102), &b);
}

TEST_F(Queue, DebugInfoOneRequestALine)
{
    RequestQueue queue;
    adt::StringBuffer empty;
    queue.getDebugInfo(empty);
    EXPECT_STREQ(empty.c_str(), "");
    Request a, b;
    a.query.requestCode = 1;
    b.query.requestCode = 2;
    queue.add(&a);
    queue.add(&b);
    adt::StringBuffer out;
    queue.getDebugInfo(out);
    EXPECT_STREQ(out.c_str(), "id: 1 rq: 1 state:0 canceled:0 error:(,,)\nid: 2 rq: 2 state:0 canceled:0 error:(,,)");
    queue.list.UnlinkAll();
}

TEST_F(Queue, FreeAllOnlyWhenUnlockedAndUnreferenced)
{
    bool deletedA = false, deletedB = false;
    auto* a = new TrackedRequest(&deletedA);
    auto* b = new TrackedRequest(&deletedB);
    a->keepInProcessed = b->keepInProcessed = true;
    a->receivedSend(nullptr, 0);
    b->receivedSend(nullptr, 0);
    ASSERT_EQ(core::processed_requests.length, 2);

    {
        core::RequestQueueLock lock(core::processed_requests);
        core::RequestQueueLock nested(core::processed_requests);
        EXPECT_EQ(core::processed_requests.lockCount, 2);
        EXPECT_FALSE(core::processed_requests.canSafeFree());
        core::processed_requests.freeAll();
        EXPECT_FALSE(deletedA);
    }
    EXPECT_EQ(core::processed_requests.lockCount, 0);

    b->AddRef();
    EXPECT_FALSE(core::processed_requests.canSafeFree());
    core::processed_requests.freeAll();
    EXPECT_FALSE(deletedA);
    EXPECT_FALSE(deletedB);
    b->Release();

    // freeAll(keep) spares the whole queue while keep is in it.
    core::processed_requests.freeAll(a);
    EXPECT_FALSE(deletedA);
    Request outsider;
    core::processed_requests.freeAll(&outsider);
    EXPECT_TRUE(deletedA);
    EXPECT_TRUE(deletedB);
    EXPECT_TRUE(core::processed_requests.isEmpty());
    EXPECT_EQ(core::processed_requests.length, 0);
    EXPECT_EQ(core::processed_requests.total, 2);
}

TEST_F(Queue, ActivityCountsTheSendReplyChunkAndCancelQueuesOnly)
{
    EXPECT_FALSE(RequestQueue::hasActivity());
    Request request;
    for (RequestQueue* q : {&core::heavy_requests, &core::processed_requests}) {
        q->add(&request);
        EXPECT_FALSE(RequestQueue::hasActivity());
        q->remove(&request);
    }
    for (RequestQueue* q : {&core::requests_to_send, &core::requests_to_recive}) {
        q->add(&request);
        EXPECT_TRUE(RequestQueue::hasActivity());
        q->remove(&request);
    }
    core::chunks_to_send.add(new core::ChunkedRequestParam(1, "", 0));
    EXPECT_TRUE(RequestQueue::hasActivity());
    core::chunks_to_send.freeAll();
    core::canceled_requests.add(3);
    EXPECT_TRUE(RequestQueue::hasActivity());
    core::canceled_requests.get();
    EXPECT_FALSE(RequestQueue::hasActivity());
}

TEST_F(Queue, LocationOfARequest)
{
    Request request;
    EXPECT_EQ(core::GetRequestLocation(&request), 0);
    const std::pair<RequestQueue*, int> rows[] = {
        {&core::requests_to_send, 1},
        {&core::requests_to_recive, 2},
        {&core::processed_requests, 3},
        {&core::heavy_requests, 0},
    };
    for (const auto& [queue, location] : rows) {
        queue->add(&request);
        EXPECT_EQ(core::GetRequestLocation(&request), location);
        queue->remove(&request);
    }
}

TEST_F(Queue, DestroyingAQueueOnlyUnlinks)
{
    Request a, b;
    {
        RequestQueue queue;
        queue.add(&a);
        queue.add(&b);
    }
    EXPECT_EQ(a.next, nullptr);
    EXPECT_EQ(b.prev, nullptr);
    core::requests_to_send.add(&a);
    EXPECT_EQ(core::requests_to_send.getCount(), 1);
}

using Resend = RequestTest;

TEST_F(Resend, YoungRequestsGoBackToTheFrontInTheirOrder)
{
    clock.setMillis(10'000'000);
    Request a, b, c, newer;
    for (Request* r : {&a, &b, &c}) {
        r->query.requestCode = 17;
        r->asyncSend();
        sendAndWrite(*r, r->serialNo);
    }
    newer.asyncSend();
    clock.advance(5000);
    vuro_test::LogCapture log;
    core::requests_to_send.reSend(core::requests_to_recive, 600000);
    EXPECT_EQ(members(core::requests_to_send), (std::vector<Request*>{&a, &b, &c, &newer}));
    EXPECT_TRUE(core::requests_to_recive.isEmpty());
    EXPECT_EQ(core::requests_to_recive.length, 0);
    EXPECT_EQ(core::requests_to_send.length, 4);
    for (Request* r : {&a, &b, &c}) {
        EXPECT_EQ(r->resendCount, 1);
        EXPECT_EQ(r->state, Request::QUEUED);
    }
    EXPECT_EQ(newer.resendCount, 0);
    EXPECT_TRUE(log.contains(adt::LogDebug, "Resending request(id:2 rq:17)")) << log.text();
}

TEST_F(Resend, APartialReplyIsDroppedBecauseTheServerAnswersAgainFromTheStart)
{
    Request request;
    request.asyncSend();
    sendAndWrite(request, 3);
    request.processChunck(const_cast<char*>("half"), 4);
    request.processResultInfo(const_cast<char*>("i"), 1);
    request.changeState(Request::PARTIAL_RESULT);
    core::requests_to_send.reSend(core::requests_to_recive, 600000);
    EXPECT_TRUE(request.resultContent.IsEmpty());
    EXPECT_TRUE(request.resultInfo.IsEmpty());
    EXPECT_EQ(request.receivedBytes, 0);
    EXPECT_EQ(request.state, Request::QUEUED);
}

TEST_F(Resend, AgeDecidesAcrossTheClockWrap)
{
    struct Row {
        int64_t sentClock;
        int64_t nowClock;
        unsigned maxAge;
        bool fails;
        const char* detailing;
    };
    const int64_t wrap = int64_t(1) << 32;
    const Row rows[] = {
        {1'000'000, 1'000'000, 600000, false, ""},          // sent this very millisecond
        {1'000'000, 1'600'000, 600000, false, ""},          // exactly the limit
        {1'000'000, 1'600'001, 600000, true, "запрос выполнялся: 600001ms"},
        {wrap - 16, wrap + 15, 600000, false, ""},          // 31 ms across the wrap
        {wrap - 16, wrap + 15, 30, true, "запрос выполнялся: 31ms"},
        {wrap - 1, wrap, 0, true, "запрос выполнялся: 1ms"},
        {wrap + 5, wrap + 5, 0, false, ""},
        {wrap - 300'000, wrap + 300'001, 600000, true, "запрос выполнялся: 600001ms"},
    };
    for (const Row& row : rows) {
        core::resetRequestQueues();
        clock.setMillis(row.sentClock);
        Request request;
        request.asyncSend();
        sendAndWrite(request, 8);
        clock.setMillis(row.nowClock);
        core::requests_to_send.reSend(core::requests_to_recive, row.maxAge);
        SCOPED_TRACE(row.detailing);
        if (row.fails) {
            EXPECT_EQ(request.state, Request::ERROR_RESULT);
            EXPECT_EQ(str(request.errorText), "соединение с сервером было разорвано");
            EXPECT_EQ(str(request.errorDetailing), row.detailing);
            EXPECT_EQ(core::GetRequestLocation(&request), 0);
            EXPECT_EQ(request.resendCount, 0);
        } else {
            EXPECT_EQ(request.state, Request::QUEUED);
            EXPECT_EQ(core::GetRequestLocation(&request), 1);
            EXPECT_EQ(request.resendCount, 1);
        }
        core::resetRequestQueues();
    }
}

TEST_F(Resend, OldRequestsFailAndTheYoungKeepTheirOrder)
{
    clock.setMillis(1'000'000);
    Request old1, young1, old2, young2;
    auto send = [](Request& r) {
        r.asyncSend();
        sendAndWrite(r, r.serialNo);
    };
    send(old1);
    clock.setMillis(1'100'000);
    send(young1);
    clock.setMillis(1'000'000);
    send(old2);
    clock.setMillis(1'100'000);
    send(young2);
    clock.setMillis(1'650'000);
    core::requests_to_send.reSend(core::requests_to_recive, 600000);
    EXPECT_EQ(members(core::requests_to_send), (std::vector<Request*>{&young1, &young2}));
    EXPECT_EQ(old1.state, Request::ERROR_RESULT);
    EXPECT_EQ(old2.state, Request::ERROR_RESULT);
    EXPECT_EQ(str(old2.errorDetailing), "запрос выполнялся: 650000ms");
    EXPECT_EQ(core::processed_requests.total, 2);
}

TEST_F(Resend, FrequentlyResentAndUnresendableRequestsAreTakenOut)
{
    struct Row {
        uint32_t code;
        int resendCount;
        bool taken;
    };
    const Row rows[] = {
        {1, 0, false}, {1, 4, false}, {1, 5, true}, {1, 9, true},
        {501, 0, true}, {504, 0, true}, {511, 0, true}, {512, 0, true}, {506, 0, false},
    };
    std::vector<Request> requests(std::size(rows));
    std::vector<Request*> expectedTaken, expectedKept;
    for (size_t i = 0; i < std::size(rows); ++i) {
        requests[i].query.requestCode = rows[i].code;
        requests[i].resendCount = rows[i].resendCount;
        core::requests_to_recive.add(&requests[i]);
        (rows[i].taken ? expectedTaken : expectedKept).push_back(&requests[i]);
    }
    adt::Vector<Request*> taken;
    core::requests_to_recive.getFrequentlyResended(5, taken);
    EXPECT_EQ(std::vector<Request*>(taken.begin(), taken.end()), expectedTaken);
    EXPECT_EQ(members(core::requests_to_recive), expectedKept);
    EXPECT_EQ(core::requests_to_recive.length, static_cast<int>(expectedKept.size()));
    for (Request* r : expectedTaken)
        EXPECT_EQ(core::GetRequestLocation(r), 0);
}

TEST_F(Resend, IncompleteUploadsAreCancelled)
{
    Request uploading, plain, uploading2;
    for (Request* r : {&uploading, &plain, &uploading2}) {
        r->asyncSend();
        sendAndWrite(*r, r->serialNo + 10);
    }
    core::chunks_to_send.add(new core::ChunkedRequestParam(11, "a", 1));
    core::chunks_to_send.add(new core::ChunkedRequestParam(13, "b", 1));
    core::chunks_to_send.add(new core::ChunkedRequestParam(11, "", 0));
    core::chunks_to_send.add(new core::ChunkedRequestParam(99, "z", 1));
    core::requests_to_recive.cancelIncompleteRequests("Разрыв");
    EXPECT_EQ(members(core::requests_to_recive), std::vector<Request*>{&plain});
    EXPECT_EQ(core::requests_to_recive.length, 1);
    EXPECT_EQ(core::chunks_to_send.count, 1);
    for (Request* r : {&uploading, &uploading2}) {
        EXPECT_EQ(r->state, Request::ERROR_RESULT);
        EXPECT_TRUE(r->canceled);
        EXPECT_EQ(str(r->errorText), "Запрос прерван: Разрыв");
    }
    EXPECT_EQ(core::canceled_requests.get(), 11u);
    EXPECT_EQ(core::canceled_requests.get(), 13u);
    EXPECT_EQ(plain.state, Request::SENT);

    Request another;
    another.asyncSend();
    sendAndWrite(another, 50);
    core::chunks_to_send.add(new core::ChunkedRequestParam(50, "c", 1));
    core::requests_to_recive.cancelIncompleteRequests(nullptr);
    EXPECT_EQ(str(another.errorText), "Запрос прерван: Отмена незавершенных запросов");
}

TEST(CanceledQueue, IdsComeOutInOrder)
{
    core::CanceledRequestQueue queue;
    EXPECT_FALSE(queue.isValid());
    EXPECT_EQ(queue.get(), 0u);
    queue.add(7);
    queue.add(0);
    queue.add(9);
    EXPECT_TRUE(static_cast<bool>(queue));
    adt::StringBuffer out;
    queue.getDebugInfo(out);
    EXPECT_STREQ(out.c_str(), "7,0,9");
    EXPECT_EQ(queue.get(), 7u);
    EXPECT_EQ(queue.get(), 0u);
    EXPECT_EQ(queue.get(), 9u);
    EXPECT_FALSE(queue.isValid());
}

TEST(ChunkQueueTest, RemoveDeletesEveryChunkOfTheRequest)
{
    core::ChunkQueue queue;
    EXPECT_FALSE(queue.isValid());
    EXPECT_FALSE(queue.remove(3));
    queue.add(new core::ChunkedRequestParam(3, "abc", 3));
    queue.add(new core::ChunkedRequestParam(4, "d", 1));
    queue.add(new core::ChunkedRequestParam(3, "", 0));
    EXPECT_EQ(queue.count, 3);
    EXPECT_EQ(queue.list.Head()->data.Size(), 3u);
    EXPECT_FALSE(queue.remove(5));
    EXPECT_EQ(queue.count, 3);
    EXPECT_TRUE(queue.remove(3));
    EXPECT_EQ(queue.count, 1);
    EXPECT_EQ(queue.list.Head()->requestId, 4u);
    queue.freeAll();
    EXPECT_EQ(queue.count, 0);
    EXPECT_FALSE(static_cast<bool>(queue));
}

} // namespace
