#include "thinclient/core/data_filter_expression.h"

#include "adt/adt_assert.h"
#include "adt/adt_string_buffer.h"
#include "adt/adt_tagged_reader.h"
#include "adt/adt_tagged_writer.h"
#include "thinclient/core/format_manager.h"

namespace core {

namespace {

// Items of the stored form of a data filter.
enum : adt::Tag {
    TAG_ELEMENT_KIND = 1,
    TAG_BLOCK_ID = 2,
    TAG_BLOCK_OPERATION = 3,
    TAG_BLOCK_END = 4,
    TAG_FILTER_FORM = 5,
    TAG_BLOCK_RANGE = 6,
};

bool isRangeOperation(int operation) { return operation == UEO_RANGE || operation == UEO_RANGE_INCLUSIVE; }

template <class T>
adt::SharedPtr<T> as(const adt::SharedPtr<BaseExprElement>& element)
{
    adt::SharedPtr<T> out;
    out.castFrom(element);
    return out;
}

} // namespace

CondtionItem::~CondtionItem() = default;

int DFEOperation::getOperationKind()
{
    int kind = OperationExprElement::getOperationKind();
    if (!swapped)
        return kind;
    switch (kind) {
    case UEO_LESS:
        return UEO_GREATER;
    case UEO_LESS_EQUAL:
        return UEO_GREATER_EQUAL;
    case UEO_GREATER:
        return UEO_LESS;
    case UEO_GREATER_EQUAL:
        return UEO_LESS_EQUAL;
    default:
        return kind;
    }
}

// ---------------------------------------------------------------------------

void DFEConditionBlock::store(adt::TaggedWriter&) { ADT_ASSERT_TEXT(false, "false"); }

void DFEConditionBlock::load(adt::TaggedReader&, bool) { ADT_ASSERT_TEXT(false, "false"); }

void DFEConditionBlock::loadTag(unsigned char, adt::TaggedReader&) { ADT_ASSERT_TEXT(false, "false"); }

adt::LongString DFEConditionBlock::textPresentation()
{
    adt::StringBuffer out;
    for (size_t i = 0; i < _elements.count(); ++i) {
        if (i > 0)
            out.Append(" ");
        if (adt::SharedPtr<BaseExprElement> e = element(i)) {
            adt::LongString text = e->textPresentation();
            out.Append(text.c_str(), size_t(text.Length()));
        }
    }
    return adt::LongString(out);
}

bool DFEConditionBlock::isRange() const { return isRangeOperation(operation); }

adt::SharedPtr<BaseExprElement> DFEConditionBlock::element(size_t index) const
{
    if (index >= _elements.count() || !_elements[index])
        return nullptr;
    return adt::SharedPtr<BaseExprElement>(_elements[index]->element);
}

void DFEConditionBlock::appendElement(adt::SharedPtr<BaseExprElement> element)
{
    _elements.pushBack(element ? element->weakLink() : nullptr);
}

void DFEConditionBlock::setElementAt(size_t index, adt::SharedPtr<BaseExprElement> element)
{
    ADT_ASSERT(index < _elements.count());
    _elements[index] = element ? element->weakLink() : nullptr;
}

adt::SharedPtr<BaseExprElement> DFEConditionBlock::getArgument() const { return element(isRange() ? 0 : 2); }

adt::SharedPtr<BaseExprElement> DFEConditionBlock::getSecondArgument() const
{
    return isRange() ? element(4) : nullptr;
}

void DFEConditionBlock::setArgument(adt::SharedPtr<BaseExprElement> argument)
{
    size_t index = isRange() ? 0 : 2;
    ADT_ASSERT_TEXT(index < _elements.count(), "argument");
    setElementAt(index, std::move(argument));
}

void DFEConditionBlock::setSecondArgument(adt::SharedPtr<BaseExprElement> argument)
{
    if (!argument || !isRange())
        return;
    ADT_ASSERT_TEXT(4 < _elements.count(), "argument");
    setElementAt(4, std::move(argument));
}

adt::SharedPtr<DFEField> DFEConditionBlock::getFieldElement() const
{
    return as<DFEField>(element(isRange() ? 2 : 0));
}

bool DFEConditionBlock::getField(DFFieldDesc& desc) const
{
    adt::SharedPtr<DFEField> field = getFieldElement();
    ADT_ASSERT_TEXT(field, "field");
    desc.fieldId = field->fieldId;
    desc.path = field->path;
    UEExprDatasourceField info;
    if (!field->getFieldInfo(info))
        return false;
    desc.number = info.tableId;
    desc.dataType = info.dataType;
    desc.formatId = info.formatId;
    return true;
}

UEOperationRange DFEConditionBlock::blockRange() const
{
    if (!getFieldElement())
        return range;
    DFFieldDesc desc;
    getField(desc);
    switch (normalizeFilterDataType(dm::DataType(desc.dataType))) {
    case dm::STRING:
        return range;
    case dm::DATETIME:
        return formatIdToOperationRange(desc.formatId);
    default:
        return UEOperationRange(0);
    }
}

void DFEConditionBlock::normalizeFormats()
{
    if (!getFieldElement())
        return;
    DFFieldDesc desc;
    // Values of a field nobody described keep their own type: turning them
    // into texts would change what is stored next.
    if (!getField(desc))
        return;
    dm::DataType fieldType = dm::DataType(desc.dataType);
    auto normalize = [&](size_t index) {
        adt::SharedPtr<DFEValue> value = as<DFEValue>(element(index));
        if (!value)
            return;
        value->dataType = normalizeFilterDataType(fieldType);
        value->format = formatManager.getFormat(desc.formatId, fieldType);
    };
    if (isRange()) {
        normalize(0);
        normalize(4);
    } else {
        normalize(2);
    }
}

// ---------------------------------------------------------------------------

adt::SharedPtr<BaseExprElement> createDFE(ExprElementKind kind, adt::SharedPtr<UniversalExpression> owner)
{
    switch (kind) {
    case EEK_FIELD:
        return adt::makeShared<DFEField>(std::move(owner));
    case EEK_CONSTANT:
        return adt::makeShared<DFEValue>(std::move(owner));
    case EEK_OPERATION:
        return adt::makeShared<DFEOperation>(std::move(owner));
    case EEK_SYMBOL:
        return adt::makeShared<DFESymbol>(std::move(owner));
    default:
        throwUnknownElementKind(kind);
    }
}

dm::DataType normalizeFilterDataType(dm::DataType type)
{
    switch (type) {
    case dm::PRIMARYKEY:
        return dm::FLOAT;
    case dm::NONE:
        return dm::STRING;
    case dm::INTEGER:
    case dm::FLOAT:
    case dm::STRING:
    case dm::DATETIME:
    case dm::BOOLEAN:
    case dm::METATREENODE:
        return type;
    case dm::TIMESPAN:
    case dm::DIRECTORY:
        return dm::FLOAT;
    default:
        return dm::STRING;
    }
}

UEOperationRange formatIdToOperationRange(FormatID id)
{
    switch (id) {
    case 401:
    case 412:
        return UEOperationRange(1);
    case 402:
    case 452:
        return UEOperationRange(2);
    case 411:
        return UEOperationRange(3);
    case 403:
        return UEOperationRange(4);
    default:
        return UEOperationRange(0);
    }
}

// ---------------------------------------------------------------------------

void DataFilterExpression::store(adt::TaggedWriter& writer)
{
    if (_elements.count() == 0)
        return;
    writer.PutFlag(TAG_FILTER_FORM);
    DFEConditionBlock* current = nullptr;
    for (adt::SharedPtr<BaseExprElement>& element : _elements) {
        if (CondtionItem* item = dynamic_cast<CondtionItem*>(element.get())) {
            DFEConditionBlock* block = item->conditionBlock.get();
            if (block != current) {
                if (current)
                    writer.PutFlag(TAG_BLOCK_END);
                current = block;
                if (block) {
                    if (block->storedId() == 0)
                        block->setId(nextId());
                    writer.PutInt32(TAG_BLOCK_ID, block->storedId());
                    writer.PutInt32(TAG_BLOCK_OPERATION, block->operation);
                    if (UEOperationRange range = block->blockRange())
                        writer.PutInt32(TAG_BLOCK_RANGE, range);
                }
            }
        } else if (current) {
            writer.PutFlag(TAG_BLOCK_END);
            current = nullptr;
        }
        storeElement(writer, *element);
    }
}

void DataFilterExpression::load(adt::TaggedReader& reader, Load mode)
{
    if (mode == LOAD_REPLACE) {
        releaseElements();
        _topId = 0;
    }
    if (reader.NextTag() != TAG_FILTER_FORM) {
        if (mode == LOAD_REPLACE)
            ++_changeCount;
        return;
    }
    LoadIds ids{mode, {}};
    adt::SharedPtr<DFEConditionBlock> open;
    while (adt::Tag tag = reader.NextTag()) {
        switch (tag) {
        case TAG_ELEMENT_KIND: {
            int32_t kind = reader.GetInt32();
            if (kind != EEK_FIELD && kind != EEK_CONSTANT && kind != EEK_OPERATION && kind != EEK_SYMBOL)
                throwUnknownElementKind(kind);
            adt::SharedPtr<BaseExprElement> element = createDFE(ExprElementKind(kind), nullptr);
            element->setExpression(this);
            loadElementItems(reader, *element);
            takeLoadedId(*element, ids);
            if (open) {
                if (CondtionItem* item = dynamic_cast<CondtionItem*>(element.get())) {
                    open->appendElement(element);
                    item->conditionBlock = open;
                }
            }
            _elements.pushBack(std::move(element));
            break;
        }
        case TAG_BLOCK_ID:
            open = adt::makeShared<DFEConditionBlock>(nullptr);
            open->setExpression(this);
            open->setId(reader.GetInt32());
            takeLoadedId(*open, ids);
            break;
        case TAG_BLOCK_OPERATION: {
            int32_t operation = reader.GetInt32();
            if (open)
                open->operation = UEOperation(uint8_t(operation));
            break;
        }
        case TAG_BLOCK_RANGE: {
            int32_t range = reader.GetInt32();
            if (open)
                open->range = UEOperationRange(uint8_t(range));
            break;
        }
        case TAG_BLOCK_END:
            if (open) {
                open->normalizeFormats();
                open = nullptr;
            }
            break;
        default:
            break;
        }
    }
    finishLoad();
}

bool DataFilterExpression::isLocalFiltering()
{
    for (adt::SharedPtr<BaseExprElement>& element : _elements) {
        if (DFEField* field = dynamic_cast<DFEField*>(element.get())) {
            UEExprDatasourceField info;
            if (field->getFieldInfo(info) && info.clientOnly)
                return true;
        } else if (OperationExprElement* operation = dynamic_cast<OperationExprElement*>(element.get())) {
            if (operation->getOperationKind() == UEO_CLIENT_ONLY)
                return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------

void RecValue::valueInteger(int value)
{
    number = value;
    flags &= uint8_t(~FLAG_NULL);
}

void RecValue::valueDouble(double value)
{
    number = value;
    flags &= uint8_t(~FLAG_NULL);
}

void RecValue::valueString(const adt::LongString& value)
{
    text = value;
    flags &= uint8_t(~FLAG_NULL);
}

void RecValue::setValueNull()
{
    flags |= FLAG_NULL;
    number = 0;
    text.Clear();
}

void RecValue::setRefValue()
{
    refNumber = number;
    refText = text;
}

void RecValue::paramValue(const dm::ParamValue& val)
{
    ADT_ASSERT_TEXT(val.binary.IsEmpty(), "val.binary.IsEmpty()");
    if (val.isNull)
        flags |= FLAG_NULL;
    else
        flags &= uint8_t(~FLAG_NULL);
    text = val.text;
    number = val.number;
}

void RecValue::refParamValue(const dm::ParamValue& val)
{
    ADT_ASSERT_TEXT(val.binary.IsEmpty(), "val.binary.IsEmpty()");
    refText = val.text;
    refNumber = val.number;
}

// ---------------------------------------------------------------------------

DataFilterRVItem::~DataFilterRVItem() = default;

void DataFilterRVItem::setElement(adt::SharedPtr<BaseExprElement> e) { element = std::move(e); }

void DataFilterRVItem::store(adt::TaggedWriter& writer)
{
    if (!element)
        return;
    element->marked = true;
    element->store(writer);
}

void DataFilterRVItem::load(adt::TaggedReader& reader, bool keepId)
{
    if (element)
        element->load(reader, keepId);
}

int DataFilterRVItem::getType() { return element ? int(element->kind()) : int(EEK_SYMBOL); }

int DataFilterRVItem::getId() { return element ? element->id() : 0; }

int DataFilterRVItem::getPriority() { return 0; }

bool DataFilterRVItem::isBrace() { return false; }

bool DataFilterRVItem::isOpenBrace() { return false; }

bool DataFilterRVItem::isCloseBrace() { return false; }

bool DataFilterRVItem::isOperator() { return false; }

bool DataFilterRVItem::isCondtionBlock() { return false; }

bool DataFilterRVItem::isEmptyItem() { return false; }

adt::SharedPtr<DFEConditionBlock> DataFilterRVItem::getConditionBlock() { return nullptr; }

void DataFilterRVItem::checkError() { error = false; }

DFItemStyle DataFilterRVItem::getItemStyle() { return error ? DFIS_ERROR : DFIS_PLAIN; }

void DFRVCompare::setElement(adt::SharedPtr<BaseExprElement> e)
{
    operation = as<DFEOperation>(e);
    conditionBlock = operation ? operation->conditionBlock : nullptr;
    DataFilterRVItem::setElement(std::move(e));
}

adt::LongString DFRVCompare::itemText()
{
    if (!operation)
        return adt::LongString();
    int kind = operation->getOperationKind();
    // The first sign of a range reads from the lower value to the field.
    if (conditionBlock && conditionBlock->isRange() && conditionBlock->element(1).get() == operation.get()) {
        if (kind == UEO_GREATER)
            kind = UEO_LESS;
        else if (kind == UEO_GREATER_EQUAL)
            kind = UEO_LESS_EQUAL;
    }
    return ueOperationText(kind);
}

void DFRVCompare::checkError()
{
    error = false;
    ADT_ASSERT_TEXT(conditionBlock, "block");
    ADT_ASSERT_TEXT(operation, "condition");
    int kind = operation->getOperationKind();
    adt::SharedPtr<BaseExprElement> compared;
    if (conditionBlock->isRange()) {
        bool upper = (conditionBlock->operation == UEO_RANGE && kind == UEO_LESS) ||
                     (conditionBlock->operation == UEO_RANGE_INCLUSIVE && kind == UEO_LESS_EQUAL);
        compared = conditionBlock->element(upper ? 4 : 0);
        ADT_ASSERT_TEXT(compared, "v");
    } else {
        compared = conditionBlock->element(2);
    }
    adt::SharedPtr<DFEValue> value = as<DFEValue>(compared);
    if (!value)
        return;
    bool noValue = value->values.count() == 0 || value->values[0].isNull;
    if (noValue && kind != UEO_EQUAL && kind != UEO_NOT_EQUAL)
        error = true;
    else if (value->values.count() > 1 && kind >= UEO_LESS && kind <= UEO_GREATER_EQUAL)
        error = true;
}

DFItemStyle DFRVCompare::getItemStyle() { return error ? DFIS_ERROR : DFIS_COMPARISON; }

void DFRVValue::setElement(adt::SharedPtr<BaseExprElement> e)
{
    value = as<DFEValue>(e);
    conditionBlock = value ? value->conditionBlock : nullptr;
    DataFilterRVItem::setElement(std::move(e));
}

adt::LongString DFRVValue::itemText() { return value ? value->toText(value->format) : adt::LongString(); }

DFItemStyle DFRVValue::getItemStyle() { return error ? DFIS_ERROR : DFIS_VALUE; }

void DFRVField::setElement(adt::SharedPtr<BaseExprElement> e)
{
    field = as<DFEField>(e);
    conditionBlock = field ? field->conditionBlock : nullptr;
    DataFilterRVItem::setElement(std::move(e));
}

adt::LongString DFRVField::itemText() { return field ? field->textPresentation() : adt::LongString(); }

DFItemStyle DFRVField::getItemStyle() { return error ? DFIS_ERROR : DFIS_FIELD; }

void DFRVField::setDatasourceField(int fieldId, adt::Array<int> path, double sourceId)
{
    if (!element || !field || field->conditionBlock) {
        adt::SharedPtr<DataFilterExpression> expression = dm::newElementsExpression(editor);
        adt::SharedPtr<DFEConditionBlock> block = adt::makeShared<DFEConditionBlock>(expression);
        block->operation = UEO_EQUAL;
        field = adt::makeShared<DFEField>(expression);
        block->appendElement(field);
        field->conditionBlock = block;
        conditionBlock = block;
        element = field;
    }
    field->fieldId = fieldId;
    field->path = std::move(path);
    field->sourceId = sourceId;
}

void DFRVOperator::setElement(adt::SharedPtr<BaseExprElement> e)
{
    operation = as<DFEOperation>(e);
    DataFilterRVItem::setElement(std::move(e));
}

// The editor binds И as tightly as the additions.
int DFRVOperator::getPriority()
{
    if (!operation)
        return 0;
    return operation->operation == UEO_AND ? 5 : ueOperationPriority(operation->operation);
}

adt::LongString DFRVOperator::itemText() { return operation ? ueOperationText(operation->operation) : ""; }

DFItemStyle DFRVOperator::getItemStyle() { return error ? DFIS_ERROR : DFIS_OPERATOR; }

// ---------------------------------------------------------------------------

UniversalValueProvider::~UniversalValueProvider() = default;

bool ValueProvider::getRetrieval(adt::SharedPtr<dm::Retrieval>& out)
{
    adt::SharedPtr<dm::TableDatasource> table;
    if (!table.castFrom(getDatasource()))
        return false;
    return table->getRetrieval(out);
}

adt::SharedPtr<FilterHierarchyProvider> ValueProvider::getFilterHierarchyProvider() { return nullptr; }

bool ValueProvider::getFilterParams(dm::ParametersList& list)
{
    switch (showParamsKind()) {
    case 0:
        return false;
    case 1: {
        list.clear();
        adt::SharedPtr<dm::Retrieval> retrieval;
        if (!getRetrieval(retrieval) || !retrieval)
            return false;
        for (const dm::RetrievalParameter& item : retrieval->parameters.items) {
            if (item.parameter)
                list.items.pushBack(adt::makeShared<dm::Parameter>(*item.parameter));
        }
        break;
    }
    case 2: {
        list.clear();
        adt::SharedPtr<dm::Datamodel> model = getDatamodel();
        adt::SharedPtr<dm::RootDatasource> root = model ? model->rootDatasource() : nullptr;
        if (!root)
            return false;
        for (const adt::SharedPtr<dm::Parameter>& parameter : root->parameters.items) {
            if (parameter && !(parameter->flags & dm::Parameter::FLAG_NOT_FILTERED))
                list.items.pushBack(adt::makeShared<dm::Parameter>(*parameter));
        }
        break;
    }
    default:
        break;
    }
    return list.count() > 0;
}

void ValueProvider::applyFilterParams(dm::ParametersList& list)
{
    if (list.count() == 0)
        return;
    switch (showParamsKind()) {
    case 1:
        applyRetrievalParams(list);
        break;
    case 2:
        applyDatamodelParams(list);
        break;
    default:
        break;
    }
}

void ValueProvider::applyRetrievalParams(dm::ParametersList& list)
{
    adt::SharedPtr<dm::Retrieval> retrieval;
    if (!getRetrieval(retrieval) || !retrieval)
        return;
    bool changed = false;
    for (const adt::SharedPtr<dm::Parameter>& given : list.items) {
        if (!given)
            continue;
        dm::RetrievalParameter* item = retrieval->parameters.findItem(given->id);
        if (!item || item->parameter->isEqual(*given))
            continue;
        dm::Parameter& target = *item->parameter;
        target.id = given->id;
        target.flags = given->flags;
        target.name = given->name;
        target.values = given->values;
        target.descriptor = given->descriptor;
        target.source = given->source;
        item->applied = adt::makeShared<dm::Parameter>(target);
        changed = true;
    }
    if (!changed)
        return;
    adt::SharedPtr<dm::TableDatasource> table;
    if (table.castFrom(getDatasource()))
        table->notifyParentChanged();
}

void ValueProvider::applyDatamodelParams(dm::ParametersList& list)
{
    adt::SharedPtr<dm::Datamodel> model = getDatamodel();
    adt::SharedPtr<dm::RootDatasource> root = model ? model->rootDatasource() : nullptr;
    if (!root)
        return;
    adt::Array<int> changed;
    for (const adt::SharedPtr<dm::Parameter>& given : list.items) {
        if (!given)
            continue;
        dm::Parameter* target = root->parameters.findParam(given->id);
        if (!target || target->isEqual(*given))
            continue;
        target->flags = uint8_t((target->flags & ~dm::Parameter::FLAG_APPLIED) |
                                (given->flags & dm::Parameter::FLAG_APPLIED));
        target->values = given->values;
        target->status = 0;
        target->statusWord = 0;
        if (target->id != 0)
            changed.pushBack(target->id);
    }
    for (int id : changed)
        root->notifyFieldChanged(id);
}

} // namespace core
