// The load-data requests: rows of a table, a search, a parametrized table
// (31, 506 on a table), a query (506) or a calculated table (504), and the
// SQL text the server runs for them (562).
#pragma once

#include "testserver/data_load_body.h"
#include "testserver/request_handlers.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace testserver {

class DataStore;
class Fixtures;
class SqlStatement;
struct DataField;
struct DataRetrieval;

enum DataLoadCode : uint32_t {
    kGetTableRecordsRef = 31,
    kGetServerSideTableData = 504,
    kExecuteQueryNode = 506,
    kGetSqlRepresentation = 562,
};

// rowsPerChunk 0: the reply is one stream; otherwise the field list goes
// alone, then every rowsPerChunk rows make a stream of their own.
RequestOutcome answerLoadRequest(const DataStore& data, const Fixtures& fixtures, uint32_t rowsPerChunk,
                                 const RequestHeader& header, std::string_view body);

// The rows a search finds with these parameters: the statement (the record
// id, then every field of the search's table, by id), its values and the
// fields. Throws ProtocolError naming a parameter the search does not take.
struct SearchRows {
    SqlBuilder sql;
    std::vector<const DataField*> fields;
};
SearchRows planSearchRows(const DataStore& data, const Fixtures& fixtures, const DataRetrieval& search,
                          const std::vector<RequestParameter>& parameters);

// The builder's values bound to ?1 and on.
void bindAll(SqlStatement& stmt, const std::vector<SqlValue>& values);

} // namespace testserver
