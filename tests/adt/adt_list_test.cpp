#include "adt/adt_list.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "adt/adt_container_test_util.h"

using container_test::assertFails;

namespace {

std::vector<int> deleted;

struct Node : adt::ListItem {
    explicit Node(int v) : value(v) {}
    ~Node() override { deleted.push_back(value); }
    int value;
};

using NodeList = adt::LinkedList<Node>;

// Reads the list both ways, so that a broken back link shows up as well.
std::vector<int> values(const adt::GenericList& list)
{
    std::vector<int> forward, backward;
    for (const adt::ListItem* p = list.head; p; p = p->next)
        forward.push_back(static_cast<const Node*>(p)->value);
    for (const adt::ListItem* p = list.tail; p; p = p->prev)
        backward.insert(backward.begin(), static_cast<const Node*>(p)->value);
    EXPECT_EQ(forward, backward) << "links disagree";
    if (!list.head || !list.tail) {
        EXPECT_EQ(list.head, list.tail);
    }
    return forward;
}

// Nodes 1..n, kept in `nodes` for addressing.
struct Fixture : ::testing::Test {
    void SetUp() override { deleted.clear(); }
    void fill(NodeList& list, int n)
    {
        for (int i = 1; i <= n; ++i) {
            nodes.push_back(new Node(i));
            list.PushBack(nodes.back());
        }
    }
    std::vector<Node*> nodes;
};

} // namespace

using List = Fixture;

TEST_F(List, PushFrontAndBack)
{
    NodeList list;
    EXPECT_TRUE(list.IsEmpty());
    list.PushBack(new Node(2));
    list.PushFront(new Node(1));
    list.PushBack(new Node(3));
    EXPECT_EQ((std::vector<int>{1, 2, 3}), values(list));
    EXPECT_EQ(1, list.Head()->value);
    EXPECT_EQ(3, list.Tail()->value);
    EXPECT_EQ(nullptr, list.head->prev);
    EXPECT_EQ(nullptr, list.tail->next);
}

TEST_F(List, PushingALinkedItemFails)
{
    NodeList list;
    fill(list, 3);
    NodeList other;
    EXPECT_TRUE(assertFails([&] { other.PushBack(nodes[1]); }, "item->prev==0"));
    EXPECT_TRUE(assertFails([&] { other.PushFront(nodes[0]); }, "item->next==0"));
    EXPECT_TRUE(assertFails([&] { other.PushBack(nullptr); }, "item"));

    NodeList single;
    Node* only = new Node(9);
    single.PushBack(only);
    EXPECT_TRUE(assertFails([&] { single.PushBack(only); }, "item != head"));
    EXPECT_EQ((std::vector<int>{9}), values(single));
    EXPECT_EQ((std::vector<int>{1, 2, 3}), values(list));
}

TEST_F(List, Contains)
{
    NodeList list;
    fill(list, 4);
    for (Node* n : nodes)
        EXPECT_TRUE(list.Contains(n)) << n->value;
    Node stranger(7);
    EXPECT_FALSE(list.Contains(&stranger));
    EXPECT_TRUE(assertFails([&] { list.Contains(nullptr); }, "item"));
    deleted.clear();
}

TEST_F(List, UnlinkItemAtEachPosition)
{
    const struct { int position; std::vector<int> rest; } rows[] = {
        {0, {2, 3, 4}}, {1, {1, 3, 4}}, {3, {1, 2, 3}},
    };
    for (const auto& row : rows) {
        nodes.clear();
        NodeList list;
        fill(list, 4);
        Node* item = nodes[row.position];
        list.UnlinkItem(item);
        EXPECT_EQ(row.rest, values(list));
        EXPECT_EQ(nullptr, item->prev);
        EXPECT_EQ(nullptr, item->next);
        delete item;
    }

    NodeList list;
    Node* only = new Node(1);
    list.PushBack(only);
    list.UnlinkItem(only);
    EXPECT_TRUE(list.IsEmpty());
    delete only;
}

TEST_F(List, UnlinkingAnItemOfAnotherListFails)
{
    NodeList list, other;
    fill(list, 3);
    Node* foreign = new Node(5);
    other.PushBack(new Node(4));
    other.PushBack(foreign);
    other.PushBack(new Node(6));
    EXPECT_TRUE(assertFails([&] { list.UnlinkItem(foreign); }, "Contains(item)"));
    EXPECT_TRUE(assertFails([&] { list.UnlinkItem(static_cast<adt::ListItem*>(nullptr)); }, "item"));
    EXPECT_EQ((std::vector<int>{1, 2, 3}), values(list));
    EXPECT_EQ((std::vector<int>{4, 5, 6}), values(other));
}

TEST_F(List, IteratorFormsMoveToTheNextItemFirst)
{
    NodeList list;
    fill(list, 5);
    NodeList::Iterator it(list);
    ++it;
    list.UnlinkItem(it);
    EXPECT_EQ(3, it->value);
    list.DeleteItem(it);
    EXPECT_EQ(4, it->value);
    EXPECT_EQ((std::vector<int>{3}), deleted);
    list.MoveToFront(it);
    EXPECT_EQ(5, it->value);
    list.MoveToBack(it);
    EXPECT_EQ(nullptr, it.current);
    EXPECT_EQ((std::vector<int>{4, 1, 5}), values(list));

    EXPECT_TRUE(assertFails([&] { list.UnlinkItem(it); }, "iter.current"));
    EXPECT_TRUE(assertFails([&] { list.DeleteItem(it); }, "iter.current"));
    EXPECT_TRUE(assertFails([&] { list.MoveToFront(it); }, "iter.current"));
    EXPECT_TRUE(assertFails([&] { list.MoveToBack(it); }, "iter.current"));
    EXPECT_TRUE(assertFails([&] { ++it; }, "current"));
    EXPECT_TRUE(assertFails([&] { (void)it->value; }, "current"));
    delete nodes[1];
}

TEST_F(List, PopAndDelete)
{
    NodeList list;
    EXPECT_EQ(nullptr, list.PopFront());
    EXPECT_EQ(nullptr, list.PopBack());
    fill(list, 4);
    Node* first = list.PopFront();
    Node* last = list.PopBack();
    EXPECT_EQ(1, first->value);
    EXPECT_EQ(4, last->value);
    EXPECT_EQ(nullptr, first->next);
    EXPECT_EQ(nullptr, last->prev);
    EXPECT_EQ((std::vector<int>{2, 3}), values(list));
    list.DeleteItem(nodes[2]);
    EXPECT_EQ((std::vector<int>{3}), deleted);
    EXPECT_EQ((std::vector<int>{2}), values(list));
    delete first;
    delete last;
}

TEST_F(List, MoveToFrontAndBack)
{
    using Move = std::function<void(NodeList&, Node*)>;
    const Move toFront = [](NodeList& l, Node* n) { l.MoveToFront(n); };
    const Move toBack = [](NodeList& l, Node* n) { l.MoveToBack(n); };
    const struct { const char* name; Move move; int position; std::vector<int> expected; } rows[] = {
        {"front of middle", toFront, 2, {3, 1, 2, 4}},
        {"front of tail", toFront, 3, {4, 1, 2, 3}},
        {"front of head", toFront, 0, {1, 2, 3, 4}},
        {"back of middle", toBack, 1, {1, 3, 4, 2}},
        {"back of head", toBack, 0, {2, 3, 4, 1}},
        {"back of tail", toBack, 3, {1, 2, 3, 4}},
    };
    for (const auto& row : rows) {
        nodes.clear();
        NodeList list;
        fill(list, 4);
        row.move(list, nodes[row.position]);
        EXPECT_EQ(row.expected, values(list)) << row.name;
    }

    NodeList empty;
    Node loose(1);
    EXPECT_TRUE(assertFails([&] { empty.MoveToFront(&loose); }, "head"));
    EXPECT_TRUE(assertFails([&] { empty.MoveToBack(&loose); }, "head"));
    EXPECT_TRUE(assertFails([&] { empty.MoveToBack(nullptr); }, "item"));
    deleted.clear();
}

TEST_F(List, Merge)
{
    NodeList a, b;
    fill(a, 2);
    fill(b, 3);
    Node* third = nodes[4];
    a.Merge(b);
    EXPECT_EQ((std::vector<int>{1, 2, 1, 2, 3}), values(a));
    EXPECT_EQ(third, a.tail) << "the merged list's third item is the new tail";
    EXPECT_TRUE(b.IsEmpty());

    NodeList empty;
    a.Merge(empty);
    EXPECT_EQ(5u, values(a).size());
    empty.Merge(a);
    EXPECT_EQ((std::vector<int>{1, 2, 1, 2, 3}), values(empty));
    EXPECT_TRUE(a.IsEmpty());

    EXPECT_TRUE(assertFails([&] { empty.Merge(empty); }, "&list != this"));
}

TEST_F(List, SwapExchangesTheItems)
{
    NodeList a, b;
    fill(a, 2);
    a.Swap(b);
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ((std::vector<int>{1, 2}), values(b));
}

TEST_F(List, ClearDeletesHeadToTail)
{
    {
        NodeList list;
        fill(list, 3);
        list.Clear();
        EXPECT_TRUE(list.IsEmpty());
        EXPECT_EQ((std::vector<int>{1, 2, 3}), deleted);
        nodes.clear();
        fill(list, 2);
    }
    EXPECT_EQ((std::vector<int>{1, 2, 3, 1, 2}), deleted) << "the destructor deletes too";
}

TEST_F(List, UnlinkAllKeepsTheItems)
{
    NodeList list;
    fill(list, 3);
    list.UnlinkAll();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_TRUE(deleted.empty());
    for (Node* n : nodes) {
        EXPECT_EQ(nullptr, n->prev);
        EXPECT_EQ(nullptr, n->next);
    }
    NodeList again;
    for (Node* n : nodes)
        again.PushFront(n);
    EXPECT_EQ((std::vector<int>{3, 2, 1}), values(again));
}

TEST_F(List, CopiedItemIsInNoList)
{
    NodeList list;
    fill(list, 2);
    Node copy(*nodes[0]);
    EXPECT_EQ(nullptr, copy.next);
    NodeList other;
    other.PushBack(new Node(copy));
    EXPECT_EQ((std::vector<int>{1}), values(other));
}

// An item type may name a method of its own next or prev.
struct Step : adt::ListItem {
    explicit Step(int v) : value(v) {}
    Step* next(int) { return nullptr; }
    Step* prev(int) { return nullptr; }
    int value;
};

TEST(LinkedList, NextAndPrevWalkTheLinksOfItemsWithMethodsOfTheSameName)
{
    adt::LinkedList<Step> list;
    list.PushBack(new Step(1));
    list.PushBack(new Step(2));
    Step* second = adt::LinkedList<Step>::Next(list.Head());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->value, 2);
    EXPECT_EQ(adt::LinkedList<Step>::Prev(second), list.Head());
    EXPECT_EQ(adt::LinkedList<Step>::Next(second), nullptr);
}

TEST(ValueList, HoldsValuesInItsOwnItems)
{
    adt::List<std::string> list;
    list.PushBack(std::string("b"));
    list.PushFront("a");
    list.PushBack("c");
    std::string joined;
    for (adt::List<std::string>::Iterator it(list); it.current; ++it)
        joined += it.Value();
    EXPECT_EQ("abc", joined);
    auto* item = list.PopFront();
    EXPECT_EQ("a", item->value);
    delete item;
    EXPECT_EQ("c", list.Tail()->value);
}
