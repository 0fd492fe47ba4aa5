// The metadata tree's nodes with replies answered by hand: records read into
// the fields, children merged in place, the expansion state machine, and the
// loading marks, which every way a request ends clears.
#include "thinclient/core/mtd_node.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "adt/adt_tagged_reader.h"
#include "request_task_fixture.h"
#include "thinclient/core/connection_services.h"
#include "thinclient/core/core_intf.h"
#include "thinclient/core/mtd_node_cache.h"
#include "thinclient/core/net_task.h"

namespace {

using core::MetadataNode;
using core_test::B;

// Little-endian doubles.
#define D_0 "\x00\x00\x00\x00\x00\x00\x00\x00"
#define D_1_5 "\x00\x00\x00\x00\x00\x00\xF8\x3F"
#define D_2_25 "\x00\x00\x00\x00\x00\x00\x02\x40"
#define D_5 "\x00\x00\x00\x00\x00\x00\x14\x40"
#define D_7 "\x00\x00\x00\x00\x00\x00\x1C\x40"
#define D_42 "\x00\x00\x00\x00\x00\x00\x45\x40"
#define D_100 "\x00\x00\x00\x00\x00\x00\x59\x40"
#define D_45658_5 "\x00\x00\x00\x00\x50\x4B\xE6\x40"

// Records built for the replies; the node records' own bytes are written out
// where a test reads them.
std::string f64(double v)
{
    std::string out(8, '\0');
    std::memcpy(out.data(), &v, 8);
    return out;
}

std::string record(double id, const std::string& items = {})
{
    return B("\x01\x08") + f64(id) + items;
}

std::string nameItem(const std::string& name)
{
    return std::string(1, '\x04') + char(name.size()) + name;
}

const std::string HasChildren = B("\x0A\x00");
const std::string FormType = B("\x02\x04\x0B\x00\x00\x00");
const std::string FolderType = B("\x02\x04\x00\x00\x00\x00");

struct Sent {
    core::RequestTask* task;
    int code;
    double nodeId;
    std::string body;
    int kind;
};

class MetadataNodeTest : public core_test::RequestTaskTest {
protected:
    void SetUp() override
    {
        RequestTaskTest::SetUp();
        current = this;
        static core::ConnectionServices hooks;
        hooks.addNetTask = [](::ServerConnection* connection, core::NetTask* task) {
            EXPECT_EQ(connection, current->connection) << "the node sends on its own connection";
            auto* request = dynamic_cast<core::RequestTask*>(task);
            ASSERT_NE(request, nullptr);
            current->sent.push_back(Sent{request, int(request->query.requestCode), request->query.nodeId,
                                         core_test::bytesOf(request->query.body, request->query.bodySize),
                                         int(task->taskKind)});
            current->queue->add(task);
        };
        core::installConnectionServices(&hooks);
        core::userUiSettings = core::UserUiSettings();
    }
    void TearDown() override
    {
        queue = std::make_unique<core::NetTaskQueue>();
        core::userUiSettings = core::UserUiSettings();
        current = nullptr;
        RequestTaskTest::TearDown();
    }

    void frame() { queue->idle(); }
    void answerSent(size_t index, const std::string& reply)
    {
        ASSERT_LT(index, sent.size());
        answer(*sent[index].task, reply);
        frame();
    }
    void failSent(size_t index)
    {
        ASSERT_LT(index, sent.size());
        fail(*sent[index].task, "Узел не найден", "", "");
        frame();
    }
    static void readRecord(MetadataNode& node, const std::string& items)
    {
        adt::TaggedBufferReader reader(items.data(), items.size());
        node.update(reader);
    }
    static void listChildren(MetadataNode& node, const std::string& reply)
    {
        adt::TaggedBufferReader reader(reply.data(), reply.size());
        node.updateChildren(reader);
    }
    static std::vector<double> idsOf(const MetadataNode& node)
    {
        std::vector<double> ids;
        for (const MetadataNode* child : node.children)
            ids.push_back(child->id);
        return ids;
    }

    inline static MetadataNodeTest* current = nullptr;
    inline static char connectionStandIn = 0;
    ::ServerConnection* connection = reinterpret_cast<::ServerConnection*>(&connectionStandIn);
    ::ServerConnection* noConnection = nullptr;
    std::unique_ptr<core::NetTaskQueue> queue = std::make_unique<core::NetTaskQueue>();
    std::vector<Sent> sent;
};

TEST_F(MetadataNodeTest, UpdateReadsEveryKnownItemUpToTheNextRecord)
{
    MetadataNode node(noConnection);
    node.id = 42;
    const std::string entry(16, '\x11');
    const std::string items =
        FormType + B("\x04\x05" "Forma" "\x06\x04\x07\x00\x00\x00" "\x07\x08" D_1_5 "\x08\x04\xFF\x00\x00\x02"
                     "\x0C\x03" "Doc" "\x0D\x02" "id" "\x10\x04\x05\x00\x00\x00") +
        B("\x11\x10") + entry +
        B("\x12\x04\x01\x02\x00\x00" "\x13\x01\x01" "\x14\x01\x02" "\x1C\x0A\x03\x02\x00\x00\x02\x04\x09\x00\x00\x00"
          "\x1D\x08" D_2_25 "\x2A\x0C\x02\x02\x00\x00\x01\x06" "Ivanov" "\x2F\x08" D_45658_5
          "\x34\x01\x00" "\x35\x08" "ABCDEFGH" "\x36\x08" D_5 "\x38\x01\x01" "\x39\x04\x03\x00\x00\x00") +
        B("\x40\x20") + std::string(16, '\x22') + std::string(16, '\x33') +
        B("\x41\x01\x00" "\x42\x00" "\x03\x08" D_7 "\x0B\x00") + HasChildren;
    const std::string next = record(100, nameItem("Next"));
    const std::string stream = items + next;
    adt::TaggedBufferReader reader(stream.data(), stream.size());
    node.update(reader);

    EXPECT_EQ(node.type, 11);
    EXPECT_EQ(node.imageId, 4) << "the form type's default image";
    EXPECT_STREQ(node.name.c_str(), "Forma");
    EXPECT_EQ(node.size, 7);
    EXPECT_TRUE(node.isSymLink);
    EXPECT_EQ(node.symLinkTarget, 1.5);
    EXPECT_EQ(node.textStyle, 0x020000FFu);
    EXPECT_STREQ(node.description.c_str(), "Doc");
    EXPECT_STREQ(node.identifier.c_str(), "id");
    EXPECT_EQ(node.actionId, 5);
    ASSERT_EQ(node.aclEntrys.count(), 1u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(node.aclEntrys[0].raw), 16), entry);
    ASSERT_EQ(node.savedAclEntrys.count(), 1u) << "item 17 is kept aside too";
    EXPECT_EQ(node.accessMask, 0x201u);
    EXPECT_TRUE(node.flag19);
    EXPECT_TRUE(node.flag20) << "any byte but 0";
    EXPECT_EQ(node.value28, 9) << "the sub-item 2, after the sub-item 3";
    EXPECT_EQ(node.value29, 2.25);
    EXPECT_STREQ(node.userFullName.c_str(), "Ivanov");
    EXPECT_EQ(double(node.mTime), 45658.5);
    EXPECT_EQ(double(node.cTime), 0);
    EXPECT_FALSE(node.flag52);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(node.value53), 8), "ABCDEFGH");
    EXPECT_EQ(node.modificationUserId, 5);
    EXPECT_TRUE(node.flag56);
    EXPECT_EQ(node.value57, 3);
    ASSERT_EQ(node.childrenAclEntrys.count(), 2u);
    EXPECT_EQ(node.childrenAclEntrys[1].raw[0], 0x33);
    EXPECT_FALSE(node.flag65);
    EXPECT_TRUE(node.isLocked) << "item 66";
    EXPECT_EQ(node.state & MetadataNode::childrenKnown, 0u) << "item 10: the children must be loaded";
    EXPECT_STREQ(node.caption(), "Forma (Ivanov)");
    EXPECT_EQ(node.changeCount, 1);
    // The next record is left for the caller.
    EXPECT_EQ(reader.NextTag(), 1);
    EXPECT_TRUE(sent.empty());
}

TEST_F(MetadataNodeTest, UpdateResetsItsOwnFieldsAndKeepsWhatTheRecordLacks)
{
    struct ImageCase {
        double id;
        std::string items;
        int32_t imageId;
    } imageCases[] = {
        {0, FolderType, 1},                                       // the root's own image
        {0, "", 1},
        {42, FolderType, 2},                                      // the folder type's default
        {42, B("\x02\x04\xE7\x03\x00\x00"), -1},                  // a type not in the table
        {42, B("\x09\x04\x4D\x00\x00\x00") + FormType, 77},       // item 9 before the type wins
        {42, FormType + B("\x09\x04\x4D\x00\x00\x00"), 77},
        {42, "", -1},
    };
    for (const ImageCase& c : imageCases) {
        MetadataNode node(noConnection);
        node.id = c.id;
        readRecord(node, c.items);
        EXPECT_EQ(node.imageId, c.imageId) << "id " << c.id << " items " << c.items.size();
    }

    MetadataNode node(noConnection);
    node.id = 42;
    EXPECT_TRUE(node.flag65) << "true from the start";
    readRecord(node, FormType + B("\x07\x08" D_42 "\x2A\x08\x01\x06" "Ivanov" "\x0C\x03" "Doc" "\x1D\x08" D_1_5
                                  "\x11\x10") + std::string(16, 'a') + B("\x34\x01\x01"));
    EXPECT_TRUE(node.isLocked) << "item 52 set";
    EXPECT_TRUE(node.flag52);
    readRecord(node, nameItem("Again"));
    EXPECT_FALSE(node.isSymLink);
    EXPECT_EQ(node.symLinkTarget, 42) << "the target stays";
    EXPECT_STREQ(node.userFullName.c_str(), "Ivanov");
    EXPECT_STREQ(node.description.c_str(), "Doc");
    EXPECT_EQ(node.type, 11);
    EXPECT_EQ(node.value29, -1.0);
    EXPECT_FALSE(node.isLocked);
    EXPECT_TRUE(node.flag52) << "only the lock is reset";
    EXPECT_EQ(node.aclEntrys.count(), 0u);
    EXPECT_EQ(node.savedAclEntrys.count(), 1u);
    EXPECT_TRUE(node.flag65);
    EXPECT_NE(node.state & MetadataNode::childrenKnown, 0u) << "no item 10: nothing to load";
}

TEST_F(MetadataNodeTest, EntryListsOfABrokenSizeEndTheUpdate)
{
    struct Case {
        const char* item;
        std::string bytes;
        const char* assertion;
    } cases[] = {
        {"5", B("\x05\x0F") + std::string(15, 'x'), "reader.CurrentTagSize() % sizeof(AclEntry) == 0"},
        {"17", B("\x11\x11") + std::string(17, 'x'), "reader.CurrentTagSize() % sizeof(AclEntry) == 0"},
        {"64", B("\x40\x18") + std::string(24, 'x'),
         "childrenAclEntrys.count()*sizeof(AclEntry) == reader.CurrentTagSize()"},
    };
    for (const Case& c : cases) {
        MetadataNode node(noConnection);
        node.id = 42;
        const std::string what = vuro_test::thrownText([&] { readRecord(node, nameItem("Before") + c.bytes + nameItem("After")); });
        EXPECT_TRUE(isAssertion(what, c.assertion)) << c.item << ": " << what;
        EXPECT_STREQ(node.name.c_str(), "Before") << c.item;
        EXPECT_EQ(node.aclEntrys.count(), 0u);
        EXPECT_EQ(node.childrenAclEntrys.count(), 0u);
        EXPECT_EQ(node.changeCount, 0) << "the update ended unfinished";
    }
}

TEST_F(MetadataNodeTest, UpdateNodeReadsTheFirstRecordOnly)
{
    MetadataNode node(noConnection);
    node.id = 42;
    std::string reply = B("\x0E\x02" "xx") + record(42, nameItem("First")) + record(43, nameItem("Second"));
    adt::TaggedBufferReader reader(reply.data(), reply.size());
    node.updateNode(reader);
    EXPECT_STREQ(node.name.c_str(), "First");

    MetadataNode untouched(noConnection);
    const std::string noRecord = nameItem("Lost");
    adt::TaggedBufferReader empty(noRecord.data(), noRecord.size());
    untouched.updateNode(empty);
    EXPECT_STREQ(untouched.name.c_str(), "");
    EXPECT_EQ(untouched.changeCount, 0);
}

TEST_F(MetadataNodeTest, CaptionChildrenAndAncestors)
{
    MetadataNode root(noConnection);
    root.id = 1;
    listChildren(root, record(200, FolderType + nameItem("Users") + HasChildren));
    MetadataNode& users = *root.children[0];
    listChildren(users, record(1001, B("\x02\x04\x03\x00\x00\x00") + nameItem("admin") + HasChildren));
    MetadataNode& admin = *users.children[0];

    EXPECT_STREQ(users.caption(), "Users");
    EXPECT_TRUE(admin.isAncestor(1));
    EXPECT_TRUE(admin.isAncestor(200));
    EXPECT_FALSE(admin.isAncestor(1001)) << "not the node itself";
    EXPECT_FALSE(root.isAncestor(1));

    // Children not yet known count as some; a user has none but in the full interface.
    EXPECT_TRUE(users.hasChildren());
    EXPECT_FALSE(admin.hasChildren());
    core::userUiSettings.userInterface = 1;
    EXPECT_TRUE(admin.hasChildren());
    listChildren(admin, "");
    EXPECT_FALSE(admin.hasChildren()) << "known to be none";

    // The caption is built once, and again after the parent lists the node anew.
    EXPECT_STREQ(admin.caption(), "admin");
    admin.userFullName = "Администратор";
    EXPECT_STREQ(admin.caption(), "admin");
    listChildren(users, record(1001, B("\x2A\x1E\x01\x1C\x07\x0B") + "Администратор"));
    EXPECT_STREQ(users.children[0]->caption(), "admin (Администратор)");
}

TEST_F(MetadataNodeTest, RootAsksForItsInformationThenItsChildren)
{
    MetadataNode root(connection);
    root.nodeTypes.pushBack(11);
    root.nodeTypes.pushBack(15);
    root.cycleImageId = 9;
    root.reload();
    root.reload();
    ASSERT_EQ(sent.size(), 1u) << "one information request at a time";
    EXPECT_EQ(sent[0].code, 1);
    EXPECT_EQ(sent[0].nodeId, 0);
    EXPECT_EQ(sent[0].body, B("\x16\x04\x48\x00\x00\x00"));
    EXPECT_EQ(sent[0].kind, 1);
    EXPECT_EQ(root.state, uint32_t(MetadataNode::loading));

    // The root is always open: its information asks for the children at once.
    answerSent(0, record(0, FolderType + nameItem("Root") + HasChildren));
    EXPECT_STREQ(root.name.c_str(), "Root");
    EXPECT_EQ(root.imageId, 1);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].code, 5);
    EXPECT_EQ(sent[1].nodeId, 0);
    EXPECT_EQ(sent[1].body, B("\x03\x08\x0B\x00\x00\x00\x0F\x00\x00\x00"));
    EXPECT_EQ(sent[1].kind, 2);
    EXPECT_EQ(root.state, uint32_t(MetadataNode::childrenLoading | MetadataNode::loading));

    const int before = root.changeCount;
    answerSent(1, record(101, FormType + nameItem("Clients")) + record(100, FolderType + nameItem("Lists") + HasChildren) +
                      record(103, nameItem("Module")));
    EXPECT_EQ(idsOf(root), (std::vector<double>{101, 100, 103}));
    EXPECT_EQ(root.state, uint32_t(MetadataNode::childrenKnown));
    EXPECT_GT(root.changeCount, before);
    for (MetadataNode* child : root.children) {
        EXPECT_EQ(child->parent, &root);
        EXPECT_EQ(child->cycleImageId, 9);
        EXPECT_EQ(child->nodeTypes.count(), 2u);
    }
    EXPECT_EQ(root.children[2]->state, uint32_t(MetadataNode::childrenKnown | MetadataNode::lastChild));
    EXPECT_EQ(root.children[1]->state, 0u) << "item 10: children to load, nothing asked while collapsed";
    EXPECT_EQ(sent.size(), 2u);
    EXPECT_EQ(root.requestTasks().count(), 0u);

    // The global cache saw the records of both replies.
    core::NodeInfo info;
    ASSERT_TRUE(core::globalNodeInfoCache.findNodeInfo(101, info));
    EXPECT_STREQ(info.name.c_str(), "Clients");
    ASSERT_TRUE(core::globalNodeInfoCache.findNodeInfo(100, info));
    EXPECT_STREQ(info.name.c_str(), "Lists");

    adt::Array<MetadataNode*, true> list;
    root.toPlain(list, -1);
    ASSERT_EQ(list.count(), 4u);
    EXPECT_EQ(list[0], &root);
    EXPECT_EQ(root.level, 0);
    EXPECT_EQ(list[3]->level, 1);
}

TEST_F(MetadataNodeTest, ChildrenReplyMovesKeepsAndRemovesNodes)
{
    MetadataNode root(connection);
    listChildren(root, record(100, FolderType + nameItem("Lists") + HasChildren));
    MetadataNode& lists = *root.children[0];
    lists.state |= MetadataNode::expanded;
    listChildren(lists, record(101, nameItem("A")) + record(102, FolderType + nameItem("B") + HasChildren) +
                            record(103, nameItem("C")));
    MetadataNode* b = lists.children[1];
    MetadataNode* c = lists.children[2];
    b->state |= MetadataNode::expanded;
    listChildren(*b, record(201, nameItem("Inner")));
    ASSERT_EQ(b->children.count(), 1u);
    EXPECT_STREQ(b->caption(), "B");
    sent.clear();

    // Another order, one node gone: the others are the same objects.
    listChildren(lists, record(103, nameItem("C")) + record(102, FolderType + nameItem("B2") + HasChildren));
    EXPECT_EQ(idsOf(lists), (std::vector<double>{103, 102}));
    EXPECT_EQ(lists.children[0], c);
    EXPECT_EQ(lists.children[1], b);
    EXPECT_STREQ(b->caption(), "B2") << "the cached caption was dropped";
    EXPECT_EQ(b->children.count(), 1u) << "the open subtree survives";
    EXPECT_EQ(c->state & MetadataNode::lastChild, 0u);
    EXPECT_NE(b->state & MetadataNode::lastChild, 0u);
    for (MetadataNode* child : lists.children)
        EXPECT_EQ(child->state & MetadataNode::removalMark, 0u);

    // The open child asks for its own children again, once.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].code, 5);
    EXPECT_EQ(sent[0].nodeId, 102);
    EXPECT_EQ(b->state & (MetadataNode::childrenLoading | MetadataNode::childrenKnown),
              uint32_t(MetadataNode::childrenLoading));

    // A node listed twice keeps its first place.
    listChildren(root, record(100) + record(104, nameItem("D")) + record(100));
    EXPECT_EQ(idsOf(root), (std::vector<double>{100, 104}));
    EXPECT_EQ(root.children[0], &lists);

    // An empty reply removes everything.
    listChildren(lists, "");
    EXPECT_EQ(lists.children.count(), 0u);

    // A long list reversed, with new nodes between: the old ones are moved,
    // each new one is made once.
    MetadataNode folder(noConnection);
    std::string forward, backward;
    for (int i = 1; i <= 50; ++i)
        forward += record(i);
    for (int i = 50; i >= 1; --i)
        backward += record(i) + record(100 + i);
    listChildren(folder, forward);
    std::vector<MetadataNode*> before(folder.children.begin(), folder.children.end());
    listChildren(folder, backward);
    ASSERT_EQ(folder.children.count(), 100u);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(folder.children[size_t(2 * i)], before[size_t(49 - i)]) << i;
        EXPECT_EQ(folder.children[size_t(2 * i + 1)]->id, 150 - i) << i;
    }
    EXPECT_TRUE(folder.children[99]->state & MetadataNode::lastChild);
    EXPECT_FALSE(before[49]->state & MetadataNode::lastChild);
}

TEST_F(MetadataNodeTest, ExpandingFollowsWhatIsKnownAndWhatIsOutstanding)
{
    MetadataNode root(connection);
    listChildren(root, record(100, FolderType + nameItem("Empty")) + record(101, FolderType + HasChildren) +
                           record(102, FolderType + HasChildren));
    MetadataNode& empty = *root.children[0];
    MetadataNode& full = *root.children[1];
    MetadataNode& slow = *root.children[2];
    sent.clear();

    // Known to have no children: nothing to ask, stays collapsed.
    int count = empty.changeCount;
    empty.setExpanded(true);
    EXPECT_TRUE(sent.empty());
    EXPECT_FALSE(empty.isShownExpanded());
    EXPECT_EQ(empty.changeCount, count + 1);

    // Unknown: asked for, expanded when they come.
    full.setExpanded(true);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].nodeId, 101);
    EXPECT_EQ(full.state, uint32_t(MetadataNode::childrenLoading | MetadataNode::loading | MetadataNode::expandPending));
    EXPECT_TRUE(full.isShownExpanded());
    full.setExpanded(true);
    EXPECT_EQ(sent.size(), 1u);
    answerSent(0, record(201, nameItem("x")));
    EXPECT_EQ(full.state & ~MetadataNode::lastChild, uint32_t(MetadataNode::childrenKnown | MetadataNode::expanded));

    // Expanded while the children are on their way: only pending; a reply
    // without children leaves it collapsed.
    slow.reloadChildren();
    slow.setExpanded(true);
    EXPECT_EQ(sent.size(), 2u);
    EXPECT_NE(slow.state & MetadataNode::expandPending, 0u);
    answerSent(1, "");
    EXPECT_EQ(slow.state, uint32_t(MetadataNode::childrenKnown | MetadataNode::lastChild));
    EXPECT_FALSE(slow.isShownExpanded());

    // Collapsing: repainted unless a request is out.
    count = full.changeCount;
    full.setExpanded(false);
    EXPECT_FALSE(full.isShownExpanded());
    EXPECT_EQ(full.changeCount, count + 1);
    full.setExpanded(true);
    full.reload();
    count = full.changeCount;
    full.setExpanded(false);
    EXPECT_EQ(full.state & (MetadataNode::expanded | MetadataNode::expandPending), 0u);
    EXPECT_EQ(full.changeCount, count);

    // The root never closes.
    root.setExpanded(false);
    EXPECT_TRUE(root.isShownExpanded());
    EXPECT_EQ(root.state & MetadataNode::expandPending, 0u);
}

TEST_F(MetadataNodeTest, LinkBackToAnAncestorNeverOpens)
{
    MetadataNode root(connection);
    root.id = 100;
    listChildren(root, record(100, B("\x07\x08" D_100) + HasChildren) + record(101, B("\x07\x08" D_100) + HasChildren));
    sent.clear();
    MetadataNode& loop = *root.children[0];
    MetadataNode& link = *root.children[1];
    loop.setExpanded(true);
    EXPECT_TRUE(sent.empty());
    EXPECT_FALSE(loop.isShownExpanded());
    loop.state |= MetadataNode::expanded;
    loop.setExpanded(false);
    EXPECT_TRUE(loop.isShownExpanded()) << "nor closes";
    // A link elsewhere opens as any node.
    link.setExpanded(true);
    EXPECT_EQ(sent.size(), 1u);
}

TEST_F(MetadataNodeTest, WithoutAConnectionNothingIsSentAndNothingWaits)
{
    ::ServerConnection* later = nullptr;
    MetadataNode root(later);
    root.reload();
    root.reloadChildren();
    root.mustBeLoaded();
    root.setExpanded(true);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(root.state, 0u);

    // Once the connection exists the same node sends.
    later = connection;
    root.reload();
    root.mustBeLoaded();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].code, 1);
    EXPECT_EQ(sent[1].code, 5);
    root.mustBeLoaded();
    EXPECT_EQ(sent.size(), 2u);
}

TEST_F(MetadataNodeTest, FailedRequestsClearTheirMarks)
{
    MetadataNode root(connection);
    root.id = 999;
    root.reload();
    const int count = root.changeCount;
    failSent(0);
    EXPECT_EQ(root.state, 0u);
    EXPECT_EQ(root.requestTasks().count(), 0u);
    EXPECT_GT(root.changeCount, count) << "repainted without its loading mark";
    root.reload();
    ASSERT_EQ(sent.size(), 2u) << "asked again";

    // A failed children request: the expansion it waited for is dropped too.
    listChildren(root, record(5, FolderType + HasChildren));
    MetadataNode& child = *root.children[0];
    child.setExpanded(true);
    ASSERT_EQ(sent.size(), 3u);
    failSent(2);
    EXPECT_EQ(child.state & ~MetadataNode::lastChild, 0u);
    EXPECT_FALSE(child.isShownExpanded());
    child.setExpanded(true);
    ASSERT_EQ(sent.size(), 4u);
    answerSent(3, record(6));
    EXPECT_EQ(idsOf(child), std::vector<double>{6});
    EXPECT_TRUE(child.isShownExpanded());

    // With both requests out, the marks go with the last one.
    child.reload();
    child.reloadChildren();
    ASSERT_EQ(sent.size(), 6u);
    failSent(5);
    EXPECT_NE(child.state & MetadataNode::loading, 0u);
    answerSent(4, record(5, FolderType + HasChildren));
    EXPECT_EQ(child.state & (MetadataNode::loading | MetadataNode::childrenLoading), 0u);
}

TEST_F(MetadataNodeTest, UnreadableReplyIsReportedAndTheNodeMayAskAgain)
{
    MetadataNode root(connection);
    root.reloadChildren();
    answerSent(0, record(5, nameItem("ok")) + record(6, B("\x05\x0F") + std::string(15, 'x')));
    EXPECT_EQ(root.state & (MetadataNode::loading | MetadataNode::childrenLoading | MetadataNode::childrenKnown), 0u);
    EXPECT_EQ(root.requestTasks().count(), 0u);
    core::globalAsyncErrors.idle();
    ASSERT_EQ(dialogs().size(), 1u);
    EXPECT_NE(dialogs()[0].text.find("reader.CurrentTagSize() % sizeof(AclEntry) == 0"), std::string::npos)
        << dialogs()[0].text;
    root.reloadChildren();
    EXPECT_EQ(sent.size(), 2u);
}

TEST_F(MetadataNodeTest, DestroyedNodeReceivesNoReply)
{
    auto node = std::make_unique<MetadataNode>(connection);
    node->reload();
    listChildren(*node, record(5, HasChildren));
    node->children[0]->state |= MetadataNode::expanded;
    node->children[0]->reloadChildren();
    ASSERT_EQ(sent.size(), 2u);
    core::RequestCallbackTask* info = dynamic_cast<core::RequestCallbackTask*>(sent[0].task);
    core::RequestCallbackTask* children = dynamic_cast<core::RequestCallbackTask*>(sent[1].task);
    node.reset();
    EXPECT_EQ(info->callback(), nullptr);
    EXPECT_EQ(children->callback(), nullptr);
    frame();
}

TEST_F(MetadataNodeTest, ChangesReachAtMost127Nodes)
{
    MetadataNode root(noConnection);
    MetadataNode* deepest = &root;
    for (int i = 1; i < 200; ++i) {
        listChildren(*deepest, record(i));
        deepest = deepest->children[0];
    }
    std::vector<int> before;
    for (MetadataNode* n = deepest; n; n = n->parent)
        before.push_back(n->changeCount);
    deepest->chandged();
    int touched = 0;
    size_t i = 0;
    for (MetadataNode* n = deepest; n; n = n->parent, ++i)
        touched += n->changeCount - before[i];
    EXPECT_EQ(touched, 127);
    EXPECT_EQ(root.changeCount, before.back());
}

// A viewer rebuilds its rows only when the root's counter moves: a child
// deleted deeper than the change propagation reaches still moves it, while
// a deep change that deletes nothing does not.
TEST_F(MetadataNodeTest, ChildDeletedBelowThePropagationReachStillMovesTheRoot)
{
    struct Row {
        int depth;
        const char* relisted;
        int rootMoves;
    } rows[] = {
        {3, "", 1},
        {MetadataNode::ChangePropagationLimit, "", 1},
        {MetadataNode::ChangePropagationLimit + 1, "", 1},
        {200, "", 1},
        {200, "kept", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.depth) + " " + r.relisted);
        MetadataNode root(noConnection);
        MetadataNode* parent = &root;
        for (int i = 1; i < r.depth; ++i) {
            listChildren(*parent, record(i));
            parent = parent->children[0];
        }
        listChildren(*parent, record(1000));
        ASSERT_EQ(parent->children.count(), 1u);
        const int before = root.changeCount;
        listChildren(*parent, std::string(r.relisted).empty() ? std::string() : record(1000));
        EXPECT_EQ(parent->children.count(), std::string(r.relisted).empty() ? 0u : 1u);
        EXPECT_EQ(root.changeCount - before, r.rootMoves);
    }
}

TEST_F(MetadataNodeTest, FlatListFollowsTheOpenNodes)
{
    MetadataNode root(noConnection);
    listChildren(root, record(1, HasChildren) + record(2, HasChildren));
    listChildren(*root.children[0], record(11) + record(12));
    listChildren(*root.children[1], record(21));
    root.children[0]->state |= MetadataNode::expanded;
    adt::Array<MetadataNode*, true> list;
    root.toPlain(list, -1);
    std::vector<std::pair<double, int>> seen;
    for (MetadataNode* n : list)
        seen.emplace_back(n->id, n->level);
    EXPECT_EQ(seen, (std::vector<std::pair<double, int>>{{0, 0}, {1, 1}, {11, 2}, {12, 2}, {2, 1}}));

    // Clear drops the children, not the state.
    const uint32_t state = root.children[0]->state;
    root.children[0]->Clear();
    EXPECT_EQ(root.children[0]->children.count(), 0u);
    EXPECT_EQ(root.children[0]->state, state);
}

} // namespace
