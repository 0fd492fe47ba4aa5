// Row buffers written out by hand: null bit maps over eight fields and more,
// every value encoding, marked UTF-8 with the room after it, UTF-16, the blob
// kinds, and rows that run past their end.
#include "thinclient/datamodel/record_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adt/adt_exception.h"
#include "support/assert_text.h"
#include "support/hex_bytes.h"

namespace {

using dm::RecordBufferParser;
using dm::RecordField;

adt::MemoryBuffer row(const char* hexText)
{
    const std::vector<uint8_t> bytes = vuro_test::hexBytes(hexText);
    adt::MemoryBuffer b;
    b.Assign(bytes.data(), bytes.size());
    return b;
}

adt::Array<RecordField> columns(std::initializer_list<int32_t> types)
{
    adt::Array<RecordField> out;
    int32_t id = 1;
    for (int32_t t : types)
        out.pushBack(RecordField{id++, t});
    return out;
}

std::vector<uint16_t> units(const RecordBufferParser& p)
{
    return std::vector<uint16_t>(p.utf16Text.begin(), p.utf16Text.end());
}

TEST(RecordParser, EmptyRowHasNoFields)
{
    adt::MemoryBuffer empty;
    const adt::Array<RecordField> fields = columns({1, 2});
    RecordBufferParser p(empty, fields);
    EXPECT_FALSE(p.next());
    EXPECT_EQ(p.index, -1);
    EXPECT_TRUE(p.isNull);
    EXPECT_EQ(p.recordDataSize(), 0);
}

TEST(RecordParser, AllNullReadsNoValueBytes)
{
    const adt::MemoryBuffer buffer = row("00");
    const adt::Array<RecordField> fields = columns({1, 2, 3, 8});
    RecordBufferParser p(buffer, fields);
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(p.next());
        EXPECT_EQ(p.index, i);
        EXPECT_EQ(p.fieldId, i + 1);
        EXPECT_TRUE(p.isNull);
        EXPECT_EQ(p.blobSize, -1);
    }
    EXPECT_FALSE(p.next());
    EXPECT_EQ(p.pos, buffer.Data() + 1);
}

// Eleven fields: two bytes of bit map, field 8 is bit 0 of the second byte.
TEST(RecordParser, BitMapOverEightFields)
{
    const adt::MemoryBuffer buffer = row("81 05"                    // fields 0, 7 / 8, 10
                                         "01 00 00 00"              // 0: integer 1
                                         "08 00 00 00"              // 7: integer 8
                                         "09 00 00 00"              // 8: integer 9
                                         "0B 00 00 00");            // 10: integer 11
    const adt::Array<RecordField> fields = columns({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    RecordBufferParser p(buffer, fields);
    const struct {
        bool isNull;
        int32_t value;
    } expected[] = {{false, 1}, {true, 0}, {true, 0}, {true, 0}, {true, 0}, {true, 0},
                    {true, 0},  {false, 8}, {false, 9}, {true, 0}, {false, 11}};
    for (const auto& e : expected) {
        ASSERT_TRUE(p.next());
        EXPECT_EQ(p.isNull, e.isNull) << p.index;
        EXPECT_EQ(p.intValue(), e.value) << p.index;
    }
    EXPECT_FALSE(p.next());
    EXPECT_EQ(p.pos, buffer.Data() + buffer.Size());
    EXPECT_EQ(p.recordDataSize(), 16);
}

TEST(RecordParser, FixedSizeValues)
{
    const adt::MemoryBuffer buffer = row("FF 07"
                                         "FE FF FF FF"                // integer -2
                                         "00 00 00 00 00 00 F8 3F"    // double 1.5
                                         "00 00 00 00 00 00 F0 3F"    // date 1
                                         "00 00 00 00 00 00 00 40"    // interval 2
                                         "00 00 00 00 00 08 89 40"    // directory 801
                                         "05 00 00 00"                // boolean 5
                                         "00 00 00 00 00 00 89 40"    // node 800
                                         ""                           // variant: no bytes
                                         "00 00 00 00 00 00 08 40"    // double 3 after the variant
                                         "");
    const adt::Array<RecordField> fields = columns({1, 2, 4, 5, 6, 7, 10, 11, 2, 0, 15});
    RecordBufferParser p(buffer, fields);
    const double doubles[] = {0, 1.5, 1, 2, 801, 0, 800, 0, 3};
    for (int i = 0; i < 9; ++i) {
        ASSERT_TRUE(p.next());
        EXPECT_FALSE(p.isNull);
        EXPECT_EQ(p.dataType, fields[i].dataType);
        if (p.dataType == 1 || p.dataType == 7) {
            EXPECT_EQ(p.intValue(), i == 0 ? -2 : 5);
        } else if (p.dataType != 11) {
            EXPECT_EQ(p.doubleValue(), doubles[i]) << i;
        }
    }
    ASSERT_TRUE(p.next());
    EXPECT_EQ(p.dataType, 0);
    ASSERT_TRUE(p.next());
    EXPECT_EQ(p.dataType, 15);
    EXPECT_FALSE(p.next());
    EXPECT_EQ(p.pos, buffer.Data() + buffer.Size()) << "0, 11 and unknown codes have no bytes";
    EXPECT_EQ(p.recordDataSize(), int64_t(buffer.Size()) - 2 - 4) << "the boolean needs no bytes";
}

TEST(RecordParser, Strings)
{
    const adt::MemoryBuffer buffer = row("1F"
                                         "61 62 63 00"                    // "abc"
                                         "07 0B 61 62 63 00 00 00 00 00"  // marked "abc", room of 4
                                         "C0 E1 00"                       // "Аб" in Windows-1251
                                         "31 32 00"                       // big number "12"
                                         "1F 04 4F 00 00 00");            // UTF-16 "ПO"
    const adt::Array<RecordField> fields = columns({3, 3, 3, 12, 13});
    RecordBufferParser p(buffer, fields);

    ASSERT_TRUE(p.next());
    EXPECT_STREQ(p.text.c_str(), "abc");
    EXPECT_EQ(p.dataType, 3);
    EXPECT_FALSE(p.isUtf16);
    EXPECT_STREQ(p.getUtf8().c_str(), "abc");

    ASSERT_TRUE(p.next());
    EXPECT_EQ(p.dataType, 13) << "held as UTF-16";
    EXPECT_TRUE(p.isUtf16);
    EXPECT_EQ(units(p), (std::vector<uint16_t>{'a', 'b', 'c', 0}));
    EXPECT_STREQ(p.text.c_str(), "abc") << "left as it was";
    EXPECT_STREQ(p.getUtf8().c_str(), "abc");
    EXPECT_EQ(p.pos, buffer.Data() + 15) << "past the NUL and the room of four";

    ASSERT_TRUE(p.next());
    EXPECT_EQ(p.text.Length(), 2);
    EXPECT_STREQ(p.getUtf8().c_str(), "Аб");

    ASSERT_TRUE(p.next());
    EXPECT_STREQ(p.text.c_str(), "12");
    EXPECT_EQ(p.dataType, 12);

    ASSERT_TRUE(p.next());
    EXPECT_EQ(p.dataType, 13);
    EXPECT_FALSE(p.isUtf16);
    EXPECT_EQ(units(p), (std::vector<uint16_t>{0x041F, 'O', 0}));
    EXPECT_STREQ(p.getUtf8().c_str(), "ПO");
    EXPECT_FALSE(p.next());
    EXPECT_EQ(p.pos, buffer.Data() + buffer.Size());
}

TEST(RecordParser, MarkedUtf8CountsCodePointsNotBytes)
{
    // "Яё": four bytes, two code points; the room is three bytes.
    const adt::MemoryBuffer buffer = row("03 07 0B D0 AF D1 91 00 00 00 00 01 00 00 00");
    const adt::Array<RecordField> fields = columns({3, 1});
    RecordBufferParser p(buffer, fields);
    ASSERT_TRUE(p.next());
    EXPECT_EQ(units(p), (std::vector<uint16_t>{0x042F, 0x0451, 0}));
    EXPECT_STREQ(p.getUtf8().c_str(), "Яё");
    ASSERT_TRUE(p.next());
    EXPECT_EQ(p.intValue(), 1);
}

TEST(RecordParser, BlobKinds)
{
    const adt::MemoryBuffer buffer =
        row("1F"
            "02 00 00 00 03 00 00 00 11 11 11 11 11 11 11 11 22 22 22 22 22 22 22 22 41 42 43" // kind 2, "ABC"
            "03 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
            "00 10 00 00 00 00 00 00"                                                        // kind 3, 4096
            "04 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
            "02 00 00 00 00 00 00 00 58 59"                                                  // kind 4, "XY"
            "01 00 00 00 09 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"        // kind 1
            "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");      // kind 0
    const adt::Array<RecordField> fields = columns({8, 9, 14, 8, 8});
    RecordBufferParser p(buffer, fields);

    ASSERT_TRUE(p.next());
    EXPECT_EQ(p.blobKind(), 2u);
    EXPECT_EQ(p.blobSize, 3);
    ASSERT_NE(p.blobData, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.blobData), 3), "ABC");
    EXPECT_EQ(p.value[8], 0x11) << "bytes 8-15 of the header in the value";
    EXPECT_EQ(p.blobHeaderTail[0], 0x22);

    ASSERT_TRUE(p.next());
    EXPECT_EQ(p.blobKind(), 3u);
    EXPECT_EQ(p.blobSize, 4096);
    EXPECT_EQ(p.blobData, nullptr);

    ASSERT_TRUE(p.next());
    EXPECT_EQ(p.blobKind(), 4u);
    EXPECT_EQ(p.blobSize, 2);
    ASSERT_NE(p.blobData, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.blobData), 2), "XY");

    for (uint32_t kind : {1u, 0u}) {
        ASSERT_TRUE(p.next());
        EXPECT_EQ(p.blobKind(), kind);
        EXPECT_EQ(p.blobSize, -1);
        EXPECT_EQ(p.blobData, nullptr);
    }
    EXPECT_FALSE(p.next());
    EXPECT_EQ(p.pos, buffer.Data() + buffer.Size());
}

TEST(RecordParser, ResetStartsAgain)
{
    const adt::MemoryBuffer buffer = row("01 2A 00 00 00");
    const adt::Array<RecordField> fields = columns({1});
    RecordBufferParser p(buffer, fields);
    ASSERT_TRUE(p.next());
    EXPECT_FALSE(p.next());
    p.reset();
    EXPECT_EQ(p.index, -1);
    EXPECT_TRUE(p.isNull);
    EXPECT_EQ(p.fieldId, 0);
    ASSERT_TRUE(p.next());
    EXPECT_EQ(p.intValue(), 42);
}

// A row whose values run past its end is the server's fault: next throws,
// nothing past the row is read (ASan watches the exact-size buffers).
TEST(RecordParser, RowsRunningPastTheirEndThrow)
{
    struct Case {
        const char* what;
        const char* bytes;
        std::initializer_list<int32_t> types;
        const char* text;
    } cases[] = {
        {"short integer", "01 01 00 00", {1}, "Ошибка протокола: строка данных обрывается в поле 1 (тип 1)"},
        {"short double", "01 00 00 00 00 00 00 F0", {2}, "Ошибка протокола: строка данных обрывается в поле 1 (тип 2)"},
        {"string without NUL", "01 61 62", {3}, "Ошибка протокола: строка данных обрывается в поле 1 (тип 3)"},
        {"marked without room", "01 07 0B 61 00 00", {3},
         "Ошибка протокола: строка данных обрывается в поле 1 (тип 3)"},
        {"UTF-16 without zero", "01 41 00 42", {13}, "Ошибка протокола: строка данных обрывается в поле 1 (тип 13)"},
        {"short blob header", "01 02 00 00 00", {8}, "Ошибка протокола: строка данных обрывается в поле 1 (тип 8)"},
        {"inline blob too long",
         "01 02 00 00 00 05 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 41 42", {8},
         "Ошибка протокола: строка данных обрывается в поле 1 (тип 8)"},
        {"inline blob negative",
         "01 02 00 00 00 FF FF FF FF 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00", {8},
         "Ошибка протокола: строка данных обрывается в поле 1 (тип 8)"},
        {"long blob too long",
         "01 04 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
         "00 00 00 00 00 00 00 80",
         {9}, "Ошибка протокола: строка данных обрывается в поле 1 (тип 9)"},
        {"size-only blob without size",
         "01 03 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 10", {14},
         "Ошибка протокола: строка данных обрывается в поле 1 (тип 14)"},
        {"bit map cut", "FF", {1, 1, 1, 1, 1, 1, 1, 1, 1}, "Ошибка протокола: строка данных обрывается в поле 1 (тип 1)"},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes = vuro_test::hexBytes(c.bytes);
        adt::MemoryBuffer buffer;
        buffer.Assign(bytes.data(), bytes.size());
        adt::Array<RecordField> fields = columns(c.types);
        RecordBufferParser p(buffer, fields);
        EXPECT_EQ(vuro_test::thrownText<adt::Exception>([&] { p.next(); }), c.text) << c.what;
    }
}

} // namespace
