// The data requests the record storage sends: the record contents of a
// table by id, a blob's bytes or size, and the server-generated values of a
// new record.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "adt/adt_array.h"
#include "adt/adt_buffer.h"
#include "adt/adt_hash_table.h"
#include "adt/adt_string.h"
#include "adt/adt_rc.h"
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

class BlobMemory;
class DataRecord;
class FieldDescriptor;
class TableDescriptor;

// The raw body of requests 33 and 525: where a blob lives.
#pragma pack(push, 1)
struct BlobAddress {
    uint32_t zero = 0;
    double tableId = 0;
    double recordId = 0;
    int32_t fieldId = 0;
};
#pragma pack(pop)
static_assert(sizeof(BlobAddress) == 24, "sent as it lies in memory");

// Request 33 on the table's database: the bytes of one blob field of a
// record, delivered into the blob memory the task takes from the record's
// blob container.
class GetBlobDataRequestTask : public core::RequestTask {
public:
    static constexpr int Code = 33;

    GetBlobDataRequestTask(const TableDescriptor& table, const adt::SharedPtr<DataRecord>& record, int32_t fieldId);
    ~GetBlobDataRequestTask() override;

    // A record that dropped its content no longer wants the bytes: the
    // request is cancelled and the task finishes.
    bool isComplete() override;
    void execute() override;
    void error(const adt::LongString& text, const adt::LongString& detail) override;

    const adt::SharedPtr<BlobMemory>& blob() const { return _blob; }

private:
    adt::SharedPtr<DataRecord> _record;
    adt::SharedPtr<BlobMemory> _blob;
    BlobAddress _address;
};

// Request 525 on the table's database: the size of one blob field, stored in
// the record's content at the field's index.
class GetBlobSizeRequestTask : public core::RequestTask {
public:
    static constexpr int Code = 525;

    GetBlobSizeRequestTask(const TableDescriptor& table, const adt::SharedPtr<DataRecord>& record, int32_t fieldId,
                           int fieldIndex);
    ~GetBlobSizeRequestTask() override;

    bool isComplete() override;
    void execute() override;
    void error(const adt::LongString& text, const adt::LongString& detail) override;

private:
    void loaded();

    adt::SharedPtr<DataRecord> _record;
    int _fieldIndex;
    BlobAddress _address;
};

// Request 96 on the table: the values the server generates for a new
// record's fields, one generator per field.
class GenerateFieldValueRequest : public core::RequestCallbackTask {
public:
    static constexpr int Code = 96;

    GenerateFieldValueRequest(double tableId, const DataActionHint& hint, core::RequestCallback* receiver);
    ~GenerateFieldValueRequest() override;

    // The field's id, its generator kind (the value generator, else the
    // stamp) and its generator text.
    void addGenerator(const FieldDescriptor& field);
    bool start() override;

    // Hands the reply's values to the initializer by field id: numbers
    // through addNumberConst(int, double), texts through
    // addStringConst(int, adt::LongString).
    template <class Initializer>
    void applyTo(Initializer& initializer) const
    {
        readValues([&](int32_t fieldId, double value) { initializer.addNumberConst(fieldId, value); },
                   [&](int32_t fieldId, const adt::LongString& text) { initializer.addStringConst(fieldId, text); });
    }

    void readValues(const std::function<void(int32_t, double)>& number,
                    const std::function<void(int32_t, const adt::LongString&)>& text) const;

    struct Generator {
        int32_t fieldId = 0;
        int32_t kind = 0;
        adt::LongString text;
    };
    const adt::Array<Generator>& generators() const { return _generators; }

private:
    adt::Array<Generator> _generators;
    adt::MemoryBuffer _body;
};

} // namespace dm
