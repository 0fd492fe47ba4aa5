// The data requests the record storage sends: the record contents of a
// table by id.
#pragma once

#include <cstdint>
#include <memory>

#include "adt/adt_array.h"
#include "adt/adt_buffer.h"
#include "adt/adt_hash_table.h"
#include "thinclient/core/datamodel_services.h"
#include "thinclient/core/hash_traits.h"
#include "thinclient/core/request_task.h"

namespace dm {

using RecordIdSet = adt::HashTable<core::DoubleTraits, 4>;

// Request 30 on node 0: the rows of the listed records of a table.
class GetRecordContentTask : public core::RequestCallbackTask {
public:
    static constexpr int Code = 30;

    struct Arg {
        double tableId = 0;
        adt::Array<double> ids;
        // Handed over to the task: the ids not delivered yet.
        std::unique_ptr<RecordIdSet> outstanding;
        bool hasActualPoint = false;
        double actualPoint = 0;
    };

    GetRecordContentTask(Arg& arg, const DataActionHint& hint, core::RequestCallback* receiver);
    ~GetRecordContentTask() override;

    std::unique_ptr<RecordIdSet> outstanding;
    // The reply's row layout and where its columns go in the table.
    adt::Array<RecordField> fields;
    adt::Array<int32_t> fieldMap;
    DataActionHint hint;

private:
    adt::MemoryBuffer _body;
};

} // namespace dm
