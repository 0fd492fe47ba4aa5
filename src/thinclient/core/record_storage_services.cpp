#include "thinclient/core/record_storage_services.h"

namespace dm {

ServerDataChangeListener serverDataChangeListener;

void ServerDataChangeListener::replicate(double tableId, const RowChangingInfo* records, size_t count)
{
    if (_handler)
        _handler(tableId, records, count);
}

ServerDataChangeListener::Handler ServerDataChangeListener::setHandler(Handler handler)
{
    Handler previous = _handler;
    _handler = handler;
    return previous;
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
