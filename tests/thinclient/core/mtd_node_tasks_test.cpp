#include "thinclient/core/mtd_node_tasks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "adt/adt_tagged_reader.h"
#include "request_task_fixture.h"
#include "support/assert_text.h"
#include "support/log_capture.h"
#include "thinclient/core/core_node.h"
#include "thinclient/core/net_task.h"

namespace {

using core::GetNodeInfoTask;
using core::NodeDrawInfo;
using core::NodeInfo;
using core_test::B;
using core_test::bytesOf;

// Node ids and date-times as their little-endian doubles.
#define D_0 "\x00\x00\x00\x00\x00\x00\x00\x00"
#define D_1 "\x00\x00\x00\x00\x00\x00\xF0\x3F"
#define D_2 "\x00\x00\x00\x00\x00\x00\x00\x40"
#define D_3 "\x00\x00\x00\x00\x00\x00\x08\x40"
#define D_5 "\x00\x00\x00\x00\x00\x00\x14\x40"
#define D_7 "\x00\x00\x00\x00\x00\x00\x1C\x40"
#define D_9 "\x00\x00\x00\x00\x00\x00\x22\x40"
#define D_10 "\x00\x00\x00\x00\x00\x00\x24\x40"
#define D_11 "\x00\x00\x00\x00\x00\x00\x26\x40"
#define D_12 "\x00\x00\x00\x00\x00\x00\x28\x40"
#define D_42 "\x00\x00\x00\x00\x00\x00\x45\x40"
#define D_1001 "\x00\x00\x00\x00\x00\x48\x8F\x40"
#define D_45000_5 "\x00\x00\x00\x00\x10\xF9\xE5\x40"
#define D_45001_25 "\x00\x00\x00\x00\x28\xF9\xE5\x40"
#define D_45002 "\x00\x00\x00\x00\x40\xF9\xE5\x40"
#define D_45003_75 "\x00\x00\x00\x00\x78\xF9\xE5\x40"
#define D_NAN "\x00\x00\x00\x00\x00\x00\xF8\x7F"
#define ACL_A "\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F"
#define ACL_B "\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1A\x1B\x1C\x1D\x1E\x1F"

// A record with every item the reader knows, unknown short and long items
// between them, and two access entry items of which the later wins.
const std::string FullRecord = B(
    "\x01\x08" D_42
    "\x02\x04\x0B\x00\x00\x00"
    "\x03\x08" D_7
    "\x04\x05\xD4\xEE\xF0\xEC\xE0"              // "Форма" in Windows-1251
    "\x63\x03xyz"                               // item 99, unknown
    "\x05\x20" ACL_A ACL_B
    "\x06\x04\x10\x27\x00\x00"
    "\x07\x08" D_9
    "\x08\x04\xFF\x00\x00\x02"
    "\x09\x04\x2A\x00\x00\x00"
    "\x0C\x04" "desc"
    "\x0D\x02" "id"
    "\x0E\x03" "a/b"
    "\x0F\x10" D_1 D_2
    "\x10\x04\x05\x00\x00\x00"
    "\x11\x10" ACL_B
    "\x12\x04\xFF\xFF\xFF\xFF"
    "\x1B\x04\x1B\x00\x00\x00"
    "\xFF\x64\x02\x00\x00\x00\xAA\xBB"          // item 100 in the long form, unknown
    "\x2A\x04\x01\x02" "zz"                     // item 42: not part of the full record
    "\x2E\x08" D_45000_5
    "\x2F\x08" D_45001_25
    "\x30\x08" D_45002
    "\x31\x08" D_45003_75
    "\x34\x01\x00"
    "\x36\x08" D_1001
    "\x38\x01\x01"
    "\x39\x04\x39\x00\x00\x00");

bool readRecord(const std::string& bytes, NodeInfo& info)
{
    adt::TaggedBufferReader reader(bytes.data(), bytes.size());
    return GetNodeInfoTask::extractInfo(reader, info);
}

TEST(NodeInfoReader, ReadsEveryKnownItemAndSkipsTheOthers)
{
    NodeInfo info;
    ASSERT_TRUE(readRecord(FullRecord, info));
    EXPECT_EQ(info.id, 42);
    EXPECT_EQ(info.type, 11);
    EXPECT_EQ(info.parentId, 7);
    EXPECT_STREQ(info.name.c_str(), "Форма");
    EXPECT_EQ(info.size, 10000);
    EXPECT_TRUE(info.isSymLink);
    EXPECT_EQ(info.symLinkTarget, 9);
    EXPECT_EQ(info.textStyle, 0x020000FFu);
    EXPECT_EQ(info.imageId, 42);
    EXPECT_STREQ(info.description.c_str(), "desc");
    EXPECT_STREQ(info.identifier.c_str(), "id");
    EXPECT_STREQ(info.path.c_str(), "a/b");
    ASSERT_EQ(info.pathIds.count(), 2u);
    EXPECT_EQ(info.pathIds[0], 1);
    EXPECT_EQ(info.pathIds[1], 2);
    EXPECT_EQ(info.actionId, 5);
    ASSERT_EQ(info.aclEntrys.count(), 1u) << "item 17 replaces item 5";
    EXPECT_EQ(std::memcmp(info.aclEntrys[0].raw, ACL_B, 16), 0);
    EXPECT_EQ(info.accessMask, 0xFFFFFFFFu);
    EXPECT_EQ(info.value27, 27);
    EXPECT_EQ(double(info.cTime), 45000.5);
    EXPECT_EQ(double(info.mTime), 45001.25);
    EXPECT_EQ(double(info.mAttrTime), 45002);
    EXPECT_EQ(double(info.aTime), 45003.75);
    EXPECT_FALSE(info.flag52);
    EXPECT_FALSE(info.isLocked);
    EXPECT_EQ(info.modificationUserId, 1001);
    EXPECT_TRUE(info.flag56);
    EXPECT_EQ(info.value57, 57);
}

TEST(NodeInfoReader, SmallRecords)
{
    struct Row {
        const char* name;
        std::string bytes;
        double id;
        int32_t type;
        int32_t imageId;
        std::string text;
        size_t aclCount;
        bool isLocked;
        bool flag52;
    } rows[] = {
        {"root without an image", B("\x01\x08" D_0), 0, -7, 1, "keep", 0, false, false},
        {"other node without an image", B("\x01\x08" D_5), 5, -7, -1, "keep", 0, false, false},
        {"a NaN id is not the root", B("\x01\x08" D_NAN), NAN, -7, -1, "keep", 0, false, false},
        {"root with an image", B("\x01\x08" D_0 "\x09\x04\x03\x00\x00\x00"), 0, -7, 3, "keep", 0, false, false},
        {"items before the record are skipped",
         B("\x02\x04\x0B\x00\x00\x00" "\x04\x01x" "\x01\x08" D_5), 5, -7, -1, "keep", 0, false, false},
        {"item 66 of any length locks",
         B("\x01\x08" D_5 "\x42\x03\x00\x00\x00"), 5, -7, -1, "keep", 0, true, false},
        {"empty item 66 locks", B("\x01\x08" D_5 "\x42\x00"), 5, -7, -1, "keep", 0, true, false},
        {"true item 52 locks", B("\x01\x08" D_5 "\x34\x01\x01"), 5, -7, -1, "keep", 0, true, true},
        {"false item 52 after item 66", B("\x01\x08" D_5 "\x42\x00" "\x34\x01\x00"), 5, -7, -1, "keep", 0, true,
         false},
        {"text in the UTF-8 form", B("\x01\x08" D_5 "\x04\x05\x07\x0B\xE2\x98\x83"), 5, -7, -1, "☃", 0, false,
         false},
        {"empty access entries", B("\x01\x08" D_5 "\x05\x00"), 5, -7, -1, "keep", 0, false, false},
        {"two access entries", B("\x01\x08" D_5 "\x11\x20" ACL_A ACL_B), 5, -7, -1, "keep", 2, false, false},
        {"an unknown tag 255-long item", B("\x01\x08" D_5 "\xFF\x50\x01\x00\x00\x00\x00" "\x02\x04\x03\x00\x00\x00"),
         5, 3, -1, "keep", 0, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        NodeInfo info;
        info.type = -7;
        info.name = "keep";
        info.isSymLink = true;
        info.flag52 = true;
        info.isLocked = true;
        info.aclEntrys.setCount(3);
        ASSERT_TRUE(readRecord(row.bytes, info));
        if (std::isnan(row.id)) {
            EXPECT_TRUE(std::isnan(info.id));
        } else {
            EXPECT_EQ(info.id, row.id);
        }
        EXPECT_EQ(info.type, row.type);
        EXPECT_EQ(info.imageId, row.imageId);
        EXPECT_EQ(std::string(info.name.c_str()), row.text);
        EXPECT_EQ(info.aclEntrys.count(), row.aclCount);
        EXPECT_EQ(info.isLocked, row.isLocked);
        EXPECT_EQ(info.flag52, row.flag52);
        EXPECT_FALSE(info.isSymLink);
    }
}

TEST(NodeInfoReader, StreamsWithoutARecordLeaveTheRecordAlone)
{
    const std::string streams[] = {B(""), B("\x02\x04\x0B\x00\x00\x00" "\x04\x01x"),
                                   B("\xFF\x50\x01\x00\x00\x00\x00")};
    for (const std::string& bytes : streams) {
        NodeInfo info;
        info.id = 77;
        info.imageId = 9;
        info.isLocked = true;
        info.name = "old";
        EXPECT_FALSE(readRecord(bytes, info));
        EXPECT_EQ(info.id, 77);
        EXPECT_EQ(info.imageId, 9);
        EXPECT_TRUE(info.isLocked);
        EXPECT_STREQ(info.name.c_str(), "old");
    }
}

TEST(NodeInfoReader, ReadsConsecutiveRecordsOneAtATime)
{
    const std::string bytes = B("\x01\x08" D_10 "\x04\x01" "a" "\x07\x08" D_3 "\x34\x01\x01" "\x05\x10" ACL_A
                                "\x01\x08" D_11 "\x02\x04\x0E\x00\x00\x00");
    adt::TaggedBufferReader reader(bytes.data(), bytes.size());
    NodeInfo info;
    ASSERT_TRUE(GetNodeInfoTask::extractInfo(reader, info));
    EXPECT_EQ(info.id, 10);
    EXPECT_STREQ(info.name.c_str(), "a");
    EXPECT_TRUE(info.isSymLink);
    EXPECT_TRUE(info.isLocked);
    EXPECT_EQ(info.aclEntrys.count(), 1u);
    EXPECT_EQ(info.type, 0) << "the second record's type is not read with the first";

    // Not cleared: absent items keep the first record's values, the flags
    // and the entries start afresh.
    ASSERT_TRUE(GetNodeInfoTask::extractInfo(reader, info));
    EXPECT_EQ(info.id, 11);
    EXPECT_EQ(info.type, 14);
    EXPECT_STREQ(info.name.c_str(), "a");
    EXPECT_EQ(info.symLinkTarget, 3);
    EXPECT_FALSE(info.isSymLink);
    EXPECT_FALSE(info.isLocked);
    EXPECT_FALSE(info.flag52);
    EXPECT_EQ(info.aclEntrys.count(), 0u);
    EXPECT_EQ(info.imageId, -1);

    EXPECT_FALSE(GetNodeInfoTask::extractInfo(reader, info));
    EXPECT_EQ(info.id, 11);
}

TEST(NodeInfoReader, BadSizesAreRefused)
{
    // The failed assertions write to the program log.
    vuro_test::LogCapture log;
    struct Row {
        const char* name;
        std::string bytes;
        std::string what; // the start of the exception text
    } rows[] = {
        {"id of 4 bytes", B("\x01\x04\x00\x00\x00\x00"), "Invalid tag size(1) [need:8, but:4]"},
        {"type of 2 bytes", B("\x01\x08" D_5 "\x04\x01n" "\x02\x02\x01\x00"), "Invalid tag size(2) [need:4, but:2]"},
        {"date of 4 bytes", B("\x01\x08" D_5 "\x04\x01n" "\x2E\x04\x00\x00\x00\x00"),
         "Invalid tag size(46) [need:8, but:4]"},
        {"item 52 of 2 bytes", B("\x01\x08" D_5 "\x04\x01n" "\x34\x02\x01\x00"),
         "Invalid tag size(52) [need:1, but:2]"},
        {"item 56 empty", B("\x01\x08" D_5 "\x04\x01n" "\x38\x00"), "Invalid tag size(56) [need:1, but:0]"},
        {"ancestors of 12 bytes", B("\x01\x08" D_5 "\x04\x01n" "\x0F\x0C" D_1 "\x00\x00\x00\x00"),
         "ASSERT: tagInfo.tag_size % sizeof(NodeID) == 0"},
        {"access entries of 15 bytes", B("\x01\x08" D_5 "\x04\x01n" "\x05\x0F" "\x00\x01\x02\x03\x04\x05\x06\x07"
                                         "\x08\x09\x0A\x0B\x0C\x0D\x0E"),
         "ASSERT: tagInfo.tag_size % sizeof(AclEntry) == 0"},
        {"access entries of 24 bytes", B("\x01\x08" D_5 "\x04\x01n" "\x11\x18" ACL_A "\x00\x01\x02\x03\x04\x05\x06\x07"),
         "ASSERT: tagInfo.tag_size % sizeof(AclEntry) == 0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        NodeInfo info;
        const std::string what = vuro_test::thrownText([&] { readRecord(row.bytes, info); });
        EXPECT_EQ(what.rfind(row.what, 0), 0u) << what;
        if (row.bytes.size() > 10) {
            EXPECT_STREQ(info.name.c_str(), "n") << "fields read before the failure stay";
            EXPECT_EQ(info.aclEntrys.count(), 0u);
            EXPECT_EQ(info.pathIds.count(), 0u);
        }
    }
}

TEST(NodeInfoReader, AccessEntriesLargerThanTheStreamAreRefused)
{
    // A long-form item 5 announcing 2 GiB - 16 bytes, followed by 16 bytes.
    const std::string bytes = B("\x01\x08" D_5 "\xFF\x05\xF0\xFF\xFF\x7F" ACL_A);
    NodeInfo info;
    EXPECT_THROW(readRecord(bytes, info), std::exception);
    EXPECT_EQ(info.aclEntrys.count(), 0u);
}

// --- the short record ---

void readDraw(const std::string& bytes, NodeDrawInfo& info)
{
    adt::TaggedBufferReader reader(bytes.data(), bytes.size());
    GetNodeInfoTask::extractInfo(reader, info);
}

TEST(NodeDrawInfoReader, Records)
{
    struct Row {
        const char* name;
        std::string bytes;
        int32_t type;
        int32_t imageId;
        std::string nodeName;
        std::string fullName;
    } rows[] = {
        {"type's default image", B("\x01\x08" D_5 "\x02\x04\x0B\x00\x00\x00" "\x04\x02" "ab"), 11, 4, "ab", "keep"},
        {"own image", B("\x02\x04\x0B\x00\x00\x00" "\x09\x04\x07\x00\x00\x00"), 11, 7, "keep", "keep"},
        {"image 0 falls back to the type's",
         B("\x02\x04\x0F\x00\x00\x00" "\x09\x04\x00\x00\x00\x00"), 15, 9, "keep", "keep"},
        {"first image wins", B("\x09\x04\x07\x00\x00\x00" "\x09\x04\x08\x00\x00\x00"), 0, 7, "keep", "keep"},
        {"locked after the image", B("\x09\x04\x07\x00\x00\x00" "\x34\x01\x01"), 0, 601, "keep", "keep"},
        {"locked before the image", B("\x34\x01\x01" "\x09\x04\x07\x00\x00\x00"), 0, 601, "keep", "keep"},
        {"false item 52", B("\x02\x04\x03\x00\x00\x00" "\x34\x01\x00"), 3, 12, "keep", "keep"},
        {"type not in the table", B("\x02\x04\x63\x00\x00\x00"), 99, -1, "keep", "keep"},
        {"full name from the first sub-item 1",
         B("\x2A\x0B" "\x02\x02xx" "\x01\x02" "An" "\x01\x01" "Z"), 0, 2, "keep", "An"},
        {"later item 42 replaces the earlier",
         B("\x2A\x03\x01\x01" "A" "\x2A\x04\x01\x02" "\xC8\xE2"), 0, 2, "keep", "Ив"},
        {"item 42 without sub-item 1 keeps nothing of it", B("\x2A\x03\x02\x01" "A"), 0, 2, "keep", "keep"},
        {"every record of the reply is read",
         B("\x01\x08" D_5 "\x02\x04\x0B\x00\x00\x00" "\x01\x08" D_7 "\x02\x04\x0E\x00\x00\x00" "\x04\x01z"), 14, 7,
         "z", "keep"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        NodeDrawInfo info;
        info.id = 123;
        info.name = "keep";
        info.userFullName = "keep";
        readDraw(row.bytes, info);
        EXPECT_EQ(info.id, 123);
        EXPECT_EQ(info.type, row.type);
        EXPECT_EQ(info.imageId, row.imageId);
        EXPECT_EQ(std::string(info.name.c_str()), row.nodeName);
        EXPECT_EQ(std::string(info.userFullName.c_str()), row.fullName);
    }
}

// --- the requests ---

class NodeTasksTest : public core_test::RequestTaskTest {};

TEST_F(NodeTasksTest, NodeInfoRequestBodyCarriesTheOptionsWithoutBit4)
{
    struct Row {
        unsigned options;
        std::string body;
    } rows[] = {
        {0, ""},
        {4, ""},
        {5, B("\x16\x04\x01\x00\x00\x00")},
        {0x13, B("\x16\x04\x13\x00\x00\x00")},
        {0x48, B("\x16\x04\x48\x00\x00\x00")},
        {0x300, B("\x16\x04\x00\x03\x00\x00")},
        {0xFFFFFFFF, B("\x16\x04\xFB\xFF\xFF\xFF")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.options);
        core_test::RecordingReceiver receiver;
        GetNodeInfoTask task(&receiver, 42, row.options);
        EXPECT_EQ(task.query.requestCode, 1u);
        EXPECT_EQ(task.query.nodeId, 42);
        EXPECT_EQ(task.options, row.options);
        EXPECT_EQ(bytesOf(task.query.body, task.query.bodySize), row.body);
        EXPECT_EQ(task.callback(), &receiver);
        EXPECT_EQ(task.state, core::Request::INACTIVE);

        core::Request plain;
        adt::MemoryBuffer buffer;
        buffer.Assign("old", 3);
        GetNodeInfoTask::setRequestParams(plain, buffer, 7, row.options);
        EXPECT_EQ(plain.query.requestCode, 1u);
        EXPECT_EQ(plain.query.nodeId, 7);
        EXPECT_EQ(bytesOf(plain.query.body, plain.query.bodySize), row.body);
        if (!row.body.empty()) {
            EXPECT_EQ(plain.query.body, buffer.Data()) << "the caller's buffer holds the body";
        }
    }
}

TEST_F(NodeTasksTest, RecordIsReadFromTheCompletedReply)
{
    core_test::RecordingReceiver receiver;
    core::NetTaskQueue queue;
    NodeInfo fromCallback;
    bool readInCallback = false;
    receiver.onOutcome = [&](core::RequestCallbackTask* task) {
        EXPECT_EQ(task->taskKind, 3);
        readInCallback = static_cast<GetNodeInfoTask*>(task)->extractInfo(fromCallback);
    };
    auto* task = new GetNodeInfoTask(&receiver, 42, 0);
    task->taskKind = 3;

    NodeInfo early;
    EXPECT_FALSE(task->extractInfo(early)) << "no reply yet";
    queue.add(task);
    EXPECT_FALSE(task->extractInfo(early));
    answer(*task, FullRecord);
    queue.idle();

    EXPECT_EQ(receiver.journal, std::vector<std::string>{"complete 3"});
    ASSERT_TRUE(readInCallback);
    EXPECT_EQ(fromCallback.id, 42);
    EXPECT_STREQ(fromCallback.name.c_str(), "Форма");
    EXPECT_STREQ(fromCallback.path.c_str(), "a/b");
}

TEST_F(NodeTasksTest, FailedRecordRequestReadsNothing)
{
    core_test::RecordingReceiver receiver;
    core::NetTaskQueue queue;
    bool read = true;
    receiver.onOutcome = [&](core::RequestCallbackTask* task) {
        NodeInfo info;
        read = static_cast<GetNodeInfoTask*>(task)->extractInfo(info);
    };
    auto* task = new GetNodeInfoTask(&receiver, 42, 0);
    queue.add(task);
    sendAndWrite(*task);
    task->resultContent.Assign(FullRecord.data(), FullRecord.size());
    fail(*task, "Узел не найден", "", "42");
    queue.idle();
    EXPECT_EQ(receiver.journal, std::vector<std::string>{"error 0"});
    EXPECT_FALSE(read);
}

TEST_F(NodeTasksTest, BatchBodyIsTheQuestionsInOrder)
{
    core::GetMultipleNodeContentsCallbackTask task(nullptr);
    EXPECT_EQ(task.query.requestCode, 554u);
    EXPECT_EQ(task.query.nodeId, 0);
    EXPECT_EQ(task.query.bodySize, 0u);
    EXPECT_EQ(task.callback(), nullptr);

    task.getContent(10, false);
    task.getContentIfModified(11, true, 3, 0x024D0127);
    task.getNodeInfo(12);
    task.getContent(5, true);
    task.getContentIfModified(7, false, 0, 1);
    EXPECT_TRUE(task.start());

    const std::string body = B(
        "\x01\x04\x01\x00\x00\x00" "\x05\x08" D_10
        "\x01\x04\x02\x00\x00\x00" "\x02\x00" "\x04\x04\x03\x00\x00\x00" "\x03\x04\x27\x01\x4D\x02" "\x05\x08" D_11
        "\x01\x04\x04\x00\x00\x00" "\x05\x08" D_12
        "\x01\x04\x01\x00\x00\x00" "\x02\x00" "\x05\x08" D_5
        "\x01\x04\x02\x00\x00\x00" "\x04\x04\x00\x00\x00\x00" "\x03\x04\x01\x00\x00\x00" "\x05\x08" D_7);
    EXPECT_EQ(bytesOf(task.query.body, task.query.bodySize), body);
    EXPECT_EQ(task.query.body, task.body.Data());
    EXPECT_EQ(task.state, core::Request::QUEUED);
}

TEST_F(NodeTasksTest, BatchIsSentWithItsReceiverAndAnswered)
{
    core_test::RecordingReceiver receiver;
    core::NetTaskQueue queue;
    auto* task = new core::GetMultipleNodeContentsCallbackTask(nullptr);
    task->getNodeInfo(42);
    task->attachCallback(&receiver);
    queue.add(task);
    EXPECT_EQ(bytesOf(task->query.body, task->query.bodySize),
              B("\x01\x04\x04\x00\x00\x00" "\x05\x08" D_42));
    const std::string reply = B("\x05\x08" D_42 "\x06\x0A" "\x01\x08" D_42);
    answer(*task, reply);
    queue.idle();
    EXPECT_EQ(receiver.journal, std::vector<std::string>{"complete 0"});
    EXPECT_EQ(receiver.reply, reply);
}

} // namespace
