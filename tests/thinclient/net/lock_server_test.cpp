// Node locks taken, refused and released at the test application server, and
// taken again by the login that follows a reconnection.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "net_test_support.h"
#include "thinclient/core/core_locks.h"

namespace net_test {
namespace {

using core::globalLocks;
using core::LockedItem;
using core::LockNode;

class LockServerTest : public ConnectionFixture {
protected:
    void SetUp() override
    {
        ConnectionFixture::SetUp();
        globalLocks.clear();
        server = startServer({});
    }
    void TearDown() override
    {
        globalLocks.clear();
        ConnectionFixture::TearDown();
    }

    adt::SharedPtr<LockedItem> lockAndWait(const LockNode& key)
    {
        adt::SharedPtr<LockedItem> item = globalLocks.getLock(key, false);
        EXPECT_TRUE(pump([&] { return item->ready(); }));
        return item;
    }

};

TEST_F(LockServerTest, SecondUserIsRefusedUntilTheHolderUnlocks)
{
    const LockNode node{0, 101};
    const LockNode object{1.5, 101};
    logInTo(*server, "admin", "admin");
    adt::SharedPtr<LockedItem> mine = lockAndWait(node);
    ASSERT_FALSE(mine->isError()) << mine->errorText.c_str();
    EXPECT_EQ(mine->state, 1);
    adt::SharedPtr<LockedItem> part = lockAndWait(object);
    ASSERT_FALSE(part->isError());
    EXPECT_EQ(globalLocks.findLock(node).get(), mine.get());
    EXPECT_EQ(globalLocks.findLock(object).get(), part.get());
    EXPECT_EQ(globalLocks.heldLocks.Count(), 2);

    // Another user on a new connection: the held locks are taken again at
    // its login, and the server refuses them.
    logInTo(*server, "operator", "operator");
    ASSERT_TRUE(pump([&] { return mine->state == 0 && part->state == 0; }));
    EXPECT_EQ(globalLocks.heldLocks.Count(), 0);
    core::FailLockNodeInfo info;
    mine->getFailInfo(info);
    EXPECT_EQ(info.userId, 1001);
    EXPECT_EQ(std::string(info.userName, size_t(info.userNameLength)), "admin");

    // Asked for afresh in a later frame, it is refused again, with the holder.
    frame();
    adt::SharedPtr<LockedItem> theirs = lockAndWait(node);
    EXPECT_NE(theirs.get(), mine.get());
    EXPECT_EQ(theirs->state, 0);
    EXPECT_TRUE(theirs->isError());
    EXPECT_STREQ(theirs->holderName.c_str(), "admin");
    theirs->getFailInfo(info);
    EXPECT_EQ(info.userId, 1001);
    // Asked again after its answer, the refusal moves to the failed locks of
    // this frame.
    EXPECT_EQ(globalLocks.findLock(node).get(), theirs.get());
    EXPECT_EQ(globalLocks.failedLocks.size(), 1u);

    // The holder comes back, takes the lock again as its own and releases it.
    logInTo(*server, "admin", "admin");
    frame();
    adt::SharedPtr<LockedItem> again = lockAndWait(node);
    ASSERT_FALSE(again->isError()) << again->holderName.c_str();
    EXPECT_EQ(globalLocks.findLock(node).get(), again.get());
    again->unlock();
    ASSERT_TRUE(pump([&] { return again->ready(); }));
    EXPECT_FALSE(globalLocks.findLock(node));

    // Now the other user is granted it.
    logInTo(*server, "operator", "operator");
    frame();
    adt::SharedPtr<LockedItem> granted = lockAndWait(node);
    EXPECT_FALSE(granted->isError()) << granted->holderName.c_str();
    EXPECT_EQ(granted->state, 1);

    const std::vector<std::string> lines = receiveLog(*server);
    EXPECT_TRUE(logHas(lines, "code=70 node=101")) << testing::PrintToString(lines);
    EXPECT_TRUE(logHas(lines, "code=71 node=101")) << testing::PrintToString(lines);
}

TEST_F(LockServerTest, ReLockOfTheSameUserKeepsItsLocks)
{
    const LockNode object{2, 102};
    logInTo(*server, "admin", "admin");
    adt::SharedPtr<LockedItem> mine = lockAndWait(object);
    ASSERT_FALSE(mine->isError());
    globalLocks.findLock(object);

    logInTo(*server, "admin", "admin");
    ASSERT_TRUE(pump([&] { return countLines(receiveLog(*server), "code=70 node=102") >= 2; }));
    // Let the re-lock's reply come in.
    for (int i = 0; i < 20; ++i)
        frame();
    EXPECT_EQ(mine->state, 1);
    EXPECT_FALSE(mine->isError());
    EXPECT_EQ(globalLocks.findLock(object).get(), mine.get());
    // The re-lock names the object twice.
    EXPECT_TRUE(logHas(receiveLog(*server), "body 20 02 08 00 00 00 00 00 00 00 40 03 08"))
        << testing::PrintToString(receiveLog(*server));
}

TEST_F(LockServerTest, UnknownNodeFailsTheLock)
{
    logInTo(*server, "admin", "admin");
    adt::SharedPtr<LockedItem> item = lockAndWait({0, 999});
    EXPECT_EQ(item->state, 0);
    EXPECT_STREQ(item->errorText.c_str(), "Узел не найден");
}

} // namespace
} // namespace net_test
