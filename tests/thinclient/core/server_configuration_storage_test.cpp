#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "request_task_fixture.h"
#include "thinclient/core/configuration_storage.h"
#include "thinclient/core/connection_services.h"
#include "thinclient/core/net_task.h"
#include "thinclient/core/request_task_catalogue.h"

namespace {

using core::ConfigurationType;
using core::ServerConfigurationStorage;
using core_test::B;
using core_test::bytesOf;

// Outgoing requests as the connection would take them.
struct Sent {
    core::RequestTask* task;
    int code;
    double nodeId;
    std::string body;
    std::string extra;
};

// Records every delivery as "name type/node:content" and may act from inside it.
class Receiver : public core::Configurable {
public:
    Receiver(std::vector<std::string>& journal, std::string name) : _journal(journal), _name(std::move(name)) {}
    void notifyConfigurationLoaded(ConfigurationType type, double nodeId, const adt::LongString& key,
                                   const adt::MemoryBuffer& content) override
    {
        _journal.push_back(_name + " " + std::to_string(int(type)) + "/" + std::to_string(int(nodeId)) + ":" +
                           bytesOf(content) + (key.Length() ? " key=" + std::string(key.c_str()) : ""));
        if (onLoaded)
            onLoaded();
    }
    std::function<void()> onLoaded;

private:
    std::vector<std::string>& _journal;
    std::string _name;
};

adt::MemoryBuffer bufferOf(const std::string& bytes)
{
    adt::MemoryBuffer buffer;
    buffer.Assign(bytes.data(), bytes.size());
    return buffer;
}

class ServerConfigurationStorageTest : public core_test::RequestTaskTest {
protected:
    void SetUp() override
    {
        RequestTaskTest::SetUp();
        current = this;
        static core::ConnectionServices hooks;
        hooks.addNetTask = [](::ServerConnection*, core::NetTask* task) {
            auto* request = dynamic_cast<core::RequestTask*>(task);
            ASSERT_NE(request, nullptr);
            current->sent.push_back(Sent{request, int(request->query.requestCode), request->query.nodeId,
                                         bytesOf(request->query.body, request->query.bodySize),
                                         bytesOf(request->query.extra, request->query.extraSize)});
            current->queue.add(task);
        };
        core::installConnectionServices(&hooks);
        auto owned = std::make_unique<ServerConfigurationStorage>();
        storage = owned.get();
        core::globalConfigurationStorage = std::move(owned);
    }
    void TearDown() override
    {
        core::globalConfigurationStorage.reset();
        queue.idle();
        current = nullptr;
        RequestTaskTest::TearDown();
    }

    void frame() { queue.idle(); }
    void answerSent(size_t index, const std::string& reply)
    {
        ASSERT_LT(index, sent.size());
        answer(*sent[index].task, reply);
        frame();
    }
    void failSent(size_t index)
    {
        ASSERT_LT(index, sent.size());
        fail(*sent[index].task, "Нет доступа", "", "");
        frame();
    }
    size_t waitingCount() const { return storage->waitingList().count(); }

    inline static ServerConfigurationStorageTest* current = nullptr;
    core::NetTaskQueue queue;
    std::vector<Sent> sent;
    std::vector<std::string> journal;
    ServerConfigurationStorage* storage = nullptr;
};

// Type 109 (0x6D) for node 42: the body is item 1, a 32-bit type number.
const std::string GetBody109 = B("\x01\x04\x6d\x00\x00\x00");

TEST_F(ServerConfigurationStorageTest, RequestAsksTheServerAndTheReplyReachesTheReceiverAndTheCache)
{
    Receiver a(journal, "a");
    storage->requestConfiguration(ConfigurationType(109), 42, &a);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].code, 137);
    EXPECT_EQ(sent[0].nodeId, 42);
    EXPECT_EQ(sent[0].body, GetBody109);
    EXPECT_EQ(a.pendingRequests, 1);
    ASSERT_NE(ServerConfigurationStorage::contents(ConfigurationType(109)), nullptr);
    const core::ConfigurationContent* asked = ServerConfigurationStorage::contents(ConfigurationType(109))->find(42);
    ASSERT_NE(asked, nullptr);
    EXPECT_FALSE(asked->loaded);
    EXPECT_TRUE(journal.empty());

    answerSent(0, B("\x01\x04\x03\x00\x00\x00"));
    EXPECT_EQ(journal, std::vector<std::string>{B("a 109/42:\x01\x04\x03\x00\x00\x00")});
    EXPECT_EQ(a.pendingRequests, 0);
    EXPECT_EQ(waitingCount(), 0u);
    EXPECT_TRUE(storage->requestTasks().count() == 0) << "the finished task is unlinked";

    // Answered from the cache at once, without a request.
    Receiver b(journal, "b");
    storage->requestConfiguration(ConfigurationType(109), 42, &b);
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_EQ(journal.back(), B("b 109/42:\x01\x04\x03\x00\x00\x00"));
    EXPECT_EQ(b.pendingRequests, 0);
}

TEST_F(ServerConfigurationStorageTest, PairsAreKeptApartByTypeAndNode)
{
    Receiver a(journal, "a");
    storage->requestConfiguration(ConfigurationType(103), 7, &a);
    storage->requestConfiguration(ConfigurationType(103), 8, &a);
    storage->requestConfiguration(ConfigurationType(108), 7, &a);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(a.pendingRequests, 3);
    EXPECT_EQ(sent[2].body, B("\x01\x04\x6c\x00\x00\x00"));
    answerSent(1, "eight");
    EXPECT_EQ(journal, std::vector<std::string>{"a 103/8:eight"});
    answerSent(2, "model");
    answerSent(0, "seven");
    EXPECT_EQ(journal, (std::vector<std::string>{"a 103/8:eight", "a 108/7:model", "a 103/7:seven"}));
    EXPECT_EQ(a.pendingRequests, 0);
}

TEST_F(ServerConfigurationStorageTest, SameReceiverAskingTwiceIsRegisteredAndNotifiedOnce)
{
    Receiver a(journal, "a");
    storage->requestConfiguration(ConfigurationType(103), 5, &a);
    storage->requestConfiguration(ConfigurationType(103), 5, &a);
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_EQ(a.pendingRequests, 1);
    EXPECT_EQ(waitingCount(), 1u);
    answerSent(0, "x");
    EXPECT_EQ(journal, std::vector<std::string>{"a 103/5:x"});
}

TEST_F(ServerConfigurationStorageTest, TwoReceiversCauseTwoRequestsAndTheSecondReplyOnlyReplacesTheCache)
{
    Receiver a(journal, "a"), b(journal, "b");
    storage->requestConfiguration(ConfigurationType(103), 5, &a);
    storage->requestConfiguration(ConfigurationType(103), 5, &b);
    ASSERT_EQ(sent.size(), 2u);
    answerSent(0, "first");
    // The walk runs from the last registration to the first.
    EXPECT_EQ(journal, (std::vector<std::string>{"b 103/5:first", "a 103/5:first"}));
    answerSent(1, "second");
    EXPECT_EQ(journal.size(), 2u) << "nobody waits any more";
    const core::ConfigurationContent* cached = ServerConfigurationStorage::contents(ConfigurationType(103))->find(5);
    ASSERT_NE(cached, nullptr);
    EXPECT_TRUE(cached->loaded);
    EXPECT_EQ(bytesOf(cached->content), "second");
}

TEST_F(ServerConfigurationStorageTest, StoreSendsTheContentAndAnswersLaterRequestsFromTheCache)
{
    storage->storeConfiguration(ConfigurationType(110), 0, bufferOf(B("\x01\x04\x10\x00\x00\x00")));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].code, 138);
    EXPECT_EQ(sent[0].nodeId, 0);
    EXPECT_EQ(sent[0].body, B("\x01\x04\x10\x00\x00\x00"));
    EXPECT_EQ(sent[0].extra, B("\x01\x04\x6e\x00\x00\x00")) << "type 110 in the extra parameters";

    Receiver a(journal, "a");
    storage->requestConfiguration(ConfigurationType(110), 0, &a);
    EXPECT_EQ(sent.size(), 1u) << "no request for a stored pair";
    EXPECT_EQ(journal, std::vector<std::string>{B("a 110/0:\x01\x04\x10\x00\x00\x00")});
}

TEST_F(ServerConfigurationStorageTest, StoreWhileARequestIsOutNotifiesWithTheStoredContentThenTheReplyReplacesIt)
{
    Receiver a(journal, "a");
    storage->requestConfiguration(ConfigurationType(104), 0, &a);
    storage->storeConfiguration(ConfigurationType(104), 0, bufferOf("mine"));
    EXPECT_EQ(journal, std::vector<std::string>{"a 104/0:mine"});
    EXPECT_EQ(a.pendingRequests, 0);
    ASSERT_EQ(sent.size(), 2u);
    answerSent(0, "server's");
    EXPECT_EQ(journal.size(), 1u);
    EXPECT_EQ(bytesOf(ServerConfigurationStorage::contents(ConfigurationType(104))->find(0)->content), "server's");
}

TEST_F(ServerConfigurationStorageTest, FailedRequestDeliversAnEmptyContentAndTheNextRequestAsksAgain)
{
    Receiver a(journal, "a");
    storage->requestConfiguration(ConfigurationType(66), 9, &a);
    failSent(0);
    EXPECT_EQ(journal, std::vector<std::string>{"a 66/9:"}) << "empty content, empty key";
    EXPECT_EQ(a.pendingRequests, 0);
    EXPECT_EQ(ServerConfigurationStorage::contents(ConfigurationType(66))->find(9), nullptr);
    EXPECT_EQ(storage->requestTasks().count(), 0u);

    storage->requestConfiguration(ConfigurationType(66), 9, &a);
    ASSERT_EQ(sent.size(), 2u) << "asked again";
    answerSent(1, "now");
    EXPECT_EQ(journal.back(), "a 66/9:now");
}

TEST_F(ServerConfigurationStorageTest, TextKeysAreRefusedWithoutRegisteringOrSending)
{
    Receiver a(journal, "a");
    const adt::LongString key("host");
    try {
        storage->requestConfiguration(ConfigurationType(95), key, &a);
        ADD_FAILURE() << "no exception";
    } catch (const adt::Exception& e) {
        EXPECT_STREQ(e.what(), "Ошибка получения конфигурации: не применим строковый ключ конфигурации");
    }
    try {
        storage->storeConfString(ConfigurationType(95), key, adt::LongString("value"));
        ADD_FAILURE() << "no exception";
    } catch (const adt::Exception& e) {
        EXPECT_STREQ(e.what(), "Ошибка сохранения конфигурации: не применим строковый ключ конфигурации");
    }
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(waitingCount(), 0u);
    EXPECT_EQ(a.pendingRequests, 0);
}

TEST_F(ServerConfigurationStorageTest, DestroyedReceiverIsDetachedAndTheReplyIsCachedForNobody)
{
    Receiver stays(journal, "stays");
    {
        Receiver gone(journal, "gone");
        storage->requestConfiguration(ConfigurationType(103), 3, &gone);
        storage->requestConfiguration(ConfigurationType(103), 4, &gone);
        storage->requestConfiguration(ConfigurationType(103), 3, &stays);
        EXPECT_EQ(gone.pendingRequests, 2);
        EXPECT_EQ(waitingCount(), 3u);
    }
    EXPECT_EQ(waitingCount(), 1u) << "both registrations of the destroyed receiver are gone";
    answerSent(0, "three");
    answerSent(1, "four");
    EXPECT_EQ(journal, std::vector<std::string>{"stays 103/3:three"});
    EXPECT_TRUE(ServerConfigurationStorage::contents(ConfigurationType(103))->find(4)->loaded);
}

TEST_F(ServerConfigurationStorageTest, DetachRemovesEveryRegistrationOfTheReceiver)
{
    Receiver a(journal, "a"), b(journal, "b");
    storage->requestConfiguration(ConfigurationType(1), 1, &a);
    storage->requestConfiguration(ConfigurationType(1), 1, &b);
    storage->requestConfiguration(ConfigurationType(2), 1, &a);
    storage->detach(&a);
    EXPECT_EQ(a.pendingRequests, 0);
    ASSERT_EQ(waitingCount(), 1u);
    EXPECT_EQ(storage->waitingList()[0].receiver, &b);
    answerSent(0, "one");
    answerSent(2, "two");
    EXPECT_EQ(journal, std::vector<std::string>{"b 1/1:one"});
}

TEST_F(ServerConfigurationStorageTest, ReceiverMayDetachOthersOrAskAgainFromItsCallback)
{
    Receiver a(journal, "a"), b(journal, "b"), c(journal, "c");
    storage->requestConfiguration(ConfigurationType(3), 1, &a);
    storage->requestConfiguration(ConfigurationType(3), 1, &b);
    storage->requestConfiguration(ConfigurationType(3), 1, &c);
    // c is notified first; it drops b and asks for another pair.
    c.onLoaded = [&] {
        storage->detach(&b);
        storage->requestConfiguration(ConfigurationType(3), 2, &c);
    };
    answerSent(0, "v");
    EXPECT_EQ(journal, (std::vector<std::string>{"c 3/1:v", "a 3/1:v"}));
    EXPECT_EQ(b.pendingRequests, 0);
    EXPECT_EQ(c.pendingRequests, 1);
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[3].nodeId, 2);
}

TEST_F(ServerConfigurationStorageTest, ReceiverStoringFromItsCallbackStillReadsTheContentItWasGiven)
{
    storage->storeConfiguration(ConfigurationType(67), 1, bufferOf("cached settings"));
    class Rewriter : public core::Configurable {
    public:
        explicit Rewriter(ServerConfigurationStorage* storage) : _storage(storage) {}
        void notifyConfigurationLoaded(ConfigurationType type, double nodeId, const adt::LongString&,
                                       const adt::MemoryBuffer& content) override
        {
            _storage->storeConfiguration(type, nodeId, bufferOf("replaced while being read"));
            // Enough further nodes that the type's table grows and moves its entries.
            for (int i = 2; i < 200; ++i)
                _storage->storeConfiguration(type, i, bufferOf("other"));
            seen = bytesOf(content);
        }
        std::string seen;

    private:
        ServerConfigurationStorage* _storage;
    } rewriter(storage);
    storage->requestConfiguration(ConfigurationType(67), 1, &rewriter);
    EXPECT_EQ(rewriter.seen, "cached settings");
    EXPECT_EQ(bytesOf(ServerConfigurationStorage::contents(ConfigurationType(67))->find(1)->content),
              "replaced while being read");
}

TEST_F(ServerConfigurationStorageTest, DestroyingTheStorageDropsTheCacheAndCancelsOutstandingRequests)
{
    Receiver a(journal, "a");
    storage->storeConfiguration(ConfigurationType(108), 11, bufferOf("layout"));
    storage->requestConfiguration(ConfigurationType(109), 12, &a);
    ASSERT_EQ(storage->requestTasks().count(), 1u);
    core::globalConfigurationStorage.reset();
    EXPECT_EQ(ServerConfigurationStorage::contents(ConfigurationType(108)), nullptr);
    EXPECT_EQ(ServerConfigurationStorage::contents(ConfigurationType(109)), nullptr);
    frame();
    EXPECT_TRUE(journal.empty());
}

TEST_F(ServerConfigurationStorageTest, ClientConfigurableIsOffUntilStartUpSetsIt)
{
    EXPECT_FALSE(core::clientConfigurable);
}

} // namespace
