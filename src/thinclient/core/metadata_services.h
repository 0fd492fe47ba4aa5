// What the connection uses of the metadata node caches and the configuration
// storage, which are built on top of this library: the product update record,
// the node content caches' refresh, and what a login starts (the user's
// settings request, the node locks taken again). The caches install their
// operations here when they are made; until then there is nothing to mark,
// to ask for or to lock.
#pragma once

namespace adt {
class TaggedReader;
}

namespace core {

class NetTask;

// The product update record the server sends at login. Its fields belong to
// the update service; until that service is built the record only knows
// whether it was loaded.
class ProductUpdateInfo {
public:
    void clear() { _loaded = false; }
    // Reads the record's items to the end of the stream.
    void load(adt::TaggedReader& reader);
    bool isLoaded() const { return _loaded; }

private:
    bool _loaded = false;
};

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

// A new GetUserUiSettingsRequest: the network task that asks the server for
// the logged-in user's interface settings and keeps them. Null until the
// caches install their factory: there is nowhere to keep the settings yet.
NetTask* newGetUserUiSettingsRequest();

// The node locks the client holds at the server.
class LockedNodes {
public:
    // Takes every held lock again at the server, after every login. Until
    // the caches are installed no lock can have been taken.
    void reLockAll();
};

extern LockedNodes globalLocks;

struct LoginSessionHooks {
    NetTask* (*newGetUserUiSettingsRequest)() = nullptr;
    void (*reLockAll)() = nullptr;
};

// Answers the hooks installed before.
LoginSessionHooks installLoginSessionHooks(const LoginSessionHooks& hooks);

} // namespace core
