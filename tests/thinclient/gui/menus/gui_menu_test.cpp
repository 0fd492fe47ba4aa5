// Menu windows driven by built events: measuring, keyboard navigation into
// and out of submenus, numbering and typing, scrolling long lists by keys
// and buttons, hover opening, choosing by mouse.
#include "thinclient/gui/menus/gui_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus_test_support.h"
#include "support/assert_text.h"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/menus/gui_popup_menu.h"

namespace menus_test {
namespace {

using gui::MenuItem;

class MenuTest : public MenusTest {
protected:
    void SetUp() override
    {
        MenusTest::SetUp();
        popup = std::make_unique<gui::PopupMenu>();
        popup->_afterPopupSignal.attach(owner, &Owner::chosen);
        popup->_cancelSignal.attach(owner, &Owner::cancelled);
    }
    void TearDown() override
    {
        popup.reset();
        MenusTest::TearDown();
    }
    gui::MenuWindow& open(MenuItem* items, int x = 100, int y = 100)
    {
        popup->popupAt(x, y, items);
        settle();
        return *popup->window();
    }
    void clickRow(gui::MenuWindow& w, int index)
    {
        int x, y, cw, h;
        w.group().itemRect(index, x, y, cw, h);
        mouse(FL_PUSH, x + 5, y + h / 2);
        mouse(FL_RELEASE, x + 5, y + h / 2);
    }

    std::unique_ptr<gui::PopupMenu> popup;
};

TEST_F(MenuTest, ChainOpensSubmenuByKeysAndChoosesFromIt)
{
    MenuItem sub[] = {item(11, "S1"), item(12, "S2"), MenuItem{}};
    MenuItem items[] = {item(1, "A"), item(2, "B", 0, sub), item(3, "C"), MenuItem{}};
    gui::MenuWindow& w = open(items);
    EXPECT_EQ(w.level(), 0);
    EXPECT_EQ(Fl::focus(), &w.group());

    key(FL_Down);
    EXPECT_EQ(w.group().getCurrentItem(), 0);
    EXPECT_EQ(w.next(), nullptr);
    key(FL_Down);
    ASSERT_NE(w.next(), nullptr) << "moving onto a record with a submenu opens it";
    gui::MenuWindow& s = *w.next();
    EXPECT_EQ(s.level(), 1);
    EXPECT_EQ(s.parentItem(), &items[1]);
    EXPECT_EQ(s.root(), &w);
    EXPECT_EQ(Fl::focus(), &w.group()) << "a submenu does not take the focus when it opens";

    key(FL_Right);
    EXPECT_EQ(Fl::focus(), &s.group());
    EXPECT_EQ(s.group().getCurrentItem(), 0);
    key(FL_Left);
    EXPECT_EQ(w.next(), nullptr);
    EXPECT_EQ(Fl::focus(), &w.group());

    key(FL_Right);
    ASSERT_NE(w.next(), nullptr);
    key(FL_Down);
    key(FL_Enter);
    EXPECT_EQ(owner->log, (std::vector<int>{12}));
    EXPECT_EQ(popup->result(), &sub[1]);
    EXPECT_FALSE(w.visible());
    EXPECT_EQ(gui::modal_window(), nullptr);
    EXPECT_EQ(Fl::focus(), owner) << "the owner gets the focus back";
}

TEST_F(MenuTest, RightOnAPlainRecordOpensNothingAndUpSkipsUnreachableRows)
{
    MenuItem items[] = {item(1, "A"), item(2, "off", gui::MENU_DISABLED), MenuItem::separator(),
                        item(3, "hid", gui::MENU_HIDDEN), item(4, "D"), MenuItem{}};
    gui::MenuWindow& w = open(items);
    key(FL_Down);
    key(FL_Down);
    EXPECT_EQ(w.group().getCurrentItem(), 4);
    key(FL_Right);
    EXPECT_EQ(w.next(), nullptr);
    EXPECT_EQ(Fl::focus(), &w.group());
    key(FL_Up);
    EXPECT_EQ(w.group().getCurrentItem(), 0);
    key(FL_Up);
    EXPECT_EQ(w.group().getCurrentItem(), 0);
    key(FL_Down, "", FL_SHIFT);
    EXPECT_EQ(w.group().getCurrentItem(), 0) << "arrows with a modifier do nothing";
}

TEST_F(MenuTest, MeasuresColumnsAndFitsRows)
{
    MenuItem sub[] = {item(11, "S"), MenuItem{}};
    MenuItem plain[] = {item(1, "Open"), item(2, "Copy"), MenuItem{}};
    plain[1].shortcut = FL_CTRL + 'c';
    gui::MenuWindow& w = open(plain);
    gui::MenuGroup& g = w.group();
    // 6 pixels a byte at the measuring fonts: "Open" + the caption margin.
    EXPECT_EQ(g.getTitleW(), 4 * 6 + 4);
    EXPECT_EQ(g.imageW(), 24) << "without checkImageOffset the image column stays";
    EXPECT_EQ(g.arrowW(), 0);
    EXPECT_GT(g.getStateW(), 0);
    EXPECT_EQ(g.visibleCount(), g.getItemCount());
    EXPECT_FALSE(w.scrollUpButton().visible());

    MenuItem withSub[] = {item(1, "Open", 0, sub), MenuItem{}};
    popup->checkImageOffset(true);
    gui::MenuWindow& w2 = open(withSub);
    EXPECT_EQ(w2.group().imageW(), 0);
    EXPECT_EQ(w2.group().arrowW(), 12);
    EXPECT_EQ(w2.group().getTitleW(), 4 * 6 + 4 + 16);
}

TEST_F(MenuTest, WideCaptionIsLimitedToTwoThirdsOfTheViewport)
{
    viewport(300, 600);
    std::string wide(100, 'w');
    MenuItem items[] = {item(1, wide.c_str()), MenuItem{}};
    gui::MenuWindow& w = open(items);
    EXPECT_EQ(w.group().getTitleW(), 200);
}

TEST_F(MenuTest, LongListShowsScrollButtonsAndDownKeepsCurrentRowLast)
{
    viewport(800, 500);
    std::vector<MenuItem> items;
    std::vector<std::string> names;
    for (int i = 0; i < 30; ++i)
        names.push_back("row" + std::to_string(i));
    for (int i = 0; i < 30; ++i)
        items.push_back(item(i, names[size_t(i)].c_str()));
    items.push_back(MenuItem{});
    gui::MenuWindow& w = open(items.data(), 10, 10);
    gui::MenuGroup& g = w.group();
    ASSERT_EQ(g.getItemH(), 23);
    // Running row totals stay below 500 - 52 - the window's vertical inset.
    const int limit = 500 - 52 - w.client_dh();
    EXPECT_EQ(g.visibleCount(), (limit - 1) / 23);
    EXPECT_TRUE(w.scrollUpButton().visible());
    EXPECT_FALSE(w.scrollUpButton().active());
    EXPECT_TRUE(w.scrollDownButton().active());

    const int visible = g.visibleCount();
    for (int i = 0; i < 29; ++i) {
        key(FL_Down);
        EXPECT_EQ(g.getCurrentItem(), i);
        EXPECT_EQ(g.topItem(), std::max(0, i - visible + 1)) << "current row is the last row shown";
    }
    EXPECT_EQ(g.getCurrentItem(), 28);
    key(FL_Down);
    EXPECT_EQ(g.getCurrentItem(), 29);
    EXPECT_EQ(g.topItem(), 30 - visible);
    EXPECT_TRUE(w.scrollUpButton().active());
    EXPECT_FALSE(w.scrollDownButton().active());

    w.scrollUp();
    EXPECT_EQ(g.topItem(), 29 - visible);
    EXPECT_TRUE(w.scrollDownButton().active());
}

TEST_F(MenuTest, ScrollButtonRepeatsWhileHeld)
{
    viewport(800, 500);
    std::vector<MenuItem> items(41, item(0, "row"));
    items[40] = MenuItem{};
    gui::MenuWindow& w = open(items.data(), 10, 10);
    gui::MenuScrollButton& down = w.scrollDownButton();
    mouse(FL_PUSH, down.x() + 2, down.y() + 2);
    advance(60);
    advance(60);
    advance(60);
    const int top = w.group().topItem();
    EXPECT_GE(top, 2);
    mouse(FL_RELEASE, down.x() + 2, down.y() + 2);
    advance(200);
    EXPECT_EQ(w.group().topItem(), top) << "released: no more steps";
}

TEST_F(MenuTest, RightButtonDragScrollsByTheShareOfTheHeightAndChoosesNothing)
{
    viewport(800, 500);
    std::vector<MenuItem> items(41, item(7, "row"));
    items[40] = MenuItem{};
    gui::MenuWindow& w = open(items.data(), 10, 10);
    gui::MenuGroup& g = w.group();
    const int x = g.x() + 10;
    const int y0 = g.y() + g.h() - 20;
    mouse(FL_PUSH, x, y0, FL_RIGHT_MOUSE);
    EXPECT_EQ(g.topItem(), 0);
    mouse(FL_DRAG, x, y0 - 100, FL_RIGHT_MOUSE);
    EXPECT_EQ(g.topItem(), 100 * g.visibleCount() / g.h());
    mouse(FL_DRAG, x, y0 - 10000, FL_RIGHT_MOUSE);
    EXPECT_EQ(g.topItem(), 40 - g.visibleCount()) << "clamped at the last page";
    mouse(FL_RELEASE, x, y0 - 10000, FL_RIGHT_MOUSE);
    EXPECT_TRUE(owner->log.empty()) << "the release that ends a drag chooses nothing";
    EXPECT_EQ(gui::modal_window(), &w);
}

TEST_F(MenuTest, RightWithoutACurrentRowDoesNothingInAPlainMenu)
{
    MenuItem sub[] = {item(11, "S1"), MenuItem{}};
    MenuItem items[] = {item(1, "A", 0, sub), MenuItem{}};
    gui::MenuWindow& w = open(items);
    EXPECT_EQ(key(FL_Right), 1);
    EXPECT_EQ(w.next(), nullptr);
    EXPECT_EQ(Fl::focus(), &w.group());
    EXPECT_EQ(gui::modal_window(), &w);
}

TEST_F(MenuTest, NumberingLabelsAndTyping)
{
    MenuItem m = item(1, "X");
    adt::LongString label;
    struct Row {
        core::PopupNumerationType type;
        int n;
        const char* expected;
    } rows[] = {
        {core::NumerationDigitsLetters, 1, "1. X"},  {core::NumerationDigitsLetters, 9, "9. X"},
        {core::NumerationDigitsLetters, 10, "А. X"}, {core::NumerationDigitsLetters, 37, "Я. X"}, {core::NumerationDigitsLetters, 38, "а. X"},
        {core::NumerationDigitsLetters, 65, "я. X"}, {core::NumerationDigitsLetters, 66, "X"},
        {core::NumerationDecimal, 66, "66. X"},      {core::NumerationNone, 3, "X"},
    };
    for (const Row& r : rows) {
        gui::MenuGroup::rowLabel(label, m, r.type, r.n);
        EXPECT_STREQ(label.c_str(), r.expected) << r.n;
    }

    MenuItem items[] = {item(1, "one"), item(2, "two", gui::MENU_DISABLED), MenuItem::separator(),
                        item(3, "three"), MenuItem{}};
    popup->numerationType(core::NumerationDigitsLetters);
    open(items);
    EXPECT_EQ(key('2', "2"), 1) << "typed text is consumed even when nothing matches";
    EXPECT_TRUE(owner->log.empty()) << "a disabled row keeps its number but is not chosen";
    key('3', "3");
    EXPECT_EQ(owner->log, (std::vector<int>{3}));
}

TEST_F(MenuTest, TypingWithoutNumberingChoosesNothing)
{
    MenuItem items[] = {item(1, "one"), MenuItem{}};
    open(items);
    EXPECT_EQ(key('1', "1"), 1);
    EXPECT_TRUE(owner->log.empty());
}

TEST_F(MenuTest, HoverOpensASubmenuAfterADelayAndClosesItOnAPlainRow)
{
    MenuItem sub[] = {item(11, "S1"), MenuItem{}};
    MenuItem items[] = {item(1, "A", 0, sub), item(2, "B"), MenuItem{}};
    gui::MenuWindow& w = open(items);
    int x, y, cw, h;
    w.group().itemRect(0, x, y, cw, h);
    // The first move enters the group; the next one tracks the row.
    mouse(FL_MOVE, x + 5, y + 3);
    mouse(FL_MOVE, x + 6, y + 3);
    EXPECT_EQ(w.next(), nullptr);
    advance(100);
    EXPECT_EQ(w.next(), nullptr) << "not before 0.2 s";
    advance(150);
    ASSERT_NE(w.next(), nullptr);
    w.group().itemRect(1, x, y, cw, h);
    mouse(FL_MOVE, x + 5, y + 3);
    advance(250);
    EXPECT_EQ(w.next(), nullptr);
}

TEST_F(MenuTest, MouseChoosesInASubmenuWindow)
{
    MenuItem sub[] = {item(11, "S1"), item(12, "S2"), MenuItem{}};
    MenuItem items[] = {item(1, "A", 0, sub), item(2, "B"), MenuItem{}};
    gui::MenuWindow& w = open(items);
    clickRow(w, 0);
    ASSERT_NE(w.next(), nullptr);
    settle();
    gui::MenuWindow& s = *w.next();
    int x, y, cw, h;
    w.group().itemRect(0, x, y, cw, h);
    EXPECT_GT(s.x(), x + cw - 20) << "the submenu opens beside its row";
    clickRow(s, 1);
    EXPECT_EQ(owner->log, (std::vector<int>{12}));
}

TEST_F(MenuTest, ShortcutsSearchTheWholeTree)
{
    MenuItem sub[] = {item(11, "S1"), MenuItem{}};
    sub[0].shortcut = FL_CTRL + 'k';
    MenuItem items[] = {item(1, "A", 0, sub), MenuItem{}};
    gui::MenuWindow& w = open(items);
    Fl::e_keysym = 'k';
    Fl::e_state = FL_CTRL;
    Fl::e_text = const_cast<char*>("k");
    Fl::e_length = 1;
    EXPECT_EQ(w.handle(FL_SHORTCUT), 1);
    EXPECT_EQ(owner->log, (std::vector<int>{11}));
}

TEST_F(MenuTest, ItemRectOutsideTheRowsShownFails)
{
    viewport(800, 500);
    std::vector<MenuItem> items(41, item(0, "row"));
    items[40] = MenuItem{};
    gui::MenuWindow& w = open(items.data(), 10, 10);
    int x, y, cw, h;
    EXPECT_EQ(vuro_test::assertText([&] { w.group().itemRect(39, x, y, cw, h); }),
              "ASSERT: _topItem <= index && index < (_topItem + _visibleCount)");
}

} // namespace
} // namespace menus_test
