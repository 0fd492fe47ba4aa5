#include "thinclient/core/mtd_node_draw_cache.h"

#include <memory>
#include <vector>

#include "adt/adt_hash_table.h"
#include "adt/adt_rc.h"
#include "adt/adt_tagged_reader.h"
#include "thinclient/core/connection_services.h"
#include "thinclient/core/mtd_node_cache.h"
#include "thinclient/core/mtd_node_tasks.h"
#include "thinclient/core/shell_services.h"

namespace core {

namespace {

// The record's two option bits ask for what the drawing needs.
constexpr unsigned DrawInfoRequestOptions = 0x300;
// Above this many entries the table is pruned on every call.
constexpr int PruneAlwaysAbove = 16384;
// A pass never brings the table to this many entries or fewer.
constexpr int PruneFloor = 10240;
constexpr uint32_t PruneInterval = 60000;
// An answered entry unused for longer than this may be dropped.
constexpr uint32_t UnusedLimit = 599999;

class NodeDrawInfoItem : public adt::RcObject {
public:
    NodeDrawInfo drawInfo;
    bool answered = false;
    uint32_t createTick = 0;
    uint32_t lastUse = 0;
};

struct DrawInfoTraits {
    using ItemType = NodeDrawInfoItem*;
    using KeyType = double;
    static unsigned HashCode(double id) { return CacheKey::hashCode(id, 0); }
    static double GetKey(NodeDrawInfoItem* item) { return item->drawInfo.id; }
    static bool EqualKeys(double a, double b) { return a == b; }
};

adt::HashTable<DrawInfoTraits> drawInfoHash;
uint32_t drawInfoHashCheckTime = 0;

NodeDrawInfoItem* find(double id)
{
    NodeDrawInfoItem* const* found = drawInfoHash.FindKey(id);
    return found ? *found : nullptr;
}

std::unique_ptr<NodeDrawInfoItem> newItem(double id)
{
    auto item = std::make_unique<NodeDrawInfoItem>();
    item->drawInfo.id = id;
    return item;
}

// Entries made by a question count from their last use, entries made by an
// answer from their creation until they are used; one never used at all has
// no age to protect it.
bool isUnused(const NodeDrawInfoItem& item, uint32_t now)
{
    const uint32_t since = item.lastUse != 0 ? item.lastUse : item.createTick;
    return since == 0 || uint32_t(now - since) > UnusedLimit;
}

} // namespace

NodeDrawInfoCache nodeDrawInfoCache;

NodeDrawInfoCache::~NodeDrawInfoCache()
{
    for (auto it = adt::HashTable<DrawInfoTraits>::Iterator(drawInfoHash); it; ++it)
        delete *it;
    drawInfoHash.Clear();
    drawInfoHashCheckTime = 0;
}

void NodeDrawInfoCache::resetForTests()
{
    cleanup();
    for (auto it = adt::HashTable<DrawInfoTraits>::Iterator(drawInfoHash); it; ++it)
        delete *it;
    drawInfoHash.Clear();
    drawInfoHashCheckTime = 0;
}

int NodeDrawInfoCache::count()
{
    return drawInfoHash.Count();
}

bool NodeDrawInfoCache::getDrawInfo(double id, NodeDrawInfo& drawInfo)
{
    if (NodeDrawInfoItem* item = find(id)) {
        const NodeDrawInfo& record = item->drawInfo;
        drawInfo.id = record.id;
        drawInfo.type = record.type;
        drawInfo.imageId = record.imageId;
        drawInfo.name = record.name;
        drawInfo.userFullName = record.userFullName;
        item->lastUse = frameTick;
        return item->answered;
    }
    cacheDrawInfo(id);
    return false;
}

bool NodeDrawInfoCache::cacheDrawInfo(double id)
{
    if (NodeDrawInfoItem* item = find(id)) {
        item->lastUse = frameTick;
        return false;
    }
    auto item = newItem(id);
    // The asking is a use: without it a node asked for once and never again
    // would have no age, and one asked for just now could be pruned at once.
    item->lastUse = frameTick;
    drawInfoHash.InsertNew(item.get());
    item.release();
    addServerConnectionNetTask(nullptr, new GetNodeInfoTask(this, id, DrawInfoRequestOptions));
    return true;
}

void NodeDrawInfoCache::checkUnused()
{
    const int n = drawInfoHash.Count();
    const uint32_t now = frameTick;
    if (n <= PruneAlwaysAbove && drawInfoHashCheckTime <= now && now - drawInfoHashCheckTime <= PruneInterval)
        return;
    drawInfoHashCheckTime = now;

    // The table is not changed while it is walked.
    std::vector<NodeDrawInfoItem*> dropped;
    int remaining = n;
    for (auto it = adt::HashTable<DrawInfoTraits>::Iterator(drawInfoHash); it && remaining > PruneFloor + 1; ++it) {
        NodeDrawInfoItem* item = *it;
        if (item->answered && isUnused(*item, now)) {
            dropped.push_back(item);
            --remaining;
        }
    }
    for (NodeDrawInfoItem* item : dropped) {
        drawInfoHash.DeleteKey(item->drawInfo.id);
        delete item;
    }
}

void NodeDrawInfoCache::requestComplete(RequestCallbackTask* task)
{
    const double id = task->query.nodeId;
    adt::TaggedBufferReader reader;
    task->getResultReader(reader);
    if (NodeDrawInfoItem* item = find(id)) {
        item->answered = true;
        GetNodeInfoTask::extractInfo(reader, item->drawInfo);
    } else {
        auto fresh = newItem(id);
        fresh->answered = true;
        fresh->createTick = frameTick;
        fresh->lastUse = frameTick;
        GetNodeInfoTask::extractInfo(reader, fresh->drawInfo);
        drawInfoHash.InsertNew(fresh.get());
        fresh.release();
    }
    RequestCallback::requestComplete(task);
}

void NodeDrawInfoCache::requestError(RequestCallbackTask* task)
{
    const double id = task->query.nodeId;
    if (NodeDrawInfoItem* item = find(id)) {
        item->answered = true;
    } else {
        auto fresh = newItem(id);
        fresh->answered = true;
        fresh->createTick = frameTick;
        fresh->lastUse = frameTick;
        drawInfoHash.InsertNew(fresh.get());
        fresh.release();
    }
    RequestCallback::requestError(task);
}

} // namespace core
