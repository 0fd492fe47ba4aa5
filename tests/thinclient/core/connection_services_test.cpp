#include "thinclient/core/connection_services.h"

#include <gtest/gtest.h>

#include "adt/adt_string.h"
#include "thinclient/core/net_task.h"
#include "thinclient/core/shell_services.h"

namespace {

class ConnectionServicesTest : public ::testing::Test {
protected:
    inline static int flushes = 0;
    inline static int steps = 0;
};

TEST_F(ConnectionServicesTest, WithoutAConnectionTheForwardersDoNothing)
{
    EXPECT_FALSE(core::flushServerConnection());
    core::stepServerConnection();
    EXPECT_EQ(core::connectionThreadResultRequestId(), 0u);
    adt::LongString name("stale");
    core::connectionLoginUserName(name);
    EXPECT_STREQ(name.c_str(), "");
    name = "stale";
    core::connectionDatabaseName(name);
    EXPECT_STREQ(name.c_str(), "");
    EXPECT_TRUE(core::is_connection_possible);
    EXPECT_FALSE(core::connection_active);
    EXPECT_FALSE(core::canRebalancingHeavyRequests);
    EXPECT_EQ(core::netActivityCmdOption, 2);
    EXPECT_EQ(core::applicationStartDateTime, 0.0);
    EXPECT_EQ(core::applicationStartClock, 0u);
}

TEST_F(ConnectionServicesTest, TheInstalledConnectionIsCalledUntilItIsTakenAway)
{
    flushes = steps = 0;
    static const core::ConnectionServices connection{
        .flush = [] { ++flushes; },
        .step = [] { ++steps; },
        .resultRequestId = [] { return 314u; },
        .loginUserName = [](adt::LongString& out) { out = "Иванов"; },
        .databaseName = [](adt::LongString& out) { out = "base"; },
    };
    EXPECT_EQ(core::installConnectionServices(&connection), nullptr);
    EXPECT_TRUE(core::flushServerConnection());
    core::stepServerConnection();
    core::stepServerConnection();
    EXPECT_EQ(core::connectionThreadResultRequestId(), 314u);
    EXPECT_EQ(flushes, 1);
    EXPECT_EQ(steps, 2);
    adt::LongString text;
    core::connectionLoginUserName(text);
    EXPECT_STREQ(text.c_str(), "Иванов");
    core::connectionDatabaseName(text);
    EXPECT_STREQ(text.c_str(), "base");

    EXPECT_EQ(core::installConnectionServices(nullptr), &connection);
    EXPECT_FALSE(core::flushServerConnection());
    core::stepServerConnection();
    EXPECT_EQ(steps, 2);
    core::connectionLoginUserName(text);
    EXPECT_STREQ(text.c_str(), "");
}

// Counts its polls and finishes when told to.
class PolledTask : public core::NetTask {
public:
    PolledTask(int& polls, bool& done) : _polls(polls), _done(done) {}
    bool isComplete() override
    {
        ++_polls;
        return _done;
    }

private:
    int& _polls;
    bool& _done;
};

TEST_F(ConnectionServicesTest, NetTasksGoToTheConnectionOrWaitWithoutOne)
{
    int polls = 0;
    bool done = false;
    EXPECT_FALSE(core::hasServerConnection());
    core::addServerConnectionNetTask(nullptr, new PolledTask(polls, done));
    EXPECT_EQ(polls, 1) << "taken into the connectionless queue, which polls it at once";
    EXPECT_TRUE(core::connectionlessNetTasks().isEmpty()) << "inverted: the queue holds the task";
    core::connectionlessNetTasks().idle();
    EXPECT_EQ(polls, 2);
    done = true;
    core::connectionlessNetTasks().idle();
    EXPECT_FALSE(core::connectionlessNetTasks().isEmpty());

    static ::ServerConnection* givenConnection;
    static core::NetTask* givenTask;
    givenConnection = nullptr;
    givenTask = nullptr;
    static const core::ConnectionServices queueing{
        .addNetTask =
            [](::ServerConnection* connection, core::NetTask* task) {
                givenConnection = connection;
                givenTask = task;
            },
    };
    core::installConnectionServices(&queueing);
    EXPECT_TRUE(core::hasServerConnection());
    int stand_in = 0;
    auto* connection = reinterpret_cast<::ServerConnection*>(&stand_in);
    PolledTask task(polls, done);
    core::addServerConnectionNetTask(connection, &task);
    EXPECT_EQ(givenConnection, connection);
    EXPECT_EQ(givenTask, &task);
    EXPECT_FALSE(core::connectionlessNetTasks().isEmpty());
}

TEST_F(ConnectionServicesTest, ResetPutsTheStartValuesBack)
{
    core::is_connection_possible = false;
    core::connection_active = true;
    core::canRebalancingHeavyRequests = true;
    core::connectionThreadOperation = 104;
    static const core::ConnectionServices flushing{.flush = [] {}};
    core::installConnectionServices(&flushing);
    core::globalFrameNo = 9;
    core::netActivityCmdOption = 0;
    core::applicationStartDateTime = 45000.5;
    core::applicationStartClock = 1234;
    core::resetServerConnectionServices();
    core::resetShellServices();
    EXPECT_TRUE(core::is_connection_possible);
    EXPECT_FALSE(core::connection_active);
    EXPECT_FALSE(core::canRebalancingHeavyRequests);
    EXPECT_EQ(core::connectionThreadOperation, 0u);
    EXPECT_FALSE(core::flushServerConnection());
    EXPECT_EQ(core::globalFrameNo, 0);
    EXPECT_EQ(core::netActivityCmdOption, 2);
    EXPECT_EQ(core::applicationStartDateTime, 0.0);
    EXPECT_EQ(core::applicationStartClock, 0u);
}

} // namespace
