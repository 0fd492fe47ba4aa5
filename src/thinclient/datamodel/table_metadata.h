// Table and field descriptors: how the client sees a server table, built from
// the table node's metadata content (a tag stream) that the runtime content
// cache fetches; the per-model cache of descriptors; and the capabilities of
// the databases the tables live in (how each sorts nulls).
#pragma once

#include <cstdint>
#include <memory>

#include "adt/adt_array.h"
#include "adt/adt_buffer.h"
#include "adt/adt_hash.h"
#include "adt/adt_hash_table.h"
#include "adt/adt_rc.h"
#include "adt/adt_string.h"
#include "thinclient/core/complete_waiter.h"
#include "thinclient/core/datamodel_services.h"
#include "thinclient/core/mtd_node_cache.h"
#include "thinclient/core/request_task.h"

namespace adt {
class TaggedReader;
}

namespace dm {

// The titles of the data types; every one but that of "none" is a constant
// of its own.
inline constexpr const char S_TYPE_PRIMARY_KEY[] = "Первичный ключ";
inline constexpr const char S_TYPE_INTEGER[] = "Целое";
inline constexpr const char S_TYPE_DOUBLE[] = "Дробное";
inline constexpr const char S_TYPE_STRING[] = "Строка";
inline constexpr const char S_TYPE_DATE_TIME[] = "Дата/время";
inline constexpr const char S_TYPE_INTERVAL[] = "Временной интервал";
inline constexpr const char S_TYPE_DIRECTORY[] = "Справочник";
inline constexpr const char S_TYPE_BOOLEAN[] = "Логическое";
inline constexpr const char S_TYPE_BLOB[] = "BLOB";
inline constexpr const char S_TYPE_FILE[] = "Blob Файл";
inline constexpr const char S_TYPE_METATREE_NODE[] = "Узел метаданных";
inline constexpr const char S_TYPE_VARIANT[] = "Variant";
inline constexpr const char S_TYPE_BIG_NUMBER[] = "Большое число";
inline constexpr const char S_TYPE_UNICODE[] = "Строка UNICODE";
inline constexpr const char S_TYPE_GEOMETRY[] = "Геометрия";

// Entry i titles data type i - 1 (the key, -1, first); the last entry, of
// code 15, is empty.
extern const char* const dataTypeTranslatedNames[17];
// The title of a code; codes outside -1..14 have the empty one.
const char* dataTypeTitle(int code);

// How a database orders nulls.
enum NullSortKind : int32_t {
    nskDefault = 0,
    nskFirst = 1,
    nskLast = 2,
};

// Values of a string field's sort modificator bit.
enum SortModificator : int32_t {
    smNone = 0,
    smRightAlign = 1,
};

struct FieldLocation {
    double tableId = 0;
    int32_t fieldId = 0;
};

// One alternative of a multi-table lookup.
struct MultiLookupAlternative {
    int32_t fieldId = 0;
    adt::Array<FieldLocation> locations;
    double tableId = 0;
};

class MultiLookupInfo {
public:
    adt::Array<MultiLookupAlternative> alternatives;

    bool isEmpty() const { return alternatives.count() == 0; }
    // The field id of the first alternative for that table, else 0.
    int32_t mappedFieldID(double tableId) const;
};

class FieldDescriptor {
public:
    enum Flags : uint32_t {
        FF_TAG26 = 0x1,
        FF_PRIMARY_KEY = 0x2,
        FF_RIGHT_ALIGN = 0x4,
        FF_TAG24 = 0x8,
        FF_TAG38 = 0x10,
        FF_TAG66 = 0x20,
        FF_TAG76 = 0x40,
        FF_TAG77 = 0x80,
        FF_TAG64 = 0x100,
        FF_HAS_DEFAULT = 0x400,
        FF_COMPUTED = 0x800,
        FF_NOT_ZERO = 0x1000,
        FF_RANGE = 0x2000,
    };

    FieldDescriptor() = default;
    FieldDescriptor(FieldDescriptor&&) = default;
    FieldDescriptor& operator=(FieldDescriptor&&) = default;

    // Keeps generator types 3, 4 and 10 apart as stamps; types the data
    // type cannot take are dropped.
    void setValueGeneratorType(int32_t type);
    // 0 none, 1 integer, 2 number, 3 text: how the default is held.
    int defaultValueKind() const;
    bool isVirtual() const;
    bool isPrimaryKey() const { return (flags & FF_PRIMARY_KEY) != 0; }

    int32_t id = 0;
    int32_t size = 0;
    adt::LongString name;
    DataType dataType = NONE;
    DataType declaredDataType = NONE;
    adt::LongString rawName;
    double directory = 0;
    int32_t directoryField = 0;
    adt::LongString caption;
    int32_t valueGeneratorType = 0;
    int32_t stampGeneratorType = 0;
    adt::Array<FieldDescriptor*> dependents;
    int32_t generatorSource = 0;
    int32_t tag75Value = 0;
    adt::LongString generatorParameter;
    int32_t textBlob = 0;
    int32_t tag32Value = 0;
    int32_t scriptDecimals = -1;
    int32_t virtualKind = 0;
    int32_t formatId = 0;
    adt::MemoryBuffer formatSettings;
    int32_t labelKind = 0;
    int32_t companionLabelId = 0;
    FieldDescriptor* companionLabel = nullptr;
    adt::LongString tag44Text;
    int32_t tag46Flag = 0;
    std::unique_ptr<MultiLookupInfo> _multiLookupFields;
    adt::LongString tag80Text;
    int32_t tag81Flag = 0;
    adt::LongString defaultText;
    uint8_t defaultNumber[8] = {};
    double rangeMinimum = 0;
    double rangeMaximum = 0;
    adt::LongString tag33Text3;
    adt::LongString tag33Text1;
    uint32_t flags = 0;
    int32_t index = -1;
};

struct UniqueConstraintField {
    int32_t index = -1;
    uint8_t dataType = 0;
};

struct UniqueConstraint {
    int32_t id = 0;
    adt::LongString name;
    adt::Array<UniqueConstraintField> fields;
};

class TableDescriptorCache;

class TableDescriptor : public core::NodeCacheCallback {
public:
    enum Flags : uint32_t {
        TF_LOADED = 0x1,
        TF_TAG78 = 0x2,
        TF_TAG30_CLEARS = 0x4,
        TF_TAG29_CLEARS = 0x8,
        TF_LABEL = 0x10,
        TF_TIME_LABEL = 0x20,
        TF_TAG48 = 0x40,
        TF_TAG31 = 0x80,
        TF_VALUE_GENERATOR = 0x100,
        TF_STAMP_GENERATOR = 0x200,
        TF_COMPOSITE_KEY = 0x400,
        TF_TAG26 = 0x800,
        TF_COMPUTED = 0x1000,
        TF_TEXTS = 0x2000,
        TF_FINISHED = 0x80000000u,
    };

    struct LinkInfo {
        int32_t id = 0;
        adt::LongString caption;
        adt::LongString text;
        double tableId = 0;
    };

    explicit TableDescriptor(double tableId);
    TableDescriptor(double tableId, adt::SharedPtr<core::CompletionWaiter> waiter);
    TableDescriptor(double tableId, const adt::Array<adt::SharedPtr<core::CompletionWaiter>>& waiters);
    ~TableDescriptor() override;

    // Reads the metadata stream and derives the key, labels, generators and
    // constraints. The stream comes from the server: a damaged one throws
    // adt::Exception and leaves the descriptor half read.
    void load(adt::TaggedReader& reader);
    // load, then marked loaded and finished.
    void explicitLoad(adt::TaggedReader& reader);

    // Id -1 is the single key field (none for a key of several fields).
    FieldDescriptor* findField(int32_t id);
    // Entry i of map: the index of the first field with the id of column i
    // of a reply, or -1.
    void getFieldMap(const adt::Array<RecordField>& recordFields, adt::Array<int32_t>& map) const;
    const adt::Array<LinkInfo>& getLinkInfoList();
    const adt::Array<UniqueConstraint>& uniqueConstraints() const { return _uniqueConstraints; }

    double nodeCache_waitingNodeId() override { return tableId; }
    double nodeCache_ownerId() override;
    void nodeCache_complete() override;
    void dispose() override;

    bool isFinished() const { return (flags & TF_FINISHED) != 0; }
    bool isLoaded() const { return (flags & TF_LOADED) != 0; }
    int fieldCount() const { return int(fields.count()); }

    double tableId;
    double databaseId = 0;
    adt::LongString name;
    adt::Array<FieldDescriptor> fields;
    uint8_t keyKind = 0;
    uint8_t tag60Value = 0;
    int32_t versionLabelId = 0;
    adt::MemoryBuffer links;
    adt::MemoryBuffer tag47Bytes;
    adt::MemoryBuffer tag61Bytes;
    adt::Array<FieldDescriptor*> keyFields;
    FieldDescriptor* keyField = nullptr;
    std::unique_ptr<FieldDescriptor> recordIdField;
    adt::LongString keyRawName;
    int32_t nonNumericKey = 0;
    adt::Array<UniqueConstraint> _uniqueConstraints;
    adt::Array<LinkInfo> linkList;
    adt::LongString errorText;
    adt::LongString errorDetail;
    adt::LongString tag54Text;
    adt::LongString tag70Text;
    uint32_t flags = TF_TAG30_CLEARS | TF_TAG29_CLEARS;
    adt::Array<adt::SharedPtr<core::CompletionWaiter>> waiters;
    adt::SharedPtr<TableDescriptorCache> ownerCache;

private:
    void readTag(adt::TaggedReader& reader, uint8_t tag, int32_t& stagedGenerator, bool& sawTag62,
                 bool& sawComputed);
    FieldDescriptor& currentField(uint8_t tag);
    void readLookups(adt::TaggedReader& reader);
    void readUniqueConstraints(adt::TaggedReader& reader);
    void deriveAfterLoad(bool computed);
    void finishFailed(const char* text, const char* detail);
    void releaseWaiters();
};

class TableDescriptorCache : public adt::RcObject {
public:
    TableDescriptorCache() = default;
    ~TableDescriptorCache() override;

    // None for table id 0; an unknown table is requested with the waiter
    // waiting for it.
    TableDescriptor* getTableDescriptor(double tableId, adt::SharedPtr<core::CompletionWaiter> waiter);
    void cacheTableDescriptor(double tableId, adt::SharedPtr<core::CompletionWaiter> waiter);
    void cacheTableDescriptor(double tableId, const adt::Array<adt::SharedPtr<core::CompletionWaiter>>& waiters);
    // Never requests.
    TableDescriptor* findTableDescriptor(double tableId) const;
    void dispose() override;

    int count() const { return _table ? _table->Count() : 0; }

private:
    struct TableDescriptorTraits {
        using ItemType = adt::SharedPtr<TableDescriptor>;
        using KeyType = double;
        static unsigned HashCode(double id) { return adt::DoubleHashCode(id); }
        static double GetKey(const ItemType& d) { return d->tableId; }
        static bool EqualKeys(double a, double b) { return a == b; }
    };
    using Table = adt::HashTable<TableDescriptorTraits>;

    // Step 3 of a look-up: the waiters join a descriptor still loading.
    TableDescriptor* known(double tableId, const adt::Array<adt::SharedPtr<core::CompletionWaiter>>& waiters);
    TableDescriptor* request(double tableId, const adt::Array<adt::SharedPtr<core::CompletionWaiter>>& waiters,
                             bool insertFirst);

    std::unique_ptr<Table> _table;
};

// String comparison of a database.
using StringCompareFunction = int (*)(const char*, const char*);

class DatabaseCaps : public adt::RcObject {
public:
    enum State : int32_t {
        NotRequested = 0,
        Requested = 1,
        Answered = 2,
    };

    double databaseId = 0;
    int32_t nullSort = nskDefault;
    StringCompareFunction compare = nullptr;
    int32_t state = NotRequested;
};

class DatabaseCapsArray : public core::RequestCallback {
public:
    DatabaseCapsArray() = default;
    ~DatabaseCapsArray() override;

    // The record of the database, made when absent.
    DatabaseCaps& get(double databaseId);
    // Asks the server once per database.
    void cacheCaps(double databaseId);
    // True once the answer (or the failure) is in.
    bool getCaps(double databaseId, DatabaseCaps& caps);
    // Only the default kind is resolved: first when the database sorts nulls
    // first, else last (also while the answer is outstanding).
    void updateNullSortKind(double databaseId, int32_t& kind);
    bool isComplete() const;

    void requestComplete(core::RequestCallbackTask* task) override;
    void requestError(core::RequestCallbackTask* task) override;

    int count() const { return int(_items.count()); }
    // For tests: no records, no request of ours in flight.
    void resetForTests();

private:
    DatabaseCaps* find(double databaseId) const;

    adt::Array<adt::SharedPtr<DatabaseCaps>> _items;
};

extern DatabaseCapsArray databaseCaps;

} // namespace dm
