#include "thinclient/core/mtd_node_types.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "adt/adt_string_view.h"

namespace {

using core::NodeTypeDescriptor;
using core::NodeTypeList;

std::string textOf(const char* s)
{
    return s ? s : "(null)";
}

TEST(NodeTypeList, TableHoldsTheFiftySixTypesInItsOwnOrder)
{
    const int ids[] = {11, 15, 24, 47, 45, 0,  54, 60, 56, 55, 42, 59, 18, 14, 20, 50, 12, 19, 49,
                       48, 10, 22, 53, 23, 51, 3,  4,  57, 26, 27, 52, 29, 31, 40, 21, 44, 2,  17,
                       41, 43, 58, 25, 1,  6,  7,  8,  9,  16, 30, 32, 33, 46, 13, 5,  28, 61};
    size_t count = 0;
    const NodeTypeDescriptor* rows = NodeTypeList::node_types(count);
    ASSERT_EQ(count, 56u);
    ASSERT_NE(rows, nullptr);
    for (size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].id, ids[i]);
        if (i < 52) {
            EXPECT_EQ(rows[i].order, int(i));
        }
        EXPECT_NE(rows[i].fileExt, nullptr);
        EXPECT_NE(rows[i].name, nullptr);
        EXPECT_NE(rows[i].caption, nullptr);
        EXPECT_NE(rows[i].captionGenitive, nullptr);
    }
    EXPECT_EQ(rows[52].order, 100);
    EXPECT_EQ(rows[53].order, 101);
    EXPECT_EQ(rows[54].order, 102);
    EXPECT_EQ(rows[55].order, 102);
}

TEST(NodeTypeList, FindByCode)
{
    struct Row {
        int code;
        // Empty: not found.
        std::string constName, fileExt, name, caption, genitive;
        int order, imageId;
    } rows[] = {
        {11, "NODE_FORM", "form", "form", "Форма", "формы", 0, 4},
        {0, "NODE_FOLDER", "folder", "folder", "Папка", "папки", 5, 2},
        {27, "NODE_SCHEME_LIBRARY", "schlib", "node_type_id_scheme_library", "Библиотека примитивов",
         "библиотеки примитивов", 29, 4100},
        {49, "NODE_QUERY", "query", "query", "Запрос", "запросы", 18, 49},
        {9, "NODE_GUI_STYLES", "guistyle_obsolete", "gui_styles", "Стили", "стилей", 46, 28},
        {13, "(null)", "unhappy", "unhappy_,node", "Счастливый узел", "счастливого узла", 100, 0},
        {5, "NODE_DELETED_NODE", "deleted", "deleted_node", "Удаленный узел", "удаленного узла", 101, 0},
        {28, "(null)", "schlgrp", "scheme_library_group", "Категория библиотек примитивов",
         "категории библиотек примитивов", 102, 4101},
        {61, "NODE_ASSEMBLIES", "assemblies", "assemblies", "Сборки", "сборок", 102, 3942},
        {46, "NODE_ALERTING", "alert", "alerting", "Оповещения", "оповещений", 51, 46},
        {34, "", "", "", "", "", 0, 0},
        {62, "", "", "", "", "", 0, 0},
        {-1, "", "", "", "", "", 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        const NodeTypeDescriptor* found = NodeTypeList::find(row.code);
        if (row.fileExt.empty()) {
            EXPECT_EQ(found, nullptr);
            continue;
        }
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->id, row.code);
        EXPECT_EQ(textOf(found->constName), row.constName);
        EXPECT_EQ(textOf(found->fileExt), row.fileExt);
        EXPECT_EQ(textOf(found->name), row.name);
        EXPECT_EQ(textOf(found->caption), row.caption);
        EXPECT_EQ(textOf(found->captionGenitive), row.genitive);
        EXPECT_EQ(found->order, row.order);
        EXPECT_EQ(found->imageId, row.imageId);
    }
}

TEST(NodeTypeList, FindByFileExtMatchesTheWholeExtensionExactly)
{
    struct Row {
        const char* ext;
        int code; // -100: not found
    } rows[] = {
        {"form", 11},      {"Form", -100},   {"FORM", -100},   {"for", -100},          {"forms", -100},
        {".form", -100},   {"", -100},       {"wform", 45},    {"guistyle_obsolete", 9}, {"assemblies", 61},
        {"unhappy", 13},   {"deleted", 5},   {"schlgrp", 28},  {"get", 23},            {"js", 14},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.ext);
        const NodeTypeDescriptor* byText = NodeTypeList::findByFileExt(row.ext);
        const NodeTypeDescriptor* byView = NodeTypeList::findByFileExt(adt::StringView(row.ext));
        EXPECT_EQ(byText, byView);
        if (row.code == -100) {
            EXPECT_EQ(byText, nullptr);
        } else {
            ASSERT_NE(byText, nullptr);
            EXPECT_EQ(byText->id, row.code);
        }
    }
    // A view ends where its length says, not at a terminator.
    const NodeTypeDescriptor* cut = NodeTypeList::findByFileExt(adt::StringView("formX", 4));
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->id, 11);
    EXPECT_EQ(NodeTypeList::findByFileExt(static_cast<const char*>(nullptr)), nullptr);
}

TEST(NodeTypeList, AvailableTypesAreAppendedInTableOrderWithoutTheInternalOnes)
{
    size_t count = 0;
    const NodeTypeDescriptor* rows = NodeTypeList::node_types(count);
    adt::Array<const NodeTypeDescriptor*, true> available;
    const NodeTypeDescriptor* earlier = &rows[3];
    available.pushBack(earlier);

    NodeTypeList::getAvailableNodeTypes(available);
    ASSERT_EQ(available.count(), 54u);
    EXPECT_EQ(available[0], earlier);

    std::vector<int> expected;
    for (size_t i = 0; i < count; ++i)
        if (rows[i].id != 5 && rows[i].id != 13 && rows[i].id != 28)
            expected.push_back(rows[i].id);
    std::vector<int> got;
    for (size_t i = 1; i < available.count(); ++i) {
        EXPECT_NE(available[i]->constName, nullptr);
        got.push_back(available[i]->id);
    }
    EXPECT_EQ(got, expected);
    EXPECT_EQ(got.size(), 53u);
    EXPECT_EQ(available[1], &rows[0]) << "pointers into the table itself";
}

} // namespace
