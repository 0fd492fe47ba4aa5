// The schedule information request (507) of one scheduled job (type 51):
// read its state, start it or stop it.
#pragma once

#include <string_view>

#include "testserver/request_handlers.h"

namespace testserver {

class Fixtures;

// Header: the job's node id, s = -1. Body: exactly one empty item, 1 (read
// the state), 5 (start) or 6 (stop). Reply: item 1 the job's id (f64), then
// item 202 the state record: empty while the job is not running, else an
// item 2 (the running detail, empty).
RequestOutcome answerSchedInfo(Fixtures& fixtures, const RequestHeader& header, std::string_view body);

} // namespace testserver
