// Configurations at the test server: stored by set (138) with the type in
// the parameter block, read back by get (137), kept apart per user, and the
// error replies to malformed requests; the users' configuration nodes made
// by add (2), listed by children with item 6 (5), written by 134 and read
// by 10.
#include "tools/testserver/testserver_harness.h"

#include <gtest/gtest.h>

#include <memory>

namespace testserver_test {
namespace {

std::string item(uint8_t tag, const std::string& payload)
{
    return std::string(1, static_cast<char>(tag)) + static_cast<char>(payload.size()) + payload;
}

class TestServerConfigs : public ::testing::Test {
protected:
    void SetUp() override
    {
        server = std::make_unique<ServerProcess>(std::vector<std::string>{"--fixtures", demoFixtures()});
        admin = std::make_unique<WireClient>(server->port());
        loginOk(*admin);
    }

    static Reply get(WireClient& c, uint32_t id, double node, const std::string& body)
    {
        c.send(requestFrame(id, 137, node, body));
        return readReply(c);
    }
    // The extra block with the type goes first, as the client sends it.
    static Reply set(WireClient& c, uint32_t id, double node, const std::string& extra, const std::string& content)
    {
        const std::string header = u32le(id) + u32le(138) + f64le(node) + u32le(0);
        c.send(item(123, header) + item(122, extra) + item(1, header) + item(3, content));
        return readReply(c);
    }

    std::unique_ptr<ServerProcess> server;
    std::unique_ptr<WireClient> admin;
};

TEST_F(TestServerConfigs, StoredContentComesBackByTypeAndNode)
{
    Reply r = get(*admin, 1, 42, hex("01 04 6D 00 00 00"));
    ASSERT_FALSE(r.failed);
    EXPECT_EQ(r.data, "") << "never stored";

    r = set(*admin, 2, 42, hex("01 04 6D 00 00 00"), hex("01 04 03 00 00 00"));
    ASSERT_FALSE(r.failed);
    EXPECT_EQ(r.data, "");
    r = set(*admin, 3, 42, hex("01 04 67 00 00 00"), "scheme view");
    ASSERT_FALSE(r.failed);

    r = get(*admin, 4, 42, hex("01 04 6D 00 00 00"));
    ASSERT_FALSE(r.failed);
    EXPECT_EQ(r.data, hex("01 04 03 00 00 00"));
    r = get(*admin, 5, 42, hex("01 04 67 00 00 00"));
    EXPECT_EQ(r.data, "scheme view");
    r = get(*admin, 6, 43, hex("01 04 67 00 00 00"));
    EXPECT_EQ(r.data, "") << "another node";

    r = set(*admin, 7, 42, hex("01 04 6D 00 00 00"), "x");
    r = get(*admin, 8, 42, hex("01 04 6D 00 00 00"));
    EXPECT_EQ(r.data, "x") << "replaced";
}

TEST_F(TestServerConfigs, EachUserHasTheirOwnConfigurations)
{
    ASSERT_FALSE(set(*admin, 1, 7, hex("01 04 6D 00 00 00"), "admin's").failed);
    WireClient other(server->port());
    loginOk(other, "operator", "operator");
    Reply r = get(other, 1, 7, hex("01 04 6D 00 00 00"));
    ASSERT_FALSE(r.failed);
    EXPECT_EQ(r.data, "");
    ASSERT_FALSE(set(other, 2, 7, hex("01 04 6D 00 00 00"), "operator's").failed);
    EXPECT_EQ(get(*admin, 2, 7, hex("01 04 6D 00 00 00")).data, "admin's");

    // A later connection of the same user sees what the first one stored.
    WireClient again(server->port());
    loginOk(again);
    EXPECT_EQ(get(again, 1, 7, hex("01 04 6D 00 00 00")).data, "admin's");
}

TEST_F(TestServerConfigs, MalformedTypesAreRefused)
{
    struct Case {
        bool isSet;
        std::string typeBlock;
        std::string detail;
    };
    const Case cases[] = {
        {false, "", "нет типа конфигурации"},
        {false, hex("01 04 70 00 00 00"), "неверный тип конфигурации 112"},
        {false, hex("01 04 FF FF FF FF"), "неверный тип конфигурации -1"},
        {false, hex("02 04 01 00 00 00"), "неизвестный элемент 2"},
        {false, hex("01 02 01 00"), "item 1 must be 4 bytes, got 2"},
        {true, hex("01 04 70 00 00 00"), "неверный тип конфигурации 112"},
        {true, hex("03 00"), "неизвестный элемент 3"},
    };
    uint32_t id = 10;
    for (const Case& c : cases) {
        ++id;
        const Reply r = c.isSet ? set(*admin, id, 1, c.typeBlock, "content") : get(*admin, id, 1, c.typeBlock);
        EXPECT_EQ(r.id, id);
        ASSERT_TRUE(r.failed) << c.detail;
        ASSERT_EQ(r.errorItems.size(), 3u) << c.detail;
        EXPECT_EQ(r.errorItems[1].payload, cp1251(c.detail));
        EXPECT_EQ(r.errorItems[2].payload, cp1251("Неверные параметры запроса"));
    }
    // A set without its parameter block is refused too, and stores nothing.
    admin->send(requestFrame(30, 138, 1, "content"));
    Reply r = readReply(*admin);
    ASSERT_TRUE(r.failed);
    ASSERT_EQ(r.errorItems.size(), 3u);
    EXPECT_EQ(r.errorItems[1].payload, cp1251("нет типа конфигурации"));
    EXPECT_EQ(get(*admin, 31, 1, hex("01 04 00 00 00 00")).data, "");
}

// Add (2) as the client sends it for a configuration node: parent, type 16
// and the name in Windows-1251.
std::string addBody(double parent, const std::string& nameUtf8, int32_t type = 16)
{
    return item(3, f64le(parent)) + item(2, std::string(reinterpret_cast<const char*>(&type), 4)) +
           item(4, cp1251(nameUtf8));
}

TEST_F(TestServerConfigs, ConfigurationNodesAreMadeListedWrittenAndReadPerUser)
{
    const std::string emptyItem6 = hex("06 00");
    admin->send(requestFrame(1, 5, 1001, emptyItem6));
    Reply r = readReply(*admin);
    ASSERT_FALSE(r.failed);
    EXPECT_EQ(r.data, "") << "no configuration nodes yet";

    admin->send(requestFrame(2, 2, 0, addBody(1001, ".дерево метаданных")));
    r = readReply(*admin);
    ASSERT_FALSE(r.failed) << (r.errorItems.empty() ? "" : r.errorItems.back().payload);
    ASSERT_EQ(r.data.size(), 10u + 6u + 10u + 2u + 18u);
    const double first = readF64(r.data, 2);
    EXPECT_EQ(r.data, item(1, f64le(first)) + hex("02 04 10 00 00 00") + item(3, f64le(1001)) +
                          item(4, cp1251(".дерево метаданных")));
    EXPECT_GE(first, 1000000) << "clear of the fixtures' ids";

    admin->send(requestFrame(3, 2, 0, addBody(1001, ".закладки дерева метаданных")));
    r = readReply(*admin);
    ASSERT_FALSE(r.failed);
    const double second = readF64(r.data, 2);
    EXPECT_NE(second, first);

    admin->send(requestFrame(4, 5, 1001, emptyItem6));
    r = readReply(*admin);
    ASSERT_FALSE(r.failed);
    EXPECT_EQ(r.data, item(1, f64le(first)) + hex("02 04 10 00 00 00") + item(3, f64le(1001)) +
                          item(4, cp1251(".дерево метаданных")) + item(1, f64le(second)) +
                          hex("02 04 10 00 00 00") + item(3, f64le(1001)) +
                          item(4, cp1251(".закладки дерева метаданных")));

    // A new node's content is empty; 134 replaces it, 10 (with item 6) reads it.
    admin->send(requestFrame(5, 10, first, emptyItem6));
    r = readReply(*admin);
    ASSERT_FALSE(r.failed);
    EXPECT_EQ(r.data, "");
    admin->send(requestFrame(6, 134, first, "topics"));
    r = readReply(*admin);
    ASSERT_FALSE(r.failed);
    EXPECT_EQ(r.data, "");
    admin->send(requestFrame(7, 10, first, emptyItem6));
    EXPECT_EQ(readReply(*admin).data, "topics");
    admin->send(requestFrame(8, 10, second, ""));
    EXPECT_EQ(readReply(*admin).data, "") << "without item 6 too";

    // Another user sees neither the nodes nor their contents, and may not
    // write them; a later connection of the same user sees them all.
    WireClient other(server->port());
    loginOk(other, "operator", "operator");
    other.send(requestFrame(1, 5, 1002, emptyItem6));
    r = readReply(other);
    ASSERT_FALSE(r.failed);
    EXPECT_EQ(r.data, "");
    other.send(requestFrame(2, 10, first, emptyItem6));
    r = readReply(other);
    ASSERT_TRUE(r.failed);
    EXPECT_EQ(r.errorItems.back().payload, cp1251("Узел не найден"));
    other.send(requestFrame(3, 134, first, "stolen"));
    r = readReply(other);
    ASSERT_TRUE(r.failed);
    EXPECT_EQ(r.errorItems.back().payload, cp1251("Узел не найден"));

    WireClient again(server->port());
    loginOk(again);
    again.send(requestFrame(1, 10, first, emptyItem6));
    EXPECT_EQ(readReply(again).data, "topics");
}

TEST_F(TestServerConfigs, ConfigurationNodeRequestsAreRefusedWithReasons)
{
    struct Case {
        const char* what;
        uint32_t code;
        double node;
        std::string body;
        std::string text;
        std::string detail;
    };
    const Case cases[] = {
        {"add under another user", 2, 0, addBody(1002, ".x"), "Недостаточно прав",
         "узел 1002 не является узлом пользователя admin"},
        {"add under an unknown node", 2, 0, addBody(987654, ".x"), "Узел не найден", ""},
        {"add without a name", 2, 0, addBody(1001, ""), "Неверные параметры запроса", "пустое имя узла"},
        {"add with another item", 2, 0, addBody(1001, ".x") + hex("09 00"), "Неверные параметры запроса",
         "неизвестный элемент 9"},
        {"children of another user", 5, 1002, hex("06 00"), "Недостаточно прав",
         "узел 1002 не является узлом пользователя admin"},
        {"children with a filter", 5, 1001, hex("06 00 03 04 10 00 00 00"), "Неверные параметры запроса",
         "неизвестный элемент 3"},
        {"content of a fixture node", 134, 101, "x", "Неверные параметры запроса",
         "узел 101 не является узлом конфигурации"},
        {"content of an unknown node", 134, 987654, "x", "Узел не найден", ""},
    };
    uint32_t id = 0;
    for (const Case& c : cases) {
        admin->send(requestFrame(++id, c.code, c.node, c.body));
        const Reply r = readReply(*admin);
        ASSERT_TRUE(r.failed) << c.what;
        ASSERT_FALSE(r.errorItems.empty()) << c.what;
        EXPECT_EQ(r.errorItems.back().payload, cp1251(c.text)) << c.what;
        if (c.detail.empty())
            EXPECT_EQ(r.errorItems.size(), 1u) << c.what;
        else if (r.errorItems.size() == 3)
            EXPECT_EQ(r.errorItems[1].payload, cp1251(c.detail)) << c.what;
        else
            ADD_FAILURE() << c.what << ": no detail";
    }
    admin->send(requestFrame(++id, 5, 1001, hex("06 00")));
    EXPECT_EQ(readReply(*admin).data, "") << "nothing was made by the refused requests";
}

} // namespace
} // namespace testserver_test
