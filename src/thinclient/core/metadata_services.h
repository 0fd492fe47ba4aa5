// What a login starts besides the connection's own steps: the user's
// interface settings request, and the node locks taken again (core_locks.h).
// Tests install stand-ins here to count logins.
#pragma once

#include "thinclient/core/core_intf.h"

namespace core {

class NetTask;

// A new GetUserUiSettingsRequest, the network task that asks the server for
// the logged-in user's interface settings and keeps them in userUiSettings;
// an installed factory (tests) makes it instead.
NetTask* newGetUserUiSettingsRequest();

struct LoginSessionHooks {
    NetTask* (*newGetUserUiSettingsRequest)() = nullptr;
    // Stands in for globalLocks.reLockAll (core_locks.h) when installed.
    void (*reLockAll)() = nullptr;
};

// Answers the hooks installed before.
LoginSessionHooks installLoginSessionHooks(const LoginSessionHooks& hooks);
const LoginSessionHooks& loginSessionHooks();

} // namespace core
