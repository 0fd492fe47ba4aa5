// Audit events: registration once an identifier is available, and the
// closing event that follows the reply unless a receiver takes it over.
#include <gtest/gtest.h>

#include <string>

#include "captured_services.h"
#include "request_task_fixture.h"
#include "thinclient/core/audit_event.h"

namespace core_test {
namespace {

class AuditEventTest : public RequestTaskTest {
protected:
    CapturedServices services;
};

TEST_F(AuditEventTest, EventTypesGiveClassNoteAndLogLine)
{
    struct Case {
        core::AuditEventType type;
        double secondNode;
        int32_t eventClass;
        const char* note;
        const char* logged;  // nullptr: no line
    };
    const Case cases[] = {
        {core::AuditEventStart, 0, 3, "Запуск", "open [node: 501]"},
        {core::AuditEventStart, 77, 3, "Запуск", "open [node: 501, node2: 77]"},
        {core::AuditEventActivation, 0, 4, "Активация", nullptr},
        {core::AuditEventFrameStart, 77, 3, "Запуск формы во фрейме", nullptr},
    };
    for (const Case& c : cases) {
        log.clear();
        core::RegisterAuditEventTask task(nullptr, 501, c.type, nullptr, c.secondNode, 0);
        EXPECT_EQ(task.eventClass, c.eventClass);
        EXPECT_STREQ(task.note.c_str(), c.note);
        EXPECT_TRUE(task.completeOnReply);
        EXPECT_EQ(task.eventId, 0);
        EXPECT_STREQ(task.text.c_str(), "");
        if (c.logged)
            EXPECT_TRUE(log.contains(adt::LogInfo, c.logged)) << log.text();
        else
            EXPECT_FALSE(log.contains("open [")) << log.text();
    }
}

TEST_F(AuditEventTest, RegistrationWaitsForAnIdentifier)
{
    core::RegisterAuditEventTask task(nullptr, 501, core::AuditEventStart, nullptr, 0, 0);
    EXPECT_FALSE(task.isComplete());
    EXPECT_FALSE(task.isComplete());
    EXPECT_EQ(task.state, core::Request::INACTIVE);
    EXPECT_EQ(task.eventId, 0);

    services.ids.push_back(90001);
    EXPECT_FALSE(task.isComplete());
    EXPECT_EQ(task.state, core::Request::QUEUED);
    EXPECT_EQ(task.eventId, 90001);
    EXPECT_EQ(task.query.requestCode, 112u);
    EXPECT_EQ(task.query.nodeId, 501);
    // Only the class and the event id: 3: i32 3, 7: f64 90001.
    EXPECT_EQ(bytesOf(task.query.body, task.query.bodySize),
              B("\x03\x04\x03\x00\x00\x00" "\x07\x08\x00\x00\x00\x00\x10\xF9\xF5\x40"));
}

TEST_F(AuditEventTest, RegistrationWritesEveryItemGiven)
{
    services.ids.push_back(2);
    core::RegisterAuditEventTask task(nullptr, 501, core::AuditEventActivation, "txt", 77, 9);
    EXPECT_FALSE(task.isComplete());
    // 8: f64 77, 3: i32 4, 4: i32 9, 6: "txt", 7: f64 2.
    EXPECT_EQ(bytesOf(task.query.body, task.query.bodySize),
              B("\x08\x08\x00\x00\x00\x00\x00\x40\x53\x40" "\x03\x04\x04\x00\x00\x00" "\x04\x04\x09\x00\x00\x00"
                "\x06\x03txt" "\x07\x08\x00\x00\x00\x00\x00\x00\x00\x40"));
}

TEST_F(AuditEventTest, TheReplyClosesTheEventUnlessTheReceiverTakesItOver)
{
    services.connect("srv", 80, false);
    for (bool takeOver : {false, true}) {
        SCOPED_TRACE(takeOver);
        services.queued.clear();
        services.ids.push_back(5);
        RecordingReceiver receiver;
        auto* task = new core::RegisterAuditEventTask(&receiver, 501, core::AuditEventStart, nullptr, 77, 0);
        receiver.onOutcome = [&](core::RequestCallbackTask* t) {
            if (takeOver)
                static_cast<core::RegisterAuditEventTask*>(t)->completeOnReply = false;
        };
        EXPECT_FALSE(task->isComplete());
        answer(*task, "");
        log.clear();
        EXPECT_TRUE(task->isComplete());
        delete task;
        EXPECT_EQ(receiver.journal, std::vector<std::string>{"complete 0"});
        if (takeOver) {
            EXPECT_TRUE(services.queued.empty());
            continue;
        }
        ASSERT_EQ(services.queued.size(), 1u);
        auto* close = dynamic_cast<core::UpdateCompleteAuditEvent*>(services.queued[0].get());
        ASSERT_NE(close, nullptr);
        EXPECT_EQ(close->query.requestCode, 112u);
        EXPECT_EQ(close->query.nodeId, 501);
        // 8: f64 77, 7: f64 5.
        EXPECT_EQ(bytesOf(close->query.body, close->query.bodySize),
                  B("\x08\x08\x00\x00\x00\x00\x00\x40\x53\x40" "\x07\x08\x00\x00\x00\x00\x00\x00\x14\x40"));
        EXPECT_STREQ(close->note.c_str(), "Закрытие");
        EXPECT_TRUE(log.contains(adt::LogInfo, "close [node: 501, node2: 77]")) << log.text();
    }
}

TEST_F(AuditEventTest, AFailedRegistrationSendsNoClosing)
{
    services.connect("srv", 80, false);
    services.ids.push_back(5);
    RecordingReceiver receiver;
    core::RegisterAuditEventTask task(&receiver, 501, core::AuditEventStart, nullptr, 0, 0);
    EXPECT_FALSE(task.isComplete());
    sendAndWrite(task);
    fail(task, "no", "", "");
    EXPECT_TRUE(task.isComplete());
    EXPECT_EQ(receiver.journal, std::vector<std::string>{"error 0"});
    EXPECT_TRUE(services.queued.empty());
}

TEST_F(AuditEventTest, ClosingNotesFollowTheEventType)
{
    struct Case {
        core::AuditEventType type;
        const char* note;
    };
    for (const Case& c : {Case{core::AuditEventStart, "Закрытие"}, Case{core::AuditEventFrameStart, "Закрытие формы во фрейме"},
                          Case{core::AuditEventActivation, ""}}) {
        log.clear();
        core::UpdateCompleteAuditEvent close(5, 501, c.type, 0);
        EXPECT_STREQ(close.note.c_str(), c.note);
        EXPECT_EQ(bytesOf(close.query.body, close.query.bodySize), B("\x07\x08\x00\x00\x00\x00\x00\x00\x14\x40"));
        EXPECT_EQ(log.contains(adt::LogInfo, "close [node: 501]"), c.type == core::AuditEventStart) << log.text();
    }
}

} // namespace
} // namespace core_test
