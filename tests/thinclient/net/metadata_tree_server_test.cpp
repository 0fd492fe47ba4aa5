// The metadata tree against the test application server over real TCP:
// asked in one frame, grown in later ones as the replies land on the nodes;
// failed requests leave nothing loading, so the subtree loads again after a
// reconnect; nodes added and changed at the server show after a reload.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "net_test_support.h"
#include "thinclient/core/connection_services.h"
#include "thinclient/core/core_node.h"
#include "thinclient/core/metadata_services.h"
#include "thinclient/core/mtd_node.h"
#include "thinclient/core/mtd_node_cache.h"
#include "thinclient/core/mtd_node_content_cache.h"
#include "thinclient/core/mtd_node_user_tasks.h"

namespace net_test {
namespace {

using core::MetadataNode;

std::vector<std::string> namesOf(const MetadataNode& node)
{
    std::vector<std::string> names;
    for (const MetadataNode* child : node.children)
        names.push_back(child->caption());
    return names;
}

MetadataNode* childNamed(MetadataNode& node, const std::string& name)
{
    for (MetadataNode* child : node.children)
        if (name == child->name.c_str())
            return child;
    return nullptr;
}

bool idle(const MetadataNode& node)
{
    return (node.state & (MetadataNode::loading | MetadataNode::childrenLoading)) == 0;
}

class MetadataTreeServerTest : public ConnectionFixture {
protected:
    void TearDown() override
    {
        root.reset();
        ConnectionFixture::TearDown();
    }

    // The viewer's part: a root bound to the client's connection pointer.
    MetadataNode& makeRoot(double id = 0)
    {
        root = std::make_unique<MetadataNode>(serverConnection);
        root->id = id;
        return *root;
    }
    // Frames until the node has nothing outstanding.
    bool settle(const MetadataNode& node) { return pump([&] { return idle(node); }); }

    // A request answered at the server, through the receiver's status.
    bool run(core::RequestCallbackTaskWaiter& waiter, core::RequestCallbackTask* task)
    {
        waiter.status = 2;
        core::addServerConnectionNetTask(serverConnection, task);
        return pump([&] { return waiter.status != 2; });
    }

    std::unique_ptr<MetadataNode> root;
};

TEST_F(MetadataTreeServerTest, TreeGrowsFromTheRootAcrossFrames)
{
    loggedIn();
    MetadataNode& tree = makeRoot();
    // Forms only; folders still come, the nodes wanted may lie below them.
    tree.nodeTypes.pushBack(11);
    tree.reload();
    EXPECT_EQ(tree.state, uint32_t(MetadataNode::loading));
    frame();
    EXPECT_FALSE(idle(tree)) << "the reply comes in a later frame";

    // The root is always open: its information asks for its children.
    ASSERT_TRUE(pump([&] { return (tree.state & MetadataNode::childrenKnown) && idle(tree); }));
    EXPECT_STREQ(tree.name.c_str(), "Демо");
    EXPECT_STREQ(tree.description.c_str(), "Демонстрационное приложение");
    EXPECT_EQ(tree.imageId, 1);
    EXPECT_EQ(namesOf(tree), (std::vector<std::string>{"Пользователи", "Пустая папка", "Справочники", "Филиалы"}));
    MetadataNode* lists = childNamed(tree, "Справочники");
    MetadataNode* empty = childNamed(tree, "Пустая папка");
    ASSERT_TRUE(lists && empty);
    EXPECT_EQ(lists->imageId, 2) << "the folder type's image";
    EXPECT_EQ(lists->state, 0u) << "children to load, nothing asked while closed";
    EXPECT_EQ(childNamed(tree, "Филиалы")->state, uint32_t(MetadataNode::lastChild));
    EXPECT_TRUE(lists->hasChildren());
    EXPECT_FALSE(empty->hasChildren()) << "its record has no item 10";
    EXPECT_EQ(lists->nodeTypes.count(), 1u);

    empty->setExpanded(true);
    lists->setExpanded(true);
    ASSERT_TRUE(pump([&] { return (lists->state & MetadataNode::expanded) && idle(*lists); }));
    EXPECT_FALSE(empty->isShownExpanded());
    ASSERT_EQ(namesOf(*lists), std::vector<std::string>{"Клиенты"}) << "the report is filtered out";
    const MetadataNode& clients = *lists->children[0];
    EXPECT_EQ(clients.type, 11);
    EXPECT_EQ(clients.imageId, 4);
    EXPECT_STREQ(clients.description.c_str(), "Список клиентов");
    EXPECT_EQ(double(clients.mTime), 45658.5);
    EXPECT_TRUE(clients.state & MetadataNode::lastChild);

    adt::Array<MetadataNode*, true> list;
    tree.toPlain(list, -1);
    std::vector<std::pair<std::string, int>> rows;
    for (MetadataNode* n : list)
        rows.emplace_back(n->caption(), n->level);
    EXPECT_EQ(rows, (std::vector<std::pair<std::string, int>>{
                        {"Демо", 0}, {"Пользователи", 1}, {"Пустая папка", 1}, {"Справочники", 1}, {"Клиенты", 2},
                        {"Филиалы", 1}}));

    // The replies filled the global node information cache as well.
    core::NodeInfo info;
    ASSERT_TRUE(core::globalNodeInfoCache.findNodeInfo(101, info));
    EXPECT_STREQ(info.name.c_str(), "Клиенты");

    const std::vector<std::string> lines = receiveLog(*server);
    EXPECT_EQ(countLines(lines, "code=1 node=0 "), 1);
    EXPECT_EQ(countLines(lines, "body 6 16 04 48 00 00 00"), 1) << testing::PrintToString(lines);
    EXPECT_EQ(countLines(lines, "code=5 node=0 "), 1);
    EXPECT_EQ(countLines(lines, "code=5 node=100 "), 1);
    EXPECT_EQ(countLines(lines, "code=5 node=104 "), 0);
    EXPECT_EQ(countLines(lines, "body 6 03 04 0b 00 00 00"), 2) << "the filter travels with each children request";
}

TEST_F(MetadataTreeServerTest, FailedRequestsLeaveNothingLoading)
{
    loggedIn();
    MetadataNode& tree = makeRoot(999);
    tree.reload();
    ASSERT_TRUE(settle(tree));
    EXPECT_STREQ(tree.name.c_str(), "");
    EXPECT_EQ(tree.state, 0u);
    tree.reloadChildren();
    tree.setExpanded(true);
    ASSERT_TRUE(settle(tree));
    EXPECT_EQ(tree.state, 0u) << "neither loading nor waiting to expand";
    EXPECT_EQ(tree.requestTasks().count(), 0u);

    // Both may be asked again.
    tree.reload();
    tree.reloadChildren();
    ASSERT_TRUE(settle(tree));
    const std::vector<std::string> lines = receiveLog(*server);
    EXPECT_EQ(countLines(lines, "code=1 node=999 "), 2);
    EXPECT_EQ(countLines(lines, "code=5 node=999 "), 2);
}

TEST_F(MetadataTreeServerTest, SubtreeLoadsAfterTheConnectionIsMadeAgain)
{
    // A server that never lets the login finish: the connection gives up
    // after its attempts and fails what was queued, the tree's request too.
    server = startServer({"close-after-prelude"});
    Login login;
    login.server = localServer(server->port());
    connectTo(login);
    MetadataNode& tree = makeRoot(100);
    tree.setExpanded(true);
    EXPECT_FALSE(idle(tree));
    ASSERT_TRUE(pumpUntilState(CS_ERROR, 3000)) << log.text();
    ASSERT_TRUE(pump([&] { return idle(tree); })) << log.text();
    EXPECT_EQ(tree.children.count(), 0u);
    EXPECT_EQ(tree.state, 0u) << "nothing known, nothing loading";

    // Logged in to a server that answers, the same node asks again.
    auto working = startServer();
    logInTo(*working);
    tree.setExpanded(true);
    ASSERT_TRUE(settle(tree));
    EXPECT_EQ(namesOf(tree), (std::vector<std::string>{"Клиенты", "Продажи"}));
    EXPECT_EQ(countLines(receiveLog(*working), "code=5 node=100 "), 1);
}

TEST_F(MetadataTreeServerTest, NodesAddedAndChangedAtTheServerShowAfterAReload)
{
    loggedIn();
    MetadataNode& tree = makeRoot();
    tree.reload();
    ASSERT_TRUE(pump([&] { return (tree.state & MetadataNode::childrenKnown) && idle(tree); }));
    ASSERT_EQ(namesOf(tree),
              (std::vector<std::string>{"Общий модуль", "Пользователи", "Пустая папка", "Справочники", "Счет", "Филиалы"}));
    MetadataNode* module = tree.children[0];
    MetadataNode* users = tree.children[1];
    MetadataNode* empty = tree.children[2];
    MetadataNode* lists = tree.children[3];
    lists->setExpanded(true);
    ASSERT_TRUE(settle(*lists));

    // A configuration node added into the empty folder.
    core::RequestCallbackTaskWaiter added;
    ASSERT_TRUE(run(added, new core::AddUserConf(&added, 104, "Настройки")));
    ASSERT_EQ(added.status, 1) << added.errorText.c_str();
    EXPECT_EQ(toHex(std::string(reinterpret_cast<const char*>(added.result.Data()), added.result.Size())),
              "01 08 00 00 00 00 00 68 8f 40") << "item 1: the new node 1005";

    // A rename that moves the node to the end, and a move into the folder.
    core::RequestCallbackTaskWaiter renamed, moved;
    core::ModifyNodeParams name;
    name.mask = core::ModifyNodeParams::NAME;
    name.name = "Яблоко";
    ASSERT_TRUE(run(renamed, new core::ModifyNodeTask(&renamed, 103, name)));
    ASSERT_EQ(renamed.status, 1) << renamed.errorText.c_str();
    core::ModifyNodeParams parent;
    parent.mask = core::ModifyNodeParams::PARENT;
    parent.parentId = 104;
    ASSERT_TRUE(run(moved, new core::ModifyNodeTask(&moved, 101, parent)));
    ASSERT_EQ(moved.status, 1) << moved.errorText.c_str();

    // The tree shows nothing of it until it asks again.
    EXPECT_STREQ(module->caption(), "Общий модуль");
    tree.reloadChildren();
    ASSERT_TRUE(settle(tree));
    // The same nodes, in the new order; the open folder refreshed itself.
    EXPECT_EQ(namesOf(tree),
              (std::vector<std::string>{"Пользователи", "Пустая папка", "Справочники", "Счет", "Филиалы", "Яблоко"}));
    EXPECT_EQ(tree.children[0], users);
    EXPECT_EQ(tree.children[1], empty);
    EXPECT_EQ(tree.children[2], lists);
    EXPECT_EQ(tree.children[5], module);
    EXPECT_TRUE(module->state & MetadataNode::lastChild);
    EXPECT_FALSE(lists->state & MetadataNode::lastChild);
    ASSERT_TRUE(settle(*lists));
    EXPECT_EQ(namesOf(*lists), std::vector<std::string>{"Продажи"});
    EXPECT_TRUE(lists->isShownExpanded());

    // The folder now has children to load.
    EXPECT_TRUE(empty->hasChildren());
    empty->setExpanded(true);
    ASSERT_TRUE(settle(*empty));
    ASSERT_EQ(namesOf(*empty), (std::vector<std::string>{"Клиенты", "Настройки"}));
    const MetadataNode& settings = *empty->children[1];
    EXPECT_EQ(settings.id, 1005);
    EXPECT_EQ(settings.type, 16);
    EXPECT_EQ(settings.imageId, 11) << "the configuration type's image";
    EXPECT_TRUE(empty->isShownExpanded());

    // A change the server refuses leaves the tree as it was.
    core::RequestCallbackTaskWaiter refused;
    parent.parentId = 101;
    ASSERT_TRUE(run(refused, new core::ModifyNodeTask(&refused, 104, parent)));
    EXPECT_EQ(refused.status, 0);
    EXPECT_STREQ(refused.errorText.c_str(), "Неверные параметры запроса");
    tree.reloadChildren();
    ASSERT_TRUE(settle(tree));
    EXPECT_EQ(tree.children[1], empty);
    EXPECT_EQ(namesOf(*empty), (std::vector<std::string>{"Клиенты", "Настройки"}));
}

TEST_F(MetadataTreeServerTest, ChangeNotificationTellsWhichNodeToReload)
{
    // The content cache is where the connection leaves the mark of a
    // changed node.
    core::NodeContentCache& contents = core::globalBinaryContentCache;

    loggedIn({"notify"});
    MetadataNode& tree = makeRoot(100);
    tree.setExpanded(true);
    ASSERT_TRUE(settle(tree));
    ASSERT_EQ(namesOf(tree), (std::vector<std::string>{"Клиенты", "Продажи"}));
    MetadataNode* report = tree.children[1];
    adt::MemoryBuffer content;
    contents.getContent(102, content, nullptr);
    // The server names the node after every reply about it, this load's too:
    // wait for that mark and wipe it, so the next one is the change's.
    ASSERT_TRUE(pump([&] {
        const core::NodeContentCache::Item* item = contents.findItem(102);
        return item && item->state != 1 && item->stale;
    }));
    contents.findItem(102)->stale = false;

    core::RequestCallbackTaskWaiter changed;
    core::ModifyNodeParams params;
    params.mask = core::ModifyNodeParams::NAME | core::ModifyNodeParams::DESCRIPTION;
    params.name = "Продажи за год";
    params.description = "Годовой отчет";
    ASSERT_TRUE(run(changed, new core::ModifyNodeTask(&changed, 102, params)));
    ASSERT_EQ(changed.status, 1) << changed.errorText.c_str();
    ASSERT_TRUE(pump([&] { return contents.findItem(102)->stale; }));

    // The viewer reloads the node the notification named.
    report->reload();
    ASSERT_TRUE(settle(*report));
    EXPECT_STREQ(report->caption(), "Продажи") << "the caption is kept until the parent lists the node again";
    EXPECT_STREQ(report->name.c_str(), "Продажи за год");
    EXPECT_STREQ(report->description.c_str(), "Годовой отчет");
    tree.reloadChildren();
    ASSERT_TRUE(settle(tree));
    EXPECT_EQ(tree.children[1], report);
    EXPECT_STREQ(report->caption(), "Продажи за год");
}

} // namespace
} // namespace net_test
