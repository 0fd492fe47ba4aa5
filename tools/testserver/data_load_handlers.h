// The load-data requests: rows of a table, a search, a parametrized table
// (31, 506 on a table), a query (506) or a calculated table (504), and the
// SQL text the server runs for them (562).
#pragma once

#include "testserver/request_handlers.h"

#include <cstdint>
#include <string_view>

namespace testserver {

class DataStore;
class Fixtures;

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

} // namespace testserver
