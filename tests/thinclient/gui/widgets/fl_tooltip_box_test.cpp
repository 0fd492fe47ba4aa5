// Tooltips: the delays on the frame clock, the short delay after a tooltip,
// what ends or refuses one, placement beside or above the mouse, wrapping
// and the window's own events. HTML tips need real fonts: the window tests.
#include "thinclient/gui/widgets/fl_tooltip_box.h"
#include "thinclient/gui/widgets/gui_window.h"

#include <gtest/gtest.h>

#include <string>

#include "measuring_font_services.h"
#include "thinclient/core/shell_services.h"
#include "thinclient/gui/fltk/FL/Fl_Tooltip.H"
#include "thinclient/gui/fltk/FL/x.H"
#include "thinclient/gui/fltk/fltk_sdl2.h"
#include "thinclient/gui/fltk/fltk_sdl2_timeout.h"
#include "widgets_test_support.h"

namespace widgets_test {
namespace {

class TooltipTest : public WidgetsTest {
protected:
    void SetUp() override
    {
        WidgetsTest::SetUp();
        _savedW = fl_viewport_w;
        _savedH = fl_viewport_h;
        fl_viewport_w = 800 * fl_pixel_width;
        fl_viewport_h = 600 * fl_pixel_width;
        _savedOption = Fl::option(Fl::OPTION_SHOW_TOOLTIPS);
        Fl::option(Fl::OPTION_SHOW_TOOLTIPS, true);
        gui::installTooltips();
        core::frameTick = 1000;
        GuiMainLoopProcessTimers();
        a.tooltip("Hint A");
        b.tooltip("Hint B");
        mouseAt(100, 100);
    }
    void TearDown() override
    {
        Fl::option(Fl::OPTION_SHOW_TOOLTIPS, _savedOption);
        fl_viewport_w = _savedW;
        fl_viewport_h = _savedH;
        WidgetsTest::TearDown();
    }
    static void mouseAt(int x, int y)
    {
        Fl::e_x_root = Fl::e_x = x;
        Fl::e_y_root = Fl::e_y = y;
    }
    // Moves the frame clock on by ms in 10 ms frames.
    static void wait(int ms)
    {
        for (int t = 0; t < ms; t += 10) {
            core::frameTick += 10;
            GuiMainLoopProcessTimers();
        }
    }
    static bool shown()
    {
        return gui::tooltips::window() && gui::tooltips::window()->visible();
    }
    static std::string shownText() { return shown() ? gui::tooltips::window()->label() : "(none)"; }

    fltk_test::MeasuringFonts fonts;
    Leaf a{50, 20};
    Leaf b{50, 20};

private:
    int32_t _savedW = 0;
    int32_t _savedH = 0;
    bool _savedOption = true;
};

TEST_F(TooltipTest, ShowsAfterTheDelayAndSoonerRightAfterAnother)
{
    Fl_Tooltip::enter(&a);
    EXPECT_TRUE(Fl_Tooltip::has_tooltip(&a));
    wait(650);
    EXPECT_FALSE(shown());
    wait(60);
    EXPECT_EQ(shownText(), "Hint A");
    EXPECT_TRUE(gui::tooltips::recent());

    Fl_Tooltip::enter(nullptr);
    EXPECT_FALSE(shown());
    wait(100);
    Fl_Tooltip::enter(&b);
    wait(150);
    EXPECT_FALSE(shown());
    wait(60);
    EXPECT_EQ(shownText(), "Hint B");

    // Past the short-delay period the full delay applies again.
    Fl_Tooltip::enter(nullptr);
    wait(250);
    EXPECT_FALSE(gui::tooltips::recent());
    Fl_Tooltip::enter(&a);
    wait(300);
    EXPECT_FALSE(shown());
    wait(410);
    EXPECT_EQ(shownText(), "Hint A");
}

TEST_F(TooltipTest, LeavingWithAButtonHeldEndsTheShortDelayAtOnce)
{
    Fl_Tooltip::enter(&a);
    wait(710);
    ASSERT_TRUE(shown());
    Fl::e_state = FL_BUTTON1;
    Fl_Tooltip::enter(nullptr);
    Fl::e_state = 0;
    EXPECT_FALSE(gui::tooltips::recent());
    Fl_Tooltip::enter(&b);
    wait(300);
    EXPECT_FALSE(shown());
}

TEST_F(TooltipTest, TheSameTextPointerDoesNotRestartTheTimer)
{
    const char* text = a.tooltip();
    Fl_Tooltip::enter(&a);
    wait(500);
    Fl_Tooltip::enter_area(&a, 0, 0, 50, 20, text);
    wait(210);
    EXPECT_EQ(shownText(), "Hint A");
}

TEST_F(TooltipTest, EmptyTextOrTooltipsSwitchedOffArmNothing)
{
    Fl_Tooltip::enter(&a);
    wait(710);
    ASSERT_TRUE(shown());
    Fl_Tooltip::enter_area(&b, 0, 0, 1, 1, "");
    EXPECT_FALSE(shown());
    EXPECT_EQ(Fl_Tooltip::current(), nullptr);
    Fl::option(Fl::OPTION_SHOW_TOOLTIPS, false);
    Fl_Tooltip::enter(&b);
    wait(1000);
    EXPECT_FALSE(shown());
}

TEST_F(TooltipTest, PlacedBelowTheMouseOrAboveItNearTheBottom)
{
    Fl_Tooltip::enter(&a);
    wait(710);
    Fl_TooltipBox* box = gui::tooltips::window();
    ASSERT_TRUE(box);
    // "Hint A" is 6 bytes of 6 pixels; a line of 16 at size 14; the default
    // radius 0 leaves 3 pixels each side.
    EXPECT_EQ(box->w(), 36 + 6);
    EXPECT_EQ(box->h(), 16 + 6);
    const int shift = Fl_X::cursor_hint_shift;
    EXPECT_EQ(box->_anchorRect.left, 106);
    EXPECT_EQ(box->_anchorRect.top, 100 + shift);
    EXPECT_EQ(box->_state & gui::Window::PositionSettled, gui::Window::PositionSettled);

    Fl_Tooltip::enter(nullptr);
    wait(300);
    mouseAt(100, 590);
    Fl_Tooltip::enter(&b);
    wait(710);
    EXPECT_EQ(box->_anchorRect.right, -1);
    EXPECT_EQ(box->y() + box->h(), 590 - 3) << "its bottom 3 pixels above the mouse";

    Fl_Tooltip::enter(nullptr);
    wait(300);
    Fl_Tooltip::enter_area(&a, 0, 0, 0, 0, "Positioned", 200, 300);
    wait(710);
    EXPECT_EQ(box->_anchorRect.left, 209);
    EXPECT_EQ(box->_anchorRect.top, 309);
}

TEST_F(TooltipTest, ALongTextWrapsAtTheViewportWidth)
{
    std::string words;
    for (int i = 0; i < 40; ++i)
        words += "word ";
    a.copy_tooltip(words.c_str());
    Fl_Tooltip::enter(&a);
    wait(710);
    Fl_TooltipBox* box = gui::tooltips::window();
    ASSERT_TRUE(box);
    EXPECT_LE(box->w(), 800);
    EXPECT_GE(box->w(), 800 - 6 * 5);
    EXPECT_EQ(box->h(), 2 * 16 + 6);
}

TEST_F(TooltipTest, APushOrAKeyHidesTheWindowAndFocusIsRefused)
{
    Fl_Tooltip::enter(&a);
    wait(710);
    Fl_TooltipBox* box = gui::tooltips::window();
    ASSERT_TRUE(box && box->visible());
    EXPECT_EQ(box->handle(FL_FOCUS), 0);
    EXPECT_EQ(box->handle(FL_PUSH), 1);
    EXPECT_FALSE(box->visible());
    Fl_Tooltip::enter(nullptr);
    wait(300);
    Fl_Tooltip::enter(&b);
    wait(710);
    ASSERT_TRUE(box->visible());
    EXPECT_EQ(box->handle(FL_KEYDOWN), 1);
    EXPECT_FALSE(box->visible());
}

TEST_F(TooltipTest, TheStyleRadiusWidensTheBoxAndCurrentShowsNothing)
{
    adt::SharedPtr<gui::TooltipWindowStyle> style(
        new gui::TooltipWindowStyle(gui::TooltipWindowStyle::defaultStyleRef()));
    style->radius = 4;
    gui::tooltips::set_tooltip_window_style(style);
    Fl_Tooltip::enter(&a);
    wait(710);
    ASSERT_TRUE(shown());
    EXPECT_EQ(gui::tooltips::window()->w(), 36 + 2 * 4 + 6);

    Leaf plain(5, 5);
    Fl_Tooltip::current(&plain);
    EXPECT_FALSE(shown());
    EXPECT_EQ(Fl_Tooltip::current(), nullptr) << "no text on it or its parents";
    Fl_Tooltip::current(&b);
    EXPECT_EQ(Fl_Tooltip::current(), &b);
    wait(1000);
    EXPECT_FALSE(shown()) << "made current without arming";
}

TEST_F(TooltipTest, NothingShowsWhileAnotherWindowHoldsTheGrab)
{
    Fl_Window grabber(0, 0, 10, 10);
    Fl::grab(&grabber);
    Fl_Tooltip::enter(&a);
    wait(710);
    EXPECT_FALSE(shown());
    Fl::grab(nullptr);
}

} // namespace

TEST_F(TooltipTest, ACutWindowCaptionShowsWhileThePointerIsOverIt)
{
    gui::Window w(adt::LongString("Очень длинный заголовок окна"), gui::Window::CloseButton);
    w.resize(100, 50, 200, 150);
    w.set_visible();
    w.layoutFlags = Fl_Widget::LAYOUT_SELF;
    w.layout();
    mouseAt(w._captionRect[0] + 5, w._captionRect[1] + 5);
    w.handle(FL_MOVE);
    wait(710);
    EXPECT_FALSE(shown()) << "a caption that fits has no tooltip";
    // What drawing finds for a caption wider than its area.
    w._state |= gui::Window::CaptionCut;
    w.handle(FL_MOVE);
    wait(710);
    EXPECT_EQ(shownText(), "Очень длинный заголовок окна");
    EXPECT_NE(w._state & gui::Window::CaptionTooltipShown, 0u);
    mouseAt(200, 150);
    w.handle(FL_MOVE);
    EXPECT_FALSE(shown()) << "off the caption the tooltip goes";
    EXPECT_EQ(w._state & gui::Window::CaptionTooltipShown, 0u);
}

} // namespace widgets_test
