#include "thinclient/datamodel/dm_requests.h"

#include "adt/adt_tagged_writer.h"

namespace dm {

GetRecordContentTask::GetRecordContentTask(Arg& arg, const DataActionHint& hint, core::RequestCallback* receiver)
    : core::RequestCallbackTask(Code, 0, receiver), outstanding(std::move(arg.outstanding)), hint(hint)
{
    {
        adt::TaggedBufferWriter writer(_body);
        writer.PutDouble(5, arg.tableId);
        writer.PutUint32(6, uint32_t(arg.ids.count()));
        writer.PutRaw(7, arg.ids.data(), arg.ids.count() * sizeof(double));
        // Until the user constants are built the client changes none of
        // them, so item 32 never goes.
        if (arg.hasActualPoint)
            writer.PutDouble(33, arg.actualPoint);
        writer.PutDouble(41, hint.modelNodeId);
        writer.PutUint32(42, hint.datasourceId);
    }
    query.body = _body.Data();
    query.bodySize = uint32_t(_body.Size());
    tableId = arg.tableId;
}

GetRecordContentTask::~GetRecordContentTask() = default;

} // namespace dm
