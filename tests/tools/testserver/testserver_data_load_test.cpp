// The load-data requests of the data service over TCP: rows of tables,
// searches, parametrized tables, queries and calculated tables (31, 506,
// 504), their SQL text (562), the server-side filter, the links, the
// rows-per-chunk scenario and the refusals with their exact details. Every
// expected byte is written out here from the row format, not produced by
// the server's code.
#include "tools/testserver/testserver_harness.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>

namespace testserver_test {
namespace {

constexpr double Clients = 801, Orders = 802, Goods = 805, Units = 806, AllTypes = 807;
constexpr double Search = 810, Query = 811, Calculated = 812;

std::string item(uint8_t tag, const std::string& payload = {})
{
    // Up to 240 bytes the size fits the header's byte; longer items start
    // with the marker 255, then the tag and a 4-byte size.
    if (payload.size() <= 240)
        return std::string(1, static_cast<char>(tag)) + static_cast<char>(payload.size()) + payload;
    return std::string("\xff") + static_cast<char>(tag) + u32le(static_cast<uint32_t>(payload.size())) + payload;
}
std::string i32(int32_t v) { return u32le(static_cast<uint32_t>(v)); }
std::string i64(int64_t v) { return u32le(static_cast<uint32_t>(v)) + u32le(static_cast<uint32_t>(v >> 32)); }
std::string z(size_t n) { return std::string(n, '\0'); }
// A Windows-1251 text of a row, with its NUL.
std::string ansi(const std::string& utf8) { return cp1251(utf8) + z(1); }

// The tail every load body ends with: form id and datasource uid.
const std::string Tail = item(41, f64le(0)) + item(42, u32le(7));

std::string fieldList(std::initializer_list<std::pair<int32_t, int32_t>> fields)
{
    std::string out;
    for (auto [id, type] : fields)
        out += i32(id) + i32(type);
    return item(27, out);
}
std::string record(double id, const std::string& row)
{
    return item(21, item(1, f64le(id)) + item(2, row));
}

const std::string UnitFields = fieldList({{1, 3}, {2, 3}});
std::string unit(double id, const char* name, const char* code)
{
    return record(id, "\x03" + ansi(name) + ansi(code));
}

const std::string GoodsFields = fieldList({{1, 3}, {2, 6}, {3, 6}, {4, 2}});
std::string goods(double id, const char* name, double group, double unitId, double price)
{
    return record(id, "\x0f" + ansi(name) + f64le(group) + f64le(unitId) + f64le(price));
}

// A sort field without a path.
std::string sortBy(int32_t field, bool ascending) { return item(12, i32(field) + i32(ascending) + i32(0)); }

// Filter elements: kind and nested items.
std::string element(int32_t kind, const std::string& items) { return item(1, i32(kind)) + item(202, items); }
std::string fieldElement(int32_t id, int32_t field) { return element(1, item(1, i32(id)) + item(12, i32(field)) + item(14, i32(field))); }
std::string operation(int32_t id, int32_t code) { return element(6, item(1, i32(id)) + item(4, i32(code))); }
std::string number(int32_t id, int32_t type, double v) { return element(2, item(1, i32(id)) + item(21, i32(type)) + item(17, f64le(v))); }
std::string textValue(int32_t id, const std::string& v) { return element(2, item(1, i32(id)) + item(21, i32(3)) + item(7, cp1251(v))); }
std::string symbol(int32_t id, int32_t index) { return element(7, item(1, i32(id)) + item(5, i32(index))); }
std::string block(int32_t id, int32_t op) { return item(2, i32(id)) + item(3, i32(op)); }

// The all-types row 1 up to its blob fields, and its tail after them.
std::string allTypesHead()
{
    return std::string("\xff\x3f", 2) + i32(-42) + f64le(3.25) + ansi("Строка") + f64le(46010.5) + f64le(0.125) +
           f64le(1) + i32(1);
}
std::string blobHeader(uint32_t kind, uint32_t length) { return u32le(kind) + u32le(length) + z(16); }
const std::string Ustring = std::string("\xa9\x03\x3c\x04\x35\x04\x33\x04\x30\x04\x00\x00", 12);  // "Ωмега"
const std::string Text = "Текст заметки";  // UTF-8 bytes of the text blob
const std::string AllTypesFields = fieldList({{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8},
                                              {9, 9}, {10, 10}, {11, 12}, {12, 13}, {13, 14}, {14, 8}});
const std::string AllTypesNulls = record(2, z(2));

std::string allTypes(uint32_t receiving)
{
    const std::string blob("\x00\x01\x02\xff", 4), file = "file", geometry("\x01\x02", 2);
    // Kind 1: nothing after the header; 3: the 8-byte size; 2: the data
    // after the header's length; 4: an 8-byte length and the data. Values
    // go as kind 2, but a file by its size and a text blob as kind 4.
    enum Kind { Plain, File, TextBlob };
    auto blobOf = [&](const std::string& bytes, Kind kind) {
        const auto size = static_cast<int64_t>(bytes.size());
        if (receiving == 0)
            return blobHeader(1, 0);
        if (receiving == 1 || kind == File)
            return blobHeader(3, 0) + i64(size);
        return kind == TextBlob ? blobHeader(4, 0) + i64(size) + bytes
                                : blobHeader(2, static_cast<uint32_t>(size)) + bytes;
    };
    return record(1, allTypesHead() + blobOf(blob, Plain) + blobOf(file, File) + f64le(101) +
                         ansi("123456789012345678901234567890") + Ustring + blobOf(geometry, Plain) +
                         blobOf(Text, TextBlob));
}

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

// The number of records (items 21) in a reply.
size_t countRecords(const std::string& data)
{
    size_t n = 0;
    for (size_t at = 0; at + 2 <= data.size();) {
        auto tag = static_cast<uint8_t>(data[at]);
        uint32_t size = static_cast<uint8_t>(data[at + 1]);
        size_t head = 2;
        if (tag == 255) {
            tag = static_cast<uint8_t>(data[at + 1]);
            size = readU32(data, at + 2);
            head = 6;
        }
        n += tag == 21;
        at += head + size;
    }
    return n;
}

struct Ok {
    const char* name;
    uint32_t code;
    double node;
    std::string body;
    std::string reply;
};

TEST(TestServerDataLoad, RowsAsTheClientReadsThem)
{
    ServerProcess server({"--fixtures", demoFixtures()});
    WireClient c(server.port());
    loginOk(c);
    const std::string goodsOfGroup5 = GoodsFields + goods(1, "Сок яблочный", 5, 3, 120.5) +
                                      goods(2, "Сок томатный", 5, 3, 110);
    const Ok cases[] = {
        {"a whole table", 31, Units, item(5, f64le(Units)) + Tail,
         UnitFields + unit(1, "шт", "796") + unit(2, "кг", "166") + unit(3, "л", "112") + unit(4, "м", "006") +
             unit(5, "упак", "778")},
        {"sorted, limited", 31, Units, item(5, f64le(Units)) + item(23, i32(2)) + sortBy(2, false) + Tail,
         UnitFields + unit(1, "шт", "796") + unit(5, "упак", "778")},
        {"limit 0", 31, Units, item(5, f64le(Units)) + item(23, i32(0)) + Tail, UnitFields},
        // The children of group 5 through link 1: the parent row's record id.
        {"a link", 31, Goods,
         item(5, f64le(Goods)) + item(3, u32le(1)) + item(9, f64le(804)) + item(4, f64le(5)) +
             item(22, item(10, u32le(2)) + item(11, f64le(5))) + Tail,
         goodsOfGroup5},
        // A packet prefetch: the values of several parents in one link block.
        {"a packet link", 31, Goods,
         item(5, f64le(Goods)) + item(3, u32le(1)) + item(9, f64le(804)) + item(4, f64le(5)) +
             item(22, item(10, u32le(2)) + item(18, i32(-1)) + item(11, f64le(6)) + item(12)) + Tail,
         GoodsFields + goods(3, "Вода питьевая", 6, 3, 45)},
        // Sorted by the unit's name, through the lookup field 3; then by id.
        {"a sort path", 31, Goods,
         item(5, f64le(Goods)) + item(3, u32le(1)) + item(9, f64le(804)) + item(4, f64le(3)) +
             item(22, item(10, u32le(2)) + item(11, f64le(3))) + item(12, i32(1) + i32(0) + i32(1)) +
             item(19, f64le(Units) + i32(3)) + Tail,
         GoodsFields + goods(4, "Молоко", 3, 3, 89.9) + goods(5, "Кефир", 3, 3, 79.5) + goods(6, "Сыр", 3, 2, 780)},
        // A parametrized table: field values as retrieval parameters.
        {"parametrized", 506, Goods,
         item(5, f64le(Goods)) + item(45) + item(36, item(1, i32(3)) + item(4, f64le(5))) + item(31, f64le(Goods)) +
             Tail,
         GoodsFields + goods(8, "Порошок стиральный", 7, 5, 430) + goods(9, "Губки", 4, 5, 99)},
        {"blobs deferred", 31, AllTypes, item(5, f64le(AllTypes)) + Tail, AllTypesFields + allTypes(0) + AllTypesNulls},
        {"blob sizes", 31, AllTypes, item(5, f64le(AllTypes)) + item(39, u32le(1)) + Tail,
         AllTypesFields + allTypes(1) + AllTypesNulls},
        {"blob values", 31, AllTypes, item(5, f64le(AllTypes)) + item(39, u32le(2)) + Tail,
         AllTypesFields + allTypes(2) + AllTypesNulls},
        // (price >= 400 OR name begins with "Вода") AND NOT unit = 5.
        {"a filter", 31, Goods,
         item(5, f64le(Goods)) + item(48) +
             item(46, item(5) + symbol(1, 0) + block(2, 8) + fieldElement(3, 4) + operation(4, 8) +
                          number(5, 2, 400) + item(4) + operation(6, 11) + block(7, 16) + fieldElement(8, 1) +
                          operation(9, 16) + textValue(10, "Вода") + item(4) + symbol(11, 1) + operation(12, 10) +
                          operation(13, 12) + block(14, 9) + fieldElement(15, 3) + operation(16, 9) +
                          number(17, 2, 5)) +
             Tail,
         GoodsFields + goods(3, "Вода питьевая", 6, 3, 45) + goods(6, "Сыр", 3, 2, 780)},
        // A range 100 < price < 121 and a contains test on the name.
        {"a range filter", 31, Goods,
         item(5, f64le(Goods)) + item(48) +
             item(46, item(5) + block(1, 18) + number(2, 2, 100) + operation(3, 5) + fieldElement(4, 4) +
                          operation(5, 5) + number(6, 2, 121) + item(4) + operation(7, 10) + block(8, 14) +
                          fieldElement(9, 1) + operation(10, 14) + textValue(11, "яблоч")) +
             Tail,
         GoodsFields + goods(1, "Сок яблочный", 5, 3, 120.5)},
        // Dates by their calendar period (item 6): 45995 (2025-12-04) names
        // December 2025, which holds 46010.5; before the year 2026 holds it too.
        {"a month", 31, AllTypes,
         item(5, f64le(AllTypes)) + item(46, item(5) + block(1, 9) + item(6, i32(2)) + fieldElement(2, 4) +
                                                operation(3, 9) + number(4, 4, 45995)) + Tail,
         AllTypesFields + allTypes(0)},
        {"before a year", 31, AllTypes,
         item(5, f64le(AllTypes)) + item(46, item(5) + block(1, 5) + item(6, i32(4)) + fieldElement(2, 4) +
                                                operation(3, 5) + number(4, 4, 46030)) + Tail,
         AllTypesFields + allTypes(0)},
        {"not in the next month", 31, AllTypes,
         item(5, f64le(AllTypes)) + item(46, item(5) + block(1, 9) + item(6, i32(2)) + fieldElement(2, 4) +
                                                operation(3, 9) + number(4, 4, 46024)) + Tail,
         AllTypesFields},
        // Not equal: a NULL row is not equal to a list without NULL.
        {"not equal", 31, AllTypes,
         item(5, f64le(AllTypes)) + item(46, item(5) + block(1, 13) + fieldElement(2, 1) + operation(3, 13) +
                                                number(4, 1, 5)) + Tail,
         AllTypesFields + allTypes(0) + AllTypesNulls},
        {"ends with", 31, Goods,
         item(5, f64le(Goods)) + item(46, item(5) + block(1, 20) + fieldElement(2, 1) + operation(3, 20) +
                                             textValue(4, "ки")) + Tail,
         GoodsFields + goods(9, "Губки", 4, 5, 99)},
        // A value is bound, never spliced into the statement.
        {"quotes in a value", 31, Goods,
         item(5, f64le(Goods)) + item(46, item(5) + block(1, 14) + fieldElement(2, 1) + operation(3, 14) +
                                             textValue(4, "' OR '1'='1")) + Tail,
         GoodsFields},
        // The demo database sorts nulls last unless the request says first.
        {"nulls as the database sorts them", 31, AllTypes, item(5, f64le(AllTypes)) + sortBy(1, true) + Tail,
         AllTypesFields + allTypes(0) + AllTypesNulls},
        {"nulls first", 31, AllTypes, item(5, f64le(AllTypes)) + sortBy(1, true) + item(50, i32(1)) + Tail,
         AllTypesFields + AllTypesNulls + allTypes(0)},
        // A calculated table's rows carry its own columns.
        {"calculated table", 504, Calculated,
         item(5, f64le(Goods)) + item(31, f64le(Calculated)) + item(23, i32(0)) + Tail,
         fieldList({{1, 3}, {2, 6}, {3, 6}, {4, 2}})},
        // The text the server runs; values stay parameters.
        {"SQL text", 562, Units,
         item(5, f64le(Units)) + item(52, u32le(1)) + item(23, i32(2)) + sortBy(2, false) + item(53, u32le(31)) +
             Tail,
         item(25, "SELECT t.id, t.\"name\", t.\"code\" FROM \"units\" AS t ORDER BY t.\"code\" DESC NULLS LAST, t.id "
                  "LIMIT ?1")},
    };
    uint32_t id = 1;
    for (const Ok& k : cases) {
        c.send(requestFrame(id++, k.code, k.node, k.body));
        const Reply r = readReply(c);
        ASSERT_FALSE(r.failed) << k.name << ": "
                               << (r.errorItems.empty() ? "" : r.errorItems.back().payload) << " / "
                               << (r.errorItems.size() < 2 ? "" : r.errorItems[1].payload);
        EXPECT_EQ(toHex(r.data), toHex(k.reply)) << k.name;
    }
    const auto lines = server.logLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "1 event load-data code=31 table=806 rows=5"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "1 event load-data code=31 table=805 rows=2 filtered"),
              lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "1 event sql-text code=31 table=806"), lines.end());
}

// A text outside Windows-1251 goes as marked UTF-8, its NUL, and one zero
// byte per code point and one for the NUL.
TEST(TestServerDataLoad, TextOutsideTheCodePageIsMarkedUtf8)
{
    ServerProcess server({"--fixtures", demoFixtures()});
    WireClient c(server.port());
    loginOk(c);
    c.send(requestFrame(1, 506, Clients,
                        item(5, f64le(Clients)) + item(45) + item(36, item(1, i32(-1)) + item(4, f64le(8))) + Tail));
    const Reply r = readReply(c);
    ASSERT_FALSE(r.failed);
    EXPECT_EQ(countRecords(r.data), 1u);
    const std::string name = "ООО «Ωмега-Сервис» 8";  // 20 code points
    const std::string expected = "\x07\x0b" + name + z(1) + z(21) + ansi("9303399033");
    EXPECT_NE(r.data.find(expected), std::string::npos) << toHex(r.data);
}

TEST(TestServerDataLoad, SearchAndQueryRowsAreThoseOfTheirStatements)
{
    vuro_test::TempDir dir;
    const std::string file = dir.file("demo.db");
    ServerProcess server({"--fixtures", demoFixtures(), "--data", file});
    WireClient c(server.port());
    loginOk(c);

    c.send(requestFrame(1, 31, Clients,
                        item(5, f64le(Clients)) + item(14, "content") +
                            item(15, item(1, i32(1)) + item(6, cp1251("Тула"))) + item(31, f64le(Search)) + Tail));
    Reply r = readReply(c);
    ASSERT_FALSE(r.failed);
    EXPECT_EQ(std::to_string(countRecords(r.data)),
              queryText(file, "SELECT count(*) FROM clients WHERE active = 1 AND city = 'Тула'"));
    EXPECT_GT(countRecords(r.data), 0u);

    // A period parameter stands for its start.
    c.send(requestFrame(2, 506, Query,
                        item(5, f64le(Orders)) +
                            item(36, item(1, i32(1)) + item(5, f64le(46000)) + item(1, i32(2)) + item(8, f64le(46100)) +
                                         item(9, f64le(46101))) +
                            item(31, f64le(Query)) + Tail));
    r = readReply(c);
    ASSERT_FALSE(r.failed);
    EXPECT_EQ(r.data.substr(0, 34), fieldList({{1, 1}, {2, 6}, {3, 4}, {4, 2}}));
    EXPECT_EQ(std::to_string(countRecords(r.data)),
              queryText(file, "SELECT count(*) FROM orders WHERE order_date >= 46000 AND order_date < 46100"));
    EXPECT_GT(countRecords(r.data), 0u);
}

// Each chunk a whole stream: the field list alone, then two rows a chunk.
TEST(TestServerDataLoad, RowsPerChunk)
{
    ServerProcess server({"--fixtures", demoFixtures(), "--scenario", "rows-per-chunk=2"});
    WireClient c(server.port());
    loginOk(c);
    c.send(requestFrame(1, 31, Units, item(5, f64le(Units)) + Tail));
    const Reply r = readReply(c);
    ASSERT_FALSE(r.failed);
    const std::string expected[] = {UnitFields, unit(1, "шт", "796") + unit(2, "кг", "166"),
                                    unit(3, "л", "112") + unit(4, "м", "006"), unit(5, "упак", "778")};
    ASSERT_EQ(r.pieces.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(toHex(r.pieces[i].payload), toHex(expected[i])) << i;
}

struct Refusal {
    uint32_t code;
    double node;
    std::string body;
    const char* detail;
};

TEST(TestServerDataLoad, RefusalsNameWhatIsWrong)
{
    ServerProcess server({"--fixtures", demoFixtures()});
    WireClient c(server.port());
    loginOk(c);
    const std::string units = item(5, f64le(Units));
    const std::string goodsHead = item(5, f64le(Goods)) + item(48);
    // 65 NOTs in a row, one more than the server nests.
    std::string deep = item(5);
    for (int i = 0; i < 65; ++i)
        deep += operation(i + 1, 12);
    deep += block(100, 9) + fieldElement(101, 4) + operation(102, 9) + number(103, 2, 1);
    const Refusal cases[] = {
        {31, Goods, units + Tail, "узел запроса 805 не таблица 806"},
        {31, 899, item(5, f64le(899)) + Tail, "таблица 899"},
        {31, Units, units, "нет признаков 41 и 42"},
        {31, Units, units + item(77) + Tail, "признак 77 не ожидается"},
        {31, Units, units + item(23, i32(1)) + item(3, u32le(1)) + Tail, "признак 3 не на своём месте"},
        {31, Units, units + item(23, "\x01") + Tail, "item 23 must be 4 bytes, got 1"},
        {31, Units, units + sortBy(9, true) + Tail, "сортировка 1: поле 9"},
        {31, Goods, item(5, f64le(Goods)) + item(3, u32le(9)) + item(9, f64le(804)) + item(4, f64le(1)) +
                        item(22, item(10, u32le(2)) + item(11, f64le(1))) + Tail,
         "связь 9 таблицы 805"},
        {31, Goods, item(5, f64le(Goods)) + item(3, u32le(1)) + item(9, f64le(804)) + item(4, f64le(1)) +
                        item(22, item(10, u32le(3)) + item(11, f64le(1))) + Tail,
         "связь 1: поле 3"},
        {31, Clients, item(5, f64le(Clients)) + item(15, item(1, i32(1)) + item(13, i32(5))) + item(31, f64le(Search)) +
                          Tail,
         "параметр 1: константа пользователя"},
        {31, Units, units + item(31, f64le(Search)) + Tail, "поиск 810 по таблице 806"},
        {504, Query, item(5, f64le(Orders)) + Tail, "узел 811 не расчетная таблица"},
        {562, Units, units + item(53, u32le(504)) + Tail, "признак 53: запрос 504"},
        {31, Goods, goodsHead + item(46, item(2, i32(1))) + Tail, "фильтр: нет признака фильтра"},
        {31, Goods, goodsHead + item(46, item(5) + block(1, 9) + fieldElement(2, 99) + operation(3, 9) +
                                            number(4, 2, 1)) + Tail,
         "фильтр, элемент 1: поле 99"},
        {31, Goods, goodsHead + item(46, item(5) + block(1, 9) + fieldElement(2, 4) + operation(3, 202) +
                                            number(4, 2, 1)) + Tail,
         "фильтр, элемент 2: операция 202"},
        {31, Goods, goodsHead + item(46, item(5) + block(1, 14) + fieldElement(2, 4) + operation(3, 14) +
                                            number(4, 2, 1)) + Tail,
         "фильтр, элемент 2: операция 14 для поля типа 2"},
        {31, Goods, goodsHead + item(46, item(5) + block(1, 9) + fieldElement(2, 4) + operation(3, 9) +
                                            textValue(4, "1")) + Tail,
         "фильтр, элемент 3: значение типа 3 для поля типа 2"},
        {31, Goods, goodsHead + item(46, item(5) + symbol(1, 0) + block(2, 9) + fieldElement(3, 4) + operation(4, 9) +
                                            number(5, 2, 1)) + Tail,
         "фильтр: нет закрывающей скобки"},
        {31, Goods, goodsHead + item(46, item(5) + block(1, 9) + fieldElement(2, 4) + operation(3, 9) +
                                            number(4, 2, 1) + item(4) + operation(5, 10)) + Tail,
         "фильтр: условие не закончено"},
        {31, Goods, goodsHead + item(46, item(5) + block(1, 9) + fieldElement(2, 2) + operation(3, 9) +
                                            number(4, 2, 1) + item(4) + element(6, item(4, i32(9)) + item(27))) + Tail,
         "фильтр, элемент 4: признак 27"},
        {31, Goods, goodsHead + item(46, deep) + Tail, "фильтр: вложенность глубже 64"},
    };
    uint32_t id = 1;
    for (const Refusal& k : cases) {
        c.send(requestFrame(id++, k.code, k.node, k.body));
        const Reply r = readReply(c);
        ASSERT_TRUE(r.failed) << k.detail;
        ASSERT_EQ(r.errorItems.size(), 3u) << k.detail;
        EXPECT_EQ(r.errorItems[2].payload, cp1251("Неверные параметры запроса")) << k.detail;
        EXPECT_EQ(r.errorItems[1].payload, cp1251(k.detail));
    }
}

// The filter goes only to servers above 5.2.2043.
TEST(TestServerDataLoad, FilterNeedsAServerAbove2043)
{
    for (const char* version : {"5.2.2043", "5.2.2044"}) {
        ServerProcess server({"--fixtures", demoFixtures(), "--scenario", std::string("server-version=") + version});
        WireClient c(server.port());
        loginOk(c);
        c.send(requestFrame(1, 31, Goods,
                            item(5, f64le(Goods)) + item(48) +
                                item(46, item(5) + block(1, 9) + fieldElement(2, -1) + operation(3, 9) +
                                             number(4, 2, 1)) + Tail));
        const Reply r = readReply(c);
        if (std::string(version) == "5.2.2043") {
            ASSERT_TRUE(r.failed);
            ASSERT_EQ(r.errorItems.size(), 3u);
            EXPECT_EQ(r.errorItems[1].payload, cp1251("признак 46: серверу версии ниже 5.2.2044 фильтр не передаётся"));
        } else {
            ASSERT_FALSE(r.failed);
            EXPECT_EQ(toHex(r.data), toHex(GoodsFields + goods(1, "Сок яблочный", 5, 3, 120.5)));
        }
    }
}

// A search's content: its table as a typed item 151, then its parameter
// descriptions after an empty item 153.
TEST(TestServerDataLoad, RetrievalContents)
{
    ServerProcess server({"--fixtures", demoFixtures()});
    WireClient c(server.port());
    loginOk(c);
    const std::string params = item(150) + item(1, i32(1) + i32(3)) + item(16, "city") + item(2, "Город") + item(7);
    const std::string periodParams = item(150) + item(1, i32(1) + i32(4)) + item(16, "from") + item(2, "С даты") +
                                     item(7) + item(1, i32(2) + i32(4)) + item(16, "to") + item(2, "По дату") + item(7);
    const Ok cases[] = {
        {"search", 10, Search, {}, item(1) + item(151, f64le(Clients)) + item(153) + item(202, params)},
        {"query", 574, Query, {},
         item(1) + item(151, f64le(Orders)) + item(15, i32(0)) + item(25, i32(0)) + item(153) + item(202, periodParams)},
        {"calculated table", 10, Calculated, {}, item(6) + item(151, f64le(Goods))},
    };
    uint32_t id = 1;
    for (const Ok& k : cases) {
        c.send(requestFrame(id++, k.code, k.node, k.body));
        const Reply r = readReply(c);
        ASSERT_FALSE(r.failed) << k.name;
        EXPECT_EQ(toHex(r.data), toHex(k.reply)) << k.name;
    }
    // The goods' links as the table description's item 45 and a nested stream.
    c.send(requestFrame(id++, 10, Goods));
    const Reply r = readReply(c);
    const std::string links = item(1, i32(1)) + item(4, cp1251("Товары группы")) + item(3) + item(151, f64le(804)) +
                              item(10, i32(2)) + item(12) + item(1, i32(2)) + item(4, cp1251("Товары единицы")) +
                              item(3) + item(151, f64le(Units)) + item(10, i32(3)) + item(12);
    const std::string tail = item(45) + item(202, links);
    ASSERT_GE(r.data.size(), tail.size());
    EXPECT_EQ(toHex(r.data.substr(r.data.size() - tail.size())), toHex(tail));
}

} // namespace
} // namespace testserver_test
