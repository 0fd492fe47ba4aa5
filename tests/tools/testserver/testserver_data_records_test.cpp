// The record requests of the data service over TCP: bodies written by hand
// from the request formats, replies compared byte for byte with rows built
// from the row format (null bit maps, both text forms, blob kinds), and the
// refusals with their exact texts and details.
#include "tools/testserver/testserver_data_bytes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

namespace testserver_test {
namespace {

constexpr double Clients = 801, AllTypes = 807;

// Request 30's body: table, count, ids, then the form and the datasource.
std::string recordBody(double table, std::initializer_list<double> ids)
{
    std::string list;
    for (double id : ids)
        list += f64le(id);
    return item(5, f64le(table)) + item(6, u32le(static_cast<uint32_t>(ids.size()))) + item(7, list) +
           item(41, f64le(101)) + item(42, u32le(3));
}

std::string layout(std::initializer_list<std::pair<int32_t, int32_t>> fields)
{
    std::string out;
    for (const auto& [id, type] : fields)
        out += i32(id) + i32(type);
    return out;
}

const std::string kAllTypesLayout = layout({{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 9},
                                            {10, 10}, {11, 12}, {12, 13}, {13, 14}, {14, 8}});

// all_types row 1: every field present, so 14 bits set over two bytes.
const std::string kAllTypesRow1 =
    hex("FF 3F") +
    i32(-42) +                                                 // integer
    f64le(3.25) +                                              // double
    cp1251("Строка") + std::string(1, '\0') +                  // string, Windows-1251
    f64le(46010.5) + f64le(0.125) +                            // date, interval
    f64le(1) +                                                 // directory: the record id
    i32(1) +                                                   // boolean
    blobHeader(2, 4) + hex("00 01 02 FF") +                    // blob: kind 2, the data
    blobHeader(3, 0) + u64le(4) +                              // blob file: kind 3, only its size
    f64le(101) +                                               // metadata node
    "123456789012345678901234567890" + std::string(1, '\0') +  // big number
    hex("A9 03 3C 04 35 04 33 04 30 04 00 00") +               // "Ωмега" in UTF-16 and a zero unit
    blobHeader(2, 2) + hex("01 02") +                          // geometry
    blobHeader(4, 0) + u64le(25) + "Текст заметки";            // text blob: kind 4, length, UTF-8

const std::string kClientsLayout = layout({{1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 7}, {6, 4}, {7, 8}, {8, 13}, {9, 2}});

// Client 8: photo and note null (bits 6 and 7 clear), the name outside
// Windows-1251: marked UTF-8, its NUL, then a zero byte per code point
// (20) and one for the NUL.
const std::string kClient8Row =
    hex("3F 01") +
    "\x07\x0B" + std::string("ООО «Ωмега-Сервис» 8") + std::string(1, '\0') + std::string(21, '\0') +
    "9303399033" + std::string(1, '\0') +
    "+7 941 655-91-26" + std::string(1, '\0') +
    cp1251("Омск") + std::string(1, '\0') +
    i32(0) +
    f64le(46247) +
    f64le(42764.5);

TEST(TestServerDataRecords, RecordContentRows)
{
    ServerProcess server({"--fixtures", demoFixtures()});
    WireClient c(server.port());
    loginOk(c);

    struct Case { const char* name; std::string body; std::string reply; } cases[] = {
        {"every type, a row of nulls, an absent id", recordBody(AllTypes, {1, 2, 99}),
         item(27, kAllTypesLayout) + item(1, f64le(1)) + item(2, kAllTypesRow1) +
             item(1, f64le(2)) + item(2, hex("00 00"))},
        {"marked UTF-8 text and null fields", recordBody(Clients, {8}),
         item(27, kClientsLayout) + item(1, f64le(8)) + item(2, kClient8Row)},
        {"no ids", recordBody(Clients, {}), item(27, kClientsLayout)},
        {"a point in time and changed constants",
         item(5, f64le(Clients)) + item(6, u32le(1)) + item(7, f64le(8)) + item(32, hex("01 00")) +
             item(33, f64le(46000)) + item(41, f64le(101)) + item(42, u32le(3)),
         item(27, kClientsLayout) + item(1, f64le(8)) + item(2, kClient8Row)},
    };
    uint32_t id = 1;
    for (const Case& k : cases) {
        const Reply r = ask(c, id++, 30, 0, k.body);
        ASSERT_FALSE(r.failed) << k.name << ": " << errorDetail(r);
        EXPECT_EQ(toHex(r.data), toHex(k.reply)) << k.name;
    }
    const auto lines = server.logLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "1 event record-content table=807 asked=3 found=2"), lines.end());
}

TEST(TestServerDataRecords, RecordContentRefusals)
{
    ServerProcess server({"--fixtures", demoFixtures()});
    WireClient c(server.port());
    loginOk(c);

    struct Case { double node; std::string body; const char* text; const char* detail; } cases[] = {
        {Clients, recordBody(Clients, {1}), "Неверные параметры запроса", "запрос 30 идет к узлу 0, не к 801"},
        {0, recordBody(999, {1}), "Узел не найден", "[ид таблицы: 999]"},
        {0, item(5, f64le(Clients)) + item(6, u32le(2)) + item(7, f64le(1)), "Неверные параметры запроса",
         "элемент 6: 2 записей, в элементе 7 1"},
        {0, item(5, f64le(Clients)) + item(6, u32le(1)) + item(7, f64le(1) + "abcd"), "Неверные параметры запроса",
         "элемент 7: 12 байт не делятся на 8"},
        {0, item(6, u32le(0)) + item(5, f64le(Clients)) + item(7), "Неверные параметры запроса",
         "элемент 5 не на своем месте"},
        {0, item(5, f64le(Clients)) + item(6, u32le(0)) + item(7) + item(9, u32le(0)), "Неверные параметры запроса",
         "неизвестный элемент 9"},
        {0, item(5, u32le(801)) + item(6, u32le(0)) + item(7), "Неверные параметры запроса",
         "item 5 must be 8 bytes, got 4"},
        {0, item(5, f64le(Clients)) + item(7), "Неверные параметры запроса", "нет элемента 6"},
    };
    uint32_t id = 1;
    for (const Case& k : cases) {
        const Reply r = ask(c, id++, 30, k.node, k.body);
        ASSERT_TRUE(r.failed) << k.detail;
        EXPECT_EQ(errorText(r), cp1251(k.text)) << k.detail;
        EXPECT_EQ(errorDetail(r), cp1251(k.detail));
    }
}

std::string blobAddress(double table, double record, int32_t field, uint32_t first = 0)
{
    return u32le(first) + f64le(table) + f64le(record) + i32(field);
}

TEST(TestServerDataRecords, BlobDataAndSize)
{
    ServerProcess server({"--fixtures", demoFixtures()});
    WireClient c(server.port());
    loginOk(c);
    const std::string png = hex("89504E470D0A1A0A0000000D49484452000000080000000808020000004B6D29DC000000114944415478"
                                "9C6398FCE43D56C430B42400E33D99810DD4A20F0000000049454E44AE426082");
    struct Case { uint32_t code; std::string body; std::string reply; } cases[] = {
        {33, blobAddress(Clients, 1, 7), png},
        {525, blobAddress(Clients, 1, 7), u64le(png.size())},
        {33, blobAddress(AllTypes, 1, 9), "file"},
        {525, blobAddress(AllTypes, 1, 9), u64le(4)},
        {33, blobAddress(AllTypes, 1, 13), hex("01 02")},
        {33, blobAddress(AllTypes, 1, 14), "Текст заметки"},
        // A null blob: no bytes, size 0.
        {33, blobAddress(Clients, 2, 7), ""},
        {525, blobAddress(Clients, 2, 7), u64le(0)},
    };
    uint32_t id = 1;
    for (const Case& k : cases) {
        const Reply r = ask(c, id++, k.code, 800, k.body);
        ASSERT_FALSE(r.failed) << toHex(k.body) << ": " << errorDetail(r);
        EXPECT_EQ(toHex(r.data), toHex(k.reply)) << k.code << " " << toHex(k.body);
    }

    const char* bad = "Неверные параметры запроса";
    struct Refusal { double node; std::string body; const char* text; const char* detail; } refusals[] = {
        {800, blobAddress(Clients, 1, 7).substr(0, 20), bad, "адрес BLOB: 20 байт вместо 24"},
        {800, blobAddress(Clients, 1, 7, 1), bad, "адрес BLOB: первое слово не 0"},
        {800, blobAddress(999, 1, 7), "Узел не найден", "[ид таблицы: 999]"},
        {Clients, blobAddress(Clients, 1, 7), bad, "таблица 801 из базы 800, не из 801"},
        {800, blobAddress(Clients, 1, 1), bad, "поле 1 таблицы 801 не BLOB"},
        {800, blobAddress(Clients, 9999, 7), "Запись не найдена", "[ид таблицы: 801, ид записи: 9999]"},
    };
    for (const Refusal& k : refusals) {
        const Reply r = ask(c, id++, 33, k.node, k.body);
        ASSERT_TRUE(r.failed) << k.detail;
        EXPECT_EQ(errorText(r), cp1251(k.text)) << k.detail;
        EXPECT_EQ(errorDetail(r), cp1251(k.detail));
    }
}

TEST(TestServerDataRecords, DeleteCheck)
{
    ServerProcess server({"--fixtures", demoFixtures()});
    WireClient c(server.port());
    loginOk(c);
    auto body = [](double table, std::initializer_list<double> ids, const std::string& check = {}) {
        std::string list;
        for (double id : ids)
            list += f64le(id);
        return item(1, f64le(table)) + item(2, list) + (check.empty() ? std::string() : ansi(6, check));
    };
    struct Case { const char* name; std::string body; std::string reply; } cases[] = {
        // Free records come back; an id the table lacks does not.
        {"free", body(Clients, {100, 215, 9999}), item(3, f64le(100) + f64le(215))},
        {"client with orders", body(Clients, {100, 32}),
         item(4, f64le(4)) + ansi(5, "Запись используется в таблице \"Заказы\"") +
             ansi(7, "[ид таблицы: 801, ид записи: 32, ссылок: 4 в таблице 802]")},
        {"the datasource's text", body(Clients, {32}, "Клиент занят"),
         item(4, f64le(4)) + ansi(5, "Клиент занят") + ansi(7, "[ид таблицы: 801, ид записи: 32, ссылок: 4 в таблице 802]")},
        // A tree table refers to itself: a group with child groups stays.
        {"group with children", body(804, {1}),
         item(4, f64le(2)) + ansi(5, "Запись используется в таблице \"Группы товаров\"") +
             ansi(7, "[ид таблицы: 804, ид записи: 1, ссылок: 2 в таблице 804]")},
    };
    uint32_t id = 1;
    for (const Case& k : cases) {
        const Reply r = ask(c, id++, 35, 0, k.body);
        ASSERT_FALSE(r.failed) << k.name << ": " << errorDetail(r);
        EXPECT_EQ(toHex(r.data), toHex(k.reply)) << k.name;
    }
    struct Refusal { double node; std::string body; const char* text; const char* detail; } refusals[] = {
        {Clients, body(Clients, {1}), "Неверные параметры запроса", "запрос 35 идет к узлу 0, не к 801"},
        {0, body(999, {1}), "Узел не найден", "[ид таблицы: 999]"},
        {0, item(2, f64le(1)) + item(1, f64le(Clients)), "Неверные параметры запроса", "элемент 1 не на своем месте"},
        {0, item(1, f64le(Clients)), "Неверные параметры запроса", "нет элемента 2"},
    };
    for (const Refusal& k : refusals) {
        const Reply r = ask(c, id++, 35, k.node, k.body);
        ASSERT_TRUE(r.failed) << k.detail;
        EXPECT_EQ(errorText(r), cp1251(k.text)) << k.detail;
        EXPECT_EQ(errorDetail(r), cp1251(k.detail));
    }
}

TEST(TestServerDataRecords, GeneratedValues)
{
    ServerProcess server({"--fixtures", demoFixtures()});
    WireClient c(server.port());
    loginOk(c);
    const double today = std::floor(
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count() / 86400.0) + 25569.0;
    struct Case { double node; std::string body; std::string reply; } cases[] = {
        // Each request takes the next number.
        {802, item(1, i32(1)) + item(2, i32(1)), item(2, i32(1)) + item(50, f64le(601))},
        {802, item(1, i32(1)) + item(2, i32(1)) + item(3, "x"), item(2, i32(1)) + item(50, f64le(602))},
        {Clients, item(1, i32(6)) + item(2, i32(3)), item(2, i32(6)) + item(50, f64le(today))},
        {Clients, {}, {}},
    };
    uint32_t id = 1;
    for (const Case& k : cases) {
        const Reply r = ask(c, id++, 96, k.node, k.body);
        ASSERT_FALSE(r.failed) << errorDetail(r);
        EXPECT_EQ(toHex(r.data), toHex(k.reply));
    }
    const char* bad = "Неверные параметры запроса";
    struct Refusal { double node; std::string body; const char* text; const char* detail; } refusals[] = {
        {999, item(1, i32(1)) + item(2, i32(1)), "Узел не найден", "[ид таблицы: 999]"},
        {802, item(1, i32(9)) + item(2, i32(1)), bad, "неизвестное поле 9 таблицы 802"},
        {802, item(1, i32(2)) + item(2, i32(1)), bad, "поле 2: генератор 1, у поля 0"},
        {802, item(1, i32(1)), bad, "нет элемента 2"},
        {802, item(2, i32(1)), bad, "элемент 2 не на своем месте"},
    };
    for (const Refusal& k : refusals) {
        const Reply r = ask(c, id++, 96, k.node, k.body);
        ASSERT_TRUE(r.failed) << k.detail;
        EXPECT_EQ(errorText(r), cp1251(k.text)) << k.detail;
        EXPECT_EQ(errorDetail(r), cp1251(k.detail));
    }
    // A refused request took no number.
    const Reply r = ask(c, id++, 96, 802, item(1, i32(1)) + item(2, i32(1)));
    EXPECT_EQ(toHex(r.data), toHex(item(2, i32(1)) + item(50, f64le(603))));
}

// Goods 1 and 2 (group 5), the groups up the tree: 5, its parent 2, its
// parent 1 (no parent: bit 1 clear).
TEST(TestServerDataRecords, DirectoryChain)
{
    ServerProcess server({"--fixtures", demoFixtures()});
    WireClient c(server.port());
    loginOk(c);
    const std::string chain = item(41, f64le(101)) + item(42, u32le(4)) + item(5, f64le(805)) + item(1, f64le(1)) +
                              item(1, f64le(2)) + item(1, f64le(9999)) + item(5, f64le(804)) + item(17, i32(2)) +
                              item(5, f64le(804)) + item(17, i32(2)) + item(5, f64le(804)) + item(17, i32(2));
    const std::string goodsLayout = layout({{1, 3}, {2, 6}, {3, 6}, {4, 2}});
    const std::string groupsLayout = layout({{1, 3}, {2, 6}});
    auto record = [](double id, const std::string& row) { return item(1, item(1, f64le(id)) + item(2, row)); };
    auto name = [](const std::string& utf8) { return cp1251(utf8) + std::string(1, '\0'); };
    const std::string expected =
        item(5, f64le(805)) + item(27, goodsLayout) +
        record(1, hex("0F") + name("Сок яблочный") + f64le(5) + f64le(3) + f64le(120.5)) +
        record(2, hex("0F") + name("Сок томатный") + f64le(5) + f64le(3) + f64le(110)) + item(51, f64le(9999)) +
        item(5, f64le(804)) + item(27, groupsLayout) + record(5, hex("03") + name("Соки") + f64le(2)) +
        item(5, f64le(804)) + item(27, groupsLayout) + record(2, hex("03") + name("Напитки") + f64le(1)) +
        item(5, f64le(804)) + item(27, groupsLayout) + record(1, hex("01") + name("Продукты"));
    Reply r = ask(c, 1, 553, 0, chain);
    ASSERT_FALSE(r.failed) << errorDetail(r);
    EXPECT_EQ(toHex(r.data), toHex(expected));

    const char* bad = "Неверные параметры запроса";
    const std::string head = item(41, f64le(101)) + item(42, u32le(4));
    struct Refusal { double node; std::string body; const char* text; const char* detail; } refusals[] = {
        {805, chain, bad, "запрос 553 идет к узлу 0, не к 805"},
        {0, head + item(5, f64le(805)) + item(1, f64le(1)) + item(5, f64le(806)) + item(17, i32(2)), bad,
         "поле 2 таблицы 805 не ссылается на таблицу 806"},
        {0, head + item(5, f64le(805)) + item(1, f64le(1)) + item(5, f64le(804)), bad, "нет элемента 17"},
        {0, head + item(5, f64le(805)) + item(5, f64le(804)) + item(1, f64le(1)), bad, "элемент 1 не на своем месте"},
        {0, head + item(5, f64le(999)), "Узел не найден", "[ид таблицы: 999]"},
        {0, item(42, u32le(4)), bad, "элемент 42 не на своем месте"},
    };
    uint32_t id = 2;
    for (const Refusal& k : refusals) {
        r = ask(c, id++, 553, k.node, k.body);
        ASSERT_TRUE(r.failed) << k.detail;
        EXPECT_EQ(errorText(r), cp1251(k.text)) << k.detail;
        EXPECT_EQ(errorDetail(r), cp1251(k.detail));
    }

    // Servers before 5.2.546 do not know the request.
    ServerProcess older({"--fixtures", demoFixtures(), "--scenario", "server-version=5.2.545"});
    WireClient o(older.port());
    loginOk(o);
    r = ask(o, 1, 553, 0, chain);
    ASSERT_TRUE(r.failed);
    EXPECT_EQ(errorText(r), cp1251("Неизвестный запрос"));
    EXPECT_EQ(errorDetail(r), cp1251("Код запроса: 553"));
}

// Id templates lie above every record id (the highest is order line 1501)
// and 1000 apart, whether the login hands them out or request 118.
TEST(TestServerDataRecords, IdTemplates)
{
    ServerProcess server({"--fixtures", demoFixtures(), "--scenario", "id-template"});
    auto templateItem = [](double t) { return item(1, f64le(t)) + item(2, i32(999)); };
    WireClient a(server.port());
    LoginResult l = login(a, "admin", "admin");
    ASSERT_GE(l.afterAnswer.size(), 2u);
    EXPECT_EQ(l.afterAnswer[0].tag, 87);
    EXPECT_EQ(toHex(l.afterAnswer[0].payload), toHex(templateItem(2000)));
    EXPECT_EQ(l.afterAnswer[1].tag, 10);

    Reply r = ask(a, 1, 118, 0, {});
    ASSERT_FALSE(r.failed) << errorDetail(r);
    EXPECT_EQ(toHex(r.data), toHex(templateItem(3000)));

    WireClient b(server.port());
    l = login(b, "operator", "operator");
    ASSERT_FALSE(l.afterAnswer.empty());
    EXPECT_EQ(toHex(l.afterAnswer[0].payload), toHex(templateItem(4000)));

    // A record above the last template moves the next one past it.
    const std::string append = item(29, f64le(101)) + item(55, f64le(800)) + item(30, f64le(101)) +
                               item(31, i32(1)) + item(5, f64le(806)) + item(38, i32(1)) + item(2, f64le(5500)) +
                               item(202, item(4, i32(1)) + ansi(13, "ящ"));
    r = ask(a, 2, 32, 800, append);
    ASSERT_FALSE(r.failed) << errorDetail(r);
    r = ask(a, 3, 118, 0, {});
    EXPECT_EQ(toHex(r.data), toHex(templateItem(6000)));

    r = ask(a, 4, 118, 0, hex("01 00"));
    ASSERT_TRUE(r.failed);
    EXPECT_EQ(errorText(r), cp1251("Неверные параметры запроса"));
    EXPECT_EQ(errorDetail(r), cp1251("запрос 118 идет к узлу 0 без параметров"));
}

TEST(TestServerDataRecords, UserConstants)
{
    ServerProcess server({"--fixtures", demoFixtures()});
    WireClient c(server.port());
    loginOk(c);

    // The descriptors: node 3's content, with each constant's default.
    const std::string descriptors =
        item(10, i32(1) + i32(3)) + ansi(11, "defaultCity") + ansi(12, "Город по умолчанию") + ansi(15, "Москва") +
        item(10, i32(2) + i32(4)) + ansi(11, "periodStart") + ansi(12, "Начало периода") + item(16, f64le(46023)) +
        item(10, i32(3) + i32(6)) + ansi(11, "defaultClient") + ansi(12, "Клиент по умолчанию") +
        item(22, f64le(1)) + item(23, i32(1)) + item(151, f64le(Clients)) +
        item(10, i32(4) + i32(1)) + ansi(11, "pageSize") + ansi(12, "Строк на странице") + item(13, i32(50));
    Reply r = ask(c, 1, 10, 3, {});
    ASSERT_FALSE(r.failed);
    EXPECT_EQ(toHex(r.data), toHex(descriptors));

    struct Case { double owner; std::string reply; } cases[] = {
        {0, item(19, i32(1)) + ansi(15, "Омск") + item(19, i32(4)) + item(13, i32(100))},  // admin, logged in
        {1002, item(19, i32(2)) + item(16, f64le(46054)) + item(19, i32(3)) + item(17)},
        {1003, ""},
    };
    uint32_t id = 2;
    for (const Case& k : cases) {
        r = ask(c, id++, 14, k.owner, {});
        ASSERT_FALSE(r.failed) << errorDetail(r);
        EXPECT_EQ(toHex(r.data), toHex(k.reply)) << k.owner;
    }
    r = ask(c, id++, 14, 99999, {});
    EXPECT_EQ(errorText(r), cp1251("Узел не найден"));
    EXPECT_EQ(errorDetail(r), cp1251("[ид владельца: 99999]"));
    r = ask(c, id++, 14, 0, hex("01 00"));
    EXPECT_EQ(errorText(r), cp1251("Неверные параметры запроса"));
    EXPECT_EQ(errorDetail(r), cp1251("запрос 14 без параметров"));
}

// "hello upload" in chunks of 8 bytes: the whole file's SHA-1 and each chunk's.
const std::string kFile = "hello upload";
const std::string kFileSha1 = hex("cde8bf99b7c627196812aa44c8e92e632efc36a3");
const std::string kChunk0Sha1 = hex("6b1b5266e2885a72eda54a96990e9919f57ba057");
const std::string kChunk1Sha1 = hex("5dbc716c4600097b85b9e51d6aeb77a4363b03ed");

std::string uploadBody(uint64_t size, const std::string& sha1, int32_t field = 9)
{
    return item(1, u64le(size)) + item(2, u32le(8)) + item(3, sha1) + item(4, i32(field));
}
// One chunk frame: item 88 naming the request, item 3 the chunk message.
std::string chunkFrame(uint32_t id, uint64_t offset, const std::string& bytes)
{
    return item(88, u32le(id)) + item(3, item(7, u64le(offset)) + item(6, bytes));
}
std::string endFrame(uint32_t id)
{
    return item(88, u32le(id)) + item(89);
}

TEST(TestServerDataRecords, BlobFileUpload)
{
    ServerProcess server({"--fixtures", demoFixtures()});
    WireClient c(server.port());
    loginOk(c);

    // Not held yet: the client is to send every chunk.
    Reply r = ask(c, 1, 521, AllTypes, uploadBody(12, kFileSha1));
    ASSERT_FALSE(r.failed) << errorDetail(r);
    EXPECT_EQ(r.data, "");

    // The chunks in any order, placed by their offsets.
    c.send(requestFrame(2, 520, AllTypes, uploadBody(12, kFileSha1)) + chunkFrame(2, 8, "load") +
           chunkFrame(2, 0, "hello up") + endFrame(2));
    r = readReply(c);
    ASSERT_FALSE(r.failed) << errorDetail(r);
    EXPECT_EQ(r.data, "");

    r = ask(c, 3, 521, AllTypes, uploadBody(12, kFileSha1));
    EXPECT_EQ(toHex(r.data), toHex(item(3, kFileSha1) + item(5, kChunk0Sha1) + item(5, kChunk1Sha1) +
                                   item(1, u64le(12))));

    // A commit names the uploaded file by its SHA-1; the field then holds it.
    const std::string commit = item(55, f64le(800)) + item(30, f64le(0)) + item(31, i32(0)) +
                               item(5, f64le(AllTypes)) + item(1, f64le(2)) +
                               item(202, item(4, i32(9)) + item(35, kFileSha1));
    r = ask(c, 4, 32, 800, commit);
    ASSERT_FALSE(r.failed) << errorDetail(r);
    r = ask(c, 5, 33, 800, blobAddress(AllTypes, 2, 9));
    EXPECT_EQ(r.data, kFile);

    const char* bad = "Неверные параметры запроса";
    struct Refusal { std::string frames; const char* text; const char* detail; } refusals[] = {
        {requestFrame(6, 520, AllTypes, uploadBody(12, kFileSha1)) + chunkFrame(6, 0, "hello up") + endFrame(6), bad,
         "файл передан не полностью: 8 байт из 12"},
        {requestFrame(7, 520, AllTypes, uploadBody(12, kFileSha1)) + chunkFrame(7, 0, "hello up") +
             chunkFrame(7, 8, "LOAD") + endFrame(7), bad, "контрольная сумма файла не совпадает"},
        {requestFrame(8, 520, AllTypes, uploadBody(12, kFileSha1)) + chunkFrame(8, 10, "load") + endFrame(8), bad,
         "часть файла со смещением 10 выходит за его размер 12"},
        {requestFrame(9, 520, AllTypes, uploadBody(12, kFileSha1, 8)) + endFrame(9), bad, "поле 8 таблицы 807 не файл"},
        {requestFrame(10, 520, AllTypes, uploadBody(12, kFileSha1)) + item(88, u32le(10)) + item(3, item(6, "x")) +
             endFrame(10), bad, "часть файла: элемент 6 не на своем месте"},
        {requestFrame(11, 520, 999, uploadBody(12, kFileSha1)) + endFrame(11), "Узел не найден", "[ид таблицы: 999]"},
    };
    for (const Refusal& k : refusals) {
        c.send(k.frames);
        r = readReply(c);
        ASSERT_TRUE(r.failed) << k.detail;
        EXPECT_EQ(errorText(r), cp1251(k.text)) << k.detail;
        EXPECT_EQ(errorDetail(r), cp1251(k.detail));
    }
    r = ask(c, 12, 32, 800,
            item(55, f64le(800)) + item(30, f64le(0)) + item(31, i32(0)) + item(5, f64le(AllTypes)) +
                item(1, f64le(1)) + item(202, item(4, i32(9)) + item(35, std::string(20, 'x'))));
    EXPECT_EQ(errorDetail(r), cp1251("поле 9: файл с такой контрольной суммой не загружен"));

    // The demo user guest may not upload.
    WireClient guest(server.port());
    loginOk(guest, "guest", "");
    guest.send(requestFrame(1, 520, AllTypes, uploadBody(12, kFileSha1)) + chunkFrame(1, 0, "hello upload") +
               endFrame(1));
    r = readReply(guest);
    EXPECT_EQ(errorText(r), cp1251("Недостаточно прав"));
    EXPECT_EQ(errorDetail(r), cp1251("[пользователь: guest]"));
}

} // namespace
} // namespace testserver_test
