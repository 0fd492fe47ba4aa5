#include "testserver/data_sql_statement.h"

#include "testserver/data_commit.h"
#include "testserver/data_load_handlers.h"
#include "testserver/data_record_bodies.h"
#include "testserver/data_record_rows.h"
#include "testserver/data_statement_body.h"
#include "testserver/data_store.h"
#include "testserver/fixtures.h"
#include "testserver/tag_codec.h"

#include <sqlite3.h>

#include <cmath>

namespace testserver {

namespace {

[[noreturn]] void refuse(const std::string& detail)
{
    throw ProtocolError(detail);
}

// The value item a result row carries a field of this type in; 0 for the
// types a result has no value item for (blobs, geometry), which are left
// out of its columns.
uint8_t resultValueTag(int32_t type)
{
    switch (type) {
    case kTypeInteger: case kTypeBoolean: return 11;
    case kTypeFloat: case kTypeSpan: case kTypeDirectory: case kTypeNode: return 12;
    case kTypeDate: return 13;
    case kTypeString: case kTypeBigNumber: case kTypeUnicodeString: return 14;
    default: return 0;
    }
}

RequestOutcome select(const DataStore& data, const Fixtures& fixtures, const RequestHeader& header,
                      std::string_view body)
{
    const DataRetrieval* search = data.findRetrieval(header.nodeId);
    if (!search || search->nodeType != 19)
        refuse("узел " + formatNumber(header.nodeId) + " не поиск");
    const StatementFilter f = readStatementFilter(body);
    if (f.tableId && *f.tableId != search->tableId)
        refuse("признак 5: таблица " + formatNumber(*f.tableId) + " не таблица поиска " + formatNumber(search->id));
    if (f.content && *f.content != data.retrievalContent(*search))
        refuse("признак 14: не описание поиска " + formatNumber(search->id));
    const SearchRows rows = planSearchRows(data, fixtures, *search, f.parameters);

    TagWriter columns;
    for (const DataField* field : rows.fields) {
        if (!resultValueTag(field->dataType))
            continue;
        columns.put(2, field->name);
        columns.putI32(3, field->dataType);
        columns.putI32(4, field->id);
    }
    SqlStatement stmt(data.db(), rows.sql.sql);
    bindAll(stmt, rows.sql.values);
    TagWriter block;
    size_t count = 0;
    while (stmt.step()) {
        ++count;
        block.putEmpty(1);
        for (size_t i = 0; i < rows.fields.size(); ++i) {
            const uint8_t tag = resultValueTag(rows.fields[i]->dataType);
            const int col = static_cast<int>(i) + 1;
            if (!tag)
                continue;
            if (stmt.isNull(col))
                block.putEmpty(10);
            else if (tag == 11)
                block.putI32(11, static_cast<int32_t>(stmt.integer(col)));
            else if (tag == 14)
                block.put(14, stmt.text(col));
            else
                block.putF64(tag, stmt.real(col));
        }
    }
    TagWriter w;
    w.putNested(6, columns);
    w.put(7, block.take());
    RequestOutcome out = dataOutcome(w.take());
    out.events.push_back("sql-select search=" + formatNumber(search->id) + " rows=" + std::to_string(count));
    return out;
}

// The search whose content the filter carries: request 80 names no node.
const DataRetrieval& searchOfFilter(const DataStore& data, const StatementFilter& f)
{
    if (!f.content)
        refuse("признак 4: нет признака 14");
    const DataRetrieval* found = nullptr;
    for (const auto& [id, r] : data.retrievals()) {
        if (r.nodeType != 19 || (f.tableId && *f.tableId != r.tableId) || data.retrievalContent(r) != *f.content)
            continue;
        // Two searches of one table with the same parameters have the same
        // content: which rows the client meant cannot be told.
        if (found)
            refuse("признак 4: описание подходит поискам " + formatNumber(found->id) + " и " + formatNumber(id));
        found = &r;
    }
    if (!found)
        refuse("признак 4: нет поиска с таким описанием");
    return *found;
}

bool isNumberType(int32_t type)
{
    return type == kTypeInteger || type == kTypeBoolean || type == kTypeFloat || type == kTypeDate ||
           type == kTypeSpan || type == kTypeDirectory || type == kTypeNode;
}

// An update value in the commit's form for its field.
CommitValue commitValue(const DataTable& table, const StatementUpdate& u)
{
    const DataField* field = nullptr;
    if (u.fieldId) {
        field = table.findField(*u.fieldId);
    } else {
        for (const DataField& candidate : table.fields)
            if (candidate.name == u.name)
                field = &candidate;
    }
    const std::string who = u.fieldId ? "поле " + std::to_string(*u.fieldId) : "поле \"" + u.name + "\"";
    if (!field)
        refuse(who + " таблицы " + formatNumber(table.id));
    CommitValue v;
    v.fieldId = field->id;
    const int32_t type = field->dataType;
    if (u.tag == 3) {
        v.tag = 10;
        return v;
    }
    const bool number = u.tag == 4 || u.tag == 5 || u.tag == 7;
    const bool text = u.tag == 6 && (type == kTypeString || type == kTypeBigNumber || type == kTypeUnicodeString);
    if (!(number && isNumberType(type)) && !text)
        refuse(who + ": признак " + std::to_string(u.tag) + " не подходит к типу " + std::to_string(type));
    if (text) {
        v.tag = type == kTypeUnicodeString ? 24 : 13;
        if (type == kTypeUnicodeString)
            appendRowUtf16(v.payload, u.payload);
        else
            v.payload = encodeWireText(u.payload);
        return v;
    }
    const double n = u.tag == 4 ? static_cast<int32_t>(readU32(u.payload.data())) : readF64(u.payload.data());
    if (type == kTypeInteger || type == kTypeBoolean) {
        v.tag = 11;
        appendU32(v.payload, static_cast<uint32_t>(static_cast<int32_t>(std::trunc(n))));
    } else {
        v.tag = type == kTypeDate ? 14 : 12;
        appendF64(v.payload, n);
    }
    return v;
}

RequestOutcome change(DataStore& data, const Fixtures& fixtures, const FixtureUser* user,
                      const RequestHeader& header, std::string_view body)
{
    if (header.nodeId != 0)
        refuse("узел запроса " + formatNumber(header.nodeId) + " не 0");
    if (!user || !user->mayWriteData) {
        RequestOutcome out = failedOutcome(kNoRights, "[пользователь: " + (user ? user->login : std::string()) + "]");
        out.events.push_back("sql-change-refused no-rights");
        return out;
    }
    const StatementChangeBody b = readStatementChangeBody(body);
    const DataRetrieval& search = searchOfFilter(data, b.filter);
    const DataTable& table = *data.findTable(search.tableId);
    std::vector<CommitValue> values;
    for (const StatementUpdate& u : b.updates)
        values.push_back(commitValue(table, u));
    const SearchRows rows = planSearchRows(data, fixtures, search, b.filter.parameters);

    CommitBody commit;
    commit.items.emplace_back();
    commit.items.back().databaseId = table.databaseId;
    {
        SqlStatement stmt(data.db(), rows.sql.sql);
        bindAll(stmt, rows.sql.values);
        while (stmt.step()) {
            CommitModification m;
            m.kind = b.action == 1 ? CommitKind::Delete : CommitKind::Modify;
            m.tableId = table.id;
            m.recordId = stmt.real(0);
            m.values = values;
            commit.items.back().modifications.push_back(std::move(m));
        }
    }
    const size_t found = commit.items.back().modifications.size();
    RequestOutcome out = applyCommit(data, commit, table.databaseId, b.action == 1 ? "sql-delete" : "sql-update");
    out.events.insert(out.events.begin(),
                      "sql-change search=" + formatNumber(search.id) + " rows=" + std::to_string(found));
    // The client reads nothing of the reply: success or the error.
    if (!out.failed)
        out.data.clear();
    return out;
}

} // namespace

RequestOutcome answerSqlStatement(DataStore& data, const Fixtures& fixtures, const FixtureUser* user,
                                  const RequestHeader& header, std::string_view body)
{
    if (header.code == kSqlStatementSelect)
        return select(data, fixtures, header, body);
    return change(data, fixtures, user, header, body);
}

} // namespace testserver
