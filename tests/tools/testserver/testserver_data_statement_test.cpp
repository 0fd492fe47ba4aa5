// A form script's SQL statements over TCP: the select of a search's rows
// (request 83) with its columns and rows block, the update and delete of
// those rows (request 80) read back with SQLite itself, the change
// notification, and the refusals with their texts and details. Every
// expected byte is written out here from the formats, not produced by the
// server's code.
#include "tools/testserver/testserver_data_bytes.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <tuple>
#include <vector>

namespace testserver_test {
namespace {

constexpr double Database = 800, Clients = 801, Search = 810;

// The search's content as the server serves it: the main table (item 151
// after an empty item 1) and the parameter "city" of type 3.
const std::string SearchContent =
    item(1) + item(151, f64le(Clients)) + item(153) +
    item(202, item(150) + item(1, i32(1) + i32(3)) + item(16, "city") + item(2, "Город") + item(7));

std::string cityParameter(const std::string& city)
{
    return item(15, item(1, i32(1)) + item(6, cp1251(city)));
}
// The statement filter: table, search content, parameters.
std::string filter(const std::string& city)
{
    return item(5, f64le(Clients)) + item(14, SearchContent) + cityParameter(city);
}
std::string deleteBody(const std::string& city)
{
    return item(1, u32le(1)) + item(4, filter(city)) + item(6, f64le(101));
}
// An update: each item 5 repeats the entries before its own.
std::string updateBody(const std::string& city, const std::vector<std::string>& entries)
{
    std::string body = item(1, u32le(2)) + item(4, filter(city)), list;
    for (const std::string& e : entries) {
        list += e;
        body += item(5, list) + item(6, f64le(101));
    }
    return body;
}

// A new client of the city through a commit (request 32).
std::string newClient(double id, const std::string& name, const std::string& inn, const std::string& city)
{
    const std::string fields = item(4, i32(1)) + ansi(13, name) + item(4, i32(2)) + ansi(13, inn) + item(4, i32(4)) +
                               ansi(13, city);
    return item(29, f64le(101)) + item(55, f64le(Database)) + item(30, f64le(101)) + item(31, i32(1)) +
           item(5, f64le(Clients)) + item(38, i32(1)) + item(2, f64le(id)) + item(19, std::string(20, '\0')) +
           item(202, fields);
}

// The columns of a clients' result: every field but the photo (a blob has
// no value item in a result row), as name, data type and id.
std::string clientColumns()
{
    const std::pair<const char*, int32_t> fields[] = {{"name", 3}, {"inn", 3},    {"phone", 3},
                                                      {"city", 3}, {"active", 7}, {"created", 4},
                                                      {"note", 13}, {"balance", 2}};
    const int32_t ids[] = {1, 2, 3, 4, 5, 6, 8, 9};
    std::string out;
    for (size_t i = 0; i < 8; ++i)
        out += item(2, fields[i].first) + item(3, i32(fields[i].second)) + item(4, i32(ids[i]));
    return item(6, out);
}

TEST(TestServerDataStatement, SelectUpdateAndDeleteTheRowsOfASearch)
{
    vuro_test::TempDir dir;
    const std::string file = dir.file("demo.db");
    ServerProcess server({"--fixtures", demoFixtures(), "--data", file});
    WireClient c(server.port()), other(server.port());
    loginOk(c);
    loginOk(other);
    for (auto [id, name, inn] : {std::tuple{401.0, "Тест 1", "7700000011"}, std::tuple{402.0, "Тест 2", "7700000012"}}) {
        const Reply r = ask(c, static_cast<uint32_t>(id), 32, Database, newClient(id, name, inn, "Тестоград"));
        ASSERT_FALSE(r.failed) << errorDetail(r);
        ASSERT_EQ(other.readItem()->tag, 58);
    }

    // Rows by record id: a row starts with an empty item 1, then one item
    // per column, 10 for a null; the defaults and today's date the commit set.
    auto row = [&](const char* name, const char* inn, const std::string& phone, const std::string& note,
                   double balance, int32_t active) {
        return item(1) + item(14, name) + item(14, inn) + phone + item(14, "Тестоград") + item(11, i32(active)) +
               item(13, f64le(today())) + note + item(12, f64le(balance));
    };
    Reply r = ask(c, 10, 83, Search, filter("Тестоград"));
    ASSERT_FALSE(r.failed) << errorDetail(r);
    EXPECT_EQ(toHex(r.data), toHex(clientColumns() + item(7, row("Тест 1", "7700000011", item(10), item(10), 0, 1) +
                                                             row("Тест 2", "7700000012", item(10), item(10), 0, 1))));
    // Without item 5 and 14 the node names the search; no rows: an empty block.
    r = ask(c, 11, 83, Search, cityParameter("Нигдеград"));
    ASSERT_FALSE(r.failed) << errorDetail(r);
    EXPECT_EQ(toHex(r.data), toHex(clientColumns() + item(7)));

    // Fields by name and by id; a number into a boolean field is cut to an
    // integer, a text into the Unicode note goes whole.
    r = ask(c, 12, 80, 0,
            updateBody("Тестоград", {item(2, "phone") + item(6, "+7 000"), item(1, i32(8)) + item(6, "Заметка Ω"),
                                     item(1, i32(9)) + item(5, f64le(12.5)), item(2, "active") + item(5, f64le(0.75))}));
    ASSERT_FALSE(r.failed) << errorDetail(r);
    EXPECT_EQ(r.data, "");
    auto notice = [](std::initializer_list<double> ids, int32_t kind) {
        std::string rows;
        for (double id : ids)
            rows += f64le(id) + std::string(20, '\0') + i32(kind);
        return item(1, f64le(Clients) + u32le(static_cast<uint32_t>(ids.size()))) + item(2, rows);
    };
    auto pushed = other.readItem();
    ASSERT_TRUE(pushed);
    EXPECT_EQ(pushed->tag, 58);
    EXPECT_EQ(toHex(pushed->payload), toHex(notice({401, 402}, 0)));

    // The rows are no longer active: the search finds none to delete; then
    // make them active again and delete them.
    r = ask(c, 13, 80, 0, deleteBody("Тестоград"));
    ASSERT_FALSE(r.failed) << errorDetail(r);
    r = ask(c, 14, 80, 0, updateBody("Нигдеград", {item(2, "active") + item(4, i32(1))}));
    ASSERT_FALSE(r.failed) << errorDetail(r);
    EXPECT_EQ(query(file, "SELECT phone || ' ' || note || ' ' || balance || ' ' || active FROM clients WHERE id = 402"),
              "+7 000 Заметка Ω 12.5 0");
    EXPECT_EQ(query(file, "SELECT count(*) FROM clients WHERE city = 'Тестоград'"), "2");

    r = ask(c, 15, 80, 0, item(1, u32le(2)) + item(4, item(14, SearchContent)) + item(5, item(1, i32(5)) + item(4, i32(1))) +
                              item(6, f64le(101)));
    // Item 15 left out: the city is NULL and no row is found.
    ASSERT_FALSE(r.failed) << errorDetail(r);
    EXPECT_EQ(query(file, "SELECT count(*) FROM clients WHERE city = 'Тестоград' AND active = 1"), "0");
    EXPECT_EQ(server.stop(), 0);
}

TEST(TestServerDataStatement, DeleteAndItsNotice)
{
    vuro_test::TempDir dir;
    const std::string file = dir.file("demo.db");
    ServerProcess server({"--fixtures", demoFixtures(), "--data", file});
    WireClient c(server.port()), other(server.port());
    loginOk(c);
    loginOk(other);
    ASSERT_FALSE(ask(c, 1, 32, Database, newClient(401, "Тест 1", "7700000011", "Тестоград")).failed);
    ASSERT_EQ(other.readItem()->tag, 58);
    Reply r = ask(c, 2, 80, 0, deleteBody("Тестоград"));
    ASSERT_FALSE(r.failed) << errorDetail(r);
    EXPECT_EQ(r.data, "");
    auto pushed = other.readItem();
    ASSERT_TRUE(pushed);
    EXPECT_EQ(pushed->tag, 58);
    EXPECT_EQ(toHex(pushed->payload),
              toHex(item(1, f64le(Clients) + u32le(1)) + item(2, f64le(401) + std::string(20, '\0') + i32(2))));

    // Active clients of Тула have orders: the foreign key refuses the whole
    // delete and nothing goes.
    const std::string before = query(file, "SELECT count(*) FROM clients");
    r = ask(c, 3, 80, 0, deleteBody("Тула"));
    ASSERT_TRUE(r.failed);
    EXPECT_EQ(errorText(r), cp1251("Нарушено ограничение целостности данных"));
    EXPECT_EQ(errorDetail(r), cp1251("FOREIGN KEY constraint failed"));
    EXPECT_EQ(server.stop(), 0);
    EXPECT_EQ(query(file, "SELECT count(*) FROM clients WHERE id = 401"), "0");
    EXPECT_EQ(query(file, "SELECT count(*) FROM clients"), before);
}

TEST(TestServerDataStatement, Refusals)
{
    vuro_test::TempDir dir;
    const std::string file = dir.file("demo.db");
    ServerProcess server({"--fixtures", demoFixtures(), "--data", file});
    WireClient c(server.port()), guest(server.port());
    loginOk(c);
    loginOk(guest, "guest", "");

    const std::string bad = "Неверные параметры запроса";
    const std::string f = filter("Тула");
    // The first two rows the search finds, in record id order.
    const std::string first = query(file, "SELECT id FROM clients WHERE active = 1 AND city = 'Тула' ORDER BY id");
    const std::string second =
        query(file, "SELECT id FROM clients WHERE active = 1 AND city = 'Тула' ORDER BY id LIMIT 1 OFFSET 1");
    auto update = [](const std::string& entry) { return updateBody("Тула", {entry}); };
    struct Case { uint32_t code; double node; std::string body; std::string text, detail; } cases[] = {
        {83, Clients, f, bad, "узел 801 не поиск"},
        {83, Search, item(5, f64le(802)), bad, "признак 5: таблица 802 не таблица поиска 810"},
        {83, Search, item(14, "xyz"), bad, "признак 14: не описание поиска 810"},
        {83, Search, cityParameter("Тула") + item(14, SearchContent), bad, "признак 14 не на своём месте"},
        {83, Search, item(9, "x"), bad, "признак 9 не ожидается"},
        {83, Search, item(5, u32le(1)), bad, "item 5 must be 8 bytes, got 4"},
        {83, Search, item(15, item(1, i32(2)) + item(6, "x")), bad, "параметр 2: нет такого параметра"},
        {80, Search, deleteBody("Тула"), bad, "узел запроса 810 не 0"},
        {80, 0, item(1, u32le(3)), bad, "признак 1: действие 3"},
        {80, 0, item(1, u32le(1)) + item(4, f), bad, "нет признака 6"},
        {80, 0, item(1, u32le(2)) + item(4, f) + item(6, f64le(101)), bad, "признак 6 не на своём месте"},
        {80, 0, item(4, f), bad, "признак 4 не на своём месте"},
        {80, 0, item(1, u32le(1)) + item(4, cityParameter("Тула")) + item(6, f64le(101)), bad,
         "признак 4: нет признака 14"},
        {80, 0, item(1, u32le(1)) + item(4, item(14, "xyz")) + item(6, f64le(101)), bad,
         "признак 4: нет поиска с таким описанием"},
        {80, 0, update(item(1, i32(99)) + item(3)), bad, "поле 99 таблицы 801"},
        {80, 0, update(item(2, "нет") + item(3)), bad, "поле \"нет\" таблицы 801"},
        {80, 0, update(item(1, i32(9)) + item(6, "1")), bad, "поле 9: признак 6 не подходит к типу 2"},
        {80, 0, update(item(2, "photo") + item(5, f64le(1))), bad, "поле \"photo\": признак 5 не подходит к типу 8"},
        {80, 0, update(item(3)), bad, "признак 5: значение без поля"},
        {80, 0, update(item(1, i32(1))), bad, "признак 5: поле без значения"},
        {80, 0, update(item(1, i32(1)) + item(8)), bad, "признак 5: признак 8 не ожидается"},
        // The commit's own checks, on every row the search finds.
        {80, 0, update(item(2, "name") + item(3)), "Поле \"Наименование\" должно содержать значение",
         "[ид таблицы: 801, ид поля: 1]"},
        {80, 0, update(item(2, "inn") + item(6, "7700000099")), "Нарушено ограничение уникальности \"ИНН клиента\"",
         "[ид таблицы: 801, ид записи: " + second + "] совпадает с записью " + first},
    };
    const std::string before = query(file, "SELECT group_concat(name || inn, ',') FROM clients");
    uint32_t id = 1;
    for (const Case& k : cases) {
        const Reply r = ask(c, id++, k.code, k.node, k.body);
        ASSERT_TRUE(r.failed) << k.detail;
        EXPECT_EQ(errorText(r), cp1251(k.text)) << k.detail;
        EXPECT_EQ(errorDetail(r), cp1251(k.detail));
    }
    // The demo user guest may read but not change.
    EXPECT_FALSE(ask(guest, 1, 83, Search, f).failed);
    const Reply r = ask(guest, 2, 80, 0, deleteBody("Тула"));
    ASSERT_TRUE(r.failed);
    EXPECT_EQ(errorText(r), cp1251("Недостаточно прав"));
    EXPECT_EQ(errorDetail(r), cp1251("[пользователь: guest]"));
    EXPECT_EQ(server.stop(), 0);
    EXPECT_EQ(query(file, "SELECT group_concat(name || inn, ',') FROM clients"), before);
}

} // namespace
} // namespace testserver_test
