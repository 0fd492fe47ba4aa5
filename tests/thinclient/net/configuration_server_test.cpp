// The server configuration storage against the test application server:
// stored contents reach the server and come back to a storage that starts
// with an empty cache; a configuration never stored arrives empty.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "adt/adt_buffer.h"
#include "adt/adt_string.h"
#include "net_test_support.h"
#include "thinclient/core/configuration_storage.h"

namespace net_test {
namespace {

using core::ConfigurationType;

struct Delivery {
    int type;
    double nodeId;
    std::string key;
    std::string content;
};

class Collector : public core::Configurable {
public:
    void notifyConfigurationLoaded(ConfigurationType type, double nodeId, const adt::LongString& key,
                                   const adt::MemoryBuffer& content) override
    {
        got.push_back({int(type), nodeId, key.c_str(),
                       std::string(reinterpret_cast<const char*>(content.Data()), content.Size())});
    }
    std::vector<Delivery> got;
};

adt::MemoryBuffer bufferOf(const std::string& bytes)
{
    adt::MemoryBuffer buffer;
    buffer.Assign(bytes.data(), bytes.size());
    return buffer;
}

class ConfigurationServerTest : public ConnectionFixture {
protected:
    void SetUp() override
    {
        ConnectionFixture::SetUp();
        loggedIn();
        if (HasFatalFailure())
            return;
        core::globalConfigurationStorage = std::make_unique<core::ServerConfigurationStorage>();
    }
    void TearDown() override
    {
        core::globalConfigurationStorage.reset();
        ConnectionFixture::TearDown();
    }
    // A fresh storage: nothing cached, everything asked of the server.
    void restartStorage()
    {
        core::globalConfigurationStorage = std::make_unique<core::ServerConfigurationStorage>();
    }
};

TEST_F(ConfigurationServerTest, StoredConfigurationsComeBackFromTheServer)
{
    // Application settings: item 1 is 3 lines per wheel step.
    const std::string settings("\x01\x04\x03\x00\x00\x00", 6);
    core::globalConfigurationStorage->storeConfiguration(ConfigurationType(109), 1001, bufferOf(settings));
    core::globalConfigurationStorage->storeConfiguration(ConfigurationType(103), 77, bufferOf("view of 77"));
    restartStorage();

    Collector receiver;
    core::globalConfigurationStorage->requestConfiguration(ConfigurationType(109), 1001, &receiver);
    core::globalConfigurationStorage->requestConfiguration(ConfigurationType(103), 77, &receiver);
    core::globalConfigurationStorage->requestConfiguration(ConfigurationType(103), 78, &receiver);
    EXPECT_TRUE(receiver.got.empty()) << "nothing cached in the new storage";
    ASSERT_TRUE(pump([&] { return receiver.got.size() == 3; })) << log.text();
    EXPECT_EQ(receiver.pendingRequests, 0);

    std::vector<std::string> byPair(3);
    for (const Delivery& d : receiver.got) {
        EXPECT_EQ(d.key, "");
        if (d.type == 109 && d.nodeId == 1001)
            byPair[0] = d.content;
        else if (d.type == 103 && d.nodeId == 77)
            byPair[1] = d.content;
        else if (d.type == 103 && d.nodeId == 78)
            byPair[2] = "delivered:" + d.content;
        else
            ADD_FAILURE() << "unexpected pair " << d.type << "/" << d.nodeId;
    }
    EXPECT_EQ(byPair[0], settings);
    EXPECT_EQ(byPair[1], "view of 77");
    EXPECT_EQ(byPair[2], "delivered:") << "a configuration never stored arrives empty";

    // Later requests come from the cache without a round trip.
    Collector later;
    core::globalConfigurationStorage->requestConfiguration(ConfigurationType(103), 77, &later);
    ASSERT_EQ(later.got.size(), 1u);
    EXPECT_EQ(later.got[0].content, "view of 77");

    const std::vector<std::string> lines = receiveLog(*server);
    int gets = 0, sets = 0;
    for (const std::string& line : lines) {
        gets += line.find("code=137 ") != std::string::npos && line.find("1 request") != std::string::npos;
        sets += line.find("code=138 ") != std::string::npos && line.find("1 request") != std::string::npos;
    }
    EXPECT_EQ(gets, 3) << testing::PrintToString(lines);
    EXPECT_EQ(sets, 2);
}

TEST_F(ConfigurationServerTest, ReceiverDestroyedWhileWaitingIsNotCalledAndTheReplyIsCached)
{
    core::globalConfigurationStorage->storeConfiguration(ConfigurationType(108), 5, bufferOf("layout"));
    restartStorage();
    auto gone = std::make_unique<Collector>();
    Collector stays;
    core::globalConfigurationStorage->requestConfiguration(ConfigurationType(108), 5, gone.get());
    core::globalConfigurationStorage->requestConfiguration(ConfigurationType(108), 6, &stays);
    gone.reset();
    ASSERT_TRUE(pump([&] { return stays.got.size() == 1; }));
    // Both replies are in once the later one is: the server answers in order.
    auto* storage = static_cast<core::ServerConfigurationStorage*>(core::globalConfigurationStorage.get());
    ASSERT_TRUE(pump([&] { return storage->requestTasks().count() == 0; }));
    const core::ConfigurationContent* cached = core::ServerConfigurationStorage::contents(ConfigurationType(108))->find(5);
    ASSERT_NE(cached, nullptr);
    EXPECT_TRUE(cached->loaded);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(cached->content.Data()), cached->content.Size()), "layout");
}

} // namespace
} // namespace net_test
