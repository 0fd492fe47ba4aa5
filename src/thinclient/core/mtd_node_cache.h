// The node information caches: every record the client has asked about, kept
// by node id for as long as the client runs. Getters answer at once with
// ready (0), loading (1) or failed (2) and send the question themselves the
// first time a node is asked for; callers look again in a later frame or
// wait through a NodeCacheCallback.
#pragma once

#include <cstdint>

#include "adt/adt_array.h"
#include "adt/adt_hash_table.h"
#include "adt/adt_rc.h"
#include "adt/adt_string.h"
#include "thinclient/core/core_node.h"
#include "thinclient/core/request_task.h"

namespace adt {
class TaggedReader;
}

// The server connection is a later library's class.
class ServerConnection;

namespace core {


enum NodeCacheState : int32_t {
    NodeCacheReady = 0,
    NodeCacheLoading = 1,
    NodeCacheFailed = 2,
};

// Lets a caller wait for a record or a content instead of polling.
class NodeCacheCallback : public adt::RcObject {
public:
    ~NodeCacheCallback() override = default;

    // The node on whose behalf the callback waits.
    virtual double nodeCache_ownerId() = 0;
    // The node whose record or content is awaited.
    virtual double nodeCache_waitingNodeId() = 0;
    // Called once, when the awaited entry is ready or has failed.
    virtual void nodeCache_complete() = 0;
};

struct CacheKey {
    static unsigned hashCode(double id, unsigned int options);
};

class NodeInfoCache : public RequestCallback {
public:
    class Item : public adt::RcObject {
    public:
        NodeInfo info;
        double id = 0;
        int32_t state = NodeCacheLoading;
        adt::LongString errorText;
        adt::LongString errorDetail;
        adt::Array<adt::SharedPtr<NodeCacheCallback>> callbacks;
    };

    NodeInfoCache() = default;
    ~NodeInfoCache() override;

    int getNodeInfo(double id, NodeInfo& info);
    int getNodeInfo(::ServerConnection* connection, double id, NodeInfo& info);
    // The callback's waiting node is asked for with no option flags, whatever
    // the cache's own.
    void getNodeInfo(adt::SharedPtr<NodeCacheCallback> callback);
    bool isNodeInfoLoaded(double id) const;
    // Never sends anything.
    bool findNodeInfo(double id, NodeInfo& info) const;
    bool getError(double id, adt::LongString& text, adt::LongString& detail) const;
    // Asks in advance, through the content cache's per-frame batch; without
    // batching nothing is sent.
    void cacheNodeInfo(double id);
    // Stores the next record of the reader as the node's.
    void setNodeInfo(double id, adt::TaggedReader& reader);
    // Stores every record of a reply that may hold many, leaving the entries
    // whose own request is still out alone.
    void updateNodeInfo(adt::TaggedReader& reader);

    void requestComplete(RequestCallbackTask* task) override;
    void requestError(RequestCallbackTask* task) override;

    int count() const { return items.Count(); }

    // For tests: every entry gone, unlinked from its requests, no options.
    void resetForTests();

    // Option flags of every request the cache sends by id.
    uint32_t options = 0;

private:
    struct Traits {
        using ItemType = Item*;
        using KeyType = double;
        static unsigned HashCode(double id) { return CacheKey::hashCode(id, 0); }
        static double GetKey(Item* item) { return item->id; }
        static bool EqualKeys(double a, double b) { return a == b; }
    };

    Item* find(double id) const;
    Item* add(double id);
    void send(::ServerConnection* connection, double id, unsigned int options);
    int lookUp(::ServerConnection* connection, double id, NodeInfo& info);
    static void completeCallbacks(Item& item);

    adt::HashTable<Traits> items;
};

class NodeInfoCacheWithOptions : public RequestCallback {
public:
    class Item : public adt::RcObject {
    public:
        NodeInfo info;
        double id = 0;
        uint32_t options = 0;
        int32_t state = NodeCacheLoading;
        // Frame tick of the last look at a ready or failed entry; 0 = not yet.
        uint32_t lastAccess = 0;
        adt::LongString errorText;
        adt::LongString errorDetail;
    };

    NodeInfoCacheWithOptions() = default;
    ~NodeInfoCacheWithOptions() override;

    int getNodeInfo(double id, unsigned int options, NodeInfo& info);
    void cacheNodeInfo(double id, unsigned int options);
    bool isNodeInfoLoaded(double id, unsigned int options) const;
    bool findNodeInfo(double id, unsigned int options, NodeInfo& info) const;
    bool getError(double id, unsigned int options, adt::LongString& text, adt::LongString& detail) const;
    void setNodeInfo(double id, unsigned int options, adt::TaggedReader& reader);

    void requestComplete(RequestCallbackTask* task) override;
    void requestError(RequestCallbackTask* task) override;

    int count() const { return items.Count(); }

    // For tests: every entry gone and unlinked from its requests.
    void resetForTests();

private:
    struct Key {
        double id;
        unsigned int options;
    };
    struct Traits {
        using ItemType = Item*;
        using KeyType = Key;
        static unsigned HashCode(const Key& key) { return CacheKey::hashCode(key.id, key.options); }
        static Key GetKey(Item* item) { return Key{item->id, item->options}; }
        static bool EqualKeys(const Key& a, const Key& b) { return a.id == b.id && a.options == b.options; }
    };

    Item* find(double id, unsigned int options) const;
    void send(double id, unsigned int options);
    // More than a second since the last look.
    static bool isStale(const Item& item);

    adt::HashTable<Traits> items;
};

extern NodeInfoCache globalNodeInfoCache;
extern NodeInfoCacheWithOptions globalNodeInfoCacheWithOptions;

} // namespace core
