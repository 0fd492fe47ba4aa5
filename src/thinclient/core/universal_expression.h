// Universal expressions: a flat run of elements (fields, constants,
// operations, brackets) in the order the user or the designer wrote them,
// with their tagged storage and their text. Evaluating an expression is left
// to its users; the data filter expression derives from these classes.
//
// Expressions and elements are reference counted and live on the heap. An
// element's link to its owner does not keep the owner alive: the owner holds
// its elements, and when it goes its elements become free ones.
#pragma once

#include <cstdint>
#include <unordered_set>

#include "adt/adt_array.h"
#include "adt/adt_date.h"
#include "adt/adt_rc.h"
#include "adt/adt_string.h"
#include "thinclient/core/datamodel_services.h"
#include "thinclient/core/typed_value.h"

namespace adt {
class MemoryBuffer;
class TaggedReader;
class TaggedWriter;
} // namespace adt

namespace dm {
class ParametersList;
}

namespace core {

class BaseFormat;
class UniversalExpression;
class UEExprDatasource;

// Stored as a 32-bit item.
enum ExprElementKind : uint8_t {
    EEK_FIELD = 1,
    EEK_CONSTANT = 2,
    EEK_OPERATION = 6,
    EEK_SYMBOL = 7,
    EEK_CONDITION_BLOCK = 11,
};

enum ExprKind : int32_t {
    EK_EMPTY = 0,
    // Exactly one element, of kind 1 to 4.
    EK_SIMPLE = 1,
    EK_COMPLEX = 2,
};

// Codes 14 to 17, 20 and 21: contains, does not contain, begins with, does
// not begin with, ends with, does not end with; 18 and 19: ranges with
// exclusive and inclusive bounds; 202 can only be evaluated on the client.
enum UEOperation : uint8_t {
    UEO_PLUS = 0,
    UEO_MINUS = 1,
    UEO_MULTIPLY = 2,
    UEO_DIVIDE = 3,
    UEO_MOD = 4,
    UEO_LESS = 5,
    UEO_LESS_EQUAL = 6,
    UEO_GREATER = 7,
    UEO_GREATER_EQUAL = 8,
    UEO_EQUAL = 9,
    UEO_AND = 10,
    UEO_OR = 11,
    UEO_NOT = 12,
    UEO_NOT_EQUAL = 13,
    UEO_CONTAINS = 14,
    UEO_NOT_CONTAINS = 15,
    UEO_BEGINS = 16,
    UEO_NOT_BEGINS = 17,
    UEO_RANGE = 18,
    UEO_RANGE_INCLUSIVE = 19,
    UEO_ENDS = 20,
    UEO_NOT_ENDS = 21,
    UEO_SERVER_SPECIFIC = 201,
    UEO_CLIENT_ONLY = 202,
};

// The operation's extra byte: how a comparison is made (for texts 5 compares
// without regard to case) or which part of a date is compared.
enum UEOperationRange : uint8_t {};

enum UESymbol : int32_t {
    UES_OPEN_BRACE = 0,
    UES_CLOSE_BRACE = 1,
    UES_COMMA = 2,
};

struct UEOperationInfo {
    int32_t code = 0;
    const char* text = nullptr;
};

inline constexpr int UEOperationInfoCount = 22;
extern const UEOperationInfo ueOperationInfo[UEOperationInfoCount];
// Copies the first row with the code; false when there is none.
bool getUEOperationInfo(UEOperationInfo& info, int code);
// The row's text, "" for a code without one.
const char* ueOperationText(int code);
int ueOperationPriority(int code);

inline constexpr int UESymbolInfoCount = 3;
extern const char* const UESymbolInfo[UESymbolInfoCount];

// One field as a data provider describes it.
struct UEExprDatasourceField {
    int32_t fieldId = 0;
    double tableId = 0;
    adt::LongString name;
    uint8_t dataType = 0;
    adt::LongString path;
    int32_t formatId = 0;
    uint8_t clientOnly = 0;
    adt::SharedPtr<UEExprDatasource> datasource;
};

// A datasource offered to expressions.
class UEExprDatasource : public adt::RcObject {
public:
    int32_t id = 0;
    adt::LongString name;
    int32_t kind = 0;
    adt::Array<UEExprDatasourceField> fields;
};

struct UEFunctionInfo {
    int32_t id = 0;
    adt::LongString name;
};

// What an expression asks about datasources and fields; forms and the data
// filter's value providers answer.
class ExprDataProvider : public adt::RcObject {
public:
    virtual bool getDatasourceInfo(ExprKind kind, int id, adt::SharedPtr<UEExprDatasource>& info) = 0;
    virtual bool getFieldsInfoFromPath(ExprKind kind, int id, adt::Array<int> path, double sourceId,
                                       adt::Array<UEExprDatasourceField>& fields) = 0;
    virtual bool getDatasources(ExprKind kind, adt::Array<adt::SharedPtr<UEExprDatasource>>& list) = 0;
    virtual bool getParametersList(ExprKind kind, dm::ParametersList& list) = 0;
    virtual bool getFunctionInfo(ExprKind kind, int id, UEFunctionInfo& info) = 0;
};

// The non-owning side of the link from elements to their expression: the
// expression clears it when it goes.
class ExprOwnerLink : public adt::RcObject {
public:
    UniversalExpression* expression = nullptr;
};

class BaseExprElement;

// A link to an element that does not keep it alive: the element clears it
// when it goes.
class ExprElementLink : public adt::RcObject {
public:
    BaseExprElement* element = nullptr;
};

class BaseExprElement : public adt::RcObject {
public:
    explicit BaseExprElement(adt::SharedPtr<UniversalExpression> owner);
    ~BaseExprElement() override;

    void dispose() override;
    virtual ExprElementKind kind() const = 0;
    virtual int getPriority() = 0;
    virtual void store(adt::TaggedWriter& writer);
    virtual void load(adt::TaggedReader& reader, bool keepId);
    // Items this element does not know are passed over.
    virtual void loadTag(unsigned char tag, adt::TaggedReader& reader);
    virtual adt::LongString textPresentation() = 0;
    virtual void beforeLoad();

    // Assigns the next number of the counter to an owned element without one;
    // a free element answers 0.
    int32_t id();
    int32_t storedId() const { return _id; }
    void setId(int32_t id) { _id = id; }

    // The owner, null for a free element.
    adt::SharedPtr<UniversalExpression> expression() const;
    UniversalExpression* owner() const;
    // Replaces the previous owner; null makes the element free.
    void setExpression(UniversalExpression* expression);
    adt::SharedPtr<ExprElementLink> weakLink();

    adt::LongString label;
    adt::LongString remark;
    bool marked = false;

private:
    int32_t _id = 0;
    adt::SharedPtr<ExprOwnerLink> _expression;
    adt::SharedPtr<ExprElementLink> _link;
};

class FieldExprElement : public BaseExprElement {
public:
    using BaseExprElement::BaseExprElement;

    ExprElementKind kind() const override { return EEK_FIELD; }
    int getPriority() override { return 7; }
    void store(adt::TaggedWriter& writer) override;
    void loadTag(unsigned char tag, adt::TaggedReader& reader) override;
    // The display name of the field from the provider, "???" when it has none.
    adt::LongString textPresentation() override;

    // The path becomes the one id and the source id 0.
    void setFieldId(int id);
    bool getFieldInfo(UEExprDatasourceField& out);
    bool isValidField();

    int32_t fieldId = 0;
    // 0 when there is none.
    double sourceId = 0;
    // Field ids leading to the field through linked datasources.
    adt::Array<int> path;

private:
    bool fieldsFromPath(adt::Array<UEExprDatasourceField>& fields);
};

class ConstantExprElement : public BaseExprElement {
public:
    explicit ConstantExprElement(adt::SharedPtr<UniversalExpression> owner);

    ExprElementKind kind() const override { return EEK_CONSTANT; }
    int getPriority() override { return 7; }
    void store(adt::TaggedWriter& writer) override;
    void loadTag(unsigned char tag, adt::TaggedReader& reader) override;
    adt::LongString textPresentation() override;
    void beforeLoad() override;

    // Each setter first reduces the values to exactly one.
    void null(bool isNull);
    void numberValue(double value);
    void textValue(const adt::LongString& value);
    void booleanValue(bool value);
    void dateTimeValue(adt::DateTime value);
    void addValue(const TypedValue& value);
    void addDouble(double value);

    double toNumber();
    double toDateTime();
    bool toBoolean();
    // Every value, joined by ", "; "NULL" when there is no value to show.
    adt::LongString toText(adt::SharedPtr<BaseFormat> format);
    // The first value alone.
    adt::LongString getAsText(adt::SharedPtr<BaseFormat> format);

    adt::Array<TypedValue> values;
    // The data-model type as normalised for filtering: 1 integer, 2 double,
    // 3 string, 4 date-time, 7 boolean, 10 metadata node reference.
    uint8_t dataType = dm::STRING;

private:
    TypedValue& single();
    double firstNumber() const;
};

class OperationExprElement : public BaseExprElement {
public:
    using BaseExprElement::BaseExprElement;

    ExprElementKind kind() const override { return EEK_OPERATION; }
    int getPriority() override;
    void store(adt::TaggedWriter& writer) override;
    void loadTag(unsigned char tag, adt::TaggedReader& reader) override;
    adt::LongString textPresentation() override;
    virtual int getOperationKind();

    // Kept and stored; its meaning belongs to the evaluators.
    UEOperationRange range = UEOperationRange(0);
    bool flag = false;
    UEOperation operation = UEO_EQUAL;
};

class SymbolExprElement : public BaseExprElement {
public:
    using BaseExprElement::BaseExprElement;

    ExprElementKind kind() const override { return EEK_SYMBOL; }
    int getPriority() override { return 0; }
    void store(adt::TaggedWriter& writer) override;
    void loadTag(unsigned char tag, adt::TaggedReader& reader) override;
    adt::LongString textPresentation() override;

    int32_t symbol = UES_OPEN_BRACE;
    adt::LongString text;
    bool flag = false;
};

// A new element of kind 1, 2, 6 or 7 owned by the expression; any other kind
// throws.
adt::SharedPtr<BaseExprElement> createElement(ExprElementKind kind, adt::SharedPtr<UniversalExpression> owner);
// The exception of an element kind that no factory knows.
[[noreturn]] void throwUnknownElementKind(int kind);

class UniversalExpression : public adt::RcObject {
public:
    enum Load : int32_t {
        LOAD_REPLACE = 0,
        LOAD_APPEND = 1,
    };

    UniversalExpression();
    ~UniversalExpression() override;

    void dispose() override;
    virtual void store(adt::TaggedWriter& writer);
    virtual void load(adt::TaggedReader& reader, Load mode);
    virtual void reparse();

    void pushBack(adt::SharedPtr<BaseExprElement>&& element);
    void pushBack(adt::SharedPtr<BaseExprElement>& element);
    void clear();
    ExprKind kind() const;
    void reparseIfNeed();
    adt::LongString textPresentation();
    void toBinary(adt::MemoryBuffer& out);
    void loadFromBinary(const adt::MemoryBuffer& data);
    void assign(UniversalExpression& other);

    const adt::Array<adt::SharedPtr<BaseExprElement>>& elements() const { return _elements; }
    size_t count() const { return _elements.count(); }
    int32_t topId() const { return _topId; }
    int32_t changeCount() const { return _changeCount; }
    adt::SharedPtr<ExprDataProvider> provider;

    // Process-wide; every new id is the counter plus one.
    static uint32_t _idGenerator;
    static int32_t nextId();

protected:
    // Lets go of every element, leaving owned ones free.
    void releaseElements();
    // Ids of one load: repeated ones are renumbered when replacing, and the
    // top id follows the highest one read.
    struct LoadIds {
        Load mode;
        std::unordered_set<int32_t> seen;
    };
    void takeLoadedId(BaseExprElement& element, LoadIds& ids);
    // The end of a load: numbers the owned elements without an id, raises the
    // top id and counts the change.
    void finishLoad();
    // Reads the nested stream that follows an element's kind item, when it is
    // there.
    static void loadElementItems(adt::TaggedReader& reader, BaseExprElement& element);
    static void storeElement(adt::TaggedWriter& writer, BaseExprElement& element);

    int32_t _topId = 0;
    int32_t _changeCount = 0;
    int32_t _parsedCount = 0;
    adt::Array<adt::SharedPtr<BaseExprElement>> _elements;

private:
    friend class BaseExprElement;
    adt::SharedPtr<ExprOwnerLink> _link;
};

} // namespace core
