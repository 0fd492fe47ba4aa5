// The demo application's forms as the server serves them (request 575): the
// top level of each description, the form's properties and data model
// written out by hand, and every record of the control tree walked: each
// label names a field of the form's table by its caption, and each edit is
// bound to a field the data file's metadata has, with that field's type.
#include "tools/testserver/testserver_data_bytes.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <vector>

namespace testserver_test {
namespace {

std::vector<Item> itemsOf(const std::string& bytes)
{
    std::vector<Item> out;
    for (size_t at = 0; at < bytes.size();) {
        if (at + 2 > bytes.size())
            return {};  // a broken stream: the caller's size check fails
        Item i;
        i.tag = static_cast<uint8_t>(bytes[at]);
        size_t size = static_cast<uint8_t>(bytes[at + 1]);
        size_t head = 2;
        if (i.tag == 255) {
            i.tag = static_cast<uint8_t>(bytes[at + 1]);
            size = readU32(bytes, at + 2);
            head = 6;
        }
        i.payload = bytes.substr(at + head, size);
        out.push_back(i);
        at += head + size;
    }
    return out;
}

int32_t intOf(const std::string& payload, size_t at = 0)
{
    return static_cast<int32_t>(readU32(payload, at));
}

// A field's data type and caption from the data file's metadata.
std::string metaField(const std::string& path, double table, int32_t field)
{
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT data_type || ' ' || caption FROM meta_fields WHERE table_id = ? AND field_id = ?", -1,
                       &stmt, nullptr);
    sqlite3_bind_double(stmt, 1, table);
    sqlite3_bind_int(stmt, 2, field);
    std::string out = "<no field>";
    if (sqlite3_step(stmt) == SQLITE_ROW)
        out = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return out;
}

struct FormCase {
    double node;
    double table;
    std::string props;  // the properties block
    std::string model;  // the data model description
    std::vector<std::pair<int32_t, int32_t>> edits;  // field id and data type, in tab order
};

std::string tableSource(const char* script, const char* caption, double table)
{
    return item(3, i32(2)) + item(2, i32(-1)) + item(1, i32(1)) + item(5, script) + ansi(7, caption) +
           item(151, f64le(table));
}
std::string directorySource(int32_t uid, const char* script, const char* caption, int32_t field, double table)
{
    return item(3, i32(4)) + item(2, i32(1)) + item(1, i32(uid)) + item(5, script) + ansi(7, caption) +
           item(70, i32(field)) + item(151, f64le(table));
}
// Caption, client size (a navigator bar, 32 per field, the buttons) and the
// standard buttons: edit mode, save, undo, refresh.
std::string props(const char* caption, int fields)
{
    return ansi(15, caption) + item(41, i32(480) + i32(56 + 32 * fields + 44)) + item(50, u32le(1 | 2 | 4 | 16));
}

TEST(TestServerDemoForms, FormsDescribeTheirTablesFields)
{
    vuro_test::TempDir dir;
    const std::string file = dir.file("demo.db");
    ServerProcess server({"--fixtures", demoFixtures(), "--data", file});
    WireClient c(server.port());
    loginOk(c);
    const FormCase forms[] = {
        {101, 801, props("Клиенты", 7), tableSource("clients", "Клиенты", 801),
         {{1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 7}, {9, 2}, {8, 13}}},
        {820, 802, props("Заказы", 5),
         tableSource("orders", "Заказы", 802) + directorySource(2, "client_dir", "Клиент", 2, 801),
         {{1, 1}, {2, 6}, {3, 4}, {4, 2}, {5, 3}}},
        {821, 805, props("Товары", 4),
         tableSource("goods", "Товары", 805) + directorySource(2, "grp_dir", "Группа", 2, 804) +
             directorySource(3, "unit_dir", "Единица", 3, 806),
         {{1, 3}, {2, 6}, {3, 6}, {4, 2}}},
    };
    uint32_t id = 1;
    for (const FormCase& f : forms) {
        SCOPED_TRACE(f.node);
        const Reply r = ask(c, id++, 575, f.node, {});
        ASSERT_FALSE(r.failed) << errorText(r);
        // Window kind 0, 96 pixels per inch, properties, data model, controls.
        const std::vector<Item> top = itemsOf(r.data);
        ASSERT_EQ(top.size(), 9u);
        const uint8_t tags[] = {150, 1, 29, 4, 202, 152, 202, 3, 202};
        for (size_t i = 0; i < 9; ++i)
            EXPECT_EQ(top[i].tag, tags[i]) << i;
        EXPECT_EQ(top[1].payload, std::string(1, '\0'));
        EXPECT_EQ(top[2].payload, u32le(96));
        EXPECT_EQ(toHex(top[4].payload), toHex(f.props));
        EXPECT_EQ(toHex(top[6].payload), toHex(f.model));

        // Records: 2 (header), 202, 13 (name), 21. The bar first, bound to
        // datasource 1 with its standard buttons; then a label and an edit
        // per field; two buttons last.
        const std::vector<Item> records = itemsOf(top[8].payload);
        ASSERT_EQ(records.size(), 4 * (1 + 2 * f.edits.size() + 2));
        std::vector<int32_t> types, ids;
        std::vector<std::pair<int32_t, int32_t>> edits;
        std::string lastCaption;
        for (size_t at = 0; at < records.size(); at += 4) {
            ASSERT_EQ(records[at].tag, 2);
            ASSERT_EQ(records[at].payload.size(), 28u);
            EXPECT_EQ(records[at + 1].tag, 202);
            EXPECT_EQ(records[at + 2].tag, 13);
            EXPECT_EQ(records[at + 3].tag, 21);
            EXPECT_EQ(records[at + 3].payload, "");
            const std::string& header = records[at].payload;
            types.push_back(intOf(header));
            ids.push_back(intOf(header, 4));
            EXPECT_LT(intOf(header, 8), intOf(header, 16));
            EXPECT_LT(intOf(header, 12), intOf(header, 20));
            const std::vector<Item> p = itemsOf(records[at + 1].payload);
            if (types.back() == 1) {
                ASSERT_FALSE(p.empty());
                EXPECT_EQ(p[0].tag, 15);
                lastCaption = p[0].payload;
            }
            if (types.back() == 2) {
                ASSERT_GE(p.size(), 5u);
                EXPECT_EQ(p[0].tag, 54);
                EXPECT_EQ(intOf(p[0].payload), 1);
                EXPECT_EQ(p[1].tag, 55);
                EXPECT_EQ(p[2].tag, 57);
                EXPECT_EQ(p[4].tag, 45);
                EXPECT_EQ(intOf(p[4].payload), static_cast<int32_t>(edits.size()));
                edits.emplace_back(intOf(p[1].payload), intOf(p[2].payload));
                // The label before the edit shows the field's caption.
                const std::string meta = metaField(file, f.table, edits.back().first);
                const size_t space = meta.find(' ');
                ASSERT_NE(space, std::string::npos) << meta;
                EXPECT_EQ(meta.substr(0, space), std::to_string(edits.back().second));
                EXPECT_EQ(lastCaption, cp1251(meta.substr(space + 1) + ":"));
            }
        }
        EXPECT_EQ(edits, f.edits);
        std::vector<int32_t> expectedTypes = {12};
        for (size_t i = 0; i < f.edits.size(); ++i) {
            expectedTypes.push_back(1);
            expectedTypes.push_back(2);
        }
        expectedTypes.push_back(3);
        expectedTypes.push_back(3);
        EXPECT_EQ(types, expectedTypes);
        for (size_t i = 0; i < ids.size(); ++i)
            EXPECT_EQ(ids[i], static_cast<int32_t>(i + 1)) << "ids unique, in order";
        EXPECT_EQ(toHex(records[1].payload), toHex(item(50, i32(1)) + item(54) + item(202)));
    }
}

} // namespace
} // namespace testserver_test
