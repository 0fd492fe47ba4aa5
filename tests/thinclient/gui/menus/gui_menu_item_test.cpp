// Building flat menus from static lists: hidden items, separators between
// and across blocks, submenus, rebuilding after invalidate(); tidying a
// hand-made array.
#include "thinclient/gui/menus/gui_menu_item.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using gui::DynamicMenuItem;
using gui::DynamicMenuItems;
using gui::MenuItem;

MenuItem item(int id, const char* caption, uint8_t flags = 0)
{
    MenuItem m{};
    m.id = id;
    m.caption = caption;
    m.flags = flags;
    return m;
}

// A menu as "A|-|B" up to the first terminator: captions, "-" for a
// separator (with its id when not 0), "h:" before hidden items.
std::string shape(const MenuItem* m)
{
    std::string out;
    for (; !m->is_end(); ++m) {
        if (!out.empty())
            out += "|";
        if (!m->visible())
            out += "h:";
        if (m->isSeparator())
            out += m->id ? "-#" + std::to_string(m->id) : "-";
        else
            out += m->caption;
    }
    return out;
}

std::string shape(const adt::Array<MenuItem>& a)
{
    adt::Array<MenuItem> copy = a;
    copy.pushBack(MenuItem{});
    return shape(copy.data());
}

class DynamicMenuItemsTest : public ::testing::Test {
protected:
    MenuItem a = item(1, "A");
    MenuItem b = item(2, "B");
    MenuItem c = item(3, "C");
    MenuItem sep = MenuItem::separator();
    MenuItem sub1 = item(11, "S1");
    MenuItem sub2 = item(12, "S2");
};

TEST_F(DynamicMenuItemsTest, WithoutBlocksNothingIsBuilt)
{
    DynamicMenuItems items;
    EXPECT_EQ(items.items(), nullptr);
    items.add(nullptr);
    EXPECT_EQ(items.items(), nullptr);
}

TEST_F(DynamicMenuItemsTest, SeparatorsCollapseAndHiddenItemsVanish)
{
    MenuItem hidden = item(9, "H", gui::MENU_HIDDEN);
    struct Row {
        const char* name;
        std::vector<MenuItem*> list;
        const char* expected;
    } rows[] = {
        {"run of three", {&a, &sep, &sep, &sep, &b}, "A|-|B"},
        {"leading", {&sep, &a, &b}, "A|B"},
        {"trailing", {&a, &sep}, "A"},
        {"only separators and hidden", {&sep, &hidden, &sep}, ""},
        {"separator before hidden only", {&a, &sep, &hidden}, "A"},
        {"hidden between", {&a, &hidden, &sep, &b}, "A|-|B"},
    };
    for (const Row& r : rows) {
        std::vector<DynamicMenuItem> list;
        for (MenuItem* m : r.list)
            list.push_back({m, nullptr});
        list.push_back({nullptr, nullptr});
        DynamicMenuItems items(list.data());
        const MenuItem* built = items.items();
        ASSERT_NE(built, nullptr) << r.name;
        EXPECT_EQ(shape(built), r.expected) << r.name;
    }
}

TEST_F(DynamicMenuItemsTest, BuiltSeparatorHasIdZeroAndSharedOneMinusOne)
{
    const DynamicMenuItem list[] = {{&a, nullptr}, {&sep, nullptr}, {&b, nullptr}, {nullptr, nullptr}};
    DynamicMenuItems items(list);
    const MenuItem* built = items.items();
    EXPECT_EQ(built[1].id, 0);
    EXPECT_STREQ(built[1].caption, "");
    EXPECT_EQ(built[1].flags, gui::MENU_SEPARATOR);
    EXPECT_EQ(MenuItem::separator().id, -1);
    EXPECT_EQ(MenuItem::null().caption, nullptr);
}

TEST_F(DynamicMenuItemsTest, SecondBlockKeepsItsLeadingSeparatorAfterATerminator)
{
    const DynamicMenuItem one[] = {{&a, nullptr}, {&sep, nullptr}, {nullptr, nullptr}};
    const DynamicMenuItem two[] = {{&sep, nullptr}, {&b, nullptr}, {nullptr, nullptr}};
    DynamicMenuItems items(one);
    items.add(two);
    const MenuItem* built = items.items();
    EXPECT_EQ(shape(built), "A");
    EXPECT_TRUE(built[1].is_end());
    EXPECT_EQ(shape(built + 2), "-|B");
    EXPECT_TRUE(built[4].is_end());
}

TEST_F(DynamicMenuItemsTest, SubListReplacesTheRecordsSubmenuAndLivesUntilInvalidate)
{
    MenuItem own = item(5, "own");
    MenuItem withOwn = item(4, "D");
    withOwn.submenu = &own;
    MenuItem hiddenSub = item(13, "S3", gui::MENU_HIDDEN);
    const DynamicMenuItem subList[] = {{&sep, nullptr}, {&sub1, nullptr}, {&sep, nullptr},
                                       {&sub2, nullptr}, {nullptr, nullptr}};
    const DynamicMenuItem emptyList[] = {{&hiddenSub, nullptr}, {nullptr, nullptr}};
    const DynamicMenuItem list[] = {{&a, subList}, {&withOwn, nullptr}, {&b, emptyList}, {nullptr, nullptr}};
    DynamicMenuItems items(list);
    MenuItem* built = items.items();
    ASSERT_NE(built[0].submenu, nullptr);
    EXPECT_EQ(shape(built[0].submenu), "S1|-|S2");
    EXPECT_EQ(built[1].submenu, &own);
    ASSERT_NE(built[2].submenu, nullptr);
    EXPECT_TRUE(built[2].submenu->is_end());
}

TEST_F(DynamicMenuItemsTest, FlagChangesShowOnlyAfterInvalidate)
{
    const DynamicMenuItem list[] = {{&a, nullptr}, {&sep, nullptr}, {&b, nullptr}, {nullptr, nullptr}};
    DynamicMenuItems items(list);
    EXPECT_EQ(shape(items.items()), "A|-|B");
    b.visible(false);
    EXPECT_EQ(shape(items.items()), "A|-|B");
    items.invalidate();
    EXPECT_EQ(shape(items.items()), "A");
    items.clear();
    EXPECT_EQ(items.items(), nullptr);
}

TEST_F(DynamicMenuItemsTest, AssignCopiesTheBlocksOfAnother)
{
    const DynamicMenuItem one[] = {{&a, nullptr}, {nullptr, nullptr}};
    const DynamicMenuItem two[] = {{&b, nullptr}, {nullptr, nullptr}};
    DynamicMenuItems src(one);
    src.add(two);
    DynamicMenuItems dst(two);
    dst.items();
    dst.assign(src);
    const MenuItem* built = dst.items();
    EXPECT_EQ(shape(built), "A");
    EXPECT_EQ(shape(built + 2), "B");
}

TEST(RemoveExcessiveSeparators, Table)
{
    const MenuItem a = item(1, "A"), b = item(2, "B"), hc = item(3, "C", gui::MENU_HIDDEN);
    const MenuItem s = MenuItem::separator();
    struct Row {
        std::vector<MenuItem> in;
        const char* expected;
    } rows[] = {
        {{s, a, s, s, b, s, hc}, "A|-#-1|B|h:C"},
        {{a, s}, "A|-#-1"},
        {{a, s, hc}, "A|h:C"},
        {{hc, s, a}, "h:C|A"},
        {{}, ""},
    };
    for (const Row& r : rows) {
        adt::Array<MenuItem> arr;
        for (const MenuItem& m : r.in)
            arr.pushBack(m);
        gui::removeExcessiveSeparators(arr);
        EXPECT_EQ(shape(arr), r.expected);
    }
}

TEST(MenuItemFlags, AccessorsAndSelectable)
{
    MenuItem m = item(1, "A");
    EXPECT_TRUE(m.selectable());
    m.enabled(false);
    EXPECT_FALSE(m.selectable());
    EXPECT_EQ(m.flags, gui::MENU_DISABLED);
    m.enabled(true);
    m.checked(true);
    EXPECT_TRUE(m.checked());
    EXPECT_TRUE(m.selectable());
    m.visible(false);
    EXPECT_EQ(m.flags, gui::MENU_CHECKED | gui::MENU_HIDDEN);
    EXPECT_FALSE(m.selectable());
    EXPECT_FALSE(MenuItem::separator().selectable());
}

} // namespace
