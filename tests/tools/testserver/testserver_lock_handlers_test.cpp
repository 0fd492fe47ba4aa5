// The lock table of the test server, asked directly as the connections ask
// it: one lock per node and object, refused to every other user.
#include "testserver/fixtures.h"
#include "testserver/lock_handlers.h"
#include "tools/testserver/testserver_harness.h"

#include <gtest/gtest.h>

#include <string>

namespace testserver_test {
namespace {

using testserver::RequestHeader;
using testserver::RequestOutcome;

const std::string kObject2 = std::string("\x02\x08", 2) + std::string("\x00\x00\x00\x00\x00\x00\x00\x40", 8);
const std::string kReLock2 = kObject2 + std::string("\x03\x08", 2) + std::string("\x00\x00\x00\x00\x00\x00\x00\x40", 8);

class LockHandlers : public ::testing::Test {
protected:
    void SetUp() override
    {
        fixtures = testserver::Fixtures::load(demoFixtures());
        admin = fixtures.findUser("admin");
        operatorUser = fixtures.findUser("operator");
        ASSERT_NE(admin, nullptr);
        ASSERT_NE(operatorUser, nullptr);
    }
    void TearDown() override { testserver::setLockRequester(nullptr); }

    RequestOutcome lock(const testserver::FixtureUser* user, double node, const std::string& body)
    {
        testserver::setLockRequester(user);
        RequestHeader h;
        h.code = 70;
        h.nodeId = node;
        return testserver::answerLockNode(fixtures, h, body);
    }
    RequestOutcome unlock(const testserver::FixtureUser* user, double node, const std::string& body)
    {
        testserver::setLockRequester(user);
        RequestHeader h;
        h.code = 71;
        h.nodeId = node;
        return testserver::answerUnlockNode(fixtures, h, body);
    }

    testserver::Fixtures fixtures;
    const testserver::FixtureUser* admin = nullptr;
    const testserver::FixtureUser* operatorUser = nullptr;
};

TEST_F(LockHandlers, LockIsRefusedToOthersUntilItsHolderUnlocks)
{
    // 1001 as a double, then "admin".
    const std::string refusal = std::string("\x05\x08\x00\x00\x00\x00\x00\x48\x8F\x40", 10) + "\x07\x05" "admin";

    RequestOutcome r = lock(admin, 102, kObject2);
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(r.data, "");
    // The holder again, as a re-lock: granted.
    r = lock(admin, 102, kReLock2);
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(r.data, "");

    r = lock(operatorUser, 102, kObject2);
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(r.data, refusal);
    // The node as a whole is another lock.
    r = lock(operatorUser, 102, "");
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(r.data, "");

    r = unlock(operatorUser, 102, kObject2);
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(r.errorText, "Блокировка принадлежит другому пользователю");
    EXPECT_EQ(r.errorDetail, "admin");

    r = unlock(admin, 102, kObject2);
    EXPECT_FALSE(r.failed);
    r = lock(operatorUser, 102, kObject2);
    EXPECT_EQ(r.data, "");
    EXPECT_FALSE(unlock(operatorUser, 102, kObject2).failed);
    EXPECT_FALSE(unlock(operatorUser, 102, "").failed);
    // Nobody holds it: releasing it again succeeds.
    EXPECT_FALSE(unlock(operatorUser, 102, kObject2).failed);
}

TEST_F(LockHandlers, BadRequestsFail)
{
    struct Case {
        const char* name;
        uint32_t code;
        double node;
        std::string body;
        const char* text;
    } cases[] = {
        {"unknown node", 70, 999, "", "Узел не найден"},
        {"unknown node unlock", 71, 999, "", "Узел не найден"},
        {"item 3 alone", 70, 101, std::string("\x03\x08", 2) + std::string(8, '\0'), "Неверные параметры запроса"},
        {"item 3 on unlock", 71, 101, kReLock2, "Неверные параметры запроса"},
        {"other item", 70, 101, std::string("\x09\x00", 2), "Неверные параметры запроса"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RequestOutcome r = c.code == 70 ? lock(admin, c.node, c.body) : unlock(admin, c.node, c.body);
        EXPECT_TRUE(r.failed);
        EXPECT_EQ(r.errorText, c.text);
    }
    EXPECT_EQ(lock(nullptr, 101, "").errorText, "Пользователь не вошел в систему");
    EXPECT_EQ(unlock(nullptr, 101, "").errorText, "Пользователь не вошел в систему");
}

} // namespace
} // namespace testserver_test
