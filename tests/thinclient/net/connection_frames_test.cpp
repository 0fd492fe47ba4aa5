// The request and reply frames of a logged-in connection, byte for byte: the
// connection talks over one end of a socket pair, the test plays the server on
// the other with frames written out by hand.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "adt/adt_buffer.h"
#include "adt/adt_tagged_reader.h"
#include "net_test_support.h"
#include "thinclient/core/assync_request.h"
#include "thinclient/core/chunk_fakes.h"
#include "thinclient/core/async_error_list.h"
#include "thinclient/core/chunk_queue.h"
#include "thinclient/core/connection_services.h"
#include "thinclient/core/mtd_node_content_cache.h"
#include "thinclient/core/request_task_catalogue.h"
#include "thinclient/core/request_id.h"
#include "thinclient/core/record_storage_services.h"
#include "thinclient/core/request_queue.h"
#include "thinclient/core/shell_services.h"

namespace net_test {
namespace {

struct Item {
    uint8_t tag;
    std::string payload;
};

// Splits bytes into tagged items, as the format lays them out.
std::vector<Item> items(const std::string& bytes)
{
    std::vector<Item> out;
    size_t i = 0;
    while (i < bytes.size()) {
        uint8_t first = uint8_t(bytes[i]);
        uint8_t tag;
        uint32_t size;
        if (first == 0xFF) {
            tag = uint8_t(bytes[i + 1]);
            std::memcpy(&size, bytes.data() + i + 2, 4);
            i += 6;
        } else {
            tag = first;
            size = uint8_t(bytes[i + 1]);
            i += 2;
        }
        out.push_back({tag, bytes.substr(i, size)});
        i += size;
    }
    return out;
}

std::string requestHeader(uint32_t id, uint32_t code, double nodeId, int32_t s = 0)
{
    return u32le(id) + u32le(code) + f64le(nodeId) + u32le(uint32_t(s));
}

std::string inflate(const std::string& data)
{
    std::string out(1 << 16, '\0');
    uLongf size = out.size();
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                         reinterpret_cast<const Bytef*>(data.data()), data.size()),
              Z_OK);
    out.resize(size);
    return out;
}

std::string deflate(const std::string& data)
{
    std::string out(compressBound(data.size()), '\0');
    uLongf size = out.size();
    EXPECT_EQ(compress(reinterpret_cast<Bytef*>(out.data()), &size,
                       reinterpret_cast<const Bytef*>(data.data()), data.size()),
              Z_OK);
    out.resize(size);
    return out;
}

std::string contentOf(const core::Request& request)
{
    return std::string(reinterpret_cast<const char*>(request.resultContent.Data()), request.resultContent.Size());
}

class ConnectionFrames : public PeerConnectionFixture {
protected:
    void SetUp() override
    {
        PeerConnectionFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(attachToSocketPair());
        connection()._stream.readTimeout = 0xFFFFFFFFu;
        // Frames go out on the connection's step, not at once from the queue.
        core::netActivityCmdOption = 0;
    }

    std::string clientSent()
    {
        std::string out;
        char buf[65536];
        for (;;) {
            ssize_t n = ::recv(peer, buf, sizeof buf, MSG_DONTWAIT);
            if (n <= 0)
                break;
            out.append(buf, size_t(n));
        }
        return out;
    }

    std::unique_ptr<core::AutoRequest> sent(uint32_t code, double nodeId = 0, const std::string& body = {})
    {
        auto request = makeRequest(code, nodeId, body);
        request->asyncSend();
        frame();
        return request;
    }
};

TEST_F(ConnectionFrames, RequestGoesOutAsHeaderAndBodyUnderItsSerialNumber)
{
    auto request = makeRequest(1, 100, "AB");
    request->asyncSend();
    EXPECT_EQ(request->state, core::Request::QUEUED);
    frame();
    uint32_t id = request->serialNo;
    EXPECT_EQ(request->query.requestId, id);
    EXPECT_EQ(request->state, core::Request::SENT);
    EXPECT_TRUE(core::requests_to_recive.contains(request.get()));
    std::string expected = hex("01 14") + requestHeader(id, 1, 100) + hex("03 02 41 42");
    std::string bytes = clientSent();
    EXPECT_EQ(toHex(bytes), toHex(expected));
    EXPECT_EQ(trafficOut, bytes.size());
    EXPECT_EQ(sendedRequestCount, 1u);
}

TEST_F(ConnectionFrames, ExtraBlockGoesFirstUnderItsOwnHeader)
{
    auto request = makeRequest(17, 5);
    const char extra[] = "xyz";
    request->query.extra = extra;
    request->query.extraSize = 3;
    request->query.s = -1;
    request->asyncSend();
    frame();
    std::string header = requestHeader(request->serialNo, 17, 5, -1);
    EXPECT_EQ(toHex(clientSent()), toHex(hex("7B 14") + header + hex("7A 03 78 79 7A 01 14") + header + hex("03 00")));
}

TEST_F(ConnectionFrames, SixteenGoInOneBatchAndTheWindowHoldsTheRestUntilRepliesCome)
{
    std::vector<std::unique_ptr<core::AutoRequest>> requests;
    for (int i = 0; i < 20; ++i) {
        requests.push_back(makeRequest(10, 200 + i));
        requests.back()->asyncSend();
    }
    frame();
    std::vector<Item> out = items(clientSent());
    ASSERT_EQ(out.size(), 32u);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(out[2 * i].tag, 1);
        EXPECT_EQ(out[2 * i].payload, requestHeader(requests[i]->serialNo, 10, 200 + i)) << i;
        EXPECT_EQ(requests[i]->state, core::Request::SENT);
    }
    for (int i = 16; i < 20; ++i)
        EXPECT_EQ(requests[i]->state, core::Request::QUEUED);

    // Sixteen replies outstanding: the asynchronous ones wait.
    frame();
    EXPECT_EQ(clientSent(), "");
    EXPECT_EQ(connection()._sendingTask.operation(), uint32_t(OP_IDLE));

    // Replies bring the outstanding ones below eight: the four go out.
    std::string replies;
    for (int i = 0; i < 9; ++i)
        replies += item(4, resultHeader(requests[i]->serialNo, 10, 1));
    serverSends(replies);
    frame();
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(requests[i]->state, core::Request::COMPLETE_RESULT);
    out = items(clientSent());
    ASSERT_EQ(out.size(), 8u);
    for (int i = 16; i < 20; ++i)
        EXPECT_EQ(requests[i]->state, core::Request::SENT);
}

TEST_F(ConnectionFrames, SynchronousRequestIsSentWhileTheWindowIsFull)
{
    std::vector<std::unique_ptr<core::AutoRequest>> requests;
    for (int i = 0; i < 10; ++i) {
        requests.push_back(makeRequest(10, 300 + i));
        requests.back()->asyncSend();
        if (i == 7)
            frame();
    }
    clientSent();
    EXPECT_EQ(requests[8]->state, core::Request::QUEUED);
    frame();
    EXPECT_EQ(clientSent(), "");

    auto sync = makeRequest(1, 7);
    sync->syncMode = 1;
    sync->asyncSend();
    frame();
    // It goes first, and the batch it opens takes the waiting ones along.
    std::vector<Item> out = items(clientSent());
    ASSERT_EQ(out.size(), 6u);
    EXPECT_EQ(out[0].payload, requestHeader(sync->serialNo, 1, 7));
    EXPECT_EQ(out[2].payload, requestHeader(requests[8]->serialNo, 10, 308));
    EXPECT_EQ(out[4].payload, requestHeader(requests[9]->serialNo, 10, 309));
}

TEST_F(ConnectionFrames, FlushFromTheRequestLayerKeepsTheWindow)
{
    connection().iterate();
    core::netActivityCmdOption = 2;
    std::vector<std::unique_ptr<core::AutoRequest>> requests;
    for (int i = 0; i < 9; ++i) {
        requests.push_back(makeRequest(10, i + 1));
        requests.back()->asyncSend();
    }
    // Sent one by one as they were queued, until eight await their replies.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(requests[i]->state, core::Request::SENT) << i;
    EXPECT_EQ(requests[8]->state, core::Request::QUEUED);
    EXPECT_TRUE(log.contains(adt::LogInfo, "Delayed send 1 request(s). Waiting 8 requests"));
    EXPECT_EQ(items(clientSent()).size(), 16u);
}

struct CompressionCase {
    const char* name;
    bool serverAccepts;
    std::string body;
    uint8_t expectedTag;
};

class ConnectionCompression : public ConnectionFrames, public ::testing::WithParamInterface<CompressionCase> {};

TEST_P(ConnectionCompression, BodyAboveTheThresholdGoesCompressedWhenTheServerTakesIt)
{
    const CompressionCase& c = GetParam();
    connection()._info.serverAcceptsCompression = c.serverAccepts;
    auto request = sent(11, 1, c.body);
    std::vector<Item> out = items(clientSent());
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].tag, c.expectedTag);
    std::string body = out[1].tag == 86 ? inflate(out[1].payload) : out[1].payload;
    EXPECT_EQ(body, c.body);
}

std::string noise(size_t n)
{
    std::string out;
    uint32_t x = 2463534242u;
    for (size_t i = 0; i < n; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        out.push_back(char(x));
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectionCompression,
    ::testing::Values(CompressionCase{"At255Plain", true, std::string(255, 'a'), 3},
                      CompressionCase{"At256Compressed", true, std::string(256, 'a'), 86},
                      CompressionCase{"ServerDoesNotTakeIt", false, std::string(4000, 'a'), 3},
                      CompressionCase{"IncompressibleStaysPlain", true, noise(1000), 3}),
    [](const ::testing::TestParamInfo<CompressionCase>& info) { return std::string(info.param.name); });

TEST_F(ConnectionFrames, ResentRequestCarriesANewIdAndTheLateReplyToTheOldOneIsSkipped)
{
    auto request = sent(1, 100);
    uint32_t oldId = request->serialNo;
    clientSent();
    // What a reconnection does with the awaited requests.
    core::requests_to_send.reSend(core::requests_to_recive, ServerConnection::RESEND_MAX_AGE);
    EXPECT_EQ(request->resendCount, 1);
    frame();
    uint32_t newId = request->query.requestId;
    EXPECT_NE(newId, oldId);
    EXPECT_EQ(toHex(clientSent()), toHex(hex("01 14") + requestHeader(newId, 1, 100) + hex("03 00")));

    serverSends(item(2, resultHeader(oldId, 1, 0)) + item(3, "old") + item(4, resultHeader(oldId, 1, 0)));
    frame();
    EXPECT_EQ(request->state, core::Request::SENT);
    EXPECT_TRUE(log.contains(adt::LogInfo, "result header skiped id: " + std::to_string(oldId) + " rq: 1"));
    EXPECT_TRUE(log.contains(adt::LogInfo, "result skiped id: " + std::to_string(oldId) + " rq: 1"));

    serverSends(item(2, resultHeader(newId, 1, 0)) + item(3, "new") + item(4, resultHeader(newId, 1, 0)));
    frame();
    EXPECT_EQ(request->state, core::Request::COMPLETE_RESULT);
    EXPECT_EQ(contentOf(*request), "new");
}

TEST_F(ConnectionFrames, ReplyDataIsStoredAndTheTimeTraceCompleted)
{
    auto request = sent(10, 100);
    uint32_t id = request->serialNo;
    std::string data = noise(3000);
    serverSends(item(2, resultHeader(id, 10, 0)) + item(3, data) +
                item(4, resultHeader(id, 10, 0, {100, 0, 130, 0, 190, 0, 0, 7})));
    frame();
    EXPECT_EQ(request->state, core::Request::COMPLETE_RESULT);
    EXPECT_EQ(contentOf(*request), data);
    EXPECT_EQ(request->chunkCount, 1);
    const uint32_t expectedTrace[8] = {100, 0, 130, 0, 190, 30, 60, 7};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(request->serverTimeTrace[i], expectedTrace[i]) << i;
    EXPECT_EQ(std::memcmp(connectionThreadResultHeader, resultHeader(id, 10, 0).data(), 44), 0);
    EXPECT_EQ(trafficIn, 2 + 44 + 6 + data.size() + 2 + 44);
}

TEST_F(ConnectionFrames, ReplyPiecesFlagsAndInformation)
{
    auto request = sent(10, 100);
    uint32_t id = request->serialNo;

    serverSends(item(2, resultHeader(id, 10, 2)) + item(3, "first,"));
    frame();
    EXPECT_EQ(request->state, core::Request::PARTIAL_RESULT);

    serverSends(item(2, resultHeader(id, 10, 4)) + item(86, deflate(std::string(500, 'z'))) + item(79, "info"));
    frame();
    EXPECT_EQ(request->state, core::Request::PARTIAL_RESULT);

    // No data follows this header: an empty piece, the next item is the end.
    serverSends(item(2, resultHeader(id, 10, 1)) + item(4, resultHeader(id, 10, 0)));
    frame();
    EXPECT_EQ(request->state, core::Request::COMPLETE_RESULT);
    EXPECT_EQ(contentOf(*request), "first," + std::string(500, 'z'));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(request->resultInfo.Data()), request->resultInfo.Size()),
              "info");
    EXPECT_EQ(request->chunkCount, 3);
}

TEST_F(ConnectionFrames, DamagedCompressedDataFailsOnlyItsRequest)
{
    auto broken = sent(10, 1);
    auto other = sent(10, 2);
    std::string damaged = deflate(std::string(400, 'q'));
    damaged[5] ^= 0x55;
    damaged[6] ^= 0x55;
    serverSends(item(2, resultHeader(broken->serialNo, 10, 0)) + item(86, damaged) +
                item(4, resultHeader(broken->serialNo, 10, 0)) + item(2, resultHeader(other->serialNo, 10, 0)) +
                item(3, "fine") + item(4, resultHeader(other->serialNo, 10, 0)));
    frame();
    EXPECT_EQ(broken->state, core::Request::ERROR_RESULT);
    EXPECT_EQ(std::string(broken->errorText.c_str()).rfind("Ошибка выполнения запроса: ", 0), 0u)
        << broken->errorText.c_str();
    EXPECT_EQ(other->state, core::Request::COMPLETE_RESULT);
    EXPECT_EQ(contentOf(*other), "fine");
    EXPECT_EQ(connection().getConnectionState(), CS_CONNECTED);
}

TEST_F(ConnectionFrames, ErrorResultFillsTheThreeTexts)
{
    auto request = sent(1, 999);
    uint32_t id = request->serialNo;
    // "Узел не найден" in Windows-1251; the detail as marked UTF-8.
    std::string text = hex("D3 E7 E5 EB 20 ED E5 20 ED E0 E9 E4 E5 ED");
    std::string detail = hex("07 0B") + "Код €";
    serverSends(item(5, resultHeader(id, 1, 0)) + item(19, u32le(1)) + item(3, detail) + item(19, u32le(2)) +
                item(3, "extra") + item(3, text));
    frame();
    EXPECT_EQ(request->state, core::Request::ERROR_RESULT);
    EXPECT_STREQ(request->errorText.c_str(), "Узел не найден");
    EXPECT_STREQ(request->errorDetailing.c_str(), "Код €");
    EXPECT_STREQ(request->errorExtraText.c_str(), "extra");
}

TEST_F(ConnectionFrames, ErrorForAnUnknownIdIsLoggedWithItsTexts)
{
    serverSends(item(5, resultHeader(77, 1, 0)) + item(19, u32le(1)) + item(3, "d") + item(19, u32le(2)) +
                item(3, "x") + item(3, "t"));
    frame();
    EXPECT_TRUE(log.contains(adt::LogError, "error result skipped id: 77 rq: 1 e:(t,d,x)")) << log.text();
    EXPECT_EQ(connection().getConnectionState(), CS_CONNECTED);
}

TEST_F(ConnectionFrames, CollectedErrorListTakesTheTextsUnlessTheRequestIsSilent)
{
    async_error_list.setAcceptAllErrors(true);
    auto listed = sent(1, 1);
    auto silent = sent(1, 2);
    silent->setSilentErrorLog();
    serverSends(item(5, resultHeader(listed->serialNo, 1, 0)) + item(3, "first failure") +
                item(5, resultHeader(silent->serialNo, 1, 0)) + item(3, "second failure"));
    frame();
    EXPECT_EQ(listed->state, core::Request::ERROR_RESULT);
    EXPECT_EQ(silent->state, core::Request::ERROR_RESULT);
    adt::LongString collected;
    async_error_list.pop(collected);
    EXPECT_NE(std::string(collected.c_str()).find("first failure"), std::string::npos);
    EXPECT_EQ(std::string(collected.c_str()).find("second failure"), std::string::npos);
}

TEST_F(ConnectionFrames, UnknownItemsAndKeepAlivesAreSkipped)
{
    auto request = sent(10, 1);
    serverSends(item(99, "whatever") + item(6, "") + item(103, "") + item(2, resultHeader(request->serialNo, 10, 0)) +
                item(3, "ok") + item(120, std::string(300, 'x')) + item(4, resultHeader(request->serialNo, 10, 0)));
    frame();
    EXPECT_EQ(request->state, core::Request::COMPLETE_RESULT);
    EXPECT_EQ(contentOf(*request), "ok");
    EXPECT_TRUE(log.contains(adt::LogInfo, "ReceivingThread::PONG"));
}

TEST_F(ConnectionFrames, ProgressRecordsKeepTheFramesInStep)
{
    auto request = sent(10, 1);
    std::string frames;
    for (int i = 0; i < 200; ++i)
        frames += item(18, resultHeader(i % 2 ? request->serialNo : 9999, 10, 0)) + item(3, item(6, u32le(i)));
    // A malformed record (a 2-byte position) is skipped on its own.
    frames += item(18, resultHeader(request->serialNo, 10, 0)) + item(3, item(6, "xx"));
    frames += item(4, resultHeader(request->serialNo, 10, 0));
    serverSends(frames);
    frame();
    EXPECT_EQ(request->state, core::Request::COMPLETE_RESULT);
    EXPECT_EQ(request->serverStateNo, 101);
    ASSERT_EQ(request->serverStates.Count(), 1);
    EXPECT_EQ(request->serverStates[0].progressPos, 199);
    EXPECT_TRUE(log.contains(adt::LogError, "ReceivingThread: progress record skipped: "));
}

// Each progress record it takes costs two milliseconds of the test's clock.
class SlowProgressRequest : public core::AutoRequest {
public:
    explicit SlowProgressRequest(vuro_test::FakeClock& clock) : _clock(clock) {}
    void processServerRequestState(adt::MemoryBuffer& record) override
    {
        _clock.advance(2);
        core::AutoRequest::processServerRequestState(record);
    }

private:
    vuro_test::FakeClock& _clock;
};

TEST_F(ConnectionFrames, LongRunsOfProgressRecordsGiveWayToTheNextFrame)
{
    SlowProgressRequest request(clock);
    request.query.requestCode = 10;
    request.asyncSend();
    frame();
    std::string frames;
    for (int i = 0; i < 200; ++i)
        frames += item(18, resultHeader(request.serialNo, 10, 0)) + item(3, item(6, u32le(i)));
    frames += item(4, resultHeader(request.serialNo, 10, 0));
    serverSends(frames);
    // The 97th record comes more than 97 ms after the first: the rest waits.
    frame();
    EXPECT_EQ(request.serverStateNo, 97);
    EXPECT_EQ(request.state, core::Request::SENT);
    // A new frame goes on, and gives way once more after another 97.
    frame();
    EXPECT_EQ(request.serverStateNo, 194);
    frame();
    EXPECT_EQ(request.serverStateNo, 200);
    EXPECT_EQ(request.state, core::Request::COMPLETE_RESULT);
}

TEST_F(ConnectionFrames, FailedWriteFailsTheConnection)
{
    // The server takes nothing more, but has not closed its side.
    ::shutdown(peer, SHUT_RD);
    auto request = makeRequest(10, 1, "body");
    request->asyncSend();
    frame();
    EXPECT_EQ(connection().getConnectionState(), CS_ERROR);
    EXPECT_EQ(errorCode(), 1u);
    EXPECT_TRUE(log.contains(adt::LogError, "send"));
}

// An entry of the cache as an answer leaves it: ready, and not due for a check.
void answeredEntry(core::NodeContentCache& cache, double id)
{
    core::GetNodeContentCallbackTask task(&cache, id, core::PlainNodeContent);
    cache.requestComplete(&task);
}

bool isStale(core::NodeContentCache& cache, double id)
{
    const core::NodeContentCache::Item* entry = cache.findItem(id);
    return entry && entry->stale;
}

TEST_F(ConnectionFrames, ChangeNotificationsReachTheCachesAndTheRowListener)
{
    static std::vector<std::string> replicated;
    replicated.clear();
    core::NodeContentCache cache(core::PlainNodeContent, false);
    for (double id : {12345.0, 54321.0, 777.0})
        answeredEntry(cache, id);
    static const core::RecordStorageServices recording{
        .replicate =
            [](double tableId, const dm::RowChangingInfo* records, size_t count) {
                replicated.push_back(std::to_string(tableId) + ":" +
                                     std::string(reinterpret_cast<const char*>(records), count * 32));
            },
    };
    const core::RecordStorageServices* previous = core::installRecordStorageServices(&recording);

    std::string rows = std::string(32, 'a') + std::string(32, 'b');
    std::string good = item(1, f64le(7) + u32le(2)) + item(2, rows) + item(3, f64le(12345)) + item(6, "ignored") +
                       item(77, "unknown");
    std::string malformed = item(1, f64le(8) + u32le(3)) + item(2, rows);
    serverSends(item(58, good) + item(58, malformed) + item(58, item(3, f64le(54321))));
    frame();
    EXPECT_EQ(replicated, std::vector<std::string>{"7.000000:" + rows});
    EXPECT_TRUE(isStale(cache, 12345));
    EXPECT_TRUE(isStale(cache, 54321));
    EXPECT_FALSE(isStale(cache, 777)) << "only the named nodes are marked";
    EXPECT_TRUE(log.contains(adt::LogError, "change notification skipped"));

    serverSends(item(58, item(5, "")));
    frame();
    EXPECT_TRUE(isStale(cache, 777)) << "item 5 marks everything";
    EXPECT_EQ(connection().getConnectionState(), CS_CONNECTED);

    core::installRecordStorageServices(previous);
}

TEST_F(ConnectionFrames, InstantMessagesWaitForTheirReader)
{
    serverSends(item(63, "hello") + item(63, std::string(1000, 'm')));
    frame();
    ImMessage* first = connection().getImMessage();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(first->data.Data()), first->data.Size()), "hello");
    delete first;
    ImMessage* second = connection().getImMessage();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->data.Size(), 1000u);
    delete second;
    EXPECT_EQ(connection().getImMessage(), nullptr);
}

TEST_F(ConnectionFrames, ServerCloseSchedulesAReconnectThatResendsTheAwaited)
{
    auto request = sent(10, 1);
    serverSends(item(16, ""));
    frame();
    EXPECT_EQ(connection().getConnectionState(), CS_RECONNECT);
    EXPECT_TRUE(log.contains(adt::LogInfo, "ServerConnection::cleanupRequests"));
    EXPECT_EQ(request->state, core::Request::SENT);
    EXPECT_TRUE(core::requests_to_recive.contains(request.get()));
}

TEST_F(ConnectionFrames, EndOfStreamClosesTheConnection)
{
    ::shutdown(peer, SHUT_WR);
    frame();
    EXPECT_EQ(connection().getConnectionState(), CS_RECONNECT);
}

TEST_F(ConnectionFrames, KilledSessionNeverReconnects)
{
    serverSends(item(72, ""));
    frame();
    EXPECT_TRUE(connection().isKilledByServer());
    EXPECT_EQ(connection().getConnectionState(), CS_CLOSED);
    frame();
    EXPECT_EQ(connection().getConnectionState(), CS_CLOSED);
    connection().reconnect();
    frame();
    EXPECT_EQ(connection().getConnectionState(), CS_CLOSED);
    EXPECT_TRUE(log.contains(adt::LogInfo, "connectToServer: isKilledByServer"));
}

struct BrokenInputCase {
    const char* name;
    std::string bytes;
};

class ConnectionBrokenInput : public ConnectionFrames, public ::testing::WithParamInterface<BrokenInputCase> {};

// Whatever the server sends, the connection fails as a whole (state 6, code
// 1) and the requests it awaited stay whole, ready to be sent again.
TEST_P(ConnectionBrokenInput, FailsTheConnectionAndKeepsTheAwaitedRequests)
{
    auto request = sent(10, 1);
    uint32_t id = request->serialNo;
    std::string bytes = GetParam().bytes;
    for (size_t at = 0; (at = bytes.find("ID__")) != std::string::npos;)
        bytes.replace(at, 4, u32le(id));
    serverSends(bytes);
    ::shutdown(peer, SHUT_WR);
    frame();
    EXPECT_EQ(connection().getConnectionState(), CS_ERROR);
    adt::LongString text, detail;
    uint32_t code = 0;
    connection().getErrorMessage(text, detail, code);
    EXPECT_EQ(code, 1u);
    EXPECT_NE(text.Length(), 0);
    EXPECT_EQ(request->state, core::Request::SENT);
    EXPECT_EQ(request->resultContent.Size(), 0u);
    EXPECT_TRUE(core::requests_to_recive.contains(request.get()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectionBrokenInput,
    ::testing::Values(
        BrokenInputCase{"TruncatedHeader", hex("02 2C") + "ID__" + std::string(10, '\0')},
        BrokenInputCase{"ShortResultHeader", item(2, "ID__" + std::string(36, '\0'))},
        BrokenInputCase{"LongResultEnd", item(4, "ID__" + std::string(44, '\0'))},
        BrokenInputCase{"DataItemMissing", item(2, "ID__" + std::string(40, '\0')) + item(4, "ID__" + std::string(40, '\0'))},
        BrokenInputCase{"TruncatedData", item(2, "ID__" + std::string(40, '\0')) + hex("FF 03 00 10 00 00") + "abc"},
        BrokenInputCase{"TruncatedLongHeader", hex("FF 03 00")}),
    [](const ::testing::TestParamInfo<BrokenInputCase>& info) { return std::string(info.param.name); });

TEST_F(ConnectionFrames, BrokenInputWithAMessageWindowReconnectsAndKeepsTheRequest)
{
    core::Request::setMessageWindow(&notifyWindow);
    auto request = sent(10, 1);
    serverSends(item(4, std::string(3, '\0')));
    frame();
    EXPECT_EQ(connection().getConnectionState(), CS_RECONNECT);
    EXPECT_EQ(request->state, core::Request::SENT);
    EXPECT_TRUE(core::requests_to_recive.contains(request.get()));
}

TEST_F(ConnectionFrames, PingWhileRepliesAreAwaitedAndAfterLongSilence)
{
    frame();
    clock.advance(30000);
    frame();
    EXPECT_EQ(clientSent(), "");

    auto request = sent(10, 1);
    clientSent();
    clock.advance(30000);
    frame();
    EXPECT_EQ(toHex(clientSent()), "06 00");
    EXPECT_TRUE(log.contains(adt::LogInfo, "SendingThread::PING"));

    serverSends(item(4, resultHeader(request->serialNo, 10, 0)));
    frame();
    clock.advance(600000);
    frame();
    EXPECT_EQ(toHex(clientSent()), "06 00");

    connection().validateNeed();
    frame();
    EXPECT_EQ(toHex(clientSent()), "06 00");
}

TEST_F(ConnectionFrames, CancelsGoOutOneAStep)
{
    core::canceled_requests.add(42);
    core::canceled_requests.add(0x01020304);
    frame();
    EXPECT_EQ(toHex(clientSent()), "0f 04 2a 00 00 00");
    EXPECT_TRUE(log.contains(adt::LogWarning, "Request canceled [42]"));
    frame();
    EXPECT_EQ(toHex(clientSent()), "0f 04 04 03 02 01");
}

TEST_F(ConnectionFrames, UploadChunksThenTheirEnd)
{
    core::chunks_to_send.add(new core::ChunkedRequestParam(5, "xyz", 3));
    core::chunks_to_send.add(new core::ChunkedRequestParam(5, nullptr, 0));
    frame();
    EXPECT_EQ(toHex(clientSent()), "58 04 05 00 00 00 03 03 78 79 7a");
    EXPECT_EQ(core::chunks_to_send.count, 1);
    frame();
    EXPECT_EQ(toHex(clientSent()), "58 04 05 00 00 00 59 00");
    EXPECT_FALSE(core::chunks_to_send.isValid());
}

// An upload fed by a container: one piece a step behind the request, the
// container asked one piece ahead, the end marker last; a piece above 240
// bytes takes the long item form.
TEST_F(ConnectionFrames, ContainerUploadGoesOutOnePieceAStep)
{
    core::requestIdGenerator = 0x0A0B0C0C;
    core_test::ScriptedContainer::live = 0;
    core::AssyncRequest request;
    request.query.requestCode = 67;
    request.pendingContainer = core_test::container({core_test::piece("ab"), core_test::piece(std::string(241, 'z'))});
    request.asyncSend();
    frame();
    ASSERT_EQ(request.query.requestId, 0x0A0B0C0Du);
    ASSERT_EQ(request.state, core::Request::SENT);
    EXPECT_EQ(toHex(clientSent()), toHex(hex("01 14") + requestHeader(0x0A0B0C0D, 67, 0) + hex("03 00")));
    EXPECT_EQ(core::chunks_to_send.count, 1);
    frame();
    EXPECT_EQ(toHex(clientSent()), "58 04 0d 0c 0b 0a 03 02 61 62");
    frame();
    EXPECT_EQ(toHex(clientSent()), toHex(hex("58 04 0d 0c 0b 0a ff 03 f1 00 00 00") + std::string(241, 'z')));
    frame();
    EXPECT_EQ(toHex(clientSent()), "58 04 0d 0c 0b 0a 59 00");
    frame();
    EXPECT_EQ(clientSent(), "");
    EXPECT_FALSE(core::chunks_to_send.isValid());
    EXPECT_EQ(core_test::ScriptedContainer::live, 0);
    EXPECT_EQ(request.state, core::Request::SENT);
}

TEST_F(ConnectionFrames, UploadsOfTwoRequestsTakeTurnsOnTheWire)
{
    core::requestIdGenerator = 0x20;
    core::AssyncRequest a, b;
    a.pendingContainer = core_test::container({core_test::piece("a1"), core_test::piece("a2")});
    b.pendingContainer = core_test::container({core_test::piece("b1")});
    a.asyncSend();
    b.asyncSend();
    frame();
    ASSERT_EQ(a.query.requestId, 0x21u);
    ASSERT_EQ(b.query.requestId, 0x22u);
    clientSent();
    const char* const steps[] = {
        "58 04 21 00 00 00 03 02 61 31", "58 04 22 00 00 00 03 02 62 31", "58 04 21 00 00 00 03 02 61 32",
        "58 04 22 00 00 00 59 00",       "58 04 21 00 00 00 59 00",
    };
    for (const char* expected : steps) {
        frame();
        EXPECT_EQ(toHex(clientSent()), expected);
    }
    EXPECT_FALSE(core::chunks_to_send.isValid());
}

// The failure shows when the piece before it is taken: that piece never
// goes out, the request fails, and the next step tells the server.
TEST_F(ConnectionFrames, AFailingPieceCancelsTheUploadOnTheWire)
{
    core::requestIdGenerator = 0x30;
    core::AssyncRequest request;
    request.pendingContainer =
        core_test::container({core_test::piece("ok"), core_test::failure("Ошибка чтения файла")});
    request.asyncSend();
    frame();
    ASSERT_EQ(request.query.requestId, 0x31u);
    clientSent();
    frame();
    EXPECT_EQ(clientSent(), "");
    EXPECT_EQ(request.state, core::Request::ERROR_RESULT);
    EXPECT_EQ(std::string(request.errorText.c_str()), "Запрос прерван: Ошибка чтения файла");
    EXPECT_FALSE(core::chunks_to_send.isValid());
    frame();
    EXPECT_EQ(toHex(clientSent()), "0f 04 31 00 00 00");
}

TEST_F(ConnectionFrames, NothingMovesWhileLoggingOut)
{
    auto request = makeRequest(10, 1);
    request->asyncSend();
    connection().setLogouting(true);
    serverSends(item(63, "m"));
    frame();
    EXPECT_EQ(clientSent(), "");
    EXPECT_EQ(request->state, core::Request::QUEUED);
    EXPECT_EQ(connection().getImMessage(), nullptr);
}

TEST_F(ConnectionFrames, CleanupFailsTheRequestsThatMayNotBeSentAgain)
{
    connection()._info.currentServer = "srv:5001";
    auto often = sent(10, 1);
    auto once = sent(10, 2);
    auto notResendable = sent(501, 3);
    often->resendCount = 5;
    connection().cleanupRequests();
    EXPECT_EQ(often->state, core::Request::ERROR_RESULT);
    EXPECT_STREQ(often->errorText.c_str(), "Невозможно установить соединение с сервером srv:5001");
    EXPECT_EQ(notResendable->state, core::Request::ERROR_RESULT);
    EXPECT_STREQ(notResendable->errorText.c_str(), "Разрыв соединение с сервером srv:5001");
    EXPECT_EQ(once->state, core::Request::SENT);
    EXPECT_TRUE(core::requests_to_recive.contains(once.get()));
}

struct ReadErrorCase {
    const char* name;
    std::string bytes;
    const char* text;
    const char* detail;
    const char* extra;
    const char* warning;
    uint8_t nextTag;
};

class ReadError : public ::testing::TestWithParam<ReadErrorCase> {};

TEST_P(ReadError, ReadsKindsAndTextsUntilThePlainText)
{
    const ReadErrorCase& c = GetParam();
    vuro_test::LogCapture log;
    adt::TaggedBufferReader reader(c.bytes.data(), c.bytes.size());
    adt::LongString text, detail, extra;
    readError(reader, text, detail, extra);
    EXPECT_STREQ(text.c_str(), c.text);
    EXPECT_STREQ(detail.c_str(), c.detail);
    EXPECT_STREQ(extra.c_str(), c.extra);
    if (*c.warning) {
        EXPECT_TRUE(log.contains(adt::LogWarning, c.warning)) << log.text();
    } else {
        EXPECT_EQ(log.count(), 0u) << log.text();
    }
    EXPECT_EQ(reader.NextTag(), c.nextTag);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadError,
    ::testing::Values(
        ReadErrorCase{"TextAlone", item(3, "t") + item(4, "next"), "t", "", "", "", 4},
        ReadErrorCase{"AllThreeKinds",
                      item(19, u32le(2)) + item(3, "x") + item(19, u32le(1)) + item(3, "d") + item(19, u32le(0)) +
                          item(3, "k") + item(3, "t"),
                      "t", "d", "x", "", 0},
        ReadErrorCase{"OtherItemEndsAndStays", item(19, u32le(1)) + item(3, "d") + item(2, "hdr"), "", "d", "",
                      "tagContent or tagContentType required, but tag 2 received", 2},
        ReadErrorCase{"UnknownKindEnds", item(19, u32le(5)) + item(3, "?"), "", "", "",
                      "tagContent or tagContentType required, but tag 19 received", 3},
        ReadErrorCase{"KindWithoutText", item(19, u32le(1)) + item(6, ""), "", "", "",
                      "tagContent or tagContentType required, but tag 6 received", 6},
        ReadErrorCase{"EndOfStream", item(19, u32le(1)), "", "", "", "", 0}),
    [](const ::testing::TestParamInfo<ReadErrorCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace net_test
