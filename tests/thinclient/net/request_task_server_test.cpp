// Request tasks end to end: handed to the connection, sent to the test
// application server over real TCP, and reported to their receivers on a
// later frame.
#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "adt/adt_tagged_reader.h"
#include "common/session_data.h"
#include "net_test_support.h"
#include "thinclient/core/request_task.h"
#include "thinclient/core/request_task_catalogue.h"
#include "thinclient/core/core_intf.h"
#include "thinclient/core/mtd_node_user_tasks.h"
#include "thinclient/net/login_handshake.h"

namespace net_test {
namespace {

using core::RequestCallbackTask;
using testserver_test::ServerProcess;

std::string demo(const std::string& path)
{
    return testserver_test::demoFixtures() + "/" + path;
}

std::string bytesOf(const adt::MemoryBuffer& buffer)
{
    return std::string(reinterpret_cast<const char*>(buffer.Data()), buffer.Size());
}

uint32_t adler32Of(const std::string& bytes)
{
    uLong sum = adler32(0L, Z_NULL, 0);
    return uint32_t(adler32(sum, reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size())));
}

// Keeps what each outcome brought, by task kind.
class Receiver : public core::RequestCallback {
public:
    struct Outcome {
        bool complete = false;
        std::string reply;
        std::string text;
        std::string detail;
        int64_t receivedBytes = 0;
        int32_t serverStateNo = 0;
    };

    void requestComplete(RequestCallbackTask* task) override
    {
        Outcome& o = outcomes[task->taskKind];
        o.complete = true;
        o.reply = bytesOf(task->resultContent);
        o.receivedBytes = task->receivedBytes;
        o.serverStateNo = task->serverStateNo;
        ++finished;
        RequestCallback::requestComplete(task);
    }
    void requestError(RequestCallbackTask* task) override
    {
        Outcome& o = outcomes[task->taskKind];
        o.text = task->failureText.c_str();
        o.detail = task->failureDetail.c_str();
        ++finished;
        RequestCallback::requestError(task);
    }
    bool requestChunk(RequestCallbackTask*, const void* data, int length) override
    {
        if (!takePieces)
            return false;
        pieces.emplace_back(static_cast<const char*>(data), size_t(length));
        return true;
    }
    bool requestState(RequestCallbackTask*, adt::MemoryBuffer&) override
    {
        ++progressRecords;
        return takeProgress;
    }

    std::map<int, Outcome> outcomes;
    int finished = 0;
    bool takePieces = false;
    bool takeProgress = false;
    std::vector<std::string> pieces;
    int progressRecords = 0;
};

// Sets a flag when the queue deletes it.
class TrackedTask : public core::GetNodeContentCallbackTask {
public:
    TrackedTask(core::RequestCallback* r, double node, bool* deleted)
        : GetNodeContentCallbackTask(r, node, core::PlainNodeContent), _deleted(deleted)
    {
    }
    ~TrackedTask() override { *_deleted = true; }

private:
    bool* _deleted;
};

// Item 2 of an if-modified reply, when present.
bool newContentOf(const std::string& reply, std::string& content)
{
    adt::TaggedBufferReader reader(reply.data(), reply.size());
    for (adt::Tag tag = reader.NextTag(); tag != 0; tag = reader.NextTag()) {
        if (tag == 2) {
            adt::MemoryBuffer bytes;
            reader.Get(bytes);
            content = bytesOf(bytes);
            return true;
        }
    }
    return false;
}

class RequestTaskServerTest : public ConnectionFixture {
protected:
    void add(RequestCallbackTask* task, int kind)
    {
        task->taskKind = kind;
        connection().addNetTask(task);
    }

    bool finish(Receiver& receiver, int count) { return pump([&] { return receiver.finished >= count; }); }
};

TEST_F(RequestTaskServerTest, NodeContentTasksBringTheFixtureBytes)
{
    loggedIn();
    Receiver receiver;
    add(new core::GetNodeContentCallbackTask(&receiver, 102, core::PlainNodeContent), 1);
    add(new core::GetNodeContentCallbackTask(&receiver, 101, core::TranslatedNodeContent), 2);
    add(new core::GetUserConfContent(&receiver, 103), 3);
    ASSERT_TRUE(finish(receiver, 3));

    EXPECT_EQ(receiver.outcomes[1].reply, readFile(demo("nodes/102.content")));
    EXPECT_EQ(receiver.outcomes[2].reply, readFile(demo("nodes/101.translated")));
    EXPECT_EQ(receiver.outcomes[3].reply, readFile(demo("nodes/103.content")));
    EXPECT_EQ(receiver.requestTasks().count(), 0u);

    std::vector<std::string> lines = receiveLog(*server);
    EXPECT_TRUE(logHas(lines, "code=10 node=102 s=0"));
    EXPECT_TRUE(logHas(lines, "code=13 node=101 s=0"));
    EXPECT_TRUE(logHas(lines, "code=10 node=103 s=0"));
    EXPECT_TRUE(logHas(lines, "3 body 2 06 00")) << testing::PrintToString(lines);
}

TEST_F(RequestTaskServerTest, RuntimeContentUsesTheCodeOfThisServerVersion)
{
    loggedIn();
    // What the login leaves for a server of version 5.2 build 3034, the
    // stand-in's own.
    agentServerVersionNumber = agentVersionNumber(5, 2, 3034);
    Receiver receiver;
    add(new core::GetNodeContentCallbackTask(&receiver, 102, core::RuntimeNodeContent), 1);
    ASSERT_TRUE(finish(receiver, 1));
    EXPECT_TRUE(receiver.outcomes[1].complete);
    EXPECT_EQ(receiver.outcomes[1].reply, readFile(demo("nodes/102.content")));
    EXPECT_TRUE(logHas(receiveLog(*server), "code=574 node=102 s=0"));
}

TEST_F(RequestTaskServerTest, IfModifiedAnswersWithContentOnlyWhenTheCopyDiffers)
{
    loggedIn();
    const std::string plain = readFile(demo("nodes/102.content"));
    const std::string translated = readFile(demo("nodes/101.translated"));
    Receiver receiver;
    add(new core::GetNodeContentIfModifiesCallbackTask(&receiver, 102, core::PlainNodeContent, adler32Of(plain),
                                                       unsigned(plain.size())),
        1);
    add(new core::GetNodeContentIfModifiesCallbackTask(&receiver, 102, core::PlainNodeContent, adler32Of(plain),
                                                       unsigned(plain.size() - 1)),
        2);
    add(new core::GetNodeContentIfModifiesCallbackTask(&receiver, 101, core::TranslatedNodeContent, 1, 0), 3);
    ASSERT_TRUE(finish(receiver, 3));

    std::string content;
    ASSERT_TRUE(receiver.outcomes[1].complete) << receiver.outcomes[1].text;
    EXPECT_FALSE(newContentOf(receiver.outcomes[1].reply, content));
    ASSERT_TRUE(newContentOf(receiver.outcomes[2].reply, content));
    EXPECT_EQ(content, plain);
    ASSERT_TRUE(newContentOf(receiver.outcomes[3].reply, content));
    EXPECT_EQ(content, translated);
}

TEST_F(RequestTaskServerTest, StoredContentIsResentFromTheTasksCopyAfterADrop)
{
    loggedIn({"drop=1"});
    Receiver receiver;
    {
        auto callerBytes = std::make_unique<std::string>(300, 'q');
        add(new core::SetNodeContentCallbackTask(&receiver, 102, 0x0102030405060708, core::TaggedNodeContentKind,
                                                 callerBytes->data(), unsigned(callerBytes->size())),
            1);
        // The caller's buffer goes before the request is even written.
    }
    ASSERT_TRUE(finish(receiver, 1));
    // The stand-in server stores no contents: the request fails there, after
    // it was sent twice.
    EXPECT_EQ(receiver.outcomes[1].text, "Неизвестный запрос");
    EXPECT_EQ(connection()._loginCount, 2);

    std::vector<std::string> lines = receiveLog(*server);
    int sent = 0;
    for (const std::string& line : lines)
        sent += line.find(" 1 request id=") != std::string::npos && line.find("code=11 node=102 s=-1") != std::string::npos;
    EXPECT_EQ(sent, 2) << testing::PrintToString(lines);
    EXPECT_EQ(countLines(lines, "122 extra 10 01 08 08 07 06 05 04 03 02 01"), 2);
    // Compressed on the wire; the server logs the raw size and its first bytes.
    EXPECT_EQ(countLines(lines, " raw 300 71 71 71 71"), 2);
}

TEST_F(RequestTaskServerTest, ReceiverCanTakeThePiecesOfAReplyItself)
{
    loggedIn({"chunked=700"});
    Receiver receiver;
    receiver.takePieces = true;
    add(new core::GetNodeContentCallbackTask(&receiver, 102, core::PlainNodeContent), 1);
    ASSERT_TRUE(finish(receiver, 1));
    const std::string content = readFile(demo("nodes/102.content"));
    ASSERT_TRUE(receiver.outcomes[1].complete) << receiver.outcomes[1].text;
    EXPECT_EQ(receiver.outcomes[1].reply, "") << "nothing was kept in the request";
    EXPECT_EQ(receiver.outcomes[1].receivedBytes, int64_t(content.size()));
    std::string joined;
    for (const std::string& piece : receiver.pieces)
        joined += piece;
    EXPECT_EQ(joined, content);
    EXPECT_GE(receiver.pieces.size(), 8u);
}

TEST_F(RequestTaskServerTest, ProgressRecordsReachTheReceiverFirst)
{
    loggedIn({"progress=3"});
    Receiver taking;
    Receiver declining;
    taking.takeProgress = true;
    add(new core::GetNodeContentCallbackTask(&taking, 101, core::PlainNodeContent), 1);
    add(new core::GetNodeContentCallbackTask(&declining, 101, core::PlainNodeContent), 1);
    ASSERT_TRUE(pump([&] { return taking.finished == 1 && declining.finished == 1; }));
    for (Receiver* receiver : {&taking, &declining}) {
        EXPECT_TRUE(receiver->outcomes[1].complete) << receiver->outcomes[1].text;
        EXPECT_EQ(receiver->outcomes[1].reply, readFile(demo("nodes/101.content")));
        EXPECT_EQ(receiver->progressRecords, 3);
    }
    EXPECT_EQ(taking.outcomes[1].serverStateNo, 0) << "consumed: the request kept nothing";
    EXPECT_EQ(declining.outcomes[1].serverStateNo, 3);
}

TEST_F(RequestTaskServerTest, ReceiverGoingAwayCancelsAtTheServerAndShowsNothing)
{
    loggedIn({"hold"});
    bool deleted = false;
    auto receiver = std::make_unique<Receiver>();
    auto* task = new TrackedTask(receiver.get(), 102, &deleted);
    connection().addNetTask(task);
    ASSERT_TRUE(pump([&] { return task->state == core::Request::SENT; }));
    const uint32_t wireId = task->query.requestId;
    receiver.reset();
    ASSERT_TRUE(pump([&] { return deleted; }));
    ASSERT_TRUE(pump([&] { return logHas(receiveLog(*server), "15 cancel id=" + std::to_string(wireId)); }, 200));
    EXPECT_FALSE(log.contains(adt::LogError, "Запрос прерван")) << log.text();
}



// Tells the test when the queue has read the reply.
class WatchedSettingsRequest : public core::GetUserUiSettingsRequest {
public:
    explicit WatchedSettingsRequest(bool* done) : _done(done) {}
    void execute() override
    {
        GetUserUiSettingsRequest::execute();
        *_done = true;
    }
    void error(const adt::LongString& text, const adt::LongString& detail) override
    {
        GetUserUiSettingsRequest::error(text, detail);
        *_done = true;
    }

private:
    bool* _done;
};


TEST_F(RequestTaskServerTest, InterfaceSettingsOfTheLoggedInUserComeFromTheServer)
{
    loggedIn();
    core::userUiSettings.userInterface = 1;
    bool done = false;
    connection().addNetTask(new WatchedSettingsRequest(&done));
    EXPECT_EQ(core::userUiSettings.userInterface, 0) << "the request starts from the defaults";
    EXPECT_EQ(core::userUiSettings.userId, 1001.0);
    ASSERT_TRUE(pump([&] { return done; }));

    // The admin's record: item 38 = 0, 90, 97 and 108 set.
    EXPECT_EQ(core::userUiSettings.userInterface, 0);
    EXPECT_TRUE(core::userUiSettings.flag90);
    EXPECT_TRUE(core::userUiSettings.editNamedConfigurations);
    EXPECT_TRUE(core::userUiSettings.editNavigator);
    EXPECT_FALSE(core::userUiSettings.showRecordHistory);
    EXPECT_FALSE(core::userUiSettings.hasRestrictedNodeTypes);
    EXPECT_TRUE(logHas(receiveLog(*server), "code=115 node=1001 s=0"));
    core::userUiSettings = core::UserUiSettings();
}

TEST_F(RequestTaskServerTest, UserRequestsReachTheServer)
{
    loggedIn();
    Receiver receiver;
    add(new core::GetUserNodeMetadataRequestTask(1002, &receiver), 1);
    add(new core::GetUserNodeMetadataRequestTask(1003, &receiver), 2);
    add(new core::GetUserNodeMetadataRequestTask(424242, &receiver), 3);
    ASSERT_TRUE(finish(receiver, 3));

    ASSERT_TRUE(receiver.outcomes[1].complete) << receiver.outcomes[1].text;
    EXPECT_EQ(receiver.outcomes[1].reply, readFile(demo("nodes/1002.metadata")));
    core::UserUiSettings settings;
    adt::TaggedBufferReader reader(receiver.outcomes[1].reply.data(), receiver.outcomes[1].reply.size());
    core::GetUserUiSettingsRequest::readReply(reader, settings);
    EXPECT_EQ(settings.userInterface, 1);
    ASSERT_EQ(settings.restrictedNodeTypes.count(), 2u);
    EXPECT_EQ(settings.restrictedNodeTypes[0], 11);
    EXPECT_EQ(settings.restrictedNodeTypes[1], 15);

    ASSERT_TRUE(receiver.outcomes[2].complete) << receiver.outcomes[2].text;
    EXPECT_EQ(receiver.outcomes[2].reply, "") << "a user without settings gets an empty record";
    EXPECT_FALSE(receiver.outcomes[3].complete);
    EXPECT_FALSE(receiver.outcomes[3].text.empty());
}

TEST_F(RequestTaskServerTest, UserInformationRequestsCarryTheirSelectors)
{
    loggedIn();
    Receiver receiver;
    add(new core::GetUserRolesRequestTask(1002, &receiver), 1);
    add(new core::GetUserHasPasswordRequestTask(1003, &receiver), 2);
    add(new core::GetUserGroupsRequestTask(1001, &receiver, 4), 3);
    add(new core::GetUserGroupsRequestTask(1001, &receiver, 3), 4);
    add(new core::GetUserRolesRequestTask(424242, &receiver), 5);
    ASSERT_TRUE(finish(receiver, 5));

    for (int i = 1; i <= 3; ++i) {
        EXPECT_TRUE(receiver.outcomes[i].complete) << i << ": " << receiver.outcomes[i].text;
        EXPECT_EQ(receiver.outcomes[i].reply, "") << i;
    }
    // A selector the server does not know fails that request only.
    EXPECT_FALSE(receiver.outcomes[4].complete);
    EXPECT_EQ(receiver.outcomes[4].text, "Неверные параметры запроса");
    EXPECT_FALSE(receiver.outcomes[5].complete);
    EXPECT_EQ(receiver.outcomes[5].text, "Узел не найден");

    const std::vector<std::string> log = receiveLog(*server);
    EXPECT_TRUE(logHas(log, "event user-info user=1002 selector=2"));
    EXPECT_TRUE(logHas(log, "event user-info user=1003 selector=8"));
    EXPECT_TRUE(logHas(log, "event user-info user=1001 selector=4"));
    EXPECT_EQ(countLines(log, "event user-info"), 3);
}

TEST_F(RequestTaskServerTest, TheFirstLoginOfTheRunAsksForTheInterfaceSettings)
{
    resetLoginHandshake();
    core::userUiSettings.editNavigator = false;
    loggedIn();
    ASSERT_TRUE(pump([&] { return core::userUiSettings.editNavigator; }));
    EXPECT_EQ(core::userUiSettings.userId, 1001.0);
    EXPECT_TRUE(core::userUiSettings.flag90);
    EXPECT_TRUE(core::userUiSettings.editNamedConfigurations);
    EXPECT_TRUE(logHas(receiveLog(*server), "code=115 node=1001 s=0"));
    core::userUiSettings = core::UserUiSettings();
}

} // namespace
} // namespace net_test
