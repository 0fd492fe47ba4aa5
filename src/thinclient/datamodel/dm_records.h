// A record of a table as the client holds it: a stack of record contents,
// one per transaction level that changed it, with the server's version at
// the bottom; its blob values; its lifecycle state and a change number that
// invalidates what was derived from it.
#pragma once

#include <cstdint>
#include <memory>

#include "adt/adt_array.h"
#include "adt/adt_rc.h"
#include "adt/adt_string.h"
#include "thinclient/core/datamodel_services.h"
#include "thinclient/core/free_notify_async_task.h"
#include "thinclient/core/hash_traits.h"
#include "thinclient/core/request_task.h"
#include "thinclient/datamodel/dm_requests.h"
#include "thinclient/datamodel/record_content.h"

namespace dm {

class ModificationDatasource;
struct ServerModification;

class DataRecord : public adt::RcObject {
public:
    // Rollback's answer when no version is left: the record was new.
    static constexpr uint32_t NoVersionLeft = 0x80000000u;

    // No content, Pending: filled by cloning.
    DataRecord() = default;
    DataRecord(adt::SharedPtr<RecordContent> content, BlobCache blobs);
    ~DataRecord() override;

    double recordId() const;
    // Only the flags RF_DELETED, RF_MODIFIED and RF_NEW of the current version.
    uint32_t transactionFlags() const;
    bool isNewRecord() const;
    // The oldest kept version: what the record held before the transaction.
    adt::SharedPtr<RecordContent> topContent() const;

    // True when the content opened a new transaction level.
    bool pushContent(const adt::SharedPtr<RecordContent>& next);
    // A version from the server goes under the pending edits; reset (a
    // virtual cache) replaces the whole stack.
    void pushFront(bool reset, const adt::SharedPtr<RecordContent>& server);
    void commit(uint32_t transactionNo, const adt::SharedPtr<ModificationDatasource>& datasource,
                const ServerModification* modification);
    // The flags of the version dropped, NoVersionLeft when none is left.
    uint32_t rollback(uint32_t transactionNo);

    bool getDoubleOrInt(int field, double& value, bool& isNull) const;
    uint8_t getMultipleWriteProtectionLabel(int field, double& start, double& end) const;
    void pushSha1(int field, const unsigned char* sha1);
    void dropBlobCache();
    void refreshBlobField(int field);
    adt::SharedPtr<DataRecord> cloneVirtual() const;
    void dispose() override;

    adt::SharedPtr<RecordContent> content;
    // Oldest first; element 0 is the server's version when its number is 0.
    adt::Array<adt::SharedPtr<RecordContent>> olderVersions;
    std::unique_ptr<BlobFileSha1Cache> sha1Cache;
    BlobCache blobCache;
    int32_t changeNo = 0;
    uint32_t deletionTransaction = 0;
    uint8_t state = Pending;
    adt::LongString traceText;

private:
    void checkEditable() const;
};

class TableDescriptor;
class RecordBufferParser;

// What a records cache is made for.
struct RecordsCacheParam {
    double tableId = 0;
    double ssTableId = 0;
    adt::Array<int32_t> ssTableFields;
    double ownerValue = 0;
    bool isVirtual = false;
    bool ownerFlag = false;
    bool traced = false;
    bool hasActualPoint = false;
    double actualPoint = 0;
    DataActionHint reloadHint;
};

// The records of one table by id for the data models that read it; what it
// lacks it asks the server for, one request a frame at most.
class RecordsCache : public adt::RcObject, public core::RequestCallback {
public:
    // Results of prefetchRecord.
    enum Prefetch : int32_t {
        PrefetchKnown = 0,
        PrefetchQueued = 1,
        PrefetchLimit = 2,
    };

    RecordsCache() = default;
    ~RecordsCache() override;

    void init(const RecordsCacheParam& param, adt::SharedPtr<TableDescriptor> table);
    bool isCompatible(const RecordsCacheParam& param) const;
    bool isCompatible(double tableId, bool hasActualPoint, double actualPoint) const;
    void notifyShared();

    bool containsRecord(double id) const;
    // False when the id is unknown: the caller decides whether to load it.
    // A record on its way is given empty, not absent.
    bool findRecord(double id, adt::SharedPtr<DataRecord>& record, bool& absent) const;
    int32_t prefetchRecord(double id, const DataActionHint& hint, uint32_t limit);
    void executeLoadRecords(double id, const DataActionHint& hint);
    // Stores the parser's row.
    adt::SharedPtr<DataRecord> loadRecord(RecordBufferParser& parser, const adt::Array<int32_t>& fieldMap);
    // Id 0 asks for a generated one.
    adt::SharedPtr<DataRecord> createRecord(uint32_t transactionNo, double id);
    adt::SharedPtr<DataRecord> addRecord(const adt::SharedPtr<RecordContent>& content);
    void notifyCommitDeleteRecord(double id);
    void notifyRollbackRecord(double id, uint32_t flags);
    void notifyAbsentRecord(double id);
    void notifyAbsentRecords(const adt::Array<double>& ids);
    void notifyAbsentRecords(RecordIdSet& ids);
    void notifyReset();
    // The change registry's calls: true while the cache has follow-up work.
    virtual bool notifyServerDataDeleted(double tableId, const adt::Array<double>& ids);
    virtual bool notifyServerDataModified(double tableId, const adt::Array<double>& ids);
    virtual bool processServerDataChanges();
    void makeVirtual();
    bool cloneVirtualRecord(double id, const adt::SharedPtr<RecordsCache>& source, bool copy,
                            adt::SharedPtr<DataRecord>& record);
    void dropVirtualRecords(const adt::Array<adt::SharedPtr<DataRecord>>& records);
    void dropBlobCache();

    void makeAsync();
    // One step, once a frame while the step task is queued.
    bool isAsyncTaskComplete();
    // For the step task.
    bool runAsyncSteps() { return isAsyncTaskComplete(); }
    void notifyFreeAsyncTask() { _stepTask = nullptr; }

    void requestComplete(core::RequestCallbackTask* task) override;
    void requestError(core::RequestCallbackTask* task) override;
    bool requestChunk(core::RequestCallbackTask* task, const void* data, int length) override;
    void dispose() override;

    const RecordsCacheParam& param() const { return _param; }
    int count() const { return _records.Count(); }
    bool isQueued(double id) const { return _queued && _queued->FindKey(id); }
    bool isRequested(double id) const { return _requested && _requested->FindKey(id); }
    bool isAbsent(double id) const { return _absent.FindKey(id) != nullptr; }
    size_t waitingForId() const { return _waiting.count(); }

private:
    struct RecordTraits {
        using ItemType = adt::SharedPtr<DataRecord>;
        using KeyType = double;
        static unsigned HashCode(double id) { return adt::DoubleHashCode(id); }
        static double GetKey(const ItemType& r) { return r->recordId(); }
        static bool EqualKeys(double a, double b) { return a == b; }
    };

    DataRecord* find(double id) const;
    void store(const adt::SharedPtr<DataRecord>& record);
    void remove(double id);
    void queue(double id, const DataActionHint& hint);
    void sendQueued();
    void serveWaiting();
    // Reads one piece of the reply: the layout, then ids and rows.
    void readReply(GetRecordContentTask& task, const void* data, size_t size);

    RecordsCacheParam _param;
    adt::HashTable<RecordTraits> _records;
    adt::SharedPtr<TableDescriptor> _table;
    adt::Array<adt::SharedPtr<DataRecord>> _waiting;
    RecordIdSet _absent;
    std::unique_ptr<RecordIdSet> _queued;
    std::unique_ptr<RecordIdSet> _requested;
    DataActionHint _loadHint;
    std::unique_ptr<RecordIdSet> _serverDeleted;
    std::unique_ptr<RecordIdSet> _serverModified;
    core::FreeNotifyAsyncTask<RecordsCache>* _stepTask = nullptr;
};

// The caches a data model root or a table datasource owns.
class RecordsCacheProvider : public adt::RcObject {
public:
    ~RecordsCacheProvider() override;

    void notifyCommitDeleteRecord(double tableId, double id);
    void notifyRollbackRecord(double tableId, double id, uint32_t flags);
    void dispose() override;

    adt::Array<adt::SharedPtr<RecordsCache>> caches;

private:
    RecordsCache* firstOf(double tableId) const;
};

} // namespace dm
