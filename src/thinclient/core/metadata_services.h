// What the connection uses of the metadata node caches and the configuration
// storage, which are built on top of this library: the node content caches'
// refresh, and what a login starts (the user's interface settings request,
// the node locks taken again, in core_locks.h). The caches install their
// operations here when they are made; until then there is nothing to mark.
#pragma once

#include "thinclient/core/core_intf.h"

namespace core {

class NetTask;

class NodeContentCache {
public:
    // Marks the cached content of the node stale in every content cache.
    static void refresh(double nodeId);
    // Marks the cached contents of all nodes stale.
    static void refresh();
    // Adds a record question to the runtime content cache's batch of this
    // frame, when that cache batches for the server logged in to.
    static void cacheNodeInfo(double nodeId);
};

struct NodeContentCacheHooks {
    void (*refreshNode)(double nodeId) = nullptr;
    void (*refreshAll)() = nullptr;
    void (*cacheNodeInfo)(double nodeId) = nullptr;
};

// Answers the hooks installed before.
NodeContentCacheHooks installNodeContentCacheHooks(const NodeContentCacheHooks& hooks);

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
