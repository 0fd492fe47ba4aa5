// The commit over TCP: bodies written by hand as the data model and the
// direct table writer write them, the server's own values in the reply,
// the refusals with their texts and details, the data file read back with
// SQLite itself, and the change notification the other connections get.
#include "tools/testserver/testserver_data_bytes.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>


namespace testserver_test {
namespace {

constexpr double Database = 800, Clients = 801, Orders = 802, Lines = 803, AllTypes = 807;

// The head of a data model's modification: owner form 101, datasource 1,
// the table when it changes, the modification id.
std::string head(int32_t mod, double table = 0)
{
    return item(30, f64le(101)) + item(31, i32(1)) + (table ? item(5, f64le(table)) : std::string()) +
           item(38, i32(mod));
}
std::string append(double id, const std::string& fields)
{
    return item(2, f64le(id)) + item(19, f64le(0) + f64le(0) + i32(0)) + item(202, fields);
}
std::string modify(double id, const std::string& fields)
{
    return item(1, f64le(id)) + item(202, fields);
}
std::string remove(double id)
{
    return item(3, f64le(id));
}
// A commit of the demo database on a server that takes item 55.
std::string commit(const std::string& modifications)
{
    return item(29, f64le(101)) + item(55, f64le(Database)) + modifications;
}
std::string field(int32_t id)
{
    return item(4, i32(id));
}
std::string text(int32_t id, const std::string& utf8)
{
    return field(id) + ansi(13, utf8);
}
std::string number(int32_t id, double v)
{
    return field(id) + item(12, f64le(v));
}
std::string date(int32_t id, double v)
{
    return field(id) + item(14, f64le(v));
}
// A new client with every required field.
std::string newClient(double id, const std::string& inn)
{
    return append(id, text(1, "Новый клиент") + text(2, inn));
}
std::string newLine(double id, double order, double quantity, double price)
{
    return append(id, number(1, order) + number(2, 1) + number(3, quantity) + number(4, price));
}

TEST(TestServerDataCommit, AppendModifyDeleteWithTheServersValues)
{
    vuro_test::TempDir dir;
    const std::string file = dir.file("demo.db");
    ServerProcess server({"--fixtures", demoFixtures(), "--data", file});
    WireClient c(server.port());
    loginOk(c);

    struct Step { const char* name; std::string body; std::string reply; } steps[] = {
        // The lines come before their order: foreign keys are checked at
        // the end of the commit. The order gets the next number and the
        // total of its lines (2 x 10.5 + 1 x 4).
        {"order with lines", commit(head(1, Lines) + newLine(5000, 1000, 2, 10.5) + head(2) +
                                    newLine(5001, 1000, 1, 4) + head(3, Orders) +
                                    append(1000, number(2, 5) + date(3, 46100) + text(5, "срочно"))),
         item(38, i32(3)) + item(39, i32(1)) + item(40, f64le(601)) + item(39, i32(4)) + item(40, f64le(25))},
        // A line changed alone: the order's total follows without a reply value.
        {"line modified", commit(head(4, Lines) + modify(5000, number(3, 4))), {}},
        {"line deleted", commit(head(5, Lines) + remove(5001)), {}},
        // A new client: the defaults of the fields left out and today's date.
        {"client with defaults", commit(head(6, Clients) + newClient(301, "7700000001")),
         item(38, i32(6)) + item(39, i32(5)) + item(40, f64le(1)) + item(39, i32(6)) + item(40, f64le(today())) +
             item(39, i32(9)) + item(40, f64le(0))},
        // The order modified with its number given: only the total comes back.
        {"order modified", commit(head(7, Orders) + modify(1000, text(5, "обычно"))),
         item(38, i32(7)) + item(39, i32(4)) + item(40, f64le(42))},
    };
    uint32_t id = 1;
    for (const Step& s : steps) {
        const Reply r = ask(c, id++, 32, Database, s.body);
        ASSERT_FALSE(r.failed) << s.name << ": " << errorDetail(r);
        EXPECT_EQ(toHex(r.data), toHex(s.reply)) << s.name;
    }
    EXPECT_EQ(server.stop(), 0);
    EXPECT_EQ(query(file, "SELECT number || ' ' || total || ' ' || comment FROM orders WHERE id = 1000"),
              "601 42.0 обычно");
    EXPECT_EQ(query(file, "SELECT next_value FROM meta_generators WHERE table_id = 802"), "602");
    EXPECT_EQ(query(file, "SELECT quantity FROM order_lines WHERE id = 5000"), "4.0");
    EXPECT_EQ(query(file, "SELECT count(*) FROM order_lines WHERE id = 5001"), "0");
    EXPECT_EQ(query(file, "SELECT name || ' ' || inn || ' ' || active || ' ' || balance FROM clients WHERE id = 301"),
              "Новый клиент 7700000001 1 0.0");
}

TEST(TestServerDataCommit, RefusedCommitsChangeNothing)
{
    vuro_test::TempDir dir;
    const std::string file = dir.file("demo.db");
    ServerProcess server({"--fixtures", demoFixtures(), "--data", file});
    WireClient c(server.port());
    loginOk(c);

    const std::string bad = "Неверные параметры запроса";
    struct Case { double node; std::string body; std::string text, detail; } cases[] = {
        {Database, commit(head(1, Clients) + append(302, text(1, "Без ИНН"))),
         "Поле \"ИНН\" должно содержать значение", "[ид таблицы: 801, ид поля: 2]"},
        {Database, commit(head(1, Clients) + modify(5, field(1) + item(10))),
         "Поле \"Наименование\" должно содержать значение", "[ид таблицы: 801, ид поля: 1]"},
        {Database, commit(head(1, Clients) + newClient(302, "2197967187")),
         "Нарушено ограничение уникальности \"ИНН клиента\"", "[ид таблицы: 801, ид записи: 302] совпадает с записью 1"},
        {Database, commit(head(1, Clients) + modify(2, text(2, "2197967187"))),
         "Нарушено ограничение уникальности \"ИНН клиента\"", "[ид таблицы: 801, ид записи: 2] совпадает с записью 1"},
        {Database, commit(head(1, Clients) + newClient(1, "7700000002")),
         "Запись с таким идентификатором уже существует", "[ид таблицы: 801, ид записи: 1]"},
        {Database, commit(head(1, Clients) + modify(9999, text(3, "1"))), "Запись не найдена",
         "[ид таблицы: 801, ид записи: 9999]"},
        // A good order first, then a failing change: the order and the
        // number it took are rolled back with the rest.
        {Database, commit(head(1, Orders) + append(1001, number(2, 5) + date(3, 46100)) + head(2, Clients) +
                          modify(9999, text(3, "1"))),
         "Запись не найдена", "[ид таблицы: 801, ид записи: 9999]"},
        // Client 32 has orders: the foreign key refuses at the end.
        {Database, commit(head(1, Clients) + remove(32)), "Нарушено ограничение целостности данных",
         "FOREIGN KEY constraint failed"},
        {Database, commit(head(1, Lines) + newLine(5002, 77777, 1, 1)), "Нарушено ограничение целостности данных",
         "FOREIGN KEY constraint failed"},
        {Database, commit(head(1, 899) + remove(1)), "Узел не найден", "[ид таблицы: 899]"},
        {Database, commit(head(1, Clients) + modify(5, text(77, "x"))), bad, "неизвестное поле 77 таблицы 801"},
        {Database, commit(head(1, Clients) + modify(5, field(1) + item(11, i32(1)))), bad,
         "поле 1 таблицы 801: элемент 11 не подходит к типу 3"},
        {Database, commit(head(1, Clients) + remove(1.5)), bad, "ид записи 1.5 не целое положительное число"},
        {Clients, commit(head(1, Clients) + remove(1)), "Узел не найден", "[ид базы: 801]"},
        {Database, item(29, f64le(101)) + head(1, Clients) + remove(1), bad, "нет элемента 55"},
        {Database, item(29, f64le(101)) + item(56) + item(55, f64le(Database)) + head(1, Clients) + remove(1), bad,
         "элемент 56 при одной базе"},
        {Database, commit(head(1, Clients) + remove(1)) + item(55, f64le(899)) + head(2) + remove(1), bad,
         "нет элемента 56"},
        {Database, item(29, f64le(101)) + item(56) + item(55, f64le(Database)) + head(1, Clients) + remove(1) +
                       item(55, f64le(899)) + head(2) + remove(1),
         "Узел не найден", "[ид базы: 899]"},
        {Database, item(55, f64le(Database)) + item(31, i32(1)) + item(30, f64le(101)) + remove(1), bad,
         "элемент 31 не на своем месте"},
        {Database, commit(item(30, f64le(101)) + item(31, i32(1)) + item(5, f64le(Clients)) + item(38, hex("01 00")) +
                          remove(1)),
         bad, "item 38 must be 4 bytes, got 2"},
        {Database, commit(head(1) + remove(1)), bad, "элемент 3: нет таблицы (элемент 5)"},
        {Database, commit(head(1, Clients) + modify(5, field(3) + item(25))), bad,
         "неизвестный элемент 25 в списке полей"},
        {Database, commit(head(1, Clients) + item(33, field(1))), bad,
         "элемент 33: у таблиц этой базы нет составных и серверных ключей"},
    };
    uint32_t id = 1;
    for (const Case& k : cases) {
        const Reply r = ask(c, id++, 32, k.node, k.body);
        ASSERT_TRUE(r.failed) << k.detail;
        EXPECT_EQ(errorText(r), cp1251(k.text)) << k.detail;
        EXPECT_EQ(errorDetail(r), cp1251(k.detail));
    }

    // The demo user guest may read but not write.
    WireClient guest(server.port());
    loginOk(guest, "guest", "");
    const Reply r = ask(guest, 1, 32, Database, commit(head(1, Clients) + modify(5, text(3, "1"))));
    ASSERT_TRUE(r.failed);
    EXPECT_EQ(errorText(r), cp1251("Недостаточно прав"));
    EXPECT_EQ(errorDetail(r), cp1251("[пользователь: guest]"));

    EXPECT_EQ(server.stop(), 0);
    EXPECT_EQ(query(file, "SELECT count(*) FROM clients"), "300");
    EXPECT_EQ(query(file, "SELECT count(*) FROM orders"), "600");
    EXPECT_EQ(query(file, "SELECT count(*) FROM order_lines"), "1501");
    EXPECT_EQ(query(file, "SELECT next_value FROM meta_generators WHERE table_id = 802"), "601");
    EXPECT_EQ(query(file, "SELECT name || ' ' || inn || ' ' || phone FROM clients WHERE id = 2"),
              "ООО «ЕнисейСнаб» 2 2281816293 +7 938 414-33-59");
}

TEST(TestServerDataCommit, OlderServersTakeOneDatabaseWithoutItem55)
{
    ServerProcess server({"--fixtures", demoFixtures(), "--scenario", "server-version=5.2.707"});
    WireClient c(server.port());
    loginOk(c);
    const std::string change = head(1, Clients) + modify(5, text(3, "+7 900 000-00-00"));
    const std::string bad = "Неверные параметры запроса";
    struct Case { std::string body; std::string text, detail; } cases[] = {
        {item(29, f64le(101)) + change, {}, {}},
        {commit(change), bad, "элемент 55: сервер этой версии принимает изменения одной базы"},
        {item(56) + item(29, f64le(101)) + change, bad, "элемент 29 не на своем месте"},
        {item(29, f64le(101)) + item(56) + change, bad, "элемент 56: сервер этой версии принимает изменения одной базы"},
    };
    uint32_t id = 1;
    for (const Case& k : cases) {
        const Reply r = ask(c, id++, 32, Database, k.body);
        EXPECT_EQ(r.failed, !k.text.empty()) << k.detail;
        EXPECT_EQ(errorText(r), cp1251(k.text)) << k.detail;
        EXPECT_EQ(errorDetail(r), cp1251(k.detail));
    }
}

// The direct table writer's commit: no header, no modification ids, every
// value item, tag 34 for a boolean; read back by request 30.
TEST(TestServerDataCommit, DirectWriterValuesComeBackUnchanged)
{
    ServerProcess server({"--fixtures", demoFixtures()});
    WireClient c(server.port());
    loginOk(c);
    const std::string fields =
        field(1) + item(11, i32(7)) + field(2) + item(12, f64le(-0.5)) +
        field(3) + item(13, "\x07\x0B" + std::string("Ωмега \"в кавычках\"")) +
        field(4) + item(14, f64le(46000.25)) + field(5) + item(10) + field(6) + item(12, f64le(3)) +
        field(7) + item(34, hex("01")) + field(8) + item(15, hex("DE AD")) + field(9) + item(10) +
        field(10) + item(12, f64le(102)) + field(11) + ansi(13, "42") +
        field(12) + item(24, hex("3A 04 00 00")) + field(13) + item(10) + field(14) + item(15, "ab");
    const std::string body = item(55, f64le(Database)) + item(30, f64le(0)) + item(31, i32(0)) +
                             item(5, f64le(AllTypes)) + item(1, f64le(2)) + item(202, fields);
    Reply r = ask(c, 1, 32, Database, body);
    ASSERT_FALSE(r.failed) << errorDetail(r);
    EXPECT_EQ(r.data, "");

    // Fields 5, 9 and 13 stay null: bits 4, 8 and 12 clear.
    const std::string row =
        hex("EF 2E") + i32(7) + f64le(-0.5) +
        "\x07\x0B" + std::string("Ωмега \"в кавычках\"") + std::string(1, '\0') + std::string(19, '\0') +
        f64le(46000.25) + f64le(3) + i32(1) + blobHeader(2, 2) + hex("DE AD") + f64le(102) +
        "42" + std::string(1, '\0') + hex("3A 04 00 00") + blobHeader(4, 0) + u64le(2) + "ab";
    r = ask(c, 2, 30, 0, item(5, f64le(AllTypes)) + item(6, u32le(1)) + item(7, f64le(2)));
    ASSERT_FALSE(r.failed);
    const size_t at = r.data.find(item(1, f64le(2)));
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(toHex(r.data.substr(at)), toHex(item(1, f64le(2)) + item(2, row)));
}

TEST(TestServerDataCommit, OtherConnectionsHearOfTheChangedRows)
{
    ServerProcess server({"--fixtures", demoFixtures()});
    WireClient a(server.port()), b(server.port());
    loginOk(a);
    loginOk(b);
    Reply r = ask(a, 1, 32, Database,
                  commit(head(1, Lines) + modify(1, number(3, 6)) + head(2, Clients) + modify(8, text(3, "1")) +
                         head(3) + newClient(305, "7700000005")));
    ASSERT_FALSE(r.failed) << errorDetail(r);

    // Tables in id order; line 1 changed order 1's total, so the order is
    // told as modified too. Kinds: 0 modified, 1 appended.
    auto row = [](double id, int32_t kind) { return f64le(id) + std::string(20, '\0') + i32(kind); };
    const std::string expected = item(1, f64le(Clients) + u32le(2)) + item(2, row(8, 0) + row(305, 1)) +
                                 item(1, f64le(Orders) + u32le(1)) + item(2, row(1, 0)) +
                                 item(1, f64le(Lines) + u32le(1)) + item(2, row(1, 0));
    auto pushed = b.readItem();
    ASSERT_TRUE(pushed);
    EXPECT_EQ(pushed->tag, 58);
    EXPECT_EQ(toHex(pushed->payload), toHex(expected));

    // The committing connection gets none: its next reply comes straight.
    r = ask(a, 2, 21, Database, {});
    EXPECT_FALSE(r.failed);

    // A refused commit tells nobody; the test command tells everyone.
    r = ask(a, 3, 32, Database, commit(head(1, Clients) + remove(32)));
    EXPECT_TRUE(r.failed);
    const std::string notice = item(1, f64le(Clients) + u32le(1)) + item(2, row(9, 2));
    r = ask(a, 4, 60058, 0, notice);
    EXPECT_FALSE(r.failed);
    for (WireClient* c : {&a, &b}) {
        auto n = c->readItem();
        ASSERT_TRUE(n);
        EXPECT_EQ(n->tag, 58);
        EXPECT_EQ(toHex(n->payload), toHex(notice));
    }
}

TEST(TestServerDataCommit, KeptFileKeepsAnEditOverARestart)
{
    vuro_test::TempDir dir;
    const std::string file = dir.file("demo.db");
    // Quotes and SQL words are only a name: values are bound, never SQL text.
    const std::string name = "Robert'); DROP TABLE clients;-- \"Кавычки\"";
    {
        ServerProcess server({"--fixtures", demoFixtures(), "--data", file});
        WireClient c(server.port());
        loginOk(c);
        const Reply r = ask(c, 1, 32, Database, commit(head(1, Clients) + modify(3, text(1, name))));
        ASSERT_FALSE(r.failed) << errorDetail(r);
        EXPECT_EQ(server.stop(), 0);
    }
    ServerProcess server({"--fixtures", demoFixtures(), "--data", file});
    WireClient c(server.port());
    loginOk(c);
    const Reply r = ask(c, 1, 30, 0, item(5, f64le(Clients)) + item(6, u32le(1)) + item(7, f64le(3)));
    ASSERT_FALSE(r.failed);
    EXPECT_NE(r.data.find(item(1, f64le(3))), std::string::npos);
    EXPECT_NE(r.data.find(cp1251(name) + std::string(1, '\0')), std::string::npos);
    EXPECT_EQ(server.stop(), 0);
    EXPECT_EQ(query(file, "SELECT name FROM clients WHERE id = 3"), name);
    EXPECT_EQ(query(file, "SELECT count(*) FROM clients"), "300");
}

} // namespace
} // namespace testserver_test
