#include "thinclient/datamodel/dm_notify.h"

#include <cstring>

#include "thinclient/core/async_task_queue.h"
#include "thinclient/datamodel/dm_records.h"

namespace dm {

namespace {

// The change kinds a notification row carries at offset 28.
enum : int32_t { RowModified = 0, RowDeleted = 2 };

void replicateRows(double tableId, const RowChangingInfo* rows, size_t count)
{
    serverDataChangeRegistry().replicate(tableId, rows, count);
}

// The walk goes over a copy, so that a cache leaving at once (rule 1) from
// inside a call changes nothing under the walk; one that has left is not
// called again.
adt::Array<RecordsCache*> snapshot(const ServerDataChangeRegistry::CacheSet& set)
{
    adt::Array<RecordsCache*> out;
    for (RecordsCache* c : set)
        out.pushBack(c);
    return out;
}

bool ofModel(const RecordsCache& cache, int modelId)
{
    return modelId != 0 && cache.param().reloadHint.datamodel == uint32_t(modelId);
}

} // namespace

const core::RecordStorageServices recordStorageServices{&replicateRows};

ServerDataChangeRegistry& serverDataChangeRegistry()
{
    static ServerDataChangeRegistry registry;
    return registry;
}

ServerDataChangeRegistry::~ServerDataChangeRegistry()
{
    resetForTests();
}

void ServerDataChangeRegistry::registerCache(RecordsCache* cache)
{
    _caches.insert(cache);
}

void ServerDataChangeRegistry::unregisterCache(RecordsCache* cache, core::Rule rule)
{
    if (rule == core::WriteRule) {
        _caches.deleteKey(cache);
        _processingCaches.deleteKey(cache);
        for (size_t i = _unregisteredCaches.count(); i-- > 0;)
            if (_unregisteredCaches[i] == cache)
                _unregisteredCaches.deleteAt(i);
        return;
    }
    _unregisteredCaches.pushBack(cache);
}

void ServerDataChangeRegistry::updateRecords()
{
    for (RecordsCache* c : _unregisteredCaches) {
        _caches.deleteKey(c);
        _processingCaches.deleteKey(c);
    }
    _unregisteredCaches.clear();
}

void ServerDataChangeRegistry::replicate(double tableId, const RowChangingInfo* rows, size_t count)
{
    adt::Array<double> modified;
    adt::Array<double> deleted;
    for (size_t i = 0; i < count; ++i) {
        double id;
        int32_t kind;
        std::memcpy(&id, rows[i].bytes, sizeof id);
        std::memcpy(&kind, rows[i].bytes + 28, sizeof kind);
        if (kind == RowModified)
            modified.pushBack(id);
        else if (kind == RowDeleted)
            deleted.pushBack(id);
    }
    if (deleted.count())
        offerDeleted(0, tableId, deleted);
    if (modified.count())
        offerModified(0, tableId, modified);
    queueStepIfDue();
}

void ServerDataChangeRegistry::replicateDeleted(int modelId, double tableId, adt::Array<double>& ids)
{
    if (ids.count())
        offerDeleted(modelId, tableId, ids);
    queueStepIfDue();
}

void ServerDataChangeRegistry::replicateModified(int modelId, double tableId, adt::Array<double>& ids)
{
    if (ids.count())
        offerModified(modelId, tableId, ids);
    queueStepIfDue();
}

void ServerDataChangeRegistry::offerDeleted(int modelId, double tableId, adt::Array<double>& ids)
{
    updateRecords();
    for (RecordsCache* c : snapshot(_caches))
        if (isRegistered(c) && !ofModel(*c, modelId) && c->notifyServerDataDeleted(tableId, ids))
            _processingCaches.insert(c);
    updateRecords();
}

void ServerDataChangeRegistry::offerModified(int modelId, double tableId, adt::Array<double>& ids)
{
    updateRecords();
    for (RecordsCache* c : snapshot(_caches))
        if (isRegistered(c) && !ofModel(*c, modelId) && c->notifyServerDataModified(tableId, ids))
            _processingCaches.insert(c);
    updateRecords();
}

void ServerDataChangeRegistry::queueStepIfDue()
{
    if (_processingCaches.count() && !_asyncTask)
        makeAsync();
}

void ServerDataChangeRegistry::makeAsync()
{
    _asyncTask = new core::FreeNotifyAsyncTask<ServerDataChangeRegistry>(this);
    core::globalATQ.PushBack(_asyncTask);
}

bool ServerDataChangeRegistry::process()
{
    updateRecords();
    adt::Array<RecordsCache*> done;
    for (RecordsCache* c : snapshot(_processingCaches))
        if (isProcessing(c) && !c->processServerDataChanges())
            done.pushBack(c);
    for (RecordsCache* c : done)
        _processingCaches.deleteKey(c);
    updateRecords();
    return _processingCaches.count() == 0;
}

void ServerDataChangeRegistry::resetForTests()
{
    if (_asyncTask) {
        _asyncTask->owner = nullptr;
        _asyncTask = nullptr;
    }
    _caches.clear();
    _processingCaches.clear();
    _unregisteredCaches.clear();
}

} // namespace dm
