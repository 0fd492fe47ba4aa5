// The metadata tree requests of the test server: children (5), add (2) and
// modify (4), asked of the server's request dispatch over the demo fixtures,
// and once over the wire. The fixture files and hand-written bytes are the oracle.
#include "testserver/fixtures.h"
#include "testserver/request_handlers.h"
#include "tools/testserver/testserver_harness.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace testserver_test {
namespace {

using testserver::RequestHeader;
using testserver::RequestOutcome;

std::string fixtureFile(const std::string& name)
{
    return vuro_test::TempDir::read(demoFixtures() + "/nodes/" + name);
}

std::string item(uint8_t tag, const std::string& payload)
{
    return std::string(1, static_cast<char>(tag)) + static_cast<char>(payload.size()) + payload;
}

std::string i32le(int32_t v)
{
    return u32le(static_cast<uint32_t>(v));
}

class TreeHandlers : public ::testing::Test {
protected:
    void SetUp() override { fixtures = testserver::Fixtures::load(demoFixtures()); }

    RequestOutcome children(double node, const std::string& body = {})
    {
        return testserver::answerRequest(fixtures, header(5, node), body);
    }
    RequestOutcome add(const std::string& body)
    {
        return testserver::answerRequest(fixtures, header(2, 0), body);
    }
    RequestOutcome modify(double node, const std::string& body)
    {
        return testserver::answerRequest(fixtures, header(4, node), body);
    }
    static RequestHeader header(uint32_t code, double node)
    {
        RequestHeader h;
        h.id = 1;
        h.code = code;
        h.nodeId = node;
        return h;
    }
    std::string recordOf(double id) { return fixtures.record(*fixtures.findNode(id)); }

    testserver::Fixtures fixtures;
};

TEST_F(TreeHandlers, ChildrenAreTheirRecordsByName)
{
    // Общий модуль, Пользователи, Пустая папка, Справочники, Счет, Филиалы; the
    // folders with children carry item 10 in their files.
    RequestOutcome r = children(0);
    ASSERT_FALSE(r.failed) << r.errorText;
    EXPECT_EQ(toHex(r.data), toHex(fixtureFile("103.info") + fixtureFile("200.info") + fixtureFile("104.info") +
                                   fixtureFile("100.info") + fixtureFile("105.info") + fixtureFile("300.info")));
    EXPECT_EQ(toHex(fixtureFile("100.info").substr(fixtureFile("100.info").size() - 2)), "0a 00");

    r = children(100);
    EXPECT_EQ(toHex(r.data), toHex(fixtureFile("101.info") + fixtureFile("102.info")));
    // A leaf and an empty folder: an empty reply, not a failure.
    for (double leaf : {101.0, 104.0}) {
        r = children(leaf);
        EXPECT_FALSE(r.failed);
        EXPECT_EQ(r.data, "") << leaf;
    }
}

TEST_F(TreeHandlers, ChildrenBodySelectsTypesOptionsAndConfigurations)
{
    struct Case {
        const char* what;
        double node;
        std::string body;
        std::string expected;
    };
    const std::string path101 = item(14, cp1251("Демо/Справочники/Клиенты"));
    const std::string path102 = item(14, cp1251("Демо/Справочники/Продажи"));
    const Case cases[] = {
        {"only forms", 100, item(3, i32le(11)), fixtureFile("101.info")},
        {"forms and reports", 100, item(3, i32le(15) + i32le(11)), fixtureFile("101.info") + fixtureFile("102.info")},
        {"empty filter", 100, item(3, ""), ""},
        {"folders stay", 0, item(3, i32le(14)),
         fixtureFile("103.info") + fixtureFile("200.info") + fixtureFile("104.info") + fixtureFile("100.info") +
             fixtureFile("300.info")},
        {"folders stay, others go", 0, item(3, i32le(11)),
         fixtureFile("200.info") + fixtureFile("104.info") + fixtureFile("100.info") + fixtureFile("300.info")},
        {"path option", 100, item(22, u32le(1)), fixtureFile("101.info") + path101 + fixtureFile("102.info") + path102},
        {"ids option", 100, item(22, u32le(2)),
         fixtureFile("101.info") + item(15, f64le(0) + f64le(100)) + fixtureFile("102.info") +
             item(15, f64le(0) + f64le(100))},
        {"configurations only", 200, item(6, ""), ""},
    };
    for (const Case& c : cases) {
        RequestOutcome r = children(c.node, c.body);
        ASSERT_FALSE(r.failed) << c.what << ": " << r.errorText << " " << r.errorDetail;
        EXPECT_EQ(toHex(r.data), toHex(c.expected)) << c.what;
    }
}

TEST_F(TreeHandlers, RefusedRequestsNameTheirReason)
{
    struct Case {
        const char* what;
        uint32_t code;
        double node;
        std::string body;
        std::string text;
        std::string detail;
    };
    const std::string bad = "Неверные параметры запроса";
    const std::string name = item(4, cp1251("Новый"));
    const std::string addBody = item(3, f64le(104)) + item(2, i32le(0)) + name;
    const Case cases[] = {
        {"children of an unknown node", 5, 999, "", "Узел не найден", ""},
        {"types not whole", 5, 100, item(3, std::string("\x0B\x00\x00", 3)), bad, "размер списка типов не кратен 4"},
        {"unknown item", 5, 100, item(9, ""), bad, "неизвестный элемент 9"},
        {"item 6 with bytes", 5, 100, item(6, "x"), bad, "элемент 6 должен быть пустым"},
        {"options of 2 bytes", 5, 100, item(22, std::string("\x01\x00", 2)), bad, "item 22 must be 4 bytes, got 2"},
        {"add without a name", 2, 0, item(3, f64le(104)) + item(2, i32le(0)), bad, "нужны элементы 3, 2 и 4"},
        {"add with an empty name", 2, 0, item(3, f64le(104)) + item(2, i32le(0)) + item(4, ""), bad,
         "пустое имя узла"},
        {"add under an unknown parent", 2, 0, item(3, f64le(999)) + item(2, i32le(0)) + name, "Узел не найден", ""},
        {"add of a negative type", 2, 0, item(3, f64le(104)) + item(2, i32le(-1)) + name, bad,
         "неверный тип узла -1"},
        {"add with another item", 2, 0, addBody + item(12, ""), bad, "неизвестный элемент 12"},
        {"modify of an unknown node", 4, 999, item(4, "x"), "Узел не найден", ""},
        {"modify to an empty name", 4, 101, item(4, ""), bad, "пустое имя узла"},
        {"modify with a broken name", 4, 101, item(4, "\xD0"), bad, "текст элемента 4 не в UTF-8"},
        {"modify with an overlong form", 4, 101, item(12, "\xC0\xAF"), bad, "текст элемента 12 не в UTF-8"},
        {"modify with another item", 4, 101, item(5, ""), bad, "неизвестный элемент 5"},
        {"move the root", 4, 0, item(3, f64le(100)), bad, "корневой узел нельзя перенести"},
        {"move under itself", 4, 100, item(3, f64le(100)), bad, "узел нельзя перенести внутрь самого себя"},
        {"move under its child", 4, 100, item(3, f64le(101)), bad, "узел нельзя перенести внутрь самого себя"},
        {"move under an unknown node", 4, 101, item(3, f64le(999)), "Узел не найден", ""},
        {"item 52 of 2 bytes", 4, 101, item(52, "\x01\x01"), bad, "элемент 52 должен занимать 1 байт"},
        {"ids not whole", 4, 101, item(34, "1234567"), bad, "размер элемента 34 не кратен 8"},
    };
    for (const Case& c : cases) {
        RequestOutcome r = c.code == 5 ? children(c.node, c.body) : c.code == 2 ? add(c.body) : modify(c.node, c.body);
        EXPECT_TRUE(r.failed) << c.what;
        EXPECT_EQ(r.errorText, c.text) << c.what;
        EXPECT_EQ(r.errorDetail, c.detail) << c.what;
    }
    // Nothing of it changed the tree.
    EXPECT_EQ(toHex(recordOf(101)), toHex(fixtureFile("101.info")));
    EXPECT_EQ(toHex(recordOf(100)), toHex(fixtureFile("100.info")));
    EXPECT_EQ(toHex(recordOf(104)), toHex(fixtureFile("104.info")));
    EXPECT_EQ(fixtures.findNode(1005), nullptr);
}

TEST_F(TreeHandlers, AddedNodesTakeTheNextIdsAndShowUnderTheirParent)
{
    const std::string settings = cp1251("Настройки");
    RequestOutcome r = add(item(3, f64le(104)) + item(2, i32le(16)) + item(4, settings));
    ASSERT_FALSE(r.failed) << r.errorText;
    EXPECT_EQ(toHex(r.data), toHex(item(1, f64le(1005))));

    const std::string record1005 =
        item(1, f64le(1005)) + item(2, i32le(16)) + item(3, f64le(104)) + item(4, settings);
    EXPECT_EQ(toHex(children(104).data), toHex(record1005));
    // The empty folder now has a child: its record says so.
    EXPECT_EQ(toHex(recordOf(104)), toHex(fixtureFile("104.info") + "\x0A" + std::string(1, '\0')));
}

TEST_F(TreeHandlers, ModifiedRecordsKeepTheirItemsAndMoveInTheTree)
{
    // A new name, description and image; the name sorts 103 last.
    RequestOutcome r = modify(103, item(4, "Яблоко") + item(12, "Описание") + item(9, i32le(77)));
    ASSERT_FALSE(r.failed) << r.errorText << " " << r.errorDetail;
    EXPECT_EQ(r.data, "");
    // Items the record had change in place; new ones follow.
    EXPECT_EQ(toHex(recordOf(103)), toHex(item(1, f64le(103)) + item(2, i32le(14)) + item(3, f64le(0)) +
                                          item(4, cp1251("Яблоко")) + item(47, f64le(45660.0)) +
                                          item(12, cp1251("Описание")) + item(9, i32le(77))));
    EXPECT_EQ(toHex(children(0).data), toHex(fixtureFile("200.info") + fixtureFile("104.info") +
                                             fixtureFile("100.info") + fixtureFile("105.info") +
                                             fixtureFile("300.info") + recordOf(103)));

    // A name without a Windows-1251 form travels as marked UTF-8.
    ASSERT_FALSE(modify(102, item(4, "Ω-отчет")).failed);
    EXPECT_EQ(fixtures.findNode(102)->name, "Ω-отчет");
    const std::string rec102 = recordOf(102);
    EXPECT_NE(rec102.find(item(4, "\x07\x0B" "Ω-отчет")), std::string::npos) << toHex(rec102);

    // Moving 101 into the empty folder: both parents' records follow.
    ASSERT_FALSE(modify(101, item(3, f64le(104))).failed);
    EXPECT_EQ(toHex(children(104).data), toHex(recordOf(101)));
    EXPECT_EQ(toHex(children(100).data), toHex(rec102));
    EXPECT_EQ(toHex(recordOf(104)), toHex(fixtureFile("104.info") + "\x0A" + std::string(1, '\0')));
    EXPECT_EQ(fixtures.findNode(101)->parentId.value_or(-1), 104);
    // And out again: the folder is empty once more.
    ASSERT_FALSE(modify(101, item(3, f64le(100))).failed);
    EXPECT_EQ(toHex(recordOf(104)), toHex(fixtureFile("104.info")));

    // Items that change nothing a record shows are accepted; 52 is kept.
    r = modify(101, item(21, std::string(8, '\0')) + item(25, "") + item(33, "текст") + item(34, f64le(1)) +
                        item(52, "\x01") + item(82, "\x01"));
    ASSERT_FALSE(r.failed) << r.errorDetail;
    EXPECT_EQ(toHex(recordOf(101)), toHex(fixtureFile("101.info") + item(52, "\x01")));
    // No body: nothing to change.
    EXPECT_FALSE(modify(101, "").failed);
}

TEST_F(TreeHandlers, ARefusedModificationChangesNothing)
{
    // The name is fine, the parent is not: the name stays as it was.
    RequestOutcome r = modify(100, item(4, "Другое") + item(3, f64le(101)));
    ASSERT_TRUE(r.failed);
    EXPECT_EQ(fixtures.findNode(100)->name, "Справочники");
    EXPECT_EQ(toHex(recordOf(100)), toHex(fixtureFile("100.info")));
}

TEST(TestServerTree, TreeRequestsOverTheWire)
{
    ServerProcess server({"--fixtures", demoFixtures()});
    WireClient client(server.port());
    loginOk(client);

    client.send(requestFrame(1, 2, 0, item(3, f64le(104)) + item(2, i32le(0)) + item(4, cp1251("Папка"))));
    Reply added = readReply(client);
    ASSERT_FALSE(added.failed);
    EXPECT_EQ(toHex(added.data), toHex(item(1, f64le(1005))));

    client.send(requestFrame(2, 4, 1005, item(4, "Папка 2")));
    EXPECT_FALSE(readReply(client).failed);

    client.send(requestFrame(3, 5, 104));
    Reply listed = readReply(client);
    ASSERT_FALSE(listed.failed);
    EXPECT_EQ(toHex(listed.data), toHex(item(1, f64le(1005)) + item(2, i32le(0)) + item(3, f64le(104)) +
                                        item(4, cp1251("Папка 2"))));

    // The node information of the folder now says it has children.
    client.send(requestFrame(4, 1, 104));
    EXPECT_EQ(toHex(readReply(client).data), toHex(fixtureFile("104.info") + "\x0A" + std::string(1, '\0')));

    client.send(requestFrame(5, 5, 999));
    Reply unknown = readReply(client);
    ASSERT_TRUE(unknown.failed);
    EXPECT_EQ(unknown.errorItems.back().payload, cp1251("Узел не найден"));
}

} // namespace
} // namespace testserver_test
