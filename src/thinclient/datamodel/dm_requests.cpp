#include "thinclient/datamodel/dm_requests.h"

#include <cstring>

#include "adt/adt_tagged_reader.h"
#include "adt/adt_tagged_writer.h"
#include "thinclient/datamodel/dm_records.h"
#include "thinclient/datamodel/record_content.h"
#include "thinclient/datamodel/table_metadata.h"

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

namespace {

BlobAddress blobAddress(const TableDescriptor& table, const DataRecord& record, int32_t fieldId)
{
    BlobAddress a;
    a.tableId = table.tableId;
    a.recordId = record.recordId();
    a.fieldId = fieldId;
    return a;
}

void sendAddress(core::Request& request, const BlobAddress& address)
{
    request.query.body = &address;
    request.query.bodySize = sizeof address;
    request.query.s = -1;
    request.tableId = address.tableId;
}

// The blob tasks stop asking once the record let go of its content (it was
// refreshed or disposed): nobody reads the answer any more.
bool recordGone(core::RequestTask& task, const DataRecord& record)
{
    if (record.content)
        return false;
    if (task.isInFlight())
        task.cancel("запись освобождена", nullptr, nullptr);
    return true;
}

} // namespace

GetBlobDataRequestTask::GetBlobDataRequestTask(const TableDescriptor& table, const adt::SharedPtr<DataRecord>& record,
                                               int32_t fieldId)
    : core::RequestTask(Code, table.databaseId), _record(record), _address(blobAddress(table, *record, fieldId))
{
    if (!_record->blobCache)
        _record->blobCache = new BlobContainer;
    _blob = _record->blobCache->load(fieldId);
    sendAddress(*this, _address);
}

GetBlobDataRequestTask::~GetBlobDataRequestTask() = default;

bool GetBlobDataRequestTask::isComplete()
{
    return recordGone(*this, *_record) || core::RequestTask::isComplete();
}

void GetBlobDataRequestTask::execute()
{
    _blob->content(resultContent.Data(), resultContent.Size());
    ++_record->changeNo;
}

void GetBlobDataRequestTask::error(const adt::LongString& text, const adt::LongString& detail)
{
    _blob->setError(text, detail);
    ++_record->changeNo;
}

GetBlobSizeRequestTask::GetBlobSizeRequestTask(const TableDescriptor& table, const adt::SharedPtr<DataRecord>& record,
                                               int32_t fieldId, int fieldIndex)
    : core::RequestTask(Code, table.databaseId),
      _record(record),
      _fieldIndex(fieldIndex),
      _address(blobAddress(table, *record, fieldId))
{
    sendAddress(*this, _address);
}

GetBlobSizeRequestTask::~GetBlobSizeRequestTask() = default;

bool GetBlobSizeRequestTask::isComplete()
{
    return recordGone(*this, *_record) || core::RequestTask::isComplete();
}

void GetBlobSizeRequestTask::execute()
{
    if (resultContent.Size() == sizeof(int64_t)) {
        int64_t size = 0;
        memcpy(&size, resultContent.Data(), sizeof size);
        _record->content->updateBlob(_fieldIndex, size);
        ++_record->changeNo;
        return;
    }
    loaded();
}

void GetBlobSizeRequestTask::error(const adt::LongString&, const adt::LongString&)
{
    loaded();
}

void GetBlobSizeRequestTask::loaded()
{
    _record->content->isLoadingBlobSize(_fieldIndex, false);
    ++_record->changeNo;
}

GenerateFieldValueRequest::GenerateFieldValueRequest(double tableId, const DataActionHint& hint,
                                                     core::RequestCallback* receiver)
    : core::RequestCallbackTask(Code, tableId, receiver)
{
    query.s = -1;
    this->tableId = tableId;
    formId = hint.modelNodeId;
    dmId = int32_t(hint.datamodel);
    dsId = int32_t(hint.datasourceId);
}

GenerateFieldValueRequest::~GenerateFieldValueRequest() = default;

void GenerateFieldValueRequest::addGenerator(const FieldDescriptor& field)
{
    Generator g;
    g.fieldId = field.id;
    g.kind = field.valueGeneratorType != 0 ? field.valueGeneratorType : field.stampGeneratorType;
    g.text = field.generatorParameter;
    _generators.pushBack(std::move(g));
}

bool GenerateFieldValueRequest::start()
{
    _body.SetSize(0);
    {
        adt::TaggedBufferWriter writer(_body);
        for (const Generator& g : _generators) {
            writer.PutInt32(1, g.fieldId);
            writer.PutInt32(2, g.kind);
            if (g.text.Length() > 0)
                writer.PutRaw(3, g.text.c_str(), size_t(g.text.Length()));
        }
    }
    query.body = _body.Data();
    query.bodySize = uint32_t(_body.Size());
    return core::RequestCallbackTask::start();
}

void GenerateFieldValueRequest::readValues(const std::function<void(int32_t, double)>& number,
                                           const std::function<void(int32_t, const adt::LongString&)>& text) const
{
    adt::TaggedBufferReader reader(resultContent.Data(), resultContent.Size());
    int32_t fieldId = 0;
    while (adt::Tag tag = reader.NextTag()) {
        switch (tag) {
        case 2:
            reader.GetInt32(2, fieldId);
            break;
        case 50: {
            const double value = reader.GetDouble();
            if (fieldId != 0)
                number(fieldId, value);
            break;
        }
        case 52:
        case 53: {
            adt::LongString value;
            reader.GetUtf8(value);
            if (fieldId != 0)
                text(fieldId, value);
            break;
        }
        default:
            break;
        }
    }
}

} // namespace dm
