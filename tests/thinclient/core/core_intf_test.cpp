#include "thinclient/core/core_intf.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "adt/adt_tagged.h"
#include "adt/adt_tagged_reader.h"
#include "adt/adt_tagged_writer.h"
#include "adt/adt_buffer.h"

namespace {

std::string bytes(std::initializer_list<int> list)
{
    std::string out;
    for (int b : list)
        out += static_cast<char>(b);
    return out;
}

std::string item(int tag, const std::string& payload)
{
    return bytes({tag, static_cast<int>(payload.size())}) + payload;
}

void load(core::ProductUpdateInfo& info, const std::string& data)
{
    adt::TaggedBufferReader reader(data.data(), data.size());
    info.load(reader);
}

// A product update as the server sends it: version 6.2.345, a name in
// Windows-1251 bytes, a product descriptor with channel "beta" number 3,
// two file records and a note.
const std::string fullUpdate = item(1, bytes({6, 0, 0, 0})) + item(2, bytes({2, 0, 0, 0})) +
                               item(3, bytes({0x59, 0x01, 0, 0})) + item(4, bytes({9, 0, 0, 0})) +
                               item(5, bytes({0xCE, 0xE1, 'x'})) +
                               item(10, item(1, "vuro-client") + item(2, "linux") + item(3, "x64") +
                                            item(4, "beta") + item(5, bytes({3, 0, 0, 0}))) +
                               item(7, item(12, "orphan") + item(1, bytes({1, 0, 0, 0})) +
                                           item(2, bytes({2, 0, 0, 0})) + item(3, bytes({3, 0, 0, 0})) +
                                           item(11, bytes({11, 0, 0, 0})) + item(12, "a.zip") +
                                           item(20, "skip") + item(1, bytes({0x10, 0, 0, 0})) +
                                           item(12, "b.zip")) +
                               item(9, "note") + item(77, "unknown");

TEST(ProductUpdateInfo, LoadsEveryItem)
{
    core::ProductUpdateInfo info;
    load(info, fullUpdate);
    EXPECT_TRUE(info.loaded);
    EXPECT_TRUE(info.isLoaded());
    EXPECT_TRUE(info.hasUpdate);
    EXPECT_EQ(info.major, 6);
    EXPECT_EQ(info.minor, 2);
    EXPECT_EQ(info.build, 345);
    EXPECT_EQ(info.value4, 9);
    EXPECT_EQ(std::string(info.name.c_str()), bytes({0xCE, 0xE1, 'x'}));
    EXPECT_STREQ(info.product.name.c_str(), "vuro-client");
    EXPECT_STREQ(info.product.platform.c_str(), "linux");
    EXPECT_STREQ(info.product.architecture.c_str(), "x64");
    EXPECT_STREQ(info.channel.c_str(), "beta");
    EXPECT_EQ(info.channelNumber, 3);
    EXPECT_STREQ(info.text9.c_str(), "note");
    ASSERT_EQ(info.files.count(), 2u);
    EXPECT_EQ(info.files[0].value1, 1);
    EXPECT_EQ(info.files[0].value2, 2);
    EXPECT_EQ(info.files[0].value3, 3);
    EXPECT_EQ(info.files[0].value11, 11);
    EXPECT_STREQ(info.files[0].fileName.c_str(), "a.zip");
    EXPECT_EQ(info.files[1].value1, 16);
    EXPECT_EQ(info.files[1].value2, 0);
    EXPECT_STREQ(info.files[1].fileName.c_str(), "b.zip");
}

TEST(ProductUpdateInfo, EitherVersionOrFilesMeanAnUpdate)
{
    struct Case {
        const char* what;
        std::string data;
        bool hasUpdate;
    } cases[] = {
        {"nothing", "", false},
        {"minor only", item(2, bytes({1, 0, 0, 0})), false},
        {"major", item(1, bytes({0, 0, 0, 0})), true},
        {"empty file list", item(7, ""), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        core::ProductUpdateInfo info;
        load(info, c.data);
        EXPECT_TRUE(info.loaded);
        EXPECT_EQ(info.hasUpdate, c.hasUpdate);
    }
}

TEST(ProductUpdateInfo, Item6EndsTheReading)
{
    core::ProductUpdateInfo info;
    load(info, item(1, bytes({5, 0, 0, 0})) + item(6, "") + item(2, bytes({7, 0, 0, 0})) + item(9, "late"));
    EXPECT_EQ(info.major, 5);
    EXPECT_EQ(info.minor, 0);
    EXPECT_STREQ(info.text9.c_str(), "");
}

TEST(ProductUpdateInfo, ASecondLoadClearsAllButText9)
{
    core::ProductUpdateInfo info;
    load(info, fullUpdate);
    load(info, item(2, bytes({4, 0, 0, 0})));
    EXPECT_FALSE(info.hasUpdate);
    EXPECT_EQ(info.major, 0);
    EXPECT_EQ(info.minor, 4);
    EXPECT_EQ(info.build, 0);
    EXPECT_EQ(info.value4, 0);
    EXPECT_EQ(info.channelNumber, 0);
    EXPECT_STREQ(info.channel.c_str(), "");
    EXPECT_STREQ(info.name.c_str(), "");
    EXPECT_STREQ(info.product.name.c_str(), "");
    EXPECT_EQ(info.product.channelNumber, 0u);
    EXPECT_EQ(info.files.count(), 0u);
    EXPECT_STREQ(info.text9.c_str(), "note");
}

TEST(ProductUpdateInfo, ClearForgetsTheLoad)
{
    core::ProductUpdateInfo info;
    load(info, fullUpdate);
    info.clear();
    EXPECT_FALSE(info.loaded);
    EXPECT_FALSE(info.hasUpdate);
    EXPECT_EQ(info.files.count(), 0u);
    EXPECT_STREQ(info.text9.c_str(), "note");
}

TEST(ProductUpdateInfo, AWrongSizedNumberThrows)
{
    core::ProductUpdateInfo info;
    EXPECT_THROW(load(info, item(1, "5.4")), adt::TaggedReaderException);
    EXPECT_THROW(load(info, item(7, item(1, bytes({1, 0})))), adt::TaggedReaderException);
}

std::string stored(const core::ProductUpdateInfo& info)
{
    adt::MemoryTaggedWriter writer;
    info.storeForUpadate(writer);
    adt::MemoryBuffer out;
    writer.AssignTo(out);
    return std::string(reinterpret_cast<const char*>(out.Data()), out.Size());
}

TEST(ProductUpdateInfo, StoreForUpdateWritesNameAndVersion)
{
    core::ProductUpdateInfo info;
    load(info, fullUpdate);
    EXPECT_EQ(stored(info), bytes({5, 3, 0xCE, 0xE1, 'x', 1, 4, 6, 0, 0, 0, 2, 4, 2, 0, 0, 0, 3, 4, 0x59, 0x01, 0, 0}));

    core::ProductUpdateInfo nameless;
    nameless.major = -1;
    EXPECT_EQ(stored(nameless), bytes({1, 4, 0xFF, 0xFF, 0xFF, 0xFF, 2, 4, 0, 0, 0, 0, 3, 4, 0, 0, 0, 0}));
}

TEST(ParseID, ReadsTheFirstRunOfDigits)
{
    struct Case {
        const char* text;
        bool result;
        double id;
    } cases[] = {
        {"[1234]", true, 1234},
        {"1234", true, 1234},
        {"id: 56 and 78", true, 56},
        {"007", true, 7},
        {"12345678901234", true, 12345678901234.0},
        {"letters", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        double id = -1;
        adt::LongString text(c.text);
        EXPECT_EQ(core::parseID(text, id), c.result);
        EXPECT_EQ(id, c.id);
    }
}

TEST(UserUiSettings, StartsWithTheDefaults)
{
    core::UserUiSettings s;
    EXPECT_FALSE(s.flag95);
    EXPECT_FALSE(s.oldFormFlag);
    EXPECT_FALSE(s.flag90);
    EXPECT_FALSE(s.hasRestrictedNodeTypes);
    EXPECT_EQ(s.restrictedNodeTypes.count(), 0u);
    EXPECT_EQ(s.userInterface, 0);
    EXPECT_EQ(s.userId, 0);
    EXPECT_EQ(s.value42, 1.0);
    EXPECT_FALSE(s.editNamedConfigurations);
    EXPECT_FALSE(s.flag106);
    EXPECT_FALSE(s.editNavigator);
    EXPECT_FALSE(s.showRecordHistory);
    EXPECT_FALSE(s.flag104);
    EXPECT_EQ(s.rootNodeId, 0);
}

} // namespace
