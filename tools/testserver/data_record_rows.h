// Rows of the record requests as the client's row reader takes them: the
// layout (item 27, one 8-byte entry per field: id and data type) and per
// record a row buffer (a null bit map and the present values), read from
// SQLite with statements whose text comes from the metadata only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace testserver {

struct DataField;
struct DataTable;

// One prepared statement; throws DataError when SQLite refuses it.
class SqlStatement {
public:
    SqlStatement(sqlite3* db, const std::string& sql);
    ~SqlStatement();
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;

    // True for a row; false when done. A failed step throws DataError,
    // except a constraint failure, which throws SqlConstraintError.
    bool step();
    void reset();
    void bindNull(int at);
    void bindInt(int at, int64_t v);
    void bindDouble(int at, double v);
    void bindText(int at, std::string_view v);
    void bindBlob(int at, std::string_view v);
    sqlite3_stmt* get() const { return _stmt; }

private:
    sqlite3* _db;
    sqlite3_stmt* _stmt = nullptr;
};

// The layout item's payload for these fields.
std::string rowLayout(const std::vector<const DataField*>& fields);

// "SELECT id, <columns> FROM <table>": the record id, then the fields.
std::string selectRecords(const DataTable& table, const std::vector<const DataField*>& fields);

// The row buffer of the statement's current row, the fields' values from
// column `first` on.
std::string rowBuffer(sqlite3_stmt* stmt, int first, const std::vector<const DataField*>& fields);

// The blob kind a record row carries a field of this type in: 2 the data,
// 3 only the size (a blob file: its data comes by request 33), 4 an 8-byte
// length and the data (a text blob).
uint32_t recordBlobKind(const DataField& field);

// Row values, appended to `out`. A text goes in Windows-1251 where it can,
// else marked UTF-8 followed by one zero byte per code point and one for
// the NUL (the bytes the client's reader steps over after such a text).
void appendRowText(std::string& out, std::string_view utf8);
// UTF-16 code units and a zero unit.
void appendRowUtf16(std::string& out, std::string_view utf8);
void appendRowBlob(std::string& out, uint32_t kind, std::string_view bytes);

// UTF-16LE code units as UTF-8 (an unpaired surrogate becomes U+FFFD),
// up to the first zero unit.
std::string utf16ToUtf8(std::string_view units);

// The table's fields in position order.
std::vector<const DataField*> allFields(const DataTable& table);

} // namespace testserver
