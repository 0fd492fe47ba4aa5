// Navigator bars: button sizes from their parts, spacing and separator
// gaps, overflow hiding the last buttons behind the chevron, the chevron
// list of hidden buttons and its choice, clicks and the popup-menu press.
#include "thinclient/gui/menus/gui_navigator.h"

#include <gtest/gtest.h>

#include <vector>

#include "menus_test_support.h"
#include "recording_painter.h"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"

namespace menus_test {
namespace {

using gui::Navigator;
using gui::NavigatorButton;

class NavigatorTest : public MenusTest {
protected:
    void SetUp() override
    {
        MenusTest::SetUp();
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
    static void popupPressed(Fl_Widget* w, void* data)
    {
        auto* self = static_cast<NavigatorTest*>(data);
        self->clicks.push_back(100 + self->bar->find(w));
    }

    Navigator* bar = nullptr;
    std::vector<int> clicks;
};

TEST_F(NavigatorTest, ButtonSizeFromIconCaptionAndArrows)
{
    const int fontH = FL_NORMAL_SIZE + 2;
    struct Row {
        const char* name;
        const char* caption;
        int image;
        bool dropDown;
        int arrow;
        int fixW;
        int w;
        int h;
    } rows[] = {
        // The measuring fonts give 6 pixels a byte.
        {"icon only", "", 7, false, 0, 0, 16 + 6, std::max(16, fontH) + 6},
        {"icon and caption", "Two", 7, false, 0, 0, 16 + 18 + 3 + 8, std::max(16, fontH) + 6},
        {"caption only", "Two", 0, false, 0, 0, 18 + 8, fontH + 6},
        {"icon and drop-down", "", 7, true, 0, 0, 16 + 9 + 8, std::max(16, fontH) + 6},
        {"drop-down only: at least the icon size", "", 0, true, 0, 0, 16, fontH + 6},
        {"arrow", "", 0, false, 3, 0, 16 + 6, fontH + 6},
        {"fixed width", "Two", 7, false, 0, 50, 50, std::max(16, fontH) + 6},
    };
    for (const Row& r : rows) {
        NavigatorButton* b = button(r.caption, r.image);
        b->dropDownArrow(r.dropDown);
        b->arrowType(r.arrow);
        b->fixWidth(r.fixW);
        int w = 0, h = 0;
        b->calcSizes(w, h);
        EXPECT_EQ(w, r.w) << r.name;
        EXPECT_EQ(h, r.h) << r.name;
    }
    NavigatorButton* hidden = button("Two", 7);
    hidden->hideCaption(true);
    int w = 0, h = 0;
    hidden->calcSizes(w, h);
    EXPECT_EQ(w, 22) << "a hidden caption takes no room";

    bar->setIgnoredThemePaddings(false);
    NavigatorButton* padded = button("", 7);
    const gui::NavigatorStyle& s = bar->style();
    padded->calcSizes(w, h);
    EXPECT_EQ(w, 22 + s.left() + s.right());
    EXPECT_EQ(h, std::max(16, fontH) + 6 + s.top() + s.bottom());
}

TEST_F(NavigatorTest, LayoutSpacesButtonsAndGivesSeparatorsTheirGap)
{
    const int d = bar->style().buttonsInterval();
    NavigatorButton* a = button("", 7);
    NavigatorButton* b = button("", 7, true);
    NavigatorButton* gone = button("", 7, true);
    gone->hide();
    NavigatorButton* c = button("", 7);
    bar->updateSizes();
    EXPECT_EQ(a->x(), 100);
    EXPECT_EQ(b->x(), 100 + 22 + 6 + 2 * d);
    EXPECT_EQ(c->x(), b->x() + 22 + 6 + 2 * d) << "an invisible separator still gives its gap";
    EXPECT_EQ(bar->buttonsW(), c->x() + 22 - 100);
    EXPECT_EQ(bar->w(), bar->buttonsW()) << "auto-sized";
    EXPECT_EQ(a->h(), bar->buttonsH());
}

TEST_F(NavigatorTest, VerticalBarStacksButtonsAndTellsTheEdges)
{
    bar->vertical(true);
    NavigatorButton* a = button("", 7);
    NavigatorButton* b = button("Wide caption", 7, true);
    NavigatorButton* c = button("", 7);
    bar->updateSizes();
    const int d = bar->style().buttonsInterval();
    EXPECT_EQ(a->y(), 300);
    EXPECT_EQ(b->y(), a->y() + a->h() + 6 + 2 * d);
    EXPECT_EQ(c->y(), b->y() + b->h() + d);
    EXPECT_EQ(a->x(), 100);
    EXPECT_EQ(a->w(), b->w()) << "every button as wide as the widest";
    EXPECT_EQ(bar->w(), b->w());
    EXPECT_EQ(bar->onEdge(*a), 0x10u);
    EXPECT_EQ(bar->onEdge(*b), 0u);
    EXPECT_EQ(bar->onEdge(*c), 0x20u);
}

TEST_F(NavigatorTest, StyleCopyIsPrivateToTheBar)
{
    gui::NavigatorStyle& own = bar->styleCopy();
    own.setButtonsInterval(9);
    EXPECT_EQ(bar->style().buttonsInterval(), 9);
    EXPECT_NE(gui::NavigatorStyle::defaultStyleRef().buttonsInterval(), 9);
    EXPECT_EQ(&bar->styleCopy(), &own) << "a private copy is kept";
}

TEST_F(NavigatorTest, WhenAllFitNoChevronShows)
{
    button("", 7);
    button("", 7);
    NavigatorButton* ch = chevron();
    bar->updateSizes();
    drawBar();
    EXPECT_TRUE(ch->hidden());
    EXPECT_EQ(bar->hiddenStart(), -1);
    EXPECT_EQ(bar->chevronStart(), -1);
}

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
    const adt::Array<gui::MenuItem>& items = bar->chevronItems();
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

    gui::MenuWindow* w = bar->chevronMenu().window();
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

TEST_F(NavigatorTest, EventsOverTheHiddenBandAreSwallowed)
{
    button("", 7);
    NavigatorButton* b = button("", 7);
    NavigatorButton* ch = chevron();
    bar->updateSizes();
    bar->autoSize(false);
    int chevronW = 0, chevronH = 0;
    ch->calcSizes(chevronW, chevronH);
    // Too narrow for both buttons, wide enough for one and the chevron.
    bar->size(22 + chevronW + 1, bar->h());
    drawBar();
    ASSERT_TRUE(b->hidden());
    Fl::e_x = bar->hiddenStart() + 1;
    Fl::e_y = bar->y() + 2;
    Fl::e_keysym = FL_Button + FL_LEFT_MOUSE;
    EXPECT_EQ(bar->handle(FL_PUSH), 1);
    EXPECT_FALSE(b->pushed());
    EXPECT_EQ(b->handle(FL_PUSH), 0) << "a hidden button refuses events";
}

TEST_F(NavigatorTest, LeftClickRunsTheCallbackAndRightReleaseThePopupCallback)
{
    NavigatorButton* a = button("", 7);
    a->doPopupMenuCallback(&NavigatorTest::popupPressed, this);
    NavigatorButton* off = button("", 7);
    off->enabled(false);
    bar->updateSizes();
    const int ax = a->x() + 3, ay = a->y() + 3;
    mouse(FL_PUSH, ax, ay);
    EXPECT_TRUE(a->pushed());
    mouse(FL_RELEASE, ax, ay);
    EXPECT_FALSE(a->pushed());
    mouse(FL_PUSH, ax, ay, FL_RIGHT_MOUSE);
    EXPECT_TRUE(a->rightMouseButtonBelow());
    mouse(FL_RELEASE, ax, ay, FL_RIGHT_MOUSE);
    mouse(FL_PUSH, off->x() + 3, ay);
    mouse(FL_RELEASE, off->x() + 3, ay);
    EXPECT_EQ(clicks, (std::vector<int>{0, 100}));

    // Pushed, dragged out and released outside: no click.
    mouse(FL_PUSH, ax, ay);
    mouse(FL_DRAG, ax + 200, ay);
    EXPECT_FALSE(a->pushed());
    EXPECT_TRUE(a->hilighted());
    mouse(FL_RELEASE, ax + 200, ay);
    EXPECT_EQ(clicks.size(), 2u);
}

} // namespace
} // namespace menus_test
