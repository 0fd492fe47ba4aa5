// The chevron list of a navigator bar: the buttons the bar hid for want of
// room, offered with their captions and states, the choice clicking the
// button, and the chevron released when the list closes.
#include "thinclient/gui/widgets/gui_navigator.h"

#include <gtest/gtest.h>

#include <vector>

#include "menus_test_support.h"
#include "recording_painter.h"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/menus/gui_popup_menu.h"

namespace menus_test {
namespace {

using gui::Navigator;
using gui::NavigatorButton;

class NavigatorTest : public MenusTest {
protected:
    void SetUp() override
    {
        MenusTest::SetUp();
        gui::installMenuServices();
        bar = new Navigator;
        bar->setIgnoredThemePaddings(true);
        bar->position(100, 300);
        root->add(bar);
    }
    NavigatorButton* button(const char* caption, int image, bool separator = false)
    {
        auto* b = new NavigatorButton;
        b->caption(adt::LongString(caption));
        b->image(image);
        b->separator(separator);
        b->callback(&NavigatorTest::clicked, this);
        bar->add(b);
        return b;
    }
    NavigatorButton* chevron()
    {
        NavigatorButton* b = button("»", 0);
        b->setChevron();
        return b;
    }
    void drawBar()
    {
        fltk_test::RecordingPainter painter;
        fltk_test::PainterScope scope(&painter);
        bar->draw();
    }
    static void clicked(Fl_Widget* w, void* data)
    {
        auto* self = static_cast<NavigatorTest*>(data);
        self->clicks.push_back(self->bar->find(w));
    }

    Navigator* bar = nullptr;
    std::vector<int> clicks;
};

TEST_F(NavigatorTest, OverflowHidesTheLastButtonsAndTheChevronListOffersThem)
{
    NavigatorButton* a = button("", 7);
    NavigatorButton* b = button("Bee", 7, true);
    NavigatorButton* c = button("", 8);
    c->tooltip("Cee tip");
    c->enabled(false);
    NavigatorButton* dd = button("Dee", 9, true);
    dd->checked(true);
    NavigatorButton* ch = chevron();
    bar->updateSizes();
    bar->autoSize(false);
    int chevronW = 0, chevronH = 0;
    ch->calcSizes(chevronW, chevronH);
    // Room for the first button and the chevron only.
    bar->size(22 + chevronW + 5, bar->h());
    drawBar();
    EXPECT_FALSE(a->hidden());
    EXPECT_TRUE(b->hidden());
    EXPECT_TRUE(c->hidden());
    EXPECT_TRUE(dd->hidden());
    EXPECT_FALSE(ch->hidden());
    EXPECT_EQ(bar->hiddenStart(), b->x());
    EXPECT_EQ(ch->x(), bar->x() + bar->w() - chevronW);
    EXPECT_EQ(bar->chevronStart(), ch->x() - 1);

    bar->chevronPopup();
    EXPECT_TRUE(ch->checked()) << "pressed while its list is open";
    auto* list = dynamic_cast<gui::NavigatorChevronMenu*>(bar->chevronList());
    ASSERT_NE(list, nullptr);
    const adt::Array<gui::MenuItem>& items = list->items();
    ASSERT_EQ(items.count(), 5u);
    EXPECT_STREQ(items[0].caption, "Bee");
    EXPECT_EQ(items[0].id, 1);
    EXPECT_STREQ(items[1].caption, "Cee tip") << "an empty caption gives way to the tooltip";
    EXPECT_EQ(items[1].flags, gui::MENU_DISABLED);
    EXPECT_TRUE(items[2].isSeparator());
    EXPECT_EQ(items[2].id, -1);
    EXPECT_STREQ(items[3].caption, "Dee");
    EXPECT_EQ(items[3].flags, gui::MENU_CHECKED);
    EXPECT_TRUE(items[4].is_end());

    gui::MenuWindow* w = list->menu().window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->popupRect().left, ch->x());
    EXPECT_EQ(w->popupRect().bottom, ch->y() + ch->h());
    key(FL_Down);
    key(FL_Enter);
    EXPECT_EQ(clicks, (std::vector<int>{1}));
    EXPECT_FALSE(ch->checked()) << "released when an item is chosen";

    bar->chevronPopup();
    key(FL_Escape);
    EXPECT_FALSE(ch->checked()) << "released when the list is cancelled";
}

} // namespace
} // namespace menus_test
