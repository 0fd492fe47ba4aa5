#include "testserver/data_record_handlers.h"

#include "testserver/data_commit.h"
#include "testserver/data_record_bodies.h"
#include "testserver/data_record_rows.h"
#include "testserver/data_store.h"
#include "testserver/data_upload.h"
#include "testserver/tag_codec.h"

#include "testserver/fixtures.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace testserver {

namespace {

// SQLite takes at most this many bound values in one statement by default;
// longer id lists go in several statements.
constexpr size_t kIdsPerStatement = 500;

std::string tableDetail(double tableId)
{
    return "[ид таблицы: " + formatNumber(tableId) + "]";
}

// The first version that knows request 553.
constexpr uint32_t kFirstChainVersion = (5u << 24) | (2u << 16) | 546u;

// Runs `row` on each record of the table among `ids`, in id order, with a
// statement whose columns are the record id and then `fields`.
template <typename Row>
void eachRecord(const DataStore& data, const DataTable& table, const std::vector<const DataField*>& fields,
                const std::vector<double>& ids, Row row)
{
    for (size_t from = 0; from < ids.size(); from += kIdsPerStatement) {
        const size_t n = std::min(kIdsPerStatement, ids.size() - from);
        std::string sql = selectRecords(table, fields) + " WHERE id IN (";
        for (size_t k = 0; k < n; ++k)
            sql += k ? ",?" : "?";
        SqlStatement s(data.db(), sql + ") ORDER BY id");
        for (size_t k = 0; k < n; ++k)
            s.bindDouble(static_cast<int>(k) + 1, ids[from + k]);
        while (s.step())
            row(s.get());
    }
}

// Item 27 and then, per record found, item 1 (its id) and item 2 (its row).
// Ids the table does not hold are left out: the client marks them absent.
std::string recordRows(const DataStore& data, const DataTable& table, const std::vector<double>& ids, size_t& found)
{
    const std::vector<const DataField*> fields = allFields(table);
    TagWriter w;
    w.put(27, rowLayout(fields));
    found = 0;
    eachRecord(data, table, fields, ids, [&](sqlite3_stmt* stmt) {
        w.putF64(1, sqlite3_column_double(stmt, 0));
        w.put(2, rowBuffer(stmt, 1, fields));
        ++found;
    });
    return w.take();
}

std::string recordDetail(double table, double record)
{
    return "[ид таблицы: " + formatNumber(table) + ", ид записи: " + formatNumber(record) + "]";
}

bool isBlobType(int32_t type)
{
    return type == kTypeBlob || type == kTypeBlobFile || type == kTypeGeometry;
}

// Requests 33 and 525 go to the table's database with the blob's address.
RequestOutcome blob(const DataStore& data, const RequestHeader& header, std::string_view body)
{
    const BlobAddress a = readBlobAddress(body);
    const DataTable* table = data.findTable(a.tableId);
    if (!table)
        return failedOutcome(kNodeNotFound, tableDetail(a.tableId));
    if (header.nodeId != table->databaseId)
        return failedOutcome(kBadParameters, "таблица " + formatNumber(table->id) + " из базы "
                                                 + formatNumber(table->databaseId) + ", не из "
                                                 + formatNumber(header.nodeId));
    const DataField* f = table->findField(a.fieldId);
    if (!f || !isBlobType(f->dataType))
        return failedOutcome(kBadParameters, "поле " + std::to_string(a.fieldId) + " таблицы "
                                                 + formatNumber(table->id) + " не BLOB");
    SqlStatement s(data.db(), "SELECT " + quoteIdentifier(f->column) + " FROM " + quoteIdentifier(table->sqlName)
                                  + " WHERE id = ?");
    s.bindDouble(1, a.recordId);
    if (!s.step())
        return failedOutcome(kRecordMissing, recordDetail(table->id, a.recordId));
    const auto* p = static_cast<const char*>(sqlite3_column_blob(s.get(), 0));
    const std::string bytes(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(s.get(), 0)));
    RequestOutcome out;
    if (header.code == kGetBlobData) {
        out = dataOutcome(bytes);
    } else {
        // A null blob has no bytes: its size is 0.
        std::string size;
        const uint64_t n = bytes.size();
        appendU32(size, static_cast<uint32_t>(n));
        appendU32(size, static_cast<uint32_t>(n >> 32));
        out = dataOutcome(size);
    }
    out.events.push_back(std::string(header.code == kGetBlobData ? "blob-data" : "blob-size") + " table="
                         + formatNumber(table->id) + " record=" + formatNumber(a.recordId) + " field="
                         + std::to_string(f->id) + " bytes=" + std::to_string(bytes.size()));
    return out;
}

// Request 35: which of the records may go. A record that rows of other
// tables (or of its own, in a tree) refer to through a directory field is
// refused with the check's text; otherwise the records found come back.
RequestOutcome deleteCheck(const DataStore& data, const RequestHeader& header, std::string_view body)
{
    if (header.nodeId != 0)
        return failedOutcome(kBadParameters, "запрос 35 идет к узлу 0, не к " + formatNumber(header.nodeId));
    const DeleteCheckBody b = readDeleteCheckBody(body);
    const DataTable* table = data.findTable(b.tableId);
    if (!table)
        return failedOutcome(kNodeNotFound, tableDetail(b.tableId));
    std::vector<double> found;
    eachRecord(data, *table, {}, b.ids, [&](sqlite3_stmt* stmt) { found.push_back(sqlite3_column_double(stmt, 0)); });
    for (double id : found) {
        for (const auto& [refId, ref] : data.tables()) {
            for (const DataField& f : ref.fields) {
                if (f.dataType != kTypeDirectory || f.directory != table->id)
                    continue;
                SqlStatement s(data.db(), "SELECT count(*) FROM " + quoteIdentifier(ref.sqlName) + " WHERE "
                                              + quoteIdentifier(f.column) + " = ?");
                s.bindDouble(1, id);
                s.step();
                const int64_t uses = sqlite3_column_int64(s.get(), 0);
                if (uses == 0)
                    continue;
                TagWriter w;
                w.putF64(4, static_cast<double>(uses));
                w.putWireText(5, b.text.empty() ? "Запись используется в таблице \"" + ref.caption + "\"" : b.text);
                w.putWireText(7, "[ид таблицы: " + formatNumber(table->id) + ", ид записи: " + formatNumber(id)
                                     + ", ссылок: " + std::to_string(uses) + " в таблице " + formatNumber(ref.id)
                                     + "]");
                RequestOutcome out = dataOutcome(w.take());
                out.events.push_back("delete-check table=" + formatNumber(table->id) + " refused="
                                     + formatNumber(id));
                return out;
            }
        }
    }
    std::string ids;
    for (double id : found)
        appendF64(ids, id);
    TagWriter w;
    w.put(3, ids);
    RequestOutcome out = dataOutcome(w.take());
    out.events.push_back("delete-check table=" + formatNumber(table->id) + " allowed="
                         + std::to_string(found.size()));
    return out;
}

// Request 96: the values of a new record's generated fields, taken now.
RequestOutcome generateValues(DataStore& data, const RequestHeader& header, std::string_view body)
{
    const DataTable* table = data.findTable(header.nodeId);
    if (!table)
        return failedOutcome(kNodeNotFound, tableDetail(header.nodeId));
    const std::vector<GeneratorAsk> asks = readGeneratorBody(body);
    for (const GeneratorAsk& a : asks) {
        const DataField* f = table->findField(a.fieldId);
        if (!f)
            return failedOutcome(kBadParameters, "неизвестное поле " + std::to_string(a.fieldId) + " таблицы "
                                                     + formatNumber(table->id));
        if (a.kind != f->generator || (a.kind != 1 && a.kind != 3))
            return failedOutcome(kBadParameters, "поле " + std::to_string(f->id) + ": генератор "
                                                     + std::to_string(a.kind) + ", у поля "
                                                     + std::to_string(f->generator));
    }
    TagWriter w;
    for (const GeneratorAsk& a : asks) {
        w.putI32(2, a.fieldId);
        w.putF64(50, a.kind == 1 ? static_cast<double>(takeGeneratedNumber(data, table->id, a.fieldId))
                                 : todayDate());
    }
    RequestOutcome out = dataOutcome(w.take());
    out.events.push_back("generate table=" + formatNumber(table->id) + " fields=" + std::to_string(asks.size()));
    return out;
}

// Request 553: per level of the chain item 5, item 27, then per record item
// 1 holding items 1 (the id) and 2 (the row), and item 51 per id the
// table lacks. A later level's ids are the values of its reference field
// in the records of the level before.
RequestOutcome directoryChain(const DataStore& data, const Fixtures& fixtures, const RequestHeader& header,
                              std::string_view body)
{
    if (packVersion(fixtures.settings().version) < kFirstChainVersion)
        return failedOutcome(kUnknownRequest, "Код запроса: " + std::to_string(header.code));
    if (header.nodeId != 0)
        return failedOutcome(kBadParameters, "запрос 553 идет к узлу 0, не к " + formatNumber(header.nodeId));
    const DirectoryChainBody b = readDirectoryChainBody(body);
    std::vector<const DataTable*> tables;
    for (size_t k = 0; k < b.levels.size(); ++k) {
        const DataTable* t = data.findTable(b.levels[k].tableId);
        if (!t)
            return failedOutcome(kNodeNotFound, tableDetail(b.levels[k].tableId));
        if (k > 0) {
            const DataField* via = tables.back()->findField(b.levels[k].viaField);
            if (!via || via->dataType != kTypeDirectory || via->directory != t->id)
                return failedOutcome(kBadParameters, "поле " + std::to_string(b.levels[k].viaField) + " таблицы "
                                                         + formatNumber(tables.back()->id)
                                                         + " не ссылается на таблицу " + formatNumber(t->id));
        }
        tables.push_back(t);
    }
    TagWriter w;
    std::vector<double> ids = b.ids;
    size_t found = 0;
    for (size_t k = 0; k < tables.size(); ++k) {
        const DataTable& t = *tables[k];
        const std::vector<const DataField*> fields = allFields(t);
        // Where the next level's reference field sits among the columns.
        int nextColumn = -1;
        if (k + 1 < tables.size())
            for (size_t i = 0; i < fields.size(); ++i)
                if (fields[i]->id == b.levels[k + 1].viaField)
                    nextColumn = static_cast<int>(i) + 1;
        w.putF64(5, t.id);
        w.put(27, rowLayout(fields));
        std::set<double> seen, next;
        eachRecord(data, t, fields, ids, [&](sqlite3_stmt* stmt) {
            const double id = sqlite3_column_double(stmt, 0);
            TagWriter record;
            record.putF64(1, id);
            record.put(2, rowBuffer(stmt, 1, fields));
            w.putNested(1, record);
            seen.insert(id);
            ++found;
            if (nextColumn > 0 && sqlite3_column_type(stmt, nextColumn) != SQLITE_NULL)
                next.insert(sqlite3_column_double(stmt, nextColumn));
        });
        std::set<double> absent;
        for (double id : ids)
            if (!seen.count(id) && absent.insert(id).second)
                w.putF64(51, id);
        ids.assign(next.begin(), next.end());
    }
    RequestOutcome out = dataOutcome(w.take());
    out.events.push_back("directory-chain levels=" + std::to_string(tables.size()) + " found="
                         + std::to_string(found));
    return out;
}

RequestOutcome recordContent(const DataStore& data, const RequestHeader& header, std::string_view body)
{
    if (header.nodeId != 0)
        return failedOutcome(kBadParameters, "запрос 30 идет к узлу 0, не к " + formatNumber(header.nodeId));
    const RecordContentBody b = readRecordContentBody(body);
    const DataTable* table = data.findTable(b.tableId);
    if (!table)
        return failedOutcome(kNodeNotFound, tableDetail(b.tableId));
    size_t found = 0;
    RequestOutcome out = dataOutcome(recordRows(data, *table, b.ids, found));
    out.events.push_back("record-content table=" + formatNumber(b.tableId) + " asked=" + std::to_string(b.ids.size())
                         + " found=" + std::to_string(found));
    return out;
}

RequestOutcome idTemplate(DataStore& data, const RequestHeader& header, std::string_view body)
{
    if (header.nodeId != 0 || !body.empty())
        return failedOutcome(kBadParameters, "запрос 118 идет к узлу 0 без параметров");
    RequestOutcome out = dataOutcome(takeIdTemplate(data));
    out.events.push_back("id-template " + formatNumber(readF64(out.data.data() + 2)));
    return out;
}

// Request 14: the values an owner holds of its own, as a values stream:
// per constant item 19 (its key) and one value item by its data type. Node
// 0 asks for the logged-in user's.
RequestOutcome userConstants(const DataStore& data, const Fixtures& fixtures, const FixtureUser* user,
                             const RequestHeader& header, std::string_view body)
{
    if (!body.empty())
        return failedOutcome(kBadParameters, "запрос 14 без параметров");
    const double owner = header.nodeId != 0 ? header.nodeId : user ? user->id : 0;
    if (!fixtures.findUserById(owner) && !fixtures.findNode(owner))
        return failedOutcome(kNodeNotFound, "[ид владельца: " + formatNumber(owner) + "]");
    SqlStatement s(data.db(), "SELECT key, data_type, value FROM user_constants WHERE owner_id = ? ORDER BY key");
    s.bindDouble(1, owner);
    TagWriter w;
    size_t n = 0;
    while (s.step()) {
        sqlite3_stmt* st = s.get();
        w.putI32(19, static_cast<int32_t>(sqlite3_column_int64(st, 0)));
        ++n;
        const int32_t type = static_cast<int32_t>(sqlite3_column_int64(st, 1));
        if (sqlite3_column_type(st, 2) == SQLITE_NULL) {
            w.putEmpty(17);
            continue;
        }
        const double number = sqlite3_column_double(st, 2);
        switch (type) {
        case kTypeInteger: case kTypeBoolean:
            w.putI32(13, static_cast<int32_t>(sqlite3_column_int64(st, 2)));
            break;
        case kTypeString: case kTypeBigNumber:
            w.putWireText(15, reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
            break;
        case kTypeUnicodeString: {
            std::string units;
            appendRowUtf16(units, reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
            units.resize(units.size() - 2);  // the item's size ends the text
            w.put(34, units);
            break;
        }
        case kTypeDate:
            w.putF64(16, number);
            break;
        case kTypeDirectory:
            w.putF64(22, number);
            break;
        case -1:
            w.putF64(28, number);
            break;
        default:
            w.putF64(14, number);
            break;
        }
    }
    RequestOutcome out = dataOutcome(w.take());
    out.events.push_back("user-constants owner=" + formatNumber(owner) + " values=" + std::to_string(n));
    return out;
}

} // namespace

std::string takeIdTemplate(DataStore& data)
{
    // The last template of the run sits in a temporary table of the
    // connection: gone with the run, never in the kept file; after a
    // restart the record ids alone place the next one.
    sqlite3* db = data.db();
    if (sqlite3_exec(db, "CREATE TEMP TABLE IF NOT EXISTS id_templates(last REAL NOT NULL)", nullptr, nullptr,
                     nullptr) != SQLITE_OK)
        throw DataError(std::string("SQL error: ") + sqlite3_errmsg(db));
    double top = 0;
    for (const auto& [id, table] : data.tables()) {
        SqlStatement s(db, "SELECT max(id) FROM " + quoteIdentifier(table.sqlName));
        if (s.step())
            top = std::max(top, sqlite3_column_double(s.get(), 0));
    }
    {
        SqlStatement s(db, "SELECT last FROM temp.id_templates");
        if (s.step())
            top = std::max(top, sqlite3_column_double(s.get(), 0) + kIdTemplateMaxCounter);
    }
    const double next = (std::floor(top / 1000.0) + 1) * 1000.0;
    SqlStatement clear(db, "DELETE FROM temp.id_templates");
    clear.step();
    SqlStatement keep(db, "INSERT INTO temp.id_templates(last) VALUES(?)");
    keep.bindDouble(1, next);
    keep.step();
    TagWriter w;
    w.putF64(1, next);
    w.putI32(2, kIdTemplateMaxCounter);
    return w.take();
}

bool isDataRecordRequest(uint32_t code)
{
    switch (code) {
    case kGetRecordContent: case kCommitRecords: case kGetBlobData: case kBlobFileSize: case kCheckDeleteRow:
    case kGenerateFieldValue: case kGetDirectoryRecordContents: case kGetIdTemplate: case kGetActualConstantsForUser:
    case kGetUploadBlobFileInfo: case kUploadBlobFile:
        return true;
    default:
        return false;
    }
}

RequestOutcome answerDataRecordRequest(DataStore& data, const Fixtures& fixtures, const FixtureUser* user,
                                       const RequestHeader& header, std::string_view body)
{
    switch (header.code) {
    case kGetRecordContent:
        return recordContent(data, header, body);
    case kCommitRecords:
        return answerCommit(data, fixtures, user, header, body);
    case kGetBlobData: case kBlobFileSize:
        return blob(data, header, body);
    case kCheckDeleteRow:
        return deleteCheck(data, header, body);
    case kGenerateFieldValue:
        return generateValues(data, header, body);
    case kGetDirectoryRecordContents:
        return directoryChain(data, fixtures, header, body);
    case kGetIdTemplate:
        return idTemplate(data, header, body);
    case kGetActualConstantsForUser:
        return userConstants(data, fixtures, user, header, body);
    case kGetUploadBlobFileInfo:
        return answerUploadInfo(data, header, body);
    case kUploadBlobFile:
        // Without its chunks: an upload of nothing.
        return answerUpload(data, user, header, body, {});
    default:
        return failedOutcome(kUnknownRequest);
    }
}

} // namespace testserver
