// The commit (request 32): the changes of a data model, or of the direct
// table writer, applied to the demo tables in one SQLite transaction. The
// server fills what it owns (generated numbers, dates, defaults, the
// orders' totals) and answers those values by modification id; a refused
// commit changes nothing. The other connections hear of the rows changed.
#pragma once

#include "testserver/request_handlers.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testserver {

class DataStore;
class Fixtures;
struct FixtureUser;

extern const char* const kNoRights;
extern const char* const kRecordMissing;

// The next number of a generated field (generator 1), taken from
// meta_generators; throws DataError when the fixture has none for it.
int64_t takeGeneratedNumber(DataStore& data, double tableId, int32_t fieldId);
// Today as the tables keep dates (generator 3): days since 30 December
// 1899, UTC.
double todayDate();

// Row change kinds of a change notification.
enum RowChange : int32_t { kRowModified = 0, kRowAppended = 1, kRowDeleted = 2 };

// Changed rows by table: record id and change kind, in the order changed.
using TableChanges = std::map<double, std::vector<std::pair<double, int32_t>>>;

// The payload of item 58: per table item 1 (table id, count) and item 2
// (32 bytes per row: the id, 20 zero bytes, the change kind).
std::string changeNotification(const TableChanges& changes);

struct CommitBody;

// The modifications of a commit in one SQLite transaction, their database
// `database` unless an item names its own: the outcome carries the values
// the server set (the commit's reply) and the change notification for the
// other connections, or the refusal, which changes nothing. The receive log
// gets a line starting with `event`. Rights and the body's shape are the
// caller's to check.
RequestOutcome applyCommit(DataStore& data, const CommitBody& body, double database, const std::string& event);

RequestOutcome answerCommit(DataStore& data, const Fixtures& fixtures, const FixtureUser* user,
                            const RequestHeader& header, std::string_view body);

} // namespace testserver
