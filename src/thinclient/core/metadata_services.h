// What a login starts besides the connection's own steps: the user's
// interface settings request (the node locks taken again are core_locks.h's).
#pragma once

#include "thinclient/core/core_intf.h"

namespace core {

class NetTask;

// A new GetUserUiSettingsRequest, the network task that asks the server for
// the logged-in user's interface settings and keeps them in userUiSettings.
NetTask* newGetUserUiSettingsRequest();

} // namespace core
