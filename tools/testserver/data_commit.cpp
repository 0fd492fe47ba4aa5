#include "testserver/data_commit.h"

#include "testserver/data_record_bodies.h"
#include "testserver/data_record_rows.h"
#include "testserver/data_store.h"
#include "testserver/data_upload.h"
#include "testserver/fixtures.h"
#include "testserver/tag_codec.h"

#include <sqlite3.h>

#include <chrono>
#include <memory>
#include <cmath>
#include <optional>
#include <set>
#include <variant>

namespace testserver {

const char* const kNoRights = "Недостаточно прав";
const char* const kRecordMissing = "Запись не найдена";

int64_t takeGeneratedNumber(DataStore& data, double tableId, int32_t fieldId)
{
    SqlStatement s(data.db(), "SELECT next_value FROM meta_generators WHERE table_id = ? AND field_id = ?");
    s.bindDouble(1, tableId);
    s.bindInt(2, fieldId);
    if (!s.step())
        throw DataError("meta_generators has no row for table " + formatNumber(tableId) + ", field "
                        + std::to_string(fieldId));
    const int64_t next = sqlite3_column_int64(s.get(), 0);
    SqlStatement u(data.db(), "UPDATE meta_generators SET next_value = ? WHERE table_id = ? AND field_id = ?");
    u.bindInt(1, next + 1);
    u.bindDouble(2, tableId);
    u.bindInt(3, fieldId);
    u.step();
    return next;
}

double todayDate()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::floor(std::chrono::duration<double>(now).count() / 86400.0) + 25569.0;
}

namespace {

// The last server version that knows neither item 55 nor item 56.
constexpr uint32_t kLastSingleDatabaseVersion = 0x050202C3;

const char* const kRecordExists = "Запись с таким идентификатором уже существует";
const char* const kIntegrity = "Нарушено ограничение целостности данных";

// A refusal: the commit is rolled back and the reply carries these texts.
struct Refusal {
    std::string text;
    std::string detail;
};

struct Blob {
    std::string bytes;
};
using Value = std::variant<std::monostate, int64_t, double, std::string, Blob>;

bool isNull(const Value& v)
{
    return std::holds_alternative<std::monostate>(v);
}

void bind(SqlStatement& s, int at, const Value& v)
{
    if (const auto* i = std::get_if<int64_t>(&v))
        s.bindInt(at, *i);
    else if (const auto* d = std::get_if<double>(&v))
        s.bindDouble(at, *d);
    else if (const auto* t = std::get_if<std::string>(&v))
        s.bindText(at, *t);
    else if (const auto* b = std::get_if<Blob>(&v))
        s.bindBlob(at, b->bytes);
    else
        s.bindNull(at);
}

Value columnValue(sqlite3_stmt* stmt, int col)
{
    switch (sqlite3_column_type(stmt, col)) {
    case SQLITE_INTEGER: return static_cast<int64_t>(sqlite3_column_int64(stmt, col));
    case SQLITE_FLOAT: return sqlite3_column_double(stmt, col);
    case SQLITE_TEXT:
        return std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, col)),
                           static_cast<size_t>(sqlite3_column_bytes(stmt, col)));
    case SQLITE_BLOB: {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt, col));
        return Blob{std::string(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(stmt, col)))};
    }
    default: return std::monostate{};
    }
}

std::string tableDetail(double table)
{
    return "[ид таблицы: " + formatNumber(table) + "]";
}

std::string recordDetail(double table, double record)
{
    return "[ид таблицы: " + formatNumber(table) + ", ид записи: " + formatNumber(record) + "]";
}

std::string fieldDetail(double table, int32_t field)
{
    return "[ид таблицы: " + formatNumber(table) + ", ид поля: " + std::to_string(field) + "]";
}

// A commit value in the form its field's column takes; a value item that
// does not suit the field's type is refused.
Value convert(const DataTable& table, const DataField& f, const CommitValue& v)
{
    const int32_t type = f.dataType;
    auto suits = [&]() {
        switch (v.tag) {
        case 10: return true;
        case 11: return type == kTypeInteger || type == kTypeBoolean;
        case 34: return type == kTypeBoolean;
        case 12: return type == kTypeFloat || type == kTypeSpan || type == kTypeDirectory || type == kTypeNode;
        case 14: return type == kTypeDate;
        case 13: return type == kTypeString || type == kTypeBigNumber;
        case 24: return type == kTypeUnicodeString;
        case 15: return type == kTypeBlob || type == kTypeBlobFile || type == kTypeGeometry;
        default: return false;
        }
    };
    if (!suits())
        throw Refusal{kBadParameters, "поле " + std::to_string(f.id) + " таблицы " + formatNumber(table.id)
                                      + ": элемент " + std::to_string(v.tag) + " не подходит к типу "
                                      + std::to_string(type)};
    switch (v.tag) {
    case 11: return static_cast<int64_t>(static_cast<int32_t>(readU32(v.payload.data())));
    case 34: return static_cast<int64_t>(static_cast<unsigned char>(v.payload[0]));
    case 12: case 14: return readF64(v.payload.data());
    case 13: return decodeWireText(v.payload);
    case 24: return utf16ToUtf8(v.payload);
    case 15: return Blob{v.payload};
    default: return std::monostate{};
    }
}

// One reply value of a modification.
struct ServerValue {
    int32_t fieldId = 0;
    Value value;
};

class CommitRun {
public:
    CommitRun(DataStore& data, const CommitBody& body) : _data(data), _body(body) {}

    void run(double headerDatabase)
    {
        for (const CommitItem& item : _body.items) {
            const double database = item.databaseId.value_or(headerDatabase);
            if (!_data.findDatabase(database))
                throw Refusal{kNodeNotFound, "[ид базы: " + formatNumber(database) + "]"};
            for (const CommitModification& m : item.modifications)
                apply(database, m);
        }
        updateTotals();
        // No statement may stay in progress over the COMMIT.
        for (auto& [sql, statement] : _statements)
            statement->reset();
    }

    std::string reply() const
    {
        TagWriter w;
        for (const auto& [id, values] : _serverValues) {
            w.putI32(38, id);
            for (const ServerValue& v : values) {
                w.putI32(39, v.fieldId);
                if (const auto* t = std::get_if<std::string>(&v.value)) {
                    std::string ansi;
                    w.put(41, utf8ToCp1251(*t, ansi) ? ansi : encodeWireText(*t));
                } else if (const auto* i = std::get_if<int64_t>(&v.value)) {
                    w.putF64(40, static_cast<double>(*i));
                } else if (const auto* d = std::get_if<double>(&v.value)) {
                    w.putF64(40, *d);
                }
            }
        }
        return w.take();
    }

    const TableChanges& changes() const { return _changes; }
    size_t count(CommitKind k) const { return _counts[static_cast<int>(k)]; }

private:
    // One prepared statement per text for the whole commit: a commit of many
    // modifications of one table prepares each statement once.
    SqlStatement& statement(const std::string& sql)
    {
        std::unique_ptr<SqlStatement>& slot = _statements[sql];
        if (!slot)
            slot = std::make_unique<SqlStatement>(_data.db(), sql);
        else
            slot->reset();
        return *slot;
    }

    void apply(double database, const CommitModification& m)
    {
        if (m.kind == CommitKind::None)
            return;  // the direct writer's append without values
        const DataTable* table = _data.findTable(m.tableId);
        if (!table)
            throw Refusal{kNodeNotFound, tableDetail(m.tableId)};
        if (table->databaseId != database)
            throw Refusal{kBadParameters, "таблица " + formatNumber(table->id) + " не из базы " + formatNumber(database)};
        if (m.recordId <= 0 || m.recordId != std::floor(m.recordId) || m.recordId > 9.0e15)
            throw Refusal{kBadParameters, "ид записи " + formatNumber(m.recordId) + " не целое положительное число"};
        const int64_t id = static_cast<int64_t>(m.recordId);
        ++_counts[static_cast<int>(m.kind)];

        std::map<int32_t, Value> values;  // by field id; a field set twice keeps the last value
        for (const CommitValue& v : m.values) {
            const DataField* f = table->findField(v.fieldId);
            if (!f)
                throw Refusal{kBadParameters, "неизвестное поле " + std::to_string(v.fieldId) + " таблицы "
                                                  + formatNumber(table->id)};
            if (v.tag == 0)
                continue;  // a blob the client did not hold: left as it is
            if (v.tag == 35 && f->dataType == kTypeBlobFile) {
                // A file uploaded before the commit, named by its SHA-1.
                std::optional<std::string> file = uploadedFile(_data, v.payload);
                if (!file)
                    throw Refusal{kBadParameters, "поле " + std::to_string(f->id)
                                                      + ": файл с такой контрольной суммой не загружен"};
                values[f->id] = Blob{std::move(*file)};
                continue;
            }
            values[f->id] = convert(*table, *f, v);
        }

        const bool exists = recordExists(*table, id);
        if (m.kind == CommitKind::Append && exists)
            throw Refusal{kRecordExists, recordDetail(table->id, m.recordId)};
        if (m.kind != CommitKind::Append && !exists)
            throw Refusal{kRecordMissing, recordDetail(table->id, m.recordId)};

        noteOrderLines(*table, id);
        if (m.kind == CommitKind::Delete) {
            SqlStatement& s = statement("DELETE FROM " + quoteIdentifier(table->sqlName) + " WHERE id = ?");
            s.bindInt(1, id);
            write(s, *table, m.recordId);
            _changes[table->id].emplace_back(m.recordId, kRowDeleted);
            return;
        }
        if (m.kind == CommitKind::Append)
            fillServerValues(*table, m, values);
        checkRequired(*table, m.kind, values);
        checkUnique(*table, id, m.kind, values);
        if (m.kind == CommitKind::Append)
            insert(*table, id, values);
        else if (!values.empty())
            update(*table, id, values);
        noteOrderLines(*table, id);
        if (isOrders(*table)) {
            _touchedOrders.insert(id);
            if (m.id)
                _orderModification[id] = *m.id;
        }
        _changes[table->id].emplace_back(m.recordId, m.kind == CommitKind::Append ? kRowAppended : kRowModified);
    }

    bool recordExists(const DataTable& table, int64_t id)
    {
        SqlStatement& s = statement("SELECT 1 FROM " + quoteIdentifier(table.sqlName) + " WHERE id = ?");
        s.bindInt(1, id);
        return s.step();
    }

    // Fields the server owns on a new record: generated numbers, dates, the
    // defaults of fields the client left out.
    void fillServerValues(const DataTable& table, const CommitModification& m, std::map<int32_t, Value>& values)
    {
        for (const DataField& f : table.fields) {
            auto it = values.find(f.id);
            const bool given = it != values.end() && !isNull(it->second);
            Value set;
            if (f.generator == 1 && !given) {
                set = takeGeneratedNumber(_data, table.id, f.id);
            } else if (f.generator == 3 && !given) {
                set = todayDate();
            } else if (it == values.end() && f.defaultNumber) {
                set = *f.defaultNumber;
            } else if (it == values.end() && f.defaultText) {
                set = *f.defaultText;
            } else {
                continue;
            }
            values[f.id] = set;
            if (m.id)
                _serverValues[*m.id].push_back({f.id, set});
        }
    }

    void checkRequired(const DataTable& table, CommitKind kind, const std::map<int32_t, Value>& values)
    {
        for (const DataField& f : table.fields) {
            if (!f.required)
                continue;
            auto it = values.find(f.id);
            const bool missing = it == values.end() ? kind == CommitKind::Append : isNull(it->second);
            if (missing)
                throw Refusal{"Поле \"" + f.caption + "\" должно содержать значение", fieldDetail(table.id, f.id)};
        }
    }

    void checkUnique(const DataTable& table, int64_t id, CommitKind kind, const std::map<int32_t, Value>& values)
    {
        for (const DataUnique& u : table.uniques) {
            bool touched = false;
            for (int32_t fid : u.fieldIds)
                touched = touched || values.count(fid);
            if (!touched)
                continue;
            std::string sql = "SELECT id FROM " + quoteIdentifier(table.sqlName) + " WHERE id <> ?";
            std::vector<Value> key;
            bool hasNull = false;
            for (int32_t fid : u.fieldIds) {
                const DataField* f = table.findField(fid);
                if (!f)
                    throw DataError("constraint " + u.name + " names a missing field");
                auto it = values.find(fid);
                Value v = it != values.end() ? it->second
                                             : kind == CommitKind::Append ? Value{} : current(table, *f, id);
                hasNull = hasNull || isNull(v);
                key.push_back(v);
                sql += " AND " + quoteIdentifier(f->column) + " = ?";
            }
            if (hasNull)
                continue;  // nulls never collide
            SqlStatement& s = statement(sql + " LIMIT 1");
            s.bindInt(1, id);
            for (size_t k = 0; k < key.size(); ++k)
                bind(s, static_cast<int>(k) + 2, key[k]);
            if (s.step())
                throw Refusal{"Нарушено ограничение уникальности \"" + u.name + "\"",
                              recordDetail(table.id, static_cast<double>(id)) + " совпадает с записью "
                                  + std::to_string(sqlite3_column_int64(s.get(), 0))};
        }
    }

    Value current(const DataTable& table, const DataField& f, int64_t id)
    {
        SqlStatement& s = statement("SELECT " + quoteIdentifier(f.column) + " FROM " + quoteIdentifier(table.sqlName)
                                       + " WHERE id = ?");
        s.bindInt(1, id);
        return s.step() ? columnValue(s.get(), 0) : Value{};
    }

    void insert(const DataTable& table, int64_t id, const std::map<int32_t, Value>& values)
    {
        std::string columns = "id", marks = "?";
        std::vector<const Value*> bound;
        for (const DataField& f : table.fields) {
            auto it = values.find(f.id);
            if (it == values.end())
                continue;
            columns += ", " + quoteIdentifier(f.column);
            marks += ", ?";
            bound.push_back(&it->second);
        }
        SqlStatement& s = statement("INSERT INTO " + quoteIdentifier(table.sqlName) + "(" + columns + ") VALUES("
                                       + marks + ")");
        s.bindInt(1, id);
        for (size_t k = 0; k < bound.size(); ++k)
            bind(s, static_cast<int>(k) + 2, *bound[k]);
        write(s, table, static_cast<double>(id));
    }

    void update(const DataTable& table, int64_t id, const std::map<int32_t, Value>& values)
    {
        std::string sets;
        std::vector<const Value*> bound;
        for (const DataField& f : table.fields) {
            auto it = values.find(f.id);
            if (it == values.end())
                continue;
            sets += (sets.empty() ? "" : ", ") + quoteIdentifier(f.column) + " = ?";
            bound.push_back(&it->second);
        }
        SqlStatement& s = statement("UPDATE " + quoteIdentifier(table.sqlName) + " SET " + sets + " WHERE id = ?");
        for (size_t k = 0; k < bound.size(); ++k)
            bind(s, static_cast<int>(k) + 1, *bound[k]);
        s.bindInt(static_cast<int>(bound.size()) + 1, id);
        write(s, table, static_cast<double>(id));
    }

    // A write the schema refuses (a foreign key checked at once, a NOT NULL
    // the metadata does not mark) is a refusal, not a server fault.
    void write(SqlStatement& s, const DataTable& table, double record)
    {
        const int rc = sqlite3_step(s.get());
        if (rc == SQLITE_DONE)
            return;
        if ((rc & 0xFF) == SQLITE_CONSTRAINT)
            throw Refusal{kIntegrity, recordDetail(table.id, record) + " " + sqlite3_errmsg(_data.db())};
        throw DataError(std::string("SQL error: ") + sqlite3_errmsg(_data.db()));
    }

    // The demo's one calculated field: an order's total is the sum of its
    // lines, kept by the server whenever the order or its lines change.
    const DataTable* tableNamed(const char* name) const
    {
        for (const auto& [id, t] : _data.tables())
            if (t.sqlName == name)
                return &t;
        return nullptr;
    }
    bool isOrders(const DataTable& t) const { return t.sqlName == "orders" && totalField(t); }
    static const DataField* totalField(const DataTable& t)
    {
        for (const DataField& f : t.fields)
            if (f.column == "total")
                return &f;
        return nullptr;
    }

    void noteOrderLines(const DataTable& table, int64_t id)
    {
        if (table.sqlName != "order_lines")
            return;
        SqlStatement& s = statement("SELECT order_id FROM order_lines WHERE id = ?");
        s.bindInt(1, id);
        if (s.step() && sqlite3_column_type(s.get(), 0) != SQLITE_NULL)
            _touchedOrders.insert(sqlite3_column_int64(s.get(), 0));
    }

    void updateTotals()
    {
        const DataTable* orders = tableNamed("orders");
        if (!orders || !isOrders(*orders) || _touchedOrders.empty())
            return;
        const DataField& total = *totalField(*orders);
        SqlStatement& u = statement("UPDATE orders SET total = (SELECT total(quantity * price) FROM order_lines "
                                   "WHERE order_id = ?1) WHERE id = ?1 RETURNING total");
        for (int64_t order : _touchedOrders) {
            u.reset();
            u.bindInt(1, order);
            if (!u.step())
                continue;  // deleted in this commit
            const double sum = sqlite3_column_double(u.get(), 0);
            while (u.step()) {
            }
            auto mod = _orderModification.find(order);
            if (mod != _orderModification.end()) {
                _serverValues[mod->second].push_back({total.id, sum});
            }
            auto& rows = _changes[orders->id];
            bool listed = false;
            for (const auto& r : rows)
                listed = listed || r.first == static_cast<double>(order);
            if (!listed)
                rows.emplace_back(static_cast<double>(order), kRowModified);
        }
    }

    DataStore& _data;
    const CommitBody& _body;
    std::map<int32_t, std::vector<ServerValue>> _serverValues;  // by modification id
    TableChanges _changes;
    std::set<int64_t> _touchedOrders;
    std::map<int64_t, int32_t> _orderModification;  // order id -> its modification id
    size_t _counts[4] = {};
    std::map<std::string, std::unique_ptr<SqlStatement>> _statements;
};

void exec(sqlite3* db, const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message ? message : "?";
        sqlite3_free(message);
        throw DataError("SQL error: " + text);
    }
}

// The checks of the body against the server's version and the header.
void checkShape(const CommitBody& body, const DataStore& data, const Fixtures& fixtures, const RequestHeader& header)
{
    const bool several = packVersion(fixtures.settings().version) > kLastSingleDatabaseVersion;
    for (const CommitItem& item : body.items) {
        if (item.databaseId && !several)
            throw Refusal{kBadParameters, "элемент 55: сервер этой версии принимает изменения одной базы"};
        if (!item.databaseId && several)
            throw Refusal{kBadParameters, "нет элемента 55"};
    }
    if (body.several && !several)
        throw Refusal{kBadParameters, "элемент 56: сервер этой версии принимает изменения одной базы"};
    if (body.several != (body.items.size() > 1))
        throw Refusal{kBadParameters, body.several ? "элемент 56 при одной базе" : "нет элемента 56"};
    if (!data.findDatabase(header.nodeId))
        throw Refusal{kNodeNotFound, "[ид базы: " + formatNumber(header.nodeId) + "]"};
}

} // namespace

std::string changeNotification(const TableChanges& changes)
{
    TagWriter w;
    for (const auto& [table, rows] : changes) {
        std::string head;
        appendF64(head, table);
        appendU32(head, static_cast<uint32_t>(rows.size()));
        w.put(1, head);
        std::string records;
        for (const auto& [id, kind] : rows) {
            appendF64(records, id);
            records.append(20, '\0');
            appendU32(records, static_cast<uint32_t>(kind));
        }
        w.put(2, records);
    }
    return w.take();
}

RequestOutcome answerCommit(DataStore& data, const Fixtures& fixtures, const FixtureUser* user,
                            const RequestHeader& header, std::string_view body)
{
    if (!user || !user->mayWriteData) {
        RequestOutcome out = failedOutcome(kNoRights, "[пользователь: " + (user ? user->login : std::string()) + "]");
        out.events.push_back("commit-refused no-rights");
        return out;
    }
    const CommitBody b = readCommitBody(body);
    try {
        checkShape(b, data, fixtures, header);
    } catch (const Refusal& r) {
        RequestOutcome out = failedOutcome(r.text, r.detail);
        out.events.push_back("commit-refused " + r.detail);
        return out;
    }
    return applyCommit(data, b, header.nodeId, "commit");
}

RequestOutcome applyCommit(DataStore& data, const CommitBody& b, double database, const std::string& event)
{
    sqlite3* db = data.db();
    exec(db, "BEGIN IMMEDIATE");
    CommitRun run(data, b);
    try {
        // Foreign keys are checked when the whole commit is in: a client
        // may send a detail row before its master.
        exec(db, "PRAGMA defer_foreign_keys = ON");
        run.run(database);
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
            const std::string message = sqlite3_errmsg(db);
            throw Refusal{kIntegrity, message};
        }
    } catch (const Refusal& r) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        RequestOutcome out = failedOutcome(r.text, r.detail);
        out.events.push_back(event + "-refused " + r.detail);
        return out;
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    RequestOutcome out = dataOutcome(run.reply());
    if (!run.changes().empty())
        out.othersNotified.push_back(changeNotification(run.changes()));
    out.events.push_back(event + " appended=" + std::to_string(run.count(CommitKind::Append))
                         + " modified=" + std::to_string(run.count(CommitKind::Modify))
                         + " deleted=" + std::to_string(run.count(CommitKind::Delete)));
    return out;
}

} // namespace testserver
