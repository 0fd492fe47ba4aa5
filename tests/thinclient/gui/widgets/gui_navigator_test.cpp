// Navigator bars: button sizes from their parts, spacing and separator
// gaps, overflow hiding the last buttons behind the chevron, clicks and the
// popup-menu press, and the buttons of an edit control's bars.
#include "thinclient/gui/widgets/gui_navigator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "main_window_host.h"
#include "measuring_font_services.h"
#include "recording_painter.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/gui/fltk/FL/fl_draw.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/widgets/edit_style.h"
#include "thinclient/gui/widgets/gui_input_group.h"
#include "widgets_test_support.h"

namespace {

using gui::Navigator;
using gui::NavigatorButton;

class NavigatorTest : public widgets_test::WidgetsTest {
protected:
    void SetUp() override
    {
        WidgetsTest::SetUp();
        _saved[0] = fl_viewport_w;
        _saved[1] = fl_viewport_h;
        fl_viewport_w = 800;
        fl_viewport_h = 600;
        fonts = std::make_unique<fltk_test::MeasuringFonts>();
        root = std::make_unique<widgets_test::MainWindow>(0, 0, 800, 600);
        root->end();
        root->show();
        bar = new Navigator;
        bar->setIgnoredThemePaddings(true);
        bar->position(100, 300);
        root->add(bar);
    }
    void TearDown() override
    {
        root.reset();
        fonts.reset();
        fl_viewport_w = _saved[0];
        fl_viewport_h = _saved[1];
        WidgetsTest::TearDown();
    }
    int mouse(int event, int x, int y, int button = FL_LEFT_MOUSE)
    {
        Fl::e_x = Fl::e_x_root = x;
        Fl::e_y = Fl::e_y_root = y;
        Fl::e_keysym = FL_Button + button;
        const int held = button == FL_RIGHT_MOUSE ? FL_BUTTON3 : FL_BUTTON1;
        Fl::e_state = event == FL_RELEASE || event == FL_MOVE ? 0 : held;
        Fl::e_clicks = 0;
        Fl::e_text = const_cast<char*>("");
        Fl::e_length = 0;
        ++core::globalFrameNo;
        return Fl::handle(event, root.get());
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

    std::unique_ptr<fltk_test::MeasuringFonts> fonts;
    std::unique_ptr<widgets_test::MainWindow> root;
    Navigator* bar = nullptr;
    std::vector<int> clicks;

private:
    int _saved[2] = {};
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
    gui::NavigatorStyle& s = bar->styleCopy();
    s.paddingLeft = 3;
    s.paddingTop = 1;
    s.paddingRight = 4;
    s.paddingBottom = 2;
    NavigatorButton* padded = button("", 7);
    padded->calcSizes(w, h);
    EXPECT_EQ(w, 22 + 3 + 4);
    EXPECT_EQ(h, std::max(16, fontH) + 6 + 1 + 2);
}

TEST_F(NavigatorTest, LayoutSpacesButtonsAndGivesSeparatorsTheirGap)
{
    const int d = bar->style().buttonSpacing;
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
    const int d = bar->style().buttonSpacing;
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
    own.buttonSpacing = 9;
    EXPECT_EQ(bar->style().buttonSpacing, 9);
    EXPECT_NE(gui::NavigatorStyle::defaultStyleRef().buttonSpacing, 9);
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

    // Without the menus there is no list: the chevron is not left pressed.
    bar->chevronPopup();
    EXPECT_EQ(bar->chevronList(), nullptr);
    EXPECT_FALSE(ch->checked());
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

// The buttons of an edit control's bars tell the edit navigator style which
// of a spin pair they are and whether they sit at the edit's right end.
TEST_F(NavigatorTest, EditButtonsCarryTheirPlaceInTheEdit)
{
    using S = gui::EditNavigatorStyle;
    gui::InputGroup spin;
    spin.resize(10, 10, 200, 24);
    spin.uiType(3, 0);
    EXPECT_EQ(&spin.typeNavigator.style(), spin.styleRef().navigatorStyle().get());
    EXPECT_EQ(spin.typeButton1.collectEditButtonState(spin), S::InnerButton | S::LastButton | S::SpinUp);
    EXPECT_EQ(spin.typeButton2.collectEditButtonState(spin), S::InnerButton | S::LastButton | S::SpinDown);

    gui::InputGroup both;
    both.resize(10, 40, 200, 24);
    both.uiType(2, 7);
    ASSERT_GT(both.extraNavigator.x(), both.typeNavigator.x());
    EXPECT_EQ(both.typeButton1.collectEditButtonState(both), S::InnerButton) << "the extra button is the outer one";
    EXPECT_EQ(both.extraButton.collectEditButtonState(both), S::InnerButton | S::LastButton);
    both.groupFlags |= gui::InputGroup::Hovered;
    EXPECT_EQ(both.extraButton.collectEditButtonState(both), S::InnerButton | S::LastButton | S::EditHovered);

    gui::InputGroup extraOnly;
    extraOnly.resize(10, 70, 200, 24);
    extraOnly.uiType(0, 7);
    EXPECT_EQ(extraOnly.extraButton.collectEditButtonState(extraOnly), S::InnerButton | S::LastButton)
        << "no spin bit from the type bar the edit does not hold";

    // Inside an edit the bar draws no strip of its own.
    fltk_test::RecordingPainter painter;
    {
        fltk_test::PainterScope scope(&painter);
        both.typeNavigator.drawNavigatorBox(both.typeNavigator.style(), 24, false);
    }
    EXPECT_TRUE(painter.calls.empty());
}

} // namespace
