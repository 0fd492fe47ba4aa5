// Node records asked of the test application server with the node
// information task and read with the record reader.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "net_test_support.h"
#include "thinclient/core/core_node.h"
#include "thinclient/core/mtd_node_tasks.h"

namespace net_test {
namespace {

using core::GetNodeInfoTask;
using core::NodeInfo;
using core::RequestCallbackTask;

// Reads each reply as the caches do, inside the callback, keyed by task kind.
class InfoReceiver : public core::RequestCallback {
public:
    struct Outcome {
        bool complete = false;
        bool read = false;
        NodeInfo info;
        std::string text;
        uint32_t options = 0;
    };

    void requestComplete(RequestCallbackTask* task) override
    {
        auto* infoTask = static_cast<GetNodeInfoTask*>(task);
        Outcome& o = outcomes[task->taskKind];
        o.complete = true;
        o.options = infoTask->options;
        o.read = infoTask->extractInfo(o.info);
        ++finished;
        RequestCallback::requestComplete(task);
    }
    void requestError(RequestCallbackTask* task) override
    {
        Outcome& o = outcomes[task->taskKind];
        o.text = task->failureText.c_str();
        o.read = static_cast<GetNodeInfoTask*>(task)->extractInfo(o.info);
        ++finished;
        RequestCallback::requestError(task);
    }

    std::map<int, Outcome> outcomes;
    int finished = 0;
};

class NodeInfoServerTest : public ConnectionFixture {
protected:
    void add(InfoReceiver& receiver, double id, unsigned options, int kind)
    {
        auto* task = new GetNodeInfoTask(&receiver, id, options);
        task->taskKind = kind;
        connection().addNetTask(task);
    }
};

TEST_F(NodeInfoServerTest, RecordsComeWithThePathItemsTheOptionsAskFor)
{
    loggedIn();
    InfoReceiver receiver;
    add(receiver, 101, 0, 1);
    // Bit 0x4 stays on the client: the server refuses items it does not know
    // and would fail the request on an unexpected flag.
    add(receiver, 101, 0x7, 2);
    add(receiver, 0, 0x4, 3);
    add(receiver, 999, 0, 4);
    ASSERT_TRUE(pump([&] { return receiver.finished >= 4; }));

    const InfoReceiver::Outcome& plain = receiver.outcomes[1];
    ASSERT_TRUE(plain.complete) << plain.text;
    ASSERT_TRUE(plain.read);
    EXPECT_EQ(plain.info.id, 101);
    EXPECT_EQ(plain.info.type, 11);
    EXPECT_EQ(plain.info.parentId, 100);
    EXPECT_STREQ(plain.info.name.c_str(), "Клиенты");
    EXPECT_STREQ(plain.info.description.c_str(), "Список клиентов");
    EXPECT_EQ(double(plain.info.mTime), 45658.5);
    EXPECT_EQ(plain.info.imageId, -1);
    EXPECT_STREQ(plain.info.path.c_str(), "");
    EXPECT_EQ(plain.info.pathIds.count(), 0u);

    const InfoReceiver::Outcome& withPath = receiver.outcomes[2];
    ASSERT_TRUE(withPath.complete) << withPath.text;
    ASSERT_TRUE(withPath.read);
    EXPECT_EQ(withPath.options, 0x7u);
    EXPECT_EQ(withPath.info.id, 101);
    EXPECT_STREQ(withPath.info.path.c_str(), "Демо/Справочники/Клиенты");
    ASSERT_EQ(withPath.info.pathIds.count(), 2u);
    EXPECT_EQ(withPath.info.pathIds[0], 0);
    EXPECT_EQ(withPath.info.pathIds[1], 100);

    const InfoReceiver::Outcome& root = receiver.outcomes[3];
    ASSERT_TRUE(root.complete) << root.text;
    ASSERT_TRUE(root.read);
    EXPECT_EQ(root.info.id, 0);
    EXPECT_EQ(root.info.imageId, 1);
    EXPECT_STREQ(root.info.name.c_str(), "Демо");

    const InfoReceiver::Outcome& unknown = receiver.outcomes[4];
    EXPECT_FALSE(unknown.complete);
    EXPECT_FALSE(unknown.read);
    EXPECT_EQ(unknown.text, "Узел не найден");
    EXPECT_EQ(receiver.requestTasks().count(), 0u);

    const std::vector<std::string> lines = receiveLog(*server);
    EXPECT_TRUE(logHas(lines, "code=1 node=101 s=0"));
    EXPECT_TRUE(logHas(lines, "code=1 node=999 s=0"));
    EXPECT_TRUE(logHas(lines, "body 6 16 04 03 00 00 00")) << testing::PrintToString(lines);
    EXPECT_FALSE(logHas(lines, "body 6 16 04 07")) << testing::PrintToString(lines);
}

} // namespace
} // namespace net_test
