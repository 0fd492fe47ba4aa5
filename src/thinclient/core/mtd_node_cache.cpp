#include "thinclient/core/mtd_node_cache.h"

#include <functional>
#include <utility>

#include "adt/adt_tagged_reader.h"
#include "thinclient/core/connection_services.h"
#include "thinclient/core/mtd_node_content_cache.h"
#include "thinclient/core/mtd_node_tasks.h"
#include "thinclient/core/shell_services.h"

namespace core {

NodeInfoCache globalNodeInfoCache;
NodeInfoCacheWithOptions globalNodeInfoCacheWithOptions;

unsigned CacheKey::hashCode(double id, unsigned int options)
{
    // Both zeros hash to 0, so +0 and -0 meet in one bucket as they compare equal.
    const unsigned h = id == 0 ? 0u : unsigned(std::hash<double>()(id));
    return h ^ (options * 2u);
}

namespace {

void readInto(adt::TaggedReader& reader, NodeInfo& info)
{
    GetNodeInfoTask::extractInfo(reader, info);
}

} // namespace

// ---- NodeInfoCache ----

NodeInfoCache::~NodeInfoCache()
{
    for (auto it = adt::HashTable<Traits>::Iterator(items); it; ++it)
        delete *it;
    items.Clear();
    // The base's destructor then detaches the requests still out.
}

void NodeInfoCache::resetForTests()
{
    cleanup();
    for (auto it = adt::HashTable<Traits>::Iterator(items); it; ++it)
        delete *it;
    items.Clear();
    options = 0;
}

NodeInfoCache::Item* NodeInfoCache::find(double id) const
{
    Item* const* found = items.FindKey(id);
    return found ? *found : nullptr;
}

NodeInfoCache::Item* NodeInfoCache::add(double id)
{
    auto* item = new Item;
    item->id = id;
    item->state = NodeCacheLoading;
    items.InsertNew(item);
    return item;
}

void NodeInfoCache::send(::ServerConnection* connection, double id, unsigned int flags)
{
    addServerConnectionNetTask(connection, new GetNodeInfoTask(this, id, flags));
}

int NodeInfoCache::lookUp(::ServerConnection* connection, double id, NodeInfo& info)
{
    Item* item = find(id);
    if (!item) {
        add(id);
        send(connection, id, options);
        return NodeCacheLoading;
    }
    switch (item->state) {
    case NodeCacheLoading:
        return NodeCacheLoading;
    case NodeCacheFailed:
        info.clear();
        info.id = id;
        return NodeCacheFailed;
    default:
        info.assign(item->info);
        return NodeCacheReady;
    }
}

int NodeInfoCache::getNodeInfo(double id, NodeInfo& info)
{
    return lookUp(nullptr, id, info);
}

int NodeInfoCache::getNodeInfo(::ServerConnection* connection, double id, NodeInfo& info)
{
    return lookUp(connection, id, info);
}

void NodeInfoCache::getNodeInfo(adt::SharedPtr<NodeCacheCallback> callback)
{
    const double id = callback->nodeCache_waitingNodeId();
    Item* item = find(id);
    if (!item) {
        item = add(id);
        item->callbacks.pushBack(callback);
        send(nullptr, id, 0);
        return;
    }
    if (item->state == NodeCacheLoading) {
        item->callbacks.pushBack(callback);
        return;
    }
    callback->nodeCache_complete();
}

bool NodeInfoCache::isNodeInfoLoaded(double id) const
{
    const Item* item = find(id);
    return item && item->state != NodeCacheLoading;
}

bool NodeInfoCache::findNodeInfo(double id, NodeInfo& info) const
{
    const Item* item = find(id);
    if (!item || item->state != NodeCacheReady)
        return false;
    info.assign(item->info);
    return true;
}

bool NodeInfoCache::getError(double id, adt::LongString& text, adt::LongString& detail) const
{
    const Item* item = find(id);
    if (!item || item->state != NodeCacheFailed)
        return false;
    text = item->errorText;
    detail = item->errorDetail;
    return true;
}

void NodeInfoCache::cacheNodeInfo(double id)
{
    if (id == 0 || find(id))
        return;
    globalRuntimeContentCache.cacheNodeInfo(id);
}

void NodeInfoCache::completeCallbacks(Item& item)
{
    // A callback may ask the cache again, even for this node: the list is
    // taken out first so that what it adds is not lost or called twice.
    adt::Array<adt::SharedPtr<NodeCacheCallback>> waiting(std::move(item.callbacks));
    item.callbacks.clear();
    for (size_t i = 0; i < waiting.count(); ++i)
        waiting[i]->nodeCache_complete();
}

void NodeInfoCache::setNodeInfo(double id, adt::TaggedReader& reader)
{
    Item* item = find(id);
    if (!item)
        item = add(id);
    item->state = NodeCacheReady;
    readInto(reader, item->info);
    completeCallbacks(*item);
}

void NodeInfoCache::updateNodeInfo(adt::TaggedReader& reader)
{
    // Each record starts clear: the reader leaves the fields whose items are
    // absent alone, and a children reply lists siblings one after another,
    // so a shared record would give a node without an access mask its
    // previous sibling's and let a closed node look open.
    for (NodeInfo record; GetNodeInfoTask::extractInfo(reader, record); record.clear()) {
        if (record.id == 0)
            continue;
        Item* item = find(record.id);
        if (item && item->state == NodeCacheLoading)
            continue;
        if (!item)
            item = add(record.id);
        item->state = NodeCacheReady;
        item->info.assign(record);
    }
}

void NodeInfoCache::requestComplete(RequestCallbackTask* task)
{
    adt::TaggedBufferReader reader;
    task->getResultReader(reader);
    setNodeInfo(task->query.nodeId, reader);
    RequestCallback::requestComplete(task);
}

void NodeInfoCache::requestError(RequestCallbackTask* task)
{
    if (Item* item = find(task->query.nodeId)) {
        item->state = NodeCacheFailed;
        item->errorText = task->failureText;
        item->errorDetail = task->failureDetail;
        completeCallbacks(*item);
    }
    RequestCallback::requestError(task);
}

// ---- NodeInfoCacheWithOptions ----

NodeInfoCacheWithOptions::~NodeInfoCacheWithOptions()
{
    for (auto it = adt::HashTable<Traits>::Iterator(items); it; ++it)
        delete *it;
    items.Clear();
}

void NodeInfoCacheWithOptions::resetForTests()
{
    cleanup();
    for (auto it = adt::HashTable<Traits>::Iterator(items); it; ++it)
        delete *it;
    items.Clear();
}

NodeInfoCacheWithOptions::Item* NodeInfoCacheWithOptions::find(double id, unsigned int options) const
{
    Item* const* found = items.FindKey(Key{id, options});
    return found ? *found : nullptr;
}

void NodeInfoCacheWithOptions::send(double id, unsigned int options)
{
    addServerConnectionNetTask(nullptr, new GetNodeInfoTask(this, id, options));
}

bool NodeInfoCacheWithOptions::isStale(const Item& item)
{
    return item.lastAccess != 0 && uint32_t(frameTick - item.lastAccess) > 1000u;
}

int NodeInfoCacheWithOptions::getNodeInfo(double id, unsigned int options, NodeInfo& info)
{
    Item* item = find(id, options);
    if (!item) {
        item = new Item;
        item->id = id;
        item->options = options;
        items.InsertNew(item);
        send(id, options);
        return NodeCacheLoading;
    }
    if (item->state == NodeCacheLoading)
        return NodeCacheLoading;
    if (item->state == NodeCacheFailed) {
        info.clear();
        info.id = id;
    } else {
        info.assign(item->info);
    }
    if (isStale(*item)) {
        // The clock starts again with the first look after the answer;
        // otherwise the old look would keep every later one stale and the
        // entry would be asked for on every look, never served again.
        item->lastAccess = 0;
        item->state = NodeCacheLoading;
        send(id, options);
        return NodeCacheLoading;
    }
    item->lastAccess = frameTick;
    return item->state;
}

void NodeInfoCacheWithOptions::cacheNodeInfo(double id, unsigned int options)
{
    Item* item = find(id, options);
    if (!item) {
        item = new Item;
        item->id = id;
        item->options = options;
        items.InsertNew(item);
        send(id, options);
        return;
    }
    if (item->state == NodeCacheLoading)
        return;
    if (isStale(*item)) {
        item->lastAccess = 0;
        item->state = NodeCacheLoading;
        send(id, options);
    }
}

bool NodeInfoCacheWithOptions::isNodeInfoLoaded(double id, unsigned int options) const
{
    const Item* item = find(id, options);
    return item && item->state != NodeCacheLoading;
}

bool NodeInfoCacheWithOptions::findNodeInfo(double id, unsigned int options, NodeInfo& info) const
{
    const Item* item = find(id, options);
    if (!item || item->state != NodeCacheReady)
        return false;
    info.assign(item->info);
    return true;
}

bool NodeInfoCacheWithOptions::getError(double id, unsigned int options, adt::LongString& text,
                                        adt::LongString& detail) const
{
    const Item* item = find(id, options);
    if (!item || item->state != NodeCacheFailed)
        return false;
    text = item->errorText;
    detail = item->errorDetail;
    return true;
}

void NodeInfoCacheWithOptions::setNodeInfo(double id, unsigned int options, adt::TaggedReader& reader)
{
    Item* item = find(id, options);
    if (!item) {
        item = new Item;
        item->id = id;
        item->options = options;
        items.InsertNew(item);
    }
    item->state = NodeCacheReady;
    readInto(reader, item->info);
}

namespace {

unsigned optionsOf(RequestCallbackTask* task)
{
    auto* infoTask = dynamic_cast<GetNodeInfoTask*>(task);
    return infoTask ? infoTask->options : 0u;
}

} // namespace

void NodeInfoCacheWithOptions::requestComplete(RequestCallbackTask* task)
{
    adt::TaggedBufferReader reader;
    task->getResultReader(reader);
    setNodeInfo(task->query.nodeId, optionsOf(task), reader);
    RequestCallback::requestComplete(task);
}

void NodeInfoCacheWithOptions::requestError(RequestCallbackTask* task)
{
    if (Item* item = find(task->query.nodeId, optionsOf(task))) {
        item->state = NodeCacheFailed;
        item->errorText = task->failureText;
        item->errorDetail = task->failureDetail;
    }
    RequestCallback::requestError(task);
}

} // namespace core
