#include "thinclient/core/data_filter_expression.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "adt/adt_buffer.h"
#include "adt/adt_exception.h"
#include "adt/adt_tagged_reader.h"
#include "adt/adt_tagged_writer.h"
#include "expr_test_support.h"
#include "support/assert_text.h"
#include "support/hex_bytes.h"

using namespace core;
using vuro_test::hexBytes;

namespace {

// Field ids of the provider below.
constexpr int COUNT = 12;
constexpr int DATE = 20;
constexpr int NAME = 30;
constexpr int LOCAL = 40;

adt::SharedPtr<FakeExprProvider> makeProvider()
{
    auto provider = adt::makeShared<FakeExprProvider>();
    provider->addField(COUNT, "Количество", dm::INTEGER, 0, false);
    provider->addField(DATE, "Дата", dm::DATETIME, 402, false);
    provider->addField(NAME, "Имя", dm::STRING, 0, false);
    provider->addField(LOCAL, "Остаток", dm::FLOAT, 0, true);
    return provider;
}

std::vector<uint8_t> bytesOf(const adt::MemoryBuffer& buffer)
{
    return std::vector<uint8_t>(buffer.Data(), buffer.Data() + buffer.Size());
}

template <class T>
adt::SharedPtr<T> as(const adt::SharedPtr<BaseExprElement>& element)
{
    adt::SharedPtr<T> out;
    out.castFrom(element);
    return out;
}

// Builds conditions the way the filter editor does: elements of the
// expression, grouped by blocks.
class FilterBuilder {
public:
    explicit FilterBuilder(adt::SharedPtr<DataFilterExpression> expression) : _expression(std::move(expression)) {}

    adt::SharedPtr<DFEField> field(int id)
    {
        auto f = as<DFEField>(createDFE(EEK_FIELD, _expression));
        f->setFieldId(id);
        return f;
    }
    adt::SharedPtr<DFEOperation> operation(int code)
    {
        auto o = as<DFEOperation>(createDFE(EEK_OPERATION, _expression));
        o->operation = UEOperation(code);
        return o;
    }
    adt::SharedPtr<DFEValue> value(uint8_t dataType, std::vector<double> numbers)
    {
        auto v = as<DFEValue>(createDFE(EEK_CONSTANT, _expression));
        v->dataType = dataType;
        v->values.clear();
        for (double n : numbers)
            v->addDouble(n);
        return v;
    }
    adt::SharedPtr<DFESymbol> symbol(int index)
    {
        auto s = as<DFESymbol>(createDFE(EEK_SYMBOL, _expression));
        s->symbol = index;
        return s;
    }
    adt::SharedPtr<DFEConditionBlock> block(int operation, std::vector<adt::SharedPtr<BaseExprElement>> elements)
    {
        auto b = adt::makeShared<DFEConditionBlock>(_expression);
        b->operation = UEOperation(operation);
        for (auto& e : elements) {
            b->appendElement(e);
            dynamic_cast<CondtionItem&>(*e).conditionBlock = b;
            _expression->pushBack(e);
        }
        return b;
    }
    // field = value
    adt::SharedPtr<DFEConditionBlock> compare(int fieldId, int code, uint8_t dataType, std::vector<double> numbers)
    {
        return block(code, {field(fieldId), operation(code), value(dataType, numbers)});
    }

private:
    adt::SharedPtr<DataFilterExpression> _expression;
};

class DataFilterExpressionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UniversalExpression::_idGenerator = 0;
        expression = adt::makeShared<DataFilterExpression>();
        expression->provider = makeProvider();
    }

    adt::SharedPtr<DataFilterExpression> reload(const adt::MemoryBuffer& stored)
    {
        auto loaded = adt::makeShared<DataFilterExpression>();
        loaded->provider = makeProvider();
        loaded->loadFromBinary(stored);
        return loaded;
    }

    adt::SharedPtr<DataFilterExpression> expression;
};

} // namespace

TEST_F(DataFilterExpressionTest, OneComparisonStoresTheFilterMarkTheBlockAndThreeElements)
{
    FilterBuilder build(expression);
    build.compare(COUNT, UEO_EQUAL, dm::INTEGER, {5});

    adt::MemoryBuffer stored;
    expression->toBinary(stored);
    EXPECT_EQ(bytesOf(stored), hexBytes("05 00"
                                        "02 04 02000000  03 04 09000000"
                                        "01 04 01000000 CA 16"
                                        "  01 04 03000000 02 00 03 00 0C 04 0C000000 0E 04 0C000000"
                                        "01 04 06000000 CA 10"
                                        "  01 04 04000000 02 00 03 00 04 04 09000000"
                                        "01 04 02000000 CA 1A"
                                        "  01 04 05000000 02 00 03 00 15 04 01000000 11 08 0000000000001440"));

    auto loaded = reload(stored);
    ASSERT_EQ(loaded->count(), 3u);
    adt::SharedPtr<DFEConditionBlock> block = as<DFEField>(loaded->elements()[0])->conditionBlock;
    ASSERT_TRUE(block);
    EXPECT_EQ(block->storedId(), 2);
    EXPECT_EQ(block->operation, UEO_EQUAL);
    ASSERT_EQ(block->elementCount(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(block->element(i).get(), loaded->elements()[i].get());
        EXPECT_EQ(dynamic_cast<CondtionItem&>(*loaded->elements()[i]).conditionBlock.get(), block.get());
    }
    EXPECT_EQ(block->getArgument().get(), loaded->elements()[2].get());
    EXPECT_FALSE(block->getSecondArgument());
    EXPECT_EQ(block->getFieldElement().get(), loaded->elements()[0].get());
    EXPECT_EQ(loaded->topId(), 5);
    EXPECT_STREQ(loaded->textPresentation().c_str(), "Количество  =  5");
    EXPECT_STREQ(block->textPresentation().c_str(), "Количество  =  5");
}

TEST_F(DataFilterExpressionTest, RangesOperatorsAndBracketsCloseTheirBlocks)
{
    FilterBuilder build(expression);
    expression->pushBack(build.symbol(UES_OPEN_BRACE));
    build.block(UEO_RANGE, {build.value(dm::DATETIME, {45000}), build.operation(UEO_GREATER), build.field(DATE),
                            build.operation(UEO_LESS), build.value(dm::DATETIME, {45100})});
    expression->pushBack(build.operation(UEO_AND));
    build.compare(COUNT, UEO_EQUAL, dm::INTEGER, {5});
    expression->pushBack(build.symbol(UES_CLOSE_BRACE));

    adt::MemoryBuffer stored;
    expression->toBinary(stored);
    EXPECT_EQ(bytesOf(stored),
              hexBytes("05 00"
                       "01 04 07000000 CA 12  01 04 02000000 02 00 03 00 05 04 00000000 0F 00"
                       // the range over a date shown by month: range 2
                       "02 04 03000000  03 04 12000000  06 04 02000000"
                       "01 04 02000000 CA 1A  01 04 04000000 02 00 03 00 15 04 04000000 12 08 0000000000F9E540"
                       "01 04 06000000 CA 10  01 04 05000000 02 00 03 00 04 04 07000000"
                       "01 04 01000000 CA 16  01 04 06000000 02 00 03 00 0C 04 14000000 0E 04 14000000"
                       "01 04 06000000 CA 10  01 04 07000000 02 00 03 00 04 04 05000000"
                       "01 04 02000000 CA 1A  01 04 08000000 02 00 03 00 15 04 04000000 12 08 000000008005E640"
                       // И belongs to no block
                       "04 00"
                       "01 04 06000000 CA 10  01 04 09000000 02 00 03 00 04 04 0A000000"
                       "02 04 0A000000  03 04 09000000"
                       "01 04 01000000 CA 16  01 04 0B000000 02 00 03 00 0C 04 0C000000 0E 04 0C000000"
                       "01 04 06000000 CA 10  01 04 0C000000 02 00 03 00 04 04 09000000"
                       "01 04 02000000 CA 1A  01 04 0D000000 02 00 03 00 15 04 01000000 11 08 0000000000001440"
                       "04 00"
                       "01 04 07000000 CA 12  01 04 0E000000 02 00 03 00 05 04 01000000 0F 00"));

    auto loaded = reload(stored);
    ASSERT_EQ(loaded->count(), 11u);
    auto range = as<DFEField>(loaded->elements()[3])->conditionBlock;
    ASSERT_TRUE(range);
    EXPECT_TRUE(range->isRange());
    EXPECT_EQ(int(range->range), 2);
    EXPECT_EQ(int(range->blockRange()), 2);
    EXPECT_EQ(range->getArgument().get(), loaded->elements()[1].get());
    EXPECT_EQ(range->getSecondArgument().get(), loaded->elements()[5].get());
    EXPECT_FALSE(as<DFEOperation>(loaded->elements()[6])->conditionBlock);
    // Closing the blocks gave their values the field's type and format.
    auto low = as<DFEValue>(loaded->elements()[1]);
    ASSERT_TRUE(low->format);
    EXPECT_EQ(low->format->getID(), 402);
    auto count = as<DFEValue>(loaded->elements()[9]);
    EXPECT_EQ(count->dataType, dm::INTEGER);
    ASSERT_TRUE(count->format);
    EXPECT_STREQ(loaded->textPresentation().c_str(), " (  03.2023  >  Дата  <  06.2023 И Количество  =  5  ) ");

    DFFieldDesc desc;
    ASSERT_TRUE(range->getField(desc));
    EXPECT_EQ(desc.fieldId, DATE);
    EXPECT_EQ(desc.dataType, dm::DATETIME);
    EXPECT_EQ(desc.formatId, 402);

    adt::MemoryBuffer again;
    loaded->toBinary(again);
    EXPECT_TRUE(adt::MemoryBuffer::IsEquals(stored, again));
}

TEST_F(DataFilterExpressionTest, TheLastBlockIsNotNormalisedAndTextBlocksKeepTheirRange)
{
    FilterBuilder build(expression);
    auto text = build.compare(NAME, UEO_CONTAINS, dm::STRING, {});
    text->range = UEOperationRange(5);
    as<DFEValue>(text->getArgument())->textValue("ab");
    auto count = build.compare(COUNT, UEO_EQUAL, dm::FLOAT, {5});
    count->range = UEOperationRange(7);
    EXPECT_EQ(int(text->blockRange()), 5);
    EXPECT_EQ(int(count->blockRange()), 0);

    adt::MemoryBuffer stored;
    expression->toBinary(stored);
    auto loaded = reload(stored);
    auto first = as<DFEField>(loaded->elements()[0])->conditionBlock;
    EXPECT_EQ(int(first->range), 5);
    auto last = as<DFEValue>(loaded->elements()[5]);
    // Read as stored: no format, its own data type.
    EXPECT_FALSE(last->format);
    EXPECT_EQ(last->dataType, dm::FLOAT);
    EXPECT_TRUE(as<DFEValue>(loaded->elements()[2])->format);
}

TEST_F(DataFilterExpressionTest, EmptyAndForeignStreamsLoadNothing)
{
    adt::MemoryBuffer stored;
    expression->toBinary(stored);
    EXPECT_EQ(stored.Size(), 0u);

    FilterBuilder build(expression);
    build.compare(COUNT, UEO_EQUAL, dm::INTEGER, {1});
    ASSERT_EQ(expression->count(), 3u);
    expression->loadFromBinary(stored);
    EXPECT_EQ(expression->count(), 0u);

    // A universal expression's stream lacks the filter mark.
    build.compare(COUNT, UEO_EQUAL, dm::INTEGER, {1});
    const std::vector<uint8_t> plain = hexBytes("01 04 07000000 CA 06 05 04 00000000");
    adt::TaggedBufferReader reader(plain.data(), plain.size());
    expression->load(reader, UniversalExpression::LOAD_APPEND);
    EXPECT_EQ(expression->count(), 3u);
    adt::TaggedBufferReader again(plain.data(), plain.size());
    expression->load(again, UniversalExpression::LOAD_REPLACE);
    EXPECT_EQ(expression->count(), 0u);
}

TEST_F(DataFilterExpressionTest, SwappedOperationsMirrorTheComparisons)
{
    const std::vector<std::pair<int, int>> cases = {{5, 7}, {6, 8}, {7, 5}, {8, 6}, {9, 9}, {14, 14}};
    for (auto [code, mirrored] : cases) {
        auto op = as<DFEOperation>(createDFE(EEK_OPERATION, nullptr));
        op->operation = UEOperation(code);
        EXPECT_EQ(op->getOperationKind(), code);
        op->swapped = true;
        EXPECT_EQ(op->getOperationKind(), mirrored) << code;
    }
    auto value = as<DFEValue>(createDFE(EEK_CONSTANT, nullptr));
    EXPECT_EQ(value->dataType, dm::STRING);
    ASSERT_EQ(value->values.count(), 1u);
    EXPECT_TRUE(value->values[0].isNull);
    EXPECT_EQ(as<DFEOperation>(createDFE(EEK_OPERATION, nullptr))->operation, UEO_EQUAL);
    EXPECT_TRUE(as<DFESymbol>(createDFE(EEK_SYMBOL, nullptr)));
    EXPECT_EQ(vuro_test::assertText([] { createDFE(EEK_CONDITION_BLOCK, nullptr); }),
              "Неизвестный тип элемента выражения [11]");
}

TEST(DataFilterTypes, NormalisedDataTypesAndDateRanges)
{
    const std::vector<std::pair<int, int>> types = {{255, 2}, {0, 3}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 2},
                                                    {6, 2},   {7, 7}, {8, 3}, {9, 3}, {10, 10}, {11, 3}, {12, 3}};
    for (auto [type, normal] : types)
        EXPECT_EQ(int(normalizeFilterDataType(dm::DataType(type))), normal) << type;
    const std::vector<std::pair<int, int>> ranges = {{401, 1}, {412, 1}, {402, 2}, {452, 2}, {411, 3},
                                                     {403, 4}, {404, 0}, {0, 0},   {451, 0}};
    for (auto [format, range] : ranges)
        EXPECT_EQ(int(formatIdToOperationRange(format)), range) << format;
}

TEST_F(DataFilterExpressionTest, LocalFilteringFollowsClientOnlyFieldsAndOperations)
{
    FilterBuilder build(expression);
    build.compare(COUNT, UEO_EQUAL, dm::INTEGER, {1});
    EXPECT_FALSE(expression->isLocalFiltering());
    build.compare(COUNT, UEO_CLIENT_ONLY, dm::INTEGER, {1});
    EXPECT_TRUE(expression->isLocalFiltering());

    auto other = adt::makeShared<DataFilterExpression>();
    other->provider = makeProvider();
    FilterBuilder second(other);
    second.compare(LOCAL, UEO_EQUAL, dm::FLOAT, {1});
    EXPECT_TRUE(other->isLocalFiltering());
    other->provider = nullptr;
    EXPECT_FALSE(other->isLocalFiltering());
}

TEST_F(DataFilterExpressionTest, BlocksDoNotKeepTheirElementsAlive)
{
    FilterBuilder build(expression);
    auto block = build.compare(COUNT, UEO_EQUAL, dm::INTEGER, {1});
    EXPECT_TRUE(block->getFieldElement());
    expression->clear();
    EXPECT_EQ(block->elementCount(), 3u);
    EXPECT_FALSE(block->getFieldElement());
    EXPECT_FALSE(block->getArgument());
    EXPECT_STREQ(block->textPresentation().c_str(), "  ");
    // A block without a field keeps its values as they are.
    block->normalizeFormats();
    EXPECT_EQ(vuro_test::assertText([&] {
                  DFFieldDesc desc;
                  block->getField(desc);
              }),
              "ASSERT: field");
    EXPECT_EQ(vuro_test::assertText([&] {
                  adt::MemoryTaggedWriter writer;
                  block->store(writer);
              }),
              "ASSERT: false");
}

TEST_F(DataFilterExpressionTest, ArgumentsAreReplacedInPlace)
{
    FilterBuilder build(expression);
    auto plain = build.compare(COUNT, UEO_EQUAL, dm::INTEGER, {1});
    auto replacement = build.value(dm::INTEGER, {2});
    plain->setArgument(replacement);
    EXPECT_EQ(plain->getArgument().get(), replacement.get());
    plain->setSecondArgument(build.value(dm::INTEGER, {3}));
    EXPECT_FALSE(plain->getSecondArgument());

    auto range = build.block(UEO_RANGE_INCLUSIVE, {build.value(dm::INTEGER, {1}), build.operation(8),
                                                   build.field(COUNT), build.operation(6),
                                                   build.value(dm::INTEGER, {9})});
    auto upper = build.value(dm::INTEGER, {10});
    range->setSecondArgument(upper);
    EXPECT_EQ(range->getSecondArgument().get(), upper.get());
    range->setSecondArgument(nullptr);
    EXPECT_EQ(range->getSecondArgument().get(), upper.get());

    auto empty = adt::makeShared<DFEConditionBlock>(expression);
    EXPECT_EQ(vuro_test::assertText([&] { empty->setArgument(replacement); }), "ASSERT: argument");
}

// ---------------------------------------------------------------------------

TEST_F(DataFilterExpressionTest, EditorItemsShowTheirElements)
{
    FilterBuilder build(expression);
    auto range = build.block(UEO_RANGE, {build.value(dm::FLOAT, {1}), build.operation(UEO_GREATER),
                                         build.field(COUNT), build.operation(UEO_LESS), build.value(dm::FLOAT, {9})});
    auto andOp = build.operation(UEO_AND);
    auto orOp = build.operation(UEO_OR);

    auto first = adt::makeShared<DFRVCompare>(nullptr);
    first->setElement(range->element(1));
    auto second = adt::makeShared<DFRVCompare>(nullptr);
    second->setElement(range->element(3));
    auto low = adt::makeShared<DFRVValue>(nullptr);
    low->setElement(range->element(0));
    auto field = adt::makeShared<DFRVField>(nullptr);
    field->setElement(range->element(2));
    auto andItem = adt::makeShared<DFRVOperator>(nullptr);
    andItem->setElement(andOp);
    auto orItem = adt::makeShared<DFRVOperator>(nullptr);
    orItem->setElement(orOp);

    struct Row {
        DataFilterRVItem* item;
        const char* text;
        int style;
        int priority;
        bool condition;
        int type;
    };
    const std::vector<Row> rows = {
        {first.get(), " < ", DFIS_COMPARISON, 4, true, EEK_OPERATION},
        {second.get(), " < ", DFIS_COMPARISON, 4, true, EEK_OPERATION},
        {low.get(), "1", DFIS_VALUE, 4, true, EEK_CONSTANT},
        {field.get(), "Количество", DFIS_FIELD, 4, true, EEK_FIELD},
        {andItem.get(), "И", DFIS_OPERATOR, 5, false, EEK_OPERATION},
        {orItem.get(), "ИЛИ", DFIS_OPERATOR, 1, false, EEK_OPERATION},
    };
    for (const Row& row : rows) {
        EXPECT_STREQ(row.item->itemText().c_str(), row.text) << row.text;
        EXPECT_EQ(row.item->getItemStyle(), row.style) << row.text;
        EXPECT_EQ(row.item->getPriority(), row.priority) << row.text;
        EXPECT_EQ(row.item->isCondtionBlock(), row.condition) << row.text;
        EXPECT_EQ(row.item->isOperator(), !row.condition) << row.text;
        EXPECT_EQ(row.item->getType(), row.type) << row.text;
        EXPECT_EQ(row.item->getConditionBlock().get(), row.condition ? range.get() : nullptr) << row.text;
        EXPECT_FALSE(row.item->isBrace());
        EXPECT_FALSE(row.item->isEmptyItem());
    }
    EXPECT_EQ(field->getId(), field->element->id());
    EXPECT_NE(field->getId(), 0);

    // An item given another kind of element holds none of its own kind.
    auto wrong = adt::makeShared<DFRVValue>(nullptr);
    wrong->setElement(andOp);
    EXPECT_FALSE(wrong->value);
    EXPECT_FALSE(wrong->conditionBlock);
    EXPECT_STREQ(wrong->itemText().c_str(), "");

    // Storing an item marks its element.
    adt::MemoryTaggedWriter writer;
    andItem->store(writer);
    EXPECT_TRUE(andOp->marked);
    adt::MemoryBuffer out;
    writer.AssignTo(out);
    adt::TaggedBufferReader reader(out);
    bool markedItem = false;
    while (adt::Tag tag = reader.NextTag())
        markedItem |= tag == 22 && reader.CurrentTagSize() == 0;
    EXPECT_TRUE(markedItem);
    auto none = adt::makeShared<DFRVConditionItem>(nullptr);
    EXPECT_EQ(none->getType(), EEK_SYMBOL);
    EXPECT_EQ(none->getId(), 0);
}

TEST_F(DataFilterExpressionTest, ComparisonsCheckTheirValues)
{
    struct Case {
        const char* name;
        int operation;
        std::vector<double> values; // empty: no value; NaN: a null one
        bool error;
    };
    const double N = NAN;
    const std::vector<Case> cases = {
        {"less with two values", 5, {1, 2}, true},
        {"equal with two values", 9, {1, 2}, false},
        {"contains a null", 14, {N}, true},
        {"contains nothing", 14, {}, true},
        {"equal to null", 9, {N}, false},
        {"not equal to nothing", 13, {}, false},
        {"at most one value", 6, {3}, false},
    };
    FilterBuilder build(expression);
    for (const Case& c : cases) {
        auto value = build.value(dm::FLOAT, {});
        for (double n : c.values) {
            if (std::isnan(n))
                value->addValue(TypedValue());
            else
                value->addDouble(n);
        }
        auto block = build.block(c.operation, {build.field(COUNT), build.operation(c.operation), value});
        auto compare = adt::makeShared<DFRVCompare>(nullptr);
        compare->setElement(block->element(1));
        compare->error = !c.error;
        compare->checkError();
        EXPECT_EQ(compare->error, c.error) << c.name;
        EXPECT_EQ(compare->getItemStyle(), c.error ? DFIS_ERROR : DFIS_COMPARISON) << c.name;
    }

    // In a range the second sign checks the upper value.
    auto upper = build.value(dm::FLOAT, {});
    auto range = build.block(UEO_RANGE, {build.value(dm::FLOAT, {1}), build.operation(UEO_GREATER),
                                         build.field(COUNT), build.operation(UEO_LESS), upper});
    auto first = adt::makeShared<DFRVCompare>(nullptr);
    first->setElement(range->element(1));
    auto second = adt::makeShared<DFRVCompare>(nullptr);
    second->setElement(range->element(3));
    first->checkError();
    second->checkError();
    EXPECT_FALSE(first->error);
    EXPECT_TRUE(second->error);
    upper->addDouble(5);
    second->checkError();
    EXPECT_FALSE(second->error);

    auto lone = adt::makeShared<DFRVCompare>(nullptr);
    lone->setElement(build.operation(UEO_LESS));
    EXPECT_EQ(vuro_test::assertText([&] { lone->checkError(); }), "ASSERT: block");
}

namespace {

adt::SharedPtr<DataFilterExpression> editorExpression;

adt::SharedPtr<DataFilterExpression> lookUpEditorExpression(dm::DataFilterEditor*) { return editorExpression; }

} // namespace

TEST_F(DataFilterExpressionTest, AFieldItemTakesANewBlockUnlessItsFieldIsFree)
{
    editorExpression = expression;
    static const core::DataFilterServices editorLookup{.newElementsExpression = lookUpEditorExpression};
    const core::DataFilterServices* previous = core::installDataFilterServices(&editorLookup);

    auto item = adt::makeShared<DFRVField>(nullptr);
    adt::Array<int> path;
    path.pushBack(COUNT);
    item->setDatasourceField(COUNT, path, 0);
    ASSERT_TRUE(item->field);
    ASSERT_TRUE(item->conditionBlock);
    EXPECT_EQ(item->conditionBlock->operation, UEO_EQUAL);
    EXPECT_EQ(item->conditionBlock->getFieldElement().get(), item->field.get());
    EXPECT_EQ(item->field->owner(), expression.get());
    EXPECT_STREQ(item->itemText().c_str(), "Количество");

    // The field belongs to a block now: another choice makes another field.
    adt::SharedPtr<DFEField> before = item->field;
    item->setDatasourceField(NAME, adt::Array<int>(&NAME, 1), 2.5);
    EXPECT_NE(item->field.get(), before.get());
    EXPECT_EQ(item->field->sourceId, 2.5);
    EXPECT_STREQ(item->itemText().c_str(), "Имя");

    // A free field is kept.
    auto free = as<DFEField>(createDFE(EEK_FIELD, expression));
    auto reuse = adt::makeShared<DFRVField>(nullptr);
    reuse->setElement(free);
    reuse->setDatasourceField(DATE, adt::Array<int>(&DATE, 1), 0);
    EXPECT_EQ(reuse->field.get(), free.get());
    EXPECT_FALSE(reuse->conditionBlock);
    EXPECT_EQ(free->fieldId, DATE);

    core::installDataFilterServices(previous);
    editorExpression = nullptr;
    auto orphan = adt::makeShared<DFRVField>(nullptr);
    orphan->setDatasourceField(COUNT, path, 0);
    EXPECT_FALSE(orphan->field->owner());
    EXPECT_STREQ(orphan->itemText().c_str(), "???");
}

TEST(RecValue, KeepsAValueAndItsReference)
{
    RecValue value;
    EXPECT_TRUE(value.isNull());
    value.valueInteger(7);
    EXPECT_FALSE(value.isNull());
    value.valueString("семь");
    value.setRefValue();
    EXPECT_EQ(value.refNumber, 7);
    EXPECT_STREQ(value.refText.c_str(), "семь");
    value.setValueNull();
    EXPECT_TRUE(value.isNull());
    EXPECT_EQ(value.number, 0);
    EXPECT_STREQ(value.text.c_str(), "");
    EXPECT_EQ(value.refNumber, 7);

    dm::ParamValue param;
    param.isNull = 0;
    param.number = 3.5;
    param.text = "три";
    value.paramValue(param);
    EXPECT_FALSE(value.isNull());
    EXPECT_EQ(value.number, 3.5);
    value.refParamValue(param);
    EXPECT_STREQ(value.refText.c_str(), "три");
    param.binary.Assign("x", 1);
    EXPECT_EQ(vuro_test::assertText([&] { value.paramValue(param); }), "ASSERT: val.binary.IsEmpty()");
}

// ---------------------------------------------------------------------------

namespace {

class FakeValueProvider : public ValueProvider {
public:
    bool getDatasourceInfo(ExprKind, int, adt::SharedPtr<UEExprDatasource>&) override { return false; }
    bool getFieldsInfoFromPath(ExprKind, int, adt::Array<int>, double, adt::Array<UEExprDatasourceField>&) override
    {
        return false;
    }
    bool getDatasources(ExprKind, adt::Array<adt::SharedPtr<UEExprDatasource>>&) override { return false; }
    bool getParametersList(ExprKind, dm::ParametersList&) override { return false; }
    bool getFunctionInfo(ExprKind, int, UEFunctionInfo&) override { return false; }
    adt::Array<DataFilterField>& getDataFilterFields() override { return fields; }
    int currentDataFilterFieldId() override { return 0; }
    adt::SharedPtr<dm::Datasource> getDatasource() override { return datasource; }
    adt::SharedPtr<dm::Datamodel> getDatamodel() override { return datamodel; }
    bool getAssocForm(int, dm::AssocForm&) override { return false; }
    void getFilterOwner(double& node, double& component) override { node = component = 0; }
    int getAvailableValues(int, GridParamRecValues&, Mode) override { return 0; }
    int showParamsKind() override { return kind; }
    int getCurrentUniversalValue(double, dm::DataType&, TypedValue&) override { return 0; }
    void applyFilter(adt::SharedPtr<DataFilterExpression>) override {}
    void clearFilter() override {}

    adt::Array<DataFilterField> fields;
    adt::SharedPtr<dm::Datasource> datasource;
    adt::SharedPtr<dm::Datamodel> datamodel;
    int kind = 0;
};

class CountingListener : public dm::DatasourceListener {
public:
    void datasourceChanged(dm::Datasource&) override { ++changes; }
    void fieldChanged(dm::Datasource&, int id) override { fields.push_back(id); }

    int changes = 0;
    std::vector<int> fields;
};

adt::SharedPtr<dm::Parameter> parameter(int id, double number, uint8_t flags = 0)
{
    auto p = adt::makeShared<dm::Parameter>();
    p->id = id;
    p->flags = flags;
    dm::ParamValue value;
    value.isNull = 0;
    value.number = number;
    p->values.pushBack(value);
    return p;
}

class ValueProviderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        provider = adt::makeShared<FakeValueProvider>();
        table = adt::makeShared<dm::TableDatasource>();
        table->retrieval = adt::makeShared<dm::Retrieval>();
        for (int id : {1, 2})
            table->retrieval->parameters.items.pushBack(dm::RetrievalParameter{parameter(id, id * 10), nullptr});
        table->addListener(&tableListener);
        provider->datasource = table;

        provider->datamodel = adt::makeShared<dm::Datamodel>();
        root = adt::makeShared<dm::RootDatasource>();
        root->parameters.items.pushBack(parameter(0, 1));
        root->parameters.items.pushBack(parameter(3, 30));
        root->parameters.items.pushBack(parameter(4, 40, dm::Parameter::FLAG_NOT_FILTERED));
        root->addListener(&rootListener);
        provider->datamodel->root = root;
    }
    void TearDown() override
    {
        table->removeListener(&tableListener);
        root->removeListener(&rootListener);
    }

    adt::SharedPtr<FakeValueProvider> provider;
    adt::SharedPtr<dm::TableDatasource> table;
    adt::SharedPtr<dm::RootDatasource> root;
    CountingListener tableListener;
    CountingListener rootListener;
};

} // namespace

TEST_F(ValueProviderTest, FilterParametersAreCopiedFromTheRetrievalOrTheDataModel)
{
    dm::ParametersList list;
    list.items.pushBack(parameter(9, 9));
    provider->kind = 0;
    EXPECT_FALSE(provider->getFilterParams(list));
    EXPECT_EQ(list.count(), 1u);

    provider->kind = 1;
    ASSERT_TRUE(provider->getFilterParams(list));
    ASSERT_EQ(list.count(), 2u);
    EXPECT_EQ(list.items[1]->id, 2);
    EXPECT_NE(list.items[0].get(), table->retrieval->parameters.items[0].parameter.get());

    provider->kind = 2;
    ASSERT_TRUE(provider->getFilterParams(list));
    ASSERT_EQ(list.count(), 2u);
    EXPECT_EQ(list.items[0]->id, 0);
    EXPECT_EQ(list.items[1]->id, 3);
    EXPECT_EQ(list.findParam(4), nullptr);

    // Other kinds keep the list.
    provider->kind = 7;
    EXPECT_TRUE(provider->getFilterParams(list));
    EXPECT_EQ(list.count(), 2u);

    // Without a table there is no retrieval; without a root no model parameters.
    provider->datasource = adt::makeShared<dm::RootDatasource>();
    provider->kind = 1;
    EXPECT_FALSE(provider->getFilterParams(list));
    EXPECT_EQ(list.count(), 0u);
    provider->datamodel->root = nullptr;
    provider->kind = 2;
    EXPECT_FALSE(provider->getFilterParams(list));
    EXPECT_FALSE(provider->getFilterHierarchyProvider());
}

TEST_F(ValueProviderTest, ChangedRetrievalParametersAreTakenAndTheTableIsTold)
{
    provider->kind = 1;
    dm::ParametersList list;
    ASSERT_TRUE(provider->getFilterParams(list));
    provider->applyFilterParams(list);
    EXPECT_EQ(tableListener.changes, 0);
    EXPECT_FALSE(table->retrieval->parameters.items[0].applied);

    list.items[1]->values[0].number = 25;
    list.items[1]->name = "Год";
    list.items[1]->flags = 1;
    list.items.pushBack(parameter(99, 1));
    provider->applyFilterParams(list);
    EXPECT_EQ(tableListener.changes, 1);
    const dm::RetrievalParameter& item = table->retrieval->parameters.items[1];
    EXPECT_EQ(item.parameter->values[0].number, 25);
    EXPECT_STREQ(item.parameter->name.c_str(), "Год");
    EXPECT_EQ(item.parameter->flags, 1);
    ASSERT_TRUE(item.applied);
    EXPECT_NE(item.applied.get(), item.parameter.get());
    EXPECT_EQ(item.applied->values[0].number, 25);
    EXPECT_FALSE(table->retrieval->parameters.items[0].applied);

    // Bytes count as a difference too.
    list.items[0]->values[0].binary.Assign("b", 1);
    provider->applyFilterParams(list);
    EXPECT_EQ(tableListener.changes, 2);
    EXPECT_EQ(table->retrieval->parameters.items[0].parameter->values[0].binary.Size(), 1u);

    // A detached table is not told.
    table->detached = true;
    list.items[0]->values[0].number = 1;
    provider->applyFilterParams(list);
    EXPECT_EQ(tableListener.changes, 2);
}

TEST_F(ValueProviderTest, ChangedModelParametersTakeTheirValuesAndNotifyTheirFields)
{
    provider->kind = 2;
    root->parameters.findParam(3)->status = 4;
    root->parameters.findParam(3)->statusWord = 44;
    root->parameters.findParam(3)->flags = 2;
    dm::ParametersList list;
    list.items.pushBack(parameter(0, 5, 1));
    list.items.pushBack(parameter(3, 35, 1 | 4));
    list.items.pushBack(parameter(4, 40));
    provider->applyFilterParams(list);

    dm::Parameter* changed = root->parameters.findParam(3);
    EXPECT_EQ(changed->values[0].number, 35);
    EXPECT_EQ(changed->flags, 3);
    EXPECT_EQ(changed->status, 0);
    EXPECT_EQ(changed->statusWord, 0);
    EXPECT_EQ(root->parameters.findParam(0)->values[0].number, 5);
    // Parameter 4 was equal; the one of id 0 changed but has no field to tell.
    EXPECT_EQ(rootListener.fields, std::vector<int>{3});

    root->notificationsHeld = 1;
    list.items[1]->values[0].number = 36;
    provider->applyFilterParams(list);
    EXPECT_EQ(rootListener.fields, std::vector<int>{3});
    EXPECT_EQ(root->parameters.findParam(3)->values[0].number, 36);

    dm::ParametersList empty;
    provider->applyFilterParams(empty);
}

// Stored filters come from the server and from local files.
TEST_F(DataFilterExpressionTest, MalformedStoredFiltersAreRefusedOrReadAsFarAsTheyMakeSense)
{
    struct Case {
        const char* name;
        const char* bytes;
        const char* error; // nullptr: loads; "": any refusal
        size_t count;
        size_t blocks; // distinct blocks of the loaded elements
    };
    const std::vector<Case> cases = {
        {"a block is no element", "05 00 01 04 0B000000 CA 00", "Неизвестный тип элемента выражения [11]", 0, 0},
        {"block id of the wrong width", "05 00 02 02 0100", "", 0, 0},
        {"range of the wrong width", "05 00 02 04 01000000 06 01 02", "", 0, 0},
        {"element cut short", "05 00 01 04 01000000 CA 20 0C 04", "", 0, 0},
        {"block items without a block", "05 00 04 00 03 04 09000000 06 04 01000000 01 04 07000000 CA 00", nullptr, 1,
         0},
        {"a new block drops the open one", "05 00 02 04 01000000 01 04 01000000 CA 00 02 04 02000000 01 04 06000000 CA 00",
         nullptr, 2, 2},
        {"symbols stay out of blocks", "05 00 02 04 01000000 01 04 07000000 CA 00 01 04 02000000 CA 00", nullptr, 2, 1},
        {"the mark may carry bytes", "05 01 FF 01 04 06000000 CA 00", nullptr, 1, 0},
        {"the mark must come first", "01 04 06000000 CA 00 05 00", nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes = hexBytes(c.bytes);
        auto filter = adt::makeShared<DataFilterExpression>();
        adt::TaggedBufferReader reader(bytes.data(), bytes.size());
        std::string error = vuro_test::assertText([&] { filter->load(reader, UniversalExpression::LOAD_REPLACE); });
        if (c.error && *c.error) {
            EXPECT_EQ(error, c.error) << c.name;
            continue;
        }
        if (c.error) {
            EXPECT_NE(error, "no throw") << c.name;
            continue;
        }
        EXPECT_EQ(error, "no throw") << c.name;
        EXPECT_EQ(filter->count(), c.count) << c.name;
        std::vector<DFEConditionBlock*> blocks;
        for (const auto& element : filter->elements()) {
            auto* item = dynamic_cast<CondtionItem*>(element.get());
            if (item && item->conditionBlock &&
                std::find(blocks.begin(), blocks.end(), item->conditionBlock.get()) == blocks.end())
                blocks.push_back(item->conditionBlock.get());
        }
        EXPECT_EQ(blocks.size(), c.blocks) << c.name;
        filter->textPresentation();
    }
}
