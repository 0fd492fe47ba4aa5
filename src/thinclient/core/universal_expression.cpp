#include "thinclient/core/universal_expression.h"

#include <cstdlib>

#include "adt/adt_assert.h"
#include "adt/adt_buffer.h"
#include "adt/adt_date.h"
#include "adt/adt_exception.h"
#include "adt/adt_string_buffer.h"
#include "adt/adt_tagged_array.h"
#include "adt/adt_tagged_reader.h"
#include "adt/adt_tagged_writer.h"
#include "thinclient/core/base_format.h"
#include "thinclient/core/interface_strings.h"
#include "thinclient/core/text_utils.h"

namespace core {

namespace {

// Items of an element's nested stream.
enum : adt::Tag {
    TAG_ID = 1,
    TAG_LABEL = 2,
    TAG_REMARK = 3,
    TAG_OPERATION = 4,
    TAG_SYMBOL = 5,
    TAG_TEXT_VALUE = 7,
    TAG_FIELD_ID = 12,
    TAG_PATH = 14,
    TAG_SYMBOL_TEXT = 15,
    TAG_SYMBOL_FLAG = 16,
    TAG_DOUBLE_VALUE = 17,
    TAG_DATETIME_VALUE = 18,
    TAG_BOOL_VALUE = 19,
    TAG_NULL_VALUE = 20,
    TAG_DATA_TYPE = 21,
    TAG_MARKED = 22,
    TAG_OPERATION_RANGE = 26,
    TAG_OPERATION_FLAG = 27,
    TAG_SOURCE_ID = 32,
};

// Items of an expression's stream.
constexpr adt::Tag TAG_ELEMENT_KIND = 1;
constexpr adt::Tag TAG_ELEMENT = 202;

const char* const TEXT_NULL = "NULL";

adt::LongString doubleText(double value)
{
    adt::StringBuffer out;
    out << value;
    return adt::LongString(out);
}

void append(adt::StringBuffer& out, const adt::LongString& text) { out.Append(text.c_str(), size_t(text.Length())); }

} // namespace

const UEOperationInfo ueOperationInfo[UEOperationInfoCount] = {
    {0, " + "},       {1, " - "},         {2, " * "},        {3, " / "},        {4, " % "},
    {5, " < "},       {6, " <= "},        {7, " > "},        {8, " >= "},       {9, " = "},
    {10, "И"},        {11, "ИЛИ"},        {12, "НЕ"},        {13, " <> "},      {14, " СОД. "},
    {15, " НЕ СОД. "}, {16, " НАЧ.С  "}, {17, " НЕ НАЧ.С  "}, {18, ">,<"},     {19, ">=,<="},
    {20, " ЗАК.НА  "}, {21, " НЕ ЗАК.НА  "},
};

const char* const UESymbolInfo[UESymbolInfoCount] = {" ( ", " ) ", ", "};

bool getUEOperationInfo(UEOperationInfo& info, int code)
{
    for (const UEOperationInfo& row : ueOperationInfo) {
        if (row.code == code) {
            info = row;
            return true;
        }
    }
    return false;
}

const char* ueOperationText(int code)
{
    UEOperationInfo info;
    return getUEOperationInfo(info, code) ? info.text : "";
}

int ueOperationPriority(int code)
{
    switch (code) {
    case UEO_PLUS:
    case UEO_MINUS:
        return 5;
    case UEO_MULTIPLY:
    case UEO_DIVIDE:
    case UEO_MOD:
        return 6;
    case UEO_LESS:
    case UEO_LESS_EQUAL:
    case UEO_GREATER:
    case UEO_GREATER_EQUAL:
    case UEO_EQUAL:
    case UEO_NOT_EQUAL:
    case UEO_CONTAINS:
    case UEO_NOT_CONTAINS:
    case UEO_BEGINS:
    case UEO_NOT_BEGINS:
    case UEO_ENDS:
    case UEO_NOT_ENDS:
    case UEO_SERVER_SPECIFIC:
    case UEO_CLIENT_ONLY:
        return 4;
    case UEO_AND:
        return 2;
    case UEO_OR:
        return 1;
    case UEO_NOT:
        return 3;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------

BaseExprElement::BaseExprElement(adt::SharedPtr<UniversalExpression> owner) { setExpression(owner.get()); }

BaseExprElement::~BaseExprElement()
{
    if (_link)
        _link->element = nullptr;
}

adt::SharedPtr<ExprElementLink> BaseExprElement::weakLink()
{
    if (!_link) {
        _link = adt::makeShared<ExprElementLink>();
        _link->element = this;
    }
    return _link;
}

void BaseExprElement::dispose() {}

int32_t BaseExprElement::id()
{
    if (!owner())
        return 0;
    if (_id == 0)
        _id = UniversalExpression::nextId();
    return _id;
}

adt::SharedPtr<UniversalExpression> BaseExprElement::expression() const { return adt::SharedPtr<UniversalExpression>(owner()); }

UniversalExpression* BaseExprElement::owner() const { return _expression ? _expression->expression : nullptr; }

void BaseExprElement::setExpression(UniversalExpression* expression)
{
    if (expression)
        _expression = expression->_link;
    else
        _expression = nullptr;
}

void BaseExprElement::store(adt::TaggedWriter& writer)
{
    writer.PutInt32(TAG_ID, id());
    writer.PutAnsiUtf8(TAG_LABEL, label);
    writer.PutAnsiUtf8(TAG_REMARK, remark);
    if (marked)
        writer.PutFlag(TAG_MARKED);
}

void BaseExprElement::load(adt::TaggedReader& reader, bool keepId)
{
    beforeLoad();
    while (adt::Tag tag = reader.NextTag()) {
        switch (tag) {
        case TAG_ID: {
            int32_t id = reader.GetInt32();
            if (!keepId)
                _id = id;
            break;
        }
        case TAG_LABEL:
            reader.GetUtf8(label);
            break;
        case TAG_REMARK:
            reader.GetUtf8(remark);
            break;
        case TAG_MARKED:
            marked = true;
            break;
        default:
            loadTag(tag, reader);
            break;
        }
    }
}

void BaseExprElement::loadTag(unsigned char, adt::TaggedReader&) {}

void BaseExprElement::beforeLoad() {}

// ---------------------------------------------------------------------------

void FieldExprElement::store(adt::TaggedWriter& writer)
{
    BaseExprElement::store(writer);
    writer.PutInt32(TAG_FIELD_ID, fieldId);
    writer.PutRaw(TAG_PATH, path.data(), path.count() * sizeof(int32_t));
    if (sourceId != 0)
        writer.PutDouble(TAG_SOURCE_ID, sourceId);
}

void FieldExprElement::loadTag(unsigned char tag, adt::TaggedReader& reader)
{
    switch (tag) {
    case TAG_FIELD_ID:
        fieldId = reader.GetInt32();
        break;
    case TAG_PATH:
        adt::GetTaggedArray(reader, path, "cnt*sizeof(adt::int32) == size");
        break;
    case TAG_SOURCE_ID:
        sourceId = reader.GetDouble();
        break;
    default:
        break;
    }
}

void FieldExprElement::setFieldId(int id)
{
    fieldId = id;
    path.clear();
    path.pushBack(id);
    sourceId = 0;
}

bool FieldExprElement::fieldsFromPath(adt::Array<UEExprDatasourceField>& fields)
{
    UniversalExpression* expression = owner();
    ADT_ASSERT_TEXT(expression, "_expression");
    if (path.count() == 0 || !expression->provider)
        return false;
    return expression->provider->getFieldsInfoFromPath(expression->kind(), fieldId, path, sourceId, fields);
}

bool FieldExprElement::getFieldInfo(UEExprDatasourceField& out)
{
    adt::Array<UEExprDatasourceField> fields;
    if (!fieldsFromPath(fields) || fields.count() == 0)
        return false;
    out = fields[fields.count() - 1];
    return true;
}

bool FieldExprElement::isValidField()
{
    UniversalExpression* expression = owner();
    ADT_ASSERT_TEXT(expression, "_expression");
    if (!expression->provider)
        return false;
    adt::SharedPtr<UEExprDatasource> info;
    if (!expression->provider->getDatasourceInfo(expression->kind(), fieldId, info))
        return false;
    adt::Array<UEExprDatasourceField> fields;
    return fieldsFromPath(fields);
}

adt::LongString FieldExprElement::textPresentation()
{
    UniversalExpression* expression = owner();
    if (expression && expression->provider) {
        adt::Array<UEExprDatasourceField> fields;
        if (expression->provider->getFieldsInfoFromPath(expression->kind(), fieldId, path, sourceId, fields) &&
            fields.count() > 0)
            return fields[fields.count() - 1].name;
    }
    return getString(String(19));
}

// ---------------------------------------------------------------------------

ConstantExprElement::ConstantExprElement(adt::SharedPtr<UniversalExpression> owner)
    : BaseExprElement(std::move(owner))
{
    TypedValue value;
    value.type = VT_STRING;
    values.pushBack(value);
}

void ConstantExprElement::store(adt::TaggedWriter& writer)
{
    BaseExprElement::store(writer);
    writer.PutInt32(TAG_DATA_TYPE, dataType);
    if (values.count() == 0) {
        writer.PutFlag(TAG_NULL_VALUE);
        return;
    }
    for (size_t i = 0; i < values.count(); ++i) {
        const TypedValue& value = values[i];
        if (value.isNull) {
            // A null first value stands for the null constant; nulls further
            // down a list of values are not kept.
            if (i == 0)
                writer.PutFlag(TAG_NULL_VALUE);
            continue;
        }
        switch (dataType) {
        case dm::INTEGER:
        case dm::FLOAT:
        case dm::METATREENODE:
            writer.PutDouble(TAG_DOUBLE_VALUE, value.castToDouble());
            break;
        case dm::STRING:
            writer.PutUtf8(TAG_TEXT_VALUE, value.castToString());
            break;
        case dm::DATETIME:
            writer.PutDouble(TAG_DATETIME_VALUE, value.castToDateTime());
            break;
        case dm::BOOLEAN:
            writer.PutBool(TAG_BOOL_VALUE, value.castToBool());
            break;
        default:
            break;
        }
    }
}

void ConstantExprElement::loadTag(unsigned char tag, adt::TaggedReader& reader)
{
    TypedValue value;
    switch (tag) {
    case TAG_DATA_TYPE:
        dataType = uint8_t(reader.GetInt32());
        return;
    case TAG_NULL_VALUE:
        break;
    case TAG_TEXT_VALUE:
        reader.GetUtf8(value.text);
        value.type = VT_STRING;
        value.isNull = false;
        break;
    case TAG_DOUBLE_VALUE:
        value.number = reader.GetDouble();
        value.type = VT_DOUBLE;
        value.isNull = false;
        break;
    case TAG_DATETIME_VALUE:
        value.number = reader.GetDouble();
        value.type = VT_DATETIME;
        value.isNull = false;
        break;
    case TAG_BOOL_VALUE: {
        bool flag = false;
        reader.GetBool(flag, false);
        value.number = flag ? 1 : 0;
        value.type = VT_BOOLEAN;
        value.isNull = false;
        break;
    }
    default:
        return;
    }
    values.pushBack(value);
}

void ConstantExprElement::beforeLoad() { values.clear(); }

TypedValue& ConstantExprElement::single()
{
    if (values.count() == 0)
        values.pushBack(TypedValue());
    while (values.count() > 1)
        values.deleteAt(values.count() - 1);
    return values[0];
}

void ConstantExprElement::null(bool isNull)
{
    TypedValue& value = single();
    if (isNull)
        value.clear();
}

void ConstantExprElement::numberValue(double value)
{
    TypedValue& v = single();
    v.clear();
    v.type = VT_DOUBLE;
    v.number = value;
    v.isNull = false;
}

void ConstantExprElement::textValue(const adt::LongString& value)
{
    TypedValue& v = single();
    v.clear();
    v.type = VT_STRING;
    v.setString(value);
}

void ConstantExprElement::booleanValue(bool value)
{
    TypedValue& v = single();
    v.clear();
    v.type = VT_BOOLEAN;
    v.number = value ? 1 : 0;
    v.isNull = false;
}

void ConstantExprElement::dateTimeValue(adt::DateTime value)
{
    TypedValue& v = single();
    v.clear();
    v.type = VT_DATETIME;
    v.number = value;
    v.isNull = false;
}

void ConstantExprElement::addValue(const TypedValue& value) { values.pushBack(value); }

void ConstantExprElement::addDouble(double value)
{
    TypedValue v;
    v.type = VT_DOUBLE;
    v.number = value;
    v.isNull = false;
    values.pushBack(v);
}

double ConstantExprElement::firstNumber() const { return values.count() > 0 ? values[0].number : 0; }

double ConstantExprElement::toNumber()
{
    switch (dataType) {
    case dm::INTEGER:
    case dm::FLOAT:
    case dm::DATETIME:
    case dm::METATREENODE:
        return firstNumber();
    case dm::STRING:
        return values.count() > 0 ? strtod(values[0].text.c_str(), nullptr) : 0;
    case dm::BOOLEAN:
        // NaN counts as set.
        return values.count() > 0 && !(values[0].number == 0) ? 1 : 0;
    default:
        return 0;
    }
}

double ConstantExprElement::toDateTime()
{
    switch (dataType) {
    case dm::INTEGER:
    case dm::FLOAT:
    case dm::DATETIME:
        return firstNumber();
    default:
        return adt::CurrentDateTime();
    }
}

bool ConstantExprElement::toBoolean()
{
    switch (dataType) {
    case dm::INTEGER:
    case dm::FLOAT:
    case dm::BOOLEAN:
    case dm::METATREENODE:
        return values.count() > 0 && !(values[0].number == 0);
    default:
        return false;
    }
}

adt::LongString ConstantExprElement::toText(adt::SharedPtr<BaseFormat> format)
{
    if (values.count() == 0 || (values.count() == 1 && values[0].isNull))
        return TEXT_NULL;
    adt::StringBuffer out;
    for (size_t i = 0; i < values.count(); ++i) {
        if (i > 0)
            out.Append(", ");
        const TypedValue& value = values[i];
        if (value.isNull) {
            out.Append(TEXT_NULL);
            continue;
        }
        switch (dataType) {
        case dm::INTEGER:
        case dm::FLOAT:
            append(out, format ? format->toString(value.castToDouble()) : doubleText(value.castToDouble()));
            break;
        case dm::DATETIME:
            if (format)
                append(out, format->toString(value.castToDouble()));
            break;
        case dm::STRING:
            out.Append("' ");
            append(out, trim(value.castToString(), 0));
            out.Append(" '");
            break;
        case dm::BOOLEAN: {
            bool set = !(value.number == 0);
            if (format)
                append(out, format->toString(set ? 1.0 : 0.0));
            else
                out.Append(set ? "{TRUE}" : "{FALSE}");
            break;
        }
        case dm::METATREENODE:
            if (format)
                append(out, format->toString(value.castToDouble()));
            else
                out.Append("???");
            break;
        default:
            break;
        }
    }
    return adt::LongString(out);
}

adt::LongString ConstantExprElement::getAsText(adt::SharedPtr<BaseFormat> format)
{
    if (values.count() == 0 || values[0].isNull)
        return TEXT_NULL;
    const TypedValue& value = values[0];
    switch (dataType) {
    case dm::INTEGER:
    case dm::FLOAT:
        return format ? format->toString(value.castToDouble()) : doubleText(value.castToDouble());
    case dm::STRING:
        return value.castToString();
    case dm::DATETIME:
        return format ? format->toString(value.castToDouble()) : adt::LongString("todo ???");
    case dm::BOOLEAN: {
        bool set = !(value.number == 0);
        if (format)
            return format->toString(set ? 1.0 : 0.0);
        return set ? "{TRUE}" : "{FALSE}";
    }
    case dm::METATREENODE:
        return format ? format->toString(value.castToDouble()) : adt::LongString("???");
    default:
        return adt::LongString();
    }
}

adt::LongString ConstantExprElement::textPresentation() { return toText(nullptr); }

// ---------------------------------------------------------------------------

int OperationExprElement::getPriority() { return ueOperationPriority(operation); }

int OperationExprElement::getOperationKind() { return operation; }

void OperationExprElement::store(adt::TaggedWriter& writer)
{
    BaseExprElement::store(writer);
    writer.PutInt32(TAG_OPERATION, operation);
    if (range != 0)
        writer.PutInt32(TAG_OPERATION_RANGE, range);
    if (flag)
        writer.PutFlag(TAG_OPERATION_FLAG);
}

void OperationExprElement::loadTag(unsigned char tag, adt::TaggedReader& reader)
{
    switch (tag) {
    case TAG_OPERATION:
        operation = UEOperation(uint8_t(reader.GetInt32()));
        break;
    case TAG_OPERATION_RANGE:
        range = UEOperationRange(uint8_t(reader.GetInt32()));
        break;
    case TAG_OPERATION_FLAG:
        flag = true;
        break;
    default:
        break;
    }
}

adt::LongString OperationExprElement::textPresentation() { return ueOperationText(operation); }

// ---------------------------------------------------------------------------

void SymbolExprElement::store(adt::TaggedWriter& writer)
{
    BaseExprElement::store(writer);
    writer.PutInt32(TAG_SYMBOL, symbol);
    writer.PutAnsiUtf8(TAG_SYMBOL_TEXT, text);
    if (flag)
        writer.PutFlag(TAG_SYMBOL_FLAG);
}

void SymbolExprElement::loadTag(unsigned char tag, adt::TaggedReader& reader)
{
    switch (tag) {
    case TAG_SYMBOL:
        symbol = reader.GetInt32();
        break;
    case TAG_SYMBOL_TEXT:
        reader.GetUtf8(text);
        break;
    case TAG_SYMBOL_FLAG:
        flag = true;
        break;
    default:
        break;
    }
}

adt::LongString SymbolExprElement::textPresentation()
{
    if (symbol >= 0 && symbol < UESymbolInfoCount)
        return UESymbolInfo[symbol];
    return adt::LongString();
}

// ---------------------------------------------------------------------------

void throwUnknownElementKind(int kind)
{
    adt::StringBuffer text;
    text.Append("Неизвестный тип элемента выражения [");
    text << kind;
    text.Append("]");
    throw adt::Exception(text.c_str());
}

namespace {

adt::SharedPtr<BaseExprElement> newElement(int kind, adt::SharedPtr<UniversalExpression> owner)
{
    switch (kind) {
    case EEK_FIELD:
        return adt::makeShared<FieldExprElement>(std::move(owner));
    case EEK_CONSTANT:
        return adt::makeShared<ConstantExprElement>(std::move(owner));
    case EEK_OPERATION:
        return adt::makeShared<OperationExprElement>(std::move(owner));
    case EEK_SYMBOL:
        return adt::makeShared<SymbolExprElement>(std::move(owner));
    default:
        throwUnknownElementKind(kind);
    }
}

} // namespace

adt::SharedPtr<BaseExprElement> createElement(ExprElementKind kind, adt::SharedPtr<UniversalExpression> owner)
{
    return newElement(kind, std::move(owner));
}

// ---------------------------------------------------------------------------

uint32_t UniversalExpression::_idGenerator = 0;

int32_t UniversalExpression::nextId()
{
    // 0 means "no id", so the counter skips it when it wraps.
    if (++_idGenerator == 0)
        _idGenerator = 1;
    return int32_t(_idGenerator);
}

UniversalExpression::UniversalExpression() : _link(adt::makeShared<ExprOwnerLink>())
{
    _link->expression = this;
    _topId = nextId();
}

UniversalExpression::~UniversalExpression()
{
    // Elements that outlive their expression become free ones.
    _link->expression = nullptr;
}

void UniversalExpression::dispose() { releaseElements(); }

void UniversalExpression::reparse() {}

void UniversalExpression::releaseElements() { _elements.clear(); }

void UniversalExpression::pushBack(adt::SharedPtr<BaseExprElement>&& element)
{
    ADT_ASSERT(element);
    element->setExpression(this);
    _elements.pushBack(std::move(element));
}

void UniversalExpression::pushBack(adt::SharedPtr<BaseExprElement>& element)
{
    ADT_ASSERT(element);
    element->setExpression(this);
    _elements.pushBack(element);
}

void UniversalExpression::clear()
{
    releaseElements();
    ++_changeCount;
    _topId = 0;
}

ExprKind UniversalExpression::kind() const
{
    if (_elements.count() == 0)
        return EK_EMPTY;
    if (_elements.count() == 1) {
        int elementKind = _elements[0]->kind();
        if (elementKind >= 1 && elementKind <= 4)
            return EK_SIMPLE;
    }
    return EK_COMPLEX;
}

void UniversalExpression::reparseIfNeed()
{
    if (_changeCount != _parsedCount) {
        reparse();
        _parsedCount = _changeCount;
    }
}

adt::LongString UniversalExpression::textPresentation()
{
    reparseIfNeed();
    adt::StringBuffer out;
    for (size_t i = 0; i < _elements.count(); ++i) {
        if (i > 0)
            out.Append(" ");
        append(out, _elements[i]->textPresentation());
    }
    return adt::LongString(out);
}

void UniversalExpression::storeElement(adt::TaggedWriter& writer, BaseExprElement& element)
{
    writer.PutInt32(TAG_ELEMENT_KIND, element.kind());
    adt::MemoryTaggedWriter nested;
    element.store(nested);
    writer.Put(TAG_ELEMENT, nested);
}

void UniversalExpression::store(adt::TaggedWriter& writer)
{
    for (adt::SharedPtr<BaseExprElement>& element : _elements)
        storeElement(writer, *element);
}

void UniversalExpression::loadElementItems(adt::TaggedReader& reader, BaseExprElement& element)
{
    adt::Tag next = reader.NextTag();
    if (next != TAG_ELEMENT) {
        if (next != 0)
            reader.TagBack();
        return;
    }
    adt::MemoryTaggedReader nested;
    reader.Get(nested);
    element.load(nested, false);
}

void UniversalExpression::takeLoadedId(BaseExprElement& element, LoadIds& ids)
{
    int32_t id = element.storedId();
    if (id == 0 || ids.mode != LOAD_REPLACE)
        return;
    if (!ids.seen.insert(id).second) {
        // The counter knows nothing of the ids this stream brought with it:
        // a number already taken in this load would make two elements one.
        int32_t fresh = nextId();
        while (!ids.seen.insert(fresh).second)
            fresh = nextId();
        element.setId(fresh);
    }
}

void UniversalExpression::finishLoad()
{
    for (adt::SharedPtr<BaseExprElement>& element : _elements) {
        if (element->owner() != this || element->storedId() != 0)
            continue;
        if (++_idGenerator == 0) {
            _idGenerator = 1;
            _topId = 1;
        }
        element->setId(int32_t(_idGenerator));
    }
    for (adt::SharedPtr<BaseExprElement>& element : _elements) {
        if (element->storedId() > _topId)
            _topId = element->storedId();
    }
    ++_changeCount;
}

void UniversalExpression::load(adt::TaggedReader& reader, Load mode)
{
    if (mode == LOAD_REPLACE) {
        releaseElements();
        _topId = 0;
    }
    LoadIds ids{mode, {}};
    while (adt::Tag tag = reader.NextTag()) {
        if (tag != TAG_ELEMENT_KIND)
            continue;
        int32_t kind = reader.GetInt32();
        adt::SharedPtr<BaseExprElement> element = newElement(kind, nullptr);
        element->setExpression(this);
        loadElementItems(reader, *element);
        takeLoadedId(*element, ids);
        _elements.pushBack(std::move(element));
    }
    finishLoad();
}

void UniversalExpression::toBinary(adt::MemoryBuffer& out)
{
    adt::MemoryTaggedWriter writer;
    store(writer);
    writer.AssignTo(out);
}

void UniversalExpression::loadFromBinary(const adt::MemoryBuffer& data)
{
    adt::TaggedBufferReader reader(data);
    load(reader, LOAD_REPLACE);
}

void UniversalExpression::assign(UniversalExpression& other)
{
    adt::MemoryBuffer data;
    other.toBinary(data);
    loadFromBinary(data);
}

} // namespace core
