// Data filter expressions: the user's filter over the rows of a datasource,
// a universal expression whose comparisons are grouped into condition blocks
// (a field, an operation and a value, or a range: value, operation, field,
// operation, value) joined by the logical operations and brackets. Also the
// editor items that show each element in the filter editor, the value
// provider through which a filter reaches the parameters of a retrieval or a
// data model, and the record of a value with its reference value.
//
// A condition's elements hold their block; the block links back to them
// without keeping them alive, so a block and its elements never hold each
// other. The elements themselves are held by their expression or by the
// editor items that show them.
#pragma once

#include <cstdint>

#include "adt/adt_array.h"
#include "adt/adt_rc.h"
#include "adt/adt_string.h"
#include "thinclient/core/base_format.h"
#include "thinclient/core/data_filter_services.h"
#include "thinclient/core/datamodel_services.h"
#include "thinclient/core/universal_expression.h"

namespace core {

class DFEConditionBlock;
class DataFilterExpression;

// The condition block to which a filter element or an editor item belongs.
class CondtionItem {
public:
    virtual ~CondtionItem();

    adt::SharedPtr<DFEConditionBlock> conditionBlock;
};

class DFEField : public FieldExprElement, public CondtionItem {
public:
    using FieldExprElement::FieldExprElement;
};

class DFEValue : public ConstantExprElement, public CondtionItem {
public:
    using ConstantExprElement::ConstantExprElement;

    adt::LongString textPresentation() override { return toText(format); }

    adt::SharedPtr<BaseFormat> format;
};

class DFEOperation : public OperationExprElement, public CondtionItem {
public:
    using OperationExprElement::OperationExprElement;

    // With the operands swapped the comparisons are mirrored.
    int getOperationKind() override;

    bool swapped = false;
};

class DFESymbol : public SymbolExprElement {
public:
    using SymbolExprElement::SymbolExprElement;
};

// The field of a condition as its block describes it.
struct DFFieldDesc {
    int32_t fieldId = 0;
    adt::Array<int> path;
    double number = 0;
    uint8_t dataType = 0;
    FormatID formatId = 0;
};

class DFEConditionBlock : public BaseExprElement {
public:
    using BaseExprElement::BaseExprElement;

    ExprElementKind kind() const override { return EEK_CONDITION_BLOCK; }
    int getPriority() override { return 4; }
    // Blocks are stored by their expression: these are never called.
    void store(adt::TaggedWriter& writer) override;
    void load(adt::TaggedReader& reader, bool keepId) override;
    void loadTag(unsigned char tag, adt::TaggedReader& reader) override;
    adt::LongString textPresentation() override;

    // Operation 18 or 19: five elements, lower value, operation, field,
    // operation, upper value; otherwise field, operation, value.
    bool isRange() const;
    size_t elementCount() const { return _elements.count(); }
    // Null when the position is empty or its element is gone.
    adt::SharedPtr<BaseExprElement> element(size_t index) const;
    void appendElement(adt::SharedPtr<BaseExprElement> element);
    void setElementAt(size_t index, adt::SharedPtr<BaseExprElement> element);
    void clearElements() { _elements.clear(); }

    adt::SharedPtr<BaseExprElement> getArgument() const;
    adt::SharedPtr<BaseExprElement> getSecondArgument() const;
    void setArgument(adt::SharedPtr<BaseExprElement> element);
    void setSecondArgument(adt::SharedPtr<BaseExprElement> element);
    adt::SharedPtr<DFEField> getFieldElement() const;
    // Answers whether the provider described the field.
    bool getField(DFFieldDesc& desc) const;
    UEOperationRange blockRange() const;
    // Gives the values the field's filtering data type and display format.
    void normalizeFormats();

    UEOperation operation = UEO_EQUAL;
    UEOperationRange range = UEOperationRange(0);

private:
    adt::Array<adt::SharedPtr<ExprElementLink>> _elements;
};

// A new filter element of kind 1, 2, 6 or 7 owned by the expression; any
// other kind throws. Blocks are not made this way.
adt::SharedPtr<BaseExprElement> createDFE(ExprElementKind kind, adt::SharedPtr<UniversalExpression> owner);
dm::DataType normalizeFilterDataType(dm::DataType type);
// The part of a date that a date format compares: 1 day, 2 month, 3 quarter,
// 4 year, 0 the whole value.
UEOperationRange formatIdToOperationRange(FormatID id);

class DataFilterExpression : public UniversalExpression {
public:
    void store(adt::TaggedWriter& writer) override;
    void load(adt::TaggedReader& reader, Load mode) override;

    // The rows must be filtered on the client: a field is known only there,
    // or an operation can only be evaluated there.
    bool isLocalFiltering();
};

// A value and its reference value.
struct RecValue {
    enum : uint8_t { FLAG_NULL = 1 };

    uint8_t flags = FLAG_NULL;
    double refNumber = 0;
    double number = 0;
    adt::LongString refText;
    adt::LongString text;

    bool isNull() const { return flags & FLAG_NULL; }
    void valueInteger(int value);
    void valueDouble(double value);
    void valueString(const adt::LongString& value);
    void setValueNull();
    void setRefValue();
    void paramValue(const dm::ParamValue& value);
    void refParamValue(const dm::ParamValue& value);
};

// The values offered for a field.
struct GridParamRecValues {
    adt::Array<RecValue> values;
};

enum DFItemStyle : int32_t {
    DFIS_PLAIN = 0,
    DFIS_OPERATOR = 1,
    DFIS_VALUE = 2,
    DFIS_FIELD = 3,
    DFIS_COMPARISON = 4,
    DFIS_BLOCK_MARK = 5,
    DFIS_SYMBOL = 6,
    DFIS_ERROR = 7,
};

// One piece of the filter as the filter editor shows it.
class DataFilterRVItem : public ExpEditorItem, public adt::RcObject {
public:
    explicit DataFilterRVItem(dm::DataFilterEditor* editor) : editor(editor) {}
    ~DataFilterRVItem() override;

    virtual void setElement(adt::SharedPtr<BaseExprElement> element);
    // Marks the element, then stores it.
    virtual void store(adt::TaggedWriter& writer);
    virtual int getType();
    virtual int getPriority();
    virtual bool isBrace();
    virtual bool isOpenBrace();
    virtual bool isCloseBrace();
    virtual bool isOperator();
    virtual bool isCondtionBlock();
    virtual bool isEmptyItem();
    virtual adt::SharedPtr<DFEConditionBlock> getConditionBlock();
    virtual adt::LongString itemText() = 0;
    virtual void checkError();
    virtual DFItemStyle getItemStyle();

    void load(adt::TaggedReader& reader, bool keepId);
    int getId();

    // Not owned.
    dm::DataFilterEditor* editor;
    adt::SharedPtr<BaseExprElement> element;
    bool error = false;
};

class DFRVConditionItem : public DataFilterRVItem, public CondtionItem {
public:
    using DataFilterRVItem::DataFilterRVItem;

    int getPriority() override { return 4; }
    bool isCondtionBlock() override { return true; }
    adt::SharedPtr<DFEConditionBlock> getConditionBlock() override { return conditionBlock; }
    adt::LongString itemText() override { return adt::LongString(); }
};

class DFRVCompare : public DFRVConditionItem {
public:
    using DFRVConditionItem::DFRVConditionItem;

    void setElement(adt::SharedPtr<BaseExprElement> element) override;
    adt::LongString itemText() override;
    // Set when the compared value does not suit the comparison.
    void checkError() override;
    DFItemStyle getItemStyle() override;

    adt::SharedPtr<DFEOperation> operation;
};

class DFRVValue : public DFRVConditionItem {
public:
    using DFRVConditionItem::DFRVConditionItem;

    void setElement(adt::SharedPtr<BaseExprElement> element) override;
    adt::LongString itemText() override;
    DFItemStyle getItemStyle() override;

    adt::SharedPtr<DFEValue> value;
};

class DFRVField : public DFRVConditionItem {
public:
    using DFRVConditionItem::DFRVConditionItem;

    void setElement(adt::SharedPtr<BaseExprElement> element) override;
    adt::LongString itemText() override;
    DFItemStyle getItemStyle() override;
    // A field that already belongs to a block is left to it: the item then
    // gets a new block and a new field of its editor's expression.
    void setDatasourceField(int fieldId, adt::Array<int> path, double sourceId);

    adt::SharedPtr<DFEField> field;
};

class DFRVOperator : public DataFilterRVItem {
public:
    using DataFilterRVItem::DataFilterRVItem;

    void setElement(adt::SharedPtr<BaseExprElement> element) override;
    int getPriority() override;
    bool isOperator() override { return true; }
    adt::LongString itemText() override;
    DFItemStyle getItemStyle() override;

    adt::SharedPtr<DFEOperation> operation;
};

// Another layer's view of its rows, values and parameters.
class UniversalValueProvider {
public:
    virtual ~UniversalValueProvider();
};

// The data provider of a filter. The forms derive from it; the base answers
// the parameter questions from the retrieval or the data model.
class ValueProvider : public ExprDataProvider, public UniversalValueProvider {
public:
    // How available values are collected; the providers define the modes.
    enum Mode : int32_t {};

    // The filterable fields in tree order; the same array on every call.
    virtual adt::Array<DataFilterField>& getDataFilterFields() = 0;
    virtual int currentDataFilterFieldId() = 0;
    virtual adt::SharedPtr<dm::Datasource> getDatasource() = 0;
    virtual bool getRetrieval(adt::SharedPtr<dm::Retrieval>& out);
    virtual adt::SharedPtr<dm::Datamodel> getDatamodel() = 0;
    virtual bool getAssocForm(int fieldId, dm::AssocForm& form) = 0;
    virtual void getFilterOwner(double& ownerNodeId, double& ownerComponentId) = 0;
    // 0 no values, 1 values, 2 not ready yet.
    virtual int getAvailableValues(int fieldId, GridParamRecValues& values, Mode mode) = 0;
    // 0 none, 1 retrieval parameters, 2 data model parameters.
    virtual int showParamsKind() = 0;
    virtual adt::SharedPtr<FilterHierarchyProvider> getFilterHierarchyProvider();
    virtual bool getFilterParams(dm::ParametersList& list);
    virtual void applyFilterParams(dm::ParametersList& list);
    // 2 while the value is not available yet.
    virtual int getCurrentUniversalValue(double fieldId, dm::DataType& type, TypedValue& value) = 0;
    virtual void applyFilter(adt::SharedPtr<DataFilterExpression> filter) = 0;
    virtual void clearFilter() = 0;

    void applyRetrievalParams(dm::ParametersList& list);
    void applyDatamodelParams(dm::ParametersList& list);
};

} // namespace core
