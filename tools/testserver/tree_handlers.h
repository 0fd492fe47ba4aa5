// The requests that read and change the metadata tree: a node's children (5),
// a new node (2) and a node's properties changed (4). The changes live in
// the server's fixtures for the life of the server; no file is written.
#pragma once

#include <string_view>

#include "testserver/request_handlers.h"

namespace testserver {

// Body: item 3 the node types wanted (int32 values; folders always come),
// item 22 the node information options (as request 1), item 6 (empty) only
// configuration nodes. Reply: the children's records, by name.
RequestOutcome answerGetChildren(const Fixtures& fixtures, const RequestHeader& header, std::string_view body);
// Body: item 3 the parent, item 2 the type, item 4 the name (Windows-1251).
// Reply: item 1, the new node's id.
RequestOutcome answerAddNode(Fixtures& fixtures, const RequestHeader& header, std::string_view body);
// Body: the record items to change (names and texts as raw UTF-8). Reply:
// empty. Nothing changes unless every item is acceptable.
RequestOutcome answerModifyNode(Fixtures& fixtures, const RequestHeader& header, std::string_view body);

} // namespace testserver
