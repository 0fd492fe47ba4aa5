// The record requests of the data service: records by id, directory
// chains, blobs, generated values, delete checks, and the commit
// (data_commit.h). Answered from the SQLite tables of data_store.h.
#pragma once

#include "testserver/request_handlers.h"

#include <string_view>

namespace testserver {

class DataStore;
class Fixtures;
struct FixtureUser;

enum DataRecordCode : uint32_t {
    kGetRecordContent = 30,
    kCommitRecords = 32,
    kGetBlobData = 33,
    kCheckDeleteRow = 35,
    kGenerateFieldValue = 96,
    kBlobFileSize = 525,
    kGetDirectoryRecordContents = 553,
    kGetIdTemplate = 118,
    kGetActualConstantsForUser = 14,
};

// The largest counter a client adds to an id template: a template T gives
// the record ids T + 2 to T + kIdTemplateMaxCounter.
constexpr int32_t kIdTemplateMaxCounter = 999;

// A new id template: item 1 the template, item 2 the largest counter (the
// reply of request 118 and the payload of the login's item 87). Templates
// lie above every record id of the tables and above every template handed
// out before in this run, 1000 apart.
std::string takeIdTemplate(DataStore& data);

bool isDataRecordRequest(uint32_t code);

// user: who logged in on the connection (null before a login).
RequestOutcome answerDataRecordRequest(DataStore& data, const Fixtures& fixtures, const FixtureUser* user,
                                       const RequestHeader& header, std::string_view body);

} // namespace testserver
