// Record contents compared byte for byte with layouts written out by hand:
// after creation, after edits in one transaction and across transactions,
// after clearing a value, commit and delete; a record read from a row
// buffer; the protection, silent-edit and label rules; the number helper.
#include "thinclient/datamodel/record_content.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "adt/adt_date.h"
#include "adt/adt_exception.h"
#include "adt/adt_tagged_reader.h"
#include "net_test_support.h"
#include "support/assert_text.h"
#include "support/hex_bytes.h"
#include "thinclient/datamodel/record_parser.h"
#include "thinclient/datamodel/table_metadata.h"

namespace {

using dm::RecordContent;
using dm::TableDescriptor;
using dm::TableMetadata;
using net_test::item;

std::string i32(uint8_t tag, int32_t v)
{
    return item(tag, net_test::u32le(uint32_t(v)));
}

TableMetadata tableOf(const std::string& stream)
{
    TableMetadata t(new TableDescriptor(805));
    adt::TaggedBufferReader reader(stream.data(), stream.size());
    t->explicitLoad(reader);
    return t;
}

// Fields 1-7: integer, double, string, boolean, blob, Unicode, variant.
TableMetadata sevenFields()
{
    return tableOf(i32(10, 1) + i32(12, 1) + i32(10, 2) + i32(12, 2) + i32(10, 3) + i32(12, 3) + i32(10, 4) +
                   i32(12, 7) + i32(10, 5) + i32(12, 8) + i32(10, 6) + i32(12, 13) + i32(10, 7) + i32(12, 11));
}

// Tag 63 with a non-empty item after it: a computed field.
std::string hex63()
{
    return item(63, "") + item(2, "x");
}

std::string hexOf(const adt::MemoryBuffer& b)
{
    std::string out;
    char two[4];
    for (size_t i = 0; i < b.Size(); ++i) {
        std::snprintf(two, sizeof two, i ? " %02X" : "%02X", b.Data()[i]);
        out += two;
    }
    return out;
}

std::string squeeze(const char* hex)
{
    std::string out;
    for (uint8_t b : vuro_test::hexBytes(hex)) {
        char two[4];
        std::snprintf(two, sizeof two, out.empty() ? "%02X" : " %02X", b);
        out += two;
    }
    return out;
}

std::string textOf(const RecordContent& rc, int i)
{
    adt::LongString s;
    rc.getString(i, s);
    return s.c_str();
}

TEST(RecordContent, LayoutAfterCreation)
{
    const TableMetadata t = sevenFields();
    RecordContent rc;
    rc.createNew(3, 42, t);
    EXPECT_EQ(hexOf(rc), squeeze("07 00 00 00  03 00 00 80  00 00 00 00 00 00 45 40"   // 7 fields, tn 3, new, id 42
                                 "01 00 00 00 00 00 00 00"                           // integer, null
                                 "02 00 00 00 00 00 00 00"                           // double
                                 "04 00 00 00 00 00 00 00"                           // Windows-1251 text
                                 "03 00 00 00 00 00 00 00"                           // boolean
                                 "06 00 00 00 00 00 00 00"                           // blob
                                 "05 00 00 00 00 00 00 00"                           // UTF-16 text
                                 "07 01 00 00 FF FF FF FF"));                        // variant: unversioned, no slot
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE(rc.isNull(i)) << i;
    EXPECT_FALSE(rc.isNull(7)) << "the record id";
    EXPECT_EQ(rc.getDouble(7), 42);
    EXPECT_EQ(rc.typeCode(7), RecordContent::RCT_DOUBLE);
    EXPECT_EQ(rc.typeCode(8), RecordContent::RCT_NONE);
    EXPECT_EQ(rc.representingType(3), dm::BOOLEAN);
    EXPECT_EQ(rc.representingType(5), dm::STRING);
    EXPECT_EQ(rc.representingType(6), dm::VARIANT);

    TableMetadata none = tableOf("");
    RecordContent empty;
    empty.initContent(none, 5, 0, false, 0);
    EXPECT_EQ(hexOf(empty), squeeze("00 00 00 00 00 00 00 00 00 00 00 00 00 00 14 40 00 00 00 00 00 00 00 00"));
    EXPECT_EQ(empty.getDouble(0), 5) << "index 0 is the record id";
    EXPECT_FALSE(empty.isNull(0));
}

TEST(RecordContent, EditsInPlaceAndAcrossTransactions)
{
    const TableMetadata t = sevenFields();
    RecordContent rc;
    rc.createNew(3, 42, t);
    adt::SharedPtr<RecordContent> next;
    ASSERT_TRUE(rc.editSetInt(t, 3, 0, 5, next));
    EXPECT_EQ(next.get(), nullptr) << "the version's own transaction: in place";
    EXPECT_FALSE(rc.editSetInt(t, 3, 0, 5, next)) << "the same value";

    const adt::SharedPtr<RecordContent> before = rc.clone();
    ASSERT_TRUE(rc.editSetString(t, 4, 2, "Щ", next));
    ASSERT_NE(next.get(), nullptr);
    EXPECT_TRUE(rc.equals(*before)) << "the older version is untouched";
    EXPECT_EQ(hexOf(*next), squeeze("07 00 00 00  04 00 00 40  00 00 00 00 00 00 45 40"   // tn 4, modified, not new
                                    "01 00 00 01 48 00 00 00"                           // modified, at 72
                                    "02 00 00 00 00 00 00 00"
                                    "04 00 00 01 4C 00 00 00"                           // modified, at 76
                                    "03 00 00 00 00 00 00 00"
                                    "06 00 00 00 00 00 00 00"
                                    "05 00 00 00 00 00 00 00"
                                    "07 01 00 00 FF FF FF FF"
                                    "05 00 00 00"                                       // 5
                                    "D9 00"));                                          // "Щ" in Windows-1251

    adt::SharedPtr<RecordContent> further;
    RecordContent& v4 = *next;
    ASSERT_TRUE(v4.editSetDouble(t, 4, 1, 1.5, further));
    ASSERT_TRUE(v4.editSetNull(t, 4, 2, further));
    EXPECT_EQ(further.get(), nullptr);
    EXPECT_EQ(hexOf(v4), squeeze("07 00 00 00  04 00 00 40  00 00 00 00 00 00 45 40"
                                 "01 00 00 01 48 00 00 00"
                                 "02 00 00 01 4C 00 00 00"                              // moved down from 78
                                 "04 00 00 01 00 00 00 00"                              // null again
                                 "03 00 00 00 00 00 00 00"
                                 "06 00 00 00 00 00 00 00"
                                 "05 00 00 00 00 00 00 00"
                                 "07 01 00 00 FF FF FF FF"
                                 "05 00 00 00"
                                 "00 00 00 00 00 00 F8 3F"));
    EXPECT_EQ(v4.getInt(0), 5);
    EXPECT_EQ(v4.getDouble(1), 1.5);
    EXPECT_FALSE(v4.editSetNull(t, 4, 2, further)) << "already null";

    const adt::SharedPtr<RecordContent> committed = v4.commit();
    EXPECT_EQ(hexOf(*committed), squeeze("07 00 00 00  00 00 00 00  00 00 00 00 00 00 45 40"
                                         "01 00 00 00 48 00 00 00"
                                         "02 00 00 00 4C 00 00 00"
                                         "04 00 00 00 00 00 00 00"
                                         "03 00 00 00 00 00 00 00"
                                         "06 00 00 00 00 00 00 00"
                                         "05 00 00 00 00 00 00 00"
                                         "07 01 00 00 FF FF FF FF"
                                         "05 00 00 00"
                                         "00 00 00 00 00 00 F8 3F"));
    for (int i = 0; i < 7; ++i)
        EXPECT_FALSE(committed->isModified(i)) << i;

    ASSERT_TRUE(v4.editDelete(4, further));
    EXPECT_EQ(further.get(), nullptr);
    EXPECT_EQ(v4.recordFlags(), RecordContent::RF_MODIFIED | RecordContent::RF_DELETED);
    EXPECT_EQ(vuro_test::thrownText<adt::Exception>([&] { v4.editDelete(4, further); }),
              "RecordContent: record was already deleted");
    const adt::SharedPtr<RecordContent> gone = v4.commit();
    EXPECT_EQ(hexOf(*gone), squeeze("07 00 00 00  00 00 00 20  00 00 00 00 00 00 45 40"
                                    "01 00 00 00 00 00 00 00"
                                    "02 00 00 00 00 00 00 00"
                                    "04 00 00 00 00 00 00 00"
                                    "03 00 00 00 00 00 00 00"
                                    "06 00 00 00 00 00 00 00"
                                    "05 00 00 00 00 00 00 00"
                                    "07 01 00 00 00 00 00 00"));
}

TEST(RecordContent, NewFlagThroughTransactions)
{
    const TableMetadata t = sevenFields();
    struct Case {
        uint32_t created;
        uint32_t edited;
        bool keepsNew;
    } cases[] = {{3, 4, false}, {0, 4, true}, {3, 3, true}};
    for (const Case& c : cases) {
        adt::SharedPtr<RecordContent> rc(new RecordContent);
        rc->createNew(c.created, 1, t);
        adt::SharedPtr<RecordContent> next;
        ASSERT_TRUE(rc->editSetBool(t, c.edited, 3, true, next));
        const RecordContent& edited = next ? *next : *rc;
        EXPECT_EQ((edited.recordFlags() & RecordContent::RF_NEW) != 0, c.keepsNew) << c.created << "->" << c.edited;
        EXPECT_TRUE(rc->recordFlags() & RecordContent::RF_NEW);
        EXPECT_EQ(edited.transactionNo(), c.edited);
        EXPECT_TRUE(edited.getBool(3));
    }
    adt::SharedPtr<RecordContent> rc(new RecordContent);
    rc->createNew(1, 1, t);
    adt::SharedPtr<RecordContent> next;
    ASSERT_TRUE(rc->editDelete(2, next));
    ASSERT_NE(next.get(), nullptr);
    EXPECT_EQ(next->recordFlags(), RecordContent::RF_MODIFIED | RecordContent::RF_DELETED);
    EXPECT_EQ(rc->recordFlags(), RecordContent::RF_NEW);
}

TEST(RecordContent, IndexesTypesAndStrings)
{
    const TableMetadata t = sevenFields();
    RecordContent rc;
    rc.createNew(1, 9, t);
    struct Case {
        const char* what;
        std::function<void()> call;
        const char* text;
    } cases[] = {
        {"getInt of the id", [&] { rc.getInt(7); }, "RecordContent: Invalid field index"},
        {"getNumber of the id", [&] { rc.getNumber(7); }, "RecordContent: Invalid field index"},
        {"negative", [&] { rc.isNull(-1); }, "RecordContent: Invalid field index"},
        {"past the id", [&] { rc.isNull(8); }, "RecordContent: Invalid field index"},
        {"getDouble of a string", [&] { rc.getDouble(2); }, "RecordContent: Invalid field type"},
        {"getBool of an integer", [&] { rc.getBool(0); }, "RecordContent: Invalid field type"},
        {"null of a variant", [&] {
             adt::SharedPtr<RecordContent> n;
             rc.editSetNull(t, 1, 6, n);
         },
         "RecordContent: Invalid field type"},
        {"getRef of an integer", [&] { rc.getRef(0); }, "RecordContent: Invalid field type"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vuro_test::thrownText<adt::Exception>(c.call), c.text) << c.what;

    adt::SharedPtr<RecordContent> next;
    ASSERT_TRUE(rc.editSetString(t, 1, 2, "日本", next));
    EXPECT_EQ(rc.typeCode(2), RecordContent::RCT_UTF16) << "Windows-1251 cannot hold it";
    EXPECT_EQ(textOf(rc, 2), "日本");
    int length = -7;
    EXPECT_EQ(vuro_test::thrownText<adt::Exception>([&] { rc.get1251Chars(2, length); }),
              "RecordContent: Invalid string type(not 1251)");
    ASSERT_NE(rc.getUTF16Chars(2, length), nullptr);
    EXPECT_EQ(length, 2);
    ASSERT_TRUE(rc.editSetString(t, 1, 2, "Ёж", next));
    EXPECT_EQ(rc.typeCode(2), RecordContent::RCT_UTF16) << "stays UTF-16 in this version";
    EXPECT_EQ(textOf(rc, 2), "Ёж");
    ASSERT_TRUE(rc.editSetString(t, 1, 5, "\xF0\x9F\x98\x80", next)) << "beyond the basic plane";
    EXPECT_EQ(textOf(rc, 5), "\xF0\x9F\x98\x80");
    EXPECT_EQ(rc.getUTF16Chars(5, length) != nullptr, true);
    EXPECT_EQ(length, 2) << "a surrogate pair";
    EXPECT_FALSE(rc.editSetString(t, 1, 5, "\xF0\x9F\x98\x80", next));

    RecordContent fresh;
    fresh.createNew(1, 9, t);
    length = -7;
    EXPECT_EQ(fresh.get1251Chars(2, length), nullptr);
    EXPECT_EQ(length, -7) << "null: the length is left alone";
    EXPECT_EQ(textOf(fresh, 2), "");
    ASSERT_TRUE(fresh.editSetString(t, 1, 2, "Ёж", next));
    const char* chars = fresh.get1251Chars(2, length);
    ASSERT_NE(chars, nullptr);
    EXPECT_EQ(std::string(chars, size_t(length)), "\xA8\xE6");
    EXPECT_EQ(vuro_test::thrownText<adt::Exception>([&] { fresh.getUTF16Chars(2, length); }),
              "RecordContent: Invalid string type(not UTF-16)");
}

// Columns 1, 3, 4, 5, 6, 2 and one the table does not have; the row written
// out by hand, the content it makes too.
TEST(RecordContent, RecordFromARowBuffer)
{
    const TableMetadata t = sevenFields();
    adt::Array<dm::RecordField> columns;
    for (const dm::RecordField& c : {dm::RecordField{1, 1}, dm::RecordField{3, 3}, dm::RecordField{4, 7},
                                     dm::RecordField{5, 8}, dm::RecordField{6, 13}, dm::RecordField{2, 2},
                                     dm::RecordField{99, 1}})
        columns.pushBack(c);
    adt::Array<int32_t> map;
    t->getFieldMap(columns, map);
    ASSERT_EQ(map.count(), 7u);
    EXPECT_EQ(std::vector<int32_t>(map.begin(), map.end()), (std::vector<int32_t>{0, 2, 3, 4, 5, 1, -1}));

    const std::vector<uint8_t> bytes = vuro_test::hexBytes(
        "7F"                                                                     // seven present
        "07 00 00 00"                                                            // 7
        "07 0B 61 62 00 00 00 00"                                                // marked "ab", room of 3
        "05 00 00 00"                                                            // true
        "02 00 00 00 02 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 58 59"  // inline "XY"
        "2F 04 00 00"                                                            // "Я"
        "00 00 00 00 00 00 04 40"                                                // 2.5
        "09 00 00 00");                                                          // column 99
    adt::MemoryBuffer row;
    row.Assign(bytes.data(), bytes.size());
    dm::RecordBufferParser parser(row, columns);
    parser.recordId = 9;
    dm::BlobCache blobs(new dm::BlobContainer);
    RecordContent rc;
    rc.createFromParser(t, parser, map, blobs);
    EXPECT_EQ(hexOf(rc), squeeze("07 00 00 00  00 00 00 00  00 00 00 00 00 00 22 40"   // tn 0, id 9
                                 "01 00 00 00 48 00 00 00"                           // at 72
                                 "02 00 00 00 5E 00 00 00"                           // at 94
                                 "05 00 00 00 4C 00 00 00"                           // now UTF-16, at 76
                                 "03 00 00 00 01 00 00 00"                           // true
                                 "06 00 00 00 52 00 00 00"                           // blob size at 82
                                 "05 00 00 00 5A 00 00 00"                           // at 90
                                 "07 01 00 00 FF FF FF FF"
                                 "07 00 00 00"
                                 "61 00 62 00 00 00"
                                 "02 00 00 00 00 00 00 00"
                                 "2F 04 00 00"
                                 "00 00 00 00 00 00 04 40"
                                 // The rest of the room the row's size gave.
                                 "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"));
    EXPECT_EQ(textOf(rc, 2), "ab");
    EXPECT_EQ(textOf(rc, 5), "Я");
    int64_t size = 0;
    EXPECT_FALSE(rc.getBlobSize(4, size)) << "a loaded size is not marked known";
    ASSERT_EQ(blobs->count(), 1u);
    EXPECT_EQ(blobs->at(0).fieldId(), 5);
    EXPECT_EQ(blobs->at(0).transactionNo(), 0u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(blobs->at(0).content()), 2), "XY");
    rc.updateBlob(4, 2);
    EXPECT_TRUE(rc.getBlobSize(4, size));
    EXPECT_EQ(size, 2);
    EXPECT_FALSE(rc.isModified(4));
    EXPECT_FALSE(rc.commit()->getBlobSize(4, size));
}

// A type-5 value longer than the row's room grows the content instead of
// being cut or written past it.
TEST(RecordContent, Utf16ValueGrowsAShortContent)
{
    const TableMetadata t = tableOf(i32(10, 1) + i32(12, 13));
    adt::Array<dm::RecordField> columns;
    columns.pushBack(dm::RecordField{1, 13});
    const std::vector<uint8_t> bytes = vuro_test::hexBytes("01 41 00 42 00 43 00 00 00");
    adt::MemoryBuffer row;
    row.Assign(bytes.data(), bytes.size());
    dm::RecordBufferParser parser(row, columns);
    adt::Array<int32_t> map;
    t->getFieldMap(columns, map);
    RecordContent rc;
    rc.createFromParser(t, parser, map, dm::BlobCache());
    EXPECT_EQ(textOf(rc, 0), "ABC");
    EXPECT_EQ(rc.Size(), 24u + 8u);
}

// A column whose type differs from its field's: a boolean read into a blob
// field puts no bytes into the container (its value is no blob header).
TEST(RecordContent, ColumnOfAnotherTypeAddsNoBlob)
{
    const TableMetadata t = tableOf(i32(10, 1) + i32(12, 8));
    adt::Array<dm::RecordField> columns;
    columns.pushBack(dm::RecordField{1, 7});
    const std::vector<uint8_t> bytes = vuro_test::hexBytes("01 02 00 00 00");
    adt::MemoryBuffer row;
    row.Assign(bytes.data(), bytes.size());
    dm::RecordBufferParser parser(row, columns);
    adt::Array<int32_t> map;
    t->getFieldMap(columns, map);
    dm::BlobCache blobs(new dm::BlobContainer);
    RecordContent rc;
    rc.createFromParser(t, parser, map, blobs);
    EXPECT_EQ(blobs->count(), 0u);
    EXPECT_FALSE(rc.isNull(0));
}

TEST(RecordContent, ProtectionOfComputedAndVirtualFields)
{
    // Field 1 computed (insert-only), field 2 kept on the client only,
    // field 3 computed by the record (read-only, a slot).
    const TableMetadata t = tableOf(i32(10, 1) + i32(12, 1) + hex63() + i32(10, 2) + i32(12, 1) + i32(40, 2) +
                                    i32(10, 3) + i32(12, 1) + i32(40, 1));
    RecordContent created;
    created.createNew(2, 1, t);
    EXPECT_EQ(hexOf(created), squeeze("03 00 00 00 02 00 00 80 00 00 00 00 00 00 F0 3F"
                                      "01 05 00 00 00 00 00 00"                      // unversioned, insert-only
                                      "01 01 00 00 00 00 00 00"                      // unversioned
                                      "07 03 00 00 FF FF FF FF"));                   // unversioned, read-only
    adt::SharedPtr<RecordContent> next;
    EXPECT_TRUE(created.editSetInt(t, 5, 0, 7, next)) << "a new record takes insert-only fields";
    EXPECT_EQ(next.get(), nullptr) << "unversioned: edited under the version's own number";
    EXPECT_FALSE(created.editSetNull(t, 5, 0, next)) << "but never clears them";
    EXPECT_TRUE(created.isNull(2));

    const adt::SharedPtr<RecordContent> loaded = created.commit();
    EXPECT_FALSE(loaded->editSetInt(t, 5, 0, 8, next)) << "not new any more";
    EXPECT_EQ(loaded->getInt(0), 7);
    EXPECT_TRUE(loaded->editSetInt(t, 5, 1, 8, next));
    EXPECT_EQ(next.get(), nullptr);
    EXPECT_EQ(loaded->transactionNo(), 0u);
    loaded->setRef(2, 1);
    EXPECT_FALSE(loaded->isNull(2));
    EXPECT_EQ(loaded->getRef(2), 1u);
    loaded->setRef(2, 3);
    EXPECT_TRUE(loaded->isNull(2)) << "a slot past the fields is none";
}

TEST(RecordContent, SilentEditsAndModifiedFields)
{
    // Field 2 is a write-protection label.
    const TableMetadata t = tableOf(i32(27, 0) + i32(10, 1) + i32(12, 1) + i32(10, 2) + i32(12, 2) + i32(67, 1) +
                                    i32(10, 3) + i32(12, 2));
    struct Case {
        const char* what;
        std::function<void(RecordContent&, adt::SharedPtr<RecordContent>&)> edits;
        std::vector<int32_t> order;
        bool silentOnly;
    } cases[] = {
        {"one silent edit",
         [&](RecordContent& rc, adt::SharedPtr<RecordContent>& n) { rc.editSetInt(t, 0, 0, 1, n, 1); }, {0}, true},
        {"silent after an ordinary edit",
         [&](RecordContent& rc, adt::SharedPtr<RecordContent>& n) {
             rc.editSetInt(t, 0, 0, 1, n);
             rc.editSetInt(t, 0, 0, 2, n, 1);
         },
         {0}, false},
        {"two fields, the label first",
         [&](RecordContent& rc, adt::SharedPtr<RecordContent>& n) {
             rc.editSetDouble(t, 0, 2, 1, n, 1);
             rc.editSetDouble(t, 0, 1, 1, n);
         },
         {1, 2}, false},
    };
    for (const Case& c : cases) {
        RecordContent rc;
        rc.initContent(t, 1, 0, false, 0);
        adt::SharedPtr<RecordContent> n;
        c.edits(rc, n);
        adt::Array<int32_t> order;
        adt::HashTable<core::IntTraits> seen;
        bool silentOnly = true;
        rc.getModifiedField(order, seen, silentOnly);
        EXPECT_EQ(std::vector<int32_t>(order.begin(), order.end()), c.order) << c.what;
        EXPECT_EQ(silentOnly, c.silentOnly) << c.what;
    }
    RecordContent created;
    created.createNew(0, 1, t);
    adt::SharedPtr<RecordContent> n;
    created.editSetInt(t, 0, 0, 1, n, 1);
    adt::Array<int32_t> order;
    adt::HashTable<core::IntTraits> seen;
    bool silentOnly = true;
    created.getModifiedField(order, seen, silentOnly);
    EXPECT_FALSE(silentOnly) << "a new record is never silent";

    double value = -1;
    uint32_t mask = 0;
    created.getStartMWPLanel(1, value, mask);
    EXPECT_EQ(mask, 1u);
    EXPECT_EQ(value, 0);
    created.editSetDouble(t, 0, 1, 7, n);
    created.getEndMWPLanel(1, value, mask);
    EXPECT_EQ(mask, 1u | 8u);
    EXPECT_EQ(value, 7);
    created.getEndMWPLanel(0, value, mask);
    EXPECT_EQ(mask, 0u) << "no label";
}

TEST(RecordContent, EditsStampTheCompanionLabel)
{
    // Field 2 a date label; field 1 stamps it.
    const TableMetadata t = tableOf(i32(10, 1) + i32(12, 3) + i32(68, 2) + i32(10, 2) + i32(12, 4) + i32(67, 1));
    RecordContent rc;
    rc.createNew(1, 1, t);
    EXPECT_TRUE(rc.field(0).has(RecordContent::FF_STAMPS_LABEL));
    EXPECT_TRUE(rc.field(1).has(RecordContent::FF_WP_LABEL));
    EXPECT_EQ(rc.recordFlags(), RecordContent::RF_NEW | RecordContent::RF_TIME_LABEL);
    const double before = double(adt::CurrentDateTime());
    adt::SharedPtr<RecordContent> n;
    ASSERT_TRUE(rc.editSetString(t, 1, 0, "x", n));
    EXPECT_GE(rc.getDouble(1), before);
    EXPECT_LE(rc.getDouble(1), double(adt::CurrentDateTime()));
    EXPECT_TRUE(rc.isModified(1));
    EXPECT_EQ(rc.commit()->recordFlags(), RecordContent::RF_TIME_LABEL) << "kept through commit";
}

TEST(RecordContent, DoubleToInt32)
{
    const struct {
        double in;
        int32_t out;
    } cases[] = {
        {0, 0},           {1.9, 1},          {-1.9, -1},         {2147483647.0, INT32_MAX}, {3e9, INT32_MAX},
        {-3e9, INT32_MIN}, {-2147483648.0, INT32_MIN}, {std::nan(""), 0}, {INFINITY, INT32_MAX}, {-INFINITY, INT32_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dm::doubleToInt32(c.in), c.out) << c.in;

    const TableMetadata t = sevenFields();
    RecordContent rc;
    rc.createNew(1, 1, t);
    adt::SharedPtr<RecordContent> n;
    ASSERT_TRUE(rc.editSetDouble(t, 1, 0, 1e12, n));
    EXPECT_EQ(rc.getInt(0), INT32_MAX);
    rc.updateNumber(0, -7.9, false);
    EXPECT_EQ(rc.getInt(0), -7);
    EXPECT_EQ(vuro_test::thrownText<adt::Exception>([&] { rc.updateNumber(2, 1, false); }),
              "RecordContent: Invalid field type");
}

} // namespace
