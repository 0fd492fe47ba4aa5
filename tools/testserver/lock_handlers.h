// Node locks, 70 and 71: one table for the whole server, so that a lock taken
// by one user is refused to every other user on any connection. A lock
// belongs to its user, not to the connection: the same user taking it again
// (after a reconnect) is granted it.
#pragma once

#include <string_view>

#include "testserver/request_handlers.h"

namespace testserver {

struct FixtureUser;

// Who sends the requests answered next on this thread; the connection sets
// it before it answers a request.
void setLockRequester(const FixtureUser* user);
// For tests: no lock held by anyone.
void resetLocksForTests();

// Lock: item 2 the object inside the node (0 or absent: the node as a whole),
// item 3 the same object when the client takes a lock again. A lock held by
// another user is answered with item 5 (the holder's id) and item 7 (the
// holder's login, Windows-1251).
RequestOutcome answerLockNode(const Fixtures& fixtures, const RequestHeader& header, std::string_view body);
// Unlock: item 2 the object. Releasing a lock nobody holds succeeds; a lock
// of another user is refused.
RequestOutcome answerUnlockNode(const Fixtures& fixtures, const RequestHeader& header, std::string_view body);

} // namespace testserver
