// The data service: the requests that read and write the demo application's
// tables (data_store.h).
#pragma once

#include "testserver/request_handlers.h"

#include <string_view>

namespace testserver {

class DataStore;
class Fixtures;
struct FixtureUser;

enum DataRequestCode : uint32_t {
    kGetDatabaseCaps = 21,
};

// Whether the data service answers this request code.
bool isDataRequest(uint32_t code);

// data null: the fixtures have no data; every data request fails as a real
// server without the database would.
// rowsPerChunk: the rows-per-chunk scenario's N, 0 when not set; user: who
// logged in on the connection, null before a login.
RequestOutcome answerDataRequest(DataStore* data, const Fixtures& fixtures, uint32_t rowsPerChunk,
                                 const RequestHeader& header, std::string_view body,
                                 const FixtureUser* user = nullptr);

} // namespace testserver
