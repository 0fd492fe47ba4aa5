// User configurations at the test application server: the configuration
// node is found or made under the user's node, its topics come back in a
// later load, an earlier node's content is carried over, each user gets
// nodes of their own, and a refused request reaches the waiter.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "adt/adt_buffer.h"
#include "common/session_data.h"
#include "net_test_support.h"
#include "thinclient/core/configurations.h"
#include "thinclient/core/mtd_node_user_tasks.h"
#include "thinclient/core/request_task_catalogue.h"

namespace net_test {
namespace {

using core::Configuration;
using core::ConfigurationType;

adt::MemoryBuffer bufferOf(const std::string& bytes)
{
    adt::MemoryBuffer buffer;
    buffer.Assign(bytes.data(), bytes.size());
    return buffer;
}

std::string bytesOf(const adt::MemoryBuffer& buffer)
{
    return std::string(reinterpret_cast<const char*>(buffer.Data()), buffer.Size());
}

class Waiter : public core::CompleteWaiter {
public:
    void notifyComplete(core::CompleteNotifier* cc) override
    {
        journal.push_back("complete");
        CompleteWaiter::notifyComplete(cc);
    }
    void notifyError(core::CompleteNotifier* cc) override
    {
        journal.push_back("error");
        CompleteWaiter::notifyError(cc);
    }
    std::vector<std::string> journal;
};

class ConfigurationFoldersServerTest : public ConnectionFixture {
protected:
    void SetUp() override
    {
        ConnectionFixture::SetUp();
        server = startServer({});
    }

    // Loads the type and steps frames until the waiter hears.
    std::unique_ptr<Configuration> loaded(ConfigurationType type, Waiter& waiter)
    {
        auto conf = std::make_unique<Configuration>(serverConnection);
        conf->load(type, &waiter, 1);
        EXPECT_TRUE(pump([&] { return !waiter.journal.empty(); })) << log.text();
        return conf;
    }

    // Frames until every request queued on the connection has its reply.
    void settle()
    {
        ASSERT_TRUE(pump([] { return !serverConnection->_netTasks.isEmpty(); }));
    }

    int requests(int code)
    {
        // The request line, not the parameter block's header line.
        int count = 0;
        for (const std::string& line : receiveLog(*server))
            count += line.find(" 1 request ") != std::string::npos &&
                     line.find(" code=" + std::to_string(code) + " ") != std::string::npos;
        return count;
    }

    std::string topic(Configuration& conf, double nodeId, const char* name)
    {
        adt::MemoryBuffer out;
        conf.getTopic(nodeId, name, out);
        return bytesOf(out);
    }

};

TEST_F(ConfigurationFoldersServerTest, TopicsStoredInANewNodeComeBackInALaterLoad)
{
    logInTo(*server, "admin", "admin");
    Waiter first;
    std::unique_ptr<Configuration> conf = loaded(ConfigurationType(9), first);
    ASSERT_EQ(first.journal, std::vector<std::string>{"complete"}) << conf->errorText.c_str();
    ASSERT_NE(conf->cache.get(), nullptr);
    EXPECT_TRUE(conf->isEmpty());
    const double nodeId = conf->confNodeId;
    EXPECT_GE(nodeId, 1000000);
    EXPECT_EQ(requests(5), 1);
    EXPECT_EQ(requests(2), 1);
    EXPECT_EQ(requests(10), 0) << "a new node has nothing to fetch";

    conf->setTopic(0, "selected", bufferOf("node 101"));
    conf->setTopic(101, "Ширина столбцов", bufferOf("120;80"));
    conf->getConfFolder(0, "favourites")->setConfItem(102, bufferOf("pinned"));
    conf->store();
    settle();
    EXPECT_EQ(requests(134), 1);
    conf->store();
    settle();
    EXPECT_EQ(requests(134), 2) << "sent again: what was loaded still differs";

    // With the cache gone and the names forgotten, everything comes from the
    // server: the node by its name, then its content.
    conf.reset();
    ASSERT_EQ(core::confCachHash.FindKey(nodeId), nullptr);
    core::resetConfNames();
    Waiter second;
    conf = loaded(ConfigurationType(9), second);
    ASSERT_EQ(second.journal, std::vector<std::string>{"complete"});
    EXPECT_EQ(conf->confNodeId, nodeId);
    EXPECT_EQ(requests(2), 1) << "found, not made again";
    EXPECT_EQ(requests(10), 1);
    EXPECT_EQ(topic(*conf, 0, "selected"), "node 101");
    EXPECT_EQ(topic(*conf, 101, "Ширина столбцов"), "120;80");
    adt::MemoryBuffer pinned;
    conf->getConfFolder(0, "favourites")->getConfItem(102, pinned);
    EXPECT_EQ(bytesOf(pinned), "pinned");

    // Loaded as stored: nothing differs, nothing is sent.
    const int stores = requests(134);
    conf->store();
    settle();
    EXPECT_EQ(requests(134), stores);
}

TEST_F(ConfigurationFoldersServerTest, EarlierNodeContentMovesIntoTheNewlyNamedNode)
{
    logInTo(*server, "admin", "admin");
    // The postponed notifications were once kept under a misspelt name.
    core::RequestCallbackTaskWaiter made;
    made.status = 2;
    serverConnection->addNetTask(new core::AddUserConf(&made, 1001, ".отложеные оповещения"));
    ASSERT_TRUE(pump([&] { return made.status != 2; }));
    ASSERT_EQ(made.status, 1) << made.errorText.c_str();
    double oldNode = 0;
    ASSERT_GE(made.result.Size(), 10u);
    std::memcpy(&oldNode, made.result.Data() + 2, 8);
    {
        adt::SharedPtr<core::ConfCache> topics(new core::ConfCache(oldNode));
        topics->setTopic(0, "postponed", bufferOf("3 messages"));
        topics->store(serverConnection, true);
        settle();
    }

    Waiter waiter;
    std::unique_ptr<Configuration> conf = loaded(ConfigurationType(11), waiter);
    ASSERT_EQ(waiter.journal, std::vector<std::string>{"complete"}) << conf->errorText.c_str();
    EXPECT_NE(conf->confNodeId, oldNode);
    EXPECT_EQ(topic(*conf, 0, "postponed"), "3 messages");

    // Stored, the topics land in the new node; the old one keeps its own.
    conf->setTopic(0, "postponed", bufferOf("4 messages"));
    conf->store();
    settle();
    const double newNode = conf->confNodeId;
    conf.reset();
    core::resetConfNames();
    Waiter again;
    conf = loaded(ConfigurationType(11), again);
    EXPECT_EQ(conf->confNodeId, newNode);
    EXPECT_EQ(topic(*conf, 0, "postponed"), "4 messages");
    EXPECT_EQ(requests(2), 2) << "the old node and the new one, nothing more";
}

TEST_F(ConfigurationFoldersServerTest, EachUserHasNodesOfTheirOwn)
{
    logInTo(*server, "admin", "admin");
    Waiter adminWaiter;
    std::unique_ptr<Configuration> admins = loaded(ConfigurationType(10), adminWaiter);
    ASSERT_EQ(adminWaiter.journal, std::vector<std::string>{"complete"});
    admins->setTopic(0, "bookmark", bufferOf("admin's"));
    admins->store();
    settle();
    const double adminNode = admins->confNodeId;
    admins.reset();

    // The same process, another login: the names learnt for the first user
    // must not lead the second one into the first one's node.
    logInTo(*server, "operator", "operator");
    ASSERT_EQ(currentConnectedUserID, 1002);
    Waiter operatorWaiter;
    std::unique_ptr<Configuration> operators = loaded(ConfigurationType(10), operatorWaiter);
    ASSERT_EQ(operatorWaiter.journal, std::vector<std::string>{"complete"}) << operators->errorText.c_str();
    EXPECT_NE(operators->confNodeId, adminNode);
    EXPECT_TRUE(operators->isEmpty());
    EXPECT_EQ(topic(*operators, 0, "bookmark"), "");
}

TEST_F(ConfigurationFoldersServerTest, RefusedRequestReachesTheWaiterWithTheServersTexts)
{
    logInTo(*server, "admin", "admin");
    // Stands for a server that refuses the listing: another user's node.
    currentConnectedUserID = 1002;
    Waiter waiter;
    std::unique_ptr<Configuration> conf = loaded(ConfigurationType(9), waiter);
    EXPECT_EQ(waiter.journal, std::vector<std::string>{"error"});
    EXPECT_NE(std::string(conf->errorText.c_str()).find("Недостаточно прав"), std::string::npos)
        << conf->errorText.c_str();
    EXPECT_NE(std::string(conf->errorDetail.c_str()).find("не является узлом пользователя admin"), std::string::npos)
        << conf->errorDetail.c_str();
    EXPECT_EQ(conf->cache.get(), nullptr);
    EXPECT_EQ(requests(2), 0);

    // The configuration still hands out a folder of its own.
    core::ConfFolder* folder = conf->getConfFolder(0, "grid");
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder, conf->localFolder.get());
}

} // namespace
} // namespace net_test
