#include "thinclient/core/request_task_catalogue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "adt/adt_tagged_reader.h"
#include "common/session_data.h"
#include "request_task_fixture.h"

namespace {

using core::NetTaskQueue;
using core::Request;
using core::RequestCallback;
using core::RequestCallbackTask;
using core::RequestTask;
using core_test::B;
using core_test::bytesOf;
using core_test::RecordingReceiver;

adt::MemoryBuffer bufferOf(const std::string& bytes)
{
    adt::MemoryBuffer buffer;
    buffer.Assign(bytes.data(), bytes.size());
    return buffer;
}

class CatalogueTest : public core_test::RequestTaskTest {};

// --- what each task puts into its request ---

struct Expected {
    const char* name;
    // Makes the task from a caller's buffer that the test spoils right after.
    std::function<RequestTask*(RequestCallback*, adt::MemoryBuffer&)> make;
    bool hasReceiver;
    uint32_t code;
    double nodeId;
    int32_t s;
    std::string body;
    std::string extra; // empty: no extra parameters
};

constexpr double Node = 7;
constexpr double User = 42;
const char CallerBytes[] = "\x05\x01z";

std::vector<Expected> catalogue()
{
    using core::ConfigurationType;
    using core::NodeContentKind;
    using core::NodeContentType;
    return {
        {"node content", [](RequestCallback* r, adt::MemoryBuffer&) {
             return new core::GetNodeContentCallbackTask(r, Node, core::PlainNodeContent);
         }, true, 10, Node, 0, "", ""},
        {"node content for a plain task", [](RequestCallback*, adt::MemoryBuffer&) {
             return new core::GetNodeContentTask(Node, core::TranslatedNodeContent);
         }, false, 13, Node, 0, "", ""},
        {"if modified, translated", [](RequestCallback* r, adt::MemoryBuffer&) {
             return new core::GetNodeContentIfModifiesCallbackTask(r, Node, core::TranslatedNodeContent,
                                                                    0x11223344u, 0x100u);
         }, true, 88, Node, 0,
         B("\x01\x04\x44\x33\x22\x11" "\x04\x04\x00\x01\x00\x00" "\x03\x00" "\x07\x04\x01\x00\x00\x00"), ""},
        {"if modified, runtime", [](RequestCallback* r, adt::MemoryBuffer&) {
             return new core::GetNodeContentIfModifiesCallbackTask(r, Node, core::RuntimeNodeContent,
                                                                    0xAABBCCDDu, 5u);
         }, true, 88, Node, 0,
         B("\x01\x04\xdd\xcc\xbb\xaa" "\x04\x04\x05\x00\x00\x00" "\x07\x04\x03\x00\x00\x00"), ""},
        {"if modified, empty copy", [](RequestCallback* r, adt::MemoryBuffer&) {
             return new core::GetNodeContentIfModifiesCallbackTask(r, Node, core::PlainNodeContent, 1u, 0u);
         }, true, 88, Node, 0,
         B("\x01\x04\x01\x00\x00\x00" "\x04\x04\x00\x00\x00\x00" "\x07\x04\x00\x00\x00\x00"), ""},
        {"user configuration", [](RequestCallback* r, adt::MemoryBuffer&) {
             return new core::GetUserConfContent(r, Node);
         }, true, 10, Node, 0, B("\x06\x00"), ""},
        {"form content", [](RequestCallback*, adt::MemoryBuffer&) {
             return new core::GetFormContentTask(Node);
         }, false, 575, Node, 0, "", ""},
        {"data-source presentation", [](RequestCallback* r, adt::MemoryBuffer&) {
             return new core::GetDSLPresentationTask(r, Node);
         }, true, 571, Node, 0, "", ""},
        {"store content with a stamp", [](RequestCallback* r, adt::MemoryBuffer& caller) {
             return new core::SetNodeContentCallbackTask(r, Node, 0x0102030405060708, core::TaggedNodeContentKind,
                                                         caller.Data(), unsigned(caller.Size()));
         }, true, 11, Node, -1, B(CallerBytes), B("\x01\x08\x08\x07\x06\x05\x04\x03\x02\x01")},
        {"store text content without a stamp", [](RequestCallback* r, adt::MemoryBuffer& caller) {
             return new core::SetNodeContentCallbackTask(r, Node, 0, core::DslNodeContentKind, caller.Data(),
                                                         unsigned(caller.Size()));
         }, true, 573, Node, -1, B(CallerBytes), ""},
        {"store content of an unknown kind, negative stamp", [](RequestCallback* r, adt::MemoryBuffer& caller) {
             return new core::SetNodeContentCallbackTask(r, Node, -2, NodeContentKind(5), caller.Data(),
                                                         unsigned(caller.Size()));
         }, true, 11, Node, -1, B(CallerBytes), B("\x01\x08\xfe\xff\xff\xff\xff\xff\xff\xff")},
        {"store user configuration", [](RequestCallback*, adt::MemoryBuffer& caller) {
             return new core::SetConfContentTask(Node, caller);
         }, false, 134, Node, 0, B(CallerBytes), ""},
        {"get configuration", [](RequestCallback* r, adt::MemoryBuffer&) {
             return new core::GetConfigurationTask(r, Node, ConfigurationType(42));
         }, true, 137, Node, 0, B("\x01\x04\x2a\x00\x00\x00"), ""},
        {"set configuration", [](RequestCallback*, adt::MemoryBuffer& caller) {
             return new core::SetConfigurationTask(Node, ConfigurationType(111), std::move(caller));
         }, false, 138, Node, 0, B(CallerBytes), B("\x01\x04\x6f\x00\x00\x00")},
        {"check spelling", [](RequestCallback* r, adt::MemoryBuffer& caller) {
             return new core::CheckSpellingTask(r, caller);
         }, true, 555, 0, 0, B(CallerBytes), ""},
        {"spelling suggestions", [](RequestCallback* r, adt::MemoryBuffer& caller) {
             return new core::SpellSuggestTask(r, caller);
         }, true, 556, 0, 0, B(CallerBytes), ""},
        {"data filter", [](RequestCallback* r, adt::MemoryBuffer& caller) {
             return new core::DataFilterTask(r, caller);
         }, true, 534, 0, 0, B(CallerBytes), ""},
        {"server variable", [](RequestCallback* r, adt::MemoryBuffer& caller) {
             return new core::ServerVariableCallbackTask(r, caller);
         }, true, 81, 0, -1, B(CallerBytes), ""},
        {"revoke roles", [](RequestCallback* r, adt::MemoryBuffer& caller) {
             return new core::RevokeRolesCallbackTask(r, caller);
         }, true, 130, User, -1, B(CallerBytes), ""},
        {"pivot configuration", [](RequestCallback* r, adt::MemoryBuffer& caller) {
             return new core::PivotNamedConfCallbackTask(r, caller);
         }, true, 547, User, -1, B(CallerBytes), ""},
        {"generate report", [](RequestCallback* r, adt::MemoryBuffer& caller) {
             return new core::GenerateReportCallbackTask(r, caller, 9);
         }, true, 200, 9, -1, B(CallerBytes), ""},
        {"lock", [](RequestCallback* r, adt::MemoryBuffer&) {
             return new core::LockNodeCallbackTask(r, Node, 2.5, false);
         }, true, 70, Node, 0, B("\x02\x08\x00\x00\x00\x00\x00\x00\x04\x40"), ""},
        {"re-lock", [](RequestCallback* r, adt::MemoryBuffer&) {
             return new core::LockNodeCallbackTask(r, Node, 2.5, true);
         }, true, 70, Node, 0,
         B("\x02\x08\x00\x00\x00\x00\x00\x00\x04\x40" "\x03\x08\x00\x00\x00\x00\x00\x00\x04\x40"), ""},
        {"lock key 0 with the re-lock flag", [](RequestCallback* r, adt::MemoryBuffer&) {
             return new core::LockNodeCallbackTask(r, Node, 0, true);
         }, true, 70, Node, 0, "", ""},
        {"unlock", [](RequestCallback* r, adt::MemoryBuffer& caller) {
             return new core::UnlockNodeCallbackTask(r, caller, Node, 2.5);
         }, true, 71, Node, 0, B("\x05\x01z" "\x02\x08\x00\x00\x00\x00\x00\x00\x04\x40"), ""},
        {"unlock with key 0", [](RequestCallback* r, adt::MemoryBuffer& caller) {
             return new core::UnlockNodeCallbackTask(r, caller, Node, 0);
         }, true, 71, Node, 0, B(CallerBytes), ""},
        {"fonts", [](RequestCallback* r, adt::MemoryBuffer& caller) {
             return new core::GetFontsTask(r, caller);
         }, true, 557, 0, 0, B(CallerBytes), ""},
        {"icons", [](RequestCallback* r, adt::MemoryBuffer& caller) {
             return new core::GetIconsCallbackTask(r, caller);
         }, true, 563, 0, 0, B(CallerBytes), ""},
        {"all icon ids", [](RequestCallback* r, adt::MemoryBuffer& caller) {
             return new core::GetAllIconIdsCallbackTask(r, caller);
         }, true, 564, 0, 0, B(CallerBytes), ""},
        {"help content", [](RequestCallback* r, adt::MemoryBuffer& caller) {
             return new core::GetHelpContentCallbackTask(r, caller);
         }, true, 568, 0, 0, B(CallerBytes), ""},
        {"custom request", [](RequestCallback* r, adt::MemoryBuffer& caller) {
             return new core::CustomRequestTaskWithArgs(r, Node, 542u, caller);
         }, true, 542, Node, 0, B(CallerBytes), ""},
    };
}

TEST_F(CatalogueTest, EachTaskFillsItsRequest)
{
    currentConnectedUserID = User;
    for (const Expected& row : catalogue()) {
        SCOPED_TRACE(row.name);
        RecordingReceiver receiver;
        adt::MemoryBuffer caller = bufferOf(B(CallerBytes));
        std::unique_ptr<RequestTask> task(row.make(&receiver, caller));
        // The caller is free to reuse or drop its buffer at once.
        caller.Assign("\xEE\xEE\xEE", 3);
        caller.Clear();

        EXPECT_EQ(task->query.requestCode, row.code);
        EXPECT_EQ(task->query.nodeId, row.nodeId);
        EXPECT_EQ(task->query.s, row.s);
        EXPECT_EQ(bytesOf(task->query.body, task->query.bodySize), row.body);
        EXPECT_EQ(bytesOf(task->query.extra, task->query.extraSize), row.extra);
        if (row.extra.empty()) {
            EXPECT_EQ(task->query.extra, nullptr);
        }
        EXPECT_EQ(task->query.requestId, 0u);
        EXPECT_EQ(task->state, Request::INACTIVE);
        EXPECT_EQ(task->taskKind, 0);

        auto* callbackTask = dynamic_cast<RequestCallbackTask*>(task.get());
        EXPECT_EQ(callbackTask != nullptr, row.hasReceiver);
        if (callbackTask) {
            EXPECT_EQ(callbackTask->callback(), &receiver);
            EXPECT_TRUE(receiver.holds(callbackTask));
        }
    }
}

TEST_F(CatalogueTest, IfModifiedRequestRecordsItsBodyForTheTrace)
{
    core::GetNodeContentIfModifiesCallbackTask task(nullptr, Node, core::TranslatedNodeContent, 0x11223344u, 0x100u);
    const std::string body =
        B("\x01\x04\x44\x33\x22\x11" "\x04\x04\x00\x01\x00\x00" "\x03\x00" "\x07\x04\x01\x00\x00\x00");
    EXPECT_EQ(bytesOf(task.traceParams), body);
    EXPECT_NE(static_cast<const void*>(task.traceParams.Data()), task.query.body) << "a copy of its own";
}

TEST_F(CatalogueTest, ConfigurationTasksKeepWhatTheirReceiversAsk)
{
    core::GetConfigurationTask task(nullptr, 12.5, core::ConfigurationType(3));
    EXPECT_EQ(task.type, core::ConfigurationType(3));
    EXPECT_EQ(task.nodeId, 12.5);
    core::GetNodeContentTask content(13.5, core::RuntimeNodeContent);
    EXPECT_EQ(content.nodeId, 13.5);
}

TEST_F(CatalogueTest, SetConfigurationTakesTheCallersBufferOver)
{
    adt::MemoryBuffer content = bufferOf("configuration bytes");
    const void* bytes = content.Data();
    core::SetConfigurationTask task(Node, core::ConfigurationType(1), std::move(content));
    EXPECT_EQ(task.query.body, bytes) << "moved, not copied";
    EXPECT_EQ(task.query.bodySize, 19u);
    EXPECT_EQ(content.Size(), 0u);
}

TEST_F(CatalogueTest, UsersOwnRequestsTakeTheUserWhenMade)
{
    currentConnectedUserID = 5;
    core::RevokeRolesCallbackTask revoke(nullptr, adt::MemoryBuffer());
    core::PivotNamedConfCallbackTask pivot(nullptr, adt::MemoryBuffer());
    currentConnectedUserID = 6;
    EXPECT_EQ(revoke.query.nodeId, 5);
    EXPECT_EQ(pivot.query.nodeId, 5);
    currentEffectiveUserID = 8;
    core::RevokeRolesCallbackTask later(nullptr, adt::MemoryBuffer());
    EXPECT_EQ(later.query.nodeId, 6) << "the logged-in user, not the effective one";
}

// --- node content codes by server version ---

TEST_F(CatalogueTest, NodeContentCodeFollowsTheServerVersion)
{
    struct Row {
        uint32_t version;
        uint32_t codes[5]; // by content type 0 to 4
    };
    const Row rows[] = {
        {0, {10, 13, 10, 10, 10}},
        {agentVersionNumber(5, 2, 2999), {10, 13, 10, 10, 10}},
        {84020152, {10, 13, 10, 10, 10}}, // 5.2 build 3000
        {84020153, {10, 13, 10, 10, 572}},
        {agentVersionNumber(5, 2, 3033), {10, 13, 10, 10, 572}},
        {84020186, {10, 13, 10, 574, 572}}, // 5.2 build 3034
        {agentVersionNumber(5, 3, 0), {10, 13, 10, 574, 572}},
        {agentVersionNumber(15, 15, 65535), {10, 13, 10, 574, 572}},
    };
    for (const Row& row : rows) {
        agentServerVersionNumber = row.version;
        for (int type = 0; type < 5; ++type) {
            SCOPED_TRACE(testing::Message() << "version " << row.version << " type " << type);
            core::GetNodeContentCallbackTask callbackTask(nullptr, Node, core::NodeContentType(type));
            core::GetNodeContentTask plainTask(Node, core::NodeContentType(type));
            EXPECT_EQ(callbackTask.query.requestCode, row.codes[type]);
            EXPECT_EQ(plainTask.query.requestCode, row.codes[type]);
        }
    }
    agentServerVersionNumber = agentVersionNumber(5, 2, 3034);
    core::GetNodeContentCallbackTask unknown(nullptr, Node, core::NodeContentType(9));
    EXPECT_EQ(unknown.query.requestCode, 10u);
}

TEST(NodeContentTypes, CacheFileExtensionsInTypeOrderWithANullEnd)
{
    const char* expected[] = {".node.bin", ".node.trn", ".node.cfg", ".node.run", ".node.dsl"};
    for (int type = 0; type < 5; ++type)
        EXPECT_STREQ(core::nodeContentTypeFileExt[type], expected[type]);
    EXPECT_EQ(core::nodeContentTypeFileExt[5], nullptr);
}

// --- the stored content outlives the caller's bytes ---

TEST_F(CatalogueTest, StoredContentIsSentAgainAfterAReconnectFromItsOwnCopy)
{
    RecordingReceiver receiver;
    NetTaskQueue queue;
    auto* callerBytes = new std::string(1000, 'c');
    auto* task = new core::SetNodeContentCallbackTask(&receiver, Node, 0, core::TaggedNodeContentKind,
                                                      callerBytes->data(), unsigned(callerBytes->size()));
    delete callerBytes;
    queue.add(task);
    sendAndWrite(*task);
    EXPECT_EQ(core::GetRequestLocation(task), 2);

    // The link broke; the next connect queues the request for sending again.
    core::requests_to_send.reSend(core::requests_to_recive, 600000);
    ASSERT_EQ(core::GetRequestLocation(task), 1);
    EXPECT_EQ(bytesOf(task->query.body, task->query.bodySize), std::string(1000, 'c'));

    sendAndWrite(*task);
    answer(*task, "");
    queue.idle();
    EXPECT_EQ(receiver.journal, std::vector<std::string>{"complete 0"});
}

TEST_F(CatalogueTest, StoredContentMayBeEmpty)
{
    core::SetNodeContentCallbackTask task(nullptr, Node, 0, core::TaggedNodeContentKind, nullptr, 0);
    EXPECT_EQ(task.query.bodySize, 0u);
    EXPECT_EQ(task.query.extraSize, 0u);
}

// --- replies through the receivers ---

TEST_F(CatalogueTest, IfModifiedReceiverReadsTheNewContentWhenPresent)
{
    struct Row {
        const char* name;
        std::string reply;
        bool modified;
        std::string content;
    };
    const Row rows[] = {
        {"changed", B("\x01\x04\x00\x00\x00\x00" "\x02\x05" "hello"), true, "hello"},
        {"unchanged", B("\x01\x04\x00\x00\x00\x00"), false, ""},
        {"empty reply", "", false, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RecordingReceiver receiver;
        bool modified = false;
        std::string content;
        receiver.onOutcome = [&](RequestCallbackTask* t) {
            adt::TaggedBufferReader reader;
            t->getResultReader(reader);
            for (adt::Tag tag = reader.NextTag(); tag != 0; tag = reader.NextTag()) {
                if (tag == 2) {
                    adt::MemoryBuffer bytes;
                    reader.Get(bytes);
                    content = bytesOf(bytes);
                    modified = true;
                }
            }
        };
        NetTaskQueue queue;
        auto* task = new core::GetNodeContentIfModifiesCallbackTask(&receiver, Node, core::PlainNodeContent, 1, 0);
        queue.add(task);
        answer(*task, row.reply);
        queue.idle();
        EXPECT_EQ(modified, row.modified);
        EXPECT_EQ(content, row.content);
        EXPECT_EQ(receiver.registered(), 0u);
    }
}

TEST_F(CatalogueTest, ReceiverTellsItsRequestsApartByTaskKind)
{
    RecordingReceiver receiver;
    NetTaskQueue queue;
    auto* fonts = new core::GetFontsTask(&receiver, adt::MemoryBuffer());
    auto* icons = new core::GetIconsCallbackTask(&receiver, adt::MemoryBuffer());
    fonts->taskKind = 1;
    icons->taskKind = 2;
    queue.add(fonts);
    queue.add(icons);
    fail(*icons, "Нет иконок", "", "");
    answer(*fonts, "f");
    queue.idle();
    EXPECT_EQ(receiver.journal, (std::vector<std::string>{"complete 1", "error 2"}));
    EXPECT_EQ(receiver.failureText, "Нет иконок");
}

TEST_F(CatalogueTest, PlainTasksAreSentAndForgotten)
{
    for (bool failing : {false, true}) {
        SCOPED_TRACE(failing);
        NetTaskQueue queue;
        auto* conf = new core::SetConfContentTask(Node, bufferOf("x"));
        auto* cfg = new core::SetConfigurationTask(Node, core::ConfigurationType(1), bufferOf("y"));
        queue.add(conf);
        queue.add(cfg);
        EXPECT_EQ(core::requests_to_send.getCount(), 2);
        for (RequestTask* task : {static_cast<RequestTask*>(conf), static_cast<RequestTask*>(cfg)}) {
            if (failing)
                fail(*task, "Сбой записи", "", "");
            else
                answer(*task, "");
        }
        queue.idle();
        EXPECT_FALSE(queue.isEmpty()) << "inverted: the queue is empty";
        EXPECT_TRUE(shownByIdle().empty()) << "failures of plain tasks are dropped";
    }
}

// A node launcher: consumes the content in its own execute.
class ContentLauncher : public core::GetNodeContentTask {
public:
    ContentLauncher(double id, std::string& seen) : GetNodeContentTask(id, core::PlainNodeContent), _seen(seen) {}
    void execute() override
    {
        adt::TaggedBufferReader reader;
        getResultReader(reader);
        adt::LongString text;
        if (reader.NextTag() == 1)
            reader.GetUtf8(text);
        _seen = std::to_string(int(nodeId)) + ":" + text.c_str();
    }

private:
    std::string& _seen;
};

TEST_F(CatalogueTest, ContentTaskSubclassConsumesTheReplyInExecute)
{
    std::string seen;
    NetTaskQueue queue;
    auto* task = new ContentLauncher(Node, seen);
    queue.add(task);
    answer(*task, B("\x01\x02" "ok"));
    queue.idle();
    EXPECT_EQ(seen, "7:ok");
}

} // namespace
