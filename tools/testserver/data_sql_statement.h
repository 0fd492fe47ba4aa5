// A form script's SQL statements over a search: the rows the search finds
// as a result of named columns (request 83 on the search node), and the
// update or delete of those rows (request 80 on node 0), which goes through
// the commit's checks in one transaction.
#pragma once

#include "testserver/request_handlers.h"

#include <cstdint>
#include <string_view>

namespace testserver {

class DataStore;
class Fixtures;
struct FixtureUser;

enum SqlStatementCode : uint32_t {
    kSqlStatementChange = 80,
    kSqlStatementSelect = 83,
};

RequestOutcome answerSqlStatement(DataStore& data, const Fixtures& fixtures, const FixtureUser* user,
                                  const RequestHeader& header, std::string_view body);

} // namespace testserver
