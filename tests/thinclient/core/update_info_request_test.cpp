// The update and about information request: the four body selections and
// the request the task starts.
#include <gtest/gtest.h>

#include <string>

#include "request_task_fixture.h"
#include "thinclient/core/update_info_request.h"

namespace core_test {
namespace {

using UpdateInfoTest = RequestTaskTest;

TEST_F(UpdateInfoTest, SelectionsWriteTheirItems)
{
    core::GetUpdateInfoRequestTask task;
    EXPECT_EQ(task.callback(), nullptr);
    EXPECT_EQ(task.body.Size(), 0u);
    struct Case {
        const char* name;
        std::function<void()> select;
        std::string body;
    };
    const Case cases[] = {
        {"client", [&] { task.getClientUpdateInfo(); }, B("\x07\x00\x04\x00")},
        // Windows-1251 text: "Пакет" is CF E0 EA E5 F2.
        {"renewal", [&] { task.getRenewalUpdateInfo("Пакет"); }, B("\x07\x00\x05\x05\xCF\xE0\xEA\xE5\xF2")},
        {"renewal, empty text", [&] { task.getRenewalUpdateInfo(""); }, B("\x07\x00\x05\x00")},
        {"full", [&] { task.getFullUpdateInfo("v2"); }, B("\x08\x00\x05\x02v2")},
        {"full, empty text", [&] { task.getFullUpdateInfo(""); }, B("\x08\x00")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.select();
        EXPECT_EQ(bytesOf(task.body), c.body);
    }
}

TEST_F(UpdateInfoTest, AboutInfoAttachesTheReceiverOnce)
{
    RecordingReceiver receiver;
    core::GetUpdateInfoRequestTask task;
    EXPECT_EQ(task.getAboutInfo(&receiver, 1), &task);
    EXPECT_EQ(task.getAboutInfo(&receiver, 1), &task);
    EXPECT_EQ(receiver.registered(), 1u);
    EXPECT_EQ(task.callback(), &receiver);
    EXPECT_EQ(task.taskKind, 1);
    EXPECT_EQ(bytesOf(task.body), B("\x07\x00\x04\x00\x09\x00"));
}

TEST_F(UpdateInfoTest, StartSendsRequest78WithTheChosenBody)
{
    RecordingReceiver receiver;
    core::GetUpdateInfoRequestTask task;
    task.getAboutInfo(&receiver, 1);
    EXPECT_FALSE(task.isComplete());
    EXPECT_EQ(task.state, core::Request::QUEUED);
    EXPECT_EQ(task.query.requestCode, 78u);
    EXPECT_EQ(bytesOf(task.query.body, task.query.bodySize), B("\x07\x00\x04\x00\x09\x00"));
    answer(task, B("\x01\x01x"));
    EXPECT_TRUE(task.isComplete());
    EXPECT_EQ(receiver.journal, std::vector<std::string>{"complete 1"});
    EXPECT_EQ(receiver.reply, B("\x01\x01x"));

    // Nothing chosen: no body at all.
    core::GetUpdateInfoRequestTask empty;
    EXPECT_FALSE(empty.isComplete());
    EXPECT_EQ(empty.query.body, nullptr);
    EXPECT_EQ(empty.query.bodySize, 0u);
}

} // namespace
} // namespace core_test
