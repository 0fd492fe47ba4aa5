#include "thinclient/core/core_node.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "adt/adt_string_buffer.h"

namespace {

using core::NodeInfo;

NodeInfo filledInfo()
{
    NodeInfo info;
    info.id = 42;
    info.type = 11;
    info.name = "main";
    info.parentId = 7;
    info.imageId = 9;
    info.textStyle = 0x020000FF;
    info.cTime = 45000.5;
    info.mTime = 45001.25;
    info.mAttrTime = 45002;
    info.aTime = 45003.75;
    info.modificationUserId = 1001;
    info.description = "desc";
    info.identifier = "ident";
    info.isSymLink = true;
    info.symLinkTarget = 3;
    info.path = "a/b";
    info.pathIds.pushBack(1);
    info.pathIds.pushBack(2);
    info.size = 100;
    info.actionId = 5;
    info.accessMask = 0xFFFFFFFF;
    core::AclEntry entry;
    for (int i = 0; i < 16; ++i)
        entry.raw[i] = uint8_t(i);
    info.aclEntrys.pushBack(entry);
    info.value27 = 27;
    info.flag56 = true;
    info.value57 = 57;
    info.isLocked = true;
    info.flag52 = true;
    return info;
}

void expectEmpty(const NodeInfo& info)
{
    EXPECT_EQ(info.id, 0);
    EXPECT_EQ(info.type, 0);
    EXPECT_STREQ(info.name.c_str(), "");
    EXPECT_EQ(info.parentId, 0);
    EXPECT_EQ(info.imageId, 0);
    EXPECT_EQ(info.textStyle, 0u);
    EXPECT_EQ(double(info.cTime), 0);
    EXPECT_EQ(double(info.mTime), 0);
    EXPECT_EQ(double(info.mAttrTime), 0);
    EXPECT_EQ(double(info.aTime), 0);
    EXPECT_EQ(info.modificationUserId, 0);
    EXPECT_STREQ(info.description.c_str(), "");
    EXPECT_STREQ(info.identifier.c_str(), "");
    EXPECT_FALSE(info.isSymLink);
    EXPECT_EQ(info.symLinkTarget, 0);
    EXPECT_STREQ(info.path.c_str(), "");
    EXPECT_EQ(info.pathIds.count(), 0u);
    EXPECT_EQ(info.size, 0);
    EXPECT_EQ(info.actionId, 0);
    EXPECT_EQ(info.accessMask, 0u);
    EXPECT_EQ(info.aclEntrys.count(), 0u);
    EXPECT_EQ(info.value27, 0);
    EXPECT_FALSE(info.flag56);
    EXPECT_EQ(info.value57, 0);
    EXPECT_FALSE(info.isLocked);
    EXPECT_FALSE(info.flag52);
}

TEST(NodeInfo, ConstructedAndClearedRecordsAreEmpty)
{
    expectEmpty(NodeInfo());
    NodeInfo info = filledInfo();
    info.clear();
    expectEmpty(info);
}

TEST(NodeInfo, AssignCopiesEveryFieldAndTheArraysDeeply)
{
    const NodeInfo source = filledInfo();
    NodeInfo copy;
    copy.assign(source);
    EXPECT_EQ(copy.id, 42);
    EXPECT_EQ(copy.type, 11);
    EXPECT_STREQ(copy.name.c_str(), "main");
    EXPECT_EQ(copy.parentId, 7);
    EXPECT_EQ(copy.imageId, 9);
    EXPECT_EQ(copy.textStyle, 0x020000FFu);
    EXPECT_EQ(double(copy.cTime), 45000.5);
    EXPECT_EQ(double(copy.mTime), 45001.25);
    EXPECT_EQ(double(copy.mAttrTime), 45002);
    EXPECT_EQ(double(copy.aTime), 45003.75);
    EXPECT_EQ(copy.modificationUserId, 1001);
    EXPECT_STREQ(copy.description.c_str(), "desc");
    EXPECT_STREQ(copy.identifier.c_str(), "ident");
    EXPECT_TRUE(copy.isSymLink);
    EXPECT_EQ(copy.symLinkTarget, 3);
    EXPECT_STREQ(copy.path.c_str(), "a/b");
    ASSERT_EQ(copy.pathIds.count(), 2u);
    EXPECT_EQ(copy.pathIds[0], 1);
    EXPECT_EQ(copy.pathIds[1], 2);
    EXPECT_EQ(copy.size, 100);
    EXPECT_EQ(copy.actionId, 5);
    EXPECT_EQ(copy.accessMask, 0xFFFFFFFFu);
    ASSERT_EQ(copy.aclEntrys.count(), 1u);
    EXPECT_EQ(std::memcmp(copy.aclEntrys[0].raw, source.aclEntrys[0].raw, 16), 0);
    EXPECT_EQ(copy.value27, 27);
    EXPECT_TRUE(copy.flag56);
    EXPECT_EQ(copy.value57, 57);
    EXPECT_TRUE(copy.isLocked);
    EXPECT_TRUE(copy.flag52);

    EXPECT_NE(copy.pathIds.data(), source.pathIds.data());
    EXPECT_NE(copy.aclEntrys.data(), source.aclEntrys.data());
    copy.pathIds[0] = 99;
    EXPECT_EQ(source.pathIds[0], 1);
}

TEST(NodeInfo, ToStringWritesTheIdInBracketsAndTheName)
{
    struct Row {
        double id;
        const char* name;
        const char* text;
    } rows[] = {
        {42, "Форма", "[42] Форма"},
        {0, "", "[0] "},
        {-3, "x", "[-3] x"},
        {1.5, "half", "[1.5] half"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        NodeInfo info;
        info.id = row.id;
        info.name = row.name;
        EXPECT_STREQ(info.toString().c_str(), row.text);
        adt::StringBuffer out;
        out.Append("node ");
        EXPECT_EQ(&info.toString(out), &out);
        EXPECT_EQ(std::string(out.c_str()), std::string("node ") + row.text);
    }
}

TEST(NodeDrawInfo, StartsWithoutAnImage)
{
    core::NodeDrawInfo info;
    EXPECT_EQ(info.id, 0);
    EXPECT_EQ(info.type, 0);
    EXPECT_EQ(info.imageId, -1);
    EXPECT_STREQ(info.name.c_str(), "");
    EXPECT_STREQ(info.userFullName.c_str(), "");
}

} // namespace
