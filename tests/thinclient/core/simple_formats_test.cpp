#include "thinclient/core/simple_formats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "adt/adt_buffer.h"
#include "adt/adt_exception.h"
#include "adt/adt_tagged_writer.h"
#include "fake_row.h"
#include "request_task_fixture.h"
#include "thinclient/core/connection_services.h"
#include "thinclient/core/format_manager.h"
#include "thinclient/core/mtd_node_draw_cache.h"
#include "thinclient/core/mtd_node_tasks.h"
#include "thinclient/core/net_task.h"

using core::BoolFormat;

namespace {

adt::MemoryBuffer textSettings(std::vector<std::pair<int, const char*>> items)
{
    adt::MemoryTaggedWriter writer;
    for (const auto& [tag, text] : items)
        writer.PutRaw(adt::Tag(tag), text, strlen(text));
    adt::MemoryBuffer out;
    writer.AssignTo(out);
    return out;
}

dm::DefaultValue readBool(const BoolFormat& f, const char* text)
{
    dm::DefaultValue value;
    f.fromString(adt::LongString(text), value);
    return value;
}

} // namespace

TEST(BoolFormat, ReadsTheFalseWordsAndCallsAnythingElseTrue)
{
    BoolFormat plain(0);
    for (const char* text : {"нет", "Нет", "НЕТ", "False", "false", "0", "нЕт"}) {
        const dm::DefaultValue v = readBool(plain, text);
        EXPECT_EQ(v.kind, dm::DefaultValue::Integer) << text;
        EXPECT_EQ(v.integer, 0) << text;
    }
    for (const char* text : {"Да", "yes", "2", "ложь", " нет"}) {
        const dm::DefaultValue v = readBool(plain, text);
        EXPECT_EQ(v.kind, dm::DefaultValue::Integer) << text;
        EXPECT_EQ(v.integer, 1) << text;
    }
    EXPECT_EQ(readBool(plain, "").kind, dm::DefaultValue::Null);
    EXPECT_EQ(readBool(plain, "<...>").kind, dm::DefaultValue::Null);

    BoolFormat own(701, textSettings({{98, "Ложь"}, {99, "Истина"}}));
    EXPECT_STREQ(own.falseText.c_str(), "Ложь");
    EXPECT_STREQ(own.trueText.c_str(), "Истина");
    for (const char* text : {"ложь", "ЛОЖЬ", "нет", "FALSE", "0"})
        EXPECT_EQ(readBool(own, text).integer, 0) << text;
    EXPECT_EQ(readBool(own, "Истина").integer, 1);
}

TEST(BoolFormat, ShowsItsWords)
{
    BoolFormat plain(0);
    EXPECT_STREQ(plain.toString(std::nan("")).c_str(), "Да");
    EXPECT_STREQ(plain.toString(-1).c_str(), "Да");
    EXPECT_STREQ(plain.toString(0).c_str(), "Нет");
    EXPECT_STREQ(plain.title().c_str(), "");
    EXPECT_EQ(plain.alignment(), 2);
    EXPECT_TRUE(plain.isReadonly());
    EXPECT_EQ(plain.getDataType(), 7);

    BoolFormat own(701, textSettings({{99, "Вкл"}}));
    EXPECT_STREQ(own.title().c_str(), "Настраиваемый");
    EXPECT_STREQ(own.toString(1).c_str(), "Вкл");
    EXPECT_STREQ(own.toString(0).c_str(), "Нет");

    const struct {
        const char* text;
        const char* expected;
    } cases[] = {{"false", "Нет"}, {"x", "Вкл"}, {"", "Нет"}, {"<...>", "Нет"}};
    for (const auto& c : cases) {
        adt::LongString text(c.text);
        own.formatString(text);
        EXPECT_STREQ(text.c_str(), c.expected) << c.text;
    }

    auto row = vuro_test::makeRow();
    row->put(0, 1.0);
    bool isNull = true;
    adt::LongString out;
    own.format(0, row, isNull, out);
    EXPECT_STREQ(out.c_str(), "Вкл");
}

TEST(BoolFormat, StoresInRows)
{
    BoolFormat f(0);
    auto row = vuro_test::makeRow();
    f.fromString(adt::LongString("нет"), 0, row);
    EXPECT_EQ(row->fields[0].lastSet, "bool");
    EXPECT_EQ(row->fields[0].number, 0);
    f.fromString(adt::LongString("да"), 1, row);
    EXPECT_EQ(row->fields[1].number, 1);
    f.fromString(adt::LongString(""), 2, row);
    EXPECT_EQ(row->fields[2].lastSet, "null");
}

TEST(DefaultKeyFormat, ShowsAndReadsKeysAsNumbers)
{
    core::DefaultKeyFormat f;
    EXPECT_EQ(f.getDataType(), 3);
    auto row = vuro_test::makeRow();
    row->put(0, 1234567.0);
    bool isNull = true;
    adt::LongString out;
    f.format(0, row, isNull, out);
    EXPECT_FALSE(isNull);
    EXPECT_STREQ(out.c_str(), "1234567");
    f.format(1, row, isNull, out);
    EXPECT_TRUE(isNull);
    EXPECT_EQ(out.Length(), 0);

    f.fromString(adt::LongString("42.5"), 2, row);
    EXPECT_EQ(row->fields[2].lastSet, "double");
    EXPECT_EQ(row->fields[2].number, 42.5);
    f.fromString(adt::LongString(""), 3, row);
    EXPECT_EQ(row->fields[3].lastSet, "null");
    f.fromString(adt::LongString("key"), 4, row);
    EXPECT_EQ(row->fields[4].lastSet, "null");
    EXPECT_THROW(f.fromString(adt::LongString("inf"), 5, row), adt::Exception);
    EXPECT_EQ(row->fields[5].lastSet, "");

    dm::DefaultValue value;
    f.fromString(adt::LongString("7"), value);
    EXPECT_EQ(value.kind, dm::DefaultValue::Text);
}

TEST(TextFormats, StoreTextAsTypedEvenWhenEmpty)
{
    core::DefaultUnicodeFormat unicode;
    core::FilteredStringFormat filtered(301, textSettings({{92, "first"}, {93, "second"}}));
    EXPECT_STREQ(filtered.firstText.c_str(), "first");
    EXPECT_STREQ(filtered.secondText.c_str(), "second");
    EXPECT_EQ(unicode.getDataType(), 13);
    EXPECT_EQ(filtered.getDataType(), 3);

    std::vector<core::BaseFormat*> formats = {&unicode, &filtered};
    for (core::BaseFormat* f : formats) {
        dm::DefaultValue value;
        f->fromString(adt::LongString(""), value);
        EXPECT_EQ(value.kind, dm::DefaultValue::Text);
        f->fromString(adt::LongString("Текст"), value);
        EXPECT_STREQ(value.text.c_str(), "Текст");
        auto row = vuro_test::makeRow();
        f->fromString(adt::LongString(""), 0, row);
        EXPECT_EQ(row->fields[0].lastSet, "string");
        EXPECT_FALSE(row->fields[0].isNull);
        EXPECT_STREQ(f->toString(adt::LongString(" as is ")).c_str(), " as is ");
    }

    adt::MemoryTaggedWriter writer;
    writer.PutInt32(94, 17);
    adt::MemoryBuffer settings;
    writer.AssignTo(settings);
    EXPECT_EQ(core::FilteredStringFormat(302, settings).intSetting, 17);
}

TEST(SurnameAndInitials, AbbreviatesAllButTheFirstWord)
{
    const struct {
        const char* full;
        const char* expected;
    } cases[] = {
        {"Иванов Иван Иванович", "Иванов И. И."},
        {"Иванов  Иван\tИванович", "Иванов И. И."},
        // The dot after the last initial is a separator at the end too.
        {"Петров П.П.", "Петров П. П. "},
        {"Петров П.П. ", "Петров П. П. "},
        {"Иванов", "Иванов"},
        {" Иванов ", " Иванов "},
        {"", ""},
        {"Smith John", "Smith J."},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(core::surnameAndInitials(adt::LongString(c.full)).c_str(), c.expected) << c.full;
}

namespace {

#define D_42 "\x00\x00\x00\x00\x00\x00\x45\x40"
#define D_43 "\x00\x00\x00\x00\x00\x80\x45\x40"

// Item 1 id, item 2 type 11, item 4 name, item 42 with sub-item 1 the full
// name in Windows-1251.
const std::string Person42 =
    core_test::B("\x01\x08" D_42 "\x02\x04\x0B\x00\x00\x00" "\x04\x05" "Forma"
                 "\x2A\x16\x01\x14" "\xC8\xE2\xE0\xED\xEE\xE2\x20\xC8\xE2\xE0\xED\x20\xC8\xE2\xE0\xED\xEE\xE2\xE8\xF7");
const std::string Plain43 = core_test::B("\x01\x08" D_43 "\x02\x04\x0B\x00\x00\x00" "\x04\x05" "Forma");

class MetatreeNodeFormatTest : public core_test::RequestTaskTest {
protected:
    void SetUp() override
    {
        RequestTaskTest::SetUp();
        current = this;
        static core::ConnectionServices hooks;
        hooks.addNetTask = [](::ServerConnection*, core::NetTask* task) {
            auto* infoTask = dynamic_cast<core::GetNodeInfoTask*>(task);
            ASSERT_NE(infoTask, nullptr);
            current->sent.push_back(infoTask);
            current->queue.add(task);
        };
        core::installConnectionServices(&hooks);
    }
    void TearDown() override
    {
        current = nullptr;
        RequestTaskTest::TearDown();
    }

    void answerLast(const std::string& reply)
    {
        ASSERT_FALSE(sent.empty());
        answer(*sent.back(), reply);
        queue.idle();
    }

    inline static MetatreeNodeFormatTest* current = nullptr;
    core::NetTaskQueue queue;
    std::vector<core::GetNodeInfoTask*> sent;
    // Declared last: it empties the shared table before the queue goes.
    core::NodeDrawInfoCache cache;
};

} // namespace

TEST_F(MetatreeNodeFormatTest, ShowsCaptionFullNameOrInitials)
{
    core::MetatreeNodeFormat caption(0), initials(1001), full(1002);
    EXPECT_STREQ(initials.toString(42).c_str(), "");
    EXPECT_TRUE(initials.wasIncomplete());
    EXPECT_EQ(initials.wasImageId(), -1);
    ASSERT_EQ(sent.size(), 1u);
    answerLast(Person42);

    EXPECT_STREQ(initials.toString(42).c_str(), "Иванов И. И.");
    EXPECT_FALSE(initials.wasIncomplete());
    EXPECT_EQ(initials.wasImageId(), 4);
    EXPECT_STREQ(full.toString(42).c_str(), "Иванов Иван Иванович");
    EXPECT_STREQ(caption.toString(42).c_str(), "Forma");

    EXPECT_STREQ(full.toString(43).c_str(), "");
    EXPECT_TRUE(full.wasIncomplete());
    answerLast(Plain43);
    EXPECT_STREQ(full.toString(43).c_str(), "Forma");
    EXPECT_STREQ(initials.toString(43).c_str(), "Forma");
    EXPECT_EQ(sent.size(), 2u);

    EXPECT_STREQ(initials.title().c_str(), "Фамилия И.О.");
    EXPECT_STREQ(full.title().c_str(), "ФИО");
    EXPECT_STREQ(caption.title().c_str(), "");
    EXPECT_TRUE(caption.isReadonly());
    EXPECT_EQ(caption.getDataType(), 10);
}

TEST_F(MetatreeNodeFormatTest, FormatsRowFieldsThroughTheCache)
{
    core::MetatreeNodeFormat full(1002);
    auto row = vuro_test::makeRow();
    row->put(0, 42.0);
    bool isNull = true;
    adt::LongString out("stale");
    full.format(0, row, isNull, out);
    EXPECT_FALSE(isNull);
    EXPECT_STREQ(out.c_str(), "");
    EXPECT_TRUE(full.wasIncomplete());
    answerLast(Person42);
    full.format(0, row, isNull, out);
    EXPECT_STREQ(out.c_str(), "Иванов Иван Иванович");
}

namespace {

dm::VariantValue variantOf(core::ValueType type, double number, int32_t formatId, int dataType)
{
    dm::VariantValue v;
    v.value.type = type;
    v.value.isNull = false;
    v.value.number = number;
    v.formatId = formatId;
    v.dataType = uint8_t(dataType);
    return v;
}

dm::VariantValue variantText(const char* text, int32_t formatId, int dataType)
{
    dm::VariantValue v;
    v.value.setString(adt::LongString(text));
    v.formatId = formatId;
    v.dataType = uint8_t(dataType);
    return v;
}

} // namespace

TEST(VariantFormat, ShowsEachRowByTheFormatItNames)
{
    struct Case {
        const char* name;
        dm::VariantValue value;
        const char* shown;
        core::FormatID format;
    };
    dm::VariantValue nullDate = variantOf(core::VT_DATETIME, 0, 401, 4);
    nullDate.value.isNull = true;
    const Case cases[] = {
        {"money", variantOf(core::VT_DOUBLE, 1234.5, 602, 2), "1 234.50", 602},
        {"spelled", variantOf(core::VT_DOUBLE, 21, 651, 2), "двадцать один", 651},
        {"number by type", variantOf(core::VT_DOUBLE, 0.25, 0, 2), "0.25", 601},
        {"integer", variantOf(core::VT_INTEGER, 42, 0, 1), "42", 0},
        {"boolean", variantOf(core::VT_BOOLEAN, 1, 0, 7), "Да", 0},
        {"own words", variantOf(core::VT_BOOLEAN, 0, 701, 7), "Нет", 701},
        {"date", variantOf(core::VT_DATETIME, 45296, 401, 4), "05.01.2024", 401},
        {"text", variantText("строка", 0, 3), "строка", 0},
        // A text under a number format is shown by the format's text rule.
        {"text under 601", variantText("abc", 601, 2), "abc", 601},
    };
    core::VariantFormat format;
    auto row = vuro_test::makeRow();
    for (const Case& c : cases) {
        row->fields[3].variant.assign(c.value);
        bool isNull = true;
        adt::LongString out("stale");
        format.format(3, row, isNull, out);
        EXPECT_FALSE(isNull) << c.name;
        EXPECT_STREQ(out.c_str(), c.shown) << c.name;
        ASSERT_TRUE(format.wasFormat()) << c.name;
        EXPECT_EQ(format.wasFormat()->getID(), c.format) << c.name;
        EXPECT_FALSE(format.wasIncomplete()) << c.name;
        EXPECT_EQ(format.wasType(), c.value.dataType) << c.name;
        EXPECT_TRUE(format.wasValue().equals(c.value.value)) << c.name;
    }

    row->fields[3].variant.assign(nullDate);
    bool isNull = false;
    adt::LongString out("stale");
    format.format(3, row, isNull, out);
    EXPECT_TRUE(isNull);
    EXPECT_STREQ(out.c_str(), "");
    EXPECT_TRUE(format.wasDate());

    format.format(3, adt::SharedPtr<dm::Row>(), isNull, out);
    EXPECT_TRUE(isNull);
}

TEST(VariantFormat, TellsTheLastValueAndWaitsWhileItIsFetched)
{
    core::VariantFormat format;
    auto row = vuro_test::makeRow();
    row->fields[0].variant.assign(variantOf(core::VT_BOOLEAN, 1, 0, 7));
    row->fields[0].fetching = true;
    bool isNull = true;
    adt::LongString out("stale");
    format.format(0, row, isNull, out);
    EXPECT_FALSE(isNull);
    EXPECT_STREQ(out.c_str(), "");
    EXPECT_TRUE(format.wasIncomplete());
    EXPECT_EQ(format.wasImageId(), -1);
    EXPECT_FALSE(format.update(0, row));
    EXPECT_FALSE(format.wasFormat());

    row->fields[0].fetching = false;
    EXPECT_TRUE(format.update(0, row));
    EXPECT_FALSE(format.wasIncomplete());
    bool flag = false;
    EXPECT_TRUE(format.wasBool(flag));
    EXPECT_TRUE(flag);
    EXPECT_TRUE(format.wasBool());
    EXPECT_FALSE(format.wasDate());
    double number = 0;
    EXPECT_TRUE(format.wasNumber(number));
    EXPECT_EQ(number, 1);
    const adt::SharedPtr<core::BaseFormat> first = format.wasFormat();
    EXPECT_EQ(first.get(), core::formatManager.defaultBoolFormat().get());

    // The same value keeps its format; a new format id takes another one.
    EXPECT_TRUE(format.update(0, row));
    EXPECT_EQ(format.wasFormat().get(), first.get());
    row->fields[0].variant.assign(variantOf(core::VT_BOOLEAN, 1, 701, 7));
    EXPECT_TRUE(format.update(0, row));
    EXPECT_EQ(format.wasFormat()->getID(), 701);

    row->fields[0].variant.assign(variantText("x", 0, 3));
    EXPECT_TRUE(format.update(0, row));
    EXPECT_FALSE(format.wasNumber(number));
    EXPECT_EQ(number, 1);
    EXPECT_FALSE(format.wasBool(flag));
}

TEST(VariantFormat, RefusesWhatNeedsNoRow)
{
    core::VariantFormat format;
    dm::DefaultValue value;
    const auto expectRefusal = [](auto call) {
        try {
            call();
            ADD_FAILURE() << "no exception";
        } catch (const adt::Exception& e) {
            EXPECT_STREQ(e.what(), "Формат предназначен только для работы с записями таблицы.");
        }
    };
    expectRefusal([&] { format.toString(1.0); });
    expectRefusal([&] { format.toString(adt::LongString("a")); });
    expectRefusal([&] { format.fromString(adt::LongString("1"), value); });
    expectRefusal([&] { format.getMask(); });
    expectRefusal([&] { format.getZeroMask(); });
    expectRefusal([&] { format.doUpClick(adt::DateTime(), 0); });
    expectRefusal([&] { format.doDownClick(adt::DateTime(), 0); });

    auto row = vuro_test::makeRow();
    format.fromString(adt::LongString("5"), 0, row);
    EXPECT_EQ(row->fields[0].lastSet, "");
    EXPECT_EQ(format.getUiType(), 0);
    EXPECT_EQ(format.alignment(), 1);
    EXPECT_FALSE(format.isReadonly());
    EXPECT_EQ(format.getDataType(), dm::NONE);
}

TEST_F(MetatreeNodeFormatTest, VariantNodeValueReportsTheCaptionItWaitsFor)
{
    core::VariantFormat format;
    auto row = vuro_test::makeRow();
    row->fields[1].variant.assign(variantOf(core::VT_DOUBLE, 42, 1002, 10));
    bool isNull = true;
    adt::LongString out("stale");
    format.format(1, row, isNull, out);
    EXPECT_FALSE(isNull);
    EXPECT_STREQ(out.c_str(), "");
    EXPECT_TRUE(format.wasIncomplete());
    answerLast(Person42);
    format.format(1, row, isNull, out);
    EXPECT_STREQ(out.c_str(), "Иванов Иван Иванович");
    EXPECT_FALSE(format.wasIncomplete());
    EXPECT_EQ(format.wasImageId(), 4);
}
