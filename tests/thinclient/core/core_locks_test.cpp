#include "thinclient/core/core_locks.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "adt/adt_exception.h"
#include "request_task_fixture.h"
#include "thinclient/core/connection_services.h"
#include "thinclient/core/net_task.h"
#include "thinclient/core/shell_services.h"

namespace {

using core::LockedItem;
using core::LockNode;
using core::globalLocks;
using core_test::B;
using core_test::Dialog;

// Little-endian doubles.
#define D_1_5 "\x00\x00\x00\x00\x00\x00\xF8\x3F"
#define D_42 "\x00\x00\x00\x00\x00\x00\x45\x40"

struct Sent {
    core::RequestTask* task;
    int code;
    double nodeId;
    std::string body;
    int kind;
};

class LocksTest : public core_test::RequestTaskTest {
protected:
    void SetUp() override
    {
        RequestTaskTest::SetUp();
        globalLocks.clear();
        current = this;
        static core::ConnectionServices hooks;
        hooks.addNetTask = [](::ServerConnection*, core::NetTask* task) {
            auto* request = dynamic_cast<core::RequestTask*>(task);
            ASSERT_NE(request, nullptr);
            current->sent.push_back(Sent{request, int(request->query.requestCode), request->query.nodeId,
                                         core_test::bytesOf(request->query.body, request->query.bodySize),
                                         int(task->taskKind)});
            current->queue->add(task);
        };
        core::installConnectionServices(&hooks);
        core::frameTick = 1000;
        frame();
    }
    void TearDown() override
    {
        clearQueue();
        globalLocks.clear();
        current = nullptr;
        RequestTaskTest::TearDown();
    }

    // One frame of the network queue: new requests start, finished ones reach
    // their receivers.
    void frame() { queue->idle(); }
    // Deletes every queued task, as a dropped connection's queue would.
    void clearQueue() { queue = std::make_unique<core::NetTaskQueue>(); }
    void answerSent(size_t index, const std::string& reply)
    {
        ASSERT_LT(index, sent.size());
        answer(*sent[index].task, reply);
        frame();
    }
    void failSent(size_t index, const char* text, const char* detail)
    {
        ASSERT_LT(index, sent.size());
        fail(*sent[index].task, text, "", detail);
        frame();
    }
    // A lock taken at the server and moved to the held locks.
    adt::SharedPtr<LockedItem> heldLock(const LockNode& key)
    {
        auto item = globalLocks.getLock(key, false);
        frame();
        answerSent(sent.size() - 1, "");
        EXPECT_EQ(globalLocks.findLock(key).get(), item.get());
        EXPECT_NE(globalLocks.heldLocks.FindKey(key), nullptr);
        return item;
    }

    inline static LocksTest* current = nullptr;
    std::unique_ptr<core::NetTaskQueue> queue = std::make_unique<core::NetTaskQueue>();
    std::vector<Sent> sent;
};

TEST_F(LocksTest, RequestBodiesFollowTheObjectAndTheFlag)
{
    struct Case {
        LockNode key;
        bool flag;
        std::string body;
    } cases[] = {
        {{0, 42}, false, ""},
        {{0, 42}, true, ""},
        {{1.5, 42}, false, B("\x02\x08" D_1_5)},
        {{1.5, 7}, true, B("\x02\x08" D_1_5 "\x03\x08" D_1_5)},
    };
    for (const Case& c : cases) {
        globalLocks.clear();
        sent.clear();
        auto item = globalLocks.getLock(c.key, c.flag);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].code, 70);
        EXPECT_EQ(sent[0].nodeId, c.key.nodeId);
        EXPECT_EQ(sent[0].body, c.body);
        EXPECT_EQ(sent[0].kind, 0);
        EXPECT_EQ(item->state, 2);
        EXPECT_FALSE(item->ready());
        EXPECT_FALSE(item->isError());
        clearQueue();
    }
}

TEST_F(LocksTest, CallersOfOneKeyShareOneItemAndOneRequest)
{
    auto first = globalLocks.getLock({1.5, 42}, false);
    auto second = globalLocks.getLock({1.5, 42}, true);
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(globalLocks.findLock({1.5, 42}).get(), first.get());
    EXPECT_EQ(sent.size(), 1u);
    // Another object of the same node is another lock.
    auto other = globalLocks.getLock({0, 42}, false);
    EXPECT_NE(other.get(), first.get());
    EXPECT_EQ(sent.size(), 2u);
    EXPECT_FALSE(globalLocks.findLock({2, 42}));
}

TEST_F(LocksTest, AnsweredLockMovesToHeldWhenAskedAgain)
{
    auto item = globalLocks.getLock({0, 42}, false);
    frame();
    answerSent(0, B("\x07\x04" "Ivan"));
    EXPECT_EQ(item->state, 1);
    EXPECT_TRUE(item->ready());
    EXPECT_FALSE(item->isError());
    // Still pending until somebody asks.
    EXPECT_EQ(globalLocks.pendingLocks.size(), 1u);
    EXPECT_EQ(globalLocks.heldLocks.Count(), 0);

    EXPECT_EQ(globalLocks.findLock({0, 42}).get(), item.get());
    EXPECT_TRUE(globalLocks.pendingLocks.empty());
    ASSERT_EQ((globalLocks.heldLocks.FindKey(LockNode{0, 42}) ? 1u : 0u), 1u);
    core::frameTick += 5000;
    EXPECT_EQ(globalLocks.getLock({0, 42}, false).get(), item.get());
    EXPECT_EQ(sent.size(), 1u);
    // The holder's name alone is no refusal.
    EXPECT_EQ(std::string(item->holderName.c_str()), "Ivan");
    core::FailLockNodeInfo info;
    info.userId = 9;
    item->getFailInfo(info);
    EXPECT_EQ(info.userId, 0);
    EXPECT_EQ(std::string(info.userName, size_t(info.userNameLength)), "Ivan");
}

TEST_F(LocksTest, RefusalRepliesFailTheLockWithTheirDetails)
{
    struct Case {
        const char* name;
        std::string reply;
        double userId;
        int32_t value6;
        std::string value8;
    } cases[] = {
        {"item 4", B("\x04\x00" "\x07\x04" "Ivan"), 0, 0, std::string(8, '\0')},
        {"item 5", B("\x05\x08" D_42 "\x07\x04" "Ivan"), 42, 0, std::string(8, '\0')},
        {"item 6", B("\x07\x04" "Ivan" "\x06\x04\x03\x00\x00\x00"), 0, 3, std::string(8, '\0')},
        {"item 8", B("\x09\x01" "z" "\x08\x08" "ABCDEFGH" "\x07\x04" "Ivan"), 0, 0, "ABCDEFGH"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        globalLocks.clear();
        sent.clear();
        auto item = globalLocks.getLock({0, 42}, false);
        frame();
        answerSent(0, c.reply);
        EXPECT_EQ(item->state, 0);
        EXPECT_TRUE(item->ready());
        EXPECT_TRUE(item->isError());
        EXPECT_EQ(std::string(item->holderName.c_str()), "Ivan");
        core::FailLockNodeInfo info;
        item->getFailInfo(info);
        EXPECT_EQ(info.userId, c.userId);
        EXPECT_EQ(info.value6, c.value6);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(info.value8), 8), c.value8);
        EXPECT_EQ(std::string(info.userName, size_t(info.userNameLength)), "Ivan");
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(info.leadingWord), 8), std::string(8, '\0'));

        // Handed out unchanged for the rest of the frame, never held.
        EXPECT_EQ(globalLocks.getLock({0, 42}, false).get(), item.get());
        EXPECT_EQ(globalLocks.failedLocks.size(), 1u);
        EXPECT_EQ(globalLocks.heldLocks.Count(), 0);
        EXPECT_EQ(sent.size(), 1u);
        // A later frame asks the server anew.
        core::frameTick += 16;
        EXPECT_FALSE(globalLocks.findLock({0, 42}));
        auto again = globalLocks.getLock({0, 42}, false);
        EXPECT_NE(again.get(), item.get());
        EXPECT_EQ(sent.size(), 2u);
        clearQueue();
    }
}

TEST_F(LocksTest, FailedLocksAreDroppedInALaterFrame)
{
    auto item = globalLocks.getLock({0, 42}, false);
    frame();
    answerSent(0, B("\x04\x00"));
    globalLocks.findLock({0, 42});
    EXPECT_EQ(globalLocks.failedLocks.size(), 1u);
    globalLocks.processDeletingLocks();
    EXPECT_EQ(globalLocks.failedLocks.size(), 1u);
    ++core::frameTick;
    globalLocks.processDeletingLocks();
    EXPECT_TRUE(globalLocks.failedLocks.empty());
    // The caller's reference keeps the item.
    EXPECT_EQ(item->state, 0);
}

TEST_F(LocksTest, RequestErrorIsReportedThroughEveryChannel)
{
    auto item = globalLocks.getLock({0, 42}, false);
    frame();
    failSent(0, "Нет связи", "send");
    EXPECT_EQ(item->state, 0);
    EXPECT_TRUE(item->isError());
    adt::LongString text, detail;
    EXPECT_TRUE(item->getError(text, detail));
    EXPECT_EQ(std::string(text.c_str()), "Нет связи");
    EXPECT_EQ(std::string(detail.c_str()), "send");

    try {
        item->throwError(true);
        ADD_FAILURE() << "no exception";
    } catch (const adt::DetailedException&) {
        ADD_FAILURE() << "simple error thrown detailed";
    } catch (const adt::Exception& e) {
        EXPECT_EQ(std::string(e.what()), "Нет связи");
    }
    try {
        item->throwError(false);
        ADD_FAILURE() << "no exception";
    } catch (const adt::DetailedException& e) {
        EXPECT_EQ(std::string(e.Text()), "Нет связи");
        EXPECT_EQ(std::string(e.ExtraText()), "");
        EXPECT_EQ(std::string(e.Detailing()), "send");
    }
    item->postError();
    EXPECT_EQ(shownByIdle(), (std::vector<Dialog>{{"Нет связи", "send"}}));
}

TEST_F(LocksTest, NoErrorMeansNothingThrownOrPosted)
{
    auto item = globalLocks.getLock({0, 42}, false);
    frame();
    answerSent(0, "");
    adt::LongString text, detail;
    EXPECT_FALSE(item->getError(text, detail));
    EXPECT_NO_THROW(item->throwError(true));
    EXPECT_NO_THROW(item->throwError(false));
    item->postError();
    EXPECT_TRUE(shownByIdle().empty());
}

TEST_F(LocksTest, UnlockReleasesAHeldLock)
{
    auto item = heldLock({1.5, 42});
    item->unlock();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].code, 71);
    EXPECT_EQ(sent[1].nodeId, 42);
    EXPECT_EQ(sent[1].body, B("\x02\x08" D_1_5));
    EXPECT_EQ(item->state, 2);
    EXPECT_NE(item->pendingUnlock, nullptr);
    // Still in the table while the server has not answered.
    EXPECT_EQ((globalLocks.heldLocks.FindKey(LockNode{1.5, 42}) ? 1u : 0u), 1u);
    frame();
    answerSent(1, "");
    EXPECT_EQ(item->state, 1);
    EXPECT_EQ(item->pendingUnlock, nullptr);
    EXPECT_EQ(globalLocks.heldLocks.Count(), 0);
    EXPECT_FALSE(globalLocks.findLock({1.5, 42}));
    // Locking again asks the server.
    auto again = globalLocks.getLock({1.5, 42}, false);
    EXPECT_NE(again.get(), item.get());
    EXPECT_EQ(sent.size(), 3u);
}

TEST_F(LocksTest, RefusedUnlockLeavesTheLockHeld)
{
    auto item = heldLock({0, 42});
    item->unlock();
    frame();
    failSent(1, "Не снята", "");
    EXPECT_EQ(item->state, 1);
    EXPECT_EQ(item->pendingUnlock, nullptr);
    EXPECT_EQ(globalLocks.findLock({0, 42}).get(), item.get());
}

TEST_F(LocksTest, UnlockDestroyedBeforeItsAnswerStillReleases)
{
    auto item = heldLock({0, 42});
    item->unlock();
    frame();
    clearQueue();
    EXPECT_EQ(item->state, 1);
    EXPECT_EQ(item->pendingUnlock, nullptr);
    EXPECT_EQ(globalLocks.heldLocks.Count(), 0);
}

TEST_F(LocksTest, UnlockOfAPendingLockEndsUnheld)
{
    auto item = globalLocks.getLock({0, 42}, false);
    frame();
    item->unlock();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].code, 71);
    frame();
    // The server takes the lock first, then releases it.
    answerSent(0, "");
    EXPECT_EQ(item->state, 2);
    answerSent(1, "");
    EXPECT_EQ(item->state, 1);
    EXPECT_TRUE(globalLocks.pendingLocks.empty());
    EXPECT_EQ(globalLocks.heldLocks.Count(), 0);
    EXPECT_FALSE(globalLocks.findLock({0, 42}));
}

TEST_F(LocksTest, LockingWhileTheUnlockIsInFlightAsksTheServerAfterIt)
{
    auto old = heldLock({0, 42});
    old->unlock();
    auto fresh = globalLocks.getLock({0, 42}, false);
    EXPECT_NE(fresh.get(), old.get());
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[1].code, 71);
    EXPECT_EQ(sent[2].code, 70);
    frame();
    answerSent(1, "");
    answerSent(2, "");
    EXPECT_EQ(globalLocks.findLock({0, 42}).get(), fresh.get());
    EXPECT_EQ(fresh->state, 1);
    EXPECT_EQ(old->state, 1);
}

TEST_F(LocksTest, ReLockSendsHeldLocksOnlyAndKeepsThoseGranted)
{
    auto held = heldLock({1.5, 42});
    auto whole = heldLock({0, 7});
    auto waiting = globalLocks.getLock({0, 8}, false);
    auto failed = globalLocks.getLock({0, 9}, false);
    frame();
    answerSent(3, B("\x04\x00"));
    globalLocks.findLock({0, 9});
    ASSERT_EQ(globalLocks.failedLocks.size(), 1u);
    sent.clear();

    globalLocks.reLockAll();
    EXPECT_TRUE(globalLocks.failedLocks.empty());
    ASSERT_EQ(sent.size(), 2u);
    for (const Sent& s : sent) {
        EXPECT_EQ(s.code, 70);
        EXPECT_EQ(s.kind, 1);
        if (s.nodeId == 42)
            EXPECT_EQ(s.body, B("\x02\x08" D_1_5 "\x03\x08" D_1_5));
        else
            EXPECT_EQ(s.body, "");
    }
    frame();
    answerSent(0, "");
    answerSent(1, "");
    EXPECT_EQ(held->state, 1);
    EXPECT_EQ(whole->state, 1);
    EXPECT_EQ(globalLocks.heldLocks.Count(), 2);
    EXPECT_TRUE(shownByIdle().empty());
}

TEST_F(LocksTest, ReLockRefusedByTheServerFailsAndReports)
{
    auto lost = heldLock({0, 42});
    auto kept = heldLock({0, 7});
    sent.clear();
    globalLocks.reLockAll();
    ASSERT_EQ(sent.size(), 2u);
    const size_t lostIndex = sent[0].nodeId == 42 ? 0 : 1;
    frame();
    answerSent(lostIndex, B("\x05\x08" D_42 "\x07\x04" "Ivan"));
    answerSent(1 - lostIndex, "");

    EXPECT_EQ(lost->state, 0);
    EXPECT_TRUE(lost->isError());
    core::FailLockNodeInfo info;
    lost->getFailInfo(info);
    EXPECT_EQ(info.userId, 42);
    EXPECT_FALSE(globalLocks.findLock({0, 42}));
    EXPECT_EQ(globalLocks.findLock({0, 7}).get(), kept.get());
    EXPECT_EQ(kept->state, 1);
    const std::vector<Dialog> shown = shownByIdle();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "После переподключения не удалось снова заблокировать узел 42: он заблокирован пользователем Ivan");
    // The next request asks the server again.
    EXPECT_NE(globalLocks.getLock({0, 42}, false).get(), lost.get());
}

TEST_F(LocksTest, ReLockRequestErrorFailsTheLock)
{
    auto lost = heldLock({0, 42});
    sent.clear();
    globalLocks.reLockAll();
    frame();
    failSent(0, "Обрыв", "recv");
    EXPECT_EQ(lost->state, 0);
    EXPECT_EQ(globalLocks.heldLocks.Count(), 0);
    EXPECT_EQ(shownByIdle(), (std::vector<Dialog>{{"Обрыв", "recv"}}));
}

TEST(LockNodeTest, KeysCompareBothFieldsAndHashApart)
{
    EXPECT_TRUE((LockNode{1, 2} == LockNode{1, 2}));
    EXPECT_FALSE((LockNode{1, 2} == LockNode{2, 1}));
    EXPECT_FALSE((LockNode{0, 2} == LockNode{1, 2}));
    // The node's hash turned left by 16 bits, against the object's; a
    // double's hash is its two 32-bit halves combined, 0 for zero.
    // Object 1.0 (3FF00000 00000000) and node 2.0 (40000000 00000000):
    // 3FF00000 ^ 00004000.
    EXPECT_EQ(core::lockNodeHash({1, 2}), 0x3FF04000u);
    // Object 0 and node 42.0 (40450000 00000000): the node's half turned.
    EXPECT_EQ(core::lockNodeHash({0, 42}), 0x00004045u);
    EXPECT_NE(core::lockNodeHash({1, 2}), core::lockNodeHash({2, 1}));
}

} // namespace
