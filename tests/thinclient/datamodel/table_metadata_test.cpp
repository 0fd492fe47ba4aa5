// Table descriptors read from metadata streams written out by hand: fields,
// the key, generators, labels, lookups, unique constraints and links, the
// damaged streams the server might send, and the texts of the data types.
#include "thinclient/datamodel/table_metadata.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "adt/adt_tagged_reader.h"
#include "net_test_support.h"
#include "support/assert_text.h"

namespace {

using dm::FieldDescriptor;
using dm::TableDescriptor;
using net_test::f64le;
using net_test::hex;
using net_test::item;

// A 4-byte item.
std::string i32(uint8_t tag, int32_t v)
{
    return item(tag, net_test::u32le(uint32_t(v)));
}

void loadInto(TableDescriptor& d, const std::string& bytes)
{
    adt::TaggedBufferReader reader(bytes.data(), bytes.size());
    d.load(reader);
}

std::string str(const adt::LongString& s)
{
    return s.c_str();
}

TEST(TableMetadata, ReadsTableAndFieldsOfAWholeStream)
{
    const std::string stream =
        hex("17 05 47 6F 6F 64 73") +                         // 23 name "Goods"
        hex("14 00") + hex("97 08") + f64le(800) +            // 20, then item 151: database 800
        hex("1B 04 00 00 00 00") +                            // 27 key kind 0
        hex("0A 04 01 00 00 00") +                            // 10 field id 1
        hex("0B 04 6E 61 6D 65") +                            //   11 raw name "name"
        hex("13 04 4E 61 6D 65") +                            //   19 name "Name"
        hex("0D 08 07 0B D0 98 D0 BC D1 8F") +                //   13 caption "Имя", marked UTF-8
        hex("0C 04 03 00 00 00") +                            //   12 string
        hex("0E 04 28 00 00 00") +                            //   14 size 40
        hex("15 04 65 00 00 00") +                            //   21 format 101
        hex("38 00") +                                        //   56 right-aligned
        hex("0A 04 02 00 00 00") +                            // 10 field id 2
        hex("0C 04 06 00 00 00") +                            //   12 directory
        hex("10 00") + hex("97 08") + f64le(801) +            //   16, then item 151: directory 801
        hex("11 04 01 00 00 00") +                            //   17 directory field 1
        hex("3A 04 01 00 00 00") +                            // 58 stages generator 1
        hex("0A 04 03 00 00 00") +                            // 10 field id 3
        hex("0C 04 04 00 00 00") +                            //   12 date and time
        hex("43 04 02 00 00 00") +                            //   67 label kind 2
        hex("53 03 6E 6F 77") +                               //   83 default "now"
        hex("3A 04 03 00 00 00") +                            // 58 stages generator 3 (a stamp)
        hex("1F 00") + hex("1D 00") + hex("4E 00");           // 31, 29, 78
    TableDescriptor d(805);
    loadInto(d, stream);

    EXPECT_EQ(str(d.name), "Goods");
    EXPECT_EQ(d.databaseId, 800);
    ASSERT_EQ(d.fieldCount(), 3);
    const FieldDescriptor& name = d.fields[0];
    EXPECT_EQ(name.id, 1);
    EXPECT_EQ(name.index, 0);
    EXPECT_EQ(str(name.rawName), "name");
    EXPECT_EQ(str(name.name), "Name");
    EXPECT_EQ(str(name.caption), "Имя");
    EXPECT_EQ(name.dataType, dm::STRING);
    EXPECT_EQ(name.size, 40);
    EXPECT_EQ(name.formatId, 101);
    EXPECT_EQ(name.flags, FieldDescriptor::FF_RIGHT_ALIGN);
    EXPECT_EQ(name.scriptDecimals, -1);

    const FieldDescriptor& client = d.fields[1];
    EXPECT_EQ(client.dataType, dm::DIRECTORY);
    EXPECT_EQ(client.directory, 801);
    EXPECT_EQ(client.directoryField, 1);
    EXPECT_EQ(client.valueGeneratorType, 1) << "staged before the next field starts";

    const FieldDescriptor& date = d.fields[2];
    EXPECT_EQ(date.stampGeneratorType, 3) << "the last field's generator, applied at the end";
    EXPECT_EQ(date.valueGeneratorType, 0);
    EXPECT_EQ(str(date.defaultText), "now");
    EXPECT_EQ(date.defaultValueKind(), 2);
    EXPECT_EQ(d.versionLabelId, 3);

    EXPECT_EQ(d.flags, TableDescriptor::TF_TAG30_CLEARS | TableDescriptor::TF_TAG31 | TableDescriptor::TF_TAG78 |
                           TableDescriptor::TF_LABEL | TableDescriptor::TF_TIME_LABEL |
                           TableDescriptor::TF_VALUE_GENERATOR | TableDescriptor::TF_STAMP_GENERATOR)
        << "loaded by load alone is neither loaded nor finished";

    // Key kind 0: the record id stands for the key, after the fields.
    FieldDescriptor* key = d.findField(-1);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key, d.recordIdField.get());
    EXPECT_EQ(str(key->rawName), "ID");
    EXPECT_EQ(key->index, 3);
    EXPECT_EQ(key->dataType, dm::FLOAT);
    EXPECT_EQ(key->declaredDataType, dm::PRIMARYKEY);
    EXPECT_EQ(key->flags, FieldDescriptor::FF_TAG26 | FieldDescriptor::FF_PRIMARY_KEY);
    EXPECT_EQ(d.findField(2), &d.fields[1]);
    EXPECT_EQ(d.findField(9), nullptr);

    TableDescriptor loaded(805);
    adt::TaggedBufferReader reader(stream.data(), stream.size());
    loaded.explicitLoad(reader);
    EXPECT_TRUE(loaded.isLoaded());
    EXPECT_TRUE(loaded.isFinished());
}

TEST(TableMetadata, DataTypeCodes)
{
    struct Case {
        std::string tags;
        uint8_t dataType;
        int32_t size;
    } cases[] = {
        {i32(12, -1), dm::PRIMARYKEY, 0},
        {i32(12, 0), dm::NONE, 0},
        {i32(12, 1), dm::INTEGER, 0},
        {i32(12, 14), dm::GEOMETRY, 0},
        {i32(12, 15), dm::NONE, 0},
        {i32(12, -2), dm::NONE, 0},
        {i32(12, 12), dm::BIGNUMBER, 100},
        {i32(12, 12) + i32(14, 30), dm::BIGNUMBER, 30},
        {i32(14, 30) + i32(12, 12), dm::BIGNUMBER, 100},
    };
    for (const Case& c : cases) {
        TableDescriptor d(1);
        loadInto(d, i32(10, 7) + c.tags);
        ASSERT_EQ(d.fieldCount(), 1);
        EXPECT_EQ(d.fields[0].dataType, c.dataType) << net_test::toHex(c.tags);
        EXPECT_EQ(d.fields[0].declaredDataType, c.dataType);
        EXPECT_EQ(d.fields[0].size, c.size) << net_test::toHex(c.tags);
    }
}

TEST(TableMetadata, ValueGeneratorRule)
{
    struct Case {
        uint8_t dataType;
        int32_t type;
        int32_t value, stamp, source;
    } cases[] = {
        {dm::INTEGER, 0, 0, 0, 5},      {dm::INTEGER, 1, 1, 0, 0},   {dm::INTEGER, 11, 11, 0, 5},
        {dm::INTEGER, 4, 0, 4, 5},      {dm::STRING, 6, 6, 0, 0},    {dm::DIRECTORY, 10, 0, 10, 0},
        {dm::DATETIME, 3, 0, 3, 5},     {dm::DATETIME, 2, 2, 0, 5},  {dm::BOOLEAN, 1, 0, 0, 5},
        {dm::BLOB, 11, 0, 0, 5},        {dm::METATREENODE, 12, 0, 0, 0},
        {dm::FLOAT, 12, 0, 0, 0},
    };
    for (const Case& c : cases) {
        FieldDescriptor f;
        f.dataType = dm::DataType(c.dataType);
        f.generatorSource = 5;
        f.setValueGeneratorType(c.type);
        EXPECT_EQ(f.valueGeneratorType, c.value) << int(c.dataType) << " " << c.type;
        EXPECT_EQ(f.stampGeneratorType, c.stamp) << int(c.dataType) << " " << c.type;
        EXPECT_EQ(f.generatorSource, c.source) << int(c.dataType) << " " << c.type;
    }
}

TEST(TableMetadata, KeysOfKeyFields)
{
    struct Case {
        const char* what;
        std::string fields;
        int keyFields;
        bool single;
        bool composite;
        int32_t nonNumeric;
    } cases[] = {
        {"one integer key", i32(10, 1) + i32(12, 1) + hex("37 00") + i32(10, 2) + i32(12, 3), 1, true, false, 0},
        {"one string key", i32(10, 1) + i32(12, 3) + hex("37 00") + i32(10, 2) + i32(12, 1), 1, true, true, 1},
        {"two keys", i32(10, 1) + i32(12, 1) + hex("37 00") + i32(10, 2) + i32(12, 1) + hex("37 00"), 2, false,
         true, 0},
    };
    for (const Case& c : cases) {
        TableDescriptor d(1);
        loadInto(d, i32(27, 1) + c.fields);
        EXPECT_EQ(int(d.keyFields.count()), c.keyFields) << c.what;
        EXPECT_EQ(d.findField(-1) != nullptr, c.single) << c.what;
        EXPECT_EQ(d.findField(-1) == &d.fields[0], c.single) << c.what;
        EXPECT_EQ((d.flags & TableDescriptor::TF_COMPOSITE_KEY) != 0, c.composite) << c.what;
        EXPECT_EQ(d.nonNumericKey, c.nonNumeric) << c.what;
        EXPECT_EQ(d.recordIdField, nullptr) << c.what;
    }
    TableDescriptor d(1);
    loadInto(d, i32(27, 3) + i32(10, 1) + hex("0B 04 63 6F 64 65") + i32(12, 1) +
                    hex("37 00"));
    EXPECT_EQ(str(d.keyRawName), "code");
    TableDescriptor wrongKind(1);
    loadInto(wrongKind, i32(27, 9) + i32(10, 1));
    EXPECT_EQ(wrongKind.keyKind, 0) << "kinds outside 0-3 are read as 0";
    EXPECT_NE(wrongKind.findField(-1), nullptr);
}

TEST(TableMetadata, WriteProtectionLabels)
{
    struct Case {
        const char* what;
        std::string field;
        int32_t labelKind;
        int32_t versionLabelId;
        uint32_t tableFlags;
    } cases[] = {
        {"integer, kind 2", i32(12, 1) + i32(67, 2), 2, 5, TableDescriptor::TF_LABEL},
        {"date, kind 1", i32(12, 4) + i32(67, 1), 1, 0, TableDescriptor::TF_LABEL | TableDescriptor::TF_TIME_LABEL},
        {"string", i32(12, 3) + i32(67, 2), 0, 0, 0},
        {"key field", i32(12, 1) + hex("37 00") + i32(67, 2), 0, 0, 0},
        {"kind out of range", i32(12, 1) + i32(67, 3), 0, 0, 0},
    };
    for (const Case& c : cases) {
        TableDescriptor d(1);
        loadInto(d, i32(27, 1) + i32(10, 5) + c.field);
        EXPECT_EQ(d.fields[0].labelKind, c.labelKind) << c.what;
        EXPECT_EQ(d.versionLabelId, c.versionLabelId) << c.what;
        EXPECT_EQ(d.flags & (TableDescriptor::TF_LABEL | TableDescriptor::TF_TIME_LABEL), c.tableFlags) << c.what;
    }
}

TEST(TableMetadata, DependentsCompanionsAndDefaults)
{
    TableDescriptor d(1);
    loadInto(d, i32(10, 1) + i32(12, 3) +                            // the source
                    i32(10, 2) + i32(12, 3) + i32(72, 1) + i32(58, 11) + // derived from field 1
                    i32(10, 3) + i32(12, 1) + i32(72, -1) + i32(58, 11) + // derived from the key
                    i32(10, 4) + i32(12, 1) + i32(68, -1) +            // stamps the key
                    i32(10, 5) + i32(12, 7) + item(82, f64le(1)) + i32(68, 9));
    ASSERT_EQ(d.fieldCount(), 5);
    ASSERT_EQ(d.fields[0].dependents.count(), 1u);
    EXPECT_EQ(d.fields[0].dependents[0], &d.fields[1]);
    ASSERT_EQ(d.recordIdField->dependents.count(), 1u);
    EXPECT_EQ(d.recordIdField->dependents[0], &d.fields[2]);
    EXPECT_EQ(d.fields[3].companionLabel, d.recordIdField.get());
    EXPECT_EQ(d.fields[4].companionLabel, nullptr) << "no field 9";
    EXPECT_EQ(d.fields[4].defaultValueKind(), 1);
    double number = 0;
    std::memcpy(&number, d.fields[4].defaultNumber, 8);
    EXPECT_EQ(number, 1);
}

TEST(TableMetadata, DefaultValueKinds)
{
    const int expected[] = {0, 1, 2, 3, 2, 2, 2, 1, 0, 0, 2, 0, 3, 3, 0};
    for (int type = 0; type <= 14; ++type) {
        FieldDescriptor f;
        f.dataType = dm::DataType(type);
        EXPECT_EQ(f.defaultValueKind(), 0) << "no default, type " << type;
        f.flags |= FieldDescriptor::FF_HAS_DEFAULT;
        EXPECT_EQ(f.defaultValueKind(), expected[type]) << "type " << type;
    }
}

TEST(TableMetadata, FlagsOfFieldsAndTables)
{
    TableDescriptor d(1);
    loadInto(d, hex("3E 00") +                                              // 62
                    i32(10, 1) + hex("1A 00") + hex("18 00") + hex("26 00") + // 26, 24, 38
                    hex("3F 00") + hex("02 01 78") +                          // 63, then a non-empty item
                    item(36, f64le(-5)) + item(35, f64le(5)) + hex("4A 01 01") + // range, 74 not zero
                    i32(40, 1) + i32(39, 1) + i32(32, 9) + i32(69, 2) +
                    i32(10, 2) + hex("3F 00") + hex("02 00") +              // 63, an empty item
                    hex("4A 01 00"));
    const FieldDescriptor& f = d.fields[0];
    EXPECT_EQ(f.flags, FieldDescriptor::FF_TAG26 | FieldDescriptor::FF_TAG24 | FieldDescriptor::FF_TAG38 |
                           FieldDescriptor::FF_COMPUTED | FieldDescriptor::FF_RANGE | FieldDescriptor::FF_NOT_ZERO);
    EXPECT_EQ(f.rangeMinimum, -5);
    EXPECT_EQ(f.rangeMaximum, 5);
    EXPECT_EQ(f.virtualKind, 1);
    EXPECT_EQ(f.textBlob, 1);
    EXPECT_EQ(f.tag32Value, 0) << "9 is out of range";
    EXPECT_EQ(f.scriptDecimals, 2);
    EXPECT_TRUE(f.isVirtual());
    EXPECT_EQ(d.fields[1].flags, FieldDescriptor::FF_RANGE) << "an empty item after 63 computes nothing";
    EXPECT_FALSE(d.fields[1].isVirtual());
    EXPECT_EQ(d.flags & (TableDescriptor::TF_TAG26 | TableDescriptor::TF_COMPUTED),
              TableDescriptor::TF_TAG26 | TableDescriptor::TF_COMPUTED);
}

TEST(TableMetadata, LookupsAndConstraints)
{
    const std::string lookups = i32(1, 20) +                          // alternative for field 20
                                item(2, "") + item(151, f64le(801)) + i32(3, 1) + // at table 801, field 1
                                item(2, "") + item(151, f64le(5)) + i32(3, 2) +   // at this table
                                item(4, f64le(801)) +                  // the alternative's table
                                i32(1, 30) + item(4, f64le(802));
    const std::string constraints = i32(1, 7) + item(2, "U") + i32(3, 2) + i32(3, -1) + i32(3, 99);
    TableDescriptor d(5);
    loadInto(d, i32(10, 1) + i32(12, 1) + i32(10, 2) + i32(12, 3) + hex("29 00") + item(200, lookups) +
                    hex("34 00") + item(200, constraints));
    const dm::MultiLookupInfo* info = d.fields[1]._multiLookupFields.get();
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->alternatives.count(), 2u);
    ASSERT_EQ(info->alternatives[0].locations.count(), 2u);
    EXPECT_EQ(info->alternatives[0].locations[0].tableId, 801);
    EXPECT_EQ(info->alternatives[0].locations[0].fieldId, 1);
    EXPECT_EQ(info->mappedFieldID(801), 20);
    EXPECT_EQ(info->mappedFieldID(802), 30);
    EXPECT_EQ(info->mappedFieldID(803), 0);

    ASSERT_EQ(d.uniqueConstraints().count(), 1u);
    const dm::UniqueConstraint& c = d.uniqueConstraints()[0];
    EXPECT_EQ(c.id, 7);
    EXPECT_EQ(str(c.name), "U");
    ASSERT_EQ(c.fields.count(), 3u);
    EXPECT_EQ(c.fields[0].index, 1);
    EXPECT_EQ(c.fields[0].dataType, dm::STRING);
    EXPECT_EQ(c.fields[1].index, 2) << "the record id after the fields";
    EXPECT_EQ(c.fields[1].dataType, dm::PRIMARYKEY);
    EXPECT_EQ(c.fields[2].index, -1);
    EXPECT_EQ(c.fields[2].dataType, dm::NONE);
}

TEST(TableMetadata, LinkList)
{
    const std::string links = i32(1, 3) + item(4, "Orders") + item(2, "by client") + item(3, "") +
                              item(151, f64le(802)) + i32(9, 0) + i32(1, 4) + item(4, "Lines");
    TableDescriptor d(801);
    loadInto(d, hex("2D 00") + item(200, links));
    const adt::Array<TableDescriptor::LinkInfo>& list = d.getLinkInfoList();
    ASSERT_EQ(list.count(), 2u);
    EXPECT_EQ(list[0].id, 3);
    EXPECT_EQ(str(list[0].caption), "Orders");
    EXPECT_EQ(str(list[0].text), "by client");
    EXPECT_EQ(list[0].tableId, 802);
    EXPECT_EQ(list[1].id, 4);
    EXPECT_EQ(&d.getLinkInfoList(), &list);
    EXPECT_EQ(d.getLinkInfoList().count(), 2u) << "read once";
}

// Metadata comes from the server: each damage is an exception with its text,
// never an assertion.
TEST(TableMetadata, DamagedStreamsThrow)
{
    struct Case {
        const char* what;
        std::string bytes;
        const char* text;
    } cases[] = {
        {"field tag first", hex("0B 01 78"),
         "Метаданные таблицы повреждены: поле (тег 11) до начала первого поля (fieldDescriptor)"},
        {"lookup location first", i32(10, 1) + hex("29 00") + item(200, item(2, "")),
         "Метаданные таблицы повреждены: подстановка без начала (fieldDescriptor->_multiLookupFields)"},
        {"lookup table first", i32(10, 1) + hex("29 00") + item(200, item(4, f64le(1))),
         "Метаданные таблицы повреждены: подстановка без начала (fieldDescriptor->_multiLookupFields)"},
        {"constraint name first", hex("34 00") + item(200, item(2, "U")),
         "Метаданные таблицы повреждены: ограничение уникальности без начала (тег 2)"},
    };
    for (const Case& c : cases) {
        TableDescriptor d(1);
        EXPECT_EQ(vuro_test::thrownText<adt::Exception>([&] { loadInto(d, c.bytes); }), c.text) << c.what;
    }
    // The reader's own refusals: a wrong size, a typed item with another tag.
    const std::string refused[] = {
        hex("0A 02 01 00"),
        hex("14 00") + item(150, f64le(800)),
        hex("14 00"),
        i32(10, 1) + hex("4A 02 01 00"),
    };
    for (const std::string& bytes : refused) {
        TableDescriptor d(1);
        EXPECT_NE(vuro_test::thrownText<adt::Exception>([&] { loadInto(d, bytes); }), "(nothing thrown)")
            << net_test::toHex(bytes);
    }
}

TEST(TableMetadata, DataTypeTitles)
{
    EXPECT_STREQ(dm::dataTypeTitle(-1), "Первичный ключ");
    EXPECT_STREQ(dm::dataTypeTitle(0), "Никакой");
    EXPECT_STREQ(dm::dataTypeTitle(3), "Строка");
    EXPECT_STREQ(dm::dataTypeTitle(13), "Строка UNICODE");
    EXPECT_STREQ(dm::dataTypeTitle(14), "Геометрия");
    EXPECT_STREQ(dm::dataTypeTitle(15), "");
    EXPECT_STREQ(dm::dataTypeTitle(-2), "");
    EXPECT_STREQ(dm::dataTypeTranslatedNames[16], "");
}

} // namespace
