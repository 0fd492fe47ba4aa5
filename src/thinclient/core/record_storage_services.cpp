#include "thinclient/core/record_storage_services.h"

#include "adt/adt_services.h"

namespace core {

namespace {

adt::ServiceSlot<RecordStorageServices> storage;

} // namespace

void RecordStorageServices::noCachedRows(double, const dm::RowChangingInfo*, size_t) {}

const RecordStorageServices* installRecordStorageServices(const RecordStorageServices* services)
{
    return storage.install(services);
}

} // namespace core

namespace dm {

ServerDataChangeListener serverDataChangeListener;

void ServerDataChangeListener::replicate(double tableId, const RowChangingInfo* records, size_t count)
{
    core::storage.get().replicate(tableId, records, count);
}

bool VariantValue::equals(const VariantValue& other) const
{
    return reference == other.reference && formatId == other.formatId && dataType == other.dataType &&
           value.equals(other.value);
}

void VariantValue::assign(const VariantValue& other)
{
    value.assign(other.value);
    reference = other.reference;
    formatId = other.formatId;
    dataType = other.dataType;
}

} // namespace dm
