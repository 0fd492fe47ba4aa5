#include "testserver/data_handlers.h"

#include "testserver/data_load_handlers.h"
#include "testserver/data_record_handlers.h"
#include "testserver/data_sql_statement.h"
#include "testserver/data_store.h"
#include "testserver/tag_codec.h"

namespace testserver {

namespace {

// Request 21 on a database: how it sorts nulls, item 3.
RequestOutcome databaseCaps(const DataStore& data, const RequestHeader& header, std::string_view body)
{
    if (!body.empty())
        return failedOutcome(kBadParameters, "запрос без параметров");
    const DataDatabase* db = data.findDatabase(header.nodeId);
    if (!db)
        return failedOutcome(kNodeNotFound);
    TagWriter w;
    w.putI32(3, db->nullSort);
    RequestOutcome out = dataOutcome(w.take());
    out.events.push_back("database-caps node=" + std::to_string(static_cast<long long>(header.nodeId)));
    return out;
}

} // namespace

bool isDataRequest(uint32_t code)
{
    return code == kGetDatabaseCaps || code == kGetTableRecordsRef || code == kExecuteQueryNode ||
           code == kGetServerSideTableData || code == kGetSqlRepresentation || code == kSqlStatementSelect ||
           code == kSqlStatementChange || isDataRecordRequest(code);
}

RequestOutcome answerDataRequest(DataStore* data, const Fixtures& fixtures, uint32_t rowsPerChunk,
                                 const RequestHeader& header, std::string_view body, const FixtureUser* user)
{
    if (!data)
        return failedOutcome(kNodeNotFound);
    try {
        switch (header.code) {
        case kGetDatabaseCaps:
            return databaseCaps(*data, header, body);
        case kGetTableRecordsRef: case kExecuteQueryNode: case kGetServerSideTableData: case kGetSqlRepresentation:
            return answerLoadRequest(*data, fixtures, rowsPerChunk, header, body);
        case kSqlStatementSelect: case kSqlStatementChange:
            return answerSqlStatement(*data, fixtures, user, header, body);
        default:
            if (isDataRecordRequest(header.code))
                return answerDataRecordRequest(*data, fixtures, user, header, body);
            return failedOutcome(kUnknownRequest);
        }
    } catch (const ProtocolError& e) {
        return failedOutcome(kBadParameters, e.what());
    } catch (const DataError& e) {
        return failedOutcome(kRequestFailed, e.what());
    }
}

} // namespace testserver
