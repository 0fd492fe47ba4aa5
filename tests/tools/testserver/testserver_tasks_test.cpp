// The test server's server tasks, tickets, server information and audit
// events, and the framing checks of its Kerberos branch, at the wire level.
#include "tools/testserver/testserver_harness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace testserver_test {
namespace {

std::string item(uint8_t tag, const std::string& payload)
{
    return std::string(1, static_cast<char>(tag)) + static_cast<char>(payload.size()) + payload;
}

std::string i32(uint8_t tag, int32_t v)
{
    return item(tag, u32le(static_cast<uint32_t>(v)));
}

std::string f64(uint8_t tag, double v)
{
    return item(tag, f64le(v));
}

class TestServerTasks : public ::testing::Test {
protected:
    void SetUp() override
    {
        server = std::make_unique<ServerProcess>(std::vector<std::string>{"--fixtures", demoFixtures()});
        client = std::make_unique<WireClient>(server->port());
        loginOk(*client);
    }

    Reply ask(uint32_t code, double node, const std::string& body, int32_t s = 0)
    {
        client->send(requestFrame(++id, code, node, body, s));
        Reply r = readReply(*client);
        EXPECT_EQ(r.id, id);
        return r;
    }

    // The texts of a failed reply, detail first.
    static std::vector<std::string> errorTexts(const Reply& r)
    {
        std::vector<std::string> texts;
        for (const Item& i : r.errorItems)
            if (i.tag == 3)
                texts.push_back(i.payload);
        return texts;
    }

    uint32_t id = 0;
    std::unique_ptr<ServerProcess> server;
    std::unique_ptr<WireClient> client;
};

TEST_F(TestServerTasks, ServerTaskSendsItsProgressBeforeTheReply)
{
    const Reply r = ask(501, 102, item(1, u32le(2)) + item(2, "lbl"), -1);
    ASSERT_FALSE(r.failed);
    // enter..trace label, two steps, leave..result.
    ASSERT_EQ(r.progress.size(), 4u);
    const std::string trace = item(2, "server task 102");
    EXPECT_EQ(r.progress[0].payload, item(11, "") + item(1, cp1251("Серверная задача Продажи")) + i32(4, 0)
                                         + i32(5, 2) + item(8, cp1251("Подождите")) + item(15, trace));
    EXPECT_EQ(r.progress[2].payload, i32(6, 2) + item(3, cp1251("Шаг 2 из 2")) + item(9, "step 2"));
    EXPECT_EQ(r.progress[3].payload,
              item(12, "") + item(2, cp1251("Готово")) + item(16, cp1251("Выполнено шагов: 2")));
    EXPECT_EQ(r.data, item(1, u32le(2)) + item(2, "lbl"));
}

TEST_F(TestServerTasks, TicketsAreFreshForEveryRequest)
{
    const std::string body = f64(1, 101) + i32(2, 1);
    const Reply first = ask(558, 0, body);
    const Reply second = ask(558, 0, body);
    ASSERT_EQ(first.data.size(), 34u);
    EXPECT_EQ(first.data.substr(0, 2), "\x04\x20");
    EXPECT_NE(first.data, second.data);
    EXPECT_EQ(ask(558, 0, f64(1, 999) + i32(2, 1)).data, item(3, cp1251("Узел не найден")));
}

TEST_F(TestServerTasks, ServerInformationFollowsTheSelection)
{
    EXPECT_EQ(ask(78, 0, item(7, "") + item(4, "") + item(9, "")).data,
              item(1, "5.2.3034.1") + item(2, "demo") + item(3, "localhost") + item(4, ""));
    EXPECT_EQ(ask(78, 0, item(8, "") + item(5, cp1251("Пакет"))).data,
              item(1, "5.2.3034.1") + item(8, "") + item(5, cp1251("Пакет")));
}

TEST_F(TestServerTasks, TheRequestTraceEchoesTheNumbersAndTheSession)
{
    EXPECT_EQ(ask(542, 0, item(1, u32le(7)) + item(1, u32le(3)) + f64(3, 12.5)).data,
              item(1, u32le(7)) + item(1, u32le(3)) + f64(3, 12.5));
}

TEST_F(TestServerTasks, AuditEventsOpenAndCloseOnce)
{
    EXPECT_FALSE(ask(112, 101, i32(3, 3) + f64(7, 5)).failed);
    const Reply again = ask(112, 101, i32(3, 4) + f64(7, 5));
    EXPECT_EQ(errorTexts(again), std::vector<std::string>{cp1251("Событие аудита уже зарегистрировано")});
    const Reply otherNode = ask(112, 102, f64(7, 5));
    EXPECT_EQ(errorTexts(otherNode), std::vector<std::string>{cp1251("Событие аудита не найдено")});
    EXPECT_FALSE(ask(112, 101, f64(7, 5)).failed);
    const Reply closedTwice = ask(112, 101, f64(7, 5));
    EXPECT_EQ(errorTexts(closedTwice), std::vector<std::string>{cp1251("Событие аудита не найдено")});
}

TEST_F(TestServerTasks, BadParametersFailTheRequest)
{
    struct Case {
        uint32_t code;
        double node;
        std::string body;
        std::string detail;
    };
    const Case cases[] = {
        {501, 102, item(1, u32le(0)), "число шагов 0"},
        {501, 102, item(3, ""), "неизвестный элемент 3"},
        {558, 0, f64(1, 101) + i32(2, 2), "неизвестная операция 2"},
        {558, 0, f64(1, 101), "нужны элементы 1 и 2"},
        {78, 0, item(4, ""), "нужен элемент 7 или 8"},
        {78, 0, item(7, "x"), "элемент 7 должен быть пустым"},
        {542, 0, f64(3, 1), "нужны элементы 1 и 3"},
        {542, 0, item(1, u32le(1)), "нужны элементы 1 и 3"},
        {542, 0, item(1, u32le(1)) + f64(3, 1) + f64(3, 1), "элемент 3 повторяется"},
        {112, 101, i32(3, 3), "нет идентификатора события"},
        {112, 101, i32(3, 5) + f64(7, 9), "класс события 5"},
        {112, 101, i32(4, 1) + f64(7, 9), "закрытие события без класса"},
        {555, 0, "", "нужен элемент 1"},
        {555, 0, item(2, "x"), "неизвестный элемент 2"},
        {556, 0, item(1, "a") + item(1, "b"), "неизвестный элемент 1"},
    };
    for (const Case& c : cases) {
        const Reply r = ask(c.code, c.node, c.body);
        EXPECT_TRUE(r.failed) << c.detail;
        EXPECT_EQ(errorTexts(r), (std::vector<std::string>{cp1251(c.detail), cp1251("Неверные параметры запроса")}));
    }
    const Reply unknownNode = ask(501, 999, "", -1);
    EXPECT_EQ(errorTexts(unknownNode), std::vector<std::string>{cp1251("Узел не найден")});
}

TEST(TestServerKerberos, TheExchangeIsAnnouncedAndItsFramingChecked)
{
    ServerProcess server({"--fixtures", demoFixtures(), "--scenario", "kerberos=vuro/localhost@VURO.TEST"});
    WireClient c(server.port());
    c.send(clientPrelude());
    const std::vector<Item> items = c.readUntil(46);
    ASSERT_GE(items.size(), 3u);
    EXPECT_EQ(items[items.size() - 3].tag, 131);
    EXPECT_EQ(items[items.size() - 3].payload, u32le(2));
    EXPECT_EQ(items[items.size() - 2].payload, "vuro/localhost@VURO.TEST");
    EXPECT_EQ(items.back().payload, "");
    // A step without a token.
    c.send(item(45, item(1, u32le(0))));
    const std::vector<Item> refusal = c.readUntil(13);
    EXPECT_EQ(refusal.back().payload, cp1251("Ошибка протокола: item 45 needs item 1 and a token in item 202"));
    EXPECT_TRUE(c.atEof());
}

TEST(TestServerKerberos, GivingUpIsAFailedLogin)
{
    ServerProcess server({"--fixtures", demoFixtures(), "--scenario", "kerberos=vuro/localhost"});
    WireClient c(server.port());
    c.send(clientPrelude());
    c.readUntil(46);
    c.send(item(47, ""));
    const std::vector<Item> refusal = c.readUntil(11);
    EXPECT_EQ(refusal.back().payload, cp1251("Неверное имя пользователя или неправильный пароль"));
    EXPECT_TRUE(c.atEof());
    const std::vector<std::string> lines = server.logLinesOf(1);
    EXPECT_EQ(lines.back(), "event kerberos-given-up");
}

TEST_F(TestServerTasks, SpellingChecksWordsAgainstTheWordList)
{
    // Words in Windows-1251 as the client writes them: "молоко" is listed,
    // "малоко" is not; "hello" is listed.
    const std::string listed = cp1251("молоко");
    const std::string missing = cp1251("малоко");
    const Reply r = ask(555, 0, item(1, listed) + item(1, missing) + item(1, "hello"));
    ASSERT_FALSE(r.failed);
    EXPECT_EQ(r.data, item(1, listed) + item(2, std::string(1, '\x01')) + item(1, missing)
                          + item(2, std::string(1, '\x00')) + item(1, "hello") + item(2, std::string(1, '\x01')));
}

TEST_F(TestServerTasks, SuggestionsAreTheListedWordsOneLetterAway)
{
    const std::string word = cp1251("малоко");
    // "молоко" is one letter away; "колоко" is two.
    Reply r = ask(556, 0, item(1, word));
    ASSERT_FALSE(r.failed);
    EXPECT_EQ(r.data, item(1, word) + item(2, cp1251("молоко")));
    r = ask(556, 0, item(1, "helo"));
    EXPECT_EQ(r.data, item(1, "helo") + item(2, "hello\nhelp"));
    r = ask(556, 0, item(1, "zzzz"));
    EXPECT_EQ(r.data, item(1, "zzzz") + item(3, ""));
}

} // namespace
} // namespace testserver_test
