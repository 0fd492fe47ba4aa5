// The record requests of the data service over TCP: bodies written by hand
// from the request formats, replies compared byte for byte with rows built
// from the row format (null bit maps, both text forms, blob kinds), and the
// refusals with their exact texts and details.
#include "tools/testserver/testserver_data_bytes.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace testserver_test
