#include "testserver/data_load_handlers.h"

#include "testserver/data_load_body.h"
#include "testserver/data_record_rows.h"
#include "testserver/data_store.h"
#include "testserver/fixtures.h"
#include "testserver/tag_codec.h"

#include <sqlite3.h>


namespace testserver {

namespace {

// The filter is read from servers above this version on (the client sends it
// only to them).
constexpr uint32_t kFilterVersion[4] = {5, 2, 2043, 0};

// What a load runs: the statement, its values, and the fields of its rows.
struct LoadPlan {
    SqlBuilder sql;
    std::vector<const DataField*> fields;
    std::string what;  // for the receive log
};

[[noreturn]] void refuse(const std::string& detail)
{
    throw ProtocolError(detail);
}

std::string number(double v)
{
    return formatNumber(v);
}

// A condition "the column holds one of the values" (NULL among them).
void anyOf(SqlBuilder& out, const std::string& col, const std::vector<SqlValue>& values)
{
    out.sql += "(";
    for (size_t i = 0; i < values.size(); ++i) {
        out.sql += i ? " OR " : "";
        if (values[i].index() == 0) {
            out.sql += col + " IS NULL";
        } else {
            out.sql += col + " = ";
            out.bind(values[i]);
        }
    }
    out.sql += ")";
}

// The retrieval's own parameters, ?1 to ?n of its statement, by their ids.
void bindRetrievalParameters(const DataRetrieval& r, const std::vector<RequestParameter>& given, SqlBuilder& out)
{
    out.values.assign(r.parameters.size(), std::monostate{});
    for (const RequestParameter& p : given) {
        const std::string who = "параметр " + std::to_string(p.id);
        if (p.id < 1 || p.id > static_cast<int32_t>(r.parameters.size()))
            refuse(who + ": нет такого параметра");
        if (!p.unsupported.empty())
            refuse(who + ": " + p.unsupported);
        if (p.values.size() > 1)
            refuse(who + ": несколько значений");
        if (!p.null && !p.values.empty())
            out.values[static_cast<size_t>(p.id - 1)] = p.values[0];
    }
}

// A sort through directories: the loaded row's lookup field, then each
// directory's row by its record id, up to the sort field of the last.
std::string sortExpression(const DataStore& data, const FieldSet& fields, const SortField& s, size_t index)
{
    const std::string who = "сортировка " + std::to_string(index + 1);
    if (s.path.empty()) {
        const DataField* f = fields.find(s.fieldId);
        if (!f)
            refuse(who + ": поле " + std::to_string(s.fieldId));
        return "t." + quoteIdentifier(f->column);
    }
    const SortStep& top = s.path.back();
    const DataField* link = fields.find(top.fieldId);
    if (!link || link->dataType != kTypeDirectory || link->directory != top.tableId)
        refuse(who + ": поле " + std::to_string(top.fieldId) + " не ведёт к таблице " + number(top.tableId));
    std::string expr = "t." + quoteIdentifier(link->column);
    for (size_t i = s.path.size(); i-- > 0;) {
        const DataTable* dir = data.findTable(s.path[i].tableId);
        if (!dir)
            refuse(who + ": таблица " + number(s.path[i].tableId));
        const int32_t nextId = i == 0 ? s.fieldId : s.path[i - 1].fieldId;
        const DataField* next = dir->findField(nextId);
        if (!next)
            refuse(who + ": поле " + std::to_string(nextId) + " таблицы " + number(dir->id));
        if (i > 0 && (next->dataType != kTypeDirectory || next->directory != s.path[i - 1].tableId))
            refuse(who + ": поле " + std::to_string(nextId) + " не ведёт к таблице " + number(s.path[i - 1].tableId));
        const std::string alias = "s" + std::to_string(index) + "_" + std::to_string(i);
        expr = "(SELECT " + alias + "." + quoteIdentifier(next->column) + " FROM " + quoteIdentifier(dir->sqlName) +
               " AS " + alias + " WHERE " + alias + ".id = " + expr + ")";
    }
    return expr;
}

LoadPlan plan(const DataStore& data, const Fixtures& fixtures, uint32_t code, const RequestHeader& header,
              const LoadBody& b)
{
    const DataTable* table = data.findTable(b.tableId);
    if (!table)
        refuse("таблица " + number(b.tableId));
    const DataRetrieval* retrieval = nullptr;
    const std::vector<RequestParameter>* params = nullptr;
    if (code == kGetTableRecordsRef) {
        if (header.nodeId != b.tableId)
            refuse("узел запроса " + number(header.nodeId) + " не таблица " + number(b.tableId));
        if (b.parametrized || b.parameters)
            refuse("признаки 45 и 36 не для запроса 31");
        if (b.retrievalId) {
            retrieval = data.findRetrieval(*b.retrievalId);
            if (!retrieval || retrieval->nodeType != 19 || retrieval->tableId != b.tableId)
                refuse("поиск " + number(*b.retrievalId) + " по таблице " + number(b.tableId));
            params = b.searchParameters ? &*b.searchParameters : nullptr;
        } else if (b.searchParameters || b.searchContent) {
            refuse("параметры поиска без поиска");
        }
    } else {
        if (b.searchParameters || b.searchContent)
            refuse("признаки 14 и 15 не для запроса " + std::to_string(code));
        if (b.retrievalId && *b.retrievalId != header.nodeId)
            refuse("признак 31 " + number(*b.retrievalId) + " не узел запроса " + number(header.nodeId));
        if (code == kExecuteQueryNode && b.parametrized) {
            if (header.nodeId != b.tableId)
                refuse("узел запроса " + number(header.nodeId) + " не таблица " + number(b.tableId));
        } else {
            retrieval = data.findRetrieval(header.nodeId);
            const int32_t type = code == kExecuteQueryNode ? 49 : 48;
            if (!retrieval || retrieval->nodeType != type || b.parametrized)
                refuse("узел " + number(header.nodeId) + " не " + (type == 49 ? "запрос" : "расчетная таблица"));
            params = b.parameters ? &*b.parameters : nullptr;
        }
    }

    LoadPlan p;
    FieldSet fields;
    const DataTable& source = retrieval ? *data.findTable(retrieval->tableId) : *table;
    if (retrieval && retrieval->nodeType != 19) {
        for (int32_t id : retrieval->fieldIds)
            fields.fields.push_back(source.findField(id));
    } else {
        for (const DataField& f : source.fields)
            fields.fields.push_back(&f);
    }
    p.fields = fields.fields;
    if (retrieval)
        bindRetrievalParameters(*retrieval, params ? *params : std::vector<RequestParameter>{}, p.sql);
    p.sql.first = 0;

    std::string select = "SELECT t.id";
    for (const DataField* f : p.fields)
        select += ", t." + quoteIdentifier(f->column);
    if (retrieval && retrieval->nodeType != 19)
        select += " FROM (" + retrieval->sql + ") AS t";
    else
        select += " FROM " + quoteIdentifier(source.sqlName) + " AS t";
    p.sql.sql = select;
    bool hasWhere = false;
    auto condition = [&](auto&& write) {
        p.sql.sql += hasWhere ? " AND " : " WHERE ";
        hasWhere = true;
        write();
    };
    if (retrieval && retrieval->nodeType == 19)
        condition([&] { p.sql.sql += "(" + retrieval->sql + ")"; });
    if (b.parametrized && b.parameters) {
        for (const RequestParameter& q : *b.parameters) {
            const std::string who = "параметр " + std::to_string(q.id);
            const DataField* f = fields.find(q.id);
            if (!f)
                refuse(who + ": нет такого поля");
            if (!q.unsupported.empty())
                refuse(who + ": " + q.unsupported);
            const std::string col = "t." + quoteIdentifier(f->column);
            condition([&] {
                if (q.null || q.values.empty())
                    p.sql.sql += col + " IS NULL";
                else
                    anyOf(p.sql, col, q.values);
            });
        }
    }
    if (b.linkId) {
        const DataLink* link = nullptr;
        for (const DataLink& l : source.links)
            if (l.id == static_cast<int32_t>(*b.linkId))
                link = &l;
        if (!link)
            refuse("связь " + std::to_string(*b.linkId) + " таблицы " + number(source.id));
        if (b.parentTableId != 0 && b.parentTableId != link->linkedTable)
            refuse("связь " + std::to_string(link->id) + ": таблица родителя " + number(b.parentTableId));
        for (const LinkCondition& c : b.link) {
            bool known = false;
            for (const DataLinkField& lf : link->fields)
                known |= lf.fieldId == c.fieldId;
            const DataField* f = fields.find(c.fieldId);
            if (!known || !f)
                refuse("связь " + std::to_string(link->id) + ": поле " + std::to_string(c.fieldId));
            if (c.values.empty())
                refuse("связь " + std::to_string(link->id) + ": поле " + std::to_string(c.fieldId) +
                       " без значения");
            condition([&] { anyOf(p.sql, "t." + quoteIdentifier(f->column), c.values); });
        }
    }
    if (b.filter) {
        if (packVersion(fixtures.settings().version) <= packVersion(kFilterVersion))
            refuse("признак 46: серверу версии ниже 5.2.2044 фильтр не передаётся");
        condition([&] { compileDataFilter(*b.filter, fields, "t", p.sql); });
    }
    if (!b.sort.empty()) {
        // Without the client's choice, nulls go where the database puts them.
        int32_t nullSort = b.nullSort;
        if (const DataDatabase* db = data.findDatabase(source.databaseId); db && nullSort == 0)
            nullSort = db->nullSort;
        p.sql.sql += " ORDER BY ";
        for (size_t i = 0; i < b.sort.size(); ++i) {
            p.sql.sql += sortExpression(data, fields, b.sort[i], i);
            p.sql.sql += b.sort[i].ascending ? " ASC" : " DESC";
            if (nullSort == 1 || nullSort == 2)
                p.sql.sql += nullSort == 1 ? " NULLS FIRST" : " NULLS LAST";
            p.sql.sql += ", ";
        }
        p.sql.sql += "t.id";
    } else if (!retrieval || retrieval->nodeType == 19) {
        p.sql.sql += " ORDER BY t.id";
    }
    if (b.limit && *b.limit >= 0) {
        p.sql.sql += " LIMIT ";
        p.sql.bind(static_cast<int64_t>(*b.limit));
    }
    p.what = "table=" + number(b.tableId);
    if (retrieval)
        p.what += " retrieval=" + number(retrieval->id);
    return p;
}

RequestOutcome runLoad(const DataStore& data, const LoadPlan& p, const LoadBody& b, uint32_t rowsPerChunk,
                       uint32_t code)
{
    SqlStatement stmt(data.db(), p.sql.sql);
    bindAll(stmt, p.sql.values);

    TagWriter head;
    head.put(27, rowLayout(p.fields));
    RequestOutcome out;
    out.failed = false;
    TagWriter chunk;
    if (rowsPerChunk)
        out.pieces.push_back(head.take());
    else
        chunk = std::move(head);
    size_t rows = 0, inChunk = 0;
    while (stmt.step()) {
        TagWriter record;
        record.putF64(1, sqlite3_column_double(stmt.get(), 0));
        record.put(2, rowBuffer(stmt.get(), 1, p.fields, b.blobReceiving));
        chunk.putNested(21, record);
        ++rows;
        if (rowsPerChunk && ++inChunk == rowsPerChunk) {
            out.pieces.push_back(chunk.take());
            chunk = TagWriter();
            inChunk = 0;
        }
    }
    if (rowsPerChunk) {
        if (!chunk.empty())
            out.pieces.push_back(chunk.take());
    } else {
        out.data = chunk.take();
    }
    out.events.push_back("load-data code=" + std::to_string(code) + " " + p.what + " rows=" + std::to_string(rows) +
                         (b.filter ? " filtered" : ""));
    return out;
}

} // namespace

void bindAll(SqlStatement& stmt, const std::vector<SqlValue>& values)
{
    for (size_t i = 0; i < values.size(); ++i) {
        const int at = static_cast<int>(i) + 1;
        const SqlValue& v = values[i];
        if (const auto* n = std::get_if<int64_t>(&v))
            stmt.bindInt(at, *n);
        else if (const auto* d = std::get_if<double>(&v))
            stmt.bindDouble(at, *d);
        else if (const auto* t = std::get_if<std::string>(&v))
            stmt.bindText(at, *t);
        else if (const auto* bytes = std::get_if<SqlBytes>(&v))
            stmt.bindBlob(at, bytes->bytes);
        else
            stmt.bindNull(at);
    }
}

SearchRows planSearchRows(const DataStore& data, const Fixtures& fixtures, const DataRetrieval& search,
                          const std::vector<RequestParameter>& parameters)
{
    // The search's rows as request 31 on its table loads them.
    LoadBody b;
    b.tableId = search.tableId;
    b.retrievalId = search.id;
    b.searchParameters = parameters;
    RequestHeader header;
    header.code = kGetTableRecordsRef;
    header.nodeId = search.tableId;
    LoadPlan p = plan(data, fixtures, kGetTableRecordsRef, header, b);
    return SearchRows{std::move(p.sql), std::move(p.fields)};
}

RequestOutcome answerLoadRequest(const DataStore& data, const Fixtures& fixtures, uint32_t rowsPerChunk,
                                 const RequestHeader& header, std::string_view body)
{
    const LoadBody b = readLoadBody(header.code, body);
    if (header.code == kGetSqlRepresentation) {
        const LoadPlan p = plan(data, fixtures, b.loadCode, header, b);
        TagWriter w;
        w.put(25, p.sql.sql);
        RequestOutcome out = dataOutcome(w.take());
        out.events.push_back("sql-text code=" + std::to_string(b.loadCode) + " " + p.what);
        return out;
    }
    const LoadPlan p = plan(data, fixtures, header.code, header, b);
    return runLoad(data, p, b, rowsPerChunk, header.code);
}

} // namespace testserver
