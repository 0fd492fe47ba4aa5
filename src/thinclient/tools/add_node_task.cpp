#include "thinclient/tools/add_node_task.h"

#include "adt/adt_string_buffer.h"
#include "adt/adt_tagged_reader.h"
#include "adt/adt_tagged_writer.h"
#include "thinclient/core/async_error_queue.h"

namespace tools {

AddNodeTask::AddNodeTask(double parentId, int32_t type, const adt::LongString& name)
    : core::RequestTask(AddNodeRequestCode, 0), parentId(parentId), type(type)
{
    {
        adt::TaggedBufferWriter writer(body);
        writer.PutDouble(3, parentId);
        writer.PutInt32(2, type);
        writer.PutAnsiCharsUtf8(4, name.c_str());
        writer.Flush();
    }
    query.body = body.Data();
    query.bodySize = uint32_t(body.Size());
}

AddNodeTask::~AddNodeTask() = default;

void AddNodeTask::execute()
{
    adt::TaggedBufferReader reader;
    getResultReader(reader);
    for (adt::Tag tag = reader.NextTag(); tag != 0; tag = reader.NextTag())
        if (tag == 1) {
            newNodeId = reader.GetDouble();
            break;
        }
}

void AddNodeTask::error(const adt::LongString& text, const adt::LongString& detail)
{
    adt::StringBuffer message;
    message.Append("Невозможно добавить узел: ").Append(text.c_str());
    core::globalAsyncErrors.add(adt::LongString(message.c_str()), detail);
}

} // namespace tools
