#include "thinclient/core/universal_expression.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "adt/adt_buffer.h"
#include "adt/adt_exception.h"
#include "adt/adt_tagged_reader.h"
#include "adt/adt_tagged_writer.h"
#include "support/assert_text.h"
#include "support/hex_bytes.h"
#include "thinclient/core/base_format.h"
#include "expr_test_support.h"

using namespace core;
using vuro_test::hexBytes;

namespace {

class UniversalExpressionTest : public ::testing::Test {
protected:
    void SetUp() override { UniversalExpression::_idGenerator = 0; }
};

template <class T>
adt::SharedPtr<T> make(ExprElementKind kind, adt::SharedPtr<UniversalExpression> owner)
{
    adt::SharedPtr<T> element;
    element.castFrom(createElement(kind, owner));
    return element;
}

// Text through a format, so that the presentation shows which calls went
// through it.
class MarkFormat : public BaseFormat {
public:
    MarkFormat() : BaseFormat(1, dm::FLOAT) {}
    adt::LongString toString(double value) override
    {
        std::string text = "<" + std::to_string(int(value)) + ">";
        return adt::LongString(text.c_str());
    }
};

} // namespace

TEST_F(UniversalExpressionTest, StoresEachElementKindAsTheItemsOfItsNestedStream)
{
    auto expression = adt::makeShared<UniversalExpression>();
    EXPECT_EQ(expression->topId(), 1);

    auto field = make<FieldExprElement>(EEK_FIELD, expression);
    field->fieldId = 5;
    field->path.pushBack(3);
    field->path.pushBack(5);
    field->label = "A";
    expression->pushBack(field);

    auto value = make<ConstantExprElement>(EEK_CONSTANT, expression);
    value->dataType = dm::STRING;
    value->textValue("Да");
    value->marked = true;
    expression->pushBack(value);

    auto operation = make<OperationExprElement>(EEK_OPERATION, expression);
    operation->operation = UEO_CONTAINS;
    operation->range = UEOperationRange(5);
    operation->flag = true;
    expression->pushBack(operation);

    auto symbol = make<SymbolExprElement>(EEK_SYMBOL, expression);
    symbol->symbol = UES_CLOSE_BRACE;
    symbol->text = ")";
    symbol->flag = true;
    expression->pushBack(symbol);

    adt::MemoryBuffer stored;
    expression->toBinary(stored);
    const std::vector<uint8_t> expected = hexBytes(
        // field: kind 1; id 2, label "A", empty remark, field id 5, path 3 and 5
        "01 04 01000000 CA 1B"
        "  01 04 02000000  02 01 41  03 00  0C 04 05000000  0E 08 03000000 05000000"
        // constant: kind 2; id 3, marked, data type 3, the text in Windows-1251
        "01 04 02000000 CA 16"
        "  01 04 03000000  02 00  03 00  16 00  15 04 03000000  07 02 C4E0"
        // operation: kind 6; id 4, code 14, extra byte 5, flag
        "01 04 06000000 CA 18"
        "  01 04 04000000  02 00  03 00  04 04 0E000000  1A 04 05000000  1B 00"
        // symbol: kind 7; id 5, index 1, text ")", flag
        "01 04 07000000 CA 15"
        "  01 04 05000000  02 00  03 00  05 04 01000000  0F 01 29  10 00");
    EXPECT_EQ(std::vector<uint8_t>(stored.Data(), stored.Data() + stored.Size()), expected);

    auto loaded = adt::makeShared<UniversalExpression>();
    loaded->loadFromBinary(stored);
    ASSERT_EQ(loaded->count(), 4u);
    adt::SharedPtr<FieldExprElement> f;
    ASSERT_TRUE(f.castFrom(loaded->elements()[0]));
    EXPECT_EQ(f->id(), 2);
    EXPECT_EQ(f->fieldId, 5);
    ASSERT_EQ(f->path.count(), 2u);
    EXPECT_EQ(f->path[1], 5);
    EXPECT_STREQ(f->label.c_str(), "A");
    adt::SharedPtr<ConstantExprElement> c;
    ASSERT_TRUE(c.castFrom(loaded->elements()[1]));
    EXPECT_TRUE(c->marked);
    EXPECT_STREQ(c->getAsText(nullptr).c_str(), "Да");
    adt::SharedPtr<OperationExprElement> o;
    ASSERT_TRUE(o.castFrom(loaded->elements()[2]));
    EXPECT_EQ(o->getOperationKind(), 14);
    EXPECT_EQ(int(o->range), 5);
    EXPECT_TRUE(o->flag);
    EXPECT_EQ(loaded->topId(), 5);
    EXPECT_STREQ(loaded->textPresentation().c_str(), "??? ' Да '  СОД.   ) ");

    // Stored again, the same bytes come out.
    adt::MemoryBuffer again;
    loaded->toBinary(again);
    EXPECT_TRUE(adt::MemoryBuffer::IsEquals(stored, again));
}

TEST_F(UniversalExpressionTest, ConstantValuesAreStoredByTheirDataType)
{
    struct Case {
        const char* name;
        uint8_t dataType;
        std::vector<TypedValue> values;
        const char* items; // after id, label and remark
    };
    auto number = [](double v) {
        TypedValue t;
        t.type = VT_DOUBLE;
        t.number = v;
        t.isNull = false;
        return t;
    };
    auto text = [](const char* v) {
        TypedValue t;
        t.type = VT_STRING;
        t.setString(v);
        return t;
    };
    const TypedValue null;
    const std::vector<Case> cases = {
        {"null, 1, null", dm::FLOAT, {null, number(1), null}, "15 04 02000000 14 00 11 08 000000000000F03F"},
        {"no values", dm::INTEGER, {}, "15 04 01000000 14 00"},
        {"text that is a number", dm::INTEGER, {text("2.5")}, "15 04 01000000 11 08 0000000000000440"},
        {"node", dm::METATREENODE, {number(-1)}, "15 04 0A000000 11 08 000000000000F0BF"},
        {"date", dm::DATETIME, {number(2)}, "15 04 04000000 12 08 0000000000000040"},
        {"boolean", dm::BOOLEAN, {number(3), number(0)}, "15 04 07000000 13 01 01 13 01 00"},
        {"two texts", dm::STRING, {text("a"), number(7)}, "15 04 03000000 07 01 61 07 01 37"},
        {"interval writes no value", dm::TIMESPAN, {number(1)}, "15 04 05000000"},
    };
    for (const Case& c : cases) {
        auto constant = make<ConstantExprElement>(EEK_CONSTANT, nullptr);
        constant->dataType = c.dataType;
        constant->values.clear();
        for (const TypedValue& v : c.values)
            constant->addValue(v);
        adt::MemoryTaggedWriter writer;
        constant->store(writer);
        adt::MemoryBuffer out;
        writer.AssignTo(out);
        // A free element stores id 0.
        std::vector<uint8_t> want = hexBytes("01 04 00000000 02 00 03 00");
        std::vector<uint8_t> tail = hexBytes(c.items);
        want.insert(want.end(), tail.begin(), tail.end());
        EXPECT_EQ(std::vector<uint8_t>(out.Data(), out.Data() + out.Size()), want) << c.name;
    }
}

TEST_F(UniversalExpressionTest, ConstantTextShowsEveryValueByTheDataType)
{
    struct Case {
        const char* name;
        uint8_t dataType;
        std::vector<double> numbers; // NaN stands for a null value
        const char* text;
        bool formatted;
        const char* expected;
    };
    const double N = NAN;
    const std::vector<Case> cases = {
        {"no values", dm::FLOAT, {}, nullptr, false, "NULL"},
        {"one null", dm::FLOAT, {N}, nullptr, false, "NULL"},
        {"number and null", dm::FLOAT, {1.5, N}, nullptr, false, "1.5, NULL"},
        {"integers", dm::INTEGER, {1, 2}, nullptr, false, "1, 2"},
        {"integers through the format", dm::INTEGER, {1, 2}, nullptr, true, "<1>, <2>"},
        {"date without a format", dm::DATETIME, {2, 3}, nullptr, false, ", "},
        {"date through the format", dm::DATETIME, {2}, nullptr, true, "<2>"},
        {"booleans", dm::BOOLEAN, {1, 0}, nullptr, false, "{TRUE}, {FALSE}"},
        {"booleans through the format", dm::BOOLEAN, {5, 0}, nullptr, true, "<1>, <0>"},
        {"node without a format", dm::METATREENODE, {7}, nullptr, false, "???"},
        {"text trimmed", dm::STRING, {}, "  два слова  ", false, "' два слова '"},
    };
    for (const Case& c : cases) {
        auto constant = make<ConstantExprElement>(EEK_CONSTANT, nullptr);
        constant->dataType = c.dataType;
        constant->values.clear();
        for (double n : c.numbers) {
            if (std::isnan(n)) {
                constant->addValue(TypedValue());
            } else {
                constant->addDouble(n);
            }
        }
        if (c.text) {
            TypedValue t;
            t.type = VT_STRING;
            t.setString(c.text);
            constant->addValue(t);
        }
        adt::SharedPtr<BaseFormat> format;
        if (c.formatted)
            format = adt::makeShared<MarkFormat>();
        EXPECT_STREQ(constant->toText(format).c_str(), c.expected) << c.name;
        if (!c.formatted) {
            EXPECT_STREQ(constant->textPresentation().c_str(), c.expected) << c.name;
        }
    }
}

TEST_F(UniversalExpressionTest, ConstantSettersKeepOneValueAndConvertersFollowTheDataType)
{
    auto constant = make<ConstantExprElement>(EEK_CONSTANT, nullptr);
    // A new constant is one null string.
    EXPECT_EQ(constant->dataType, dm::STRING);
    ASSERT_EQ(constant->values.count(), 1u);
    EXPECT_TRUE(constant->values[0].isNull);
    EXPECT_STREQ(constant->getAsText(nullptr).c_str(), "NULL");

    constant->addDouble(4);
    constant->addDouble(5);
    constant->numberValue(2.5);
    ASSERT_EQ(constant->values.count(), 1u);
    constant->dataType = dm::FLOAT;
    EXPECT_EQ(constant->toNumber(), 2.5);
    EXPECT_TRUE(constant->toBoolean());
    EXPECT_EQ(constant->toDateTime(), 2.5);
    EXPECT_STREQ(constant->getAsText(nullptr).c_str(), "2.5");

    constant->textValue(" 12.5x");
    constant->dataType = dm::STRING;
    EXPECT_EQ(constant->toNumber(), 12.5);
    EXPECT_FALSE(constant->toBoolean());
    EXPECT_STREQ(constant->getAsText(nullptr).c_str(), " 12.5x");

    constant->booleanValue(true);
    constant->dataType = dm::BOOLEAN;
    EXPECT_EQ(constant->toNumber(), 1);
    EXPECT_STREQ(constant->getAsText(nullptr).c_str(), "{TRUE}");
    constant->values[0].number = NAN;
    EXPECT_EQ(constant->toNumber(), 1);
    EXPECT_TRUE(constant->toBoolean());

    constant->dateTimeValue(45000.5);
    constant->dataType = dm::DATETIME;
    EXPECT_EQ(constant->toDateTime(), 45000.5);
    EXPECT_STREQ(constant->getAsText(nullptr).c_str(), "todo ???");
    EXPECT_STREQ(constant->getAsText(adt::makeShared<MarkFormat>()).c_str(), "<45000>");

    constant->null(true);
    EXPECT_STREQ(constant->getAsText(nullptr).c_str(), "NULL");
    constant->values.clear();
    constant->dataType = dm::INTEGER;
    EXPECT_EQ(constant->toNumber(), 0);
    EXPECT_FALSE(constant->toBoolean());
}

TEST_F(UniversalExpressionTest, OperationsAndSymbolsShowTheirTableTexts)
{
    struct Case {
        int code;
        const char* text;
        int priority;
    };
    const std::vector<Case> cases = {
        {0, " + ", 5},  {3, " / ", 6},        {4, " % ", 6},    {6, " <= ", 4},         {10, "И", 2},
        {11, "ИЛИ", 1}, {12, "НЕ", 3},        {13, " <> ", 4},  {16, " НАЧ.С  ", 4},    {18, ">,<", 0},
        {19, ">=,<=", 0}, {21, " НЕ ЗАК.НА  ", 4}, {201, "", 4}, {202, "", 4},         {22, "", 0},
    };
    for (const Case& c : cases) {
        auto op = make<OperationExprElement>(EEK_OPERATION, nullptr);
        EXPECT_EQ(op->operation, UEO_EQUAL);
        op->operation = UEOperation(c.code);
        EXPECT_STREQ(op->textPresentation().c_str(), c.text) << c.code;
        EXPECT_EQ(op->getPriority(), c.priority) << c.code;
    }
    UEOperationInfo info;
    EXPECT_FALSE(getUEOperationInfo(info, 201));
    ASSERT_TRUE(getUEOperationInfo(info, 9));
    EXPECT_STREQ(info.text, " = ");

    auto symbol = make<SymbolExprElement>(EEK_SYMBOL, nullptr);
    const char* texts[] = {" ( ", " ) ", ", ", ""};
    for (int i = 0; i < 4; ++i) {
        symbol->symbol = i;
        EXPECT_STREQ(symbol->textPresentation().c_str(), texts[i]);
    }
    EXPECT_EQ(symbol->getPriority(), 0);
}

TEST_F(UniversalExpressionTest, FieldsAskTheProviderOfTheirExpression)
{
    auto expression = adt::makeShared<UniversalExpression>();
    auto field = make<FieldExprElement>(EEK_FIELD, expression);
    field->setFieldId(12);
    ASSERT_EQ(field->path.count(), 1u);
    EXPECT_EQ(field->sourceId, 0);
    // No provider.
    EXPECT_STREQ(field->textPresentation().c_str(), "???");
    UEExprDatasourceField info;
    EXPECT_FALSE(field->getFieldInfo(info));

    auto provider = adt::makeShared<FakeExprProvider>();
    provider->addField(12, "Сумма", dm::FLOAT, 0, false);
    expression->provider = provider;
    EXPECT_STREQ(field->textPresentation().c_str(), "Сумма");
    ASSERT_TRUE(field->getFieldInfo(info));
    EXPECT_EQ(info.fieldId, 12);
    EXPECT_EQ(info.dataType, dm::FLOAT);
    EXPECT_TRUE(field->isValidField());
    // The provider hears the expression's kind; the field was never pushed.
    EXPECT_EQ(provider->lastKind, EK_EMPTY);

    field->setFieldId(99);
    EXPECT_STREQ(field->textPresentation().c_str(), "???");
    EXPECT_FALSE(field->isValidField());
    field->path.clear();
    EXPECT_FALSE(field->getFieldInfo(info));

    auto free = make<FieldExprElement>(EEK_FIELD, nullptr);
    EXPECT_EQ(vuro_test::assertText([&] { free->getFieldInfo(info); }), "ASSERT: _expression");
    EXPECT_STREQ(free->textPresentation().c_str(), "???");
}

TEST_F(UniversalExpressionTest, IdsComeFromTheCounterOnlyForOwnedElements)
{
    auto expression = adt::makeShared<UniversalExpression>();
    auto free = createElement(EEK_SYMBOL, nullptr);
    EXPECT_EQ(free->id(), 0);
    auto owned = createElement(EEK_SYMBOL, expression);
    EXPECT_EQ(owned->id(), 2);
    EXPECT_EQ(owned->id(), 2);

    // The owner's link does not keep it alive: its elements become free.
    expression = nullptr;
    EXPECT_FALSE(owned->expression());

    UniversalExpression::_idGenerator = 0xFFFFFFFFu;
    EXPECT_EQ(UniversalExpression::nextId(), 1);
}

TEST_F(UniversalExpressionTest, KindClearAndPushBack)
{
    auto expression = adt::makeShared<UniversalExpression>();
    EXPECT_EQ(expression->kind(), EK_EMPTY);
    expression->pushBack(createElement(EEK_FIELD, nullptr));
    EXPECT_EQ(expression->kind(), EK_SIMPLE);
    EXPECT_EQ(expression->elements()[0]->owner(), expression.get());

    auto only = adt::makeShared<UniversalExpression>();
    only->pushBack(createElement(EEK_OPERATION, nullptr));
    EXPECT_EQ(only->kind(), EK_COMPLEX);
    expression->pushBack(createElement(EEK_CONSTANT, nullptr));
    EXPECT_EQ(expression->kind(), EK_COMPLEX);

    // Pushing into another expression moves the ownership.
    adt::SharedPtr<BaseExprElement> moved = expression->elements()[0];
    only->pushBack(moved);
    EXPECT_EQ(moved->owner(), only.get());

    int changes = expression->changeCount();
    expression->clear();
    EXPECT_EQ(expression->count(), 0u);
    EXPECT_EQ(expression->topId(), 0);
    EXPECT_EQ(expression->changeCount(), changes + 1);
}

TEST_F(UniversalExpressionTest, CreatingAnUnknownKindThrows)
{
    for (int kind : {0, 3, 4, 11, 200}) {
        try {
            createElement(ExprElementKind(kind), nullptr);
            ADD_FAILURE() << kind;
        } catch (const adt::Exception& e) {
            EXPECT_EQ(std::string(e.what()), "Неизвестный тип элемента выражения [" + std::to_string(kind) + "]");
        }
    }
}

TEST_F(UniversalExpressionTest, RepeatedIdsAreRenumberedWhenReplacingAndKeptWhenAppending)
{
    // Two symbols with id 7 and a constant without an id item.
    const std::vector<uint8_t> bytes = hexBytes("01 04 07000000 CA 0C  01 04 07000000 05 04 00000000"
                                                "01 04 07000000 CA 0C  01 04 07000000 05 04 01000000"
                                                "01 04 02000000 CA 06  15 04 01000000");
    UniversalExpression::_idGenerator = 100;
    auto expression = adt::makeShared<UniversalExpression>();
    adt::TaggedBufferReader reader(bytes.data(), bytes.size());
    expression->load(reader, UniversalExpression::LOAD_REPLACE);
    ASSERT_EQ(expression->count(), 3u);
    EXPECT_EQ(expression->elements()[0]->storedId(), 7);
    EXPECT_EQ(expression->elements()[1]->storedId(), 102);
    EXPECT_EQ(expression->elements()[2]->storedId(), 103);
    EXPECT_EQ(expression->topId(), 103);
    EXPECT_STREQ(expression->textPresentation().c_str(), " (   )  NULL");

    // A repeated id never takes a number another element of the stream
    // already has: with the counter at 2, the second 7 skips the 3 read
    // before it, and the 4 read after the renumbering is itself renumbered.
    const std::vector<uint8_t> clash = hexBytes("01 04 07000000 CA 0C  01 04 07000000 05 04 00000000"
                                                "01 04 07000000 CA 0C  01 04 03000000 05 04 00000000"
                                                "01 04 07000000 CA 0C  01 04 07000000 05 04 00000000"
                                                "01 04 07000000 CA 0C  01 04 04000000 05 04 00000000");
    UniversalExpression::_idGenerator = 2;
    auto clashing = adt::makeShared<UniversalExpression>();
    adt::TaggedBufferReader clashReader(clash.data(), clash.size());
    clashing->load(clashReader, UniversalExpression::LOAD_REPLACE);
    ASSERT_EQ(clashing->count(), 4u);
    std::vector<int32_t> ids;
    for (size_t i = 0; i < clashing->count(); ++i)
        ids.push_back(clashing->elements()[i]->storedId());
    EXPECT_EQ(ids, (std::vector<int32_t>{7, 3, 4, 5}));
    UniversalExpression::_idGenerator = 103;

    adt::TaggedBufferReader again(bytes.data(), bytes.size());
    expression->load(again, UniversalExpression::LOAD_APPEND);
    ASSERT_EQ(expression->count(), 6u);
    EXPECT_EQ(expression->elements()[3]->storedId(), 7);
    EXPECT_EQ(expression->elements()[4]->storedId(), 7);
    EXPECT_EQ(expression->elements()[5]->storedId(), 104);

    // Wrapping the counter restarts it at 1 and sets the top id to 1 before
    // it is raised to the highest id.
    const std::vector<uint8_t> noId = hexBytes("01 04 07000000 CA 06 05 04 00000000");
    adt::TaggedBufferReader wrap(noId.data(), noId.size());
    auto fresh = adt::makeShared<UniversalExpression>();
    UniversalExpression::_idGenerator = 0xFFFFFFFFu;
    fresh->load(wrap, UniversalExpression::LOAD_REPLACE);
    EXPECT_EQ(fresh->elements()[0]->storedId(), 1);
    EXPECT_EQ(fresh->topId(), 1);
}

TEST_F(UniversalExpressionTest, AssignCopiesThroughTheStoredForm)
{
    auto source = adt::makeShared<UniversalExpression>();
    auto constant = make<ConstantExprElement>(EEK_CONSTANT, source);
    constant->dataType = dm::INTEGER;
    constant->numberValue(42);
    source->pushBack(constant);
    auto op = make<OperationExprElement>(EEK_OPERATION, source);
    op->operation = UEO_MOD;
    source->pushBack(op);

    auto target = adt::makeShared<UniversalExpression>();
    target->pushBack(createElement(EEK_FIELD, nullptr));
    int changes = target->changeCount();
    target->assign(*source);
    EXPECT_EQ(target->count(), 2u);
    EXPECT_EQ(target->changeCount(), changes + 1);
    EXPECT_STREQ(target->textPresentation().c_str(), "42  % ");
    EXPECT_NE(target->elements()[0].get(), source->elements()[0].get());
    EXPECT_EQ(target->elements()[0]->owner(), target.get());
}

// Stored expressions come from the server and from local files: a stream
// that is not one is refused with an exception or read as far as it goes,
// never beyond its bytes.
TEST_F(UniversalExpressionTest, MalformedStreamsAreRefusedOrSkipped)
{
    struct Case {
        const char* name;
        const char* bytes;
        const char* error; // nullptr: loads
        size_t count;
        const char* text;
    };
    const std::vector<Case> cases = {
        {"unknown element kind", "01 04 03000000 CA 00", "Неизвестный тип элемента выражения [3]", 0, nullptr},
        {"kind beyond a byte", "01 04 01010000 CA 00", "Неизвестный тип элемента выражения [257]", 0, nullptr},
        {"kind item too short", "01 02 0100", "", 0, nullptr},
        {"path not of whole ids", "01 04 01000000 CA 05 0E 03 010203", "ASSERT: cnt*sizeof(adt::int32) == size", 0,
         nullptr},
        {"path claiming 4 GB", "01 04 01000000 CA 0A FF 0E 60FFCEFB 01000000", "Tag stream unexpected eof", 0, nullptr},
        {"nested stream cut short", "01 04 02000000 CA 10 15 04 01000000", "", 0, nullptr},
        {"value of the wrong width", "01 04 02000000 CA 0A 15 04 01000000 11 02 0000", "", 0, nullptr},
        {"kind without its stream", "01 04 06000000 05 04 00000000", nullptr, 1, " = "},
        {"unknown items are skipped", "09 01 00 01 04 07000000 CA 08 63 00 05 04 01000000 CA 00", nullptr, 1, " ) "},
        {"long form header", "01 04 07000000 FF CA 06000000 05 04 02000000", nullptr, 1, ", "},
        {"empty stream", "", nullptr, 0, ""},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes = hexBytes(c.bytes);
        auto expression = adt::makeShared<UniversalExpression>();
        adt::TaggedBufferReader reader(bytes.data(), bytes.size());
        std::string error = vuro_test::assertText([&] { expression->load(reader, UniversalExpression::LOAD_REPLACE); });
        if (!c.error) {
            EXPECT_EQ(error, "no throw") << c.name;
            EXPECT_EQ(expression->count(), c.count) << c.name;
            EXPECT_STREQ(expression->textPresentation().c_str(), c.text) << c.name;
        } else if (*c.error) {
            EXPECT_EQ(error, c.error) << c.name;
        } else {
            EXPECT_NE(error, "no throw") << c.name;
        }
    }
}
