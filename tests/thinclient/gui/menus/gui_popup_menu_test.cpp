// Popup menus: synchronous and asynchronous showing, the choice reaching the
// owner or the item's own handler, cancel and focus, the docking menu.
#include "thinclient/gui/menus/gui_popup_menu.h"

#include <gtest/gtest.h>

#include <vector>

#include "menus_test_support.h"
#include "support/assert_text.h"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/widgets/gui_bar_button.h"
#include "thinclient/gui/widgets/gui_image.h"

namespace menus_test {
namespace {

using gui::MenuItem;

class PopupMenuTest : public MenusTest {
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
    std::unique_ptr<gui::PopupMenu> popup;
};

// Counts before-popup calls and, when asked, shows the menu from there.
struct Preparer : core::CallbackReceiver {
    gui::PopupMenu* popup = nullptr;
    MenuItem* items = nullptr;
    int calls = 0;
    static void prepare(core::Signal& s)
    {
        auto* self = static_cast<Preparer*>(s.receiver);
        ++self->calls;
        if (self->items)
            self->popup->items(self->items);
    }
};

TEST_F(PopupMenuTest, EmptyItemsShowNothingAfterTheBeforeSignal)
{
    Preparer p;
    popup->_beforePopupSignal.attach(&p, &Preparer::prepare);
    MenuItem empty[] = {MenuItem{}};
    popup->popupAt(1, 1, empty);
    EXPECT_EQ(p.calls, 1);
    EXPECT_EQ(popup->window(), nullptr);
    EXPECT_EQ(gui::modal_window(), nullptr);
}

TEST_F(PopupMenuTest, AsyncShowsOnlyOnDoAfterAsyncAtTheLastAnchor)
{
    MenuItem items[] = {item(1, "A"), MenuItem{}};
    Preparer p;
    p.popup = popup.get();
    p.items = items;
    popup->_beforePopupSignal.attach(&p, &Preparer::prepare);
    popup->popupAsync(50, 60);
    popup->popupAsync(200, 150);
    EXPECT_EQ(p.calls, 2);
    EXPECT_EQ(popup->window(), nullptr);
    popup->doAfterAsync();
    ASSERT_NE(popup->window(), nullptr);
    settle();
    EXPECT_EQ(gui::modal_window(), popup->window());
    const core::Rect& a = popup->window()->popupRect();
    EXPECT_EQ(a.left, 200);
    EXPECT_EQ(a.top, 150);
}

TEST_F(PopupMenuTest, OnlyPopupAtPassesCheckImageOffset)
{
    MenuItem items[] = {item(1, "A"), MenuItem{}};
    popup->checkImageOffset(true);
    popup->popupAt(10, 10, items);
    settle();
    EXPECT_EQ(popup->window()->group().imageW(), 0);
    popup->popupAsync(10, 10);
    popup->doAfterAsync();
    settle();
    EXPECT_EQ(popup->window()->group().imageW(), 24);
}

TEST_F(PopupMenuTest, PopupAnchorsTheMenuAtTheMousePoint)
{
    MenuItem items[] = {item(1, "A"), MenuItem{}};
    Fl::e_x = 300;
    Fl::e_y = 200;
    popup->popup(items);
    settle();
    gui::MenuWindow* w = popup->window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->x(), 300 - w->_border + 1);
    EXPECT_EQ(w->y(), 200 - w->_border + 1);
}

TEST_F(PopupMenuTest, EscapeCancelsAndGivesTheFocusBack)
{
    MenuItem items[] = {item(1, "A"), MenuItem{}};
    popup->popupAt(10, 10, items);
    settle();
    key(FL_Escape);
    EXPECT_EQ(owner->log, (std::vector<int>{-1000}));
    EXPECT_EQ(Fl::focus(), owner);
    EXPECT_EQ(gui::modal_window(), nullptr);
}

TEST_F(PopupMenuTest, ChoosingDoesNotCancelAndItemHandlersBypassTheOwner)
{
    core::CallbackReceiver other;
    MenuItem items[] = {item(1, "plain"), item(2, "own handler"), MenuItem{}};
    items[1].callback = &Owner::own;
    popup->selectFirstItem(true);
    popup->popupAt(10, 10, items);
    settle();
    EXPECT_EQ(popup->window()->group().getCurrentItem(), 0);
    key(FL_Down);
    key(FL_Enter);
    EXPECT_EQ(owner->log, (std::vector<int>{1002})) << "handled through the owner's receiver, not its handler";
}

// An item handler that puts the focus on a widget of its own.
struct Focuser : core::CallbackReceiver {
    Fl_Widget* target = nullptr;
    static void focus(core::Signal& s) { static_cast<Focuser*>(s.receiver)->target->take_focus(); }
};

TEST_F(PopupMenuTest, CustomFocusItemKeepsTheFocusWhereItsHandlerPutIt)
{
    auto* other = new Owner;
    root->add(other);
    Focuser f;
    f.target = other;
    for (uint8_t flags : {uint8_t(gui::MENU_CUSTOM_FOCUS), uint8_t(0)}) {
        MenuItem items[] = {item(1, "A", flags), MenuItem{}};
        items[0].callback = &Focuser::focus;
        items[0].receiver = &f;
        popup->popupAt(10, 10, items);
        key(FL_Down);
        key(FL_Enter);
        EXPECT_EQ(Fl::focus(), flags ? static_cast<Fl_Widget*>(other) : owner) << int(flags);
    }
}

TEST_F(PopupMenuTest, ShowingAgainReplacesTheWindowWithoutAResult)
{
    MenuItem items[] = {item(1, "A"), MenuItem{}};
    popup->popupAt(10, 10, items);
    settle();
    gui::MenuWindow* first = popup->window();
    popup->popupAt(20, 20, items);
    EXPECT_NE(popup->window(), first);
    EXPECT_EQ(gui::modal_window(), popup->window());
    EXPECT_TRUE(owner->log.empty());
}

TEST_F(PopupMenuTest, SetWindowStyleWithoutAWindowFails)
{
    EXPECT_EQ(vuro_test::assertText([&] { popup->setWindowStyle(); }), "ASSERT: _window");
}

// Records the side a window is docked to.
class DockingWindow : public gui::Window {
public:
    using Window::Window;
    int dockable() const override { return gui::DockLeft | gui::DockFloating; }
    void dockTo(gui::Docking d) override { docked = d; }
    int docked = 0;
};

TEST_F(PopupMenuTest, DockButtonOpensTheDockingMenuThroughTheMenus)
{
    gui::installMenuServices();
    auto* w = new DockingWindow(adt::LongString("Окно"), gui::Window::DockButton | gui::Window::CloseButton);
    w->resize(100, 100, 300, 200);
    w->show(root.get());
    settle();
    gui::BarButton* b = w->dockButton();
    ASSERT_NE(b, nullptr);
    b->do_callback();
    gui::MenuWindow* menu = dynamic_cast<gui::MenuWindow*>(gui::modal_window());
    ASSERT_NE(menu, nullptr);
    EXPECT_STREQ(menu->group().getItems()[0].caption, "Слева");
    key(FL_Down);
    key(FL_Enter);
    EXPECT_EQ(w->docked, gui::DockLeft);
}

TEST_F(PopupMenuTest, ImageMenuShowsItsItemsAndHandsTheChoiceBack)
{
    gui::installMenuServices();
    auto* image = new gui::Image();
    image->resize(200, 200, 100, 80);
    image->setStandardPopupMenu();
    root->add(image);
    settle();
    auto rightRelease = [&] {
        Fl::e_x = Fl::e_x_root = 250;
        Fl::e_y = Fl::e_y_root = 240;
        Fl::e_state = FL_BUTTON3;
        Fl::e_keysym = FL_Button + FL_RIGHT_MOUSE;
        return image->handle(FL_RELEASE);
    };
    ASSERT_EQ(rightRelease(), 1);
    gui::MenuWindow* menu = dynamic_cast<gui::MenuWindow*>(gui::modal_window());
    ASSERT_NE(menu, nullptr);
    // The image's items arrive with their states as the menu's flags: an
    // empty picture can't be viewed, cleared or saved, its modes can change.
    std::vector<std::string> rows;
    int downsToCentre = -1;
    int selectable = 0;
    for (const MenuItem* i = menu->group().getItems(); !i->is_end(); ++i) {
        if (!i->visible() || i->isSeparator())
            continue;
        rows.push_back(std::string(i->caption) + (i->enabled() ? "" : " (off)"));
        if (i->id == gui::Image::miCenter)
            downsToCentre = selectable;
        selectable += i->selectable();
    }
    ASSERT_GE(rows.size(), 5u);
    EXPECT_EQ(rows[0], "Просмотр (off)");
    EXPECT_EQ(rows[3], "Очистить (off)");
    EXPECT_EQ(rows[4], "По центру");
    ASSERT_GE(downsToCentre, 0);
    ASSERT_FALSE(image->center);
    for (int n = 0; n <= downsToCentre; ++n)
        key(FL_Down);
    key(FL_Enter);
    EXPECT_TRUE(image->center) << "the choice reached the image";
    EXPECT_EQ(gui::modal_window(), nullptr);

    // An image deleted while its menu is open gets no call.
    ASSERT_EQ(rightRelease(), 1);
    ASSERT_NE(gui::modal_window(), nullptr);
    delete image;
    key(FL_Down);
    key(FL_Enter);
}

} // namespace
} // namespace menus_test
