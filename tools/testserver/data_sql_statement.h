// A form script's SQL statements over a search: the rows the search finds
// as a result of named columns (request 83 on the search node), and the
// update or delete of those rows (request 80 on node 0), which goes through
// the commit's checks in one transaction.
#pragma once

#include "testserver/data_load_body.h"
#include "testserver/request_handlers.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testserver {

class DataStore;
class Fixtures;
struct FixtureUser;

enum SqlStatementCode : uint32_t {
    kSqlStatementChange = 80,
    kSqlStatementSelect = 83,
};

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

RequestOutcome answerSqlStatement(DataStore& data, const Fixtures& fixtures, const FixtureUser* user,
                                  const RequestHeader& header, std::string_view body);

} // namespace testserver
