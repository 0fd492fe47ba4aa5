// What a commit needs of a datasource (its table, its required fields, its
// parent link), and the values the server assigned to a record during a
// commit.
#pragma once

#include <cstdint>

#include "adt/adt_array.h"
#include "adt/adt_rc.h"
#include "adt/adt_string.h"
#include "thinclient/core/datamodel_services.h"

namespace dm {

class TableDescriptor;
class FieldDescriptor;

class ModificationDatasource : public adt::RcObject {
public:
    struct Field {
        FieldDescriptor* field = nullptr;
        adt::LongString message;
    };

    // For direct row changes without a datasource: the table and a uid only.
    ModificationDatasource(adt::SharedPtr<TableDescriptor> table, uint32_t uid);
    ~ModificationDatasource() override;

    double tableId() const;
    adt::SharedPtr<TableDescriptor> tableDescriptor() const { return _tableDescriptor; }
    void dispose() override;

    adt::SharedPtr<TableDescriptor> _tableDescriptor;
    adt::SharedPtr<Retrieval> _retrieval;
    adt::Array<Field> _requiredFields;
    uint32_t _uid = 0;
    bool _checkRequired = false;
    double _parentTableId = 0;
    uint32_t _linkId = 0;
    adt::LongString _deleteMessage;
};

// Field values the server set while committing a record.
struct ServerModification {
    struct Value {
        int32_t fieldId = 0;
        double number = 0;
        adt::LongString text;
        bool isText = false;
    };

    adt::Array<Value> values;
};

} // namespace dm
