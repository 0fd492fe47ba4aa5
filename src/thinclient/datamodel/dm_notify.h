// The change registry: the server's notifications of changed rows, and the
// client's own committed changes, offered to every records cache that holds
// rows of the table; caches with follow-up work (reloading, dropping) are
// stepped from the global task queue until each is done. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "adt/adt_array.h"
#include "adt/adt_hash_tab.h"
#include "thinclient/core/free_notify_async_task.h"
#include "thinclient/core/mtd_node_content_cache.h"
#include "thinclient/core/record_storage_services.h"

namespace dm {

class RecordsCache;

// The state behind dm::serverDataChangeListener: the connection's handler
// (recordStorageServices below) hands each notification to it.
class ServerDataChangeRegistry {
public:
    // A set of raw pointers: the registry holds no references, so objects
    // unregister before they go.
    struct RecordsCachePtrTraits {
        using Key = RecordsCache*;
        using Value = RecordsCache*;
        static size_t hash(RecordsCache* p) { return uint32_t(reinterpret_cast<uintptr_t>(p)); }
        static RecordsCache* key(RecordsCache* p) { return p; }
        static bool equal(RecordsCache* a, RecordsCache* b) { return a == b; }
    };
    using CacheSet = adt::HashTab<RecordsCachePtrTraits>;

    ServerDataChangeRegistry() = default;
    ServerDataChangeRegistry(const ServerDataChangeRegistry&) = delete;
    ServerDataChangeRegistry& operator=(const ServerDataChangeRegistry&) = delete;
    ~ServerDataChangeRegistry();

    void registerCache(RecordsCache* cache);
    // Rule 1 (WriteRule) takes the cache out at once; any other rule waits
    // until the registry is not walking its sets.
    void unregisterCache(RecordsCache* cache, core::Rule rule);

    void replicate(double tableId, const RowChangingInfo* rows, size_t count);
    // The client's own committed changes; a non-zero model id skips the
    // caches of the committing model.
    void replicateDeleted(int modelId, double tableId, adt::Array<double>& ids);
    void replicateModified(int modelId, double tableId, adt::Array<double>& ids);

    // One step of the follow-up work: true when nothing is left.
    bool process();
    bool isAsyncTaskComplete() { return process(); }
    bool runAsyncSteps() { return process(); }
    void makeAsync();
    void notifyFreeAsyncTask() { _asyncTask = nullptr; }
    void updateRecords();

    bool isRegistered(RecordsCache* cache) const { return _caches.find(cache) != nullptr; }
    bool isProcessing(RecordsCache* cache) const { return _processingCaches.find(cache) != nullptr; }
    bool hasAsyncTask() const { return _asyncTask != nullptr; }
    size_t cacheCount() const { return _caches.count(); }

    // Forgets every registration and a queued step.
    void resetForTests();

private:
    void offerDeleted(int modelId, double tableId, adt::Array<double>& ids);
    void offerModified(int modelId, double tableId, adt::Array<double>& ids);
    void queueStepIfDue();

    core::FreeNotifyAsyncTask<ServerDataChangeRegistry>* _asyncTask = nullptr;
    CacheSet _caches;
    CacheSet _processingCaches;
    adt::Array<RecordsCache*> _unregisteredCaches;
};

ServerDataChangeRegistry& serverDataChangeRegistry();

// The handler installed behind dm::serverDataChangeListener at start-up.
extern const core::RecordStorageServices recordStorageServices;

} // namespace dm
