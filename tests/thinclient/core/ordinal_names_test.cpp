#include "thinclient/core/ordinal_names.h"

#include <gtest/gtest.h>

#include <vector>

#include "adt/adt_string.h"

namespace {

const char* colours[] = {"Red", "Green", "Blue", nullptr};
const char* russian[] = {"Ячейка", "Строка", "Столбец", nullptr};

} // namespace

TEST(OrdinalNames, String2Ordinal)
{
    int index = -1;
    EXPECT_TRUE(string2ordinal(adt::LongString("gr"), colours, index));
    EXPECT_EQ(index, 1);
    EXPECT_TRUE(string2ordinal(adt::LongString("BLUE"), colours, index));
    EXPECT_EQ(index, 2);
    EXPECT_FALSE(string2ordinal(adt::LongString("Greens"), colours, index));
    EXPECT_FALSE(string2ordinal(adt::LongString(""), colours, index));
    EXPECT_FALSE(string2ordinal(nullptr, 3, colours, index));
    EXPECT_FALSE(string2ordinal("Red", 0, colours, index));
    EXPECT_TRUE(string2ordinal("стол", 4, russian, index));
    EXPECT_EQ(index, 2);
    // The text form counts bytes, so a Cyrillic beginning is too long to agree.
    EXPECT_FALSE(string2ordinal(adt::LongString("стол"), russian, index));
    EXPECT_TRUE(string2ordinal(adt::LongString("строка"), russian, index));
    EXPECT_EQ(index, 1);
}

TEST(OrdinalNames, StringStart2Ordinal)
{
    int index = -1;
    EXPECT_TRUE(stringStart2ordinal(adt::LongString("Greenish"), colours, index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(stringStart2ordinal(adt::LongString("greenish"), colours, index));
    EXPECT_FALSE(stringStart2ordinal(adt::LongString(""), colours, index));
}

TEST(OrdinalNames, SetsAndArraysFromText)
{
    EXPECT_EQ(string2ordinalset(adt::LongString("[Green; Blue]"), colours), 6u);
    EXPECT_EQ(string2ordinalset(adt::LongString("r,,bl"), colours), 5u);
    EXPECT_EQ(string2ordinalset(adt::LongString("  "), colours), 0u);
    EXPECT_EQ(string2ordinalset(adt::LongString("Purple"), colours), 0u);
    EXPECT_EQ(string2ordinalset(adt::LongString("ЯЧЕЙКА столб"), russian), 5u);

    const adt::Array<int> found = string2ordinalarray(adt::LongString("blue red, Blue;x"), colours);
    EXPECT_EQ(std::vector<int>(found.begin(), found.end()), (std::vector<int>{2, 0, 2}));
}

TEST(OrdinalNames, NamesFromOrdinals)
{
    EXPECT_STREQ(ordinal2chars(2, colours, "?"), "Blue");
    EXPECT_STREQ(ordinal2chars(3, colours, "?"), "?");
    EXPECT_STREQ(ordinal2chars(-1, colours, nullptr), "");
    EXPECT_STREQ(ordinal2string(0, colours, nullptr).c_str(), "Red");
    EXPECT_STREQ(ordinal2string(7, colours, nullptr).c_str(), "");
    EXPECT_STREQ(ordinal2string(7, colours, "none").c_str(), "none");
    EXPECT_STREQ(ordinalset2string(5, colours).c_str(), "Red,Blue");
    EXPECT_STREQ(ordinalset2string(0xFFFFFFFFu, colours).c_str(), "Red,Green,Blue");
    EXPECT_STREQ(ordinalset2string(0, colours).c_str(), "");
}
