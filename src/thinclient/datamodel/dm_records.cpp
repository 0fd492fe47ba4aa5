#include "thinclient/datamodel/dm_records.h"

#include "adt/adt_assert.h"
#include "adt/adt_exception.h"
#include "adt/adt_log.h"
#include "adt/adt_string_buffer.h"
#include "thinclient/datamodel/dm_modification.h"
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

} // namespace dm
