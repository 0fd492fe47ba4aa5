// The data service's foundation: the demo tables kept in SQLite, made from
// the fixture's SQL or kept in a data file across runs, the table
// descriptions served as the table nodes' contents, the database
// capabilities, and the start refused when the metadata and the schema
// disagree.
#include "tools/testserver/testserver_harness.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

namespace testserver_test {
namespace {

constexpr double Database = 800, Orders = 802, Units = 806;

std::string item(uint8_t tag, const std::string& payload = {})
{
    return std::string(1, static_cast<char>(tag)) + static_cast<char>(payload.size()) + payload;
}
std::string i32(int32_t v)
{
    return u32le(static_cast<uint32_t>(v));
}
std::string text(uint8_t tag, const std::string& utf8)
{
    return item(tag, cp1251(utf8));
}

// The start of one field's description: id, column, script name, caption, type.
std::string field(int32_t id, const std::string& column, const std::string& caption, int32_t type)
{
    return item(10, i32(id)) + text(11, column) + text(19, column) + text(13, caption) + item(12, i32(type));
}

// The head of a table's description: name, database (a typed item 151), key kind.
std::string tableHead(const std::string& caption)
{
    return text(23, caption) + item(20) + item(151, f64le(Database)) + item(27, i32(0));
}

std::string request(WireClient& c, uint32_t id, uint32_t code, double node, const std::string& body, Reply& r)
{
    c.send(requestFrame(id, code, node, body));
    r = readReply(c);
    return r.data;
}

// One value of a kept data file, read with SQLite itself.
std::string queryText(const std::string& path, const std::string& sql)
{
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    std::string out;
    if (stmt && sqlite3_step(stmt) == SQLITE_ROW)
        out = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return out;
}

void execSql(const std::string& path, const std::string& sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
}

TEST(TestServerData, TableDescriptionsAreTheTableNodesContents)
{
    ServerProcess server({"--fixtures", demoFixtures()});
    WireClient c(server.port());
    loginOk(c);
    Reply r;

    const std::string units = tableHead("Единицы измерения") +
        field(1, "name", "Наименование", 3) + item(14, i32(20)) +
        field(2, "code", "Код", 3) + item(14, i32(10));
    EXPECT_EQ(toHex(request(c, 1, 10, Units, {}, r)), toHex(units));

    // A generator is staged after its field; a directory names its table as
    // a typed item 151, then the field shown from it.
    const std::string orders = tableHead("Заказы") +
        field(1, "number", "Номер", 1) + item(58, i32(1)) +
        field(2, "client", "Клиент", 6) + item(16) + item(151, f64le(801)) + item(17, i32(1)) +
        field(3, "order_date", "Дата", 4) +
        field(4, "total", "Сумма", 2) +
        field(5, "comment", "Комментарий", 3) + item(14, i32(200)) +
        // The link to the client: its id, caption, the parent table as a
        // typed item 151, the child field taking the parent's record id.
        item(45) + item(202, item(1, i32(1)) + text(4, "Заказы клиента") + item(3) + item(151, f64le(801)) +
                                 item(10, i32(2)) + item(12));
    EXPECT_EQ(toHex(request(c, 2, 574, Orders, {}, r)), toHex(orders));

    // The clients: a default number, a unique constraint as a nested stream
    // after an empty item 52, the name outside Windows-1251 in the rows.
    const std::string clients = request(c, 3, 10, 801, {}, r);
    EXPECT_NE(clients.find(item(82, f64le(1))), std::string::npos);
    const std::string unique = item(1, i32(1)) + text(2, "ИНН клиента") + item(3, i32(2));
    EXPECT_EQ(clients.substr(clients.size() - unique.size() - 4), toHex("") + item(52) + item(202, unique));
}

TEST(TestServerData, DatabaseCapabilities)
{
    ServerProcess server({"--fixtures", demoFixtures()});
    WireClient c(server.port());
    loginOk(c);
    Reply r;
    EXPECT_EQ(toHex(request(c, 1, 21, Database, {}, r)), toHex(item(3, i32(2))));
    EXPECT_FALSE(r.failed);

    struct Case { double node; std::string body; const char* error; } cases[] = {
        {Units, {}, "Узел не найден"},
        {12345, {}, "Узел не найден"},
        {Database, item(1, i32(1)), "Неверные параметры запроса"},
    };
    uint32_t id = 2;
    for (const Case& k : cases) {
        request(c, id++, 21, k.node, k.body, r);
        ASSERT_TRUE(r.failed) << k.node;
        ASSERT_FALSE(r.errorItems.empty());
        EXPECT_EQ(r.errorItems.back().payload, cp1251(k.error)) << k.node;
    }
    const auto lines = server.logLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "1 event database-caps node=800"), lines.end());
}

TEST(TestServerData, KeptDataFileSurvivesRestartsUntilReset)
{
    vuro_test::TempDir dir;
    const std::string file = dir.file("demo.db");
    {
        ServerProcess server({"--fixtures", demoFixtures(), "--data", file});
        EXPECT_EQ(server.stop(), 0);
    }
    EXPECT_EQ(queryText(file, "SELECT count(*) FROM clients"), "300");
    EXPECT_EQ(queryText(file, "SELECT name FROM clients WHERE id = 8"), "ООО «Ωмега-Сервис» 8");
    execSql(file, "UPDATE clients SET name = 'Изменено' WHERE id = 1");
    {
        ServerProcess server({"--fixtures", demoFixtures(), "--data", file});
        EXPECT_EQ(server.stop(), 0);
    }
    EXPECT_EQ(queryText(file, "SELECT name FROM clients WHERE id = 1"), "Изменено");
    {
        ServerProcess server({"--fixtures", demoFixtures(), "--data", file, "--data-reset"});
        EXPECT_EQ(server.stop(), 0);
    }
    EXPECT_NE(queryText(file, "SELECT name FROM clients WHERE id = 1"), "Изменено");
    EXPECT_FALSE(std::filesystem::exists(file + ".new"));
}

// A fixture folder with the demo's data and the nodes it needs, the SQL
// text changed by one replacement.
std::string damagedFixture(const vuro_test::TempDir& dir, const std::string& from, const std::string& to)
{
    std::string sql = vuro_test::TempDir::read(demoFixtures() + "/data.sql");
    if (!from.empty()) {
        const size_t at = sql.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            sql.replace(at, from.size(), to);
    }
    dir.write("demo/data.sql", sql);
    for (int id : {800, 801, 802, 803, 804, 805, 806, 807, 810, 811, 812}) {
        const std::string name = "nodes/" + std::to_string(id) + ".info";
        dir.write("demo/" + name, vuro_test::TempDir::read(demoFixtures() + "/" + name));
    }
    return dir.file("demo");
}

TEST(TestServerData, StartIsRefusedWhenDataAndMetadataDisagree)
{
    struct Case { std::string from, to, message; } cases[] = {
        {"PRAGMA user_version = 4;", "PRAGMA user_version = 4; CREATE TABLE x(", "the data fixture: "},
        {"'code', 'code', 'Код', 3", "'kod', 'code', 'Код', 3", "table 806 (units), field 2 (kod): no such column"},
        {"'code', 'code', 'Код', 3", "'code', 'code', 'Код', 1",
         "table 806 (units), field 2 (code): the column is TEXT, the data type needs INTEGER"},
        {"VALUES(806, 1, 0, 'name', 'name', 'Наименование', 3, 20, 0, 0, 0, 0, 1,",
         "VALUES(806, 1, 0, 'name', 'name', 'Наименование', 3, 20, 0, 0, 0, 0, 0,",
         "field 1 (name): required must match the column's NOT NULL"},
        {"'client', 'client', 'Клиент', 6, 0, 0, 801,", "'client', 'client', 'Клиент', 6, 0, 0, 899,",
         "refers to unknown table 899"},
        {"VALUES(806, 2, 1,", "VALUES(806, 2, 3,", "positions must run from 0 without gaps"},
        {"VALUES(806, 800, 'units'", "VALUES(806, 800, 'unit'", "table 806 (unit): no such table in the schema"},
        {"VALUES(801, 1, 'ИНН клиента', 0, 2)", "VALUES(801, 1, 'ИНН клиента', 0, 77)",
         "unique constraint 1 names unknown field 77"},
        {"VALUES(805, 2, 0, 'Товары единицы', 806, 3, 1, 0)", "VALUES(805, 2, 0, 'Товары единицы', 899, 3, 1, 0)",
         "table 805 (goods), link 2: refers to unknown table 899"},
        {"VALUES(805, 2, 0, 'Товары единицы', 806, 3, 1, 0)", "VALUES(805, 2, 0, 'Товары единицы', 806, 3, 0, 9)",
         "link 2: field 3 needs kind 1, or kind 0 with a field of the parent table"},
        {"round(avg(l.price), 2) AS price", "round(avg(l.price), 2) AS amount",
         "node 812 (Продажи по товарам): column amount is no field of table 805"},
        {"o.order_date < ?2", "o.order_date < ?3", "the statement takes 3 parameters, 2 are described"},
    };
    for (const Case& k : cases) {
        vuro_test::TempDir dir;
        const std::string folder = damagedFixture(dir, k.from, k.to);
        const std::string err = dir.file("err.txt");
        EXPECT_EQ(runCommand(std::string(VURO_TESTSERVER_EXE) + " --fixtures '" + folder + "' 2>'" + err +
                             "' </dev/null >/dev/null"), 2) << k.message;
        EXPECT_NE(vuro_test::TempDir::read(err).find(k.message), std::string::npos)
            << vuro_test::TempDir::read(err);
    }
}

TEST(TestServerData, DataFileOfAnotherFixtureVersionIsRefused)
{
    vuro_test::TempDir dir;
    const std::string file = dir.file("demo.db");
    {
        ServerProcess server({"--fixtures", demoFixtures(), "--data", file});
        EXPECT_EQ(server.stop(), 0);
    }
    execSql(file, "PRAGMA user_version = 99");
    const std::string err = dir.file("err.txt");
    EXPECT_EQ(runCommand(std::string(VURO_TESTSERVER_EXE) + " --fixtures '" + demoFixtures() + "' --data '" + file +
                         "' 2>'" + err + "' </dev/null >/dev/null"), 2);
    EXPECT_NE(vuro_test::TempDir::read(err).find("fixture version 99, the fixture is version 4: start with "
                                                 "--data-reset"), std::string::npos)
        << vuro_test::TempDir::read(err);
    // A folder without data.sql has no data to keep.
    EXPECT_EQ(runCommand(std::string(VURO_TESTSERVER_EXE) + " --fixtures '" + dir.path() + "' --data '" + file +
                         "' 2>/dev/null </dev/null >/dev/null"), 2);
}

} // namespace
} // namespace testserver_test
