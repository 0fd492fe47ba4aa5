#include "thinclient/datamodel/dm_modification.h"

#include "thinclient/datamodel/table_metadata.h"

namespace dm {

ModificationDatasource::ModificationDatasource(adt::SharedPtr<TableDescriptor> table, uint32_t uid)
    : _tableDescriptor(std::move(table)), _uid(uid)
{
}

ModificationDatasource::~ModificationDatasource() = default;

double ModificationDatasource::tableId() const
{
    return _tableDescriptor ? _tableDescriptor->tableId : 0;
}

void ModificationDatasource::dispose()
{
    _requiredFields.clear();
    _tableDescriptor = nullptr;
    _retrieval = nullptr;
}

} // namespace dm
