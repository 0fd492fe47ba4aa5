// The menu bar driven by built key and mouse events: a click opens a title's
// menu, hover and the arrow keys walk from menu to menu with wrap-around,
// submenus keep the arrow keys, and a press on the bar closes the menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus_test_support.h"
#include "support/assert_text.h"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/menus/gui_toolbar.h"

namespace menus_test {
namespace {

using gui::MenuItem;

std::vector<std::string>* journal = nullptr;

void before(Fl_Widget*)
{
    journal->push_back("before");
}

void after(Fl_Widget*, void* chosen)
{
    journal->push_back("after " + std::to_string(static_cast<MenuItem*>(chosen)->id));
}

void ownHandler(core::Signal& s)
{
    journal->push_back("own " + std::to_string(static_cast<MenuItem*>(s.data)->id));
}

class MenuToolbarTest : public MenusTest {
protected:
    void SetUp() override
    {
        MenusTest::SetUp();
        journal = &lines;
        bar = new gui::MenuToolbar;
        bar->resize(0, 0, 600, bar->h());
        root->add(bar);
        sub[0] = item(21, "Sub one");
        sub[1] = item(22, "Sub two");
        subList[0] = {&sub[0], nullptr};
        subList[1] = {&sub[1], nullptr};
        subList[2] = {nullptr, nullptr};
        fileItems[0] = item(11, "Открыть");
        fileItems[1] = item(12, "Ещё");
        fileItems[2] = item(13, "Свой");
        fileItems[2].callback = &ownHandler;
        fileList[0] = {&fileItems[0], nullptr};
        fileList[1] = {&fileItems[1], subList};
        fileList[2] = {&fileItems[2], nullptr};
        fileList[3] = {nullptr, nullptr};
        editItems[0] = item(31, "Копировать");
        editList[0] = {&editItems[0], nullptr};
        editList[1] = {nullptr, nullptr};
        viewItems[0] = item(41, "Масштаб");
        viewList[0] = {&viewItems[0], nullptr};
        viewList[1] = {nullptr, nullptr};
    }
    void TearDown() override
    {
        journal = nullptr;
        MenusTest::TearDown();
    }
    void build()
    {
        file = bar->addButton("Файл", fileList, owner);
        edit = bar->addButton("Правка", editList, owner);
        view = bar->addButton("Вид", viewList, owner);
        for (gui::MenuToolbarButton* b : {file, edit, view}) {
            b->attachBeforePopup(&before);
            b->attachAfterPopup(&after);
        }
        bar->relayout();
        settle();
    }
    void click(Fl_Widget& w)
    {
        mouse(FL_PUSH, w.x() + w.w() / 2, w.y() + w.h() / 2);
        mouse(FL_RELEASE, w.x() + w.w() / 2, w.y() + w.h() / 2);
    }
    // The title whose menu is open, by its label; "" when none.
    std::string open() const
    {
        std::string names;
        for (int i = 0; i < bar->children(); ++i)
            if (auto* b = dynamic_cast<gui::MenuToolbarButton*>(bar->child(i)); b && b->activePopup())
                names += b->label();
        return names;
    }

    gui::MenuToolbar* bar = nullptr;
    gui::MenuToolbarButton* file = nullptr;
    gui::MenuToolbarButton* edit = nullptr;
    gui::MenuToolbarButton* view = nullptr;
    std::vector<std::string> lines;
    MenuItem sub[2];
    gui::DynamicMenuItem subList[3];
    MenuItem fileItems[3];
    gui::DynamicMenuItem fileList[4];
    MenuItem editItems[1];
    gui::DynamicMenuItem editList[2];
    MenuItem viewItems[1];
    gui::DynamicMenuItem viewList[2];
};

TEST_F(MenuToolbarTest, FirstButtonGivesTheBarItsHeight)
{
    EXPECT_EQ(bar->h(), 0);
    EXPECT_EQ(bar->margin, 2);
    EXPECT_EQ(bar->inset_x, 2);
    EXPECT_EQ(bar->inset_y, 1);
    bar->addButton("Файл", fileList, owner);
    fl_font(bar->labelfont(), bar->labelsize());
    const int height = fl_height() + 6;
    EXPECT_EQ(bar->h(), height);
    gui::MenuToolbarButton* second = bar->addButton("Правка", editList, owner);
    EXPECT_EQ(bar->h(), height);
    EXPECT_EQ(second->layoutLeft, 2);
    EXPECT_EQ(second->box(), FL_NO_BOX);
    EXPECT_STREQ(second->label(), "Правка");
    EXPECT_EQ(bar->calc_w(), bar->client_dw() + bar->child(0)->w() + second->w());

    EXPECT_EQ(vuro_test::assertText([&] { bar->addButton(nullptr, fileList, owner); }), "ASSERT: name");
    EXPECT_EQ(vuro_test::assertText([&] { bar->addButton("X", nullptr, owner); }), "ASSERT: dynamicMenuItem");
}

TEST_F(MenuToolbarTest, ClickOpensAndChoosingReportsTheItem)
{
    build();
    click(*file);
    EXPECT_EQ(open(), "Файл");
    EXPECT_EQ(lines, (std::vector<std::string>{"before"}));
    settle();
    EXPECT_GE(file->menu.window()->y(), file->y() + file->h()) << "below the title";
    EXPECT_EQ(file->menu.window()->_border, 0);
    key(FL_Down);
    key(FL_Enter);
    EXPECT_EQ(open(), "");
    EXPECT_EQ(lines, (std::vector<std::string>{"before", "after 11"}));

    // An item with its own handler runs that instead.
    click(*file);
    key(FL_Down);
    key(FL_Down);
    key(FL_Down);
    key(FL_Enter);
    EXPECT_EQ(lines.back(), "own 13");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string("after 13")), 0);
}

TEST_F(MenuToolbarTest, ArrowKeysWrapAround)
{
    build();
    struct Row {
        int key;
        const char* from;
        const char* to;
    } rows[] = {
        {FL_Right, "Файл", "Правка"},
        {FL_Right, "Правка", "Вид"},
        {FL_Right, "Вид", "Файл"},
        {FL_Left, "Файл", "Вид"},
        {FL_Left, "Вид", "Правка"},
    };
    click(*file);
    for (const Row& r : rows) {
        ASSERT_EQ(open(), r.from);
        if (r.key == FL_Right)
            key(FL_Down);
        key(r.key);
        EXPECT_EQ(open(), r.to) << r.from;
    }
}

TEST_F(MenuToolbarTest, SubmenusKeepTheArrowKeys)
{
    build();
    click(*file);
    key(FL_Down);
    key(FL_Down);
    key(FL_Right);
    gui::MenuWindow* root = file->menu.window();
    ASSERT_NE(root->next(), nullptr) << "Right on an item with a submenu opens it";
    EXPECT_NE(dynamic_cast<gui::MenuToolbarWindow*>(root->next()), nullptr);
    key(FL_Left);
    EXPECT_EQ(root->next(), nullptr) << "Left in a submenu only closes it";
    EXPECT_EQ(open(), "Файл");
    key(FL_Right);
    ASSERT_NE(root->next(), nullptr);
    key(FL_Right);
    EXPECT_EQ(open(), "Правка") << "Right on a submenu item without submenu goes to the next menu";
}

TEST_F(MenuToolbarTest, HoverSwitchesOnlyWhileAMenuIsOpen)
{
    build();
    mouse(FL_MOVE, edit->x() + 3, edit->y() + 3);
    mouse(FL_MOVE, view->x() + 3, view->y() + 3);
    EXPECT_EQ(open(), "");
    click(*file);
    mouse(FL_MOVE, edit->x() + 3, edit->y() + 3);
    EXPECT_EQ(open(), "Правка");
    mouse(FL_MOVE, view->x() + 3, view->y() + 3);
    EXPECT_EQ(open(), "Вид");
}

TEST_F(MenuToolbarTest, PressOnTheBarClosesTheMenu)
{
    build();
    click(*file);
    click(*file);
    EXPECT_EQ(open(), "") << "pressing the open title closes it and does not reopen it";
    click(*file);
    ASSERT_EQ(open(), "Файл");
    mouse(FL_PUSH, bar->x() + bar->w() - 5, bar->y() + 3);
    mouse(FL_RELEASE, bar->x() + bar->w() - 5, bar->y() + 3);
    EXPECT_EQ(open(), "");
    click(*edit);
    ASSERT_EQ(open(), "Правка");
    click(*view);
    EXPECT_EQ(open(), "") << "a press on another title only closes the menu";
}

TEST_F(MenuToolbarTest, PlainWidgetStopsKeySwitching)
{
    file = bar->addButton("Файл", fileList, owner);
    auto* spacer = new gui::Button("", 0);
    spacer->widgetAlign(gui::waLeft);
    bar->add(spacer);
    edit = bar->addButton("Правка", editList, owner);
    bar->relayout();
    settle();
    click(*file);
    key(FL_Down);
    key(FL_Right);
    EXPECT_EQ(open(), "Файл");
    key(FL_Left);
    EXPECT_EQ(open(), "Правка") << "going left from the first wraps to the last";
}

} // namespace
} // namespace menus_test
