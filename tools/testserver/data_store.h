// The demo application's tables, kept in SQLite: made at start from the
// fixture folder's data.sql (readable SQL: the schema, the rows and the
// meta_* tables describing them) or opened from a kept data file. The meta
// tables are the only source of table and field names the server puts into
// SQL; nothing a request carries ever becomes SQL text.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace testserver {

// The data cannot be served: a broken fixture, a data file of another
// fixture version, metadata that disagrees with the schema.
class DataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One prepared statement; throws DataError when SQLite refuses it. Its text
// comes from this program or the fixture's meta tables, never from a request.
class SqlStatement {
public:
    SqlStatement(sqlite3* db, const std::string& sql);
    ~SqlStatement();
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;

    // True for a row; false when done. A failed step throws DataError.
    bool step();
    void reset();
    bool isNull(int col) const;
    int64_t integer(int col) const;
    double real(int col) const;
    std::string text(int col) const;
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

// Data type codes of table descriptions.
enum DataType : int32_t {
    kTypeInteger = 1, kTypeFloat = 2, kTypeString = 3, kTypeDate = 4, kTypeSpan = 5,
    kTypeDirectory = 6, kTypeBoolean = 7, kTypeBlob = 8, kTypeBlobFile = 9, kTypeNode = 10,
    kTypeBigNumber = 12, kTypeUnicodeString = 13, kTypeGeometry = 14,
};

struct DataField {
    int32_t id = 0;
    int32_t position = 0;
    std::string column;      // the SQL column
    std::string name;        // the script name
    std::string caption;
    int32_t dataType = 0;
    int32_t size = 0;
    int32_t formatId = 0;
    double directory = 0;    // the referenced table of a directory field
    int32_t directoryField = 0;
    int32_t generator = 0;
    bool required = false;
    bool textBlob = false;
    std::optional<std::string> defaultText;
    std::optional<double> defaultNumber;
};

struct DataUnique {
    int32_t id = 0;
    std::string name;
    std::vector<int32_t> fieldIds;
};

// A link of a child table to its parent: which child fields take the parent
// row's record id (kind 1) or a parent field's value (kind 0).
struct DataLinkField {
    int32_t fieldId = 0;
    int32_t kind = 1;
    int32_t parentFieldId = 0;
};

struct DataLink {
    int32_t id = 0;
    std::string caption;
    double linkedTable = 0;
    std::vector<DataLinkField> fields;
};

struct DataTable {
    double id = 0;
    double databaseId = 0;
    std::string sqlName;
    std::string caption;
    int32_t keyKind = 0;
    std::optional<int32_t> parentField;  // a tree table's parent row field
    std::vector<DataField> fields;       // in position order
    std::vector<DataUnique> uniques;
    std::vector<DataLink> links;

    const DataField* findField(int32_t id) const;
};

struct DataDatabase {
    double id = 0;
    std::string name;
    int32_t nullSort = 0;  // 0 default, 1 nulls first, 2 nulls last
};

struct DataParameter {
    int32_t id = 0;  // its position: the statement's ?N
    std::string name;
    std::string caption;
    int32_t dataType = 0;
};

// A search (node type 19: rows of its table under a condition of the
// fixture), a query (49) or a calculated table (48): a statement of the
// fixture whose first column is the record id and whose other columns are
// named after fields of its main table.
struct DataRetrieval {
    double id = 0;
    int32_t nodeType = 0;
    double tableId = 0;
    std::string caption;
    std::string sql;  // the search's condition, the query's statement
    std::vector<DataParameter> parameters;
    std::vector<int32_t> fieldIds;  // a query's columns after the id
};

class DataStore {
public:
    // The fixture's file in a fixture folder.
    static constexpr const char* kFixtureFile = "data.sql";

    // path empty: a private copy in memory, gone with the store. Otherwise
    // the file at path, made from sqlText when it is missing or reset is
    // set, else opened as it is (and refused when its fixture version is
    // not sqlText's). Throws DataError.
    DataStore(const std::string& sqlText, const std::string& path, bool reset);
    ~DataStore();
    DataStore(const DataStore&) = delete;
    DataStore& operator=(const DataStore&) = delete;

    sqlite3* db() const { return _db; }
    const DataTable* findTable(double id) const;
    const DataDatabase* findDatabase(double id) const;
    const std::map<double, DataTable>& tables() const { return _tables; }
    const std::map<double, DataDatabase>& databases() const { return _databases; }
    const DataRetrieval* findRetrieval(double id) const;
    const std::map<double, DataRetrieval>& retrievals() const { return _retrievals; }

    // The table's description as the client reads it: the table metadata
    // tagged stream served as the table node's content.
    std::string tableMetadata(const DataTable& table) const;
    // A search's, query's or calculated table's content: its main table and
    // its parameter descriptions.
    std::string retrievalContent(const DataRetrieval& retrieval) const;

private:
    void create(const std::string& sqlText, const std::string& path);
    void loadMeta();
    void loadRetrievals();
    void checkSchema() const;
    void checkRetrievals();

    sqlite3* _db = nullptr;
    std::map<double, DataTable> _tables;
    std::map<double, DataDatabase> _databases;
    std::map<double, DataRetrieval> _retrievals;
};

// The number of "PRAGMA user_version = N;" in a fixture's SQL text; 0 when it
// names none.
int32_t fixtureVersion(std::string_view sqlText);

// An SQL identifier in double quotes, for the names the meta tables give.
std::string quoteIdentifier(std::string_view name);

} // namespace testserver
