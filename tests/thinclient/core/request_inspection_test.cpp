// How a request reports to the request inspector over its life.
#include <gtest/gtest.h>

#include <string>

#include "request_fixture.h"
#include "thinclient/core/request_inspector.h"

namespace {

using core::Request;
using core::RequestInspectingItem;
using core_test::RequestTest;
using core_test::sendAndWrite;

std::string bytesOf(const adt::MemoryBuffer& buffer)
{
    return std::string(reinterpret_cast<const char*>(buffer.Data()), buffer.Size());
}

using Inspection = RequestTest;

TEST_F(Inspection, ACompletedRequestPassesThroughTheThreeLists)
{
    auto& inspector = core::requestInspector;
    clock.setMillis(2000);
    Request request;
    request.query.requestCode = 30;
    request.query.nodeId = 77;
    request.note = "Запуск";
    request.traceParams.Assign("tp", 2);
    ASSERT_EQ(inspector.createdCount, 1);
    EXPECT_EQ(inspector.created.Head()->stat.id, 1);
    EXPECT_EQ(inspector.created.Head()->stat.createdAt, 2000u);

    request.asyncSend();
    request.changeState(Request::SENDING);
    EXPECT_EQ(inspector.createdCount, 1);
    request.query.requestId = request.serialNo;
    request.changeState(Request::SENT);
    EXPECT_EQ(inspector.createdCount, 0);
    ASSERT_EQ(inspector.executedCount, 1);
    const RequestInspectingItem* executed = inspector.executed.Head();
    EXPECT_EQ(executed->stat.requestCode, 30);
    EXPECT_EQ(executed->nodeId, 77);
    EXPECT_STREQ(executed->note.c_str(), "Запуск");
    EXPECT_EQ(bytesOf(executed->params), "tp");
    EXPECT_EQ(executed->stat.sendCount, 1);

    request.receivedBytes = 10;
    clock.setMillis(2500);
    request.changeState(Request::COMPLETE_RESULT);
    EXPECT_EQ(inspector.executedCount, 0);
    ASSERT_EQ(inspector.readyCount, 1);
    const RequestInspectingItem* ready = inspector.ready.Head();
    EXPECT_EQ(ready->stat.id, 1);
    EXPECT_EQ(ready->stat.lastChangeAt, 2500u);
    EXPECT_EQ(ready->stat.receivedBytes, 10u);
    EXPECT_FALSE(ready->stat.failed);
    EXPECT_STREQ(ready->error.c_str(), "");
    EXPECT_STREQ(ready->note.c_str(), "Запуск");
}

TEST_F(Inspection, AFailedRequestReportsItsErrorTextsJoined)
{
    struct Row {
        const char* extra;
        const char* detailing;
        const char* error;
    };
    const Row rows[] = {
        {nullptr, nullptr, "Запрос прерван: r"},
        {"e", nullptr, "Запрос прерван: r\r\ne"},
        {nullptr, "d", "Запрос прерван: r\r\nd"},
        {"e", "d", "Запрос прерван: r\r\ne\r\nd"},
    };
    for (const Row& row : rows) {
        core::requestInspector.resetForTests();
        Request request;
        request.asyncSend();
        sendAndWrite(request, 5);
        request.cancel("r", row.extra, row.detailing);
        ASSERT_EQ(core::requestInspector.readyCount, 1);
        const RequestInspectingItem* ready = core::requestInspector.ready.Head();
        EXPECT_TRUE(ready->stat.failed);
        EXPECT_EQ(std::string(ready->error.c_str()), row.error);
        EXPECT_EQ(core::requestInspector.executedCount, 0);
    }
}

TEST_F(Inspection, ALocalReplyIsForgotten)
{
    Request request;
    ASSERT_EQ(core::requestInspector.createdCount, 1);
    request.receivedSend(const_cast<char*>("x"), 1);
    EXPECT_EQ(core::requestInspector.createdCount, 0);
    EXPECT_EQ(core::requestInspector.readyCount, 0);
}

TEST_F(Inspection, AnUnfinishedRequestReportsItsRemoval)
{
    {
        Request request;
        request.query.nodeId = 5;
        request.asyncSend();
        sendAndWrite(request, 1);
        ASSERT_EQ(core::requestInspector.executedCount, 1);
    }
    EXPECT_EQ(core::requestInspector.executedCount, 0);
    ASSERT_EQ(core::requestInspector.readyCount, 1);
    EXPECT_EQ(core::requestInspector.ready.Head()->nodeId, 5);

    // A finished one was reported when it finished, and only then.
    {
        Request request;
        request.asyncSend();
        request.changeState(Request::COMPLETE_RESULT);
        EXPECT_EQ(core::requestInspector.readyCount, 2);
    }
    EXPECT_EQ(core::requestInspector.readyCount, 2);
    EXPECT_EQ(core::requestInspector.createdCount, 0);
}

TEST_F(Inspection, ARequestRefusedForWantOfAConnectionIsNotTraced)
{
    core::is_connection_possible = false;
    {
        Request request;
        request.asyncSend();
        EXPECT_EQ(request.state, Request::ERROR_RESULT);
        EXPECT_EQ(core::requestInspector.readyCount, 0);
        EXPECT_EQ(core::requestInspector.createdCount, 1);
    }
    // It never went through the finishing steps: its removal reports it, so
    // that its entry does not stay among the unfinished ones.
    EXPECT_EQ(core::requestInspector.createdCount, 0);
    ASSERT_EQ(core::requestInspector.readyCount, 1);
    EXPECT_TRUE(core::requestInspector.ready.Head()->stat.failed);
}

} // namespace
