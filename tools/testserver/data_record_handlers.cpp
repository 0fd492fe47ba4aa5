#include "testserver/data_record_handlers.h"

#include "testserver/data_commit.h"
#include "testserver/data_record_bodies.h"
#include "testserver/data_record_rows.h"
#include "testserver/data_store.h"
#include "testserver/tag_codec.h"

#include <sqlite3.h>

namespace testserver {

namespace {

// SQLite takes at most this many bound values in one statement by default;
// longer id lists go in several statements.
constexpr size_t kIdsPerStatement = 500;

std::string tableDetail(double tableId)
{
    return "[ид таблицы: " + formatNumber(tableId) + "]";
}

// Item 27 and then, per record found, item 1 (its id) and item 2 (its row).
// Ids the table does not hold are left out: the client marks them absent.
std::string recordRows(const DataStore& data, const DataTable& table, const std::vector<double>& ids, size_t& found)
{
    const std::vector<const DataField*> fields = allFields(table);
    TagWriter w;
    w.put(27, rowLayout(fields));
    found = 0;
    for (size_t from = 0; from < ids.size(); from += kIdsPerStatement) {
        const size_t n = std::min(kIdsPerStatement, ids.size() - from);
        std::string sql = selectRecords(table, fields) + " WHERE id IN (";
        for (size_t k = 0; k < n; ++k)
            sql += k ? ",?" : "?";
        SqlStatement s(data.db(), sql + ") ORDER BY id");
        for (size_t k = 0; k < n; ++k)
            s.bindDouble(static_cast<int>(k) + 1, ids[from + k]);
        while (s.step()) {
            w.putF64(1, sqlite3_column_double(s.get(), 0));
            w.put(2, rowBuffer(s.get(), 1, fields));
            ++found;
        }
    }
    return w.take();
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

} // namespace

bool isDataRecordRequest(uint32_t code)
{
    switch (code) {
    case kGetRecordContent: case kCommitRecords:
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
    default:
        return failedOutcome(kUnknownRequest);
    }
}

} // namespace testserver
