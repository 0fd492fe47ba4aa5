#include "thinclient/datamodel/dm_records.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "adt/adt_assert.h"
#include "adt/adt_exception.h"
#include "adt/adt_log.h"
#include "adt/adt_string_buffer.h"
#include "thinclient/core/async_error_list.h"
#include "thinclient/core/async_task_queue.h"
#include "thinclient/datamodel/dm_notify.h"
#include "thinclient/core/connection_services.h"
#include "thinclient/core/tools_services.h"
#include "adt/adt_tagged_reader.h"
#include "thinclient/datamodel/dm_modification.h"
#include "thinclient/datamodel/record_parser.h"
#include "thinclient/datamodel/table_metadata.h"

namespace dm {

namespace {

constexpr uint32_t RecordFlagsOfInterest =
    RecordContent::RF_DELETED | RecordContent::RF_MODIFIED | RecordContent::RF_NEW;

} // namespace

DataRecord::DataRecord(adt::SharedPtr<RecordContent> first, BlobCache blobs)
    : content(std::move(first)), blobCache(std::move(blobs))
{
}

DataRecord::~DataRecord() = default;

double DataRecord::recordId() const
{
    ADT_ASSERT_TEXT(content, "content");
    return content->recordId();
}

uint32_t DataRecord::transactionFlags() const
{
    return content ? content->recordFlags() & RecordFlagsOfInterest : 0;
}

bool DataRecord::isNewRecord() const
{
    return content && (content->recordFlags() & RecordContent::RF_NEW) != 0;
}

adt::SharedPtr<RecordContent> DataRecord::topContent() const
{
    return olderVersions.count() ? olderVersions[0] : content;
}

void DataRecord::checkEditable() const
{
    ADT_ASSERT_TEXT(state == Complete, "state == Complete");
    if (deletionTransaction != 0)
        throw adt::Exception("Can not edit deleted record");
}

bool DataRecord::pushContent(const adt::SharedPtr<RecordContent>& next)
{
    checkEditable();
    ADT_ASSERT_TEXT(content && next, "content && next");
    const uint32_t n = next->transactionNo();
    if (n == 0) {
        if (olderVersions.count()) {
            if (olderVersions[0]->transactionNo() == 0)
                olderVersions[0] = next;
            else
                olderVersions.insert(0, next);
            return false;
        }
        if (content->transactionNo() != 0) {
            olderVersions.pushBack(next);
            return false;
        }
    }
    if (n == content->transactionNo()) {
        if (!next->equals(*content)) {
            content = next;
            ++changeNo;
        }
        return false;
    }
    olderVersions.pushBack(content);
    content = next;
    ++changeNo;
    return true;
}

void DataRecord::pushFront(bool reset, const adt::SharedPtr<RecordContent>& server)
{
    ADT_ASSERT_TEXT(state == Complete, "state == Complete");
    ADT_ASSERT_TEXT(server && server->transactionNo() == 0, "content->transactionNo() == 0");
    if (reset) {
        olderVersions.clear();
        deletionTransaction = 0;
        if (content && server->equals(*content))
            return;
        content = server;
        ++changeNo;
        return;
    }
    if (olderVersions.count()) {
        if (olderVersions[0]->transactionNo() == 0)
            olderVersions[0] = server;
        else
            olderVersions.insert(0, server);
        return;
    }
    if (content && content->transactionNo() != 0) {
        olderVersions.pushBack(server);
        return;
    }
    // The server's bytes of blobs may have changed with the row.
    const bool dropped = blobCache && blobCache->deleteOriginal();
    if (content && server->equals(*content)) {
        if (dropped)
            ++changeNo;
        return;
    }
    content = server;
    ++changeNo;
}

void DataRecord::commit(uint32_t transactionNo, const adt::SharedPtr<ModificationDatasource>& datasource,
                        const ServerModification* modification)
{
    ++changeNo;
    ADT_ASSERT_TEXT(content, "content");
    adt::SharedPtr<TableDescriptor> table = datasource ? datasource->tableDescriptor() : nullptr;
    if (modification && table) {
        for (const ServerModification::Value& v : modification->values) {
            try {
                const FieldDescriptor* f = table->findField(v.fieldId);
                if (!f)
                    continue;
                adt::SharedPtr<RecordContent> copy;
                const uint32_t own = content->transactionNo();
                if (v.isText)
                    content->editSetString(table, own, f->index, v.text, copy);
                else
                    content->editSetDouble(table, own, f->index, v.number, copy, RecordContent::etOrdinary);
                ADT_ASSERT_TEXT(!copy, "!newVersion");
            } catch (const adt::Exception& e) {
                adt::StringBuffer text;
                adt::Exception::dump(e, text);
                adt::WriteLog(adt::LogError, text.c_str());
            }
        }
    }
    content = content->commit();
    olderVersions.clear();
    if (blobCache)
        blobCache->commit(transactionNo);
    sha1Cache.reset();
}

uint32_t DataRecord::rollback(uint32_t n)
{
    ++changeNo;
    if (!content)
        return 0;
    if (olderVersions.count() == 0 && (content->recordFlags() & RecordContent::RF_NEW))
        return NoVersionLeft;
    const uint32_t flags = content->recordFlags() & RecordFlagsOfInterest;
    if (flags)
        ++changeNo;
    if (olderVersions.count()) {
        olderVersions.pushBack(content);
        content = nullptr;
        for (size_t i = olderVersions.count(); i-- > 0;) {
            const uint32_t t = olderVersions[i]->transactionNo();
            if (t != 0 && t >= n) {
                olderVersions.deleteAt(i);
                continue;
            }
            content = olderVersions[i];
            olderVersions.deleteAt(i);
            break;
        }
    }
    if (deletionTransaction != 0 && deletionTransaction >= n) {
        deletionTransaction = 0;
        if (state == Deleted)
            state = Complete;
    }
    if (blobCache)
        blobCache->rollback(n);
    sha1Cache.reset();
    return content ? flags : NoVersionLeft;
}

bool DataRecord::getDoubleOrInt(int field, double& value, bool& isNull) const
{
    value = 0;
    isNull = true;
    if (!content)
        return false;
    switch (content->representingType(field)) {
    case INTEGER:
    case VARIANT:
        isNull = content->isNull(field);
        if (!isNull)
            value = content->getInt(field);
        return true;
    case FLOAT:
        isNull = content->isNull(field);
        if (!isNull)
            value = content->getDouble(field);
        return true;
    default:
        return false;
    }
}

uint8_t DataRecord::getMultipleWriteProtectionLabel(int field, double& start, double& end) const
{
    uint32_t flags = 0;
    const adt::SharedPtr<RecordContent> oldest = topContent();
    if (oldest && oldest->transactionNo() == 0)
        oldest->getStartMWPLanel(field, start, flags);
    if (content)
        content->getEndMWPLanel(field, end, flags);
    return uint8_t(flags);
}

void DataRecord::pushSha1(int field, const unsigned char* sha1)
{
    if (!sha1Cache)
        sha1Cache = std::make_unique<BlobFileSha1Cache>();
    sha1Cache->addCheckSum(field, sha1);
    ++changeNo;
}

void DataRecord::dropBlobCache()
{
    if (blobCache)
        blobCache->deleteOriginal();
}

void DataRecord::refreshBlobField(int field)
{
    if (blobCache)
        blobCache->refreshField(field);
}

adt::SharedPtr<DataRecord> DataRecord::cloneVirtual() const
{
    adt::SharedPtr<DataRecord> copy(new DataRecord);
    copy->state = Complete;
    if (blobCache)
        copy->blobCache = blobCache->clone();
    copy->changeNo = changeNo;
    copy->deletionTransaction = deletionTransaction;
    if (content)
        copy->content = content->clone();
    return copy;
}

void DataRecord::dispose()
{
    olderVersions.clear();
    blobCache = nullptr;
    sha1Cache.reset();
}

namespace {

std::string numberText(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", v);
    return text;
}

} // namespace

RecordsCache::~RecordsCache()
{
    dispose();
    _queued.reset();
    _requested.reset();
    _serverDeleted.reset();
    _serverModified.reset();
    for (adt::HashTable<RecordTraits>::Iterator it(_records); it; ++it)
        (*it)->dispose();
    _records.Clear();
}

void RecordsCache::init(const RecordsCacheParam& param, adt::SharedPtr<TableDescriptor> table)
{
    _param = param;
    _table = std::move(table);
    if (!_param.isVirtual)
        serverDataChangeRegistry().registerCache(this);
}

bool RecordsCache::isCompatible(const RecordsCacheParam& param) const
{
    return isCompatible(param.tableId, param.hasActualPoint, param.actualPoint) &&
           param.isVirtual == _param.isVirtual;
}

bool RecordsCache::isCompatible(double tableId, bool hasActualPoint, double actualPoint) const
{
    return tableId == _param.tableId && hasActualPoint == _param.hasActualPoint &&
           (!hasActualPoint || actualPoint == _param.actualPoint);
}

void RecordsCache::notifyShared()
{
    _param.reloadHint.datasourceId = 0;
    _param.reloadHint.sourceNumber = 0;
}

DataRecord* RecordsCache::find(double id) const
{
    adt::SharedPtr<DataRecord>* found = _records.FindKey(id);
    return found ? found->get() : nullptr;
}

bool RecordsCache::containsRecord(double id) const
{
    return find(id) != nullptr;
}

bool RecordsCache::findRecord(double id, adt::SharedPtr<DataRecord>& record, bool& absent) const
{
    if (DataRecord* r = find(id)) {
        record = r;
        absent = false;
        return true;
    }
    if (_param.isVirtual || _absent.FindKey(id)) {
        absent = true;
        return true;
    }
    if (isQueued(id) || isRequested(id)) {
        record = nullptr;
        absent = false;
        return true;
    }
    return false;
}

void RecordsCache::queue(double id, const DataActionHint& hint)
{
    _loadHint = hint;
    if (!_queued)
        _queued = std::make_unique<RecordIdSet>();
    _queued->Insert(id);
    makeAsync();
}

void RecordsCache::executeLoadRecords(double id, const DataActionHint& hint)
{
    if (_param.isVirtual)
        return;
    queue(id, hint);
}

int32_t RecordsCache::prefetchRecord(double id, const DataActionHint& hint, uint32_t limit)
{
    if (_param.isVirtual)
        return PrefetchQueued;
    if (find(id) || isQueued(id) || isRequested(id) || isAbsent(id))
        return PrefetchKnown;
    queue(id, hint);
    return uint32_t(_queued->Count()) > limit ? PrefetchLimit : PrefetchQueued;
}

void RecordsCache::makeAsync()
{
    if (_stepTask)
        return;
    _stepTask = new core::FreeNotifyAsyncTask<RecordsCache>(this);
    core::globalATQ.PushBack(_stepTask);
}

bool RecordsCache::isAsyncTaskComplete()
{
    if (!_table)
        return true;
    sendQueued();
    serveWaiting();
    return _waiting.count() == 0;
}

void RecordsCache::sendQueued()
{
    if (!_queued || _queued->Count() == 0)
        return;
    if (!_requested)
        _requested = std::make_unique<RecordIdSet>();
    GetRecordContentTask::Arg arg;
    arg.tableId = _param.tableId;
    for (RecordIdSet::Iterator it(*_queued); it; ++it) {
        arg.ids.pushBack(*it);
        _requested->Insert(*it);
    }
    arg.outstanding = std::move(_queued);
    arg.hasActualPoint = _param.hasActualPoint;
    arg.actualPoint = _param.actualPoint;
    core::addServerConnectionNetTask(nullptr, new GetRecordContentTask(arg, _loadHint, this));
}

void RecordsCache::serveWaiting()
{
    size_t handled = 0;
    for (size_t i = _waiting.count(); i-- > 0;) {
        DataRecord& r = *_waiting[i];
        if (r.state == Pending) {
            double id = 0;
            if (!tools::generateUniqueNumberIdentifier(id))
                break;
            r.content->initRecordId(id);
            r.state = PendingComplete;
            store(_waiting[i]);
        }
        ++handled;
    }
    for (; handled > 0; --handled)
        _waiting.deleteAt(_waiting.count() - 1);
}

void RecordsCache::store(const adt::SharedPtr<DataRecord>& record)
{
    _records.Insert(record);
}

void RecordsCache::remove(double id)
{
    adt::SharedPtr<DataRecord>* found = _records.FindKey(id);
    if (!found)
        return;
    (*found)->dispose();
    _records.DeleteKey(id);
}

void RecordsCache::readReply(GetRecordContentTask& task, const void* data, size_t size)
{
    adt::TaggedBufferReader reader(data, size);
    bool haveId = false;
    double id = 0;
    for (adt::Tag tag = reader.NextTag(); tag != 0; tag = reader.NextTag()) {
        switch (tag) {
        case 27: {
            adt::MemoryBuffer layout;
            reader.Get(layout);
            if (layout.Size() % sizeof(RecordField) != 0)
                throw adt::Exception("Ошибка протокола: описание полей записей не кратно 8 байтам");
            task.fields.setCount(layout.Size() / sizeof(RecordField));
            if (layout.Size())
                std::memcpy(task.fields.data(), layout.Data(), layout.Size());
            if (_table)
                _table->getFieldMap(task.fields, task.fieldMap);
            break;
        }
        case 1:
            reader.GetRaw(&id, sizeof id);
            haveId = true;
            break;
        case 2: {
            if (!haveId)
                throw adt::Exception("Ошибка протокола: строка записи без её идентификатора");
            adt::MemoryBuffer row;
            reader.Get(row);
            RecordBufferParser parser(row, task.fields);
            parser.recordId = id;
            if (_table)
                loadRecord(parser, task.fieldMap);
            if (_requested)
                _requested->DeleteKey(id);
            if (task.outstanding)
                task.outstanding->DeleteKey(id);
            haveId = false;
            break;
        }
        default:
            break;
        }
    }
}

bool RecordsCache::requestChunk(core::RequestCallbackTask* task, const void* data, int length)
{
    auto* records = dynamic_cast<GetRecordContentTask*>(task);
    if (!records || length < 0)
        return false;
    readReply(*records, data, size_t(length));
    return true;
}

void RecordsCache::requestComplete(core::RequestCallbackTask* task)
{
    auto* records = dynamic_cast<GetRecordContentTask*>(task);
    if (records) {
        try {
            // A reply that came whole rather than in pieces.
            if (!task->resultContent.IsEmpty())
                readReply(*records, task->resultContent.Data(), task->resultContent.Size());
        } catch (const adt::Exception& e) {
            task->failureText = e.what();
            requestError(task);
            return;
        }
        if (records->outstanding)
            notifyAbsentRecords(*records->outstanding);
    }
    core::RequestCallback::requestComplete(task);
    if (_requestTasks.count() == 0 && (!_queued || _queued->Count() == 0))
        _requested.reset();
}

void RecordsCache::requestError(core::RequestCallbackTask* task)
{
    async_error_list.add(task->failureText.c_str());
    DataActionHint hint;
    if (auto* records = dynamic_cast<GetRecordContentTask*>(task))
        hint = records->hint;
    std::string where;
    if (task->failureDetail.Length())
        where = std::string(task->failureDetail.c_str()) + "\n";
    where += "форма: " + numberText(hint.modelNodeId) + "таблица: " + numberText(_param.tableId) +
             "источник: " + std::to_string(hint.sourceNumber);
    async_error_list.add(where.c_str());
    core::RequestCallback::requestError(task);
}

adt::SharedPtr<DataRecord> RecordsCache::loadRecord(RecordBufferParser& parser, const adt::Array<int32_t>& fieldMap)
{
    adt::SharedPtr<DataRecord> existing;
    if (DataRecord* r = find(parser.recordId))
        existing = r;
    if (existing && existing->state == Deleted) {
        adt::WriteLog(adt::LogError, "Получение записей источника, которые были удалены");
        return existing;
    }
    BlobCache blobs = existing && existing->blobCache ? existing->blobCache : BlobCache(new BlobContainer);
    adt::SharedPtr<RecordContent> content(new RecordContent);
    content->createFromParser(_table, parser, fieldMap, blobs);
    if (existing) {
        if (!existing->blobCache && blobs->count())
            existing->blobCache = blobs;
        existing->pushFront(_param.isVirtual, content);
        return existing;
    }
    adt::SharedPtr<DataRecord> record(new DataRecord(content, blobs->count() ? blobs : BlobCache()));
    record->state = Complete;
    store(record);
    return record;
}

adt::SharedPtr<DataRecord> RecordsCache::createRecord(uint32_t transactionNo, double id)
{
    bool generated = true;
    if (id == 0)
        generated = tools::generateUniqueNumberIdentifier(id);
    if (generated && find(id))
        throw adt::Exception("Record ID already exists");
    adt::SharedPtr<RecordContent> content(new RecordContent);
    content->createNew(transactionNo, generated ? id : 0, _table);
    adt::SharedPtr<DataRecord> record(new DataRecord(content, BlobCache(new BlobContainer)));
    if (!generated) {
        record->state = Pending;
        _waiting.pushBack(record);
        makeAsync();
        return record;
    }
    record->state = PendingComplete;
    store(record);
    return record;
}

adt::SharedPtr<DataRecord> RecordsCache::addRecord(const adt::SharedPtr<RecordContent>& content)
{
    adt::SharedPtr<DataRecord> record(new DataRecord(content, BlobCache(new BlobContainer)));
    record->state = Complete;
    // The cache keeps the record it has; the caller gets that one.
    if (DataRecord* cached = find(content->recordId())) {
        record->dispose();
        return cached;
    }
    store(record);
    return record;
}

void RecordsCache::notifyCommitDeleteRecord(double id)
{
    remove(id);
}

void RecordsCache::notifyRollbackRecord(double id, uint32_t flags)
{
    if (flags & RecordContent::RF_NEW)
        remove(id);
}

void RecordsCache::notifyAbsentRecord(double id)
{
    _absent.Insert(id);
    if (_queued)
        _queued->DeleteKey(id);
    if (_requested)
        _requested->DeleteKey(id);
}

void RecordsCache::notifyAbsentRecords(const adt::Array<double>& ids)
{
    for (double id : ids)
        notifyAbsentRecord(id);
}

void RecordsCache::notifyAbsentRecords(RecordIdSet& ids)
{
    adt::Array<double> list;
    for (RecordIdSet::Iterator it(ids); it; ++it)
        list.pushBack(*it);
    notifyAbsentRecords(list);
}

void RecordsCache::notifyReset()
{
    _absent.Clear();
}

bool RecordsCache::notifyServerDataDeleted(double tableId, const adt::Array<double>& ids)
{
    if (_param.isVirtual) {
        _serverDeleted.reset();
        _serverModified.reset();
        return false;
    }
    if (tableId != _param.tableId || ids.count() == 0)
        return false;
    if (!_serverDeleted)
        _serverDeleted = std::make_unique<RecordIdSet>();
    for (double id : ids)
        _serverDeleted->Insert(id);
    return true;
}

bool RecordsCache::notifyServerDataModified(double tableId, const adt::Array<double>& ids)
{
    if (_param.isVirtual) {
        _serverDeleted.reset();
        _serverModified.reset();
        return false;
    }
    if (tableId != _param.tableId || ids.count() == 0)
        return false;
    if (!_serverModified)
        _serverModified = std::make_unique<RecordIdSet>();
    for (double id : ids)
        _serverModified->Insert(id);
    return true;
}

bool RecordsCache::processServerDataChanges()
{
    if (_param.isVirtual || (_table && _table->keyKind == 2)) {
        _serverDeleted.reset();
        _serverModified.reset();
        return false;
    }
    if (std::unique_ptr<RecordIdSet> modified = std::move(_serverModified)) {
        for (RecordIdSet::Iterator it(*modified); it; ++it)
            queue(*it, _param.reloadHint);
    }
    if (std::unique_ptr<RecordIdSet> deleted = std::move(_serverDeleted)) {
        for (RecordIdSet::Iterator it(*deleted); it; ++it)
            remove(*it);
    }
    return (_serverDeleted && _serverDeleted->Count()) || (_serverModified && _serverModified->Count());
}

void RecordsCache::makeVirtual()
{
    _param.isVirtual = true;
    // Deferred: the registry may be walking its caches right now.
    serverDataChangeRegistry().unregisterCache(this, core::ReadRule);
}

bool RecordsCache::cloneVirtualRecord(double id, const adt::SharedPtr<RecordsCache>& source, bool copy,
                                      adt::SharedPtr<DataRecord>& record)
{
    if (!_param.isVirtual)
        return false;
    bool absent = false;
    adt::SharedPtr<DataRecord> here;
    findRecord(id, here, absent);
    if (copy && source) {
        adt::SharedPtr<DataRecord> there;
        bool missing = false;
        if (!source->findRecord(id, there, missing) || missing || !there)
            return bool(record = here);
        if (here) {
            here->pushContent(there->content);
        } else {
            here = there->cloneVirtual();
            store(here);
        }
    }
    record = here;
    return bool(here);
}

void RecordsCache::dropVirtualRecords(const adt::Array<adt::SharedPtr<DataRecord>>& list)
{
    if (!_param.isVirtual)
        return;
    for (const adt::SharedPtr<DataRecord>& r : list) {
        if (r && r->content && (r->content->recordFlags() & RecordFlagsOfInterest))
            remove(r->recordId());
    }
}

void RecordsCache::dropBlobCache()
{
    for (adt::HashTable<RecordTraits>::Iterator it(_records); it; ++it)
        (*it)->dropBlobCache();
}

void RecordsCache::dispose()
{
    serverDataChangeRegistry().unregisterCache(this, core::WriteRule);
    if (_stepTask) {
        _stepTask->owner = nullptr;
        _stepTask = nullptr;
    }
    cleanup();
    for (adt::SharedPtr<DataRecord>& r : _waiting)
        r->dispose();
    _waiting.clear();
    _table = nullptr;
}

RecordsCacheProvider::~RecordsCacheProvider()
{
    dispose();
}

RecordsCache* RecordsCacheProvider::firstOf(double tableId) const
{
    for (const adt::SharedPtr<RecordsCache>& c : caches)
        if (c->param().tableId == tableId)
            return c.get();
    return nullptr;
}

void RecordsCacheProvider::notifyCommitDeleteRecord(double tableId, double id)
{
    if (RecordsCache* c = firstOf(tableId))
        c->notifyCommitDeleteRecord(id);
}

void RecordsCacheProvider::notifyRollbackRecord(double tableId, double id, uint32_t flags)
{
    if (!(flags & RecordContent::RF_NEW))
        return;
    if (RecordsCache* c = firstOf(tableId))
        c->notifyRollbackRecord(id, flags);
}

void RecordsCacheProvider::dispose()
{
    for (adt::SharedPtr<RecordsCache>& c : caches)
        c->dispose();
    caches.clear();
}

} // namespace dm
