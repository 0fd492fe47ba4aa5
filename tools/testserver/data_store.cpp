#include "testserver/data_store.h"

#include "testserver/tag_codec.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <sys/stat.h>

namespace testserver {

SqlStatement::SqlStatement(sqlite3* db, const std::string& sql) : _db(db)
{
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &_stmt, nullptr) != SQLITE_OK)
        throw DataError(std::string("SQL error: ") + sqlite3_errmsg(db) + " in: " + sql);
}

SqlStatement::~SqlStatement()
{
    sqlite3_finalize(_stmt);
}

bool SqlStatement::step()
{
    const int rc = sqlite3_step(_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throw DataError(std::string("SQL error: ") + sqlite3_errmsg(_db));
}

void SqlStatement::reset()
{
    sqlite3_reset(_stmt);
    sqlite3_clear_bindings(_stmt);
}

void SqlStatement::bindNull(int at)
{
    sqlite3_bind_null(_stmt, at);
}

void SqlStatement::bindInt(int at, int64_t v)
{
    sqlite3_bind_int64(_stmt, at, v);
}

void SqlStatement::bindDouble(int at, double v)
{
    sqlite3_bind_double(_stmt, at, v);
}

void SqlStatement::bindText(int at, std::string_view v)
{
    sqlite3_bind_text(_stmt, at, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
}

void SqlStatement::bindBlob(int at, std::string_view v)
{
    sqlite3_bind_blob(_stmt, at, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
}

bool SqlStatement::isNull(int col) const
{
    return sqlite3_column_type(_stmt, col) == SQLITE_NULL;
}

int64_t SqlStatement::integer(int col) const
{
    return sqlite3_column_int64(_stmt, col);
}

double SqlStatement::real(int col) const
{
    return sqlite3_column_double(_stmt, col);
}

std::string SqlStatement::text(int col) const
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(_stmt, col));
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(_stmt, col))) : std::string();
}

namespace {

std::string formatId(double id)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.15g", id);
    return buf;
}

void exec(sqlite3* db, const std::string& sql, const std::string& what)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        std::string text = message ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        throw DataError(what + ": " + text);
    }
}

sqlite3* openFile(const std::string& path, int flags)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        std::string text = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw DataError("cannot open " + path + ": " + text);
    }
    return db;
}

bool fileExists(const std::string& path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0;
}

// The column affinity each data type is kept in.
const char* sqlTypeOf(int32_t dataType)
{
    switch (dataType) {
    case kTypeInteger: case kTypeDirectory: case kTypeBoolean: return "INTEGER";
    case kTypeFloat: case kTypeDate: case kTypeSpan: case kTypeNode: return "REAL";
    case kTypeString: case kTypeBigNumber: case kTypeUnicodeString: return "TEXT";
    case kTypeBlob: case kTypeBlobFile: case kTypeGeometry: return "BLOB";
    default: return nullptr;
    }
}

struct ColumnInfo {
    std::string type;
    bool notNull = false;
    bool primaryKey = false;
};

} // namespace

int32_t fixtureVersion(std::string_view sqlText)
{
    static constexpr std::string_view kPragma = "PRAGMA user_version = ";
    const size_t at = sqlText.find(kPragma);
    if (at == std::string_view::npos)
        return 0;
    int32_t version = 0;
    for (size_t i = at + kPragma.size(); i < sqlText.size() && sqlText[i] >= '0' && sqlText[i] <= '9'; ++i)
        version = version * 10 + (sqlText[i] - '0');
    return version;
}

std::string quoteIdentifier(std::string_view name)
{
    std::string out = "\"";
    for (char c : name) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

const DataField* DataTable::findField(int32_t fieldId) const
{
    for (const auto& f : fields)
        if (f.id == fieldId)
            return &f;
    return nullptr;
}

DataStore::DataStore(const std::string& sqlText, const std::string& path, bool reset)
{
    try {
        if (path.empty()) {
            _db = openFile(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
            exec(_db, sqlText, "the data fixture");
        } else if (reset || !fileExists(path)) {
            create(sqlText, path);
        } else {
            _db = openFile(path, SQLITE_OPEN_READWRITE);
            SqlStatement version(_db, "PRAGMA user_version");
            const int64_t kept = version.step() ? version.integer(0) : 0;
            if (kept != fixtureVersion(sqlText))
                throw DataError(path + " holds data of fixture version " + std::to_string(kept) +
                                ", the fixture is version " + std::to_string(fixtureVersion(sqlText)) +
                                ": start with --data-reset to make it afresh");
        }
        exec(_db, "PRAGMA foreign_keys = ON", "the data file");
        loadMeta();
        loadRetrievals();
        checkSchema();
        checkRetrievals();
    } catch (...) {
        sqlite3_close(_db);
        _db = nullptr;
        throw;
    }
}

DataStore::~DataStore()
{
    sqlite3_close(_db);
}

// Made beside the target and renamed over it once complete, so that a broken
// fixture never leaves a half-made data file that a later start would keep.
void DataStore::create(const std::string& sqlText, const std::string& path)
{
    const std::string fresh = path + ".new";
    std::remove(fresh.c_str());
    sqlite3* db = openFile(fresh, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    try {
        exec(db, sqlText, "the data fixture");
    } catch (...) {
        sqlite3_close(db);
        std::remove(fresh.c_str());
        throw;
    }
    sqlite3_close(db);
    if (std::rename(fresh.c_str(), path.c_str()) != 0) {
        const std::string reason = std::strerror(errno);
        std::remove(fresh.c_str());
        throw DataError("cannot write " + path + ": " + reason);
    }
    _db = openFile(path, SQLITE_OPEN_READWRITE);
}

void DataStore::loadMeta()
{
    {
        SqlStatement s(_db, "SELECT node_id, name, null_sort FROM meta_databases");
        while (s.step())
            _databases[s.real(0)] = DataDatabase{s.real(0), s.text(1), static_cast<int32_t>(s.integer(2))};
    }
    {
        SqlStatement s(_db, "SELECT node_id, database_id, sql_name, caption, key_kind, parent_field FROM meta_tables");
        while (s.step()) {
            DataTable t;
            t.id = s.real(0);
            t.databaseId = s.real(1);
            t.sqlName = s.text(2);
            t.caption = s.text(3);
            t.keyKind = static_cast<int32_t>(s.integer(4));
            if (!s.isNull(5))
                t.parentField = static_cast<int32_t>(s.integer(5));
            _tables[t.id] = std::move(t);
        }
    }
    {
        SqlStatement s(_db, "SELECT table_id, field_id, position, column_name, name, caption, data_type, size, "
                         "format_id, directory, directory_field, generator, required, text_blob, default_text, "
                         "default_number FROM meta_fields ORDER BY table_id, position");
        while (s.step()) {
            auto it = _tables.find(s.real(0));
            if (it == _tables.end())
                throw DataError("meta_fields names table " + formatId(s.real(0)) + ", which meta_tables lacks");
            DataField f;
            f.id = static_cast<int32_t>(s.integer(1));
            f.position = static_cast<int32_t>(s.integer(2));
            f.column = s.text(3);
            f.name = s.text(4);
            f.caption = s.text(5);
            f.dataType = static_cast<int32_t>(s.integer(6));
            f.size = static_cast<int32_t>(s.integer(7));
            f.formatId = static_cast<int32_t>(s.integer(8));
            f.directory = s.real(9);
            f.directoryField = static_cast<int32_t>(s.integer(10));
            f.generator = static_cast<int32_t>(s.integer(11));
            f.required = s.integer(12) != 0;
            f.textBlob = s.integer(13) != 0;
            if (!s.isNull(14))
                f.defaultText = s.text(14);
            if (!s.isNull(15))
                f.defaultNumber = s.real(15);
            it->second.fields.push_back(std::move(f));
        }
    }
    {
        SqlStatement s(_db, "SELECT table_id, constraint_id, name, field_id FROM meta_unique "
                         "ORDER BY table_id, constraint_id, position");
        while (s.step()) {
            auto it = _tables.find(s.real(0));
            if (it == _tables.end())
                throw DataError("meta_unique names table " + formatId(s.real(0)) + ", which meta_tables lacks");
            auto& uniques = it->second.uniques;
            const auto id = static_cast<int32_t>(s.integer(1));
            if (uniques.empty() || uniques.back().id != id)
                uniques.push_back(DataUnique{id, s.text(2), {}});
            uniques.back().fieldIds.push_back(static_cast<int32_t>(s.integer(3)));
        }
    }
    {
        SqlStatement s(_db, "SELECT table_id, link_id, caption, linked_table, field_id, kind, parent_field "
                         "FROM meta_links ORDER BY table_id, link_id, position");
        while (s.step()) {
            auto it = _tables.find(s.real(0));
            if (it == _tables.end())
                throw DataError("meta_links names table " + formatId(s.real(0)) + ", which meta_tables lacks");
            auto& links = it->second.links;
            const auto id = static_cast<int32_t>(s.integer(1));
            if (links.empty() || links.back().id != id)
                links.push_back(DataLink{id, s.text(2), s.real(3), {}});
            links.back().fields.push_back(DataLinkField{static_cast<int32_t>(s.integer(4)),
                                                        static_cast<int32_t>(s.integer(5)),
                                                        static_cast<int32_t>(s.integer(6))});
        }
    }
}

void DataStore::loadRetrievals()
{
    {
        SqlStatement s(_db, "SELECT node_id, table_id, caption, condition FROM meta_searches");
        while (s.step())
            _retrievals[s.real(0)] = DataRetrieval{s.real(0), 19, s.real(1), s.text(2), s.text(3), {}, {}};
    }
    {
        SqlStatement s(_db, "SELECT node_id, node_type, table_id, caption, statement FROM meta_queries");
        while (s.step()) {
            const auto type = static_cast<int32_t>(s.integer(1));
            if (type != 48 && type != 49)
                throw DataError("query " + formatId(s.real(0)) + ": node type " + std::to_string(type) +
                                " is neither a query (49) nor a calculated table (48)");
            _retrievals[s.real(0)] = DataRetrieval{s.real(0), type, s.real(2), s.text(3), s.text(4), {}, {}};
        }
    }
    SqlStatement s(_db, "SELECT node_id, position, name, caption, data_type FROM meta_parameters "
                     "ORDER BY node_id, position");
    while (s.step()) {
        auto it = _retrievals.find(s.real(0));
        if (it == _retrievals.end())
            throw DataError("meta_parameters names node " + formatId(s.real(0)) + ", no search or query");
        auto& params = it->second.parameters;
        const auto position = static_cast<int32_t>(s.integer(1));
        if (position != static_cast<int32_t>(params.size()) + 1)
            throw DataError("node " + formatId(s.real(0)) + ": parameter positions must run from 1 without gaps");
        params.push_back(DataParameter{position, s.text(2), s.text(3), static_cast<int32_t>(s.integer(4))});
    }
}

// Every statement is tried once at start, so that a broken fixture stops the
// start instead of failing a request later; a query's columns are named
// after fields of its main table, which give their ids and types.
void DataStore::checkRetrievals()
{
    for (auto& [id, r] : _retrievals) {
        const std::string where = "node " + formatId(id) + " (" + r.caption + ")";
        const auto table = _tables.find(r.tableId);
        if (table == _tables.end())
            throw DataError(where + ": unknown table " + formatId(r.tableId));
        const std::string sql = r.nodeType == 19
            ? "SELECT t.id FROM " + quoteIdentifier(table->second.sqlName) + " AS t WHERE (" + r.sql + ")"
            : "SELECT * FROM (" + r.sql + ")";
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(_db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
            const std::string message = sqlite3_errmsg(_db);
            throw DataError(where + ": " + message);
        }
        const int params = sqlite3_bind_parameter_count(stmt);
        std::vector<std::string> columns;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i)
            columns.push_back(sqlite3_column_name(stmt, i));
        sqlite3_finalize(stmt);
        if (params != static_cast<int>(r.parameters.size()))
            throw DataError(where + ": the statement takes " + std::to_string(params) + " parameters, " +
                            std::to_string(r.parameters.size()) + " are described");
        if (r.nodeType == 19)
            continue;
        if (columns.empty() || columns[0] != "id")
            throw DataError(where + ": the first column must be the record id, named id");
        for (size_t i = 1; i < columns.size(); ++i) {
            const DataField* f = nullptr;
            for (const DataField& candidate : table->second.fields)
                if (candidate.column == columns[i])
                    f = &candidate;
            if (!f)
                throw DataError(where + ": column " + columns[i] + " is no field of table " + formatId(r.tableId));
            r.fieldIds.push_back(f->id);
        }
    }
}

// The metadata must describe the schema as it is: a column the metadata
// names but the table lacks, or keeps in another type, would only show up
// later as a failed request far from its cause.
void DataStore::checkSchema() const
{
    for (const auto& [id, t] : _tables) {
        const std::string where = "table " + formatId(id) + " (" + t.sqlName + ")";
        if (!_databases.count(t.databaseId))
            throw DataError(where + ": unknown database " + formatId(t.databaseId));
        if (t.keyKind != 0)
            throw DataError(where + ": only tables keyed by the record id are served");
        std::map<std::string, ColumnInfo> columns;
        SqlStatement info(_db, "SELECT name, type, \"notnull\", pk FROM pragma_table_info(?1)");
        info.bindText(1, t.sqlName);
        while (info.step())
            columns[info.text(0)] = ColumnInfo{info.text(1), info.integer(2) != 0, info.integer(3) != 0};
        if (columns.empty())
            throw DataError(where + ": no such table in the schema");
        const auto key = columns.find("id");
        if (key == columns.end() || !key->second.primaryKey || key->second.type != "INTEGER")
            throw DataError(where + ": the record id needs a column id INTEGER PRIMARY KEY");
        std::set<int32_t> ids;
        for (size_t i = 0; i < t.fields.size(); ++i) {
            const DataField& f = t.fields[i];
            const std::string fieldWhere = where + ", field " + std::to_string(f.id) + " (" + f.column + ")";
            if (f.position != static_cast<int32_t>(i))
                throw DataError(fieldWhere + ": positions must run from 0 without gaps");
            if (f.id <= 0 || !ids.insert(f.id).second)
                throw DataError(fieldWhere + ": field ids must be positive and unique");
            const char* sqlType = sqlTypeOf(f.dataType);
            if (!sqlType)
                throw DataError(fieldWhere + ": data type " + std::to_string(f.dataType) + " is not served");
            const auto c = columns.find(f.column);
            if (c == columns.end() || f.column == "id")
                throw DataError(fieldWhere + ": no such column");
            if (c->second.type != sqlType)
                throw DataError(fieldWhere + ": the column is " + c->second.type + ", the data type needs " +
                                sqlType);
            if (c->second.notNull != f.required)
                throw DataError(fieldWhere + ": required must match the column's NOT NULL");
            if (f.dataType == kTypeDirectory) {
                const auto target = _tables.find(f.directory);
                if (target == _tables.end())
                    throw DataError(fieldWhere + ": refers to unknown table " + formatId(f.directory));
                if (f.directoryField != 0 && !target->second.findField(f.directoryField))
                    throw DataError(fieldWhere + ": refers to unknown field " + std::to_string(f.directoryField));
            }
        }
        if (t.parentField) {
            const DataField* parent = t.findField(*t.parentField);
            if (!parent || parent->dataType != kTypeDirectory || parent->directory != t.id)
                throw DataError(where + ": the parent field must refer to the table itself");
        }
        for (const auto& link : t.links) {
            const std::string linkWhere = where + ", link " + std::to_string(link.id);
            const auto parent = _tables.find(link.linkedTable);
            if (parent == _tables.end())
                throw DataError(linkWhere + ": refers to unknown table " + formatId(link.linkedTable));
            for (const DataLinkField& lf : link.fields) {
                if (!t.findField(lf.fieldId))
                    throw DataError(linkWhere + ": unknown field " + std::to_string(lf.fieldId));
                if (lf.kind == 0 ? !parent->second.findField(lf.parentFieldId) : lf.kind != 1)
                    throw DataError(linkWhere + ": field " + std::to_string(lf.fieldId) +
                                    " needs kind 1, or kind 0 with a field of the parent table");
            }
        }
        for (const auto& u : t.uniques)
            for (int32_t fieldId : u.fieldIds)
                if (!t.findField(fieldId))
                    throw DataError(where + ": unique constraint " + std::to_string(u.id) + " names unknown field " +
                                    std::to_string(fieldId));
    }
}

const DataTable* DataStore::findTable(double id) const
{
    const auto it = _tables.find(id);
    return it == _tables.end() ? nullptr : &it->second;
}

const DataRetrieval* DataStore::findRetrieval(double id) const
{
    const auto it = _retrievals.find(id);
    return it == _retrievals.end() ? nullptr : &it->second;
}

const DataDatabase* DataStore::findDatabase(double id) const
{
    const auto it = _databases.find(id);
    return it == _databases.end() ? nullptr : &it->second;
}

std::string DataStore::tableMetadata(const DataTable& t) const
{
    TagWriter w;
    w.putWireText(23, t.caption);
    // Tag 20 announces a typed value: the database id follows as item 151.
    w.putEmpty(20);
    w.putF64(151, t.databaseId);
    w.putI32(27, t.keyKind);
    for (const DataField& f : t.fields) {
        w.putI32(10, f.id);
        w.putWireText(11, f.column);
        w.putWireText(19, f.name);
        w.putWireText(13, f.caption);
        w.putI32(12, f.dataType);
        if (f.size > 0)
            w.putI32(14, f.size);
        if (f.formatId != 0)
            w.putI32(21, f.formatId);
        if (f.dataType == kTypeDirectory) {
            w.putEmpty(16);
            w.putF64(151, f.directory);
            w.putI32(17, f.directoryField);
        }
        if (f.textBlob)
            w.putI32(39, 1);
        if (f.defaultText)
            w.putWireText(83, *f.defaultText);
        else if (f.defaultNumber)
            w.putF64(82, *f.defaultNumber);
        // A generator is staged for the field started last.
        if (f.generator != 0)
            w.putI32(58, f.generator);
    }
    if (!t.uniques.empty()) {
        TagWriter u;
        for (const auto& c : t.uniques) {
            u.putI32(1, c.id);
            u.putWireText(2, c.name);
            for (int32_t fieldId : c.fieldIds)
                u.putI32(3, fieldId);
        }
        w.putEmpty(52);
        w.putNested(202, u);
    }
    if (!t.links.empty()) {
        // Each link: its id, caption, the parent table as a typed item 151,
        // then per child field where its value comes from.
        TagWriter l;
        for (const DataLink& link : t.links) {
            l.putI32(1, link.id);
            l.putWireText(4, link.caption);
            l.putEmpty(3);
            l.putF64(151, link.linkedTable);
            for (const DataLinkField& f : link.fields) {
                l.putI32(10, f.fieldId);
                if (f.kind == 0)
                    l.putI32(11, f.parentFieldId);
                else
                    l.putEmpty(12);
            }
        }
        w.putEmpty(45);
        w.putNested(202, l);
    }
    return w.take();
}

std::string DataStore::retrievalContent(const DataRetrieval& r) const
{
    TagWriter w;
    // The main table as a typed item 151: tag 6 for a calculated table.
    w.putEmpty(r.nodeType == 48 ? 6 : 1);
    w.putF64(151, r.tableId);
    if (r.nodeType == 49) {
        w.putI32(15, 0);
        w.putI32(25, 0);
    }
    if (!r.parameters.empty()) {
        // Descriptions as one flat stream after an empty tag 150; the texts
        // are UTF-8 as they are.
        TagWriter p;
        p.putEmpty(150);
        for (const DataParameter& d : r.parameters) {
            std::string head;
            appendU32(head, static_cast<uint32_t>(d.id));
            appendU32(head, static_cast<uint32_t>(d.dataType));
            p.put(1, head);
            p.put(16, d.name);
            p.put(2, d.caption);
            p.putEmpty(7);
        }
        w.putEmpty(153);
        w.putNested(202, p);
    }
    return w.take();
}

} // namespace testserver
