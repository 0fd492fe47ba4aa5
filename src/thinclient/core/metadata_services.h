// What the connection uses of the metadata node caches and the configuration
// storage, which are built on top of this library: the product update record
// and the node content caches' refresh. The caches install their refresh
// here when they are made; until then a refresh has nothing to mark.
#pragma once

namespace adt {
class TaggedReader;
}

namespace core {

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
};

struct NodeContentCacheHooks {
    void (*refreshNode)(double nodeId) = nullptr;
    void (*refreshAll)() = nullptr;
};

// Answers the hooks installed before.
NodeContentCacheHooks installNodeContentCacheHooks(const NodeContentCacheHooks& hooks);

} // namespace core
