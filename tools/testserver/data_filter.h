// The server side of a data filter (request tag 46): the stored filter
// expression the client writes, read as far as the client writes it and
// turned into an SQL condition whose values are all bound. Anything the
// server cannot read as a filter is refused, naming the element.
#pragma once

#include "testserver/data_store.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace testserver {

// A value bound to a statement: NULL, an integer, a number, a text (UTF-8)
// or bytes.
struct SqlBytes {
    std::string bytes;
    bool operator==(const SqlBytes& o) const { return bytes == o.bytes; }
};
using SqlValue = std::variant<std::monostate, int64_t, double, std::string, SqlBytes>;

// SQL text made only of names from the metadata and numbered parameters,
// with the values those parameters take.
struct SqlBuilder {
    std::string sql;
    std::vector<SqlValue> values;
    // Parameters are numbered from first + 1, after the fixture statement's own.
    int first = 0;

    void bind(SqlValue value);
};

// The columns a filter or a sort may name: the record id (field -1) and the
// given fields.
struct FieldSet {
    std::vector<const DataField*> fields;
    const DataField* find(int32_t id) const;
};

// Appends the condition of the filter stream to `out`. Throws ProtocolError
// with the detail of a refusal.
void compileDataFilter(std::string_view stream, const FieldSet& fields, const std::string& rowAlias,
                       SqlBuilder& out);

// Start and end of the calendar period (1 day, 2 month, 3 quarter, 4 year)
// that holds a date (days since 1899-12-30), as dates of the same kind.
void datePeriod(double date, int32_t range, double& start, double& end);

} // namespace testserver
