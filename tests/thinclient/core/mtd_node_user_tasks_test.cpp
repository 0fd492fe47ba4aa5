#include "thinclient/core/mtd_node_user_tasks.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "adt/adt_tagged.h"
#include "adt/adt_tagged_reader.h"
#include "common/session_data.h"
#include "request_task_fixture.h"
#include "thinclient/core/core_intf.h"
#include "thinclient/core/metadata_services.h"

namespace {

using core_test::B;
using core_test::RequestTaskTest;

std::string bodyOf(const core::Request& request)
{
    return core_test::bytesOf(request.query.body, request.query.bodySize);
}

class NodeTasks : public RequestTaskTest {
protected:
    core_test::RecordingReceiver receiver;
};

// --- children ---

TEST_F(NodeTasks, ChildrenRequestBodies)
{
    adt::Array<int, true> noTypes;
    adt::Array<int, true> types;
    types.pushBack(16);
    types.pushBack(3);

    struct Case {
        const char* what;
        std::unique_ptr<core::GetNodeChildrenInfoTask> task;
        std::string body;
    } cases[] = {
        {"plain", std::make_unique<core::GetNodeChildrenInfoTask>(&receiver, 12.0), ""},
        {"no types", std::make_unique<core::GetNodeChildrenInfoTask>(&receiver, 12.0, noTypes), ""},
        {"types", std::make_unique<core::GetNodeChildrenInfoTask>(&receiver, 12.0, types),
         B("\x03\x08\x10\0\0\0\x03\0\0\0")},
        {"options 0", std::make_unique<core::GetNodeChildrenInfoTask>(&receiver, 12.0, 0u), ""},
        {"options 4", std::make_unique<core::GetNodeChildrenInfoTask>(&receiver, 12.0, 4u), ""},
        {"options 1", std::make_unique<core::GetNodeChildrenInfoTask>(&receiver, 12.0, 1u), B("\x16\x04\x01\0\0\0")},
        {"options 0x10105", std::make_unique<core::GetNodeChildrenInfoTask>(&receiver, 12.0, 0x10105u),
         B("\x16\x04\x01\x01\x01\0")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.task->query.requestCode, 5u);
        EXPECT_EQ(c.task->query.nodeId, 12.0);
        EXPECT_EQ(bodyOf(*c.task), c.body);
        if (c.body.empty()) {
            EXPECT_EQ(c.task->query.body, nullptr);
        }
        EXPECT_EQ(c.task->callback(), &receiver);
    }
}

TEST_F(NodeTasks, ChildrenRequestOfAnotherNode)
{
    adt::Array<int, true> noTypes;
    adt::Array<int, true> types;
    types.pushBack(7);

    core::GetNodeChildrenInfoTask full(&receiver, 30.0, 2.5, 9u, types);
    EXPECT_EQ(full.query.requestCode, 123u);
    EXPECT_EQ(full.query.nodeId, 30.0);
    EXPECT_EQ(bodyOf(full), B("\x02\x04\x07\0\0\0"
                              "\x01\x08\0\0\0\0\0\0\x04\x40"
                              "\x03\x04\x09\0\0\0"));

    core::GetNodeChildrenInfoTask withoutTypes(&receiver, 30.0, 2.5, 9u, noTypes);
    EXPECT_EQ(withoutTypes.query.requestCode, 123u);
    EXPECT_EQ(bodyOf(withoutTypes), "");
    core::GetNodeChildrenInfoTask withoutOther(&receiver, 30.0, 0.0, 9u, types);
    EXPECT_EQ(bodyOf(withoutOther), "");
}

TEST_F(NodeTasks, ConfigurationNodesAreAskedWithAnEmptyItem6)
{
    core::GetNodeChildrenInfoTask task(&receiver, 44.0);
    EXPECT_EQ(task.setGetConfNodes(), &task);
    EXPECT_EQ(task.query.requestCode, 5u);
    EXPECT_EQ(bodyOf(task), B("\x06\x00"));
}

// --- modification ---

core::ModifyNodeParams everything()
{
    core::ModifyNodeParams p;
    p.mask = 0x1FFF;
    p.name = "Имя";
    p.identifier = "id";
    p.parentId = 1234.0;
    p.symLinkTarget = 1.0;
    p.imageId = 5;
    p.textStyle = 0x01020304;
    p.actionId = -2;
    p.text33 = "t";
    p.ids34.pushBack(1.0);
    p.ids34.pushBack(2.5);
    p.description = "d";
    p.flag52 = 1;
    p.flag82 = 0;
    return p;
}

TEST_F(NodeTasks, ModificationWritesTheMaskedItemsInTheirOrder)
{
    core::ModifyNodeTask task(&receiver, 88.0, everything());
    EXPECT_EQ(task.query.requestCode, 4u);
    EXPECT_EQ(task.query.nodeId, 88.0);
    EXPECT_EQ(bodyOf(task), B("\x0D\x02id"
                              "\x03\x08\0\0\0\0\0\x48\x93\x40"
                              "\x15\x08\0\0\0\0\0\0\0\0"
                              "\x04\x06\xD0\x98\xD0\xBC\xD1\x8F"
                              "\x07\x08\0\0\0\0\0\0\xF0\x3F"
                              "\x09\x04\x05\0\0\0"
                              "\x0C\x01"
                              "d"
                              "\x10\x04\xFE\xFF\xFF\xFF"
                              "\x08\x04\x04\x03\x02\x01"
                              "\x19\x00"
                              "\x21\x01t"
                              "\x22\x10\0\0\0\0\0\0\xF0\x3F\0\0\0\0\0\0\x04\x40"
                              "\x34\x01\x01"
                              "\x52\x01\x00"));
}

TEST_F(NodeTasks, ModificationWritesOnlyWhatTheMaskSelects)
{
    struct Case {
        uint32_t mask;
        std::string body;
    } cases[] = {
        {0, ""},
        {0x1, B("\x04\x06\xD0\x98\xD0\xBC\xD1\x8F")},
        {0x2, B("\x0D\x02id")},
        {0x10 | 0x20 | 0x40, B("\x09\x04\x05\0\0\0\x10\x04\xFE\xFF\xFF\xFF\x08\x04\x04\x03\x02\x01")},
        {0x80, B("\x15\x08\0\0\0\0\0\0\0\0")},
        {0x100, B("\x19\x00")},
        {0x400, B("\x0C\x01"
                  "d")},
        {0x2000, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        core::ModifyNodeParams p = everything();
        p.mask = c.mask;
        core::ModifyNodeTask task(&receiver, 88.0, std::move(p));
        EXPECT_EQ(task.query.requestCode, 4u);
        EXPECT_EQ(bodyOf(task), c.body);
    }
}

TEST_F(NodeTasks, ModificationLeavesOutAnEmptyIdList)
{
    core::ModifyNodeParams p;
    p.mask = 0x200;
    p.text33 = "";
    core::ModifyNodeTask task(&receiver, 88.0, std::move(p));
    EXPECT_EQ(bodyOf(task), B("\x21\x00"));
}

// --- configuration node and user requests ---

TEST_F(NodeTasks, AddUserConfSendsTheNameInWindows1251)
{
    core::AddUserConf task(&receiver, 1234.0, "Имя");
    EXPECT_EQ(task.query.requestCode, 2u);
    EXPECT_EQ(bodyOf(task), B("\x03\x08\0\0\0\0\0\x48\x93\x40"
                              "\x02\x04\x10\0\0\0"
                              "\x04\x03\xC8\xEC\xFF"));
}

TEST_F(NodeTasks, UserRequests)
{
    struct Case {
        const char* what;
        std::unique_ptr<core::RequestCallbackTask> task;
        uint32_t code;
        std::string body;
    } cases[] = {
        {"roles", std::make_unique<core::GetUserRolesRequestTask>(55.0, &receiver), 103, B("\x01\x04\x02\0\0\0")},
        {"password", std::make_unique<core::GetUserHasPasswordRequestTask>(55.0, &receiver), 103,
         B("\x01\x04\x08\0\0\0")},
        {"groups 4", std::make_unique<core::GetUserGroupsRequestTask>(55.0, &receiver, 4), 103,
         B("\x01\x04\x04\0\0\0")},
        {"groups -1", std::make_unique<core::GetUserGroupsRequestTask>(55.0, &receiver, -1), 103,
         B("\x01\x04\xFF\xFF\xFF\xFF")},
        {"metadata", std::make_unique<core::GetUserNodeMetadataRequestTask>(55.0, &receiver), 115, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.task->query.requestCode, c.code);
        EXPECT_EQ(c.task->query.nodeId, 55.0);
        EXPECT_EQ(bodyOf(*c.task), c.body);
    }
}

TEST_F(NodeTasks, TheReplyReachesTheCallback)
{
    core::GetUserRolesRequestTask task(55.0, &receiver);
    EXPECT_FALSE(task.isComplete());
    answer(task, "roles");
    EXPECT_TRUE(task.isComplete());
    ASSERT_EQ(receiver.journal.size(), 1u);
    EXPECT_EQ(receiver.journal[0], "complete 0");
    EXPECT_EQ(receiver.reply, "roles");
}

TEST_F(NodeTasks, TheBodyStaysValidWhileTheTaskLives)
{
    adt::Array<int, true> types;
    types.pushBack(1);
    core::GetNodeChildrenInfoTask task(&receiver, 12.0, types);
    types.clear();
    types.pushBack(99);
    EXPECT_EQ(task.query.body, task.body().Data());
    EXPECT_EQ(bodyOf(task), B("\x03\x04\x01\0\0\0"));
}

// --- interface settings ---

core::UserUiSettings readSettings(const std::string& reply)
{
    core::UserUiSettings s;
    adt::TaggedBufferReader reader(reply.data(), reply.size());
    core::GetUserUiSettingsRequest::readReply(reader, s);
    return s;
}

TEST_F(NodeTasks, SettingsReplyNewForm)
{
    const core::UserUiSettings s = readSettings(B("\x26\x04\x01\0\0\0"       // 38: full interface
                                                  "\x5A\x01\x00"             // 90
                                                  "\x5D\x08\x10\0\0\0\x03\0\0\0" // 93
                                                  "\x5F\x01\x02"             // 95
                                                  "\x61\x01\x01"             // 97
                                                  "\x66\x01\x00"             // 102
                                                  "\x68\x01\x00"             // 104
                                                  "\x6A\x01\x01"             // 106
                                                  "\x6C\x01\x00"             // 108
                                                  "\x2A\x14\x07\x08\0\0\0\0\0\0\x04\x40\x07\x08\0\0\0\0\0\0\xF0\x3F"
                                                  "\x53\x0C\x01\x00\x97\x08\0\0\0\0\0\x48\x93\x40"
                                                  "\xC8\x02zz"));
    EXPECT_EQ(s.userInterface, 1);
    EXPECT_TRUE(s.flag90) << "forced by the full interface";
    EXPECT_TRUE(s.showRecordHistory) << "forced by the full interface";
    EXPECT_TRUE(s.flag104) << "forced by the full interface";
    EXPECT_TRUE(s.hasRestrictedNodeTypes);
    ASSERT_EQ(s.restrictedNodeTypes.count(), 2u);
    EXPECT_EQ(s.restrictedNodeTypes[0], 16);
    EXPECT_EQ(s.restrictedNodeTypes[1], 3);
    EXPECT_TRUE(s.flag95);
    EXPECT_TRUE(s.editNamedConfigurations);
    EXPECT_TRUE(s.flag106);
    EXPECT_FALSE(s.editNavigator);
    EXPECT_EQ(s.value42, 2.5) << "only the first sub-item 7 counts";
    EXPECT_EQ(s.rootNodeId, 1234.0);
    EXPECT_FALSE(s.oldFormFlag);
}

TEST_F(NodeTasks, SettingsReplyInterfaceValues)
{
    struct Case {
        std::string item;
        int32_t userInterface;
    } cases[] = {
        {B("\x26\x04\0\0\0\0"), 0},
        {B("\x26\x04\x01\0\0\0"), 1},
        {B("\x26\x04\x02\0\0\0"), 0},
        {B("\x26\x04\xFF\xFF\xFF\xFF"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.userInterface);
        const core::UserUiSettings s = readSettings(c.item);
        EXPECT_EQ(s.userInterface, c.userInterface);
        EXPECT_EQ(s.showRecordHistory, c.userInterface == 1);
    }
}

TEST_F(NodeTasks, SettingsReplyItem99SetsBothNavigatorFlags)
{
    const core::UserUiSettings s = readSettings(B("\x63\x01\x01"));
    EXPECT_TRUE(s.flag106);
    EXPECT_TRUE(s.editNavigator);
    const core::UserUiSettings later = readSettings(B("\x63\x01\x01\x6C\x01\x00"));
    EXPECT_TRUE(later.flag106);
    EXPECT_FALSE(later.editNavigator);
}

// Old form: restricted types 5, flag95 set, flag90 cleared.
const std::string oldForm = B("\x27\x0B\x03\x04\x05\0\0\0\x05\x00\x02\x01\x00");

TEST_F(NodeTasks, SettingsReplyOldForm)
{
    core::UserUiSettings s;
    s.editNavigator = s.flag106 = s.showRecordHistory = s.editNamedConfigurations = s.oldFormFlag = true;
    adt::TaggedBufferReader reader(oldForm.data(), oldForm.size());
    core::GetUserUiSettingsRequest::readReply(reader, s);
    EXPECT_TRUE(s.hasRestrictedNodeTypes);
    ASSERT_EQ(s.restrictedNodeTypes.count(), 1u);
    EXPECT_EQ(s.restrictedNodeTypes[0], 5);
    EXPECT_TRUE(s.flag95);
    EXPECT_FALSE(s.flag90);
    EXPECT_FALSE(s.editNavigator);
    EXPECT_FALSE(s.flag106);
    EXPECT_FALSE(s.showRecordHistory);
    EXPECT_FALSE(s.editNamedConfigurations);
    EXPECT_FALSE(s.oldFormFlag);

    const core::UserUiSettings bare = readSettings(B("\x27\x00"));
    EXPECT_TRUE(bare.flag90) << "an old-form record sets flag90 unless it says otherwise";
    EXPECT_FALSE(bare.hasRestrictedNodeTypes);
}

TEST_F(NodeTasks, SettingsReplyOldFormAfterANewFormItemIsIgnored)
{
    const core::UserUiSettings s = readSettings(B("\x5F\x01\x00") + oldForm);
    EXPECT_FALSE(s.flag95);
    EXPECT_FALSE(s.hasRestrictedNodeTypes);
    EXPECT_FALSE(s.flag90);

    const core::UserUiSettings later = readSettings(oldForm + B("\x5F\x01\x00\x5A\x01\x01"));
    EXPECT_FALSE(later.flag95) << "new-form items after the old form override it";
    EXPECT_TRUE(later.flag90);
    EXPECT_TRUE(later.hasRestrictedNodeTypes);
}

TEST_F(NodeTasks, SettingsReplyTypeListsOfABadSizeFailBeforeFillingTheArray)
{
    struct Case {
        std::string reply;
        const char* assertion;
    } cases[] = {
        {B("\x5D\x06\x01\0\0\0\x02\0"), "userUiSettings.restrictedNodeTypes.count() * 4 == in.CurrentTagSize()"},
        {B("\x27\x05\x03\x03\x01\0\0"), "userUiSettings.restrictedNodeTypes.count() * 4 == reader.CurrentTagSize()"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.assertion);
        core::UserUiSettings s;
        s.restrictedNodeTypes.pushBack(42);
        // Item 42 before the bad item does not switch to the new form, so the old form is read.
        const std::string reply = B("\x2A\x0A\x07\x08\0\0\0\0\0\0\x04\x40") + c.reply + B("\x6C\x01\x01");
        adt::TaggedBufferReader reader(reply.data(), reply.size());
        const std::string what = vuro_test::thrownText([&] { core::GetUserUiSettingsRequest::readReply(reader, s); });
        EXPECT_TRUE(isAssertion(what, c.assertion)) << what;
        EXPECT_EQ(s.value42, 2.5) << "what was read before stays";
        EXPECT_FALSE(s.editNavigator) << "reading stopped at the bad item";
        EXPECT_FALSE(s.hasRestrictedNodeTypes);
    }
    core::UserUiSettings s;
    s.restrictedNodeTypes.pushBack(42);
    const std::string reply = B("\x5D\x06\x01\0\0\0\x02\0");
    adt::TaggedBufferReader reader(reply.data(), reply.size());
    vuro_test::thrownText([&] { core::GetUserUiSettingsRequest::readReply(reader, s); });
    ASSERT_EQ(s.restrictedNodeTypes.count(), 1u);
    EXPECT_EQ(s.restrictedNodeTypes[0], 42);
}

TEST_F(NodeTasks, SettingsReplyRootNodeNeedsItem151)
{
    const std::string replies[] = {
        B("\x53\x02\x01\x00"),
        B("\x53\x05\x01\x00\x96\x01\x00"),
        B("\x53\x06\x01\x00\x97\x02\x00\x00"),
    };
    for (const std::string& reply : replies) {
        core::UserUiSettings s;
        adt::TaggedBufferReader reader(reply.data(), reply.size());
        EXPECT_THROW(core::GetUserUiSettingsRequest::readReply(reader, s), adt::TaggedReaderException);
    }
    const core::UserUiSettings s = readSettings(B("\x53\x04\x05\x00\x06\x00"));
    EXPECT_EQ(s.rootNodeId, 0) << "only sub-item 1 announces the root node";
}

class SettingsRequest : public NodeTasks {
protected:
    void SetUp() override
    {
        NodeTasks::SetUp();
        savedUserId = currentConnectedUserID;
        currentConnectedUserID = 77.0;
        core::userUiSettings.userInterface = 1;
        core::userUiSettings.editNavigator = true;
        core::userUiSettings.value42 = 3;
        core::userUiSettings.restrictedNodeTypes.pushBack(1);
    }
    void TearDown() override
    {
        currentConnectedUserID = savedUserId;
        core::userUiSettings = core::UserUiSettings();
        NodeTasks::TearDown();
    }

    double savedUserId = 0;
};

TEST_F(SettingsRequest, ConstructorResetsTheGlobalRecordAndAsksForTheCurrentUser)
{
    core::GetUserUiSettingsRequest request;
    EXPECT_EQ(request.query.requestCode, 115u);
    EXPECT_EQ(request.query.nodeId, 77.0);
    EXPECT_EQ(request.query.bodySize, 0u);
    EXPECT_EQ(core::userUiSettings.userId, 77.0);
    EXPECT_EQ(core::userUiSettings.userInterface, 0);
    EXPECT_FALSE(core::userUiSettings.editNavigator);
    EXPECT_EQ(core::userUiSettings.value42, 1.0);
    EXPECT_EQ(core::userUiSettings.restrictedNodeTypes.count(), 0u);
}

TEST_F(SettingsRequest, TheReplyFillsTheGlobalRecord)
{
    core::GetUserUiSettingsRequest request;
    EXPECT_FALSE(request.isComplete());
    answer(request, B("\x6C\x01\x01\x5D\x04\x09\0\0\0"));
    EXPECT_TRUE(request.isComplete());
    EXPECT_TRUE(core::userUiSettings.editNavigator);
    EXPECT_TRUE(core::userUiSettings.hasRestrictedNodeTypes);
    ASSERT_EQ(core::userUiSettings.restrictedNodeTypes.count(), 1u);
    EXPECT_EQ(core::userUiSettings.restrictedNodeTypes[0], 9);
    EXPECT_EQ(core::userUiSettings.userId, 77.0);
}

TEST_F(SettingsRequest, AFailedOrMalformedReplyKeepsTheDefaultsAndWhatWasRead)
{
    {
        core::GetUserUiSettingsRequest request;
        EXPECT_FALSE(request.isComplete());
        sendAndWrite(request);
        fail(request, "bad", "", "");
        EXPECT_TRUE(request.isComplete());
        EXPECT_FALSE(core::userUiSettings.editNavigator);
        EXPECT_EQ(core::userUiSettings.userId, 77.0);
    }
    {
        core::GetUserUiSettingsRequest request;
        EXPECT_FALSE(request.isComplete());
        answer(request, B("\x6C\x01\x01\x5D\x03\x09\0\0\x61\x01\x01"));
        EXPECT_TRUE(request.isComplete()) << "a malformed reply is logged, not thrown into the task queue";
        EXPECT_TRUE(core::userUiSettings.editNavigator);
        EXPECT_FALSE(core::userUiSettings.editNamedConfigurations);
    }
}

TEST_F(SettingsRequest, AnOldFormTypeListClaimingGigabytesLeavesTheListEmpty)
{
    core::GetUserUiSettingsRequest request;
    // Item 38, then item 39 whose item 3 claims 0xFBCEFF60 bytes over 7.
    answer(request, B("\x26\x04\0\0\0\0\x27\x0D\xFF\x03\x60\xFF\xCE\xFB\xCC\xCC\xCC\xCC\0\x01\xF8"));
    EXPECT_TRUE(request.isComplete());
    EXPECT_EQ(core::userUiSettings.restrictedNodeTypes.count(), 0u);
    EXPECT_FALSE(core::userUiSettings.hasRestrictedNodeTypes);
    EXPECT_EQ(core::userUiSettings.userId, 77.0);
}

TEST_F(SettingsRequest, TheLoginMakesTheRequestForTheCurrentUser)
{
    std::unique_ptr<core::NetTask> task(core::newGetUserUiSettingsRequest());
    auto* request = dynamic_cast<core::GetUserUiSettingsRequest*>(task.get());
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->query.nodeId, 77.0);
}

} // namespace
