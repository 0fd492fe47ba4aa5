// The bodies of a form script's SQL statements (requests 83 and 80), read
// as the client writes them: tags in its order, each of its fixed size.
// The readers know nothing of the tables; the handlers check the ids.
#pragma once

#include "testserver/data_load_body.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testserver {

// The statement filter: the search's table (item 5), the search node's
// content as the client got it (14) and its parameters (15).
struct StatementFilter {
    std::optional<double> tableId;
    std::optional<std::string> content;
    std::vector<RequestParameter> parameters;
};

// One value of an update: the field by id (item 1) or by name (2), and the
// value's item (3 null, 4 integer, 5 number, 6 text, 7 date) with its
// payload as it came.
struct StatementUpdate {
    std::optional<int32_t> fieldId;
    std::string name;
    uint8_t tag = 0;
    std::string payload;
};

struct StatementChangeBody {
    uint32_t action = 0;  // 1 delete, 2 update
    StatementFilter filter;
    // The last item 5: each one repeats the entries before it.
    std::vector<StatementUpdate> updates;
    double datamodelId = 0;  // item 6
};

// Throw ProtocolError naming the item that breaks the format.
StatementFilter readStatementFilter(std::string_view stream);
StatementChangeBody readStatementChangeBody(std::string_view body);

} // namespace testserver
