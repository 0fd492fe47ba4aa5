// Configurations at the test server: stored by set (138) with the type in
// the parameter block, read back by get (137), kept apart per user, and the
// error replies to malformed requests.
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

} // namespace
} // namespace testserver_test
