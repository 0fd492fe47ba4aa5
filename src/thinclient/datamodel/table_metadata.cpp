#include "thinclient/datamodel/table_metadata.h"

#include <string>

#include "thinclient/gui/fltk/FL/fl_utf8.h"
#include "adt/adt_assert.h"
#include "adt/adt_exception.h"
#include "adt/adt_tagged_reader.h"
#include "thinclient/core/connection_services.h"
#include "thinclient/core/mtd_node_content_cache.h"

namespace dm {

const char* const dataTypeTranslatedNames[17] = {
    S_TYPE_PRIMARY_KEY, "Никакой", S_TYPE_INTEGER, S_TYPE_DOUBLE, S_TYPE_STRING, S_TYPE_DATE_TIME,
    S_TYPE_INTERVAL, S_TYPE_DIRECTORY, S_TYPE_BOOLEAN, S_TYPE_BLOB, S_TYPE_FILE, S_TYPE_METATREE_NODE,
    S_TYPE_VARIANT, S_TYPE_BIG_NUMBER, S_TYPE_UNICODE, S_TYPE_GEOMETRY, "",
};

const char* dataTypeTitle(int code)
{
    if (code < -1 || code > 14)
        return dataTypeTranslatedNames[16];
    return dataTypeTranslatedNames[code + 1];
}

DatabaseCapsArray databaseCaps;

namespace {

constexpr adt::Tag TypedDoubleTag = 151;
constexpr adt::Tag TypedNestedTag = 202;
constexpr int GetDatabaseCapsCode = 21;

// The metadata is the server's: what the reader cannot place fails the
// whole descriptor instead of stopping the program.
[[noreturn]] void damaged(const std::string& what)
{
    throw adt::Exception(("Метаданные таблицы повреждены: " + what).c_str());
}

int32_t readInt32(adt::TaggedReader& reader)
{
    int32_t value = 0;
    reader.GetRaw(&value, sizeof value);
    return value;
}

int32_t inRange(int32_t value, int32_t high)
{
    return value >= 0 && value <= high ? value : 0;
}

// The tag's own payload is passed over; the next item, with its own tag,
// holds the value.
double readTypedDouble(adt::TaggedReader& reader)
{
    reader.NextTag();
    double value = 0;
    reader.GetRaw(TypedDoubleTag, &value, sizeof value);
    return value;
}

bool isOneOf(int type, std::initializer_list<int> types)
{
    for (int t : types)
        if (type == t)
            return true;
    return false;
}

} // namespace

int32_t MultiLookupInfo::mappedFieldID(double tableId) const
{
    for (const MultiLookupAlternative& a : alternatives)
        if (a.tableId == tableId)
            return a.fieldId;
    return 0;
}

void FieldDescriptor::setValueGeneratorType(int32_t t)
{
    if (t == 0) {
        valueGeneratorType = 0;
        return;
    }
    if (dataType != DATETIME) {
        if (!isOneOf(dataType, {INTEGER, FLOAT, STRING, DIRECTORY, METATREENODE})) {
            valueGeneratorType = 0;
            return;
        }
        if (t != 4 && t != 11)
            generatorSource = 0;
    }
    if (t > 11) {
        valueGeneratorType = 0;
    } else if (t == 3 || t == 4 || t == 10) {
        stampGeneratorType = t;
        valueGeneratorType = 0;
    } else {
        valueGeneratorType = t;
    }
}

int FieldDescriptor::defaultValueKind() const
{
    if (!(flags & FF_HAS_DEFAULT) || dataType > UNICODE)
        return 0;
    switch (dataType) {
    case NONE:
    case BLOB:
    case FILE:
    case VARIANT:
        return 0;
    case INTEGER:
    case BOOLEAN:
        return 1;
    case STRING:
    case BIGNUMBER:
    case UNICODE:
        return 3;
    default:
        return 2;
    }
}

bool FieldDescriptor::isVirtual() const
{
    return dataType == VARIANT || virtualKind != 0 || (flags & FF_COMPUTED) != 0;
}

TableDescriptor::TableDescriptor(double tableId) : tableId(tableId) {}

TableDescriptor::TableDescriptor(double tableId, adt::SharedPtr<core::CompletionWaiter> waiter) : tableId(tableId)
{
    ADT_ASSERT_TEXT(core::hasServerConnection(), "serverConnection");
    if (waiter)
        waiters.pushBack(waiter);
}

TableDescriptor::TableDescriptor(double tableId, const adt::Array<adt::SharedPtr<core::CompletionWaiter>>& list)
    : tableId(tableId), waiters(list)
{
    ADT_ASSERT_TEXT(core::hasServerConnection(), "serverConnection");
}

TableDescriptor::~TableDescriptor() = default;

FieldDescriptor& TableDescriptor::currentField(uint8_t tag)
{
    if (fields.count() == 0)
        damaged("поле (тег " + std::to_string(tag) + ") до начала первого поля (fieldDescriptor)");
    return fields[fields.count() - 1];
}

void TableDescriptor::load(adt::TaggedReader& reader)
{
    int32_t staged = 0;
    bool sawTag62 = false;
    bool sawComputed = false;
    for (adt::Tag tag = reader.NextTag(); tag != 0; tag = reader.NextTag())
        readTag(reader, tag, staged, sawTag62, sawComputed);
    if (fields.count() > 0)
        fields[fields.count() - 1].setValueGeneratorType(staged);
    deriveAfterLoad(sawTag62 && sawComputed);
}

void TableDescriptor::explicitLoad(adt::TaggedReader& reader)
{
    load(reader);
    flags |= TF_FINISHED | TF_LOADED;
}

void TableDescriptor::readTag(adt::TaggedReader& reader, uint8_t tag, int32_t& staged, bool& sawTag62,
                              bool& sawComputed)
{
    switch (tag) {
    case 10: {
        if (fields.count() > 0)
            fields[fields.count() - 1].setValueGeneratorType(staged);
        staged = 0;
        FieldDescriptor field;
        field.index = int32_t(fields.count());
        field.id = readInt32(reader);
        fields.pushBack(std::move(field));
        return;
    }
    case 20:
        databaseId = readTypedDouble(reader);
        return;
    case 23:
        reader.GetUtf8(name);
        return;
    case 27:
        keyKind = uint8_t(inRange(readInt32(reader), 3));
        return;
    case 29:
        flags &= ~TF_TAG29_CLEARS;
        return;
    case 30:
        flags &= ~TF_TAG30_CLEARS;
        return;
    case 31:
        flags |= TF_TAG31;
        return;
    case 34:
        tag60Value = 0;
        return;
    case 45:
        reader.NextTag();
        reader.Get(links);
        return;
    case 47:
        reader.NextTag();
        reader.Get(tag47Bytes);
        return;
    case 48:
        flags |= TF_TAG48;
        return;
    case 52:
        readUniqueConstraints(reader);
        return;
    case 54:
        reader.GetUtf8(tag54Text);
        return;
    case 58:
        staged = readInt32(reader);
        return;
    case 60:
        tag60Value = uint8_t(inRange(readInt32(reader), 2));
        return;
    case 61:
        reader.NextTag();
        reader.Get(tag61Bytes);
        return;
    case 62:
        sawTag62 = true;
        return;
    case 70: {
        reader.NextTag();
        adt::MemoryTaggedReader nested;
        reader.Get(TypedNestedTag, nested);
        for (adt::Tag sub = nested.NextTag(); sub != 0; sub = nested.NextTag()) {
            if (sub == 1) {
                nested.GetUtf8(tag70Text);
                flags |= TF_TEXTS;
            }
        }
        return;
    }
    case 78:
        flags |= TF_TAG78;
        return;
    default:
        break;
    }

    // The tags of the field started last.
    static constexpr adt::Tag fieldTags[] = {11, 12, 13, 14, 16, 17, 19, 21, 24, 26, 32, 33, 35, 36, 38, 39, 40, 41,
                                             44, 46, 55, 56, 63, 64, 66, 67, 68, 69, 71, 72, 74, 75, 76, 77, 79, 80,
                                             81, 82, 83};
    bool isFieldTag = false;
    for (adt::Tag t : fieldTags)
        isFieldTag = isFieldTag || t == tag;
    if (!isFieldTag)
        return;
    FieldDescriptor& f = currentField(tag);
    switch (tag) {
    case 11:
        reader.GetUtf8(f.rawName);
        break;
    case 12: {
        const int32_t type = readInt32(reader);
        f.dataType = f.declaredDataType = type >= -1 && type <= 14 ? DataType(uint8_t(type)) : NONE;
        if (type == BIGNUMBER)
            f.size = 100;
        break;
    }
    case 13:
        reader.GetUtf8(f.caption);
        break;
    case 14:
        f.size = readInt32(reader);
        break;
    case 16:
        f.directory = readTypedDouble(reader);
        break;
    case 17:
        f.directoryField = readInt32(reader);
        break;
    case 19:
        reader.GetUtf8(f.name);
        break;
    case 21:
        f.formatId = readInt32(reader);
        break;
    case 24:
        f.flags |= FieldDescriptor::FF_TAG24;
        break;
    case 26:
        f.flags |= FieldDescriptor::FF_TAG26;
        flags |= TF_TAG26;
        break;
    case 32:
        f.tag32Value = inRange(readInt32(reader), 5);
        break;
    case 33: {
        reader.NextTag();
        adt::MemoryTaggedReader nested;
        reader.Get(TypedNestedTag, nested);
        for (adt::Tag sub = nested.NextTag(); sub != 0; sub = nested.NextTag()) {
            if (sub == 1 || sub == 3) {
                nested.GetUtf8(sub == 1 ? f.tag33Text1 : f.tag33Text3);
                flags |= TF_TEXTS;
            }
        }
        break;
    }
    case 35:
        reader.GetRaw(&f.rangeMaximum, 8);
        f.flags |= FieldDescriptor::FF_RANGE;
        break;
    case 36:
        reader.GetRaw(&f.rangeMinimum, 8);
        f.flags |= FieldDescriptor::FF_RANGE;
        break;
    case 38:
        f.flags |= FieldDescriptor::FF_TAG38;
        break;
    case 39:
        f.textBlob = inRange(readInt32(reader), 1);
        break;
    case 40:
        f.virtualKind = inRange(readInt32(reader), 2);
        break;
    case 41:
        readLookups(reader);
        break;
    case 44:
        reader.GetUtf8(f.tag44Text);
        break;
    case 46:
        f.tag46Flag = inRange(readInt32(reader), 1);
        break;
    case 55:
        f.flags |= FieldDescriptor::FF_PRIMARY_KEY;
        break;
    case 56:
        f.flags |= FieldDescriptor::FF_RIGHT_ALIGN;
        break;
    case 63:
        // Only whether the next item has bytes counts; the main loop then
        // passes over it.
        reader.NextTag();
        if (reader.CurrentTag() != 0 && reader.CurrentTagSize() > 0) {
            f.flags |= FieldDescriptor::FF_COMPUTED;
            sawComputed = true;
        }
        break;
    case 64:
        f.flags |= FieldDescriptor::FF_TAG64;
        break;
    case 66:
        f.flags |= FieldDescriptor::FF_TAG66;
        break;
    case 67:
        f.labelKind = inRange(readInt32(reader), 2);
        break;
    case 68:
        f.companionLabelId = readInt32(reader);
        break;
    case 69:
        f.scriptDecimals = readInt32(reader);
        break;
    case 71:
        reader.GetUtf8(f.generatorParameter);
        break;
    case 72:
        f.generatorSource = readInt32(reader);
        break;
    case 74: {
        uint8_t notZero = 0;
        reader.GetRaw(&notZero, 1);
        f.flags |= FieldDescriptor::FF_RANGE;
        if (notZero)
            f.flags |= FieldDescriptor::FF_NOT_ZERO;
        else
            f.flags &= ~FieldDescriptor::FF_NOT_ZERO;
        break;
    }
    case 75:
        f.tag75Value = readInt32(reader);
        break;
    case 76:
        f.flags |= FieldDescriptor::FF_TAG76;
        break;
    case 77:
        f.flags |= FieldDescriptor::FF_TAG77;
        break;
    case 79:
        reader.Get(f.formatSettings);
        break;
    case 80:
        reader.GetUtf8(f.tag80Text);
        break;
    case 81:
        f.tag81Flag = inRange(readInt32(reader), 1);
        break;
    case 82:
        reader.GetRaw(f.defaultNumber, 8);
        f.flags |= FieldDescriptor::FF_HAS_DEFAULT;
        break;
    case 83:
        reader.GetUtf8(f.defaultText);
        f.flags |= FieldDescriptor::FF_HAS_DEFAULT;
        break;
    default:
        break;
    }
}

void TableDescriptor::readLookups(adt::TaggedReader& reader)
{
    FieldDescriptor& f = fields[fields.count() - 1];
    reader.NextTag();
    adt::MemoryTaggedReader nested;
    reader.Get(nested);
    for (adt::Tag sub = nested.NextTag(); sub != 0; sub = nested.NextTag()) {
        if (sub == 1) {
            if (!f._multiLookupFields)
                f._multiLookupFields = std::make_unique<MultiLookupInfo>();
            MultiLookupAlternative alternative;
            alternative.fieldId = readInt32(nested);
            f._multiLookupFields->alternatives.pushBack(std::move(alternative));
            continue;
        }
        if (sub != 2 && sub != 4)
            continue;
        if (!f._multiLookupFields || f._multiLookupFields->isEmpty())
            damaged("подстановка без начала (fieldDescriptor->_multiLookupFields)");
        MultiLookupAlternative& last =
            f._multiLookupFields->alternatives[f._multiLookupFields->alternatives.count() - 1];
        if (sub == 4) {
            nested.GetRaw(&last.tableId, 8);
            continue;
        }
        FieldLocation location;
        location.tableId = readTypedDouble(nested);
        nested.NextTag();
        nested.GetRaw(3, &location.fieldId, 4);
        last.locations.pushBack(location);
    }
}

void TableDescriptor::readUniqueConstraints(adt::TaggedReader& reader)
{
    reader.NextTag();
    adt::MemoryTaggedReader nested;
    reader.Get(nested);
    for (adt::Tag sub = nested.NextTag(); sub != 0; sub = nested.NextTag()) {
        if (sub == 1) {
            UniqueConstraint constraint;
            constraint.id = readInt32(nested);
            _uniqueConstraints.pushBack(std::move(constraint));
            continue;
        }
        if (sub != 2 && sub != 3)
            continue;
        if (_uniqueConstraints.count() == 0)
            damaged("ограничение уникальности без начала (тег " + std::to_string(sub) + ")");
        UniqueConstraint& last = _uniqueConstraints[_uniqueConstraints.count() - 1];
        if (sub == 2) {
            nested.GetUtf8(last.name);
        } else {
            // The field id waits here until the fields are all known.
            UniqueConstraintField field;
            field.index = readInt32(nested);
            last.fields.pushBack(field);
        }
    }
}

void TableDescriptor::deriveAfterLoad(bool computed)
{
    if (computed)
        flags |= TF_COMPUTED;
    flags &= ~(TF_LABEL | TF_VALUE_GENERATOR | TF_STAMP_GENERATOR);

    keyFields.clear();
    keyField = nullptr;
    if (keyKind == 0 || keyKind == 2) {
        recordIdField = std::make_unique<FieldDescriptor>();
        recordIdField->id = -1;
        recordIdField->dataType = FLOAT;
        recordIdField->declaredDataType = PRIMARYKEY;
        recordIdField->rawName = "ID";
        recordIdField->flags = FieldDescriptor::FF_TAG26 | FieldDescriptor::FF_PRIMARY_KEY;
        recordIdField->index = int32_t(fields.count());
        keyField = recordIdField.get();
        keyFields.pushBack(keyField);
    } else {
        flags |= TF_COMPOSITE_KEY;
        for (FieldDescriptor& f : fields)
            if (f.isPrimaryKey())
                keyFields.pushBack(&f);
        if (keyFields.count() == 1) {
            keyField = keyFields[0];
            keyRawName = keyField->rawName;
            if (isOneOf(keyField->dataType, {PRIMARYKEY, INTEGER, FLOAT, DIRECTORY, BOOLEAN, METATREENODE})) {
                flags &= ~TF_COMPOSITE_KEY;
                nonNumericKey = 0;
            } else {
                nonNumericKey = 1;
            }
        }
    }

    for (FieldDescriptor& f : fields) {
        if (f.valueGeneratorType != 0) {
            flags |= TF_VALUE_GENERATOR;
            if (f.valueGeneratorType == 11 && f.generatorSource != 0)
                if (FieldDescriptor* source = findField(f.generatorSource))
                    source->dependents.pushBack(&f);
        }
        if (f.stampGeneratorType != 0)
            flags |= TF_STAMP_GENERATOR;
        if (f.labelKind != 0) {
            bool isKey = false;
            for (FieldDescriptor* k : keyFields)
                isKey = isKey || k == &f;
            if (isKey || !isOneOf(f.dataType, {INTEGER, FLOAT, DATETIME, INTERVAL})) {
                f.labelKind = 0;
            } else {
                flags |= TF_LABEL;
                if (f.dataType == DATETIME)
                    flags |= TF_TIME_LABEL;
                if (f.labelKind == 2)
                    versionLabelId = f.id;
            }
        }
        if (f.companionLabelId != 0)
            f.companionLabel = findField(f.companionLabelId);
    }

    for (UniqueConstraint& c : _uniqueConstraints) {
        for (UniqueConstraintField& entry : c.fields) {
            const int32_t id = entry.index;
            if (id == -1) {
                entry.index = int32_t(fields.count());
                entry.dataType = PRIMARYKEY;
                continue;
            }
            entry.index = -1;
            entry.dataType = NONE;
            for (const FieldDescriptor& f : fields) {
                if (f.id == id) {
                    entry.index = f.index;
                    entry.dataType = f.dataType;
                    break;
                }
            }
        }
    }
}

FieldDescriptor* TableDescriptor::findField(int32_t id)
{
    if (id == -1)
        return keyFields.count() == 1 ? keyField : nullptr;
    for (FieldDescriptor& f : fields)
        if (f.id == id)
            return &f;
    return nullptr;
}

void TableDescriptor::getFieldMap(const adt::Array<RecordField>& recordFields, adt::Array<int32_t>& map) const
{
    map.setCount(recordFields.count());
    for (size_t i = 0; i < recordFields.count(); ++i) {
        map[i] = -1;
        for (const FieldDescriptor& f : fields) {
            if (f.id == recordFields[i].id) {
                map[i] = f.index;
                break;
            }
        }
    }
}

const adt::Array<TableDescriptor::LinkInfo>& TableDescriptor::getLinkInfoList()
{
    if (linkList.count() != 0 || links.IsEmpty())
        return linkList;
    adt::TaggedBufferReader reader(links);
    for (adt::Tag tag = reader.NextTag(); tag != 0; tag = reader.NextTag()) {
        if (tag == 1) {
            LinkInfo link;
            link.id = readInt32(reader);
            linkList.pushBack(std::move(link));
            continue;
        }
        if (tag != 2 && tag != 3 && tag != 4)
            continue;
        if (linkList.count() == 0) {
            linkList.clear();
            damaged("связь без начала (тег " + std::to_string(tag) + ")");
        }
        LinkInfo& last = linkList[linkList.count() - 1];
        if (tag == 2)
            reader.GetUtf8(last.text);
        else if (tag == 4)
            reader.GetUtf8(last.caption);
        else
            last.tableId = readTypedDouble(reader);
    }
    return linkList;
}

double TableDescriptor::nodeCache_ownerId()
{
    for (const adt::SharedPtr<core::CompletionWaiter>& w : waiters)
        if (w->value != 0)
            return w->value;
    return 0;
}

void TableDescriptor::releaseWaiters()
{
    waiters.clear();
}

void TableDescriptor::finishFailed(const char* text, const char* detail)
{
    releaseWaiters();
    ownerCache = nullptr;
    flags &= ~TF_LOADED;
    flags |= TF_FINISHED;
    errorText = text;
    errorDetail = detail;
}

void TableDescriptor::nodeCache_complete()
{
    // The cache may let go of this descriptor while the waiters run.
    adt::SharedPtr<TableDescriptor> self(this);
    adt::MemoryBuffer content;
    const int state = core::globalRuntimeContentCache.getContent(tableId, content, nullptr);
    if (state == core::NodeCacheLoading) {
        flags &= ~TF_LOADED;
        return;
    }
    if (state != core::NodeCacheReady) {
        adt::LongString text, detail;
        core::globalRuntimeContentCache.getError(tableId, text, detail);
        finishFailed(text.c_str(), detail.c_str());
        return;
    }
    try {
        adt::TaggedBufferReader reader(content);
        load(reader);
    } catch (const adt::Exception& e) {
        finishFailed(e.what(), "");
        return;
    }
    databaseCaps.cacheCaps(databaseId);
    if (ownerCache) {
        adt::SharedPtr<TableDescriptorCache> owner = std::move(ownerCache);
        ownerCache = nullptr;
        for (const FieldDescriptor& f : fields) {
            if (!f._multiLookupFields)
                continue;
            for (const MultiLookupAlternative& a : f._multiLookupFields->alternatives)
                for (const FieldLocation& l : a.locations)
                    if (l.tableId != 0 && l.tableId != tableId)
                        owner->cacheTableDescriptor(l.tableId, waiters);
        }
    }
    releaseWaiters();
    flags |= TF_FINISHED | TF_LOADED;
}

void TableDescriptor::dispose()
{
    waiters.clear();
    ownerCache = nullptr;
}

TableDescriptorCache::~TableDescriptorCache()
{
    dispose();
}

TableDescriptor* TableDescriptorCache::known(double tableId,
                                             const adt::Array<adt::SharedPtr<core::CompletionWaiter>>& list)
{
    if (!_table)
        _table = std::make_unique<Table>();
    adt::SharedPtr<TableDescriptor>* found = _table->FindKey(tableId);
    if (!found)
        return nullptr;
    TableDescriptor* d = found->get();
    if (!d->isFinished())
        for (const adt::SharedPtr<core::CompletionWaiter>& w : list)
            d->waiters.pushBack(w);
    return d;
}

TableDescriptor* TableDescriptorCache::request(double tableId,
                                               const adt::Array<adt::SharedPtr<core::CompletionWaiter>>& list,
                                               bool insertFirst)
{
    adt::SharedPtr<TableDescriptor> d(new TableDescriptor(tableId, list));
    if (list.count() != 0)
        d->ownerCache = this;
    if (insertFirst)
        _table->InsertNew(d);
    core::globalRuntimeContentCache.getContent(adt::SharedPtr<core::NodeCacheCallback>(d));
    if (!insertFirst)
        _table->InsertNew(d);
    return d.get();
}

TableDescriptor* TableDescriptorCache::getTableDescriptor(double tableId,
                                                          adt::SharedPtr<core::CompletionWaiter> waiter)
{
    if (tableId == 0)
        return nullptr;
    adt::Array<adt::SharedPtr<core::CompletionWaiter>> list;
    if (waiter)
        list.pushBack(waiter);
    if (TableDescriptor* d = known(tableId, list))
        return d;
    return request(tableId, list, false);
}

void TableDescriptorCache::cacheTableDescriptor(double tableId, adt::SharedPtr<core::CompletionWaiter> waiter)
{
    adt::Array<adt::SharedPtr<core::CompletionWaiter>> list;
    if (waiter)
        list.pushBack(waiter);
    cacheTableDescriptor(tableId, list);
}

void TableDescriptorCache::cacheTableDescriptor(double tableId,
                                                const adt::Array<adt::SharedPtr<core::CompletionWaiter>>& list)
{
    if (tableId == 0 || known(tableId, list))
        return;
    request(tableId, list, true);
}

TableDescriptor* TableDescriptorCache::findTableDescriptor(double tableId) const
{
    if (tableId == 0 || !_table)
        return nullptr;
    adt::SharedPtr<TableDescriptor>* found = _table->FindKey(tableId);
    return found ? found->get() : nullptr;
}

void TableDescriptorCache::dispose()
{
    if (!_table)
        return;
    // Descriptors still loading hold this cache; they let go of it first.
    std::unique_ptr<Table> table = std::move(_table);
    for (Table::Iterator it(*table); it; ++it)
        (*it)->dispose();
    table->Clear();
}

DatabaseCapsArray::~DatabaseCapsArray() = default;

DatabaseCaps* DatabaseCapsArray::find(double databaseId) const
{
    for (const adt::SharedPtr<DatabaseCaps>& c : _items)
        if (c->databaseId == databaseId)
            return c.get();
    return nullptr;
}

DatabaseCaps& DatabaseCapsArray::get(double databaseId)
{
    if (DatabaseCaps* c = find(databaseId))
        return *c;
    adt::SharedPtr<DatabaseCaps> caps(new DatabaseCaps);
    caps->databaseId = databaseId;
    caps->compare = fl_utf_strcasecmp;
    _items.pushBack(caps);
    return *caps;
}

void DatabaseCapsArray::cacheCaps(double databaseId)
{
    DatabaseCaps& caps = get(databaseId);
    if (caps.state != DatabaseCaps::NotRequested)
        return;
    caps.state = DatabaseCaps::Requested;
    core::addServerConnectionNetTask(nullptr, new core::RequestCallbackTask(GetDatabaseCapsCode, databaseId, this));
}

bool DatabaseCapsArray::getCaps(double databaseId, DatabaseCaps& out)
{
    cacheCaps(databaseId);
    const DatabaseCaps& caps = get(databaseId);
    out.databaseId = caps.databaseId;
    out.nullSort = caps.nullSort;
    out.compare = caps.compare;
    out.state = caps.state;
    return caps.state == DatabaseCaps::Answered;
}

void DatabaseCapsArray::updateNullSortKind(double databaseId, int32_t& kind)
{
    if (kind != nskDefault)
        return;
    cacheCaps(databaseId);
    kind = get(databaseId).nullSort == nskFirst ? nskFirst : nskLast;
}

bool DatabaseCapsArray::isComplete() const
{
    for (const adt::SharedPtr<DatabaseCaps>& c : _items)
        if (c->state == DatabaseCaps::Requested)
            return false;
    return true;
}

void DatabaseCapsArray::requestComplete(core::RequestCallbackTask* task)
{
    DatabaseCaps& caps = get(task->query.nodeId);
    caps.state = DatabaseCaps::Answered;
    // A reply we cannot read counts as a failed request: the default order.
    try {
        adt::TaggedBufferReader reader;
        task->getResultReader(reader);
        for (adt::Tag tag = reader.NextTag(); tag != 0; tag = reader.NextTag()) {
            if (tag == 3) {
                const int32_t sort = readInt32(reader);
                caps.nullSort = sort >= 0 && sort <= 2 ? sort : nskDefault;
            }
        }
    } catch (const adt::Exception&) {
        caps.nullSort = nskDefault;
    }
    core::RequestCallback::requestComplete(task);
}

void DatabaseCapsArray::requestError(core::RequestCallbackTask* task)
{
    get(task->query.nodeId).state = DatabaseCaps::Answered;
    core::RequestCallback::requestError(task);
}

void DatabaseCapsArray::resetForTests()
{
    cleanup();
    _items.clear();
}

} // namespace dm
